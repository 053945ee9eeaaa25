/*
 * Implements the objects that drop into the sea: a shared base for motion and contacts, plus fish
 * food, junk and the Sailors Delight, which plug in through virtual hooks. OnCollision routes each
 * contact by the other entity's type id to OnHitWater (first water contact only, which switches
 * the state to floating), OnBoatContact, OnFishContact, OnCharacterContact or OnLeaveScreen. Each
 * subclass overrides only the hooks it needs. Update applies gravity while falling, or bubbles and
 * Float while floating, then Move integrates the velocity and pushes the position to the model and
 * the tracked sound. Subclass constructors set the tuning fields (splash sound and strength, float
 * speed and stiffness, bubble period and spread) that these base steps read.
 */
#include "entities/FallingObjectEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ZMatrix43.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BigSplashEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/CollisionManager.h"
#include "entities/GameMath.h"
#include "entities/WaterEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

// Shared by every junk: once the first construction has assigned the kinds' render bins, this flag
// makes later constructions skip that loop.
bool JunkEntity::c_binsSet = false;

// Indexed by m_kind, with columns in JunkKind order. Two rows give an empty animation name, and
// every row has a null marker node, so no junk attaches a marker.
const JunkKind JunkEntity::c_kinds[JunkEntity::kKinds] = {
    {0x1040032, "Anvil_Clip", "AnvilHitsHead", 0.35f, 30.0f, nullptr},
    {0x204006a, "", "AnvilHitsHead", 1.0f, 30.0f, nullptr},
    {0x1040037, "fallSource", "AnvilHitsHead", 0.15f, 30.0f, nullptr},
    {0x1040036, "fallSource", "AnvilHitsHead", 0.15f, 30.0f, nullptr},
    {0x1040038, "", "AnvilHitsHead", 0.15f, 40.0f, nullptr},
};

namespace {
// The factories ignore the type argument, because each registers a single type id.
BaseEntity* MakeFishFood(int) { return new FishFoodEntity(); }
BaseEntity* MakeJunk(int) { return new JunkEntity(); }
BaseEntity* MakeSailorsDelight(int) { return new SailorsDelightEntity(); }
const EntityRegistration c_fishFood({FishFoodEntity::kTypeId}, &MakeFishFood);
const EntityRegistration c_junk({JunkEntity::kTypeId}, &MakeJunk);
const EntityRegistration c_sailorsDelight({SailorsDelightEntity::kTypeId}, &MakeSailorsDelight);

// Boat ids are 1110 and 1211 through 1219; for example 1215 counts as a boat and 1220 does not.
bool IsBoatType(int type) { return type == 1110 || (type >= 1211 && type <= 1219); }
bool IsFishType(int type) { return type == 1113 || type == 1114 || type == 1135 || type == 1136; }
bool IsCharacterType(int type) { return type >= 1201 && type <= 1209; }

// A null or empty name plays nothing, so an object whose splash sound was never set splashes
// silently.
void PlaySound(const char* name, const ZVector3* at) {
  if (g_AudioResourceManager && name && *name) g_AudioResourceManager->PlaySound(name, at);
}
}  // namespace

// --- FallingObjectEntity ---

FallingObjectEntity::FallingObjectEntity() {
  // Each object draws its two offsets once. EmitBubbles multiplies them by m_bubbleSpread, so the
  // pair keeps the same x spacing from the emit point for the object's whole life.
  m_leftBubbleOffset = RandomUnit() - 0.5f;
  m_rightBubbleOffset = RandomUnit() - 0.5f;
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_shape.SetMasks(kCategory, kCollidesWith);
}

FallingObjectEntity::~FallingObjectEntity() {
  // The marker is detached from its parent before it is deleted, which is the same order Deploy
  // uses. Both handles are then cleared so nothing refers to freed instances.
  if (IGraphicalResources* graphics = g_GraphicalResourceManager; graphics && m_markerInstance != -1) {
    graphics->ConnectInstances(m_markerInstance, -1, "");
    graphics->DeleteInstance(m_markerInstance);
  }
  m_markerInstance = -1;
  if (m_trackedSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_trackedSound);
  m_trackedSound = 0;
}

