// The computer player's decision handlers on small hexagonal grid fixtures
// (AIWorldRig: real blocks, the real colour groups, the open sides of each
// cell set by the test): Attack Opponent and its opponents, the candidate
// order of the four combo group steps as tables, Trigger Combos and Create
// Combos choosing among them, the star and crate decisions and the
// decisions that need the divider path.
//
// Grids here have even rows unshifted and odd rows half a cell further in;
// the open sides of a cell are written as a digit per cell (n: the first n
// edges open).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "AIWorldRig.h"
#include "GameTestWorld.h"
#include "StandInPlayer.h"
#include "WeaponTestRig.h"
#include "entities/CharacterEntity.h"
#include "entities/PickupEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using Counts = std::array<int, BaseWeapon::kShotCounts>;

// A case of a group step: the field, whether the step is taken and the
// cells of its candidates (with the counts of the held weapon's shot for
// Create New Group).
struct StepCase {
  const char* name;
  std::vector<std::string> blocks;
  std::vector<std::string> open;
  bool taken;
  Cells expected;
  Counts counts{};
};

class ComputerPlayerHandlersTest : public GameWorldTest {
 protected:
  // The held weapon of every case is a stand-in whose EvaluateShot the
  // Create New Group cases set.
  ComputerPlayerHandlersTest()
      : weapon(1302, StandInWeapon::Config{}), rig(world), state(rig.state) {}

  // The grid of half 0 with the open sides of its cells, and the colour
  // groups built from it.
  void SetField(const std::vector<std::string>& blocks, const std::vector<std::string>& open) {
    rig.SetGrid(0, blocks);
    std::vector<EdgeMask> masks;
    for (const std::string& row : open) {
      for (const char digit : row) masks.push_back(static_cast<EdgeMask>((1 << (digit - '0')) - 1));
    }
    g_AIAnalysis.reachability[0] = masks;
    g_AiAnalysisMarks.SetValid(0, AiAnalysisMarks::kReachableFirst, true);
    state.BuildColourGroups(0);
    grid = state.QueryBlockGrid(0);
  }
  // The cell of each candidate of the top instruction, which must be a
  // HitOneOf with the label.
  Cells TopCandidates(const char* label) {
    if (state.GetInstructions().empty()) return {};
    const AIInstruction& top = state.GetInstructions().back();
    EXPECT_EQ(top.type, kAIHitOneOf);
    EXPECT_STREQ(top.label, label);
    Cells cells;
    for (const EntityRef& candidate : top.candidates) cells.push_back(CellOf(candidate.Get()));
    return cells;
  }
  std::pair<int, int> CellOf(const BaseEntity* block) const {
    for (int row = 0; row < grid.height; ++row) {
      for (int col = 0; col < grid.width; ++col) {
        if (rig.Cell(0, col, row) == block) return {col, row};
      }
    }
    return {-1, -1};
  }
  BlockGroup GroupOf(const Cells& cells) const {
    BlockGroup group;
    for (const auto& [col, row] : cells) group.AddCell(rig.Cell(0, col, row), col, row);
    return group;
  }
  // Each case on its own field: the step's answer and its candidates.
  template <class Step>
  void CheckStep(const std::vector<StepCase>& cases, const char* label, Step step) {
    for (const StepCase& c : cases) {
      state.ResetAI();
      SetField(c.blocks, c.open);
      EXPECT_EQ(step(c), c.taken) << c.name;
      EXPECT_EQ(TopCandidates(label), c.expected) << c.name;
    }
  }
  StandInWeapon* HeldWeapon() {
    CharacterEntity* character = rig.player.GetCharacter();
    if (!character || !WeaponTestRig::RunUntilAiming(world, *character)) return nullptr;
    return dynamic_cast<StandInWeapon*>(character->GetHeldWeapon());
  }
  void MakeOpponent(int side) {
    SetPlayerValues(world.store, side, side, true, CharacterEntity::kGrubType);
    world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(side));
  }

  StandInWeapon::Register weapon;
  AIWorldRig rig;
  ComputerPlayerState& state;
  BlockGrid grid{};
};

const std::vector<std::string> kAllClosed(6, "000000");

