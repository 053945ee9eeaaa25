// The Sealife and Sea Monster tasks with real fish and a real sea monster in
// a test world: the creature slots and their order, spawning and sending
// away by side, the damage threshold, the piranhas, the queries, the
// monster's life, its victim's struggle and its departures; and the task
// factory's four sea and weather tasks.
#include <array>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "entities/FishEntity.h"
#include "entities/SeaMonsterEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/SeaMonsterTask.h"
#include "tasks/SealifeTask.h"
#include "tasks/WaterTask.h"
#include "tasks/WeatherTask.h"

namespace {

// Every fixture answer to MSG_GET_WATER_DEPTH is this value, so the expected draw depths below are
// whole multiples of it: a small fish at -3 × 112 = -336, a jellyfish at 0.
constexpr float kDepth = 112.0f;

// Steps through the root's tasks of one type: FindFirstTask, then FindNextTask nth more times.
// Returns null if there are fewer than nth + 1 such tasks or the one found is not a T. The tests
// take nth 0 and 1 to be the first and second task made of that type.
template <class T>
T* FindTask(GameRoot& root, int typeId, int nth = 0) {
  GameRoot::TaskIterator it;
  bool found = root.FindFirstTask(it, typeId);
  while (found && nth-- > 0) found = root.FindNextTask(it);
  return found ? dynamic_cast<T*>(it.task) : nullptr;
}

// --- The task factory ---

TEST(SeaTaskFactoryTest, MakesTheSeaAndWeatherTasksUnderTheirNames) {
  // A fresh world, so each type id is found only because this loop created it.
  GameTestWorld world;
  struct Case {
    int typeId;
    const char* name;
  };
  const Case cases[] = {{WaterTask::kTypeId, "Water Task"},
                        {SealifeTask::kTypeId, "Sealife Task"},
                        {SeaMonsterTask::kTypeId, "Sea Monster Task"},
                        {WeatherTask::kTypeId, "Weather Task"}};
  // Each type is made with null data. The ASSERT stops at the first id the factory did not make
  // and prints that id.
  for (const Case& c : cases) {
    world.root().SendMessage(MSG_CREATE_TASK, c.typeId, nullptr);
    GameRoot::TaskIterator it;
    ASSERT_TRUE(world.root().FindFirstTask(it, c.typeId)) << c.typeId;
    EXPECT_EQ(it.task->GetName(), ZString(c.name));
  }
  // The casts check that the factory built the concrete class, not just a task with the right
  // name.
  EXPECT_NE(FindTask<WaterTask>(world.root(), WaterTask::kTypeId), nullptr);
  EXPECT_NE(FindTask<SeaMonsterTask>(world.root(), SeaMonsterTask::kTypeId), nullptr);
  EXPECT_NE(FindTask<WeatherTask>(world.root(), WeatherTask::kTypeId), nullptr);
  // A Sealife Task made with data plays side 1.
  int anything = 0;
  // A second Sealife Task, made with a non-null pointer. The expectations tie only that non-null
  // data to side 1; the one made with null data in the loop stays side 0.
  world.root().SendMessage(MSG_CREATE_TASK, SealifeTask::kTypeId, &anything);
  EXPECT_EQ(FindTask<SealifeTask>(world.root(), SealifeTask::kTypeId, 0)->GetSide(), 0);
  EXPECT_EQ(FindTask<SealifeTask>(world.root(), SealifeTask::kTypeId, 1)->GetSide(), 1);
}

// --- Sealife ---

class SealifeTaskTest : public GameWorldTest {
 protected:
  // Every test here answers the depth query before any task exists, so the tasks can read it while
  // they are being created.
  void SetUp() override { world.answers.Answer(MSG_GET_WATER_DEPTH, kDepth); }

