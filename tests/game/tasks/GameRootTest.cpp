// The game root: the world update, reaping, the side freeze, the entity
// factory and the end-of-round and end-of-game purges.
#include <algorithm>
#include <set>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "tasks/TimerTask.h"

namespace {

class WorldUpdateTest : public GameTest {};

// Every type id of the entity factory's table.
std::vector<int> AllEntityTypes() {
  size_t count = 0;
  // GetTypes hands back the factory's own row array and writes its length through the count
  // pointer.
  const EntityTypeInfo* rows = EntityRegistry::GetTypes(&count);
  std::vector<int> types;
  for (size_t i = 0; i < count; ++i) types.push_back(rows[i].typeId);
  return types;
}

// Puts StubEntity::Make in place as the creator of every type in the factory table while the
// object lives, so a test can spawn any type id.
class StubEverything {
 public:
  StubEverything() {
    for (int typeId : AllEntityTypes()) {
      m_creators.push_back(std::make_unique<ScopedEntityCreator>(typeId, &StubEntity::Make));
    }
  }

 private:
  std::vector<std::unique_ptr<ScopedEntityCreator>> m_creators;
};

TEST_F(WorldUpdateTest, AnEntityKilledDuringTheLoopIsUpdatedThatFrameAndThenReaped) {
  UseStubEntities({1104});
  StubEntity* killer = Spawn(1104, "killer");
  StubEntity* victim = Spawn(1104, "victim");
  // The killer is listed first, so in the same loop it kills the victim before the victim's update
  // runs.
  killer->onUpdate = [&](int) { EXPECT_TRUE(root->KillEntity(victim)); };
  // A victim killed earlier in the frame still gets its update, and sees itself already dead.
  victim->onUpdate = [&](int) { EXPECT_FALSE(victim->IsAlive()); };
  journal.clear();
  root->UpdateWorld(40);
  // The deletion comes after all updates, at the frame's reaping.
  EXPECT_EQ(journal, (Journal{"killer update", "victim update", "victim deleted"}));
  EXPECT_EQ(root->GetEntities(), std::vector<BaseEntity*>{killer});
  EXPECT_FALSE(root->KillEntity(victim));
  // Once reaped the victim is no longer listed, so a second kill reports false, as does a kill of
  // null.
  EXPECT_FALSE(root->KillEntity(nullptr));
}

TEST_F(WorldUpdateTest, AdjacentDeadEntitiesAreReapedInOnePassAndAnnouncedWhileListed) {
  UseStubEntities({1104});
  RecordingTask* task = AddTask("t");
  StubEntity* a = Spawn(1104, "a");
  // Only b is made with removal announced, so the reaping must announce exactly one of the two
  // dead neighbours.
  StubEntity::c_next.announceRemoval = true;
  StubEntity* b = Spawn(1104, "b");
  StubEntity::c_next.announceRemoval = false;
  StubEntity* c = Spawn(1104, "c");
  StubEntity* d = Spawn(1104, "d");
  task->onMessage = [&](Message* m) {
    if (m->id != MSG_ENTITY_REMOVED) return;
    // Still listed and still whole when tasks hear of it.
    auto* entity = static_cast<BaseEntity*>(m->data);
    const auto& list = root->GetEntities();
    EXPECT_NE(std::find(list.begin(), list.end(), entity), list.end());
    // The removal message carries the entity's type id as its param.
    EXPECT_EQ(entity->GetTypeId(), m->param);
    GameRoot::EntityIterator it;
    EXPECT_TRUE(root->FindFirstEntity(it, 1104));
  };
  b->SetAlive(false);
  c->SetAlive(false);
  journal.clear();
  root->UpdateWorld(40);
  // Root and task each hear 4002 only once, for b; c, dead beside it, is reaped in the same pass
  // without an announcement.
  EXPECT_EQ(LinesStartingWith(journal, "root 4002"), Journal{"root 4002 1104"});
  EXPECT_EQ(LinesStartingWith(journal, "t 4002"), Journal{"t 4002 1104"});
  EXPECT_EQ(root->GetEntities(), (std::vector<BaseEntity*>{a, d}));
  // The order of b's and c's deletions is left open; only that both happen is checked.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "b deleted") +
                std::count(journal.begin(), journal.end(), "c deleted"),
            2);
}

