// The spinning bubble round a player's boat while the shield utility
// protects it (entity type 1153, "Shield"). It follows the boat of its side
// (MSG_GET_PLAYER_POSITION, 10 above it), announces the protection with
// MSG_SHIELD_ON when activated and MSG_SHIELD_OFF when deactivated (the
// Player Task applies both), lasts 18000 ms, blinks with a 250 ms period
// while 5000 to 3000 ms are left, is deactivated (shrinking away) in the
// first update with less than 3000 ms left and dies in the first update
// whose time is below 0. It has no collision shape: the protection is the
// Player Task's.
//
// Change from the plain design: the position query is pre-filled with the
// boat's last place (the shield's minus 10), so a shield whose side nobody
// answers for stays put instead of climbing 10 units a frame.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class ShieldEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1153;
  static constexpr uint32_t kResource = 0x10400a1;  // "Graphs\shield.zuv"
  static constexpr int kRenderBin = 25;
  static constexpr float kScale = 0.1f;
  static constexpr int32_t kLifeMs = 18000;
  static constexpr int32_t kBlinkFromMs = 5000;
  static constexpr int32_t kOffAtMs = 3000;
  static constexpr int32_t kBlinkPeriodMs = 250;
  static constexpr float kAboveBoat = 10.0f;

  // Hidden, spinning, no shape.
  ShieldEntity();
  ~ShieldEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  void ActivateForSide(int side);
  // Once while inactive: 18000 ms, "ShieldScaleUp", shown, MSG_SHIELD_ON.
  void Activate();
  // Once while active: "ShieldScaleDown", MSG_SHIELD_OFF.
  void Deactivate();

  bool IsActive() const { return m_active; }
  int32_t GetTimeLeftMs() const { return m_timeLeftMs; }
  int GetSide() const { return m_side; }

 private:
  void PlayClip(const char* clip, int32_t* handle, float blend);

  int32_t m_spinAnimation = -1;
  bool m_active = false;
  int32_t m_timeLeftMs = 0;
  int32_t m_side = 0;
};
