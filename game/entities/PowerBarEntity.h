// The charge bar of a charging weapon (entity type 1321, "Power Bar"): ten
// segments laid out from the muzzle along the aim, one more lit for each
// tenth of the charge, with a looping charge sound and a tick that rises by
// 500 Hz per lit segment. It never collides.
//
// The weapon that made it owns it: it writes the charge, the direction and
// the base point and shows the bar when charging starts (BaseWeapon::
// StartCharging), raises the charge while charging (at the bar's charge
// rate, game value 5001101, per second, up to the maximum 100) and kills
// the bar when it fires. The bar also holds the launch-speed divisor that
// the weapons read (game value 5001100): a charge c launches at
// c / divisor.
//
// Changes from the plain design:
// - A divisor that is not above 0 in the store counts as absent (1.0): a
//   data file's 0 would launch missiles at an infinite speed.
// - A direction without length is taken as straight up (0, 1, 0) where the
//   bar normalises it, so no NaN reaches the segments.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class PowerBarEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1321;
  static constexpr uint32_t kSegmentSprite = 0x2040090;
  static constexpr int kRenderBin = 18;
  static constexpr int kSegments = 10;
  static constexpr float kMaximum = 100.0f;
  static constexpr int kChargeRateValue = 5001101;
  static constexpr int kDivisorValue = 5001100;

  // No collision; the base sprite (never seen: colour 0, 0, 0, 0) and ten
  // segment sprites on frames 0-9, all hidden until the first update;
  // charge 1, maximum 100, the charge rate and divisor from the store.
  PowerBarEntity();
  // Deletes the segments and stops the charge sound.
  ~PowerBarEntity() override;
  // Shows or hides the sprites with the visible flag; while visible, lays
  // out the segments of the charge and sounds the ticks.
  void Update(int ms) override;
  const char* GetName() override;

  float GetCharge() const { return m_charge; }
  void SetCharge(float charge) { m_charge = charge; }
  float GetMaximum() const { return m_maximum; }
  // Charge added per second while charging.
  float GetChargeRate() const { return m_chargeRate; }
  float GetDivisor() const { return m_divisor; }
  const ZVector3& GetDirection() const { return m_direction; }
  void SetDirection(const ZVector3& direction) { m_direction = direction; }
  const ZVector3& GetBasePoint() const { return m_basePoint; }
  void SetBasePoint(const ZVector3& point) { m_basePoint = point; }
  bool IsBarVisible() const { return m_visible; }
  void SetBarVisible(bool visible) { m_visible = visible; }
  uint32_t GetTicksSounded() const { return m_ticksSounded; }
  int32_t GetSegment(int index) const { return m_segments[index]; }
  int GetChargeSound() const { return m_chargeSound; }

 private:
  float m_charge = 1.0f;
  float m_maximum = kMaximum;
  float m_chargeRate = 0.0f;
  ZVector3 m_direction{0.0f, 0.0f, 0.0f};
  ZVector3 m_basePoint{0.0f, 0.0f, 0.0f};
  bool m_visible = false;
  int32_t m_segments[kSegments];
  uint32_t m_ticksSounded = 0;
  int32_t m_chargeSound = 0;
  int32_t m_tickSound = 0;
  bool m_chargeSoundStarted = false;
  float m_divisor = 1.0f;
};
