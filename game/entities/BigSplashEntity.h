// A one-shot splash (entity type 1129, "Big Splash"): Splash ripples the
// water at a point (MSG_WATER_RIPPLE to the Water Task) and throws up a
// spray of water droplets, then the splash ends in the same frame; its
// droplets live on. Explode, missiles, land blocks, block contents,
// floating objects, fish and the beach ball make splashes.
//
// Change from the plain design: one splash throws at most kMaxDroplets
// (256) droplets; the plain design takes |size| as the count without a
// bound, and a huge size would fill the entities' arena.
#pragma once

#include "entities/BaseEntity.h"

class BigSplashEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1129;
  // More droplets than this are never thrown by one splash.
  static constexpr int kMaxDroplets = 256;

  BigSplashEntity() = default;
  ~BigSplashEntity() override;
  const char* GetName() override;

  // The whole life of the splash: a ripple of strength size x 0.18 at
  // (x, 0, 0), then the integer part of |size| droplets started at points
  // spread over x - n ... x + n, each with the size (below 10 they start as
  // rings), then the splash kills itself.
  void Splash(float x, float size);
};
