// The airstrike and the spare missiles: the cursor's patrol and its turn
// at an off-screen bound, its release into a blinking end and a delivery;
// the delivery's approach from the far side, its drops near the target
// (none of which makes an entity) and its end at the bound beyond; the
// animal missile's spin and squeak; the postal missile.
#include <cmath>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "entities/EntityRef.h"
#include "tasks/EntityRegistry.h"
#include "weapons/AirstrikeCursorEntity.h"
#include "weapons/AnimalMissile.h"

namespace {

class AirstrikeTest : public GameWorldTest {
 protected:
  // A cursor moving right (the factory draws the way).
  AirstrikeCursorEntity* RightwardCursor() {
    for (int tries = 0; tries < 20; ++tries) {
      auto* cursor = world.Create<AirstrikeCursorEntity>(AirstrikeCursorEntity::kTypeId);
      if (cursor->GetVelocity().x > 0.0f) return cursor;
      cursor->SetAlive(false);
    }
    ADD_FAILURE() << "no cursor moving right";
    return nullptr;
  }
};

TEST_F(AirstrikeTest, TheCursorPatrolsTheTopFromARandomPlaceAndTurnsAtTheBound) {
  for (int i = 0; i < 6; ++i) {
    auto* cursor = world.Create<AirstrikeCursorEntity>(AirstrikeCursorEntity::kTypeId);
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->GetName(), "Airstrike Cursor");
    const ZVector3 at = cursor->GetPosition();
    EXPECT_EQ(at.y, 220.0f);
    EXPECT_GE(at.x, -320.0f);
    EXPECT_LT(at.x, 300.0f);
    // Odd k = x + 320 moves right from frame 7, even k left from frame 0.
    const bool right = static_cast<int>(at.x + 320.0f) % 2 == 1;
    EXPECT_EQ(cursor->GetVelocity(), ZVector3(right ? 400.0f : -400.0f, 0, 0));
    EXPECT_EQ(cursor->GetFrameIndex(), right ? 7 : 0);
    EXPECT_EQ(cursor->GetPayloadType(), 1126);
    EXPECT_EQ(cursor->GetCollisionShape().GetRadius(), 20.0f);
    EXPECT_EQ(cursor->GetCollisionShape().GetCategory(), 0);
    EXPECT_EQ(cursor->GetCollisionShape().GetCollidesWith(), 1024);
    cursor->SetAlive(false);
  }
  world.Step(20);

