/*
 * Shows one set piece from a theme table row. The constructor creates the row's instance, places
 * it, scales it and starts its loop clip. It also puts some themes' extras into a static array
 * shared by every set piece. On its first call Update arms the theme's timers; after that it
 * replays ended clips and runs the theme's per-frame step. OnTimer does the periodic work and arms
 * the next timer, except for theme 13 and for theme 6 after its last fade. The destructor removes
 * both timers and deletes the shared extras.
 */
#include "entities/DummyCBEntity.h"

#include <algorithm>

#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/ParticleParams.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

// Slot 0 holds theme 4's hand node or theme 10's copy; slots 1 and 2 hold icons; -1 marks an empty
// slot.
int32_t DummyCBEntity::c_extraSprites[kExtraSprites] = {-1, -1, -1};

namespace {
// The factory always builds kSetPieceTheme and ignores its int argument.
BaseEntity* MakeSetPiece(int) { return new DummyCBEntity(kSetPieceTheme); }
const EntityRegistration c_registration({DummyCBEntity::kTypeId}, &MakeSetPiece);

constexpr float kQuarterTurn = 1.5707964f;
constexpr int kNoTheme = -1;

// Timer messages: theme 13's, the fast and slow timers of the other themes.
constexpr int kWipeTimer = 13;
constexpr int kFastTimer = 1;
constexpr int kSlowTimer = 2;

// What a theme shows: its model or sprite (0 for none) with its place and
// scale, and the clip it loops (null for none).
struct Theme {
  uint32_t resource;
  ZVector3 position;
  float scale;
  const char* loop;
};
// The table is indexed by theme. A row with resource 0 creates no instance, and the constructor
// stops before placing or looping.
const Theme kThemeTable[DummyCBEntity::kThemes] = {
    {0x109005C, {-100.0f, -200.0f, 0.0f}, 1.0f, nullptr},
    {0x109005C, {-100.0f, -200.0f, 0.0f}, 1.0f, nullptr},
    {0, {0.0f, 0.0f, 0.0f}, 1.0f, nullptr},
    {0, {0.0f, 0.0f, 0.0f}, 1.0f, nullptr},
    {0x10C0001, {0.0f, 0.0f, 0.0f}, 0.1f, nullptr},
    {0x204001C, {0.0f, 0.0f, 0.0f}, 0.5f, nullptr},
    {0x102000C, {0.0f, 0.0f, 0.0f}, 1.0f, nullptr},
    {0x1030002, {0.0f, 0.0f, 0.0f}, 2.0f, "LTreeSource"},
    {0x109005F, {0.0f, 0.0f, 0.0f}, 1.0f, "Jellyfish_Move"},
    {0x2030016, {0.0f, 0.0f, 0.0f}, 2.0f, nullptr},
    {0x2040023, {0.0f, 0.0f, 0.0f}, 1.0f, "Fishermans_Friend_Clip"},
    {0x10C0002, {0.0f, 0.0f, 0.0f}, 1.0f, "SinkPrep"},
    {0, {0.0f, 0.0f, 0.0f}, 1.0f, nullptr},
    {0x102000E, {0.0f, 0.0f, 0.0f}, 50.0f, "WipeIn"},
};

constexpr uint32_t kBurstSprite = 0x2020006;
constexpr uint32_t kHandNode = 0x3020001;
constexpr uint32_t kGrenadeIcon = 0x204008E;
constexpr uint32_t kLocatorIcon = 0x204002A;
// Theme 6's stored colours, visited in turn.
constexpr uint8_t kFadeColours[4][4] = {
    {255, 255, 255, 255}, {255, 64, 64, 255}, {64, 255, 64, 255}, {64, 64, 255, 255}};
// The fade length is also theme 6's timer period, so each timer fire falls as a fade ends.
constexpr int kFadeMs = 5000;

// Only themes 0 and 1 tell the fast timer (1 s) from the slow one (3 s); any theme without a case,
// such as 3, gets 1000 ms.
int PeriodOf(int theme, int timer) {
  switch (theme) {
    case 0:
    case 1:
      return timer == kFastTimer ? 1000 : 3000;
    case 2:
      return 10000;
    case 6:
      return kFadeMs;
    case 9:
      return 500;
    default:
      return 1000;
  }
}
}  // namespace

