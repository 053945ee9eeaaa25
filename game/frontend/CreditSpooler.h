// The text-only credits roll (entity type 1510, "Credit Spooler"; the
// credits screen places it after its last row): once active it makes a
// CreditTextLine of the next credits text (game texts 3000300-3000346, 47
// lines) whenever its countdown of 200 ms drops below 0, then waits
// 2500 ms, posts its select message and leaves. A text "." leaves a line's
// gap without a widget. Its own text (game text 3100107, centred) follows
// it. The lines rise along the line path, from (0, -200, 15) to
// (0, 200, 15) unless its owner sets another.
//
// Changes from the plain design:
// - A credits text id without a string counts as a blank line, like "."
//   (the plain design then uses a string it never got).
// - The owner may set the lines' path (SetLinePath), which the plain
//   design fixes, so that the credits screen rolls them below its heading.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"
#include "frontend/CreditTextLine.h"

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
  // Where the next lines rise from and to.
  void SetLinePath(const ZVector3& start, const ZVector3& end) {
    m_lineStart = start;
    m_lineEnd = end;
  }
  const ZVector3& GetLineStart() const { return m_lineStart; }
  const ZVector3& GetLineEnd() const { return m_lineEnd; }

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
  ZVector3 m_lineStart{0.0f, CreditTextLine::kStartY, CreditTextLine::kDepth};
  ZVector3 m_lineEnd{0.0f, CreditTextLine::kEndY, CreditTextLine::kDepth};
};
