// The stand-ins of the families that the round's tasks drive besides the
// land (StandInEntities.h): the divider, the bonus mode's controller, the
// pop-ups and the scores they carry, put in the entity factory together.
#pragma once

#include "StandInDivider.h"
#include "StandInEntities.h"
#include "StandInFloatingGraphic.h"
#include "StandInHavocMode.h"
#include "StandInScore.h"

inline void UseRoundStandIns(StandInScope& scope) {
  scope.Use<StandInDivider>({StandInDivider::kTypeId});
  scope.Use<StandInHavocMode>({StandInHavocMode::kTypeId});
  scope.Use<StandInFloatingGraphic>(
      {StandInFloatingGraphic::kTypeId, StandInFloatingGraphic::kCheatTypeId});
  scope.Use<StandInScore>({StandInScore::kTypeId, StandInScore::kFloatingTypeId});
}
