// The cheat beach ball (entity type 1107, "Beach Ball"): thrown in from
// off one edge at a random height above the far half's water, it flies
// under a light gravity, bounces on the waves (with a splash and
// "SplashCannonball" when it hits them faster than 0.3 units per ms), turns
// back off the divider's centre line at +-50 ("BounceRubber") when a
// divider exists, and dies beyond +-420. Each bounce switches the axis it
// tumbles about. Its velocity is in units per ms; it has no collision
// shape.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class BeachBallEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1107;
  static constexpr uint32_t kSprite = 0x2020005;
  static constexpr int kRenderBin = 45;
  static constexpr float kScale = 0.3f;
  static constexpr float kStartX = 370.0f;
  static constexpr float kLeaveX = 420.0f;
  static constexpr float kDividerReach = 50.0f;
  static constexpr float kSplashSpeed = 0.3f;

  BeachBallEntity();
  ~BeachBallEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  void Launch(bool fromLeft);
  // Switches the tumbling axis with a new random rate.
  void NewSpin();

  bool IsDividerPresent() const { return m_dividerPresent != 0; }
  bool IsFromLeft() const { return m_fromLeft != 0; }
  const ZVector3& GetSpin() const { return m_spin; }

 private:
  uint8_t m_dividerPresent = 0;
  uint8_t m_fromLeft = 0;
  ZVector3 m_spin{0.0f, 0.0f, 0.0f};  // radians per ms
};
