// How bouncy land blocks collide: the application's bounce mode (GameApp's
// m_BounceMode, set by /BOUNCEBOX and /BOUNCECIRCLE): 0, the default, a
// 32 x 32 box; 1 a circle of radius 16. Game code reads it through
// GetBounceMode, which answers the application's setting while g_GameApp is
// set and 0 otherwise (tools, the test world).
//
// A test checks the other form with a ScopedBounceMode, which makes
// GetBounceMode answer its mode until it goes out of scope:
//   ScopedBounceMode circles(kBounceModeCircle);
#pragma once

#include <cstdint>

constexpr uint8_t kBounceModeBox = 0;
constexpr uint8_t kBounceModeCircle = 1;

uint8_t GetBounceMode();

class ScopedBounceMode {
 public:
  explicit ScopedBounceMode(uint8_t mode);
  ~ScopedBounceMode();
  ScopedBounceMode(const ScopedBounceMode&) = delete;
  ScopedBounceMode& operator=(const ScopedBounceMode&) = delete;

 private:
  bool m_hadOverride;
  uint8_t m_previous;
};
