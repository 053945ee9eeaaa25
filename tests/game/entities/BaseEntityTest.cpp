// The entity base: its defaults and flags, its memory from the "BaseEntity"
// arena, its handle and EntityRef, timers through the real Timer Task,
// creation, bounce and buoyancy, explode, the counter messages and the
// instance it owns.
#include <cstring>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZMemoryArena.h"
#include "ZMemoryManager.h"
#include "ZKernUnit.h"
#include "ZUnit.h"
#include "ZuvLogCapture.h"
#include "entities/BigSplashEntity.h"
#include "entities/EntityRef.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/WaterDropletEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameObjectValue.h"
#include "win/handles.h"
#include "weapons/ExplosionEntity.h"

namespace {

// A waiting parent sees only the low eight bits of an exit code, so a status of 999 reaches it as
// 999 & 0xFF = 231.
constexpr int kFatalExit = 999 & 0xFF;
// The table's test entity id, free for a class of the test's own.
constexpr int kTestType = 1100;

// Scans manager slots 0 to 255 for the arena named "BaseEntity", skipping empty slots and unnamed
// arenas before strcmp; returns null when none matches.
ZMemoryArena* EntityArena() {
  ZMemoryManager* manager = ZMemoryManager::GetInstance();
  for (uint32_t slot = 0; slot < 256; ++slot) {
    ZMemoryArena* arena = manager->GetArena(slot);
    if (arena && arena->GetName() && std::strcmp(arena->GetName(), "BaseEntity") == 0) return arena;
  }
  return nullptr;
}

// The bytes of the arena's busy blocks.
size_t BusyBytes(ZMemoryArena* arena) {
  // Walk calls back once per block; only busy blocks add their size, so the sum can be compared
  // before and after spawning.
  struct Counter : IZArenaWalkCallback {
    size_t bytes = 0;
    void OnFreeBlock(void*, size_t) override {}
    void OnBusyBlock(void*, size_t size) override { bytes += size; }
  } counter;
  arena->Walk(&counter);
  return counter.bytes;
}

// Whether a busy block of the arena starts at the address.
bool IsBusyBlock(ZMemoryArena* arena, const void* address) {
  struct Finder : IZArenaWalkCallback {
    const void* wanted;
    bool found = false;
    void OnFreeBlock(void*, size_t) override {}
    // Once set, found stays true; only a block's start address matches, not an address inside a
    // block.
    void OnBusyBlock(void* block, size_t) override { found = found || block == wanted; }
  } finder;
  finder.wanted = address;
  arena->Walk(&finder);
  return finder.found;
}

// A plain entity with the base's defaults, whose previous position a test
// can set (subclasses maintain it).
class PlainEntity : public BaseEntity {
 public:
  // The Bounce cases below use this: a bounce puts the entity back at its previous position.
  void SetPrevious(const ZVector3& p) { m_previousPosition = p; }
  void SetInstance(int32_t handle) { m_instance = handle; }
  // Creator registered for kTestType by m_plain; its int argument is ignored.
  static BaseEntity* Make(int) { return new PlainEntity(); }
};

// A world whose test type is the plain entity.
class EntityWorldTest : public GameWorldTest {
 protected:
  PlainEntity* Spawn(const ZVector3& at = ZVector3(0, 0, 0)) {
    auto* entity = world.Create<PlainEntity>(kTestType);
    entity->SetPosition(at);
    return entity;
  }
  // A full-width water whose undisturbed surface is at y.
  WaterEntity* AddWater(float surfaceY) {
    auto* water = world.Create<WaterEntity>(WaterEntity::kTypeId);
    // The water queries report a level 240 below the value given to Init (Init 100 gives -140), so
    // adding 240 puts the undisturbed surface at surfaceY.
    water->Init(WaterEntity::kLayoutFull, surfaceY + 240.0f);
    return water;
  }

