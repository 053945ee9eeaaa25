/*
 * Draws a weapon's charge as up to ten white segments along the aim from a base point. It plays a
 * charge sound once and a rising tick as segments light, and reads its charge rate and launch
 * divisor from the data store at construction. The owner sets the charge, direction, base point
 * and visibility, and Update reads them each frame.
 */
#include "entities/PowerBarEntity.h"

#include <algorithm>
#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"

namespace {
BaseEntity* MakePowerBar(int) { return new PowerBarEntity(); }
const EntityRegistration c_registration({PowerBarEntity::kTypeId}, &MakePowerBar);

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr uint8_t kClear[4] = {0, 0, 0, 0};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
}  // namespace

PowerBarEntity::PowerBarEntity() {
  m_shape.SetMasks(0, 0);
  // -1 marks a segment without a sprite, and every later use skips it.
  std::fill(std::begin(m_segments), std::end(m_segments), -1);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (graphics->CreateInstance(kSegmentSprite, &m_instance)) {
      graphics->SetScale(m_instance, 0.1f);
      // The base sprite is kept fully transparent.
      graphics->SetColour(m_instance, kClear);
    }
    graphics->SetBin(kSegmentSprite, kRenderBin);
    for (int n = 0; n < kSegments; ++n) {
      if (!graphics->CreateInstance(kSegmentSprite, &m_segments[n])) continue;
      graphics->SetScale(m_segments[n], 1.0f);
      graphics->SetColour(m_segments[n], kClear);
      graphics->SetFrame(m_segments[n], static_cast<uint8_t>(n));
    }
  }
  if (g_GameDataStore) {
    g_GameDataStore->GetFloat(kChargeRateValue, &m_chargeRate);
    float divisor = 1.0f;
    // A divisor that is missing or not above 0 leaves 1.0.
    if (g_GameDataStore->GetFloat(kDivisorValue, &divisor) && divisor > 0.0f) m_divisor = divisor;
  }
}

PowerBarEntity::~PowerBarEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t& segment : m_segments) {
      if (segment != -1) graphics->DeleteInstance(segment);
      segment = -1;
    }
  }
  if (m_chargeSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->StopSound(m_chargeSound);
  }
  m_chargeSound = 0;
}

const char* PowerBarEntity::GetName() { return "Power Bar"; }

void PowerBarEntity::Update(int) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    if (m_instance != -1) graphics->SetVisible(m_instance, m_visible);
    for (int32_t segment : m_segments) {
      if (segment != -1) graphics->SetVisible(segment, m_visible);
    }
  }
  if (!m_visible) return;

  m_direction = NormalisedAim(m_direction);
  // The bar's angle from straight up, mirrored when it points left.
  float angle = ArcCos(m_direction.y);
  // With a positive charge the angle is negated only for a leftward aim: aim (0.6, 0.8) keeps acos
  // 0.8 ≈ 0.64 and turns by 0.64 - π/2 ≈ -0.93.
  if (m_charge * 1.3f * m_direction.x < 0.0f) angle = -angle;
  const ZVector3 turn(0.0f, 0.0f, angle - kHalfPi);

  IAudioResources* audio = g_AudioResourceManager;
  if (!m_chargeSoundStarted && audio) {
    m_chargeSoundStarted = true;
    m_chargeSound = audio->PlaySound("PowerBar");
  }

  // Lit segments: a tenth of the maximum each, rounded to the nearer.
  const float step = m_maximum * 0.1f;
  int lit = TruncToInt(m_charge / step);
  // Rounds to the nearer tenth: with maximum 100 the step is 10, and charge 36 gives 3, then 4
  // because the remainder 6 exceeds 5.
  if (m_charge - static_cast<float>(lit) * step > step * 0.5f) ++lit;
  if (lit > static_cast<int>(m_ticksSounded)) {
    if (audio) {
      m_tickSound = audio->PlaySound("PowerBarTick", &m_position);
      int base = 0;
      if (audio->GetSoundBaseFrequency(m_tickSound, &base)) {
        // The tick's pitch rises with the lit count: four lit segments play at base + 1800.
        audio->SetSoundFrequency(m_tickSound, base + 500 * lit - 200);
      }
    }
    m_ticksSounded = static_cast<uint32_t>(lit);
  }
  // Clamped only after the tick, so the tick count may exceed ten.
  lit = std::min(lit, kSegments);
  if (lit <= 0 || !graphics) return;
  const ZVector3 unit(1.0f, 1.0f, 1.0f);
  for (int i = 0; i < lit; ++i) {
    if (m_segments[i] == -1) continue;
    // Segment i sits 10 i + 20 along the aim: the first at 20, the tenth at 110.
    const ZVector3 at = m_basePoint + m_direction * (10.0f * static_cast<float>(i) + 20.0f);
    graphics->SetAllItems(m_segments[i], &at, &turn, &unit, kWhite);
  }
}
