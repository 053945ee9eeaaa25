// What the laser's beam and the shotgun's shot share: a BaseMissile by
// class that never flies. Its shape is a ray from its position along a
// direction (SetDirection); the contacts that its subclass keeps from the
// collision pass (OnHitBlock) are gathered with their points, normals and
// entities, and worked out by the subclass's update. It has no model of
// its colour, no explosion scale and no colour override, and the base's
// bounces do not apply to it (the pickup, impact and spare hits do
// nothing).
//
// Changes from the plain design: the gathered entities are kept by their
// entity handles, so one that is gone by the time the contacts are worked
// out is skipped; a direction without length is taken as straight up.
#pragma once

#include <vector>

#include "entities/EntityRef.h"
#include "weapons/BaseMissile.h"

class RayMissile : public BaseMissile {
 public:
  // Nothing gathered, no colour override, no explosion scale.
  RayMissile();
  ~RayMissile() override;

  // Keeps the contact.
  void OnHitBlock(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  void OnHitPickup(BaseEntity* pickup, const ZVector3* point, const ZVector3* normal) override;
  void OnImpact(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  void OnHitSpare(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  // Stores the colour.
  void SetColour(int colour) override;

  // The ray along the direction (x and y, normalised).
  void SetDirection(const ZVector3& direction);
  // The ray's unit direction.
  const ZVector3& GetDirection() const { return m_shape.GetCorner(0); }
  size_t GetContactCount() const { return m_contacts.size(); }

 protected:
  struct Contact {
    ZVector3 point;
    ZVector3 normal;
    EntityRef entity;
  };
  // How far along the ray a point lies from the missile's position.
  float Along(const ZVector3& point) const;

  std::vector<Contact> m_contacts;
};