  // As a fixture member it is built before each test body, so every Spawn in the fixture can
  // create kTestType.
  ScopedEntityCreator m_plain{kTestType, &PlainEntity::Make};
};

class BaseEntityTest : public GameTest {};

TEST_F(EntityWorldTest, ANewEntityIsAliveWithEverythingAtZeroAndNoInstance) {
  PlainEntity* entity = Spawn();
  // Exactly the alive flag: started, frozen and the announce flags are all clear.
  EXPECT_EQ(entity->GetFlags(), BaseEntity::kFlagAlive);
  EXPECT_FALSE(entity->IsStarted());
  EXPECT_FALSE(entity->IsFrozen());
  EXPECT_FALSE(entity->AnnounceCreation());
  EXPECT_FALSE(entity->AnnounceRemoval());
  EXPECT_STREQ(entity->GetName(), "Undefined");
  EXPECT_EQ(entity->GetInstance(), -1);
  for (const ZVector3* v : {&entity->GetPosition(), &entity->GetPreviousPosition(),
                            &entity->GetRotation(), &entity->GetVelocity(), &entity->GetScale()}) {
    EXPECT_EQ(*v, ZVector3(0, 0, 0));
  }
  const CollisionShape& shape = entity->GetCollisionShape();
  EXPECT_EQ(shape.GetKind(), kShapeUnset);
  // The unset shape's category and collision mask are the same single bit.
  EXPECT_EQ(shape.GetCategory(), 0x8000);
  EXPECT_EQ(shape.GetCollidesWith(), 0x8000);
  EXPECT_EQ(shape.GetRadius(), 0.0f);
  EXPECT_EQ(shape.GetSurface(), nullptr);

  entity->Start();
  EXPECT_EQ(entity->GetFlags(), BaseEntity::kFlagAlive | BaseEntity::kFlagStarted);
  entity->SetScale(2.5f);
  EXPECT_EQ(entity->GetScale(), ZVector3(2.5f, 2.5f, 2.5f));
}

TEST_F(EntityWorldTest, SetAliveReturnsTheFlagsAsTheyWereAndOnlyTheStateAtReapingCounts) {
  PlainEntity* entity = Spawn();
  entity->Start();
  // Each call returns the flags before it: the first still sees alive and started, the second only
  // started. The entity survives the next step because it was alive again when the step reaped.
  EXPECT_EQ(entity->SetAlive(false), BaseEntity::kFlagAlive | BaseEntity::kFlagStarted);
  EXPECT_EQ(entity->SetAlive(true), BaseEntity::kFlagStarted);
  world.Step(40);
  EXPECT_EQ(world.CountOf(kTestType), 1u);
  entity->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.CountOf(kTestType), 0u);
}

TEST_F(EntityWorldTest, AnEntityRefGivesTheEntityUntilItIsReapedEvenWhenItsMemoryIsReused) {
  PlainEntity* entity = Spawn();
  const EntityRef ref(entity);
  const int32_t handle = entity->GetHandle();
  EXPECT_NE(handle, 0);
  EXPECT_EQ(ref.Get(), entity);
  EXPECT_EQ(ref.Get<PlainEntity>(), entity);
  EXPECT_TRUE(ref);
  EXPECT_EQ(ZwinHandleLookup(static_cast<ZwinHandle>(handle), kGameObjectEntity), entity);
  EXPECT_EQ(EntityRef::FromHandle(handle).Get(), entity);

  entity->SetAlive(false);
  EXPECT_EQ(ref.Get(), entity);  // still listed until the frame's reaping
  world.Step(40);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ZwinHandleLookup(static_cast<ZwinHandle>(handle), kGameObjectEntity), nullptr);

  // A new entity in the same memory is another entity. Run alone, the arena
  // hands the freed block back within a few spawns; after other tests of the
  // process it may hold other holes that best fit prefers, so the reuse is
  // looked for a while and the stale reference checked either way.
  PlainEntity* next = Spawn();
  // Up to 256 further spawns, stopping once one lands at the reaped entity's address; the checks
  // below hold whether or not that happens.
  for (int i = 0; i < 256 && static_cast<void*>(next) != static_cast<void*>(entity); ++i) {
    next = Spawn();
  }
  // Even at the same address the new entity gets a new handle, so the old reference, which
  // resolves by handle, cannot reach it.
  EXPECT_NE(next->GetHandle(), handle);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(EntityRef(next).Get(), next);
  EXPECT_EQ(EntityRef(nullptr).Get(), nullptr);
  EXPECT_EQ(EntityRef().GetHandle(), 0);
}

