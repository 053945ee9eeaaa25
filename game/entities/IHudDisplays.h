// What the Hud Task asks of the HUD's displays, one view each; the HUD
// entity classes implement them beside BaseEntity, and so do the tests'
// stand-ins. The task keeps every display as an entity (placed with
// BaseEntity::SetPosition unless a view says otherwise) and reaches these
// views through HudCounterOf, HealthBarOf, WeaponPanelOf and
// TitleLettersOf, which answer null for an entity of any other class.
//
// - IHudCounter: a number on the HUD, the score display (entity type 1322)
//   or the counter with its icon (1658): the score display's view
//   (IScoreDisplay) and what the HUD adds. Rules: a shown or added score is
//   held to 9999999; SetScore sets the shown and the target score at once
//   and redraws; AddPoints counts the shown score up towards the new target
//   (and sends the score's threshold messages; nothing in a tournament); a
//   score display has no icon (SetIconKind does nothing).
// - IHealthBar: a boat's health bar (1614). Rule: SetHealth is held to 0 ..
//   maximum.
// - IWeaponPanel: a player's weapon panel (1312). Rules: only the first
//   Setup counts; Place moves the panel and its layout.
// - ITitleLetters: a half's row of the five title letters (1325), placed
//   with SetHome. Rules: only the low 8 bits of a letter count; the row
//   announces its removal (MSG_ENTITY_REMOVED).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"
#include "entities/IScoreDisplay.h"

struct WeaponHudRecord;

class IHudCounter : public IScoreDisplay {
 public:
  static constexpr uint32_t kMaximum = 9999999;
  // Icon kinds of a counter.
  static constexpr int kIconLives = 0;
  static constexpr int kIconCounter = 1;

  virtual void AddPoints(uint32_t points) = 0;
  // The score the display shows or counts towards.
  virtual uint32_t GetScore() const = 0;
  virtual void SetIconKind(int) {}
};

class IHealthBar {
 public:
  virtual ~IHealthBar() = default;

  virtual void SetMaximum(int maximum) = 0;
  virtual void SetHealth(int health) = 0;
  // Builds its sprites again for the current layout.
  virtual void ReleaseSprites() = 0;
};

class IWeaponPanel {
 public:
  virtual ~IWeaponPanel() = default;

  virtual void Setup(float x, float y, float z) = 0;
  virtual void Place(float x, float y, float z) = 0;
  virtual void Refresh(const WeaponHudRecord& update) = 0;
};

class ITitleLetters {
 public:
  virtual ~ITitleLetters() = default;

  // The first letter's position.
  virtual void SetHome(const ZVector3& position) = 0;
  // A letter index 0-4 or the letter's character.
  virtual void LightLetter(unsigned letter) = 0;
  virtual void ResetLetters() = 0;
};

// The views of an entity, or null (none, or another class).
inline IHudCounter* HudCounterOf(BaseEntity* entity) { return dynamic_cast<IHudCounter*>(entity); }
inline IHealthBar* HealthBarOf(BaseEntity* entity) { return dynamic_cast<IHealthBar*>(entity); }
inline IWeaponPanel* WeaponPanelOf(BaseEntity* entity) {
  return dynamic_cast<IWeaponPanel*>(entity);
}
inline ITitleLetters* TitleLettersOf(BaseEntity* entity) {
  return dynamic_cast<ITitleLetters*>(entity);
}
