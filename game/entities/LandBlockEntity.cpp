/*
 * Runs one block of the coloured wall: it draws the block sprite, a rainbow block's spinning star
 * and a struck block's short overlay, and it shakes, falls, sinks and bounces as its flags say.
 * The Land Task drives it through SetState, SetSquash, ShowOverlay, StartFalling, Pop and
 * SetLastHitter, and clears kBlockPlaced when it moves a block. Update then redraws the sprites
 * once and runs the fall or bounce steps while their flags are set. Contacts route water to
 * OnHitWater, characters to OnHitCharacter and the bazooka missile to OnHitBazooka. File-scope
 * state (level resources, tide, pop records, the chain-pop ring) is shared by every block and is
 * set up by the first constructed block.
 */
#include "entities/LandBlockEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/BounceMode.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BigSplashEntity.h"
#include "entities/BlockContentsEntity.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/PlayField.h"
#include "entities/WaterEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/BaseMissile.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/RadiusCollisionChecker.h"
#include "win/kernel.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kWaterType = 1006;
constexpr int kBazookaMissileType = 1316;

// The shared state of every block.
bool c_sharedSetUp = false;
// Copied in by SetLevelResources; until then every entry is kNone, so SetState, StartFalling and
// ShowOverlay create no sprite.
LandBlockEntity::LevelResources c_levelResources;
float c_tidePerBlock = 0.0f;
// Handles of the last kChainPopSounds "ChainPop" sounds, used as a ring; c_chainPopSlot is the
// next slot to reuse.
int c_chainPops[LandBlockEntity::kChainPopSounds] = {};
int c_chainPopSlot = 0;
// The pop effects: A and B of a chain pop, C of every other pop.
ParticleParams c_popA, c_popB, c_popC;

// The overlay's frames, one per update: 28 of frame 15, then 9 to 14 three
// times each; 255 ends it.
constexpr uint8_t kOverlayFrames[LandBlockEntity::kOverlaySteps + 1] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 9,  9,  9,  10, 10, 10, 11, 11, 11, 12, 12, 12,
    13, 13, 13, 14, 14, 14, 255};

// Fills the three shared particle records; Pop only overwrites their position, frame (A and B) and
// count (C) before each spawn.
void FillPopRecords() {
  c_popA.Reset();
  c_popA.resourceId = LandBlockEntity::kPopDropsSprite;
  c_popA.count = 3;
  c_popA.scale.Set(0.7f, 0.7f, 0.7f);
  c_popA.scaleRate.Set(-0.7f, -0.7f, -0.7f);
  c_popA.flags = 0x6C11E;
  c_popA.lifetime = 2.0f;
  c_popA.positionSpread.Set(4.0f, 4.0f, 4.0f);
  c_popA.rotationSpread.Set(0.0f, 0.0f, kPi);
  c_popA.velocitySpread.Set(96.0f, 96.0f, 96.0f);
  c_popA.scaleRateSpread.Set(0.3f, 0.3f, 0.3f);
  c_popA.velocityDamping = 0.95f;
  c_popA.acceleration.Set(0.0f, -100.0f, 0.0f);

  c_popB.Reset();
  c_popB.resourceId = LandBlockEntity::kPopFlashSprite;
  c_popB.count = 1;
  c_popB.scale.Set(1.6f, 1.6f, 1.6f);
  c_popB.scaleRate.Set(-3.0f, -3.0f, -3.0f);
  c_popB.flags = 0x4C01C;
  c_popB.lifetime = 0.5f;
  c_popB.positionSpread.Set(4.0f, 4.0f, 4.0f);
  c_popB.rotationSpread.Set(0.0f, 0.0f, kPi);
  c_popB.velocityDamping = 0.95f;
  c_popB.acceleration.Set(0.0f, -100.0f, 0.0f);

  c_popC.Reset();
  c_popC.resourceId = LandBlockEntity::kPopDropsSprite;
  c_popC.count = 1;
  c_popC.frame = 6.0f;
  c_popC.velocity.Set(0.0f, -30.0f, 0.0f);
  c_popC.scale.Set(1.2f, 1.2f, 1.2f);
  c_popC.scaleRate.Set(-1.1f, -1.1f, -1.1f);
  c_popC.flags = 0xEC116;
  c_popC.lifetime = 2.5f;
  c_popC.positionSpread.Set(8.0f, 8.0f, 0.0f);
  c_popC.velocitySpread.Set(96.0f, 96.0f, 0.0f);
  c_popC.scaleRateSpread.Set(0.3f, 0.3f, 0.3f);
  c_popC.velocityDamping = 0.99f;
  c_popC.driftRange = 96.0f;
  c_popC.driftInterval = 0.06f;
  c_popC.driftRate = 600.0f;
  c_popC.acceleration.Set(0.0f, 150.0f, 0.0f);
}

