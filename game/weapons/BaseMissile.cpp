/*
 * Implements the missile base: each step works out the position in closed form from a launch
 * point, launch velocity and elapsed time, counts down a lifetime and a fuse, and passes each
 * contact to a virtual hit handler chosen by the other entity's type id. SetPosition and
 * SetVelocity both reset the flight time, so every change of course starts a new arc that the next
 * Update evaluates. Detonate is the single exit: it runs the OnDetonate hook only for a missile in
 * flight, then clears the alive flag and the collision shape. Two file-scope function pointers,
 * set through static setters, let land blocks and parachutes plug in behaviour, and a detonate
 * hook is registered with the entity registry during static initialisation.
 */
#include "weapons/BaseMissile.h"

#include <cmath>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BigSplashEntity.h"
#include "entities/CollisionManager.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/PickupEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {
// Both stay null until a family registers one; GetBlockColour and HandToParachute test for null
// before calling.
BaseMissile::BlockColourReader c_blockColourReader = nullptr;
BaseMissile::ParachuteCatcher c_parachuteCatcher = nullptr;

// The root's detonate operation (MSG_GME_CLEAR_PROJECTILES) and a grenade
// detonated by its thrower's fire press: a missile's Detonate.
void DetonateMissile(BaseEntity* entity) {
  // An entity that is not a missile makes the cast yield null and is ignored.
  if (auto* missile = dynamic_cast<BaseMissile*>(entity)) missile->Detonate();
}
// The comma expression runs the registration while this namespace-scope constant is initialised,
// before any game code; the bool itself is never read.
const bool c_detonateHook = (EntityRegistry::SetDetonateHook(&DetonateMissile), true);

// Types of the other entity that the dispatch tells apart.
constexpr int kShieldType = 1153;
constexpr int kHavocRadiusType = 1659;

constexpr float kFishExplodeRadius = 80.0f;
constexpr int kFishExplodeDamage = 20;
constexpr float kSplashSize = -20.0f;
constexpr float kSinkSpeed = -30.0f;

// The mission's counters of lost and of spent missiles.
int8_t LostCounter() { return static_cast<int8_t>(g_MissileCounters[0]); }
int8_t SpentCounter() { return static_cast<int8_t>(g_MissileCounters[1]); }

// Sides 0 and 2 count for the first half, 1 and 3 for the second; other
// values for neither.
bool CounterHalf(int side, uint8_t* who) {
  // Only sides 0-3 are counted, and `who` is left untouched otherwise: side 2 gives 0 and side 3
  // gives 1.
  if (side < 0 || side > 3) return false;
  *who = static_cast<uint8_t>(side & 1);
  return true;
}

// Zero counts as the positive direction, so SameWay(0, 5) is true and SameWay(-1, 0) is false.
bool SameWay(float a, float b) { return (a >= 0.0f && b >= 0.0f) || (a < 0.0f && b < 0.0f); }
}  // namespace

BaseMissile::BaseMissile() {
  m_position.Set(0.0f, 0.0f, 0.0f);
  m_previousPosition.Set(0.0f, 0.0f, 0.0f);
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_shape.SetCircle(kRadius);
  m_shape.SetMasks(kCategory, kCollidesWith);
}

BaseMissile::~BaseMissile() {
  // Unlike OnLost, this uses side & 1 with no range check, so each destroyed missile adds one to
  // the spent counter of some half.
  AddToCounter(static_cast<uint8_t>(m_side & 1), SpentCounter(), 1);
}

ZVector3 BaseMissile::ArcPosition(const ZVector3& p0, const ZVector3& v0, float gravity,
                                  float t) {
  // Worked example: p0 (0,0,0), v0 (100,150,0), gravity 300 and t 1 give (100, 150 - 150, 0) =
  // (100, 0, 0).
  return p0 + v0 * t + ZVector3(0.0f, -0.5f * gravity * t * t, 0.0f);
}

