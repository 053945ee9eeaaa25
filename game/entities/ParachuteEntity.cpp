/*
 * Runs one falling parachute target. Launch picks its side, fall speed and start point, and hangs
 * the cargo and marker sprites under the model. Each Update lowers the model and reads the cargo's
 * world position back as the entity's own. The sea (through OnCollision) and missiles (through the
 * catcher hook installed here) both end in Burst, which spawns one explosion and kills the entity.
 * A qualifying missile of the parachute's own half first triggers DropCrate.
 */
#include "entities/ParachuteEntity.h"

#include "app/IGraphicalResources.h"
#include "entities/CrateEntity.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "weapons/BaseMissile.h"
#include "weapons/ExplosionEntity.h"
#include "win/kernel.h"

namespace {
constexpr int kWaterType = 1006;

// The crate a parachute drops, by a draw of rand() mod 35.
constexpr int kCrateContents[ParachuteEntity::kCrateTableSize] = {
    75, 75,                  // mine
    74, 74,                  // laser
    52,                      // double damage
    12,                      // ghost crates
    3,                       // speed up
    51,                      // shield
    59, 60, 61, 62, 63,      // shotguns
    64, 65, 66, 67, 68,      // grenades
    69, 69,                  // dynamite (red)
    43,                      // sea monster
    44, 44, 44,              // weather
    45,                      // reverse controls
    46,                      // time stands still
    48, 48, 48, 48,          // boat repair
    26,                      // stored as a torpedo
    49,                      // fish food
    50,                      // sailor's delight
    53, 53};                 // torpedo

// Missiles hand themselves to the parachute they hit.
void CatchMissile(BaseEntity* parachute, BaseMissile* missile) {
  // The cast screens out entities that are not parachutes; a hit on one of those does nothing
  // here.
  if (auto* chute = dynamic_cast<ParachuteEntity*>(parachute)) chute->OnMissileHit(missile);
}
// The comma expression installs the hook during static initialisation and yields true, so no call
// site is needed.
const bool c_catcher = (BaseMissile::SetParachuteCatcher(&CatchMissile), true);

BaseEntity* MakeParachute(int) { return new ParachuteEntity(); }
int ParachuteSide(const BaseEntity* entity) {
  // The cast is unchecked because the registration binds this reader to kTypeId only. It lets
  // PickupEntity::SideOf read a parachute's side from a plain BaseEntity.
  return static_cast<const ParachuteEntity*>(entity)->GetSide();
}
const EntityRegistration c_registration({ParachuteEntity::kTypeId}, &MakeParachute,
                                        &ParachuteSide);

// Connecting to parent -1 with an empty node name unhooks the sprite before it is deleted. A
// handle of -1 is left alone, and the handle is cleared even when there is no graphics manager.
void Detach(int32_t* instance) {
  if (*instance == -1) return;
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->ConnectInstances(*instance, -1, "");
    g_GraphicalResourceManager->DeleteInstance(*instance);
  }
  *instance = -1;
}
}  // namespace

int ParachuteEntity::CrateContentsForDraw(int draw) {
  // An out-of-range draw gives 0 rather than reading past the table: draw 4 gives 52, draw 35
  // gives 0.
  return draw >= 0 && draw < kCrateTableSize ? kCrateContents[draw] : 0;
}

ParachuteEntity::ParachuteEntity() = default;

ParachuteEntity::~ParachuteEntity() {
  Detach(&m_cargoInstance);
  Detach(&m_markerInstance);
  if (m_parachuteInstance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_parachuteInstance);
  }
  m_parachuteInstance = -1;
}

const char* ParachuteEntity::GetName() { return "Parachute"; }

