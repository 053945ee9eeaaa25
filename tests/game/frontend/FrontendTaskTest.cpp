// The Front End Task with screens the tests register: screen switching
// (the build after the last MSG_BUTTON_GONE, one build per request, the
// background set left out of the count, releases, the common path's theme
// values, the log line), the routing of menu input, the input gate, Escape,
// pause and resume, the queries and blocks, the uncover that unblocks, the
// game-start wait, and the settings, score and text helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FrontendFixture.h"
#include "ZuvLogCapture.h"
#include "entities/BackdropTheme.h"
#include "frontend/Button.h"
#include "frontend/ScreenAdjustButton.h"
#include "frontend/TreeButton.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

// Screen ids the tests register their own builders for.
constexpr int kScreenA = 15007;
constexpr int kScreenB = 15008;
constexpr int kSelectA = 30001;  // a select message no task acts on
// Sprite ids whose instances the game-start tests create to keep a front-end section in use; the
// log line expected later names section 3.
constexpr uint32_t kSection3Sprite = 0x2030029;
constexpr uint32_t kSection6Sprite = 0x2060001;

// A plain widget that writes down every input it is handed.
class RecordingButton : public Button {
 public:
  // Factory the fixture installs for Button::kTypeId, so widgets made for that type are recording
  // ones; the int argument is ignored.
  static BaseEntity* Make(int) { return new RecordingButton(); }
  // Records the input, runs the test's hook, then hands it to Button so focus moves and selects
  // work as for any widget; the hook runs first, so it can change the screen before the base
  // handling.
  Button* HandleInput(Message* message) override {
    inputs.emplace_back(message->id, message->param);
    if (onInput) onInput(message);
    return Button::HandleInput(message);
  }
  std::vector<Request> inputs;
  std::function<void(Message*)> onInput;
};

class FrontendTaskTest : public FrontendTest {
 protected:
  // The creator stays in force for the fixture's lifetime, held by m_recording.
  FrontendTaskTest() : m_recording(Button::kTypeId, &RecordingButton::Make) {}

  // A recording widget at the position, arriving where it stands.
  RecordingButton* Widget(int slot, const ZVector3& at = ZVector3(0.0f, 0.0f, 10.0f)) {
    // Position equals target and both delays are 0, so the widget is active after a single frame;
    // its select message is one no task acts on, so selecting switches no screen.
    auto* widget = MakeWidget<RecordingButton>(Button::kTypeId);
    widget->SetPosition(at);
    widget->SetTarget(at);
    widget->SetDelays(0, 0);
    widget->SetSelectMessage(kSelectA);
    frontend->SetItem(slot, widget);
    return widget;
  }
  // A builder that places `count` counted widgets (slot 1 focused, each
  // the one above's down neighbour) and counts its runs.
  ScreenBuilder Placing(int count, int* runs = nullptr) {
    // The lambda keeps count and runs by value; runs points at the test's counter, which must
    // outlive every build. Slot y positions are 100 - 60 * slot: 40, -20, -80 for three widgets.
    return [this, count, runs](FrontendTask& fe) {
      if (runs) ++*runs;
      Button* above = nullptr;
      for (int slot = 1; slot <= count; ++slot) {
        Button* widget = Widget(slot, ZVector3(0.0f, 100.0f - 60.0f * slot, 10.0f));
        if (above) {
          above->SetNeighbour(Button::kDown, widget);
          widget->SetNeighbour(Button::kUp, above);
        }
        above = widget;
      }
      fe.SetButtonCount(count);
      fe.SetFocusWidget(fe.GetItem(1));
      if (Button* focus = fe.GetItem(1)) focus->SetFocus(true);
    };
  }
  // Frames until the screen is built (at most `limit`); the frames run.
  int FramesUntilBuilt(int limit = 200) {
    // Returns the 1-based frame on which IsBuilt first held, or -1 after limit frames; the frames
    // already run are not undone.
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      if (frontend->IsBuilt()) return frame;
    }
    return -1;
  }
  // Shows the screen with two recording widgets at once (slot 1 focused,
  // slot 2 below it), without a builder, and lets them arrive.
  std::pair<RecordingButton*, RecordingButton*> ShowWidgets(int screen) {
    // An empty builder gives the screen an entry; the widgets are set into slots directly after
    // ShowScreen rather than by a build.
    AddScreen(screen, [](FrontendTask&) {});
    frontend->ShowScreen(screen);
    RecordingButton* first = Widget(1, ZVector3(0.0f, 40.0f, 10.0f));
    RecordingButton* second = Widget(2, ZVector3(0.0f, -40.0f, 10.0f));
    // Only the down link is set, from first to second.
    first->SetNeighbour(Button::kDown, second);
    frontend->SetFocusWidget(first);
    frontend->SetButtonCount(0);
    Frames(1);
    // An EXPECT, so a failure in the helper is reported and the test goes on.
    EXPECT_EQ(first->GetState(), kButtonActive);
    return {first, second};
  }
  void SetInt(int id, int32_t value) { world.store.SetValue(GameDataStore::kKindInt, id, false, &value); }
  int GetInt(int id) {
    // -99 shows when the store leaves the value unwritten.
    int32_t value = -99;
    world.store.GetInt(id, &value);
    return value;
  }

 private:
  ScopedEntityCreator m_recording;
};

TEST_F(FrontendTaskTest, TheTaskStartsInactiveWithInputBlocked) {
  EXPECT_STREQ(frontend->GetName().GetText(), "Front End Task");
  EXPECT_EQ(frontend->GetTypeId(), FrontendTask::kTypeId);
  EXPECT_FALSE(frontend->IsActive());
  EXPECT_TRUE(frontend->IsInputBlocked());
  EXPECT_EQ(frontend->GetScreen(), 0);
  EXPECT_EQ(frontend->GetBackScreen(), 15095);
  EXPECT_EQ(frontend->GetInputGate(), 0);
  EXPECT_EQ(frontend->GetHighScorePlace(), -1);
  // After scrambling, constructing another task sets both theme values again, so the constructor
  // itself writes them.
  ScrambleTheme();
  FrontendTask another;
  EXPECT_EQ(GetThemeValue(kThemeWaterGradient), 0x2020017u);
  EXPECT_EQ(GetThemeValue(kThemeSeaLifeVariant), 1u);
}

// --- Screen switching ---

