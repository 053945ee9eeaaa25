// The Land Task's block rules: chains, support and falling, counters,
// combos, hits of the right and the wrong colour, area effects, the hanging
// objects, the bonus mode, exploding a side and the rumble shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LandTestRig.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeEventParams.h"

namespace {

using Rows = std::vector<std::vector<int>>;

class LandRulesTest : public GameWorldTest {
 protected:
  // A land of that many sides whose grid rows are the level's rows (as many
  // starting rows as the level has): row 0 at the top, even rows unshifted.
  LandTask& Make(const Rows& rows, int sides = 1) {
    LandTask& land = rig.Create(sides);
    GameModeEventParams lines;
    lines.ints[GameModeEventParams::kNumLines] = static_cast<int>(rows.size());
    world.root().SendMessage(MSG_GME_SET_START_LINES, 0, &lines);
    rig.LoadAndReset(GzlFile::FromRows(rows));
    return land;
  }
  // A missile of the type, colour and owner strikes the block.
  void Hit(StandInLandBlock* block, int colour, int owner = 0, int type = 1316) {
    StandInMissile* missile = rig.Missile(type, colour, owner, block->GetPosition());
    ASSERT_NE(missile, nullptr);
    world.root().SendMessage(MSG_BLOCK_HIT, missile->GetHandle(), static_cast<BaseEntity*>(block));
  }
  // The amounts added to a counter of a side, in order.
  std::vector<int> Added(int side, int counter) const {
    std::vector<int> amounts;
    for (const RecordedMessage& m :
         world.messages.Of(side == 0 ? MSG_ADD_TO_COUNTER_SIDE0 : MSG_ADD_TO_COUNTER_SIDE1)) {
      if (m.param == counter) amounts.push_back(*m.Data<int32_t>());
    }
    return amounts;
  }
  static GameModeEventParams Event(int side, float z = 0.0f) {
    GameModeEventParams params;
    params.ints[GameModeEventParams::kSide] = side;
    params.vectors[GameModeEventParams::kPosition] = ZVector4(0.0f, 0.0f, z, 0.0f);
    return params;
  }
  // Every stand-in block still in memory (a popped block is deleted at the
  // end of its frame: what it did stays in the journal).
  std::vector<StandInLandBlock*> Blocks() const { return StandInScope::Live<StandInLandBlock>(); }
  int JournalCount(const std::string& line) const {
    return static_cast<int>(std::count(rig.journal.begin(), rig.journal.end(), line));
  }

