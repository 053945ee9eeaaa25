// An invisible circle that takes part in the collision pass on behalf of
// something else (entity types 1155 and 1157, "Radius Collision Checker").
// With an owner, every contact it gets goes on to the owner's OnCollision,
// so the owner collides with a second, larger circle (the bazooka, grenade
// and dynamite missiles use one; each character has one, type 1157, which
// the missiles treat as a hit on the character). Without an owner it keeps
// the entities it touched and the contact points until its next update, for
// whoever reads them meanwhile (the computer player's probes, type 1155).
//
// Its creator configures it (radius, masks, owner, ignored types), moves it
// with SetPosition and kills it in its own destructor.
//
// Change from the plain design: the owner is kept by its entity handle
// (EntityRef), so a checker whose owner was deleted first passes nothing on
// instead of calling into freed memory.
#pragma once

#include <cstdint>
#include <vector>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class RadiusCollisionChecker : public BaseEntity {
 public:
  static constexpr int kProbeTypeId = 1155;
  static constexpr int kCharacterTypeId = 1157;
  static constexpr uint32_t kDebugSprite = 0x2010004;  // "Images\AIDot.tga"
  static constexpr uint16_t kDefaultCollidesWith = 0x7FFF;

  // At (0, 0, 0), radius 0, enabled.
  RadiusCollisionChecker();
  ~RadiusCollisionChecker() override;

  // Empties the touch lists (and moves the debug dot) while enabled.
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  // The debug dot: deleted, and made again (scaled by the radius) when
  // shown.
  void SetVisible(bool visible) override;

  // Stores the radius; the debug dot takes radius / 8 as its scale; while
  // enabled the shape becomes a circle of that radius with category 0 and
  // collides-with 0x7fff (creators that want other masks set them after).
  void SetRadius(float radius);
  // True applies the radius again; false clears the shape (no contacts).
  void SetEnabled(bool enabled);
  // Contacts with entities of the type are ignored (each type kept once).
  void AddIgnoredType(int typeId);
  // The entity contacts are passed to (null: the checker records them).
  void SetOwner(BaseEntity* owner) { m_owner = EntityRef(owner); }
  BaseEntity* GetOwner() const { return m_owner.Get(); }

  float GetRadius() const { return m_radius; }
  bool IsEnabled() const { return m_enabled; }
  const std::vector<BaseEntity*>& GetTouched() const { return m_touched; }
  const std::vector<ZVector3>& GetContactPoints() const { return m_contactPoints; }
  const std::vector<int32_t>& GetIgnoredTypes() const { return m_ignoredTypes; }

 private:
  float m_radius = 0.0f;
  std::vector<BaseEntity*> m_touched;
  std::vector<ZVector3> m_contactPoints;
  std::vector<int32_t> m_ignoredTypes;
  bool m_enabled = true;
  EntityRef m_owner;
};
