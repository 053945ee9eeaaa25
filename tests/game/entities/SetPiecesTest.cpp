// The set pieces and test entities: the set piece of the game's theme and
// every other theme built and run, the scrolling background's wrap, the
// test model and the entity that starts a game once.
#include <functional>
#include <numbers>
#include <string>
#include <utility>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/DummyCBEntity.h"
#include "entities/ParticleParams.h"
#include "entities/ScrollingBackgroundEntity.h"
#include "entities/StartEntity.h"
#include "entities/TestEntity.h"
#include "tasks/TimerTask.h"

namespace {

// Used to check the test model's quarter turn about y.
constexpr float kPi = std::numbers::pi_v<float>;

// The theme the next set piece of the factory is built with.
int g_theme = kSetPieceTheme;
// Ignores its int argument and reads g_theme at each call, so setting g_theme just before
// world.Create picks the theme of the next set piece.
BaseEntity* MakeThemedSetPiece(int) { return new DummyCBEntity(g_theme); }

// Registers in the world's graphics the clips and nodes the set pieces play or hang sprites from.
// Each clip's length decides when it ends and so how many plays Plays counts in a given run time.
class SetPiecesTest : public GameWorldTest {
 protected:
  SetPiecesTest() {
    world.graphics.AddClip(0x102000E, "WipeIn", 0.5f);
    world.graphics.AddClip(0x109005C, "Fish_Move", 0.8f);
    world.graphics.AddClip(0x10C0001, "Move", 1.0f);
    // Theme 4 parents its first extra sprite to this node; the offset decides where that sprite's
    // icon lands.
    world.graphics.AddNode(0x10C0001, "CharHand", ZVector3(3, 40, 0));
    world.graphics.AddClip(0x1030002, "LTreeSource", 0.3f);
    world.graphics.AddClip(0x109005F, "Jellyfish_Move", 0.3f);
    world.graphics.AddClip(0x2040023, "Fishermans_Friend_Clip", 0.3f);
    // Theme 10 hangs its two icons from this node, one on the piece and one on its copy.
    world.graphics.AddNode(0x2040023, "locator1", ZVector3(0, 10, 0));
    world.graphics.AddClip(0x10C0002, "SinkPrep", 0.3f);
  }
  // Holds the key down as the Input Task would report it.
  void HoldKey(int key) { world.answers.Answer(MSG_INPUT_GET_KEY_STATE, key, uint8_t{1}); }
  // Counts the animations recorded on one instance under one clip name, so a clip started once and
  // replayed twice counts 3.
  int Plays(int32_t instance, const std::string& clip) {
    int plays = 0;
    for (const auto& animation : world.graphics.Get(instance).animations) {
      if (animation.clip == clip) ++plays;
    }
    return plays;
  }
};

// The default creator builds the game's own theme, 13: the wipe model at the origin, scaled 50,
// with no collision masks.
TEST_F(SetPiecesTest, TheGamesSetPieceLoopsItsWipeForAsLongAsItLives) {
  auto* piece = world.Create<DummyCBEntity>(DummyCBEntity::kTypeId);
  ASSERT_NE(piece, nullptr);
  EXPECT_STREQ(piece->GetName(), "DummyCB");
  EXPECT_EQ(piece->GetTheme(), 13);
  const auto& model = world.graphics.Get(piece->GetInstance());
  EXPECT_EQ(model.resourceId, 0x102000Eu);
  EXPECT_EQ(model.position, ZVector3(0, 0, 0));
  EXPECT_EQ(model.scale, ZVector3(50, 50, 50));
  ASSERT_EQ(model.animations.size(), 1u);
  EXPECT_EQ(model.animations[0].clip, "WipeIn");
  EXPECT_EQ(model.animations[0].rate, 1.0f);
  EXPECT_EQ(model.animations[0].blend, -1.0f);
  EXPECT_EQ(piece->GetCollisionShape().GetCollidesWith(), 0);

  // The first update arms a 25 ms timer, whose expiry does nothing.
  piece->SetRotation(1, 2, 3);
  // Besides arming the timer, the update zeroes the rotation set just before it, so the piece
  // keeps a fixed pose.
  world.Step(20);
  EXPECT_EQ(world.timers().GetActiveCount(), 1);
  EXPECT_EQ(world.timers().GetRemaining(piece->GetTimer()), 25);
  EXPECT_EQ(piece->GetRotation(), ZVector3(0, 0, 0));
  // The 0.5 s clip is replayed at the update after it ends.
  for (int ms = 20; ms < 1980; ms += 20) world.Step(20);
  EXPECT_EQ(world.timers().GetActiveCount(), 0);
  EXPECT_EQ(Plays(piece->GetInstance(), "WipeIn"), 4);
  // Just after a replay, the current play is still running.
  EXPECT_FALSE(world.graphics.IsAnimationFinished(piece->GetInstance(),
                                                  piece->GetAnimationHandle()));
  // Once killed, the piece's instance is freed at the next step, so no graphics stay live.
  piece->SetAlive(false);
  world.Step(20);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// Each theme is made through the factory with Up, Right and Space held, run for its own time,
// checked, then killed. After each one the shared sprite slots, timers and live instances must be
// empty, so nothing from one theme reaches the next.
TEST_F(SetPiecesTest, EveryThemeBuildsAndRunsAndLeavesNothingBehind) {
  // For this test, every creation of the set-piece type goes through MakeThemedSetPiece.
  ScopedEntityCreator themed(DummyCBEntity::kTypeId, &MakeThemedSetPiece);
  struct Theme {
    int theme;
    uint32_t resource;  // 0: no sprite
    // Run length in ms; the loop turns it into runMs / 20 steps of 20 ms.
    int runMs;
    // Theme-specific checks, run after the piece has run and before it is killed.
    std::function<void(DummyCBEntity&)> check;
  };
  const Theme themes[] = {
      {0, 0x109005C, 3100,
       [&](DummyCBEntity& piece) {
         EXPECT_EQ(world.graphics.Get(piece.GetInstance()).position, ZVector3(-100, -200, 0));
         EXPECT_EQ(Plays(piece.GetInstance(), "Fish_Move"), 3);
         // Theme 0 keeps two timers at once while it runs; both must be gone after it is killed.
         EXPECT_EQ(world.timers().GetActiveCount(), 2);
       }},
      {1, 0x109005C, 1100,
       [&](DummyCBEntity& piece) { EXPECT_EQ(Plays(piece.GetInstance(), "Fish_Move"), 1); }},
      {2, 0, 10100,
       [&](DummyCBEntity&) {
         // Theme 2 has no sprite. Over 10100 ms it sends exactly one particle burst, and the
         // burst's parameters are checked.
         ASSERT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 1);
         const auto* burst = world.messages.Of(MSG_SPAWN_PARTICLES)[0].Data<ParticleParams>();
         EXPECT_EQ(burst->resourceId, 0x2020006u);
         EXPECT_EQ(burst->count, 100u);
       }},
      {3, 0, 3100,
       [&](DummyCBEntity& piece) {
         // Theme 3 has no sprite, but after 3100 ms it still has one timer pending.
         EXPECT_EQ(world.timers().GetActiveCount(), 1);
         EXPECT_GT(world.timers().GetRemaining(piece.GetTimer()), 0);
       }},
      {4, 0x10C0001, 500,
       [&](DummyCBEntity& piece) {
         const auto& model = world.graphics.Get(piece.GetInstance());
         // A quarter turn about y, given as the float nearest pi/2.
         EXPECT_EQ(model.rotation, ZVector3(0, 1.5707964f, 0));
         // Up and Right held for 25 frames: the clip time and the scale
         // rose by 0.25.
         EXPECT_NEAR(model.clipSettings.at("Move").time, 0.25f, 1e-4f);
         // The scale rose by 0.25, so it started at 0.1 in x.
         EXPECT_NEAR(model.scale.x, 0.35f, 1e-4f);
         // Extra sprites are static slots shared by all pieces. Slot 0 is parented to the CharHand
         // node, and slot 1 is an icon placed at that node's world position.
         const int32_t node = DummyCBEntity::GetExtraSprite(0);
         EXPECT_EQ(world.graphics.Get(node).parentNode, "CharHand");
         const auto& icon = world.graphics.Get(DummyCBEntity::GetExtraSprite(1));
         EXPECT_EQ(icon.resourceId, 0x204008Eu);
         EXPECT_TRUE(icon.position.IsAlmostEqual(
             world.graphics.WorldTransform(node).GetTranslation(), 1e-4f));
       }},
      {5, 0x204001C, 100,
       [&](DummyCBEntity& piece) {
         // The negative x scale mirrors the sprite.
         EXPECT_EQ(world.graphics.Get(piece.GetInstance()).scale, ZVector3(-0.5f, 0.5f, 0.5f));
       }},
      {6, 0x102000C, 7500,
       [&](DummyCBEntity& piece) {
         // Half way through the second fade: from the second colour to the
         // third.
         EXPECT_EQ(piece.GetRemainingSteps(), 19);
         const auto& colour = world.graphics.Get(piece.GetInstance()).colour;
         // Checked within one unit, because the fade is interpolated in floats.
         EXPECT_NEAR(colour[0], 159, 1);
         EXPECT_NEAR(colour[1], 159, 1);
         EXPECT_EQ(colour[2], 64);
       }},
      {7, 0x1030002, 1000,
       [&](DummyCBEntity& piece) {
         EXPECT_EQ(world.graphics.Get(piece.GetInstance()).scale, ZVector3(2, 2, 2));
         // A 0.3 s clip in 1000 ms gives at least three plays. Themes 8 and 11 are counted the
         // same way.
         EXPECT_GE(Plays(piece.GetInstance(), "LTreeSource"), 3);
       }},
      {8, 0x109005F, 1000,
       [&](DummyCBEntity& piece) { EXPECT_GE(Plays(piece.GetInstance(), "Jellyfish_Move"), 3); }},
      {9, 0x2030016, 1800,
       [&](DummyCBEntity& piece) { EXPECT_EQ(world.graphics.Get(piece.GetInstance()).frame, 3); }},
      {10, 0x2040023, 1000,
       [&](DummyCBEntity& piece) {
         // Theme 10 copies its model into slot 0 and plays the copy at half rate. Its two icons in
         // slots 1 and 2 hang from locator1: the first on the piece's own instance, the second on
         // the copy.
         const int32_t copy = DummyCBEntity::GetExtraSprite(0);
         EXPECT_EQ(world.graphics.Get(copy).resourceId, 0x2040023u);
         EXPECT_EQ(world.graphics.Get(copy).animations.at(0).rate, 0.5f);
         EXPECT_GE(Plays(copy, "Fishermans_Friend_Clip"), 2);
         EXPECT_GE(Plays(piece.GetInstance(), "Fishermans_Friend_Clip"), 3);
         for (int i : {1, 2}) {
           const auto& icon = world.graphics.Get(DummyCBEntity::GetExtraSprite(i));
           EXPECT_EQ(icon.resourceId, 0x204002Au);
           EXPECT_EQ(icon.parentNode, "locator1");
           EXPECT_EQ(icon.parent, i == 1 ? piece.GetInstance() : copy);
         }
       }},
      {11, 0x10C0002, 1000,
       [&](DummyCBEntity& piece) { EXPECT_GE(Plays(piece.GetInstance(), "SinkPrep"), 3); }},
      {12, 0, 100,
       [&](DummyCBEntity&) {
         // The missing resource's line is logged once, however often it is played.
         EXPECT_EQ(world.graphics.LogLines().size(), 1u);
         // With no sprite, nothing stays live.
         EXPECT_EQ(world.graphics.LiveCount(), 0u);
       }},
  };
  for (const Theme& t : themes) {
    SCOPED_TRACE(t.theme);
    // Read by MakeThemedSetPiece at the next Create.
    g_theme = t.theme;
    // Cleared so each theme's message counts start at zero.
    world.messages.Clear();
    // The keys are held before creation, so the very first update already sees them.
    for (int key : {DummyCBEntity::kKeyUp, DummyCBEntity::kKeyRight, DummyCBEntity::kKeySpace}) {
      HoldKey(key);
    }
    auto* piece = world.Create<DummyCBEntity>(DummyCBEntity::kTypeId);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetTheme(), t.theme);
    if (t.resource != 0) {
      EXPECT_EQ(world.graphics.Get(piece->GetInstance()).resourceId, t.resource);
    } else {
      // A theme without a sprite keeps -1 as its instance handle.
      EXPECT_EQ(piece->GetInstance(), -1);
    }
    // For example, theme 2 runs 10100 / 20 = 505 steps of 20 ms.
    world.Run(t.runMs / 20, 20);
    t.check(*piece);
    // Going, it deletes the shared instances and removes its timers.
    piece->SetAlive(false);
    world.Step(20);
    EXPECT_EQ(world.graphics.LiveCount(), 0u);
    EXPECT_EQ(world.timers().GetActiveCount(), 0);
    // Every shared slot must go back to -1.
    for (int i = 0; i < DummyCBEntity::kExtraSprites; ++i) {
      EXPECT_EQ(DummyCBEntity::GetExtraSprite(i), -1);
    }
  }
  // Released, theme 10's icons come down again.
  g_theme = 10;
  world.answers.Forget(MSG_INPUT_GET_KEY_STATE, DummyCBEntity::kKeySpace);
  auto* piece = world.Create<DummyCBEntity>(DummyCBEntity::kTypeId);
  // Space is held only after creation, so one step puts up the slot 1 icon.
  HoldKey(DummyCBEntity::kKeySpace);
  world.Step(20);
  const int32_t icon = DummyCBEntity::GetExtraSprite(1);
  EXPECT_TRUE(world.graphics.IsLive(icon));
  // Releasing Space takes the icon down at the next update and empties slot 1.
  world.answers.Forget(MSG_INPUT_GET_KEY_STATE, DummyCBEntity::kKeySpace);
  world.Step(20);
  EXPECT_FALSE(world.graphics.IsLive(icon));
  EXPECT_EQ(DummyCBEntity::GetExtraSprite(1), -1);
  // Killed and stepped so its instances are freed before the fixture ends.
  piece->SetAlive(false);
  world.Step(20);
}

