// Program-wide switches that several entity families read and that their
// owners set: the command line's debug markers (/SHOWCHARRADIUS sets both
// radius switches) and the game mode's score switch (set when a game mode
// is selected and by the game-mode events that activate and deactivate the
// score). ResetGameStatics puts them back to their start values.
#pragma once

#include <cstdint>

// Characters and their radius collision checkers, and boats, show their
// collision size (both 1 under /SHOWCHARRADIUS; 0 at start).
extern uint8_t g_ShowCharacterRadius;
extern uint8_t g_ShowBoatRadius;
// The game mode's scoring is active: collected chains score and the HUD
// counts MSG_ADD_SCORE (false at start).
extern bool g_ScoreActive;
