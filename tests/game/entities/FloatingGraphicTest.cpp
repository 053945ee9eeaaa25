// The pop-ups: the four lifetime phases with their colour, alpha and scale
// keys, the drift, the carried text, score and own icon, the text-animation
// rig and its clips, and killing one group of pop-ups by type.
#include <array>
#include <cmath>
#include <numbers>

#include "GameTestWorld.h"
#include "entities/FloatingGraphicEntity.h"
#include "entities/ScoreEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameModeEventParams.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
using P = GameModeEventParams;
// Used for the rotation checks: the quarter turn π/2 and the rig's turn of π/6.
constexpr float kPi = std::numbers::pi_v<float>;

// Copies four colour bytes into an array so whole colours compare in one EXPECT_EQ.
Rgba ToRgba(const uint8_t* c) { return Rgba{c[0], c[1], c[2], c[3]}; }

// Distinct keys: fills red, green, blue; outlines yellow, cyan, magenta;
// scale n is (n, 2n, 1).
P Keys(float t1, float t2, float t3, float t4) {
  // The start position (-40, 10, 5) is where drift is measured from. The lifetime vector holds the
  // four phase marks in seconds.
  P p;
  p.vectors[P::kPosition] = ZVector4(-40, 10, 5, 0);
  for (int n = 1; n <= 5; ++n) {
    // Five scale keys, so key n is (n, 2n, 1); for example, key 3 is (3, 6, 1).
    p.vectors[P::kScale1 + n - 1] = ZVector4(float(n), float(2 * n), 1, 0);
  }
  p.vectors[P::kFill1] = ZVector4(1, 0, 0, 1);
  p.vectors[P::kFill2] = ZVector4(0, 1, 0, 1);
  p.vectors[P::kFill3] = ZVector4(0, 0, 1, 1);
  p.vectors[P::kOutline1] = ZVector4(1, 1, 0, 1);
  p.vectors[P::kOutline2] = ZVector4(0, 1, 1, 1);
  p.vectors[P::kOutline3] = ZVector4(1, 0, 1, 1);
  p.vectors[P::kLifetime] = ZVector4(t1, t2, t3, t4);
  return p;
}

class FloatingGraphicTest : public GameWorldTest {
 protected:
  // The entity looks for the locator node and the clips it plays here, so without them no rig or
  // clip could be checked. The node's (10, 20) reappears as the text's offset in the rig test.
  FloatingGraphicTest() {
    // The text-animation graph: its locator and the pop-up clips, which
    // last 0.625 s at rate 1 and turn the locator about the view axis.
    world.graphics.AddNode(FloatingGraphicEntity::kAnimationGraph, "Sprite_Locator",
                           ZVector3(10, 20, 0));
    for (int i = 0; i <= 9; ++i) {
      for (const char* clip : {FloatingGraphicEntity::InAnimationName(i),
                               FloatingGraphicEntity::OutAnimationName(i)}) {
        world.graphics.AddClip(FloatingGraphicEntity::kAnimationGraph, clip, 0.625f,
                               "Sprite_Locator");
      }
    }
  }
  FloatingGraphicEntity* MakeGraphic(const P& params, BaseEntity* attached,
                                     int type = FloatingGraphicEntity::kTypeId) {
    auto* graphic = world.Create<FloatingGraphicEntity>(type);
    graphic->Configure(params, attached);
    return graphic;
  }
  TextEntity* MakeText(int type = TextEntity::kPopupTypeId) {
    return world.Create<TextEntity>(type);
  }
};