// Colour types start at 1 and sprite frames at 0, so colour 1 draws frame 0 and colour 9 draws
// frame 8.
uint8_t FrameOf(int colourType) { return static_cast<uint8_t>(colourType - 1); }

// Missiles read a block's colour type through this (the bazooka's splat or
// flare, its bounce off a rubber block).
int ReadBlockColour(const BaseEntity* block) {
  const auto* landBlock = dynamic_cast<const LandBlockEntity*>(block);
  // A non-block, or null if the cast yields null, reads as colour 0.
  return landBlock ? landBlock->GetColourType() : 0;
}
// The comma expression installs the reader during static initialisation, before any missile asks
// for a colour.
const bool c_colourReader = (BaseMissile::SetBlockColourReader(&ReadBlockColour), true);

BaseEntity* MakeLandBlock(int) { return new LandBlockEntity(); }
// Lets CreateEntity(kTypeId) build a block; the int argument is ignored.
const EntityRegistration c_registration({LandBlockEntity::kTypeId}, &MakeLandBlock);
}  // namespace

// --- Shared state ---

void LandBlockEntity::SetLevelResources(const LevelResources& resources) {
  c_levelResources = resources;
}

const LandBlockEntity::LevelResources& LandBlockEntity::GetLevelResources() {
  return c_levelResources;
}

void LandBlockEntity::SetTidePerBlock(float tide) { c_tidePerBlock = tide; }

float LandBlockEntity::GetTidePerBlock() { return c_tidePerBlock; }

int LandBlockEntity::GetChainPopSound(int slot) {
  // Out-of-range slots return 0, the same as an empty slot.
  return slot >= 0 && slot < kChainPopSounds ? c_chainPops[slot] : 0;
}

void LandBlockEntity::ResetStatics() {
  // Clearing the flag makes the next constructed block run SetUpShared again.
  c_sharedSetUp = false;
  c_levelResources = LevelResources();
  c_tidePerBlock = 0.0f;
  std::fill(std::begin(c_chainPops), std::end(c_chainPops), 0);
  c_chainPopSlot = 0;
}

void LandBlockEntity::SetUpShared() {
  std::fill(std::begin(c_chainPops), std::end(c_chainPops), 0);
  c_chainPopSlot = 0;
  FillPopRecords();
  // The flag is set before the graphics check, so without a graphics manager the pop records are
  // still filled and the setup is not retried.
  c_sharedSetUp = true;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  graphics->SetBin(kStarSprite, 6);
  graphics->SetBin(kSecondStarSprite, 6);
  graphics->SetBin(kFallingStarSprite, 8);
  // Load the stars' section now rather than in the middle of play.
  for (uint32_t star : {kStarSprite, kSecondStarSprite, kFallingStarSprite}) {
    int32_t handle = -1;
    // Creating and at once deleting an instance makes the resource load now; nothing is kept.
    if (graphics->CreateInstance(star, &handle)) graphics->DeleteInstance(handle);
  }
  graphics->SetBin(kPopDropsSprite, 19);
  graphics->SetBin(kPopFlashSprite, 20);
}

void LandBlockEntity::ReplaceSprite(int32_t* handle, uint32_t resourceId) {
  // The old instance is always released first, so a kNone resource leaves the handle at -1.
  ReleaseSprite(handle);
  if (resourceId != LevelResources::kNone && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->CreateInstance(resourceId, handle);
  }
}

void LandBlockEntity::ReleaseSprite(int32_t* handle) {
  if (*handle != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(*handle);
  }
  *handle = -1;
}

// --- Life ---

LandBlockEntity::LandBlockEntity() {
  // The constructor's random colour draws from zwin_rand, so every block built advances the
  // round's random sequence even though the Land Task later sets the real colour.
  HoldLandBlockView(this);
  if (!c_sharedSetUp) SetUpShared();
  m_colourType = 1 + zwin_rand() % 9;
  m_shape.SetMasks(kCategoryLandBlock, kCategoryWater);
}

