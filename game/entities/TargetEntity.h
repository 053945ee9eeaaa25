// A target (entity type 1154, "Target Entity"): the thing to shoot down,
// in the wall or under a parachute. A bazooka missile or the water shatters
// it; shot, it counts for the shooter's half (on its own half or the
// other's) with the "target destroyed" music cue; fallen into the water it
// counts for the half it lies on, silently. It scores nothing itself.
#pragma once

#include "entities/PickupEntity.h"

class TargetEntity : public PickupEntity {
 public:
  static constexpr int kTypeId = 1154;
  static constexpr uint32_t kSprite = 0x204006b;
  static constexpr int kRenderBin = 14;
  static constexpr uint16_t kCategory = 0;
  static constexpr uint16_t kCollidesWith = 3657;

  // Its sprite, a circle of radius 15, still.
  TargetEntity();
  ~TargetEntity() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  void Shatter(BaseEntity* striker) override;
};
