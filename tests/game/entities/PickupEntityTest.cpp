// The pickups: star, target and crate as made, the hold, the pulse, water
// contact (floating, sinking, drifting back up), the float timer, collection
// by a boat (water, counters, sounds, sea life, score, weapons), shattering
// and its credit, the crate's contents, and their release from the grid.
#include <cmath>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/CrateEntity.h"
#include "entities/PlayField.h"
#include "entities/StarEntity.h"
#include "entities/TargetEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/TimerTask.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ExplosionEntity.h"

namespace {

constexpr float kSurface = -140.0f;  // the world's water: level 100

class PickupTest : public GameWorldTest {
 protected:
  // Water at level 100 puts the surface at kSurface. The two counter tables are filled with 10 to
  // 12 and 13 to 15, so the counter messages checked below name one of these ids.
  void SetUp() override {
    water = world.AddWater(WaterEntity::kLayoutFull, 100.0f);
    const uint8_t star[3] = {10, 11, 12};
    const uint8_t target[3] = {13, 14, 15};
    std::copy(star, star + 3, g_StarPickupCounters);
    std::copy(target, target + 3, g_TargetCounters);
  }
  // Builds a pickup through the factory and places it at (x, y, 0).
  template <class T>
  T* Make(int type, float x, float y) {
    T* pickup = world.Create<T>(type);
    pickup->SetPosition(x, y, 0.0f);
    return pickup;
  }
  BoatEntity* Boat(int side) {
    // Type 1211 makes a boat, and its side decides whose counters and score a collection feeds.
    auto* boat = world.Create<BoatEntity>(1211);
    boat->SetSide(side);
    return boat;
  }
  // A probe that reports the given type id, so that a contact can come from an entity of any type.
  ProbeEntity* Other(int type) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    return other;
  }
  // A bazooka missile (1316) or explosion (1127) of the side, another
  // entity of the type, or none (0).
  BaseEntity* Striker(int type, int side) {
    if (type == 1316) {
      return WeaponTestRig::LaunchBazookaMissile(world, ZVector3(0, 0, 0), ZVector3(0, 0, 0), 2,
                                                 side);
    }
    if (type == ExplosionEntity::kTypeId) {
      auto* explosion = world.Create<ExplosionEntity>(ExplosionEntity::kTypeId);
      explosion->Start(2, 0, 0, 0, side, 0, 1.0f);
      return explosion;
    }
    return type != 0 ? Other(type) : nullptr;
  }
  // The (param, amount) of every counter message of a side.
  std::vector<std::pair<int, int>> Counted(int side) const {
    std::vector<std::pair<int, int>> counted;
    // Side 0 reads MSG_ADD_TO_COUNTER_SIDE0, and any other side reads MSG_ADD_TO_COUNTER_SIDE1.
    const int id = side == 0 ? MSG_ADD_TO_COUNTER_SIDE0 : MSG_ADD_TO_COUNTER_SIDE1;
    for (const RecordedMessage& m : world.messages.Of(id)) {
      counted.emplace_back(m.param, *m.Data<int32_t>());
    }
    return counted;
  }
  // The (side, points) of every score posted.
  std::vector<std::pair<int, int>> Scores() const {
    std::vector<std::pair<int, int>> scores;
    for (const RecordedMessage& m : world.messages.Of(MSG_ADD_SCORE)) {
      scores.emplace_back(m.param, m.DataInt());
    }
    return scores;
  }
  ExplosionEntity* LastExplosion() {
    const std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
    return explosions.empty() ? nullptr : static_cast<ExplosionEntity*>(explosions.back());
  }