TEST_F(FloatingGraphicTest, ACarriedTextFadesInBlendsThroughItsKeysAndFadesOut) {
  TextEntity* text = MakeText();
  P params = Keys(0.25f, 1.0f, 1.5f, 2.0f);
  params.vectors[P::kVelocity] = ZVector4(0, 0.15f, 0, 0);
  params.vectors[P::kGravity] = ZVector4(0.001f, -0.0002f, 0, 0);
  params.ints[P::kOutAnimation] = 3;  // no clip runs without an in-animation
  FloatingGraphicEntity* graphic = MakeGraphic(params, text);
  EXPECT_STREQ(graphic->GetName(), "Floating Graphic");
  EXPECT_EQ(graphic->GetAttachedType(), TextEntity::kPopupTypeId);
  // There is no rig, because no in-animation was given.
  EXPECT_EQ(graphic->GetRig(), -1);
  // The out name is resolved even though no clip will play it.
  EXPECT_EQ(graphic->GetOutAnimationName(), "Scale_Just_X_Down");
  EXPECT_EQ(world.graphics.GetBin(FloatingGraphicEntity::kIconSprite), std::make_pair(41, 41));

  struct Row {
    float e;  // ms of the graphic's time at the update
    Rgba fill;
    Rgba outline;
    ZVector3 scale;
  };
  // The worked values follow the marks 0.25, 1, 1.5 and 2 s. At 100 ms the alpha is 255 × 100 /
  // 250 = 102 and the scale is 1.4. At 625 ms the fill is halfway from red to green, 127, and the
  // scale is 2.5. At 1975 ms the alpha is 255 × 25 / 500 ≈ 12.
  const Row rows[] = {
      {0, {255, 0, 0, 0}, {255, 255, 0, 0}, {1, 2, 1}},
      {100, {255, 0, 0, 102}, {255, 255, 0, 102}, {1.4f, 2.8f, 1}},
      {250, {255, 0, 0, 255}, {255, 255, 0, 255}, {2, 4, 1}},
      {625, {127, 127, 0, 255}, {127, 255, 127, 255}, {2.5f, 5, 1}},
      {1000, {0, 255, 0, 255}, {0, 255, 255, 255}, {3, 6, 1}},
      {1250, {0, 127, 127, 255}, {127, 127, 255, 255}, {3.5f, 7, 1}},
      {1500, {0, 0, 255, 255}, {255, 0, 255, 255}, {4, 8, 1}},
      {1750, {0, 0, 255, 127}, {255, 0, 255, 127}, {4.5f, 9, 1}},
      {1975, {0, 0, 255, 12}, {255, 0, 255, 12}, {4.95f, 9.9f, 1}},
  };
  // The time starts to run at the end of the second update.
  ZVector3 position(-40, 10, 5);
  ZVector3 velocity(0, 0.15f, 0);
  float e = 0;
  int updates = 0;
  for (const Row& row : rows) {
    // Drift integrates from the very first update, while e, the graphic's clock, only advances
    // from the second. A row is checked after the step that began when the clock read row.e.
    while (true) {
      const float at = e;
      world.Step(25);
      position = position + velocity * 25.0f;
      velocity = velocity + ZVector3(0.001f, -0.0002f, 0) * 25.0f;
      if (++updates >= 2) e += 25;
      if (at == row.e) break;
    }
    SCOPED_TRACE(row.e);
    EXPECT_EQ(ToRgba(text->GetColour()), row.fill);
    EXPECT_EQ(ToRgba(text->GetSecondColour()), row.outline);
    EXPECT_TRUE(text->GetScale().IsAlmostEqual(row.scale, 1e-4f));
    EXPECT_TRUE(text->GetPosition().IsAlmostEqual(position, 1e-3f));
    // No orientation was given, so the text stays unturned.
    EXPECT_EQ(text->GetRotation(), ZVector3(0, 0, 0));
  }
  EXPECT_FALSE(world.graphics.CallsOf("PlayAnimation").size());
  // At 2 s the text and the graphic go.
  world.Step(25);
  EXPECT_TRUE(graphic->IsAlive());
  world.Step(25);
  EXPECT_EQ(world.CountOf(FloatingGraphicEntity::kTypeId), 0u);
  EXPECT_EQ(world.CountOf(TextEntity::kPopupTypeId), 0u);
}

