/*
 * Entities are allocated from one shared arena through the class's own operators. Each entity
 * takes a kernel handle in its constructor and gives it up in its destructor, after its instance
 * is deleted. Most virtual defaults do nothing. Explode builds an explosion, a damage zone and
 * possibly a splash through the root's factory and then clears the alive flag. Timers and counters
 * are requests sent to g_GameRoot, and water queries choose the left or right WaterEntity by x.
 */
#include "entities/BaseEntity.h"

#include "ZKernUnit.h"
#include "ZMemoryArena.h"
#include "ZUnit.h"
#include "ZuvLog.h"
#include "app/IGraphicalResources.h"
#include "entities/BigSplashEntity.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/TimerTask.h"
#include "weapons/ExplosionEntity.h"

namespace {
// The arena of every entity; it opens with the engine, sized by
// "BaseEntity.ArenaSize".
ZMemoryArena c_entityArena("BaseEntity", 16);

// At engine clean-up: the arena's short statistics (capacity, use, peak) to
// the application log.
HRESULT ReportEntityArena() {
  c_entityArena.PrintStats(g_GlobalApp_LogContext.Info(), true);
  return 0;
}
ZAutoInit c_entityModule("BaseEntity", nullptr, &ReportEntityArena, -10, &g_ZKernUnit);

constexpr int kExplosionKindMine = 3;
constexpr float kExplodeSplashSize = 30.0f;
constexpr float kExplodeSplashDepth = 40.0f;
}  // namespace

void* BaseEntity::operator new(size_t size) { return c_entityArena.Alloc(size); }

void BaseEntity::operator delete(void* block) {
  // Deleting null does not reach the arena.
  if (block) c_entityArena.Free(block);
}

void* BaseEntity::operator new[](size_t size) { return c_entityArena.Alloc(size); }

void BaseEntity::operator delete[](void* block) {
  if (block) c_entityArena.Free(block);
}

// The handle exists from construction on, so anything that names the entity by handle can find it
// for its whole life.
BaseEntity::BaseEntity() : m_handle(GameObjectToValue(this, kGameObjectEntity)) {}

BaseEntity::~BaseEntity() {
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_instance);
  }
  m_instance = -1;
  // The handle is forgotten last, so FromHandle answers null once destruction has run.
  ForgetGameObject(this, kGameObjectEntity);
}

bool BaseEntity::AnnounceCreation() { return false; }

bool BaseEntity::AnnounceRemoval() { return false; }

void BaseEntity::Update(int) {}

void BaseEntity::PausedUpdate(int) {}

void BaseEntity::OnCollision(BaseEntity*, const ZVector3*, const ZVector3*) {}

void BaseEntity::ApplyGravity(int ms, float gravity) {
  // Example: 16 ms at gravity 50 takes 16 x 0.001 x 50 = 0.8 off the vertical velocity.
  m_velocity.y -= static_cast<float>(ms) * 0.001f * gravity;
}

void BaseEntity::Start() { SetStarted(true); }

void BaseEntity::ApplyBuoyancy(int ms, float, float) {
  // Depth is positive below the surface. Example: depth 2 over 20 ms adds 20 x 0.001 x 2 x 5 =
  // 0.2.
  const float depth = GetWaterHeight() - m_position.y;
  if (depth < 0.0f) {
    ApplyGravity(ms, 50.0f);
  } else {
    m_velocity.y += static_cast<float>(ms) * 0.001f * depth * 5.0f;
  }
  if (m_velocity.y > 3.0f) m_velocity.y = 3.0f;
  // Example: at a depth of 6, a velocity of -1 becomes -0.2.
  if (depth > 5.0f && m_velocity.y < 0.0f) m_velocity.y *= 0.2f;
}

void BaseEntity::SetPosition(float x, float y, float z) { m_position.Set(x, y, z); }

void BaseEntity::SetPosition(const ZVector3& position) { m_position = position; }

void BaseEntity::SetVelocity(float x, float y, float z) { m_velocity.Set(x, y, z); }

void BaseEntity::SetVelocity(const ZVector3& velocity) { m_velocity = velocity; }

void BaseEntity::SetRotation(float x, float y, float z) { m_rotation.Set(x, y, z); }

void BaseEntity::SetRotation(const ZVector3& rotation) { m_rotation = rotation; }

const char* BaseEntity::GetName() { return "Undefined"; }

void BaseEntity::AddToCounter(uint8_t who, int8_t counter, int amount) {
  SendCounterMessages(g_GameRoot, who, counter, MSG_ADD_TO_COUNTER_SIDE0,
                      MSG_ADD_TO_COUNTER_SIDE1, &amount);
}

void BaseEntity::SetCounter(uint8_t who, int8_t counter, void* value) {
  SendCounterMessages(g_GameRoot, who, counter, MSG_SET_COUNTER_SIDE0, MSG_SET_COUNTER_SIDE1,
                      value);
}