  WaterEntity* water = nullptr;
  // For every test of the fixture, probes are made by ProbeEntity::Make.
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

TEST_F(PickupTest, EachPickupIsMadeWithItsSpriteShapeAndAnnouncements) {
  struct Case {
    int type;
    const char* name;
    bool announced;
    uint32_t sprite;  // 0: none
    int bin;
    uint16_t category, collidesWith;
  };
  // The star and both crates announce themselves and the target does not; the 1602 crate starts
  // with no sprite.
  const Case cases[] = {{1117, "Star", true, 0x204006e, 13, 2048, 1057},
                        {1154, "Target Entity", false, 0x204006b, 14, 0, 3657},
                        {1602, "Crate", true, 0, 0, 2048, 97},
                        {1121, "Crate", true, 0x204006c, 14, 2048, 97}};
  for (const Case& c : cases) {
    world.messages.Clear();
    auto* pickup = world.Create<PickupEntity>(c.type);
    ASSERT_NE(pickup, nullptr) << c.type;
    EXPECT_STREQ(pickup->GetName(), c.name);
    EXPECT_EQ(pickup->AnnounceRemoval(), c.announced);
    // An announced pickup posts one MSG_ENTITY_CREATED when it is created.
    EXPECT_EQ(world.messages.Count(MSG_ENTITY_CREATED), c.announced ? 1 : 0) << c.type;
    // Each of the four starts buoyant, with no float timer (-1), unit scale and zero velocity.
    EXPECT_EQ(pickup->GetPickupFlags(), kPickupBuoyant);
    EXPECT_EQ(pickup->GetFloatTimer(), -1);
    EXPECT_EQ(pickup->GetScale(), ZVector3(1, 1, 1));
    EXPECT_EQ(pickup->GetVelocity(), ZVector3(0, 0, 0));
    const CollisionShape& shape = pickup->GetCollisionShape();
    EXPECT_EQ(shape.GetKind(), kShapeCircle);
    EXPECT_EQ(shape.GetRadius(), 15.0f);
    EXPECT_EQ(shape.GetCategory(), c.category);
    EXPECT_EQ(shape.GetCollidesWith(), c.collidesWith);
    if (c.sprite == 0) {
      EXPECT_EQ(pickup->GetInstance(), -1);
    } else {
      EXPECT_EQ(world.graphics.Get(pickup->GetInstance()).resourceId, c.sprite);
      EXPECT_EQ(world.graphics.GetBin(c.sprite).first, c.bin);
    }
  }
  // A star made without a position stands at (-100, 0, 0).
  EXPECT_EQ(world.Create(1117)->GetPosition(), ZVector3(-100, 0, 0));
  // The factory's 1121 is an empty crate with its lid.
  auto* empty = world.Create<CrateEntity>(1121);
  EXPECT_EQ(empty->GetContents(), CrateEntity::kEmpty);
  EXPECT_EQ(empty->GetCollectMessage(), MSG_CRATE_NO_WEAPON);
  EXPECT_EQ(world.graphics.Get(empty->GetLid()).resourceId, CrateEntity::kLidSprite);
  EXPECT_EQ(world.graphics.GetBin(CrateEntity::kLidSprite).first, 15);
}

TEST_F(PickupTest, APickupWithoutFlagsNeverFallsAndAllPulseTogether) {
  // The squash value scales the y of the pulse, here by 0.5.
  g_PlayFieldSquash = 0.5f;
  auto* star = Make<StarEntity>(1117, 50, 100);
  auto* crate = Make<CrateEntity>(1602, -50, 100);
  crate->SetContents(54);
  // With only the buoyant flag they had at creation, neither pickup moves through 40 updates of 40
  // ms.
  world.Run(40, 40);
  EXPECT_EQ(star->GetPosition(), ZVector3(50, 100, 0));
  EXPECT_EQ(crate->GetPosition(), ZVector3(-50, 100, 0));
  // The pulse comes from the shared oscillator values, so both pickups have the same scale at the
  // same moment.
  const ZVector3 pulse(g_OscillatorLow, g_OscillatorHigh * 0.5f, 0.0f);
  EXPECT_EQ(star->GetScale(), pulse);
  EXPECT_EQ(crate->GetScale(), pulse);
  EXPECT_EQ(world.graphics.Get(star->GetInstance()).scale, pulse);
  EXPECT_EQ(world.graphics.Get(crate->GetInstance()).position, ZVector3(-50, 100, 0));
  // The lid's scale is (0.5, 0.5, 1) rather than the pulse, while its position follows the crate.
  EXPECT_EQ(world.graphics.Get(crate->GetLid()).scale, ZVector3(0.5f, 0.5f, 1.0f));
  EXPECT_EQ(world.graphics.Get(crate->GetLid()).position, ZVector3(-50, 100, 0));
}

TEST_F(PickupTest, AHeldPickupFallsOnceItsCountdownRunsOutWithItsGravity) {
  for (bool buoyant : {true, false}) {
    auto* star = Make<StarEntity>(1117, 50, 100);
    // Both runs hold the star, and only the first is buoyant.
    star->SetPickupFlags(buoyant ? kPickupHeld | kPickupBuoyant : kPickupHeld);
    star->SetHoldCountdown(100);
    // Three 40 ms updates take the countdown from 100 down to -20 while the star stays at y 100,
    // so the update in which the countdown ends does not move it yet.
    world.Run(3, 40);
    EXPECT_EQ(star->GetPosition().y, 100.0f);
    EXPECT_EQ(star->GetHoldCountdown(), -20);
    world.Step(40);
    // The first falling update gives -4 when buoyant and -16 when not, a pull four times as
    // strong.
    EXPECT_FLOAT_EQ(star->GetVelocity().y, buoyant ? -4.0f : -16.0f);
    // The previous position records where the fall began.
    EXPECT_EQ(star->GetPreviousPosition().y, 100.0f);
  }
}

TEST_F(PickupTest, ABuoyantPickupFloatsForTheFloatTimeThenSinksWithBubbles) {
  auto* star = Make<StarEntity>(1117, 50, kSurface);
  // The star starts held, buoyant and in the grid.
  star->SetPickupFlags(kPickupHeld | kPickupBuoyant | kPickupInGrid);
  star->SetVelocity(8, -100, 4);
  star->OnCollision(water, nullptr, nullptr);
  // Because it is in the grid, its first water contact posts a release with the star itself as the
  // data.
  EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 1);
  EXPECT_EQ(world.messages.Of(MSG_PICKUP_RELEASED)[0].data, star);
  // Water contact swaps held for floating and keeps the other flags.
  EXPECT_EQ(star->GetPickupFlags(), kPickupFloating | kPickupBuoyant | kPickupInGrid);
  // The velocity is cut to a quarter and its vertical part turned upwards, so (8, -100, 4) becomes
  // (2, 25, 1).
  EXPECT_EQ(star->GetVelocity(), ZVector3(2, 25, 1));
  const int timer = star->GetFloatTimer();
  ASSERT_NE(timer, -1);
  // The float timer runs for 4000 ms.
  EXPECT_EQ(world.timers().GetRemaining(timer), 4000);
  // Touching the water again while floating slows it, never downwards.
  star->SetVelocity(8, -8, 4);
  star->OnCollision(water, nullptr, nullptr);
  // This time (8, -8, 4) gives (2, 0, 1), unlike the first contact where -100 gave 25, and no
  // second release is posted.
  EXPECT_EQ(star->GetVelocity(), ZVector3(2, 0, 1));
  EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 1);
  // In the water it rises at 5 a second.
  world.Step(40);
  // The next update replaces the velocity with a steady rise of 5 a second.
  EXPECT_EQ(star->GetVelocity(), ZVector3(0, 5, 0));
  // Counting the first 40 ms, 99 updates make 3960 ms, and the floating flag is still set.
  world.Run(98, 40);  // 3960 ms
  EXPECT_TRUE(star->GetPickupFlags() & kPickupFloating);
  world.Step(40);  // 4000 ms
  EXPECT_EQ(star->GetFloatTimer(), -1);
  // At 4000 ms the timer clears floating, sets sinking and resets the handle to -1.
  EXPECT_FALSE(star->GetPickupFlags() & kPickupFloating);
  EXPECT_TRUE(star->GetPickupFlags() & kPickupSinking);
  // Sinking buoyant: 10 a second, a bubble every 300 ms.
  star->SetPosition(50, kSurface - 30, 0);
  const int bubbles = world.graphics.CreatedCount(BubbleEntity::kSprite);
  // 24 updates of 40 ms make 960 ms, so three bubbles appear at one per 300 ms.
  world.Run(24, 40);
  EXPECT_EQ(star->GetVelocity(), ZVector3(0, -10, 0));
  EXPECT_EQ(world.graphics.CreatedCount(BubbleEntity::kSprite), bubbles + 3);
}

