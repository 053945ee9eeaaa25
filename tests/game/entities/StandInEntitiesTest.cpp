// The stand-in entities of the test support: registration in place of the
// real classes and back, the call record, the live list and the rules the
// views promise.
#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "StandInEntities.h"
#include "weapons/ExplosionEntity.h"

namespace {

BaseEntity* MakeMarker(int) { return new StubEntity(42); }

class StandInEntitiesTest : public GameWorldTest {};

TEST_F(StandInEntitiesTest, ScopesReplaceRegistrationsAndRestoreThem) {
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
    auto* block = dynamic_cast<StandInLandBlock*>(world.Create(1116));
    ASSERT_NE(block, nullptr);
    block->SetState(2);
    EXPECT_EQ(journal, Journal{"1116 SetState 2"});
  }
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
  EXPECT_EQ(StandInScope::Live<StandInPickup>(), (std::vector<StandInPickup*>{star, crate}));

  block->SetSquash(0.8f);
  block->StartFalling(550);
  EXPECT_TRUE(block->IsFalling());
  EXPECT_EQ(block->GetShakeTime(), 550);
  block->Pop(true);
  EXPECT_FALSE(block->IsAlive());
  crate->SetContents(51);
  star->Shatter(block);
  EXPECT_EQ(journal, (Journal{"b SetSquash 0.8", "b StartFalling 550", "b Pop 1", "b killed",
                              "1602 SetContents 51", "s Shatter b", "s killed"}));
  EXPECT_TRUE(block->AnnounceRemoval());

  // Deleting a pickup tells the land it has gone.
  world.messages.Clear();
  world.Step(20);
  EXPECT_EQ(StandInScope::Live<StandInLandBlock>().size(), 0u);
  ASSERT_EQ(world.messages.Count(MSG_PICKUP_REMOVED), 1);
  EXPECT_EQ(world.messages.Of(MSG_PICKUP_REMOVED)[0].data, static_cast<BaseEntity*>(star));
  EXPECT_EQ(StandInScope::Live<StandInPickup>(), (std::vector<StandInPickup*>{crate}));
}

TEST_F(StandInEntitiesTest, LastHitterFollowsTheBlockRules) {
  StandInScope standIns;
  standIns.Use<StandInLandBlock>({1116});
  standIns.Use<StandInMissile>({1316});
  auto* block = world.Create<StandInLandBlock>(1116);
  auto* missile = world.Create<StandInMissile>(1316);
  ASSERT_TRUE(block && missile);
  missile->SetSide(3);
  EXPECT_EQ(block->GetLastHitter(), ILandBlock::kNeverHit);
  EXPECT_EQ(block->SetLastHitter(missile), 1316);
  EXPECT_EQ(block->GetLastHitter(), 3);
  auto* explosion = world.Create<ExplosionEntity>(ExplosionEntity::kTypeId);
  if (explosion) {
    EXPECT_EQ(block->SetLastHitter(explosion), ExplosionEntity::kTypeId);
    EXPECT_EQ(block->GetLastHitter(), explosion->GetSide());
  }
  // Another entity changes nothing.
  EXPECT_EQ(block->SetLastHitter(block), 1116);
  EXPECT_EQ(block->GetLastHitter(), explosion ? explosion->GetSide() : 3);
  EXPECT_EQ(block->SetLastHitter(nullptr), 0);
  EXPECT_EQ(block->GetLastHitter(), ILandBlock::kHitByNobody);
}

}  // namespace
