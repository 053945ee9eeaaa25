/*
 * Defines g_ZAudioUnit, the unit that the audio library's classes register with.
 */
#include "ZAudioUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZAudioUnit, "ZAudio", CLSID_ZAudioUnit)
