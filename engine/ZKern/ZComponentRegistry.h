// Component data: static records that libraries file while they load (the
// method tables of actions, field-type lists, ...), sorted by category at
// start-up.
//
//   constinit ZComponentData c_rows = {nullptr, kComponentCategoryActionMethods, 0,
//                                      &CLSID_ZAction, "ZAction_Methods", nullptr, rows, 0};
//   const ZComponentDataRegistration c_rowsRegistration(&c_rows);
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

// The kinds of class records and component data.
enum ComponentCategoryEnum : int32_t {
  kComponentCategoryClass = 0,
  kComponentCategoryAction = 1,
  kComponentCategoryContainer = 2,
  kComponentCategoryAttributeContainer = 3,
  kComponentCategoryMeta = 4,
  kComponentCategoryActionMethods = 5,
  kComponentCategoryEvent = 7,
  kComponentCategorySingleton = 8,
  kComponentCategoryCount = 11
};

struct ZComponentData;
using ZComponentInitFunc = HRESULT (*)(const ZComponentData*);

struct ZComponentData {
  ZComponentData* next;  // chains records in the pending queue
  ComponentCategoryEnum category;
  uint32_t reserved0;
  const GUID* ownerClsid;
  const char* name;
  ZComponentInitFunc init;  // may be null; its result is ignored
  const void* data;
  uint32_t reserved1;
};

class ZKERN_API ZComponentRegistry {
 public:
  // Puts the record, with the records chained behind it, in front of the
  // pending queue.
  static void AddComponentData(ZComponentData* data);
  // Files every pending record (last added first) in its category's list
  // and calls its init callback.
  static void InitComponentData();
  // Takes the record out of its category's list, or out of the pending
  // queue when it was never filed.
  static void RemoveComponentData(ZComponentData* data);

  // Walks one category's list in filing order. Holds a position, not a
  // pointer, so filing more records meanwhile is safe.
  class ZKERN_API ComponentIterator {
   public:
    explicit ComponentIterator(ComponentCategoryEnum category);
    bool AtEnd() const;
    const ZComponentData* Current() const;  // null at the end
    const ZComponentData* operator*() const { return Current(); }
    ComponentIterator& operator++();

   protected:
    ComponentCategoryEnum m_category;
    uint32_t m_index;
  };

  // Walks the records of a category whose owner class id is the given one.
  class ZKERN_API DerivedComponentIterator : public ComponentIterator {
   public:
    DerivedComponentIterator(ComponentCategoryEnum category, const GUID* ownerClsid);
    DerivedComponentIterator& operator++();

   private:
    void SkipOthers();
    GUID m_owner;
  };

  static uint32_t GetCount(ComponentCategoryEnum category);
};

// Files a static record when its library loads and takes it out when the
// library unloads.
struct ZKERN_API ZComponentDataRegistration {
  explicit ZComponentDataRegistration(ZComponentData* data);
  ~ZComponentDataRegistration();
  ZComponentDataRegistration(const ZComponentDataRegistration&) = delete;
  ZComponentDataRegistration& operator=(const ZComponentDataRegistration&) = delete;
  ZComponentData* m_pData;
  uint32_t m_count;  // records in the chain
};
