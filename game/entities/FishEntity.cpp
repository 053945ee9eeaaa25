/*
 * Implements the schooling fish (types 1113, 1114, 1135, 1136), their piranha mode, and the
 * short-lived exploding fish that leaps out when a fish is blown up. OnCollision gathers neighbour
 * sums and reacts to explosions, boats and junk. Update then computes avoidance, and Steer picks a
 * wanted direction by priority (leaving, attracted, piranha, avoidance, flocking) and clears the
 * neighbour sums. Turn limits the yaw and pitch change, Move and ClampToBounds advance and confine
 * the fish, and Draw shows it. Reconfigure picks the kind row for the current mode and swaps
 * between two lazily created models, hiding the other. Speeds here are in units per millisecond.
 */
#include "entities/FishEntity.h"

#include <algorithm>
#include <cmath>

#include "FastTrig.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "app/ShiftDepth.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/BigSplashEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/GameMath.h"
#include "entities/HavocRadiusEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/Message.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"

// Reconfigure parks a newly shown model here until the next Draw places it.
const ZVector3 FishEntity::kFishParkPosition(-600.0f, 0.0f, 0.0f);

// type, variant, model, cruise, burst, deceleration, dart chance, yaw rate,
// pitch rate, full scale, growth, sensing radius, body radius, animation.
const FishKind FishEntity::c_kinds[FishEntity::kKindCount] = {
    {1113, 1, 0x109005b, 0.04f, 0.06f, 0.15f, 0.2f, 0.00005f, 0.001f, 0.08f, 0.02f, 0.065f,
     0.001f, 30.0f, 10.0f, "Fish_Move"},
    {1136, 1, 0x109005c, 0.04f, 0.06f, 0.1f, 0.12f, 0.00005f, 0.001f, 0.06f, 0.02f, 0.05f,
     0.001f, 30.0f, 20.0f, "Fish_Move"},
    {1114, 1, 0x109005d, 0.04f, 0.04f, 0.04f, 0.04f, 0.00005f, 0.0f, 0.05f, 0.02f, 0.075f,
     0.001f, 30.0f, 20.0f, "Fish_Move"},
    {1135, 1, 0x109005f, 0.04f, 0.04f, 0.04f, 0.04f, 0.00005f, 0.0f, 0.05f, 0.05f, 0.06f,
     0.001f, 30.0f, 20.0f, "Jellyfish_Move"},
    {FishEntity::kPiranhaKey, 0, 0x1040066, 0.12f, 0.15f, 0.25f, 0.3f, 0.00005f, 0.0f, 0.08f,
     0.02f, 0.09f, 0.001f, 30.0f, 2.0f, "biteSource"},
};

// Every fish built afterwards copies this into m_variant. FindKind falls back to variant 1 when no
// row matches.
int FishEntity::c_seaLifeVariant = 1;
bool ExplodingFishEntity::c_binSet = false;

namespace {
// The registered type is passed on, so one factory serves all four fish types. ReadSide reports
// each fish's half.
BaseEntity* MakeFish(int type) { return new FishEntity(type); }
BaseEntity* MakeExplodingFish(int) { return new ExplodingFishEntity(); }
const EntityRegistration c_fish({1113, 1114, 1135, 1136}, &MakeFish, &FishEntity::ReadSide);
const EntityRegistration c_explodingFish({ExplodingFishEntity::kTypeId}, &MakeExplodingFish);

constexpr float kPi = 3.14159265358979f;
// What a bite's shock costs the boat (the posted data points at it).
int c_biteDamage = FishEntity::kBiteDamage;

bool IsBoatType(int type) { return type == 1110 || (type >= 1211 && type <= 1219); }

// Unlike the falling objects' helper, this passes the name through unchecked; every caller here
// passes a literal.
void PlaySound(const char* name, const ZVector3* at) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound(name, at);
}

void SpawnBubble(const ZVector3& at, float size) {
  BaseEntity* entity = ::CreateEntity(BubbleEntity::kTypeId);
  if (auto* bubble = dynamic_cast<BubbleEntity*>(entity)) bubble->Spawn(at, size);
}

void Splash(float x, float size) {
  if (auto* splash = dynamic_cast<BigSplashEntity*>(::CreateEntity(BigSplashEntity::kTypeId))) {
    splash->Splash(x, size);
  }
}

