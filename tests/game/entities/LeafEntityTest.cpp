// Leaves and wind: the generator's wind value while it lives, its twenty
// seconds of leaves and whooshes, leaves that outlive it with their own
// vortices; a leaf's start off-screen above the higher water, its swing
// drawn nearer the camera, its spin kept within 0.004-0.015 near and away
// from vortices, and its end only past the far edge.
#include <cmath>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/EntityRef.h"
#include "entities/LeafGeneratorEntity.h"

namespace {

constexpr float kHigherWater = -100.0f;

class LeafTest : public GameWorldTest {
 protected:
  void SetUp() override {
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, -150.0f);
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1327, kHigherWater);
  }
  float Wind() {
    float wind = 99.0f;
    world.store.GetFloat(LeafGeneratorEntity::kWindValue, &wind);
    return wind;
  }
  LeafEntity* Leaf(bool fromLeft, const std::vector<Vortex>& vortices = {}) {
    auto* leaf = world.Create<LeafEntity>(LeafEntity::kTypeId);
    leaf->Start(fromLeft, vortices);
    return leaf;
  }
  // Vortices 40 apart over the screen and beyond, from y = bottom up.
  static std::vector<Vortex> Grid(float bottom) {
    std::vector<Vortex> grid;
    for (float y = bottom; y <= bottom + 400.0f; y += 40.0f) {
      for (float x = -400.0f; x <= 400.0f; x += 40.0f) {
        grid.emplace_back();
        grid.back().SetPosition(ZVector3(x, y, 0));
      }
    }
    return grid;
  }
};

TEST_F(LeafTest, TheWindBlowsWhileAGeneratorLivesAndItsLeavesOutliveIt) {
  bool seen[2] = {false, false};
  for (int round = 0; round < 6 && !(seen[0] && seen[1]); ++round) {
    world.messages.Clear();
    const size_t playsBefore = world.audio.Plays().size();
    EntityRef ref = world.Create(LeafGeneratorEntity::kTypeId);
    auto* generator = ref.Get<LeafGeneratorEntity>();
    EXPECT_STREQ(generator->GetName(), "LeafGeneratorEntity");
    const bool fromLeft = generator->IsFromLeft();
    seen[fromLeft ? 0 : 1] = true;
    EXPECT_EQ(Wind(), fromLeft ? 1.0f : -1.0f);
    EXPECT_EQ(generator->GetWindOrigin(), ZVector3(fromLeft ? -320.0f : 320.0f, 0, 0));
    ASSERT_EQ(generator->GetVortices().size(), 5u);
    std::vector<ZVector3> vortices;
    for (const Vortex& vortex : generator->GetVortices()) {
      ZVector3 at;
      vortex.GetPosition(&at);
      EXPECT_LE(std::fabs(at.x), 320.0f);
      EXPECT_LE(std::fabs(at.y), 240.0f);
      EXPECT_EQ(at.z, 0.0f);
      vortices.push_back(at);
    }

    // 20 s of 100 ms frames: 333 chances of a leaf (0.1) and a whoosh (0.8).
    world.Run(200, 100);
    ASSERT_TRUE(ref);
    EXPECT_EQ(Wind(), fromLeft ? 1.0f : -1.0f);
    const auto& plays = world.audio.Plays();
    const size_t whooshes = plays.size() - playsBefore;
    EXPECT_GT(whooshes, 240u);
    EXPECT_LT(whooshes, 300u);
    for (size_t i = playsBefore; i < plays.size(); ++i) {
      EXPECT_EQ(plays[i].name, "WindWoosh");
      EXPECT_EQ(plays[i].position, generator->GetWindOrigin());
    }
    world.Step(100);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Wind(), 0.0f);
    world.Step(16);
    EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);

    // The leaves still blowing keep their own copies of the vortices.
    const std::vector<BaseEntity*> leaves = world.EntitiesOf(LeafEntity::kTypeId);
    ASSERT_FALSE(leaves.empty());
    auto* leaf = static_cast<LeafEntity*>(leaves.back());
    EXPECT_EQ(leaf->IsFromLeft(), fromLeft);
    ASSERT_EQ(leaf->GetVortices().size(), 5u);
    for (size_t i = 0; i < vortices.size(); ++i) {
      ZVector3 at;
      leaf->GetVortices()[i].GetPosition(&at);
      EXPECT_EQ(at, vortices[i]);
    }
    const float x = leaf->GetPosition().x;
    world.Step(16);
    EXPECT_NE(leaf->GetPosition().x, x);
    for (BaseEntity* other : world.EntitiesOf(LeafEntity::kTypeId)) other->SetAlive(false);
    world.Step(16);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(LeafTest, ALeafStartsOffScreenAboveTheHigherWaterAndSwingsNearerTheCamera) {
  for (bool fromLeft : {true, false}) {
    for (int i = 0; i < 10; ++i) {
      LeafEntity* leaf = Leaf(fromLeft);
      EXPECT_STREQ(leaf->GetName(), "LeafEntity");
      EXPECT_EQ(leaf->GetCollisionShape().GetKind(), kShapeNone);
      const ZVector3 at = leaf->GetPosition();
      EXPECT_EQ(at.x, fromLeft ? -350.0f : 350.0f);
      EXPECT_GE(at.y, kHigherWater + 20.0f);
      EXPECT_LE(at.y, 240.0f);
      EXPECT_EQ(at.z, 10.0f);
      const float speed = std::fabs(leaf->GetDriftSpeed());
      EXPECT_EQ(leaf->GetDriftSpeed() > 0.0f, fromLeft);
      if (leaf->GetSize() == 0.1f) {
        EXPECT_TRUE(speed >= 0.25f && speed <= 0.45f) << speed;
      } else {
        EXPECT_EQ(leaf->GetSize(), 0.3f);
        EXPECT_TRUE(speed >= 0.75f && speed <= 1.35f) << speed;
      }
      EXPECT_GE(leaf->GetRadius(), 20.0f);
      EXPECT_LE(leaf->GetRadius(), 30.0f);
      EXPECT_EQ(leaf->GetSpinRate(), LeafEntity::kMinSpin);
      EXPECT_EQ(std::fabs(leaf->GetSwingDirection()), 1.0f);
      const uint32_t sprite = world.graphics.Get(leaf->GetInstance()).resourceId;
      EXPECT_TRUE((sprite >= 0x104002e && sprite <= 0x1040031) || sprite == 0x1040033) << sprite;

      world.Step(20);
      const float angle = leaf->GetAngle();
      EXPECT_FLOAT_EQ(angle, 20 * leaf->GetSwingDirection() * LeafEntity::kMinSpin);
      const ZVector3 centre = leaf->GetPosition();
      const ZVector3 swing = leaf->GetSwingPosition();
      EXPECT_NEAR(swing.x, centre.x + leaf->GetRadius() * std::cos(angle), 1e-3f);
      EXPECT_NEAR(swing.y, centre.y + leaf->GetRadius() * std::sin(angle), 1e-3f);
      // Drawn 50 nearer the camera at z = 500, keeping its screen place.
      const float s = (10.0f - 500.0f + 50.0f) / (10.0f - 500.0f);
      const auto& drawn = world.graphics.Get(leaf->GetInstance());
      EXPECT_NEAR(drawn.position.x, swing.x * s, 1e-3f);
      EXPECT_NEAR(drawn.position.y, swing.y * s, 1e-3f);
      EXPECT_NEAR(drawn.position.z, 60.0f, 1e-4f);
      EXPECT_NEAR(drawn.scale.x, leaf->GetSize() * s, 1e-5f);
      EXPECT_NEAR(drawn.rotation.x, 0.3f * angle, 1e-6f);
      EXPECT_NEAR(drawn.rotation.z, -1.2f * angle, 1e-6f);
      leaf->SetAlive(false);
    }
  }
  // The five sprites' bin is set once.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 5u);
  EXPECT_EQ(world.graphics.GetBin(0x1040033), std::make_pair(24, 24));
}

