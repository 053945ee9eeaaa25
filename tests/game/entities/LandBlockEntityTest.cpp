// The land blocks: construction and the shared set-up, states, shapes and
// sprites, squash, the overlay, shaking and falling, the rubber bounce,
// bazooka strikes (also a real shot of the test world), water contact,
// character hits, pops with their records and the chain-pop ring, and the
// block contents they throw.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <set>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "app/BounceMode.h"
#include "app/GameApp.h"
#include "app/GameSwitches.h"
#include "entities/BlockContentsEntity.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/GameStatics.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "entities/StarEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameRecords.h"
#include "weapons/BazookaMissile.h"
#include "weapons/RadiusCollisionChecker.h"
#include "weapons/ExplosionEntity.h"
#include "win/kernel.h"

namespace {

// Used for the spin, rotation and particle-spread checks.
constexpr float kPi = std::numbers::pi_v<float>;
// Resource ids handed to every block through SetLevelResources in SetUp, which the sprite checks
// compare against.
constexpr uint32_t kFixed = 0x2040180;
constexpr uint32_t kSecond = 0x2040181;
constexpr uint32_t kFalling = 0x2040182;
constexpr uint32_t kContents = 0x2040183;
constexpr uint32_t kOverlayA = 0x2040184;
constexpr uint32_t kOverlayB = 0x2040185;
// 80 × 40 ms = 3200 ms run before a boat is hit or catches.
constexpr int kBlinkFrames = 80;  // 40 ms frames past a new boat's blink

class LandBlockTest : public GameWorldTest {
 protected:
  // Level resources are shared by all blocks, so they are set before each test; one test clears
  // them and ResetGameStatics restores them.
  void SetUp() override {
    LandBlockEntity::LevelResources level;
    level.fixedBlock = kFixed;
    level.secondBlock = kSecond;
    level.fallingBlock = kFalling;
    level.blockContents = kContents;
    level.overlay[0] = kOverlayA;
    level.overlay[1] = kOverlayB;
    LandBlockEntity::SetLevelResources(level);
  }
  // A placed block of the colour, as the Land Task makes one.
  LandBlockEntity* Block(int colour, float x = -100.0f, float y = 100.0f, int state = 1) {
    // The state is set again after the colour so the sprite's frame follows the new colour;
    // setting the same state twice keeps the sprite.
    auto* block = world.Create<LandBlockEntity>(LandBlockEntity::kTypeId);
    block->SetState(state);
    block->SetPosition(x, y, 0.0f);
    block->SetSquash(0.8f);
    block->SetColourType(colour);
    block->SetState(state);
    return block;
  }
  // Launches a real bazooka missile of the colour for the side, at the given point and velocity.
  BazookaMissile* Missile(int colour, int side, const ZVector3& at = ZVector3(0, 0, 0),
                          const ZVector3& velocity = ZVector3(0, 0, 0)) {
    return WeaponTestRig::LaunchBazookaMissile(world, at, velocity, colour, side);
  }
  const FakeGraphicalResources::Instance& Sprite(const LandBlockEntity* block) {
    return world.graphics.Get(block->GetInstance());
  }
};

TEST_F(LandBlockTest, ANewBlockDrawsItsColourAndTheFirstSetsUpTheSharedSprites) {
  // Seeding with 7 and drawing once gives the colour the block should take, 1 to 9, and the draw
  // after it; seeding 7 again lets the block make that same first draw.
  zwin_srand(7);
  const int expected = 1 + zwin_rand() % 9;
  const int next = zwin_rand();
  zwin_srand(7);
  auto* block = world.Create<LandBlockEntity>(LandBlockEntity::kTypeId);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetColourType(), expected);
  // It took exactly one draw of the round's sequence.
  EXPECT_EQ(zwin_rand(), next);
  EXPECT_STREQ(block->GetName(), "Land Block");
  EXPECT_TRUE(block->AnnounceRemoval());
  // A new block starts in state 4 with no sprite, never hit, only recolourable, in category
  // 0x0008, colliding with 0x0001, with half size 16 and a white tint.
  EXPECT_EQ(block->GetState(), 4);
  EXPECT_EQ(block->GetInstance(), -1);
  EXPECT_EQ(block->GetLastHitter(), LandBlockEntity::kNeverHit);
  EXPECT_EQ(block->GetBlockFlags(), LandBlockEntity::kBlockRecolourable);
  EXPECT_EQ(block->GetCollisionShape().GetCategory(), 0x0008);
  EXPECT_EQ(block->GetCollisionShape().GetCollidesWith(), 0x0001);
  EXPECT_EQ(LandBlockEntity::GetHalfSize(), 16.0f);
  const uint8_t white[4] = {255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(block->GetTint(), white, 4), 0);

  // The stars' and pop sprites' bins, the stars loaded once and let go.
  EXPECT_EQ(world.graphics.GetBin(LandBlockEntity::kStarSprite), std::make_pair(6, 6));
  EXPECT_EQ(world.graphics.GetBin(LandBlockEntity::kSecondStarSprite), std::make_pair(6, 6));
  EXPECT_EQ(world.graphics.GetBin(LandBlockEntity::kFallingStarSprite), std::make_pair(8, 8));
  EXPECT_EQ(world.graphics.GetBin(LandBlockEntity::kPopDropsSprite), std::make_pair(19, 19));
  EXPECT_EQ(world.graphics.GetBin(LandBlockEntity::kPopFlashSprite), std::make_pair(20, 20));
  for (uint32_t star : {LandBlockEntity::kStarSprite, LandBlockEntity::kSecondStarSprite,
                        LandBlockEntity::kFallingStarSprite}) {
    // Each star sprite is created once while the bins are set up and released again, so none stays
    // live.
    EXPECT_EQ(world.graphics.CreatedCount(star), 1);
    EXPECT_TRUE(world.graphics.LiveHandlesOf(star).empty());
  }
  // A second block makes no more SetBin calls; the shared set-up runs only for the first.
  const size_t bins = world.graphics.CallsOf("SetBin").size();
  world.Create(LandBlockEntity::kTypeId);
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), bins);
}