  // The tasks of both sides, as a two-sided game makes them.
  void MakeTasks() {
    // Order matters: the null-data task is made first, so FindTask with nth 0 gives side 0 and nth
    // 1 gives side 1.
    int anything = 0;
    world.root().SendMessage(MSG_CREATE_TASK, SealifeTask::kTypeId, nullptr);
    world.root().SendMessage(MSG_CREATE_TASK, SealifeTask::kTypeId, &anything);
    side0 = FindTask<SealifeTask>(world.root(), SealifeTask::kTypeId, 0);
    side1 = FindTask<SealifeTask>(world.root(), SealifeTask::kTypeId, 1);
    ASSERT_NE(side0, nullptr);
    ASSERT_NE(side1, nullptr);
  }
  // Sends synchronously through the root, so its effects can be checked before any world.Step.
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  // Spawns until SpawnOne reports false, which in these tests means all 14 slots are taken.
  void FillUp(SealifeTask& task) {
    while (task.SpawnOne()) {
    }
  }
  // The types of the creatures in visiting order, 0 for an empty slot.
  static std::vector<int> Types(const SealifeTask& task) {
    std::vector<int> types;
    for (int slot = 0; slot < SealifeTask::kSlotCount; ++slot) {
      const FishEntity* creature = task.GetCreature(slot);
      types.push_back(creature ? creature->GetFishType() : 0);
    }
    return types;
  }
  int AskCount(int side) {
    // Starts at -1 so that an unanswered query reads -1 rather than a plausible 0.
    int32_t count = -1;
    Send(MSG_GET_SEALIFE_COUNT, side, &count);
    return count;
  }