TEST_F(PickupTest, ANonBuoyantPickupSinksAtExactly30AndASlowOneDriftsBackUp) {
  auto* star = Make<StarEntity>(1117, 50, kSurface - 30);
  // The star is held but not buoyant.
  star->SetPickupFlags(kPickupHeld);
  star->SetVelocity(0, -100, 0);
  star->OnCollision(water, nullptr, nullptr);
  // Water contact keeps held and adds sinking, and starts no float timer.
  EXPECT_EQ(star->GetPickupFlags(), kPickupHeld | kPickupSinking);
  EXPECT_EQ(star->GetFloatTimer(), -1);
  // A release is posted even though the star was not in the grid.
  EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 1);
  for (int frame = 0; frame < 10; ++frame) {
    const float y = star->GetPosition().y;
    world.Step(40);
    EXPECT_EQ(star->GetVelocity().y, -30.0f);
    // At 30 a second, each 40 ms update lowers it by 1.2.
    EXPECT_FLOAT_EQ(star->GetPosition().y, y - 1.2f);
  }

  // Slower than 30 down it drifts up, leaves the water and falls back.
  auto* slow = Make<StarEntity>(1117, -50, kSurface - 20);
  // This star is sinking at only 10 a second.
  slow->SetPickupFlags(kPickupSinking);
  slow->SetVelocity(0, -10, 0);
  float lowest = slow->GetPosition().y, highest = lowest;
  int surfacings = 0;
  bool above = false;
  // The loop runs 1000 updates of 20 ms, 20 s in all. A surfacing is counted each time y rises
  // above 15 over the surface after being below that.
  for (int frame = 0; frame < 1000; ++frame) {
    world.Step(20);
    const float y = slow->GetPosition().y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    const bool nowAbove = y > kSurface + 15.0f;
    if (nowAbove && !above) ++surfacings;
    above = nowAbove;
  }
  // Throughout the run the star stays less than 40 under the surface.
  EXPECT_GT(lowest, kSurface - 40.0f);
  EXPECT_GT(highest, kSurface + 15.0f);
  EXPECT_GE(surfacings, 2);  // it bobs
}

