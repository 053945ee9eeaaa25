/*
 * Storage for the shared squash factor and block baseline globals.
 */
#include "entities/PlayField.h"

float g_PlayFieldSquash = 1.0f;
float g_BlockBaseline = kDefaultBlockBaseline;
