// The floating objects: surfacing from the deep, bobbing and tilting, the
// buoy's repair and text, the mine's arming, blinking, beeping and
// explosion, which boats trigger them, and the latched surfacing of the
// mine against the buoy's plain nearness to the surface.
#include <cmath>
#include <string>

#include "GameTestWorld.h"
#include "entities/BoatEntity.h"
#include "entities/CollisionManager.h"
#include "entities/FloatingEntity.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameModeEventParams.h"
#include "weapons/ExplosionEntity.h"

namespace {

// Most updates use this 40 ms step. The rates below are per ms, so one step turns the buoy at most
// 40 × 0.0005 = 0.02 radian and lifts it at most 40 × 0.3 = 12 units.
constexpr int kFrame = 40;

// The helpers create each object through the world and surface it at once, because the first test
// shows that an object never surfaced neither moves nor draws.
class FloatingEntityTest : public GameWorldTest {
 protected:
  // The side passed to Surface picks the half of the screen: even sides go left and odd sides go
  // right, as the next test checks.
  HealthBuoyEntity* Buoy(int side) {
    auto* buoy = world.Create<HealthBuoyEntity>(HealthBuoyEntity::kTypeId);
    buoy->Surface(side);
    return buoy;
  }
  MineEntity* Mine(int side) {
    auto* mine = world.Create<MineEntity>(MineEntity::kTypeId);
    mine->Surface(side);
    return mine;
  }
  // The side is set so that a repair message carries it as its parameter, and so that blast and
  // drift checks can tell the halves apart.
  BoatEntity* Boat(int type, int side) {
    auto* boat = world.Create<BoatEntity>(type);
    boat->SetSide(side);
    return boat;
  }
  // A boundary or boat of the type touching the object.
  void Touch(FloatingEntity* object, BaseEntity* other) {
    // The object's own position is passed as the contact point, with null for the last argument;
    // the tests check only how the object reacts, not where it was hit.
    const ZVector3 at = object->GetPosition();
    object->OnCollision(other, &at, nullptr);
  }
};

TEST_F(FloatingEntityTest, AnObjectNeverSurfacedNeitherMovesNorDraws) {
  for (int type : {HealthBuoyEntity::kTypeId, MineEntity::kTypeId}) {
    auto* object = world.Create<FloatingEntity>(type);
    ASSERT_NE(object, nullptr) << type;
    // Calls are cleared first, so the empty check counts only what the five updates drew.
    world.graphics.ClearCalls();
    world.Run(5, kFrame);
    EXPECT_EQ(object->GetPosition(), ZVector3(0, 0, 0));
    EXPECT_EQ(object->GetInstance(), -1);
    EXPECT_FALSE(object->IsStarted());
    EXPECT_TRUE(world.graphics.Calls().empty()) << type;
    EXPECT_EQ(object->GetCollisionShape().GetKind(), kShapeUnset);
  }
  // The exact name strings are pinned, and the two types name themselves in different styles.
  EXPECT_STREQ(world.Create(HealthBuoyEntity::kTypeId)->GetName(), "Health Buoy");
  EXPECT_STREQ(world.Create(MineEntity::kTypeId)->GetName(), "MineEntity");
}

// Both objects start at y = -300. The buoy's x is fixed at ∓280, while the mine's x is only
// bounded, between 30 and 290 from the centre on its own half.
TEST_F(FloatingEntityTest, SurfacingPlacesEachObjectOnItsHalfFromTheDeep) {
  struct Case {
    int side;
    float buoyX;
    bool mineRight;
  };
  // Sides 0 to 3 show that only the parity of the side matters: sides 0 and 2 give the same place,
  // as do 1 and 3.
  for (const Case& c : {Case{0, -280.0f, false}, Case{1, 280.0f, true}, Case{2, -280.0f, false},
                        Case{3, 280.0f, true}}) {
    HealthBuoyEntity* buoy = Buoy(c.side);
    EXPECT_EQ(buoy->GetPosition(), ZVector3(c.buoyX, -300, 0)) << c.side;
    EXPECT_EQ(buoy->GetSide(), c.side);
    MineEntity* mine = Mine(c.side);
    const float x = mine->GetPosition().x;
    EXPECT_EQ(x > 0.0f, c.mineRight) << c.side;
    EXPECT_GE(std::fabs(x), 30.0f);
    EXPECT_LE(std::fabs(x), 290.0f);
    EXPECT_EQ(mine->GetPosition().y, -300.0f);
  }
  HealthBuoyEntity* buoy = Buoy(1);
  const CollisionShape& shape = buoy->GetCollisionShape();
  EXPECT_EQ(shape.GetKind(), kShapeCircle);
  EXPECT_EQ(shape.GetRadius(), 35.0f);
  EXPECT_EQ(shape.GetCategory(), 2);
  EXPECT_EQ(shape.GetCollidesWith(), 1056);
  // The float offset of 23 is how far above the waves the buoy rides, which the bobbing test uses
  // as -140 + 23 = -117.
  EXPECT_EQ(buoy->GetFloatOffset(), 23.0f);
  EXPECT_EQ(world.graphics.Get(buoy->GetInstance()).resourceId, HealthBuoyEntity::kBodyResource);
  EXPECT_EQ(world.graphics.Get(buoy->GetLightInstance()).scale, ZVector3(0.6f, 0.6f, 0.6f));
  // Surfacing plays the surge sound at a position rather than as a flat sound.
  EXPECT_EQ(world.audio.Plays().back().name, "TorpedoSurge");
  EXPECT_TRUE(world.audio.Plays().back().hasPosition);
  // The mine has a smaller circle of 30, no float offset, and a body drawn at 0.8 scale.
  MineEntity* mine = Mine(0);
  EXPECT_EQ(mine->GetCollisionShape().GetRadius(), 30.0f);
  EXPECT_EQ(mine->GetFloatOffset(), 0.0f);
  EXPECT_EQ(world.graphics.Get(mine->GetInstance()).scale, ZVector3(0.8f, 0.8f, 0.8f));
  // Surfacing again keeps the instances it has.
  const int32_t body = buoy->GetInstance(), light = buoy->GetLightInstance();
  buoy->Surface(0);
  EXPECT_EQ(buoy->GetInstance(), body);
  EXPECT_EQ(buoy->GetLightInstance(), light);
}

TEST_F(FloatingEntityTest, ItRisesAtMost03AMsThenBobsAboutItsLineWhileTheMineLatchesSurfacing) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // the level at -140
  HealthBuoyEntity* buoy = Buoy(0);
  MineEntity* mine = Mine(1);
  float fastest = 0.0f;
  int frames = 0;
  // The cap of 100 frames stops a buoy that never surfaces from hanging the test; the assertion
  // after the loop then fails.
  while (!buoy->IsNearSurface() && frames < 100) {
    // This is checked before each step, so every position not yet near the surface lies below
    // -150; the buoy counts as near once it climbs past that.
    EXPECT_LT(buoy->GetPosition().y, -150.0f);
    world.Step(kFrame);
    fastest = std::max(fastest, buoy->GetVelocity().y);
    ++frames;
    // The drawn place follows the object.
    EXPECT_EQ(world.graphics.Get(buoy->GetInstance()).position, buoy->GetPosition());
  }
  ASSERT_LT(frames, 100);
  // The cap is 0.3 per ms, with 1e-5 of float slack, and a peak above 0.2 shows the rise really
  // approached it.
  EXPECT_LE(fastest, 0.3f + 1e-5f);
  EXPECT_GT(fastest, 0.2f);
  EXPECT_NEAR(buoy->GetPosition().y, -140.0f, 10.0f);
  // Then it bobs about its float line, 23 above the waves.
  float low = 0.0f, high = -300.0f;
  bool surfaced = false;
  for (int i = 0; i < 150; ++i) {
    world.Step(kFrame);
    low = std::min(low, buoy->GetPosition().y);
    high = std::max(high, buoy->GetPosition().y);
    // The flag only accumulates, so it records whether the mine was near the surface at any point
    // during the 150 steps.
    surfaced = mine->IsNearSurface() || surfaced;
  }
  EXPECT_LT(low, -117.0f);
  EXPECT_GT(high, -117.0f);
  EXPECT_GT(low, -117.0f - 60.0f);
  EXPECT_LT(high, -117.0f + 60.0f);
  // The mine reached the wave height once; pushed under, it still counts.
  ASSERT_TRUE(surfaced);
  // Pushed down to -250, the mine still reports near the surface because it latched. The buoy at
  // the same depth does not, because its answer follows its current position.
  mine->SetPosition(mine->GetPosition().x, -250.0f, 0.0f);
  EXPECT_TRUE(mine->IsNearSurface());
  buoy->SetPosition(buoy->GetPosition().x, -250.0f, 0.0f);
  EXPECT_FALSE(buoy->IsNearSurface());
}

