// One line of the text-only credits roll (entity type 1509, "Credit Text
// Line"), made by the CreditSpooler: a centred text that rises from its
// start (0, -200, 15) to its end (0, 200, 15) over its lifetime (2500 ms),
// fading in and out (fill (255, 255, 255, 255 s) with s = sin(pi t),
// outline (0, 0, 0, e) with e = 255 (1 - |1 - 2t|), t the part of the
// lifetime gone), and removes itself on the frame that passes its
// lifetime. It moves once it has been told StartArriving.
//
// Changes from the plain design:
// - The text is clear from the line's making, not only from its first
//   update: a line the spooler made was drawn once in opaque white at the
//   middle of the screen, over the roll, before it moved to its start.
// - A line is white on a black outline, fading in and out as designed,
//   instead of turning from green to a blue face on a magenta outline
//   (fill (100 - 90 s, 255 - 255 s, 255 s, 255 s), outline (e, 255 - e, e,
//   e)): the blue read on the magenta at 2.7:1 and on the credits' brown
//   backdrop at 1.3:1.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class CreditTextLine : public Button {
 public:
  static constexpr int kTypeId = 1509;
  static constexpr int kLifetimeMs = 2500;
  // Where a line rises from and to unless it is told otherwise.
  static constexpr float kStartY = -200.0f;
  static constexpr float kEndY = 200.0f;
  static constexpr float kDepth = 15.0f;

  CreditTextLine();
  // Kills the text.
  ~CreditTextLine() override;

  void Update(int ms) override;
  const char* GetName() override;
  // Set to false, the text is killed first.
  uint8_t SetAlive(bool alive) override;

  // A given start also becomes the position; a given text is shown at
  // letter spacing 1; the lifetime is stored.
  void Setup(const ZVector3* start, const ZVector3* end, const char* text, int lifetimeMs);

  TextEntity* GetText() const;
  const ZVector3& GetStart() const { return m_start; }
  const ZVector3& GetEnd() const { return m_end; }
  int32_t GetElapsed() const { return m_elapsed; }
  int32_t GetLifetime() const { return m_lifetime; }

 private:
  void KillText();

  ZVector3 m_start{0.0f, kStartY, kDepth};
  ZVector3 m_end{0.0f, kEndY, kDepth};
  int32_t m_elapsed = 0;
  int32_t m_lifetime = kLifetimeMs;
  EntityRef m_text;
};
