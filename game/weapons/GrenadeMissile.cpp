/*
 * Implements the thrown grenade. The constructor sets its masks, its life and its radius checker.
 * Each Update spins it, runs the base's flight step and then moves the checker to the new
 * position. Detonate and Explode both tell the throwing weapon first through TellWeaponDone, which
 * clears the handle before calling, so the weapon hears at most once. SetColour picks the model by
 * colour through ModelOf.
 */
#include "weapons/GrenadeMissile.h"

#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/GrenadeWeapon.h"

namespace {
BaseEntity* MakeGrenadeMissile(int) { return new GrenadeMissile(); }
const EntityRegistration c_registration({GrenadeMissile::kTypeId}, &MakeGrenadeMissile,
                                        &BaseMissile::ReadSide);

constexpr uint32_t kWeightModel = 0x1040036;  // "Graphs\weight.zuv"
// "Graphs\grenad_y.zuv", "_r", "_g", "_p", "_o" for colours 1-5.
constexpr uint32_t kModels[6] = {kWeightModel, 0x10400c7, 0x1040083,
                                 0x10400c9,    0x10400ca, 0x10400c8};
}  // namespace

uint32_t GrenadeMissile::ModelOf(int colour) {
  // For example, colour 2 gives kModels[2], while 0 or 6 falls back to the weight model.
  return colour >= 1 && colour <= 5 ? kModels[colour] : kWeightModel;
}

GrenadeMissile::GrenadeMissile() {
  m_shape.SetMasks(kCategory, kOwnCollidesWith);
  m_lifetimeMs = kLifetimeMs;
  MakeChecker(kCheckerRadius, kCheckerCollidesWith);
}

GrenadeMissile::~GrenadeMissile() { KillChecker(); }

const char* GrenadeMissile::GetName() { return "Grenade Missile"; }

GrenadeWeapon* GrenadeMissile::GetWeapon() const { return m_weapon.Get<GrenadeWeapon>(); }

void GrenadeMissile::SetWeapon(GrenadeWeapon* weapon) { m_weapon = EntityRef(weapon); }

void GrenadeMissile::SetThrowPoint(const ZVector3&) {
  // The throw point itself is unused; only the collides-with mask narrows.
  m_shape.SetCollidesWith(kThrownCollidesWith);
}

void GrenadeMissile::SetColour(int colour) {
  m_colour = colour;
  ShowModel(ModelOf(colour), kModelScale);
}

void GrenadeMissile::TellWeaponDone() {
  GrenadeWeapon* weapon = GetWeapon();
  // The handle is cleared before the call, so anything that runs from OnMissileDone, such as a
  // second detonation, finds no weapon to tell again.
  m_weapon.Reset();
  if (weapon) weapon->OnMissileDone(this);
}

void GrenadeMissile::Update(int ms) {
  // The spin is per frame, whatever its length.
  m_rotation.z -= m_velocity.x * 0.001f;
  BaseMissile::Update(ms);
  // After the base step, so the checker sits where the grenade now is.
  MoveChecker(m_position);
}

void GrenadeMissile::Detonate() {
  // The IsAlive check makes a second detonation do nothing, so there is no second splat, paint or
  // damage circle.
  if (!IsAlive()) return;
  TellWeaponDone();
  StartExplosion(kExplosionKindSplat, m_colour, kSplatScale);
  if (g_GameRoot) {
    // The paint message carries x, y, the reach in block sizes and the side as a float.
    float area[4] = {m_position.x, m_position.y, kPaintReach, static_cast<float>(m_side)};
    g_GameRoot->SendMessage(MSG_PAINT_BLOCKS, m_colour, area);
  }
  BaseMissile::Detonate();
  StartHavocRadius(kDamageRadius, kDamage);
}

void GrenadeMissile::Explode(float radius, int side, int damage) {
  if (!IsAlive()) return;
  TellWeaponDone();
  BaseMissile::Explode(radius, side, damage);
}

void GrenadeMissile::OnHitBlock(BaseEntity* block, const ZVector3* point,
                                const ZVector3* normal) {
  OnHitSolid(block, point, normal);
}

void GrenadeMissile::OnHitBoat(BaseEntity* boat, const ZVector3* point, const ZVector3* normal) {
  // A null boat is ignored; Meets decides whether the boat counts.
  if (boat && Meets(boat)) Bounce(point, normal);
}
