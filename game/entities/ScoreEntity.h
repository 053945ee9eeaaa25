// The HUD's numbers drawn with digit sprites.
//
// ScoreEntity (entity types 1322 and 1323, "Score Entity"): a score of up to
// seven digits with leading zeros that counts up towards a new total in
// steps that grow with the distance still to go, instead of jumping. Its
// position is where the leftmost digit is drawn and its scale the digits'
// scale; each digit is an upper sprite over a lower one drawn 1 lower (the
// shadow). The HUD task keeps one per side and adds points to it, and the
// game-mode events hand one of type 1323 to a floating graphic, through
// its views IHudCounter and IScoreDisplay. Never collides, receives no
// messages.
//
// HudCounterEntity (type 1658, "Hud Counter"): a ScoreEntity without leading
// zeros and with an icon in front of the number (lives, small counters).
//
// Changes from the plain design:
// - When the digit count shrinks, the positions beyond the new count are
//   hidden (the design neither drew nor hid them, so stale digits stayed on
//   screen), and a change of the count redraws at the next update.
// - The threshold tests and the cap add in 64 bits, so points that would
//   carry the target past 2^32 cap it instead of wrapping round.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/IHudDisplays.h"

class ScoreEntity : public BaseEntity, public IHudCounter {
 public:
  static constexpr int kTypeId = 1322;
  static constexpr int kFloatingTypeId = 1323;
  static constexpr uint32_t kLowerDigitSprite = 0x20400BC;
  static constexpr uint32_t kUpperDigitSprite = 0x20400BF;
  static constexpr int kLowerBin = 41;
  static constexpr int kUpperBin = 40;
  static constexpr int kPositions = 7;
  static constexpr uint32_t kScoreMaximum = 9999999;

  // Target and shown 0, seven hidden digit pairs on frame 0, digit count 7,
  // nothing drawn yet. Sets both digit resources' bins and turns their
  // depth test and write off.
  ScoreEntity();
  // Deletes the fourteen digit sprites.
  ~ScoreEntity() override;
  // Counts the shown score towards the target, then redraws when it
  // changed.
  void Update(int ms) override;
  const char* GetName() override;
  // Writes the shown score into the text ("%07d").
  virtual void FormatDigits();

  // Raises the target (capped at 9999999), sending MSG_SCORE_PASSED_10000,
  // _50000 and _100000 for each threshold it passes, first; nothing at all
  // in a tournament game.
  void AddPoints(uint32_t points) override;
  // Target and shown score at once (capped), redrawn at the next update
  // without counting.
  void SetScore(uint32_t value) override;
  // How many of the rightmost positions may be drawn (1-7).
  void SetDigitCount(uint8_t count) override;
  // The digits' scale.
  using BaseEntity::SetScale;
  void SetScale(const ZVector3& scale) override { m_scale = scale; }
  // The target: the score shown or counted towards.
  uint32_t GetScore() const override { return m_target; }
  // The next update redraws the digits even when the score did not change.
  void ForceRedraw() override { m_lastDrawn = static_cast<int32_t>(m_shown) + 1; }

  uint32_t GetTarget() const { return m_target; }
  uint32_t GetShown() const { return m_shown; }
  uint8_t GetDigitCount() const { return m_digitCount; }
  const char* GetText() const { return m_text; }
  int32_t GetLowerDigit(int position) const { return m_lower[position]; }
  int32_t GetUpperDigit(int position) const { return m_upper[position]; }

 protected:
  char m_text[kPositions + 1] = {};

 private:
  void Redraw();

  uint32_t m_target = 0;
  uint32_t m_shown = 0;
  int32_t m_lower[kPositions];
  int32_t m_upper[kPositions];
  uint8_t m_digitCount = kPositions;
  int32_t m_lastDrawn = -1;
};

class HudCounterEntity : public ScoreEntity {
 public:
  static constexpr int kTypeId = 1658;
  static constexpr uint32_t kIconSprite = 0x20400C4;
  static constexpr int kIconBin = 40;
  // Icon kinds: lives, the counter beside a score, a white counter; any
  // other kind shows no icon and no lower digits.
  enum IconKind : int { kIconLives = 0, kIconCounter = 1, kIconWhite = 2, kIconNone = 3 };
  // How far right of the icon the digits start, at scale 1.
  static constexpr float kIconWidth = 26.0f;

  // The icon sprite, scale (1, 1, 1), then SetValue(3).
  HudCounterEntity();
  // Deletes the icon (the score part deletes the digits).
  ~HudCounterEntity() override;
  // With an icon, the digits start right of it.
  void Update(int ms) override;
  const char* GetName() override;
  // Writes the shown score without leading zeros ("%d").
  void FormatDigits() override;

  // The icon's frame and colour and the lower digits' colour for the kind.
  void SetValue(int kind);
  void SetIconKind(int kind) override { SetValue(kind); }

  int GetIconKind() const { return m_iconKind; }
  int32_t GetIcon() const { return m_icon; }

 private:
  int m_iconKind = kIconNone;
  int32_t m_icon = -1;
};
