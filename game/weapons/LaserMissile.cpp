/*
 * A laser beam entity that never moves. While m_beamTimeMs is not positive it gathers contacts. On
 * the Update after it is armed, Resolve measures each contact along the ray, picks the nearest
 * stopper, hits everything nearer and lets the stopper end, strike or reflect the beam (a
 * reflection is a new LaserMissile). Resolve then shapes the model and starts a 500 ms countdown,
 * during which Update thins the beam until the entity dies. The spark record and the render bin
 * are set up once for all beams.
 */
#include "weapons/LaserMissile.h"

#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/GameMath.h"
#include "entities/LandBlockEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

// A single record serves every beam; Resolve rewrites its position before each send.
ParticleParams LaserMissile::c_sparkParams;
// Set by the first constructor, so the setup runs once until ResetStatics clears it.
bool LaserMissile::c_firstMade = false;

namespace {
BaseEntity* MakeLaserMissile(int) { return new LaserMissile(); }
const EntityRegistration c_registration({LaserMissile::kTypeId}, &MakeLaserMissile,
                                        &BaseMissile::ReadSide);

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kPi = std::numbers::pi_v<float>;

// Type ids 1201 through 1209 inclusive count as characters both for stopping and for strikes.
bool IsCharacterType(int type) { return type >= 1201 && type <= 1209; }

float Dot(const ZVector3& a, const ZVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A spark of the beam's ends: a flash that spins, shrinks fast and is gone
// in half a second.
void FillSparks(ParticleParams& sparks) {
  sparks.resourceId = LaserMissile::kSparkSprite;
  sparks.count = 1;
  sparks.frame = 1.0f;
  sparks.velocity.Set(0.0f, 0.0f, 0.0f);
  sparks.rotation.Set(0.0f, 0.0f, 0.0f);
  sparks.scale.Set(1.6f, 1.6f, 1.6f);
  sparks.scaleRate.Set(-3.0f, -3.0f, -3.0f);
  sparks.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  sparks.colourRate = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  sparks.lifetime = 0.5f;
  sparks.positionSpread.Set(4.0f, 4.0f, 4.0f);
  sparks.rotationSpread.Set(0.0f, 0.0f, kPi);
  sparks.acceleration.Set(0.0f, -100.0f, 0.0f);
  sparks.velocityDamping = 0.95f;
  sparks.flags = 0x4c008;
}
}  // namespace

// Because the flag is cleared, the next constructor sets the bin and refills the record again.
void LaserMissile::ResetStatics() {
  c_sparkParams.Reset();
  c_firstMade = false;
}

LaserMissile::LaserMissile() {
  if (!c_firstMade) {
    c_firstMade = true;
    if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetBin(kBeamModel, kBeamBin);
    FillSparks(c_sparkParams);
  }
  // The handle is kept so the destructor can stop the loop; 0 means there is nothing to stop.
  if (g_AudioResourceManager) m_loopSound = g_AudioResourceManager->PlaySound("LaserBeamLoop");
}

LaserMissile::~LaserMissile() {
  if (m_loopSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_loopSound);
  m_loopSound = 0;
}

const char* LaserMissile::GetName() { return "Laser Missile"; }

void LaserMissile::SetReflection(int n) {
  // Any call marks the beam as reflected, which lets characters stop it in CanStop.
  m_reflected = true;
  m_reflection = n;
}

void LaserMissile::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) {
  // Once the beam is worked out (beam time set) or dead, contacts are ignored. Any contact arms
  // the beam, but only strike targets and characters are passed to OnHitBlock.
  if (m_beamTimeMs > 0 || !IsAlive() || !other) return;
  m_armed = true;
  const int type = other->GetTypeId();
  if (IsStrikeTarget(type) || IsCharacterType(type)) OnHitBlock(other, point, normal);
}

bool LaserMissile::CanStop(const Contact& contact, const ZVector3& u) const {
  const BaseEntity* entity = contact.entity.Get();
  if (!entity) return false;
  const int type = entity->GetTypeId();
  // A divider stops the beam only from its front. With u = (1,0,0) and normal (-1,0,0) the dot is
  // -1 and it stops; from behind the dot is +1 and the beam passes.
  if (type == kDividerType) return Dot(contact.normal, u) < 0.0f;
  if (type == kLandBlockType) {
    const int colour = GetBlockColour(entity);
    return colour == kBouncyBlock || colour == kAnchorBlock;
  }
  // On a first beam a character is no stopper, and Hit does nothing for character types.
  return IsCharacterType(type) && m_reflected;
}

void LaserMissile::PopBlock(BaseEntity* block) {
  if (auto* popped = dynamic_cast<LandBlockEntity*>(block)) popped->Pop(false);
}

void LaserMissile::Hit(BaseEntity* entity) {
  switch (entity->GetTypeId()) {
    case kLandBlockType:
      PopBlock(entity);
      break;
    case kStarType:
    case kTargetType:
    case kCrateType:
      ShatterPickup(entity);
      break;
    case kParachuteType:
      HandToParachute(entity);
      break;
    default:
      break;
  }
}

