/*
 * Defines the program-wide switches at their start values: every debug display off, scoring
 * inactive, two-dimensional water.
 */
#include "app/GameSwitches.h"

uint8_t g_ShowCharacterRadius = 0;
uint8_t g_ShowBoatRadius = 0;
bool g_ScoreActive = false;
uint8_t g_AiDisplayFlags[kAiDisplayFlagCount] = {};
uint8_t g_WaterMode = 0;
