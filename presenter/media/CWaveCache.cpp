/*
 * Shares sound data by file name. A loader tries Acquire first, calls Add only when that gives
 * null, and each user calls Release once; m_totalBytes adds and subtracts each entry's data size.
 * Entries sit behind unique_ptrs, so a returned pointer stays valid while other entries come and
 * go.
 */
#include "CWaveCache.h"

#include <algorithm>

#include "RPStrings.h"

CWaveCache& CWaveCache::Get() {
  static CWaveCache cache;
  return cache;
}

const CWaveCacheEntry* CWaveCache::Acquire(const std::string& name) {
  for (auto& entry : m_entries) {
    if (EqualsNoCase(entry->name, name)) {
      ++entry->useCount;
      return entry.get();
    }
  }
  return nullptr;
}

const CWaveCacheEntry* CWaveCache::Add(CWaveCacheEntry entry) {
  entry.useCount = 1;
  m_totalBytes += entry.data ? entry.data->size() : 0;
  m_entries.push_back(std::make_unique<CWaveCacheEntry>(std::move(entry)));
  return m_entries.back().get();
}

void CWaveCache::Release(const std::string& name) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const std::unique_ptr<CWaveCacheEntry>& e) { return EqualsNoCase(e->name, name); });
  if (it == m_entries.end()) return;
  if (--(*it)->useCount > 0) return;
  m_totalBytes -= (*it)->data ? (*it)->data->size() : 0;
  m_entries.erase(it);
}

void CWaveCache::Clear() {
  m_entries.clear();
  m_totalBytes = 0;
}
