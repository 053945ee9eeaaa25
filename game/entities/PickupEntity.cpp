/*
 * Carries the physics and contact rules shared by stars, targets and crates. Update steps falling,
 * floating and sinking by the state flags, integrates velocity and drops a pickup lost below
 * kLostY. OnCollision sends water to OnHitWater, boats to Collect and the airstrike payload to
 * OnTouch. OnHitWater starts the float timer that OnTimer later turns into sinking, and both
 * Collect and the destructor cancel it. Scoring helpers read sides and points for the subclasses.
 */
#include "entities/PickupEntity.h"

#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/PlayField.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/Message.h"
#include "tasks/MessageIds.h"
#include "weapons/BaseMissile.h"
#include "weapons/ExplosionEntity.h"

namespace {
constexpr int kWaterType = 1006;
constexpr float kGravity = 400.0f;
constexpr float kBuoyantGravity = 100.0f;
constexpr float kSinkSpeed = -30.0f;
constexpr float kBuoyantSinkSpeed = -10.0f;
constexpr float kFloatRise = 5.0f;
constexpr int kExplosionKindBang = 0;
constexpr int kExplosionSideNobody = 5;

bool IsBoatType(int type) { return type == 1110 || (type >= 1211 && type <= 1219); }
}  // namespace

PickupEntity::PickupEntity() {
  m_scale.Set(1.0f, 1.0f, 1.0f);
  // Starting the previous position equal to the current one means the first update sees no
  // movement from elsewhere.
  m_previousPosition = m_position;
}

PickupEntity::~PickupEntity() {
  // A pending float timer is cancelled, and the release message goes out even if the pickup was
  // never in the grid.
  if (m_floatTimer != -1) RemoveTimer(m_floatTimer);
  m_floatTimer = -1;
  SendReleased();
}

void PickupEntity::SendReleased() {
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_PICKUP_RELEASED, 0, this);
}

int PickupEntity::StrikerSide(BaseEntity* striker, int otherwise) {
  if (!striker) return otherwise;
  const int type = striker->GetTypeId();
  if (type == ExplosionEntity::kTypeId) {
    if (auto* explosion = dynamic_cast<ExplosionEntity*>(striker)) {
      // The side is narrowed to a byte, so a side of -1 becomes 255.
      return static_cast<uint8_t>(explosion->GetSide());
    }
  } else if (striker->IsMissileType(type)) {
    if (auto* missile = dynamic_cast<BaseMissile*>(striker)) {
      return static_cast<uint8_t>(missile->GetSide());
    }
  }
  return otherwise;
}

int PickupEntity::SideOf(BaseEntity* boat) {
  if (!boat) return 0;
  if (auto* real = dynamic_cast<BoatEntity*>(boat)) return real->GetSide();
  // Entities that are not boats answer through their registered side reader; a type with none
  // gives 0.
  EntitySideReader reader = EntityRegistry::GetSideReader(boat->GetTypeId());
  return reader ? reader(boat) : 0;
}

int PickupEntity::ReadPoints(int valueId) {
  int points = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(valueId, &points);
  return points;
}

void PickupEntity::PostScore(int side, int points) {
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_ADD_SCORE, side, MessageDataFromInt(points));
}

// --- Each frame ---

void PickupEntity::Update(int ms) {
  const float gravity = (m_pickupFlags & kPickupBuoyant) ? kBuoyantGravity : kGravity;
  const float r = m_shape.GetRadius();
  const float h = GetWaterHeight();
  if (m_pickupFlags & kPickupHeld) {
    if (m_holdCountdown < 1) {
      ApplyGravity(ms, gravity);
    } else {
      // The countdown saturates at -32768 rather than wrapping; falling starts once it is below 1.
      m_holdCountdown = static_cast<int16_t>(m_holdCountdown - ms < -32768 ? -32768
                                                                           : m_holdCountdown - ms);
    }
  }
  if (m_pickupFlags & kPickupSinking) {
    // The pickup falls until it is within its radius above the water surface.
    if (h + r < m_position.y) {
      ApplyGravity(ms, gravity);
    } else if (m_pickupFlags & kPickupBuoyant) {
      m_velocity.Set(0.0f, kBuoyantSinkSpeed, 0.0f);
    } else if (m_velocity.y > kSinkSpeed) {
      // A slow one drifts back up.
      m_velocity.y += 0.01f * static_cast<float>(ms);
    } else {
      m_velocity.y = kSinkSpeed;
    }
    EmitBubbles(ms);
  }
  if (m_pickupFlags & kPickupFloating) {
    if (h + r < m_position.y) {
      ApplyGravity(ms, gravity);
    } else {
      m_velocity.Set(0.0f, kFloatRise, 0.0f);
    }
  }
  m_previousPosition = m_position;
  // The step is ms/1000 seconds of the velocity; the previous position is kept for the contacts.
  m_position = m_position + m_velocity * (static_cast<float>(ms) * 0.001f);
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, &m_scale,
                                            nullptr);
  }
  // IsAlive keeps a pickup from releasing and dying twice after it is lost.
  if (m_position.y < kLostY && IsAlive()) {
    SendReleased();
    SetAlive(false);
  }
}

