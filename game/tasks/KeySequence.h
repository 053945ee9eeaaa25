// A key sequence: a series of input changes that, entered in order (and
// within a time-out, and as many times in a row as its repeat count asks),
// makes the Input Task post a message. The Cheats Task registers one.
#pragma once

#include <cstdint>
#include <vector>

#include "tasks/ControlBinding.h"

struct KeySequence {
  static constexpr int32_t kDefaultOwner = 13;

  int32_t messageId = 0;  // posted when the sequence is complete
  int32_t owner = kDefaultOwner;
  int32_t param = 0;  // param of the posted message
  int32_t data = 0;   // data of the posted message (an integer)
  std::vector<InputEvent> steps;
  uint8_t strict = 0;       // non-zero: any other input change cancels the sequence
  int32_t timeoutMs = 0;    // 0: no limit; else from the first step on
  int32_t repeatCount = 1;  // the whole series entered this many times in a row
  int32_t currentStep = 0;  // the next expected step of a sequence in progress

  // Equal in every field but currentStep.
  bool SameAs(const KeySequence& other) const {
    return messageId == other.messageId && owner == other.owner && param == other.param &&
           data == other.data && steps == other.steps && strict == other.strict &&
           timeoutMs == other.timeoutMs && repeatCount == other.repeatCount;
  }
};
