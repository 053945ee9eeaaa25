// A stand-in for a score display (entity types 1322 and 1323; the mechanism
// is StandInEntities.h), labelled "score": it records "SetScore <value>",
// "ForceRedraw", "SetDigitCount <count>" and "SetScale <x> <y> <z>", keeps
// what it was given and, as IScoreDisplay.h asks, holds a score above
// 9999999 to 9999999.
#pragma once

#include <string>

#include "StandInEntities.h"
#include "entities/IScoreDisplay.h"

class StandInScore : public StandInEntity, public IScoreDisplay {
 public:
  static constexpr int kTypeId = 1322;
  static constexpr int kFloatingTypeId = 1323;
  static constexpr uint32_t kMaximum = 9999999;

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

  uint32_t score = 0;
  uint8_t digits = 7;
  ZVector3 scale{0.0f, 0.0f, 0.0f};
};
