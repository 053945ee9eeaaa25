// A parachute carrying a target down during a side's bonus mode (entity
// type 1660, "Parachute"). Launch hangs the target sprite under the
// parachute model's "cargo" node and a marker under its "locator1" node and
// lets the model sink from y 290 at a fall speed near the one asked for. The
// entity's own position, where its collision circle (radius 25) sits, is
// the cargo's world position, read back from the graphics every update.
//
// A missile that hits it hands itself over (OnMissileHit, through the
// missile base's parachute catcher): a bazooka, laser or shotgun missile of
// either side bursts it with a star burst (kind 5), and one of the
// parachute's own half first drops a crate with a random weapon; other
// missiles, and the sea, burst it with a plain mine bang (kind 3).
//
// Change from the plain design: a parachute bursts once; hits after the
// first in the same frame (a second missile, the sea) do nothing, so one
// parachute never drops two crates.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class BaseMissile;

class ParachuteEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1660;
  static constexpr uint32_t kModel = 0x1040039;
  static constexpr uint32_t kCargoSprite = 0x204006b;
  static constexpr uint32_t kMarkerSprite = 0x204003a;
  static constexpr float kRadius = 25.0f;
  static constexpr uint16_t kCategory = 2048;
  static constexpr uint16_t kCollidesWith = 1137;
  static constexpr float kStartY = 290.0f;
  static constexpr int kBurstPlain = 3;
  static constexpr int kBurstStar = 5;
  static constexpr int kCrateTableSize = 35;

  ParachuteEntity();
  // Detaches and deletes the cargo and the marker, then deletes the model.
  ~ParachuteEntity() override;
  void Update(int ms) override;
  // The sea bursts it.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  void Launch(int side, float speed);
  void OnMissileHit(BaseMissile* missile);
  void Burst();
  void DropCrate();
  // The cargo's world position (the entity's position when the graphics
  // cannot tell).
  ZVector3 GetCargoPosition() const;

  int GetSide() const { return m_side; }
  float GetFallSpeed() const { return m_fallSpeed; }
  uint32_t GetElapsed() const { return m_elapsed; }
  int GetBurstKind() const { return m_burstKind; }
  const ZVector3& GetDescentPoint() const { return m_descentPoint; }
  int32_t GetCargo() const { return m_cargoInstance; }
  int32_t GetModel() const { return m_parachuteInstance; }
  int32_t GetMarker() const { return m_markerInstance; }

  // The crate contents of a draw 0-34.
  static int CrateContentsForDraw(int draw);

 private:
  ZVector3 m_descentPoint{0.0f, 0.0f, 0.0f};
  int32_t m_cargoInstance = -1;
  int32_t m_parachuteInstance = -1;
  int32_t m_animationHandle = -1;
  int32_t m_markerInstance = -1;
  int32_t m_side = 0;
  float m_fallSpeed = 0.0f;
  uint32_t m_elapsed = 0;
  int32_t m_burstKind = kBurstPlain;
};