DummyCBEntity::DummyCBEntity(int theme)
    : m_theme(theme >= 0 && theme < kThemes ? theme : kNoTheme) {
  m_shape.SetNone();
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (m_theme == kNoTheme || !graphics) return;
  const Theme& t = kThemeTable[m_theme];
  if (m_theme == 12) {
    // Its clips are asked of an instance it never made.
    graphics->PlayAnimation(m_instance, "AppleSource", &m_animation, 1.0f, -1.0f);
    graphics->PlayAnimation(m_instance, "FudgeSource", &m_secondAnimation, 1.0f, -1.0f);
    return;
  }
  // If CreateInstance fails, nothing is placed and no clip starts.
  if (t.resource == 0 || !graphics->CreateInstance(t.resource, &m_instance)) return;
  const ZVector3 scale(t.scale, t.scale, t.scale);
  graphics->SetAllItems(m_instance, &t.position, nullptr, &scale, nullptr);
  // Keeps the entity's own position matching the model's.
  m_position = t.position;
  switch (m_theme) {
    case 4:
      graphics->SetRotation(m_instance, ZVector3(0.0f, kQuarterTurn, 0.0f));
      // The node hangs on the model's CharHand. The grenade icon is not connected; StepKeys moves
      // it to the node each frame.
      if (graphics->CreateInstance(kHandNode, &c_extraSprites[0])) {
        graphics->ConnectInstances(c_extraSprites[0], m_instance, "CharHand");
      }
      graphics->CreateInstance(kGrenadeIcon, &c_extraSprites[1]);
      break;
    case 5:
      graphics->SetFrame(m_instance, 0);
      break;
    case 10:
      // The copy is a second instance of the same resource, looping its clip at half rate from
      // shared slot 0.
      if (graphics->CreateInstance(t.resource, &c_extraSprites[0])) {
        graphics->PlayAnimation(c_extraSprites[0], t.loop, &m_secondAnimation, 0.5f, -1.0f);
      }
      break;
    default:
      break;
  }
  if (t.loop) graphics->PlayAnimation(m_instance, t.loop, &m_animation, 1.0f, -1.0f);
}

// Deletes every shared extra, whichever set piece made it. Each one is unhung from its host first
// and its slot set back to -1, so a later set piece starts empty.
DummyCBEntity::~DummyCBEntity() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t& sprite : c_extraSprites) {
      if (sprite == -1) continue;
      graphics->ConnectInstances(sprite, -1, "");
      graphics->DeleteInstance(sprite);
      sprite = -1;
    }
  }
  for (int32_t* timer : {&m_timer, &m_secondTimer}) {
    if (*timer != -1) RemoveTimer(*timer);
    *timer = -1;
  }
}

const char* DummyCBEntity::GetName() { return "DummyCB"; }

void DummyCBEntity::ResetStatics() { std::fill(std::begin(c_extraSprites), std::end(c_extraSprites), -1); }

// With no game root the byte stays 0 and the key reads as up.
bool DummyCBEntity::KeyHeld(int key) const {
  uint8_t held = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_INPUT_GET_KEY_STATE, key, &held);
  return held != 0;
}

// Runs once, from the first Update. Theme 13 gets a 25 ms timer; themes 0 and 1 get both timers;
// themes 2, 3, 6 and 9 get the fast one; the rest get none.
void DummyCBEntity::ArmTimers() {
  switch (m_theme) {
    case 13:
      m_timer = AddTimer(25, kWipeTimer, false, false, 0);
      break;
    case 0:
    case 1:
      m_timer = AddTimer(PeriodOf(m_theme, kFastTimer), kFastTimer, false, false, 0);
      m_secondTimer = AddTimer(PeriodOf(m_theme, kSlowTimer), kSlowTimer, false, false, 0);
      break;
    case 2:
    case 3:
    case 6:
    case 9:
      m_timer = AddTimer(PeriodOf(m_theme, kFastTimer), kFastTimer, false, false, 0);
      break;
    default:
      break;
  }
}

void DummyCBEntity::OnTimer(int messageId) {
  // Theme 13's timer and any kNoTheme timer end here without arming another.
  if (m_theme == 13 || m_theme == kNoTheme) return;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // The slow timer does nothing but re-arm itself.
  if (messageId == kSlowTimer) {
    m_secondTimer = AddTimer(PeriodOf(m_theme, kSlowTimer), kSlowTimer, false, false, 0);
    return;
  }
  switch (m_theme) {
    case 0:
    case 1:
      if (graphics) graphics->PlayAnimation(m_instance, "Fish_Move", &m_animation, 1.0f, -1.0f);
      break;
    case 2: {
      ParticleParams burst;
      burst.resourceId = kBurstSprite;
      burst.count = 100;
      burst.position = m_position;
      burst.lifetime = 1.0f;
      if (g_GameRoot) g_GameRoot->SendMessage(MSG_SPAWN_PARTICLES, 0, &burst);
      break;
    }
    case 6:
      // For theme 6 each fire ends one fade: the fade time restarts and one of the twenty steps is
      // used. When none remain, no timer is armed and Fade stops.
      m_fadeMs = 0;
      if (--m_remainingSteps <= 0) {
        m_timer = -1;
        return;
      }
      break;
    case 9:
      // Cycles the frame through 0 to 7.
      m_frame = (m_frame + 1) % 8;
      if (graphics) graphics->SetFrame(m_instance, static_cast<uint8_t>(m_frame));
      break;
    default:
      break;
  }
  // Each fast fire arms the next, so the period repeats for as long as the entity lives.
  m_timer = AddTimer(PeriodOf(m_theme, kFastTimer), kFastTimer, false, false, 0);
}

