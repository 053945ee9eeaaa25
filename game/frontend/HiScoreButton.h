// One row of a high-score table (entity type 1508, "Button"): a name
// (right-aligned) and a score (left-aligned), two text entities 10 units
// left and right of the row. The row jumps to its target and waits there
// for its arrive delay; then, over one second, it fades in (fills from
// transparent black, outlines from transparent green, channel by channel,
// each step truncated) while gliding from its target to its drift target on
// an arc 50 units high in z; after that it bobs gently (2 x sin in z twice
// over, with periods of 1000 and 2048 ms whose phases come from its x and
// y, so rows at different places bob out of step). A focused row shows its
// name in 25, 255, 215, 255. Leaving is the Button's.
//
// Changes from the plain design:
// - The fade ends with one last step at exactly one second: its frames
//   rarely land on it, and the row would otherwise stay short of its drift
//   target and its row colours.
// - The texts are EntityRefs: a text the world already deleted (a purge) is
//   not touched.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"
#include "tasks/HighScoreTable.h"

class TextEntity;

class HiScoreButton : public Button {
 public:
  static constexpr int kTypeId = 1508;
  static constexpr int kFadeMs = 1000;
  static constexpr float kArcHeight = 50.0f;
  static constexpr uint8_t kFocusedName[4] = {25, 255, 215, 255};
  static constexpr uint8_t kFillStart[4] = {0, 0, 0, 0};
  static constexpr uint8_t kOutlineStart[4] = {0, 255, 0, 0};

  // At (500, 500, 0), value 0.5; the two texts there, transparent, at text
  // scale 0.5; the normal row colours.
  HiScoreButton();
  // Kills the texts.
  ~HiScoreButton() override;

  // Replaces the Button's: arrival, fade and glide, leaving, bob.
  void Update(int ms) override;
  // Kills the texts and clears the alive flag.
  void Release() override;

  // The name and the score ("%d").
  void SetEntry(const HighScoreTable::Place& entry);
  // Highlighted: white fills on black outlines; normal: the table's own
  // colours.
  void SetHighlight(bool highlight);
  void SetDriftTarget(const ZVector3& target) { m_driftTarget = target; }

  TextEntity* GetNameText() const;
  TextEntity* GetScoreText() const;
  int32_t GetTime() const { return m_time; }
  const ZVector3& GetDriftTarget() const { return m_driftTarget; }

 private:
  void FadeIn();

  EntityRef m_name;
  EntityRef m_score;
  ZVector3 m_driftTarget{0.0f, 0.0f, 0.0f};
  int32_t m_time = 0;
  float m_textScale = 0.5f;
  uint8_t m_nameFill[4];
  uint8_t m_nameOutline[4];
  uint8_t m_scoreFill[4];
  uint8_t m_scoreOutline[4];
  bool m_fadeDone = false;
};
