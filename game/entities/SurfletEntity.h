// One drop of the surf spray a moving boat throws up (entity type 1653,
// "SurfletEntity"): a sprite that rides the water surface at its x, grows to
// its size in about 67 ms, then shrinks at 0.001 a millisecond and goes
// inactive at 0. Boats keep a pool of them and start an inactive one (or a
// new one) for each drop. Its depth is game value 7000011. No collision.
//
// Change from the plain design: a start with a size that is not positive
// and finite (a growth rate of 0) leaves the surflet inactive; it would
// otherwise never pass its size, never shrink and never be reused.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class SurfletEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1653;
  static constexpr uint32_t kSprite = 0x2020020;
  static constexpr int kRenderBin = 25;
  static constexpr int kDepthValue = 7000011;
  static constexpr float kShrinkRate = -0.001f;  // size per ms

  // Inactive, at the depth of game value 7000011. The first construction of
  // the program's run sets the sprite's render bin and turns its depth test
  // off.
  SurfletEntity();
  ~SurfletEntity() override;
  // While active: grows, then shrinks; rides the surface at its height
  // offset.
  void Update(int ms) override;
  const char* GetName() override;

  // Starts growing at x towards maxSize (growth rate maxSize x 0.015 a ms);
  // nothing starts for a size that is not positive and finite.
  void Start(float x, float yOffset, float maxSize);
  bool IsActive() const { return m_active != 0; }
  float GetSize() const { return m_size; }
  float GetMaxSize() const { return m_maxSize; }
  float GetYOffset() const { return m_yOffset; }
  float GetGrowRate() const { return m_growRate; }

  // Program start: the next construction sets the sprite up again.
  static void ResetStatics() { c_spriteSetUp = false; }

 private:
  float m_size = 0.0f;
  float m_yOffset = 0.0f;
  float m_maxSize = 0.0f;
  float m_growRate = 0.0f;
  uint8_t m_active = 0;

  static bool c_spriteSetUp;
};