// The angle between two directions of a plane, 0 to pi; 0 when either has
// no length.
float AngleBetween(float ax, float ay, float bx, float by) {
  // The !(x > 0) tests also reject NaN lengths. Clamping keeps rounding from leaving ArcCos's [-1,
  // 1] domain. For example, (1,0) and (0,2) give cosine 0 and an angle of pi/2.
  const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
  const float cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f);
  return ArcCos(cosine);
}

// The vector scaled to unit length; with a squared length below 1e-6 only
// its x is cleared (the school's rule for a vanishing pull), and a zero
// vector stays zero.
ZVector3 NormaliseOrDropX(ZVector3 v) {
  // For example, (0.0005, 0.0005, 0) has squared length 5e-7, so it comes back as (0, 0.0005, 0),
  // with y left unnormalised.
  if (v.MagnitudeSquared() < 0.000001f) {
    v.x = 0.0f;
    return v;
  }
  return v * (1.0f / v.Magnitude());
}

ZVector3 NormaliseOrZero(const ZVector3& v) {
  const float length = v.Magnitude();
  // An infinite or NaN length also yields the zero vector.
  return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : ZVector3(0, 0, 0);
}

bool IsZero(const ZVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
}  // namespace

// --- The kinds table ---

const FishKind& FishEntity::FindKind(int type, int variant) {
  // Lookup goes exact match first, then variant 1 of the same type, then the first row. For
  // example, 1114 with variant 2 gets the 1114 variant-1 row, and an unknown type gets the 1113
  // row.
  for (const FishKind& kind : c_kinds) {
    if (kind.type == type && kind.variant == variant) return kind;
  }
  for (const FishKind& kind : c_kinds) {
    if (kind.type == type && kind.variant == 1) return kind;
  }
  return c_kinds[0];
}

int FishEntity::ReadSide(const BaseEntity* entity) {
  // The static_cast relies on the registration passing only fish. A left-half fish gives 0, a
  // right-half fish gives 1.
  return static_cast<const FishEntity*>(entity)->IsLeftHalf() ? 0 : 1;
}

// --- Life ---

FishEntity::FishEntity(int type) : m_type(type), m_variant(c_seaLifeVariant) {
  // The climb speed is 0.1 plus up to 0.1 more at random; avoidance uses it for vertical escapes.
  m_climbSpeed = 0.1f + 0.1f * RandomUnit();
  // If no task answers, m_seaDepth keeps the value it already held.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_WATER_DEPTH, 0, &m_seaDepth);
  int halves = 0;
  // Fish keep to their half only when the store yields a halves value above 1.
  m_keepToHalf = g_GameDataStore && g_GameDataStore->GetInt(kKeepToHalfValue, &halves) && halves > 1;
  m_shape.SetMasks(kCategory, kCollidesWith);
  // Left unstarted so the first Update adds the kind's own collision bit.
  SetStarted(false);
  Reconfigure();
}

FishEntity::~FishEntity() { DeleteModels(); }

void FishEntity::DeleteModels() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (m_normalModel != -1) graphics->DeleteInstance(m_normalModel);
    if (m_piranhaModel != -1) graphics->DeleteInstance(m_piranhaModel);
  }
  // m_instance only ever aliases one of the two models, so it is cleared with them.
  m_normalModel = m_piranhaModel = -1;
  m_instance = -1;
}

const char* FishEntity::GetName() { return "Fish"; }

uint8_t FishEntity::SetAlive(bool alive) {
  // Every call with false sends MSG_FISH_GONE with the fish as data before the base state changes.
  // The models are deleted afterward.
  if (!alive && g_GameRoot) g_GameRoot->SendMessage(MSG_FISH_GONE, 0, this);
  const uint8_t before = BaseEntity::SetAlive(alive);
  if (!alive) DeleteModels();
  return before;
}

