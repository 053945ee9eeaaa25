/*
 * Plays the look and sound of one explosion. Start picks by kind a ring model, a particle burst, a
 * comic word and a sound. The burst and the word are handed off by message, and the ring is kept
 * as an instance in slot 0. Update counts that slot down, deletes the ring when its time is up,
 * and ends the entity once no slot has time left. c_binsSet is shared by all explosions, so the
 * render bins are set by the first construction that finds a graphics manager.
 */
#include "weapons/ExplosionEntity.h"

#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

bool ExplosionEntity::c_binsSet = false;

namespace {
BaseEntity* MakeExplosion(int) { return new ExplosionEntity(); }
const EntityRegistration c_registration({ExplosionEntity::kTypeId}, &MakeExplosion);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRingSeconds = 1.0f / 3.0f;

// What a weapon colour gives an explosion.
struct ColourLook {
  uint32_t ring;
  float dropFrame;
  ZVector4 fill;  // the word's FILL1
  ZVector4 tint;  // its FILL2, FILL3 and OUTLINE1
};
// Indexed by colour code; row 0 is the fallback for every code outside 1-5.
constexpr ColourLook kColourLooks[] = {
    {ExplosionEntity::kWhiteRing, 5.0f, {1, 1, 1, 1}, {1, 1, 1, 1}},  // any other code: white
    {0x10400a7, 0.0f, {1, 1, 0.5f, 1}, {1, 1, 0, 1}},                 // 1 yellow
    {0x10400a3, 1.0f, {1, 0.5f, 0.5f, 1}, {1, 0, 0, 1}},              // 2 red
    {0x10400a5, 2.0f, {0.5f, 1, 0.5f, 1}, {0, 1, 0, 1}},              // 3 green
    {0x10400a6, 3.0f, {1, 0.5f, 1, 1}, {1, 0, 1, 1}},                 // 4 purple
    {0x10400a4, 4.0f, {1, 1, 0.5f, 1}, {1, 0.6f, 0, 1}},              // 5 orange
};
const ColourLook& LookOf(uint8_t colour) {
  // For example, colour 3 gives row 3 (green), while colour 0 or 7 gives row 0 (white).
  return kColourLooks[colour >= 1 && colour <= 5 ? colour : 0];
}

// What the glow and star bursts share: sixteen particles spreading out
// for three seconds, slowing and drifting, shrinking after half a second.
void FillGlowBurst(ParticleParams& burst, float s) {
  // Reset first, so every field not set here keeps whatever Reset leaves, and nothing from an
  // earlier use of the record carries over.
  burst.Reset();
  burst.count = 16;
  burst.lifetime = 3.0f;
  burst.velocity.Set(0.0f, 0.0f, 0.0f);
  burst.positionSpread.Set(16.0f, 16.0f, 16.0f);
  burst.velocitySpread.Set(128.0f, 128.0f, 128.0f);
  burst.scale.Set(s, s, s);
  burst.scaleRate.Set(-s, -s, -s);
  burst.scaleRateSpread.Set(0.3f, 0.3f, 0.3f);
  burst.velocityDamping = 0.95f;
  burst.driftRange = 30.0f;
  burst.driftInterval = 0.2f;
  burst.driftRate = 300.0f;
  burst.scaleDelay = 0.5f;
  burst.acceleration.Set(0.0f, -100.0f, 0.0f);
}

bool IsRing(uint32_t resource) {
  // Covers the white ring and the five colour ring models of the table; Update deletes an instance
  // on time-out only when its slot holds one of these.
  return resource == ExplosionEntity::kWhiteRing || (resource >= 0x10400a3 && resource <= 0x10400a7);
}

constexpr const char* kSplatWords[8] = {"SPLAT!", "SPLOT!", "SPLUT!", "PLOP!",
                                        "BLAT!",  "POP!",   "BLOP!",  "BAP!"};
constexpr const char* kBangWords[8] = {"BOOM!", "BANG!", "FOOM!", "WHUMP!",
                                       "POW!",  "WHAM!", "POOF!", "BAP!"};
}  // namespace

ExplosionEntity::ExplosionEntity() {
  m_position.Set(0.0f, 0.0f, 0.0f);
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_shape.SetNone();
  for (EffectSlot& slot : m_slots) slot = {-1, 0.0f, 0};
  // Without a graphics manager the flag stays false, and the next construction tries again.
  if (!c_binsSet && g_GraphicalResourceManager) {
    // The five colour ring models and the drops and glow-tail sprites all go into render bin 19.
    for (uint32_t resource : {0x10400a3u, 0x10400a5u, 0x10400a7u, 0x10400a4u, 0x10400a6u,
                              kDropsSprite, kGlowTailSprite}) {
      g_GraphicalResourceManager->SetBin(resource, kRenderBin);
    }
    c_binsSet = true;
  }
}