TEST_F(PickupTest, CollectingAFloatingCrateRemovesItsTimerSoItNeverReachesTheDeletedCrate) {
  auto* crate = Make<CrateEntity>(1602, 50, kSurface);
  crate->SetContents(53);
  crate->OnCollision(water, nullptr, nullptr);
  ASSERT_NE(crate->GetFloatTimer(), -1);
  const int active = world.timers().GetActiveCount();
  // When a boat of side 1 collects the crate, its float timer is removed at once.
  crate->OnCollision(Boat(1), nullptr, nullptr);
  EXPECT_FALSE(crate->IsAlive());
  EXPECT_EQ(crate->GetFloatTimer(), -1);
  EXPECT_EQ(world.timers().GetActiveCount(), active - 1);
  // 120 updates of 40 ms run 4.8 s, past the 4000 ms the timer would have taken, and no crate
  // reappears.
  world.Run(120, 40);
  EXPECT_EQ(world.CountOf(CrateEntity::kTypeId), 0u);

  // A floating star removed otherwise takes its timer with it and tells the
  // Land Task.
  auto* star = Make<StarEntity>(1117, 50, kSurface);
  star->OnCollision(water, nullptr, nullptr);
  world.messages.Clear();
  // Removing the floating star with SetAlive(false) cancels its timer in the next update and posts
  // a release and a removal message there.
  star->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.timers().GetActiveCount(), active - 1);
  EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 1);
  EXPECT_EQ(world.messages.Count(MSG_ENTITY_REMOVED), 1);
}

