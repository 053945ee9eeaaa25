// Millibel levels as OpenAL gains, and the format answer buffers share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#include "win/dsound.h"

namespace zwin::dsound {

// An attenuation of 100 dB (-10000 mB) or more is silence; above it the gain
// is 10^(mB / 2000).
inline float GainOfMillibels(double millibels) {
  if (millibels <= -10000.0) return 0.0f;
  if (millibels >= 0.0) return 1.0f;
  return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

// GetFormat: the size wanted when no record is given, else as much of the
// format as fits.
inline HRESULT CopyFormat(const WAVEFORMATEX& from, LPWAVEFORMATEX format, DWORD sizeAllocated,
                          LPDWORD sizeWritten) {
  if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
  if (!format) {
    *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  const DWORD n = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
  std::memcpy(format, &from, n);
  if (sizeWritten) *sizeWritten = n;
  return DS_OK;
}

}  // namespace zwin::dsound