ZVector3 BaseMissile::ArcVelocity(const ZVector3& v0, float gravity, float t) {
  // With the same launch, t 1 gives vy = 150 - 300 = -150, so the missile is coming down.
  return v0 + ZVector3(0.0f, -gravity * t, 0.0f);
}

bool BaseMissile::IsStrikeTarget(int typeId) {
  switch (typeId) {
    case kDividerType:
    case kLandBlockType:
    case kStarType:
    case kTargetType:
    case kCrateType:
    case kParachuteType:
      return true;
    default:
      return false;
  }
}

int BaseMissile::ReadSide(const BaseEntity* missile) {
  // The static_cast is unchecked, so it must only be registered for type ids whose entities really
  // are BaseMissile.
  return static_cast<const BaseMissile*>(missile)->m_side;
}

BaseMissile::BlockColourReader BaseMissile::SetBlockColourReader(BlockColourReader reader) {
  // The replaced reader is returned so the caller can put it back later.
  BlockColourReader previous = c_blockColourReader;
  c_blockColourReader = reader;
  return previous;
}

int BaseMissile::GetBlockColour(const BaseEntity* block) {
  // Gives colour type 0 when no reader is registered or the block is null.
  return c_blockColourReader && block ? c_blockColourReader(block) : 0;
}

BaseMissile::ParachuteCatcher BaseMissile::SetParachuteCatcher(ParachuteCatcher catcher) {
  ParachuteCatcher previous = c_parachuteCatcher;
  c_parachuteCatcher = catcher;
  return previous;
}

// --- Flight ---

void BaseMissile::Update(int ms) {
  // m_inFlight is only set further down this method, so m_flewBefore first becomes true on the
  // second Update; a missile that expires or falls on its first step is therefore treated as lost.
  if (m_inFlight) m_flewBefore = true;
  m_lifetimeMs -= ms;
  // The lifetime ends only once it goes negative: after steps adding up to exactly 5000 ms the
  // remainder is 0 and the missile flies one more step.
  if (m_lifetimeMs < 0 || m_position.y < kLostY) {
    if (!m_flewBefore) OnLost();
    Detonate();
    return;
  }
  m_inFlight = true;
  if (!m_fuseStopped) {
    m_fuseMs -= ms;
    // The fuse counts down only while m_fuseStopped is false; the default OnFuseExpired sets it
    // again, so the hook runs once each time the fuse is restarted.
    if (m_fuseMs < 0) OnFuseExpired();
  }
  // Milliseconds to seconds: a 16 ms step gives 0.016.
  m_frameSeconds = static_cast<float>(ms) * 0.001f;
  m_flightTime += m_frameSeconds;
  const float t = m_flightTime;
  // The arc is not restarted when gravity changes here, so the whole elapsed t is evaluated with
  // the new value.
  if (m_inWater) m_gravity = GetWaterHeight() > m_position.y ? 0.0f : kGravity;
  // The previous position has to be saved before the arc overwrites m_position.
  m_previousPosition = m_position;
  m_position = ArcPosition(m_launchPoint, m_launchVelocity, m_gravity, t);
  m_velocity = ArcVelocity(m_launchVelocity, m_gravity, t);
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, nullptr, nullptr);
  }
}

void BaseMissile::SetPosition(float x, float y, float z) {
  m_position.Set(x, y, z);
  // Previous position, launch point and time all reset together, so the next Update continues from
  // this point with t counting from zero and the launch velocity left as it was.
  m_previousPosition = m_position;
  m_launchPoint = m_position;
  m_flightTime = 0.0f;
}

void BaseMissile::SetPosition(const ZVector3& position) {
  SetPosition(position.x, position.y, position.z);
}

void BaseMissile::SetVelocity(float x, float y, float z) {
  m_velocity.Set(x, y, z);
  // Only the velocity starts over; the launch point stays where the last SetPosition put it.
  m_launchVelocity = m_velocity;
  m_flightTime = 0.0f;
}