// Each widget leaves on its own; the next screen is built in the frame
// after the last one left (its MSG_BUTTON_GONE is delivered then).
TEST_F(FrontendTaskTest, ARequestBuildsTheNextScreenOnlyAfterTheLastWidgetHasGone) {
  int builtA = 0, builtB = 0;
  AddScreen(kScreenA, Placing(3, &builtA));
  int frameB = -1, frame = 0;
  AddScreen(kScreenB, [&](FrontendTask&) {
    ++builtB;
    // frame is captured by reference, so frameB gets the loop's frame at the moment of the build.
    frameB = frame;
  });
  Send(kScreenA);
  EXPECT_EQ(builtA, 0) << "built in Update, not by the request";
  Frames(1);
  ASSERT_EQ(builtA, 1);
  EXPECT_EQ(frontend->GetButtonCount(), 3);
  std::vector<EntityRef> widgets;
  for (int slot = 1; slot <= 3; ++slot) {
    Button* widget = frontend->GetItem(slot);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetState(), kButtonActive) << "arrival started by the build";
    widgets.emplace_back(widget);
  }
  Button* focused = frontend->GetItem(1);

  // The request acts at once: slots emptied and the focused widget leaving as after a select,
  // while the count waits for each MSG_BUTTON_GONE.
  Send(kScreenB);
  EXPECT_EQ(frontend->GetItem(1), nullptr) << "the slots are emptied";
  EXPECT_EQ(focused->GetState(), kButtonLeavingAfterSelect);
  EXPECT_EQ(frontend->GetButtonCount(), 3) << "counted down by MSG_BUTTON_GONE only";
  int lastGone = -1;
  // Stops as soon as B is built; lastGone is the first frame on which no widget is alive, and the
  // count must stay above 0 on every frame before the build.
  for (frame = 1; frame <= 200 && builtB == 0; ++frame) {
    Frames(1);
    bool anyLeft = false;
    for (const EntityRef& ref : widgets) anyLeft = anyLeft || static_cast<bool>(ref);
    if (!anyLeft && lastGone < 0) lastGone = frame;
    if (builtB == 0) {
      EXPECT_GT(frontend->GetButtonCount(), 0) << "frame " << frame;
    }
  }
  ASSERT_EQ(builtB, 1);
  // For example, if the last widget goes on frame 12, B must be built on frame 13.
  EXPECT_EQ(frameB, lastGone + 1) << "one frame after the last widget left";
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 3);
  // Twenty more frames must build neither screen again.
  Frames(20);
  EXPECT_EQ(builtA, 1);
  EXPECT_EQ(builtB, 1);
}

TEST_F(FrontendTaskTest, TwoRequestsInOneFrameBuildOnlyTheSecond) {
  AddScreen(kScreenA, Placing(2));
  Send(kScreenA);
  // A is shown first, so the second pair of requests replaces a built screen.
  ASSERT_EQ(FramesUntilBuilt(), 1);
  int builtA = 0, builtB = 0;
  // The builders are registered again, now with counters, for the second round.
  AddScreen(kScreenA, Placing(2, &builtA));
  AddScreen(kScreenB, Placing(1, &builtB));
  ZuvLogCapture log;
  // Both requests come before any frame: the later one wins and A's builder never runs.
  Send(kScreenA);
  Send(kScreenB);
  Frames(100);
  EXPECT_EQ(builtA, 0);
  EXPECT_EQ(builtB, 1);
  EXPECT_EQ(BuildsIn(log.Text()), std::vector<int>{kScreenB});
  EXPECT_EQ(frontend->GetScreen(), kScreenB);
}

// One build per request: a screen without counted widgets is not built
// again, so a builder's side effects happen once; a screen without a
// builder shows nothing.
TEST_F(FrontendTaskTest, AScreenIsBuiltOncePerRequest) {
  int runs = 0;
  AddScreen(kScreenA, [&runs](FrontendTask& fe) {
    ++runs;
    // A side effect of the build, counted to show the builder ran once over ten frames although
    // the screen has no counted widgets.
    fe.SendMessage(kSelectA, 0, nullptr);
  });
  ZuvLogCapture log;
  Send(kScreenA);
  Frames(10);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(world.messages.Count(kSelectA), 1);
  Send(kScreenA);
  Frames(10);
  EXPECT_EQ(runs, 2) << "a new request builds again";

  const size_t instances = world.graphics.LiveCount();
  Send(15116);  // no builder
  Frames(10);
  // No builder still makes the task active on that screen with every slot empty and no new
  // graphics instances, and the log still names the build.
  EXPECT_TRUE(frontend->IsActive());
  EXPECT_EQ(frontend->GetScreen(), 15116);
  for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot) EXPECT_EQ(frontend->GetItem(slot), nullptr);
  EXPECT_EQ(world.graphics.LiveCount(), instances);
  EXPECT_EQ(BuildsIn(log.Text()), (std::vector<int>{kScreenA, kScreenA, 15116}));
  // Matched with its newline, so the log line must end right there.
  const std::string line = "Front End Task : building screen 15116\n";
  EXPECT_NE(log.Text().find(line), std::string::npos) << "the whole line, with its end";
}

TEST_F(FrontendTaskTest, TheBackgroundSetIsNotCountedAndStaysAcrossScreens) {
  // The trees' models get their wobble clips in the graphics double before EnsureBackground is
  // called.
  world.graphics.AddClip(TreeButton::kLeftModel, TreeButton::kLeftWobble, 1.0f);
  world.graphics.AddClip(TreeButton::kRightModel, TreeButton::kRightWobble, 1.0f);
  AddScreen(kScreenA, [this](FrontendTask& fe) {
    // The background set is made alongside one counted widget; the count stays 1, so the trees,
    // background and decorations are outside it.
    fe.EnsureBackground();
    Placing(1)(fe);
  });
  int builtB = 0;
  AddScreen(kScreenB, [&builtB](FrontendTask&) { ++builtB; });
  Send(kScreenA);
  Frames(1);
  Button* left = frontend->GetLeftTree();
  Button* right = frontend->GetRightTree();
  ASSERT_TRUE(left && right);
  EXPECT_EQ(frontend->GetButtonCount(), 1);
  ASSERT_NE(frontend->GetBackground(), nullptr);
  ASSERT_NE(frontend->GetDecoration(0), nullptr);
  ASSERT_NE(frontend->GetDecoration(1), nullptr);
  // The switch sends only the counted widget away; B is built while the trees stay in place and
  // are not leaving.
  Send(kScreenB);
  Frames(40);
  EXPECT_EQ(builtB, 1) << "the trees do not hold the build";
  EXPECT_EQ(frontend->GetLeftTree(), left);
  EXPECT_NE(left->GetState(), kButtonLeaving);
  // Only RemoveTrees sends the trees away, clearing the getter at once.
  frontend->RemoveTrees();
  EXPECT_EQ(frontend->GetLeftTree(), nullptr);
  EXPECT_EQ(left->GetState(), kButtonLeaving);
  EXPECT_EQ(right->GetState(), kButtonLeaving);
}

