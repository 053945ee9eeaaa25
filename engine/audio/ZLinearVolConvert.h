// ZLinearVolConvert: turns a linear volume 0.0..1.0 into DirectSound
// millibels through a logarithmic table. With 100 entries (what the sample
// players build) the table runs from -4000 (entry 0, -40 dB) to 0 (entry 99):
// entry i is 2 x floor(1000 x log10((i + 1) / n)).
#pragma once

#include <cstdint>
#include <vector>

#include "ZAudioApi.h"

class ZAUDIO_API ZLinearVolConvert {
 public:
  // Fills the table with n entries; fewer than 10 leave it empty, log an
  // error line and answer false.
  bool Build(uint32_t entries);
  // The millibels of the volume (clamped to 0.0..1.0; NaN counts as 0.0);
  // 0 after an error line while the table is empty.
  int32_t GetLinearVol(float volume) const;

  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_table.size()); }
  int32_t GetRange() const { return m_range; }

 private:
  std::vector<int32_t> m_table;
  int32_t m_range = 40;
};