void BaseMissile::SetVelocity(const ZVector3& velocity) {
  SetVelocity(velocity.x, velocity.y, velocity.z);
}

uint8_t BaseMissile::SetAlive(bool alive) {
  const uint8_t before = BaseEntity::SetAlive(alive);
  // With no shape the missile takes no further contacts; setting it alive again does not restore
  // the shape.
  if (!alive) m_shape.SetNone();
  return before;
}

// --- Ends ---

void BaseMissile::Detonate() {
  // A second Detonate on a dead missile does nothing, so OnDetonate runs at most once.
  if (!IsAlive()) return;
  // A missile detonated before its first step, or after an off-side bound cleared m_inFlight,
  // skips the hook.
  if (m_inFlight) OnDetonate();
  SetAlive(false);
}

void BaseMissile::OnDetonate() {}

void BaseMissile::OnBounced() {}

void BaseMissile::OnLost() {
  uint8_t who = 0;
  // An out-of-range side skips only the counting; the Junk is still made.
  if (CounterHalf(m_side, &who)) {
    AddToCounter(who, LostCounter(), 1);
  }
  // The Junk falls onto the firer's boat from above the top wall.
  ZVector3 at = GetPlayerPosition(m_side, m_position);
  at.y = kJunkY;
  // Nothing is placed when the factory returns null.
  if (BaseEntity* junk = CreateEntity(kJunkType)) junk->SetPosition(at);
}

void BaseMissile::SetFuse(int ms) { m_fuseMs = ms; }

void BaseMissile::OnFuseExpired() { m_fuseStopped = true; }

void BaseMissile::SetColour(int colour) { m_colour = colour; }

// --- Contacts ---

void BaseMissile::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  if (!IsAlive() || !other) return;
  const int type = other->GetTypeId();
  switch (type) {
    case kWaterType:
      // Once sinking (gravity 0) further water contacts are ignored, so each entry splashes once;
      // after rising above the surface gravity is back and a new contact splashes again.
      if (m_gravity != 0.0f) OnHitWater(other, point, normal);
      return;
    case kDividerType:
      OnHitDivider(other, point, normal);
      return;
    case 1113:
    case 1114:
    case 1135:
    case 1136:
      // These four ids make an explosion of radius 80 and damage 20 on the missile's side; the
      // missile itself is not detonated here.
      Explode(kFishExplodeRadius, m_side, kFishExplodeDamage);
      return;
    case kLandBlockType:
      OnHitBlock(other, point, normal);
      return;
    case kStarType:
    case kTargetType:
    case kCrateType:
      OnHitPickup(other, point, normal);
      return;
    case kShieldType:
    case RadiusCollisionChecker::kProbeTypeId:
      return;
    case RadiusCollisionChecker::kCharacterTypeId:
      // A character's checker stands for its character.
      if (auto* checker = dynamic_cast<RadiusCollisionChecker*>(other)) {
        // A checker that has no owner is ignored.
        if (BaseEntity* owner = checker->GetOwner()) OnHitCharacter(owner, point, normal);
      }
      return;
    case CollisionManager::kLeftWallType:
    case CollisionManager::kRightWallType:
    case CollisionManager::kTopWallType:
    case CollisionManager::kBottomWallType:
    case CollisionManager::kOffTopType:
    case CollisionManager::kOffBottomType:
    case kHavocRadiusType:
      // Walls, top and bottom bounds and damage circles have no effect on the missile.
      return;
    case CollisionManager::kOffLeftType:
    case CollisionManager::kOffRightType:
      // Gone off the side of the field; during its first step it flies on.
      m_inFlight = false;
      // Only after the first step and outside the water is the missile lost and detonated;
      // otherwise it just stops counting as in flight.
      if (m_flewBefore && !m_inWater) {
        OnLost();
        Detonate();
      }
      return;
    case kParachuteType:
      OnHitParachute(other, point, normal);
      return;
    default:
      break;
  }
  // Ids not matched by the switch: 1201-1209 go to OnHitCharacter and 1211-1219 to OnHitBoat; any
  // other id bounces unless the missile is in the water, where it is ignored.
  if (type >= 1201 && type <= 1209) {
    OnHitCharacter(other, point, normal);
  } else if (type >= 1211 && type <= 1219) {
    OnHitBoat(other, point, normal);
  } else if (!m_inWater) {
    OnHitSolid(other, point, normal);
  }
}

