// What the Land Task reads, writes and asks of the objects it hangs in the
// wall (the star 1117, the crate 1602 and the target 1154): the pickup flags
// (attached to the land, released to fall, no neighbour), the hand-over value
// (the hold countdown a released object waits before it falls), the anchor
// position it hangs at, Shatter, and a crate's contents. The pickup classes
// implement these beside BaseEntity, and so do the tests' stand-ins; the Land
// Task reaches them through LandPickupOf and LandCrateOf, which answer null
// for an entity of any other class.
//
// Rules every implementation keeps: Shatter starts the object's explosion,
// credits the striker's owner when there is a striker (nobody for null) and
// marks the object dead; an object sends MSG_PICKUP_REMOVED (15502) with
// itself as data when it is destroyed, so no grid keeps a deleted one.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"

class ILandPickup {
 public:
  // Pickup flags the land uses.
  static constexpr uint8_t kNoNeighbour = 0x04;
  static constexpr uint8_t kReleased = 0x10;  // falls once its hold countdown has run out
  static constexpr uint8_t kAttached = 0x20;  // hangs in the land's grid

  virtual ~ILandPickup() = default;

  virtual void Shatter(BaseEntity* striker) = 0;
  virtual uint8_t GetPickupFlags() const = 0;
  virtual void SetPickupFlags(uint8_t flags) = 0;
  virtual int16_t GetHoldCountdown() const = 0;
  virtual void SetHoldCountdown(int16_t ms) = 0;
  virtual const ZVector3& GetAnchorPosition() const = 0;
  virtual void SetAnchorPosition(const ZVector3& position) = 0;
};

class ILandCrate {
 public:
  virtual ~ILandCrate() = default;
  // The contents code of the crate table (0 for none).
  virtual void SetContents(int code) = 0;
};

// The views of an entity, or null (none, or another class).
inline ILandPickup* LandPickupOf(BaseEntity* entity) { return dynamic_cast<ILandPickup*>(entity); }
inline ILandCrate* LandCrateOf(BaseEntity* entity) { return dynamic_cast<ILandCrate*>(entity); }