TEST_F(FrontendTaskTest, ReleasingAWidgetLetsItLeaveAndEmptiesItsSlot) {
  AddScreen(kScreenA, Placing(3));
  Send(kScreenA);
  Frames(1);
  Button* second = frontend->GetItem(2);
  Button* stranger = MakeWidget(Button::kTypeId);
  // A widget outside the slots is ignored, its state untouched.
  Send(MSG_FE_RELEASE_WIDGET, 0, stranger);
  EXPECT_EQ(stranger->GetState(), kButtonNone) << "not a slot's widget";
  // Releasing empties the slot at once, but the count drops only when the widget's own
  // MSG_BUTTON_GONE arrives, within the 40 frames.
  Send(MSG_FE_RELEASE_WIDGET, 0, second);
  EXPECT_EQ(frontend->GetItem(2), nullptr);
  EXPECT_EQ(second->GetState(), kButtonLeaving);
  EXPECT_NE(frontend->GetItem(1), nullptr);
  EXPECT_EQ(frontend->GetButtonCount(), 3) << "it reports its own leaving";
  Frames(40);
  EXPECT_EQ(frontend->GetButtonCount(), 2);
}

TEST_F(FrontendTaskTest, RequestsSetTheScreenAndTheCommonPathSetsTheThemeValues) {
  const int common[] = {15005, 15007, 15008, 15009, 15011, 15013, 15018, 15020, 15021, 15032,
                        15033, 15034, 15035, 15036, 15038, 15047, 15051, 15055, 15056, 15062,
                        15087, 15093, 15096, 15103, 15104, 15105, 15106, 15112, 15116};
  // Each request must set the screen and activate the task synchronously, and the shared path
  // writes the front-end theme values over the scrambled ones.
  for (int id : common) {
    SCOPED_TRACE(id);
    ScrambleTheme();
    Send(id);
    EXPECT_EQ(frontend->GetScreen(), id);
    EXPECT_TRUE(frontend->IsActive());
    EXPECT_EQ(GetThemeValue(kThemeWaterGradient), FrontendTask::kFrontendWater);
    EXPECT_EQ(GetThemeValue(kThemeSeaLifeVariant), FrontendTask::kFrontendSeaLife);
  }
  const struct {
    int id;
    int param;
  } others[] = {{15023, 0}, {15024, 0}, {15025, 0}, {15026, 2}, {15027, 3}, {15028, 1}, {15049, 7}};
  // These ids leave the theme values as ScrambleTheme wrote them; 15026 to 15028 also store their
  // param as the game param, and 15049 keeps its param as the screen param.
  for (const auto& c : others) {
    SCOPED_TRACE(c.id);
    ScrambleTheme();
    Send(c.id, c.param);
    EXPECT_EQ(frontend->GetScreen(), c.id);
    EXPECT_TRUE(frontend->IsActive());
    EXPECT_EQ(GetThemeValue(kThemeWaterGradient), 0x2020099u) << "left alone";
    if (c.id >= 15026 && c.id <= 15028) {
      EXPECT_EQ(frontend->GetGameTypeParam(), c.param);
      EXPECT_EQ(GetInt(FrontendTask::kGameValueGameParam), c.param);
    }
    if (c.id == 15049) {
      EXPECT_EQ(frontend->GetScreenParam(), 7);
    }
  }
  Send(MSG_FE_SET_GAME_PARAM, 5);
  EXPECT_EQ(GetInt(FrontendTask::kGameValueGameParam), 5);
  Send(MSG_FE_CLEAR);
  EXPECT_FALSE(frontend->IsActive());
  EXPECT_EQ(frontend->GetScreen(), 15049) << "the clear keeps the screen id";
}

// --- Input ---