TEST_F(LandBlockTest, StatesChooseTheSpriteAndTheFrameAndStarFollowTheColour) {
  // Colour 3 in state 1 draws the fixed sprite at frame 2; the frame is the colour less 1, so
  // colour 5 gives frame 4.
  LandBlockEntity* block = Block(3, -100, 100, 1);
  const int32_t fixed = block->GetInstance();
  EXPECT_EQ(Sprite(block).resourceId, kFixed);
  EXPECT_EQ(Sprite(block).frame, 2);
  EXPECT_EQ(block->GetExtraSprite(), -1);
  // The same state again keeps the sprite; the frame follows a new colour.
  block->SetColourType(5);
  block->SetState(1);
  EXPECT_EQ(block->GetInstance(), fixed);
  EXPECT_EQ(Sprite(block).frame, 4);
  // State 2 frees the fixed instance and draws the second sprite; state 3 goes back to the fixed
  // one.
  block->SetState(2);
  EXPECT_FALSE(world.graphics.IsLive(fixed));
  EXPECT_EQ(Sprite(block).resourceId, kSecond);
  block->SetState(3);
  EXPECT_EQ(Sprite(block).resourceId, kFixed);

  // A rainbow block's star by state; recoloured, it loses it.
  block->SetColourType(LandBlockEntity::kRainbow);
  // A rainbow block gets an extra star whose sprite depends on the state, and a state change frees
  // the old star's handle.
  block->SetState(3);
  EXPECT_EQ(world.graphics.Get(block->GetExtraSprite()).resourceId,
            LandBlockEntity::kStarSprite);
  block->SetState(2);
  EXPECT_EQ(world.graphics.Get(block->GetExtraSprite()).resourceId,
            LandBlockEntity::kSecondStarSprite);
  EXPECT_EQ(world.graphics.LiveHandlesOf(LandBlockEntity::kStarSprite).size(), 0u);
  // Recoloured to 2, the block frees its star and its extra sprite handle returns to -1.
  block->SetColourType(2);
  block->SetState(2);
  EXPECT_EQ(block->GetExtraSprite(), -1);
  EXPECT_EQ(world.graphics.LiveHandlesOf(LandBlockEntity::kSecondStarSprite).size(), 0u);

  // Without level sprites a block draws nothing and says nothing.
  LandBlockEntity::SetLevelResources(LandBlockEntity::LevelResources());
  block->SetState(1);
  EXPECT_EQ(block->GetInstance(), -1);
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

TEST_F(LandBlockTest, ANewStarIsDrawnAtTheBlockByTheNextUpdateAndSpins) {
  LandBlockEntity* block = Block(2, -60, 80);
  // The first update places the block before it turns rainbow and gets a star.
  world.Step(40);
  block->SetColourType(LandBlockEntity::kRainbow);
  block->SetState(1);
  world.Step(500);
  const FakeGraphicalResources::Instance& star = world.graphics.Get(block->GetExtraSprite());
  EXPECT_EQ(star.position, ZVector3(-60, 80, 0));
  EXPECT_EQ(star.scale, ZVector3(0.8f, 0.8f, 0.8f));
  // The star spins π a second, so 500 ms gives π/2.
  EXPECT_NEAR(block->GetSpinAngle(), kPi * 0.5f, 1e-5f);
  EXPECT_NEAR(star.rotation.z, kPi * 0.5f, 1e-5f);
  // The angle stays within one turn.
  world.Run(4, 500);
  EXPECT_NEAR(block->GetSpinAngle(), kPi * 0.5f, 1e-4f);
}

TEST_F(LandBlockTest, TheShapeIsACircleExceptTheBouncyBlocksBoxInBounceModeBox) {
  // With no application the bounce mode falls back to box.
  ASSERT_EQ(g_GameApp, nullptr);
  struct Case {
    int colour;
    int mode;  // -1: no override (no application: box mode)
    ShapeKind kind;
  };
  // Only colour 9 changes with the mode, a box in box mode and a circle in circle mode; colours 2
  // and 7 are circles either way.
  const Case cases[] = {{2, -1, kShapeCircle},
                        {7, -1, kShapeCircle},
                        {9, -1, kShapeBox},
                        {9, kBounceModeBox, kShapeBox},
                        {9, kBounceModeCircle, kShapeCircle},
                        {2, kBounceModeCircle, kShapeCircle}};
  for (const Case& c : cases) {
    std::unique_ptr<ScopedBounceMode> mode;
    // The scoped override lasts one iteration, and the unique_ptr releases it at the end of the
    // loop body.
    if (c.mode >= 0) mode = std::make_unique<ScopedBounceMode>(static_cast<uint8_t>(c.mode));
    LandBlockEntity* block = Block(c.colour);
    const CollisionShape& shape = block->GetCollisionShape();
    EXPECT_EQ(shape.GetKind(), c.kind) << c.colour << " " << c.mode;
    if (c.kind == kShapeCircle) {
      // The circle's radius and the box's half side are both 16, the half size.
      EXPECT_EQ(shape.GetRadius(), 16.0f);
    } else {
      EXPECT_EQ(shape.GetCorner(0), ZVector3(-16, 16, 0));
      EXPECT_EQ(shape.GetCorner(1), ZVector3(16, -16, 0));
    }
    EXPECT_EQ(shape.GetCategory(), 0x0008);
  }
  // Once every scope has gone, the mode is box again.
  EXPECT_EQ(GetBounceMode(), kBounceModeBox);
}

TEST_F(LandBlockTest, SquashScalesTheSpriteAndCollisionCanBeSwitchedOff) {
  // With the field squash at 0.5 and size 0.8, the sprite's y scale comes out 0.6 while x and z
  // keep the size.
  g_PlayFieldSquash = 0.5f;
  LandBlockEntity* block = Block(1);
  block->SetSquash(0.8f);
  EXPECT_EQ(block->GetSize(), 0.8f);
  EXPECT_EQ(Sprite(block).scale, ZVector3(0.8f, 0.6f, 0.8f));
  // Switching collision off clears what the block collides with but keeps its category, and
  // switching it back sets 1 again.
  block->EnableCollision(false);
  EXPECT_EQ(block->GetCollisionShape().GetCollidesWith(), 0);
  EXPECT_EQ(block->GetCollisionShape().GetCategory(), 0x0008);
  block->EnableCollision(true);
  EXPECT_EQ(block->GetCollisionShape().GetCollidesWith(), 1);
  // The first update draws the sprites with the squash.
  world.Step(10);
  // The first update draws the block at its position and sets the placed flag.
  EXPECT_EQ(Sprite(block).position, ZVector3(-100, 100, 0));
  EXPECT_EQ(Sprite(block).scale, ZVector3(0.8f, 0.6f, 0.8f));
  EXPECT_TRUE(block->GetBlockFlags() & LandBlockEntity::kBlockPlaced);
  // The Land Task moves a block and has it drawn there again.
  block->SetPosition(-100, 80, 0);
  // Clearing the placed flag has the next update draw the block at its new position.
  block->SetBlockFlags(block->GetBlockFlags() & ~LandBlockEntity::kBlockPlaced);
  world.Step(10);
  EXPECT_EQ(Sprite(block).position, ZVector3(-100, 80, 0));
}

TEST_F(LandBlockTest, AStruckBlocksOverlayPlaysItsFramesAndGoesAfterIts46thUpdate) {
  // 28 updates of frame 15, then 9 to 14 three updates each; then it goes.
  std::vector<int> frames(28, 15);
  for (int frame = 9; frame <= 14; ++frame) frames.insert(frames.end(), 3, frame);
  ASSERT_EQ(frames.size(), 46u);
  LandBlockEntity* block = Block(4, 40, 60, 1);
  // A block in state 1 shows the second overlay at frame 15, at its position and scale.
  block->ShowOverlay();
  const int32_t overlay = block->GetOverlay();
  ASSERT_NE(overlay, -1);
  EXPECT_EQ(world.graphics.Get(overlay).resourceId, kOverlayB);
  EXPECT_EQ(world.graphics.Get(overlay).frame, 15);
  EXPECT_EQ(world.graphics.Get(overlay).position, ZVector3(40, 60, 0));
  EXPECT_EQ(world.graphics.Get(overlay).scale, ZVector3(0.8f, 0.8f, 0.8f));
  // A second call while it shows changes nothing.
  block->ShowOverlay();
  EXPECT_EQ(block->GetOverlay(), overlay);
  EXPECT_EQ(world.graphics.CreatedCount(kOverlayB), 1);
  for (int update = 1; update <= 45; ++update) {
    world.Step(10);
    ASSERT_TRUE(world.graphics.IsLive(overlay)) << update;
    // The frame moves on once every update, whatever the step length.
    EXPECT_EQ(world.graphics.Get(overlay).frame, frames[update]) << update;
  }
  // The 46th update frees the overlay and its handle returns to -1.
  world.Step(10);
  EXPECT_FALSE(world.graphics.IsLive(overlay));
  EXPECT_EQ(block->GetOverlay(), -1);
  // States 0 and 2 show the first overlay.
  LandBlockEntity* second = Block(4, 40, 60, 2);
  second->ShowOverlay();
  EXPECT_EQ(world.graphics.Get(second->GetOverlay()).resourceId, kOverlayA);
  EXPECT_EQ(second->GetOverlayStep(), 0);
}

TEST_F(LandBlockTest, AFallingBlockShakesThenDropsUnderGravityAndIsLostBelow320) {
  LandBlockEntity* block = Block(3, -100, 100);
  // Starting the fall sets the shake time, moves the block 2.5 left at once and changes to the
  // falling sprite, at frame 2 for colour 3.
  block->StartFalling(100);
  EXPECT_TRUE(block->IsFalling());
  EXPECT_EQ(block->GetShakeTime(), 100);
  EXPECT_EQ(block->GetPosition().x, -102.5f);
  EXPECT_EQ(Sprite(block).resourceId, kFalling);
  EXPECT_EQ(Sprite(block).frame, 2);
  EXPECT_EQ(Sprite(block).scale, ZVector3(0.8f, 0.8f, 0.8f));
  // It trembles by 5 each way, then by half as much as the shake ends.
  const float xs[] = {-97.5f, -102.5f, -100.0f};
  for (float x : xs) {
    world.Step(40);
    EXPECT_EQ(block->GetPosition().x, x);
    EXPECT_EQ(block->GetPosition().y, 100.0f);
    EXPECT_EQ(Sprite(block).position, block->GetPosition());
  }
  EXPECT_LE(block->GetShakeTime(), 0);
  EXPECT_EQ(block->GetShakeStep(), -2.5f);
  // The first fall update sets the velocity before moving: -400 × 0.04 = -16, then y changes by
  // -16 × 0.04 = -0.64.
  world.Step(40);
  EXPECT_EQ(block->GetShakeTime(), 0);
  EXPECT_FLOAT_EQ(block->GetVelocity().y, -16.0f);
  EXPECT_FLOAT_EQ(block->GetPosition().y, 100.0f - 0.64f);
  // No water: it falls out of the field, is reported lost and removed.
  const int32_t handle = block->GetHandle();
  int frames = 0;
  while (BaseEntity::FromHandle(handle) && frames++ < 200) world.Step(40);
  ASSERT_EQ(world.messages.Count(MSG_BLOCK_LOST), 1);
  // The lost message carries the block pointer, and the removed message carries the block type.
  EXPECT_EQ(world.messages.Of(MSG_BLOCK_LOST)[0].data, block);
  ASSERT_EQ(world.messages.Count(MSG_ENTITY_REMOVED), 1);
  EXPECT_EQ(world.messages.Of(MSG_ENTITY_REMOVED)[0].param, LandBlockEntity::kTypeId);
}

TEST_F(LandBlockTest, AFallingRainbowBlockSwapsItsStarAndAVeryLongShakeKeepsWithin16Bits) {
  LandBlockEntity* block = Block(LandBlockEntity::kRainbow, 30, 50);
  world.Step(10);
  // A 100000 ms shake is clamped to 32767, the largest signed 16-bit value, and the rainbow star
  // becomes the falling star with no plain star left live.
  block->StartFalling(100000);
  EXPECT_EQ(block->GetShakeTime(), 32767);
  const int32_t star = block->GetExtraSprite();
  EXPECT_EQ(world.graphics.Get(star).resourceId, LandBlockEntity::kFallingStarSprite);
  EXPECT_TRUE(world.graphics.LiveHandlesOf(LandBlockEntity::kStarSprite).empty());
  world.Step(10);
  // The star follows the block on the next update.
  EXPECT_EQ(world.graphics.Get(star).position, block->GetPosition());
}

TEST_F(LandBlockTest, RisingWaterReachingABlockStartsItsFallWithA1000msShake) {
  g_LandBlockCounters[1] = 7;  // the blocks the water reached
  LandBlockEntity* block = Block(2, -100, -100);
  world.AddWater(WaterEntity::kLayoutFull, 150.0f);  // surface at -90
  // After one 40 ms update the block at -100 is under the surface; it falls with a 1000 ms shake,
  // of which 960 remain, and collides with nothing.
  world.Step(40);
  EXPECT_TRUE(block->IsFalling());
  EXPECT_TRUE(block->GetBlockFlags() & LandBlockEntity::kBlockInWater);
  EXPECT_EQ(block->GetShakeTime(), 1000 - 40);
  EXPECT_EQ(block->GetLoose(), 0);
  EXPECT_EQ(block->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(block->GetCollisionShape().GetCollidesWith(), 0);
  // Not falling before, so no splash; counted once for the left half.
  EXPECT_EQ(world.CountOf(1129), 0u);
  // The block at x -100 counts for the left side, on counter 7, by 1.
  ASSERT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE0), 1);
  EXPECT_EQ(world.messages.Of(MSG_ADD_TO_COUNTER_SIDE0)[0].param, 7);
  EXPECT_EQ(*world.messages.Of(MSG_ADD_TO_COUNTER_SIDE0)[0].Data<int32_t>(), 1);
  // Under the surface after the shake it eases towards sinking at 80.
  world.Run(30, 40);
  EXPECT_LT(block->GetVelocity().y, -60.0f);
  EXPECT_GT(block->GetVelocity().y, -80.0f);
}