void BaseEntity::ResetCounter(uint8_t who, int8_t counter) {
  SendCounterMessages(g_GameRoot, who, counter, MSG_RESET_COUNTER_SIDE0, MSG_RESET_COUNTER_SIDE1,
                      nullptr);
}

bool BaseEntity::IsMissileType(int typeId) { return typeId >= 1316 && typeId <= 1320; }

void BaseEntity::SetVisible(bool visible) {
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetVisible(m_instance, visible);
  }
}

void BaseEntity::Explode(float radius, int side, int damage) {
  // The alive flag is cleared at the end, so a second Explode does nothing.
  if (!IsAlive()) return;
  const ZVector3 at = m_position;
  // The cast gives null when the factory returns nothing or an entity of another class; that step
  // is then skipped.
  if (auto* explosion = dynamic_cast<ExplosionEntity*>(CreateEntity(ExplosionEntity::kTypeId))) {
    explosion->Start(kExplosionKindMine, at.x, at.y, at.z, side, 0, 1.0f);
  }
  if (auto* zone = dynamic_cast<HavocRadiusEntity*>(CreateEntity(HavocRadiusEntity::kTypeId))) {
    zone->Start(at.x, at.y, at.z, radius, damage, side);
  }
  // This holds when the entity is less than 40 below the surface, and also when it is above it,
  // since the difference is then negative.
  if (GetWaterHeight() - at.y < kExplodeSplashDepth) {
    if (auto* splash = dynamic_cast<BigSplashEntity*>(CreateEntity(BigSplashEntity::kTypeId))) {
      splash->Splash(at.x, kExplodeSplashSize);
    }
  }
  SetAlive(false);
}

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
  // The handle and the answered flag are read back from this request after SendMessage returns; an
  // unanswered request gives -1.
  TimerRequest request{periodMs, static_cast<uint8_t>(repeat ? 1 : 0), messageId, param,
                       unowned ? nullptr : this};
  g_GameRoot->SendMessage(MSG_ADD_TIMER, 0, &request);
  return request.answered ? request.param : -1;
}

bool BaseEntity::RemoveTimer(int handle) {
  uint8_t removed = 0;
  // Without a root, removed stays 0 and the call answers false.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_REMOVE_TIMER, handle, &removed);
  return removed != 0;
}

BaseEntity* BaseEntity::CreateEntity(int typeId) { return ::CreateEntity(typeId); }

BaseEntity* BaseEntity::CreateEntityAt(int typeId, const ZVector3& position,
                                       const ZVector3& rotation, const ZVector3& velocity) {
  BaseEntity* entity = CreateEntity(typeId);
  if (entity) {
    // Only the three-float setters are used, so subclasses that override just those are honoured.
    entity->SetRotation(rotation.x, rotation.y, rotation.z);
    entity->SetPosition(position.x, position.y, position.z);
    entity->SetVelocity(velocity.x, velocity.y, velocity.z);
  }
  return entity;
}

bool BaseEntity::Bounce(const ZVector3*, const ZVector3* normal) {
  if (!normal) return false;
  const ZVector3 n = *normal;
  const float d = m_velocity.Dot(n);
  // A non-negative d means the entity is moving away from the surface or along it.
  if (d >= 0.0f) return false;
  const ZVector3 back = m_previousPosition;
  // This equals v - 1.9 d n. Example: v = (0, -10, 0) and n = (0, 1, 0) give d = -10, so the
  // result is (0, 9, 0).
  const ZVector3 bounced = m_velocity - d * n - 0.9f * d * n;
  SetPosition(back);
  SetVelocity(bounced);
  return true;
}

float BaseEntity::GetWaterLevel() const {
  // Here x = 0 picks the right water, while GetWaterHeightAt picks the left one for x = 0.
  const WaterEntity* water =
      m_position.x < 0.0f ? WaterEntity::GetLeftWater() : WaterEntity::GetRightWater();
  return water ? water->GetPosition().y + water->GetLevel() : kNoWaterLevel;
}

float BaseEntity::GetWaterHeightAt(float x, float z) {
  const WaterEntity* water = x <= 0.0f ? WaterEntity::GetLeftWater() : WaterEntity::GetRightWater();
  return water ? water->GetHeightAt(x, z) : kNoWaterLevel;
}

void BaseEntity::CreateInstance(uint32_t resourceId, int renderBin) {
  if (!g_GraphicalResourceManager) return;
  // The render bin is set on the resource before the instance is created from it.
  g_GraphicalResourceManager->SetBin(resourceId, renderBin);
  g_GraphicalResourceManager->CreateInstance(resourceId, &m_instance);
}

void BaseEntity::SetInstanceRotation(ZVector3 angles) {
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetRotation(m_instance, angles);
}

void BaseEntity::SetScale(float s) { m_scale.Set(s, s, s); }

BaseEntity* BaseEntity::FromHandle(int32_t handle) {
  // This answers null for 0 or for the handle of a deleted entity.
  return GameObjectFromValue<BaseEntity>(handle, kGameObjectEntity);
}