TEST_F(PickupTest, TheCratesContentsChooseItsMessageAndWeapon) {
  struct Case {
    int code, stored, message, weapon;
  };
  // Contents with a weapon get message 21113 and that weapon. The rest, including 0, 1, 2, 42, 76
  // and -5, get 18002 and weapon 0. Contents 26 is stored as 53.
  const Case cases[] = {
      {26, 53, 21113, 1619}, {53, 53, 21113, 1619}, {3, 3, 21113, 1621},   {12, 12, 21113, 1622},
      {43, 43, 21113, 1607}, {48, 48, 21113, 1612}, {49, 49, 21113, 1615}, {52, 52, 21113, 1618},
      {54, 54, 21113, 1625}, {58, 58, 21113, 1629}, {59, 59, 21113, 1632}, {63, 63, 21113, 1636},
      {64, 64, 21113, 1639}, {68, 68, 21113, 1643}, {69, 69, 21113, 1646}, {73, 73, 21113, 1650},
      {74, 74, 21113, 1623}, {75, 75, 21113, 1656}, {1, 1, 18002, 0},      {0, 0, 18002, 0},
      {2, 2, 18002, 0},      {42, 42, 18002, 0},    {76, 76, 18002, 0},    {-5, -5, 18002, 0}};
  auto* crate = Make<CrateEntity>(1602, 0, 0);
  for (const Case& c : cases) {
    // Each SetContents deletes both sprites and makes new ones, so the handles read before it go
    // dead.
    const int32_t lid = crate->GetLid(), body = crate->GetInstance();
    crate->SetContents(c.code);
    EXPECT_EQ(crate->GetContents(), c.stored) << c.code;
    EXPECT_EQ(crate->GetCollectMessage(), c.message) << c.code;
    EXPECT_EQ(CrateEntity::WeaponForContents(c.stored), c.weapon) << c.code;
    // Both sprites are made again.
    EXPECT_FALSE(world.graphics.IsLive(lid));
    EXPECT_FALSE(world.graphics.IsLive(body));
  }
  // After 24 changes there is exactly one live lid and one live body.
  EXPECT_EQ(world.graphics.LiveHandlesOf(CrateEntity::kLidSprite).size(), 1u);
  EXPECT_EQ(world.graphics.LiveHandlesOf(CrateEntity::kBodySprite).size(), 1u);
}

