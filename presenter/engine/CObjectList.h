// A list of script objects in insertion order that holds each object at most
// once: appending an object already held does nothing, removing takes it out
// wherever it stands. Double deactivations therefore never leave a stale entry.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "RPValue.h"

class CObjectList {
 public:
  // False when the object was already held (or is null).
  bool Append(CRPObject* object);
  // False when the object was not held.
  bool Remove(CRPObject* object);
  bool Contains(const CRPObject* object) const { return m_members.count(object) != 0; }
  size_t GetCount() const { return m_items.size(); }
  bool IsEmpty() const { return m_items.empty(); }
  const std::vector<CRPObject*>& Items() const { return m_items; }
  // Weak references to the objects, for walks during which objects may be
  // deleted or the list may change.
  std::vector<CRPObjectRef> Snapshot() const;
  void Clear();

 private:
  std::vector<CRPObject*> m_items;
  std::unordered_set<const CRPObject*> m_members;
};
