/*
 * Implements the front-end rig's three scripted child tasks and its fixture helpers. InputStandIn
 * and MusicStandIn record requests and answer queries at once from their own tables. WiperStandIn
 * is a small state machine: a request starts a wipe, Update counts frames down, and the request's
 * completion id is sent when the count runs out. FrontendTest adds the three as root children,
 * seeds the game values the front end reads in SetUp, then creates the Front End Task through
 * MSG_CREATE_TASK.
 */
#include "FrontendFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ZString.h"
#include "entities/BackdropTheme.h"
#include "tasks/GameObjectValue.h"
#include "frontend/Button.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

// --- InputStandIn ---

std::vector<int> InputStandIn::ParamsOf(int id) const {
  // Keeps arrival order, so requests (17102,1), (17103,0), (17102,2) give ParamsOf(17102) = {1,
  // 2}; an id never seen gives an empty vector.
  std::vector<int> params;
  for (const Request& request : m_requests)
    if (request.first == id) params.push_back(request.second);
  return params;
}

void InputStandIn::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_INPUT_DISABLE_BINDINGS:
    case MSG_INPUT_ENABLE_BINDINGS:
    case MSG_INPUT_SET_CONTROLLER_CHECKSTATE:
    case MSG_INPUT_CONTROLLER_CHECK_OFF:
    case MSG_INPUT_CONTROLLER_CHECK_ON:
      m_requests.emplace_back(message->id, message->param);
      break;
    case MSG_INPUT_GET_KEY_STATE:
      // A key never set counts as up.
      if (message->data) {
        auto key = m_keys.find(message->param);
        *static_cast<uint8_t*>(message->data) = key != m_keys.end() && key->second ? 1 : 0;
      }
      break;
    case MSG_INPUT_BIND_CONTROL:
      if (message->data) m_bindings.push_back(*static_cast<const ControlBinding*>(message->data));
      break;
    case MSG_INPUT_UNBIND_CONTROL:
      if (message->data) {
        // Only the first equal binding goes, so one of two identical registrations stays; a
        // binding never registered is ignored.
        const auto it = std::find(m_bindings.begin(), m_bindings.end(),
                                  *static_cast<const ControlBinding*>(message->data));
        if (it != m_bindings.end()) m_bindings.erase(it);
      }
      break;
    case MSG_INPUT_GET_CONTROL_NAME: {
      // The param is a handle, not a pointer; a handle that does not resolve, or a null data
      // pointer, leaves the caller's answer untouched.
      const auto* binding = GameObjectFromValue<ControlBinding>(message->param, kGameObjectControlBinding);
      if (!binding || !message->data) break;
      const InputEvent& control = binding->input;
      const auto name = m_names.find({control.deviceNumber, control.objectKind, control.objectIndex});
      if (name != m_names.end()) *static_cast<ZString*>(message->data) = name->second.c_str();
      break;
    }
    case MSG_INPUT_COUNT_CONTROL_USERS: {
      const auto* binding = GameObjectFromValue<ControlBinding>(message->param, kGameObjectControlBinding);
      if (!binding || !message->data) break;
      int32_t users = 0;
      // Counts entries, so a binding registered twice counts twice; owners 4 and above are left
      // out.
      for (const ControlBinding& other : m_bindings)
        if (other.input == binding->input && other.owner < 4) ++users;
      *static_cast<int32_t*>(message->data) = users;
      break;
    }
    default:
      break;
  }
}

void InputStandIn::SetControlName(const InputEvent& control, const std::string& name) {
  m_names[{control.deviceNumber, control.objectKind, control.objectIndex}] = name;
}

void InputStandIn::SendControlEvent(const InputEvent& control) {
  // The member copy keeps the event's data valid while the send runs; the next call overwrites it.
  m_event = control;
  SendMessage(MSG_KEY_UP, -1, &m_event);
}

// --- WiperStandIn ---

void WiperStandIn::Start(State state, int completion) {
  // Any completion still pending is replaced without being sent.
  m_state = state;
  m_framesLeft = m_wipeFrames;
  m_completion = completion;
}

void WiperStandIn::Complete() {
  // The completion is cleared before the send, so a handler that starts a new wipe during the send
  // keeps the completion it set.
  const int completion = m_completion;
  m_completion = 0;
  if (completion != 0) SendMessage(completion, 0, nullptr);
}

