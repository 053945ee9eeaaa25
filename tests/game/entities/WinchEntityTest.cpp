// The winch: one made by the factory (no boat, crosshair or parts) lives
// through updates and toggles; one built with a boat and a crosshair
// launches along the crosshair, flies, hooks a pickup and holds it, and is
// wound in by a second toggle, the divider or a wall.
#include <cmath>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/WinchEntity.h"
#include "weapons/BaseWeapon.h"
#include "weapons/Crosshair.h"

namespace {

class WinchTest : public GameWorldTest {
 protected:
  ProbeEntity* Other(int type, float x, float y) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    other->SetPosition(x, y, 0);
    return other;
  }
  ScopedEntityCreator probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

TEST_F(WinchTest, AWinchFromTheFactoryLivesThroughUpdatesAndTogglesWithoutItsBoat) {
  auto* winch = world.Create<WinchEntity>(WinchEntity::kTypeId);
  ASSERT_NE(winch, nullptr);
  EXPECT_STREQ(winch->GetName(), "Winch");
  const CollisionShape& shape = winch->GetCollisionShape();
  EXPECT_EQ(shape.GetKind(), kShapeNone);
  EXPECT_EQ(shape.GetCategory(), 0);
  EXPECT_EQ(shape.GetCollidesWith(), 1024);
  winch->SetPosition(10, 20, 0);
  world.Run(3, 20);
  winch->Toggle();
  world.Run(3, 20);
  EXPECT_EQ(winch->GetState(), WinchEntity::kStowed);
  EXPECT_EQ(winch->GetPosition(), ZVector3(10, 20, 0));
  EXPECT_TRUE(world.audio.Plays().empty());
  // Something hooked is still let go.
  winch->Hook(Other(1117, 50, 60));
  world.Step(20);
  EXPECT_EQ(winch->GetState(), WinchEntity::kHooked);
  EXPECT_EQ(winch->GetPosition(), ZVector3(50, 60, 0));
  winch->Toggle();
  EXPECT_EQ(winch->GetState(), WinchEntity::kStowed);
  EXPECT_EQ(winch->GetHooked(), nullptr);
  EXPECT_EQ(world.audio.PlayedNames(), std::vector<std::string>{"WinchRetract"});
  world.Run(3, 20);
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

TEST_F(WinchTest, AWinchOfABoatLaunchesAlongTheCrosshairAndIsWoundInAgain) {
  WeaponTestRig::Install(world);
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
  BoatEntity* boat = character->GetBoat();
  Crosshair* crosshair = character->GetHeldWeapon()->GetCrosshair();
  ASSERT_TRUE(boat->FacesLeft() || boat->FacesRight());
  ZVector3 aim = crosshair->GetOffsetFromWeapon();
  aim *= 1.0f / aim.Magnitude();

  auto* winch = new WinchEntity(boat, crosshair);
  EXPECT_EQ(winch->GetTypeId(), WinchEntity::kTypeId);
  winch->Toggle();
  ASSERT_EQ(winch->GetState(), WinchEntity::kFlying);
  EXPECT_EQ(world.audio.PlayedNames().back(), "WinchLaunch");
  EXPECT_TRUE(winch->GetVelocity().IsAlmostEqual(aim * 500.0f, 1e-2f));
  EXPECT_EQ(winch->GetCollisionShape().GetKind(), kShapeCircle);
  EXPECT_EQ(winch->GetCollisionShape().GetRadius(), 10.0f);
  const ZVector3 from = winch->GetPosition();
  winch->Update(20);
  EXPECT_TRUE(winch->GetPosition().IsAlmostEqual(from + aim * 10.0f, 1e-3f));
  // The second toggle winds it in; stowed, it sits at the boat.
  winch->Toggle();
  EXPECT_EQ(winch->GetState(), WinchEntity::kStowed);
  EXPECT_EQ(world.audio.PlayedNames().back(), "WinchRetract");
  EXPECT_EQ(winch->GetCollisionShape().GetKind(), kShapeNone);
  winch->Update(20);
  EXPECT_EQ(winch->GetPosition(), boat->GetPosition());

  // It hooks a star and holds it; the divider does not free it, a toggle
  // does. Flying, the divider bounces it back, and so does a wall.
  winch->Toggle();
  ProbeEntity* star = Other(1117, 40, 80);
  winch->OnCollision(star, nullptr, nullptr);
  ASSERT_EQ(winch->GetState(), WinchEntity::kHooked);
  EXPECT_EQ(winch->GetHooked(), star);
  winch->OnCollision(Other(1111, 0, 0), nullptr, nullptr);
  EXPECT_EQ(winch->GetState(), WinchEntity::kHooked);
  star->SetPosition(45, 85, 0);
  winch->Update(20);
  EXPECT_EQ(winch->GetPosition(), ZVector3(45, 85, 0));
  winch->Toggle();
  EXPECT_EQ(winch->GetState(), WinchEntity::kStowed);
  EXPECT_EQ(winch->GetHooked(), nullptr);
  winch->Toggle();
  winch->OnCollision(Other(1111, 0, 0), nullptr, nullptr);
  EXPECT_EQ(winch->GetState(), WinchEntity::kStowed);
  EXPECT_EQ(world.audio.PlayCount("WinchBounce"), 1);
  winch->Toggle();
  winch->OnCollision(Other(1401, 0, 0), nullptr, nullptr);
  EXPECT_EQ(winch->GetState(), WinchEntity::kStowed);
  EXPECT_EQ(world.audio.PlayCount("WinchRetract"), 4);
  delete winch;
}

}  // namespace
