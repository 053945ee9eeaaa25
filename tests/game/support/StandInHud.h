// Stand-ins of the HUD's displays for the Hud Task's tests (the mechanism is
// StandInEntities.h; the views are entities/IHudDisplays.h):
//
//   StandInScope standIns(&journal);
//   UseHudStandIns(standIns);  // scores and counters 1322/1658, bars
//                              // 1614, panels 1312, title letters 1325
//
// The counters and scores (1322, 1658) are StandInScore (StandInScore.h).
// Each records the view's operations with their arguments and keeps what
// it was given, with the views' rules: a health bar ("bar") holds its
// health to 0 .. maximum ("SetMaximum 120", "SetHealth 80",
// "ReleaseSprites"); a panel ("panel") takes its first Setup only ("Setup
// -240 -160 70", "Place -70 -176 70", "Refresh <side> <held type>"); a
// title-letter row ("letters") counts the low 8 bits of a letter and
// announces its removal ("SetHome -175 -170 70", "LightLetter 2",
// "ResetLetters").
#pragma once

#include <cstdint>

#include "StandInEntities.h"
#include "StandInScore.h"
#include "entities/IHudDisplays.h"

class StandInHealthBar : public StandInEntity, public IHealthBar {
 public:
  StandInHealthBar() { label = "bar"; }
  void SetMaximum(int value) override;
  void SetHealth(int value) override;
  void ReleaseSprites() override { Record("ReleaseSprites"); }

  int maximum = 100;
  int health = 100;
};

class StandInWeaponPanel : public StandInEntity, public IWeaponPanel {
 public:
  StandInWeaponPanel() { label = "panel"; }
  void Setup(float x, float y, float z) override;
  void Place(float x, float y, float z) override;
  void Refresh(const WeaponHudRecord& update) override;

  bool setUp = false;
  ZVector3 anchor{0.0f, 0.0f, 0.0f};
};

class StandInTitleLetters : public StandInEntity, public ITitleLetters {
 public:
  StandInTitleLetters() { label = "letters"; }
  bool AnnounceRemoval() override { return true; }
  void SetHome(const ZVector3& position) override;
  void LightLetter(unsigned letter) override;
  void ResetLetters() override;

  bool lit[5] = {};
};

// Registers the four stand-ins under the HUD's type ids in the scope.
void UseHudStandIns(StandInScope& scope);