  LandTestRig rig{world};
};

// --- Chains ---

TEST_F(LandRulesTest, AChainSpreadsAfterTheDelayAndPopsLater) {
  // v = 200: the hit block counts 250, spreads when it passes 100 and pops at
  // 0; a joined block counts 300.
  Make({{1, 1, 1}, {2, 2, 3}});
  StandInLandBlock* hit = rig.Block(0, 1, 0);
  StandInLandBlock* joined = rig.Block(0, 1, 1);
  hit->label = "hit";
  Hit(hit, 2);
  EXPECT_EQ(hit->GetHitDelay(), 250);
  EXPECT_EQ(hit->GetLastHitter(), 0);
  EXPECT_TRUE(hit->HasCall("SetLastHitter 1316"));
  // A second right-colour hit neither restarts it nor changes its hitter.
  world.Run(2, 20);
  Hit(hit, 2, 1);
  EXPECT_EQ(hit->GetHitDelay(), 210);
  EXPECT_EQ(hit->GetLastHitter(), 0);

  world.Run(5, 20);  // 110 left
  EXPECT_EQ(joined->GetHitDelay(), 0);
  world.Step(20);  // 90: it spreads
  EXPECT_EQ(joined->GetHitDelay(), 280);
  EXPECT_EQ(joined->GetLastHitter(), 0);
  EXPECT_EQ(rig.Block(0, 1, 2)->GetHitDelay(), 0);  // another colour
  EXPECT_EQ(rig.Block(0, 0, 0)->GetHitDelay(), 0);
  // Counting blocks grow back towards their full size.
  EXPECT_GT(hit->GetSize(), 0.8f);
  EXPECT_LT(hit->GetSize(), 1.0f);
  world.Run(4, 20);
  EXPECT_FALSE(hit->HasCall("Pop 1"));
  world.Step(20);
  EXPECT_EQ(JournalCount("hit Pop 1"), 1);
  EXPECT_EQ(rig.land().GetBlock(0, 1, 0), nullptr);
}

TEST_F(LandRulesTest, AChainNeverPopsInTheFrameItSpreads) {
  Make({{1, 1, 1}, {2, 2, 2}, {2, 2, 2}});
  Hit(rig.Block(0, 1, 0), 2);
  // One long frame: every red block joins (in grid order) and none pops.
  world.Step(1000);
  for (StandInLandBlock* block : Blocks()) {
    EXPECT_FALSE(block->HasCall("Pop 1"));
    EXPECT_EQ(block->GetHitDelay(), block->GetColourType() == 2 ? 1 : 0);
  }
  world.Step(20);
  EXPECT_EQ(JournalCount("1116 Pop 1"), 6);
  EXPECT_EQ(Blocks().size(), 3u);
}

TEST_F(LandRulesTest, ALockedRainbowJoinsKeepsItsColourAndCountsAsYellow) {
  g_LandTaskCounters[kCounterYellowCombo] = 9;
  g_LandTaskCounters[kCounterRedCombo] = 7;
  Make({{1, 1, 1}, {2, 7, 3}});
  world.root().SendMessage(MSG_GME_LOCK_COLOURS, 0, nullptr);
  StandInLandBlock* rainbow = rig.Block(0, 1, 1);
  rainbow->label = "rainbow";
  Hit(rig.Block(0, 1, 0), 2);
  world.Run(15, 20);  // joined in the 8th frame (280 after it), 7 frames ago
  EXPECT_EQ(rainbow->GetHitDelay(), 140);
  EXPECT_EQ(rainbow->GetColourType(), 7);
  world.Run(15, 20);
  EXPECT_EQ(JournalCount("rainbow Pop 1"), 1);
  EXPECT_EQ(Added(0, 7), std::vector<int>{1});
  EXPECT_EQ(Added(0, 9), std::vector<int>{1});

  // Unlocked, a rainbow takes the chain's colour.
  world.root().SendMessage(MSG_GME_UNLOCK_COLOURS, 0, nullptr);
  rig.LoadAndReset(GzlFile::FromRows({{1, 1, 1}, {3, 7, 2}}));
  StandInLandBlock* second = rig.Block(0, 1, 1);
  Hit(rig.Block(0, 1, 0), 3);
  world.Run(9, 20);
  EXPECT_EQ(second->GetColourType(), 3);
}

TEST_F(LandRulesTest, CombosPostTheirCuesOnceAndEndWithTheChain) {
  g_ScoreActive = true;
  Make({std::vector<int>(8, 1), std::vector<int>(8, 2), std::vector<int>(8, 2),
        std::vector<int>(8, 2), std::vector<int>(8, 2)});
  Hit(rig.Block(0, 2, 3), 2);
  int combo = 0;
  for (int frame = 0; frame < 100; ++frame) {
    world.Step(20);
    combo = std::max(combo, rig.land().GetComboCount(0, 1));
  }
  EXPECT_EQ(combo, 32);
  EXPECT_EQ(rig.land().GetComboCount(0, 1), 0);
  EXPECT_EQ(world.messages.Count(16021), 1);
  EXPECT_EQ(world.messages.Count(16004), 1);
  ASSERT_EQ(world.messages.Count(21007), 1);
  EXPECT_EQ(world.messages.Of(21007)[0].param, 0);
  // The red combo of side 0 ended once.
  ASSERT_EQ(world.messages.Count(MSG_GME_YELLOW_COMBO_DONE + 1), 1);
  EXPECT_EQ(world.messages.Of(MSG_GME_YELLOW_COMBO_DONE + 1)[0].param, 0);
  // Points for each block, by its place in the combo.
  int points = 0;
  for (const RecordedMessage& m : world.messages.Of(MSG_ADD_SCORE)) {
    EXPECT_EQ(m.param, 0);
    points += m.DataInt();
  }
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 32);
  EXPECT_EQ(points, 4 * 10 + 3 * 20 + 5 * 50 + 4 * 100 + 2 * 250 + 500 + 13 * 1000);
}

