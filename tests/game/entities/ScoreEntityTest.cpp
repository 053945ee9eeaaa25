// The score displays: the accelerated counting, the digits drawn with
// leading zeros or without, the digit count, the cap, the threshold
// messages, tournament games, and the lives counter's icon.
#include <array>
#include <string>

#include "GameTestWorld.h"
#include "entities/ScoreEntity.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

class ScoreEntityTest : public GameWorldTest {
 protected:
  // Places the score at (-200, 200, 0) with scale 1, then clears the messages so that only
  // messages sent after creation reach the test's assertions.
  ScoreEntity* MakeScore(int type = ScoreEntity::kTypeId) {
    auto* score = world.Create<ScoreEntity>(type);
    score->SetPosition(-200.0f, 200.0f, 0.0f);
    score->SetScale(1.0f);
    world.messages.Clear();
    return score;
  }
  // What the seven positions show: a digit, or '-' where hidden.
  std::string Shown(const ScoreEntity& score) {
    std::string shown;
    for (int i = 0; i < ScoreEntity::kPositions; ++i) {
      const auto& upper = world.graphics.Get(score.GetUpperDigit(i));
      const auto& lower = world.graphics.Get(score.GetLowerDigit(i));
      // The upper and lower layers of a position must agree in visibility and frame. A mismatch is
      // reported with the position's index.
      EXPECT_EQ(upper.visible, lower.visible) << i;
      EXPECT_EQ(upper.frame, lower.frame) << i;
      // The frame index is read as the digit's value, so frame 5 shows as '5'.
      shown += upper.visible ? static_cast<char>('0' + upper.frame) : '-';
    }
    return shown;
  }
};

TEST_F(ScoreEntityTest, PointsCountUpFasterWhileMoreThan100RemainAndEndOnTheTarget) {
  ScoreEntity* score = MakeScore();
  EXPECT_STREQ(score->GetName(), "Score Entity");
  // AddPoints only moves the target. The shown value keeps its old value until the counter steps
  // on an update.
  score->AddPoints(250);
  EXPECT_EQ(score->GetTarget(), 250u);
  EXPECT_EQ(score->GetShown(), 0u);
  int frames = 0;
  // The 100-frame bound stops a counter that never reaches the target from looping forever.
  while (score->GetShown() < 250u && frames < 100) {
    const uint32_t before = score->GetShown();
    const uint32_t gap = 250u - before;
    world.Step(30);
    ++frames;
    // The expected step is 13 a frame while more than 100 remain, then up to 3. For example, from
    // 143 the gap is 107, so the counter steps 13 to 156; the gap is then 94, which is covered by
    // 3s.
    const uint32_t step = gap > 100 ? 13u : std::min(3u, gap);
    ASSERT_EQ(score->GetShown() - before, step) << "frame " << frames;
  }
  EXPECT_EQ(score->GetShown(), 250u);
  // The 250 points take 12 frames of 13 to reach 156, then 31 frames of 3 to reach 249, then one
  // frame of 1.
  EXPECT_EQ(frames, 12 + 31 + 1);
  EXPECT_EQ(Shown(*score), "0000250");
  // Once the shown value equals the target, further updates leave it unchanged.
  world.Step(30);
  EXPECT_EQ(score->GetShown(), 250u);

  // Frames under 10 ms still count one a frame; a big gap adds its steps at
  // once (10000 + 1000 + 100 + 10 past 100000).
  score->AddPoints(5);
  world.Step(5);
  EXPECT_EQ(score->GetShown(), 251u);
  score->AddPoints(200000);
  world.Step(5);
  EXPECT_EQ(score->GetShown(), 251u + 11110u);
}

TEST_F(ScoreEntityTest, ASetScoreShowsAtOnceAndIsTheOnlyWayDown) {
  ScoreEntity* score = MakeScore();
  // SetScore sets both the target and the shown value, so there is no counting.
  score->SetScore(500);
  world.Step(30);
  EXPECT_EQ(score->GetShown(), 500u);
  EXPECT_EQ(Shown(*score), "0000500");
  // Lowering the score works through SetScore, because AddPoints only ever adds.
  score->SetScore(120);
  world.Step(30);
  EXPECT_EQ(score->GetShown(), 120u);
  EXPECT_EQ(Shown(*score), "0000120");
  // Redrawn on the next update even at the same value.
  score->SetScore(120);
  world.graphics.ClearCalls();
  world.Step(30);
  // 14 calls means one per layer for each of the seven positions.
  EXPECT_EQ(world.graphics.CallsOf("SetAllItems").size(), 14u);
  world.graphics.ClearCalls();
  world.Step(30);
  // With no new value and no redraw request, an update redraws nothing.
  EXPECT_TRUE(world.graphics.CallsOf("SetAllItems").empty());
}

