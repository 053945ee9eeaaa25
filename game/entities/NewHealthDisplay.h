// A boat's health bar on the HUD (entity type 1614, "NewHealthDisplay"): a
// back sprite, a fill that eases half way towards health / maximum on each
// update and shrinks to the right-hand end of the bar, and a front sprite.
// The fill's colour follows the shown fraction: above 0.75 the high colour,
// above 0.5 the middle, above 0.25 the low, else the critical colour. The
// HUD task creates one per player, passes on the boat's maximum and health
// (MSG_HUD_MAX_HEALTH, MSG_HUD_HEALTH) and moves it with its layout, through
// the bar's view IHealthBar. It never collides.
//
// The older eight-segment health display is HealthDisplayEntity: the
// factory has no type id for it and the HUD does not make it.
//
// Change from the plain design: a bar whose maximum is 0 (or below) shows an
// empty fill instead of dividing by the maximum.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/IHudDisplays.h"

class NewHealthDisplay : public BaseEntity, public IHealthBar {
 public:
  static constexpr int kTypeId = 1614;
  static constexpr uint32_t kBackSprite = 0x2040034;
  static constexpr uint32_t kFillSprite = 0x20400CD;
  static constexpr uint32_t kFrontSprite = 0x2040035;
  static constexpr uint32_t kSlimBackSprite = 0x2040051;
  static constexpr uint32_t kSlimFillSprite = 0x2040052;
  static constexpr uint32_t kSlimFrontSprite = 0x2040053;
  static constexpr float kSpriteScale = 0.6f;
  // Half the bar's length at scale 1: how far the fill's centre moves per
  // unit of missing fraction (times the length factor).
  static constexpr float kHalfLength = 24.0f;

  static constexpr uint8_t kHealthColourHigh[4] = {6, 186, 125, 255};
  static constexpr uint8_t kHealthColourMiddle[4] = {255, 220, 28, 255};
  static constexpr uint8_t kHealthColourLow[4] = {255, 128, 0, 255};
  static constexpr uint8_t kHealthColourCritical[4] = {255, 58, 39, 255};

  // Health and maximum 100, the full bar shown; back, green fill and front
  // at scale 0.6. The first construction of the program's run sets the
  // render bins (39 back, 40 fill, 41 front) and turns depth testing and
  // writing off for both sets of sprites.
  NewHealthDisplay();
  // Deletes the back and front sprites (the base deletes the fill).
  ~NewHealthDisplay() override;
  // Eases the shown fraction and places, scales and colours the sprites.
  void Update(int ms) override;
  const char* GetName() override;

  // The maximum; the back and front stretch to maximum / 100 of their
  // length.
  void SetMaximum(int maximum) override;
  // The health, within 0 and the maximum.
  void SetHealth(int health) override;
  // Builds the bar again from the slim sprites (the front hidden), for the
  // HUD's three- and four-player layouts.
  void ReleaseSprites() override;

  int GetHealth() const { return m_health; }
  int GetMaximum() const { return m_maximum; }
  float GetShownFraction() const { return m_shownFraction; }
  float GetTargetFraction() const { return m_targetFraction; }
  float GetLengthFactor() const { return m_lengthFactor; }
  int32_t GetFill() const { return m_instance; }
  int32_t GetBack() const { return m_backSprite; }
  int32_t GetFront() const { return m_frontSprite; }

  // Program start: the next construction sets the render bins again.
  static void ResetStatics() { c_binsSet = false; }

 private:
  void CreateSprites(uint32_t back, uint32_t fill, uint32_t front, float scale);
  void DeleteSprites();

  int32_t m_health = 100;
  int32_t m_maximum = 100;
  int32_t m_frontSprite = -1;
  int32_t m_backSprite = -1;
  float m_targetFraction = 1.0f;
  float m_shownFraction = 1.0f;
  float m_lengthFactor = 1.0f;

  static bool c_binsSet;
};