LandBlockEntity::~LandBlockEntity() {
  ReleaseSprite(&m_extraSprite);
  ReleaseSprite(&m_overlay);
}

bool LandBlockEntity::AnnounceRemoval() { return true; }

const char* LandBlockEntity::GetName() { return "Land Block"; }

ZVector3 LandBlockEntity::SquashedScale() const {
  return ZVector3(m_size, m_size * (1.0f + g_PlayFieldSquash) * 0.5f, m_size);
}

void LandBlockEntity::SetRecolourable(bool recolourable) {
  m_blockFlags = static_cast<uint8_t>(recolourable ? (m_blockFlags | kBlockRecolourable)
                                                   : (m_blockFlags & ~kBlockRecolourable));
}

// --- The Land Task's operations ---

void LandBlockEntity::SetState(int state) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Only a change of state replaces the block sprite; the shape, frame and star below are redone
  // on every call, so calling SetState again with the same state refreshes them after a recolour.
  if (state != m_state) {
    m_state = state;
    uint32_t sprite = LevelResources::kNone;
    if (state == 1 || state == 3) sprite = c_levelResources.fixedBlock;
    if (state == 2) sprite = c_levelResources.secondBlock;
    ReplaceSprite(&m_instance, sprite);
    // The new sprite starts wherever the graphics layer puts it; clearing kBlockPlaced makes the
    // next Update move it onto the block.
    m_blockFlags &= ~kBlockPlaced;
  }
  // Only a bouncy block in box bounce mode gets the 32 x 32 box; every other case is a circle of
  // radius kHalfSize.
  if (m_colourType == kBouncy && GetBounceMode() == kBounceModeBox) {
    m_shape.SetBox(ZVector3(-kHalfSize, kHalfSize, 0.0f), ZVector3(kHalfSize, -kHalfSize, 0.0f));
  } else {
    m_shape.SetCircle(kHalfSize);
  }
  if (m_instance != -1 && graphics) graphics->SetFrame(m_instance, FrameOf(m_colourType));
  // The star is dropped for every colour and recreated only for rainbow, so a block recoloured
  // away from rainbow loses its star.
  ReleaseSprite(&m_extraSprite);
  if (m_colourType == kRainbow) {
    if (state == 1 || state == 3) ReplaceSprite(&m_extraSprite, kStarSprite);
    if (state == 2) ReplaceSprite(&m_extraSprite, kSecondStarSprite);
    m_blockFlags &= ~kBlockPlaced;
  }
}

void LandBlockEntity::SetSquash(float size) {
  m_size = size;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetScale(m_instance, SquashedScale());
  }
}

void LandBlockEntity::EnableCollision(bool enable) {
  m_shape.SetCollidesWith(enable ? kCategoryWater : 0);
}

void LandBlockEntity::ShowOverlay() {
  // An overlay that is still showing is not restarted.
  if (m_overlay != -1) return;
  const uint32_t sprite =
      m_state == 0 || m_state == 2 ? c_levelResources.overlay[0] : c_levelResources.overlay[1];
  ReplaceSprite(&m_overlay, sprite);
  m_overlayStep = 0;
  // With no overlay resource for this level nothing is shown.
  if (m_overlay == -1) return;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  graphics->SetPosition(m_overlay, m_position);
  graphics->SetScale(m_overlay, ZVector3(m_size, m_size, m_size));
  graphics->SetFrame(m_overlay, kOverlayFrames[0]);
}

void LandBlockEntity::StartFalling(int shakeMs) {
  // Clamped so a long fall value becomes 32767 ms instead of wrapping negative in the 16-bit
  // field.
  m_shakeTime = static_cast<int16_t>(std::clamp(shakeMs, -32768, 32767));
  m_shakeStep = 5.0f;
  m_blockFlags |= kBlockFalling;
  // Shifting left by half the shake step centres the tremble: UpdateFall then moves it +5, -5, ...
  // so it swings between x-2.5 and x+2.5.
  m_position.x -= 2.5f;
  ReplaceSprite(&m_instance, c_levelResources.fallingBlock);
  // A falling rainbow block swaps to the falling star; kBlockPlaced is cleared so Update places
  // it.
  if (m_colourType == kRainbow) {
    ReplaceSprite(&m_extraSprite, kFallingStarSprite);
    m_blockFlags &= ~kBlockPlaced;
  }
  if (m_instance != -1) {
    IGraphicalResources* graphics = g_GraphicalResourceManager;
    graphics->SetPosition(m_instance, m_position);
    graphics->SetScale(m_instance, m_size);
    graphics->SetFrame(m_instance, FrameOf(m_colourType));
  }
}