void BaseMissile::StartExplosion(int kind, int colour, float scale) {
  StartExplosionAt(m_position, kind, colour, scale);
}

void BaseMissile::StartExplosionAt(const ZVector3& at, int kind, int colour, float scale) {
  // The explosion is created with the missile's rotation and velocity; if the factory returns
  // something that is not an ExplosionEntity, no explosion starts.
  auto* explosion = dynamic_cast<ExplosionEntity*>(
      CreateEntityAt(ExplosionEntity::kTypeId, at, m_rotation, m_velocity));
  if (explosion) {
    explosion->Start(kind, at.x, at.y, at.z, m_side, static_cast<uint8_t>(colour), scale);
  }
}

RadiusCollisionChecker* BaseMissile::GetChecker() const {
  return m_checker.Get<RadiusCollisionChecker>();
}

void BaseMissile::MakeChecker(float radius, uint16_t collidesWith) {
  auto* checker =
      dynamic_cast<RadiusCollisionChecker*>(CreateEntity(RadiusCollisionChecker::kProbeTypeId));
  if (!checker) return;
  // The checker is held through an EntityRef handle, so GetChecker returns null once the entity is
  // gone.
  m_checker = EntityRef(checker);
  checker->SetOwner(this);
  checker->SetRadius(radius);
  checker->SetPosition(m_position.x, m_position.y, m_position.z);
  // With category 0 the checker is not matched by anything else; it only detects the types in
  // collidesWith and passes them to its owner.
  checker->GetCollisionShape().SetMasks(0, collidesWith);
}

void BaseMissile::StartHavocRadius(float radius, int damage) {
  auto* zone = dynamic_cast<HavocRadiusEntity*>(CreateEntity(HavocRadiusEntity::kTypeId));
  if (zone) zone->Start(m_position.x, m_position.y, m_position.z, radius, damage, m_side);
}

void BaseMissile::ShowModel(uint32_t resourceId, float scale) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // The old instance is always dropped first, so resource 0 leaves the missile with no model.
  if (m_instance != -1 && graphics) graphics->DeleteInstance(m_instance);
  m_instance = -1;
  if (!graphics || resourceId == 0) return;
  if (graphics->CreateInstance(resourceId, &m_instance)) graphics->SetScale(m_instance, scale);
}

void BaseMissile::MoveChecker(const ZVector3& at) {
  if (RadiusCollisionChecker* checker = GetChecker()) checker->SetPosition(at.x, at.y, at.z);
}

void BaseMissile::KillChecker() {
  if (BaseEntity* checker = m_checker.Get(); checker && g_GameRoot) g_GameRoot->KillEntity(checker);
  // The handle is reset even when there is no root to kill the checker.
  m_checker.Reset();
}

void BaseMissile::OnHitBlock(BaseEntity*, const ZVector3*, const ZVector3*) {
  // Colour 0 and scale 1, whatever the missile's own colour is.
  StartExplosion(kExplosionKindSplat, 0, 1.0f);
  Detonate();
}

