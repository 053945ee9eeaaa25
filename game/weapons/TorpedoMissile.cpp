/*
 * Drives a homing torpedo. Launch places it at -kStartX or +kStartX by the target side's parity,
 * moving horizontally toward the centre. Update runs it straight until it has crossed x = 0, then
 * locks onto a point below the water at the target's boat and steers toward it each frame while
 * beeping. It explodes on reaching that point, or on touching an enemy boat or a fish on the
 * matching half. Bubbles are dropped from a marker linked to the model.
 */
#include "weapons/TorpedoMissile.h"

#include <cmath>

#include "ZMatrix43.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/FishEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

const ZVector3 TorpedoMissile::kSteeringGain(0.0003f, 0.00015f, 0.0f);

namespace {
BaseEntity* MakeTorpedo(int) { return new TorpedoMissile(); }
const EntityRegistration c_registration({TorpedoMissile::kTypeId}, &MakeTorpedo);

constexpr float kPi = 3.14159265358979f;

ZVector3 Normalised(const ZVector3& v) {
  const float length = v.Magnitude();
  // Zero, infinite or NaN lengths give the zero vector, so steering toward a point the torpedo
  // already sits at adds nothing.
  return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : ZVector3(0, 0, 0);
}

void PlaySound(const char* name, const ZVector3& at) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound(name, &at);
}
}  // namespace

TorpedoMissile::~TorpedoMissile() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager; graphics && m_bubbleMarker != -1) {
    // The marker is detached from the model before it is deleted.
    graphics->ConnectInstances(m_bubbleMarker, -1, "");
    graphics->DeleteInstance(m_bubbleMarker);
  }
  m_bubbleMarker = -1;
}

const char* TorpedoMissile::GetName() { return "Torpedo Missile"; }

void TorpedoMissile::Launch(int side, int targetSide) {
  m_side = side;
  m_targetSide = targetSide;
  // Odd target sides start at -kStartX heading +x with no turn. Even ones start at +kStartX
  // heading -x, turned by pi about z.
  if (targetSide & 1) {
    m_position.x = -kStartX;
    m_velocity.Set(kSpeed, 0.0f, 0.0f);
    m_rotation.Set(0.0f, 0.0f, 0.0f);
  } else {
    m_position.x = kStartX;
    m_velocity.Set(-kSpeed, 0.0f, 0.0f);
    m_rotation.Set(0.0f, 0.0f, kPi);
  }
  m_position.y = kCruiseY;
  m_position.z = 0.0f;
  m_homing = false;
  // Homing and the bubble timer restart on every launch.
  m_bubbleTimerMs = 0;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    // Launching twice keeps one model and one marker.
    if (m_instance == -1) graphics->CreateInstance(kModel, &m_instance);
    if (m_instance != -1) graphics->SetScale(m_instance, kScale);
    if (m_bubbleMarker == -1) graphics->CreateInstance(kMarkerResource, &m_bubbleMarker);
    if (m_bubbleMarker != -1) graphics->ConnectInstances(m_bubbleMarker, m_instance, "locator1");
  }
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(kCategory, kCollidesWith);
  PlaySound("BazookaFire", m_position);
  PlaySound("TorpedoSurge", m_position);
  m_beepCount = 0;
  m_beepTimerMs = 0;
  SetStarted(true);
}

void TorpedoMissile::LockOn() {
  // With nobody to answer, the point stays at x = 0.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_PLAYER_POSITION, m_targetSide, &m_targetPoint);
  // The lock point sits kLockDepth below the water surface at the answered x and z, then z is
  // flattened to 0.
  m_targetPoint.y = GetWaterHeightAt(m_targetPoint.x, m_targetPoint.z) - kLockDepth;
  m_targetPoint.z = 0.0f;
  m_homing = true;
}

