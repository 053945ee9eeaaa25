// The stand-in entities of the test support: registration in place of the
// real classes and back, the call record, the live list and the rules the
// views promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GameTestWorld.h"
#include "StandInEntities.h"
#include "weapons/ExplosionEntity.h"

namespace {

// Every creation through this creator gives a StubEntity built with 42, which lets the test see
// that this registration came back.
BaseEntity* MakeMarker(int) { return new StubEntity(42); }

class StandInEntitiesTest : public GameWorldTest {};

TEST_F(StandInEntitiesTest, ScopesReplaceRegistrationsAndRestoreThem) {
  // The registration both scopes must give back at the end.
  ScopedEntityCreator outer(1116, &MakeMarker);
  {
    Journal journal;
    StandInScope standIns(&journal);
    standIns.Use<StandInLandBlock>({1116});
    {
      StandInScope inner;
      inner.Use<StandInPickup>({1116});
      EXPECT_NE(dynamic_cast<StandInPickup*>(world.Create(1116)), nullptr);
    }
    // With the inner scope gone, 1116 makes the outer scope's land block again.
    auto* block = dynamic_cast<StandInLandBlock*>(world.Create(1116));
    ASSERT_NE(block, nullptr);
    block->SetState(2);
    EXPECT_EQ(journal, Journal{"1116 SetState 2"});
  }
  // With both scopes gone, the marker creator is back.
  EXPECT_EQ(EntityRegistry::GetCreator(1116), &MakeMarker);
}

TEST_F(StandInEntitiesTest, RecordsCallsAndListsTheLiveOnes) {
  Journal journal;
  StandInScope standIns(&journal);
  standIns.Use<StandInLandBlock>({1116});
  standIns.Use<StandInPickup>({1117});
  standIns.Use<StandInCrate>({1602});
  auto* block = world.Create<StandInLandBlock>(1116);
  auto* star = world.Create<StandInPickup>(1117);
  auto* crate = world.Create<StandInCrate>(1602);
  ASSERT_TRUE(block && star && crate);
  block->label = "b";
  star->label = "s";
  // The crate counts as a pickup, listed after the star, which was made first.
  EXPECT_EQ(StandInScope::Live<StandInPickup>(), (std::vector<StandInPickup*>{star, crate}));

  block->SetSquash(0.8f);
  block->StartFalling(550);
  EXPECT_TRUE(block->IsFalling());
  EXPECT_EQ(block->GetShakeTime(), 550);
  // Pop kills the block; the journal shows its true argument as 1 and then "b killed".
  block->Pop(true);
  EXPECT_FALSE(block->IsAlive());
  // The crate has no label, so its line starts with 1602.
  crate->SetContents(51);
  // Shatter names the hitter by its label and kills the star.
  star->Shatter(block);
  EXPECT_EQ(journal, (Journal{"b SetSquash 0.8", "b StartFalling 550", "b Pop 1", "b killed",
                              "1602 SetContents 51", "s Shatter b", "s killed"}));
  EXPECT_TRUE(block->AnnounceRemoval());

  // Deleting a pickup tells the land it has gone.
  world.messages.Clear();
  // The step deletes the dead block and star. Only the star sends MSG_PICKUP_REMOVED, carrying
  // itself as data, and the crate stays live.
  world.Step(20);
  EXPECT_EQ(StandInScope::Live<StandInLandBlock>().size(), 0u);
  ASSERT_EQ(world.messages.Count(MSG_PICKUP_REMOVED), 1);
  EXPECT_EQ(world.messages.Of(MSG_PICKUP_REMOVED)[0].data, static_cast<BaseEntity*>(star));
  EXPECT_EQ(StandInScope::Live<StandInPickup>(), (std::vector<StandInPickup*>{crate}));
}

// The rules of the views that the Land Task relies on, held by the real
// classes and by their stand-ins alike.
class LandViewContractTest : public GameWorldTest, public ::testing::WithParamInterface<bool> {
 protected:
  LandViewContractTest() {
    // standIns is a member, so it is built before this body runs and Use can be called here. It
    // ends with the fixture, which gives the registrations back.
    if (GetParam()) {
      standIns.Use<StandInLandBlock>({1116});
      standIns.Use<StandInPickup>({1117, 1154});
      standIns.Use<StandInCrate>({1602});
    }
    standIns.Use<StandInMissile>({1316});
  }
  StandInScope standIns;
};

TEST_P(LandViewContractTest, ABlockKeepsTheLandsRules) {
  BaseEntity* entity = world.Create(1116);
  ILandBlock* block = LandBlockOf(entity);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->IsRecolourable());
  EXPECT_FALSE(block->IsFalling());
  // A block that has never been hit reports kNeverHit and no hit delay.
  EXPECT_EQ(block->GetLastHitter(), ILandBlock::kNeverHit);
  EXPECT_EQ(block->GetHitDelay(), 0);
  EXPECT_TRUE(entity->AnnounceRemoval());