TEST_F(FrontendTaskTest, MenuInputIsRoutedByTheTaskState) {
  enum Receiver { kNone, kFirst, kSecond };
  // Each case sets the task up, sends one input and states which widget received it, what it was
  // handed (which can differ from the id sent) and where focus ends.
  struct Case {
    const char* name;
    int screen;
    bool blocked;
    bool demo;
    bool inactive;
    bool perPlayer;
    bool shift;
    int id;
    int param;
    Receiver receiver;
    int seen;  // the id the receiver saw
    Receiver focusAfter;
  };
  // On 15005 a key press or 17006 reaches the focused widget as 17008 and focus is dropped, while
  // releases pass unchanged; with left Shift held there, 17006 passes as itself and moves focus
  // down.
  const Case cases[] = {
      {"blocked", kScreenA, true, false, false, false, false, 17008, 0, kNone, 0, kFirst},
      {"blocked on the pause menu", 15037, true, false, false, false, false, 17006, 0, kFirst, 17006, kSecond},
      {"15075 while blocked", kScreenA, true, false, false, false, false, 15075, 0, kFirst, 15075, kFirst},
      {"15076 while blocked", kScreenA, true, false, false, false, false, 15076, 0, kFirst, 15076, kFirst},
      {"demo running", kScreenA, false, true, false, false, false, 17006, 0, kNone, 0, kFirst},
      {"inactive", kScreenA, false, false, true, false, false, 17006, 0, kNone, 0, kNone},
      {"per player", kScreenA, false, false, false, true, false, 17006, 1, kSecond, 17006, kSecond},
      {"per player raw key", kScreenA, false, false, false, true, false, MSG_KEY_DOWN, -1, kNone, 0, kSecond},
      {"per player 4", kScreenA, false, false, false, true, false, 17006, 4, kNone, 0, kSecond},
      {"per player without a receiver", kScreenA, false, false, false, true, false, 17006, 2, kNone, 0, kSecond},
      {"focus, down", kScreenA, false, false, false, false, false, 17006, 0, kFirst, 17006, kSecond},
      {"focus, select", kScreenA, false, false, false, false, false, 17008, 0, kFirst, 17008, kNone},
      {"focus, a release", kScreenA, false, false, false, false, false, 17009, 0, kFirst, 17009, kFirst},
      {"focus, reset", kScreenA, false, false, false, false, false, 17121, 0, kFirst, 17121, kFirst},
      {"focus, alternative select", kScreenA, false, false, false, false, false, 17010, 0, kFirst, 17010, kFirst},
      {"focus, escape's input", kScreenA, false, false, false, false, false, 27005, 0, kFirst, 27005, kFirst},
      {"title: a key selects", 15005, false, false, false, false, false, MSG_KEY_DOWN, -1, kFirst, 17008, kNone},
      {"title: down selects", 15005, false, false, false, false, false, 17006, 0, kFirst, 17008, kNone},
      {"title: a key release", 15005, false, false, false, false, false, MSG_KEY_UP, -1, kFirst, MSG_KEY_UP, kFirst},
      {"title: fire release", 15005, false, false, false, false, false, 17009, 0, kFirst, 17009, kFirst},
      {"title with left Shift", 15005, false, false, false, false, true, 17006, 0, kFirst, 17006, kSecond},
  };
  OpenInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh widgets every case, so no input recorded in an earlier case carries over.
    auto [first, second] = ShowWidgets(c.screen);
    Send(MSG_FE_SET_GAME_PARAM);  // nothing routed
    // Both players focus the first widget; the param names the player, and only param 1 has a
    // receiver, while 2 and 4 reach nobody.
    if (c.perPlayer) {
      frontend->SetPerPlayerInputFlag(true);
      frontend->SetPlayerFocus(0, first);
      frontend->SetPlayerFocus(1, first);
    }
    // Set in every case, so a held Shift never leaks from one case into the next.
    input.SetKeyDown(FrontendTask::kKeyLeftShift, c.shift);
    frontend->SetDemoRunning(c.demo);
    if (c.inactive) frontend->SetActive(false);
    if (c.blocked) Send(MSG_FE_BLOCK_INPUT);
    // The app runs at the start of each case; in the demo case the input must stop it and send
    // MSG_FE_QUIT once.
    game.app.SetRunning(true);
    world.messages.Clear();

    Send(c.id, c.param);

    RecordingButton* receiver = c.receiver == kFirst ? first : (c.receiver == kSecond ? second : nullptr);
    // In per-player cases both players focus the first widget, so any receiver is that widget.
    if (c.perPlayer && c.receiver != kNone) receiver = first;
    for (RecordingButton* widget : {first, second}) {
      if (widget == receiver) {
        ASSERT_EQ(widget->inputs.size(), 1u);
        EXPECT_EQ(widget->inputs[0].first, c.seen);
      } else {
        EXPECT_TRUE(widget->inputs.empty());
      }
    }
    Button* expected = c.focusAfter == kFirst ? first : (c.focusAfter == kSecond ? second : nullptr);
    if (c.perPlayer) {
      // Player 1's focus moves only when the input is addressed to player 1.
      EXPECT_EQ(frontend->GetPlayerFocus(1), c.param == 1 ? expected : first);
    } else if (!c.inactive) {
      EXPECT_EQ(frontend->GetFocusWidget(), expected);
    }
    EXPECT_EQ(world.messages.Count(MSG_FE_QUIT), c.demo ? 1 : 0);
    EXPECT_EQ(game.app.IsRunning(), !c.demo);
    // Undoes the demo flag and the block so the next case starts open.
    frontend->SetDemoRunning(false);
    if (c.blocked) Send(MSG_FE_UNBLOCK_INPUT);
  }
  // Controller checking was requested of the Input Task at least once over the run.
  EXPECT_GT(input.ParamsOf(MSG_INPUT_CONTROLLER_CHECK_ON).size(), 0u);
}

// Select, the alternative select, Escape and pause count only once the task
// has run an update.
TEST_F(FrontendTaskTest, SelectEscapeAndPauseWaitForTheFirstUpdate) {
  Send(MSG_FE_UNBLOCK_INPUT);
  // The task has not updated yet, so its input gate is still closed.
  frontend->ShowScreen(kScreenA);
  RecordingButton* widget = Widget(1);
  frontend->SetFocusWidget(widget);
  const int gated[] = {17008, 17010};
  // Both gated inputs are dropped before the first update, while a release passes.
  for (int id : gated) Send(id);
  EXPECT_TRUE(widget->inputs.empty());
  Send(17009);
  EXPECT_EQ(widget->inputs.size(), 1u) << "a release is not gated";
  // Inactive and before the first update, Escape, start and pause do nothing: the only
  // MSG_FE_PAUSE is the one sent here and the Wiper Task gets no request, though the start param 3
  // is still stored.
  frontend->SetActive(false);
  Send(MSG_INPUT_ESCAPE);
  Send(MSG_INPUT_START_PRESSED, 3);
  Send(MSG_FE_PAUSE);
  EXPECT_EQ(world.messages.Count(MSG_FE_PAUSE), 1) << "only the one sent here";
  EXPECT_TRUE(wiper.Requests().empty());
  EXPECT_FALSE(frontend->IsActive());
  EXPECT_EQ(frontend->GetStartParam(), 3);

  // The first update opens the gate.
  Frames(1);
  EXPECT_EQ(frontend->GetInputGate(), FrontendTask::kInputGateOpen);
  frontend->SetActive(true);
  for (int id : gated) Send(id);
  // One release plus the two gated inputs, now delivered.
  EXPECT_EQ(widget->inputs.size(), 3u);
  frontend->SetActive(false);
  world.messages.Clear();
  // With the task inactive, Escape now posts MSG_FE_PAUSE carrying its own param 1 and shows the
  // pause screen.
  Send(MSG_INPUT_ESCAPE, 1);
  ASSERT_EQ(world.messages.Count(MSG_FE_PAUSE), 1);
  EXPECT_EQ(world.messages.Of(MSG_FE_PAUSE)[0].param, 1);
  EXPECT_EQ(frontend->GetScreen(), FrontendTask::kPauseScreen);
}

