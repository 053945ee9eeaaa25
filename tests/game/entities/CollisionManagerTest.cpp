// The collision pass, run by the test world's first task as the Game Logic
// Task runs it: pairs across cells, the off-grid list, the cell gating with
// the wall ring, walls and off-screen bounds, rays, handlers and what they
// create or delete, and entities with unusable positions and shapes.
#include <cmath>
#include <limits>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "entities/CollisionManager.h"
#include "entities/HavocRadiusEntity.h"
#include "frontend/TextEntity.h"

namespace {

// kWalls and kOffScreen are the collide-with bits a probe sets to ask for the four walls or the
// four off-screen bounds; the tests pass them as the last, collidesWith, argument of Circle, Box
// and Ray.
constexpr uint16_t kWalls = kCollideWalls;
constexpr uint16_t kOffScreen = kCollideOffScreen;

class CollisionManagerTest : public GameWorldTest {
 protected:
  // Returns a bare probe; callers chain Circle, Box or Ray on it, which also set its category and
  // collidesWith masks, in that order.
  ProbeEntity* Probe() { return world.Create<ProbeEntity>(ProbeEntity::kTypeId); }
  // Removes every probe (a frame reaps them), so that a table's next case
  // starts alone.
  void ClearProbes() {
    // SetAlive(false) only marks the probes; the following 40 ms step is what reaps them, so the
    // next case starts with an empty world.
    for (BaseEntity* entity : world.EntitiesOf(ProbeEntity::kTypeId)) entity->SetAlive(false);
    world.Step(40);
  }
  // Six bits per column, one per row: column 1, row 3 is 1u << 9 = 512, column 0, row 3 is 1u << 3
  // = 8. The cases below put y = -20 in row 2, y = 0 in row 3 and y = 200 in row 5.
  static uint32_t CellBit(int column, int row) { return 1u << (column * 6 + row); }

