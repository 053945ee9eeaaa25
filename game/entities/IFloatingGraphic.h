// What the Game Mode Event Task asks of a pop-up effect (entity types 1152
// and 1159): Configure with the script's parameter block and the entity it
// carries (a text, a score, or none for its own icon). The pop-up class
// implements it beside BaseEntity, and so does the tests' stand-in; the task
// reaches this view through FloatingGraphicOf, which answers null for an
// entity of any other class.
//
// Rules every implementation keeps: the block is copied (the sender's block
// may change after the call); the carried entity is held by reference, not
// owned, as it may be killed before the pop-up ends.
#pragma once

#include "entities/BaseEntity.h"

struct GameModeEventParams;

class IFloatingGraphic {
 public:
  virtual ~IFloatingGraphic() = default;

  virtual void Configure(const GameModeEventParams& params, BaseEntity* attached) = 0;
};

// The view of an entity, or null (none, or another class).
inline IFloatingGraphic* FloatingGraphicOf(BaseEntity* entity) {
  return dynamic_cast<IFloatingGraphic*>(entity);
}
