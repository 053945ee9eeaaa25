// A sprite that scrolls across a wrapping window (entity type 1664,
// "Scrolling Background Entity"): its offset moves at its speed (units per
// second, 500 across by default) and wraps round within +/- the wrap size
// (200), and the entity and its sprite stand at the offset, the sprite at
// scale (5, 5, 1). It makes no sprite of its own: an owner gives it one
// (BaseEntity::CreateInstance); until then it shows nothing. No code of the
// game requests the type. It never collides.
//
// Change from the plain design: without a sprite it draws nothing, rather
// than asking the graphical manager to move the missing instance (a
// "Resource not found" line every frame).
#pragma once

#include "entities/BaseEntity.h"

class ScrollingBackgroundEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1664;

  ScrollingBackgroundEntity();
  void Update(int ms) override;
  const char* GetName() override;

  void SetSpeed(float x, float y) {
    m_speedX = x;
    m_speedY = y;
  }
  void SetOffset(float x, float y) {
    m_offsetX = x;
    m_offsetY = y;
  }
  void SetWrap(float x, float y) {
    m_wrapX = x;
    m_wrapY = y;
  }
  float GetOffsetX() const { return m_offsetX; }
  float GetOffsetY() const { return m_offsetY; }

 private:
  float m_speedX = 500.0f;
  float m_speedY = 0.0f;
  float m_offsetX = 0.0f;
  float m_offsetY = 0.0f;
  float m_wrapX = 200.0f;
  float m_wrapY = 200.0f;
};
