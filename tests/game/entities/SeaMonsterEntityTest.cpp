// The sea monster: two threats and the attack, the grab with its ripple,
// messages and sounds, the damped wobble, the bash icon, the hold (pulled
// under for 1000 damage, or held out for 4000 ms), bashes that count only
// while it sinks, a shielded or distant boat left alone, Leave releasing
// once, and a monster deleted with its icon by a purge or by reaping.
#include <array>
#include <cmath>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/EntityRef.h"
#include "entities/SeaMonsterEntity.h"
#include "entities/WaterEntity.h"

namespace {

using Ripple = std::array<float, 7>;
constexpr float kBoatX = 100.0f;
// The boat height the monster grabs at; grab heights are measured from it.
constexpr float kBoatY = -140.0f;  // on the world's water (level 100)

class SeaMonsterTest : public GameWorldTest {
 protected:
  // Gives the world water at level 100, a movement clip for the model and a grab-loop sound long
  // enough not to end during a test. It places a grabbable boat and keeps the data of ripple and
  // panic messages so tests can read it.
  void SetUp() override {
    world.AddWater(WaterEntity::kLayoutFull, 100.0f);
    world.graphics.AddClip(SeaMonsterEntity::kModel, "Monster_Move", 1.0f);
    world.audio.SetSoundLength("MonsterGrabLoop", 1000000);
    PlaceBoat(kBoatX);
    world.answers.Answer(MSG_CAN_GRAB_BOAT, 1, uint8_t{1});
    world.messages.Keep<Ripple>(MSG_WATER_RIPPLE);
    world.messages.Keep<int>(MSG_BOAT_HIT_PANIC);
  }
  // Answers player-position queries from id 1 with the boat at x and kBoatY.
  void PlaceBoat(float x) {
    world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(x, kBoatY, 0));
  }
  SeaMonsterEntity* Monster() {
    auto* monster = world.Create<SeaMonsterEntity>(SeaMonsterEntity::kTypeId);
    // Start(1) is what sets the monster going; the 1 comes back as the param of its grab,
    // pull-under and release messages.
    monster->Start(1);
    return monster;
  }
  // 20 ms frames until the monster is in the state (or gone).
  void RunUntilState(const EntityRef& ref, int state, int maxFrames = 3000) {
    // Stops early once the reference empties, so the assertions after the loop report a deleted
    // monster as well as a timeout.
    for (int frame = 0; frame < maxFrames && ref; ++frame) {
      if (ref.Get<SeaMonsterEntity>()->GetState() == state) return;
      world.Step(20);
    }
    ASSERT_TRUE(ref);
    ASSERT_EQ(ref.Get<SeaMonsterEntity>()->GetState(), state);
  }
  // The release's messages as delivered so far: one count per message.
  std::vector<int> ReleaseCounts() const {
    // The counts come in this fixed order: enable bindings, disable bindings, released on, let go,
    // reset input.
    return {world.messages.Count(MSG_INPUT_ENABLE_BINDINGS),
            world.messages.Count(MSG_INPUT_DISABLE_BINDINGS),
            world.messages.Count(MSG_RELEASED_ON), world.messages.Count(MSG_SEA_MONSTER_LET_GO),
            world.messages.Count(MSG_RESET_PLAYER_INPUT)};
  }
};

