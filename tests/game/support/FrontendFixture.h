// The front end's test rig: the test world (the real game root, Timer Task
// and store, the recording graphical and sound doubles, the recording task
// that spies every message: world.messages) with scripted stand-ins for the
// tasks the front end talks to, the application object (g_GameApp) and the
// Front End Task made by the task factory. Later front-end tests extend it.
//
//   class TitleTest : public FrontendTest {};
//   TEST_F(TitleTest, AnyKeySelects) {
//     AddScreen(15005, [](FrontendTask& fe) { ... });
//     OpenInput();
//     Send(15005);
//     Frames(2);
//     ...
//   }
//
// Screens registered with AddScreen and the start-game hook of
// ScopedStartGameHook are the test's own; what was there before comes back
// at the end.
//
// Stand-ins (children of the root, like the real tasks):
// - InputStandIn records the binding and controller-check requests (17102,
//   17103, 17113-17115) and answers the key-state query (17106) from its
//   key table, as the Input Task answers it from the keyboard: a byte of 1
//   while the key is down, else 0; nothing without data. It keeps the
//   bindings the store registers (17100, 17101) and answers, as the Input
//   Task does, for a binding named by a handle of the kernel's handle table
//   (kGameObjectControlBinding): 17107 with the control's name from its name
//   table (nothing for a control it has no name for) and 17111 with how
//   many bindings of players 0-3 use the control; a handle that does not
//   resolve, or no data, leaves the answer untouched. SendControlEvent sends
//   a control event as the Input Task does for every release: MSG_KEY_UP
//   with param -1 and data its own copy of the five words, valid during the
//   send.
// - WiperStandIn answers the cover requests (23022, 26033, 27010), the
//   uncover (23023) and the word (26044) with their completion messages
//   after a set number of its updates (at once when the screen already is
//   as asked), sends 26031 when a cover starts and 26030 when an uncover has
//   ended, and answers 26045 (a byte: 1 while a wipe is on screen), as the
//   Wiper Task does (the contract test runs one script against both).
// - MusicStandIn records the Audio Task's messages (16000-16099) and, like
//   the Audio Task without a sound manager, answers MSG_PLAY_MUSIC by
//   posting MSG_MUSIC_READY.
//
// Frames(n) runs n frames of kFrameMs (the world update, then the doubles'
// clocks). The front end starts, as in the game, inactive with input
// blocked and its input gate shut until its first update.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ScopedGameApp.h"
#include "frontend/Button.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "tasks/ControlBinding.h"
#include "tasks/Task.h"

// An (id, param) the stand-ins were asked.
using Request = std::pair<int, int>;

class InputStandIn : public Task {
 public:
  InputStandIn() { SetName("Input Task stand-in"); }
  void HandleMessage(Message* message) override;
  void SetKeyDown(int key, bool down) { m_keys[key] = down; }
  // 17102, 17103 and 17113-17115, in order.
  const std::vector<Request>& Requests() const { return m_requests; }
  std::vector<int> ParamsOf(int id) const;
  void Clear() { m_requests.clear(); }
  // The name 17107 gives the control (device number, object kind and index,
  // as the Input Task asks its devices).
  void SetControlName(const InputEvent& control, const std::string& name);
  // A control event (MSG_KEY_UP) of the control.
  void SendControlEvent(const InputEvent& control);
  // The bindings registered now.
  const std::vector<ControlBinding>& Bindings() const { return m_bindings; }

 private:
  std::map<int, bool> m_keys;
  std::vector<Request> m_requests;
  std::vector<ControlBinding> m_bindings;
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> m_names;
  InputEvent m_event{};
};

class WiperStandIn : public Task {
 public:
  WiperStandIn() { SetName("Wiper Task stand-in"); }
  void HandleMessage(Message* message) override;
  void Update(int dt) override;
  void PausedUpdate(int dt) override { Update(dt); }
  // Updates a wipe takes (3 at first).
  void SetWipeFrames(int frames) { m_wipeFrames = frames; }
  // Starts covered (a screen left covered by a scene before).
  void SetCovered() { m_state = kCovered; }
  bool IsCovered() const { return m_state == kCovered; }
  bool IsUncovered() const { return m_state == kUncovered; }
  // Every request the stand-in took, in order.
  const std::vector<Request>& Requests() const { return m_requests; }