TEST_F(WorldUpdateTest, SetAliveAgainBeforeReapingKeepsTheEntity) {
  UseStubEntities({1104});
  StubEntity* entity = Spawn(1104);
  // SetAlive answers the previous flag bits: kFlagAlive when a live entity is killed, 0 when a
  // dead one is revived.
  EXPECT_EQ(entity->SetAlive(false), BaseEntity::kFlagAlive);
  EXPECT_EQ(entity->SetAlive(true), 0);
  // Reaping looks at the flag at the end of the frame, so an entity revived before that survives.
  root->UpdateWorld(40);
  EXPECT_EQ(root->GetEntities().size(), 1u);
}

TEST_F(WorldUpdateTest, APausedWorldDeliversPostsAndRunsTheOscillatorAndPausedUpdatesOnly) {
  UseStubEntities({1104});
  AddTask("t");
  StubEntity* entity = Spawn(1104, "e");
  entity->SetFrozen(true);
  SetPaused(true);
  root->PostMessage(90201, 0, nullptr);
  journal.clear();
  root->UpdateWorld(250);
  // The posted message reaches root then task even while paused; only paused updates run, and a
  // frozen entity still gets its paused update.
  EXPECT_EQ(journal, (Journal{"root 90201 0", "t 90201 0", "t paused", "e paused"}));
  // The 250 ms frame advances the phase by 0.25 even while paused.
  EXPECT_NEAR(root->GetOscillatorPhase(), 0.25f, 1e-6f);
  // The flag is read once at the start: a change made during the frame
  // shows in the next.
  journal.clear();
  root->PostMessage(90202, 0, nullptr);
  SetPaused(false);
  root->UpdateWorld(40);
  // Unpaused, the task gets a normal update while e, still frozen, gets none.
  EXPECT_EQ(journal, (Journal{"root 90202 0", "t 90202 0", "t update"}));
}

TEST_F(WorldUpdateTest, TheOscillatorFollowsTheFrameTime) {
  struct Case {
    int dt;
    float phase, low, high;
  } cases[] = {
      {2500, 0.5f, 0.45f, 0.5f},  // 2.5 less two whole periods
      {500, 1.0f, 0.5f, 0.4f},    // exactly 1.0 stays
      {250, 0.25f, 0.4646447f, 0.4707107f},
  };
  for (const Case& c : cases) {
    // The root is not reset between cases, so the phase carries over: 2.5 is wrapped to 0.5, then
    // 0.5 + 0.5 = 1.0 stays 1.0, then 1.0 + 0.25 wraps to 0.25.
    root->UpdateWorld(c.dt);
    EXPECT_NEAR(root->GetOscillatorPhase(), c.phase, 1e-4f) << c.dt;
    EXPECT_NEAR(g_OscillatorLow, c.low, 1e-4f) << c.dt;
    EXPECT_NEAR(g_OscillatorHigh, c.high, 1e-4f) << c.dt;
  }
}

