// The character's weapon handling: the weapon list and the weapon stack as
// sources, taking a weapon out into the hand, stowing, swapping, dropping,
// the weapon HUD record, the weapon and hand positions and the missiles in
// flight. The state machine (CharacterEntityAnimation.cpp) decides when.
#include <algorithm>

#include "ZuvLog.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/WeaponTypes.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/WeaponList.h"
#include "weapons/BaseWeapon.h"

namespace {
// Node the weapon is attached to and the hand position is read from.
constexpr const char* kHandNode = "CharHand";

// The types whose weapon stays in the hand, shown again by its TakeOut,
// when drawn from the list or from the stack.
bool TakesOutFromListInHand(int type) {
  return IsDynamiteType(type) || IsGrenadeType(type) || IsShotgunType(type) || IsLaserType(type);
}
// Same as the list rule, except that types 1307 and 1305 drawn from the stack are not shown again
// through TakeOut.
bool TakesOutFromStackInHand(int type) {
  return (IsDynamiteType(type) && type != 1307) || (IsGrenadeType(type) && type != 1305) ||
         IsShotgunType(type) || IsLaserType(type);
}
}  // namespace

BaseWeapon* CharacterEntity::GetHeldWeapon() const { return m_heldWeapon.Get<BaseWeapon>(); }

// --- Sources ---

bool CharacterEntity::IsWeaponAvailable() const {
  int colour = 0;
  // True when the list has an entry at the current index or the stack has anything; the colour is
  // not used.
  if (g_WeaponList && g_WeaponList->GetWeapon(static_cast<unsigned>(m_weaponListIndex), &colour)) {
    return true;
  }
  return !m_weaponStack->IsEmpty();
}

void CharacterEntity::GetNextWeaponInfo(int* type, int* colour) const {
  int t = 0, c = 0;
  if (g_WeaponList) t = g_WeaponList->GetWeapon(static_cast<unsigned>(m_weaponListIndex), &c);
  if (type) *type = t;
  // The colour is reported only with a non-zero type.
  if (colour) *colour = t != 0 ? c : 0;
}

void CharacterEntity::GetStackedWeaponInfo(int* type, int* colour) const {
  if (type) *type = m_weaponStack->TopType();
  if (colour) *colour = m_weaponStack->TopColour();
}

void CharacterEntity::GetHeldWeaponInfo(int* type, int* colour) const {
  int t = 0, c = 0;
  BaseWeapon* weapon = GetHeldWeapon();
  // The HUD shows no held weapon once it has fired or used up its uses.
  if (weapon && !weapon->HasFired() && weapon->GetUsesLeft() > 0) {
    t = weapon->GetTypeId();
    c = weapon->GetColour();
  }
  if (type) *type = t;
  if (colour) *colour = c;
}

bool CharacterEntity::IsHeldWeaponInUse() const {
  BaseWeapon* weapon = GetHeldWeapon();
  return weapon && weapon->IsStorable();
}

// --- Taking out ---

BaseWeapon* CharacterEntity::MakeWeapon(int type, int colour) {
  BaseEntity* entity = CreateEntity(type);
  auto* weapon = dynamic_cast<BaseWeapon*>(entity);
  // A created entity that is not a weapon is killed at once.
  if (!weapon) {
    // Not a weapon: it must not stay in the world.
    if (entity && g_GameRoot) g_GameRoot->KillEntity(entity);
    return nullptr;
  }
  // A drawn weapon answers IsStorable from its own class only (the crate
  // bazookas keep theirs).
  weapon->SetStorable(false);
  weapon->SetColour(colour);
  weapon->SetSide(m_side);
  weapon->SetOwner(this, m_side);
  weapon->MakeReady();
  // Both TakeOut functions return early while a weapon is held, so this is reached only with an
  // empty hand.
  m_heldWeapon = EntityRef(weapon);
  return weapon;
}

bool CharacterEntity::TakeOutFromList(bool fallBack) {
  // A held weapon counts as taken out; only the listed types are shown again.
  if (BaseWeapon* held = GetHeldWeapon()) {
    // Put away in the hand: shown again.
    if (TakesOutFromListInHand(held->GetTypeId())) held->TakeOut();
    return true;
  }
  int colour = 0;
  const int type =
      g_WeaponList ? g_WeaponList->GetWeapon(static_cast<unsigned>(m_weaponListIndex), &colour) : 0;
  // An empty list falls back to the stack once; passing false stops the two sources from calling
  // each other in a loop.
  if (type == 0) return fallBack && TakeOutFromStack(false);
  m_fromStack = 0;
  // The index moves on before the weapon is made, so a failed make still uses up the entry.
  ++m_weaponListIndex;
  if (!MakeWeapon(type, colour)) return false;
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("WeaponPutAway", &m_position);
  return true;
}