  // Null until MakeTasks runs; tests that skip it must not use these.
  SealifeTask* side0 = nullptr;
  SealifeTask* side1 = nullptr;
};

TEST_F(SealifeTaskTest, CreaturesFillTheirSlotsInOrderAtTheirDepths) {
  // The threshold is stored as an int before the tasks exist; side 0 is expected to read back 35.
  int threshold = 35;
  world.store.SetValue(GameDataStore::kKindInt, SealifeTask::kThresholdValue, false, &threshold);
  MakeTasks();
  EXPECT_EQ(side0->GetThreshold(), 35);
  EXPECT_EQ(side0->GetWaterDepth(), kDepth) << "asked through the root while it had no parent";
  EXPECT_EQ(side0->CountCreatures(), 0);

  std::vector<float> depths;
  std::vector<int> order;
  // Each SpawnOne is expected to add exactly one entity, the last in the root's list, so the total
  // of the four fish kinds must grow by one per call.
  while (side1->SpawnOne()) {
    const auto fish = world.EntitiesOf(SealifeTask::kSmallFish).size() +
                      world.EntitiesOf(SealifeTask::kSecondFish).size() +
                      world.EntitiesOf(SealifeTask::kThirdFish).size() +
                      world.EntitiesOf(SealifeTask::kJellyfish).size();
    auto* newest = static_cast<FishEntity*>(world.root().GetEntities().back());
    EXPECT_EQ(fish, order.size() + 1);
    order.push_back(newest->GetFishType());
    depths.push_back(newest->GetDrawDepth());
    EXPECT_TRUE(newest->IsLeftHalf()) << "side 1's creatures enter the left half";
  }
  // The spawn order is eight small fish, four second fish, one third fish and one jellyfish: 14 in
  // all. Their depths step from -3d down to -10d for the small fish, -2d for the second fish, -d
  // for the third and 0 for the jellyfish.
  const int s = SealifeTask::kSmallFish, t = SealifeTask::kSecondFish;
  EXPECT_EQ(order, (std::vector<int>{s, s, s, s, s, s, s, s, t, t, t, t, SealifeTask::kThirdFish,
                                     SealifeTask::kJellyfish}));
  const float d = kDepth;
  EXPECT_EQ(depths, (std::vector<float>{-3 * d, -4 * d, -5 * d, -6 * d, -7 * d, -8 * d, -9 * d,
                                        -10 * d, -2 * d, -2 * d, -2 * d, -2 * d, -d, 0.0f}));
  // Slot order is the reverse by kind: jellyfish in slot 0, third fish in slot 1, second fish in
  // slots 2–5 and small fish in slots 6–13. Spawning therefore fills from the back of the visiting
  // order.
  EXPECT_EQ(Types(*side1), (std::vector<int>{SealifeTask::kJellyfish, SealifeTask::kThirdFish, t, t,
                                             t, t, s, s, s, s, s, s, s, s}));
  EXPECT_EQ(side1->CountCreatures(), 14);

  // Side 0's first spawn is a small fish, and it goes into slot 6; the expected slot list at the
  // end of this test shows it there.
  side0->SpawnOne();
  EXPECT_FALSE(static_cast<FishEntity*>(world.root().GetEntities().back())->IsLeftHalf());

  // 19000 names a type and its side by data: null side 0, else side 1.
  Send(MSG_SPAWN_SEALIFE, SealifeTask::kJellyfish, nullptr);
  // The jellyfish goes to slot 0 of side 0, the first slot of its kind.
  EXPECT_EQ(Types(*side0)[0], SealifeTask::kJellyfish);
  // this is only a non-null pointer, which picks side 1. That side is full, so nothing is added
  // anywhere.
  Send(MSG_SPAWN_SEALIFE, SealifeTask::kThirdFish, this);
  EXPECT_EQ(Types(*side0)[1], 0) << "for side 1, whose slots are full";
  // The second fish takes slot 2, its kind's first slot. Id 1200 matches no kind and leaves every
  // slot as it was.
  Send(MSG_SPAWN_SEALIFE, SealifeTask::kSecondFish, nullptr);
  Send(MSG_SPAWN_SEALIFE, 1200, nullptr);  // no creature type
  EXPECT_EQ(Types(*side0), (std::vector<int>{SealifeTask::kJellyfish, 0, t, 0, 0, 0, s, 0, 0, 0, 0,
                                             0, 0, 0}));
}

TEST_F(SealifeTaskTest, FullSlotsChangeNothingAndEndAPendingSpawn) {
  MakeTasks();
  // Side 0 is full and side 1 is empty from here on.
  FillUp(*side0);
  // The entity count taken here shows that none of the three messages below added a creature.
  const size_t entities = world.root().GetEntities().size();
  Send(MSG_SPAWN_SEALIFE, SealifeTask::kSmallFish, nullptr);
  Send(MSG_STAR_COLLECTED, 1);
  Send(MSG_FISH_FOOD_LANDED, 1);
  // Only the fish-food message leaves a spawn pending; the spawn request and the star add nothing
  // while the slots are full.
  EXPECT_TRUE(side0->IsSpawnPending());
  world.Step(20);
  EXPECT_FALSE(side0->IsSpawnPending()) << "the first frame that adds none ends it";
  EXPECT_EQ(world.root().GetEntities().size(), entities);
  EXPECT_EQ(side0->CountCreatures(), 14);

  // With free slots a pending spawn adds one a frame.
  Send(MSG_FISH_FOOD_LANDED, 0);
  // Side 1 is empty, so three frames add one creature each (3) and the spawn stays pending.
  for (int frame = 0; frame < 3; ++frame) world.Step(20);
  EXPECT_EQ(side1->CountCreatures(), 3);
  EXPECT_TRUE(side1->IsSpawnPending());
  FillUp(*side1);
  // Once side 1 is full, the next frame adds none and clears the pending flag.
  world.Step(20);
  EXPECT_FALSE(side1->IsSpawnPending());
}

TEST_F(SealifeTaskTest, ASinkingSpawnsOnItsSideAndSendsOneAwayOnTheOther) {
  MakeTasks();
  // Side 1 is full and side 0 is empty.
  FillUp(*side1);
  Send(MSG_BOAT_SUNK, 2);  // player 2 plays side 0
  // One sinking does both: side 0 gains one creature and side 1 loses its slot-0 jellyfish, which
  // is still an entity but is leaving.
  EXPECT_EQ(side0->CountCreatures(), 1);
  EXPECT_EQ(side1->CountCreatures(), 13);
  FishEntity* jellyfish = static_cast<FishEntity*>(world.EntitiesOf(SealifeTask::kJellyfish)[0]);
  EXPECT_TRUE(jellyfish->IsLeaving());
  EXPECT_EQ(Types(*side1)[0], 0) << "its slot is free at once";

  // Then the third fish, then the first second fish, whose slot stays
  // until it has gone.
  Send(MSG_BOAT_SUNK, 0);
  // The second sinking takes the third fish from slot 1.
  EXPECT_EQ(Types(*side1)[1], 0);
  Send(MSG_BOAT_SUNK, 0);
  // The third sinking picks the first second fish in slot 2. Unlike the first two, it keeps its
  // slot while it leaves.
  FishEntity* second = side1->GetCreature(2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsLeaving());
  Send(MSG_BOAT_SUNK, 0);
  EXPECT_EQ(side1->GetCreature(2), second) << "sent away again, still the first";
  // No frame is stepped, so the slot is expected to be cleared as soon as the fish is marked dead.
  second->SetAlive(false);  // it swam off: MSG_FISH_GONE
  EXPECT_EQ(side1->GetCreature(2), nullptr);
  Send(MSG_BOAT_SUNK, 0);
  // With slot 2 free, the next sinking sends slot 3 away.
  EXPECT_TRUE(side1->GetCreature(3)->IsLeaving()) << "the first 1136 still there";
  // Five sinkings (one from player 2, four for player 0) have each spawned one creature on side 0.
  EXPECT_EQ(side0->CountCreatures(), 5);
}

TEST_F(SealifeTaskTest, DamageAboveTheThresholdMovesCreatures) {
  MakeTasks();
  // Side 0 is full and side 1 is empty. The threshold is not set in this test.
  FillUp(*side0);
  struct Case {
    int amount;
    int side0After, side1After;
  };
  // Damage to player 1 (side 1): side 1 spawns, side 0 sends one away.
  const Case cases[] = {{20, 14, 0}, {21, 13, 1}, {500, 12, 2}};
  for (const Case& c : cases) {
    int32_t damage[2] = {c.amount, 0};
    Send(MSG_BOAT_DAMAGED, 1, damage);
    EXPECT_EQ(side0->CountCreatures(), c.side0After) << c.amount;
    EXPECT_EQ(side1->CountCreatures(), c.side1After) << c.amount;
  }
  // Damage with no data moves nothing; side 1 keeps 2.
  Send(MSG_BOAT_DAMAGED, 1, nullptr);
  EXPECT_EQ(side1->CountCreatures(), 2);
}

TEST_F(SealifeTaskTest, MessagesAboutAHalfReachTheCreaturesInIt) {
  MakeTasks();
  // A crate or star of player 0 brings a creature into its half, the right
  // one of side 1's task.
  Send(MSG_CRATE_COLLECTED, 0);
  Send(MSG_STAR_COLLECTED, 2);
  EXPECT_EQ(side0->CountCreatures(), 0);
  // Both messages add to side 1's task and none to side 0's.
  EXPECT_EQ(side1->CountCreatures(), 2);
  // Query param 0 reports side 1's task. Params 1 and 3 report side 0's task, which is 0 before
  // filling and 14 after.
  EXPECT_EQ(AskCount(0), 2) << "player 0's half";
  EXPECT_EQ(AskCount(1), 0);
  FillUp(*side0);
  EXPECT_EQ(AskCount(3), 14);

  // Piranhas against side 1 turn the creatures of its half, side 0's task's.
  Send(MSG_PIRANHAS_ON, 1);
  // All 14 of side 0's creatures turn, each aimed at 1; side 1's creatures stay as they are.
  for (int slot = 0; slot < SealifeTask::kSlotCount; ++slot) {
    EXPECT_TRUE(side0->GetCreature(slot)->IsPiranha()) << slot;
    EXPECT_EQ(side0->GetCreature(slot)->GetPiranhaTarget(), 1);
  }
  EXPECT_FALSE(side1->GetCreature(6)->IsPiranha());
  // The flag is preset to 9 so that both answers show they were written.
  uint8_t flag = 9;
  Send(MSG_GET_PIRANHA_FLAG, 1, &flag);
  EXPECT_EQ(flag, 1);
  Send(MSG_GET_PIRANHA_FLAG, 0, &flag);
  EXPECT_EQ(flag, 0);
  // Param 3 clears what the ON message with param 1 set.
  Send(MSG_PIRANHAS_OFF, 3);
  EXPECT_FALSE(side0->GetCreature(5)->IsPiranha());
  EXPECT_FALSE(side0->GetPiranhaFlag(1));
  // The end of a round ends them too (and the root kills the creatures).
  Send(MSG_PIRANHAS_ON, 1);
  // The end of a round clears the flag and empties side 0's slots at once. The frame below lets
  // the root remove the killed creatures before both sides are filled again.
  Send(MSG_END_OF_ROUND, 1);
  EXPECT_FALSE(side0->GetPiranhaFlag(1));
  EXPECT_EQ(side0->CountCreatures(), 0);
  world.Step(20);
  FillUp(*side0);
  FillUp(*side1);

  // Fish food draws every creature of both halves.
  ZVector3 food(-50.0f, -200.0f, 0.0f);
  // One message with a position attracts the creatures of both tasks; the matching end message
  // releases all of them.
  Send(MSG_FISH_ATTRACT, 0, &food);
  EXPECT_TRUE(side0->GetCreature(13)->IsAttracted());
  EXPECT_TRUE(side1->GetCreature(6)->IsAttracted());
  Send(MSG_FISH_ATTRACT_END, 0);
  EXPECT_FALSE(side0->GetCreature(0)->IsAttracted());
  EXPECT_FALSE(side1->GetCreature(7)->IsAttracted());
}

TEST_F(SealifeTaskTest, CreaturesThatGoFreeTheirSlotsAndTheTaskGoesAtTheEnd) {
  MakeTasks();
  FillUp(*side0);
  // The count drops to 13 as soon as the creature is marked dead, before any frame.
  side0->GetCreature(8)->SetAlive(false);
  EXPECT_EQ(side0->CountCreatures(), 13);
  world.Step(20);
  // After a frame, slot 8 is the only free slot, so this spawn must go there.
  EXPECT_TRUE(side0->SpawnOne());
  EXPECT_NE(side0->GetCreature(8), nullptr) << "the freed slot is filled again";
  // A purge deletes them without a death: the slots are free all the same.
  Send(MSG_DELETE_ALL_ENTITIES, 0);
  // The purge frees all 14 slots even though no creature died.
  EXPECT_EQ(side0->CountCreatures(), 0);
  EXPECT_EQ(AskCount(1), 0);

  // The log is captured before the go-away message so the task's farewell line is caught. The task
  // is gone only after a frame, not at once.
  ZuvLogCapture log;
  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  world.Step(20);
  EXPECT_EQ(FindTask<SealifeTask>(world.root(), SealifeTask::kTypeId), nullptr);
  EXPECT_NE(log.Text().find("SeaLife Task posting to go away \n"), std::string::npos);
}

TEST_F(SealifeTaskTest, AnEntityOfAnotherClassUnderACreaturesTypeIsNoCreature) {
  MakeTasks();
  // While this guard lives, a small fish is built as a StubEntity. The task kills it at once,
  // leaves slot 6 empty, and in the same SpawnOne call fills slot 2 with the next kind.
  ScopedEntityCreator stranger(SealifeTask::kSmallFish, &StubEntity::Make);
  EXPECT_TRUE(side0->SpawnOne());
  const std::vector<BaseEntity*> made = world.EntitiesOf(SealifeTask::kSmallFish);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0]->IsAlive()) << "killed at once";
  EXPECT_EQ(side0->GetCreature(6), nullptr);
  EXPECT_EQ(Types(*side0)[2], SealifeTask::kSecondFish) << "the next kind takes its place";
  // This frame runs inside the guard's scope, so the killed stub is handled before the creator is
  // restored.
  world.Step(20);
}