void DummyCBEntity::Update(int ms) {
  // Arms the timers on the first frame and sets the rotation to zero once.
  if (m_firstUpdatePending) {
    m_firstUpdatePending = false;
    ArmTimers();
    SetRotation(0.0f, 0.0f, 0.0f);
  }
  if (m_theme == kNoTheme) return;
  Loop();
  switch (m_theme) {
    case 4:
      StepKeys();
      break;
    case 5:
      if (m_instance != -1 && g_GraphicalResourceManager) {
        // A negative x scale mirrors the sprite while Space is held.
        const float x = KeyHeld(kKeySpace) ? -0.5f : 0.5f;
        g_GraphicalResourceManager->SetScale(m_instance, ZVector3(x, 0.5f, 0.5f));
      }
      break;
    case 6:
      Fade(ms);
      break;
    case 10:
      HangIcons(KeyHeld(kKeySpace));
      break;
    default:
      break;
  }
}

void DummyCBEntity::Loop() {
  const char* clip = kThemeTable[m_theme].loop;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Skipped for themes with no loop clip and when the instance is missing.
  if (!clip || !graphics || m_instance == -1) return;
  if (graphics->IsAnimationFinished(m_instance, m_animation)) {
    graphics->PlayAnimation(m_instance, clip, &m_animation, 1.0f, -1.0f);
  }
  const int32_t copy = c_extraSprites[0];
  // Only theme 10 loops a copy in slot 0; its clip restarts at half rate.
  if (m_theme == 10 && copy != -1 && graphics->IsAnimationFinished(copy, m_secondAnimation)) {
    graphics->PlayAnimation(copy, clip, &m_secondAnimation, 0.5f, -1.0f);
  }
}

void DummyCBEntity::StepKeys() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics || m_instance == -1) return;
  // Each held key changes its value by 0.01 per update, not per ms. Clip time stops at 0 and scale
  // at 0.01.
  if (KeyHeld(kKeyUp)) m_clipTime += 0.01f;
  if (KeyHeld(kKeyDown)) m_clipTime = std::max(0.0f, m_clipTime - 0.01f);
  if (KeyHeld(kKeyRight)) m_modelScale += 0.01f;
  if (KeyHeld(kKeyLeft)) m_modelScale = std::max(0.01f, m_modelScale - 0.01f);
  graphics->SetAnimationTimeAndWeight(m_instance, "Move", m_clipTime, 1.0f);
  graphics->SetScale(m_instance, m_modelScale);
  // The icon stays at the hand's node.
  if (c_extraSprites[0] != -1 && c_extraSprites[1] != -1) {
    ZMatrix43 hand;
    hand.SetIdentity();
    // If the node's transform cannot be read, the icon stays where it was.
    if (graphics->GetTransform(c_extraSprites[0], &hand)) {
      graphics->SetPosition(c_extraSprites[1], hand.GetTranslation());
    }
  }
}

void DummyCBEntity::HangIcons(bool held) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // Slot 1's icon hangs on the model and slot 2's on the copy in slot 0. A host of -1 gets no
  // icon.
  const int32_t hosts[2] = {m_instance, c_extraSprites[0]};
  for (int i = 0; i < 2; ++i) {
    int32_t& icon = c_extraSprites[1 + i];
    // While the key is held, each missing icon is made once and hung on its host's locator1; on
    // release, each one that exists is unhung and deleted.
    if (held && icon == -1 && hosts[i] != -1 && graphics->CreateInstance(kLocatorIcon, &icon)) {
      graphics->ConnectInstances(icon, hosts[i], "locator1");
    } else if (!held && icon != -1) {
      graphics->ConnectInstances(icon, -1, "");
      graphics->DeleteInstance(icon);
      icon = -1;
    }
  }
}

void DummyCBEntity::Fade(int ms) {
  if (m_instance == -1 || !g_GraphicalResourceManager || m_remainingSteps <= 0) return;
  // Negative ms adds nothing, and the time stops at the fade's end.
  m_fadeMs = std::min(m_fadeMs + std::max(ms, 0), kFadeMs);
  // The colour pair follows the steps used: with 20 left the fade runs from colour 0 to colour 1,
  // with 19 left from 1 to 2, and it wraps after 3.
  const int from = (20 - m_remainingSteps) % 4;
  const uint8_t* a = kFadeColours[from];
  const uint8_t* b = kFadeColours[(from + 1) % 4];
  const float u = static_cast<float>(m_fadeMs) / static_cast<float>(kFadeMs);
  uint8_t colour[4];
  for (int i = 0; i < 4; ++i) {
    // Example at 2500 ms, u 0.5: a channel going from 255 to 64 gives 159.5, which truncates to
    // 159.
    colour[i] = static_cast<uint8_t>(TruncToInt(a[i] + (b[i] - a[i]) * u));
  }
  g_GraphicalResourceManager->SetColour(m_instance, colour);
}