TEST_F(ComputerPlayerHandlersTest, AttackOpponentTargetsTheOtherHalfsCharactersAndBoats) {
  EXPECT_EQ(CountActivePlayers(), 1);
  EXPECT_FALSE(state.DecideAttackOpponent());
  EXPECT_TRUE(state.GetInstructions().empty());

  MakeOpponent(1);
  MakeOpponent(2);  // the same half: no target
  MakeOpponent(3);
  ASSERT_TRUE(state.DecideAttackOpponent());
  const AIInstruction& top = state.GetInstructions().back();
  EXPECT_EQ(top.type, kAIHitOneOf);
  EXPECT_STREQ(top.label, "Attack Opponent.");
  std::vector<EntityRef> expected;
  for (int side : {1, 3}) {
    expected.push_back(EntityRef(PlayerTask::FromSide(side)->GetCharacterEntity()));
    expected.push_back(EntityRef(PlayerTask::FromSide(side)->GetBoatEntity()));
  }
  EXPECT_EQ(top.candidates, expected);
}

TEST_F(ComputerPlayerHandlersTest, TargetGroupPutsTheMostOpenMemberFirst) {
  SetField({"......",
            ".RR...",
            ".RY...",
            "......",
            "......",
            "......"},
           {"000000",
            "013000",
            "030000",
            "000000",
            "000000",
            "000000"});
  const BlockGroup group = GroupOf({{1, 1}, {2, 1}, {1, 2}});
  struct Case {
    bool withNeighbours;
    Cells expected;
  };
  const Case cases[] = {
      // (2,1) and (1,2) have 3 open sides each: the first of them leads.
      {false, {{2, 1}, {1, 1}, {1, 2}}},
      // Members touching members come again in the order they are met
      // round the members; the yellow neighbour is not added.
      {true, {{2, 1}, {1, 1}, {1, 2}, {2, 1}, {1, 2}, {1, 1}}},
  };
  for (const Case& c : cases) {
    state.ResetAI();
    ASSERT_TRUE(state.TargetGroup(grid, group, c.withNeighbours));
    EXPECT_EQ(TopCandidates("Target Group."), c.expected) << c.withNeighbours;
  }
  // Without open sides the group's order stands.
  SetField({"......", ".RR...", ".RY..."}, {"000000", "000000", "000000"});
  state.ResetAI();
  ASSERT_TRUE(state.TargetGroup(grid, GroupOf({{1, 1}, {2, 1}, {1, 2}}), false));
  EXPECT_EQ(TopCandidates("Target Group."), (Cells{{1, 1}, {2, 1}, {1, 2}}));
}

TEST_F(ComputerPlayerHandlersTest, GroupDistanceMeasuresTheNearestMembersInHalfCells) {
  SetField(std::vector<std::string>(6, "......"), kAllClosed);
  struct Case {
    Cells a;
    Cells b;
    float distance;
    std::pair<int, int> middle;
  };
  const Case cases[] = {
      {{{0, 3}}, {{4, 3}}, 4.0f, {2, 3}},
      {{{0, 0}}, {{0, 2}}, 2.0f, {0, 1}},
      {{{0, 0}}, {{0, 1}}, std::sqrt(1.25f), {0, 0}},
      // The first of equally near pairs gives the middle.
      {{{0, 0}, {5, 0}}, {{2, 0}, {3, 0}}, 2.0f, {1, 0}},
  };
  for (const Case& c : cases) {
    int col = -1;
    int row = -1;
    EXPECT_FLOAT_EQ(ComputerPlayerState::GroupDistance(grid, GroupOf(c.a), GroupOf(c.b), &col, &row),
                    c.distance);
    EXPECT_EQ(std::make_pair(col, row), c.middle);
  }
}

TEST_F(ComputerPlayerHandlersTest, JoinGroupsAimsBetweenTheTwoNearestGroups) {
  const std::vector<StepCase> cases = {
      // Red at (0,3) and (4,3): the middle cell (2,3) holds an open
      // yellow block; it and its coloured neighbours that are not red.
      {"open middle",
       {"......", "......", ".GY...", "R.YGR.", "..X...", "......"},
       {"000000", "000000", "000000", "001000", "000000", "000000"},
       true,
       {{2, 3}, {3, 3}, {2, 2}, {2, 4}}},
      // An empty middle: its first open neighbour with a block of another
      // colour becomes the middle (direction order: left, right, up-left,
      // up-right, ...); the closed yellow on the left is passed over.
      {"empty middle",
       {"......", "......", "..GY..", "RY..R.", "......", "......"},
       {"000000", "000000", "001000", "000000", "000000", "000000"},
       true,
       {{2, 2}, {3, 2}, {1, 3}}},
      {"nothing to hit",
       {"......", "......", "......", "R..YR.", "......", "......"},
       kAllClosed,
       false,
       {}},
      // Of three groups the nearer pair wins (here the second and third).
      {"nearest pair",
       {"R.....", "......", "......", "...Y..", "..R.R.", "......"},
       {"000000", "000000", "000000", "000100", "000000", "000000"},
       true,
       {{3, 3}}},
  };
  CheckStep(cases, "Join Groups.", [this](const StepCase& c) {
    EXPECT_GE(g_AIAnalysis.groups[0][2].size(), 2u) << c.name;
    return state.JoinGroups(grid, 2);
  });
}

