// A computer player on its own in the test world, against an idle person,
// with a crate floating in its half. With a profile that puts Collect
// Crates first, it ranks its decisions, chooses Collect Crates, paddles
// under the crate with the controller's input messages, collects it and
// ranks again; while its frame runs it sends nothing but the queries of its
// analysis and its own input messages. With a profile that puts Destroy
// Opponents Blocks first while the divider is closed, it keeps the weapon
// it holds and goes for the crate.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ComputerPlayerRig.h"
#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "StandInPlayer.h"
#include "entities/CharacterEntity.h"
#include "entities/CrateEntity.h"
#include "entities/PickupEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

namespace {

constexpr int kFrame = 40;

// The computer player's own hook with a mark while its frame runs.
class WatchedFrames {
 public:
  WatchedFrames() : m_previous(PlayerTask::SetComputerPlayerHook(&c_hook)) {}
  ~WatchedFrames() { PlayerTask::SetComputerPlayerHook(m_previous); }
  WatchedFrames(const WatchedFrames&) = delete;
  WatchedFrames& operator=(const WatchedFrames&) = delete;

  static bool InFrame() { return c_inFrame; }

 private:
  static void Update(PlayerTask& player, ComputerPlayerState& state, int dt) {
    c_inFrame = true;
    ComputerPlayerState::GetHook()->update(player, state, dt);
    c_inFrame = false;
  }
  static ComputerPlayerHook MakeHook() {
    ComputerPlayerHook hook = *ComputerPlayerState::GetHook();
    hook.update = &Update;
    return hook;
  }

  static inline bool c_inFrame = false;
  static inline const ComputerPlayerHook c_hook = MakeHook();
  const ComputerPlayerHook* m_previous;
};

// What the analysis asks while the computer player's frame runs.
const std::set<int> kQueries = {
    MSG_GET_BLOCK_GRID,      MSG_GET_GRID_GEOMETRY, MSG_GET_DIVIDER_STATUS, MSG_GET_WATER_LEVEL,
    MSG_GET_PLAYER_POSITION, MSG_GET_SEALIFE_COUNT, MSG_GET_DAMAGE_FACTOR,  MSG_GET_HAVOC_MODE_SIDES,
    MSG_IS_WEATHER_ACTIVE,   MSG_GET_WEATHER_KIND,  MSG_IS_FROZEN,          MSG_CAN_GRAB_BOAT,
};

class ComputerPlayerScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlayerValues(world.store, 1, 1, true, CharacterEntity::kGrubType);
    world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(1));
    ASSERT_NE(PlayerTask::FromSide(1), nullptr);
    // The data set's dinghy: paddle force 300, drag 0.1 a second.
    BoatRecord dinghy = BoatRecord::Default();
    world.store.GetBoatRecord(4000001, &dinghy);
    dinghy.SetFloat(0, 300.0f);
    dinghy.SetFloat(1, 0.1f);
    world.store.SetValue(GameDataStore::kKindBoat, 4000001, false, &dinghy);
    // An empty crate afloat ahead of the boat.
    auto* crate = world.Create<CrateEntity>(CrateEntity::kTypeId);
    ASSERT_NE(crate, nullptr);
    crate->SetContents(CrateEntity::kEmpty);
    crate->SetPosition(-60.0f, rig.player.GetBoatEntity()->GetPosition().y, 0.0f);
    crate->SetPickupFlags(kPickupFloating);
    crateRef = EntityRef(crate);
  }

  WatchedFrames watched;
  GameTestWorld world;
  ComputerPlayerRig rig{world};
  EntityRef crateRef;
};

