// What the Game Mode Event Task asks of a score display (entity types 1322
// and 1323) that a pop-up carries: its score and shown score at once, a
// forced redraw, the number of digits it shows and its scale. The score
// class implements it beside BaseEntity, and so does the tests' stand-in;
// the task reaches this view through ScoreDisplayOf, which answers null for
// an entity of any other class.
//
// Rules every implementation keeps: a score above 9999999 is held to
// 9999999; the next update after ForceRedraw draws the digits even when the
// score did not change.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"

class IScoreDisplay {
 public:
  virtual ~IScoreDisplay() = default;

  virtual void SetScore(uint32_t value) = 0;
  virtual void ForceRedraw() = 0;
  virtual void SetDigitCount(uint8_t count) = 0;
  virtual void SetScale(const ZVector3& scale) = 0;
};

// The view of an entity, or null (none, or another class).
inline IScoreDisplay* ScoreDisplayOf(BaseEntity* entity) {
  return dynamic_cast<IScoreDisplay*>(entity);
}
