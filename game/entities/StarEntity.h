// A star (entity type 1117, "Star"): collected by a boat it lowers that
// half's water, counts for the mission and, while star collection is on,
// sounds, feeds the half's sea life and scores; shot, it bursts and credits
// the shooter (a star on the other half scores). Only the bazooka missile
// shatters it on contact.
//
// Star collection is a process-wide switch: on at program start, turned off
// by the Game Mode Event Task on MSG_GME_DONT_COLLECT_STARS (ResetStatics
// turns it on again).
#pragma once

#include "entities/PickupEntity.h"

class StarEntity : public PickupEntity {
 public:
  static constexpr int kTypeId = 1117;
  static constexpr uint32_t kSprite = 0x204006e;
  static constexpr int kRenderBin = 13;
  static constexpr uint16_t kCategory = 2048;
  static constexpr uint16_t kCollidesWith = 1057;

  // Its sprite, a circle of radius 15, at (-100, 0, 0), still.
  StarEntity();
  ~StarEntity() override;
  bool AnnounceCreation() override;
  bool AnnounceRemoval() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  void Collect(BaseEntity* boat) override;
  void Shatter(BaseEntity* striker) override;

  static void SetCollectionEnabled(bool enabled);
  static bool IsCollectionEnabled();
  static void ResetStatics() { SetCollectionEnabled(true); }
};