TEST_F(LandRulesTest, TheBlocksAPlayersHitPopsCountAsDestroyedByItsSide) {
  g_LandTaskCounters[kCounterLandBlocksDestroyed] = 3;  // the mode's variable
  Make({{1, 1, 1}, {2, 2, 3}}, 2);
  Hit(rig.Block(0, 1, 0), 2, 0);  // two red blocks of the left wall
  Hit(rig.Block(1, 1, 2), 3, 1);  // the green one of the right wall
  world.Run(40, 20);
  EXPECT_EQ(Added(0, 3), (std::vector<int>{1, 1}));
  EXPECT_EQ(Added(1, 3), std::vector<int>{1});
  // Blocks that pop without a player's hit count for nobody.
  world.messages.Clear();
  GameModeEventParams clear = Event(0, 1.0f);
  clear.ints[GameModeEventParams::kBlockColour] = 1;
  world.root().SendMessage(MSG_GME_CLEAR_BLOCKS, 0, &clear);
  world.Run(40, 20);
  EXPECT_EQ(JournalCount("1116 Pop 0"), 3);
  EXPECT_TRUE(Added(0, 3).empty());
  EXPECT_TRUE(Added(1, 3).empty());
}

// --- Support ---

TEST_F(LandRulesTest, BlocksHeldByAPinStayUpAndOthersFall) {
  g_LandTaskCounters[kCounterLandBlocksFallen] = 14;
  // Row 3 is shifted: (3, 1) touches (2, 1). (4, 3) touches nothing.
  Make({{1, 1, 1, 1}, {0, 0, 0, 0}, {8, 2, 0, 0}, {0, 3, 0, 0}, {0, 0, 0, 4}});
  world.Step(20);
  for (StandInLandBlock* block : {rig.Block(0, 0, 0), rig.Block(0, 2, 0), rig.Block(0, 2, 1),
                                  rig.Block(0, 3, 1)}) {
    EXPECT_FALSE(block->IsFalling());
  }
  StandInLandBlock* loose = rig.Block(0, 4, 3);
  EXPECT_TRUE(loose->HasCall("StartFalling 550"));
  EXPECT_EQ(Added(0, 14), std::vector<int>{1});
  // The pin goes: what hung on it falls, the fall value growing with the
  // number of blocks.
  world.messages.Clear();
  GameModeEventParams clear = Event(0, 2.0f);
  clear.ints[GameModeEventParams::kBlockColour] = 8;
  world.root().SendMessage(MSG_GME_CLEAR_BLOCKS, 0, &clear);
  world.Step(20);
  EXPECT_TRUE(rig.Block(0, 2, 1)->HasCall("StartFalling 600"));
  EXPECT_TRUE(rig.Block(0, 3, 1)->HasCall("StartFalling 600"));
  EXPECT_EQ(loose->CountCalls("StartFalling"), 1);
  EXPECT_EQ(Added(0, 14), std::vector<int>{2});
}

TEST_F(LandRulesTest, TheLandCountsItsBlocksEveryFrame) {
  for (int counter = kCounterRedBlocksOnScreen; counter <= kCounterTotalBlocksOnScreen; ++counter) {
    g_LandTaskCounters[counter] = static_cast<uint8_t>(counter);
  }
  Make({{1, 2, 2, 3}, {4, 5, 6, 7}, {8, 9, 0, 10}});
  world.messages.Clear();
  world.Step(20);
  const std::pair<int, int> counts[] = {
      {kCounterRedBlocksOnScreen, 2},     {kCounterGreenBlocksOnScreen, 1},
      {kCounterYellowBlocksOnScreen, 1},  {kCounterOrangeBlocksOnScreen, 1},
      {kCounterPurpleBlocksOnScreen, 1},  {kCounterRainbowBlocksOnScreen, 1},
      {kCounterAnchorBlocksOnScreen, 1},  {kCounterDeadBlocksOnScreen, 1},
      {kCounterTotalBlocksOnScreen, 10}};
  std::vector<int> resets;
  for (const RecordedMessage& m : world.messages.Of(MSG_RESET_COUNTER_SIDE0)) resets.push_back(m.param);
  EXPECT_EQ(resets, (std::vector<int>{17, 18, 19, 20, 21, 22, 23, 24, 25}));
  for (const auto& [counter, count] : counts) EXPECT_EQ(Added(0, counter), std::vector<int>{count});
  // With one side, side 1's counters are never touched.
  EXPECT_EQ(world.messages.Count(MSG_RESET_COUNTER_SIDE1), 0);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 0);
}

// --- Hits of the wrong colour and area effects ---

