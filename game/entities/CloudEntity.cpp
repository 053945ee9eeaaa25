/*
 * Runs the two weather clouds that hang over one side's player. Update does nothing until Start
 * has run; after that it hands each step to the subclass's arriving, active or leaving step, and
 * every step ends in FollowPlayer. FollowPlayer eases the cloud towards the player, keeps it clear
 * of the water, wobbles its scale and pushes position, scale and colour to the cloud's graphics
 * instance. The rain cloud sends its reused particle records to the game root, raises its half's
 * water by message and fades a looping sound in and out. The lightning cloud darkens an overlay,
 * creates bolts while the player stays under it, and each cloud marks itself not alive once its
 * fades reach zero.
 */
#include "entities/CloudEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/LightningBoltEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

namespace {
// Water id for sides with bit 0 clear; RaiseWater adds side & 1, so odd sides address the next id.
constexpr int kLeftWater = 1326;
constexpr float kStartX = 400.0f;
constexpr float kRainSpeed = 150.0f;
// Horizontal drop component per unit of x between cloud and player: cloud and player 100 apart
// give 0.5 against a downward 1.
constexpr float kRainSlant = 0.005f;
constexpr float kRainBelowCloud = 25.0f;
constexpr int kSplashesPerRain = 4;
constexpr float kSplashSpreadX = 50.0f;
constexpr float kSplashSpreadZ = 20.0f;

// The int argument is ignored; the registrations below let the registry build either cloud from
// its type id.
BaseEntity* MakeRainCloud(int) { return new RainCloudEntity(); }
BaseEntity* MakeLightningCloud(int) { return new LightningCloudEntity(); }
const EntityRegistration c_rain({RainCloudEntity::kTypeId}, &MakeRainCloud);
const EntityRegistration c_lightning({LightningCloudEntity::kTypeId}, &MakeLightningCloud);

// A fading alpha: down by max(rate x ms, 1), not below 0.
uint8_t FadeAlpha(uint8_t alpha, float rate, int ms) {
  // The floor of 1 keeps a fade moving even for ms = 0. At rate 0.2 and 16 ms the step is 3.2, and
  // the float-to-uint8 conversion truncates, so 255 becomes 251.8, then 251.
  const float step = std::max(rate * static_cast<float>(ms), 1.0f);
  return static_cast<uint8_t>(std::max(static_cast<float>(alpha) - step, 0.0f));
}

}  // namespace

// --- CloudEntity ---

CloudEntity::CloudEntity() { SetStarted(false); }

// Runs after either subclass destructor, and only posts when a game root exists.
CloudEntity::~CloudEntity() {
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_WEATHER_ENDED, 0, nullptr);
}

const char* CloudEntity::GetName() { return "Cloud"; }

// Needed before any update does anything, since the constructor clears the started flag; a second
// Start resets position, life state, timer and colour.
void CloudEntity::Start(int side) {
  m_side = side;
  m_playerPosition = ::GetPlayerPosition(side, m_playerPosition);
  m_position.Set((side & 1) ? kStartX : -kStartX, m_playerPosition.y + kHeight, 0.0f);
  m_wobblePhase = 0.0f;
  m_state = kArriving;
  m_elapsed = 0;
  // Opaque white; FadeCloud counts the alpha channel down from here.
  std::fill(std::begin(m_colour), std::end(m_colour), uint8_t{255});
  m_shape.SetNone();
  SetStarted(true);
}

void CloudEntity::Update(int ms) {
  if (!IsStarted()) return;
  switch (m_state) {
    case kArriving:
      UpdateArriving(ms);
      break;
    case kActive:
      UpdateActive(ms);
      break;
    case kLeaving:
      UpdateLeaving(ms);
      break;
    default:
      break;
  }
}

// The base steps do nothing, so only a subclass ever changes state or follows the player.
void CloudEntity::UpdateActive(int) {}
void CloudEntity::UpdateArriving(int) {}
void CloudEntity::UpdateLeaving(int) {}