TEST_F(LandBlockTest, AFallingBlockSplashesIntoTheWaterCountsForItsHalfAndPushesTheSwell) {
  g_LandBlockCounters[0] = 3;  // the blocks that fell into the water
  // Each block reaching the water adds 2.5 to the water's swell velocity.
  LandBlockEntity::SetTidePerBlock(2.5f);
  WaterEntity* water = world.AddWater(WaterEntity::kLayoutFull, 150.0f);
  LandBlockEntity* block = Block(2, 100, -80);
  block->StartFalling(0);
  const float swell = water->GetSwellVelocity();
  // Called with no point and no normal, the falling block becomes loose, ripples the water, throws
  // one droplet and counts by 1 for the right half, since x is 100.
  block->OnCollision(water, nullptr, nullptr);
  EXPECT_EQ(block->GetLoose(), 1);
  EXPECT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 1);
  EXPECT_EQ(world.CountOf(1134), 1u);  // one droplet
  ASSERT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 1);
  EXPECT_EQ(world.messages.Of(MSG_ADD_TO_COUNTER_SIDE1)[0].param, 3);
  EXPECT_EQ(water->GetSwellVelocity(), swell + 2.5f);
  // Unbound counters count nothing.
  g_LandBlockCounters[0] = kCounterUnbound;
  // Its counter unbound, a block in the left half sends no counter message.
  Block(2, -100, -80)->OnCollision(water, nullptr, nullptr);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE0), 0);
}