// --- The sea monster ---

constexpr float kBoatX = 100.0f;
// Only player 1 answers the position and can-grab queries. The expected monster position keeps
// this x.
constexpr float kBoatY = -140.0f;

class SeaMonsterTaskTest : public GameWorldTest {
 protected:
  void SetUp() override {
    // The grab loop's sound is made very long so it never ends during a test.
    world.AddWater(WaterEntity::kLayoutFull, 100.0f);
    world.graphics.AddClip(SeaMonsterEntity::kModel, "Monster_Move", 1.0f);
    world.audio.SetSoundLength("MonsterGrabLoop", 1000000);
    world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(kBoatX, kBoatY, 0));
    world.answers.Answer(MSG_CAN_GRAB_BOAT, 1, uint8_t{1});
    // One task per test, found once and kept in task.
    world.root().SendMessage(MSG_CREATE_TASK, SeaMonsterTask::kTypeId, nullptr);
    task = FindTask<SeaMonsterTask>(world.root(), SeaMonsterTask::kTypeId);
    ASSERT_NE(task, nullptr);
  }
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  bool AskActive() {
    // Preset to false, so an unanswered query reads as not active.
    bool active = false;
    Send(MSG_IS_SEA_MONSTER_ACTIVE, 0, &active);
    return active;
  }
  // 20 ms frames until the monster is in the state.
  void RunUntilState(int state) {
    // Runs at most 3000 frames of 20 ms and stops early if the monster is gone. The two ASSERTs
    // after the loop tell a vanished monster apart from one in the wrong state.
    for (int frame = 0; frame < 3000 && task->GetMonster(); ++frame) {
      if (task->GetMonster()->GetState() == state) return;
      world.Step(20);
    }
    ASSERT_NE(task->GetMonster(), nullptr);
    ASSERT_EQ(task->GetMonster()->GetState(), state);
  }

  SeaMonsterTask* task = nullptr;
};