TEST_F(WorldUpdateTest, TheSideFreezeTakesTheTypesWithASideAndSkipsFrozenUpdates) {
  // These types get the stub's side reader; 1104, registered without one, has no side and is never
  // frozen by side.
  UseStubEntities({1205, 1200, 1110, 1215, 1109, 1006}, &StubEntity::Side);
  UseStubEntities({1104});  // no side reader
  StubEntity* character = Spawn(1205, "character");
  character->SetSide(3);  // player 3 plays the right half
  StubEntity* firstCharacter = Spawn(1200, "c1200");
  firstCharacter->SetSide(1);
  StubEntity* firstBoat = Spawn(1110, "b1110");
  firstBoat->SetSide(1);
  StubEntity* leftBoat = Spawn(1215, "leftBoat");
  leftBoat->SetSide(0);
  StubEntity* monster = Spawn(1109, "monster");
  monster->SetSide(1);
  StubEntity* bubble = Spawn(1104, "bubble");

  // Which types a side freeze reaches depends on the type id as well as the side: the 1109 monster
  // at side 1 freezes, while 1200 and 1110, also at side 1, stay unfrozen.
  root->SendMessage(MSG_FREEZE_SIDE, 1, nullptr);
  EXPECT_TRUE(character->IsFrozen());
  EXPECT_TRUE(monster->IsFrozen());
  EXPECT_FALSE(firstCharacter->IsFrozen());
  EXPECT_FALSE(firstBoat->IsFrozen());
  EXPECT_FALSE(leftBoat->IsFrozen());
  EXPECT_FALSE(bubble->IsFrozen());

  journal.clear();
  root->UpdateWorld(40);
  // A frozen entity is skipped in a normal frame but still gets its update in a paused one.
  EXPECT_EQ(LinesStartingWith(journal, "character"), Journal{});
  SetPaused(true);
  root->UpdateWorld(40);
  EXPECT_EQ(LinesStartingWith(journal, "character"), Journal{"character paused"});

  root->SendMessage(MSG_FREEZE_SIDE, 2, nullptr);  // player 2's half is side 0
  EXPECT_TRUE(leftBoat->IsFrozen());
  // Unfreezing side 1 thaws only what that freeze took; the boat frozen by the freeze with param 2
  // stays frozen.
  root->SendMessage(MSG_UNFREEZE_SIDE, 1, nullptr);
  EXPECT_FALSE(character->IsFrozen());
  EXPECT_FALSE(monster->IsFrozen());
  EXPECT_TRUE(leftBoat->IsFrozen());
}

TEST_F(WorldUpdateTest, TheWatersOfEachSideComeFromTheirSideReader) {
  UseStubEntities({1006});
  StubEntity* left = Spawn(1006, "left");
  StubEntity* right = Spawn(1006, "right");
  right->SetSide(1);
  // Without a reader no water is of either side.
  EXPECT_EQ(root->GetSide0Water(), nullptr);
  EXPECT_EQ(root->GetSide1Water(), nullptr);
  ScopedSideReader reader(1006, &StubEntity::Side);
  // Left's side was never set and reads as 0.
  EXPECT_EQ(root->GetSide0Water(), left);
  EXPECT_EQ(root->GetSide1Water(), right);
}

TEST_F(WorldUpdateTest, EntitiesAreFoundByTypeInListOrder) {
  UseStubEntities({1104, 1128});
  StubEntity* first = Spawn(1104);
  Spawn(1128);
  StubEntity* second = Spawn(1104);
  GameRoot::EntityIterator it;
  ASSERT_TRUE(root->FindFirstEntity(it, 1104));
  EXPECT_EQ(it.entity, first);
  ASSERT_TRUE(root->FindNextEntity(it));
  EXPECT_EQ(it.entity, second);
  EXPECT_FALSE(root->FindNextEntity(it));
  // A failed FindNextEntity leaves the iterator on its last match.
  EXPECT_EQ(it.entity, second);
  EXPECT_FALSE(root->FindFirstEntity(it, 1300));
}

// What the type queries must answer: every listed entity of the type with
// its list position, in list order, walked with FindFirstEntity and
// FindNextEntity.
void ExpectQueriesFollowTheList(const GameRoot& root, std::initializer_list<int> types) {
  // For each type the expected answer is taken by scanning the list itself, then compared with
  // what the iterator walk returns, index by index.
  for (int type : types) {
    std::vector<std::pair<size_t, BaseEntity*>> listed;
    const auto& list = root.GetEntities();
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->GetTypeId() == type) listed.emplace_back(i, list[i]);
    }
    std::vector<std::pair<size_t, BaseEntity*>> found;
    GameRoot::EntityIterator it;
    // The size bound stops a walk that never ends, so the comparison fails instead of hanging.
    for (bool more = root.FindFirstEntity(it, type); more && found.size() <= list.size();
         more = root.FindNextEntity(it)) {
      found.emplace_back(it.index, it.entity);
    }
    EXPECT_EQ(found, listed) << "type " << type;
  }
}

