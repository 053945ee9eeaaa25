// The Startup Logo Task (task type 1015, "Startup Logo Task", built with
// the root as parent): the two company logos at start-up. First the
// publisher's full-screen logo (0x2050001) with its two sounds behind the
// Wiper Task's panels fading clear, held for 3 seconds, then the panels
// fade dark; then the developer's logo assembled from four sliding pieces
// (0x2050002-0x2050005) with its two sounds, held for 1.8 seconds and
// slid apart again; then the screen is covered. Fire (17009, or 26032)
// skips to the cover, except while the first fade runs (phase 0) or the
// panels darken (phase 2), and only once. When the cover is done (26042)
// the task posts its deletion, creates the Front End, Water and Cheats
// tasks and opens the front end's first screen: 15005 when the saved game
// was loaded at start-up, else 15096 (language selection).
//
// Phases: 0 the panels fade clear, 1 the publisher's logo is held, 2 the
// panels fade dark, 3 the pieces slide in, 4 they are held, 5 they slide
// out, 6 the screen is being covered.
//
// Changes from the plain design:
// - The program-wide skipping flag goes back to "not skipping" with the
//   game's other statics (ResetGameStatics), so a test or a second logo
//   sequence starts unskipped.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "tasks/Task.h"

class StartupLogoTask : public Task {
 public:
  static constexpr int kTypeId = 1015;
  static constexpr uint32_t kPublisherLogo = 0x2050001;
  static constexpr int kPieceCount = 4;
  static constexpr char kBank[] = "audio\\splashes.aud";

  // Messages.
  static constexpr int kMsgFirstFadeDone = 26038;
  static constexpr int kMsgSecondFadeDone = 26039;
  static constexpr int kMsgSkip = 26032;
  static constexpr int kMsgCovered = 26042;
  static constexpr int kMsgFrontEndTitle = 15005;
  static constexpr int kMsgFrontEndLanguage = 15096;

  // The pieces in table order: left, top, right, bottom.
  struct Piece {
    uint32_t resource;
    int bin;
    ZVector3 start;
    ZVector3 firstTarget;
    ZVector3 secondTarget;
  };
  static const Piece kPieces[kPieceCount];

  explicit StartupLogoTask(MessageReceiver* parent);
  // Deletes the logos, stops the four sounds and unloads the bank.
  ~StartupLogoTask() override;

  void HandleMessage(Message* message) override;
  void Update(int dt) override;

  int GetPhase() const { return m_phase; }
  float GetTimer() const { return m_timer; }
  int32_t GetPublisherLogo() const { return m_publisherLogo; }
  int32_t GetPieceInstance(int i) const { return m_pieceInstances[i]; }
  const ZVector3& GetPiecePosition(int i) const { return m_positions[i]; }
  int GetSound(int i) const { return m_sounds[i]; }

  // The program-wide skipping flag.
  static bool IsSkipping();
  static void ResetSkipping();

 private:
  // Every piece moves a step towards its target; true when the left and
  // top pieces are within the distance of theirs on every axis.
  bool SlidePieces(float t, float within);
  void Skip();
  void Finish();

  int32_t m_publisherLogo = -1;
  int32_t m_pieceInstances[kPieceCount] = {-1, -1, -1, -1};
  ZVector3 m_positions[kPieceCount];
  ZVector3 m_targets[kPieceCount];
  int m_sounds[4] = {0, 0, 0, 0};
  int m_phase = 0;
  float m_timer = 0.0f;
};
