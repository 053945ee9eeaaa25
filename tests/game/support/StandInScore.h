// A stand-in for a score display (entity types 1322 and 1323) and for the
// HUD's counter (1658) (the mechanism is StandInEntities.h), labelled
// "score": it records "SetScore <value>", "ForceRedraw", "SetDigitCount
// <count>", "SetScale <x> <y> <z>", "AddPoints <points>" and "SetIconKind
// <kind>", keeps what it was given and, as IScoreDisplay.h and
// IHudDisplays.h ask, holds a score above 9999999 to 9999999 and adds no
// points in a tournament.
#pragma once

#include <algorithm>
#include <string>

#include "StandInEntities.h"
#include "entities/IHudDisplays.h"
#include "tasks/GameDataStore.h"

class StandInScore : public StandInEntity, public IHudCounter {
 public:
  static constexpr int kTypeId = 1322;
  static constexpr int kFloatingTypeId = 1323;
  static constexpr int kCounterTypeId = 1658;

  StandInScore() { label = "score"; }

  void SetScore(uint32_t value) override {
    score = value > kMaximum ? kMaximum : value;
    Record("SetScore " + std::to_string(score));
  }
  void ForceRedraw() override { Record("ForceRedraw"); }
  void SetDigitCount(uint8_t count) override {
    digits = count;
    Record("SetDigitCount " + std::to_string(count));
  }
  void SetScale(const ZVector3& value) override {
    scale = value;
    Record("SetScale " + JournalNumber(value.x) + " " + JournalNumber(value.y) + " " +
           JournalNumber(value.z));
  }

  void AddPoints(uint32_t points) override {
    Record("AddPoints " + std::to_string(points));
    if (GetGameType() == kGameTypeTournament) return;
    score = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{score} + points, kMaximum));
  }
  uint32_t GetScore() const override { return score; }
  void SetIconKind(int kind) override {
    iconKind = kind;
    Record("SetIconKind " + std::to_string(kind));
  }

  uint32_t score = 0;
  int iconKind = 3;
  uint8_t digits = 7;
  ZVector3 scale{0.0f, 0.0f, 0.0f};
};