TEST_F(LandBlockTest, ABlockFallingOnACharacterWithAVulnerableBoatBouncesAndDeals20) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  // Runs the boat past its blink so it can be hurt.
  world.Run(kBlinkFrames, 40);
  BoatEntity* boat = character->GetBoat();
  ASSERT_TRUE(boat->IsVulnerable());
  const int health = boat->GetHealth();
  const ZVector3 at = character->GetPosition();
  LandBlockEntity* block = Block(2);
  block->StartFalling(0);
  // 3 right and 20 above the character, falling at 120.
  block->SetPosition(at.x + 3, at.y + 20, 0);
  block->SetVelocity(0, -120, 0);
  const ZVector3 point = at;
  const ZVector3 normal(0, 1, 0);
  block->OnCollision(character, &point, &normal);
  // Against an upward normal the block bounces at 0.8 of its speed, 120 to 96, its x velocity
  // comes out 75, and the boat loses 20.
  EXPECT_FLOAT_EQ(block->GetVelocity().y, 96.0f);
  EXPECT_FLOAT_EQ(block->GetVelocity().x, 75.0f);
  EXPECT_EQ(boat->GetHealth(), health - 20);
  // Moving up it no longer bounces, but every frame of contact hurts; the
  // character's checker stands for the character.
  block->OnCollision(character->GetChecker(), &point, &normal);
  EXPECT_FLOAT_EQ(block->GetVelocity().y, 96.0f);
  EXPECT_EQ(boat->GetHealth(), health - 40);
  // A protected boat is left alone.
  boat->SetVulnerable(false);
  block->SetVelocity(0, -120, 0);
  block->OnCollision(character, &point, &normal);
  EXPECT_EQ(block->GetVelocity().y, -120.0f);
  EXPECT_EQ(boat->GetHealth(), health - 40);
}

