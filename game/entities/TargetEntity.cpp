/*
 * Handles targets as pickups that end by shattering: the water or a bazooka missile shatters them,
 * and any other contact goes to the base pickup class. Credit goes into the shared target counter
 * table by the half the target sits on, with x above 0 being half 1.
 */
#include "entities/TargetEntity.h"

#include "tasks/EntityRegistry.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
constexpr int kWaterType = 1006;
constexpr int kBazookaMissileType = 1316;
constexpr int kNoSide = 255;

BaseEntity* MakeTarget(int) { return new TargetEntity(); }
const EntityRegistration c_registration({TargetEntity::kTypeId}, &MakeTarget);
}  // namespace

TargetEntity::TargetEntity() {
  CreateInstance(kSprite, kRenderBin);
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(kCategory, kCollidesWith);
}

TargetEntity::~TargetEntity() = default;

const char* TargetEntity::GetName() { return "Target Entity"; }

void TargetEntity::Update(int ms) {
  Pulse();
  PickupEntity::Update(ms);
}

void TargetEntity::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  if (!other || !IsAlive()) return;
  const int type = other->GetTypeId();
  if (type == kWaterType) {
    // A target that reaches the water is counted for its own half under a third counter, with no
    // striker and no music.
    Shatter(nullptr);
    const uint8_t half = m_position.x > 0.0f ? 1 : 0;
    AddToCounter(half, static_cast<int8_t>(g_TargetCounters[2]), 1);
  } else if (type == kBazookaMissileType) {
    Shatter(other);
  } else {
    PickupEntity::OnCollision(other, point, normal);
  }
}

void TargetEntity::Shatter(BaseEntity* striker) {
  StartExplosion();
  if (striker) {
    if (g_GameRoot) g_GameRoot->PostMessage(MSG_MUSIC_TARGET_DESTROYED, 0, nullptr);
    // A striker with no side comes back as 255 and counts for no one. Otherwise a hit on the
    // striker's own half and one across the middle use different counters.
    const int side = StrikerSide(striker, kNoSide);
    if (side != kNoSide) {
      const int half = side & 1;
      const int targetHalf = m_position.x > 0.0f ? 1 : 0;
      const uint8_t counter = half == targetHalf ? g_TargetCounters[0] : g_TargetCounters[1];
      AddToCounter(static_cast<uint8_t>(half), static_cast<int8_t>(counter), 1);
    }
  }
  SetAlive(false);
}
