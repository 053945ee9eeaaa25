// The start item of the team screen (entity type 1516, "Text Button"): a
// text button that is disabled unless the players form two teams of one or
// two each. Every update it counts the players on the left (game values
// 1000005-1000008 equal to 1) and on the right (equal to 2), stores their
// sum in game value 5000008 and enables itself only with 1 or 2 on each
// side.
#pragma once

#include "frontend/TextButton.h"

class TeamStartButton : public TextButton {
 public:
  static constexpr int kTypeId = 1516;
  static constexpr int kFirstSide = 1000005;  // + player: 1 left, 2 right, 0 none
  static constexpr int kPlayersInTeams = 5000008;

  TeamStartButton();
  ~TeamStartButton() override;

  // The teams, then TextButton::Update.
  void Update(int ms) override;
};