ExplosionEntity::~ExplosionEntity() {
  for (EffectSlot& slot : m_slots) {
    if (slot.instance != -1 && g_GraphicalResourceManager) {
      g_GraphicalResourceManager->DeleteInstance(slot.instance);
    }
    slot.instance = -1;
  }
}

const char* ExplosionEntity::GetName() { return "Explosion"; }

void ExplosionEntity::MakeRing(uint32_t model, float seconds, float speed, float scale) {
  // Always slot 0, so a second ring on the same entity would overwrite the first slot.
  EffectSlot& slot = m_slots[0];
  slot.resourceId = model;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // When the instance cannot be created, remaining stays at the 0 set in the constructor, so the
  // next Update finds no time left and ends the entity.
  if (!graphics || !graphics->CreateInstance(model, &slot.instance)) return;
  slot.remaining = seconds;
  int32_t animation = -1;
  // The animation handle is local and not kept; the ring is removed by time, not by the
  // animation's end.
  graphics->PlayAnimation(slot.instance, "Explosion_Ring", &animation, speed, 0.0f);
  graphics->SetScale(slot.instance, scale);
  graphics->SetPosition(slot.instance, m_position);
}

void ExplosionEntity::SendBurst(ParticleParams& burst) {
  burst.position = m_position;
  // Only the base colour, rotation and rotation rate are reset here; spreads set by the caller,
  // such as the rotation spread of kind 1, are kept.
  burst.colour = ZVector4(1.0f, 1.0f, 1.0f, 1.0f);
  burst.colourRate = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  burst.rotation.Set(0.0f, 0.0f, 0.0f);
  burst.rotationRate.Set(0.0f, 0.0f, 0.0f);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &burst);
}

void ExplosionEntity::SendWord(bool splat, uint8_t colour, float s) {
  GameModeEventParams params;
  using P = GameModeEventParams;
  // Word scales: a splat uses 1.2 and 1.0, a bang 1.8 and 1.5; at s = 2 a splat's second scale is
  // 2.4 and its fourth is 2.0.
  const float k1 = splat ? 1.2f : 1.8f;
  const float k2 = splat ? 1.0f : 1.5f;
  params.vectors[P::kPosition] = ZVector4(m_position.x, m_position.y, m_position.z, 0.0f);
  params.vectors[P::kScale1] = ZVector4(0.0f, 1.0f, 0.0f, 0.0f);
  params.vectors[P::kScale2] = ZVector4(k1 * s, k1 * s, 0.0f, 0.0f);
  params.vectors[P::kScale3] = ZVector4(k1 * s, k1 * s, 0.0f, 0.0f);
  params.vectors[P::kScale4] = ZVector4(k2 * s, k2 * s, 0.0f, 0.0f);
  params.vectors[P::kScale5] = ZVector4(0.5f * s, 0.0f, 0.0f, 0.0f);
  params.vectors[P::kLifetime] = ZVector4(0.1f, 0.3f, 0.4f, 0.7f);
  if (splat) {
    const ColourLook& look = LookOf(colour);
    const ZVector4 black(0.0f, 0.0f, 0.0f, 1.0f);
    params.vectors[P::kFill1] = look.fill;
    params.vectors[P::kFill2] = params.vectors[P::kFill3] = look.tint;
    params.vectors[P::kOutline1] = look.tint;
    params.vectors[P::kOutline2] = params.vectors[P::kOutline3] = black;
  } else {
    const ZVector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const ZVector4 outline(0.38f, 0.56f, 0.66f, 1.0f);
    for (int i : {P::kFill1, P::kFill2, P::kFill3}) params.vectors[i] = white;
    for (int i : {P::kOutline1, P::kOutline2, P::kOutline3}) params.vectors[i] = outline;
  }
  params.ints[P::kInAnimation] = 0;
  params.ints[P::kJustify] = 2;
  params.ints[P::kSide] = 2;
  params.ints[P::kOutAnimation] = 0;
  // zwin_rand() & 7 gives 0-7, one of the eight words of the chosen list.
  params.text = (splat ? kSplatWords : kBangWords)[zwin_rand() & 7];
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GME_CREATE_TEXT, 2, &params);
}