void FishEntity::Enter(bool leftHalf, float drawDepth) {
  m_leftHalf = leftHalf ? 1 : 0;
  m_drawDepth = drawDepth;
  const float body = m_kind->bodyRadius;
  // The fish starts three body radii beyond the ±320 edge, facing inward. A left fish with body 20
  // starts at x = -380 with yaw pi/2, so its heading's x is +1.
  m_position.x = leftHalf ? -320.0f - 3.0f * body : 320.0f + 3.0f * body;
  m_yaw = leftHalf ? kPi / 2.0f : -kPi / 2.0f;
  m_pitch = 0.0f;
  UpdateHeading();
  const float level = GetWaterLevel();
  // y is chosen at random between -240 and the water level minus two body radii.
  m_position.y = -240.0f + RandomUnit() * (level - 2.0f * body + 240.0f);
  m_position.z = 0.0f;
  m_speed = m_cruiseSpeed;
}

void FishEntity::SetAttractor(const ZVector3& point) {
  // Nothing in this file clears m_attracted; once set, the fish steers to the attractor and stops
  // darting.
  m_attracted = 1;
  m_attractor = point;
}

void FishEntity::SetPiranhaMode(bool on, int targetSide) {
  m_piranhaTarget = targetSide;
  // A negative growth rate shrinks the current model. When the scale falls below 0, UpdateGrowth
  // calls Reconfigure, which shows the new mode's model and restores positive growth. The mode
  // change is therefore seen only after the shrink.
  m_growthRate = -m_kind->growth;
  m_piranha = on ? 1 : 0;
  uint16_t mask = m_shape.GetCollidesWith();
  // The boat bit is added only in piranha mode, so only piranhas touch boats.
  mask = on ? static_cast<uint16_t>(mask | kBoatBit) : static_cast<uint16_t>(mask & ~kBoatBit);
  m_shape.SetCollidesWith(mask);
}

void FishEntity::SetYawPitch(float yaw, float pitch) {
  m_yaw = yaw;
  m_pitch = pitch;
  UpdateHeading();
}

void FishEntity::Reconfigure() {
  m_kind = m_piranha ? &FindKind(kPiranhaKey, 0) : &FindKind(m_type, m_variant);
  m_cruiseSpeed = RandomBetween(m_kind->cruiseMin, m_kind->cruiseMax);
  m_burstSpeed = RandomBetween(m_kind->burstMin, m_kind->burstMax);
  m_growthRate = m_kind->growth;
  m_shape.SetCircle(m_kind->sensingRadius);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // chosen refers to the mode's model slot. The model is created on first use in that mode, after
  // its render bins are set.
  int32_t& chosen = m_piranha ? m_piranhaModel : m_normalModel;
  const int32_t other = m_piranha ? m_normalModel : m_piranhaModel;
  if (chosen == -1) {
    graphics->SetBin(m_kind->model, kRenderBin, kSecondRenderBin);
    graphics->CreateInstance(m_kind->model, &chosen);
  }
  if (chosen != -1) {
    graphics->SetVisible(chosen, true);
    graphics->SetPosition(chosen, kFishParkPosition);
  }
  // The model of the other mode is hidden rather than deleted, so switching back reuses it.
  if (other != -1) graphics->SetVisible(other, false);
  m_instance = chosen;
  if (m_instance != -1) {
    graphics->PlayAnimation(m_instance, m_kind->animation, &m_animationHandle, 1.0f, -1.0f);
  }
}

// --- Contacts ---

void FishEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  // A dead fish ignores all contacts.
  if (!other || !IsAlive()) return;
  const int type = other->GetTypeId();
  if (type == GetTypeId()) {
    if (auto* fish = dynamic_cast<FishEntity*>(other)) AddNeighbour(*fish);
  } else if (type == HavocRadiusEntity::kTypeId) {
    // The player whose explosion it was scores when the fish is on that
    // player's half.
    const int side = static_cast<const HavocRadiusEntity*>(other)->GetSide();
    const bool onLeft = m_position.x < 0.0f;
    // Even sides count as left-side players. A fish at x = -50 scores for side 2 but not for side
    // 1. The fish explodes whether or not anyone scores.
    const bool leftSide = (side & 1) == 0;
    if (onLeft == leftSide && side >= 0 && side <= 3 && g_GameRoot) {
      int points = 0;
      // The points stay 0 if the store has no value or is absent.
      if (g_GameDataStore) g_GameDataStore->GetInt(kScoreValue, &points);
      g_GameRoot->PostMessage(MSG_ADD_SCORE, side, MessageDataFromInt(points));
    }
    Explode();
  } else if (IsBoatType(type)) {
    Bite(other);
  } else if (type == 1145) {
    // Type 1145 is the junk. The fish darts away from it along the line between them.
    Dart(m_position - other->GetPosition());
  }
}

