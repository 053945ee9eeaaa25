// The torpedo: where it starts for each target, cruising, locking on once in
// the target's half, homing with its beeps, gravity out of the water, its
// bubbles, what sets it off, and its marker's release.
#include <cmath>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/FishEntity.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/WaterEntity.h"
#include "weapons/TorpedoMissile.h"

namespace {

constexpr int kFrame = 40;
constexpr float kPi = 3.14159265358979f;

class TorpedoMissileTest : public GameWorldTest {
 protected:
  void SetUp() override {
    world.graphics.AddNode(TorpedoMissile::kModel, "locator1", ZVector3(-100, 0, 0));
    world.answers.Answer(MSG_GET_WATER_DEPTH, 200.0f);
  }
  TorpedoMissile* Torpedo(int side, int targetSide) {
    auto* torpedo = world.Create<TorpedoMissile>(TorpedoMissile::kTypeId);
    torpedo->Launch(side, targetSide);
    return torpedo;
  }
  HavocRadiusEntity* Blast() {
    const auto blasts = world.EntitiesOf(HavocRadiusEntity::kTypeId);
    return blasts.empty() ? nullptr : static_cast<HavocRadiusEntity*>(blasts.back());
  }
};

TEST_F(TorpedoMissileTest, ItStartsBeyondTheEdgeOppositeItsTargetsHalf) {
  TorpedoMissile* atLeft = Torpedo(1, 0);
  EXPECT_STREQ(atLeft->GetName(), "Torpedo Missile");
  EXPECT_EQ(atLeft->GetPosition(), ZVector3(360, -220, 0));
  EXPECT_EQ(atLeft->GetVelocity(), ZVector3(-0.3f, 0, 0));
  EXPECT_EQ(atLeft->GetRotation(), ZVector3(0, 0, kPi));
  TorpedoMissile* atRight = Torpedo(2, 3);
  EXPECT_EQ(atRight->GetPosition(), ZVector3(-360, -220, 0));
  EXPECT_EQ(atRight->GetVelocity(), ZVector3(0.3f, 0, 0));
  EXPECT_EQ(atRight->GetRotation(), ZVector3(0, 0, 0));
  EXPECT_TRUE(atRight->IsStarted());
  EXPECT_FALSE(atRight->IsHoming());
  const CollisionShape& shape = atRight->GetCollisionShape();
  EXPECT_EQ(shape.GetRadius(), 10.0f);
  EXPECT_EQ(shape.GetCategory(), 64);
  EXPECT_EQ(shape.GetCollidesWith(), 36);
  const auto& model = world.graphics.Get(atRight->GetInstance());
  EXPECT_EQ(model.resourceId, TorpedoMissile::kModel);
  EXPECT_EQ(model.scale, ZVector3(0.04f, 0.04f, 0.04f));
  const auto& marker = world.graphics.Get(atRight->GetBubbleMarker());
  EXPECT_EQ(marker.parent, atRight->GetInstance());
  EXPECT_EQ(marker.parentNode, "locator1");
  EXPECT_EQ(world.audio.PlayedNames(),
            (std::vector<std::string>{"BazookaFire", "TorpedoSurge", "BazookaFire", "TorpedoSurge"}));
  EXPECT_EQ(world.audio.Plays().back().position, ZVector3(-360, -220, 0));
  EXPECT_EQ(TorpedoMissile::GetExplosionRadius(), 50.0f);
  // Not launched, it does nothing.
  auto* idle = world.Create<TorpedoMissile>(TorpedoMissile::kTypeId);
  world.Step(kFrame);
  EXPECT_EQ(idle->GetPosition(), ZVector3(0, 0, 0));
}

TEST_F(TorpedoMissileTest, ItCruisesUntilPastTheCentreThenLocksOnBelowTheTargetBoat) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // the surface at -140
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 0, ZVector3(-150, -130, 7));
  TorpedoMissile* torpedo = Torpedo(1, 0);
  float lastX = 400.0f;
  while (!torpedo->IsHoming()) {
    // Straight along y = -220, never near the unlocked point (0, 0, 0).
    ASSERT_EQ(torpedo->GetPosition().y, -220.0f);
    ASSERT_TRUE(torpedo->IsAlive());
    lastX = torpedo->GetPosition().x;
    world.Step(kFrame);
  }
  // It locked in the first update that began with x < 0.
  EXPECT_LT(lastX, 0.0f);
  EXPECT_GE(lastX + 0.3f * kFrame, 0.0f);
  EXPECT_EQ(torpedo->GetTargetPoint(), ZVector3(-150, -160, 0));
  // Rolling as it goes.
  EXPECT_NEAR(torpedo->GetRotation().x, 0.008f * kFrame * (360.0f - lastX + 0.3f * kFrame) /
                                            (0.3f * kFrame), 0.5f);

  // Without a player to answer, it homes on the point below the surface at
  // x = 0.
  TorpedoMissile* blind = Torpedo(0, 1);
  while (!blind->IsHoming()) world.Step(kFrame);
  EXPECT_EQ(blind->GetTargetPoint(), ZVector3(0, -160, 0));
}

