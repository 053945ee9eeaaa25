// The base of every object of the play field, the HUD, the effects and the
// front end's widgets: boats, characters, weapons, missiles, blocks, water,
// fish, clouds, score displays, splashes, bubbles. It holds what every such
// object has (position, previous position, rotation, velocity, scale, one
// graphical instance, one collision shape, a type word whose low 14 bits are
// the entity type id, a frozen byte, a flags byte: bit 0 alive, bit 1
// started), the 24 virtual operations through which the game drives
// entities, and the operations many entity classes share: timers, creating
// entities, bouncing off a contact, water heights, exploding, game-mode
// counters and sprite set-up.
//
// Life: only the root's entity factory makes entities (MSG_CREATE_ENTITY,
// whose creator calls the class's own start operation right after); the
// root updates them once a frame (Update, or PausedUpdate while paused)
// unless frozen; an entity ends by clearing its alive flag (SetAlive(false))
// and the root deletes it at the end of that frame's world update, never
// another entity. Entities receive no messages: tasks call them, the
// collision manager calls OnCollision and the Timer Task OnTimer. They talk
// back by sending or posting through g_GameRoot.
//
// Memory: every entity comes from the memory arena "BaseEntity" (its size
// from the configuration variable "BaseEntity.ArenaSize") through the
// class's own allocation operators; running out is the arena's fatal error.
// A start-up module "BaseEntity" on the engine core's unit writes the
// arena's short statistics (with its peak use) to the application log at
// engine clean-up.
//
// Handles: every entity has a handle of the kernel's handle table for its
// whole life (kind kGameObjectEntity). Where a 32-bit place must name an
// entity it holds that handle; code that keeps an entity it does not own
// across frames holds an EntityRef (entities/EntityRef.h). FromHandle
// answers null once the entity is deleted.
//
// Changes from the plain design:
// - The "BaseEntity" arena is 786,432 bytes (the game's configuration
//   export, ConfigExport.h), twice the plain design's 393,216: entities
//   hold pointers, which are twice as large on this 64-bit system.
// - The constructor gives velocity and scale (0, 0, 0) too (Bounce and
//   Explode read them; the plain design left them unset).
// - The water queries answer -240 (the floor of the play field, the y of
//   every water body) while no water is registered for the side, instead of
//   reading through an empty slot. At x = 0 GetWaterLevel asks the right
//   water and GetWaterHeightAt the left one, as designed.
// - An entity holds its land block view (null but for land blocks), so the
//   land's rules, read for every grid cell every frame, reach it without a
//   cast.
// - Entities created for Explode are checked to be of the expected class
//   before they are started (a replaced registration cannot start a
//   stranger).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZVector3.h"
#include "entities/CollisionShape.h"

class ILandBlock;

class BaseEntity {
 public:
  static constexpr uint32_t kTypeIdMask = 0x3FFF;
  // Flag bits.
  static constexpr uint8_t kFlagAlive = 1;
  static constexpr uint8_t kFlagStarted = 2;
  // The y of every water body, the floor of the play field: what the water
  // queries answer while no water is registered.
  static constexpr float kNoWaterLevel = -240.0f;

  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void* operator new[](size_t size);
  static void operator delete[](void* block);

  // Alive, not started, not frozen; position, previous position, rotation,
  // velocity and scale (0, 0, 0); no instance (-1); an unset collision shape
  // with both masks 0x8000.
  BaseEntity();
  // Deletes the entity's instance when it has one.
  virtual ~BaseEntity();
  BaseEntity(const BaseEntity&) = delete;
  BaseEntity& operator=(const BaseEntity&) = delete;