 private:
  enum State { kUncovered, kCovered, kCovering, kUncovering };
  void Start(State state, int completion);
  void Complete();

  State m_state = kUncovered;
  int m_framesLeft = 0;
  int m_completion = 0;
  int m_wipeFrames = 3;
  std::vector<Request> m_requests;
};

class MusicStandIn : public Task {
 public:
  MusicStandIn() { SetName("Audio Task stand-in"); }
  void HandleMessage(Message* message) override;
  const std::vector<Request>& Requests() const { return m_requests; }
  std::vector<int> Ids() const;

 private:
  std::vector<Request> m_requests;
};

class FrontendTest : public GameWorldTest {
 protected:
  static constexpr int kFrameMs = 40;
  using ScopedScreen = ScopedRegistered<ScreenBuilder, &FrontendScreens::Register>;
  using ScopedScreenMessage = ScopedRegistered<ScreenMessageHandler, &FrontendScreens::RegisterMessage>;
  using ScopedStartGameHook = ScopedHook<FrontendTask::StartGameHook, &FrontendTask::SetStartGameHook>;

  FrontendTest();
  // The test's screens go, the last registered first, so that each scope
  // gives back what was there before it.
  ~FrontendTest() override;
  void SetUp() override;

  void Frames(int count) { world.Run(count, kFrameMs); }
  void Send(int id, int param = 0, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  void Post(int id, int param = 0, void* data = nullptr) { world.root().PostMessage(id, param, data); }
  // The front end's input as the game lets it through once a scene has
  // ended: the gate opened by a first frame, input unblocked.
  void OpenInput();
  // The screen's builder for the test; the previous one comes back after.
  void AddScreen(int screenId, ScreenBuilder builder);
  // A widget of the type through the factory, as its class; fails the test
  // when none came.
  template <class T = Button>
  T* MakeWidget(int typeId) {
    T* widget = dynamic_cast<T*>(frontend->CreateWidget(typeId));
    EXPECT_NE(widget, nullptr) << "no widget of type " << typeId;
    return widget;
  }
  // The builds the log showed since the capture began: the screen ids of
  // "Front End Task : building screen %d".
  static std::vector<int> BuildsIn(const std::string& log);
  // Theme values 7 and 9 back to something else than the front end's.
  void ScrambleTheme();

  ScopedGameApp game;
  InputStandIn& input;
  WiperStandIn& wiper;
  MusicStandIn& music;
  FrontendTask* frontend = nullptr;

 private:
  std::vector<std::unique_ptr<ScopedScreen>> m_screens;
};

// A colour as four bytes, comparable in expectations.
using Colour = std::array<uint8_t, 4>;
inline Colour ColourOf(const uint8_t* rgba) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

// The widget tests' fixture: the front-end rig with helpers that make
// widgets, hand them input and read and write game values.
class FrontendWidgetTest : public FrontendTest {
 protected:
  // A widget of the type placed at `at` and arrived there (one frame).
  template <class T>
  T* Arrived(int typeId, const ZVector3& at = ZVector3(0.0f, 0.0f, 10.0f)) {
    T* widget = MakeWidget<T>(typeId);
    if (!widget) return nullptr;
    widget->SetPosition(at);
    widget->SetTarget(at);
    widget->StartArriving();
    Frames(1);
    EXPECT_EQ(widget->GetState(), kButtonActive);
    return widget;
  }
  // The widget's HandleInput with a message of the id, param and data.
  static Button* Input(Button* widget, int id, int param = 0, void* data = nullptr);
  Colour InstanceColour(int32_t handle) const;
  // An int game value (-99 when it is missing).
  int GetInt(int id);
  // Adds or sets an int game value (not persistent).
  void SetInt(int id, int32_t value);
  // Adds or sets a text game value (a language text).
  void SetString(int id, const char* text);
  // How many times the sound was played.
  size_t PlaysOf(const std::string& name) const { return static_cast<size_t>(world.audio.PlayCount(name)); }
};
