// ZContainerClass: the class record of a container class. Besides what
// every class record holds, it keeps the field descriptors of its own class
// level and the flattened descriptors of the whole class chain (root level
// first, so flattened index i names the same field in a class and in all of
// its subclasses), and takes the class's container class index, its
// position in the process-wide container class array, when it initialises.
//
// Container class records are made by ZUV_BEGIN_CONTAINER (ZContainerDecl.h).
#pragma once

#include <cstdint>
#include <vector>

#include "ZBoxApi.h"
#include "ZuvClass.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZContainer;
class ZFieldDescriptor;
struct ZFieldInfo;

inline constexpr CLSID CLSID_ZContainerClass = ZuvGuid("28E07C48-0C85-41EA-A663-089D59436874");
inline constexpr IID IID_IZFieldList = ZuvGuid("B51F4E3A-0D7C-4C2E-9E61-3F8A5C27D914");

// The own fields of one class level.
struct IZFieldList : public IUnknown {
  virtual int32_t GetFieldCount() = 0;
  // Own descriptor i, or null.
  virtual ZFieldDescriptor* GetField(uint32_t index) = 0;

 protected:
  ~IZFieldList() = default;
};

class ZBOX_API ZContainerClass : public ZuvClass, public IZFieldList {
 public:
  // Category 2 (container class) or 3 (attribute container class).
  ZContainerClass(const char* name, ZuvClass* parent, ZuvCreateFunc create, const CLSID* clsid,
                  ZUnit* unit, uint32_t version, ComponentCategoryEnum category,
                  ZuvClassInitFunc init);
  ~ZContainerClass() override;

  // IUnknown of both bases: the record is static and not counted; it
  // answers IZFieldList besides what every record answers.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  ZuvClass* GetClass() const override;
  // IZFieldList.
  int32_t GetFieldCount() override { return static_cast<int32_t>(m_own.size()); }
  ZFieldDescriptor* GetField(uint32_t index) override;

  // Appends an own descriptor (the record owns it from now on); 0.
  HRESULT AddFieldDescriptor(ZFieldDescriptor* descriptor);
  // The init callback of ZContainer and the last step of every container
  // class's init callback: takes the next container class index, flattens
  // the descriptors of the class chain and rebuilds every action's method
  // table.
  static HRESULT OnClassInit(ZuvClass* record);
  // The init callback of a declared class (ZUV_BEGIN_CONTAINER): checks the
  // field table against the class chain, makes a descriptor of each entry
  // (the table ends with an entry without a name), then OnClassInit. A
  // table that does not fit its class is a fatal error that names the class
  // and the field.
  static HRESULT InitFields(ZuvClass* record, const ZFieldInfo* table);

  // Called with the first instance the create function makes: logs a
  // warning for every single-value field whose initial value differs from
  // its declared default (the two must agree).
  void CheckInitialValues(const ZContainer* first) {
    if (!m_initialValuesChecked) CheckInitialValuesOnce(first);
  }

  // The flattened descriptor at `index`, or null past the end.
  const ZFieldDescriptor* GetEnumField(uint32_t index) const {
    return index < m_flattened.size() ? m_flattened[index] : nullptr;
  }
  uint32_t GetFlattenedFieldCount() const { return static_cast<uint32_t>(m_flattened.size()); }
  uint32_t GetOwnFieldCount() const { return static_cast<uint32_t>(m_own.size()); }
  const ZFieldDescriptor* GetOwnField(uint32_t index) const {
    return index < m_own.size() ? m_own[index] : nullptr;
  }
  // The flattened descriptor with this name, or null.
  const ZFieldDescriptor* FindField(const char* name) const;

  // The container class index (valid once the class has initialised).
  uint16_t GetClassIndex() const { return static_cast<uint16_t>(GetID()); }
  // True once OnClassInit gave the class its slot.
  bool HasClassIndex() const { return m_hasIndex; }
  ZContainerClass* GetParentContainerClass() const;
  // Marks a class whose instances may take the place of a container of any
  // class in a container field: an external reference stands for the
  // resource it names until that is loaded. Archive reads accept such a
  // container (or one of a subclass) where a field names another class.
  void SetStandIn() { m_standIn = true; }
  // Whether the class or one of its ancestors is marked.
  bool IsStandIn() const;
  // The class indices of the initialised classes whose parent is this one.
  const std::vector<uint16_t>& GetSubclassIndices() const { return m_subclasses; }

  // The index of the initialised container class with this class id.
  // E_FAIL (and *index unchanged) when none has it.
  static HRESULT GetContainerIdFromClsId(REFCLSID clsid, uint32_t* index);
  static uint32_t GetContainerClassCount();
  // The record at a class index, or null.
  static ZContainerClass* GetContainerClassByIndex(uint32_t index);
  // Every container class record ever constructed, newest first.
  static ZContainerClass* GetFirstContainerClass();
  ZContainerClass* GetNextContainerClass() const { return m_pNextContainerClass; }

  // The "ZContainer" module's cleanup: deletes the own descriptors of every
  // record, empties the flattened lists and frees the class array.
  static HRESULT CleanupContainerClasses();

  // The record of ZContainerClass itself (category 4).
  static ZuvClass c_class;

 private:
  void DeleteDescriptors();
  void CheckInitialValuesOnce(const ZContainer* first);
  // Checks the table and makes its descriptors.
  void TakeFields(const ZFieldInfo* table);

  std::vector<ZFieldDescriptor*> m_own;
  std::vector<ZFieldDescriptor*> m_flattened;
  std::vector<uint16_t> m_subclasses;
  ZContainerClass* m_pNextContainerClass = nullptr;
  ZContainerClass* m_pPrevContainerClass = nullptr;
  bool m_hasIndex = false;
  bool m_initialValuesChecked = false;
  bool m_standIn = false;
};
