/*
 * Runs one side's havoc mode as a phase machine that Update steps after Start. The phases are:
 * HAVOC MODE text announcements; a white overlay faded up; a run of kRunTimeMs; the overlay faded
 * up and down again as the mode closes. During the run the overlay fades away, parachutes drop on
 * a schedule that tightens with progress, and an effect animation cycles. Start posts the start
 * messages, plays the yell and makes the side's overlay. End posts the music and end messages,
 * either from the closing phase or from SetAlive(false). The overlay's alpha, the timers, the
 * current frame and the effect frames' instances are the state the phases share.
 */
#include "entities/HavocModeEntity.h"

#include <algorithm>
#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/ParachuteEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeHavocMode(int) { return new HavocModeEntity(); }
const EntityRegistration c_registration({HavocModeEntity::kTypeId}, &MakeHavocMode);

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kAnnounceIntervalMs = 100;
constexpr uint32_t kFrameIntervalMs = 30;
constexpr float kFadeRate = 0.75f;  // alpha per ms
constexpr int kOverlayBin = 2;
constexpr int kEffectBin = 1;
// Over the middle of the side's half, and the overlay from its outer edge.
constexpr float kHalfCentre = 160.0f;
constexpr float kOverlayX = 320.0f;

// The parachute schedule by the run's progress (elapsed / 20 s): the
// interval between targets and their descent value.
struct DropRow {
  float progressAbove;
  uint32_t intervalMs;
  float descent;
};
// Rows are tried top down. The last row's -1 bound lies below any progress, since m_elapsed is
// unsigned, so the search in RunEffects always stops on a row. At 16 s (progress 0.8) targets come
// every 1000 ms with descent 0.2; at 10 s (0.5) every 1500 ms with 0.12; up to about 8 s every
// 2000 ms with 0.04.
constexpr DropRow kDrops[] = {{0.75f, 1000, 0.2f}, {0.4f, 1500, 0.12f}, {-1.0f, 2000, 0.04f}};
}  // namespace

HavocModeEntity::HavocModeEntity() {
  // Until Start sets the flag, Update does nothing; -1 marks effect frames that are not made yet.
  SetStarted(false);
  std::fill(std::begin(m_effectFrames), std::end(m_effectFrames), -1);
}

HavocModeEntity::~HavocModeEntity() {
  // Deletes only the instances that were made, and only while a graphics manager exists.
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (int32_t& frame : m_effectFrames) {
      if (frame != -1) graphics->DeleteInstance(frame);
      frame = -1;
    }
    if (m_overlay != -1) graphics->DeleteInstance(m_overlay);
  }
  m_overlay = -1;
}

const char* HavocModeEntity::GetName() { return "HavocModeEntity"; }

void HavocModeEntity::Start(int side) {
  m_side = side;
  // Only the low bit chooses the half: an odd side is the right half, with its overlay at x 320;
  // an even side is the left half, at x -320.
  const int half = side & 1;
  if (g_GameRoot) {
    g_GameRoot->PostMessage(MSG_HAVOC_MODE_START, half, nullptr);
    g_GameRoot->PostMessage(MSG_MUSIC_HAVOC_ON, 0, nullptr);
  }
  m_shape.SetNone();
  m_elapsed = 0;
  // The timers start at their thresholds. So the first update with positive ms announces at once.
  // The first running update launches a parachute (2000 + ms > 2000 at progress 0) and advances
  // the effect frame.
  m_parachuteTimer = 2000;
  m_announceTimer = kAnnounceIntervalMs;
  m_frameTimer = kFrameIntervalMs;
  m_announcements = 0;
  m_currentFrame = 0;
  m_phase = kAnnounce;
  m_overlayAlpha = 0.0f;
  m_ended = false;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    const uint32_t overlay = half ? kRightOverlay : kLeftOverlay;
    graphics->SetBin(overlay, kOverlayBin);
    // An existing overlay is kept as it is, with no new position or colour.
    if (m_overlay == -1 && graphics->CreateInstance(overlay, &m_overlay)) {
      graphics->SetPosition(m_overlay, ZVector3(half ? kOverlayX : -kOverlayX, 0.0f, 0.0f));
      ColourOverlay();
    }
  }
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("YellHavocMode");
  SetStarted(true);
}