TEST_F(LandBlockTest, ABouncyBlockHitByABazookaMissileBouncesAlongTheContactNormal) {
  LandBlockEntity* block = Block(LandBlockEntity::kBouncy);
  BazookaMissile* missile = Missile(2, 1);
  const ZVector3 point(-100, 100, 0);
  const ZVector3 sideways(1, 0, 0);
  // A bouncy block hit by a missile starts a 1000 ms bounce and plays the rubber sound; the
  // missile is not struck and the side-1 shooter becomes the last hitter.
  block->OnCollision(missile, &point, &sideways);
  EXPECT_TRUE(block->GetBlockFlags() & LandBlockEntity::kBlockBouncing);
  EXPECT_TRUE(block->GetBlockFlags() & LandBlockEntity::kBlockBounceSideways);
  EXPECT_EQ(block->GetBounceTime(), 1000);
  EXPECT_EQ(world.audio.PlayCount("BounceRubber"), 1);
  EXPECT_FALSE(missile->IsStruck());
  EXPECT_EQ(world.messages.Count(MSG_BLOCK_STRUCK), 0);
  EXPECT_EQ(block->GetLastHitter(), 1);
  // Hit from above: the other way.
  const ZVector3 down(0, 1, 0);
  // Hit along (0, 1, 0), the bounce is no longer sideways.
  block->OnCollision(missile, &point, &down);
  EXPECT_FALSE(block->GetBlockFlags() & LandBlockEntity::kBlockBounceSideways);

  // The squeeze: t = 0.75 s left, e = t / 16, sin(4 pi x 0.25) = 0.
  world.Step(250);
  // e = 0.75 × 0.0625 = 0.046875, so y = 2 × 0.046875 + 0.953125 × 0.8 = 0.85625 and x = 0.046875
  // × 0.85625 + 0.7625 ≈ 0.8026; z is 0 during the bounce.
  const float s = 0.8f, e = 0.75f * 0.0625f, f = 2.0f;
  const float y = f * e + (1 - e) * s;
  const FakeGraphicalResources::Instance& sprite = Sprite(block);
  EXPECT_NEAR(sprite.scale.y, y, 1e-4f);
  EXPECT_NEAR(sprite.scale.x, e * y + (1 - e) * s, 1e-4f);
  EXPECT_EQ(sprite.scale.z, 0.0f);
  // Three more 250 ms updates run past the 1000 ms bounce, and the sprite returns to scale 0.8.
  world.Run(3, 250);
  EXPECT_FALSE(block->GetBlockFlags() & LandBlockEntity::kBlockBouncing);
  EXPECT_EQ(Sprite(block).scale, ZVector3(s, s, s));
}

TEST_F(LandBlockTest, AMissileStrikesOneBlockOnlyAndTheLandTaskGetsItsHandle) {
  LandBlockEntity* first = Block(2, -100, 100);
  LandBlockEntity* second = Block(4, -80, 100);
  BazookaMissile* missile = Missile(3, 1);
  // The first block struck sends its missile's handle and itself to the Land Task, marks the
  // missile struck, and sets the missile's colour override to its own colour 2 rather than the
  // missile's 3.
  first->OnCollision(missile, nullptr, nullptr);
  ASSERT_EQ(world.messages.Count(MSG_BLOCK_STRUCK), 1);
  const RecordedMessage struck = world.messages.Of(MSG_BLOCK_STRUCK)[0];
  EXPECT_EQ(struck.param, missile->GetHandle());
  EXPECT_EQ(BaseEntity::FromHandle(struck.param), missile);
  EXPECT_EQ(struck.data, first);
  EXPECT_TRUE(missile->IsStruck());
  EXPECT_EQ(missile->GetColourOverride(), 2);
  EXPECT_EQ(first->GetLastHitter(), 1);
  // A second block records the hitter, but the struck missile sends no second message and keeps
  // the first block's colour.
  second->OnCollision(missile, nullptr, nullptr);
  EXPECT_EQ(world.messages.Count(MSG_BLOCK_STRUCK), 1);
  EXPECT_EQ(missile->GetColourOverride(), 2);
  EXPECT_EQ(second->GetLastHitter(), 1);
}