TEST_F(WorldUpdateTest, TypeQueriesStayRightAsEntitiesComeAndGoDuringAFrame) {
  UseStubEntities({1104, 1128, 1006});
  RecordingTask* task = AddTask("t");
  StubEntity* a = Spawn(1104, "a");
  StubEntity* b = Spawn(1128, "b");
  // Only c announces its removal, so exactly one announcement is expected this frame.
  StubEntity::c_next.announceRemoval = true;
  StubEntity* c = Spawn(1104, "c");
  StubEntity::c_next.announceRemoval = false;
  StubEntity* d = Spawn(1104, "d");
  Spawn(1006, "e");
  // While a dying entity is announced it is still listed and still found.
  int announced = 0;
  task->onMessage = [&](Message* m) {
    if (m->id != MSG_ENTITY_REMOVED) return;
    ++announced;
    ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
    GameRoot::EntityIterator it;
    ASSERT_TRUE(root->FindFirstEntity(it, 1104));
    ASSERT_TRUE(root->FindNextEntity(it));
    // While c is announced the 1104 entities are a, c and d, so the second match is c itself, the
    // entity being removed.
    EXPECT_EQ(it.entity, m->data);
  };
  // In the loop: a creates two entities and kills c and b; d, updated
  // after, sees the new entities found and the killed still listed.
  StubEntity* made = nullptr;
  a->onUpdate = [&](int) {
    // Spawns only in the first frame, so the later updates at the end of the test do not add more.
    if (made) return;  // the first frame only
    Spawn(1128, "f");
    made = Spawn(1104, "g");
    c->SetAlive(false);
    b->SetAlive(false);
  };
  // d is listed after a, so its update sees the entities a spawned and b and c killed but not yet
  // reaped.
  d->onUpdate = [&](int) { ExpectQueriesFollowTheList(*root, {1104, 1128, 1006}); };
  root->UpdateWorld(40);
  EXPECT_EQ(announced, 1);
  ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
  GameRoot::EntityIterator it;
  ASSERT_TRUE(root->FindFirstEntity(it, 1104));
  EXPECT_EQ(it.entity, a);
  ASSERT_TRUE(root->FindNextEntity(it));
  EXPECT_EQ(it.entity, d);
  ASSERT_TRUE(root->FindNextEntity(it));
  // After reaping, the 1104 entities are a, d and then g, spawned during the frame and listed at
  // the end.
  EXPECT_EQ(it.entity, made);

  // A listed entity that changes its type id is found under its new one.
  a->SetTypeId(1128);
  ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
  ASSERT_TRUE(root->FindFirstEntity(it, 1104));
  // a now counts as 1128, so the first 1104 found is d.
  EXPECT_EQ(it.entity, d);

  // Killing by type, then purges and deleting all, leave nothing found.
  root->SendMessage(MSG_KILL_ENTITIES_OF_TYPE, 1104, nullptr);
  // Killing by type only marks; the update reaps the marked entities.
  root->UpdateWorld(40);
  ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
  EXPECT_FALSE(root->FindFirstEntity(it, 1104));
  root->EndOfGameCleanup();
  ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
  // Of the three types here only the water, 1006, is one the end-of-game purge keeps.
  EXPECT_EQ(root->GetEntities().size(), 1u);  // the water lives on
  root->SendMessage(MSG_DELETE_ALL_ENTITIES, 0, nullptr);
  ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
  EXPECT_FALSE(root->FindFirstEntity(it, 1006));
  Spawn(1006, "again");
  // The queries stay right after the list has been emptied and refilled.
  ExpectQueriesFollowTheList(*root, {1104, 1128, 1006});
}