void WiperStandIn::HandleMessage(Message* message) {
  const int id = message->id;
  const int param = message->param;
  switch (id) {
    case WiperTask::kMsgCoverWithWord:
    case WiperTask::kMsgCover:
    case WiperTask::kMsgCoverKeepPanels:
      m_requests.emplace_back(id, param);
      // Nothing is animated when already covered: the completion (if non-zero) goes at once and no
      // wipe-in message is sent.
      if (m_state == kCovered) {
        if (param != 0) SendMessage(param, 0, nullptr);
        break;
      }
      // From any other state, even mid-uncover, a new cover starts and the earlier pending
      // completion is dropped.
      Start(kCovering, param);
      SendMessage(WiperTask::kMsgWipeInStarted, 0, nullptr);
      break;
    case WiperTask::kMsgUncover:
      m_requests.emplace_back(id, param);
      if (m_state == kUncovered) {
        if (param != 0) SendMessage(param, 0, nullptr);
        break;
      }
      Start(kUncovering, param);
      break;
    case WiperTask::kMsgWordIn:
      m_requests.emplace_back(id, param);
      // Unlike the cover requests, this always restarts a cover, even when already covered.
      Start(kCovering, param);
      break;
    case WiperTask::kMsgIsActive:
      // Covering, uncovering and covered all answer 1.
      if (message->data) *static_cast<uint8_t*>(message->data) = m_state != kUncovered ? 1 : 0;
      break;
    case WiperTask::kMsgPanelsClearNow:
    case MSG_WIPER_HOLD_PANELS:
      m_requests.emplace_back(id, param);
      break;
    default:
      break;
  }
}

void WiperStandIn::Update(int) {
  // With 3 wipe frames the countdown goes 2, 1, 0, so the completion goes on the third update
  // after the request.
  if (m_state != kCovering && m_state != kUncovering) return;
  if (--m_framesLeft > 0) return;
  if (m_state == kCovering) {
    m_state = kCovered;
    Complete();
    return;
  }
  m_state = kUncovered;
  Complete();
  // The wipe-out message follows the uncover's completion.
  SendMessage(WiperTask::kMsgWipeOutEnded, 0, nullptr);
}

// --- MusicStandIn ---

void MusicStandIn::HandleMessage(Message* message) {
  // Both bounds are inclusive.
  if (message->id < 16000 || message->id > 16099) return;
  m_requests.emplace_back(message->id, message->param);
  if (message->id == MSG_PLAY_MUSIC) PostMessage(MSG_MUSIC_READY, 0, nullptr);
}

std::vector<int> MusicStandIn::Ids() const {
  std::vector<int> ids;
  for (const Request& request : m_requests) ids.push_back(request.first);
  return ids;
}

// --- FrontendTest ---

FrontendTest::FrontendTest()
    : input(*new InputStandIn()), wiper(*new WiperStandIn()), music(*new MusicStandIn()) {
  // These children exist before SetUp, so the task created there is the root's last child.
  world.root().AddChild(&input);
  world.root().AddChild(&wiper);
  world.root().AddChild(&music);
}

FrontendTest::~FrontendTest() {
  while (!m_screens.empty()) m_screens.pop_back();
}

void FrontendTest::SetUp() {
  // What the game's start-up makes before the front end runs.
  const float view = 0.0f;
  world.store.SetValue(GameDataStore::kKindFloat, Button::kGameValueView, false, &view);
  for (int id : {kGameValuePaused, FrontendTask::kGameValueGameParam, FrontendTask::kGameValueGameType}) {
    const int32_t zero = 0;
    world.store.SetValue(GameDataStore::kKindInt, id, false, &zero);
  }
  world.root().SendMessage(MSG_CREATE_TASK, FrontendTask::kTypeId, nullptr);
  // If no task was created the last child is the music task, the cast gives null and the assertion
  // fails.
  frontend = dynamic_cast<FrontendTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
  ASSERT_NE(frontend, nullptr);
}

void FrontendTest::OpenInput() {
  Frames(1);
  Send(MSG_FE_UNBLOCK_INPUT);
}

void FrontendTest::AddScreen(int screenId, ScreenBuilder builder) {
  m_screens.push_back(std::make_unique<ScopedScreen>(screenId, std::move(builder)));
}

std::vector<int> FrontendTest::BuildsIn(const std::string& log) {
  static const char kLine[] = "Front End Task : building screen ";
  std::vector<int> screens;
  // Searching again from at + 1 finds every occurrence; atoi reads the number after the prefix, so
  // "...building screen 15005" gives 15005.
  for (size_t at = log.find(kLine); at != std::string::npos; at = log.find(kLine, at + 1))
    screens.push_back(std::atoi(log.c_str() + at + std::strlen(kLine)));
  return screens;
}

void FrontendTest::ScrambleTheme() {
  SetThemeValue(kThemeWaterGradient, 0x2020099);
  SetThemeValue(kThemeSeaLifeVariant, 7);
}

// --- FrontendWidgetTest ---

Button* FrontendWidgetTest::Input(Button* widget, int id, int param, void* data) {
  Message message{id, 1, param, data};
  return widget->HandleInput(&message);
}

Colour FrontendWidgetTest::InstanceColour(int32_t handle) const {
  return world.graphics.Get(handle).colour;
}

int FrontendWidgetTest::GetInt(int id) {
  // The -99 stays when the store has no such value.
  int32_t value = -99;
  world.store.GetInt(id, &value);
  return value;
}

void FrontendWidgetTest::SetInt(int id, int32_t value) {
  world.store.SetValue(GameDataStore::kKindInt, id, false, &value);
}

void FrontendWidgetTest::SetString(int id, const char* text) {
  const ZString value(text);
  world.store.SetValue(GameDataStore::kKindString, id, false, &value);
}