void LandBlockEntity::Pop(bool chain) {
  // Plain colours are 1-5 (yellow to orange) and specials 7-9 (rainbow to bouncy); grey 6 is in
  // neither.
  const bool plainColour = m_colourType >= kYellow && m_colourType <= kOrange;
  const bool special = m_colourType >= kRainbow && m_colourType <= kBouncy;
  // A chained plain block gets the drops and flash in its own colour frame, a contents piece and a
  // chain-pop sound. An unchained block or a chained special gets one or two small drops from
  // record C. A chained grey block gets no effect.
  if (chain && plainColour) {
    const float frame = static_cast<float>(m_colourType - 1);
    c_popA.frame = c_popB.frame = frame;
    c_popA.position = c_popB.position = m_position;
    if (g_GameRoot) {
      g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_popA);
      g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_popB);
    }
    if (auto* contents =
            dynamic_cast<BlockContentsEntity*>(CreateEntity(BlockContentsEntity::kTypeId))) {
      contents->Start(m_position.x, m_position.y, m_position.z, m_colourType - 1);
    }
    PlayChainPop();
  } else if (!chain || special) {
    c_popC.position = m_position;
    c_popC.count = zwin_rand() % 2 + 1;
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_popC);
  }
  // Every path ends with the block dead, effects or not.
  SetAlive(false);
}

void LandBlockEntity::PlayChainPop() {
  IAudioResources* audio = g_AudioResourceManager;
  if (!audio) return;
  // The slot's sound is the oldest of the ten.
  audio->StopSound(c_chainPops[c_chainPopSlot]);
  c_chainPops[c_chainPopSlot] = audio->PlaySound("ChainPop", &m_position);
  c_chainPopSlot = (c_chainPopSlot + 1) % kChainPopSounds;
}

int LandBlockEntity::SetLastHitter(BaseEntity* hitter) {
  if (!hitter) {
    m_lastHitter = kHitByNobody;
    return 0;
  }
  const int type = hitter->GetTypeId();
  // Only an ExplosionEntity whose type id is ExplosionEntity::kTypeId, or a BaseMissile whose type
  // passes IsMissileType, changes the hitter; the type id is returned either way.
  if (auto* explosion = dynamic_cast<ExplosionEntity*>(hitter)) {
    if (type == ExplosionEntity::kTypeId) m_lastHitter = static_cast<uint8_t>(explosion->GetSide());
  } else if (auto* missile = dynamic_cast<BaseMissile*>(hitter)) {
    if (IsMissileType(type)) m_lastHitter = static_cast<uint8_t>(missile->GetSide());
  }
  return type;
}

// --- Each frame ---

void LandBlockEntity::PlaceSprites(const ZVector3* scale, bool turnStar) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // A null scale leaves the sprite's scale unchanged; during the fall PlaceSprites passes null so
  // only position changes.
  if (m_instance != -1) graphics->SetAllItems(m_instance, &m_position, nullptr, scale, nullptr);
  if (m_extraSprite != -1) {
    const ZVector3 turn(0.0f, 0.0f, m_spinAngle);
    // turnStar applies the current spin angle to the star as it is placed.
    graphics->SetAllItems(m_extraSprite, &m_position, turnStar ? &turn : nullptr, scale, nullptr);
  }
}

void LandBlockEntity::ScaleSprites(const ZVector3& scale) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (m_instance != -1) graphics->SetScale(m_instance, scale);
  if (m_extraSprite != -1) graphics->SetScale(m_extraSprite, scale);
}

