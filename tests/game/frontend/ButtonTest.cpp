// The widget base: arrival after its delay and its end within 0.005, the
// leave flight and its end beyond |z| 500 with MSG_BUTTON_GONE, the input
// handling by state and flag, neighbours and their sounds, the view set by
// the focus, and the paused update.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "frontend/Button.h"
#include "tasks/MessageIds.h"

namespace {

// Many expected numbers come from this frame length: easing by a tenth per 10 ms moves 0.4 of the
// gap per frame, and 60 per second becomes 2.4 per frame.
constexpr int kFrameMs = 40;
constexpr uint32_t kSprite = 0x2030029;

class ButtonTest : public GameWorldTest {
 protected:
  // The view and the paused flag are written before every test, so View() and the pause checks
  // start from known values.
  void SetUp() override {
    const float view = 0.0f;
    world.store.SetValue(GameDataStore::kKindFloat, Button::kGameValueView, false, &view);
    SetPaused(false);
  }
  // A button made this way stays in kButtonNone at its default position until it is started.
  Button* Make() {
    Button* button = world.Create<Button>(Button::kTypeId);
    EXPECT_NE(button, nullptr);
    return button;
  }
  // An active button at the position (it arrives where it stands).
  Button* MakeActive(const ZVector3& position = ZVector3(0.0f, 0.0f, 10.0f)) {
    // Position and target are equal, so every axis is already within the tolerance and arrival
    // ends on the first frame.
    Button* button = Make();
    button->SetPosition(position);
    button->SetTarget(position);
    button->StartArriving();
    world.Step(kFrameMs);
    EXPECT_EQ(button->GetState(), kButtonActive);
    return button;
  }
  void SetPaused(bool paused) {
    const int32_t value = paused ? 1 : 0;
    world.store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &value);
  }
  float View() {
    float view = 0.0f;
    world.store.GetFloat(Button::kGameValueView, &view);
    return view;
  }
  // The message carries the id, a second field of 1, the param and null data; the answer is the
  // button itself, a neighbour or null, as the cases below show.
  static Button* Input(Button* button, int id, int param = 0) {
    Message message{id, 1, param, nullptr};
    return button->HandleInput(&message);
  }
};

TEST_F(ButtonTest, AButtonStartsStillOffScreenWithTheDefaults) {
  Button* button = Make();
  EXPECT_STREQ(button->GetName(), "Button");
  EXPECT_EQ(button->GetState(), kButtonNone);
  EXPECT_TRUE(button->GetPosition().IsAlmostEqual(ZVector3(-500.0f, 500.0f, 400.0f), 0.0f));
  EXPECT_TRUE(button->GetScale().IsAlmostEqual(ZVector3(1.0f, 1.0f, 1.0f), 0.0f));
  EXPECT_EQ(button->GetCollisionShape().GetKind(), 0);
  EXPECT_EQ(button->GetSelectMessage(), MSG_BUTTON_SELECTED);
  EXPECT_EQ(button->GetLeaveDelay(), 210);
  EXPECT_EQ(button->GetArriveDelay(), 0);
  world.Run(5, kFrameMs);
  EXPECT_TRUE(button->GetPosition().IsAlmostEqual(ZVector3(-500.0f, 500.0f, 400.0f), 0.0f))
      << "state 0 does not move";
}