TEST_F(FloatingEntityTest, ItTiltsTowardsTheWavesSlopeAtMost00005ARadianAMs) {
  WaterEntity* water = world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  // Frozen water keeps the slope fixed, so the tilt has a single target to converge on.
  water->SetFrozen(true);  // the waves stand still
  const WaterHeightField& field = water->GetHeightField();
  // Heights rising to the right, one unit a column.
  for (int row = 0; row < field.rows; ++row) {
    for (int column = 0; column < field.columns; ++column) {
      water->GetHeights()[row * field.columns + column] = static_cast<float>(column);
    }
  }
  HealthBuoyEntity* buoy = Buoy(0);
  const ZVector3 at = buoy->GetPosition();
  // The rise is the height difference across 20 units around the buoy. For example, a rise of 20
  // gives -acos(20 / √800) = -π/4, the negative angle of that slope.
  const float rise = BaseEntity::GetWaterHeightAt(at.x + 10, 0) - BaseEntity::GetWaterHeightAt(at.x - 10, 0);
  ASSERT_GT(rise, 0.0f);
  const float slope = -std::acos(20.0f / std::sqrt(400.0f + rise * rise));
  world.Step(kFrame);
  // After one 40 ms step the tilt has moved only by the rate limit, -0.02, not to the full slope.
  EXPECT_NEAR(buoy->GetRotation().z, -kFrame * 0.0005f, 1e-6f);
  // One hundred more steps could turn up to 2 radians, far more than any slope needs, so the tilt
  // ends exactly on the slope.
  world.Run(100, kFrame);
  EXPECT_EQ(buoy->GetRotation().z, slope);
  // The light rides on the tilted buoy, 0.2 further round.
  const auto& light = world.graphics.Get(buoy->GetLightInstance());
  EXPECT_NEAR(light.rotation.z, slope - 0.2f, 1e-6f);
  // The light's offset is turned with the buoy by the matrix written below, then added to the
  // buoy's position.
  const float c = std::cos(slope), s = std::sin(slope);
  const ZVector3 offset = HealthBuoyEntity::kBuoyLightOffset;
  EXPECT_TRUE(light.position.IsAlmostEqual(
      buoy->GetPosition() + ZVector3(offset.x * c + offset.y * s, -offset.x * s + offset.y * c, 0),
      1e-3f));
}