TEST_F(LandBlockTest, ABazookaShotOfTheWorldStrikesABlockOfItsColour) {
  LandBlockEntity* block = Block(2, 0, 100);
  // The missile starts 60 below the block and flies up at 300, so it reaches the block within the
  // 30 steps of 10 ms.
  BazookaMissile* missile = Missile(2, 1, ZVector3(0, 40, 0), ZVector3(0, 300, 0));
  const int32_t handle = missile->GetHandle();
  for (int frame = 0; frame < 30 && world.messages.Count(MSG_BLOCK_STRUCK) == 0; ++frame) {
    world.Step(10);
  }
  ASSERT_EQ(world.messages.Count(MSG_BLOCK_STRUCK), 1);
  const RecordedMessage struck = world.messages.Of(MSG_BLOCK_STRUCK)[0];
  EXPECT_EQ(struck.param, handle);
  EXPECT_EQ(struck.data, block);
  // The Land Task's view: the colour as it was, the shooter as last hitter.
  EXPECT_EQ(block->GetColourType(), 2);
  EXPECT_EQ(block->GetLastHitter(), 1);
  EXPECT_TRUE(block->IsAlive());
  // The missile read the block's colour through the registered reader: the
  // same colour makes a flare.
  const std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
  // The missile and the block share colour 2, and the missile's explosion is of kind 4.
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_EQ(static_cast<ExplosionEntity*>(explosions[0])->GetKind(), 4);
  EXPECT_EQ(BaseMissile::GetBlockColour(block), 2);
}

TEST_F(LandBlockTest, TheLastHitterIsAMissilesOrExplosionsSideOrNobody) {
  LandBlockEntity* block = Block(2);
  // Given no hitter, the block reports 0 and records that nobody hit it.
  EXPECT_EQ(block->SetLastHitter(nullptr), 0);
  EXPECT_EQ(block->GetLastHitter(), LandBlockEntity::kHitByNobody);
  auto* explosion = world.Create<ExplosionEntity>(ExplosionEntity::kTypeId);
  // Start's fifth argument, 3 here, becomes the last-hit side, and the call returns the
  // explosion's type.
  explosion->Start(0, 0, 0, 0, 3, 0, 1.0f);
  EXPECT_EQ(block->SetLastHitter(explosion), ExplosionEntity::kTypeId);
  EXPECT_EQ(block->GetLastHitter(), 3);
  // The side-2 missile returns 1316 and sets side 2.
  EXPECT_EQ(block->SetLastHitter(Missile(2, 2)), 1316);
  EXPECT_EQ(block->GetLastHitter(), 2);
  // Anything else leaves it, and an explosion touching a dead block too.
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  EXPECT_EQ(block->SetLastHitter(world.Create(ProbeEntity::kTypeId)), ProbeEntity::kTypeId);
  EXPECT_EQ(block->GetLastHitter(), 2);
  block->SetLastHitSide(0);
  EXPECT_EQ(block->GetLastHitter(), 0);
  // A block marked dead ignores an explosion's touch and keeps the side it last had.
  block->SetAlive(false);
  block->OnCollision(explosion, nullptr, nullptr);
  EXPECT_EQ(block->GetLastHitter(), 0);
}