TEST_F(WorldUpdateTest, TheFactoryGivesArgumentsTypeIdsAndAnnouncesBeforeListing) {
  UseStubEntities({1213, 1135, 1204, 1513, 1514, 1104});
  struct Case {
    int typeId, argument;
  } cases[] = {{1213, 4000005}, {1135, 1135}, {1204, 4500007}, {1513, 1}, {1514, 0}, {1104, 0}};
  for (const Case& c : cases) {
    StubEntity* entity = Spawn(c.typeId);
    ASSERT_NE(entity, nullptr) << c.typeId;
    // The factory passes each type its own argument: a fixed number for some types, the type id
    // itself for 1135, 0 for the rest.
    EXPECT_EQ(entity->argument, c.argument) << c.typeId;
    EXPECT_EQ(entity->GetTypeId(), c.typeId);
    EXPECT_EQ(entity->GetTypeWord(), static_cast<uint32_t>(c.typeId));
  }
  RecordingTask* task = AddTask("t");
  task->onMessage = [&](Message* m) {
    if (m->id != MSG_ENTITY_CREATED) return;
    const auto& list = root->GetEntities();
    // The creation message goes out before the new entity is listed.
    EXPECT_EQ(std::find(list.begin(), list.end(), m->data), list.end());
  };
  StubEntity::c_next.announceCreation = true;
  journal.clear();
  StubEntity* announced = Spawn(1104);
  EXPECT_EQ(LinesStartingWith(journal, "t 4001"), Journal{"t 4001 1104"});
  // The new entity is appended at the end of the list after the announcement.
  EXPECT_EQ(root->GetEntities().back(), announced);
}

// Adds 1000000 to the factory's argument so entities made by this creator can be told apart; for
// 1104, whose argument is 0, that gives 1000000.
BaseEntity* MakeMarkedStub(int argument) { return new StubEntity(argument + 1000000); }

TEST_F(WorldUpdateTest, ASecondEntityCreatorReplacesTheFirstAndRestoringBringsItBack) {
  UseStubEntities({1104});
  // Register returns the creator it replaces, so a caller can put the previous one back.
  EXPECT_EQ(EntityRegistry::Register(1104, &MakeMarkedStub), &StubEntity::Make);
  EXPECT_EQ(Spawn(1104)->argument, 1000000);
  EXPECT_EQ(EntityRegistry::Register(1104, &StubEntity::Make), &MakeMarkedStub);
  EXPECT_EQ(Spawn(1104)->argument, 0);
  // Ids outside the table take no creator; side readers take any type id.
  EXPECT_EQ(EntityRegistry::Register(1210, &StubEntity::Make), nullptr);
  EXPECT_EQ(EntityRegistry::GetCreator(1210), nullptr);
  ScopedSideReader boats(1210, &StubEntity::Side);
  EXPECT_EQ(EntityRegistry::GetSideReader(1210), &StubEntity::Side);
  EXPECT_EQ(EntityRegistry::RegisterSideReader(0x4000, &StubEntity::Side), nullptr);
}

TEST_F(WorldUpdateTest, TypesWithoutAClassMakeNothingAndAreLoggedOncePerId) {
  BaseEntity* entity = nullptr;
  // Clears the creator of 1669 for this test, giving a type in the table with no class.
  ScopedEntityCreator noClass(1669, nullptr);
  ZuvLogCapture log;
  for (int typeId : {1669, 1669, 1210, 1657, 1663, 1126, 20000}) {
    root->SendMessage(MSG_CREATE_ENTITY, typeId, &entity);
    EXPECT_EQ(entity, nullptr) << typeId;
  }
  // 1669 is sent twice but logged once; the other ids here make nothing and log nothing.
  EXPECT_EQ(log.Lines(), Journal{"*** Entity type 1669 has no class yet"});
  EXPECT_TRUE(root->GetEntities().empty());
}

TEST_F(WorldUpdateTest, ColouredWeaponIdsGetTheirColourAndCrateFlagThroughTheWeaponHooks) {
  UseStubEntities({1302, 1625, 1626, 1627, 1628, 1629, 1632, 1636, 1643, 1646, 1650});
  {
    // Without the weapon base's hooks the weapons are made uncoloured.
    ScopedWeaponColourHook noColour(nullptr);
    ScopedCrateWeaponHook noFlag(nullptr);
    // With both hooks cleared the factory cannot colour the weapon, so its colour stays -1.
    EXPECT_EQ(Spawn(1629)->colour, -1);
  }
  ScopedWeaponColourHook colourHook(&StubEntity::SetColour);
  ScopedCrateWeaponHook crateHook(&StubEntity::SetCrateWeapon);
  struct Case {
    int typeId, colour;
    bool crate;
  } cases[] = {{1629, 1, true},  {1625, 2, true},  {1626, 3, true},  {1627, 4, true},
               {1628, 5, true},  {1632, 2, false}, {1636, 1, false}, {1643, 1, false},
               {1646, 0, false}, {1650, 0, false}, {1302, -1, false}};
  for (const Case& c : cases) {
    StubEntity* weapon = Spawn(c.typeId);
    EXPECT_EQ(weapon->colour, c.colour) << c.typeId;
    EXPECT_EQ(weapon->crateWeapon, c.crate) << c.typeId;
  }
}