TEST_F(ComputerPlayerScenarioTest, ItPaddlesUnderAFloatingCrateAndCollectsIt) {
  rig.SetWeights({0, 0, 0, 0, 0, 0, 1, 0, 0});  // Collect Crates only
  const BaseEntity& boat = *rig.player.GetBoatEntity();

  std::vector<RecordedMessage> sent;
  world.messages.onMessage = [&sent](const RecordedMessage& message) {
    if (WatchedFrames::InFrame()) sent.push_back(message);
  };
  rig.StartRound();

  // Frame by frame: the first ranked list, the first activity, the frame
  // the crate went and the list after it.
  ComputerPlayerState& state = rig.state;
  std::vector<AIDecision> firstList;
  int firstFrame = -1;
  const char* firstLabel = nullptr;
  int collectedFrame = -1;
  bool rankedAgain = false;
  for (int frame = 0; frame < 600 && !rankedAgain; ++frame) {
    world.Step(kFrame);
    if (firstList.empty() && !state.GetDecisionList().empty()) {
      firstList = state.GetDecisionList();
      firstFrame = frame;
    }
    if (!firstLabel && !state.GetInstructions().empty()) {
      firstLabel = state.GetInstructions().front().label;
    }
    if (collectedFrame < 0 && !crateRef) collectedFrame = frame;
    if (collectedFrame >= 0 && !state.GetDecisionList().empty() &&
        state.GetDecisionList().front().kind != kDecisionCollectCrates) {
      rankedAgain = true;
    }
  }
  world.messages.onMessage = nullptr;

  ASSERT_EQ(firstList.size(), 36u);
  EXPECT_EQ(firstList.front(), (AIDecision{kDecisionCollectCrates, 0, 2.0f}));
  EXPECT_STREQ(firstLabel, "Collect Free Crates.");
  ASSERT_GE(collectedFrame, 0) << "the crate was never collected";
  // Within the decision's 3 s.
  EXPECT_LT((collectedFrame - firstFrame) * kFrame, 3000);
  EXPECT_TRUE(rankedAgain);
  // It paddled there.
  EXPECT_GT(boat.GetPosition().x, -100.0f);

  int inputs = 0;
  for (const RecordedMessage& message : sent) {
    if (message.id >= MSG_INPUT_RIGHT_PRESSED && message.id <= MSG_INPUT_SWAP_RELEASED) {
      EXPECT_EQ(message.param, rig.player.GetInputId()) << message.id;
      ++inputs;
      continue;
    }
    EXPECT_TRUE(kQueries.count(message.id)) << "message " << message.id << " " << message.param;
  }
  EXPECT_GT(inputs, 0);
}

// Its best activity lies beyond the closed divider, and the next weapon's
// rates as well as the held one's: no weapon can carry it out, so it does
// not throw the bazooka it holds away for the next weapon but takes the
// crate, the next activity on its list.
TEST_F(ComputerPlayerScenarioTest, WhileTheDividerIsClosedItKeepsItsWeaponForWhatItCanDo) {
  rig.SetWeights({0, 0, 0, 0, 1, 0, 0.35f, 0, 0});  // Destroy Opponents Blocks, then Collect Crates
  rig.StartRound();
  ComputerPlayerState& state = rig.state;
  std::vector<AIDecision> firstList;
  bool disposing = false;
  for (int frame = 0; frame < 600 && crateRef; ++frame) {
    world.Step(kFrame);
    if (firstList.empty()) firstList = state.GetDecisionList();
    for (const AIInstruction& instruction : state.GetInstructions()) {
      disposing = disposing || instruction.type == kAIDisposeOfWeapon;
    }
  }
  // Through the divider with the held weapon, then with the next one
  // (reached by disposing of the held one), then the crate.
  ASSERT_GE(firstList.size(), 3u);
  EXPECT_EQ(firstList[0].kind, kDecisionDestroyOpponentsBlocks);
  EXPECT_EQ(firstList[0].set, kDecisionCurrent);
  EXPECT_EQ(firstList[1].kind, kDecisionDestroyOpponentsBlocks);
  EXPECT_EQ(firstList[1].set, kDecisionNext);
  EXPECT_EQ(firstList[2].kind, kDecisionCollectCrates);
  EXPECT_EQ(firstList[2].set, kDecisionCurrent);
  EXPECT_GT(firstList[1].score, firstList[2].score);

  EXPECT_FALSE(crateRef) << "the crate was never collected";
  EXPECT_FALSE(disposing) << "it disposed of its weapon";
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 0) << "it fired its weapon";
}

}  // namespace
