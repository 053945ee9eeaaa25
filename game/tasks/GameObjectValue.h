// 32-bit values that name an object: game values (8000001-8000004 the Player
// Tasks, 5000001/5000002 the water entities) and message params that carry
// an object (a control binding, an input event, a missile). Pointers are 64
// bits here, so such a value is a handle of the kernel's handle table under
// a type tag per kind of object, never a cast pointer. 0 means "none", so
// "non-zero: present" tests keep working, and a handle whose object is gone
// (forgotten) or that names another kind resolves to null.
//
// Every entity has a handle of its own for its whole life (kind
// kGameObjectEntity, BaseEntity::GetHandle); a water entity named by game
// values 5000001/5000002 also has one of kind kGameObjectWater, which it
// forgets when it is deleted. Other objects are registered
// by whoever hands them out: for the time of one send (ScopedGameObjectValue)
// or, for a game value, until the object forgets itself (ForgetGameObject).
// Handles are never saved: these values are not persistent.
#pragma once

#include <cstdint>

class GameDataStore;

// Type tags; later kinds take the next numbers of this block.
constexpr uint32_t kGameObjectEntity = 0x47480001;
constexpr uint32_t kGameObjectPlayerTask = 0x47480002;
constexpr uint32_t kGameObjectControlBinding = 0x47480003;
constexpr uint32_t kGameObjectInputEvent = 0x47480004;
constexpr uint32_t kGameObjectWater = 0x47480005;
// A game-mode script buffer (the BUFFERNAME parameter).
constexpr uint32_t kGameObjectScriptBuffer = 0x47480006;

// The object's handle, registering it under the kind when it has none yet
// (the same object and kind always give the same handle while registered);
// 0 for null or when the table is full.
int32_t GameObjectToValue(void* object, uint32_t kind);
// The object a value names, or null for 0, a forgotten object or another
// kind.
void* GameObjectFromValue(int32_t value, uint32_t kind);
template <class T>
T* GameObjectFromValue(int32_t value, uint32_t kind) {
  return static_cast<T*>(GameObjectFromValue(value, kind));
}
// Drops the object's handle: every value that names it resolves to null
// from now on. False when it had none.
bool ForgetGameObject(const void* object, uint32_t kind);

// A handle registered for one send and forgotten after it, for a message
// param that carries an object:
//   ScopedGameObjectValue name(&binding, kGameObjectControlBinding);
//   root->SendMessage(MSG_INPUT_GET_CONTROL_NAME, name.Value(), &text);
// An object that had a handle already keeps it.
class ScopedGameObjectValue {
 public:
  ScopedGameObjectValue(void* object, uint32_t kind);
  ~ScopedGameObjectValue();
  ScopedGameObjectValue(const ScopedGameObjectValue&) = delete;
  ScopedGameObjectValue& operator=(const ScopedGameObjectValue&) = delete;
  int32_t Value() const { return m_value; }

 private:
  const void* m_object;
  uint32_t m_kind;
  int32_t m_value;
  bool m_registeredHere;
};

// Stores the object's handle (0 for null) as the integer game value id,
// adding the value when it is missing; false when the id holds another
// kind.
bool SetGameObjectValue(GameDataStore& store, int id, void* object, uint32_t kind);
// The object that the integer game value names, or null (missing value, 0,
// a forgotten object, another kind).
void* GetGameObjectValue(GameDataStore& store, int id, uint32_t kind);
template <class T>
T* GetGameObjectValue(GameDataStore& store, int id, uint32_t kind) {
  return static_cast<T*>(GetGameObjectValue(store, id, kind));
}