// Every type of the HUD, the pop-ups, the set pieces and the emitters comes
// from the factory under its display name.
TEST_F(SetPiecesTest, TheFactoryMakesEveryDisplaySetPieceAndEmitterType) {
  // Fifteen type ids with their display names. 1322 and 1323 share one name, and so do 1152 and
  // 1159.
  const std::pair<int, const char*> types[] = {
      {1322, "Score Entity"},     {1323, "Score Entity"},      {1658, "Hud Counter"},
      {1312, "Weapon HUD"},       {1325, "Havoc Display"},     {1662, "HavocModeEntity"},
      {1152, "Floating Graphic"}, {1159, "Floating Graphic"},  {1112, "DummyCB"},
      {1664, "Scrolling Background Entity"},                   {1100, "Test"},
      {1141, "Steam"},            {1128, "Smoke"},             {1324, "Particle Emitter"},
      {1601, "Game Over"}};
  for (auto [type, name] : types) {
    BaseEntity* entity = world.Create(type);
    // The type id is streamed so that a failure names the entity.
    ASSERT_NE(entity, nullptr) << type;
    EXPECT_EQ(entity->GetTypeId(), type);
    EXPECT_STREQ(entity->GetName(), name);
    // None meets anything: no masks, or (the bonus mode before its start)
    // a shape that never joins the collision grid.
    const CollisionShape& shape = entity->GetCollisionShape();
    EXPECT_TRUE(shape.GetCollidesWith() == 0 || shape.GetKind() == kShapeUnset) << type;
    entity->SetAlive(false);
  }
  // All fifteen were killed, so one step removes them and leaves the root with no entities.
  world.Step(16);
  EXPECT_TRUE(world.root().GetEntities().empty());
}

