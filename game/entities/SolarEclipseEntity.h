// The solar eclipse (entity type 1140, "Solar Eclipse"), a weather of the
// Weather Task: the full-screen overlay darkens to black-blue (0, 0, 10)
// along alpha = (1 - (t / 3000 - 1)^2) x 255 for 3000 ms, stays fully dark
// for 12000 ms while only the players' eyes show (an EyesEntity for every
// side whose game value 8000001 + side names a player), then brightens
// along alpha = (1 - (t / 1000)^2) x 255 for 1000 ms and ends. It asks for
// the eclipse music (MSG_MUSIC_ECLIPSE) when made; its destructor posts
// MSG_WEATHER_ENDED.
//
// End (the Weather Task calls it when the side's boat sinks) skips to the
// brightening at once and removes the eyes; while brightening it does
// nothing.
//
// Changes from the plain design:
// - Ended while darkening, it brightens from the point of equal darkness
//   (brightening time (3000 - darkening time) / 3000 x 1000 ms) instead of
//   from full darkness, so the screen never jumps darker.
// - Its destructor stops eyes that still show (an eclipse removed early,
//   by a kill or a purge, left the players hidden behind their eyes).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class SolarEclipseEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1140;
  enum Phase : int32_t { kDarkening = 0, kDark = 1, kBrightening = 2 };
  static constexpr uint32_t kDarkeningMs = 3000;
  static constexpr uint32_t kDarkMs = 12001;
  static constexpr uint32_t kBrighteningMs = 1000;
  static constexpr int kEyesType = 1142;

  // The overlay, darkening from nothing; MSG_MUSIC_ECLIPSE.
  SolarEclipseEntity();
  // Stops the eyes still shown, MSG_WEATHER_ENDED.
  ~SolarEclipseEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  void End();

  int GetPhase() const { return m_phase; }
  uint32_t GetElapsed() const { return m_elapsed; }
  // The eyes shown for the side (null for none).
  BaseEntity* GetEyes(int side) const { return m_eyes[side & 3].Get(); }

 private:
  void AddEyes();
  void RemoveEyes();

  uint32_t m_elapsed = 0;
  int32_t m_phase = kDarkening;
  EntityRef m_eyes[4];
};
