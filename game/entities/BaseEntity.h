// The base of every object of the play field, the HUD, the effects and the
// front end's widgets, as the game root, the Timer Task and the debug
// overlay see it: a type word whose low 14 bits are the entity type id, a
// frozen byte (non-zero: the world update skips Update), a flags byte (bit 0
// alive, bit 1 started), and the virtual operations through which the root
// drives entities. Entities are made only by the root's entity factory and
// deleted only by the root (reaping, purges); they end by clearing their
// alive flag.
//
// Every entity lives in the memory arena "BaseEntity" (its size from the
// configuration variable "BaseEntity.ArenaSize"), through the class's own
// allocation operators; running out is the arena's fatal error.
//
// Every entity also has a handle of the kernel's handle table for its whole
// life (kind kGameObjectEntity): the weak reference by which a 32-bit game
// value or message param names it. FromHandle answers null once the entity
// is deleted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZVector3.h"

class BaseEntity {
 public:
  static constexpr uint32_t kTypeIdMask = 0x3FFF;
  // Flag bits.
  static constexpr uint8_t kFlagAlive = 1;
  static constexpr uint8_t kFlagStarted = 2;

  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void* operator new[](size_t size);
  static void operator delete[](void* block);

  // Alive, not started, not frozen; position, rotation and velocity
  // (0, 0, 0).
  BaseEntity();
  virtual ~BaseEntity();
  BaseEntity(const BaseEntity&) = delete;
  BaseEntity& operator=(const BaseEntity&) = delete;

  // True makes the factory send MSG_ENTITY_CREATED for the new entity.
  virtual bool AnnounceCreation();
  // True makes the root send MSG_ENTITY_REMOVED before deleting it.
  virtual bool AnnounceRemoval();
  virtual void Update(int dt);
  // Called instead of Update while the game is paused, frozen or not.
  virtual void PausedUpdate(int dt);
  // The two forms of each setter are separate operations: overriding one
  // does not change the other.
  virtual void SetPosition(float x, float y, float z);
  virtual void SetPosition(const ZVector3& position);
  virtual void SetVelocity(float x, float y, float z);
  virtual void SetVelocity(const ZVector3& velocity);
  virtual void SetRotation(float x, float y, float z);
  virtual void SetRotation(const ZVector3& rotation);
  // "Undefined" unless the class has a display name.
  virtual const char* GetName();
  // Sets or clears the alive flag; returns the flags byte as it was.
  virtual uint8_t SetAlive(bool alive);
  // The callback of a timer this entity owns.
  virtual void OnTimer(int messageId);

  // Arms a timer (MSG_ADD_TIMER through the game root) owned by this entity,
  // or without owner when unowned is set (its expiry then sends messageId
  // with param to the whole tree). Returns the handle, or -1 when no timer
  // could be armed (a full timer table, no Timer Task or no root).
  int AddTimer(int periodMs, int messageId, bool repeat, bool unowned, int param);
  // True when the Timer Task removed a live timer.
  bool RemoveTimer(int handle);

  // The type id as a signed 14-bit number.
  int GetTypeId() const { return static_cast<int32_t>(m_typeWord << 18) >> 18; }
  // Writes the low 14 bits of the type word, keeping the others.
  void SetTypeId(int typeId) {
    m_typeWord = (m_typeWord & ~kTypeIdMask) | (static_cast<uint32_t>(typeId) & kTypeIdMask);
  }
  uint32_t GetTypeWord() const { return m_typeWord; }
  uint8_t GetFlags() const { return m_flags; }
  bool IsAlive() const { return (m_flags & kFlagAlive) != 0; }
  bool IsFrozen() const { return m_frozen != 0; }
  void SetFrozen(bool frozen) { m_frozen = frozen ? 1 : 0; }
  const ZVector3& GetPosition() const { return m_position; }
  const ZVector3& GetRotation() const { return m_rotation; }
  const ZVector3& GetVelocity() const { return m_velocity; }

  // This entity's handle, and the live entity of a handle (null for 0 or a
  // deleted entity).
  int32_t GetHandle() const { return m_handle; }
  static BaseEntity* FromHandle(int32_t handle);

 protected:
  uint8_t m_frozen = 0;
  uint8_t m_flags = kFlagAlive;
  uint32_t m_typeWord = 0;
  ZVector3 m_rotation{0.0f, 0.0f, 0.0f};
  ZVector3 m_velocity{0.0f, 0.0f, 0.0f};
  ZVector3 m_position{0.0f, 0.0f, 0.0f};

 private:
  int32_t m_handle = 0;
};
