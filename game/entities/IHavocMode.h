// What the Game Logic Task asks of the controller of a side's bonus mode
// (entity type 1662): Start(side). The controller class implements it
// beside BaseEntity, and so does the tests' stand-in; the task keeps the
// controller as an entity and reaches this view through HavocModeOf, which
// answers null for an entity of any other class.
//
// Rules every implementation keeps: Start posts MSG_HAVOC_MODE_START with
// the side's half; the mode's end (by itself, or when the controller is
// killed before that) sends MSG_HAVOC_MODE_END with the half, once.
#pragma once

#include "entities/BaseEntity.h"

class IHavocMode {
 public:
  virtual ~IHavocMode() = default;

  virtual void Start(int side) = 0;
};

// The view of an entity, or null (none, or another class).
inline IHavocMode* HavocModeOf(BaseEntity* entity) { return dynamic_cast<IHavocMode*>(entity); }
