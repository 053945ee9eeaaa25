// Library-internal: the dynamic field objects the manager creates. One
// template for the four kinds; the value sits in a container's block at the
// field's offset and is read and written with memcpy.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ZDxFieldManager.h"
#include "ZString.h"

// Only the three specializations below exist, so ZDxFieldT can be built only over these
// interfaces. Because the uint32 kind uses IZDxInt32Field, it answers with the int32 IID.
template <class Interface>
struct ZDxFieldTraits;
template <>
struct ZDxFieldTraits<IZDxBoolField> {
  static constexpr const IID& kIid = IID_IZDxBoolField;
};
template <>
struct ZDxFieldTraits<IZDxInt32Field> {
  static constexpr const IID& kIid = IID_IZDxInt32Field;
};
template <>
struct ZDxFieldTraits<IZDxContainerField> {
  static constexpr const IID& kIid = IID_IZDxContainerField;
};

// The value lives at m_offset in the container's block. Each call finds the block through the
// manager, so nothing is cached across calls.
template <class Interface, class Value>
class ZDxFieldT final : public Interface {
 public:
  ZDxFieldT(const char* name, uint32_t index, const ZFieldType* type, ZDxFieldManager* manager,
            uint32_t offset)
      : m_name(name), m_index(index), m_pType(type), m_pManager(manager), m_offset(offset) {}
  ZDxFieldT(const ZDxFieldT&) = delete;
  ZDxFieldT& operator=(const ZDxFieldT&) = delete;

  // Only IUnknown and this kind's own IID are answered. Any other request sets *out to null and
  // fails.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, ZDxFieldTraits<Interface>::kIid)) {
      AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Returns the count before the increment.
  ULONG AddRef() override {
    return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
  }
  ULONG Release() override {
    int32_t count = __atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST);
    // Since the destructor is private, Release at zero is the only way an instance is deleted.
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

  const char* GetName() const override { return m_name.GetText(); }
  uint32_t GetId() const override { return m_index; }
  const ZFieldType* GetType() const override { return m_pType; }
  // Asking the source field for this kind's IID filters out other kinds, and the value is read at
  // the source field's offset, which may differ from this one. The reference that QueryInterface
  // added is dropped right after the read.
  void CopyField(ZContainer* destination, const ZContainer* source,
                 IZDxField* sourceField) override {
    void* typed = nullptr;
    if (!sourceField ||
        FAILED(sourceField->QueryInterface(ZDxFieldTraits<Interface>::kIid, &typed)) || !typed)
      return;
    Value value = static_cast<Interface*>(typed)->GetValue(source);
    static_cast<Interface*>(typed)->Release();
    SetValue(destination, value);
  }
  void CopyField(ZContainer* destination, const ZContainer* source) override {
    SetValue(destination, GetValue(source));
  }
  // Two containers without blocks both read 0 and compare equal, and a block holding 0 also equals
  // no block.
  bool Compare(const ZContainer* a, const ZContainer* b) const override {
    return GetValue(a) == GetValue(b);
  }
  uint32_t GetSize() const override { return m_pType->GetSize(); }
  // BlockOf gives null both for a container with no block and for a block that ends before this
  // field, so a field explicitly set to 0 is not default.
  bool IsDefault(const ZContainer* container) const override { return !BlockOf(container); }

  void SetValue(ZContainer* container, Value value) override {
    if (!container || !m_pManager) return;
    // The block is grown to reach just past this value. For example, an int32 at offset 8 needs 12
    // bytes.
    uint8_t* block = m_pManager->EnsureBlock(container, m_offset + sizeof(Value));
    if (!block) return;
    if constexpr (std::is_same_v<Value, bool>) {
      // A bool is stored as one byte, 0 or 1, and GetValue treats any nonzero byte as true.
      block[m_offset] = value ? 1 : 0;
    } else if constexpr (std::is_same_v<Value, ZContainer*>) {
      // The new reference first: the old container may be the new one.
      if (value) value->AddRef();
      ZContainer* old = nullptr;
      std::memcpy(&old, block + m_offset, sizeof old);
      std::memcpy(block + m_offset, &value, sizeof value);
      // The old reference is released only once the slot holds the new pointer, so the block never
      // keeps a pointer whose reference has gone.
      if (old) old->Release();
    } else {
      std::memcpy(block + m_offset, &value, sizeof value);
    }
  }
  Value GetValue(const ZContainer* container) const override {
    const uint8_t* block = BlockOf(container);
    // Without a block the result is Value{}: false, 0 or null, with no reference added.
    if (!block) return Value{};
    if constexpr (std::is_same_v<Value, bool>) {
      return block[m_offset] != 0;
    } else {
      Value value;
      // The value is copied byte for byte out of the uint8_t block instead of being read through a
      // cast pointer.
      std::memcpy(&value, block + m_offset, sizeof value);
      return value;
    }
  }

  // The manager reads this to find the held pointer in a block when freeing it.
  uint32_t GetOffset() const { return m_offset; }
  // The manager went: the field reads 0 and sets nothing from now on.
  void ForgetManager() { m_pManager = nullptr; }

 private:
  ~ZDxFieldT() = default;

  const uint8_t* BlockOf(const ZContainer* container) const {
    if (!container || !m_pManager) return nullptr;
    // The length passed is the end of this value, so a block made before this field existed counts
    // as absent.
    return m_pManager->GetBlock(container, m_offset + sizeof(Value));
  }

  ZString m_name;
  uint32_t m_index;
  const ZFieldType* m_pType;
  // This becomes null after ForgetManager, and both SetValue and BlockOf check it first.
  ZDxFieldManager* m_pManager;
  uint32_t m_offset;
  int32_t m_refCount = 0;
};

using ZDxBoolField = ZDxFieldT<IZDxBoolField, bool>;
using ZDxInt32Field = ZDxFieldT<IZDxInt32Field, int32_t>;
// The uint32 kind: the int32 interface over the same 32 bits, its own type.
using ZDxUint32Field = ZDxFieldT<IZDxInt32Field, int32_t>;
using ZDxContainerField = ZDxFieldT<IZDxContainerField, ZContainer*>;