// The light frame is floor(t / 50) mod 16. At 200 and 240 ms it is 4 both times, which is why
// values repeat, and at 800 ms it is 16, which wraps to 0.
TEST_F(FloatingEntityTest, TheBuoyLightBlinksThroughItsSixteenFrames) {
  HealthBuoyEntity* buoy = Buoy(0);
  // A light frame lasts 50 ms; after 40 updates of 40 ms (1600 ms) the light
  // has gone round its sixteen frames twice.
  const int kFrames[40] = {0,  1,  2,  3,  4,  4,  5,  6,  7,  8,  8,  9,  10, 11, 12, 12, 13, 14, 15, 0,
                           0,  1,  2,  3,  4,  4,  5,  6,  7,  8,  8,  9,  10, 11, 12, 12, 13, 14, 15, 0};
  for (int update = 0; update < 40; ++update) {
    world.Step(kFrame);
    ASSERT_EQ(world.graphics.Get(buoy->GetLightInstance()).frame, kFrames[update]) << "after update " << update + 1;
  }
}

// One boat touches twice and a second boat once, yet only one repair and one text follow, because
// the first contact marks the buoy as touched.
TEST_F(FloatingEntityTest, TheBuoyRepairsOnTheFirstBoatContactOnlyAndShowsItsTextOnce) {
  HealthBuoyEntity* buoy = Buoy(1);
  BoatEntity* boat = Boat(1214, 3);
  Touch(buoy, boat);
  Touch(buoy, boat);
  Touch(buoy, Boat(1211, 1));
  const auto repairs = world.messages.Of(MSG_RESTORE_BOAT_HEALTH);
  ASSERT_EQ(repairs.size(), 1u);
  // The repair parameter is the touching boat's side (3), not the buoy's side.
  EXPECT_EQ(repairs[0].param, 3);
  const auto texts = world.messages.Of(MSG_GME_CREATE_TEXT);
  ASSERT_EQ(texts.size(), 1u);
  const GameModeEventParams& text = *texts[0].Data<GameModeEventParams>();
  EXPECT_STREQ(text.text, "REPAIRED");
  EXPECT_EQ(text.ints[GameModeEventParams::kSide], 1);
  EXPECT_EQ(text.ints[GameModeEventParams::kJustify], 2);
  EXPECT_EQ(text.vectors[GameModeEventParams::kPosition], ZVector4(0, -30, 0, 0));
  EXPECT_TRUE(buoy->IsTouched());
  // It drifts out to its own edge and leaves by the off-screen bound.
  EXPECT_EQ(buoy->GetVelocity().x, 0.1f);
  HealthBuoyEntity* left = Buoy(0);
  Touch(left, boat);
  EXPECT_EQ(left->GetVelocity().x, -0.1f);
  // The latest text's ints[2] is 0 for the left buoy, against 2 for the right one.
  EXPECT_EQ(world.messages.Of(MSG_GME_CREATE_TEXT).back().Data<GameModeEventParams>()->ints[2], 0);
  // A dead buoy repairs nothing.
  HealthBuoyEntity* dead = Buoy(0);
  dead->SetAlive(false);
  Touch(dead, boat);
  // The count stays at two, from the first buoy and the left one; the dead buoy adds nothing and
  // stays untouched.
  EXPECT_EQ(world.messages.Count(MSG_RESTORE_BOAT_HEALTH), 2);
  EXPECT_FALSE(dead->IsTouched());
}