// Each call keeps m_follow of the old position whatever ms is: with 0.96, a cloud at x 400 over a
// player at 0 moves to 384. Then y is clamped to no lower than 110 above GetWaterLevel().
void CloudEntity::FollowPlayer(int ms) {
  m_playerPosition = ::GetPlayerPosition(m_side, m_playerPosition);
  const float keep = m_follow, take = 1.0f - m_follow;
  m_position.x = keep * m_position.x + take * m_playerPosition.x;
  m_position.y = take * (m_playerPosition.y + kHeight) + keep * m_position.y;
  const float lowest = GetWaterLevel() + kHeight;
  if (m_position.y < lowest) m_position.y = lowest;
  Wobble(ms);
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &m_wobbleScale,
                                            m_colour);
  }
}

void CloudEntity::Wobble(int ms) {
  m_wobblePhase += 0.005f * static_cast<float>(ms);
  const float c = std::cos(m_wobblePhase);
  m_wobbleScale.Set(1.08f + 0.04f * c, 1.08f - 0.08f * c, 1.0f);
}

// With the truncation, 16 ms frames drop alpha by 4 each time (255 to 251), so a full fade takes
// 64 frames.
void CloudEntity::FadeCloud(int ms) { m_colour[3] = FadeAlpha(m_colour[3], 0.2f, ms); }

// --- RainCloudEntity ---

RainCloudEntity::RainCloudEntity() = default;

// Takes back the 1 only when Start recorded that ShiftWaterTarget succeeded.
RainCloudEntity::~RainCloudEntity() {
  if (m_raisedTarget) ShiftWaterTarget(m_side & 1, -1.0f);
  if (g_AudioResourceManager) g_AudioResourceManager->StopSound(m_rainSound);
  m_rainSound = 0;
}

// The instance guard makes a repeated Start reuse the cloud instance. The m_raisedTarget guard
// keeps a second Start from adding a second 1 to the water target.
void RainCloudEntity::Start(int side) {
  CloudEntity::Start(side);
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetBin(kCloudResource, kRenderBin);
    g_GraphicalResourceManager->SetBin(kRainSprite, kRenderBin);
    if (m_instance == -1) g_GraphicalResourceManager->CreateInstance(kCloudResource, &m_instance);
  }
  m_emitTimer = 0;
  m_follow = kFollow;
  m_volume = 0.0f;
  SetUpSplash();
  SetUpRain();
  if (!m_raisedTarget && ShiftWaterTarget(side & 1, 1.0f)) m_raisedTarget = 1;
}

// Fixed parts of each burst of four drops; Rain fills velocity, rotation and position before each
// send.
void RainCloudEntity::SetUpRain() {
  m_rainRecord.resourceId = kRainSprite;
  m_rainRecord.count = 4;
  m_rainRecord.lifetime = 0.5f;
  m_rainRecord.positionSpread.Set(58.0f, 0.0f, 10.0f);
  m_rainRecord.scale.Set(1.0f, 1.0f, 1.0f);
  m_rainRecord.flags = 0xC004;
  m_rainCount = 0;
}

// Only the position changes per splash; SplashOnWater sets it before each send.
void RainCloudEntity::SetUpSplash() {
  m_splashRecord.resourceId = kSplashSprite;
  m_splashRecord.count = 1;
  m_splashRecord.lifetime = 0.1f;
  m_splashRecord.scale.Set(0.7f, 0.7f, 0.7f);
  m_splashRecord.frame = 0.0f;
  m_splashRecord.frameRate = 50.0f;
  m_splashRecord.frameMin = 0.0f;
  m_splashRecord.frameMax = 1.0f;
  m_splashRecord.rotation.Set(0.0f, 0.0f, 0.0f);
  m_splashRecord.velocity.Set(0.0f, 0.0f, 0.0f);
  m_splashRecord.flags = 0;
}

void RainCloudEntity::TuneSound() {
  if (!g_AudioResourceManager) return;
  g_AudioResourceManager->SetSoundPan(m_rainSound, m_position);
  g_AudioResourceManager->SetSoundVolume(m_rainSound, m_volume);
}