  EntityRef ref = RightwardCursor();
  auto* cursor = ref.Get<AirstrikeCursorEntity>();
  cursor->SetPosition(300, 220, 0);
  // Past x = 340 it meets the right bound: it stands while its frames run
  // from 7 to 0 at 15 a second, then moves left.
  int standing = 0;
  std::vector<int> frames;
  float x = cursor->GetPosition().x;
  for (int frame = 0; frame < 60 && cursor->GetVelocity().x > 0.0f; ++frame) world.Step(20);
  ASSERT_LT(cursor->GetVelocity().x, 0.0f);
  EXPECT_LE(cursor->GetPosition().x, 340.0f);
  x = cursor->GetPosition().x;
  while (cursor->GetFrameRate() != 0.0f && standing < 2000) {
    world.Step(20);
    standing += 20;
    if (frames.empty() || frames.back() != cursor->GetFrameIndex()) {
      frames.push_back(cursor->GetFrameIndex());
    }
    EXPECT_EQ(cursor->GetPosition().x, x);
  }
  EXPECT_GE(standing, 440);
  EXPECT_LE(standing, 500);
  EXPECT_EQ(frames, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
  world.Step(20);
  EXPECT_FLOAT_EQ(cursor->GetPosition().x, x - 8.0f);
  world.Run(10, 20);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

TEST_F(AirstrikeTest, ReleasingTheCursorBlinksItAwayAndSendsTheDelivery) {
  EntityRef ref = RightwardCursor();
  auto* cursor = ref.Get<AirstrikeCursorEntity>();
  cursor->SetPosition(-100, 220, 0);
  world.messages.Clear();
  cursor->Release();
  EXPECT_TRUE(cursor->IsDying());
  EXPECT_TRUE(cursor->IsPingPong());
  ASSERT_EQ(world.CountOf(AirstrikeDeliveryEntity::kTypeId), 1u);
  auto* delivery = static_cast<AirstrikeDeliveryEntity*>(
      world.EntitiesOf(AirstrikeDeliveryEntity::kTypeId).at(0));
  EXPECT_EQ(delivery->GetPayloadType(), 1126);
  EXPECT_EQ(delivery->GetTargetPoint(), ZVector3(-100, 220, 0));
  // It blinks between frames 8 and 15 for 2 s, then it is gone.
  int lowest = 99, highest = -1;
  for (int frame = 0; frame < 120; ++frame) {
    world.Step(20);
    if (!ref) break;
    EXPECT_LT(frame, 101);
    lowest = std::min(lowest, cursor->GetFrameIndex());
    highest = std::max(highest, cursor->GetFrameIndex());
  }
  EXPECT_FALSE(ref);
  EXPECT_EQ(lowest, 8);
  EXPECT_EQ(highest, 15);
}

TEST_F(AirstrikeTest, ADeliveryEntersFromTheFarSideAndDropsAtMostEvery50MsNearItsTarget) {
  const struct {
    float targetX;
    float entryX;
  } cases[] = {{0.0f, -320.0f}, {-100.0f, 320.0f}, {150.0f, -320.0f}};
  for (const auto& c : cases) {
    EntityRef ref = world.Create(AirstrikeDeliveryEntity::kTypeId);
    auto* delivery = ref.Get<AirstrikeDeliveryEntity>();
    EXPECT_STREQ(delivery->GetName(), "Airstrike Delivery");
    EXPECT_EQ(delivery->GetCollisionShape().GetRadius(), 1.0f);
    EXPECT_EQ(delivery->GetCollisionShape().GetCollidesWith(), 0);
    delivery->SetPosition(c.targetX, 200, 5);
    delivery->Start(1126);
    EXPECT_EQ(delivery->GetPosition(), ZVector3(c.entryX, 210, 0));
    EXPECT_EQ(delivery->GetVelocity().x, c.entryX < 0 ? 400.0f : -400.0f);
    const auto& sprite = world.graphics.Get(delivery->GetInstance());
    EXPECT_EQ(sprite.resourceId, AirstrikeDeliveryEntity::kSprite);
    EXPECT_EQ(sprite.scale, ZVector3(0.2f, 0.2f, 0.2f));

    // The delivery's x and the time of each drop.
    std::vector<std::pair<float, int>> drops;
    int clock = 0;
    world.messages.onMessage = [&](const RecordedMessage& m) {
      if (m.id == MSG_CREATE_ENTITY && m.param == 1126) {
        drops.emplace_back(ref.Get()->GetPosition().x, clock);
      }
    };
    float lastX = delivery->GetPosition().x;
    for (int frame = 0; frame < 200 && ref; ++frame) {
      lastX = ref.Get()->GetPosition().x;
      clock += 20;
      world.Step(20);
    }
    world.messages.onMessage = nullptr;
    // It ends at the bound beyond its target, and nothing was made.
    EXPECT_FALSE(ref);
    EXPECT_GT(std::fabs(lastX + (c.entryX < 0 ? 8.0f : -8.0f)), 320.0f);
    EXPECT_EQ(world.CountOf(1126), 0u);
    ASSERT_GE(drops.size(), 6u);
    for (size_t i = 0; i < drops.size(); ++i) {
      EXPECT_LT(std::fabs(drops[i].first - c.targetX), 90.0f);
      if (i > 0) {
        EXPECT_GT(drops[i].second - drops[i - 1].second, 50);
      }
    }
  }
}

TEST_F(AirstrikeTest, TheAnimalMissileSpinsAndSqueaksWhenItBounces) {
  auto* missile = world.Create<AnimalMissile>(AnimalMissile::kTypeId);
  ASSERT_NE(missile, nullptr);
  EXPECT_STREQ(missile->GetName(), "Animal Missile");
  const CollisionShape& shape = missile->GetCollisionShape();
  EXPECT_EQ(shape.GetRadius(), 8.0f);
  EXPECT_EQ(shape.GetCategory(), 64);
  EXPECT_EQ(shape.GetCollidesWith(), 0x7fff);
  EXPECT_EQ(missile->GetLifetimeMs(), 5000);
  EXPECT_EQ(missile->GetScale(), ZVector3(0.5f, 0.5f, 0.5f));
  EXPECT_GE(missile->GetSpinRate(), -4.0f);
  EXPECT_LT(missile->GetSpinRate(), 3.74f);
  EXPECT_FALSE(missile->IsMissileType(AnimalMissile::kTypeId));
  EXPECT_EQ(EntityRegistry::GetSideReader(AnimalMissile::kTypeId), &BaseMissile::ReadSide);

  missile->SetPosition(0, 100, 0);
  missile->SetVelocity(50, 0, 0);
  world.Run(5, 20);
  EXPECT_NEAR(missile->GetRotation().z, 0.1f * missile->GetSpinRate(), 1e-5f);
  EXPECT_GT(missile->GetPosition().x, 4.0f);
  // Moving into a solid it bounces and squeaks.
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  BaseEntity* wall = world.Create(ProbeEntity::kTypeId);
  const ZVector3 point = missile->GetPosition(), normal(-1, 0, 0);
  missile->OnCollision(wall, &point, &normal);
  EXPECT_EQ(world.audio.PlayedNames(), std::vector<std::string>{"CuteAnimal"});
  EXPECT_LT(missile->GetVelocity().x, 0.0f);
  EXPECT_TRUE(world.graphics.LogLines().empty());

  // The postal missile has nothing of its own and no type id.
  auto* postal = new PostalMissile();
  EXPECT_STREQ(postal->GetName(), "Postal Missile");
  EXPECT_EQ(postal->GetCollisionShape().GetRadius(), BaseMissile::kRadius);
  delete postal;
}

}  // namespace