TEST_F(FrontendTaskTest, EscapeFollowsTheSelectSoundTheBlockAndTheBackScreen) {
  struct Case {
    const char* name;
    bool selectSound;
    bool blocked;
    bool inactive;
    int screen;
    int backScreen;
    std::vector<Request> sent;  // messages after the Escape, in order
    bool sound;
    bool cleared;
    int routedAs;  // what the focused widget got, 0 for nothing
  };
  // With select sound on, Escape plays MenuSelect and hands the focused widget 27005; blocked,
  // nothing happens; inactive, it sends 15037 and 17120 and clears the slots except on 15046;
  // active, back screen 0 does nothing, 15013 and 15105 start a cover, and other back screens
  // clear the slots.
  const Case cases[] = {
      {"select sound", true, false, false, kScreenA, kScreenB, {{27005, 2}}, true, false, 27005},
      // On the title any input selects: the sound is the widget's own.
      {"select sound on the title", true, false, false, 15005, kScreenB, {{27005, 2}, {kSelectA, 0}}, true, false,
       17008},
      {"blocked", false, true, false, kScreenA, kScreenB, {}, false, false, 0},
      {"no screen", false, false, true, kScreenA, kScreenB, {{15037, 2}, {17120, 0}}, false, true, 0},
      {"no screen, credits", false, false, true, 15046, kScreenB, {}, false, false, 0},
      {"back to nothing", false, false, false, kScreenA, 0, {}, false, false, 0},
      // The cover starts: the Wiper Task blocks input (26031), which the
      // front end passes on to the Input Task (17114).
      {"back to the characters", false, false, false, kScreenA, 15013, {{23022, 15013}, {26031, 0}, {17114, 0}}, false,
       false, 0},
      {"back from the route's end", false, false, false, kScreenA, 15105, {{23022, 15005}, {26031, 0}, {17114, 0}},
       false, false, 0},
      {"back to the game", false, false, false, kScreenA, 15037, {}, false, true, 0},
      {"back to a screen", false, false, false, kScreenA, kScreenB, {}, false, true, 0},
  };
  wiper.SetWipeFrames(100000);  // the covers never end within the test
  OpenInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [first, second] = ShowWidgets(c.screen);
    frontend->SetBackScreen(c.backScreen);
    Send(c.selectSound ? MSG_FE_SELECT_SOUND_ON : MSG_FE_SELECT_SOUND_OFF);
    if (c.inactive) frontend->SetActive(false);
    if (c.blocked) Send(MSG_FE_BLOCK_INPUT);
    // Cleared so the filter below sees only Escape's own consequences.
    world.messages.Clear();
    const size_t plays = world.audio.Plays().size();

    Send(MSG_INPUT_ESCAPE, 2);

    std::vector<Request> sent;
    // Escape itself and the key-state and wiper-active queries it may make are left out; the rest
    // must match the case in order.
    for (const RecordedMessage& m : world.messages.All())
      if (m.id != MSG_INPUT_ESCAPE && m.id != MSG_INPUT_GET_KEY_STATE && m.id != WiperTask::kMsgIsActive)
        sent.emplace_back(m.id, m.param);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(world.audio.Plays().size(), plays + (c.sound ? 1 : 0));
    if (c.sound) {
      EXPECT_EQ(world.audio.Plays().back().name, "MenuSelect");
    }
    if (c.routedAs != 0) {
      // The widget sees Escape's param 2 with whichever id the case names.
      EXPECT_EQ(first->inputs, (std::vector<Request>{{c.routedAs, 2}})) << "routed";
    } else {
      EXPECT_TRUE(first->inputs.empty());
    }
    EXPECT_EQ(frontend->GetItem(1) == nullptr, c.cleared);
    // Only an active task's clear posts a follow-up one frame later: MSG_FE_RESUME for back screen
    // 15037, the back screen's own id otherwise, each once.
    if (c.cleared && !c.inactive) {
      world.messages.Clear();
      Frames(1);
      const int posted = c.backScreen == 15037 ? MSG_FE_RESUME : c.backScreen;
      EXPECT_EQ(world.messages.Count(posted), 1) << "posted for the next frame";
    }
    // Resets select sound, block and pause for the next case.
    Send(MSG_FE_SELECT_SOUND_OFF);
    Send(MSG_FE_UNBLOCK_INPUT);
    SetInt(kGameValuePaused, 0);
  }
}

// Re-entrancy: a select that requests the next screen clears the screen
// inside the widget's HandleInput; the answer is dropped and a broadcast
// calls no widget that has left its slot.
TEST_F(FrontendTaskTest, AWidgetThatClearsTheScreenDuringItsInputIsNotCalledAgain) {
  OpenInput();
  auto [first, second] = ShowWidgets(kScreenA);
  // The select message is a screen request, so selecting switches screens inside the widget's own
  // HandleInput; although the widget keeps focus after select, the focus is dropped because the
  // screen was cleared.
  first->SetSelectMessage(kScreenB);
  first->SetKeepsFocusAfterSelect(true);
  Send(MSG_INPUT_FIRE_PRESSED);
  EXPECT_EQ(frontend->GetScreen(), kScreenB);
  EXPECT_EQ(frontend->GetFocusWidget(), nullptr) << "the answer of a cleared screen is not kept";
  EXPECT_EQ(first->GetState(), kButtonLeaving) << "not focused by the front end's focus flag";

  auto widgets = ShowWidgets(kScreenA);
  // The first widget's hook requests B as it receives the broadcast, emptying the slots
  // mid-broadcast.
  widgets.first->onInput = [this](Message*) { Send(kScreenB); };
  Send(MSG_FE_DIALOG_BROADCAST, 4);
  EXPECT_EQ(widgets.first->inputs, (std::vector<Request>{{MSG_FE_DIALOG_BROADCAST, 4}}));
  EXPECT_TRUE(widgets.second->inputs.empty()) << "it left its slot before its turn";
}

TEST_F(FrontendTaskTest, BroadcastsAndFocusMessagesReachTheSlotsWidgets) {
  OpenInput();
  auto [first, second] = ShowWidgets(kScreenA);
  Send(MSG_FE_DIALOG_BROADCAST, 3);
  EXPECT_EQ(first->inputs, (std::vector<Request>{{MSG_FE_DIALOG_BROADCAST, 3}}));
  EXPECT_EQ(second->inputs, (std::vector<Request>{{MSG_FE_DIALOG_BROADCAST, 3}}));

  // Each widget gets a graphics instance, so the visibility broadcast has something to hide.
  for (RecordingButton* widget : {first, second}) widget->CreateInstance(kSection3Sprite, 41);
  Send(MSG_FE_BROADCAST_SET_VISIBLE, 0);
  // Param 0 hides both; param 1 shows them again.
  EXPECT_FALSE(world.graphics.Get(first->GetInstance()).visible);
  EXPECT_FALSE(world.graphics.Get(second->GetInstance()).visible);
  Send(MSG_FE_BROADCAST_SET_VISIBLE, 1);
  EXPECT_TRUE(world.graphics.Get(second->GetInstance()).visible);

  Send(MSG_FE_FOCUS_WIDGET, 0, second);
  EXPECT_EQ(frontend->GetFocusWidget(), second);
  Button* outside = MakeWidget(Button::kTypeId);
  Send(MSG_FE_FOCUS_WIDGET, 0, outside);
  EXPECT_EQ(frontend->GetFocusWidget(), second) << "15109 takes only a slot's widget";
  Send(MSG_FE_SET_FOCUS_WIDGET, 0, outside);
  EXPECT_EQ(frontend->GetFocusWidget(), outside) << "15099 takes any live widget";
  // A pointer that is not an entity clears the focus rather than setting it.
  int notAnEntity = 0;
  Send(MSG_FE_SET_FOCUS_WIDGET, 0, &notAnEntity);
  EXPECT_EQ(frontend->GetFocusWidget(), nullptr);

  world.messages.Clear();
  // A dialog answer results in one MSG_FE_ROUTED_INPUT.
  Send(MSG_FE_DIALOG_ANSWER, 1);
  EXPECT_EQ(world.messages.Count(MSG_FE_ROUTED_INPUT), 1);
}

