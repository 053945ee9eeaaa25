// The media control interface has no device at all here: there is no CD
// audio on this platform, and nothing else of the system uses MCI.
#include <cstdio>
#include <cstring>
#include <string>

#include "win/winmm.h"

namespace {

constexpr uintptr_t kDevTypeCdAudio = 516;  // MCI_DEVTYPE_CD_AUDIO, for MCI_OPEN_TYPE_ID

// Compares with "cdaudio" ignoring case. Only ASCII capitals are lowered, and at most 16
// characters are copied, so a longer name never matches.
bool IsCdAudio(const char* type) {
  if (!type) return false;
  std::string t;
  for (const char* p = type; *p && t.size() < 16; ++p) t += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p + 32 : *p);
  return t == "cdaudio";
}

MCIERROR OpenError(DWORD_PTR flags, const MCI_OPEN_PARMSA* params) {
  // Without MCI_OPEN_TYPE there is no device type to look at, so the open is refused as an unknown
  // name.
  if (!params || !(flags & MCI_OPEN_TYPE)) return MCIERR_INVALID_DEVICE_NAME;
  // With MCI_OPEN_TYPE_ID the type field holds a numeric id, not a string, so it is compared as an
  // integer and never read.
  bool cd = (flags & MCI_OPEN_TYPE_ID) ? reinterpret_cast<uintptr_t>(params->lpstrDeviceType) == kDevTypeCdAudio
                                       : IsCdAudio(params->lpstrDeviceType);
  return cd ? MCIERR_DEVICE_NOT_INSTALLED : MCIERR_INVALID_DEVICE_NAME;
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID, UINT message, DWORD_PTR flags, DWORD_PTR params) {
  if (message == MCI_OPEN) return OpenError(flags, reinterpret_cast<const MCI_OPEN_PARMSA*>(params));
  // No open ever succeeds, so every other message names a device that cannot be open.
  return MCIERR_INVALID_DEVICE_ID;
}

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnText, UINT returnSize, HWND) {
  // The return text is emptied first, so the caller gets an empty string on every path.
  if (returnText && returnSize) returnText[0] = '\0';
  if (!command) return MCIERR_INVALID_DEVICE_NAME;
  char verb[16] = {}, device[32] = {};
  // Only the verb "open" or "OPEN", followed by a cdaudio name in any case, gets the not-installed
  // answer. For example, "open CDAudio alias cd" matches but "Open cdaudio" does not.
  if (std::sscanf(command, "%15s %31s", verb, device) == 2 && (std::strcmp(verb, "open") == 0 ||
                                                               std::strcmp(verb, "OPEN") == 0) &&
      IsCdAudio(device))
    return MCIERR_DEVICE_NOT_INSTALLED;
  return MCIERR_INVALID_DEVICE_NAME;
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT size) {
  const char* message = error == MCIERR_DEVICE_NOT_INSTALLED ? "There is no CD audio device."
                        : error == MCIERR_INVALID_DEVICE_ID  ? "The device is not open."
                        : error == MCIERR_INVALID_DEVICE_NAME ? "There is no such media device."
                                                               : nullptr;
  // With no buffer, FALSE is returned even for a known code. Otherwise the text is cut to size,
  // and TRUE means the code was recognised.
  if (!text || size == 0) return FALSE;
  std::snprintf(text, size, "%s", message ? message : "Unknown media error.");
  return message != nullptr;
}