TEST_F(SetPiecesTest, TheScrollingBackgroundWrapsItsOffsetRoundTheWindow) {
  auto* scroller = world.Create<ScrollingBackgroundEntity>(ScrollingBackgroundEntity::kTypeId);
  ASSERT_NE(scroller, nullptr);
  EXPECT_STREQ(scroller->GetName(), "Scrolling Background Entity");
  // Without a sprite it shows nothing and asks for nothing.
  world.Step(16);
  // With no sprite, the step makes no graphics call and logs nothing.
  EXPECT_TRUE(world.graphics.Calls().empty());
  EXPECT_TRUE(world.graphics.LogLines().empty());

  // From here on, each 16 ms step moves the offset and the sprite together.
  scroller->CreateInstance(0x2030016, 3);
  scroller->SetOffset(190.0f, 0.0f);
  world.Step(16);
  // The default speed moves x by 8 each 16 ms step: 190 + 8 = 198.
  EXPECT_FLOAT_EQ(scroller->GetOffsetX(), 198.0f);
  world.Step(16);
  // 198 + 8 = 206, which wraps by 200 to 6.
  EXPECT_FLOAT_EQ(scroller->GetOffsetX(), 6.0f);
  const auto& sprite = world.graphics.Get(scroller->GetInstance());
  EXPECT_FLOAT_EQ(sprite.position.x, 6.0f);
  EXPECT_EQ(sprite.scale, ZVector3(5, 5, 1));
  // The entity's own position follows the offset too.
  EXPECT_FLOAT_EQ(scroller->GetPosition().x, 6.0f);
  // The other way, and in y.
  scroller->SetSpeed(-500.0f, 250.0f);
  scroller->SetOffset(-195.0f, 198.0f);
  world.Step(16);
  // In x, -195 - 500 × 0.016 = -203, which wraps up by 200 to -3. In y, 198 + 250 × 0.016 = 202,
  // which wraps down to 2.
  EXPECT_FLOAT_EQ(scroller->GetOffsetX(), -3.0f);
  EXPECT_FLOAT_EQ(scroller->GetOffsetY(), 2.0f);
  // sprite is a reference into the graphics record, so it reads the latest position.
  EXPECT_FLOAT_EQ(sprite.position.y, 2.0f);
}

