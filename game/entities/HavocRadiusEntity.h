// The invisible damage circle of an explosion (entity type 1659, "Havoc
// Radius"): a circle of category 0x80 that meets fish (collides-with 4),
// alive for two world updates. It does nothing itself: what touches it in
// the collision passes of those frames reads its damage and side and hurts
// itself (boats lose health, fish react); missiles ignore it.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class HavocRadiusEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1659;

  HavocRadiusEntity() = default;
  ~HavocRadiusEntity() override;
  // Counts its updates and dies on the second.
  void Update(int ms) override;
  const char* GetName() override;

  void Start(float x, float y, float z, float radius, int damage, int side);
  int GetDamage() const { return m_damage; }
  int GetSide() const { return m_side; }
  uint32_t GetUpdateCount() const { return m_updateCount; }

 private:
  uint32_t m_updateCount = 0;
  int32_t m_damage = 0;
  int32_t m_side = 0;
};
