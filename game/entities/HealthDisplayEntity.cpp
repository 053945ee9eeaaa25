/*
 * Draws an eight-segment gauge and a frame for a value of 0-100 and makes that value sweep by
 * itself: the constructor creates the sprites, Update draws the current value and then moves it,
 * turning round at either end, and SetValue clamps changes from outside.
 */
#include "entities/HealthDisplayEntity.h"

#include <algorithm>
#include <cmath>

#include "app/IGraphicalResources.h"

HealthDisplayEntity::HealthDisplayEntity() {
  // With no resource manager no sprites are made, so the segment handles stay -1 and Update skips
  // them.
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->CreateInstance(kFrameSprite, &m_instance);
    for (int32_t& segment : m_segments) graphics->CreateInstance(kSegmentSprite, &segment);
  }
  m_shape.SetNone();
}

HealthDisplayEntity::~HealthDisplayEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t segment : m_segments) {
      if (segment != -1) graphics->DeleteInstance(segment);
    }
  }
}

const char* HealthDisplayEntity::GetName() { return "Health Display"; }

void HealthDisplayEntity::SetValue(float value) { m_value = std::clamp(value, 0.0f, kMaxValue); }

void HealthDisplayEntity::Update(int) {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    const float v = m_value;
    // Red and green add up to 255 (2.55 x 100 in floats is just below it).
    const auto green = static_cast<uint8_t>(std::lround(2.55f * v));
    uint8_t colour[4] = {static_cast<uint8_t>(255 - green), green, 0, 255};
    for (int i = 0; i < kSegments; ++i) {
      if (m_segments[i] == -1) continue;
      const float start = kSegmentValue * static_cast<float>(i);
      // Whole when the value reaches the segment's end, shortened when it
      // ends inside it, hidden before it.
      const float width = std::clamp((v - start) * 0.08f, 0.0f, 1.0f);
      colour[3] = v > start ? 255 : 0;
      const ZVector3 at(m_position.x + kFirstSegmentX + kSegmentSpacing * static_cast<float>(i),
                        m_position.y - 1.0f, m_position.z);
      const ZVector3 scale(width, 1.0f, 1.0f);
      graphics->SetAllItems(m_segments[i], &at, nullptr, &scale, colour);
    }
    if (m_instance != -1)
      graphics->SetPosition(m_instance, ZVector3(m_position.x - 30.0f, m_position.y + 1.0f, m_position.z));
  }
  // The value runs up and down between 0 and 100.
  m_value += m_step;
  // Example: at step -1 and value 0.5 the value becomes -0.5, is clamped to 0, and the step flips
  // to +1.
  if (m_value >= kMaxValue) {
    m_value = kMaxValue;
    if (m_step > 0.0f) m_step = -m_step;
  } else if (m_value <= 0.0f) {
    m_value = 0.0f;
    if (m_step < 0.0f) m_step = -m_step;
  }
}