TEST_F(PickupTest, ACollectedCrateGivesItsWeaponSoundsFeedsTheSeaLifeAndScores) {
  struct Case {
    int code;
    int message;  // 0: none
    int weapon;
  };
  // 26 gives the torpedo; the empty crate gives nothing but still counts;
  // contents without a weapon say so.
  const Case cases[] = {{26, MSG_GIVE_WEAPON, 1619}, {1, 0, 0}, {0, MSG_CRATE_NO_WEAPON, 0}};
  for (const Case& c : cases) {
    world.messages.Clear();
    auto* crate = Make<CrateEntity>(1602, 60, 20);
    crate->SetContents(c.code);
    crate->SetPickupFlags(kPickupInGrid | kPickupBuoyant);
    // A boat of side 1 collects the crate.
    crate->OnCollision(Boat(1), nullptr, nullptr);
    EXPECT_FALSE(crate->IsAlive());
    EXPECT_EQ(world.audio.Plays().back().name, "CratePickup");
    EXPECT_EQ(world.audio.Plays().back().position, ZVector3(60, 20, 0));
    EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 1);  // it was in the grid
    world.Step(10);  // the posts arrive
    const int gives = world.messages.Count(MSG_GIVE_WEAPON) + world.messages.Count(MSG_CRATE_NO_WEAPON);
    EXPECT_EQ(gives, c.message ? 1 : 0) << c.code;
    if (c.message) {
      const RecordedMessage give = world.messages.Of(c.message)[0];
      // The give goes to side 1, with the weapon as its data.
      EXPECT_EQ(give.param, 1);
      EXPECT_EQ(give.DataInt(), c.weapon);
    }
    // Each crate, empty or not, posts the crate music, a collection message for side 1, and 200
    // points for side 1.
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_CRATE_PICKUP), 1);
    ASSERT_EQ(world.messages.Count(MSG_CRATE_COLLECTED), 1);
    EXPECT_EQ(world.messages.Of(MSG_CRATE_COLLECTED)[0].param, 1);
    EXPECT_EQ(Scores(), (std::vector<std::pair<int, int>>{{1, 200}}));
  }
}

TEST_F(PickupTest, AStarCollectedLowersItsHalfsWaterAndCountsButSoundsAndScoresOnlyWhenOn) {
  for (bool collect : {true, false}) {
    // The switch is static and shared by all stars, which is why it is reset at the end.
    StarEntity::SetCollectionEnabled(collect);
    world.messages.Clear();
    const int sounds = world.audio.PlayCount("StarPickup");
    auto* star = Make<StarEntity>(1117, 60, 20);
    // A boat of side 3 collects the star.
    star->OnCollision(Boat(3), nullptr, nullptr);
    EXPECT_FALSE(star->IsAlive());
    // Counter 10 is added once through MSG_ADD_TO_COUNTER_SIDE1 for the side 3 boat, whether
    // collection is on or off.
    EXPECT_EQ(Counted(1), (std::vector<std::pair<int, int>>{{10, 1}}));
    world.Step(10);
    ASSERT_EQ(world.messages.Count(MSG_LOWER_WATER), 1);
    // The water lowered is the one with param 1327, whatever the switch.
    EXPECT_EQ(world.messages.Of(MSG_LOWER_WATER)[0].param, 1327);
    // The sound, the music, the collection message and the 100 points for side 3 come only when
    // collection is on.
    EXPECT_EQ(world.audio.PlayCount("StarPickup"), sounds + (collect ? 1 : 0));
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_STAR_PICKUP), collect ? 1 : 0);
    EXPECT_EQ(world.messages.Count(MSG_STAR_COLLECTED), collect ? 1 : 0);
    if (collect) {
      EXPECT_EQ(world.messages.Of(MSG_STAR_COLLECTED)[0].param, 3);
      EXPECT_EQ(Scores(), (std::vector<std::pair<int, int>>{{3, 100}}));
    } else {
      EXPECT_TRUE(Scores().empty());
    }
    // Not in the grid: no release at collection, only at its removal.
    EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 1);
  }
  // ResetStatics turns collection back on.
  StarEntity::ResetStatics();
  EXPECT_TRUE(StarEntity::IsCollectionEnabled());
}