TEST_F(WorldUpdateTest, ClearProjectilesDetonatesTheMissilesThroughTheMissileHook) {
  UseStubEntities({1316, 1320, 1321, 1104});
  Spawn(1316, "bazooka");
  Spawn(1321, "powerbar");
  Spawn(1320, "dynamite");
  {
    ScopedDetonateHook none(nullptr);
    root->SendMessage(MSG_GME_CLEAR_PROJECTILES, 0, nullptr);
    // Without a detonate hook clearing projectiles detonates nothing.
    EXPECT_TRUE(LinesStartingWith(journal, "bazooka detonate").empty());
  }
  ScopedDetonateHook hook(&StubEntity::Detonate);
  root->SendMessage(MSG_GME_CLEAR_PROJECTILES, 0, nullptr);
  Journal detonated;
  for (const std::string& line : journal) {
    if (line.find("detonate") != std::string::npos) detonated.push_back(line);
  }
  // The powerbar is not detonated; only the bazooka and the dynamite are.
  EXPECT_EQ(detonated, (Journal{"bazooka detonate", "dynamite detonate"}));
  root->UpdateWorld(40);
  // After the frame's reaping only one of the three entities is still listed.
  EXPECT_EQ(root->GetEntities().size(), 1u);
}

TEST_F(WorldUpdateTest, KillingByTypeAndParachutesBySide) {
  UseStubEntities({1660}, &StubEntity::Side);
  UseStubEntities({1104});
  StubEntity* parachute0 = Spawn(1660);
  StubEntity* parachute2 = Spawn(1660);
  parachute2->SetSide(2);
  StubEntity* bubble = Spawn(1104);
  // Only the parachute whose side is 2 is killed; parachute0's side was never set.
  root->SendMessage(MSG_KILL_PARACHUTES_OF_SIDE, 2, nullptr);
  EXPECT_TRUE(parachute0->IsAlive());
  EXPECT_FALSE(parachute2->IsAlive());
  root->SendMessage(MSG_KILL_ENTITIES_OF_TYPE, 1104, nullptr);
  EXPECT_FALSE(bubble->IsAlive());
  EXPECT_TRUE(parachute0->IsAlive());
  root->UpdateWorld(40);
  // Both kills only mark; the frame's update removes the marked entities.
  EXPECT_EQ(root->GetEntities(), std::vector<BaseEntity*>{parachute0});
}

TEST_F(WorldUpdateTest, TheEndOfARoundKillsExactlyTheListedTypesAtTheEndOfTheFrame) {
  StubEverything stubs;
  RecordingTask* task = AddTask("t");
  StubEntity::c_next.announceRemoval = true;
  // Every type in the table is spawned once, each announcing its removal, so each reaped entity
  // shows up as one 4002 line.
  for (int typeId : AllEntityTypes()) Spawn(typeId, std::to_string(typeId));
  const std::set<int> dying = {1102, 1103, 1106, 1109, 1113, 1114, 1135, 1136,
                               1140, 1142, 1143, 1144, 1146, 1148, 1149, 1150,
                               1151, 1153, 1605, 1620, 1655, 1660, 1662};
  // A task sends the end of the round during its update: the dead stay
  // listed (and updated) until the frame's reaping.
  task->onUpdate = [&](int) {
    ZuvLogCapture log;
    // The end of the round is sent during the task's update; it marks exactly the dying types dead
    // at once without removing them.
    task->SendMessage(MSG_END_OF_ROUND, 0, nullptr);
    EXPECT_EQ(log.Lines(), Journal{"Do end of Round cleanup in Havoc"});
    std::set<int> dead;
    for (BaseEntity* entity : root->GetEntities()) {
      if (!entity->IsAlive()) dead.insert(entity->GetTypeId());
    }
    EXPECT_EQ(dead, dying);
  };
  journal.clear();
  root->UpdateWorld(40);
  // A type killed mid-frame is still updated once in that frame.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "1102 update"), 1);
  // The reaping then announces each dying entity once, and every other type stays listed.
  EXPECT_EQ(LinesStartingWith(journal, "t 4002").size(), dying.size());
  EXPECT_EQ(root->GetEntities().size(), AllEntityTypes().size() - dying.size());
  for (BaseEntity* entity : root->GetEntities()) EXPECT_EQ(dying.count(entity->GetTypeId()), 0u);
}