void LandBlockEntity::Update(int ms) {
  const float dt = static_cast<float>(ms) * 0.001f;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (m_extraSprite != -1) {
    // The star turns half a turn per second, kept in [0, 2π): a 500 ms update adds π/2.
    m_spinAngle = std::fmod(m_spinAngle + dt * kPi, 2.0f * kPi);
    if (m_spinAngle < 0.0f) m_spinAngle += 2.0f * kPi;
  }
  const ZVector3 scale = SquashedScale();
  if (m_overlay != -1 && graphics) {
    // The step stops at kOverlaySteps, whose table entry is 255, so the overlay shows frame 15 for
    // 27 updates, then 9 to 14, and is released on the 46th update after ShowOverlay.
    if (m_overlayStep < kOverlaySteps) ++m_overlayStep;
    const uint8_t frame = kOverlayFrames[m_overlayStep];
    if (frame == 255) {
      ReleaseSprite(&m_overlay);
    } else {
      graphics->SetFrame(m_overlay, frame);
      graphics->SetAllItems(m_overlay, &m_position, nullptr, &scale, nullptr);
    }
  }
  // Placing the sprites once per kBlockPlaced clear avoids moving a resting block every frame.
  if (!(m_blockFlags & kBlockPlaced)) {
    PlaceSprites(&scale, true);
    m_blockFlags |= kBlockPlaced;
  }
  if (m_blockFlags & kBlockFalling) UpdateFall(ms);
  if (m_blockFlags & kBlockBouncing) UpdateBounce(ms);
  if (m_extraSprite != -1 && graphics) {
    graphics->SetRotation(m_extraSprite, ZVector3(0.0f, 0.0f, m_spinAngle));
  }
  // A block below kLostY is reported once and dies; the IsAlive check stops a second report.
  if (m_position.y < kLostY && IsAlive()) {
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_BLOCK_LOST, 0, this);
    SetAlive(false);
  }
}

void LandBlockEntity::UpdateFall(int ms) {
  const float dt = static_cast<float>(ms) * 0.001f;
  // Once the shake time runs out it is pinned at 0 so later updates stay on the falling branch.
  if (m_shakeTime <= 0) {
    m_shakeTime = 0;
    if (m_position.y <= GetWaterHeight()) {
      // Under the surface it eases towards sinking at 80 units a second.
      m_velocity.y += (-80.0f - m_velocity.y) * dt * 8.0f;
    } else {
      ApplyGravity(ms, 400.0f);
    }
    m_position = m_position + m_velocity * dt;
  } else {
    // It trembles before it drops.
    m_shakeTime = static_cast<int16_t>(std::max(m_shakeTime - ms, -32768));
    // Halving the step on the last shake lands the block back on its starting x: from x-2.5 a step
    // of 5 becomes 2.5.
    if (m_shakeTime <= 0) m_shakeStep *= 0.5f;
    m_position.x += m_shakeStep;
    m_shakeStep = -m_shakeStep;
  }
  PlaceSprites(nullptr, false);
}

void LandBlockEntity::UpdateBounce(int ms) {
  m_bounceTime -= ms;
  const float s = m_size;
  // When the bounce ends the sprites return to a plain, unsquashed cube of the block's size.
  if (m_bounceTime <= 0) {
    m_blockFlags &= ~kBlockBouncing;
    ScaleSprites(ZVector3(s, s, s));
    return;
  }
  float t = static_cast<float>(m_bounceTime) * 0.001f;
  // e is the bounce strength, fading linearly from 1000 ms / 16 = 0.0625 to 0 as the time runs
  // out.
  const float e = t * 0.0625f;
  while (t > 0.25f) t -= 0.25f;
  const float w = std::sin(4.0f * kPi * t);
  // f runs from 2 at w = 0 down to 0.5 at w = 1. At the start (t folds to 0.25, w = 0, s = 1) y =
  // 2 × 0.0625 + 0.9375 = 1.0625 and x ≈ 1.0039.
  const float f = (1.0f - w) * 1.5f + 0.5f;
  ZVector3 scale(0.0f, 0.0f, 0.0f);
  if (!(m_blockFlags & kBlockBounceSideways)) {
    scale.y = f * e + (1.0f - e) * s;
    scale.x = e * scale.y + (1.0f - e) * s;
  } else {
    scale.x = f * e + (1.0f - e) * s;
    // A sideways bounce stretches x by f while y moves the other way with w, so one axis grows as
    // the other shrinks.
    scale.y = (w * 1.5f + 0.5f) * e + (1.0f - e) * s;
  }
  ScaleSprites(scale);
}

// --- Contacts ---