void BaseMissile::OnHitWater(BaseEntity*, const ZVector3*, const ZVector3*) {
  m_inWater = true;
  if (auto* splash = dynamic_cast<BigSplashEntity*>(CreateEntity(BigSplashEntity::kTypeId))) {
    splash->Splash(m_position.x, kSplashSize);
  }
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("Splash", &m_position);
  if (g_GameRoot) {
    // The message id depends on which half of the field the entry is on: x 0 or less gives 1326,
    // anything above gives 1327.
    g_GameRoot->PostMessage(MSG_MISSILE_IN_WATER, m_position.x <= 0.0f ? 1326 : 1327,
                            MessageDataFromInt(m_side & 1));
  }
  const ZVector3 velocity = m_velocity;
  // Restarts the arc at the entry point so the sink begins here.
  SetPosition(m_position.x, m_position.y, m_position.z);
  // Example: arriving at (100,-200) gives a new launch velocity of (20,-100); fabs makes the sink
  // point down even when the missile was rising.
  SetVelocity(0.2f * velocity.x, -std::fabs(0.5f * velocity.y), 0.0f);
  m_gravity = 0.0f;
  // At least this fast down now; the arc keeps its own launch velocity.
  if (m_velocity.y > kSinkSpeed) m_velocity.y = kSinkSpeed;
}

void BaseMissile::OnHitSolid(BaseEntity*, const ZVector3* point, const ZVector3* normal) {
  // OnBounced runs only when Bounce reports that a bounce happened.
  if (Bounce(point, normal)) OnBounced();
}

void BaseMissile::OnHitDivider(BaseEntity* divider, const ZVector3* point,
                               const ZVector3* normal) {
  // The divider, pickup, impact and spare defaults all forward to OnHitSolid, so overriding
  // OnHitSolid changes each of them.
  OnHitSolid(divider, point, normal);
}

void BaseMissile::OnHitPickup(BaseEntity* pickup, const ZVector3* point, const ZVector3* normal) {
  OnHitSolid(pickup, point, normal);
}

void BaseMissile::OnImpact(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  OnHitSolid(other, point, normal);
}

void BaseMissile::OnHitSpare(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  OnHitSolid(other, point, normal);
}

void BaseMissile::OnHitParachute(BaseEntity* parachute, const ZVector3*, const ZVector3*) {
  HandToParachute(parachute);
  // The catcher runs before Detonate, while the missile is still alive.
  Detonate();
}

void BaseMissile::ShatterPickup(BaseEntity* pickup) {
  // Anything that is not a PickupEntity is left alone.
  if (auto* struck = dynamic_cast<PickupEntity*>(pickup)) struck->Shatter(this);
}

void BaseMissile::HandToParachute(BaseEntity* parachute) {
  if (c_parachuteCatcher && parachute) c_parachuteCatcher(parachute, this);
}

bool BaseMissile::MovesTowards(const ZVector3& at) const {
  const ZVector3 d = at - m_position;
  // Example: a missile at (0,0) with velocity (-50,10) and a target at (100,20): x fails (100
  // against -50), y passes (20 against 10), so it is moving towards the target.
  return SameWay(d.x, m_velocity.x) || SameWay(d.y, m_velocity.y);
}

bool BaseMissile::Meets(const BaseEntity* other) const {
  // `other` is dereferenced without a null check; the boat and character hits check it first.
  EntitySideReader sideOf = EntityRegistry::GetSideReader(other->GetTypeId());
  // A type with no registered side reader never counts as the same side, so it is always hit.
  const bool sameSide = sideOf && sideOf(other) == m_side;
  return !sameSide || MovesTowards(other->GetPosition());
}

void BaseMissile::HitPlayerEntity(BaseEntity* other) {
  if (!Meets(other)) return;
  StartExplosion(kExplosionKindSplat, m_colour, 1.0f);
  // Splats in the missile's own colour, unlike the block hit.
  Detonate();
}

void BaseMissile::OnHitBoat(BaseEntity* boat, const ZVector3*, const ZVector3*) {
  if (boat) HitPlayerEntity(boat);
}

void BaseMissile::OnHitCharacter(BaseEntity* character, const ZVector3*, const ZVector3*) {
  if (character) HitPlayerEntity(character);
}