// A task that keeps entities of kinds that do not announce their removal,
// touches them on every message it gets, and drops them when the game's
// tasks are told to go (2302), as every holder of entities must.
class HoldingTask : public RecordingTask {
 public:
  HoldingTask(Journal* journal, std::vector<StubEntity*> held)
      : RecordingTask("holder", journal), m_held(std::move(held)) {}
  void HandleMessage(Message* message) override {
    RecordingTask::HandleMessage(message);
    // The touches come before the go-away check, so every held entity must still exist when 2302
    // is delivered.
    for (StubEntity* entity : m_held) entity->Write("touched");
    if (message->id == MSG_GAME_TASKS_GO_AWAY) m_held.clear();
  }

 private:
  std::vector<StubEntity*> m_held;
};

TEST_F(WorldUpdateTest, TheEndOfAGameSendsItsMessagesInOrderAndPurgesAllButTheKeptTypes) {
  StubEverything stubs;
  std::vector<StubEntity*> held;
  for (int typeId : AllEntityTypes()) {
    StubEntity* entity = Spawn(typeId, std::to_string(typeId));
    // 1116, 1201 and 1316 are not among the kept types, so the purge deletes all three entities
    // the holder keeps.
    if (typeId == 1116 || typeId == 1201 || typeId == 1316) held.push_back(entity);
  }
  auto* holder = new HoldingTask(&journal, held);
  // Added as a child of the root, so the holder hears the root's sends in turn.
  root->AddChild(holder);
  const std::set<int> kept = {1006, 1124, 1125, 1133, 1155, 1500, 1501, 1504, 1505,
                              1506, 1507, 1508, 1513, 1514, 1517, 1528, 1530, 1669};
  journal.clear();
  ZuvLogCapture log;
  root->SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  EXPECT_EQ(log.Lines(),
            (Journal{"Do end of game cleanup called ", "Do end of Game cleanup in Havoc"}));
  // The holder hears four 21003 sends with params 0 to 3, then 2302, 2301, 26030, and 21013 last,
  // while the root records 21013 first.
  EXPECT_EQ(LinesStartingWith(journal, "holder 2"),
            (Journal{"holder 21003 0", "holder 21003 1", "holder 21003 2", "holder 21003 3",
                     "holder 2302 0", "holder 2301 0", "holder 26030 0", "holder 21013 0"}));
  EXPECT_EQ(LinesStartingWith(journal, "root"),
            (Journal{"root 21013 0", "root 16001 0", "root 21003 0", "root 21003 1", "root 21003 2",
                     "root 21003 3", "root 2302 0", "root 2301 0", "root 26030 0"}));
  std::set<int> left;
  for (BaseEntity* entity : root->GetEntities()) left.insert(entity->GetTypeId());
  EXPECT_EQ(left, kept);
  // Nothing held was touched after it was deleted.
  for (int typeId : {1116, 1201, 1316}) {
    std::string name = std::to_string(typeId);
    auto deleted = std::find(journal.begin(), journal.end(), name + " deleted");
    ASSERT_NE(deleted, journal.end()) << name;
    // A touch after its deletion would mean the purge deleted held entities before the holder let
    // go of them on 2302.
    EXPECT_EQ(std::find(deleted, journal.end(), name + " touched"), journal.end()) << name;
  }
}

