// What the world effects share with the game root: the factory makes every
// weather, sea-monster, winch and airstrike type under its display name, and
// the side freeze stops exactly the frozen half's sea monsters (the weather
// itself belongs to no side and runs on).
#include <functional>
#include <utility>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/CloudEntity.h"
#include "entities/EntityRef.h"
#include "entities/FogGeneratorEntity.h"
#include "entities/GameStatics.h"
#include "entities/LeafGeneratorEntity.h"
#include "entities/LightFlashEntity.h"
#include "entities/LightningBoltEntity.h"
#include "entities/MeteorGeneratorEntity.h"
#include "entities/SeaMonsterEntity.h"

namespace {

// Uses the GameWorldTest world unchanged, with no helpers of its own.
class WorldEffectsTest : public GameWorldTest {};

TEST_F(WorldEffectsTest, TheFactoryMakesEveryTypeUnderItsDisplayName) {
  // Two ids share the name "Cloud", so each row checks the type id as well as the name; a factory
  // that built the wrong one of the two would still fail on GetTypeId.
  const std::pair<int, const char*> types[] = {
      {1143, "Cloud"},
      {1148, "Cloud"},
      {1604, "Lightning Bolt"},
      {1139, "Light Flash"},
      {1150, "FogGeneratorEntity"},
      {1146, "Fog"},
      {1140, "Solar Eclipse"},
      {1151, "LeafGeneratorEntity"},
      {1605, "LeafEntity"},
      {1149, "MeteorGeneratorEntity"},
      {1103, "Cosmic Meteor"},
      {1109, "Sea Monster"},
      {1147, "Button Bash Icon"},
      {1300, "Winch"},
      {1313, "Airstrike Cursor"},
      {1314, "Airstrike Delivery"},
      {1315, "Animal Missile"},
  };
  for (auto [type, name] : types) {
    // Creating by bare id returns a BaseEntity; the ASSERT stops at the first id the factory does
    // not build and prints that id.
    BaseEntity* entity = world.Create(type);
    ASSERT_NE(entity, nullptr) << type;
    EXPECT_EQ(entity->GetTypeId(), type);
    EXPECT_STREQ(entity->GetName(), name);
  }
  // Never started, they stand or end quietly, and go with the round.
  world.Run(3, 20);
  // The end of the round is sent before the delete-all message, so every entity sees the round end
  // before it is removed; afterwards no entity and no sprite may remain.
  world.root().SendMessage(MSG_END_OF_ROUND, 0, nullptr);
  world.root().SendMessage(MSG_DELETE_ALL_ENTITIES, 0, nullptr);
  EXPECT_TRUE(world.root().GetEntities().empty());
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(WorldEffectsTest, FreezingASideStopsExactlyThatHalfsSeaMonsters) {
  EntityRef monsters[4];
  for (int side = 0; side < 4; ++side) {
    auto* monster = world.Create<SeaMonsterEntity>(SeaMonsterEntity::kTypeId);
    // The four monsters take sides 0 to 3 and only side 1 is frozen, yet sides 1 and 3 are both
    // expected frozen (side % 2 == 1). Five 20 ms frames give the running sides 100 ms of state
    // time and the frozen ones none.
    monster->Start(side);
    monsters[side] = monster;
  }
  auto* cloud = world.Create<RainCloudEntity>(RainCloudEntity::kTypeId);
  cloud->Start(1);
  world.root().SendMessage(MSG_FREEZE_SIDE, 1, nullptr);
  world.Run(5, 20);
  for (int side = 0; side < 4; ++side) {
    auto* monster = monsters[side].Get<SeaMonsterEntity>();
    EXPECT_EQ(monster->IsFrozen(), side % 2 == 1) << side;
    EXPECT_EQ(monster->GetStateTime(), side % 2 == 1 ? 0u : 100u) << side;
  }
  EXPECT_FALSE(cloud->IsFrozen());
  EXPECT_EQ(cloud->GetState(), CloudEntity::kActive);
  world.root().SendMessage(MSG_UNFREEZE_SIDE, 1, nullptr);
  world.Step(20);
  // One 20 ms step after the unfreeze leaves side 3 at exactly 20, so no time was banked while it
  // was frozen.
  EXPECT_EQ(monsters[3].Get<SeaMonsterEntity>()->GetStateTime(), 20u);
}

TEST_F(WorldEffectsTest, ResetGameStaticsSetsTheirBinsUpAgainAndCountsNoFlash) {
  // Each maker builds one type that sets its bins up once per type; std::function lets lambdas
  // that capture this share one array.
  const std::pair<const char*, std::function<void()>> makers[] = {
      {"bolt", [this] { world.Create<LightningBoltEntity>(1604)->Start(0, -1, nullptr); }},
      {"fog", [this] { world.Create<FogEntity>(FogEntity::kTypeId)->Start(true); }},
      {"leaf", [this] { world.Create<LeafEntity>(LeafEntity::kTypeId)->Start(true, {}); }},
      {"icon", [this] { world.Create(ButtonBashIconEntity::kTypeId); }},
      {"meteor", [this] { world.Create(CosmicMeteorEntity::kTypeId); }},
  };
  for (const auto& [name, make] : makers) {
    make();
    // A second make must add no SetBin calls, while a make after ResetGameStatics must add some,
    // which shows the reset clears the once-per-type flag.
    const size_t bins = world.graphics.CallsOf("SetBin").size();
    make();
    EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), bins) << name;
    ResetGameStatics();
    make();
    EXPECT_GT(world.graphics.CallsOf("SetBin").size(), bins) << name;
  }
  world.Create(LightFlashEntity::kTypeId);
  EXPECT_EQ(LightFlashEntity::GetLiveCount(), 1);
  // The reset zeroes the count while the first flash still exists, and a flash made afterwards
  // must still come out alive.
  ResetGameStatics();
  EXPECT_EQ(LightFlashEntity::GetLiveCount(), 0);
  EXPECT_TRUE(world.Create(LightFlashEntity::kTypeId)->IsAlive());
}

}  // namespace