TEST_F(SeaMonsterTest, ItThreatensTwiceThenRisesUnderTheBoatAndGrabsIt) {
  EntityRef ref = Monster();
  auto* monster = ref.Get<SeaMonsterEntity>();
  EXPECT_STREQ(monster->GetName(), "Sea Monster");
  EXPECT_EQ(monster->GetCollisionShape().GetKind(), kShapeNone);
  // It starts at the boat's x, far below the water at y -490.
  EXPECT_EQ(monster->GetPosition(), ZVector3(kBoatX, -490, 0));
  EXPECT_EQ(monster->GetPushBack(), 0.012f);
  EXPECT_EQ(world.graphics.GetBin(SeaMonsterEntity::kModel), std::make_pair(22, 22));
  EXPECT_EQ(world.audio.PlayCount("MonsterThreat"), 1);

  // The states in order, the first threat rising 0.015 a ms for 5 s.
  std::vector<int> states{monster->GetState()};
  for (int frame = 0; frame < 3000 && monster->GetState() != SeaMonsterEntity::kGrabWobble;
       ++frame) {
    world.Step(20);
    if (monster->GetState() != states.back()) states.push_back(monster->GetState());
    // Frame 249 ends 250 steps of 20 ms, which is 5 s. At 0.015 a ms the monster rises 0.3 a
    // frame, to -490 + 75 = -415.
    if (frame == 249) {
      EXPECT_NEAR(monster->GetPosition().y, -490 + 250 * 0.3f, 0.01f);
    }
  }
  // Two cycles of states 0, 1, 2 come before 3 and the grab wobble, state 4. Each of the two
  // threats plays MonsterThreat once.
  EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 0, 1, 2, 3, 4}));
  EXPECT_EQ(monster->GetSurfaceCount(), 2u);
  EXPECT_EQ(world.audio.PlayCount("MonsterThreat"), 2);
  EXPECT_EQ(world.audio.PlayCount("MonsterWin"), 1);
  // Drawn 100 behind the play field, keeping its screen size.
  const auto& model = world.graphics.Get(monster->GetInstance());
  // The model's x and scale are multiplied by 1.2 and it sits at z -100.
  EXPECT_NEAR(model.position.x, monster->GetPosition().x * 1.2f, 1e-3f);
  EXPECT_NEAR(model.position.z, -100.0f, 1e-4f);
  EXPECT_NEAR(model.scale.x, 0.18f * 1.2f, 1e-5f);
  EXPECT_GE(model.animations.size(), 2u);

  // The grab 70 under the boat: a ripple, the grab and the loop.
  EXPECT_GT(monster->GetGrabHeight(), kBoatY - 70.0f);
  EXPECT_LE(monster->GetGrabHeight(), kBoatY - 60.0f);
  const auto ripples = world.messages.Of(MSG_WATER_RIPPLE);
  ASSERT_EQ(ripples.size(), 1u);
  // The seventh value of the ripple data is 4.
  EXPECT_EQ((*ripples[0].Data<Ripple>())[6], 4.0f);
  EXPECT_EQ(world.audio.PlayCount("MonsterBreakBoat"), 1);
  EXPECT_TRUE(world.audio.IsSoundPlaying(monster->GetGrabLoopSound()));
  // The grab and released-off messages show up only after the next step.
  world.Step(20);
  EXPECT_EQ(world.messages.Of(MSG_SEA_MONSTER_GRAB).at(0).param, 1);
  EXPECT_EQ(world.messages.Of(MSG_RELEASED_OFF).at(0).param, 1);

  // The wobble about the grab height dies down; then the hold and the icon.
  float lowest = monster->GetPosition().y, highest = lowest;
  for (int frame = 0; frame < 500 && monster->GetState() == SeaMonsterEntity::kGrabWobble;
       ++frame) {
    world.Step(20);
    lowest = std::min(lowest, monster->GetPosition().y);
    highest = std::max(highest, monster->GetPosition().y);
  }
  ASSERT_EQ(monster->GetState(), SeaMonsterEntity::kHold);
  // The hold begins only once the wobble has fallen to 0.6 or less; here it is still above 0.5.
  EXPECT_LE(monster->GetWobble(), 0.6f);
  EXPECT_GT(monster->GetWobble(), 0.5f);
  // The wobble overshoots more than 20 above the grab height and also dips below it.
  EXPECT_GT(highest, monster->GetGrabHeight() + 20.0f);
  EXPECT_LT(lowest, monster->GetGrabHeight());
  EXPECT_EQ(world.messages.Of(MSG_RELEASED_ON).at(0).param, 1);
  ButtonBashIconEntity* icon = monster->GetBashIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(icon->GetName(), "Button Bash Icon");
  EXPECT_EQ(icon->GetPosition(), ZVector3(0, 0, 0));
  const auto& sprite = world.graphics.Get(icon->GetInstance());
  EXPECT_EQ(sprite.scale, ZVector3(1.3f, 1.3f, 1.3f));
  EXPECT_EQ(sprite.frame, 0);
  EXPECT_EQ(world.graphics.GetBin(ButtonBashIconEntity::kSprite), std::make_pair(39, 39));
  EXPECT_EQ(world.graphics.GetDepthCheck(ButtonBashIconEntity::kSprite), 0);
  EXPECT_EQ(world.graphics.GetDepthWrite(ButtonBashIconEntity::kSprite), 0);
  // During the hold, the water level is the water height at the monster's x.
  EXPECT_FLOAT_EQ(monster->GetHoldWaterLevel(),
                  BaseEntity::GetWaterHeightAt(monster->GetPosition().x, 0));
}

