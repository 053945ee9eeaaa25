// The unit of ZAudioDLL, the sound and music library: the audio manager, sound
// banks and their descriptors, the DirectSound sample players and listeners,
// the DirectMusic device and the CD audio device.
#pragma once

#include "ZAudioApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZAudioUnit = ZuvGuid("803CB9F3-BDB6-48DA-9510-BAB86E5EF2E0");

extern ZAUDIO_API ZUnit g_ZAudioUnit;
