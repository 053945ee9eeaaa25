/*
 * Runs a hand-held weapon's state machine in m_state: StartAiming moves Ready to Aiming and lights
 * the crosshair, StartCharging moves on to Charging and shows a power bar, and Update fills the
 * bar and calls Fire once it is full. A fired weapon becomes Finished when m_usesLeft reaches 0,
 * and Release then marks it Spent. The crosshair, power bar and owner are held by EntityRef
 * handles, so they read as null once removed, and the helper entities are killed through the game
 * root. Launch geometry comes from two marker instances hung on the weapon model: the pivot is
 * projected onto the launch plane and the aim runs from the origin marker to the pivot. A colour
 * hook is registered during static initialisation.
 */
#include "weapons/BaseWeapon.h"

#include <algorithm>
#include <limits>

#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/PowerBarEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameRoot.h"
#include "weapons/Crosshair.h"
#include "win/kernel.h"

namespace {
// The factory's colour rule for the coloured weapon ids.
void SetWeaponColour(BaseEntity* entity, int colour) {
  if (auto* weapon = dynamic_cast<BaseWeapon*>(entity)) weapon->SetColour(colour);
}
// The comma expression registers the hook while the constant is initialised; the bool is never
// read.
const bool c_colourHook = (EntityRegistry::SetWeaponColourHook(&SetWeaponColour), true);

// rand() % 5 picks red, green, yellow, purple, orange.
int RandomWeaponColour() {
  static constexpr int kColours[5] = {2, 3, 1, 4, 5};
  // zwin_rand() % 5 picks an index from 0 to 4 into the five colours.
  return kColours[zwin_rand() % 5];
}

void KillEntity(EntityRef& ref) {
  if (BaseEntity* entity = ref.Get(); entity && g_GameRoot) g_GameRoot->KillEntity(entity);
  // The handle is reset even when there is no root to kill the entity.
  ref.Reset();
}
}  // namespace

BaseWeapon::BaseWeapon() : m_colour(RandomWeaponColour()) {
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(0, kCollidesWith);
}

BaseWeapon::~BaseWeapon() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t marker : {m_pivotMarker, m_originMarker}) {
      if (marker == -1) continue;
      // Each marker is disconnected from the model before it is deleted.
      graphics->ConnectInstances(marker, -1, "");
      graphics->DeleteInstance(marker);
    }
  }
  m_pivotMarker = m_originMarker = -1;
}

const char* BaseWeapon::GetName() { return "Weapon"; }

CharacterEntity* BaseWeapon::GetOwner() const { return m_owner.Get<CharacterEntity>(); }

PowerBarEntity* BaseWeapon::GetPowerBar() const { return m_powerBar.Get<PowerBarEntity>(); }

Crosshair* BaseWeapon::GetCrosshair() { return m_crosshair.Get<Crosshair>(); }

void BaseWeapon::SetCrosshair(Crosshair* crosshair) { m_crosshair = EntityRef(crosshair); }

void BaseWeapon::SetPowerBar(PowerBarEntity* powerBar) { m_powerBar = EntityRef(powerBar); }

void BaseWeapon::MakeCrosshair() {
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  SetCrosshair(dynamic_cast<Crosshair*>(CreateEntityAt(Crosshair::kTypeId, m_position, zero, zero)));
}

void BaseWeapon::MakePowerBar() {
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  SetPowerBar(
      dynamic_cast<PowerBarEntity*>(CreateEntityAt(PowerBarEntity::kTypeId, m_position, zero, zero)));
}

void BaseWeapon::SetHandScale(float scale, bool showCrosshair) {
  m_scale.Set(scale, scale, scale);
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetScale(m_instance, m_scale);
  }
  if (Crosshair* crosshair = GetCrosshair()) crosshair->SetVisible(showCrosshair);
}

void BaseWeapon::KillCrosshair() { KillEntity(m_crosshair); }

void BaseWeapon::KillPowerBar() { KillEntity(m_powerBar); }

// --- State ---

bool BaseWeapon::IsAiming() { return m_state == kWeaponStateAiming; }

bool BaseWeapon::IsHandHeld() { return true; }

bool BaseWeapon::IsThrown() { return false; }

bool BaseWeapon::IsCharging() { return m_state == kWeaponStateCharging; }

bool BaseWeapon::HasFired() {
  return m_state == kWeaponStateFired || m_state == kWeaponStateReleasedWhileAiming ||
         m_state == kWeaponStateSpent;
}

bool BaseWeapon::IsFinished() {
  return m_state == kWeaponStateFinished || m_state == kWeaponStateSpent;
}

void BaseWeapon::MakeReady() {
  // Any state, including Spent, goes straight back to Ready.
  if (m_state != kWeaponStateReady) m_state = kWeaponStateReady;
}