// Boats 1211 and 1219 arm the mine. Types 1110, 1210 and 1201 leave it alone. The left and right
// off-screen bounds remove it, while the top and bottom bounds do not.
TEST_F(FloatingEntityTest, OnlyBoats1211To1219TriggerAndTheSideBoundsRemove) {
  struct Case {
    int type;
    bool armed;
    bool alive;
  };
  const Case cases[] = {{1110, false, true},
                        {1211, true, true},
                        {1219, true, true},
                        {1210, false, true},
                        {1201, false, true},
                        {CollisionManager::kOffLeftType, false, false},
                        {CollisionManager::kOffRightType, false, false},
                        {CollisionManager::kOffTopType, false, true},
                        {CollisionManager::kOffBottomType, false, true}};
  for (const Case& c : cases) {
    MineEntity* mine = Mine(0);
    BaseEntity* other = nullptr;
    // Real boats are made for 1110 and 1211–1219. The branch takes the off-screen types as the
    // collision manager's boundaries, relying on their ids being 1404 or above. Any other id goes
    // on a water entity relabelled with that type id, so only the id differs.
    if (c.type == 1110 || (c.type >= 1211 && c.type <= 1219)) {
      other = Boat(c.type, 1);
    } else if (c.type >= 1404) {
      other = world.collision().GetBoundary(c.type);
    } else {
      other = world.Create(WaterEntity::kTypeId);
      other->SetTypeId(c.type);
    }
    ASSERT_NE(other, nullptr);
    // The count is taken before each touch, so every case checks for exactly one switch sound when
    // the mine arms and none otherwise.
    const int switches = world.audio.PlayCount("MineSwitch");
    Touch(mine, other);
    EXPECT_EQ(mine->IsArmed(), c.armed) << c.type;
    EXPECT_EQ(mine->IsAlive(), c.alive) << c.type;
    EXPECT_EQ(world.audio.PlayCount("MineSwitch"), switches + (c.armed ? 1 : 0)) << c.type;
  }
}