TEST_F(ComputerPlayerHandlersTest, ExpandGroupGrowsFromItsLowestMember) {
  const std::vector<StepCase> cases = {
      // The lowest member (1,3) looks first: its up-right neighbour (2,2) is
      // the first open one of another colour; then that block's coloured
      // neighbours that are not red.
      {"lowest first",
       {"......", ".RG...", "PRYO..", ".R....", "......", "......"},
       {"000000", "001000", "111100", "000000", "000000", "000000"},
       true,
       {{2, 2}, {3, 2}, {2, 1}}},
      // Closed or grey-free: a grey block counts as coloured.
      {"grey neighbour",
       {"......", "......", "..X...", ".R....", "......", "......"},
       {"000000", "000000", "001000", "000000", "000000", "000000"},
       true,
       {{2, 2}}},
      {"all closed",
       {"......", ".RG...", "PRYO..", ".R....", "......", "......"},
       kAllClosed,
       false,
       {}},
      // Anchors and bouncy blocks are not coloured.
      {"not coloured",
       {"......", "......", "..AB..", ".R....", "......", "......"},
       {"000000", "000000", "001100", "000000", "000000", "000000"},
       false,
       {}},
  };
  CheckStep(cases, "Expand Group.",
            [this](const StepCase&) { return state.ExpandGroup(grid, 2); });
}

TEST_F(ComputerPlayerHandlersTest, CreateNewGroupNeedsAShotThatTouchesTwoBlockTypes) {
  StandInWeapon* held = HeldWeapon();
  ASSERT_NE(held, nullptr);
  const std::vector<std::string> field = {"......", "......", "..RY..", "..GPA.", "......", "......"};
  const std::vector<std::string> open = {"000000", "000000", "001000", "001100", "000000", "000000"};
  const std::vector<StepCase> cases = {
      // The last open coloured block of the last row, scanning from the
      // right: (3,3); then its coloured neighbours.
      {"two types", field, open, true, {{3, 3}, {2, 3}, {3, 2}}, {0, 1, 2, 0, 1, 0, 0, 0, 0, 0}},
      {"one type", field, open, false, {}, {0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"nothing", field, open, false, {}, {}},
      {"none open", field, kAllClosed, false, {}, {0, 1, 2, 0, 0, 0, 0, 0, 0, 0}},
  };
  CheckStep(cases, "Create New Group.", [&](const StepCase& c) {
    held->SetShotCounts(c.counts);
    return state.CreateNewGroup(grid, 1);
  });
}

TEST_F(ComputerPlayerHandlersTest, TriggerAndCreateCombosChooseTheirStep) {
  StandInWeapon* held = HeldWeapon();
  ASSERT_NE(held, nullptr);
  held->SetShotCounts({0, 1, 1, 0, 0, 0, 0, 0, 0, 0});

  // Trigger Combos: the red group with the largest open total.
  SetField({"R.....", "......", "...RR.", "......", "......", "......"},
           {"100000", "000000", "000120", "000000", "000000", "000000"});
  ASSERT_TRUE(state.DecideTriggerCombos(2));
  EXPECT_EQ(TopCandidates("Target Group."), (Cells{{4, 2}, {3, 2}}));
  state.ResetAI();
  SetField({"R.....", "......", "...RR."}, {"000000", "000000", "000000"});
  EXPECT_FALSE(state.DecideTriggerCombos(2));
  EXPECT_FALSE(state.DecideTriggerCombos(4));

  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> open;
    const char* label;
  };
  const Case cases[] = {
      {"grey open on 5 sides", {"XX....", "......", "...Y.."}, {"230000", "000000", "000100"},
       "Target Group."},
      {"grey open on 4: a new group", {"XX....", "......", "...Y.."}, {"220000", "000000", "000100"},
       "Create New Group."},
      {"one red group grows", {"......", "..R...", "...Y.."}, {"000000", "000000", "000100"},
       "Expand Group."},
      {"two red groups join", {"R.....", "......", "..Y.R."}, {"000000", "000000", "001000"},
       "Join Groups."},
  };
  for (const Case& c : cases) {
    state.ResetAI();
    SetField(c.blocks, c.open);
    ASSERT_TRUE(state.DecideCreateCombos(2)) << c.name;
    EXPECT_STREQ(state.GetInstructions().back().label, c.label) << c.name;
  }
}

