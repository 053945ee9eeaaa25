// The radius collision checker: recording touches without an owner,
// forwarding with one (never the owner itself), enabling and disabling,
// ignored types, the debug dot, and a character's checker passing a missile
// strike on to its character.
#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "app/GameSwitches.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "tasks/GameRecords.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

// Tests the radius collision checker inside the game test world, either by stepping the world,
// which runs a collision pass and then updates, or by calling OnCollision and Update directly.
// Each test then inspects the checker's touched list and contact points, an owner probe's recorded
// contacts, the checker's shape kind and masks, or its debug graphic. Probe() only works while
// m_probes registers ProbeEntity::Make. The last test builds a character from a stored record and
// follows a missile hit through the character's checker to the boat's health.
class RadiusCollisionCheckerTest : public GameWorldTest {
 protected:
  ProbeEntity* Probe() { return world.Create<ProbeEntity>(ProbeEntity::kTypeId); }
  // The radius is set right after creation, so the circle is already sized when the first
  // collision pass runs.
  RadiusCollisionChecker* Checker(float x, float y, float radius) {
    auto* checker =
        world.Create<RadiusCollisionChecker>(RadiusCollisionChecker::kProbeTypeId);
    checker->SetPosition(x, y, 0);
    checker->SetRadius(radius);
    return checker;
  }

