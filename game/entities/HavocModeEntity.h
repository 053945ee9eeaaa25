// The bonus mode of one side that has collected the five title letters
// (entity type 1662, "HavocModeEntity"). The Game Logic Task starts one
// with Start, through its view IHavocMode. It runs in phases:
//   0 announce: ten pop-up texts "HAVOC MODE" over the side's half
//     (MSG_GME_CREATE_TEXT), one whenever more than 100 ms have passed;
//   1 fade in: a full-half overlay fades in (0.75 alpha per ms, to 150);
//   2 run, 20 s: the overlay fades out again, a 16-frame animation loops
//     over the half and parachuting targets (type 1660) drop ever faster:
//     every 2000 ms at descent 0.04, past 8 s every 1500 ms at 0.12, past
//     15 s every 1000 ms at 0.2;
//   3 closing: the overlay fades in while the effects go on; when it is
//     full the mode ends and the animation is hidden;
//   4 the overlay fades out; 5 the entity removes itself.
// Ending (End) posts the music cues 16018 and 16039 and sends
// MSG_HAVOC_MODE_END (24022) with the side's half. It runs exactly once:
// through phase 3, or when the entity is killed before (SetAlive(false)),
// as the Game Logic Task does at the end of a game.
//
// The targets are parachutes (ParachuteEntity) made through the entity
// factory and launched for the mode's side at the schedule's descent value.
//
// Decision where the design is silent: the overlay is made with the alpha
// the mode keeps (0), so that it does not show at the resource's own colour
// through the announcements before it fades in.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/IHavocMode.h"

class HavocModeEntity : public BaseEntity, public IHavocMode {
 public:
  static constexpr int kTypeId = 1662;
  static constexpr int kAnnouncements = 10;
  static constexpr int kEffectFrames = 16;
  static constexpr uint32_t kEffectFrameSprite = 0x104003D;  // + frame index
  static constexpr uint32_t kLeftOverlay = 0x104004E;
  static constexpr uint32_t kRightOverlay = 0x104004F;
  static constexpr uint32_t kRunTimeMs = 20000;
  static constexpr float kOverlayMaximum = 150.0f;
  enum Phase : int {
    kAnnounce = 0,
    kFadeIn = 1,
    kRunning = 2,
    kClosing = 3,
    kFadeOut = 4,
    kFinished = 5
  };

  // Not started; no sprites.
  HavocModeEntity();
  // Deletes the effect frames and the overlay.
  ~HavocModeEntity() override;
  // Nothing before Start; then the phase's work.
  void Update(int ms) override;
  const char* GetName() override;
  // Clearing the flag ends the mode when it has not ended yet.
  uint8_t SetAlive(bool alive) override;

  // Posts MSG_HAVOC_MODE_START (24020, the side's half) and the music cue
  // 16038, makes the overlay, yells "YellHavocMode" and starts phase 0.
  void Start(int side) override;
  // Once: the two music cues and MSG_HAVOC_MODE_END.
  void End();

  int GetPhase() const { return m_phase; }
  int GetSide() const { return m_side; }
  uint32_t GetElapsed() const { return m_elapsed; }
  int GetAnnouncementCount() const { return m_announcements; }
  float GetOverlayAlpha() const { return m_overlayAlpha; }
  int32_t GetOverlay() const { return m_overlay; }
  int GetCurrentFrame() const { return m_currentFrame; }
  int32_t GetEffectFrame(int index) const { return m_effectFrames[index]; }
  bool HasEnded() const { return m_ended; }

 private:
  void AnnounceStep(int ms);
  void Announce();
  void FadeOverlayIn(int ms, int next);
  void FadeOverlayOut(int ms, int next);
  void ColourOverlay();
  void RunEffects(int ms);

  uint32_t m_elapsed = 0;
  uint32_t m_parachuteTimer = 0;
  uint32_t m_announceTimer = 0;
  uint32_t m_frameTimer = 0;
  int m_announcements = 0;
  int m_side = 0;
  int32_t m_effectFrames[kEffectFrames];
  int m_currentFrame = 0;
  int32_t m_overlay = -1;
  int m_phase = kAnnounce;
  float m_overlayAlpha = 0.0f;
  bool m_ended = false;
};
