// An entity for collision tests: a shape and masks the test gives it, and a
// record of every OnCollision it receives (the other entity's type and
// handle, the point and the normal as they arrived). A handler set by the
// test runs after each record and may change the normal it was given (the
// manager passes its record's own normal to the first entity of a pair).
//
//   ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
//   auto* a = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
//   a->Circle(-160, 0, 10, 1, 1);
#pragma once

#include <functional>
#include <vector>

#include "entities/BaseEntity.h"

class ProbeEntity : public BaseEntity {
 public:
  // The factory table's test entity type.
  static constexpr int kTypeId = 1100;

  struct Contact {
    BaseEntity* other;  // compare only: it may be gone since
    int otherType;
    int32_t otherHandle;
    ZVector3 point;
    ZVector3 normal;
  };

  static BaseEntity* Make(int) { return new ProbeEntity(); }

  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override {
    contacts.push_back(Contact{other, other->GetTypeId(), other->GetHandle(),
                               point ? *point : ZVector3(0, 0, 0),
                               normal ? *normal : ZVector3(0, 0, 0)});
    if (onCollision) onCollision(other, const_cast<ZVector3*>(normal));
  }

  // A circle at (x, y) with the masks.
  ProbeEntity* Circle(float x, float y, float radius, uint16_t category, uint16_t collidesWith) {
    m_position.Set(x, y, 0.0f);
    m_shape.SetCircle(radius);
    m_shape.SetMasks(category, collidesWith);
    return this;
  }
  // A box from (left, top) to (right, bottom) around (x, y).
  ProbeEntity* Box(float x, float y, float left, float top, float right, float bottom,
                   uint16_t category, uint16_t collidesWith) {
    m_position.Set(x, y, 0.0f);
    m_shape.SetBox(ZVector3(left, top, 0.0f), ZVector3(right, bottom, 0.0f));
    m_shape.SetMasks(category, collidesWith);
    return this;
  }
  // A ray from (x, y) along the direction.
  ProbeEntity* Ray(float x, float y, const ZVector3& direction, uint16_t category,
                   uint16_t collidesWith) {
    m_position.Set(x, y, 0.0f);
    m_shape.SetRay(direction);
    m_shape.SetMasks(category, collidesWith);
    return this;
  }

  // The contacts with entities of the type.
  std::vector<Contact> With(int type) const {
    std::vector<Contact> found;
    for (const Contact& contact : contacts) {
      if (contact.otherType == type) found.push_back(contact);
    }
    return found;
  }

  // The colour type the missiles read for a probe that stands in for a land
  // block, through BlockColour as their block colour reader:
  //   ScopedBlockColourReader reader(&ProbeEntity::BlockColour);  // WeaponTestRig.h
  static int BlockColour(const BaseEntity* block) {
    auto* probe = dynamic_cast<const ProbeEntity*>(block);
    return probe ? probe->colourType : 0;
  }

  std::vector<Contact> contacts;
  std::function<void(BaseEntity* other, ZVector3* normal)> onCollision;
  int colourType = 0;
};