TEST_F(ComputerPlayerHandlersTest, StarsAndCratesAreCollectedWhenFreeAndInReach) {
  rig.SetEmptyGrid(0, 6, 6);
  rig.PlaceBoat(-160.0f);
  float lo = 0.0f;
  float hi = 0.0f;
  state.GetOwnSafeRange(&lo, &hi);
  ASSERT_LT(lo, -200.0f);
  ASSERT_GT(hi, -100.0f);
  struct Item {
    int type;
    float x;
    uint8_t flags;
  };
  const Item items[] = {
      {1117, 100.0f, 0},                // the other half
      {1117, -150.0f, kPickupInGrid},   // trapped (bit 5)
      {1117, -140.0f, kPickupSinking},  // knocked loose (bit 1)
      {1121, -130.0f, 0},               // not a crate the decision collects
      {1117, -120.0f, kPickupFloating},
      {1602, -110.0f, kPickupBuoyant},
      {1117, -100.0f, 0},
  };
  std::vector<BaseEntity*> made;
  for (const Item& item : items) {
    BaseEntity* entity = world.Create(item.type);
    ASSERT_NE(entity, nullptr) << item.type;
    entity->SetPosition(item.x, 0.0f, 0.0f);
    LandPickupOf(entity)->SetPickupFlags(item.flags);
    made.push_back(entity);
  }
  ASSERT_TRUE(state.DecideCollectStars());
  EXPECT_EQ(state.GetInstructions().back().type, kAICollectItem);
  EXPECT_STREQ(state.GetInstructions().back().label, "Collect Free Stars.");
  EXPECT_EQ(state.GetInstructions().back().param[0].AsEntity(), made[4]);
  ASSERT_TRUE(state.DecideCollectCrates());
  EXPECT_STREQ(state.GetInstructions().back().label, "Collect Free Crates.");
  EXPECT_EQ(state.GetInstructions().back().param[0].AsEntity(), made[5]);
  made[5]->SetPosition(50.0f, 0.0f, 0.0f);
  EXPECT_FALSE(state.DecideCollectCrates());
}

TEST_F(ComputerPlayerHandlersTest, TheOtherHalfsDecisionsNeedAClearPathThroughTheDivider) {
  rig.SetEmptyGrid(0, 6, 6);
  struct Case {
    bool (ComputerPlayerState::*decide)();
    const char* label;
  };
  const Case cases[] = {
      {&ComputerPlayerState::DecideDestroyOpponentsBlocks, "Destroy Opponents Blocks."},
      {&ComputerPlayerState::DecideDestroyStars, "Destroy Stars."},
      {&ComputerPlayerState::DecideDestroyCrates, "Destroy Crates."},
  };
  for (const bool open : {false, true}) {
    rig.SetDivider(open);
    g_AiAnalysisMarks.ClearDividerPaths();
    for (const Case& c : cases) {
      state.ResetAI();
      EXPECT_EQ((state.*c.decide)(), open) << c.label;
      if (!open) continue;
      EXPECT_EQ(state.GetInstructions().back().type, kAIFireThroughDivider);
      EXPECT_STREQ(state.GetInstructions().back().label, c.label);
    }
  }
  // Always taken.
  state.ResetAI();
  ASSERT_TRUE(state.DecideDestroyMyBlocks());
  EXPECT_EQ(state.GetInstructions().back().type, kAIDestroyBlocks);
  EXPECT_STREQ(state.GetInstructions().back().label, "Destroy Blocks.");
  ASSERT_TRUE(state.DecideActivateUtility());
  EXPECT_EQ(state.GetInstructions().back().type, kAIFire);
  EXPECT_STREQ(state.GetInstructions().back().label, "Weapon wants using.");
  // The swap and the disposal are always taken.
  EXPECT_TRUE(state.DecideSwapWeapon());
  EXPECT_TRUE(state.DecideDisposeWeapon());
}

}  // namespace