// --- Pause and resume ---

TEST_F(FrontendTaskTest, PauseShowsThePauseMenuAndResumeGoesBackToTheGame) {
  int pauseBuilds = 0;
  // Counted so the test sees the pause menu built once.
  AddScreen(FrontendTask::kPauseScreen, [&pauseBuilds, this](FrontendTask& fe) {
    ++pauseBuilds;
    Placing(1)(fe);
  });
  OpenInput();
  // A game runs: the front end shows nothing.
  frontend->SetActive(false);
  // Start while inactive: the pause screen is requested at once, paused stored as 1, audio paused
  // and the Wiper Task told to hold its panels.
  Send(MSG_INPUT_START_PRESSED, 1);
  EXPECT_EQ(frontend->GetScreen(), FrontendTask::kPauseScreen);
  EXPECT_TRUE(frontend->IsActive());
  EXPECT_EQ(GetInt(kGameValuePaused), 1);
  EXPECT_TRUE(world.audio.IsPaused());
  EXPECT_EQ(wiper.Requests().back(), (Request{MSG_WIPER_HOLD_PANELS, 0}));
  // The build comes in the next frame, while the game stays paused.
  Frames(1);
  EXPECT_EQ(pauseBuilds, 1) << "built while the game is paused";

  // Pause again does nothing more than tell the Wiper Task.
  const size_t wiperRequests = wiper.Requests().size();
  // The repeat adds just one Wiper request and leaves the menu in place.
  Send(MSG_FE_PAUSE);
  EXPECT_EQ(wiper.Requests().size(), wiperRequests + 1);
  EXPECT_NE(frontend->GetItem(1), nullptr) << "the pause menu stays";

  world.messages.Clear();
  // Resume empties the slots at once; over the next frames the pause value and audio return, the
  // task goes inactive, the music is told to resume exactly once and the Wiper uncovers.
  Send(MSG_FE_RESUME);
  EXPECT_EQ(frontend->GetItem(1), nullptr) << "the resume request clears the menu";
  Frames(40);
  EXPECT_EQ(GetInt(kGameValuePaused), 0);
  EXPECT_FALSE(world.audio.IsPaused());
  EXPECT_FALSE(frontend->IsActive());
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_GAME_RESUME), 1);
  EXPECT_EQ(music.Ids(), std::vector<int>{MSG_MUSIC_GAME_RESUME});
  EXPECT_EQ(wiper.Requests().back(), (Request{WiperTask::kMsgUncover, 0}));
}

TEST_F(FrontendTaskTest, PauseIsRefusedOnTheCreditsWhileActiveOrPausedOrBlocked) {
  const struct {
    const char* name;
    int screen;
    bool active;
    bool paused;
    bool blocked;
    bool toldWiper;
  } cases[] = {
      {"credits", FrontendTask::kCreditsScreen, false, false, false, false},
      {"menus shown", kScreenA, true, false, false, true},
      {"already paused", kScreenA, false, true, false, true},
      {"blocked", kScreenA, false, false, true, false},
  };
  OpenInput();
  // Each case must leave screen, activity and pause value as they were and never pause audio; only
  // the active and already-paused cases still tell the Wiper Task.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown directly, with no builder run.
    frontend->ShowScreen(c.screen);
    frontend->SetActive(c.active);
    SetInt(kGameValuePaused, c.paused ? 1 : 0);
    if (c.blocked) Send(MSG_FE_BLOCK_INPUT);
    const size_t wiperRequests = wiper.Requests().size();
    Send(MSG_INPUT_START_PRESSED);
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    EXPECT_EQ(frontend->IsActive(), c.active);
    EXPECT_EQ(GetInt(kGameValuePaused), c.paused ? 1 : 0);
    EXPECT_FALSE(world.audio.IsPaused());
    EXPECT_EQ(wiper.Requests().size(), wiperRequests + (c.toldWiper ? 1 : 0));
    if (c.blocked) Send(MSG_FE_UNBLOCK_INPUT);
  }
}

// --- Queries, blocks and the end of the program ---

TEST_F(FrontendTaskTest, QueriesAnswerThroughTheirDataAndNothingWithoutIt) {
  // The screen is requested, but input is still blocked from the task's start, which the
  // select-sound answer shows.
  Send(kScreenB);
  Send(MSG_FE_SELECT_SOUND_ON);
  uint8_t active = 9;
  int32_t screens[3] = {0, 0, 0};
  int32_t selectSound = 9;
  // Starts non-null, so the expected nullptr shows the query wrote its answer.
  BaseEntity* dialog = reinterpret_cast<BaseEntity*>(&active);
  Send(MSG_FE_QUERY_ACTIVE, 0, &active);
  Send(MSG_FE_QUERY_SCREEN, 0, &screens[0]);
  Send(MSG_FE_QUERY_SCREEN_2, 0, &screens[1]);
  Send(MSG_GET_FRONT_END_SCREEN, 0, &screens[2]);
  Send(MSG_FE_QUERY_SELECT_SOUND, 0, &selectSound);
  Send(MSG_FE_QUERY_DIALOG, 0, &dialog);
  EXPECT_EQ(active, 1);
  for (int32_t screen : screens) EXPECT_EQ(screen, kScreenB);
  EXPECT_EQ(selectSound, 0) << "input is still blocked";
  EXPECT_EQ(dialog, nullptr);
  Send(MSG_FE_UNBLOCK_INPUT);
  Send(MSG_FE_QUERY_SELECT_SOUND, 0, &selectSound);
  EXPECT_EQ(selectSound, 1);
  // Each query once more without data: none may fail.
  for (int id : {MSG_FE_QUERY_ACTIVE, MSG_FE_QUERY_SCREEN, MSG_FE_QUERY_SCREEN_2, MSG_GET_FRONT_END_SCREEN,
                 MSG_FE_QUERY_SELECT_SOUND, MSG_FE_QUERY_DIALOG})
    Send(id, 0, nullptr);
}