TEST(GameRootEndOfGame, MarksSection9ToUnloadBeforeItsFirstMessage) {
  GameTestWorld world;
  std::vector<bool> markedAtMessage;
  world.messages.onMessage = [&](const RecordedMessage&) {
    markedAtMessage.push_back(world.graphics.IsSectionAutoUnload(9));
  };
  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  ASSERT_GE(world.messages.All().size(), 2u);
  EXPECT_EQ(world.messages.All()[0].id, MSG_MUSIC_STOP);
  // Section 9 is already marked for auto-unload when the first message, the music stop, goes out,
  // and it is marked exactly once.
  EXPECT_TRUE(markedAtMessage[0]);
  EXPECT_EQ(world.graphics.CallsOf("SetSectionAutoUnload"),
            std::vector<std::string>{"SetSectionAutoUnload 9 1"});
}

TEST_F(WorldUpdateTest, DeletingAllEntitiesAnnouncesThoseThatAskAndEmptiesTheList) {
  UseStubEntities({1104});
  RecordingTask* task = AddTask("t");
  Spawn(1104, "quiet");
  StubEntity::c_next.announceRemoval = true;
  Spawn(1104, "loud");
  task->onMessage = [&](Message* m) {
    if (m->id == MSG_ENTITY_REMOVED) {
      EXPECT_EQ(static_cast<StubEntity*>(m->data)->label, "loud");
    }
  };
  journal.clear();
  root->SendMessage(MSG_DELETE_ALL_ENTITIES, 0, nullptr);
  // The root hears 4200 first; quiet is deleted without a word, loud is announced to the root and
  // the task before its deletion, and the task hears 4200 last.
  EXPECT_EQ(journal, (Journal{"root 4200 0", "quiet deleted", "root 4002 1104", "t 4002 1104",
                              "loud deleted", "t 4200 0"}));
  EXPECT_TRUE(root->GetEntities().empty());
}

TEST_F(WorldUpdateTest, TheRootsDestructorRemovesEntitiesThenTasks) {
  UseStubEntities({1104});
  AddTask("t");
  StubEntity::c_next.announceRemoval = true;
  Spawn(1104, "e");
  journal.clear();
  // Tearing down the root runs its destructor: the announced entity is removed before the task is.
  TearDown();
  // The recording part of the root is gone by then: only the task records.
  EXPECT_EQ(journal, (Journal{"t 4002 1104", "e deleted", "t deleted"}));
  // Builds a fresh fixture, so the framework's own TearDown after this test has a root to destroy.
  SetUp();
}

// The time the fake clock reports; each test step sets it before reading the game clock.
uint32_t g_fakeNow = 0;
uint32_t FakeClock() { return g_fakeNow; }

TEST_F(WorldUpdateTest, TheElapsedTimeIsTheGameClocksStepSinceTheLastCall) {
  // Without a Timer Task the elapsed time is 0 whatever the fake clock says.
  EXPECT_EQ(root->GetElapsedMs(), 0);  // no Timer Task: the clock stands
  g_fakeNow = 5000;
  TimerTask::SetClockFunction(&FakeClock);
  root->SendMessage(MSG_CREATE_TASK, TimerTask::kTypeId, nullptr);
  g_fakeNow = 5040;
  // The Timer Task was created at 5000, so the first step is 5040 - 5000 = 40.
  EXPECT_EQ(root->GetElapsedMs(), 40);
  g_fakeNow = 5100;
  // GetGameTime reports the 60 ms since 5040 without taking it, so GetElapsedMs then reports the
  // same 60 and takes it, leaving GetGameTime at 0.
  EXPECT_EQ(GetGameTime(), 60);
  EXPECT_EQ(root->GetElapsedMs(), 60);
  EXPECT_EQ(GetGameTime(), 0);
  // UpdateGameTime answers 100, which equals 5100 - 5000.
  EXPECT_EQ(UpdateGameTime(), 100);
  // Restores the default clock, so later tests do not read the fake one.
  TimerTask::SetClockFunction(nullptr);
}

}  // namespace