TEST_F(SeaMonsterTaskTest, ItDisablesTheBashControlsAndStartsOneMonsterAgainstTheVictim) {
  // The bindings are disabled on the first frame: groups 4, 5, 6 and 7, in that order.
  world.Step(20);
  std::vector<int> groups;
  for (const RecordedMessage& m : world.messages.Of(MSG_INPUT_DISABLE_BINDINGS)) {
    groups.push_back(m.param);
  }
  EXPECT_EQ(groups, (std::vector<int>{4, 5, 6, 7}));
  EXPECT_FALSE(AskActive());
  // With no monster out, the victim is -1.
  EXPECT_EQ(task->GetVictim(), -1);

  Send(MSG_START_SEA_MONSTER, 1);
  SeaMonsterEntity* monster = task->GetMonster();
  ASSERT_NE(monster, nullptr);
  EXPECT_TRUE(monster->IsStarted());
  EXPECT_EQ(monster->GetSide(), 1);
  EXPECT_EQ(task->GetVictim(), 1);
  EXPECT_TRUE(AskActive());
  // Preset to 9s so the answer can be seen to overwrite it.
  ZVector3 position(9, 9, 9);
  Send(MSG_GET_SEA_MONSTER_POSITION, 0, &position);
  EXPECT_EQ(position, ZVector3(kBoatX, -490, 0));

  // A second call while it is out changes nothing.
  Send(MSG_START_SEA_MONSTER, 0);
  // A second start with another param keeps one monster, its victim 1 and the same pointer.
  EXPECT_EQ(world.CountOf(SeaMonsterEntity::kTypeId), 1u);
  EXPECT_EQ(task->GetVictim(), 1);
  EXPECT_EQ(task->GetMonster(), monster);
}

