// One line of the text-only credits roll (entity type 1509, "Credit Text
// Line"), made by the CreditSpooler: a centred text that rises from its
// start (0, -200, 15) to its end (0, 200, 15) over its lifetime (2500 ms),
// fading in and out (fill (100 - 90 s, 255 - 255 s, 255 s, 255 s) with
// s = sin(pi t), outline (e, 255 - e, e, e) with e = 255 (1 - |1 - 2t|), t
// the part of the lifetime gone), and removes itself on the frame that
// passes its lifetime. It moves once it has been told StartArriving.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class CreditTextLine : public Button {
 public:
  static constexpr int kTypeId = 1509;
  static constexpr int kLifetimeMs = 2500;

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

  ZVector3 m_start{0.0f, -200.0f, 15.0f};
  ZVector3 m_end{0.0f, 200.0f, 15.0f};
  int32_t m_elapsed = 0;
  int32_t m_lifetime = kLifetimeMs;
  EntityRef m_text;
};