TEST_F(PickupTest, OnlyTheBazookaMissileShattersAPickupOnContact) {
  // For this test type 1317 is made as a probe, so neither the 1317 contact nor the 1319 contact
  // comes from a bazooka missile.
  ScopedEntityCreator lasers(1317, &ProbeEntity::Make);
  for (int type : {1117, 1154, 1602}) {
    auto* pickup = Make<PickupEntity>(type, 60, 20);
    // Neither probe contact shatters any of the three pickups.
    pickup->OnCollision(Other(1317), nullptr, nullptr);
    pickup->OnCollision(Other(1319), nullptr, nullptr);
    EXPECT_TRUE(pickup->IsAlive()) << type;
    BazookaMissile* missile = WeaponTestRig::LaunchBazookaMissile(world, ZVector3(60, 20, 0),
                                                                  ZVector3(0, 0, 0), 2, 0);
    pickup->OnCollision(missile, nullptr, nullptr);
    EXPECT_FALSE(pickup->IsAlive()) << type;
    ExplosionEntity* explosion = LastExplosion();
    ASSERT_NE(explosion, nullptr);
    // Shattering makes a kind 0 explosion of side 5 at the pickup's position.
    EXPECT_EQ(explosion->GetKind(), 0);
    EXPECT_EQ(explosion->GetSide(), 5);
    EXPECT_EQ(explosion->GetPosition(), ZVector3(60, 20, 0));
    // Dead, it takes no further contact.
    const size_t explosions = world.CountOf(ExplosionEntity::kTypeId);
    // Once dead, the pickup ignores both a missile and a boat.
    pickup->OnCollision(missile, nullptr, nullptr);
    pickup->OnCollision(Boat(0), nullptr, nullptr);
    EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), explosions);
  }
  // The airstrike's payload shatters by touch.
  auto* star = Make<StarEntity>(1117, 0, 0);
  // A probe reporting the airstrike payload type shatters a star just by touching it.
  star->OnCollision(Other(PickupEntity::kAirstrikePayloadType), nullptr, nullptr);
  EXPECT_FALSE(star->IsAlive());
}

TEST_F(PickupTest, AShotStarCreditsItsShooterOnTheOtherHalfAndCountsOnItsOwn) {
  struct Case {
    int strikerType;  // 0: none
    int side;
    float x;
    int counterSide, counter, scoreSide;  // -1: none
  };
  // Negative x is the half of sides 0 and 2, and positive x the half of sides 1 and 3. A shot from
  // the other half adds counter 12 and 400 points for the shooter, while a shot from the star's
  // own half adds 11 and no points. Odd sides count through MSG_ADD_TO_COUNTER_SIDE1 and even
  // sides through MSG_ADD_TO_COUNTER_SIDE0. With no striker, nothing is counted.
  const Case cases[] = {{1316, 1, -50, 1, 12, 1},   {1316, 0, -50, 0, 11, -1},
                        {1316, 2, 50, 0, 12, 2},    {1127, 3, 50, 1, 11, -1},
                        {ProbeEntity::kTypeId, 1, 50, 0, 12, 0},  // not a missile: side 0
                        {0, 0, 50, -1, 0, -1}};
  for (const Case& c : cases) {
    world.messages.Clear();
    auto* star = Make<StarEntity>(1117, c.x, 20);
    BaseEntity* striker = Striker(c.strikerType, c.side);
    const int bangs = world.audio.PlayCount("ExplosionStar");
    star->Shatter(striker);
    EXPECT_FALSE(star->IsAlive());
    // Each shatter bangs once, with or without a striker.
    EXPECT_EQ(world.audio.PlayCount("ExplosionStar"), bangs + 1);
    std::vector<std::pair<int, int>> expected;
    if (c.counterSide >= 0) expected.emplace_back(c.counter, 1);
    EXPECT_EQ(Counted(c.counterSide == 1 ? 1 : 0), expected) << c.strikerType << " " << c.side;
    world.Step(10);
    // The music cue and the scores arrive with the next update.
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_STAR_BLOWS_UP), 1);
    std::vector<std::pair<int, int>> scores;
    if (c.scoreSide >= 0) scores.emplace_back(c.scoreSide, 400);
    EXPECT_EQ(Scores(), scores) << c.strikerType << " " << c.side;
  }
}