TEST_F(FrontendTaskTest, BlockAndUnblockTellTheInputTaskFirst) {
  std::vector<std::pair<int, bool>> seen;
  // Snapshots the blocked flag at the moment each controller-check message is recorded.
  world.messages.onMessage = [&](const RecordedMessage& m) {
    if (m.id == MSG_INPUT_CONTROLLER_CHECK_ON || m.id == MSG_INPUT_CONTROLLER_CHECK_OFF)
      seen.emplace_back(m.id, frontend->IsInputBlocked());
  };
  Send(MSG_FE_UNBLOCK_INPUT);
  EXPECT_FALSE(frontend->IsInputBlocked());
  Send(MSG_FE_BLOCK_INPUT);
  EXPECT_TRUE(frontend->IsInputBlocked());
  // The hook captures locals by reference, so it is removed before they go.
  world.messages.onMessage = nullptr;
  // CHECK_ON is seen while still blocked and CHECK_OFF while still unblocked, so the Input Task
  // hears before the flag changes.
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{MSG_INPUT_CONTROLLER_CHECK_ON, true},
                                                     {MSG_INPUT_CONTROLLER_CHECK_OFF, false}}));
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_CONTROLLER_CHECK_ON).size(), 1u);
}

// A first screen shown without a cover (no logos, no saved game) has no
// wipe to end, so no MSG_FE_UNBLOCK_INPUT follows: its uncover unblocks.
TEST_F(FrontendTaskTest, UncoveringWithNothingCoveredUnblocksInput) {
  // The builder only wipes in, with nothing covering the screen.
  AddScreen(kScreenA, [](FrontendTask& fe) { fe.WipeScreenIn(0); });
  Send(kScreenA);
  Frames(1);
  EXPECT_FALSE(frontend->IsInputBlocked());
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_CONTROLLER_CHECK_ON).size(), 1u);
  // The only Wiper request is the uncover with param 0.
  EXPECT_EQ(wiper.Requests(), (std::vector<Request>{{WiperTask::kMsgUncover, 0}}));

  // Covered: the block holds until the wipe has ended.
  Send(MSG_FE_BLOCK_INPUT);
  wiper.SetCovered();
  Send(kScreenA);
  Frames(1);
  EXPECT_TRUE(frontend->IsInputBlocked());
  Frames(5);
  EXPECT_FALSE(frontend->IsInputBlocked());
  EXPECT_TRUE(wiper.IsUncovered());
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_CONTROLLER_CHECK_ON).size(), 2u) << "once, through 26030";
}

TEST_F(FrontendTaskTest, QuitEndsTheMainLoop) {
  ASSERT_TRUE(game.app.IsRunning());
  Send(MSG_FE_QUIT);
  EXPECT_FALSE(game.app.IsRunning());
}

// --- The game start ---

TEST_F(FrontendTaskTest, TheGameStartsOnceTheWidgetsHaveGoneAndTheSectionsAreEmpty) {
  int starts = 0;
  // The hook takes the place of the game start and counts the calls while it lives.
  ScopedStartGameHook hook([&starts](FrontendTask&) { ++starts; });
  AddScreen(kScreenA, Placing(2));
  Send(kScreenA);
  Frames(1);
  int32_t menuSprite = -1;
  // An instance of a section 6 sprite stands for a menu graphic still in use.
  ASSERT_TRUE(world.graphics.CreateInstance(kSection6Sprite, &menuSprite));
  Send(MSG_FE_CLEAR);
  // Clear sends the widgets away; the start is pending from here.
  frontend->SetStartGamePending(true);
  Frames(3);
  EXPECT_EQ(starts, 0) << "widgets are leaving";
  Frames(60);
  EXPECT_EQ(frontend->GetButtonCount(), 0);
  EXPECT_EQ(starts, 0) << "section 6 is in use";
  // With the section free and no widgets left, the next frame starts the game once and clears the
  // pending flag.
  world.graphics.DeleteInstance(menuSprite);
  Frames(1);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(frontend->IsStartGamePending());
  // No second start follows.
  Frames(5);
  EXPECT_EQ(starts, 1);
}

TEST_F(FrontendTaskTest, TheGameStartsAnyway10SecondsAfterTheMenusLeft) {
  int starts = 0;
  ScopedStartGameHook hook([&starts](FrontendTask&) { ++starts; });
  int32_t leaked = -1;
  // A section 3 instance that stays in use through the whole wait.
  ASSERT_TRUE(world.graphics.CreateInstance(kSection3Sprite, &leaked));
  frontend->SetStartGamePending(true);
  ZuvLogCapture log;
  // The start must not come one frame early; if kFrameMs were 40, 249 frames would pass without a
  // start and the 250th would start it.
  Frames(10000 / kFrameMs - 1);
  EXPECT_EQ(starts, 0);
  Frames(1);
  EXPECT_EQ(starts, 1);
  // The log line must match in full, section list and newline included.
  const std::string line =
      "*** Front End Task : front-end section(s) 3 still in use 10000 ms after the menus left - starting the game "
      "anyway\n";
  EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
  // Once started, it does not start again.
  Frames(300);
  EXPECT_EQ(starts, 1);

  // The wait counts only once no widget is left.
  frontend->SetStartGamePending(true);
  // One widget counted: the 10000 ms wait does not run, so 300 frames bring no start.
  frontend->SetButtonCount(1);
  Frames(300);
  EXPECT_EQ(starts, 1);
  // Frees the instance the test made.
  world.graphics.DeleteInstance(leaked);
}

// --- Settings, scores and texts ---