  block->SetColourType(ILandBlock::kRainbow);
  block->SetState(2);
  block->SetSquash(0.8f);
  EXPECT_EQ(block->GetColourType(), ILandBlock::kRainbow);
  EXPECT_EQ(block->GetState(), 2);
  // The squash is read back as the size.
  EXPECT_FLOAT_EQ(block->GetSize(), 0.8f);
  block->SetHitDelay(300);
  EXPECT_EQ(block->GetHitDelay(), 300);
  block->SetRecolourable(false);
  EXPECT_FALSE(block->IsRecolourable());
  block->SetHomePosition(ZVector3(1, 2, 3));
  EXPECT_EQ(block->GetHomePosition(), ZVector3(1, 2, 3));

  auto* missile = world.Create<StandInMissile>(1316);
  ASSERT_NE(missile, nullptr);
  missile->SetSide(3);
  // SetLastHitter returns the hitter's type id, and for a missile it records the missile's side,
  // 3.
  EXPECT_EQ(block->SetLastHitter(missile), 1316);
  EXPECT_EQ(block->GetLastHitter(), 3);
  auto* explosion = world.Create<ExplosionEntity>(ExplosionEntity::kTypeId);
  ASSERT_NE(explosion, nullptr);
  // An explosion is also recorded by its side.
  EXPECT_EQ(block->SetLastHitter(explosion), ExplosionEntity::kTypeId);
  EXPECT_EQ(block->GetLastHitter(), explosion->GetSide());
  // The missile's side 3 is recorded again, so the next check can show that it stays unchanged.
  missile->SetSide(3);
  block->SetLastHitter(missile);
  // Any other entity changes nothing.
  EXPECT_EQ(block->SetLastHitter(entity), 1116);
  EXPECT_EQ(block->GetLastHitter(), 3);
  // Null returns 0 and records kHitByNobody; SetLastHitSide then sets the side directly.
  EXPECT_EQ(block->SetLastHitter(nullptr), 0);
  EXPECT_EQ(block->GetLastHitter(), ILandBlock::kHitByNobody);
  block->SetLastHitSide(1);
  EXPECT_EQ(block->GetLastHitter(), 1);

  block->StartFalling(550);
  EXPECT_TRUE(block->IsFalling());
  EXPECT_EQ(block->GetShakeTime(), 550);
  // Pop kills the block. The next step deletes it and sends exactly one MSG_ENTITY_REMOVED with
  // the entity as data.
  block->Pop(false);
  EXPECT_FALSE(entity->IsAlive());
  world.messages.Clear();
  world.Step(20);
  ASSERT_EQ(world.messages.Count(MSG_ENTITY_REMOVED), 1);
  EXPECT_EQ(world.messages.Of(MSG_ENTITY_REMOVED)[0].data, entity);
}

TEST_P(LandViewContractTest, OnlyABlockHasTheBlockViewAndItIsTheBlockItself) {
  BaseEntity* entity = world.Create(1116);
  ASSERT_NE(entity, nullptr);
  // The view is the object itself, as dynamic_cast finds it, not a separate object.
  EXPECT_EQ(LandBlockOf(entity), dynamic_cast<ILandBlock*>(entity));
  EXPECT_NE(LandBlockOf(entity), nullptr);
  auto* missile = world.Create<StandInMissile>(1316);
  auto* explosion = world.Create<ExplosionEntity>(ExplosionEntity::kTypeId);
  ASSERT_NE(explosion, nullptr);
  // A missile, an explosion and null all give no block view.
  for (BaseEntity* other : {static_cast<BaseEntity*>(missile), static_cast<BaseEntity*>(explosion),
                            static_cast<BaseEntity*>(nullptr)}) {
    EXPECT_EQ(LandBlockOf(other), nullptr);
  }
}

TEST_P(LandViewContractTest, APickupDiesWhenItShattersAndSaysSoWhenItGoes) {
  // Only 1602 also has the crate view; all three have the pickup view.
  for (int type : {1117, 1154, 1602}) {
    SCOPED_TRACE(type);
    BaseEntity* entity = world.Create(type);
    ILandPickup* pickup = LandPickupOf(entity);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(LandCrateOf(entity) != nullptr, type == 1602);
    if (ILandCrate* crate = LandCrateOf(entity)) crate->SetContents(51);
    pickup->SetPickupFlags(ILandPickup::kAttached);
    EXPECT_EQ(pickup->GetPickupFlags(), ILandPickup::kAttached);
    pickup->SetHoldCountdown(700);
    EXPECT_EQ(pickup->GetHoldCountdown(), 700);
    pickup->SetAnchorPosition(ZVector3(4, 5, 6));
    EXPECT_EQ(pickup->GetAnchorPosition(), ZVector3(4, 5, 6));
    pickup->Shatter(nullptr);
    EXPECT_FALSE(entity->IsAlive());
    world.messages.Clear();
    // Two steps, so the removal message must come once in total, not once per step.
    world.Run(2, 20);
    std::vector<void*> removed;
    for (const RecordedMessage& m : world.messages.Of(MSG_PICKUP_REMOVED)) removed.push_back(m.data);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), static_cast<void*>(entity)), 1);
  }
}

// Names the two runs Real and StandIn after the parameter.
INSTANTIATE_TEST_SUITE_P(RealAndStandIn, LandViewContractTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "StandIn" : "Real";
                         });

}  // namespace