void LandBlockEntity::OnCollision(BaseEntity* other, const ZVector3* point,
                                  const ZVector3* normal) {
  if (!other) return;
  const int type = other->GetTypeId();
  if (type == kWaterType) {
    OnHitWater(other);
  } else if (type == ExplosionEntity::kTypeId) {
    // Explosions only record the hitter of a live block; other contact kinds below record it
    // whatever the block's state.
    if (IsAlive()) SetLastHitter(other);
  } else if (type == RadiusCollisionChecker::kCharacterTypeId) {
    // A character's checker stands for its character.
    auto* checker = dynamic_cast<RadiusCollisionChecker*>(other);
    BaseEntity* owner = checker ? checker->GetOwner() : nullptr;
    // The checker's owner counts only with a type id from 1201 to 1209, the same range handled
    // directly below, so other owners are ignored.
    if (owner && owner->GetTypeId() >= 1201 && owner->GetTypeId() <= 1209) {
      OnHitCharacter(owner, point);
    }
  } else if (type >= 1201 && type <= 1209) {
    OnHitCharacter(other, point);
  } else if (type == kBazookaMissileType) {
    OnHitBazooka(other, normal);
    // Recorded after OnHitBazooka, including for a bouncing rubber block.
    SetLastHitter(other);
  } else {
    SetLastHitter(other);
  }
}

void LandBlockEntity::OnHitWater(BaseEntity* water) {
  const bool wasFalling = IsFalling();
  m_blockFlags |= kBlockInWater;
  if (wasFalling) {
    // Only a block that was already falling makes a big splash.
    if (auto* splash = dynamic_cast<BigSplashEntity*>(CreateEntity(BigSplashEntity::kTypeId))) {
      splash->Splash(m_position.x, -1.0f);
    }
  }
  // Blocks right of x = 0 count for side 1, the rest for side 0.
  m_loose = m_position.x > 0.0f ? 1 : 0;
  // Clearing both masks ends all further contacts, so each block is counted and adds swell only
  // once.
  m_shape.SetMasks(0, 0);
  // The rising water reached a block of the wall: it goes too.
  if (!wasFalling) StartFalling(kWaterShakeMs);
  // Fallen blocks and blocks the water took from the wall count into the game mode's two different
  // land-block counters.
  const uint8_t counter = wasFalling ? g_LandBlockCounters[0] : g_LandBlockCounters[1];
  AddToCounter(m_loose, static_cast<int8_t>(counter), 1);
  if (auto* sea = dynamic_cast<WaterEntity*>(water)) sea->AddSwell(c_tidePerBlock);
}

void LandBlockEntity::OnHitCharacter(BaseEntity* character, const ZVector3* point) {
  auto* hit = dynamic_cast<CharacterEntity*>(character);
  BoatEntity* boat = hit ? hit->GetBoat() : nullptr;
  // A block harms only a character whose boat exists and is vulnerable; such a contact deals
  // kCharacterDamage on every call.
  if (!boat || !boat->IsVulnerable()) return;
  if (m_velocity.y < 0.0f) {
    m_velocity.y *= -0.8f;
    // A downward block rebounds at 80 % of its speed and is pushed sideways by 25 times its offset
    // from the contact: block x 10, point x 6 gives +100.
    if (point) m_velocity.x += (m_position.x - point->x) * 25.0f;
  }
  hit->DamageBoat(kCharacterDamage, hit->GetSide());
}

void LandBlockEntity::OnHitBazooka(BaseEntity* other, const ZVector3* normal) {
  if (m_colourType == kBouncy) {
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("BounceRubber");
    m_bounceTime = kBounceMs;
    m_blockFlags |= kBlockBouncing;
    // Sideways when the contact normal is more horizontal than vertical; a null normal counts as
    // vertical.
    const bool sideways = normal && std::fabs(normal->y) < std::fabs(normal->x);
    m_blockFlags = static_cast<uint8_t>(sideways ? (m_blockFlags | kBlockBounceSideways)
                                                 : (m_blockFlags & ~kBlockBounceSideways));
    return;
  }
  auto* missile = dynamic_cast<BaseMissile*>(other);
  // A missile strikes one block only.
  if (!missile || missile->IsStruck()) return;
  missile->SetStruck(true);
  // The missile takes the block's colour, which ReadBlockColour-based missile effects can use.
  missile->SetColourOverride(m_colourType);
  // The Land Task looks the missile up by its handle.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_BLOCK_STRUCK, missile->GetHandle(), this);
}