TEST_F(EntityWorldTest, EntitiesComeFromTheBaseEntityArenaAndGiveTheirMemoryBack) {
  ZMemoryArena* arena = EntityArena();
  ASSERT_NE(arena, nullptr);
  ASSERT_TRUE(arena->IsOpen());
  // 786432 bytes is 768 KiB.
  EXPECT_EQ(arena->GetCapacity(), 786432u);
  const size_t before = BusyBytes(arena);
  PlainEntity* first = Spawn();
  const size_t afterOne = BusyBytes(arena);
  // At least sizeof, not equal, because a busy block may be larger than the object asked for.
  EXPECT_GE(afterOne, before + sizeof(PlainEntity));
  PlainEntity* second = Spawn();
  EXPECT_GE(BusyBytes(arena), afterOne + sizeof(PlainEntity));
  EXPECT_TRUE(IsBusyBlock(arena, first));
  first->SetAlive(false);
  second->SetAlive(false);
  world.Step(40);
  // After both are reaped the busy total is back where it started: every byte of the two entities
  // returned to the arena.
  EXPECT_EQ(BusyBytes(arena), before);
  EXPECT_FALSE(IsBusyBlock(arena, first));
}

TEST(BaseEntityModule, ReportsTheArenaAtEngineCleanUp) {
  ZAutoInit* module = g_ZKernUnit.GetFirstModule();
  while (module && std::strcmp(module->GetName(), "BaseEntity") != 0) module = module->GetNext();
  ASSERT_NE(module, nullptr);
  // The module has no init function, only a cleanup, which must return 0 and log exactly two
  // lines.
  EXPECT_EQ(module->GetPriority(), -10);
  EXPECT_EQ(module->GetInit(), nullptr);
  ASSERT_NE(module->GetCleanup(), nullptr);
  ZuvLogCapture log;
  EXPECT_EQ(module->GetCleanup()(), 0);
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Capacity: 786432, Used:", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("('BaseEntity')"), std::string::npos) << lines[0];
}

class HugeEntity : public BaseEntity {
 public:
  // Each HugeEntity exceeds 65536 bytes, so twelve of them are more than the 786432-byte arena
  // holds and the loop below cannot finish.
  char payload[65536];
};

TEST(BaseEntityDeathTest, RunningTheArenaOutIsTheFatalErrorNamingIt) {
  // EXPECT_EXIT runs the block in a child process; the entities are never freed there, and the
  // child must exit with kFatalExit and the arena's name in its output.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 100; ++i) new HugeEntity();
      },
      ::testing::ExitedWithCode(kFatalExit), "Arena 'BaseEntity' out of memory");
}