void HavocModeEntity::End() {
  // m_ended is set first, so SetAlive(false) later does not call End again.
  m_ended = true;
  if (!g_GameRoot) return;
  g_GameRoot->PostMessage(MSG_MUSIC_SPECIAL_CONDITION_ENDS, 0, nullptr);
  g_GameRoot->PostMessage(MSG_MUSIC_HAVOC_OFF, 0, nullptr);
  g_GameRoot->SendMessage(MSG_HAVOC_MODE_END, m_side & 1, nullptr);
}

uint8_t HavocModeEntity::SetAlive(bool alive) {
  const uint8_t before = BaseEntity::SetAlive(alive);
  // A kill before the close still ends the mode, with its music and end messages.
  if (!alive && !m_ended) End();
  return before;
}

void HavocModeEntity::Update(int ms) {
  if (!IsStarted()) return;
  switch (m_phase) {
    case kAnnounce:
      AnnounceStep(ms);
      break;
    case kFadeIn:
      FadeOverlayIn(ms, kRunning);
      break;
    case kRunning:
      // With kRunning as its next phase, this fade only holds alpha at 0 once it gets there, while
      // the effects and the run clock go on.
      FadeOverlayOut(ms, kRunning);
      RunEffects(ms);
      m_elapsed += static_cast<uint32_t>(std::max(ms, 0));
      // The clock counts only positive ms; once it passes kRunTimeMs, the overlay starts to close.
      if (m_elapsed > kRunTimeMs) m_phase = kClosing;
      break;
    case kClosing:
      FadeOverlayIn(ms, kFadeOut);
      // FadeOverlayIn switches the phase when alpha reaches kOverlayMaximum. The mode then ends in
      // that same update and the frame now showing is hidden; until then the effects keep running
      // under the rising overlay.
      if (m_phase == kFadeOut) {
        End();
        const int32_t frame = m_effectFrames[m_currentFrame];
        if (frame != -1 && g_GraphicalResourceManager) {
          g_GraphicalResourceManager->SetVisible(frame, false);
        }
      } else {
        RunEffects(ms);
      }
      break;
    case kFadeOut:
      FadeOverlayOut(ms, kFinished);
      break;
    default:
      // Reached after the closing fade, when m_ended is already set, so SetAlive posts nothing
      // more.
      SetAlive(false);
      break;
  }
}

void HavocModeEntity::AnnounceStep(int ms) {
  m_announceTimer += static_cast<uint32_t>(std::max(ms, 0));
  // The timer must pass the interval, so announcements come more than 100 ms apart; the phase
  // turns to kFadeIn in the update of the last one.
  if (m_announceTimer > kAnnounceIntervalMs && m_announcements < kAnnouncements) {
    Announce();
    m_announceTimer = 0;
    ++m_announcements;
  }
  if (m_announcements == kAnnouncements) m_phase = kFadeIn;
}

void HavocModeEntity::Announce() {
  using P = GameModeEventParams;
  GameModeEventParams params;
  // The text starts 30 below the centre of the side's half and moves by 0.15 in y, with five
  // scales from 0.3 to 1.5 and three fills, red, yellow and green, over opaque black outlines.
  params.vectors[P::kPosition] = ZVector4(0.0f, -30.0f, 0.0f, 0.0f);
  for (int i = 0; i < 5; ++i) {
    const float s = 0.3f * static_cast<float>(i + 1);
    params.vectors[P::kScale1 + i] = ZVector4(s, s, 0.0f, 0.0f);
  }
  params.vectors[P::kVelocity] = ZVector4(0.0f, 0.15f, 0.0f, 0.0f);
  params.vectors[P::kGravity] = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  params.vectors[P::kFill1] = ZVector4(1.0f, 0.23f, 0.15f, 1.0f);
  params.vectors[P::kFill2] = ZVector4(1.0f, 0.86f, 0.11f, 1.0f);
  params.vectors[P::kFill3] = ZVector4(0.2f, 0.92f, 0.05f, 1.0f);
  for (int i : {P::kOutline1, P::kOutline2, P::kOutline3}) {
    params.vectors[i] = ZVector4(0.0f, 0.0f, 0.0f, 1.0f);
  }
  params.vectors[P::kLifetime] = ZVector4(0.4f, 0.8f, 1.2f, 1.6f);
  params.ints[P::kInAnimation] = 0;
  params.ints[P::kJustify] = 2;
  params.ints[P::kSide] = m_side & 1;
  params.ints[P::kOutAnimation] = 0;
  params.text = "HAVOC MODE";
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GME_CREATE_TEXT, 0, &params);
}