void FishEntity::AddNeighbour(const FishEntity& other) {
  const ZVector3 d = other.m_position - m_position;
  const float distance = d.Magnitude();
  // Two fish at one point have no direction between them to weigh by.
  if (distance > 0.0f) m_alignmentSum += other.m_heading * (1.0f / distance);
  m_separationSum -= d;
  m_cohesionSum += other.m_position;
  ++m_neighbourCount;
}

void FishEntity::ClearNeighbours() {
  m_separationSum.Set(0.0f, 0.0f, 0.0f);
  m_alignmentSum.Set(0.0f, 0.0f, 0.0f);
  m_cohesionSum.Set(0.0f, 0.0f, 0.0f);
  m_neighbourCount = 0;
}

void FishEntity::Dart(const ZVector3& direction) {
  if (m_attracted) return;
  // The direction is taken only at cruise speed. A second dart during a burst keeps the first
  // direction but restores burst speed.
  if (m_speed == m_cruiseSpeed) m_wantedDirection = direction;
  m_speed = m_burstSpeed;
}

void FishEntity::Bite(BaseEntity* boat) {
  if (!m_piranha || !boat) return;
  // Boat type 1217 has reach 25; every other boat has 20.
  const float reach = boat->GetTypeId() == 1217 ? 25.0f : 20.0f;
  if ((boat->GetPosition() - m_position).Magnitude() >= reach) return;
  SpawnBubble(ZVector3(m_position.x, m_position.y - 20.0f * RandomUnit(), m_position.z), 0.3f);
  PlaySound("FishBite", &m_position);
  // Every kShockEveryBites-th bite posts a shock. A boat that fails the BoatEntity cast is
  // reported as side 0.
  if (++m_bites % kShockEveryBites == 0 && g_GameRoot) {
    const auto* b = dynamic_cast<const BoatEntity*>(boat);
    g_GameRoot->PostMessage(MSG_BOAT_HIT_PANIC, b ? b->GetSide() : 0, &c_biteDamage);
  }
}

void FishEntity::Explode() {
  PlaySound("CuteAnimal", nullptr);
  if (auto* burst = dynamic_cast<ExplodingFishEntity*>(CreateEntity(ExplodingFishEntity::kTypeId))) {
    burst->Launch(m_position);
  }
  SetAlive(false);
}

// --- Per frame ---

void FishEntity::Update(int ms) {
  if (!IsAlive()) return;
  if (!IsStarted()) {
    // Fish of one kind touch each other.
    const uint16_t bit = m_type == 1113 ? 4096 : m_type == 1136 ? 8192 : 16384;
    m_shape.SetMasks(static_cast<uint16_t>(m_shape.GetCategory() | bit),
                     static_cast<uint16_t>(m_shape.GetCollidesWith() | bit));
    SetStarted(true);
  }
  // The dart roll uses the unclamped frame time, before the clamp below.
  if (m_speed == m_cruiseSpeed) RollDart(ms);
  ms = std::min(ms, kMaxStepMs);
  UpdateAnimation();
  ComputeAvoidance();
  // ComputeAvoidance kills a leaving fish that has passed its exit margin.
  if (!IsAlive()) return;  // it swam out beyond its edge
  Steer(ms);
  Move(ms);
  UpdateGrowth(ms);
  Draw();
}

void FishEntity::RollDart(int ms) {
  m_dartTimer += ms;
  bool dart = false;
  // There is one roll per kDartRollMs of accumulated time. Several successful rolls in one frame
  // still cause a single dart in a mostly sideways random direction.
  while (m_dartTimer >= kDartRollMs) {
    m_dartTimer -= kDartRollMs;
    if (RandomUnit() < m_kind->dartChance) dart = true;
  }
  if (!dart) return;
  Dart(ZVector3(RandomBetween(-1.0f, 1.0f), RandomBetween(-0.2f, 0.2f),
                RandomBetween(-0.3f, 0.3f)));
}