TEST_F(LandBlockTest, PopOutcomesByChainAndColour) {
  struct Case {
    int colour;
    bool chain;
    int bursts;     // records sent
    bool contents;  // a piece of contents and the chain-pop sound
  };
  // Chain pops of colours 1 and 5 send two records and throw a piece with the chain-pop sound, a
  // chain pop of colour 6 sends nothing, and colours 7 to 9 and the plain pops of 2 and 6 send one
  // small burst.
  const Case cases[] = {{1, true, 2, true},  {5, true, 2, true},  {6, true, 0, false},
                        {7, true, 1, false}, {8, true, 1, false}, {9, true, 1, false},
                        {2, false, 1, false}, {6, false, 1, false}};
  for (const Case& c : cases) {
    world.messages.Clear();
    const size_t pieces = world.CountOf(BlockContentsEntity::kTypeId);
    const int pops = world.audio.PlayCount("ChainPop");
    // Each case's block sits at (60, 40), so every record, piece and sound is checked against that
    // point.
    LandBlockEntity* block = Block(c.colour, 60, 40);
    block->Pop(c.chain);
    EXPECT_FALSE(block->IsAlive());
    const std::vector<RecordedMessage> bursts = world.messages.Of(MSG_SPAWN_PARTICLES);
    ASSERT_EQ(bursts.size(), static_cast<size_t>(c.bursts)) << c.colour << c.chain;
    if (c.bursts == 2) {
      const ParticleParams& a = *bursts[0].Data<ParticleParams>();
      const ParticleParams& b = *bursts[1].Data<ParticleParams>();
      EXPECT_EQ(a.resourceId, 0x20400A2u);
      EXPECT_EQ(a.count, 3u);
      EXPECT_EQ(a.flags, 0x6C11Eu);
      EXPECT_EQ(a.lifetime, 2.0f);
      EXPECT_EQ(a.velocitySpread, ZVector3(96, 96, 96));
      EXPECT_EQ(b.resourceId, 0x20400AFu);
      EXPECT_EQ(b.count, 1u);
      EXPECT_EQ(b.flags, 0x4C01Cu);
      EXPECT_EQ(b.scaleRate, ZVector3(-3, -3, -3));
      for (const ParticleParams* record : {&a, &b}) {
        // Both records of the large burst use frame colour - 1.
        EXPECT_EQ(record->frame, static_cast<float>(c.colour - 1));
        EXPECT_EQ(record->position, ZVector3(60, 40, 0));
        EXPECT_EQ(record->acceleration, ZVector3(0, -100, 0));
        EXPECT_EQ(record->rotationSpread, ZVector3(0, 0, kPi));
      }
    } else if (c.bursts == 1) {
      const ParticleParams& burst = *bursts[0].Data<ParticleParams>();
      EXPECT_EQ(burst.resourceId, 0x20400A2u);
      EXPECT_EQ(burst.frame, 6.0f);
      // The small burst's count is either 1 or 2, so the last check of this test pops 20 blocks to
      // see both.
      EXPECT_TRUE(burst.count == 1u || burst.count == 2u);
      EXPECT_EQ(burst.flags, 0xEC116u);
      EXPECT_EQ(burst.velocity, ZVector3(0, -30, 0));
      EXPECT_EQ(burst.positionSpread, ZVector3(8, 8, 0));
      EXPECT_EQ(burst.driftRate, 600.0f);
      EXPECT_EQ(burst.acceleration, ZVector3(0, 150, 0));
      EXPECT_EQ(burst.position, ZVector3(60, 40, 0));
    }
    const std::vector<BaseEntity*> now = world.EntitiesOf(BlockContentsEntity::kTypeId);
    EXPECT_EQ(now.size(), pieces + (c.contents ? 1 : 0)) << c.colour << c.chain;
    EXPECT_EQ(world.audio.PlayCount("ChainPop"), pops + (c.contents ? 1 : 0));
    if (c.contents) {
      auto* piece = static_cast<BlockContentsEntity*>(now.back());
      // The piece holds contents colour - 1, is started at the block, and the chain-pop sound
      // plays there.
      EXPECT_EQ(piece->GetContents(), c.colour - 1);
      EXPECT_TRUE(piece->IsStarted());
      EXPECT_EQ(piece->GetPosition(), ZVector3(60, 40, 0));
      EXPECT_EQ(world.audio.Plays().back().position, ZVector3(60, 40, 0));
    }
  }
  // Both counts of the small burst turn up.
  std::set<uint32_t> counts;
  for (int i = 0; i < 20; ++i) {
    world.messages.Clear();
    Block(2)->Pop(false);
    counts.insert(world.messages.Of(MSG_SPAWN_PARTICLES)[0].Data<ParticleParams>()->count);
  }
  EXPECT_EQ(counts, (std::set<uint32_t>{1, 2}));
}

TEST_F(LandBlockTest, TheEleventhChainPopWithinTheLifeOfTheFirstTenStopsTheOldest) {
  // A 10000 ms sound keeps every chain-pop sound playing for the whole test.
  world.audio.SetSoundLength("ChainPop", 10000);
  std::vector<int> handles;
  for (int i = 0; i < 10; ++i) {
    Block(1 + i % 5)->Pop(true);
    handles.push_back(world.audio.Plays().back().handle);
  }
  EXPECT_TRUE(world.audio.Stops().empty());
  // The eleventh pop stops only the oldest of the ten; it takes slot 0, and slot 1 still holds the
  // second sound.
  Block(3)->Pop(true);
  ASSERT_EQ(world.audio.Stops(), std::vector<int>{handles[0]});
  for (int i = 1; i < 10; ++i) EXPECT_TRUE(world.audio.IsKnown(handles[i]));
  EXPECT_EQ(LandBlockEntity::GetChainPopSound(0), world.audio.Plays().back().handle);
  EXPECT_EQ(LandBlockEntity::GetChainPopSound(1), handles[1]);
  // A new program run starts with an empty ring.
  LandBlockEntity::ResetStatics();
  for (int slot = 0; slot < LandBlockEntity::kChainPopSounds; ++slot) {
    EXPECT_EQ(LandBlockEntity::GetChainPopSound(slot), 0);
  }
}

TEST_F(LandBlockTest, ResetGameStaticsPutsTheSharedStateBackToProgramStart) {
  LandBlockEntity::SetTidePerBlock(4.0f);
  StarEntity::SetCollectionEnabled(false);
  Block(1)->Pop(true);
  ASSERT_NE(LandBlockEntity::GetChainPopSound(0), 0);
  // The reset puts the tide back to 0, turns star collection back on, empties the ring and clears
  // the level resources.
  ResetGameStatics();
  EXPECT_EQ(LandBlockEntity::GetTidePerBlock(), 0.0f);
  EXPECT_TRUE(StarEntity::IsCollectionEnabled());
  EXPECT_EQ(LandBlockEntity::GetChainPopSound(0), 0);
  EXPECT_EQ(LandBlockEntity::GetLevelResources().fixedBlock,
            LandBlockEntity::LevelResources::kNone);
  // The next block sets the shared sprites up again.
  const size_t bins = world.graphics.CallsOf("SetBin").size();
  world.Create(LandBlockEntity::kTypeId);
  // The next block repeats the five SetBin calls of the shared set-up.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), bins + 5);
}

