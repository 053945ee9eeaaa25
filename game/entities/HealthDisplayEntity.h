// The older health display of the HUD ("Health Display"): eight segments in
// a row for a value of 0-100 and a frame beside them. Segment i stands for
// the value from 12.5 i to 12.5 (i + 1): it is drawn whole (alpha 255) when
// the value is at or past its end, shortened to (v - 12.5 i) x 0.08 of its
// width when the value ends inside it, and hidden (alpha 0) otherwise. All
// segments take one colour, (255 - 2.55 v, 2.55 v, 0): red when empty,
// green when full. The segments stand 15.5 apart from x - 55 at y - 1, the
// frame at (x - 30, y + 1). After drawing, each update moves the value by
// its signed step, which turns round at 0 and at 100 (the display runs up
// and down by itself). The entity factory has no type id for it; the HUD
// uses NewHealthDisplay. It never collides.
//
// Decisions where the design is silent:
// - The segments are the 16 x 16 white image of the decision gauges
//   (0x2010005), so that their colour shows as given and eight of them at
//   scale 1 nearly touch; the frame is the health bar's back (0x2040034).
// - The value starts at 100 and the step at -1 an update.
// Change from the plain design: green is 2.55 v rounded and red the rest of
// 255, so a full display is pure green (2.55 x 100 in floats cut to an
// integer gives 254).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class HealthDisplayEntity : public BaseEntity {
 public:
  static constexpr int kSegments = 8;
  static constexpr uint32_t kSegmentSprite = 0x2010005;
  static constexpr uint32_t kFrameSprite = 0x2040034;
  static constexpr float kSegmentValue = 12.5f;
  static constexpr float kSegmentSpacing = 15.5f;
  static constexpr float kFirstSegmentX = -55.0f;
  static constexpr float kMaxValue = 100.0f;

  // The frame and the eight segments; value 100, step -1.
  HealthDisplayEntity();
  // Deletes the segments (the base deletes the frame).
  ~HealthDisplayEntity() override;
  // Draws the value, then moves it by the step.
  void Update(int ms) override;
  const char* GetName() override;

  // The value, kept within 0-100.
  void SetValue(float value);
  float GetValue() const { return m_value; }
  // The change of the value per update; its sign turns at 0 and 100.
  void SetStep(float step) { m_step = step; }
  float GetStep() const { return m_step; }
  int32_t GetSegment(int index) const { return m_segments[index]; }
  int32_t GetFrame() const { return m_instance; }

 private:
  float m_value = kMaxValue;
  float m_step = -1.0f;
  int32_t m_segments[kSegments] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