void FishEntity::UpdateAnimation() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics || m_instance == -1) return;
  if (!graphics->IsAnimationFinished(m_instance, m_animationHandle)) return;
  // The playback rate follows speed. For example, a burst at twice cruise speed plays at 1.4. A
  // new rate takes effect only when the current play ends.
  const float rate = m_cruiseSpeed > 0.0f ? 0.7f * m_speed / m_cruiseSpeed : 0.7f;
  graphics->PlayAnimation(m_instance, m_kind->animation, &m_animationHandle, rate, -1.0f);
}

void FishEntity::ComputeAvoidance() {
  const float sensing = m_kind->sensingRadius, body = m_kind->bodyRadius;
  const float level = GetWaterLevel();
  const ZVector3& p = m_position;
  m_avoidance.Set(0.0f, 0.0f, 0.0f);
  // Within sensing plus 10 of the surface, the fish pushes down. Below -240 it pushes up, and that
  // test runs second, so it wins if both apply.
  if (p.y + sensing > level - 10.0f) m_avoidance.y = -m_climbSpeed;
  if (p.y < -240.0f) m_avoidance.y = m_climbSpeed;
  // Only one horizontal rule applies, in this order: the centre line for half-keepers, then death
  // for leaving fish past the spawn margin, then a push back from the screen edges. For example, a
  // left-half fish with sensing 30 at x = -20 is pushed left.
  if (m_keepToHalf && m_leftHalf && p.x + sensing > 0.0f) {
    m_avoidance.x = -1.0f;
  } else if (m_keepToHalf && !m_leftHalf && p.x - sensing < 0.0f) {
    m_avoidance.x = 1.0f;
  } else if (m_leaving && (p.x < -320.0f - 3.0f * body || p.x > 320.0f + 3.0f * body)) {
    SetAlive(false);
    return;
  } else if (!m_leaving && p.x < -320.0f) {
    m_avoidance.x = 1.0f;
  } else if (!m_leaving && p.x > 320.0f) {
    m_avoidance.x = -1.0f;
  }
  // The z bound is ±half the sea depth, shrunk by the sensing radius.
  if (p.z + sensing > m_seaDepth / 2.0f) {
    m_avoidance.z = -0.3f;
  } else if (p.z - sensing < -m_seaDepth / 2.0f) {
    m_avoidance.z = 0.3f;
  }
  if (IsZero(m_avoidance)) return;
  // The free components keep to the way the fish wants to go.
  const ZVector3& w = m_wantedDirection;
  // For example, (0, -climb, 0) with a wanted x > 0 becomes (1, -climb, ±0.3). Any nonzero
  // avoidance therefore has all three components set.
  if (m_avoidance.x == 0.0f) m_avoidance.x = w.x > 0.0f ? 1.0f : -1.0f;
  if (m_avoidance.y == 0.0f) m_avoidance.y = w.y > 0.0f ? m_climbSpeed : -m_climbSpeed;
  if (m_avoidance.z == 0.0f) m_avoidance.z = w.z > 0.0f ? 0.3f : -0.3f;
}

void FishEntity::Steer(int ms) {
  // Earlier branches win. When no branch applies, last frame's wanted direction is kept.
  if (m_leaving) {
    m_wantedDirection.Set(m_leftHalf ? -1.0f : 1.0f, 0.0f, 0.0f);
  } else if (m_attracted) {
    m_wantedDirection = m_attractor - m_position;
  } else if (m_piranha) {
    ZVector3 target = m_position;
    // If no task answers, the target stays at the fish's own position, the wanted direction
    // becomes zero, and the fish does not turn.
    if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_PLAYER_POSITION, m_piranhaTarget, &target);
    m_wantedDirection = target - m_position;
  } else if (!IsZero(m_avoidance)) {
    m_wantedDirection = m_avoidance;
  } else if (m_speed == m_cruiseSpeed && m_neighbourCount > 0) {
    m_wantedDirection = Flock();
  }
  // The sums are cleared every frame after use, so each Steer sees only the contacts gathered
  // since the previous one.
  ClearNeighbours();
  const ZVector3 wanted = NormaliseOrZero(m_wantedDirection);
  if (!IsZero(wanted)) {
    m_wantedDirection = wanted;
    Turn(ms);
    UpdateHeading();
  }
  SlowDown(ms);
}