void TorpedoMissile::Steer(int ms) {
  const float t = static_cast<float>(ms);
  const ZVector3 d = Normalised(m_targetPoint - m_position);
  // Accelerates along the unit direction to the target, scaled per axis by kSteeringGain and by
  // the frame time in ms.
  m_velocity += ZVector3(kSteeringGain.x * d.x, kSteeringGain.y * d.y, kSteeringGain.z * d.z) * t;
  // Gravity applies only while the torpedo is above the water.
  if (GetWaterHeight() < m_position.y) ApplyGravity(ms, kAirGravity);
  // Drag scales the velocity by 1 - kDrag * ms each frame.
  m_velocity += m_velocity * (-kDrag * t);
  // The nose between where it heads and where it goes.
  const ZVector3 h = Normalised(0.7f * d + 0.3f * Normalised(m_velocity));
  // The clamp keeps ArcCos within its domain, and the sign of h.y chooses nose up or nose down.
  const float angle = ArcCos(std::fmax(-1.0f, std::fmin(1.0f, h.x)));
  m_rotation.z = h.y > 0.0f ? angle : -angle;
  m_beepTimerMs += ms;
  // At most kMaxBeeps beeps, one each time more than kBeepGapMs has built up.
  if (m_beepCount < kMaxBeeps && m_beepTimerMs > kBeepGapMs) {
    PlaySound("TorpedoTargeting", m_position);
    m_beepTimerMs = 0;
    ++m_beepCount;
  }
}

void TorpedoMissile::Update(int ms) {
  if (!IsStarted()) return;
  // Lock-on happens on the first update where the torpedo is on the side of x = 0 it is heading
  // toward. For example, launched at -kStartX with +kSpeed, it locks on the frame x first becomes
  // ≥ 0.
  if (m_homing) {
    Steer(ms);
  } else if ((m_position.x >= 0.0f && m_velocity.x >= 0.0f) ||
             (m_position.x < 0.0f && m_velocity.x < 0.0f)) {
    LockOn();
  }
  const float t = static_cast<float>(ms);
  m_position += m_velocity * t;
  m_rotation.x += t * kRollRate;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics && m_instance != -1) {
    graphics->SetAllItems(m_instance, &m_position, &m_rotation, nullptr, nullptr);
  }
  // The hit check runs every update, and the return after Explode means no bubble is dropped in
  // that frame.
  if (m_position.Distance(m_targetPoint) < kHitDistance) {
    Explode(GetExplosionRadius(), m_side, kDamage);
    return;
  }
  ZMatrix43 marker = ZMatrix43::Identity;
  marker.translation = m_position;
  // Bubbles start from the marker's transform when it exists, else from the torpedo's position.
  if (graphics && m_bubbleMarker != -1) graphics->GetTransform(m_bubbleMarker, &marker);
  m_bubbleTimerMs += ms;
  // One bubble each time more than kBubbleGapMs has built up.
  if (m_bubbleTimerMs > kBubbleGapMs) {
    if (auto* bubble = dynamic_cast<BubbleEntity*>(CreateEntity(BubbleEntity::kTypeId))) {
      bubble->Spawn(marker.translation, 0.3f);
    }
    m_bubbleTimerMs = 0;
  }
}

void TorpedoMissile::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  if (!other) return;
  const int type = other->GetTypeId();
  // Boat types explode only for a boat of the opposite side parity. Fish types explode only when
  // the fish's half matches whether the torpedo's side is odd.
  if (type >= 1211 && type <= 1219) {
    const auto* boat = dynamic_cast<const BoatEntity*>(other);
    if (boat && (boat->GetSide() & 1) != (m_side & 1)) Explode(GetExplosionRadius(), m_side, kDamage);
  } else if (type == 1113 || type == 1114 || type == 1135 || type == 1136) {
    const auto* fish = dynamic_cast<const FishEntity*>(other);
    if (fish && fish->IsLeftHalf() == ((m_side & 1) != 0)) {
      Explode(GetExplosionRadius(), m_side, kDamage);
    }
  }
}
