// The game's one weak reference to an entity: it keeps the entity's handle
// (BaseEntity::GetHandle, a handle of the kernel's handle table) and gives
// the entity while it lives and null once it has been deleted, also when a
// new entity has since taken its memory (the table's generations keep an
// old handle from matching). Code that keeps an entity it does not own
// across frames (a widget's caption, a computer player's target) holds an
// EntityRef; code that owns an entity (its creator, which kills it) may
// hold the pointer.
//
//   EntityRef target(boat);
//   ...
//   if (BoatEntity* boat = target.Get<BoatEntity>()) boat->...;
//
// A 32-bit place that must name an entity (a message param) holds
// GetHandle() and the receiver looks it up with EntityRef::FromHandle or
// BaseEntity::FromHandle.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class EntityRef {
 public:
  EntityRef() = default;
  // A reference to the entity (none for null).
  EntityRef(const BaseEntity* entity) : m_handle(entity ? entity->GetHandle() : 0) {}  // NOLINT
  static EntityRef FromHandle(int32_t handle) {
    EntityRef ref;
    ref.m_handle = handle;
    return ref;
  }

  // The entity, or null once it is deleted (or for none).
  BaseEntity* Get() const { return BaseEntity::FromHandle(m_handle); }
  // The entity as its class; the caller knows the class (the type id it
  // created or checked). Null once it is deleted.
  template <class T>
  T* Get() const {
    return static_cast<T*>(Get());
  }
  // True while the entity lives.
  explicit operator bool() const { return Get() != nullptr; }
  // The handle kept (0 for none), for a 32-bit place.
  int32_t GetHandle() const { return m_handle; }
  void Reset() { m_handle = 0; }

  bool operator==(const EntityRef& other) const { return m_handle == other.m_handle; }

 private:
  int32_t m_handle = 0;
};
