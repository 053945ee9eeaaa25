// The crosshair: its sprite, the colour table and the orders of SetLit and
// SetColour, staying put without an owner, and standing 45 in front of its
// owner's weapon, shown while the owner may fire and the weapon wants it.
#include <array>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "WeaponTestRig.h"
#include "entities/CharacterEntity.h"
#include "weapons/BaseWeapon.h"
#include "weapons/Crosshair.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// Fixture that makes crosshairs in the test world and reads back what the fake graphics recorded
// for them: the instance's current state and the list of calls made.
class CrosshairTest : public GameWorldTest {
 protected:
  // Creates by type id through the world; the result can be null, so the first test asserts on it
  // before any use.
  Crosshair* Make() { return world.Create<Crosshair>(Crosshair::kTypeId); }
  // Reads the colour the fake graphics holds for the crosshair's instance, which is the last
  // colour written to it, not a field of the crosshair.
  Rgba ColourOf(const Crosshair& crosshair) {
    return world.graphics.Get(crosshair.GetInstance()).colour;
  }
  // Counts SetColour calls across the whole world since it was set up, so callers take a
  // difference around each step to get only that step's writes.
  size_t ColourWrites() { return world.graphics.CallsOf("SetColour").size(); }
};

TEST_F(CrosshairTest, ItIsAnUnlitBlackSpriteWithoutCollisions) {
  Crosshair* crosshair = Make();
  ASSERT_NE(crosshair, nullptr);
  EXPECT_STREQ(crosshair->GetName(), "Crosshair");
  const FakeGraphicalResources::Instance& sprite = world.graphics.Get(crosshair->GetInstance());
  EXPECT_EQ(sprite.resourceId, Crosshair::kSprite);
  EXPECT_EQ(sprite.frame, 0);
  EXPECT_EQ(sprite.scale, ZVector3(0.7f, 0.7f, 0.7f));
  // Opaque black (alpha 255) is the starting colour, and it is the same black that SetLit(false)
  // writes after a lit period in the next test.
  EXPECT_EQ(sprite.colour, (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(world.graphics.GetBin(Crosshair::kSprite), std::make_pair(28, 28));
  EXPECT_EQ(world.graphics.GetDepthCheck(Crosshair::kSprite), 0);
  EXPECT_EQ(world.graphics.GetDepthWrite(Crosshair::kSprite), 0);
  // Lit and shown are separate flags: a new crosshair is shown but not lit, and the last test
  // shows that being shown alone does not make the sprite visible.
  EXPECT_FALSE(crosshair->IsLit());
  EXPECT_TRUE(crosshair->IsShown());
  // No shape, no category and an empty mask, so nothing can collide with the crosshair.
  EXPECT_EQ(crosshair->GetCollisionShape().GetKind(), kShapeNone);
  EXPECT_EQ(crosshair->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(crosshair->GetCollisionShape().GetCollidesWith(), 0);
}

TEST_F(CrosshairTest, OrdersOfSetLitAndSetColour) {
  // An operation: 'c' SetColour(code), 'l' SetLit(true), 'u' SetLit(false).
  struct Step {
    char op;
    int code;
    Rgba colour;   // the sprite's colour after it
    int writes;    // colour writes it made
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Rgba black{0, 0, 0, 255}, red{234, 58, 6, 255}, green{85, 197, 38, 255},
      white{255, 255, 255, 255}, yellow{255, 229, 18, 255}, purple{152, 51, 252, 255},
      orange{255, 142, 5, 255};
  // Each case starts from a fresh, unlit black crosshair. In the third case SetColour(3) writes
  // green once, the first SetLit(true) writes green again, the second SetLit(true) changes nothing
  // and writes nothing, and SetLit(false) writes black once. The last case shows that codes 0 and
  // 6, which are outside 1 to 5, give white.
  const Case cases[] = {
      {"unlit again writes nothing", {{'u', 0, black, 0}}},
      {"a colour shows although unlit; unlit again keeps it",
       {{'c', 2, red, 1}, {'u', 0, red, 0}}},
      {"lit shows the colour, once; unlit is black",
       {{'c', 3, green, 1}, {'l', 0, green, 1}, {'l', 0, green, 0}, {'u', 0, black, 1}}},
      {"lit before the colour: white, then the colour at once",
       {{'l', 0, white, 1}, {'c', 1, yellow, 1}}},
      {"the table", {{'c', 4, purple, 1}, {'c', 5, orange, 1}, {'c', 0, white, 1},
                     {'c', 6, white, 1}, {'c', 2, red, 1}}},
  };
  for (const Case& c : cases) {
    Crosshair* crosshair = Make();
    for (const Step& step : c.steps) {
      // Taken before each operation so that the expected write count covers only this step.
      const size_t before = ColourWrites();
      if (step.op == 'c') crosshair->SetColour(step.code);
      if (step.op == 'l') crosshair->SetLit(true);
      if (step.op == 'u') crosshair->SetLit(false);
      // The case name, operation letter and code are streamed so a failure points at the exact
      // step.
      EXPECT_EQ(ColourOf(*crosshair), step.colour) << c.name << " " << step.op << step.code;
      EXPECT_EQ(ColourWrites() - before, static_cast<size_t>(step.writes)) << c.name;
    }
    // Each case's crosshair is marked dead, so the next case works on its own new crosshair; the
    // world-wide write counter keeps running, which is why differences are compared.
    crosshair->SetAlive(false);
  }
}

TEST_F(CrosshairTest, WithoutAnOwnerItStaysWhereItWasMade) {
  // Made straight from the root entity, so no owner or weapon is attached.
  BaseEntity* crosshair =
      world.root().CreateEntityOfType(Crosshair::kTypeId);
  crosshair->SetPosition(12, 34, 15);
  // Five 40 ms frames of updates leave the position where SetPosition put it and the offset at
  // zero.
  world.Run(5, 40);
  EXPECT_EQ(crosshair->GetPosition(), ZVector3(12, 34, 15));
  EXPECT_EQ(static_cast<Crosshair*>(crosshair)->GetOffsetFromWeapon(), ZVector3(0, 0, 0));
}

TEST_F(CrosshairTest, ItStands45AlongTheAimAndShowsWhileTheOwnerMayFireAndTheWeaponWantsIt) {
  // The rig supplies the weapons. RunUntilAiming must succeed before the held weapon and its
  // crosshair exist to be checked.
  WeaponTestRig::Install(world);
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
  Crosshair* crosshair = character->GetHeldWeapon()->GetCrosshair();
  ASSERT_NE(crosshair, nullptr);
  EXPECT_EQ(crosshair->GetOwner(), character);
  // One more frame after aiming begins lets the crosshair follow the weapon.
  world.Step(40);
  const ZVector3 weapon = character->GetWeaponPosition();
  ZVector3 aim = character->GetWeaponAimDirection();
  // Scales the aim direction to length 45. For example, an aim of (3, 4, 0) has magnitude 5 and
  // becomes (27, 36, 0).
  aim *= 45.0f / aim.Magnitude();
  EXPECT_TRUE(crosshair->GetPosition().IsAlmostEqual(weapon + aim, 1e-3f));
  EXPECT_TRUE(crosshair->GetOffsetFromWeapon().IsAlmostEqual(aim, 1e-3f));
  // The sprite instance is moved to the same point as the entity.
  EXPECT_EQ(world.graphics.Get(crosshair->GetInstance()).position, crosshair->GetPosition());
  // Lit in the weapon's colour while it aims.
  EXPECT_TRUE(crosshair->IsLit());

  struct Case {
    bool firingAllowed;
    bool shown;
    bool visible;
  };
  // Only the first case is visible: the sprite shows only while the owner may fire and
  // SetVisible(true) holds. Each case steps one frame so that the update applies the new pair.
  for (const Case& c : {Case{true, true, true}, Case{false, true, false},
                        Case{true, false, false}, Case{false, false, false}}) {
    character->SetFiringAllowed(c.firingAllowed);
    crosshair->SetVisible(c.shown);
    world.Step(40);
    EXPECT_EQ(world.graphics.Get(crosshair->GetInstance()).visible, c.visible)
        << c.firingAllowed << c.shown;
  }
}

}  // namespace