// The arrive delay holds the button still for that much frame time; then
// it eases a tenth of the way per 10 ms.
TEST_F(ButtonTest, TheArriveDelayHoldsTheButtonStill) {
  const struct {
    int delay;
    int stillFrames;
  } cases[] = {{0, 0}, {40, 0}, {300, 7}, {1000, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    Button* button = Make();
    const ZVector3 start = button->GetPosition();
    button->SetTarget(0.0f, 0.0f, 10.0f);
    button->SetArriveDelay(c.delay);
    button->StartArriving();
    EXPECT_EQ(button->GetState(), kButtonArriving);
    world.Run(c.stillFrames, kFrameMs);
    EXPECT_TRUE(button->GetPosition().IsAlmostEqual(start, 0.0f));
    world.Step(kFrameMs);
    // 0.4 of the way in one 40 ms frame.
    EXPECT_NEAR(button->GetPosition().x, -500.0f + 0.4f * 500.0f, 1e-3f);
    EXPECT_NEAR(button->GetPosition().z, 400.0f + 0.4f * (10.0f - 400.0f), 1e-3f);
  }
}

TEST_F(ButtonTest, ArrivalEndsWhenEveryAxisIsWithinTheToleranceAndStaysActive) {
  Button* button = Make();
  button->SetTarget(30.0f, -20.0f, 10.0f);
  button->StartArriving();
  int frames = 0;
  // The 200-frame cap keeps the loop finite if arrival never ends.
  while (button->GetState() == kButtonArriving && frames < 200) {
    const ZVector3 before = button->GetPosition();
    world.Step(kFrameMs);
    ++frames;
    const ZVector3& now = button->GetPosition();
    const bool within = std::fabs(now.x - 30.0f) <= 0.005f && std::fabs(now.y + 20.0f) <= 0.005f &&
                        std::fabs(now.z - 10.0f) <= 0.005f;
    // The state turns active on exactly the frame where each axis on its own is within 0.005, not
    // on a distance.
    EXPECT_EQ(within, button->GetState() == kButtonActive) << "frame " << frames;
    EXPECT_FALSE(before.IsAlmostEqual(now, 0.0f));
  }
  ASSERT_EQ(button->GetState(), kButtonActive);
  // Each frame keeps 0.6 of the gap; the x gap of 530 needs 0.6^n × 530 ≤ 0.005, about 23 frames,
  // and x is the widest axis.
  EXPECT_GT(frames, 10);
  const ZVector3 arrived = button->GetPosition();
  world.Run(10, kFrameMs);
  EXPECT_EQ(button->GetState(), kButtonActive);
  EXPECT_TRUE(button->GetPosition().IsAlmostEqual(arrived, 0.0f)) << "an active button rests";
}

TEST_F(ButtonTest, StartLeavingTurnsTheFlightRound) {
  const struct {
    bool focused;
    ZVector3 velocity;
    ButtonState state;
    ZVector3 after;
  } cases[] = {
      {false, ZVector3(2.0f, -3.0f, -3.0f), kButtonLeaving, ZVector3(-2.0f, 3.0f, 0.0f)},
      {true, ZVector3(-1.0f, 4.0f, 3.0f), kButtonLeavingAfterSelect, ZVector3(1.0f, -4.0f, 3.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focused);
    Button* button = MakeActive();
    button->SetFocus(c.focused);
    button->SetVelocity(c.velocity);
    button->StartLeaving();
    EXPECT_EQ(button->GetState(), c.state);
    EXPECT_TRUE(button->GetVelocity().IsAlmostEqual(c.after, 0.0f));
  }
}

// After its delay a leaving button speeds up in z by 60 a second and in y
// by 16 a second above the middle, 17 below; the velocities are per frame.
TEST_F(ButtonTest, ALeavingButtonAcceleratesAwayAfterItsDelay) {
  for (float y : {100.0f, -100.0f}) {
    SCOPED_TRACE(y);
    Button* button = MakeActive(ZVector3(0.0f, y, 10.0f));
    button->SetLeaveDelay(100);
    button->StartLeaving();
    // Two frames are 80 ms of the 100 ms delay, so the button must not have moved.
    world.Run(2, kFrameMs);
    EXPECT_TRUE(button->GetPosition().IsAlmostEqual(ZVector3(0.0f, y, 10.0f), 0.0f)) << "80 ms of 100";
    world.Step(kFrameMs);
    // Per-frame y speed is 16 × 0.04 = 0.64 above the middle and -17 × 0.04 = -0.68 below it; z is
    // 60 × 0.04 = 2.4.
    const float vy = y > 0.0f ? 16.0f * 0.04f : -17.0f * 0.04f;
    EXPECT_NEAR(button->GetVelocity().z, 2.4f, 1e-5f);
    EXPECT_NEAR(button->GetVelocity().y, vy, 1e-5f);
    // 10 + 2.4 shows that the velocity gained in a frame is applied in that same frame.
    EXPECT_NEAR(button->GetPosition().z, 12.4f, 1e-4f);
    world.Step(kFrameMs);
    // The velocity grows to 4.8 in the second frame; y has moved by vy and then 2vy, so 3vy in
    // all.
    EXPECT_NEAR(button->GetPosition().z, 12.4f + 4.8f, 1e-4f) << "the velocity adds up";
    EXPECT_NEAR(button->GetPosition().y, y + 3.0f * vy, 1e-4f);
  }
}

TEST_F(ButtonTest, ALeavingButtonPostsGoneOnceAndReleasesItselfBeyondZ500) {
  // Already beyond: at its first leaving update, before its delay has run.
  for (float z : {501.0f, -501.0f}) {
    SCOPED_TRACE(z);
    world.messages.Clear();
    Button* button = MakeActive(ZVector3(0.0f, 0.0f, z));
    button->CreateInstance(kSprite, 41);
    const int32_t sprite = button->GetInstance();
    ASSERT_TRUE(world.graphics.IsLive(sprite));
    const EntityRef ref(button);
    button->StartLeaving();
    world.Step(kFrameMs);
    // The EntityRef reads false once the button is deleted at the end of the frame.
    EXPECT_FALSE(ref) << "released and deleted at the end of the frame";
    EXPECT_FALSE(world.graphics.IsLive(sprite));
    world.Run(3, kFrameMs);
    const auto gone = world.messages.Of(MSG_BUTTON_GONE);
    ASSERT_EQ(gone.size(), 1u);
    // Later frames post nothing more; the data is the address of the deleted button and is
    // compared only as a pointer.
    EXPECT_EQ(gone[0].param, 0);
    EXPECT_EQ(gone[0].data, static_cast<void*>(button));
  }
}

TEST_F(ButtonTest, UpdatePlacesTheInstanceAndReleaseDeletesIt) {
  Button* button = MakeActive();
  button->CreateInstance(kSprite, 41);
  const int32_t sprite = button->GetInstance();
  button->SetScaleVector(ZVector3(2.0f, 3.0f, 1.0f));
  button->SetPosition(ZVector3(5.0f, 6.0f, 7.0f));
  world.Step(kFrameMs);
  EXPECT_TRUE(world.graphics.Get(sprite).position.IsAlmostEqual(ZVector3(5.0f, 6.0f, 7.0f), 0.0f));
  EXPECT_TRUE(world.graphics.Get(sprite).scale.IsAlmostEqual(ZVector3(2.0f, 3.0f, 1.0f), 0.0f));
  button->Release();
  EXPECT_EQ(button->GetInstance(), -1);
  EXPECT_FALSE(world.graphics.IsLive(sprite));
  EXPECT_FALSE(button->IsAlive());
}

TEST_F(ButtonTest, HandleInputByStateAndFlags) {
  struct Case {
    const char* name;
    ButtonState state;
    bool onlyWhenActive;
    bool keepsFocus;
    int id;
    const char* answer;  // "self", "null"
    int selects;         // sends of the select message
  };
  // None answers itself without selecting; both leaving states swallow input; arriving selects
  // unless input is only accepted while active; keeping the focus makes a select answer itself; a
  // released fire is ignored.
  const Case cases[] = {
      {"state 0 select", kButtonNone, false, false, MSG_INPUT_FIRE_PRESSED, "self", 0},
      {"leaving select", kButtonLeaving, false, false, MSG_INPUT_FIRE_PRESSED, "null", 0},
      {"leaving after select", kButtonLeavingAfterSelect, false, false, MSG_INPUT_UP_PRESSED, "null", 0},
      {"arriving select", kButtonArriving, false, false, MSG_INPUT_FIRE_PRESSED, "null", 1},
      {"arriving, only when active", kButtonArriving, true, false, MSG_INPUT_FIRE_PRESSED, "self", 0},
      {"active, only when active", kButtonActive, true, false, MSG_INPUT_FIRE_PRESSED, "null", 1},
      {"select keeps focus", kButtonActive, false, true, MSG_INPUT_FIRE_PRESSED, "self", 1},
      {"another message", kButtonActive, false, false, MSG_INPUT_FIRE_RELEASED, "self", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.messages.Clear();
    const size_t plays = world.audio.Plays().size();
    // Every state but none starts from an active button at (12,34,10) and is then restarted into
    // the state the case needs.
    Button* button = c.state == kButtonNone ? Make() : MakeActive(ZVector3(12.0f, 34.0f, 10.0f));
    if (c.state == kButtonArriving) button->StartArriving();
    if (c.state == kButtonLeaving || c.state == kButtonLeavingAfterSelect) {
      button->SetFocus(c.state == kButtonLeavingAfterSelect);
      button->StartLeaving();
    }
    ASSERT_EQ(button->GetState(), c.state);
    button->SetInputOnlyWhenActive(c.onlyWhenActive);
    button->SetKeepsFocusAfterSelect(c.keepsFocus);
    Button* answer = Input(button, c.id);
    EXPECT_EQ(answer, std::string(c.answer) == "self" ? button : nullptr);
    const auto selects = world.messages.Of(MSG_BUTTON_SELECTED);
    ASSERT_EQ(static_cast<int>(selects.size()), c.selects);
    // Each select also plays exactly one sound, "MenuSelect", at the button's position.
    EXPECT_EQ(world.audio.Plays().size(), plays + c.selects);
    if (c.selects) {
      EXPECT_EQ(selects[0].param, 0);
      EXPECT_EQ(selects[0].data, nullptr);
      EXPECT_EQ(world.audio.Plays().back().name, "MenuSelect");
      EXPECT_TRUE(world.audio.Plays().back().position.IsAlmostEqual(button->GetPosition(), 0.0f));
    }
  }
}

TEST_F(ButtonTest, SelectSendsItsMessageAtOnce) {
  Button* button = MakeActive();
  button->SetSelectMessage(15007, 3);
  world.messages.Clear();
  Input(button, MSG_INPUT_FIRE_PRESSED);
  // The count is read without stepping the world, so the message must already have been delivered.
  ASSERT_EQ(world.messages.Count(15007), 1) << "sent, not posted";
  EXPECT_EQ(world.messages.Of(15007)[0].param, 3);
}

TEST_F(ButtonTest, DirectionsMoveTheFocusToAUsableNeighbour) {
  Button* button = MakeActive(ZVector3(0.0f, 0.0f, 10.0f));
  Button* up = MakeActive(ZVector3(0.0f, 60.0f, 10.0f));
  Button* down = MakeActive(ZVector3(0.0f, -60.0f, 10.0f));
  Button* left = MakeActive(ZVector3(-100.0f, 0.0f, 10.0f));
  Button* gone = MakeActive(ZVector3(100.0f, 0.0f, 10.0f));
  // The arguments go left, right, up, down, so the right neighbour is the one about to be deleted.
  button->SetNeighbours(left, gone, up, down);
  down->SetDisabled(true);
  gone->SetAlive(false);
  world.Step(kFrameMs);  // the right neighbour is deleted

  const struct {
    int id;
    Button* answer;
  } cases[] = {{MSG_INPUT_UP_PRESSED, up},
               {MSG_INPUT_LEFT_PRESSED, left},
               {MSG_INPUT_DOWN_PRESSED, button},
               {MSG_INPUT_RIGHT_PRESSED, button}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    button->SetFocus(true);
    // The neighbour focused by the previous case is cleared, so that only this move can focus it.
    if (c.answer != button) c.answer->SetFocus(false);
    const size_t plays = world.audio.Plays().size();
    EXPECT_EQ(Input(button, c.id), c.answer);
    if (c.answer == button) {
      EXPECT_EQ(world.audio.Plays().size(), plays) << "no sound";
      EXPECT_TRUE(button->IsFocused());
      continue;
    }
    ASSERT_EQ(world.audio.Plays().size(), plays + 1);
    EXPECT_EQ(world.audio.Plays().back().name, "MenuMove");
    EXPECT_TRUE(world.audio.Plays().back().position.IsAlmostEqual(c.answer->GetPosition(), 0.0f))
        << "the sound is at the neighbour";
    EXPECT_FALSE(button->IsFocused());
    EXPECT_TRUE(c.answer->IsFocused());
  }
  EXPECT_EQ(button->GetNeighbour(Button::kRight), nullptr) << "a deleted neighbour reads none";
}

// Gaining the focus while active moves the front end's view to -0.05 x y,
// unless the game is paused or the button does not move the view.
TEST_F(ButtonTest, TheFocusMovesTheViewOnlyWhileActiveAndNotPaused) {
  const struct {
    const char* name;
    bool active;
    bool paused;
    bool movesView;
    bool focused;
    float view;
  } cases[] = {
      {"active", true, false, true, true, -4.0f},
      {"arriving", false, false, true, true, 0.0f},
      {"paused", true, true, true, true, 0.0f},
      {"does not move the view", true, false, false, true, 0.0f},
      {"losing the focus", true, false, true, false, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.store.SetFloat(Button::kGameValueView, 0.0f);
    Button* button = MakeActive(ZVector3(0.0f, 80.0f, 10.0f));
    // StartArriving puts the active button back into arriving, where the focus must leave the view
    // alone.
    if (!c.active) button->StartArriving();
    button->SetFocusMovesView(c.movesView);
    SetPaused(c.paused);
    button->SetFocus(c.focused);
    EXPECT_EQ(button->IsFocused(), c.focused);
    EXPECT_FLOAT_EQ(View(), c.view);
    // Unpausing again keeps the next case's MakeActive from running paused.
    SetPaused(false);
  }
}

TEST_F(ButtonTest, MenusKeepMovingWhileTheGameIsPaused) {
  Button* running = Make();
  Button* paused = Make();
  for (Button* button : {running, paused}) {
    button->SetTarget(0.0f, 0.0f, 10.0f);
    button->StartArriving();
  }
  for (int i = 0; i < 5; ++i) {
    running->Update(kFrameMs);
    // Five Update and five PausedUpdate calls must leave the two buttons at identical positions,
    // so both take the same step.
    paused->PausedUpdate(kFrameMs);
  }
  EXPECT_TRUE(paused->GetPosition().IsAlmostEqual(running->GetPosition(), 0.0f));
  SetPaused(true);
  const ZVector3 before = paused->GetPosition();
  world.Step(kFrameMs);
  EXPECT_FALSE(paused->GetPosition().IsAlmostEqual(before, 0.0f)) << "the world's paused update";
}

}  // namespace
