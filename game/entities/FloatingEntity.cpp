/*
 * Runs the floating pickups, a health buoy and a mine, on a shared float model. Surface resets the
 * object to the start height with no motion, stores its side and starts it; each subclass then
 * makes its graphics if missing and places it on its half by the side's low bit. On each started
 * frame, UpdateFloat bobs the object against the water and UpdateTilt leans it to the wave slope
 * before the model is drawn. Contact with boat types 1211 to 1219 calls OnBoatContact, which heals
 * or arms a fuse. The off-screen collision types kill the object.
 */
#include "entities/FloatingEntity.h"

#include <algorithm>
#include <cmath>

#include "ZMatrix3.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/CollisionManager.h"
#include "entities/GameMath.h"
#include "entities/PopUpText.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

const ZVector3 HealthBuoyEntity::kBuoyLightOffset(10.8f, 23.4f, 0.0f);

namespace {
BaseEntity* MakeHealthBuoy(int) { return new HealthBuoyEntity(); }
BaseEntity* MakeMine(int) { return new MineEntity(); }
const EntityRegistration c_buoys({HealthBuoyEntity::kTypeId}, &MakeHealthBuoy,
                                 &FloatingEntity::ReadSide);
const EntityRegistration c_mines({MineEntity::kTypeId}, &MakeMine, &FloatingEntity::ReadSide);

bool IsTriggeringBoat(int type) { return type >= 1211 && type <= 1219; }

void PlaySound(const char* name, const ZVector3* at) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound(name, at);
}
}  // namespace

// --- FloatingEntity ---

FloatingEntity::~FloatingEntity() = default;

// Returns 1 for x right of 0, else 0.
int FloatingEntity::ReadSide(const BaseEntity* entity) {
  return entity->GetPosition().x > 0.0f ? 1 : 0;
}

void FloatingEntity::SetFloatParameters(float stiffness, float targetRiseSpeed, float fallGravity,
                                        float floatOffset) {
  m_stiffness = stiffness;
  m_targetRiseSpeed = targetRiseSpeed;
  m_fallGravity = fallGravity;
  m_floatOffset = floatOffset;
}

void FloatingEntity::Surface(int side) {
  // Masks and the touched flag are restored here, so a resurfaced object can be hit and triggered
  // again.
  m_shape.SetMasks(kCategory, kCollidesWith);
  m_position.y = kStartY;
  m_position.z = 0.0f;
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_touched = 0;
  m_side = side;
  PlaySound("TorpedoSurge", &m_position);
  SetStarted(true);
}

bool FloatingEntity::IsNearSurface() {
  return std::fabs(GetWaterLevel() - m_position.y) < kNearSurface;
}

void FloatingEntity::OnBoatContact(BaseEntity*) {}

void FloatingEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  if (!other) return;
  const int type = other->GetTypeId();
  if (IsTriggeringBoat(type)) {
    OnBoatContact(other);
  } else if (type == CollisionManager::kOffLeftType || type == CollisionManager::kOffRightType) {
    SetAlive(false);
  }
}

void FloatingEntity::ShowText(int stringValueId) {
  ShowPopUpText(m_position.x < 0.0f ? 0 : 1, GameString(stringValueId));
}

void FloatingEntity::Update(int ms) {
  if (!IsStarted()) return;
  UpdateFloat(ms);
  UpdateTilt(ms);
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, nullptr,
                                            nullptr);
  }
}

void FloatingEntity::UpdateFloat(int ms) {
  const float h = GetWaterHeight();
  // Above the water plus floatOffset the object falls under fallGravity. Otherwise the vertical
  // speed closes stiffness x ms / 1000 of its gap to targetRiseSpeed. Example: stiffness 2 over 15
  // ms closes 3%, so from 0 towards 0.3 it gains 0.009 per ms.
  if (m_position.y > h + m_floatOffset) {
    ApplyGravity(ms, m_fallGravity);
  } else {
    m_velocity.y += (m_targetRiseSpeed - m_velocity.y) * m_stiffness * static_cast<float>(ms) * 0.001f;
  }
  m_position += m_velocity * static_cast<float>(ms);
}

void FloatingEntity::UpdateTilt(int ms) {
  const float left = GetWaterHeightAt(m_position.x - 10.0f, m_position.z);
  const float right = GetWaterHeightAt(m_position.x + 10.0f, m_position.z);
  const float rise = right - left;
  // Samples the water 10 either side. acos(20 / sqrt(400 + rise^2)) equals atan(|rise| / 20), and
  // it turns negative when the right side is higher. Example: rise 20 gives 0.785, so the target
  // angle is -0.785.
  float slope = std::acos(20.0f / std::sqrt(400.0f + rise * rise));
  if (right > left) slope = -slope;
  const float step = static_cast<float>(ms) * kTiltRate;
  float& angle = m_rotation.z;
  // Moves kTiltRate per ms towards the slope and stops on it instead of overshooting.
  if (angle < slope) {
    angle = std::min(angle + step, slope);
  } else if (angle > slope) {
    angle = std::max(angle - step, slope);
  }
}

// --- HealthBuoyEntity ---

HealthBuoyEntity::~HealthBuoyEntity() {
  if (m_lightInstance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_lightInstance);
  }
  m_lightInstance = -1;
}

const char* HealthBuoyEntity::GetName() { return "Health Buoy"; }