  // Binds ProbeEntity::Make to the probe type id while the fixture lives, which Probe() and the
  // tests' own world.Create calls of that type rely on.
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

// Types 1400 to 1403 are walls with box shapes, 1404 to 1407 the off-screen bounds with unset
// shapes; 1400 is the manager itself, and 1408 is past the range.
TEST_F(CollisionManagerTest, BoundariesAreTheWallsAndTheFourOffScreenBounds) {
  CollisionManager& manager = world.collision();
  for (int type = 1400; type <= 1407; ++type) {
    BaseEntity* boundary = manager.GetBoundary(type);
    ASSERT_NE(boundary, nullptr) << type;
    EXPECT_EQ(boundary->GetTypeId(), type);
    EXPECT_EQ(boundary->GetPosition(), ZVector3(0, 0, 0));
    EXPECT_EQ(boundary->GetCollisionShape().GetKind(), type < 1404 ? kShapeBox : kShapeUnset);
  }
  EXPECT_EQ(manager.GetBoundary(1400), &manager);
  EXPECT_EQ(manager.GetBoundary(1408), nullptr);
  // Corner 0 is the top left, corner 1 the bottom right; each wall runs out to 10000 from the 640
  // by 480 field, so anything beyond an edge still lies inside it.
  const struct {
    int type;
    ZVector3 topLeft, bottomRight;
  } walls[] = {{1400, {-10000, 10000, 0}, {-320, -10000, 0}},
               {1401, {320, 10000, 0}, {10000, -10000, 0}},
               {1402, {-320, 10000, 0}, {320, 240, 0}},
               {1403, {-320, -240, 0}, {320, -10000, 0}}};
  for (const auto& wall : walls) {
    const CollisionShape& shape = manager.GetBoundary(wall.type)->GetCollisionShape();
    EXPECT_EQ(shape.GetCorner(0).x, wall.topLeft.x) << wall.type;
    EXPECT_EQ(shape.GetCorner(0).y, wall.topLeft.y) << wall.type;
    EXPECT_EQ(shape.GetCorner(1).x, wall.bottomRight.x) << wall.type;
    EXPECT_EQ(shape.GetCorner(1).y, wall.bottomRight.y) << wall.type;
  }
  // None of them is in the root's list.
  EXPECT_TRUE(world.root().GetEntities().empty());
}

// a spans -175 to -155 and b -165 to -145, so each sits in cells (0, 3) and (1, 3); the pair is
// still counted once, as GetLastContactCount shows.
TEST_F(CollisionManagerTest, APairSharingTwoCellsIsReportedOnceWithNormalsTowardsEachSide) {
  // Both straddle the line x = -160 between columns 0 and 1.
  ProbeEntity* a = Probe()->Circle(-165, 0, 10, 1, 1);
  ProbeEntity* b = Probe()->Circle(-155, 0, 10, 1, 1);
  world.Step(40);
  ASSERT_EQ(a->contacts.size(), 1u);
  ASSERT_EQ(b->contacts.size(), 1u);
  EXPECT_EQ(a->contacts[0].other, b);
  EXPECT_EQ(b->contacts[0].other, a);
  EXPECT_EQ(world.collision().GetLastContactCount(), 1u);
  EXPECT_EQ(world.collision().GetLastTestedCells() & (CellBit(0, 3) | CellBit(1, 3)),
            CellBit(0, 3) | CellBit(1, 3));
  // a came first in the list: the normal points from b towards a.
  EXPECT_TRUE(a->contacts[0].point.IsAlmostEqual(ZVector3(-155, 0, 0), 1e-4f));
  // The point is a's right edge, and b gets the same point with the normal negated.
  EXPECT_TRUE(a->contacts[0].normal.IsAlmostEqual(ZVector3(-1, 0, 0), 1e-5f));
  EXPECT_EQ(b->contacts[0].point, a->contacts[0].point);
  EXPECT_EQ(b->contacts[0].normal, -a->contacts[0].normal);
}

// a's handler runs first and overwrites the normal with (0, 2, 0); b then gets that value negated
// component by component, hence the negative zeros, not a freshly computed normal.
TEST_F(CollisionManagerTest, BNegatesTheNormalAsAsHandlerLeftIt) {
  ProbeEntity* a = Probe()->Circle(0, 0, 10, 1, 1);
  ProbeEntity* b = Probe()->Circle(15, 0, 10, 1, 1);
  a->onCollision = [](BaseEntity*, ZVector3* normal) { normal->Set(0, 2, 0); };
  world.Step(40);
  ASSERT_EQ(b->contacts.size(), 1u);
  EXPECT_EQ(b->contacts[0].normal, ZVector3(-0.0f, -2, -0.0f));
}

// a spans 302 to 322 and b 316 to 336, so both cross x = 320 into the off-grid list as well as
// column 3; the pair is still reported once, with the point 322 from the first finding.
TEST_F(CollisionManagerTest, APairFoundInACellAndAgainOffGridKeepsItsFirstContact) {
  // Both reach past the right edge: each is in a cell of column 3 and in
  // the off-grid list.
  ProbeEntity* a = Probe()->Circle(312, 0, 10, 1, 1);
  ProbeEntity* b = Probe()->Circle(326, 0, 10, 1, 1);
  world.Step(40);
  EXPECT_EQ(world.collision().GetLastOffGridCount(), 2u);
  ASSERT_EQ(a->contacts.size(), 1u);
  ASSERT_EQ(b->contacts.size(), 1u);
  EXPECT_TRUE(a->contacts[0].point.IsAlmostEqual(ZVector3(322, 0, 0), 1e-4f));
}

// greedy overlaps both silent and the left wall but meets only the wall: masks of zero keep silent
// out of every test.
TEST_F(CollisionManagerTest, AnEntityWithBothMasksZeroIsNeverTested) {
  // Overlapping a wall and an entity that wants everything.
  ProbeEntity* silent = Probe()->Circle(-320, 0, 30, 0, 0);
  ProbeEntity* greedy = Probe()->Circle(-320, 0, 30, 0xFFFF, 0xFFFF);
  world.Step(40);
  EXPECT_TRUE(silent->contacts.empty());
  EXPECT_TRUE(greedy->With(ProbeEntity::kTypeId).empty());
  EXPECT_EQ(greedy->With(1400).size(), 1u);
}

TEST_F(CollisionManagerTest, OffScreenBoundsAreMetOnlyByWholeShapesBeyondAnEdge) {
  const struct {
    const char* what;
    float x, y;
    bool box;
    int expected;  // boundary type, or 0 for none
  } cases[] = {
      {"circle far left, off-grid", -500, 0, false, 1404},
      {"circle left within a cell of column 0", -340, 0, false, 0},
      {"circle at -400 is in column 0 (not tested)", -400, 0, false, 0},
      {"circle only overlapping the left edge", -325, 0, false, 0},
      {"circle far right", 400, 0, false, 1405},
      {"circle above", 0, 300, false, 1406},
      {"circle below, off-grid", 0, -400, false, 1407},
      {"box far left", -500, 0, true, 1404},
      {"box above", 0, 300, true, 1406},
  };
  // Each case starts alone and runs three frames; contacts pile up across frames, so a met bound
  // gives three entries.
  for (const auto& c : cases) {
    ClearProbes();
    ProbeEntity* probe = Probe();
    if (c.box) {
      probe->Box(c.x, c.y, -10, 10, 10, -10, 0, kOffScreen);
    } else {
      probe->Circle(c.x, c.y, 10, 0, kOffScreen);
    }
    world.Run(3, 40);
    // The table's comments give the reasons for no contact: -340 and -400 still count as cells of
    // column 0, and -325 only overlaps the edge.
    if (c.expected == 0) {
      EXPECT_TRUE(probe->contacts.empty()) << c.what;
      continue;
    }
    // Every frame while it stays there, with no point or normal.
    ASSERT_EQ(probe->contacts.size(), 3u) << c.what;
    for (const ProbeEntity::Contact& contact : probe->contacts) {
      EXPECT_EQ(contact.otherType, c.expected) << c.what;
      EXPECT_EQ(contact.point, ZVector3(0, 0, 0)) << c.what;
      EXPECT_EQ(contact.normal, ZVector3(0, 0, 0)) << c.what;
    }
  }
}

// A 5-unit circle at -400 is still placed in cell (0, 3) and meets the left wall with a zero
// normal.
TEST_F(CollisionManagerTest, AtMinus400AnEntityIsInColumnZeroAtMinus500OffGrid) {
  ProbeEntity* near = Probe()->Circle(-400, 0, 5, 0, kWalls);
  world.Step(40);
  EXPECT_EQ(world.collision().GetLastOffGridCount(), 0u);
  EXPECT_NE(world.collision().GetLastTestedCells() & CellBit(0, 3), 0u);
  // It lies in the left wall.
  ASSERT_EQ(near->contacts.size(), 1u);
  EXPECT_EQ(near->contacts[0].otherType, 1400);
  EXPECT_TRUE(near->contacts[0].point.IsAlmostEqual(ZVector3(-400, 0, 0), 5.0f));
  EXPECT_EQ(near->contacts[0].normal, ZVector3(0, 0, 0));

  // At -500 it leaves the grid, so no cell is tested; contacts are kept from the first frame, so 2
  // is the earlier wall contact plus one more.
  near->SetPosition(-500, 0, 0);
  world.Step(40);
  EXPECT_EQ(world.collision().GetLastOffGridCount(), 1u);
  EXPECT_EQ(world.collision().GetLastTestedCells(), 0u);
  EXPECT_EQ(near->contacts.size(), 2u);
}

// The wide box overlaps both side walls and the tall box both top and bottom, yet each meets one
// wall only, the lowest type it overlaps.
TEST_F(CollisionManagerTest, AnEntityWiderThanTheFieldMeetsOnlyTheLeftWall) {
  ProbeEntity* wide = Probe()->Box(0, 0, -400, 10, 400, -10, 0, kWalls);
  ProbeEntity* tall = Probe()->Box(0, 0, -10, 300, 10, -300, 0, kWalls);
  world.Step(40);
  ASSERT_EQ(wide->contacts.size(), 1u);
  EXPECT_EQ(wide->contacts[0].otherType, 1400);
  ASSERT_EQ(tall->contacts.size(), 1u);
  EXPECT_EQ(tall->contacts[0].otherType, 1402);
}

// A cell is tested when, within it, a category meets a collidesWith mask, or when it is on the
// outer ring and an entity there asks for the walls; category 2 against kWalls | 1 is an inner
// cell that stays untested.
TEST_F(CollisionManagerTest, CellsAreTestedOnlyWhereTheirMasksMeetOrTheWallRingAsks) {
  const struct {
    const char* what;
    float x, y;
    uint16_t category, collidesWith;
    int column, row;
    bool tested;
  } cases[] = {
      {"inner cell, walls asked, own masks apart", -100, -20, 2, kWalls | 1, 1, 2, false},
      {"inner cell, own masks meet", -100, -20, 3, 1, 1, 2, true},
      {"outer cell, walls asked", -300, -20, 2, kWalls, 0, 2, true},
      {"outer cell, no walls asked", -300, -20, 2, 1, 0, 2, false},
      {"top row, walls asked", 100, 200, 0, kWalls, 2, 5, true},
  };
  for (const auto& c : cases) {
    ClearProbes();
    Probe()->Circle(c.x, c.y, 5, c.category, c.collidesWith);
    world.Step(40);
    EXPECT_EQ(world.collision().GetLastTestedCells(), c.tested ? CellBit(c.column, c.row) : 0u)
        << c.what;
  }
  ClearProbes();
  // Alone in an outer cell asking for the walls, it meets the wall it
  // overlaps.
  ProbeEntity* edge = Probe()->Circle(-318, -20, 5, 2, kWalls);
  world.Step(40);
  ASSERT_EQ(edge->contacts.size(), 1u);
  EXPECT_EQ(edge->contacts[0].otherType, 1400);
}

// A ray is walked only if it starts inside the grid: -500, y = 250 above the top at 240, and y =
// -330 all start outside it, and one pointing away never reaches the target at the origin.
TEST_F(CollisionManagerTest, RaysAreWalkedThroughTheGridButNeverFromOutsideIt) {
  const struct {
    const char* what;
    float x, y;
    ZVector3 direction;
    bool hits;
  } cases[] = {
      {"from inside, right", -300, 0, {1, 0, 0}, true},
      {"from inside, steep down-left", 100, 200, {-0.4f, -1, 0}, true},
      {"from the left beyond a cell", -500, 0, {1, 0, 0}, false},
      {"from above the field", 0, 250, {0, -1, 0}, false},
      {"from below beyond a cell", 0, -330, {0, 1, 0}, false},
      {"from inside, away", -300, 0, {-1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    ClearProbes();
    ProbeEntity* ray = Probe()->Ray(c.x, c.y, c.direction, 1, 1);
    ProbeEntity* target = Probe()->Circle(0, 0, 20, 1, 1);
    world.Step(40);
    EXPECT_EQ(target->contacts.size(), c.hits ? 1u : 0u) << c.what;
    EXPECT_EQ(ray->contacts.size(), c.hits ? 1u : 0u) << c.what;
  }
}

// a and c are 20 apart with radii 10, so touching counts and every probe has two contacts; c's
// handler still runs twice after a's handler has killed it, since reaping waits for the end of the
// frame.
TEST_F(CollisionManagerTest, AHandlerSeesContactsAfterEveryTestAndAKilledEntityGetsTheRest) {
  ProbeEntity* a = Probe()->Circle(0, 0, 10, 1, 1);
  ProbeEntity* b = Probe()->Circle(10, 0, 10, 1, 1);
  ProbeEntity* c = Probe()->Circle(20, 0, 10, 1, 1);
  // The first handler kills c before c's own contacts are dispatched; c is
  // reaped at the end of the frame, so its calls are counted outside it.
  a->onCollision = [c](BaseEntity*, ZVector3*) { c->SetAlive(false); };
  int callsOfC = 0;
  c->onCollision = [&callsOfC](BaseEntity*, ZVector3*) { ++callsOfC; };
  world.Step(40);
  EXPECT_EQ(a->contacts.size(), 2u);
  EXPECT_EQ(b->contacts.size(), 2u);
  EXPECT_EQ(callsOfC, 2);
  EXPECT_EQ(world.CountOf(ProbeEntity::kTypeId), 2u);
}

// keeper carries TextEntity's type id, so the purge leaves it while deleting the probe at once:
// the handle no longer resolves and keeper logs just the one contact.
TEST_F(CollisionManagerTest, AnEntityDeletedByAHandlerGetsNoFurtherCalls) {
  // The first entity is a kind that survives a purge, the others not.
  ScopedEntityCreator texts(TextEntity::kTypeId, &ProbeEntity::Make);
  auto* keeper = world.Create<ProbeEntity>(TextEntity::kTypeId)->Circle(0, 0, 10, 1, 1);
  ProbeEntity* purged = Probe()->Circle(10, 0, 10, 1, 1);
  const int32_t purgedHandle = purged->GetHandle();
  keeper->onCollision = [this](BaseEntity*, ZVector3*) {
    world.root().SendMessage(MSG_PURGE_GAME_ENTITIES, 0, nullptr);
  };
  world.Step(40);
  EXPECT_EQ(BaseEntity::FromHandle(purgedHandle), nullptr);
  ASSERT_EQ(keeper->contacts.size(), 1u);
  EXPECT_EQ(world.CountOf(ProbeEntity::kTypeId), 0u);
}

// The zone is started once, at x = 100 where the fish sits; over five frames the fish meets it
// exactly once, and by the end no zone is left.
TEST_F(CollisionManagerTest, ADamageCircleMadeByAHandlerIsTestedInExactlyOneLaterPass) {
  ProbeEntity* trigger = Probe()->Circle(0, 0, 10, 1, 1);
  Probe()->Circle(5, 0, 10, 1, 1);
  ProbeEntity* fish = Probe()->Circle(100, 0, 10, kCategoryFish, 0);
  bool made = false;
  trigger->onCollision = [&made](BaseEntity*, ZVector3*) {
    if (made) return;
    made = true;
    auto* zone = static_cast<HavocRadiusEntity*>(CreateEntity(HavocRadiusEntity::kTypeId));
    zone->Start(100, 0, 0, 50, 20, 1);
  };
  world.Run(5, 40);
  EXPECT_TRUE(made);
  EXPECT_EQ(fish->With(HavocRadiusEntity::kTypeId).size(), 1u);
  EXPECT_EQ(world.CountOf(HavocRadiusEntity::kTypeId), 0u);
}

// NaN and infinite positions, radii and directions, a zero direction, and fresh unset shapes all
// go through two passes; the unset pair gets no contacts even though their 0x8000 masks meet.
TEST_F(CollisionManagerTest, UnusablePositionsAndShapesAreTestedSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ProbeEntity* lost = Probe()->Circle(nan, 0, 10, 1, 1 | kWalls | kOffScreen);
  ProbeEntity* endless = Probe()->Circle(0, 0, inf, 1, 1);
  ProbeEntity* blind = Probe()->Ray(0, 0, ZVector3(nan, 1, 0), 1, 1);
  ProbeEntity* still = Probe()->Ray(0, 0, ZVector3(0, 0, 0), 1, 1);
  ProbeEntity* nowhere = Probe()->Ray(inf, 0, ZVector3(1, 0, 0), 1, 1);
  // A fresh entity: unset shape, masks 0x8000 that meet each other.
  auto* unsetA = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
  auto* unsetB = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
  ProbeEntity* plain = Probe()->Circle(0, 0, 10, 0xFFFF, 0xFFFF);
  world.Run(2, 40);
  EXPECT_GE(world.collision().GetLastOffGridCount(), 2u);
  EXPECT_TRUE(unsetA->contacts.empty());
  EXPECT_TRUE(unsetB->contacts.empty());
  for (ProbeEntity* probe : {lost, blind, still, nowhere}) {
    for (const ProbeEntity::Contact& contact : probe->contacts) {
      EXPECT_NE(contact.other, unsetA);
    }
  }
  // The ordinary entity still meets what it overlaps.
  EXPECT_FALSE(plain->With(ProbeEntity::kTypeId).empty());
  EXPECT_NE(endless, nullptr);
}

}  // namespace