TEST_F(EntityWorldTest, TimersRunThroughTheTimerTask) {
  PlainEntity* owner = Spawn();
  // Records each id its OnTimer receives, created as type 1102.
  struct Recorder : PlainEntity {
    std::vector<int> fired;
    void OnTimer(int id) override { fired.push_back(id); }
  };
  ScopedEntityCreator recorders(1102, [](int) -> BaseEntity* { return new Recorder(); });
  auto* entity = world.Create<Recorder>(1102);
  // With the fourth argument false the timer calls the entity's OnTimer; with it true the timer
  // posts a message carrying the fifth argument instead, as 90202 with param 55 shows. The 60 ms
  // timer fires within two 40 ms steps, and the 100 ms one needs a third (120 ms).
  const int owned = entity->AddTimer(100, 90201, false, false, 0);
  const int unowned = owner->AddTimer(60, 90202, false, true, 55);
  const int longer = owner->AddTimer(1000, 90203, false, true, 0);
  EXPECT_GE(owned, 0);
  EXPECT_GE(unowned, 0);
  world.Run(2, 40);
  EXPECT_TRUE(entity->fired.empty());
  ASSERT_EQ(world.messages.Count(90202), 1);
  EXPECT_EQ(world.messages.Of(90202)[0].param, 55);
  world.Step(40);
  EXPECT_EQ(entity->fired, std::vector<int>{90201});
  world.Run(3, 40);
  EXPECT_EQ(entity->fired.size(), 1u);  // one-shot
  // The fired one-shot timer is gone, so removing it fails; the 1000 ms timer is removed once, and
  // thirty more steps (1200 ms) post nothing.
  EXPECT_FALSE(owner->RemoveTimer(owned));  // expired
  EXPECT_TRUE(owner->RemoveTimer(longer));
  EXPECT_FALSE(owner->RemoveTimer(longer));
  world.Run(30, 40);
  EXPECT_EQ(world.messages.Count(90203), 0);
}

TEST_F(BaseEntityTest, CreateEntityAtSetsRotationThenPositionThenVelocity) {
  UseStubEntities({1104});
  StubEntity* creator = Spawn(1104, "creator");
  journal.clear();
  BaseEntity* made = creator->CreateEntityAt(1104, ZVector3(1, 2, 3), ZVector3(4, 5, 6),
                                             ZVector3(7, 8, 9));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(LinesStartingWith(journal, "entity "),
            (Journal{"entity rotation", "entity position", "entity velocity"}));
  EXPECT_EQ(made->GetPosition(), ZVector3(1, 2, 3));
  EXPECT_EQ(made->GetRotation(), ZVector3(4, 5, 6));
  EXPECT_EQ(made->GetVelocity(), ZVector3(7, 8, 9));
  EXPECT_EQ(creator->CreateEntity(1104)->GetTypeId(), 1104);

  journal.clear();
  const size_t count = root->GetEntities().size();
  // Unknown types give null, add no entity and set nothing.
  EXPECT_EQ(creator->CreateEntityAt(99999, ZVector3(1, 2, 3), ZVector3(), ZVector3()), nullptr);
  EXPECT_EQ(creator->CreateEntity(1003), nullptr);
  EXPECT_EQ(root->GetEntities().size(), count);
  EXPECT_TRUE(LinesStartingWith(journal, "entity ").empty());
}

TEST_F(EntityWorldTest, BounceReversesTheNormalPartOnlyWhenMovingIntoTheSurface) {
  struct Case {
    ZVector3 velocity, normal;
    bool bounces;
    ZVector3 after;
  };
  // The normal part is reversed and scaled by 0.9 while the rest is kept: (3, -4) against (0, 1)
  // keeps x = 3 and turns -4 into 3.6. A bounce happens only when the velocity points into the
  // surface.
  const Case cases[] = {
      {{0, -10, 0}, {0, 1, 0}, true, {0, 9, 0}},
      {{3, -4, 0}, {0, 1, 0}, true, {3, 3.6f, 0}},
      {{-10, 0, 0}, {1, 0, 0}, true, {9, 0, 0}},
      {{5, 0, 0}, {0, 1, 0}, false, {5, 0, 0}},   // parallel
      {{0, 10, 0}, {0, 1, 0}, false, {0, 10, 0}},  // moving away
  };
  for (const Case& c : cases) {
    PlainEntity* entity = Spawn(ZVector3(10, 20, 0));
    entity->SetPrevious(ZVector3(10, 25, 0));
    entity->SetVelocity(c.velocity);
    const ZVector3 point(10, 20, 0);
    EXPECT_EQ(entity->Bounce(&point, &c.normal), c.bounces);
    EXPECT_TRUE(entity->GetVelocity().IsAlmostEqual(c.after, 1e-5f));
    EXPECT_EQ(entity->GetPosition(), c.bounces ? ZVector3(10, 25, 0) : ZVector3(10, 20, 0));
  }
  PlainEntity* entity = Spawn();
  // Without a point or a normal there is no bounce.
  EXPECT_FALSE(entity->Bounce(nullptr, nullptr));
}

