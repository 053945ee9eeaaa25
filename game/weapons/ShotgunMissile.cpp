/*
 * Resolves one shotgun shot. OnCollision keeps only contacts with strike targets, and Update picks
 * the nearest live one ahead of the muzzle and hands it to Strike. Strike chooses the effect by
 * the struck entity's type. The missile dies after its first update whether or not anything was
 * hit.
 */
#include "weapons/ShotgunMissile.h"

#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeShotgunMissile(int) { return new ShotgunMissile(); }
const EntityRegistration c_registration({ShotgunMissile::kTypeId}, &MakeShotgunMissile,
                                        &BaseMissile::ReadSide);

}  // namespace

ShotgunMissile::ShotgunMissile() = default;

ShotgunMissile::~ShotgunMissile() = default;

const char* ShotgunMissile::GetName() { return "Shotgun Missile"; }

void ShotgunMissile::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  if (other && IsStrikeTarget(other->GetTypeId())) OnHitBlock(other, point, normal);
}

void ShotgunMissile::Update(int) {
  float nearest = kNoContact;
  const Contact* hit = nullptr;
  // Only contacts strictly ahead (along > 0) whose entity still exists count, and nothing at or
  // beyond kNoContact is picked. For example, contacts at 4 and 9 pick 4, and a contact at -2 is
  // behind and skipped.
  for (const Contact& contact : m_contacts) {
    const float along = Along(contact.point);
    if (0.0f < along && along < nearest && contact.entity) {
      nearest = along;
      hit = &contact;
    }
  }
  if (hit) Strike(hit->entity.Get(), hit->point);
  // Clearing and dying in the same update means contacts from any later pass are never acted on.
  m_contacts.clear();
  SetAlive(false);
}

void ShotgunMissile::Strike(BaseEntity* entity, const ZVector3& at) {
  switch (entity->GetTypeId()) {
    case kLandBlockType: {
      const int blockColour = GetBlockColour(entity);
      if (blockColour == kBouncyBlock) return;
      // A nonzero override replaces the block's colour type in the comparison with the shot's
      // colour.
      const int k = m_colourOverride != 0 ? m_colourOverride : blockColour;
      if (k == m_colour || k == kRainbowBlock) {
        StartExplosionAt(at, kExplosionKindFlare, m_colour, 1.0f);
      } else {
        StartExplosionAt(at, kExplosionKindSplat, m_colour, kSplatScale);
      }
      if (g_GameRoot) g_GameRoot->SendMessage(MSG_BLOCK_STRUCK, GetHandle(), entity);
      return;
    }
    case kStarType:
    case kTargetType:
    case kCrateType:
      ShatterPickup(entity);
      StartExplosionAt(at, kExplosionKindSplat, m_colour, kSplatScale);
      return;
    case kDividerType:
      StartExplosionAt(at, kExplosionKindSplat, m_colour, kSplatScale);
      return;
    case kParachuteType:
      HandToParachute(entity);
      return;
    default:
      return;
  }
}