TEST_F(LandRulesTest, AWrongColourShotRecoloursAroundTheBlockAndGreysTheEnemy) {
  Make({{3, 3, 3, 3, 3}, {3, 3, 8, 3, 3}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}}, 2);
  // An enemy's bazooka: radius (1 + 0.5) x 20 around the block, grey.
  StandInLandBlock* target = rig.Block(1, 1, 1);
  Hit(target, 2, 0);
  EXPECT_EQ(world.audio.PlayCount("HitWrongColour"), 1);
  EXPECT_EQ(target->GetHitDelay(), 0);
  const Rows greyed = rig.Kinds(1);
  // Row 1 is shifted half a column, so rows 0 and 2 reach it with columns 1
  // and 2; the pin is left alone.
  EXPECT_EQ(greyed[0], (std::vector<int>{3, 6, 6, 3, 3}));
  EXPECT_EQ(greyed[1], (std::vector<int>{6, 6, 8, 3, 3}));
  EXPECT_EQ(greyed[2], (std::vector<int>{3, 6, 6, 3, 3}));
  EXPECT_EQ(greyed[3], (std::vector<int>{3, 3, 3, 3, 3}));
  EXPECT_TRUE(rig.Block(1, 1, 0)->HasCall("ShowOverlay"));
  EXPECT_FALSE(rig.Block(1, 1, 2)->HasCall("ShowOverlay"));
  EXPECT_FALSE(rig.Block(1, 3, 0)->HasCall("ShowOverlay"));
  // The own side's shot gives its colour.
  Hit(rig.Block(0, 1, 1), 2, 2);
  EXPECT_EQ(rig.Kinds(0)[1], (std::vector<int>{2, 2, 8, 3, 3}));

  // A grenade recolours its row; other missiles only sound.
  Hit(rig.Block(0, 3, 4), 4, 0, 1319);
  EXPECT_EQ(rig.Kinds(0)[3], std::vector<int>(5, 4));
  const Rows before = rig.Kinds(0);
  Hit(rig.Block(0, 2, 4), 5, 0, 1317);
  EXPECT_EQ(rig.Kinds(0), before);
  EXPECT_EQ(world.audio.PlayCount("HitWrongColour"), 4);
}

