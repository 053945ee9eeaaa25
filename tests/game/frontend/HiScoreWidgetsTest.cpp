// The high-score rows (arrival, fade and glide, colours, bob) and the
// name-entry keys over the recording doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "FrontendFixture.h"
#include "frontend/HiScoreButton.h"
#include "frontend/LetterButton.h"
#include "frontend/TextEntity.h"
#include "tasks/MessageIds.h"

namespace {

// Float pi, so Bob's whole computation stays in float.
constexpr float kPi = std::numbers::pi_v<float>;

class HiScoreWidgetsTest : public FrontendWidgetTest {
 protected:
  // Builds a row that waits arriveDelay ms at target and then glides to drift; the setters run
  // before StartArriving, so the row starts its arrival with these values.
  HiScoreButton* MakeRow(const ZVector3& target, const ZVector3& drift, int arriveDelay) {
    auto* row = MakeWidget<HiScoreButton>(HiScoreButton::kTypeId);
    row->SetTarget(target);
    row->SetDriftTarget(drift);
    row->SetArriveDelay(arriveDelay);
    row->StartArriving();
    return row;
  }
  // The bob of a row at (x, y) at its time t.
  static float Bob(float x, float y, int t) {
    // Two waves, with periods 1000 and 2048 and amplitude 2 each, so the sum stays within [-4, 4].
    // The integer cast and % keep the sign: for x = -170 and t = 0, h = -170, so the first sine is
    // negative.
    const int h = (static_cast<int>(x) + t) % 1000, v = (static_cast<int>(y) + t) % 2048;
    return 2.0f * std::sin(2.0f * kPi * h / 1000.0f) + 2.0f * std::sin(2.0f * kPi * v / 2048.0f);
  }
};

TEST_F(HiScoreWidgetsTest, ARowWaitsAtItsTargetThenFadesAndGlidesForOneSecond) {
  const ZVector3 target(-170.0f, 150.0f, 10.0f), drift(-150.0f, 150.0f, 30.0f);
  // A 1000 ms delay means ten 100 ms steps before the row turns active.
  HiScoreButton* row = MakeRow(target, drift, 1000);
  // A score of 0 with the name ANNA; the check below shows that a zero score still prints as "0".
  HighScoreTable::Place entry{0, ZString("ANNA")};
  row->SetEntry(entry);
  TextEntity* name = row->GetNameText();
  TextEntity* score = row->GetScoreText();
  ASSERT_TRUE(name && score);
  EXPECT_EQ(name->GetText(), "ANNA");
  EXPECT_EQ(score->GetText(), "0") << "a score of 0 shows 0";
  EXPECT_EQ(name->GetAlignment(), TextEntity::kAlignRight);
  EXPECT_EQ(score->GetAlignment(), TextEntity::kAlignLeft);
  EXPECT_FLOAT_EQ(name->GetScale().x, 0.5f);
  // The texts are started at once, but they stay transparent until the delay has run out.
  EXPECT_TRUE(name->IsStarted());

  // Nine steps make 900 ms, still short of the delay, so the row sits exactly at its target
  // (tolerance 0) and the name stays fully transparent.
  for (int step = 1; step <= 9; ++step) {
    world.Step(100);
    EXPECT_EQ(row->GetState(), kButtonArriving);
    EXPECT_TRUE(row->GetPosition().IsAlmostEqual(target, 0.0f)) << step;
    EXPECT_EQ(ColourOf(name->GetColour()), (Colour{0, 0, 0, 0})) << "not shown yet";
  }
  world.Step(100);  // the delay has run out: active, the fade starts at 0
  EXPECT_EQ(row->GetState(), kButtonActive);
  EXPECT_EQ(row->GetTime(), 0);
  // The second colour begins at (0,255,0) with alpha 0.
  EXPECT_EQ(ColourOf(name->GetSecondColour()), (Colour{0, 255, 0, 0}));
  // Five more steps make 500 ms, half of the one-second glide.
  for (int step = 1; step <= 5; ++step) world.Step(100);
  // Half way: half the colours, the middle of the way, the top of the arc.
  EXPECT_TRUE(row->GetPosition().IsAlmostEqual(ZVector3(-160.0f, 150.0f, 20.0f + 50.0f), 1e-3f));
  // Each channel is half its final value, truncated: 255/2 gives 127 and 178/2 gives 89.
  EXPECT_EQ(ColourOf(name->GetColour()), (Colour{127, 89, 0, 127}));
  // The second colour runs from (0,255,0,0) to (46,13,0,255), so half way it is 23, (255+13)/2 =
  // 134, 0 and alpha 127.
  EXPECT_EQ(ColourOf(name->GetSecondColour()), (Colour{23, 134, 0, 127}));
  for (int step = 1; step <= 5; ++step) world.Step(100);
  // Ten steps make exactly one second, the end of the glide.
  EXPECT_TRUE(row->GetPosition().IsAlmostEqual(drift, 1e-3f)) << "at its drift target";
  EXPECT_EQ(ColourOf(name->GetColour()), (Colour{255, 178, 0, 255}));
  EXPECT_EQ(ColourOf(name->GetSecondColour()), (Colour{46, 13, 0, 255}));
  EXPECT_EQ(ColourOf(score->GetColour()), (Colour{255, 233, 137, 255}));
  EXPECT_EQ(ColourOf(score->GetSecondColour()), (Colour{120, 55, 30, 255}));
  // With frames that never land on one second the glide still ends there.
  HiScoreButton* other = MakeRow(target, drift, 0);
  // 40 × 30 ms makes 1200 ms; 33 frames give 990 ms and 34 give 1020 ms, so no step lands on 1000.
  // The row must still end exactly at drift with the final colour.
  for (int step = 0; step < 40; ++step) world.Step(30);
  EXPECT_TRUE(other->GetPosition().IsAlmostEqual(drift, 1e-3f));
  EXPECT_EQ(ColourOf(other->GetNameText()->GetColour()), (Colour{255, 178, 0, 255}));

  world.Step(100);
  EXPECT_TRUE(row->GetPosition().IsAlmostEqual(drift, 1e-3f)) << "the row stays; its texts bob";
  // The name sits 10 left of drift.x and the score 10 right, both at drift.z 30 plus the bob for
  // the row's current time.
  const float bob = Bob(drift.x, drift.y, row->GetTime());
  EXPECT_TRUE(name->GetPosition().IsAlmostEqual(ZVector3(-160.0f, 150.0f, 30.0f + bob), 1e-4f));
  EXPECT_TRUE(score->GetPosition().IsAlmostEqual(ZVector3(-140.0f, 150.0f, 30.0f + bob), 1e-4f));
}

TEST_F(HiScoreWidgetsTest, HighlightFocusAndBob) {
  // Target equals drift and the delay is 0, so these rows never move and fade at once.
  HiScoreButton* left = MakeRow(ZVector3(-170.0f, 100.0f, 10.0f), ZVector3(-170.0f, 100.0f, 10.0f), 0);
  HiScoreButton* right = MakeRow(ZVector3(170.0f, 100.0f, 10.0f), ZVector3(170.0f, 100.0f, 10.0f), 0);
  // Set before arrival; 12 steps (1200 ms) pass the one-second fade, so the final colours are
  // read.
  left->SetHighlight(true);
  for (int step = 0; step < 12; ++step) world.Step(100);
  EXPECT_EQ(ColourOf(left->GetNameText()->GetColour()), (Colour{255, 255, 255, 255}));
  EXPECT_EQ(ColourOf(left->GetNameText()->GetSecondColour()), (Colour{0, 0, 0, 255}));
  EXPECT_EQ(ColourOf(left->GetScoreText()->GetColour()), (Colour{255, 255, 255, 255}));
  // The row without highlight keeps the normal final name colour.
  EXPECT_EQ(ColourOf(right->GetNameText()->GetColour()), (Colour{255, 178, 0, 255}));

  // Focus wins over highlight: both rows turn the same colour.
  for (HiScoreButton* row : {left, right}) row->SetFocus(true);
  world.Step(100);
  for (HiScoreButton* row : {left, right})
    EXPECT_EQ(ColourOf(row->GetNameText()->GetColour()), (Colour{25, 255, 215, 255})) << "whatever the highlight";

  // The same time, other places: out of step.
  ASSERT_EQ(left->GetTime(), right->GetTime());
  // The name sits at z 10 plus its bob, so taking away 10 leaves the bob.
  const float leftBob = left->GetNameText()->GetPosition().z - 10.0f;
  const float rightBob = right->GetNameText()->GetPosition().z - 10.0f;
  EXPECT_NEAR(leftBob, Bob(-170.0f, 100.0f, left->GetTime()), 1e-4f);
  EXPECT_NEAR(rightBob, Bob(170.0f, 100.0f, right->GetTime()), 1e-4f);
  // Same time, but x = -170 and x = 170 put the horizontal wave at different phases, so the two
  // bobs differ.
  EXPECT_GT(std::fabs(leftBob - rightBob), 0.1f);

  const EntityRef name(left->GetNameText());
  const EntityRef ref(left);
  // Messages are cleared so that only this row's report is counted; the loop runs up to 100 frames
  // of 40 ms until the row is deleted.
  left->StartLeaving();
  world.messages.Clear();
  for (int step = 0; step < 100 && ref; ++step) world.Step(40);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(name) << "the texts go with the row";
  // The gone report arrives one frame after the deletion.
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 1);
}