void FallingObjectEntity::CreateScaledInstance(uint32_t resourceId, float scale) {
  if (!g_GraphicalResourceManager) return;
  // If creation fails, m_instance stays -1 and no scale is set.
  g_GraphicalResourceManager->CreateInstance(resourceId, &m_instance);
  if (m_instance != -1) g_GraphicalResourceManager->SetScale(m_instance, scale);
}

void FallingObjectEntity::StartAnimation() {
  // If the name, the instance or the graphics manager is missing, this does nothing.
  if (m_animationName.IsEmpty() || m_instance == -1 || !g_GraphicalResourceManager) return;
  g_GraphicalResourceManager->PlayAnimation(m_instance, m_animationName, &m_animationHandle, 1.0f,
                                            -1.0f);
}

void FallingObjectEntity::OnCollision(BaseEntity* other, const ZVector3* point,
                                      const ZVector3* normal) {
  if (!other) return;
  const int type = other->GetTypeId();
  if (type == WaterEntity::kTypeId) {
    // m_hitWater lets only the first water contact splash and switch to floating. It is set after
    // the hook runs, so the hook still sees it clear.
    if (m_hitWater) return;
    // The base hook ignores the point; it splashes at the emit position instead.
    OnHitWater(point ? *point : m_position);
    m_hitWater = 1;
  } else if (IsBoatType(type)) {
    OnBoatContact(other);
  } else if (IsFishType(type)) {
    OnFishContact(other);
  } else if (IsCharacterType(type)) {
    OnCharacterContact(other, point, normal);
  } else if (type == CollisionManager::kOffBottomType) {
    OnLeaveScreen();
  }
}

void FallingObjectEntity::OnHitWater(const ZVector3&) {
  m_state = kFloating;
  const ZVector3 at = GetEmitPosition();
  // A null or non-splash entity from CreateEntity fails the cast, and then no splash is made.
  if (auto* splash = dynamic_cast<BigSplashEntity*>(CreateEntity(BigSplashEntity::kTypeId))) {
    splash->Splash(at.x, m_splashStrength);
  }
  PlaySound(m_splashSound, nullptr);
}

void FallingObjectEntity::OnFishContact(BaseEntity*) {}

void FallingObjectEntity::OnLeaveScreen() { SetAlive(false); }

void FallingObjectEntity::OnBoatContact(BaseEntity*) {}

void FallingObjectEntity::OnCharacterContact(BaseEntity*, const ZVector3*, const ZVector3*) {}

void FallingObjectEntity::Float(int ms) {
  // Above the wave height the object keeps falling under gravity. At or below it, the vertical
  // speed closes the gap to the target by stiffness times seconds. For example, fish food at speed
  // 0, target 100, stiffness 6 and a 16 ms frame gains 100*6*0.016 = 9.6.
  if (GetWaterHeight() < m_position.y) {
    ApplyGravity(ms, kGravity);
  } else {
    m_velocity.y += (m_targetFloatSpeed - m_velocity.y) * m_floatStiffness *
                    static_cast<float>(ms) * 0.001f;
  }
}

void FallingObjectEntity::AttachMarker(const char* nodeName) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // The marker is created only on the first call. A later call, as in Deploy, re-parents the same
  // marker to the named node of the current instance.
  if (m_markerInstance == -1) graphics->CreateInstance(kMarkerResource, &m_markerInstance);
  if (m_markerInstance != -1) graphics->ConnectInstances(m_markerInstance, m_instance, nodeName);
}

ZVector3 FallingObjectEntity::GetEmitPosition() const {
  if (m_markerInstance == -1 || !g_GraphicalResourceManager) return m_position;
  // The matrix starts as the object's own position, so if GetTransform leaves it untouched the
  // result is m_position.
  ZMatrix43 transform = ZMatrix43::Identity;
  transform.translation = m_position;
  g_GraphicalResourceManager->GetTransform(m_markerInstance, &transform);
  return transform.translation;
}

