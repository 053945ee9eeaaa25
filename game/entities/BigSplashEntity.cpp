/*
 * Makes one splash at a point: Splash sends a ripple message with the position and a strength
 * scaled from size, spawns droplets around x, and marks the entity dead. All of this happens in
 * that one call.
 */
#include "entities/BigSplashEntity.h"

#include <algorithm>
#include <cmath>

#include "entities/GameMath.h"
#include "entities/WaterDropletEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeSplash(int) { return new BigSplashEntity(); }
const EntityRegistration c_registration({BigSplashEntity::kTypeId}, &MakeSplash);
}  // namespace

BigSplashEntity::~BigSplashEntity() = default;

const char* BigSplashEntity::GetName() { return "Big Splash"; }

void BigSplashEntity::Splash(float x, float size) {
  // Position, velocity, strength.
  float ripple[7] = {x, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, size * 0.18f};
  // Seven floats: x, five zeros, then the strength; size -20 gives -3.6.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_WATER_RIPPLE, 0, ripple);
  // Examples: size -20 gives 20 droplets, -1 gives 1, and 0.5 gives none.
  const int n = std::min(TruncToInt(std::fabs(size)), kMaxDroplets);
  for (int i = 0; i < n; ++i) {
    auto* droplet = dynamic_cast<WaterDropletEntity*>(CreateEntity(WaterDropletEntity::kTypeId));
    // Bigger splashes scatter their droplets wider: 20 droplets land between x - 20 and x + 20.
    const float spread = RandomBetween(static_cast<float>(-n), static_cast<float>(n));
    if (droplet) droplet->Start(x + spread, size);
  }
  // Marked dead before being started; the splash's work is finished here.
  SetAlive(false);
  m_shape.SetNone();
  SetStarted(true);
}
