/*
 * Keeps the vector and the set in step, each pointer in both or neither, so the set answers the
 * duplicate and membership tests while the vector keeps the order.
 */
#include "CObjectList.h"

#include <algorithm>

#include "CRPObject.h"

bool CObjectList::Append(CRPObject* object) {
  if (object == nullptr || !m_members.insert(object).second) return false;
  m_items.push_back(object);
  return true;
}

bool CObjectList::Remove(CRPObject* object) {
  if (m_members.erase(object) == 0) return false;
  m_items.erase(std::find(m_items.begin(), m_items.end(), object));
  return true;
}

std::vector<CRPObjectRef> CObjectList::Snapshot() const {
  std::vector<CRPObjectRef> refs;
  refs.reserve(m_items.size());
  for (CRPObject* object : m_items) refs.emplace_back(object);
  return refs;
}

void CObjectList::Clear() {
  m_items.clear();
  m_members.clear();
}