  // The 24 virtual operations (with the destructor), in this order.
  // True makes the factory send MSG_ENTITY_CREATED for the new entity.
  virtual bool AnnounceCreation();
  // True makes the root send MSG_ENTITY_REMOVED before deleting it.
  virtual bool AnnounceRemoval();
  virtual void Update(int dt);
  // Called instead of Update while the game is paused, frozen or not.
  virtual void PausedUpdate(int dt);
  // A contact found by the collision pass; the normal points from the
  // other entity towards this one.
  virtual void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal);
  // Vertical velocity -= ms x 0.001 x gravity.
  virtual void ApplyGravity(int ms, float gravity);
  // Sets the started flag.
  virtual void Start();
  // Pulls the entity towards the water surface (the last two arguments are
  // not read): below the surface the vertical velocity grows by
  // ms x 0.001 x depth x 5, above it gravity 50 applies; the result is at
  // most 3, and an entity more than 5 under that still sinks has its
  // vertical velocity cut to a fifth.
  virtual void ApplyBuoyancy(int ms, float unused1, float unused2);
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
  // Game-mode counters of the first side (who 0), the second (1) or both
  // (2, first side first), sent at once to the root; nothing for a negative
  // counter index. SetCounter's messages have no receiver in this game.
  virtual void AddToCounter(uint8_t who, int8_t counter, int amount);
  virtual void SetCounter(uint8_t who, int8_t counter, void* value);
  virtual void ResetCounter(uint8_t who, int8_t counter);
  // True for the bazooka, laser, shotgun, grenade and dynamite missiles
  // (1316-1320); it does not look at this entity.
  virtual bool IsMissileType(int typeId);
  // Shows or hides the entity's instance, when it has one.
  virtual void SetVisible(bool visible);
  // While alive: an explosion of kind 3 and a damage circle at the entity,
  // a big splash when it is less than 40 under the water surface (or above
  // it), then the entity dies.
  virtual void Explode(float radius, int side, int damage);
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

  // An entity of the type from the root's factory, or null.
  BaseEntity* CreateEntity(int typeId);
  // As CreateEntity; a new entity then gets its rotation, position and
  // velocity through the three-float setters, in that order.
  BaseEntity* CreateEntityAt(int typeId, const ZVector3& position, const ZVector3& rotation,
                             const ZVector3& velocity);

  // Bounces off a contact whose unit normal points away from the surface
  // towards this entity (the point is not read): when moving into the
  // surface, the entity goes back to its previous position and the normal
  // part of its velocity is reversed at 0.9 of its size (true); otherwise
  // nothing changes (false).
  bool Bounce(const ZVector3* point, const ZVector3* normal);

  // The undisturbed water surface of the entity's side (the left water for
  // x < 0, else the right): the water's y plus its level.
  float GetWaterLevel() const;
  // The water surface at (x, z): the left water's height there for x <= 0,
  // else the right water's.
  static float GetWaterHeightAt(float x, float z);
  float GetWaterHeight() const { return GetWaterHeightAt(m_position.x, m_position.z); }

  // Sets the resource's render bin, then creates an instance of it as the
  // entity's instance.
  void CreateInstance(uint32_t resourceId, int renderBin);
  // Turns the entity's instance.
  void SetInstanceRotation(ZVector3 angles);
  // Scale = (s, s, s); the instance is not touched.
  void SetScale(float s);

  // The type id as a signed 14-bit number.
  int GetTypeId() const { return static_cast<int32_t>(m_typeWord << 18) >> 18; }
  // Writes the low 14 bits of the type word, keeping the others.
  void SetTypeId(int typeId) {
    const uint32_t word = (m_typeWord & ~kTypeIdMask) | (static_cast<uint32_t>(typeId) & kTypeIdMask);
    if (m_listed && word != m_typeWord) ++s_listedRetypes;
    m_typeWord = word;
  }
  // How many times a listed entity's type id has changed (the root's
  // type-id index is rebuilt when this moves); the root marks what it lists.
  static uint32_t GetListedRetypes() { return s_listedRetypes; }
  void SetListed(bool listed) { m_listed = listed; }
  uint32_t GetTypeWord() const { return m_typeWord; }
  uint8_t GetFlags() const { return m_flags; }
  bool IsAlive() const { return (m_flags & kFlagAlive) != 0; }
  bool IsStarted() const { return (m_flags & kFlagStarted) != 0; }
  bool IsFrozen() const { return m_frozen != 0; }
  void SetFrozen(bool frozen) { m_frozen = frozen ? 1 : 0; }
  const ZVector3& GetPosition() const { return m_position; }
  const ZVector3& GetPreviousPosition() const { return m_previousPosition; }
  const ZVector3& GetRotation() const { return m_rotation; }
  const ZVector3& GetVelocity() const { return m_velocity; }
  const ZVector3& GetScale() const { return m_scale; }
  int32_t GetInstance() const { return m_instance; }
  CollisionShape& GetCollisionShape() { return m_shape; }
  const CollisionShape& GetCollisionShape() const { return m_shape; }

  // This entity's handle, and the live entity of a handle (null for 0 or a
  // deleted entity).
  int32_t GetHandle() const { return m_handle; }
  static BaseEntity* FromHandle(int32_t handle);

  // The land block view the entity's class holds (LandBlockOf), or null for
  // an entity of any other class.
  ILandBlock* GetLandBlockView() const { return m_landBlockView; }

 protected:
  void SetStarted(bool started) {
    m_flags = static_cast<uint8_t>(started ? (m_flags | kFlagStarted) : (m_flags & ~kFlagStarted));
  }
  // Called by the constructor of a class that is a land block, with itself.
  void HoldLandBlockView(ILandBlock* view) { m_landBlockView = view; }

  uint8_t m_frozen = 0;
  uint8_t m_flags = kFlagAlive;
  bool m_listed = false;
  uint32_t m_typeWord = 0;
  ZVector3 m_previousPosition{0.0f, 0.0f, 0.0f};
  ZVector3 m_rotation{0.0f, 0.0f, 0.0f};
  ZVector3 m_velocity{0.0f, 0.0f, 0.0f};
  ZVector3 m_scale{0.0f, 0.0f, 0.0f};
  int32_t m_instance = -1;
  ZVector3 m_position{0.0f, 0.0f, 0.0f};
  CollisionShape m_shape;

 private:
  int32_t m_handle = 0;
  ILandBlock* m_landBlockView = nullptr;
  static inline uint32_t s_listedRetypes = 0;
};
