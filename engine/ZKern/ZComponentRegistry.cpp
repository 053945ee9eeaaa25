#include "ZComponentRegistry.h"

#include <cstdlib>
#include <cstring>

#include "ZuvLog.h"

namespace {

// A growable array of records; plain data, so that it is constant-initialised
// and usable from any static initialiser or destructor.
struct CategoryList {
  ZComponentData** items;
  uint32_t count;
  uint32_t capacity;
};

constinit ZComponentData* c_pPendingHead = nullptr;
constinit CategoryList c_categories[kComponentCategoryCount] = {};

bool ValidCategory(int32_t category) {
  return category >= 0 && category < kComponentCategoryCount;
}

void Append(CategoryList& list, ZComponentData* data) {
  if (list.count == list.capacity) {
    uint32_t capacity = list.capacity ? list.capacity * 2 : 16;
    auto* items = static_cast<ZComponentData**>(
        std::realloc(list.items, sizeof(ZComponentData*) * capacity));
    if (!items) ZuvFatalErrorExit("Out of memory filing component data", capacity);
    list.items = items;
    list.capacity = capacity;
  }
  list.items[list.count++] = data;
}

}  // namespace

void ZComponentRegistry::AddComponentData(ZComponentData* data) {
  if (!data) return;
  ZComponentData* last = data;
  while (last->next) last = last->next;
  last->next = c_pPendingHead;
  c_pPendingHead = data;
}

void ZComponentRegistry::InitComponentData() {
  // Take the queue first: an init callback may queue more records (a library
  // it loads), which then wait for the next call instead of being lost.
  ZComponentData* data = c_pPendingHead;
  c_pPendingHead = nullptr;
  while (data) {
    ZComponentData* next = data->next;
    if (ValidCategory(data->category)) {
      Append(c_categories[data->category], data);
      if (data->init) data->init(data);
    } else {
      LogErrorStream() << "Component data '" << (data->name ? data->name : "")
                       << "' has an unknown category " << static_cast<int32_t>(data->category)
                       << "\n";
    }
    data = next;
  }
}

void ZComponentRegistry::RemoveComponentData(ZComponentData* data) {
  if (!data) return;
  // A record of a library that unloads before it was filed leaves the queue.
  for (ZComponentData** link = &c_pPendingHead; *link; link = &(*link)->next) {
    if (*link == data) {
      *link = data->next;
      data->next = nullptr;
      return;
    }
  }
  if (!ValidCategory(data->category)) return;
  CategoryList& list = c_categories[data->category];
  for (uint32_t i = 0; i < list.count; ++i) {
    if (list.items[i] == data) {
      std::memmove(list.items + i, list.items + i + 1, sizeof(ZComponentData*) * (list.count - i - 1));
      --list.count;
      return;
    }
  }
}

uint32_t ZComponentRegistry::GetCount(ComponentCategoryEnum category) {
  return ValidCategory(category) ? c_categories[category].count : 0;
}

ZComponentRegistry::ComponentIterator::ComponentIterator(ComponentCategoryEnum category)
    : m_category(category), m_index(0) {}

bool ZComponentRegistry::ComponentIterator::AtEnd() const { return m_index >= GetCount(m_category); }

const ZComponentData* ZComponentRegistry::ComponentIterator::Current() const {
  return AtEnd() ? nullptr : c_categories[m_category].items[m_index];
}

ZComponentRegistry::ComponentIterator& ZComponentRegistry::ComponentIterator::operator++() {
  if (!AtEnd()) ++m_index;
  return *this;
}

ZComponentRegistry::DerivedComponentIterator::DerivedComponentIterator(
    ComponentCategoryEnum category, const GUID* ownerClsid)
    : ComponentIterator(category), m_owner(ownerClsid ? *ownerClsid : GUID_NULL) {
  SkipOthers();
}

void ZComponentRegistry::DerivedComponentIterator::SkipOthers() {
  while (!AtEnd()) {
    const ZComponentData* data = Current();
    if (data->ownerClsid && IsEqualGUID(*data->ownerClsid, m_owner)) return;
    ++m_index;
  }
}

ZComponentRegistry::DerivedComponentIterator&
ZComponentRegistry::DerivedComponentIterator::operator++() {
  if (!AtEnd()) ++m_index;
  SkipOthers();
  return *this;
}

ZComponentDataRegistration::ZComponentDataRegistration(ZComponentData* data)
    : m_pData(data), m_count(0) {
  for (ZComponentData* d = data; d; d = d->next) ++m_count;
  ZComponentRegistry::AddComponentData(data);
}

ZComponentDataRegistration::~ZComponentDataRegistration() {
  // Every record of the chain leaves with it. Queuing links the chain's last
  // record to other records, so only the chain's own links are followed.
  ZComponentData* data = m_pData;
  for (uint32_t i = 0; i < m_count && data; ++i) {
    ZComponentData* next = data->next;
    ZComponentRegistry::RemoveComponentData(data);
    data = next;
  }
}
