/*
 * Runs one rising air bubble. Spawn stores the start as the base position, creates the sprite
 * instance, picks a random rise speed, wobble amplitude and wobble frequency, and starts both
 * squash factors at 0.4. Each Update moves the bubble up, sets x to the base x plus two sine
 * wobbles, and swaps which factor grows. It kills the bubble once its top comes within 15 units of
 * the water height.
 */
#include "entities/BubbleEntity.h"

#include <algorithm>
#include <cmath>

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"

bool BubbleEntity::c_binSet = false;

namespace {
constexpr float kSmallestFactor = 0.4f;
BaseEntity* MakeBubble(int) { return new BubbleEntity(); }
const EntityRegistration c_registration({BubbleEntity::kTypeId}, &MakeBubble);
}  // namespace

BubbleEntity::BubbleEntity() { SetStarted(false); }

BubbleEntity::~BubbleEntity() = default;

const char* BubbleEntity::GetName() { return "Bubble"; }

void BubbleEntity::Spawn(const ZVector3& position, float size) {
  m_basePosition = position;
  m_position = position;
  if (g_GraphicalResourceManager) {
    if (!c_binSet) {
      g_GraphicalResourceManager->SetBin(kSprite, kRenderBin);
      c_binSet = true;
    }
    g_GraphicalResourceManager->CreateInstance(kSprite, &m_instance);
  }
  m_shape.SetNone();
  m_shape.SetMasks(0, kCategoryWater);
  m_riseSpeed = RandomBetween(0.04f, 0.08f);
  m_wobbleAmplitude = RandomBetween(1.5f, 4.0f);
  m_wobblePhase = 0.0f;
  m_widening = 1;
  m_wobbleFrequency = RandomBetween(0.02f, 0.08f);
  m_widthFactor = m_heightFactor = kSmallestFactor;
  SetStarted(true);
  // Example: size 0.3 and a random unit of 0.5 give a largest factor of 0.55.
  m_largestFactor = kSmallestFactor + RandomUnit() * size;
}

void BubbleEntity::Update(int ms) {
  if (!IsStarted()) return;
  // The scale is taken before this frame's squash step, so the sprite always shows the factors
  // from the previous frame.
  const ZVector3 drawnScale(m_widthFactor * m_widthFactor, m_heightFactor * m_heightFactor, 1.0f);

  m_position.y += static_cast<float>(ms) * m_riseSpeed;
  const float risen = m_basePosition.y - m_position.y;
  const float a = m_wobbleAmplitude, f = m_wobbleFrequency;
  m_position.x = m_basePosition.x + a * std::sin(risen * f + m_wobblePhase) +
                 (a / 8.0f) * std::sin(risen * 8.0f * f + m_wobblePhase);
  // The bubble is always drawn at depth 0, whatever z it was spawned with.
  m_position.z = 0.0f;

  // Grow wider (or taller) until the one factor is 1.15 times the other,
  // then the other way.
  const float grow = static_cast<float>(ms) * 0.0008f;
  const float shrink = static_cast<float>(ms) * 0.0004f;
  float& growing = m_widening ? m_widthFactor : m_heightFactor;
  float& shrinking = m_widening ? m_heightFactor : m_widthFactor;
  // Example at 16 ms: the growing factor gains 0.0128 and the other loses 0.0064, but never drops
  // below 0.4. Starting from 0.4 each, the ratio reaches 1.15 at about 0.46 after roughly five
  // frames. The direction then flips for one frame with no size change. With a largest factor
  // below 0.46, the ratio cannot reach 1.15 and no flip happens.
  if (growing / shrinking < 1.15f) {
    growing += grow;
    shrinking = std::max(shrinking - shrink, kSmallestFactor);
    growing = std::min(growing, m_largestFactor);
  } else {
    m_widening = m_widening ? 0 : 1;
  }

  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, nullptr, &drawnScale,
                                            nullptr);
  }
  // The test uses the squared height factor, which is the drawn y scale, as the bubble's top above
  // its position.
  if (GetWaterHeight() < m_position.y + m_heightFactor * m_heightFactor + 15.0f) SetAlive(false);
}
