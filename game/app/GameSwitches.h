// Program-wide switches that several entity families read and that their
// owners set: the command line's debug markers (/SHOWCHARRADIUS sets both
// radius switches, /SHOWAI and /NOAI the AI displays, /2DW and /3DW the
// water mode) and the game mode's score switch (set when a game mode
// is selected and by the game-mode events that activate and deactivate the
// score). ResetGameStatics puts them back to their start values.
#pragma once

#include <cstdint>

// Characters and their radius collision checkers, and boats, show their
// collision size (both 1 under /SHOWCHARRADIUS; 0 at start).
extern uint8_t g_ShowCharacterRadius;
extern uint8_t g_ShowBoatRadius;
// The computer player's nine debug displays (all 1 under /SHOWAI, all 0
// under /NOAI; 0 at start).
inline constexpr int kAiDisplayFlagCount = 9;
extern uint8_t g_AiDisplayFlags[kAiDisplayFlagCount];
// The water meshes' mode: 0 two-dimensional water (the only one built), 1
// three-dimensional. The program's main sets it back to 0 after reading the
// options.
extern uint8_t g_WaterMode;
// The game mode's scoring is active: collected chains score and the HUD
// counts MSG_ADD_SCORE (false at start).
extern bool g_ScoreActive;