TEST_F(ScoreEntityTest, DigitsAreLaidOutByWidthFromTheLeftmostShownPosition) {
  ScoreEntity* score = MakeScore();
  score->SetScale(0.6f);
  // A count of five shows only the five rightmost positions.
  score->SetDigitCount(5);
  score->SetScore(1213);
  world.Step(30);
  // 0001213 with the two leftmost positions hidden.
  EXPECT_EQ(Shown(*score), "--01213");
  // Each digit advances x by its own width times the scale times 1.6666666. A '1' is 7 wide and
  // the other digits are 9, so at scale 0.6 a '0' moves the next digit about 9 right.
  const float advance9 = 9 * 0.6f * 1.6666666f;
  const float advance1 = 7 * 0.6f * 1.6666666f;
  const float xs[] = {-200, -200 + advance9, -200 + advance9 + advance1,
                      -200 + 2 * advance9 + advance1, -200 + 2 * advance9 + 2 * advance1};
  for (int i = 0; i < 5; ++i) {
    const auto& upper = world.graphics.Get(score->GetUpperDigit(2 + i));
    const auto& lower = world.graphics.Get(score->GetLowerDigit(2 + i));
    EXPECT_NEAR(upper.position.x, xs[i], 1e-4f) << i;
    EXPECT_EQ(upper.position.y, 200.0f);
    // The lower layer sits 1 unit below the upper one at the same x.
    EXPECT_EQ(lower.position.y, 199.0f);
    EXPECT_EQ(lower.position.x, upper.position.x);
    EXPECT_EQ(upper.scale, ZVector3(0.6f, 0.6f, 0.6f));
  }

  // Shrinking the count hides the dropped positions at the next update.
  score->SetDigitCount(7);
  world.Step(30);
  EXPECT_EQ(Shown(*score), "0001213");
  // A count of 3 keeps the three rightmost digits, "213".
  score->SetDigitCount(3);
  world.Step(30);
  EXPECT_EQ(Shown(*score), "----213");
}

TEST_F(ScoreEntityTest, TheTargetStopsAt9999999) {
  ScoreEntity* score = MakeScore();
  // The cap clamps both the target and the shown value.
  score->SetScore(20000000);
  EXPECT_EQ(score->GetTarget(), 9999999u);
  EXPECT_EQ(score->GetShown(), 9999999u);
  score->SetScore(9999990);
  score->AddPoints(100);
  EXPECT_EQ(score->GetTarget(), 9999999u);
  // Points that would wrap a 32-bit sum round still stop at the cap.
  score->SetScore(5);
  world.messages.Clear();
  // 5 + 0xFFFFFFFF would wrap a 32-bit sum to 4. Instead the target is capped, and all three
  // thresholds are reported once, in ascending order.
  score->AddPoints(0xFFFFFFFFu);
  EXPECT_EQ(score->GetTarget(), 9999999u);
  EXPECT_EQ(world.messages.Ids(), (std::vector<int>{MSG_SCORE_PASSED_10000, MSG_SCORE_PASSED_50000,
                                                    MSG_SCORE_PASSED_100000}));
}

TEST_F(ScoreEntityTest, EachThresholdPassedIsSentInOrderBeforeTheTargetMoves) {
  ScoreEntity* score = MakeScore();
  score->SetScore(9000);
  std::vector<uint32_t> targetsSeen;
  // Records the target at the moment each message is sent, so the test can check the order of
  // sending and updating.
  world.messages.onMessage = [&](const RecordedMessage&) {
    targetsSeen.push_back(score->GetTarget());
  };
  score->AddPoints(45000);
  EXPECT_EQ(world.messages.Ids(),
            (std::vector<int>{MSG_SCORE_PASSED_10000, MSG_SCORE_PASSED_50000}));
  for (const RecordedMessage& m : world.messages.All()) {
    // The threshold messages carry param -1 and no data.
    EXPECT_EQ(m.param, -1);
    EXPECT_EQ(m.data, nullptr);
  }
  // Both messages see the old target of 9000, so the messages go out before the target becomes
  // 54000.
  EXPECT_EQ(targetsSeen, (std::vector<uint32_t>{9000, 9000}));
  EXPECT_EQ(score->GetTarget(), 54000u);
  // Reaching a threshold exactly passes it; already past it sends nothing.
  world.messages.Clear();
  // 54000 + 46000 lands exactly on 100000, which counts as passing it.
  score->AddPoints(46000);
  EXPECT_EQ(world.messages.Ids(), std::vector<int>{MSG_SCORE_PASSED_100000});
  world.messages.Clear();
  // At 100001 every threshold is already behind, so nothing is sent.
  score->AddPoints(1);
  EXPECT_TRUE(world.messages.All().empty());
  world.messages.onMessage = nullptr;
}