TEST_F(SetPiecesTest, TheTestModelStandsAtTheEntity) {
  auto* test = world.Create<TestEntity>(TestEntity::kTypeId);
  ASSERT_NE(test, nullptr);
  EXPECT_STREQ(test->GetName(), "Test");
  const auto& model = world.graphics.Get(test->GetInstance());
  EXPECT_EQ(model.resourceId, TestEntity::kModel);
  EXPECT_EQ(model.scale, ZVector3(0.07f, 0.07f, 0.07f));
  EXPECT_EQ(model.rotation, ZVector3(0, kPi / 2, 0));
  // The first update puts the model at the entity's position, which is (-100, -180, 0) for a new
  // test entity.
  world.Step(16);
  EXPECT_EQ(model.position, ZVector3(-100, -180, 0));
  test->SetPosition(50, 60, 0);
  world.Step(16);
  // Once moved, the model follows at the next update.
  EXPECT_EQ(model.position, ZVector3(50, 60, 0));
}

TEST_F(SetPiecesTest, TheStartEntityStartsTheGameOnce) {
  // Made directly rather than through the world, so the test updates and deletes it itself.
  auto* start = new StartEntity();
  EXPECT_STREQ(start->GetName(), "StartEntity");
  world.messages.Clear();
  start->Update(16);
  // One update kills it and sends MSG_GAME_STARTED straight away.
  EXPECT_FALSE(start->IsAlive());
  EXPECT_EQ(world.messages.Ids(), std::vector<int>{MSG_GAME_STARTED});
  start->Update(16);
  world.Step(16);
  // After a second update and a world step, MSG_GAME_STARTED is still there only once, followed by
  // MSG_START_GAME and MSG_MUSIC_GAME_START.
  EXPECT_EQ(world.messages.Ids(),
            (std::vector<int>{MSG_GAME_STARTED, MSG_START_GAME, MSG_MUSIC_GAME_START}));
  // The world does not own it, so it is deleted here.
  delete start;
}

}  // namespace