void FallingObjectEntity::EmitBubbles(int ms) {
  // The timer fires only after it exceeds the period, then restarts at zero and drops the excess.
  // With period 50 and 16 ms frames, it fires on the fourth frame (64 > 50).
  m_bubbleTimer += ms;
  if (m_bubbleTimer <= m_bubblePeriod) return;
  const ZVector3 p = GetEmitPosition();
  for (float offset : {m_leftBubbleOffset, m_rightBubbleOffset}) {
    if (auto* bubble = dynamic_cast<BubbleEntity*>(CreateEntity(BubbleEntity::kTypeId))) {
      bubble->Spawn(ZVector3(p.x + offset * m_bubbleSpread, p.y, p.z), kBubbleScale);
    }
  }
  m_bubbleTimer = 0;
}

void FallingObjectEntity::Move(int ms) {
  // Velocity is in units per second. For example, a y speed of -800 over a 16 ms frame moves the
  // object 12.8 down.
  m_position += m_velocity * (static_cast<float>(ms) * 0.001f);
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->SetAllItems(m_instance, &m_position, &m_rotation, nullptr,
                                            nullptr);
  }
  if (m_trackedSound != 0 && g_AudioResourceManager) {
    g_AudioResourceManager->SetSoundPan(m_trackedSound, m_position);
  }
}

void FallingObjectEntity::Update(int ms) {
  // In the flying state neither branch runs, so the object only moves at a constant velocity.
  if (m_state == kFalling) {
    ApplyGravity(ms, kGravity);
  } else if (m_state == kFloating) {
    EmitBubbles(ms);
    Float(ms);
  }
  Move(ms);
  // Keeps the model's animation looping.
  if (!m_animationName.IsEmpty() && m_instance != -1 && g_GraphicalResourceManager &&
      g_GraphicalResourceManager->IsAnimationFinished(m_instance, m_animationHandle)) {
    StartAnimation();
  }
}

// --- FishFoodEntity ---

FishFoodEntity::FishFoodEntity() {
  m_splashSound = "SplashCannonball";
  // A negative strength splashes downward into the water. The positive target float speed set
  // below makes the food rise back to the surface after landing.
  m_splashStrength = -10.0f;
  m_bubbleSpread = 20.0f;
  m_floatStiffness = 6.0f;
  m_targetFloatSpeed = kFloatSpeed;
  m_bubblePeriod = 50;
  CreateScaledInstance(kResource, 0.8f);
  m_shape.SetCircle(kRadius);
}

const char* FishFoodEntity::GetName() { return "Fish Food"; }

ZVector3 FishFoodEntity::GetAttractPoint() const {
  // This point is where fish are drawn to and where nibbles are measured from, kAttractDepth below
  // the food.
  return ZVector3(m_position.x, m_position.y - kAttractDepth, m_position.z);
}

void FishFoodEntity::OnHitWater(const ZVector3& point) {
  FallingObjectEntity::OnHitWater(point);
  m_targetFloatSpeed = kFloatSpeed;
  if (g_GameRoot) {
    // The half is 1 for x > 0; x exactly 0 counts as half 0.
    g_GameRoot->SendMessage(MSG_FISH_FOOD_LANDED, m_position.x > 0.0f ? 1 : 0, nullptr);
  }
}

void FishFoodEntity::Float(int ms) {
  FallingObjectEntity::Float(ms);
  // m_bites <= 2 means fewer than kBites. The message is sent every floating frame, so the pull
  // point follows the bobbing food.
  if (m_bites <= 2 && g_GameRoot) {
    ZVector3 point = GetAttractPoint();
    g_GameRoot->SendMessage(MSG_FISH_ATTRACT, 0, &point);
  }
}

void FishFoodEntity::OnFishContact(BaseEntity* fish) {
  if (!fish || m_bites >= kBites) return;
  if (fish->GetPosition().Distance(GetAttractPoint()) >= kReach) return;
  // Every contact within reach adds one nibble, and m_nibbles never resets. Bites therefore land
  // at nibbles 400, 800 and 1200, and sounds play at 5, 10, 15 and so on.
  ++m_nibbles;
  if (m_nibbles % 5 == 0) PlaySound("FishBite", &m_position);
  if (m_nibbles % kNibblesPerBite == 0) {
    ++m_bites;
    if (m_bites == kBites) {
      // Eaten: the fish are let go and the remains sink.
      if (g_GameRoot) g_GameRoot->PostMessage(MSG_FISH_ATTRACT_END, 0, nullptr);
      // A negative target makes the remains sink until the bottom bound removes them, as
      // OnLeaveScreen allows at kBites.
      m_targetFloatSpeed = kSinkSpeed;
    }
  }
  if (g_GraphicalResourceManager && m_instance != -1) {
    // The strip frame equals the bite count, 0 to 3.
    g_GraphicalResourceManager->SetFrame(m_instance, static_cast<uint8_t>(m_bites));
  }
}