TEST_F(SeaMonsterTaskTest, OnlyTheVictimsFireReachesTheHoldingMonster) {
  Send(MSG_START_SEA_MONSTER, 1);
  RunUntilState(SeaMonsterEntity::kHold);
  // Fifteen more frames (300 ms) in hold, so that its speed is already negative.
  world.Run(15, 20);
  SeaMonsterEntity* monster = task->GetMonster();
  ASSERT_EQ(monster->GetState(), SeaMonsterEntity::kHold);
  ASSERT_LT(monster->GetSpeed(), -0.03f) << "sinking with the boat";
  const float speed = monster->GetSpeed();
  const int frame = monster->GetBashIcon()->GetFrame();
  // Fire from players 0, 2 and 3 must leave both the speed and the bash icon's frame unchanged.
  for (int other : {0, 2, 3}) {
    Send(MSG_INPUT_FIRE_PRESSED, other);
    Send(MSG_INPUT_FIRE_RELEASED, other);
  }
  EXPECT_EQ(monster->GetSpeed(), speed);
  EXPECT_EQ(monster->GetBashIcon()->GetFrame(), frame);
  Send(MSG_INPUT_FIRE_PRESSED, 1);
  // Each press by the victim adds 0.012 to the speed.
  EXPECT_FLOAT_EQ(monster->GetSpeed(), speed + 0.012f);
  EXPECT_NE(monster->GetBashIcon()->GetFrame(), frame);
  Send(MSG_INPUT_FIRE_RELEASED, 1);
  EXPECT_EQ(monster->GetBashIcon()->GetFrame(), frame) << "a release bashes too";
}

