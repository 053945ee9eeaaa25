/*
 * Numbers texts densely in order of first use through one ordered map, keeping the empty string at
 * index 0.
 */
#include "ZStringIndexTable.h"

uint32_t ZStringIndexTable::IndexOf(const ZString& text) {
  // A text already held keeps its index, since emplace then leaves the map unchanged.
  auto [at, inserted] = m_map.emplace(text, m_nextIndex);
  if (inserted) ++m_nextIndex;
  return at->second;
}

int32_t ZStringIndexTable::Find(const ZString& text) const {
  auto at = m_map.find(text);
  return at == m_map.end() ? -1 : static_cast<int32_t>(at->second);
}

void ZStringIndexTable::Clear() {
  m_map.clear();
  m_map.emplace(ZString(), 0u);
  m_nextIndex = 1;
}