void FishFoodEntity::OnLeaveScreen() {
  if (m_bites == kBites) SetAlive(false);
}

// --- JunkEntity ---

JunkEntity::JunkEntity() {
  // A negative target means junk sinks steadily once it reaches the water.
  m_targetFloatSpeed = -80.0f;
  m_floatStiffness = 8.0f;
  m_splashSound = "SplashCannonball";
  m_bubblePeriod = 70;
  m_splashStrength = -20.0f;
  m_hits = 0;
  if (!c_binsSet && g_GraphicalResourceManager) {
    for (const JunkKind& kind : c_kinds) g_GraphicalResourceManager->SetBin(kind.resource, kRenderBin);
    c_binsSet = true;
  }
  // The kind index is zwin_rand() % 5, so it is always a valid row of c_kinds.
  m_kind = zwin_rand() % kKinds;
  const JunkKind& kind = c_kinds[m_kind];
  m_bubbleSpread = kind.radius;
  CreateScaledInstance(kind.resource, kind.scale);
  m_animationName = kind.animation;
  m_shape.SetCircle(kind.radius);
  // This replaces the collides-with mask that the base constructor set.
  m_shape.SetMasks(kCategory, 1057);
  if (kind.markerNode) AttachMarker(kind.markerNode);
  StartAnimation();
}

const char* JunkEntity::GetName() { return "Junk"; }

void JunkEntity::Update(int ms) {
  // Sideways speed moves toward zero by 0.1 per ms while floating or 0.04 while falling, clamped
  // so it never changes sign. A 120 bounce while falling loses 0.64 per 16 ms frame and stops
  // after 3 s.
  if (m_velocity.x != 0.0f) {
    const float step = (m_state == kFloating ? 0.1f : 0.04f) * static_cast<float>(ms);
    m_velocity.x = m_velocity.x > 0.0f ? std::max(m_velocity.x - step, 0.0f)
                                       : std::min(m_velocity.x + step, 0.0f);
  }
  // The position is saved before the base Update moves it, so a head contact can put the junk back
  // where it was before this frame's step.
  m_lastPosition = m_position;
  FallingObjectEntity::Update(ms);
}

void JunkEntity::OnCharacterContact(BaseEntity* other, const ZVector3*, const ZVector3*) {
  auto* character = dynamic_cast<CharacterEntity*>(other);
  if (!character) return;
  const BoatEntity* boat = character->GetBoat();
  // The hit is skipped if the character has no boat, the boat has no health left, or the junk is
  // moving up.
  if (!boat || boat->GetHealth() <= 0 || m_velocity.y > 0.0f) return;
  // m_hits counts every contact that passes the checks above, even past the limit, so only the
  // first three act.
  if (++m_hits > static_cast<uint32_t>(kMaxHits)) return;
  PlaySound(c_kinds[m_kind].hitSound, &m_position);
  if (g_GameRoot) {
    int damage = kHitDamage;
    g_GameRoot->SendMessage(MSG_BOAT_DAMAGE, character->GetSide(), &damage);
    // The ripple data is position, then velocity, then strength.
    float ripple[7] = {m_position.x, m_position.y, m_position.z,  m_velocity.x,
                       m_velocity.y, m_velocity.z, kRippleStrength};
    g_GameRoot->SendMessage(MSG_WATER_RIPPLE, 0, ripple);
  }
  // Off the head, away from the character.
  m_position = m_lastPosition;
  // The vertical speed reverses at half strength: falling at -300 leaves at +150. While it rises,
  // the velocity check above blocks further hits.
  m_velocity.y = -m_velocity.y * 0.5f;
  // If the character is to the right of the junk, the junk is sent left at -kBounceSpeed;
  // otherwise it goes right.
  m_velocity.x = character->GetPosition().x > m_position.x ? -kBounceSpeed : kBounceSpeed;
}