TEST_F(HiScoreWidgetsTest, ALetterKeySendsItsLetter) {
  // The key is created already arrived at this position.
  auto* key = Arrived<LetterButton>(LetterButton::kTypeId, ZVector3(-90.0f, 20.0f, 10.0f));
  key->SetTextScale(0.8f);
  key->SetLetter('A');
  // A letter key selects with the add-char message and the letter's code as its param ('A' is 65).
  EXPECT_EQ(key->GetSelectMessage(), MSG_FE_ENTRY_ADD_CHAR);
  EXPECT_EQ(key->GetSelectParam(), 65);
  TextEntity* text = key->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "A");
  EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignCentre);
  EXPECT_TRUE(text->IsStarted());
  // The colour without focus; after focus and one frame it turns white.
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{240, 243, 187, 255}));
  key->SetFocus(true);
  Frames(1);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 255, 255, 255}));
  // The text sits exactly on the key and takes the scale set on the key.
  EXPECT_TRUE(text->GetPosition().IsAlmostEqual(ZVector3(-90.0f, 20.0f, 10.0f), 0.0f));
  EXPECT_FLOAT_EQ(text->GetScale().x, 0.8f);
  // Fire returns nullptr, so the key does not keep the input; the message is already counted
  // without a frame passing.
  EXPECT_EQ(Input(key, MSG_INPUT_FIRE_PRESSED), nullptr);
  const auto added = world.messages.Of(MSG_FE_ENTRY_ADD_CHAR);
  ASSERT_EQ(added.size(), 1u) << "sent at once";
  EXPECT_EQ(added[0].param, 'A');
  const EntityRef ref(text);
  // Releasing the key deletes its text after one frame.
  key->Release();
  Frames(1);
  EXPECT_FALSE(ref);
}

}  // namespace