TEST_F(FloatingGraphicTest, MarksOfZeroShowTheLastKeysForTwoUpdatesAndEndOnTheThird) {
  P params = Keys(0, 0, 0, 0);
  params.ints[P::kFrame] = 5;
  // This orientation shows up as a quarter turn about z on the icon.
  params.vectors[P::kOrientation] = ZVector4(0, 0, 1, 0);
  FloatingGraphicEntity* graphic = MakeGraphic(params, nullptr);
  // With nothing carried, the graphic makes its own icon sprite, showing the frame given in the
  // parameters.
  EXPECT_EQ(graphic->GetAttachedType(), FloatingGraphicEntity::kFloatingGraphicOwnIcon);
  const int32_t icon = graphic->GetInstance();
  const auto& sprite = world.graphics.Get(icon);
  EXPECT_EQ(sprite.resourceId, FloatingGraphicEntity::kIconSprite);
  EXPECT_EQ(sprite.frame, 5);
  for (int update = 0; update < 2; ++update) {
    world.Step(40);
    // With every mark at zero, the icon shows the third fill key and scale key 4 for two updates.
    EXPECT_EQ(sprite.colour, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(sprite.scale, ZVector3(4, 8, 1));
    EXPECT_NEAR(sprite.rotation.z, kPi / 2, 1e-6f);
  }
  // After two 40 ms updates the clock reads 40, because it counts only from the end of the second
  // update.
  EXPECT_EQ(graphic->GetElapsed(), 40.0f);
  world.Step(40);
  EXPECT_EQ(world.CountOf(FloatingGraphicEntity::kTypeId), 0u);
  // The icon's graphics instance is released together with the graphic.
  EXPECT_FALSE(world.graphics.IsLive(icon));
}

TEST_F(FloatingGraphicTest, ACarriedScoreIsPlacedAndRedrawnAtEveryUpdate) {
  auto* score = world.Create<ScoreEntity>(ScoreEntity::kFloatingTypeId);
  // These values are overwritten, because the graphic places and scales the score it carries.
  score->SetPosition(-1000, 0, 0);
  score->SetScale(0.1f);
  score->SetScore(250);
  score->SetDigitCount(3);
  P params = Keys(0.5f, 1.0f, 1.5f, 2.0f);
  params.vectors[P::kVelocity] = ZVector4(0.1f, 0, 0, 0);
  MakeGraphic(params, score);
  world.Step(40);
  world.Step(40);
  for (int update = 0; update < 3; ++update) {
    world.graphics.ClearCalls();
    world.Step(40);
    // Three digits, two sprites each, drawn again though the score stands.
    EXPECT_EQ(world.graphics.CallsOf("SetAllItems").size(), 6u) << update;
  }
  // Drift acts on all five updates: -40 + 0.1 × 40 × 5 = -20.
  EXPECT_NEAR(score->GetPosition().x, -40 + 0.1f * 40 * 5, 1e-4f);
  // Phase A at 120 ms of 500.
  EXPECT_TRUE(score->GetScale().IsAlmostEqual(ZVector3(1.24f, 2.48f, 1), 1e-5f));
  // The score, made before the graphic, draws where the graphic put it the
  // frame before.
  const auto& digit = world.graphics.Get(score->GetUpperDigit(4));
  // The score moved 0.1 × 40 = 4 units in the last step, so the digit drawn one frame behind sits
  // 4 short of the current x.
  EXPECT_NEAR(digit.position.x, score->GetPosition().x - 4.0f, 1e-4f);
  // The digits stay white instead of taking the red fill key.
  EXPECT_EQ(digit.colour, (Rgba{255, 255, 255, 255}));
  // The score goes with the graphic.
  world.Run(60, 40);
  EXPECT_EQ(world.CountOf(ScoreEntity::kFloatingTypeId), 0u);
}

TEST_F(FloatingGraphicTest, AnInAnimationMovesTheTextByTheRigAndPlaysItsOutClipOnce) {
  TextEntity* text = MakeText(TextEntity::kTypeId);
  P params = Keys(0.25f, 0.5f, 1.0f, 1.5f);
  params.ints[P::kInAnimation] = 6;
  params.ints[P::kOutAnimation] = 9;
  // This graphic uses the cheat type, and its text uses the plain text type instead of the pop-up
  // type.
  FloatingGraphicEntity* graphic = MakeGraphic(params, text, FloatingGraphicEntity::kCheatTypeId);
  EXPECT_EQ(graphic->GetInAnimationName(), "Scale_and_Spin_Up");
  EXPECT_EQ(graphic->GetOutAnimationName(), "Wobble_and_Scale_Down");
  const int32_t rig = graphic->GetRig();
  const int32_t animation = graphic->GetAnimation();
  EXPECT_EQ(world.graphics.Get(rig).resourceId, FloatingGraphicEntity::kRigResource);
  EXPECT_EQ(world.graphics.Get(animation).resourceId, FloatingGraphicEntity::kAnimationGraph);
  // The rig hangs from the animation instance at the locator node, so the text can follow that
  // node.
  EXPECT_EQ(world.graphics.Get(rig).parent, animation);
  EXPECT_EQ(world.graphics.Get(rig).parentNode, "Sprite_Locator");
  const auto& clips = world.graphics.Get(animation).animations;
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip, "Scale_and_Spin_Up");
  // A rate of 1.25 makes the 0.625 s clip last 0.5 s.
  EXPECT_FLOAT_EQ(clips[0].rate, 0.625f / 0.5f);
  EXPECT_EQ(clips[0].blend, -1.0f);
  // No log lines means every clip name was found in the graph.
  EXPECT_TRUE(world.graphics.LogLines().empty());

  // The clip turns the locator by pi / 6; the text follows the rig: at the
  // graphic's place plus the node's, turned the same way, and unfaded.
  world.graphics.SetAnimationTimeAndWeight(animation, "Scale_and_Spin_Up", 2.0f, 1.0f);
  world.Step(50);
  // The text sits at the graphic's (-40, 10, 5) plus the node's (10, 20, 0), which is (-30, 30,
  // 5). The turn of -π/6 reads as 2π - π/6.
  EXPECT_TRUE(text->GetPosition().IsAlmostEqual(ZVector3(-30, 30, 5), 1e-4f));
  EXPECT_NEAR(text->GetRotation().z, 2 * kPi - kPi / 6, 1e-3f);
  EXPECT_TRUE(text->GetScale().IsAlmostEqual(ZVector3(1, 2, 1), 1e-5f));
  EXPECT_EQ(ToRgba(text->GetColour()), (Rgba{255, 0, 0, 255}));
  // No drift with a rig.
  world.Step(50);
  EXPECT_TRUE(text->GetPosition().IsAlmostEqual(ZVector3(-30, 30, 5), 1e-4f));

  // Into phase D (1 s): the out clip starts once at 0.625 / 0.5 s.
  world.Run(20, 50);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_TRUE(graphic->IsOutAnimationStarted());
  EXPECT_EQ(clips[1].clip, "Wobble_and_Scale_Down");
  EXPECT_FLOAT_EQ(clips[1].rate, 1.25f);
  EXPECT_EQ(clips[1].blend, -1.0f);
  EXPECT_EQ(ToRgba(text->GetColour()), (Rgba{0, 0, 255, 255}));
  // Five more updates add no second out clip, showing it starts only once.
  world.Run(5, 50);
  EXPECT_EQ(clips.size(), 2u);
  // By 1550 ms the graphic is past its 1.5 s end, and the text, rig and animation go with it.
  world.Run(5, 50);
  EXPECT_EQ(world.CountOf(FloatingGraphicEntity::kCheatTypeId), 0u);
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);
  EXPECT_FALSE(world.graphics.IsLive(rig));
  EXPECT_FALSE(world.graphics.IsLive(animation));
}

