/*
 * Runs the fog weather. The generator, once started by SetMode, rolls for a new bank every 60 ms
 * of accumulated time and calls Start on each bank it creates. Start picks one of two layer
 * presets, prepares the shared sprites once per run, and randomizes the bank's shade, alpha, fade
 * rate, wobble and height. Each bank then moves itself in Update and turns any kill request into a
 * fade.
 */
#include "entities/FogGeneratorEntity.h"

#include <algorithm>
#include <cmath>

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

// Shared by all banks: the bins and depth settings of both sprites are applied once, until
// ResetStatics.
bool FogEntity::c_spritesSetUp = false;

namespace {
// A fog layer.
struct FogLayer {
  uint32_t sprite;
  float startX;  // from the left; the right start is its negation
  float depthShare;
  float size;
  float driftSpeed;
  float shade;
  int32_t lifetime;
};
constexpr FogLayer kBack = {FogEntity::kBackSprite, -440.0f, -0.4f, 0.9f, 0.0085f, 150.0f, 42000};
constexpr FogLayer kFront = {FogEntity::kFrontSprite, -370.0f, 0.4f, 1.0f, 0.008f, 175.0f, 36000};

constexpr float kShadeSpread = 10.0f;
constexpr float kSizeShrinkPerMs = 0.00008f;
constexpr float kDriftShrinkPerMs = 0.0000000005f;

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

BaseEntity* MakeFog(int) { return new FogEntity(); }
BaseEntity* MakeGenerator(int) { return new FogGeneratorEntity(); }
const EntityRegistration c_fog({FogEntity::kTypeId}, &MakeFog);
const EntityRegistration c_generator({FogGeneratorEntity::kTypeId}, &MakeGenerator);
}  // namespace

// --- FogEntity ---

FogEntity::FogEntity() { SetStarted(false); }

const char* FogEntity::GetName() { return "Fog"; }

void FogEntity::Start(bool fromLeft) {
  // Each layer has an even chance. m_back is then derived by comparing the chosen preset's address
  // with kBack.
  const FogLayer& layer = RandomUnit() < 0.5f ? kBack : kFront;
  m_back = &layer == &kBack ? 1 : 0;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    if (!c_spritesSetUp) {
      graphics->SetBin(kBackSprite, kBackBin);
      graphics->SetBin(kFrontSprite, kFrontBin);
      for (uint32_t sprite : {kBackSprite, kFrontSprite}) {
        graphics->SetDepthWrite(sprite, false);
        graphics->SetDepthCheck(sprite, false);
      }
      c_spritesSetUp = true;
    }
    // A repeated Start replaces the bank's previous sprite instance instead of leaving it behind.
    if (m_instance != -1) graphics->DeleteInstance(m_instance);
    m_instance = -1;
    graphics->CreateInstance(layer.sprite, &m_instance);
    // kFrames is 4, a power of two, so the mask gives frames 0 to 3.
    graphics->SetFrame(m_instance, static_cast<uint8_t>(zwin_rand() & (kFrames - 1)));
  }
  float seaDepth = 0.0f;
  // Without a root, the depth stays 0 and the bank sits at z = 0.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_WATER_DEPTH, 0, &seaDepth);
  m_position.Set(fromLeft ? layer.startX : -layer.startX, 0.0f, layer.depthShare * seaDepth);
  m_direction = fromLeft ? 1 : -1;
  m_size = layer.size;
  m_driftSpeed = layer.driftSpeed;
  m_lifetime = layer.lifetime;
  m_shade = RandomBetween(layer.shade - kShadeSpread, layer.shade + kShadeSpread);
  m_alpha = RandomBetween(160.0f, 220.0f);
  m_fadeRate = RandomBetween(-0.06f, -0.02f);
  m_wobbleRate = RandomBetween(0.8f, 1.2f);
  m_heightOffset = RandomBetween(0.0f, 8.0f);
  m_elapsed = 0;
  m_fading = 0;
  m_shape.SetNone();
  SetStarted(true);
}

void FogEntity::Update(int ms) {
  if (!IsStarted()) return;
  const float dt = static_cast<float>(ms);
  m_elapsed += ms;
  const float e = 0.0005f * static_cast<float>(m_elapsed);
  // f swings between -1 and 1. At f = 1 the scale is 1.36 x size wide and 0.88 x size high; at f =
  // -1 it is 1.0 wide and 1.36 high.
  const float f = std::cos(m_wobbleRate * e);
  const ZVector3 scale(m_size * (1.18f + 0.18f * f), m_size * (1.12f - 0.24f * f), 1.0f);
  m_position.x += static_cast<float>(m_direction) * dt * m_driftSpeed;
  m_position.y = GetWaterLevel() + 32.0f * scale.y - m_heightOffset;
  // Blue is held at 255 while red and green share a grey that swings 10 either side of m_shade.
  const uint8_t c = ToByte(std::cos(3.0f * e) * 10.0f + m_shade);
  m_colour[0] = c;
  m_colour[1] = c;
  m_colour[2] = 255;
  m_colour[3] = ToByte(m_alpha);
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &scale, m_colour);
  }
  if (m_elapsed > m_lifetime) m_fading = 1;
  if (!m_fading) return;
  // m_fadeRate is negative. For example, -0.04 takes an alpha of 200 to below 0 in 5000 ms.
  m_alpha += dt * m_fadeRate;
  m_size = std::max(m_size - dt * kSizeShrinkPerMs, 0.0f);
  m_driftSpeed = std::max(m_driftSpeed - dt * kDriftShrinkPerMs, 0.0f);
  // BaseEntity::SetAlive is called directly because this class's own SetAlive only starts the
  // fade.
  if (m_alpha < 0.0f) BaseEntity::SetAlive(false);
}

uint8_t FogEntity::SetAlive(bool alive) {
  // A bank that was never started goes straight to the base kill. A started one only starts fading
  // and reports its flags unchanged.
  if (!IsStarted()) return BaseEntity::SetAlive(alive);
  m_fading = 1;
  return m_flags;
}

// --- FogGeneratorEntity ---

FogGeneratorEntity::FogGeneratorEntity() {
  m_shape.SetNone();
  SetStarted(false);
}

FogGeneratorEntity::~FogGeneratorEntity() {
  if (!g_GameRoot) return;
  g_GameRoot->PostMessage(MSG_KILL_ENTITIES_OF_TYPE, FogEntity::kTypeId, nullptr);
  g_GameRoot->PostMessage(MSG_WEATHER_ENDED, 0, nullptr);
}

const char* FogGeneratorEntity::GetName() { return "FogGeneratorEntity"; }

void FogGeneratorEntity::SetMode(int mode) {
  m_mode = mode;
  m_fromLeft = (mode == 0 || mode == 2) ? 1 : 0;
  SetStarted(true);
}

void FogGeneratorEntity::Update(int ms) {
  if (!IsStarted()) return;
  m_elapsed += ms;
  if (m_elapsed > kLifeMs) SetAlive(false);
  m_spawnTimer += ms;
  // The loop catches up on missed slots. For example, 130 ms from an empty timer gives two rolls
  // and leaves 10 ms in the timer.
  while (m_spawnTimer >= kSpawnEveryMs) {
    m_spawnTimer -= kSpawnEveryMs;
    if (RandomUnit() >= kSpawnChance) continue;
    // The cast skips anything the factory did not build as a FogEntity, including a null result.
    if (auto* bank = dynamic_cast<FogEntity*>(CreateEntity(FogEntity::kTypeId))) {
      bank->Start(m_fromLeft != 0);
    }
  }
}
