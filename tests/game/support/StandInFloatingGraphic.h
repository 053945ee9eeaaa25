// A stand-in for the pop-up effect (entity types 1152 and 1159; the
// mechanism is StandInEntities.h), labelled "popup": Configure records
// "Configure <carried>" (the carried entity's type id, or "none") and, as
// IFloatingGraphic.h asks, keeps a copy of the block and a reference to the
// carried entity.
#pragma once

#include <string>

#include "StandInEntities.h"
#include "entities/EntityRef.h"
#include "entities/IFloatingGraphic.h"
#include "tasks/GameModeEventParams.h"

class StandInFloatingGraphic : public StandInEntity, public IFloatingGraphic {
 public:
  static constexpr int kTypeId = 1152;
  static constexpr int kCheatTypeId = 1159;

  StandInFloatingGraphic() { label = "popup"; }

  void Configure(const GameModeEventParams& block, BaseEntity* carried) override {
    Record("Configure " + (carried ? std::to_string(carried->GetTypeId()) : std::string("none")));
    params = block;
    attached = carried;
    configured = true;
  }

  bool configured = false;
  GameModeEventParams params;
  EntityRef attached;
};
