/*
 * Turns object pointers into 32-bit game values through the kernel handle table, keyed by kind,
 * and turns those values back into pointers. ScopedGameObjectValue forgets on destruction only a
 * handle it created itself. The store helpers write and read such handles as integer game values.
 */
#include "tasks/GameObjectValue.h"

#include "tasks/GameDataStore.h"
#include "win/handles.h"

int32_t GameObjectToValue(void* object, uint32_t kind) {
  return static_cast<int32_t>(ZwinHandleRegister(object, kind));
}

void* GameObjectFromValue(int32_t value, uint32_t kind) {
  if (value == 0) return nullptr;
  return ZwinHandleLookup(static_cast<ZwinHandle>(value), kind);
}

bool ForgetGameObject(const void* object, uint32_t kind) {
  ZwinHandle handle = ZwinHandleFind(object, kind);
  return handle != 0 && ZwinHandleRelease(handle, kind);
}

ScopedGameObjectValue::ScopedGameObjectValue(void* object, uint32_t kind)
    : m_object(object),
      m_kind(kind),
      m_value(0),
      m_registeredHere(object != nullptr && ZwinHandleFind(object, kind) == 0) {
  m_value = GameObjectToValue(object, kind);
}

ScopedGameObjectValue::~ScopedGameObjectValue() {
  if (m_registeredHere) ForgetGameObject(m_object, m_kind);
}

bool SetGameObjectValue(GameDataStore& store, int id, void* object, uint32_t kind) {
  int32_t value = object ? GameObjectToValue(object, kind) : 0;
  return store.SetValue(GameDataStore::kKindInt, id, false, &value);
}

void* GetGameObjectValue(GameDataStore& store, int id, uint32_t kind) {
  int32_t value = 0;
  if (!store.GetInt(id, &value)) return nullptr;
  return GameObjectFromValue(value, kind);
}
