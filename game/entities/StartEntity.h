// Starts a game on its first update ("StartEntity"): it posts
// MSG_START_GAME and MSG_MUSIC_GAME_START, sends MSG_GAME_STARTED at once and
// removes itself, so it acts once. The entity factory has no type id for it;
// whoever wants one makes it directly. It never collides.
#pragma once

#include "entities/BaseEntity.h"

class StartEntity : public BaseEntity {
 public:
  StartEntity();
  void Update(int ms) override;
  const char* GetName() override;
};