void BaseWeapon::Release() {
  // Only Aiming and Finished change; other states are left as they are.
  if (m_state == kWeaponStateAiming) {
    m_state = kWeaponStateReleasedWhileAiming;
  } else if (m_state == kWeaponStateFinished) {
    m_state = kWeaponStateSpent;
  }
}

// Spent counts both as idle and, in IsFinished and HasFired, as done.
bool BaseWeapon::IsIdle() { return m_state == kWeaponStateIdle || m_state == kWeaponStateSpent; }

bool BaseWeapon::IsReady() { return m_state == kWeaponStateReady; }

bool BaseWeapon::IsStorable() { return m_storable; }

void BaseWeapon::StartAiming() {
  // Aiming can only begin from Ready.
  if (m_state != kWeaponStateReady) return;
  m_state = kWeaponStateAiming;
  if (Crosshair* crosshair = GetCrosshair()) crosshair->SetLit(true);
}

void BaseWeapon::Finish() {
  m_state = kWeaponStateFinished;
  if (Crosshair* crosshair = GetCrosshair()) crosshair->SetLit(false);
}

void BaseWeapon::StartCharging() {
  if (m_state == kWeaponStateAiming) {
    // An unlit crosshair has not finished coming up: nothing at all yet.
    const Crosshair* crosshair = GetCrosshair();
    // With no crosshair at all, charging starts at once.
    if (crosshair && !crosshair->IsLit()) return;
    m_state = kWeaponStateCharging;
  }
  // Outside Aiming the state is unchanged, but an existing bar is still placed and shown.
  PowerBarEntity* bar = GetPowerBar();
  if (!bar) return;
  // The crosshair is killed only once there is a bar to take its place.
  KillCrosshair();
  ZVector3 base;
  GetPivotPosition(base);
  bar->SetBasePoint(base);
  bar->SetDirection(GetAimDirection());
  bar->SetBarVisible(true);
}

void BaseWeapon::Fire() {
  // The game mode's count of shots, for the firing side's half.
  if (m_side >= 0 && m_side <= 3) {
    // Only sides 0-3 count a shot; side & 1 picks the half.
    AddToCounter(static_cast<uint8_t>(m_side & 1), static_cast<int8_t>(g_WeaponCounter), 1);
  }
  // Killing the bar also ends the charge loop in Update, since GetPowerBar then returns null.
  KillPowerBar();
}

void BaseWeapon::Launch(float, float, float) {}

void BaseWeapon::AimUp() {
  Crosshair* crosshair = GetCrosshair();
  // Ignored outside Aiming or without a crosshair.
  if (m_state == kWeaponStateAiming && crosshair) crosshair->NoteAimUp();
}

void BaseWeapon::AimDown() {
  Crosshair* crosshair = GetCrosshair();
  if (m_state == kWeaponStateAiming && crosshair) crosshair->NoteAimDown();
}

void BaseWeapon::SetOwner(CharacterEntity* owner, int side) {
  m_owner = EntityRef(owner);
  m_side = side;
  if (Crosshair* crosshair = GetCrosshair()) crosshair->SetOwner(owner);
  float scale = 1.0f;
  if (owner && owner->GetTypeId() == kScaledOwnerType && g_GameDataStore) {
    float factor = 1.0f;
    // Example: a stored factor of 2 gives scale 0.5; a missing or non-positive factor keeps 1.
    if (g_GameDataStore->GetFloat(kScaleValue, &factor) && factor > 0.0f) scale = 1.0f / factor;
  }
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetScale(m_instance, scale);
  }
}

void BaseWeapon::Remove() {
  KillCrosshair();
  KillPowerBar();
  // Relies on the order of the state values: any state before Fired becomes Idle, and the rest
  // become Spent.
  m_state = m_state < kWeaponStateFired ? kWeaponStateIdle : kWeaponStateSpent;
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_instance);
  }
  m_instance = -1;
  SetAlive(false);
}

void BaseWeapon::NoOp() {}

void BaseWeapon::SetColour(int colour) {
  m_colour = colour;
  if (Crosshair* crosshair = GetCrosshair()) crosshair->SetColour(colour);
}

float BaseWeapon::GetChargeFraction() {
  const PowerBarEntity* bar = GetPowerBar();
  // With no bar the charge counts as full; a charge of 50 on a maximum of 200 gives 0.25.
  return bar ? bar->GetCharge() / bar->GetMaximum() : 1.0f;
}

void BaseWeapon::SetCarrierAngle(float angle) { m_carrierAngle = angle; }

int BaseWeapon::EvaluateShot(PlayerTask*, BaseEntity*, int counts[kShotCounts]) {
  // Clears every count and returns 0 as the base score.
  if (counts) std::fill(counts, counts + kShotCounts, 0);
  return 0;
}

bool BaseWeapon::HandleAIInstruction(PlayerTask&) { return false; }

void BaseWeapon::FireAt(float, float, float) {}