TEST_F(SeaMonsterTest, DraggedUnder120BelowTheGrabTheBoatTakes1000DamageAndTheMonsterLeaves) {
  EntityRef ref = Monster();
  auto* monster = ref.Get<SeaMonsterEntity>();
  RunUntilState(ref, SeaMonsterEntity::kHold);
  // The icon is held by reference so that the test can see it deleted.
  EntityRef icon = monster->GetBashIcon();
  const int loop = monster->GetGrabLoopSound();
  const float grab = monster->GetGrabHeight();
  // Clearing here makes the counts below cover only the hold and what follows it.
  world.messages.Clear();
  RunUntilState(ref, SeaMonsterEntity::kLeaving);
  // Sinking more than 120 below the grab within 4000 ms is the pull-under that ends the hold.
  EXPECT_LT(monster->GetPosition().y, grab - 120.0f);
  EXPECT_LT(monster->GetHoldTime(), 4000u);
  EXPECT_EQ(world.audio.PlayCount("MonsterBreakBoat"), 2);
  EXPECT_EQ(world.audio.PlayCount("MonsterWin"), 2);
  EXPECT_EQ(world.audio.PlayCount("MonsterLose"), 0);
  // The grab loop sound is freed, not just stopped.
  EXPECT_FALSE(world.audio.IsKnown(loop));
  world.Step(20);
  EXPECT_FALSE(icon);
  const auto panics = world.messages.Of(MSG_BOAT_HIT_PANIC);
  ASSERT_EQ(panics.size(), 1u);
  EXPECT_EQ(panics[0].param, 1);
  // The panic message carries 1000 as its damage data.
  EXPECT_EQ(*panics[0].Data<int>(), 1000);
  EXPECT_EQ(world.messages.Of(MSG_BOAT_PULLED_UNDER).at(0).param, 1);
  EXPECT_EQ(ReleaseCounts(), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(world.messages.Of(MSG_INPUT_ENABLE_BINDINGS).at(0).param, 1);
  // Bindings are enabled with param 1 and disabled with param 5.
  EXPECT_EQ(world.messages.Of(MSG_INPUT_DISABLE_BINDINGS).at(0).param, 5);

  // It sinks away, removes itself, says it has gone and releases again.
  for (int frame = 0; frame < 500 && ref; ++frame) world.Step(20);
  EXPECT_FALSE(ref);
  world.Step(20);
  EXPECT_EQ(world.messages.Of(MSG_SEA_MONSTER_GONE).at(0).param, 1);
  // Removal sends each release message a second time.
  EXPECT_EQ(ReleaseCounts(), (std::vector<int>{2, 2, 2, 2, 2}));
}

TEST_F(SeaMonsterTest, BashesWhileItSinksHoldItUpUntilItLetsGoAfter4000Ms) {
  // A push-back stored under kPushBackValue replaces the default of 0.012.
  world.store.SetValue(GameDataStore::Kind::kKindFloat, SeaMonsterEntity::kPushBackValue, false,
                       std::array<float, 1>{0.01f}.data());
  EntityRef ref = Monster();
  auto* monster = ref.Get<SeaMonsterEntity>();
  EXPECT_EQ(monster->GetPushBack(), 0.01f);
  // Bashing before the hold does nothing.
  RunUntilState(ref, SeaMonsterEntity::kGrabWobble);
  const float speed = monster->GetSpeed();
  // Outside the hold, Struggle leaves the speed as it is.
  monster->Struggle();
  EXPECT_EQ(monster->GetSpeed(), speed);
  RunUntilState(ref, SeaMonsterEntity::kHold);
  ButtonBashIconEntity* icon = monster->GetBashIcon();
  const float grab = monster->GetGrabHeight();
  world.messages.Clear();

  // A press and a release every frame: only a bash on a sinking monster
  // pushes it back (and flips the icon).
  int flips = 0;
  // Two Struggle calls a frame stand for a press and a release.
  for (int frame = 0; frame < 300 && monster->GetState() == SeaMonsterEntity::kHold; ++frame) {
    world.Step(20);
    for (int bash = 0; bash < 2 && monster->GetState() == SeaMonsterEntity::kHold; ++bash) {
      const float before = monster->GetSpeed();
      const int frameBefore = icon->GetFrame();
      monster->Struggle();
      // Only while the speed is negative, that is while the monster sinks, does a bash add the
      // push-back and flip the icon's frame.
      if (before < 0.0f) {
        EXPECT_FLOAT_EQ(monster->GetSpeed(), before + 0.01f);
        EXPECT_NE(icon->GetFrame(), frameBefore);
        ++flips;
      } else {
        EXPECT_EQ(monster->GetSpeed(), before);
        EXPECT_EQ(icon->GetFrame(), frameBefore);
      }
    }
    // The bashing keeps the monster within 120 below the grab and never above it.
    ASSERT_GT(monster->GetPosition().y, grab - 120.0f);
    ASSERT_LE(monster->GetPosition().y, grab);
  }
  EXPECT_GT(flips, 50);
  ASSERT_EQ(monster->GetState(), SeaMonsterEntity::kLeaving);
  // The hold ends on the first 20 ms frame past 4000 ms.
  EXPECT_GT(monster->GetHoldTime(), 4000u);
  EXPECT_LE(monster->GetHoldTime(), 4020u);
  EXPECT_EQ(world.audio.PlayCount("MonsterLose"), 1);
  world.Step(20);
  // A boat that is held out takes no damage and is not pulled under.
  EXPECT_EQ(world.messages.Count(MSG_BOAT_HIT_PANIC), 0);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_PULLED_UNDER), 0);
  // Its own let-go and the release's.
  EXPECT_EQ(world.messages.Count(MSG_SEA_MONSTER_LET_GO), 2);
}