TEST_F(LeafTest, ItsSpinStaysWithin0004And0015NearVorticesOrAwayFromThem) {
  struct Case {
    const char* name;
    bool nearRow;
    bool anyVortices;
    float spin;  // after a second
  };
  const Case cases[] = {
      {"among vortices", true, true, LeafEntity::kMaxSpin},
      {"vortices far away", false, true, LeafEntity::kMinSpin},
      {"no vortices", false, false, LeafEntity::kMinSpin},
  };
  for (const Case& c : cases) {
    EntityRef ref = world.Create(LeafEntity::kTypeId);
    auto* leaf = ref.Get<LeafEntity>();
    // Vortices all over the leaf's way, or far below the field; a far leaf
    // (not a fast near one), so that it stays on the screen for a second.
    const std::vector<Vortex> vortices =
        c.anyVortices ? Grid(c.nearRow ? -160.0f : -1400.0f) : std::vector<Vortex>{};
    do {
      leaf->Start(true, vortices);
    } while (leaf->GetSize() != 0.1f);
    float previous = leaf->GetSpinRate();
    for (int frame = 0; frame < 100; ++frame) {
      world.Step(10);
      ASSERT_TRUE(ref) << c.name;
      const float spin = leaf->GetSpinRate();
      ASSERT_GE(spin, LeafEntity::kMinSpin) << c.name;
      ASSERT_LE(spin, LeafEntity::kMaxSpin) << c.name;
      if (c.nearRow) {
        EXPECT_GE(spin, previous) << c.name;
      }
      previous = spin;
    }
    EXPECT_EQ(leaf->GetSpinRate(), c.spin) << c.name;
    leaf->SetAlive(false);
    world.Step(10);
  }
}

TEST_F(LeafTest, ALeafIsRemovedOnlyPastTheFarEdge) {
  for (bool fromLeft : {true, false}) {
    EntityRef ref = Leaf(fromLeft);
    float lastX = 0.0f, speed = 0.0f;
    int frames = 0;
    while (ref && frames < 1000) {
      lastX = ref.Get()->GetPosition().x;
      speed = ref.Get<LeafEntity>()->GetDriftSpeed();
      world.Step(20);
      ++frames;
    }
    ASSERT_FALSE(ref);
    // Gone on the update that carried it past its far edge.
    if (fromLeft) {
      EXPECT_LE(lastX, 350.0f);
      EXPECT_GT(lastX + 20 * speed, 350.0f);
    } else {
      EXPECT_GE(lastX, -350.0f);
      EXPECT_LT(lastX + 20 * speed, -350.0f);
    }
  }
}

}  // namespace