// --- SailorsDelightEntity ---

SailorsDelightEntity::SailorsDelightEntity() {
  m_targetFloatSpeed = -30.0f;
  m_floatStiffness = 15.0f;
  m_splashSound = "SailorsDelight";
  m_splashStrength = -10.0f;
  m_bubbleSpread = 15.0f;
  m_bubblePeriod = 137;
  m_shape.SetCircle(kRadius);
  CreateScaledInstance(kResource, 0.1f);
  AttachMarker("locator1");
  m_animationName = "Fishermans_Friend_Air_Clip";
  StartAnimation();
}

const char* SailorsDelightEntity::GetName() { return "Sailors Delight"; }

void SailorsDelightEntity::Deploy() {
  // m_deployed makes this run once; later calls return at once.
  if (m_deployed) return;
  m_deployed = 1;
  m_rotation.Set(0.0f, 0.0f, 2.1f);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    // The marker leaves the old model before it goes.
    if (m_markerInstance != -1) graphics->ConnectInstances(m_markerInstance, -1, "");
    // The undeployed model is deleted and replaced by the chilli. The chilli is placed immediately
    // with a non-uniform scale, which CreateScaledInstance cannot give.
    if (m_instance != -1) graphics->DeleteInstance(m_instance);
    m_instance = -1;
    const ZVector3 scale(0.28f, 0.14f, 0.28f);
    if (graphics->CreateInstance(kChilliResource, &m_instance)) {
      graphics->SetAllItems(m_instance, &m_position, &m_rotation, &scale, nullptr);
    }
  }
  m_animationName = "ChilliSinkSource";
  // The existing marker is reused and hung under the chilli's "Bubbles" node, so bubbles rise from
  // there.
  AttachMarker("Bubbles");
  m_splashSound = "SplashWithSteam";
  m_floatStiffness = 20.0f;
  m_targetFloatSpeed = -9.1f;
}

void SailorsDelightEntity::OnHitWater(const ZVector3& point) {
  FallingObjectEntity::OnHitWater(point);
  if (g_GraphicalResourceManager && m_instance != -1) {
    g_GraphicalResourceManager->PlayAnimation(
        m_instance, m_deployed ? "ChilliSinkSource" : "Fishermans_Friend_Clip", &m_animationHandle,
        1.0f, 0.3f);
  }
  // A landing raises a target only if nothing is raised yet. The half is 1 for x >= 0. The half is
  // recorded only when ShiftWaterTarget succeeds, so SetAlive lowers only a target that was
  // actually raised.
  if (m_deployed && m_raisedHalf < 0) {
    const int half = m_position.x >= 0.0f ? 1 : 0;
    if (ShiftWaterTarget(half, kWaterShift)) m_raisedHalf = half;
  }
}

uint8_t SailorsDelightEntity::SetAlive(bool alive) {
  const uint8_t before = BaseEntity::SetAlive(alive);
  if (!alive && m_raisedHalf >= 0) {
    const int half = m_raisedHalf;
    // m_raisedHalf is cleared before the shift, so a second SetAlive(false) in the same frame
    // finds nothing to lower.
    m_raisedHalf = -1;
    ShiftWaterTarget(half, -kWaterShift);
  }
  return before;
}

void SailorsDelightEntity::OnLeaveScreen() {}

void SailorsDelightEntity::Float(int ms) {
  FallingObjectEntity::Float(ms);
  // Float runs only while floating, so this counts time afloat: about 1250 frames of 16 ms before
  // the 20000 ms limit.
  m_floatTime += static_cast<float>(ms);
  // The IsAlive check stops a dead object from dying again and dropping another copy.
  if (m_floatTime <= kFloatTimeMs || !IsAlive()) return;
  SetAlive(false);
  if (m_deployed) {
    const ZVector3 zero(0.0f, 0.0f, 0.0f);
    // The replacement starts still at kDropY and undeployed, since the constructor leaves
    // m_deployed clear.
    CreateEntityAt(kTypeId, ZVector3(m_position.x, kDropY, m_position.z), zero, zero);
  }
}