// Lasts one step: starts the loop at volume 0 and turns active in the same call; UpdateActive
// ramps the volume.
void RainCloudEntity::UpdateArriving(int ms) {
  if (g_AudioResourceManager) {
    m_rainSound = g_AudioResourceManager->PlaySound("RainLoop", &m_position);
    g_AudioResourceManager->SetSoundVolume(m_rainSound, 0.0f);
  }
  m_state = kActive;
  FollowPlayer(ms);
}

// The timer must exceed 100 and then restarts from 0, dropping the excess: at 16 ms frames a rain
// falls every 7th frame (112 ms). Volume reaches 1 after about 1429 ms. The step that passes 15000
// ms still rains.
void RainCloudEntity::UpdateActive(int ms) {
  m_elapsed += ms;
  m_emitTimer += ms;
  if (m_elapsed > kActiveMs) m_state = kLeaving;
  if (m_emitTimer > kRainEveryMs) {
    m_emitTimer = 0;
    Rain();
  }
  m_volume = std::min(m_volume + kVolumePerMs * static_cast<float>(ms), 1.0f);
  TuneSound();
  FollowPlayer(ms);
}

// Dies only once alpha and volume both reach 0. The volume takes about 1.43 s from full against
// the cloud's roughly 1 s fade, so the slower one decides.
void RainCloudEntity::UpdateLeaving(int ms) {
  FadeCloud(ms);
  m_volume = std::max(m_volume - kVolumePerMs * static_cast<float>(ms), 0.0f);
  TuneSound();
  if (m_colour[3] == 0 && m_volume == 0.0f) SetAlive(false);
  FollowPlayer(ms);
}

// Example: a = 0.5 normalises to about (0.447, -0.894), a velocity near (67, -134), and the sprite
// turns by -atan(0.5), about -0.464 radians. The burst starts 25 below the cloud's centre.
void RainCloudEntity::Rain() {
  // The drops slant towards the player.
  const float a = (m_position.x - m_playerPosition.x) * kRainSlant;
  ZVector3 direction(a, -1.0f, 0.0f);
  direction.Normalize();
  m_rainRecord.velocity = direction * kRainSpeed;
  m_rainRecord.rotation.Set(0.0f, 0.0f, -std::atan(a));
  m_rainRecord.position.Set(m_position.x, m_position.y - kRainBelowCloud, m_position.z);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_rainRecord);
  // Rain 52 finds the count at 51: one rise per 52 rains.
  if (m_rainCount > kRainsPerRise - 2) {
    RaiseWater();
    m_rainCount = 0;
  } else {
    ++m_rainCount;
  }
  for (int i = 0; i < kSplashesPerRain; ++i) SplashOnWater();
}

// The level starts as NaN, so if no handler writes it, nothing is set. Otherwise the level is
// read, raised by 10 and written back.
void RainCloudEntity::RaiseWater() {
  if (!g_GameRoot) return;
  const int water = kLeftWater + (m_side & 1);
  float level = std::numeric_limits<float>::quiet_NaN();
  g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, water, &level);
  if (std::isnan(level)) return;
  level += kLevelRise;
  g_GameRoot->SendMessage(MSG_SET_WATER_LEVEL, water, &level);
}

// x falls within 50 of the cloud, z within 20 of 0 rather than of the cloud. The splash sits at
// the wave height GetWaterHeightAt reports there.
void RainCloudEntity::SplashOnWater() {
  const float x = m_position.x + RandomBetween(-kSplashSpreadX, kSplashSpreadX);
  const float z = RandomBetween(-kSplashSpreadZ, kSplashSpreadZ);
  m_splashRecord.position.Set(x, GetWaterHeightAt(x, z), z);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &m_splashRecord);
}

// --- LightningCloudEntity ---

LightningCloudEntity::LightningCloudEntity() = default;

// Deletes the overlay instance Start created, leaving -1 so nothing refers to it, then tells the
// root that this side's cloud is gone.
LightningCloudEntity::~LightningCloudEntity() {
  if (g_GraphicalResourceManager && m_overlayInstance != -1) {
    g_GraphicalResourceManager->DeleteInstance(m_overlayInstance);
  }
  m_overlayInstance = -1;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_LIGHTNING_CLOUD_OFF, m_side, nullptr);
}