TEST_F(SeaMonsterTest, AShieldedOrDistantBoatIsNotGrabbed) {
  struct Case {
    const char* name;
    bool shielded;
    float boatXAtTheAttack;
  };
  const Case cases[] = {
      {"shielded", true, kBoatX},
      {"20 away", false, kBoatX + 20.0f},
      {"19 away", false, kBoatX - 19.0f},
  };
  for (const Case& c : cases) {
    // Answering 0 to the grab query is what makes the boat shielded.
    world.answers.Answer(MSG_CAN_GRAB_BOAT, 1, static_cast<uint8_t>(c.shielded ? 0 : 1));
    PlaceBoat(kBoatX);
    EntityRef ref = Monster();
    auto* monster = ref.Get<SeaMonsterEntity>();
    RunUntilState(ref, SeaMonsterEntity::kAttackRise);
    // The boat moves only once the attack rise has begun, so the grab check sees the new x.
    PlaceBoat(c.boatXAtTheAttack);
    world.messages.Clear();
    while (ref && monster->GetState() == SeaMonsterEntity::kAttackRise) world.Step(20);
    ASSERT_TRUE(ref) << c.name;
    // A boat 19 away is grabbed and one 20 away is not.
    const bool grabbed = !c.shielded && c.boatXAtTheAttack == kBoatX - 19.0f;
    EXPECT_EQ(monster->GetState(),
              grabbed ? SeaMonsterEntity::kGrabWobble : SeaMonsterEntity::kLeaving)
        << c.name;
    world.Step(20);
    EXPECT_EQ(world.messages.Count(MSG_SEA_MONSTER_GRAB), grabbed ? 1 : 0) << c.name;
    // A failed grab releases once; a successful grab has not released yet.
    EXPECT_EQ(ReleaseCounts(), std::vector<int>(5, grabbed ? 0 : 1)) << c.name;
    // Killing the monster and stepping clears it before the next case.
    monster->SetAlive(false);
    world.Step(20);
  }
  // The loop plays only for the one grab.
  EXPECT_EQ(world.audio.PlayCount("MonsterGrabLoop"), 1);
}

TEST_F(SeaMonsterTest, LeaveTwiceReleasesOnce) {
  auto* monster = Monster();
  world.Run(10, 20);
  monster->Leave();
  // A second Leave does not send the release a second time.
  monster->Leave();
  EXPECT_EQ(monster->GetState(), SeaMonsterEntity::kLeaving);
  world.Step(20);
  EXPECT_EQ(ReleaseCounts(), (std::vector<int>{1, 1, 1, 1, 1}));
  // A monster never started releases nothing when it goes.
  world.messages.Clear();
  // A monster that was never started still reports that it is gone.
  world.Create(SeaMonsterEntity::kTypeId)->SetAlive(false);
  world.Step(20);
  world.Step(20);
  EXPECT_EQ(ReleaseCounts(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(world.messages.Count(MSG_SEA_MONSTER_GONE), 1);
}

TEST_F(SeaMonsterTest, AMonsterHoldingABoatGoesWithItsIconByPurgeOrByReaping) {
  for (bool purge : {true, false}) {
    EntityRef ref = Monster();
    RunUntilState(ref, SeaMonsterEntity::kHold);
    EntityRef icon = ref.Get<SeaMonsterEntity>()->GetBashIcon();
    ASSERT_TRUE(icon);
    if (purge) {
      // Purging from the root deletes the monster and its icon in a single call.
      world.root().SendMessage(MSG_DELETE_ALL_ENTITIES, 0, nullptr);
    } else {
      // Reaping: the monster is marked dead and removed on the next step, taking the icon with it.
      ref.Get()->SetAlive(false);
      world.Step(20);
    }
    EXPECT_FALSE(ref);
    EXPECT_FALSE(icon);
    EXPECT_EQ(world.CountOf(ButtonBashIconEntity::kTypeId), 0u);
    // The purge takes the water too, so it is added back for the next pass.
    if (purge) world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  }
}

}  // namespace