TEST_F(FloatingGraphicTest, AnInPhaseOfNoLengthPlaysItsClipAtOnce) {
  P params = Keys(0, 0, 0.5f, 1.0f);
  params.ints[P::kInAnimation] = 2;
  FloatingGraphicEntity* graphic = MakeGraphic(params, nullptr);
  const auto& clip = world.graphics.Get(graphic->GetAnimation()).animations.at(0);
  EXPECT_EQ(clip.clip, "Scale_Up");
  // With an in phase of zero length, the clip starts at the instant rate and has finished after
  // one 16 ms step.
  EXPECT_EQ(clip.rate, FloatingGraphicEntity::kInstantRate);
  world.Step(16);
  EXPECT_TRUE(world.graphics.IsAnimationFinished(graphic->GetAnimation(), clip.handle));
}

TEST_F(FloatingGraphicTest, ClipNamesFollowTheScriptsNumbers) {
  // In-names exist only for 1 to 9; index 0 and index 10 give empty strings.
  const char* in[] = {"",
                      "Flash_and_Scale_Up",
                      "Scale_Up",
                      "Scale_Just_X_Up",
                      "Scale_Just_Y_Up",
                      "Scale_and_SpinX2_Up",
                      "Scale_and_Spin_Up",
                      "Spin_X_and_Scale_Y_Up",
                      "Spin_Y_and_Scale_X_Up",
                      "Wobble_and_Scale_Up",
                      ""};
  for (int i = 0; i <= 10; ++i) {
    EXPECT_STREQ(FloatingGraphicEntity::InAnimationName(i), in[i]) << i;
  }
  // Out-names differ from in-names: index 0 gives the same name as index 1, while negative and
  // too-large indices give empty strings.
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(0), "Flash_and_Scale_Down");
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(1), "Flash_and_Scale_Down");
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(5), "Scale_and_SpinX2_Down");
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(6), "Scale_and_Spin_Down");
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(8), "Spin_Y_and_Scale_X_Down");
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(10), "");
  EXPECT_STREQ(FloatingGraphicEntity::OutAnimationName(-1), "");
  EXPECT_STREQ(FloatingGraphicEntity::InAnimationName(-3), "");
}

