// The message ids the sound objects handle ("Wave" objects and the sound
// device object), as the script language's message table numbers them.
#pragma once

#include <cstdint>

namespace SoundMsg {
constexpr int32_t kStop = 16;
constexpr int32_t kPause = 57;
constexpr int32_t kResume = 58;
constexpr int32_t kStart = 103;
constexpr int32_t kOpenDevice = 104;
constexpr int32_t kCloseDevice = 105;
constexpr int32_t kSetVolume = 106;  // also SETVOLUME_FROM_VAR (the value is a variable)
constexpr int32_t kSetPan = 108;
constexpr int32_t kSetFileNameFromVar = 109;
constexpr int32_t kVolumeMini = 110;
constexpr int32_t kVolumeNormal = 111;
constexpr int32_t kVolumeMaxi = 112;
constexpr int32_t kFadeSound = 114;
constexpr int32_t kSetFileName = 116;
constexpr int32_t kSetFadeZone = 379;
}  // namespace SoundMsg
