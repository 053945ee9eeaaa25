// A vertical two-colour bar with a text label (entity type 1530, "Float
// Gauge"): the computer player's decision display has 36 of them, one per
// decision kind and weapon set. The green low part fills from the bottom up
// to the value, the red high part fills the rest; the range starts at 0-1
// and widens to take in every value given, growing the bar upwards so its
// bottom edge stays put. Its position is the bar's centre. It never
// collides.
//
// All live gauges stand in one list in creation order: a new gauge stands
// at x = 311 when it is the first, else 14 to the left of the last listed
// one (half its width, 4 and 5), at y = -211. The label is a text entity
// made with the gauge and killed with it; it reads upwards above the bar.
//
// Change from the plain design: SetLevel lightens each part from its own
// colour (green, red) every time, so that repeated calls at 0.5 do not
// bleach the bar a little more on every decision pass.
#pragma once

#include <cstdint>
#include <vector>

#include "ZString.h"
#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class TextEntity;

class FloatGaugeEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1530;
  static constexpr uint32_t kPartSprite = 0x2010005;  // a 16 x 16 image
  static constexpr int kRenderBin = 42;
  static constexpr float kFirstX = 311.0f;
  static constexpr float kY = -211.0f;

  // The two part sprites and the label; placed after the last listed gauge
  // and listed.
  FloatGaugeEntity();
  // Deletes the sprites, kills the label and leaves the list.
  ~FloatGaugeEntity() override;
  // When something changed: widens the range to the value, sizes the two
  // parts, and places the label when it changed.
  void Update(int ms) override;
  const char* GetName() override;

  void SetValue(float value);
  // The label's text; it is laid out at the next update.
  void SetLabel(const ZString& text);
  // Both parts' alpha = amount x 255; at 0.5 or below their colours are
  // also raised half way to white.
  void SetLevel(float amount);

  float GetValue() const { return m_value; }
  float GetRangeLow() const { return m_rangeLow; }
  float GetRangeHigh() const { return m_rangeHigh; }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  int32_t GetLowPart() const { return m_lowPart; }
  int32_t GetHighPart() const { return m_highPart; }
  TextEntity* GetLabel() const;

  // The live gauges in creation order.
  static const std::vector<FloatGaugeEntity*>& GetGauges() { return c_gauges; }
  // Program start: no gauges listed.
  static void ResetStatics() { c_gauges.clear(); }

 private:
  float m_rangeLow = 0.0f;
  float m_rangeHigh = 1.0f;
  float m_value = 0.0f;
  float m_width = 10.0f;
  float m_height = 50.0f;
  int32_t m_lowPart = -1;
  int32_t m_highPart = -1;
  bool m_changed = true;
  bool m_labelChanged = false;
  EntityRef m_label;

  static std::vector<FloatGaugeEntity*> c_gauges;
};
