/*
 * Handles stars as pickups that end in one of two ways: a boat collects them or a missile shatters
 * them. Both ways credit a half through the shared mode-counter table, and the base pickup class
 * handles ordinary contact and the rest of collection. A switch kept in this file, set by
 * SetCollectionEnabled, decides whether collection also plays sound and music and scores.
 */
#include "entities/StarEntity.h"

#include "app/IAudioResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
constexpr int kBazookaMissileType = 1316;
constexpr int kLeftWater = 1326;
constexpr int kValueCollectPoints = 5001126;
constexpr int kValueOtherHalfPoints = 5001135;

bool c_collectStars = true;

BaseEntity* MakeStar(int) { return new StarEntity(); }
const EntityRegistration c_registration({StarEntity::kTypeId}, &MakeStar);
}  // namespace

void StarEntity::SetCollectionEnabled(bool enabled) { c_collectStars = enabled; }

bool StarEntity::IsCollectionEnabled() { return c_collectStars; }

StarEntity::StarEntity() {
  CreateInstance(kSprite, kRenderBin);
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(kCategory, kCollidesWith);
  m_position.Set(-100.0f, 0.0f, 0.0f);
  m_previousPosition = m_position;
}

StarEntity::~StarEntity() = default;

bool StarEntity::AnnounceCreation() { return true; }

bool StarEntity::AnnounceRemoval() { return true; }

const char* StarEntity::GetName() { return "Star"; }

void StarEntity::Update(int ms) {
  Pulse();
  PickupEntity::Update(ms);
}

void StarEntity::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  if (!other || !IsAlive()) return;
  if (other->GetTypeId() == kBazookaMissileType) {
    Shatter(other);
    return;
  }
  PickupEntity::OnCollision(other, point, normal);
}

void StarEntity::Collect(BaseEntity* boat) {
  const int side = SideOf(boat);
  // Sides 0 and 2 are half 0 and sides 1 and 3 are half 1, so the water message id is 1326 or
  // 1327.
  const int half = side & 1;
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_LOWER_WATER, kLeftWater + half, nullptr);
  // The mission counter is added even while collection is switched off.
  AddToCounter(static_cast<uint8_t>(half), static_cast<int8_t>(g_StarPickupCounters[0]), 1);
  if (c_collectStars) {
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("StarPickup", &m_position);
    if (g_GameRoot) {
      g_GameRoot->PostMessage(MSG_MUSIC_STAR_PICKUP, 0, nullptr);
      g_GameRoot->PostMessage(MSG_STAR_COLLECTED, side, nullptr);
    }
    PostScore(side, ReadPoints(kValueCollectPoints));
  }
  PickupEntity::Collect(boat);
}

void StarEntity::Shatter(BaseEntity* striker) {
  StartExplosion();
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("ExplosionStar", &m_position);
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_MUSIC_STAR_BLOWS_UP, 0, nullptr);
  // Without a striker the star still bursts and sounds, but no side is credited.
  if (striker) {
    const int side = StrikerSide(striker, 0);
    const int half = side & 1;
    // An x above 0 is half 1, and 0 or below is half 0. A shot on the shooter's own half only
    // counts; a shot across the middle also scores.
    const int starHalf = m_position.x > 0.0f ? 1 : 0;
    if (half == starHalf) {
      AddToCounter(static_cast<uint8_t>(half), static_cast<int8_t>(g_StarPickupCounters[1]), 1);
    } else {
      AddToCounter(static_cast<uint8_t>(half), static_cast<int8_t>(g_StarPickupCounters[2]), 1);
      PostScore(side, ReadPoints(kValueOtherHalfPoints));
    }
  }
  SetAlive(false);
}