bool CharacterEntity::TakeOutFromStack(bool fallBack) {
  if (BaseWeapon* held = GetHeldWeapon()) {
    if (TakesOutFromStackInHand(held->GetTypeId())) held->TakeOut();
    return true;
  }
  int32_t type = 0, colour = 0;
  m_weaponStack->Pop(&type, &colour);
  // A type of 0 from Pop means nothing was stacked; the list is tried once.
  if (type == 0) return fallBack && TakeOutFromList(false);
  if (!MakeWeapon(type, colour)) return false;
  m_fromStack = 1;
  return true;
}

bool CharacterEntity::TakeOutWeapon() {
  // SwapWeapon flips m_fromStack, which chooses the source here.
  return m_fromStack ? TakeOutFromStack(true) : TakeOutFromList(true);
}

void CharacterEntity::AttachWeaponToHand() {
  BaseWeapon* weapon = GetHeldWeapon();
  if (!weapon) return;
  if (g_GraphicalResourceManager && weapon->GetInstance() != -1) {
    g_GraphicalResourceManager->ConnectInstances(weapon->GetInstance(), m_instance, kHandNode);
  }
  weapon->AttachCrosshairMarkers();
  SendHudRecord();
}

void CharacterEntity::DetachWeapon(BaseWeapon* weapon) {
  if (weapon && weapon->GetInstance() != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->ConnectInstances(weapon->GetInstance(), -1, "");
  }
}

// --- Putting away ---

void CharacterEntity::StowWeapon() {
  BaseWeapon* weapon = GetHeldWeapon();
  if (!weapon) return;
  const int type = weapon->GetTypeId();
  // These stay in the hand, shrunk and hidden.
  const bool staysInHand =
      (IsDynamiteType(type) && !weapon->IsFinished()) ||
      (IsGrenadeType(type) && !weapon->IsFinished() && weapon->HasFired()) ||
      ((IsShotgunType(type) || IsLaserType(type)) && weapon->GetUsesLeft() == 1);
  if (staysInHand) {
    weapon->PutAway();
    return;
  }
  DetachWeapon(weapon);
  if (!weapon->IsFinished()) {
    // An unfinished weapon goes back to its source: storable ones onto the stack, list ones by
    // stepping the index back, which never goes below 0 (index 3 becomes 2).
    if (weapon->IsStorable()) {
      m_weaponStack->Push(weapon->GetTypeId(), weapon->GetColour());
    } else {
      // The same list entry is drawn next time.
      m_weaponListIndex = std::max(m_weaponListIndex - 1, 0);
    }
  }
  weapon->Remove();
  m_heldWeapon.Reset();
}

bool CharacterEntity::CanSwap() const {
  BaseWeapon* weapon = GetHeldWeapon();
  if (!weapon) return true;
  const int type = weapon->GetTypeId();
  // Matches the stay-in-hand rule: dynamite never swaps, and a shotgun or laser on its last use
  // does not.
  if (IsDynamiteType(type)) return false;
  if (IsShotgunType(type) || IsLaserType(type)) return weapon->GetUsesLeft() != 1;
  return true;
}

void CharacterEntity::SwapWeapon() {
  // The request flag makes this act once until DrawStep clears it.
  if (BoatHealth() < 1 || m_swapRequest || !CanSwap()) return;
  m_swapRequest = 1;
  m_swapping = 1;
  if (m_fromStack) {
    m_fromStack = 0;  // back to the list weapon
  } else if (m_weaponStack->IsEmpty()) {
    // With nothing stacked the request is dropped, though m_swapping stays set.
    m_swapRequest = 0;  // nothing to swap to
  } else {
    m_fromStack = 1;
  }
}

void CharacterEntity::PushWeapon(int type, int colour) {
  m_weaponStack->Push(type, colour);
  m_hudDirty = 1;
  SendHudRecord();
}