TEST_F(FloatingEntityTest, TheMineBlinksBeepsOnEverySecondChangeAndExplodesOncePast5000) {
  MineEntity* mine = Mine(1);
  BoatEntity* boat = Boat(1212, 1);
  Touch(mine, boat);
  // A second touch neither re-arms the mine nor plays the switch sound again.
  Touch(mine, boat);  // armed once, switched once
  EXPECT_EQ(world.audio.PlayCount("MineSwitch"), 1);
  // The lambda looks the instance up afresh at each call, so every check reads the current drawn
  // state.
  const auto& instance = [&]() -> const FakeGraphicalResources::Instance& {
    return world.graphics.Get(mine->GetInstance());
  };

  // 10 ms frames: changes after 110, 220, ... ms; the first is silent.
  world.Run(11, 10);
  EXPECT_EQ(mine->GetBlinkOn(), 1);
  EXPECT_EQ(instance().frame, 0);
  EXPECT_EQ(instance().scale, ZVector3(0.8f, 0.8f, 0.8f));
  EXPECT_EQ(world.audio.PlayCount("MineBeep"), 0);
  world.Run(11, 10);
  EXPECT_EQ(mine->GetBlinkOn(), 0);
  EXPECT_EQ(instance().frame, 1);
  EXPECT_EQ(instance().scale, ZVector3(1.05f, 1.05f, 1.05f));
  EXPECT_EQ(world.audio.PlayCount("MineBeep"), 1);

  // The fast blink from the update in which the armed time reaches 3500.
  while (mine->GetArmedTime() < 3490) world.Step(10);
  EXPECT_EQ(mine->GetBlinkPeriod(), 100u);
  world.Step(10);
  EXPECT_EQ(mine->GetArmedTime(), 3500u);
  EXPECT_EQ(mine->GetBlinkPeriod(), 50u);

  // It goes off in the first update past 5000 ms, once.
  while (mine->GetArmedTime() < 5000) world.Step(10);
  EXPECT_TRUE(mine->IsAlive());
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
  // Calling Update directly with 1 ms puts the armed time at 5001, the first value past the fuse.
  mine->Update(1);
  const ZVector3 blast = mine->GetPosition();
  EXPECT_FALSE(mine->IsAlive());
  ASSERT_EQ(world.CountOf(HavocRadiusEntity::kTypeId), 1u);
  auto* circle = static_cast<HavocRadiusEntity*>(world.EntitiesOf(HavocRadiusEntity::kTypeId)[0]);
  EXPECT_EQ(circle->GetCollisionShape().GetRadius(), 80.0f);
  EXPECT_EQ(circle->GetDamage(), 50);
  // The blast circle takes the mine's side and position, with radius 80 and 50 damage.
  EXPECT_EQ(circle->GetSide(), 1);  // the half it surfaced on
  EXPECT_EQ(circle->GetPosition(), blast);
  // The explosion entity appears on the following update, while the blast circle is not made a
  // second time.
  mine->Update(10);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 1u);
  EXPECT_EQ(world.CountOf(HavocRadiusEntity::kTypeId), 1u);
}

TEST_F(FloatingEntityTest, ARealBoatSetsTheMineOffThroughTheCollisionPass) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  MineEntity* mine = Mine(0);
  world.Run(100, kFrame);  // surfaced and bobbing
  BoatEntity* boat = Boat(1211, 0);
  // Placing the boat at the mine's x lets the world's collision pass deliver the contact, instead
  // of a direct OnCollision call.
  boat->SetStartPosition(mine->GetPosition().x, 0.0f);
  world.Run(3, kFrame);
  EXPECT_TRUE(mine->IsArmed());
  // The reference turns false once the mine is removed, so the loop never reads a removed entity.
  const EntityRef ref(mine);
  int frames = 0;
  while (ref && frames < 200) {
    world.Step(kFrame);
    ++frames;
  }
  // The bound is 5000 / 40 = 125 fuse steps plus one step for the blast.
  EXPECT_LE(frames, 5000 / kFrame + 1);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 1u);
}

}  // namespace