TEST_F(EntityWorldTest, BuoyancyPullsTowardsTheSurfaceWithItsCapAndDamping) {
  struct Case {
    float depth;  // under the surface (negative: above it)
    float before;
    float after;
  };
  const Case cases[] = {
      {10.0f, 0.0f, 1.0f},    // 20 ms x 0.001 x 10 x 5
      {-2.0f, 0.0f, -1.0f},   // gravity 50 above the surface
      {10.0f, 2.5f, 3.0f},    // cut to 3
      {10.0f, -5.0f, -0.8f},  // still sinking more than 5 under: a fifth
      {3.0f, -5.0f, -4.7f},   // 5 or less under: no cut
  };
  // Each case runs once with no water and once against a water at -100; the expected velocities
  // are the same both times.
  for (bool withWater : {false, true}) {
    const float surface = withWater ? -100.0f : BaseEntity::kNoWaterLevel;
    WaterEntity* water = withWater ? AddWater(surface) : nullptr;
    for (const Case& c : cases) {
      PlainEntity* entity = Spawn(ZVector3(-50, surface - c.depth, 0));
      entity->SetVelocity(ZVector3(0, c.before, 0));
      entity->ApplyBuoyancy(20, 0.0f, 0.0f);
      EXPECT_NEAR(entity->GetVelocity().y, c.after, 1e-5f)
          << "depth " << c.depth << " from " << c.before << (withWater ? " with water" : "");
    }
    if (water) water->SetAlive(false);
  }
}

TEST_F(EntityWorldTest, TheWaterQueriesReadTheRegisteredWaterOfTheSide) {
  PlainEntity* entity = Spawn(ZVector3(0, 0, 0));
  // With no water registered both queries answer -240.
  EXPECT_EQ(entity->GetWaterLevel(), -240.0f);
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(-100, 0), -240.0f);
  auto* left = world.Create<WaterEntity>(WaterEntity::kTypeId);
  left->Init(WaterEntity::kLayoutLeft, 100.0f);
  auto* right = world.Create<WaterEntity>(WaterEntity::kTypeId);
  right->Init(WaterEntity::kLayoutRight, 60.0f);
  // x = 0: the level asks the right water, the height the left one.
  EXPECT_EQ(entity->GetWaterLevel(), -180.0f);
  EXPECT_EQ(entity->GetWaterHeight(), -140.0f);
  entity->SetPosition(-1, 0, 0);
  EXPECT_EQ(entity->GetWaterLevel(), -140.0f);
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(1, 0), -180.0f);
  right->SetAlive(false);
  // The right side's answer falls back to -240 right after SetAlive(false), without a step.
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(1, 0), -240.0f);
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(-1, 0), -140.0f);
}