// --- Block contents ---

class BlockContentsTest : public LandBlockTest {};

TEST_F(BlockContentsTest, APieceIsThrownFromTheBlockAndTumblesDown) {
  auto* piece = world.Create<BlockContentsEntity>(BlockContentsEntity::kTypeId);
  ASSERT_NE(piece, nullptr);
  EXPECT_STREQ(piece->GetName(), "Block contents");
  EXPECT_FALSE(piece->IsStarted());
  // A piece that was never started does not move from the origin.
  world.Step(40);  // not started: it stays
  EXPECT_EQ(piece->GetPosition(), ZVector3(0, 0, 0));
  // Starting at (10, 20) with contents 3 draws the contents sprite at frame 3 and scale 0.7, with
  // a random x velocity, tilt and spin within the checked ranges and a y velocity of -20.
  piece->Start(10, 20, 0, 3);
  EXPECT_TRUE(piece->IsStarted());
  EXPECT_TRUE(piece->IsCatchable());
  EXPECT_EQ(piece->GetContents(), 3);
  const FakeGraphicalResources::Instance& sprite = world.graphics.Get(piece->GetInstance());
  EXPECT_EQ(sprite.resourceId, kContents);
  EXPECT_EQ(sprite.frame, 3);
  EXPECT_EQ(piece->GetScale(), ZVector3(0.7f, 0.7f, 0.7f));
  EXPECT_GE(piece->GetVelocity().x, -10.0f);
  EXPECT_LE(piece->GetVelocity().x, 10.0f);
  EXPECT_EQ(piece->GetVelocity().y, -20.0f);
  EXPECT_GE(piece->GetRotation().z, 0.0f);
  EXPECT_LE(piece->GetRotation().z, kPi);
  EXPECT_GE(piece->GetSpin().z, -10.0f);
  EXPECT_LE(piece->GetSpin().z, 10.0f);
  EXPECT_EQ(piece->GetCollisionShape().GetKind(), kShapeCircle);
  EXPECT_EQ(piece->GetCollisionShape().GetRadius(), 10.0f);
  // The piece is a circle of radius 10 in category 0x0002, colliding with 0x0421.
  EXPECT_EQ(piece->GetCollisionShape().GetCategory(), 0x0002);
  EXPECT_EQ(piece->GetCollisionShape().GetCollidesWith(), 0x0421);

  const ZVector3 velocity = piece->GetVelocity();
  const float turn = piece->GetRotation().z;
  world.Step(100);
  // Gravity 100: after 0.1 s vy = -20 - 10 = -30, and y moves by -30 × 0.1 to 17, using the new
  // velocity.
  EXPECT_FLOAT_EQ(piece->GetVelocity().y, -30.0f);
  EXPECT_FLOAT_EQ(piece->GetPosition().x, 10.0f + velocity.x * 0.1f);
  EXPECT_FLOAT_EQ(piece->GetPosition().y, 20.0f - 3.0f);
  EXPECT_FLOAT_EQ(piece->GetRotation().z, turn + piece->GetSpin().z * 0.1f);
  EXPECT_EQ(world.graphics.Get(piece->GetInstance()).position, piece->GetPosition());
  EXPECT_EQ(world.graphics.Get(piece->GetInstance()).scale, ZVector3(0.7f, 0.7f, 0.7f));
  // Off the bottom it goes.
  piece->SetPosition(0, -330, 0);
  world.Step(10);
  EXPECT_EQ(world.CountOf(BlockContentsEntity::kTypeId), 0u);
}

TEST_F(BlockContentsTest, APieceDiesInTheWaterWithASmallSplash) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // surface at -140
  auto* piece = world.Create<BlockContentsEntity>(BlockContentsEntity::kTypeId);
  // Started 5 above the surface at -140, the piece is removed within one 10 ms step and makes one
  // ripple, whose seventh value is -0.18.
  piece->Start(-50, -135, 0, 1);
  world.Step(10);
  EXPECT_EQ(world.CountOf(BlockContentsEntity::kTypeId), 0u);
  ASSERT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 1);
  EXPECT_FLOAT_EQ((*world.messages.Of(MSG_WATER_RIPPLE)[0].Data<std::array<float, 7>>())[6],
                  -0.18f);
}

TEST_F(BlockContentsTest, ABoatCatchesAPieceAndThePieceGoes) {
  // Score is switched on and a boat record is stored before the boat is made, so the catch can
  // score.
  g_ScoreActive = true;
  BoatRecord record = BoatRecord::Default();
  record.SetFloat(7, 15.0f);
  world.store.SetValue(GameDataStore::kKindBoat, 4000001, false, &record);
  auto* boat = world.Create<BoatEntity>(1211);
  world.Run(kBlinkFrames, 40);
  const ZVector3 at = boat->GetPosition();
  auto* piece = world.Create<BlockContentsEntity>(BlockContentsEntity::kTypeId);
  // Five above the boat, the piece is caught on the first step: it is removed, the boat's chain
  // for contents 2 becomes 1, and one score message is sent.
  piece->Start(at.x, at.y + 5, 0, 2);
  world.Step(10);
  EXPECT_EQ(world.CountOf(BlockContentsEntity::kTypeId), 0u);
  EXPECT_EQ(boat->GetLetterChain(2), 1);
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 1);
}

}  // namespace