void ExplosionEntity::Start(int kind, float x, float y, float z, int side, uint8_t colour,
                            float s) {
  m_kind = kind;
  m_position.Set(x, y, z);
  m_side = side;
  m_colour = colour;
  m_size = s;
  const ColourLook& look = LookOf(colour);
  const char* sound = nullptr;
  switch (kind) {
    case 0:
      sound = "Explosion1";
      break;
    case 1:
      // Each kind scales its ring by s: 4s here, 6s for the mine and star rings, 3s for the flare.
      MakeRing(look.ring, kRingSeconds, 3.0f, 4.0f * s);
      m_burst.Reset();
      m_burst.resourceId = kDropsSprite;
      m_burst.count = 16;
      m_burst.frame = look.dropFrame;
      m_burst.lifetime = 2.0f;
      m_burst.velocity.Set(0.0f, -30.0f, 0.0f);
      m_burst.positionSpread.Set(16.0f, 16.0f, 16.0f);
      m_burst.velocitySpread.Set(96.0f, 96.0f, 96.0f);
      m_burst.scale.Set(s, s, s);
      m_burst.scaleRate.Set(-s, -s, -s);
      m_burst.scaleRateSpread.Set(0.3f, 0.3f, 0.3f);
      m_burst.rotationSpread.Set(0.0f, 0.0f, kPi);
      m_burst.rotationRateSpread.Set(0.0f, 0.0f, 8.0f * kPi);
      m_burst.acceleration.Set(0.0f, -100.0f, 0.0f);
      m_burst.flags = 0xc15e;
      SendBurst(m_burst);
      SendWord(true, colour, s);
      // Below y -300 the splat is silent: sound stays null and nothing is played.
      if (y > -300.0f) sound = "ColourSplat";
      break;
    case 2:
      sound = "Explosion2";
      break;
    case 3:
      MakeRing(kWhiteRing, kRingSeconds, 3.0f, 6.0f * s);
      m_burst.Reset();
      m_burst.resourceId = kDropsSprite;
      m_burst.count = 15;
      m_burst.frame = 5.0f;
      m_burst.lifetime = 2.5f;
      m_burst.velocity.Set(0.0f, -30.0f, 0.0f);
      m_burst.positionSpread.Set(48.0f, 48.0f, 0.0f);
      m_burst.velocitySpread.Set(96.0f, 96.0f, 0.0f);
      m_burst.scale.Set(1.2f * s, 1.2f * s, 1.2f * s);
      m_burst.scaleRate.Set(-1.1f * s, -1.1f * s, -1.1f * s);
      m_burst.scaleRateSpread.Set(0.3f, 0.3f, 0.3f);
      m_burst.velocityDamping = 0.99f;
      m_burst.driftRange = 96.0f;
      m_burst.driftInterval = 0.06f;
      m_burst.driftRate = 600.0f;
      m_burst.acceleration.Set(0.0f, 150.0f, 0.0f);
      m_burst.flags = 0xec116;
      SendBurst(m_burst);
      SendWord(false, colour, s);
      sound = "MineExplosion";
      break;
    case 4:
      MakeRing(look.ring, kRingSeconds, 3.0f, 3.0f * s);
      FillGlowBurst(m_burst, s);
      m_burst.resourceId = kGlowTailSprite;
      m_burst.frame = look.dropFrame;
      m_burst.flags = 0x1cc116;
      SendBurst(m_burst);
      sound = "Explosion2";
      break;
    case 5: {
      MakeRing(kWhiteRing, 2.0f * kRingSeconds, 1.5f, 6.0f * s);
      // The star burst has a record of its own, not the entity's.
      ParticleParams star;
      FillGlowBurst(star, s);
      star.resourceId = kGlowStarSprite;
      star.frame = 2.0f;
      star.frameSpread = 1.99f;
      star.rotationRateSpread.Set(10.0f, 10.0f, 10.0f);
      star.flags = 0x1cc556;
      SendBurst(star);
      sound = "ExplosionStar";
      break;
    }
    default:
      break;
  }
  // Only kinds 0-5 set a sound; any other kind, and a splat at or below y -300, plays none.
  if (sound && g_AudioResourceManager) g_AudioResourceManager->PlaySound(sound, &m_position);
}

void ExplosionEntity::Update(int ms) {
  const float dt = static_cast<float>(ms) * 0.001f;
  bool timeLeft = false;
  for (EffectSlot& slot : m_slots) {
    if (slot.instance != -1) {
      slot.remaining -= dt;
      // Ring slots count down; a 1/3 s ring with 16 ms frames still has 0.0133 s after 20 updates
      // and is deleted on the 21st.
      if (slot.remaining <= 0.0f && IsRing(slot.resourceId)) {
        if (g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(slot.instance);
        slot.instance = -1;
      }
    }
    // An empty slot keeps its 0 and does not hold the entity, so kinds 0 and 2, which make no
    // ring, end on their first update.
    if (slot.remaining > 0.0f) timeLeft = true;
  }
  if (!timeLeft) SetAlive(false);
}