ZVector3 FishEntity::Flock() const {
  const float n = static_cast<float>(m_neighbourCount);
  // n is positive because Steer calls Flock only when m_neighbourCount > 0.
  const ZVector3 cohesion = NormaliseOrDropX(m_cohesionSum * (1.0f / n) - m_position);
  ZVector3 alignment = m_alignmentSum * (1.0f / n);
  if (!IsZero(alignment)) alignment = NormaliseOrZero(alignment);
  // Subtracting the heading turns the mean neighbour direction into the correction the fish needs.
  alignment = NormaliseOrZero(alignment - m_heading);
  const ZVector3 separation = NormaliseOrDropX(m_separationSum);
  return 0.9f * separation + 0.4f * alignment + 0.6f * cohesion;
}

void FishEntity::Turn(int ms) {
  const ZVector3& h = m_heading;
  const ZVector3& w = m_wantedDirection;
  // Turn rates apply per unit of distance swum, so a faster fish turns more each frame. At speed
  // 0.06 over 16 ms, the reach is 0.96.
  const float reach = m_speed * static_cast<float>(ms);
  // Pitch, within +-0.5.
  const float pitchStep = std::min(AngleBetween(h.x, h.y, w.x, w.y), m_kind->pitchRate * reach);
  if (w.y > h.y) m_pitch = std::min(m_pitch + pitchStep, kMaxPitch);
  if (w.y < h.y) m_pitch = std::max(m_pitch - pitchStep, -kMaxPitch);
  // Yaw, towards the wanted direction's side.
  const float lh = std::sqrt(h.x * h.x + h.z * h.z), lw = std::sqrt(w.x * w.x + w.z * w.z);
  // A heading or wanted direction with no x or z part has no yaw to compare.
  if (!(lh > 0.0f) || !(lw > 0.0f)) return;
  const float e = (h.x * w.x + h.z * w.z) / (lh * lw);
  // e >= 1 means the fish is already aligned in the x-z plane.
  if (e >= 1.0f) return;
  const float yawStep = std::min(ArcCos(std::max(e, -1.0f)), m_kind->yawRate * reach);
  // The sign of the x-z cross product picks the side to turn toward.
  m_yaw += w.x * h.z - h.x * w.z > 0.0f ? yawStep : -yawStep;
}

void FishEntity::UpdateHeading() {
  float sinYaw, cosYaw, sinPitch, cosPitch;
  FastTrig::SinCos0(m_yaw, sinYaw, cosYaw);
  FastTrig::SinCos0(m_pitch, sinPitch, cosPitch);
  // Yaw 0 points along +z and pi/2 along +x, and pitch lifts y. The heading is a unit vector
  // whenever the trig values are exact.
  m_heading.Set(sinYaw * cosPitch, sinPitch, cosYaw * cosPitch);
}

void FishEntity::SlowDown(int ms) {
  if (m_speed > m_cruiseSpeed) {
    // Deceleration is per millisecond and never drops the speed below cruise.
    m_speed = std::max(m_speed - static_cast<float>(ms) * m_kind->deceleration, m_cruiseSpeed);
  }
}

void FishEntity::Move(int ms) {
  const float body = m_kind->bodyRadius;
  // Within one body radius of the attractor the fish stops advancing, but it is still clamped and
  // may still turn.
  const bool arrived = m_attracted && m_position.DistanceSq(m_attractor) <= body * body;
  if (!arrived) m_position += m_heading * (static_cast<float>(ms) * m_speed);
  ClampToBounds();
}

void FishEntity::ClampToBounds() {
  const float body = m_kind->bodyRadius;
  if (m_keepToHalf) {
    // A left-half fish never goes past x = -body, and a right-half fish never goes below x = body.
    m_position.x = m_leftHalf ? std::min(m_position.x, -body) : std::max(m_position.x, body);
  }
  m_position.y = std::min(m_position.y, GetWaterLevel() - 10.0f - body);
  // The max with 0 pins z to 0 when the sea is shallower than the fish's body.
  const float depth = std::max(m_seaDepth / 2.0f - body, 0.0f);
  m_position.z = std::clamp(m_position.z, -depth, depth);
}