TEST_F(EntityWorldTest, ExplodeMakesAnExplosionADamageCircleAndASplashNearTheSurface) {
  AddWater(-100.0f);
  struct Case {
    float y;
    bool splash;
  };
  // With the surface at -100, explosions 40 above it and 30 below it splash, while those 40 below
  // and deeper do not.
  for (const Case& c : {Case{-60.0f, true}, Case{-130.0f, true}, Case{-140.0f, false},
                        Case{-200.0f, false}}) {
    world.messages.Clear();
    const size_t droplets = world.CountOf(WaterDropletEntity::kTypeId);
    PlainEntity* entity = Spawn(ZVector3(-30, c.y, 5));
    // Radius 25, side 1 and damage 40 reappear on the explosion and the damage circle checked
    // below; the entity itself dies.
    entity->Explode(25.0f, 1, 40);
    EXPECT_FALSE(entity->IsAlive());
    auto explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
    ASSERT_EQ(explosions.size(), 1u);
    auto* explosion = static_cast<ExplosionEntity*>(explosions[0]);
    EXPECT_EQ(explosion->GetKind(), 3);
    EXPECT_EQ(explosion->GetSide(), 1);
    EXPECT_EQ(explosion->GetPosition(), ZVector3(-30, c.y, 5));
    auto zones = world.EntitiesOf(HavocRadiusEntity::kTypeId);
    ASSERT_EQ(zones.size(), 1u);
    auto* zone = static_cast<HavocRadiusEntity*>(zones[0]);
    EXPECT_EQ(zone->GetCollisionShape().GetRadius(), 25.0f);
    EXPECT_EQ(zone->GetDamage(), 40);
    EXPECT_EQ(zone->GetSide(), 1);
    EXPECT_EQ(zone->GetPosition(), ZVector3(-30, c.y, 5));
    EXPECT_EQ(world.messages.Count(MSG_WATER_RIPPLE), c.splash ? 1 : 0) << c.y;
    EXPECT_EQ(world.CountOf(BigSplashEntity::kTypeId), c.splash ? 1u : 0u) << c.y;
    // Counted as a difference because droplets of earlier cases may still be alive.
    EXPECT_EQ(world.CountOf(WaterDropletEntity::kTypeId) - droplets, c.splash ? 30u : 0u) << c.y;
    world.Run(10, 40);  // the explosion's ring and the circle are gone
    EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
    EXPECT_EQ(world.CountOf(HavocRadiusEntity::kTypeId), 0u);
    EXPECT_EQ(world.CountOf(BigSplashEntity::kTypeId), 0u);
  }

  PlainEntity* dead = Spawn();
  dead->SetAlive(false);
  world.messages.Clear();
  const size_t count = world.root().GetEntities().size();
  // A dead entity's Explode adds no entity and sends no message.
  dead->Explode(25.0f, 0, 40);
  EXPECT_EQ(world.root().GetEntities().size(), count);
  EXPECT_TRUE(world.messages.All().empty());
}

TEST_F(EntityWorldTest, CounterOperationsSendFirstSideThenSecondAndNothingForBadSelectors) {
  PlainEntity* entity = Spawn();
  world.messages.Clear();
  // Selector 2 sends to both sides, the first side's message before the second's; the second
  // argument goes as the param and the third as data.
  entity->AddToCounter(2, 5, 7);
  ASSERT_EQ(world.messages.Ids(), (std::vector<int>{MSG_ADD_TO_COUNTER_SIDE0,
                                                    MSG_ADD_TO_COUNTER_SIDE1}));
  for (const RecordedMessage& m : world.messages.All()) {
    EXPECT_EQ(m.param, 5);
    EXPECT_EQ(*m.Data<int32_t>(), 7);
  }
  world.messages.Clear();
  // A selector above 2 or a negative second argument sends nothing, for every one of the three
  // operations.
  entity->AddToCounter(3, 5, 7);
  entity->AddToCounter(0, -1, 7);
  entity->ResetCounter(2, -3);
  entity->SetCounter(1, -1, nullptr);
  EXPECT_TRUE(world.messages.All().empty());
  // Selector 1 reaches only the second side and 0 only the first.
  entity->AddToCounter(1, 0, 2);
  entity->ResetCounter(2, 4);
  int value = 9;
  entity->SetCounter(0, 1, &value);
  EXPECT_EQ(world.messages.Ids(),
            (std::vector<int>{MSG_ADD_TO_COUNTER_SIDE1, MSG_RESET_COUNTER_SIDE0,
                              MSG_RESET_COUNTER_SIDE1, MSG_SET_COUNTER_SIDE0}));
  // SetCounter passes the caller's pointer itself as the data, while ResetCounter sends none.
  EXPECT_EQ(world.messages.All().back().data, &value);
  EXPECT_EQ(world.messages.Of(MSG_RESET_COUNTER_SIDE1)[0].data, nullptr);
}

