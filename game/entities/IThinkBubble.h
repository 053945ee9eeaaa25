// What the Player Task asks of a thought bubble over a player (entity type
// 1654): show it with an effect's picture, and make it blink (Pop) when the
// effect is about to end. The bubble class implements it beside BaseEntity,
// and so does the tests' stand-in bubble; the task keeps each bubble as an
// entity, reaches this view through ThinkBubbleOf (null for an entity of
// any other class) and ends a bubble with GameRoot::KillEntity when its
// effect ends: a bubble never ends by itself.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class IThinkBubble {
 public:
  virtual ~IThinkBubble() = default;

  // Shows the bubble over the player (index 0-3) with the picture inside.
  virtual void Show(int side, uint32_t pictureResource, uint32_t bubbleResource) = 0;
  // The effect is about to end: the bubble's picture blinks.
  virtual void Pop() = 0;
};

// The bubble view of an entity, or null (none, or another class).
inline IThinkBubble* ThinkBubbleOf(BaseEntity* entity) {
  return dynamic_cast<IThinkBubble*>(entity);
}
