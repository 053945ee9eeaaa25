// The memory copies of "memory" sounds: one copy of a sound file's data per
// file name (compared without regard to case), shared by every sound that
// uses it and freed with its last user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/winmm.h"

struct CWaveCacheEntry {
  std::string name;
  std::shared_ptr<const std::vector<uint8_t>> data;  // the data chunk's bytes
  WAVEFORMATEX format{};                              // the decoded samples' format
  uint8_t silence = 0;
  uint32_t ratio = 1;  // 1 PCM, 2 8-bit delta ADPCM, 4 IMA ADPCM
  int32_t useCount = 0;
};

class CWaveCache {
 public:
  static CWaveCache& Get();

  // The entry of the name, its use count raised; null when none.
  const CWaveCacheEntry* Acquire(const std::string& name);
  // Files a new entry with a use count of 1.
  const CWaveCacheEntry* Add(CWaveCacheEntry entry);
  // Lowers the use count of the name's entry; the last user removes it.
  void Release(const std::string& name);

  size_t GetEntryCount() const { return m_entries.size(); }
  uint64_t GetTotalBytes() const { return m_totalBytes; }
  // Forgets every entry (shutdown and tests); sounds keep their data.
  void Clear();

 private:
  std::vector<std::unique_ptr<CWaveCacheEntry>> m_entries;
  uint64_t m_totalBytes = 0;
};