void ParachuteEntity::Launch(int side, float speed) {
  m_side = side;
  // Speed is in units per millisecond of m_elapsed, so asking for 0.1 gives 0.08 to 0.12; at 0.1
  // the model goes from y 290 to 90 in 2000 ms.
  m_fallSpeed = speed * RandomBetween(0.8f, 1.2f);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->CreateInstance(kModel, &m_parachuteInstance);
    graphics->CreateInstance(kCargoSprite, &m_cargoInstance);
    graphics->CreateInstance(kMarkerSprite, &m_markerInstance);
    graphics->ConnectInstances(m_cargoInstance, m_parachuteInstance, "cargo");
    graphics->ConnectInstances(m_markerInstance, m_parachuteInstance, "locator1");
  }
  const float x = RandomBetween(64.0f, 256.0f);
  // Odd sides start at a positive x of 64 to 256, even sides at the mirrored negative x.
  m_descentPoint.Set((side & 1) ? x : -x, kStartY, 0.0f);
  m_shape.SetMasks(kCategory, kCollidesWith);
  m_shape.SetCircle(kRadius);
  m_elapsed = 0;
  m_burstKind = kBurstPlain;
  // The collision circle starts on the cargo, not at the origin, for the
  // pass that comes before the first update.
  if (m_parachuteInstance != -1) {
    g_GraphicalResourceManager->SetPosition(m_parachuteInstance, m_descentPoint);
  }
  m_position = GetCargoPosition();
  // Update returns at once until this is set.
  SetStarted(true);
}

ZVector3 ParachuteEntity::GetCargoPosition() const {
  ZMatrix43 transform = ZMatrix43::Identity;
  transform.GetTranslation() = m_position;
  // With no cargo sprite or no graphics manager, the identity transform carries m_position through
  // unchanged.
  if (m_cargoInstance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->GetTransform(m_cargoInstance, &transform);
  }
  return transform.GetTranslation();
}

void ParachuteEntity::Update(int ms) {
  if (!IsStarted()) return;
  m_elapsed += static_cast<uint32_t>(ms);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (m_parachuteInstance != -1) {
      // The falling animation is replayed whenever the last play has finished, so it loops.
      if (graphics->IsAnimationFinished(m_parachuteInstance, m_animationHandle)) {
        graphics->PlayAnimation(m_parachuteInstance, "Falling_Target", &m_animationHandle, 1.0f,
                                -1.0f);
      }
      graphics->SetPosition(m_parachuteInstance, m_descentPoint);
    }
  }
  m_position = GetCargoPosition();
  // The new point is applied on the next update; after 1000 ms at 0.1 it is y 190.
  m_descentPoint.y = kStartY - static_cast<float>(m_elapsed) * m_fallSpeed;
}

void ParachuteEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  if (other && other->GetTypeId() == kWaterType) Burst();
}

void ParachuteEntity::OnMissileHit(BaseMissile* missile) {
  // A dead parachute ignores later missiles, so a second hit in the same frame cannot drop a
  // second crate.
  if (!missile || !IsAlive()) return;
  const int type = missile->GetTypeId();
  if (type >= 1316 && type <= 1318) {
    // The bazooka, laser and shotgun of the parachute's own half win a crate.
    if ((missile->GetSide() & 1) == (m_side & 1)) DropCrate();
    // The star burst is set even for the other half, which wins nothing.
    m_burstKind = kBurstStar;
  }
  Burst();
}

void ParachuteEntity::Burst() {
  if (!IsAlive()) return;
  // If creation fails or yields another type, the parachute still dies, with no explosion.
  if (auto* explosion = dynamic_cast<ExplosionEntity*>(CreateEntity(ExplosionEntity::kTypeId))) {
    explosion->Start(m_burstKind, m_position.x, m_position.y, m_position.z, m_side, 0, 1.0f);
  }
  SetAlive(false);
}

void ParachuteEntity::DropCrate() {
  auto* crate = dynamic_cast<CrateEntity*>(CreateEntity(CrateEntity::kTypeId));
  if (!crate) return;
  // The slot is zwin_rand() modulo 35; a draw of 8 gives contents 59.
  crate->SetContents(CrateContentsForDraw(zwin_rand() % kCrateTableSize));
  crate->SetPosition(m_position);
  // It falls at once, with the light gravity.
  crate->SetPickupFlags(
      static_cast<uint8_t>((crate->GetPickupFlags() | kPickupHeld | kPickupBuoyant) &
                           ~kPickupInGrid));
  // A countdown of 0 is below 1, so PickupEntity::Update applies gravity from the first update.
  // With the grid flag cleared, Collect sends no release message.
  crate->SetHoldCountdown(0);
}