int32_t BaseWeapon::GetPivotMarker() { return m_pivotMarker; }

void BaseWeapon::PutAway() {}

void BaseWeapon::TakeOut() {}

// The largest float stands for a fuse that never runs out.
float BaseWeapon::GetRemainingFuse() { return std::numeric_limits<float>::max(); }

// --- Launch geometry ---

void BaseWeapon::AttachCrosshairMarkers() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!GetCrosshair() || !graphics) return;
  // Taken out again (a weapon put away in the hand): the markers it has are
  // hung again, not made twice.
  if (m_pivotMarker == -1) graphics->CreateInstance(kMarkerResource, &m_pivotMarker);
  if (m_originMarker == -1) graphics->CreateInstance(kMarkerResource, &m_originMarker);
  // Each marker is connected to the weapon instance at its named attachment.
  if (m_pivotMarker != -1) graphics->ConnectInstances(m_pivotMarker, m_instance, "CrosshairPivot");
  if (m_originMarker != -1) {
    graphics->ConnectInstances(m_originMarker, m_instance, "CrosshairOrigin");
  }
}

void BaseWeapon::GetPivotPosition(ZVector3& out) {
  out.Set(0.0f, 0.0f, 0.0f);
  // Stays at zero with no pivot marker or no manager, or when GetTransform fails.
  if (m_pivotMarker == -1 || !g_GraphicalResourceManager) return;
  ZMatrix43 transform = ZMatrix43::Identity;
  if (!g_GraphicalResourceManager->GetTransform(m_pivotMarker, &transform)) return;
  const ZVector3& p = transform.translation;
  // Seen from the camera, onto the plane z = 15.
  const float toEye = kEyeZ - p.z;
  // s = (kEyeZ - kLaunchZ) / (kEyeZ - p.z) scales x and y as seen from the eye onto the launch
  // plane; a point level with the eye keeps s = 1.
  const float s = toEye != 0.0f ? (kEyeZ - kLaunchZ) / toEye : 1.0f;
  out.Set(p.x * s, p.y * s, kLaunchZ);
}

ZVector3 BaseWeapon::GetAimDirection() {
  if (m_pivotMarker == -1 || !g_GraphicalResourceManager) return ZVector3(0.0f, 0.0f, 0.0f);
  ZMatrix43 pivot = ZMatrix43::Identity;
  g_GraphicalResourceManager->GetTransform(m_pivotMarker, &pivot);
  ZMatrix43 origin = pivot;
  // With no origin marker, origin equals pivot and the direction comes out zero.
  if (m_originMarker != -1) g_GraphicalResourceManager->GetTransform(m_originMarker, &origin);
  m_aimDirection = pivot.translation - origin.translation;
  // The direction is flattened onto the play plane and cached in m_aimDirection.
  m_aimDirection.z = 0.0f;
  return m_aimDirection;
}

void BaseWeapon::GetAimFrame(ZVector3& launchPoint, ZVector3& direction) {
  GetPivotPosition(launchPoint);
  direction = GetAimDirection();
}

// --- Per frame ---

void BaseWeapon::Update(int ms) {
  if (m_pivotMarker != -1) {
    // The weapon follows the projected pivot when it has one, and otherwise its owner.
    GetPivotPosition(m_position);
  } else if (const CharacterEntity* owner = GetOwner()) {
    m_position = owner->GetPosition();
  }
  switch (m_state) {
    case kWeaponStateCharging: {
      PowerBarEntity* bar = GetPowerBar();
      if (!bar) break;
      // Example: a rate of 100 per second over a 20 ms step adds 2, capped at the maximum.
      bar->SetCharge(std::min(bar->GetCharge() + static_cast<float>(ms) * 0.001f *
                                                      bar->GetChargeRate(),
                              bar->GetMaximum()));
      ZVector3 launchPoint, direction;
      GetAimFrame(launchPoint, direction);
      bar->SetBasePoint(launchPoint);
      bar->SetDirection(direction);
      bar->SetBarVisible(true);
      // Fire kills the bar, so on the next step the state is still Charging but the case breaks at
      // once.
      if (bar->GetCharge() >= bar->GetMaximum()) Fire();
      break;
    }
    case kWeaponStateFired:
      // Stays Fired while uses remain.
      if (m_usesLeft == 0) m_state = kWeaponStateFinished;
      break;
    case kWeaponStateFinished:
      // Finished moves to Spent on the next step through Release.
      Release();
      break;
    default:
      break;
  }
}

void BaseWeapon::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3*) {
  // Only divider contacts with a contact point count.
  if (!other || other->GetTypeId() != kDividerType || !point) return;
  const CharacterEntity* owner = GetOwner();
  if (BoatEntity* boat = owner ? owner->GetBoat() : nullptr) {
    // The flag is true when the owner's boat is to the left of the contact point.
    boat->SetBounceSide(boat->GetPosition().x < point->x);
  }
}
