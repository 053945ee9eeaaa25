// An air bubble (entity type 1104, "Bubble") that rises through the water
// with a sideways wobble and a breathing squash (it grows wider, then
// taller, in turns, never beyond its largest factor) and vanishes just
// below the surface. Its creator calls Spawn at once; until then it does
// nothing. Characters, fish, floating objects, pickups, torpedoes and the
// cargo spawn bubbles, and the Game Logic Task releases ambient ones from
// below the sea.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class BubbleEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1104;
  static constexpr uint32_t kSprite = 0x2040054;  // "Images\bubble.tga"
  static constexpr int kRenderBin = 23;

  BubbleEntity();
  ~BubbleEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  // Starts the bubble at the position; size widens its largest squash
  // factor (0.4 + u x size). The first spawn of the program's run sets the
  // sprite's render bin.
  void Spawn(const ZVector3& position, float size);
  void Spawn(float x, float y, float z, float size) { Spawn(ZVector3(x, y, z), size); }

  float GetRiseSpeed() const { return m_riseSpeed; }
  float GetWidthFactor() const { return m_widthFactor; }
  float GetHeightFactor() const { return m_heightFactor; }
  float GetLargestFactor() const { return m_largestFactor; }

  // Program start: the render bin is set again on the next first spawn.
  static void ResetStatics() { c_binSet = false; }

 private:
  float m_riseSpeed = 0.0f;        // units per ms
  float m_wobbleAmplitude = 0.0f;  // units
  float m_wobbleFrequency = 0.0f;  // radians per unit risen
  float m_wobblePhase = 0.0f;
  ZVector3 m_basePosition{0.0f, 0.0f, 0.0f};
  uint8_t m_widening = 0;
  float m_widthFactor = 0.0f;   // the drawn x scale is its square
  float m_heightFactor = 0.0f;  // the drawn y scale is its square
  float m_largestFactor = 0.0f;

  static bool c_binSet;
};