// Unlike the rain cloud, it places the new cloud instance at once. The overlay instance is created
// only once across repeated Starts.
void LightningCloudEntity::Start(int side) {
  CloudEntity::Start(side);
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetBin(kCloudResource, kRenderBin);
    if (m_instance == -1) {
      g_GraphicalResourceManager->CreateInstance(kCloudResource, &m_instance);
      g_GraphicalResourceManager->SetPosition(m_instance, m_position);
    }
    if (m_overlayInstance == -1) {
      g_GraphicalResourceManager->CreateInstance(kOverlayResource, &m_overlayInstance);
    }
  }
  // Alpha 0, so each Start darkens from transparent.
  const uint8_t dark[4] = {0, 0, 50, 0};
  std::copy(std::begin(dark), std::end(dark), m_overlayColour);
  ColourOverlay();
  m_timeUnderPlayer = 0;
  m_sinceStrike = 0;
  m_litFrame = 0;
  m_follow = kFollow;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_LIGHTNING_CLOUD_ON, side, nullptr);
}

void LightningCloudEntity::ColourOverlay() {
  if (g_GraphicalResourceManager && m_overlayInstance != -1) {
    g_GraphicalResourceManager->SetColour(m_overlayInstance, m_overlayColour);
  }
}

// At 16 ms the step is 0.8, raised to 1, so alpha climbs one per frame and reaches 120 after 120
// frames. The min clamp stops the active switch from being skipped by an overshoot.
void LightningCloudEntity::UpdateArriving(int ms) {
  const float step = std::max(0.05f * static_cast<float>(ms), 1.0f);
  const float alpha = std::min(static_cast<float>(m_overlayColour[3]) + step,
                               static_cast<float>(kDarkAlpha));
  m_overlayColour[3] = static_cast<uint8_t>(alpha);
  ColourOverlay();
  if (m_overlayColour[3] >= kDarkAlpha) m_state = kActive;
  FollowPlayer(ms);
}

// Once lit by Strike, the second frame stays for more than 500 ms. The wait under the player must
// exceed 2000 ms, and Strike clears it, so each further strike needs another full wait. Going to
// leaving unlights the frame, but a strike in that same step can light it again.
void LightningCloudEntity::UpdateActive(int ms) {
  m_elapsed += ms;
  m_sinceStrike += ms;
  if (m_elapsed > kActiveMs) {
    m_state = kLeaving;
    m_litFrame = 0;
  }
  if (m_litFrame == 1 && m_sinceStrike > kLitMs) m_litFrame = 0;
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(m_litFrame));
  }
  // The player's place as the last follow step saw it.
  if (std::fabs(m_playerPosition.x - m_position.x) < kStrikeReach) {
    m_timeUnderPlayer += ms;
    if (m_timeUnderPlayer > kStrikeAfterMs) Strike();
  } else {
    m_timeUnderPlayer = 0;
  }
  FollowPlayer(ms);
}

// The overlay loses at least 1 a call (120 frames at 16 ms), slower than the cloud, so the overlay
// decides when SetAlive(false) happens.
void LightningCloudEntity::UpdateLeaving(int ms) {
  FadeCloud(ms);
  m_overlayColour[3] = FadeAlpha(m_overlayColour[3], 0.05f, ms);
  ColourOverlay();
  if (m_colour[3] == 0 && m_overlayColour[3] == 0) SetAlive(false);
  FollowPlayer(ms);
}

// The cast skips Start when creation fails or gives another type. The bolt gets the overlay
// instance and colour, and the counters restart so the lit frame times from now.
void LightningCloudEntity::Strike() {
  auto* bolt = dynamic_cast<LightningBoltEntity*>(CreateEntity(LightningBoltEntity::kTypeId));
  if (bolt) bolt->Start(m_side, m_overlayInstance, m_overlayColour);
  if (g_AudioResourceManager) {
    g_AudioResourceManager->PlaySound("ThunderClap", &m_position);
    g_AudioResourceManager->PlaySound("HitByLightning", &m_position);
  }
  m_litFrame = 1;
  m_timeUnderPlayer = 0;
  m_sinceStrike = 0;
}