TEST_F(FloatingGraphicTest, KillingOneTypeSparesTheOtherAndACarriedEntityGoneFirstIsLeftAlone) {
  P params = Keys(1, 2, 3, 4);
  TextEntity* gameText = MakeText();
  MakeGraphic(params, gameText, FloatingGraphicEntity::kTypeId);
  FloatingGraphicEntity* cheat =
      MakeGraphic(params, MakeText(TextEntity::kTypeId), FloatingGraphicEntity::kCheatTypeId);
  world.Step(40);
  // Both kills are needed: one removes the plain graphics, the other their pop-up texts. The cheat
  // graphic and its plain text survive.
  world.root().SendMessage(MSG_KILL_ENTITIES_OF_TYPE, FloatingGraphicEntity::kTypeId, nullptr);
  world.root().SendMessage(MSG_KILL_ENTITIES_OF_TYPE, TextEntity::kPopupTypeId, nullptr);
  world.Step(40);
  EXPECT_EQ(world.CountOf(FloatingGraphicEntity::kTypeId), 0u);
  EXPECT_EQ(world.CountOf(FloatingGraphicEntity::kCheatTypeId), 1u);
  EXPECT_TRUE(cheat->IsAlive());

  // A graphic whose text went first goes on without it and ends alone.
  TextEntity* lost = MakeText();
  FloatingGraphicEntity* orphan = MakeGraphic(Keys(0.1f, 0.2f, 0.3f, 0.4f), lost);
  // The text is killed before the graphic updates; the graphic drops its link after one step and
  // then runs out its 0.4 s alone, well within twenty more updates.
  world.root().KillEntity(lost);
  world.Step(40);
  EXPECT_EQ(orphan->GetAttached(), nullptr);
  world.Run(20, 40);
  EXPECT_EQ(world.CountOf(FloatingGraphicEntity::kTypeId), 0u);
}

}  // namespace