void HavocModeEntity::FadeOverlayIn(int ms, int next) {
  m_overlayAlpha += static_cast<float>(ms) * kFadeRate;
  // Alpha grows by 0.75 per ms, so a 16 ms update adds 12. It is clamped at kOverlayMaximum, and
  // that is when the phase advances.
  if (m_overlayAlpha > kOverlayMaximum) {
    m_overlayAlpha = kOverlayMaximum;
    m_phase = next;
  }
  ColourOverlay();
}

void HavocModeEntity::FadeOverlayOut(int ms, int next) {
  m_overlayAlpha -= static_cast<float>(ms) * kFadeRate;
  // The same fade downwards, clamped at 0, where the phase advances.
  if (m_overlayAlpha < 0.0f) {
    m_overlayAlpha = 0.0f;
    m_phase = next;
  }
  ColourOverlay();
}

void HavocModeEntity::ColourOverlay() {
  if (m_overlay == -1 || !g_GraphicalResourceManager) return;
  const uint8_t colour[4] = {255, 255, 255,
                             static_cast<uint8_t>(std::clamp(TruncToInt(m_overlayAlpha), 0, 255))};
  g_GraphicalResourceManager->SetColour(m_overlay, colour);
}

void HavocModeEntity::RunEffects(int ms) {
  const uint32_t dt = static_cast<uint32_t>(std::max(ms, 0));
  const float progress = static_cast<float>(m_elapsed) * 0.00005f;
  const DropRow* drop = &kDrops[0];
  while (!(progress > drop->progressAbove)) ++drop;
  m_parachuteTimer += dt;
  // The timer must pass the row's interval. It restarts at 0 whether or not a parachute was made.
  if (m_parachuteTimer > drop->intervalMs) {
    auto* parachute = dynamic_cast<ParachuteEntity*>(CreateEntity(ParachuteEntity::kTypeId));
    // Launch gets the full side, not only its low bit.
    if (parachute) parachute->Launch(m_side, drop->descent);
    m_parachuteTimer = 0;
  }

  m_frameTimer += dt;
  // Frames change only after more than 30 ms have gathered; the timer then restarts at 0, and any
  // excess is dropped.
  if (m_frameTimer <= kFrameIntervalMs) return;
  m_frameTimer = 0;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // Hides the frame shown so far. Frames are made on first use, from resource kEffectFrameSprite
  // plus the index, so frame 0 is first made only when the cycle wraps: the first step goes from 0
  // to 1.
  if (m_effectFrames[m_currentFrame] != -1) {
    graphics->SetVisible(m_effectFrames[m_currentFrame], false);
  }
  m_currentFrame = (m_currentFrame + 1) % kEffectFrames;
  int32_t& frame = m_effectFrames[m_currentFrame];
  if (frame == -1) {
    const uint32_t resource = kEffectFrameSprite + static_cast<uint32_t>(m_currentFrame);
    graphics->SetBin(resource, kEffectBin);
    if (graphics->CreateInstance(resource, &frame)) {
      // Placed over the middle of the side's half, scaled by 10 in x and y and turned half a turn
      // about y.
      const ZVector3 at((m_side & 1) ? kHalfCentre : -kHalfCentre, 0.0f, 0.0f);
      const ZVector3 scale(10.0f, 10.0f, 0.0f);
      const ZVector3 turn(0.0f, kPi, 0.0f);
      graphics->SetAllItems(frame, &at, &turn, &scale, nullptr);
    }
  }
  // A frame that could not be made stays -1 and is skipped, so nothing shows for that step.
  if (frame != -1) graphics->SetVisible(frame, true);
}