void HealthBuoyEntity::Surface(int side) {
  FloatingEntity::Surface(side);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    // Surfacing twice keeps one body and one light.
    if (m_instance == -1) graphics->CreateInstance(kBodyResource, &m_instance);
    if (m_lightInstance == -1) graphics->CreateInstance(kLightResource, &m_lightInstance);
    if (m_instance != -1) graphics->SetScale(m_instance, kScale);
    if (m_lightInstance != -1) graphics->SetScale(m_lightInstance, kScale);
  }
  SetFloatParameters(2.0f, 0.3f, 1.0f, 23.0f);
  m_lightTime = 0;
  m_shape.SetCircle(kRadius);
  // Odd sides go to +kEdgeX and even sides to -kEdgeX.
  m_position.x = (side & 1) ? kEdgeX : -kEdgeX;
}

void HealthBuoyEntity::Update(int ms) {
  if (!IsStarted()) return;
  FloatingEntity::Update(ms);
  UpdateLight(ms);
}

void HealthBuoyEntity::UpdateLight(int ms) {
  // The light keeps its place on the tilted buoy.
  ZMatrix3 turn;
  // The fixed offset turns about -z by the body's angle before the position is added; the light is
  // tipped a further 0.2.
  turn.SetRotation(ZVector3(0.0f, 0.0f, -1.0f), m_rotation.z);
  ZVector3 position;
  position.Transform(kBuoyLightOffset, turn);
  position += m_position;
  ZVector3 rotation = m_rotation;
  rotation.z -= 0.2f;
  m_lightTime += ms;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager; graphics && m_lightInstance != -1) {
    // One frame per kLightFrameMs since surfacing, wrapping after kLightFrames.
    graphics->SetFrame(m_lightInstance,
                       static_cast<uint8_t>((m_lightTime / kLightFrameMs) % kLightFrames));
    graphics->SetAllItems(m_lightInstance, &position, &rotation, nullptr, nullptr);
  }
}

void HealthBuoyEntity::OnBoatContact(BaseEntity* boat) {
  // The touched flag limits healing to once per surfacing; Surface clears it.
  if (!IsAlive() || m_touched) return;
  ShowText(kTextValue);
  if (auto* b = dynamic_cast<BoatEntity*>(boat); b && g_GameRoot) {
    // A boat that is not a BoatEntity still shows the text and still sets the buoy drifting, but
    // nobody is healed.
    g_GameRoot->SendMessage(MSG_RESTORE_BOAT_HEALTH, b->GetSide(), nullptr);
  }
  // The buoy drifts away from x = 0 on the half it is on.
  m_velocity.x = m_position.x < 0.0f ? -kDriftSpeed : kDriftSpeed;
  m_touched = 1;
}

// --- MineEntity ---

MineEntity::~MineEntity() = default;

const char* MineEntity::GetName() { return "MineEntity"; }

void MineEntity::Surface(int side) {
  FloatingEntity::Surface(side);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (m_instance == -1) graphics->CreateInstance(kResource, &m_instance);
    if (m_instance != -1) graphics->SetScale(m_instance, kScale);
  }
  m_shape.SetCircle(kRadius);
  SetFloatParameters(2.0f, 0.3f, 1.0f, 0.0f);
  m_blinkTimer = m_armedTime = 0;
  m_blinkOn = 0;
  m_blinkPeriod = kSlowBlinkMs;
  // x is 30 plus RandomUnit times 260, mirrored left for even sides.
  const float x = 30.0f + RandomUnit() * 260.0f;
  m_position.x = (side & 1) ? x : -x;
}

bool MineEntity::HasSurfaced() {
  // Latches: once set, the mine counts as surfaced even if it later dips under.
  if (!m_surfaced && GetWaterHeight() <= m_position.y) m_surfaced = 1;
  return m_surfaced != 0;
}

bool MineEntity::IsNearSurface() { return HasSurfaced(); }

void MineEntity::OnBoatContact(BaseEntity*) {
  if (!IsAlive()) return;
  // Only the first contact clicks. Later contacts do not restart the fuse.
  if (!m_touched) PlaySound("MineSwitch", nullptr);
  m_touched = 1;
}

void MineEntity::Update(int ms) {
  // Called even before the start, since the base update returns early by itself.
  FloatingEntity::Update(ms);
  if (!IsStarted() || !m_touched) return;
  m_armedTime += static_cast<uint32_t>(ms);
  m_blinkTimer += static_cast<uint32_t>(ms);
  if (m_armedTime > kFuseMs) {
    // Explode acts only while alive, so the mine goes off once.
    Explode(kExplosionRadius, m_side, kExplosionDamage);
    return;
  }
  // The period is kSlowBlinkMs until the armed time reaches kFastBlinkFromMs, then kFastBlinkMs. A
  // blink flips once the timer passes the period.
  if (m_armedTime >= kFastBlinkFromMs) m_blinkPeriod = kFastBlinkMs;
  if (m_blinkTimer <= m_blinkPeriod) return;
  m_blinkTimer = 0;
  IGraphicalResources* graphics = m_instance != -1 ? g_GraphicalResourceManager : nullptr;
  // Turning off shows frame 1 at kBlinkScale and beeps, while turning on restores frame 0 and the
  // normal scale. Because Surface clears m_blinkOn, the first flip turns the light on.
  if (m_blinkOn == 1) {
    m_blinkOn = 0;
    PlaySound("MineBeep", nullptr);
    if (graphics) {
      graphics->SetFrame(m_instance, 1);
      graphics->SetScale(m_instance, kBlinkScale);
    }
  } else {
    m_blinkOn = 1;
    if (graphics) {
      graphics->SetFrame(m_instance, 0);
      graphics->SetScale(m_instance, kScale);
    }
  }
}