TEST_F(LandRulesTest, AreaEffectsRecolourDestroyAndRelease) {
  Make({{1, 1, 1, 1}, {1, 10, 11, 1}, {1, 1, 1, 1}}, 2);
  // A grenade of player 1 (side 1) at side 0's top left: side 0 greys.
  const float left[4] = {-290.0f, 200.0f, 0.0f, 1.0f};
  world.root().SendMessage(MSG_LAND_RECOLOUR_AREA, 4, const_cast<float*>(left));
  EXPECT_EQ(rig.Kinds(0)[0], (std::vector<int>{6, 1, 1, 1}));
  const float right[4] = {290.0f, 200.0f, 0.0f, 1.0f};
  world.root().SendMessage(MSG_LAND_RECOLOUR_AREA, 4, const_cast<float*>(right));
  EXPECT_EQ(rig.Kinds(1)[0], (std::vector<int>{4, 1, 1, 1}));

  // Crates of a side are released; the star stays.
  world.root().SendMessage(MSG_LAND_RELEASE_CRATES, 1, nullptr);
  auto* crate = rig.Object(0, 1, 2);
  EXPECT_NE(crate, nullptr);
  EXPECT_EQ(rig.land().GetObject(1, 1, 2), nullptr);
  EXPECT_NE(rig.Object(1, 1, 1), nullptr);

  // Dynamite: the blocks around go, the objects shatter, credited to it.
  StandInMissile* dynamite = rig.Missile(1320, 0, 0, ZVector3(0, 0, 0));
  StandInPickup* star = rig.Object(0, 1, 1);
  const float blast[3] = {star->GetPosition().x, star->GetPosition().y, 1.0f};
  world.root().SendMessage(MSG_LAND_DESTROY_AREA, dynamite->GetHandle(), const_cast<float*>(blast));
  EXPECT_TRUE(star->HasCall("Shatter 1320"));
  EXPECT_TRUE(crate->HasCall("Shatter 1320"));
  // Within 30 of the star in the shifted row 1.
  EXPECT_EQ(rig.Kinds(0)[0], (std::vector<int>{6, 0, 0, 1}));
  EXPECT_EQ(rig.Kinds(0)[1], (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(rig.Kinds(0)[2], (std::vector<int>{1, 0, 0, 1}));
  // A dynamite already gone shatters for nobody.
  const int gone = dynamite->GetHandle();
  dynamite->SetAlive(false);
  world.Step(20);
  StandInPickup* other = rig.Object(1, 1, 1);
  const float there[3] = {other->GetPosition().x, other->GetPosition().y, 0.0f};
  world.root().SendMessage(MSG_LAND_DESTROY_AREA, gone, const_cast<float*>(there));
  EXPECT_TRUE(other->HasCall("Shatter null"));
}

TEST_F(LandRulesTest, ScriptsClearBlocksByColourAndObjectsByKind) {
  Make({{1, 2, 1, 10}, {2, 1, 1, 1}, {1, 1, 1, 12}}, 2);
  GameModeEventParams clear = Event(1, 1.0f);
  clear.ints[GameModeEventParams::kBlockColour] = 2;
  world.root().SendMessage(MSG_GME_CLEAR_BLOCKS, 0, &clear);
  for (StandInLandBlock* block : Blocks()) {
    const bool rightRed = block->GetPosition().x > 0 && block->GetColourType() == 2;
    EXPECT_EQ(block->GetHitDelay(), rightRed ? 1 : 0);
    if (rightRed) {
      EXPECT_EQ(block->GetLastHitter(), ILandBlock::kHitByNobody);
    }
  }
  world.Step(20);
  EXPECT_EQ(rig.Kinds(1)[0], (std::vector<int>{1, 0, 1, 10}));
  clear.ints[GameModeEventParams::kBlockColour] = 12;
  world.root().SendMessage(MSG_GME_CLEAR_BLOCKS, 0, &clear);
  EXPECT_TRUE(rig.Object(1, 2, 3)->HasCall("Shatter null"));
  EXPECT_FALSE(rig.Object(1, 0, 3)->HasCall("Shatter null"));
  // Every block of side 0, at once.
  GameModeEventParams all = Event(0, 2.0f);
  all.ints[GameModeEventParams::kBlockColour] = 13;
  world.root().SendMessage(MSG_GME_CLEAR_BLOCKS, 0, &all);
  EXPECT_EQ(rig.Kinds(0)[0], (std::vector<int>{0, 0, 0, 10}));
  EXPECT_EQ(rig.Kinds(0)[2], (std::vector<int>{0, 0, 0, 12}));
}

// --- Objects ---

TEST_F(LandRulesTest, ObjectsFallWhenNothingHoldsThem) {
  // Row 1 is shifted: the star at (1, 1) hangs on (2, 1) and (2, 2); the
  // target at (1, 3) also on the blocks above and beside it.
  Make({{1, 1, 1, 1}, {1, 10, 1, 12}, {1, 1, 1, 1}});
  StandInPickup* star = rig.Object(0, 1, 1);
  StandInPickup* target = rig.Object(0, 1, 3);
  world.Step(20);
  EXPECT_EQ(star->GetPickupFlags(), ILandPickup::kAttached);
  rig.Block(0, 2, 1)->StartFalling(700);
  GameModeEventParams detonate = Event(0, 2.0f);
  detonate.vectors[0].x = 2.0f;
  detonate.vectors[0].y = static_cast<float>(rig.land().GetNextLevelRow(0) + 2);
  world.root().SendMessage(MSG_GME_DETONATE_BLOCK, 0, &detonate);
  detonate.vectors[0].x = 3.0f;
  world.root().SendMessage(MSG_GME_DETONATE_BLOCK, 0, &detonate);
  world.Step(20);
  EXPECT_EQ(star->GetPickupFlags(), ILandPickup::kReleased);
  EXPECT_EQ(star->GetHoldCountdown(), 700);
  EXPECT_EQ(rig.land().GetObject(0, 1, 1), nullptr);
  // The target still has blocks above and beside it.
  EXPECT_EQ(rig.Object(0, 1, 3), target);

  // An object with no block around it at all is marked so.
  rig.LoadAndReset(GzlFile::FromRows({{0, 0, 0}, {0, 11, 0}, {1, 0, 0}}));
  StandInPickup* crate = rig.Object(0, 1, 1);
  world.Step(20);
  EXPECT_EQ(crate->GetPickupFlags(), ILandPickup::kReleased | ILandPickup::kNoNeighbour);
  EXPECT_EQ(crate->GetHoldCountdown(), 0);
}

// --- The bonus mode and the end of a round ---

TEST_F(LandRulesTest, TheBonusModePausesItsSideAndPopsItsLand) {
  LandTask& land = Make({{1, 2, 3}, {4, 5, 6}}, 2);
  world.root().SendMessage(MSG_HAVOC_MODE_START, 0, nullptr);
  EXPECT_FALSE(land.IsActive(0));
  EXPECT_TRUE(land.IsActive(1));
  // Cell i of the side counts 125 x 3 - 5 i and is credited to nobody.
  for (int index = 0; index < 6; ++index) {
    StandInLandBlock* block = rig.Block(0, index / 3, index % 3);
    EXPECT_EQ(block->GetHitDelay(), 375 - 5 * index);
    EXPECT_EQ(block->GetLastHitter(), ILandBlock::kHitByNobody);
  }
  // While marked, the script's pause and unpause change only what the end
  // restores.
  world.root().SendMessage(MSG_GME_UNPAUSE_LAND_LEFT, 0, nullptr);
  EXPECT_FALSE(land.IsActive(0));
  world.root().SendMessage(MSG_GME_PAUSE_LAND_LEFT, 0, nullptr);
  world.root().SendMessage(MSG_HAVOC_MODE_END, 0, nullptr);
  EXPECT_FALSE(land.IsActive(0));
  world.root().SendMessage(MSG_GME_UNPAUSE_LAND_LEFT, 0, nullptr);
  EXPECT_TRUE(land.IsActive(0));
  world.Run(20, 20);
  EXPECT_EQ(rig.Kinds(0)[0], (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rig.Kinds(1)[0], (std::vector<int>{1, 2, 3}));
  for (StandInLandBlock* block : Blocks()) EXPECT_FALSE(block->HasCall("Pop 1"));
}

TEST_F(LandRulesTest, TheEndOfARoundExplodesOneSideFromTheBottom) {
  LandTask& land = Make({{1, 2}, {10, 3}}, 2);
  GameModeEventParams win = Event(1);
  world.root().SendMessage(MSG_GME_WIN_CONDITION, 0, &win);
  EXPECT_FALSE(land.IsActive(0));
  EXPECT_FALSE(land.IsActive(1));
  EXPECT_EQ(rig.Block(1, 1, 1)->GetHitDelay(), 5);
  EXPECT_EQ(rig.Block(1, 0, 1)->GetHitDelay(), 10);
  EXPECT_EQ(rig.Block(1, 0, 0)->GetHitDelay(), 15);
  EXPECT_EQ(land.GetObject(1, 1, 0), nullptr);
  EXPECT_EQ(rig.Block(0, 0, 0)->GetHitDelay(), 0);
}

// --- Rumble ---

TEST_F(LandRulesTest, TheRumbleShakesTheSpritesAndComesBackToRest) {
  LandTask& land = Make({{1, 1}}, 2);
  world.root().SendMessage(MSG_LAND_RUMBLE, 0, nullptr);
  ASSERT_TRUE(land.IsRumbling());
  std::vector<float> offsets;
  for (int frame = 0; frame < 12; ++frame) {
    world.Step(30);
    offsets.push_back(land.GetLandOffset().x);
  }
  // A step every 60 ms (the clock must pass 50): -5, 0, 5, 0, -5, 0.
  EXPECT_EQ(offsets, (std::vector<float>{0, -5, -5, 0, 0, 5, 5, 0, 0, -5, -5, 0}));
  for (uint32_t sprite : {LandTask::kLeftBlockSprite, LandTask::kRightRainbowSprite}) {
    const ZVector3* offset = world.graphics.GetBitmapOffset(sprite);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->x, 0.0f);
  }
  world.Step(30);
  world.Step(30);
  EXPECT_EQ(world.graphics.GetBitmapOffset(LandTask::kLeftOverlaySprite)->x, 5.0f);
  // Quakes off stop it; the land comes back to rest.
  world.root().SendMessage(MSG_GME_QUAKE_NO, 0, nullptr);
  EXPECT_FALSE(land.IsRumbling());
  world.Step(30);
  EXPECT_EQ(land.GetLandOffset().x, 0.0f);
  EXPECT_EQ(world.graphics.GetBitmapOffset(LandTask::kRightBlockSprite)->x, 0.0f);
  world.root().SendMessage(MSG_LAND_RUMBLE, 0, nullptr);
  EXPECT_FALSE(land.IsRumbling());
}

TEST_F(LandRulesTest, AMissingChainDelayCountsAsZeroAndIsLoggedOnce) {
  int missing = 0;
  Make({{1, 1, 1}, {2, 2, 2}});
  ASSERT_TRUE(world.store.FindIndex(LandTask::kChainDelayValue, &missing));
  GameDataStore fresh;
  g_GameDataStore = &fresh;
  ZuvLogCapture log;
  Hit(rig.Block(0, 1, 1), 2);
  EXPECT_EQ(rig.Block(0, 1, 1)->GetHitDelay(), 50);
  world.Run(3, 20);
  g_GameDataStore = &world.store;
  int lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find("no chain delay") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(rig.Block(0, 1, 1) == nullptr);
}

}  // namespace
