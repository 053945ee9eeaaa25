/*
 * Gives a ray-shaped missile its ray and its contact list. SetDirection stores the normalised aim
 * as the shape's ray, OnHitBlock appends each contact, and Along measures contacts along that ray
 * for the subclass's update.
 */
#include "weapons/RayMissile.h"

#include "entities/GameMath.h"

RayMissile::RayMissile() {
  m_colourOverride = 0;
  m_explosionScale = 0.0f;
}

RayMissile::~RayMissile() = default;

void RayMissile::SetColour(int colour) { m_colour = colour; }

void RayMissile::SetDirection(const ZVector3& direction) {
  m_shape.SetRay(NormalisedAim(direction));
}

// This is a signed distance: the dot product of the offset from the position with the unit
// direction. A point at the position gives 0, and one behind gives a negative value.
float RayMissile::Along(const ZVector3& point) const {
  const ZVector3 d = point - m_position;
  const ZVector3& u = GetDirection();
  return d.x * u.x + d.y * u.y + d.z * u.z;
}

void RayMissile::OnHitBlock(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  // A contact without a point is recorded at the missile's own position, which Along rates 0. One
  // without a normal gets a zero normal.
  m_contacts.push_back(Contact{point ? *point : m_position,
                               normal ? *normal : ZVector3(0.0f, 0.0f, 0.0f), EntityRef(other)});
}

void RayMissile::OnHitPickup(BaseEntity*, const ZVector3*, const ZVector3*) {}

void RayMissile::OnImpact(BaseEntity*, const ZVector3*, const ZVector3*) {}

void RayMissile::OnHitSpare(BaseEntity*, const ZVector3*, const ZVector3*) {}