TEST_F(TorpedoMissileTest, HomingItBeepsAtMostFiveTimesEachMoreThan80MsApartAndExplodesAtTheTarget) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(250, -130, 0));
  TorpedoMissile* torpedo = Torpedo(0, 1);
  const EntityRef ref(torpedo);
  ZVector3 last = torpedo->GetPosition();
  while (ref) {
    last = torpedo->GetPosition();
    world.Step(30);
    ASSERT_LT(world.audio.GetClock(), 20000);
  }
  std::vector<int> beeps;
  for (const auto& play : world.audio.Plays()) {
    if (play.name == "TorpedoTargeting") beeps.push_back(play.atMs);
  }
  ASSERT_EQ(beeps.size(), 5u);
  for (size_t i = 1; i < beeps.size(); ++i) EXPECT_GT(beeps[i] - beeps[i - 1], 80);
  // It went off within 10 of the target point, for its launcher.
  HavocRadiusEntity* blast = Blast();
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->GetSide(), 0);
  EXPECT_EQ(blast->GetDamage(), 50);
  EXPECT_EQ(blast->GetCollisionShape().GetRadius(), 50.0f);
  EXPECT_LT(blast->GetPosition().Distance(ZVector3(250, -160, 0)), 10.0f);
  EXPECT_LT(last.Distance(ZVector3(250, -160, 0)), 30.0f);
}

TEST_F(TorpedoMissileTest, OutOfTheWaterGravityPullsItDown) {
  // The left sea's surface at -200, the right one's at -100.
  world.AddWater(WaterEntity::kLayoutLeft, 40.0f);
  world.AddWater(WaterEntity::kLayoutRight, 140.0f);
  TorpedoMissile* over = Torpedo(1, 0);
  TorpedoMissile* under = Torpedo(0, 1);
  // Mirrored about x = 0, each locked on the point (0, -220) that nobody
  // answering leaves.
  const auto place = [&] {
    over->SetPosition(-100, -150, 0);
    over->SetVelocity(0.3f, 0, 0);
    under->SetPosition(100, -150, 0);
    under->SetVelocity(-0.3f, 0, 0);
  };
  over->SetVelocity(-0.3f, 0, 0);
  under->SetVelocity(0.3f, 0, 0);
  over->SetPosition(-100, -150, 0);
  under->SetPosition(100, -150, 0);
  world.Step(kFrame);
  ASSERT_TRUE(over->IsHoming() && under->IsHoming());
  EXPECT_EQ(over->GetTargetPoint(), under->GetTargetPoint());
  place();
  world.Step(kFrame);
  // The same pull towards the target; above its water 5 x 0.001 a ms more
  // downwards, before the drag.
  EXPECT_NEAR(over->GetVelocity().y - under->GetVelocity().y,
              -0.005f * kFrame * (1.0f - 0.001f * kFrame), 1e-5f);
  EXPECT_NEAR(over->GetVelocity().x, -under->GetVelocity().x, 1e-6f);
}

TEST_F(TorpedoMissileTest, BubblesRiseFromItsMarker) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  TorpedoMissile* torpedo = Torpedo(0, 1);
  world.Step(kFrame);
  const auto bubbles = world.EntitiesOf(BubbleEntity::kTypeId);
  ASSERT_EQ(bubbles.size(), 1u);
  // Spawned at the marker, then risen (at most 0.08 a ms) and wobbling (at
  // most 4.5 to either side) in its first update.
  const ZVector3 marker = world.graphics.WorldTransform(torpedo->GetBubbleMarker()).translation;
  EXPECT_NEAR(bubbles[0]->GetPosition().y, marker.y + 0.06f * kFrame, 0.02f * kFrame + 1e-3f);
  EXPECT_NEAR(bubbles[0]->GetPosition().x, marker.x, 4.5f);
  EXPECT_NE(marker, torpedo->GetPosition());
  world.Run(4, 10);  // 40 ms more in 10 ms frames: one bubble after > 20 ms
  EXPECT_EQ(world.CountOf(BubbleEntity::kTypeId), 2u);
  // The marker goes with the torpedo.
  const int32_t handle = torpedo->GetBubbleMarker();
  torpedo->SetAlive(false);
  world.Step(kFrame);
  EXPECT_FALSE(world.graphics.IsLive(handle));
}

TEST_F(TorpedoMissileTest, AnEnemyBoatOrAFishOfTheOtherHalfSetsItOff) {
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  world.answers.Answer(MSG_GET_WATER_DEPTH, 200.0f);
  struct Case {
    int launcher;
    int type;
    int otherSide;  // a boat's side, or a fish's half (0 left)
    bool explodes;
  };
  const Case cases[] = {
      {0, 1211, 1, true},  {0, 1219, 3, true},  {0, 1215, 2, false}, {1, 1212, 0, true},
      {1, 1212, 3, false}, {0, 1110, 1, false}, {0, 1113, 1, true},  {0, 1136, 0, false},
      {1, 1114, 0, true},  {1, 1135, 1, false}, {0, 1116, 1, false}, {0, 1201, 1, false}};
  for (const Case& c : cases) {
    TorpedoMissile* torpedo = Torpedo(c.launcher, 1 - c.launcher);
    BaseEntity* other = nullptr;
    if (c.type == 1110 || c.type >= 1211) {
      auto* boat = world.Create<BoatEntity>(c.type);
      boat->SetSide(c.otherSide);
      other = boat;
    } else if (c.type == 1113 || c.type == 1114 || c.type == 1135 || c.type == 1136) {
      auto* fish = world.Create<FishEntity>(c.type);
      fish->Enter(c.otherSide == 0, 0.0f);
      other = fish;
    } else {
      other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
      other->SetTypeId(c.type);
    }
    torpedo->OnCollision(other, nullptr, nullptr);
    EXPECT_EQ(!torpedo->IsAlive(), c.explodes) << c.launcher << " " << c.type << " "
                                               << c.otherSide;
    if (c.explodes) {
      EXPECT_EQ(Blast()->GetSide(), c.launcher);
      EXPECT_EQ(Blast()->GetPosition(), torpedo->GetPosition());
    }
  }
}

}  // namespace
