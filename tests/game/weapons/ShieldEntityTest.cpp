// The shield: hidden and spinning until activated, one activation and one
// deactivation, following its side's boat, the blink in its last seconds of
// protection at 40 ms frames, the end of the protection and of the bubble.
#include <algorithm>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "entities/EntityRef.h"
#include "weapons/ShieldEntity.h"

namespace {

constexpr int kFrame = 40;

class ShieldEntityTest : public GameWorldTest {
 protected:
  void SetUp() override {
    world.graphics.AddClip(ShieldEntity::kResource, "ShieldSpin", 1.0f);
    world.graphics.AddClip(ShieldEntity::kResource, "ShieldScaleUp", 0.5f);
    world.graphics.AddClip(ShieldEntity::kResource, "ShieldScaleDown", 0.5f);
  }
  ShieldEntity* Shield() { return world.Create<ShieldEntity>(ShieldEntity::kTypeId); }
  const FakeGraphicalResources::Instance& Model(const ShieldEntity* shield) {
    return world.graphics.Get(shield->GetInstance());
  }
  std::vector<std::string> Clips(const ShieldEntity* shield) {
    std::vector<std::string> clips;
    for (const auto& animation : Model(shield).animations) clips.push_back(animation.clip);
    return clips;
  }
  // How often the clip was started.
  long Count(const ShieldEntity* shield, const std::string& clip) {
    const std::vector<std::string> clips = Clips(shield);
    return std::count(clips.begin(), clips.end(), clip);
  }
};

TEST_F(ShieldEntityTest, ItWaitsHiddenAndSpinningAndActivatesOnce) {
  ShieldEntity* shield = Shield();
  EXPECT_STREQ(shield->GetName(), "Shield");
  EXPECT_FALSE(shield->IsActive());
  EXPECT_FALSE(Model(shield).visible);
  EXPECT_EQ(Model(shield).scale, ZVector3(0.1f, 0.1f, 0.1f));
  EXPECT_EQ(world.graphics.GetBin(ShieldEntity::kResource).first, 25);
  EXPECT_EQ(Clips(shield), std::vector<std::string>{"ShieldSpin"});
  EXPECT_EQ(shield->GetCollisionShape().GetKind(), kShapeNone);
  EXPECT_EQ(shield->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(shield->GetCollisionShape().GetCollidesWith(), 0);
  // Deactivating an inactive shield sends nothing.
  shield->Deactivate();
  EXPECT_EQ(world.messages.Count(MSG_SHIELD_OFF), 0);

  shield->ActivateForSide(3);
  EXPECT_TRUE(shield->IsActive());
  EXPECT_EQ(shield->GetTimeLeftMs(), 18000);
  EXPECT_TRUE(Model(shield).visible);
  EXPECT_EQ(Clips(shield), (std::vector<std::string>{"ShieldSpin", "ShieldScaleUp"}));
  ASSERT_EQ(world.messages.Count(MSG_SHIELD_ON), 1);
  EXPECT_EQ(world.messages.Of(MSG_SHIELD_ON)[0].param, 3);
  // A second activation changes nothing: no new time, no message.
  world.Run(10, kFrame);
  shield->Activate();
  EXPECT_EQ(shield->GetTimeLeftMs(), 18000 - 10 * kFrame);
  EXPECT_EQ(world.messages.Count(MSG_SHIELD_ON), 1);
  EXPECT_EQ(Count(shield, "ShieldScaleUp"), 1);
}

TEST_F(ShieldEntityTest, ItFollowsItsBoatBlinksWhileItEndsThenShrinksAndGoes) {
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(150, -140, 0));
  ShieldEntity* shield = Shield();
  shield->ActivateForSide(1);
  const EntityRef ref(shield);
  int t = 18000;
  int blinkChanges = 0;
  bool lastVisible = true;
  int offAt = -1;
  while (ref) {
    world.Step(kFrame);
    t -= kFrame;
    if (!ref) break;
    ASSERT_EQ(shield->GetTimeLeftMs(), t);
    EXPECT_EQ(shield->GetPosition(), ZVector3(150, -130, 0));
    EXPECT_EQ(Model(shield).position, ZVector3(150, -130, 0));
    const bool visible = Model(shield).visible;
    if (t >= 5000 || t < 3000) {
      EXPECT_TRUE(visible) << t;
    } else {
      EXPECT_EQ(visible, t % 250 >= 125) << t;
      if (visible != lastVisible) ++blinkChanges;
    }
    lastVisible = visible;
    if (offAt < 0 && world.messages.Count(MSG_SHIELD_OFF) > 0) offAt = t;
  }
  // Dead in the first update below 0: 18000 / 40 + 1 updates.
  EXPECT_EQ(t, -40);
  // Off once, in the first update below 3000.
  EXPECT_EQ(offAt, 2960);
  ASSERT_EQ(world.messages.Count(MSG_SHIELD_OFF), 1);
  EXPECT_EQ(world.messages.Of(MSG_SHIELD_OFF)[0].param, 1);
  // 2000 ms of blinking at a 250 ms period, seen at 40 ms frames.
  EXPECT_GE(blinkChanges, 15);
}

TEST_F(ShieldEntityTest, ItKeepsSpinningAndItsScaleDownPlaysOnce) {
  ShieldEntity* shield = Shield();
  shield->ActivateForSide(0);
  world.Run(60, kFrame);  // 2.4 s: the one-second spin started twice more
  EXPECT_EQ(Count(shield, "ShieldSpin"), 3);
  shield->Deactivate();
  shield->Deactivate();
  EXPECT_EQ(Count(shield, "ShieldScaleDown"), 1);
  EXPECT_EQ(world.messages.Count(MSG_SHIELD_OFF), 1);
  // Nobody answers for the side: the shield stays where it was.
  const ZVector3 at = shield->GetPosition();
  world.Step(kFrame);
  EXPECT_EQ(shield->GetPosition(), at);
}

}  // namespace
