#include "entities/BaseEntity.h"

#include "ZMemoryArena.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TimerTask.h"

namespace {
// The arena of every entity; it opens with the engine, sized by
// "BaseEntity.ArenaSize".
ZMemoryArena c_entityArena("BaseEntity", 16);
}  // namespace

void* BaseEntity::operator new(size_t size) { return c_entityArena.Alloc(size); }

void BaseEntity::operator delete(void* block) {
  if (block) c_entityArena.Free(block);
}

void* BaseEntity::operator new[](size_t size) { return c_entityArena.Alloc(size); }

void BaseEntity::operator delete[](void* block) {
  if (block) c_entityArena.Free(block);
}

BaseEntity::BaseEntity() : m_handle(GameObjectToValue(this, kGameObjectEntity)) {}

BaseEntity::~BaseEntity() { ForgetGameObject(this, kGameObjectEntity); }

bool BaseEntity::AnnounceCreation() { return false; }

bool BaseEntity::AnnounceRemoval() { return false; }

void BaseEntity::Update(int) {}

void BaseEntity::PausedUpdate(int) {}

void BaseEntity::SetPosition(float x, float y, float z) { m_position.Set(x, y, z); }

void BaseEntity::SetPosition(const ZVector3& position) { m_position = position; }

void BaseEntity::SetVelocity(float x, float y, float z) { m_velocity.Set(x, y, z); }

void BaseEntity::SetVelocity(const ZVector3& velocity) { m_velocity = velocity; }

void BaseEntity::SetRotation(float x, float y, float z) { m_rotation.Set(x, y, z); }

void BaseEntity::SetRotation(const ZVector3& rotation) { m_rotation = rotation; }

const char* BaseEntity::GetName() { return "Undefined"; }

uint8_t BaseEntity::SetAlive(bool alive) {
  uint8_t before = m_flags;
  if (alive) {
    m_flags |= kFlagAlive;
  } else {
    m_flags &= static_cast<uint8_t>(~kFlagAlive);
  }
  return before;
}

void BaseEntity::OnTimer(int) {}

int BaseEntity::AddTimer(int periodMs, int messageId, bool repeat, bool unowned, int param) {
  if (!g_GameRoot) return -1;
  TimerRequest request{periodMs, static_cast<uint8_t>(repeat ? 1 : 0), messageId, param,
                       unowned ? nullptr : this};
  g_GameRoot->SendMessage(MSG_ADD_TIMER, 0, &request);
  return request.answered ? request.param : -1;
}

bool BaseEntity::RemoveTimer(int handle) {
  uint8_t removed = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_REMOVE_TIMER, handle, &removed);
  return removed != 0;
}

BaseEntity* BaseEntity::FromHandle(int32_t handle) {
  return GameObjectFromValue<BaseEntity>(handle, kGameObjectEntity);
}