  // This registration lives as long as the fixture, and every probe the tests create depends on
  // it.
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

TEST_F(RadiusCollisionCheckerTest, StartsAsAnEnabledCircleOfRadiusZeroThatWantsEverything) {
  // Both type ids must give the same defaults; the character type only gets other masks once a
  // character sets it up.
  for (int type : {RadiusCollisionChecker::kProbeTypeId,
                   RadiusCollisionChecker::kCharacterTypeId}) {
    auto* checker = world.Create<RadiusCollisionChecker>(type);
    ASSERT_NE(checker, nullptr) << type;
    EXPECT_STREQ(checker->GetName(), "Radius Collision Checker");
    EXPECT_TRUE(checker->IsEnabled());
    EXPECT_EQ(checker->GetRadius(), 0.0f);
    EXPECT_EQ(checker->GetPosition(), ZVector3(0, 0, 0));
    EXPECT_EQ(checker->GetOwner(), nullptr);
    const CollisionShape& shape = checker->GetCollisionShape();
    EXPECT_EQ(shape.GetKind(), kShapeCircle);
    EXPECT_EQ(shape.GetCategory(), 0);
    EXPECT_EQ(shape.GetCollidesWith(), 0x7FFF);
  }
}

TEST_F(RadiusCollisionCheckerTest, WithoutOwnerItKeepsTouchesUntilItsNextUpdate) {
  RadiusCollisionChecker* checker = Checker(0, 0, 20);
  ProbeEntity* near = Probe()->Circle(15, 0, 10, 1, 0);
  Probe()->Circle(100, 0, 10, 1, 0);
  // The step's collision pass fills the touched list, and the checker's own update in the same
  // step empties it, so nothing is left afterwards.
  world.Step(40);
  EXPECT_TRUE(checker->GetTouched().empty());  // emptied by its update
  // Touched entities and contact points stay index-aligned, one entry per call. A null point is
  // stored as the origin, as the assertion on index 1 shows.
  checker->OnCollision(near, &near->GetPosition(), nullptr);
  checker->OnCollision(near, nullptr, nullptr);
  ASSERT_EQ(checker->GetTouched().size(), 2u);
  EXPECT_EQ(checker->GetTouched()[0], near);
  EXPECT_EQ(checker->GetContactPoints()[0], ZVector3(15, 0, 0));
  EXPECT_EQ(checker->GetContactPoints()[1], ZVector3(0, 0, 0));
  checker->Update(40);
  EXPECT_TRUE(checker->GetTouched().empty());
  EXPECT_TRUE(checker->GetContactPoints().empty());
  // In the pass: the near probe is met, the far one not.
  EXPECT_EQ(near->With(RadiusCollisionChecker::kProbeTypeId).size(), 1u);
}

TEST_F(RadiusCollisionCheckerTest, WithAnOwnerItForwardsEveryContactButTheOwnersOwn) {
  ProbeEntity* owner = Probe()->Circle(0, 0, 5, 1, 0);
  RadiusCollisionChecker* checker = Checker(0, 0, 20);
  checker->SetOwner(owner);
  ProbeEntity* other = Probe()->Circle(18, 0, 5, 2, 0);
  // The other probe sits at 18 with radius 5, so its circle cannot reach the owner's (0 to 5) but
  // does reach the checker's (20). Any contact the owner has with it therefore came through the
  // checker.
  world.Step(40);
  // The owner met the checker itself (their own pair) and, through the
  // checker, the other probe; never itself.
  for (const ProbeEntity::Contact& contact : owner->contacts) EXPECT_NE(contact.other, owner);
  ASSERT_EQ(owner->With(ProbeEntity::kTypeId).size(), 1u);
  EXPECT_EQ(owner->With(ProbeEntity::kTypeId)[0].other, other);
  // Forwarded contacts are not also kept in the checker's own touched list.
  EXPECT_TRUE(checker->GetTouched().empty());

  const ZVector3 point(1, 2, 3), normal(0, 1, 0);
  owner->contacts.clear();
  // A contact with the owner itself is dropped instead of being forwarded back to it.
  checker->OnCollision(owner, &point, &normal);
  EXPECT_TRUE(owner->contacts.empty());
  checker->OnCollision(other, &point, &normal);
  ASSERT_EQ(owner->contacts.size(), 1u);
  EXPECT_EQ(owner->contacts[0].point, point);
  EXPECT_EQ(owner->contacts[0].normal, normal);
  // A dead checker passes nothing on.
  checker->SetAlive(false);
  checker->OnCollision(other, &point, &normal);
  EXPECT_EQ(owner->contacts.size(), 1u);
}

TEST_F(RadiusCollisionCheckerTest, AnOwnerDeletedFirstGetsNothingAndTheCheckerRecordsNothing) {
  ProbeEntity* owner = Probe()->Circle(0, 0, 5, 0, 0);
  RadiusCollisionChecker* checker = Checker(0, 0, 20);
  checker->SetOwner(owner);
  owner->SetAlive(false);
  // This step runs with the owner already dead, and the checker drops its reference to it. After
  // that it neither forwards nor records, unlike a checker that never had an owner.
  world.Step(40);
  ProbeEntity* other = Probe()->Circle(0, 0, 5, 2, 0);
  checker->OnCollision(other, nullptr, nullptr);
  EXPECT_EQ(checker->GetOwner(), nullptr);
  EXPECT_TRUE(checker->GetTouched().empty());
}

TEST_F(RadiusCollisionCheckerTest, DisabledItTakesNoContactsAndEnabledAgainHasTheDefaultMasks) {
  RadiusCollisionChecker* checker = Checker(0, 0, 20);
  // These custom masks are lost on re-enable further down.
  checker->GetCollisionShape().SetMasks(16, 138);
  ProbeEntity* probe = Probe()->Circle(0, 0, 5, 8, 0);
  checker->SetEnabled(false);
  EXPECT_FALSE(checker->IsEnabled());
  EXPECT_EQ(checker->GetCollisionShape().GetKind(), kShapeNone);
  world.Step(40);
  EXPECT_TRUE(probe->contacts.empty());
  // A direct call is ignored while disabled, not just the collision pass.
  checker->OnCollision(probe, nullptr, nullptr);
  EXPECT_TRUE(checker->GetTouched().empty());
  // A radius set while disabled is kept for later.
  checker->SetRadius(30);
  EXPECT_EQ(checker->GetCollisionShape().GetKind(), kShapeNone);

  // Re-enabling rebuilds the circle from the radius kept while disabled (30) and restores category
  // 0 with collides-with 0x7FFF, replacing the 16 and 138 set earlier.
  checker->SetEnabled(true);
  const CollisionShape& shape = checker->GetCollisionShape();
  EXPECT_EQ(shape.GetKind(), kShapeCircle);
  EXPECT_EQ(shape.GetRadius(), 30.0f);
  EXPECT_EQ(shape.GetCategory(), 0);
  EXPECT_EQ(shape.GetCollidesWith(), 0x7FFF);
  world.Step(40);
  // Only one step has run since re-enabling, so exactly one contact arrives.
  EXPECT_EQ(probe->contacts.size(), 1u);
}

TEST_F(RadiusCollisionCheckerTest, IgnoredTypesAreKeptOnceAndTheirContactsDropped) {
  RadiusCollisionChecker* checker = Checker(0, 0, 20);
  checker->AddIgnoredType(ProbeEntity::kTypeId);
  checker->AddIgnoredType(1116);
  // The repeated type is not added again, and first-added order is kept.
  checker->AddIgnoredType(ProbeEntity::kTypeId);
  EXPECT_EQ(checker->GetIgnoredTypes(), (std::vector<int32_t>{ProbeEntity::kTypeId, 1116}));
  ProbeEntity* probe = Probe()->Circle(0, 0, 5, 1, 0);
  checker->OnCollision(probe, nullptr, nullptr);
  EXPECT_TRUE(checker->GetTouched().empty());
}

TEST_F(RadiusCollisionCheckerTest, TheDebugDotFollowsAndScalesWithTheRadius) {
  RadiusCollisionChecker* checker = Checker(10, 20, 16);
  EXPECT_EQ(checker->GetInstance(), -1);
  // The dot's instance only exists while visible; it is -1 before this call and again after
  // hiding.
  checker->SetVisible(true);
  const int32_t dot = checker->GetInstance();
  ASSERT_TRUE(world.graphics.IsLive(dot));
  EXPECT_EQ(world.graphics.Get(dot).resourceId, RadiusCollisionChecker::kDebugSprite);
  // The dot scale is the radius over 8: 16 gives 2 and 24 gives 3, and it is updated immediately
  // by SetRadius.
  EXPECT_EQ(world.graphics.Get(dot).scale, ZVector3(2, 2, 2));
  checker->SetRadius(24);
  EXPECT_EQ(world.graphics.Get(dot).scale, ZVector3(3, 3, 3));
  world.Step(40);
  // The dot's position is synced during the step, at the checker's (10, 20) with z 0.
  EXPECT_EQ(world.graphics.Get(dot).position, ZVector3(10, 20, 0));
  checker->SetVisible(false);
  EXPECT_FALSE(world.graphics.IsLive(dot));
  EXPECT_EQ(checker->GetInstance(), -1);
}

TEST_F(RadiusCollisionCheckerTest, ACharactersCheckerPassesAMissileStrikeToItsCharacter) {
  // Type 1316 gets a stub maker and a side reader so the missile below can be created and have a
  // side.
  ScopedEntityCreator missiles(1316, &StubEntity::Make);
  ScopedSideReader missileSides(1316, &StubEntity::Side);
  StubEntity::c_next = StubEntityConfig{};
  CharacterRecord record = CharacterRecord::Default();
  record.SetFloat(27, 5.0f);    // the character's circle
  record.SetFloat(28, 10.0f);   // the checker's
  record.SetFloat(29, 100.0f);  // the checker's height
  world.store.SetValue(GameDataStore::kKindCharacter, CharacterEntity::kGrubCharacterId, false,
                       &record);
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ASSERT_NE(character, nullptr);
  RadiusCollisionChecker* checker = character->GetChecker();
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->GetTypeId(), RadiusCollisionChecker::kCharacterTypeId);
  EXPECT_EQ(checker->GetOwner(), character);
  EXPECT_EQ(checker->GetRadius(), 10.0f);
  // The character's checker gets category 16 and collides-with 138 instead of the defaults.
  EXPECT_EQ(checker->GetCollisionShape().GetCategory(), 16);
  EXPECT_EQ(checker->GetCollisionShape().GetCollidesWith(), 138);
  // Past the boat's respawn blink.
  world.Run(80, 40);
  BoatEntity* boat = character->GetBoat();
  ASSERT_TRUE(boat->IsVulnerable());
  const ZVector3& seat = character->GetPosition();
  // Record float 29 (100) puts the checker straight above the character's seat.
  EXPECT_EQ(character->GetCheckerPosition(), ZVector3(seat.x, seat.y + 100, 0));

  // A missile of the opponent at the checker, far from the character's own
  // circle, falling.
  auto* missile = static_cast<StubEntity*>(world.Create(1316));
  missile->SetSide(1);
  const ZVector3 at = character->GetCheckerPosition();
  missile->BaseEntity::SetPosition(at.x, at.y, at.z);
  missile->BaseEntity::SetVelocity(0, -50, 0);
  missile->GetCollisionShape().SetCircle(3);
  // The missile's collides-with 0x10 equals the checker's category 16.
  missile->GetCollisionShape().SetMasks(0x40, 0x10);
  const int health = boat->GetHealth();
  world.Step(40);
  EXPECT_EQ(boat->GetHealth(), health - 10);
  // The state machine took the hit request in the same frame.
  const std::vector<std::string> plays = world.graphics.CallsOf("PlayAnimation");
  // An rfind starting at 0 that returns 0 means the last PlayAnimation call begins with this
  // character's instance followed by Hit.
  EXPECT_EQ(plays.back().rfind("PlayAnimation " + std::to_string(character->GetInstance()) +
                                   " Hit ",
                               0),
            0u)
      << plays.back();
}

}  // namespace