void CharacterEntity::EmptySpecialWeapons() {
  // The old stack is dropped and a new one made below, so special weapons are cleared; a storable
  // held weapon is removed as well.
  m_weaponStack.reset();
  if (BaseWeapon* weapon = GetHeldWeapon(); weapon && weapon->IsStorable()) {
    DetachWeapon(weapon);
    weapon->Remove();
    m_heldWeapon.Reset();
    if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
      graphics->StopAnimation(m_instance, m_animHandle);
      if (const BoatEntity* boat = GetBoat()) {
        graphics->StopAnimation(boat->GetInstance(), m_boatAnimHandle);
      }
    }
    // After its animations stop, BackMoveStep chooses the next state.
    BackMoveStep();
  }
  m_weaponStack = std::make_unique<WeaponStack>();
  SendHudRecord();
}

void CharacterEntity::DropWeapon() {
  if (BaseWeapon* weapon = GetHeldWeapon()) {
    DetachWeapon(weapon);
    weapon->Remove();
  }
  m_heldWeapon.Reset();
  WeightsOff();
  PlayPairedAnimation("Start", 1.0f);
  // The list starts again from its first entry.
  m_weaponListIndex = 0;
  m_animState = 0;
}

// --- The HUD ---

void CharacterEntity::SendHudRecord() {
  WeaponHudRecord& record = m_hudRecord;
  record.side = m_side;
  record.changed = 0;
  const auto take = [this](int32_t* type, int32_t* colour, int newType, int newColour) {
    // A field is updated and marks the record dirty only when its type or colour differs.
    if (*type != newType || *colour != newColour) {
      *type = newType;
      *colour = newColour;
      m_hudDirty = 1;
    }
  };
  int type = 0, colour = 0;
  GetStackedWeaponInfo(&type, &colour);
  take(&record.stackedType, &record.stackedColour, type, colour);
  GetHeldWeaponInfo(&type, &colour);
  take(&record.heldType, &record.heldColour, type, colour);
  GetNextWeaponInfo(&type, &colour);
  take(&record.nextType, &record.nextColour, type, colour);
  // A new held weapon only sets the changed flag, except during a swap.
  if (!(m_heldWeapon == m_lastHeldWeapon)) {
    // A new weapon in the hand; the record is not sent for this alone.
    if (!m_swapping) record.changed = 1;
    m_lastHeldWeapon = m_heldWeapon;
  }
  // The message goes out only after a field changed or PushWeapon marked the record dirty.
  if (!m_hudDirty) return;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_HUD_WEAPON_UPDATE, 0, &record);
  m_hudDirty = 0;
}

// --- Positions ---

ZVector3 CharacterEntity::GetWeaponPosition() {
  BaseWeapon* weapon = GetHeldWeapon();
  if (!weapon) return m_position;
  const int32_t pivot = weapon->GetPivotMarker();
  ZMatrix43 transform = ZMatrix43::Identity;
  // With no pivot or no transform the character's position is returned and an error is logged.
  if (pivot == -1 || !g_GraphicalResourceManager ||
      !g_GraphicalResourceManager->GetTransform(pivot, &transform)) {
    g_GlobalApp_LogContext.Info() << "Error!!! CharacterEntity-GetWeaponPosition\n";
    return m_position;
  }
  // Also moves the weapon to the pivot and gives it the character's depth offset.
  weapon->SetPosition(transform.translation);
  weapon->SetDepthOffset(m_depthOffset);
  return transform.translation;
}

ZVector3 CharacterEntity::GetWeaponAimDirection() const {
  BaseWeapon* weapon = GetHeldWeapon();
  return weapon ? weapon->GetAimDirection() : ZVector3(0.0f, 0.0f, 0.0f);
}

ZVector3 CharacterEntity::GetHandPosition() const {
  ZVector3 at = m_position;
  if (g_GraphicalResourceManager) {
    ReadNodePosition(*g_GraphicalResourceManager, m_instance, kHandNode, &at);
  }
  return at;
}

// --- Missiles in flight ---

int CharacterEntity::AddMissile(BaseEntity* missile) {
  m_missiles.emplace_back(missile);
  // The list and the counter grow together; the count is what DrawStep checks before drawing.
  return ++m_missileCount;
}

int CharacterEntity::RemoveMissile(BaseEntity* missile) {
  const EntityRef gone(missile);
  auto found = std::find(m_missiles.begin(), m_missiles.end(), gone);
  if (found != m_missiles.end()) m_missiles.erase(found);
  // The counter never goes below zero; the list entry is erased even when the count is already
  // zero.
  if (m_missileCount == 0) {
    g_GlobalApp_LogContext.Info()
        << "CharacterEntity - error trying to reduce missile count less than zero\n";
    return 0;
  }
  return --m_missileCount;
}