void LaserMissile::Stop(const Contact& contact, const ZVector3& u, float h) {
  BaseEntity* entity = contact.entity.Get();
  const int type = entity->GetTypeId();
  if (IsCharacterType(type)) {
    if (auto* character = dynamic_cast<CharacterEntity*>(entity)) character->OnMissileStrike(this);
    return;
  }
  // Anchor blocks fall through here and simply end the beam. Beams numbered 16 reflect no further,
  // so a chain holds at most 16 reflected beams after the first.
  const bool reflects = type == kDividerType || GetBlockColour(entity) == kBouncyBlock;
  if (!reflects || m_reflection >= kMaxReflections) return;
  const ZVector3& n = contact.normal;
  // Mirror of u in the surface: u - 2(u·n)n. With u = (1,0,0) and n = (-1,0,0) this gives
  // (-1,0,0).
  const ZVector3 r = NormalisedAim(u - n * (2.0f * Dot(u, n)));
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  auto* beam =
      dynamic_cast<LaserMissile*>(CreateEntityAt(kTypeId, m_position + u * h, zero, r));
  if (!beam) return;
  beam->SetReflection(m_reflection + 1);
  beam->SetDirection(r);
  beam->SetSide(m_side);
  beam->SetColour(m_colour);
  // The new beam ignores contacts within 1 unit, so it does not meet the surface it starts on.
  beam->SetMinDistance(kReflectedMinDistance);
}

void LaserMissile::Resolve() {
  const ZVector3 u = GetDirection();
  const ZVector3 start = m_position;
  // The stopper: the nearest candidate beyond the minimum distance, the
  // earlier gathered of two at one distance.
  float h = kNoStop;
  // With no stopper h stays at kNoStop, so every contact beyond the minimum distance is hit.
  int stopper = -1;
  std::vector<float> distances(m_contacts.size());
  for (size_t i = 0; i < m_contacts.size(); ++i) {
    distances[i] = Along(m_contacts[i].point);
    // The comparisons are strict: a contact exactly at the minimum distance is skipped, and a tie
    // at h keeps the earlier index.
    if (CanStop(m_contacts[i], u) && m_minDistance < distances[i] && distances[i] < h) {
      h = distances[i];
      stopper = static_cast<int>(i);
    }
  }
  // A contact exactly at h, other than the stopper, is not hit.
  for (size_t i = 0; i < m_contacts.size(); ++i) {
    if (static_cast<int>(i) == stopper) continue;
    if (!(m_minDistance < distances[i] && distances[i] < h)) continue;
    if (BaseEntity* entity = m_contacts[i].entity.Get()) Hit(entity);
  }
  // Stop runs after the hits and uses the full h, before it is clipped for drawing.
  if (stopper >= 0) Stop(m_contacts[stopper], u, h);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_FORGET_DEAD_BLOCKS, 0, nullptr);

  // A beam with no stopper (h = 1000000) is drawn 700 long.
  if (h > kDrawnLength) h = kDrawnLength;
  m_beamLength = h;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) graphics->CreateInstance(kBeamModel, &m_instance);
  if (g_GameRoot) {
    // The same record is used for both ends; only its position changes between the two sends.
    c_sparkParams.position = start;
    g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_sparkParams);
    c_sparkParams.position = start + u * h;
    g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &c_sparkParams);
  }
  // The model lies along its x axis; turned to the beam, stretched to its
  // length and put at its middle.
  m_scale.Set(0.1f * 0.129f * h, 0.3f, 0.2f);
  // The sign of the turn follows u.x. For u = (1,0,0): arccos(0) = π/2, and it stays positive. For
  // u = (0,1,0): arccos(-1) = π, and since u.x is not above 0 it becomes -π.
  float turn = ArcCos(-u.y);
  if (!(u.x > 0.0f)) turn = -turn;
  m_rotation.Set(kHalfPi, kHalfPi, turn);
  // From here m_position is the beam's middle, no longer its start.
  m_position = start + u * (0.5f * h);
  WriteBeamTransform();
  // The beam stays hidden until the first thinning Update shows it.
  if (graphics && m_instance != -1) graphics->SetVisible(m_instance, false);

  // Clearing the masks and contacts ends gathering; the beam time set next makes OnCollision and
  // Update treat the beam as worked out.
  m_shape.SetMasks(0, 0);
  m_contacts.clear();
  m_beamTimeMs = kBeamMs;
}

void LaserMissile::WriteBeamTransform() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics || m_instance == -1) return;
  ZMatrix43 transform;
  // Only a turn about z is applied, taken from m_rotation.z plus π/2; the world position is scaled
  // by 0.1.
  transform.SetRotation(ZVector3(0.0f, 0.0f, 1.0f), m_rotation.z + kHalfPi);
  transform.PreScale(m_scale.x, m_scale.y, m_scale.z);
  transform.PostTranslate(m_position.x * 0.1f, m_position.y * 0.1f, m_position.z * 0.1f);
  graphics->SetTransform(m_instance, transform);
}

void LaserMissile::Update(int ms) {
  // The first Update sees no contacts yet, because it only arms the beam; the one after that
  // resolves.
  if (m_beamTimeMs <= 0) {
    // The ray gathers contacts for at least one collision pass.
    if (!m_armed) {
      m_armed = true;
      return;
    }
    Resolve();
    return;
  }
  // The thickness falls linearly with the time left: 500 ms gives 0.3, which matches Resolve's
  // scale, and 250 ms gives 0.15.
  m_scale.y = static_cast<float>(m_beamTimeMs) * 3.0f * 0.1f * 0.002f;
  WriteBeamTransform();
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetVisible(m_instance, true);
  }
  m_beamTimeMs -= ms;
  // The beam is drawn one last time in the update that uses up its remaining time, and then it
  // dies.
  if (m_beamTimeMs <= 0) SetAlive(false);
}