TEST_F(SeaMonsterTaskTest, TheVictimsRoundEndSinkingOrWinSendsItAwayAndItsGoingIsForgotten) {
  // The same task serves all three messages in turn, so each round needs the previous monster
  // fully gone.
  for (int id : {MSG_RESET_ROUND_STATE, MSG_BOAT_SUNK, MSG_GME_WIN_CONDITION}) {
    SCOPED_TRACE(id);
    Send(MSG_START_SEA_MONSTER, 1);
    SeaMonsterEntity* monster = task->GetMonster();
    ASSERT_NE(monster, nullptr);
    // Param 0 is not the victim, so it must not send the monster away.
    Send(id, 0);
    EXPECT_NE(monster->GetState(), SeaMonsterEntity::kLeaving) << "not the victim";
    Send(id, 1);
    EXPECT_EQ(monster->GetState(), SeaMonsterEntity::kLeaving);
    // The log is cleared so the count below covers only this monster's notice.
    world.messages.Clear();
    // Up to 500 frames (10 s) for it to sink away.
    for (int frame = 0; frame < 500 && task->GetMonster(); ++frame) world.Step(20);
    EXPECT_EQ(task->GetMonster(), nullptr) << "it sank away";
    // The gone notice is counted one frame after the monster disappears from the task.
    world.Step(20);
    EXPECT_EQ(world.messages.Count(MSG_SEA_MONSTER_GONE), 1);
    EXPECT_FALSE(AskActive());
    ZVector3 position(9, 9, 9);
    Send(MSG_GET_SEA_MONSTER_POSITION, 0, &position);
    // With no monster, the position query leaves the vector untouched.
    EXPECT_EQ(position, ZVector3(9, 9, 9));
  }
}

TEST_F(SeaMonsterTaskTest, AMonsterPurgedIsGoneAndItsLateNoticeSparesTheNextOne) {
  Send(MSG_START_SEA_MONSTER, 1);
  // No frame runs between the purge and the query, so the task must drop the monster at once.
  Send(MSG_DELETE_ALL_ENTITIES, 0);
  EXPECT_FALSE(AskActive());
  // The new monster starts before the purged one's notice is delivered; that late notice must not
  // clear next.
  Send(MSG_START_SEA_MONSTER, 1);
  SeaMonsterEntity* next = task->GetMonster();
  ASSERT_NE(next, nullptr);
  world.Step(20);  // the purged monster's MSG_SEA_MONSTER_GONE arrives
  EXPECT_EQ(world.messages.Count(MSG_SEA_MONSTER_GONE), 1);
  EXPECT_EQ(task->GetMonster(), next);

  // Log captured before the go-away message so the farewell line is caught after one frame.
  ZuvLogCapture log;
  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  world.Step(20);
  EXPECT_EQ(FindTask<SeaMonsterTask>(world.root(), SeaMonsterTask::kTypeId), nullptr);
  EXPECT_NE(log.Text().find("SeaMonster Task posting to go away \n"), std::string::npos);
}

}  // namespace
