// The text-only credits roll (entity type 1510, "Credit Spooler"; no screen
// places it): once active it makes a CreditTextLine of the next credits
// text (game texts 3000300-3000346, 47 lines) whenever its countdown of
// 200 ms drops below 0, then waits 2500 ms, posts its select message and
// leaves. A text "." leaves a line's gap without a widget. Its own text
// (game text 3100107, centred) follows it.
//
// Changes from the plain design:
// - A credits text id without a string counts as a blank line, like "."
//   (the plain design then uses a string it never got).
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class CreditSpooler : public Button {
 public:
  static constexpr int kTypeId = 1510;
  static constexpr int kIntervalMs = 200;
  static constexpr int kEndPauseMs = 2500;
  static constexpr int kFirstText = 3000300;
  static constexpr int kLastText = 3000346;
  static constexpr int kTitleText = 3100107;

  CreditSpooler();
  // Kills the text.
  ~CreditSpooler() override;

  // The Button's update; while active, the roll.
  void Update(int ms) override;
  const char* GetName() override;
  // Kills the text; not alive.
  void Release() override;

  // The line of the next text; false once every text has been shown.
  bool SpawnLine();

  int32_t GetCountdown() const { return m_countdown; }
  int32_t GetLineIndex() const { return m_lineIndex; }
  bool IsFinished() const { return m_finished; }
  TextEntity* GetText() const;

 private:
  void KillText();

  int32_t m_countdown = kIntervalMs;
  int32_t m_interval = kIntervalMs;
  int32_t m_endPause = kEndPauseMs;
  int32_t m_lineIndex = 0;
  bool m_finished = false;
  EntityRef m_text;
};