void PickupEntity::Pulse() {
  m_scale.Set(g_OscillatorLow, g_OscillatorHigh * g_PlayFieldSquash, 0.0f);
}

bool PickupEntity::Bounce(const ZVector3* point, const ZVector3* normal) {
  return BaseEntity::Bounce(point, normal);
}

void PickupEntity::EmitBubbles(int ms) {
  m_bubbleTimer -= ms;
  if (m_bubbleTimer >= 0) return;
  m_bubbleTimer = kBubbleMs;
  if (auto* bubble = dynamic_cast<BubbleEntity*>(CreateEntity(BubbleEntity::kTypeId))) {
    bubble->Spawn(m_position, 0.3f);
  }
}

// --- Contacts ---

void PickupEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  if (!other || !IsAlive()) return;
  const int type = other->GetTypeId();
  if (type == kWaterType) {
    OnHitWater(other);
  } else if (IsBoatType(type)) {
    Collect(other);
  } else if (type == kAirstrikePayloadType) {
    OnTouch(other);
  }
}

void PickupEntity::OnHitWater(BaseEntity*) {
  if (m_pickupFlags & kPickupFloating) {
    // A pickup already floating is slowed to a quarter and cannot move downward.
    m_velocity = m_velocity * 0.25f;
    if (m_velocity.y < 0.0f) m_velocity.y = 0.0f;
    return;
  }
  if (m_pickupFlags & kPickupSinking) return;
  // The first water contact releases the grid's hold before the pickup floats or sinks.
  SendReleased();
  if (m_pickupFlags & kPickupBuoyant) {
    int floatMs = kDefaultFloatMs;
    if (g_GameDataStore) g_GameDataStore->GetInt(kFloatTimeValue, &floatMs);
    m_floatTimer = AddTimer(floatMs, MSG_PICKUP_FLOAT_TIMER, false, false, 0);
    m_pickupFlags = static_cast<uint8_t>((m_pickupFlags & ~kPickupHeld) | kPickupFloating);
    // It bounces up.
    m_velocity.Set(m_velocity.x * 0.25f, -0.25f * m_velocity.y, m_velocity.z * 0.25f);
  } else {
    // Held stays set here, so a non-buoyant pickup can still fall through the held branch.
    m_pickupFlags |= kPickupSinking;
  }
}

void PickupEntity::OnTimer(int messageId) {
  if (messageId != MSG_PICKUP_FLOAT_TIMER) return;
  m_floatTimer = -1;
  // When the float time ends, the pickup turns to sinking.
  m_pickupFlags = static_cast<uint8_t>((m_pickupFlags & ~kPickupFloating) | kPickupSinking);
}

void PickupEntity::Collect(BaseEntity*) {
  if (m_pickupFlags & kPickupFloating) {
    // The timer is cancelled only while floating.
    if (m_floatTimer != -1) RemoveTimer(m_floatTimer);
    m_floatTimer = -1;
  }
  if (m_pickupFlags & kPickupInGrid) SendReleased();
  SetAlive(false);
}

void PickupEntity::OnTouch(BaseEntity* other) {
  // Only the airstrike payload shatters a pickup by touch.
  if (!other || other->GetTypeId() != kAirstrikePayloadType) return;
  Shatter(other);
  SetAlive(false);
}

void PickupEntity::StartExplosion() {
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  auto* explosion =
      dynamic_cast<ExplosionEntity*>(CreateEntityAt(ExplosionEntity::kTypeId, m_position, zero, zero));
  if (explosion) {
    // The explosion is kind 0 and credited to no player side.
    explosion->Start(kExplosionKindBang, m_position.x, m_position.y, m_position.z,
                     kExplosionSideNobody, 0, 1.0f);
  }
}

void PickupEntity::Shatter(BaseEntity*) {
  StartExplosion();
  SetAlive(false);
}
