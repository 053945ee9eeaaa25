/*
 * A pickup crate that registers two entity type ids, one built plain and one built with empty
 * contents. SetContents chooses the message to post on collection and rebuilds the lid and body
 * graphics instances. Update refreshes the lid instance after the base update. A collision with
 * kBazookaMissileType shatters the crate and skips the base pickup handling. Collecting posts the
 * weapon, sound, music, collected and score events before handing off to PickupEntity::Collect.
 */
#include "entities/CrateEntity.h"

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/Message.h"
#include "tasks/MessageIds.h"

namespace {
constexpr int kBazookaMissileType = 1316;
constexpr int kPiranha = 26;
constexpr int kTorpedo = 53;
constexpr int kValueCollectPoints = 5001130;
constexpr int kValueOtherHalfPoints = 5001134;

BaseEntity* MakeCrate(int) { return new CrateEntity(); }
BaseEntity* MakeEmptyCrate(int) {
  auto* crate = new CrateEntity();
  crate->SetContents(CrateEntity::kEmpty);
  return crate;
}
// The registrations run during static initialisation and map each type id to its factory.
const EntityRegistration c_registration({CrateEntity::kTypeId}, &MakeCrate);
const EntityRegistration c_emptyRegistration({CrateEntity::kEmptyCrateTypeId}, &MakeEmptyCrate);
}  // namespace

// Codes inside each range map to consecutive ids. Example: 56 gives 1625 + 2 = 1627. Any code not
// listed gives 0.
int CrateEntity::WeaponForContents(int code) {
  switch (code) {
    case 3:
      return 1621;  // speed up
    case 12:
      return 1622;  // ghost crates
    case 74:
      return 1623;  // laser
    case 75:
      return 1656;  // mine
    default:
      break;
  }
  if (code >= 43 && code <= 48) return 1607 + (code - 43);  // sea monster .. boat repair
  if (code >= 49 && code <= 53) return 1615 + (code - 49);  // fish food .. torpedo
  if (code >= 54 && code <= 58) return 1625 + (code - 54);  // bazookas
  if (code >= 59 && code <= 63) return 1632 + (code - 59);  // shotguns
  if (code >= 64 && code <= 68) return 1639 + (code - 64);  // grenades
  if (code >= 69 && code <= 73) return 1646 + (code - 69);  // dynamite
  return 0;
}

CrateEntity::CrateEntity() {
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(kCategory, kCollidesWith);
  m_collectMessage = MSG_CRATE_NO_WEAPON;
}

CrateEntity::~CrateEntity() {
  if (m_lidInstance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_lidInstance);
  }
  // The reset to -1 leaves no stale handle behind.
  m_lidInstance = -1;
}

bool CrateEntity::AnnounceCreation() { return true; }

bool CrateEntity::AnnounceRemoval() { return true; }

const char* CrateEntity::GetName() { return "Crate"; }

void CrateEntity::SetContents(int code) {
  // kPiranha is stored as kTorpedo, so the contents and the weapon id both follow the torpedo.
  if (code == kPiranha) code = kTorpedo;
  m_contents = code;
  const bool weapon = code == 3 || code == 12 || code == kPiranha || (code >= 43 && code <= 75);
  m_collectMessage = weapon ? MSG_GIVE_WEAPON : MSG_CRATE_NO_WEAPON;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Without a graphics manager, the contents and the message are still set and no instances are
  // made.
  if (!graphics) return;
  // The old instances are deleted first, so repeated calls do not pile up instances.
  if (m_lidInstance != -1) graphics->DeleteInstance(m_lidInstance);
  if (m_instance != -1) graphics->DeleteInstance(m_instance);
  m_lidInstance = m_instance = -1;
  graphics->SetBin(kLidSprite, kLidRenderBin);
  graphics->CreateInstance(kLidSprite, &m_lidInstance);
  graphics->SetBin(kBodySprite, kBodyRenderBin);
  graphics->CreateInstance(kBodySprite, &m_instance);
}

void CrateEntity::Update(int ms) {
  // Pulse runs before the base update, and the lid then takes the resulting position and rotation
  // with its own scale.
  Pulse();
  PickupEntity::Update(ms);
  if (m_lidInstance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_lidInstance, &m_position, &m_rotation, &m_lidScale,
                                            nullptr);
  }
}

void CrateEntity::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  // Collisions involving a null entity or a dead crate are ignored.
  if (!other || !IsAlive()) return;
  if (other->GetTypeId() == kBazookaMissileType) {
    Shatter(other);
    return;
  }
  PickupEntity::OnCollision(other, point, normal);
}

void CrateEntity::Collect(BaseEntity* boat) {
  const int side = SideOf(boat);
  // An empty crate posts no weapon message, but still plays the sound, posts the music and
  // collected messages, and scores.
  if (m_contents != kEmpty && g_GameRoot) {
    g_GameRoot->PostMessage(m_collectMessage, side,
                            MessageDataFromInt(WeaponForContents(m_contents)));
  }
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("CratePickup", &m_position);
  if (g_GameRoot) {
    g_GameRoot->PostMessage(MSG_MUSIC_CRATE_PICKUP, 0, nullptr);
    g_GameRoot->PostMessage(MSG_CRATE_COLLECTED, side, nullptr);
  }
  PostScore(side, ReadPoints(kValueCollectPoints));
  PickupEntity::Collect(boat);
}

void CrateEntity::Shatter(BaseEntity* striker) {
  StartExplosion();
  SetAlive(false);
  if (!striker) return;
  const int side = StrikerSide(striker, 0);
  // x > 0 counts as half 1. Example: side 2 has parity 0; a crate at x 5 is in half 1; they
  // differ, so the points are posted.
  const int crateHalf = m_position.x > 0.0f ? 1 : 0;
  if (crateHalf != (side & 1)) PostScore(side, ReadPoints(kValueOtherHalfPoints));
}