TEST_F(PickupTest, AShotTargetCountsForTheShootersHalfAndOneInTheWaterForItsOwn) {
  struct Case {
    int strikerType;
    int side;
    float x;
    int counterSide, counter;  // -1: none
    bool cue;
  };
  // A target shot from the other half adds 14 for the shooter's side, and one shot from its own
  // half adds 13. A probe counts for nobody but still cues the music, and no striker gives
  // neither. No case scores.
  const Case cases[] = {{1316, 1, -50, 1, 14, true},
                        {1316, 1, 50, 1, 13, true},
                        {1127, 2, -50, 0, 13, true},
                        {ProbeEntity::kTypeId, 0, 50, -1, 0, true},  // nobody's
                        {0, 0, 50, -1, 0, false}};
  for (const Case& c : cases) {
    world.messages.Clear();
    auto* target = Make<TargetEntity>(1154, c.x, 20);
    BaseEntity* striker = Striker(c.strikerType, c.side);
    target->Shatter(striker);
    EXPECT_FALSE(target->IsAlive());
    std::vector<std::pair<int, int>> expected;
    if (c.counterSide >= 0) expected.emplace_back(c.counter, 1);
    EXPECT_EQ(Counted(c.counterSide == 1 ? 1 : 0), expected) << c.strikerType;
    world.Step(10);
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_TARGET_DESTROYED), c.cue ? 1 : 0);
    EXPECT_TRUE(Scores().empty());
  }
  // Falling into the water: a bang, counted for its half, no cue.
  world.messages.Clear();
  const int bangs = world.audio.PlayCount("Explosion1");
  // At x 100 the target is on side 1's half, so 15 goes through MSG_ADD_TO_COUNTER_SIDE1, and one
  // update later the target is gone.
  Make<TargetEntity>(1154, 100, kSurface + 5);
  world.Step(10);
  EXPECT_EQ(world.CountOf(TargetEntity::kTypeId), 0u);
  EXPECT_EQ(Counted(1), (std::vector<std::pair<int, int>>{{15, 1}}));
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_TARGET_DESTROYED), 0);
  EXPECT_EQ(world.audio.PlayCount("Explosion1"), bangs + 1);
}

TEST_F(PickupTest, AShotCrateScoresForAShooterFromTheOtherHalf) {
  struct Case {
    int side;
    float x;
    bool scores;
  };
  // Shot from the other half, the crate gives 300 points to the shooter's side; shot from its own
  // half, it gives none.
  const Case cases[] = {{0, 50, true}, {0, -50, false}, {3, -50, true}, {1, 50, false}};
  for (const Case& c : cases) {
    world.messages.Clear();
    auto* crate = Make<CrateEntity>(1602, c.x, 20);
    crate->Shatter(Striker(1316, c.side));
    EXPECT_FALSE(crate->IsAlive());
    world.Step(10);
    std::vector<std::pair<int, int>> scores;
    if (c.scores) scores.emplace_back(c.side, 300);
    EXPECT_EQ(Scores(), scores) << c.side << " " << c.x;
  }
  world.messages.Clear();
  // A crate shattered with no striker scores for nobody.
  Make<CrateEntity>(1602, 50, 20)->Shatter(nullptr);
  world.Step(10);
  EXPECT_TRUE(Scores().empty());
}

TEST_F(PickupTest, APickupSinkingBelow350IsReleasedAndGoes) {
  // Sinking at 300 a second, one 40 ms update takes the star from -349 to -361, past -350.
  auto* star = Make<StarEntity>(1117, 50, -349);
  star->SetPickupFlags(kPickupSinking);
  star->SetVelocity(0, -300, 0);
  world.Step(40);
  // Once at its end and once at its removal.
  EXPECT_EQ(world.messages.Count(MSG_PICKUP_RELEASED), 2);
  EXPECT_EQ(world.CountOf(StarEntity::kTypeId), 0u);
}

}  // namespace