TEST_F(EntityWorldTest, IsMissileTypeAnswersForTheFiveMissilesOnly) {
  PlainEntity* entity = Spawn();
  // Of 1310 to 1325, only 1316 to 1320 count as missiles.
  for (int type = 1310; type <= 1325; ++type) {
    EXPECT_EQ(entity->IsMissileType(type), type >= 1316 && type <= 1320) << type;
  }
}

TEST_F(EntityWorldTest, TheEntitysInstanceIsMadeInItsBinShownAndDeletedWithIt) {
  PlainEntity* entity = Spawn();
  entity->SetVisible(false);  // no instance: nothing
  entity->SetInstanceRotation(ZVector3(0, 0, 1));  // the manager refuses -1
  // Before CreateInstance the instance is -1: SetVisible does nothing, but the rotation reaches
  // the resource manager, which logs the handle as ffffffff.
  EXPECT_EQ(world.graphics.LogLines(),
            std::vector<std::string>{"*** Resource not found whilst setting rotation (ffffffff)."});
  entity->CreateInstance(0x2040054, 23);
  const int32_t handle = entity->GetInstance();
  EXPECT_EQ(handle, 0);  // the double's first handle: a real one, not "none"
  EXPECT_EQ(world.graphics.GetBin(0x2040054), std::make_pair(23, 23));
  // CreateInstance sets the bin exactly once, here to (23, 23).
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 1u);
  entity->SetVisible(false);
  EXPECT_FALSE(world.graphics.Get(handle).visible);
  entity->SetInstanceRotation(ZVector3(0, 0, 1));
  EXPECT_EQ(world.graphics.Get(handle).rotation, ZVector3(0, 0, 1));
  entity->SetAlive(false);
  world.Step(40);
  EXPECT_FALSE(world.graphics.IsLive(handle));
  // Still only the earlier line: deleting the instance when the entity is reaped logs nothing.
  EXPECT_EQ(world.graphics.LogLines().size(), 1u);
}

TEST_F(BaseEntityTest, TimersOfAnEntityNeedARootAndATimerTask) {
  UseStubEntities({1104});
  StubEntity* entity = Spawn(1104);
  // The plain GameTest fixture runs no Timer Task, so AddTimer gives -1.
  EXPECT_EQ(entity->AddTimer(40, 1, false, false, 0), -1);  // no Timer Task
  EXPECT_FALSE(entity->RemoveTimer(0));
  // With no game root, timers and entity creation both fail; the root is put back afterwards
  // because later tests use the global.
  g_GameRoot = nullptr;
  EXPECT_EQ(entity->AddTimer(40, 1, false, false, 0), -1);
  EXPECT_FALSE(entity->RemoveTimer(0));
  EXPECT_EQ(entity->CreateEntity(1104), nullptr);
  g_GameRoot = root;
}

TEST_F(BaseEntityTest, TheTypeIdIsTheLow14BitsOfTheTypeWordAsASignedNumber) {
  UseStubEntities({1104});
  BaseEntity* entity = Spawn(1104);
  // 0x3FFF sets all 14 bits and reads back as -1. 0x12345 keeps its low 14 bits, 0x2345, and since
  // bit 13 is set it reads as 0x2345 - 0x4000; 1669 is below 0x2000 and stays positive.
  entity->SetTypeId(0x3FFF);
  EXPECT_EQ(entity->GetTypeId(), -1);
  entity->SetTypeId(0x12345);  // only the low 14 bits are written
  EXPECT_EQ(entity->GetTypeWord(), 0x2345u);
  EXPECT_EQ(entity->GetTypeId(), 0x2345 - 0x4000);
  entity->SetTypeId(1669);
  EXPECT_EQ(entity->GetTypeId(), 1669);
}

}  // namespace