TEST_F(ScoreEntityTest, ATournamentGameIgnoresAddedPoints) {
  ScoreEntity* score = MakeScore();
  // The game type is read from the data store, so setting it there is enough to make later
  // AddPoints calls have no effect.
  world.store.SetInt(kGameValueGameType, kGameTypeTournament);
  score->AddPoints(20000);
  EXPECT_EQ(score->GetTarget(), 0u);
  EXPECT_TRUE(world.messages.All().empty());
  // SetScore still works in a tournament game.
  score->SetScore(300);
  EXPECT_EQ(score->GetTarget(), 300u);
}

TEST_F(ScoreEntityTest, ACounterShowsItsNumberRightOfItsIconWithoutLeadingZeros) {
  auto* counter = world.Create<HudCounterEntity>(HudCounterEntity::kTypeId);
  ASSERT_NE(counter, nullptr);
  EXPECT_STREQ(counter->GetName(), "Hud Counter");
  EXPECT_EQ(counter->GetScale(), ZVector3(1, 1, 1));
  // The icon sprite is drawn in bin 40 with depth checking off.
  EXPECT_EQ(world.graphics.GetBin(HudCounterEntity::kIconSprite), std::make_pair(40, 40));
  EXPECT_EQ(world.graphics.GetDepthCheck(HudCounterEntity::kIconSprite), 0);
  // Made with no icon: kind 3.
  EXPECT_EQ(counter->GetIconKind(), HudCounterEntity::kIconNone);
  EXPECT_EQ(world.graphics.Get(counter->GetIcon()).colour, (Rgba{255, 255, 255, 0}));
  EXPECT_EQ(world.graphics.Get(counter->GetLowerDigit(0)).colour, (Rgba{0, 0, 0, 0}));

  counter->SetPosition(100.0f, -50.0f, 0.0f);
  counter->SetScale(0.5f);
  struct Row {
    int kind;
    int frame;
    Rgba icon;
    Rgba digits;
  };
  // For each kind, the rows give the expected icon frame, icon colour and lower-digit colour.
  // Kinds 0 and 1 give orange lower digits. Kind 2 shows frame 2 with white digits. Kind 7 gets
  // the same transparent icon and digits as the no-icon state.
  for (const Row& row : {Row{0, 1, {255, 255, 255, 255}, {225, 86, 15, 255}},
                         Row{1, 0, {255, 255, 255, 255}, {225, 86, 15, 255}},
                         Row{2, 2, {255, 255, 255, 255}, {255, 255, 255, 255}},
                         Row{7, 0, {255, 255, 255, 0}, {0, 0, 0, 0}}}) {
    counter->SetValue(row.kind);
    const auto& icon = world.graphics.Get(counter->GetIcon());
    EXPECT_EQ(icon.frame, row.frame) << row.kind;
    EXPECT_EQ(icon.colour, row.icon) << row.kind;
    // The icon follows the entity's position and scale as they are set.
    EXPECT_EQ(icon.position, ZVector3(100, -50, 0)) << row.kind;
    EXPECT_EQ(icon.scale, ZVector3(0.5f, 0.5f, 0.5f)) << row.kind;
    for (int i = 0; i < ScoreEntity::kPositions; ++i) {
      EXPECT_EQ(world.graphics.Get(counter->GetLowerDigit(i)).colour, row.digits) << row.kind;
      // The upper digit layer stays opaque white for every kind; only the lower layer is
      // recoloured.
      EXPECT_EQ(world.graphics.Get(counter->GetUpperDigit(i)).colour, (Rgba{255, 255, 255, 255}));
    }
  }

  // Lives: 123 from the leftmost position, 26 x scale right of the icon.
  counter->SetValue(HudCounterEntity::kIconLives);
  counter->SetScore(123);
  counter->SetPosition(120.0f, -50.0f, 0.0f);
  world.Step(30);
  EXPECT_EQ(Shown(*counter), "123----");
  EXPECT_EQ(world.graphics.Get(counter->GetIcon()).position, ZVector3(120, -50, 0));
  // At scale 0.5 the offset is 26 × 0.5 = 13, so the first digit sits at x 133.
  EXPECT_NEAR(world.graphics.Get(counter->GetUpperDigit(0)).position.x, 120 + 13.0f, 1e-4f);
  // Moving the digits right of the icon does not change the entity's own position.
  EXPECT_EQ(counter->GetPosition().x, 120.0f);
  // Without an icon the digits start at the position.
  counter->SetValue(HudCounterEntity::kIconNone);
  counter->SetScore(45);
  world.Step(30);
  EXPECT_EQ(Shown(*counter), "45-----");
  EXPECT_EQ(world.graphics.Get(counter->GetUpperDigit(0)).position.x, 120.0f);

  // Killing the counter frees every graphics instance it made, including the icon and both digit
  // layers.
  counter->SetAlive(false);
  world.Step(30);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

}  // namespace