void FishEntity::UpdateGrowth(int ms) {
  if (m_growthRate == 0.0f) return;
  m_scaleFactor += m_growthRate * static_cast<float>(ms);
  // Reconfigure also resets m_growthRate to the kind's positive growth, so the fish then grows
  // from 0 up to fullScale.
  if (m_scaleFactor < 0.0f) {
    // Shrunk away: the model of the mode it is now in grows back.
    m_scaleFactor = 0.0f;
    Reconfigure();
  } else if (m_scaleFactor > m_kind->fullScale) {
    m_scaleFactor = m_kind->fullScale;
    m_growthRate = 0.0f;
  }
}

void FishEntity::Draw() {
  if (!g_GraphicalResourceManager || m_instance == -1) return;
  ZVector3 position = m_position;
  ZVector3 scale(m_scaleFactor, m_scaleFactor, m_scaleFactor);
  // Copies are passed so that m_position stays in game space.
  ShiftDepth(&position, &scale, m_drawDepth);
  const ZVector3 rotation(-m_pitch, m_yaw, 0.0f);
  g_GraphicalResourceManager->SetAllItems(m_instance, &position, &rotation, &scale, nullptr);
}

// --- ExplodingFishEntity ---

ExplodingFishEntity::~ExplodingFishEntity() = default;

const char* ExplodingFishEntity::GetName() { return "Exploding Fish"; }

void ExplodingFishEntity::Launch(const ZVector3& position) {
  // z is forced to 0, so the burst stays in the screen plane.
  m_position.Set(position.x, position.y, 0.0f);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (!c_binSet) {
      graphics->SetBin(kResource, kRenderBin);
      c_binSet = true;
    }
    if (m_instance == -1) graphics->CreateInstance(kResource, &m_instance);
    if (m_instance != -1) {
      // The frame is a random one of 0 to 7.
      graphics->SetFrame(m_instance, static_cast<uint8_t>(zwin_rand() & 7));
      graphics->SetScale(m_instance, 0.5f);
    }
  }
  // The burst has no collision shape, so OnCollision never reaches it.
  m_shape.SetNone();
  const float u = RandomBetween(-1.0f, 1.0f);
  const float speed = RandomBetween(0.3f, 0.5f);
  // The direction tilts upward and the speed is 0.3 to 0.5 per ms. For example, u = 1 gives about
  // (0.707, 0.707) times the speed.
  m_velocity = NormaliseOrZero(ZVector3(u, 1.0f, 0.0f)) * speed;
  m_rotation.Set(0.0f, kPi / 2.0f, 0.0f);
  m_spin.Set(0.0f, 0.0f, RandomBetween(-0.015f, 0.015f));
  m_elapsed = 0;
  SetStarted(true);
}

void ExplodingFishEntity::Update(int ms) {
  if (!IsStarted()) return;
  m_elapsed += ms;
  // Above the water it splashes once on leaving, then falls under gravity and spins.
  if (GetWaterHeight() - m_position.y < 0.0f) {
    if (!m_splashedOut) {
      m_splashedOut = 1;
      Splash(m_position.x, 5.0f);
    }
    ApplyGravity(ms, 1.0f);
    m_rotation += m_spin * static_cast<float>(ms);
  } else if (m_velocity.y <= 0.0f || m_elapsed > 200) {
    if (!m_splashedIn) {
      m_splashedIn = 1;
      Splash(m_position.x, -5.0f);
    }
    Swim(ms);
  }
  // Velocity is per millisecond here, unlike the per-second falling objects.
  m_position += m_velocity * static_cast<float>(ms);
  if (m_position.y < kLostY) SetAlive(false);
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, nullptr, nullptr);
  }
}

void ExplodingFishEntity::Swim(int ms) {
  const float t = static_cast<float>(ms);
  // Vertical speed eases toward a slow sink of -0.02, and horizontal speed decays. From rest, a 16
  // ms frame gives a vertical speed of 16*(-0.02)*0.003 = -0.00096.
  m_velocity.y += t * (-m_velocity.y - 0.02f) * 0.003f;
  m_velocity.x -= t * m_velocity.x * 0.004f;
  m_bubbleTimer += static_cast<uint32_t>(ms);
  // A bubble rises 5 above the fish about every 80 ms; the excess over 80 is dropped.
  if (m_bubbleTimer > 80) {
    SpawnBubble(ZVector3(m_position.x, m_position.y + 5.0f, m_position.z), 0.1f);
    m_bubbleTimer = 0;
  }
}
