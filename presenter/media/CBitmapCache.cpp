/*
 * One static cache of weak pointers. Each public call prunes entries whose image has expired, so
 * an entry lasts only while something else holds its image.
 */
#include "CBitmapCache.h"

#include <algorithm>

#include "RPStrings.h"

CBitmapCache& CBitmapCache::Get() {
  static CBitmapCache cache;
  return cache;
}

void CBitmapCache::Prune() {
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.image.expired(); }),
                  m_entries.end());
}

std::shared_ptr<CDib> CBitmapCache::Find(const std::string& name) {
  Prune();
  for (const Entry& e : m_entries)
    if (EqualsNoCase(e.name, name)) return e.image.lock();
  return nullptr;
}

void CBitmapCache::Add(const std::string& name, const std::shared_ptr<CDib>& image) {
  Prune();
  if (image) m_entries.push_back(Entry{name, image});
}

size_t CBitmapCache::LiveCount() {
  Prune();
  return m_entries.size();
}
