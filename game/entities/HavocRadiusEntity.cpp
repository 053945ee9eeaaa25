/*
 * Registers the damage circle with the entity factory under its type id; Start fills in its masks,
 * position, damage, side and radius and resets the update count, and Update ends it.
 */
#include "entities/HavocRadiusEntity.h"

#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeHavocRadius(int) { return new HavocRadiusEntity(); }
const EntityRegistration c_registration({HavocRadiusEntity::kTypeId}, &MakeHavocRadius);
}  // namespace

HavocRadiusEntity::~HavocRadiusEntity() = default;

const char* HavocRadiusEntity::GetName() { return "Havoc Radius"; }

void HavocRadiusEntity::Start(float x, float y, float z, float radius, int damage, int side) {
  m_shape.SetMasks(kCategoryDamageZone, kCategoryFish);
  m_position.Set(x, y, z);
  m_damage = damage;
  m_side = side;
  m_shape.SetCircle(radius);
  m_updateCount = 0;
  SetStarted(true);
}

void HavocRadiusEntity::Update(int) {
  // The first update leaves the count at 1; the second makes it 2 and kills the circle.
  if (++m_updateCount > 1) SetAlive(false);
}