TEST_F(FrontendTaskTest, SettingsMessagesReachTheirServices) {
  // Params 0 and 1 switch audio panning off and on.
  Send(MSG_FE_SET_SOUND_FLAG, 0);
  EXPECT_FALSE(world.audio.IsPanEnabled());
  Send(MSG_FE_SET_SOUND_FLAG, 1);
  EXPECT_TRUE(world.audio.IsPanEnabled());
  Send(MSG_FE_SET_MUSIC_FLAG, 0);
  EXPECT_FALSE(frontend->IsMenuMusicOn());
  Send(MSG_FE_SET_MUSIC_FLAG, 1);
  EXPECT_TRUE(frontend->IsMenuMusicOn());

  // Input is blocked and nothing covers the screen: the uncover unblocks.
  Send(MSG_FE_RESUME_INPUT);
  // The Input Task gets the binding enables, the check state and the check-on in this order.
  EXPECT_EQ(input.Requests(), (std::vector<Request>{{MSG_INPUT_ENABLE_BINDINGS, 0},
                                                    {MSG_INPUT_ENABLE_BINDINGS, 1},
                                                    {MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 2},
                                                    {MSG_INPUT_CONTROLLER_CHECK_ON, 0}}));
  const std::vector<Request>& requests = wiper.Requests();
  ASSERT_GE(requests.size(), 2u);
  // The Wiper's last two requests clear the panels at once and then uncover.
  EXPECT_EQ(requests[requests.size() - 2], (Request{WiperTask::kMsgPanelsClearNow, 0}));
  EXPECT_EQ(requests.back(), (Request{WiperTask::kMsgUncover, 0}));

  // Back from the title quits nothing at once; it asks for a cover carrying
  // MSG_FE_ASK_QUIT_PROGRAM.
  Send(MSG_FE_BACK_FROM_TITLE);
  EXPECT_EQ(wiper.Requests().back(), (Request{WiperTask::kMsgCover, MSG_FE_ASK_QUIT_PROGRAM}));

  Send(kScreenA);
  // From another screen, back to title sets the title screen synchronously.
  Send(MSG_FE_BACK_TO_TITLE);
  EXPECT_EQ(frontend->GetScreen(), FrontendTask::kTitleScreen);
}

TEST_F(FrontendTaskTest, TheScreenPositionRequestResetsTheAdjustWidget) {
  SetInt(ScreenAdjustButton::kGameValueOffsetX, 12);
  SetInt(ScreenAdjustButton::kGameValueOffsetY, -7);
  frontend->ShowScreen(15112);
  // The widget takes its X offset from the stored value 12 when it is created.
  auto* adjust = MakeWidget<ScreenAdjustButton>(ScreenAdjustButton::kTypeId);
  frontend->SetItem(3, adjust);
  EXPECT_EQ(adjust->GetOffsetX(), 12);
  // The request sets the widget's X offset and the stored Y offset to 0.
  Send(MSG_FE_APPLY_SCREEN_OFFSET);
  EXPECT_EQ(adjust->GetOffsetX(), 0);
  EXPECT_EQ(GetInt(ScreenAdjustButton::kGameValueOffsetY), 0);
}

TEST_F(FrontendTaskTest, ResetGameTypeAndPerPlayerInputSwitchTheBindingGroups) {
  SetInt(FrontendTask::kGameValueGameType, 0);
  // With game type 0 the reset sends nothing.
  frontend->ResetGameType();
  EXPECT_TRUE(input.Requests().empty()) << "nothing while the game type is 0";
  SetInt(FrontendTask::kGameValueGameType, 3);
  // Type 3: the stored type goes back to 0 and five binding-group requests are sent.
  frontend->ResetGameType();
  EXPECT_EQ(GetInt(FrontendTask::kGameValueGameType), 0);
  EXPECT_EQ(input.Requests(), (std::vector<Request>{{17102, 12}, {17102, 2}, {17102, 3}, {17103, 0}, {17103, 1}}));

  // Players 0 to 3 get binding values 0, 1, 0, 1.
  for (int player = 0; player < 4; ++player) SetInt(FrontendTask::kGameValuePlayerBindings + player, player % 2);
  input.Clear();
  // Switching on sends four requests at once and posts two more for the next frame, params 1 and
  // 3.
  frontend->SetPerPlayerInput(true);
  EXPECT_EQ(input.Requests(), (std::vector<Request>{{17102, 12}, {17102, 15}, {17102, 0}, {17102, 2}}))
      << "the sent ones";
  Frames(1);
  EXPECT_EQ(input.Requests().size(), 6u);
  EXPECT_EQ(input.ParamsOf(17103), (std::vector<int>{1, 3})) << "posted";
  input.Clear();
  // Switching off sends four at once and posts one, param 12, for the next frame.
  frontend->SetPerPlayerInput(false);
  EXPECT_EQ(input.Requests(), (std::vector<Request>{{17102, 0}, {17102, 1}, {17102, 2}, {17102, 3}}));
  Frames(1);
  EXPECT_EQ(input.ParamsOf(17103), std::vector<int>{12});
}

TEST_F(FrontendTaskTest, HighScoresAreFoundByTheGameModesTitle) {
  HighScoreTable table;
  table.SetTitle("Quest");
  table.Insert("AAA", 300);
  table.Insert("BBB", 200);
  table.Insert("CCC", 100);
  // The table sits at the fifth table id; the second holds an int, which the search must pass
  // over.
  world.store.SetValue(GameDataStore::kKindHighScores, FrontendTask::kFirstHighScoreTable + 4, true, &table);
  SetInt(FrontendTask::kFirstHighScoreTable + 1, 5);  // not a table
  const struct {
    const char* title;
    int score;
    bool inTable;
    int place;
  } cases[] = {{"Quest", 250, true, 1}, {"Quest", 100, false, -1}, {"Versus", 900, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.score));
    frontend->SetPlayerName(c.title);
    frontend->SetScore(c.score);
    frontend->StartEntryName();
    *frontend->GetEntryName() = "NEW";
    EXPECT_EQ(frontend->IsScoreInTable(), c.inTable);
    EXPECT_EQ(frontend->InsertHighScore(), c.place);
  }
  const auto* stored = static_cast<HighScoreTable*>(world.store.GetValuePtr(FrontendTask::kFirstHighScoreTable + 4));
  // The new entry's name at place 1 is "NEW".
  EXPECT_STREQ(stored->GetName(1).GetText(), "NEW");
  Send(MSG_FE_CLEAR);
  EXPECT_EQ(frontend->GetEntryName(), nullptr) << "the clear frees the name";
}

TEST_F(FrontendTaskTest, TitlesSplitAtTheFirstSpaceAndCharactersAreReplaced) {
  const struct {
    const char* text;
    const char* first;
    const char* rest;
  } cases[] = {{"GAME SETTINGS", "GAME", "SETTINGS"},
               {"A LONG TITLE", "A", "LONG TITLE"},
               {"OPTIONS", "OPTIONS", ""},
               {"", "", ""},
               {" LEAD", "", "LEAD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both outputs start non-empty, so each case shows they are overwritten, even with "".
    ZString first("x"), rest("y");
    FrontendTask::SplitAtFirstSpace(c.text, &first, &rest);
    EXPECT_STREQ(first.GetText(), c.first);
    EXPECT_STREQ(rest.GetText(), c.rest);
  }
  ZString text("a_b_c");
  // Every underscore is replaced, not just the first.
  FrontendTask::ReplaceChar(&text, '_', ' ');
  EXPECT_STREQ(text.GetText(), "a b c");
}

}  // namespace
