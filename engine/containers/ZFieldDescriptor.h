// Field descriptors: one per field of a container class. A descriptor knows
// its field's name, type, byte offset, field id and flags, reads and writes
// the field through the class's accessors, prints it, copies and compares
// it and moves it to and from object archives.
//
// Descriptors are made once per class from the static field-info records of
// the class's field table (ZContainerDecl.h) and belong to the class record.
// Single-value fields ("SF") have a getter, a setter and a default; array
// fields ("MF", flag bit 0) keep their elements in shared blocks (ZMField.h).
//
// Change from the plain design: a field-info record may carry
// kZFieldFlagBackReference (a container field whose references may lead back
// up the graph, which no walk descends); the descriptor keeps it apart
// (IsBackReference), so that its flags stay those the design gives.
#pragma once

#include <cstdint>

#include "ZBoxApi.h"
#include "ZFieldKind.h"
#include "ZFieldType.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZContainer;
class ZContainerClass;
class ZTextStream;
class ZuvClass;
struct IZObjectInputStream;
struct IZObjectOutputStream;

// Field flags.
enum : uint8_t {
  kZFieldFlagArray = 1,      // an array ("MF") field
  kZFieldFlagTransient = 4,  // not persisted: Write and Read of the container skip it
  kZFieldFlagScene = 8,      // set by the scene library on its fields; not read here
  // In a field-info record only (the descriptor's flags leave it out; see
  // IsBackReference): a container field whose references may lead back up
  // the graph, which neither drawing nor the graph's walks descend.
  kZFieldFlagBackReference = 128,
};

// An enumeration: its name and the null-terminated array of its value
// names (a value is the index of its name).
struct ZEnumDescription {
  const char* name;
  const char* const* names;
};

// Defines a static enumeration description:
//   ZUV_ENUM_DESCRIPTION(c_UpdateMode, "UpdateMode", "kUpdateModeStatic", "kUpdateModeDynamic");
#define ZUV_ENUM_DESCRIPTION(var, enumName, ...)                            \
  constexpr const char* var##_Names[] = {__VA_ARGS__, nullptr};            \
  constexpr ZEnumDescription var = {enumName, var##_Names}

// Type-erased accessors. The getter copies the field's value (as
// ZFieldValue<K> of the field's kind) into `out`, which holds a constructed
// value; the setter stores the value `in` points to through the class's
// setter; the default maker stores the descriptor's default.
using ZFieldGetFunc = void (*)(const ZContainer* container, void* out);
using ZFieldSetFunc = void (*)(ZContainer* container, const void* in);
using ZFieldDefaultFunc = void (*)(void* out);

// The static record of one field, filled by the class's field table.
struct ZFieldInfo {
  const char* name;      // null ends a table
  uint32_t offset;       // of the field in the container
  uint8_t id;            // the field's flattened index in its class
  uint8_t flags;
  const ZFieldType* type;
  // Enum: const ZEnumDescription* (or null); container fields: the
  // ZContainerClass the referenced containers must be (or null: any);
  // interface fields: const IID* of the interface the field holds.
  const void* extra;
  // Single-value fields only.
  ZFieldGetFunc get;
  ZFieldSetFunc set;
  ZFieldDefaultFunc makeDefault;
  // For the start-up check: the member's size and the class's size.
  uint32_t memberSize;
  uint32_t classSize;
};

inline constexpr IID IID_IZFieldDescriptor = ZuvGuid("525750C3-9AF7-413A-A1E7-CF953AEB1057");

class ZFieldDescriptor;

struct IZFieldDescriptor : public IUnknown {
  virtual const char* GetName() const = 0;
  virtual uint32_t GetId() const = 0;
  virtual const ZFieldType* GetType() const = 0;
  // Copies the field of `source` described by `sourceDescriptor` (same
  // field type) into this field of `destination`.
  virtual void CopyField(ZContainer* destination, const ZContainer* source,
                         const ZFieldDescriptor* sourceDescriptor) const = 0;
  // Copies this field from `source` (same class) into `destination`.
  virtual void CopyField(ZContainer* destination, const ZContainer* source) const = 0;
  virtual bool Compare(const ZContainer* a, const ZContainer* b) const = 0;
  // Sets the field from float components; see ZSFDescriptor.
  virtual void SetFromFloats(ZContainer* container, uint32_t mask, float* values) const = 0;
  // Prints the value (the default without a container).
  virtual void Write(ZTextStream& stream, const ZContainer* container) const = 0;
  virtual HRESULT DoWrite(IZObjectOutputStream* stream, const ZContainer* container) const = 0;
  virtual HRESULT DoRead(IZObjectInputStream* stream, ZContainer* container) const = 0;
  // The field's memory (array fields: their first element).
  virtual const void* ReadField(const ZContainer* container) const = 0;
  virtual void* EditField(ZContainer* container) const = 0;

 protected:
  ~IZFieldDescriptor() = default;
};

class ZBOX_API ZFieldDescriptor : public IZFieldDescriptor {
 public:
  ZFieldDescriptor() = default;
  ZFieldDescriptor(const ZFieldDescriptor&) = delete;
  ZFieldDescriptor& operator=(const ZFieldDescriptor&) = delete;
  virtual ~ZFieldDescriptor() = default;

  // Answers IZFieldDescriptor; AddRef and Release count nothing (the class
  // record owns its descriptors).
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  const char* GetName() const override { return m_pName; }
  uint32_t GetId() const override { return m_id; }
  const ZFieldType* GetType() const override { return m_pType; }

  // Copies name, offset, id, flags, type and extra.
  void InitializeFromInfo(const ZFieldInfo& info);
  // A descriptor of the kind the record's type and flags name, added to the
  // class record (which owns it); null for a record without a type.
  static ZFieldDescriptor* Initialize(ZContainerClass* record, const ZFieldInfo& info);

  uint8_t GetFlags() const { return m_flags; }
  uint16_t GetOffset() const { return m_offset; }
  const void* GetExtra() const { return m_pExtra; }
  bool IsArray() const { return (m_flags & kZFieldFlagArray) != 0; }
  bool IsPersisted() const { return (m_flags & kZFieldFlagTransient) == 0; }
  // Whether the field's references may lead back up the graph (a skin
  // shape's bones, which may lie above it): no walk descends them, so a
  // loop through one is no fault, and the archive reader keeps it.
  bool IsBackReference() const { return m_backReference; }
  // The enumeration of an enum field, or null.
  const ZEnumDescription* GetEnumDescription() const;
  // The class a container field's containers must have, or null.
  const ZuvClass* GetRequiredClass() const;
  // The interface an interface field holds, or null.
  const IID* GetInterfaceId() const;

  // The field's address in the container.
  void* FieldAddress(ZContainer* container) const {
    return reinterpret_cast<char*>(container) + m_offset;
  }
  const void* FieldAddress(const ZContainer* container) const {
    return reinterpret_cast<const char*>(container) + m_offset;
  }

 protected:
  const char* m_pName = "";
  const ZFieldType* m_pType = nullptr;
  const void* m_pExtra = nullptr;
  uint8_t m_id = 255;  // no id
  uint8_t m_flags = 0;
  uint16_t m_offset = 0;
  bool m_backReference = false;
};

// The single-value family. Besides the common operations:
//  - CopyField goes through the accessors: the destination's setter with the
//    value the source's getter gives.
//  - Compare compares the field's bytes (the type's size), so ZString fields
//    compare their string pointers, not their texts.
//  - DoRead reads straight into the field's memory (no setter runs); DoWrite
//    writes the getter's value.
//  - SetFromFloats: bool takes f >= 0.5; the 8- and 16-bit kinds round to
//    nearest (ties to even) and keep the low bits; int32, uint32 and enum
//    round to nearest; int64 rounds, uint64 truncates toward zero; float32
//    takes the float, float64 widens it. The float vector-library kinds take
//    component i when bit i of the mask is set and keep the current one
//    otherwise, merging in the caller's array (which then holds the value
//    set); a mask with every component bit passes the floats without reading
//    the field. The Color..ub kinds round each taken float into a byte of
//    their own value. Other kinds leave the field unchanged.
class ZBOX_API ZSFDescriptor : public ZFieldDescriptor {
 public:
  void InitializeAccessors(const ZFieldInfo& info) {
    m_get = info.get;
    m_set = info.set;
  }
  // The value through the getter (into a constructed ZFieldValue<K>).
  void GetValue(const ZContainer* container, void* out) const { m_get(container, out); }
  // The value through the setter.
  void SetValue(ZContainer* container, const void* in) const { m_set(container, in); }
  // The default (into a constructed ZFieldValue<K>), and a new default.
  virtual void GetDefault(void* out) const = 0;
  virtual void SetDefault(const void* in) = 0;
  // Whether the container's value equals the default (strings by text).
  virtual bool HoldsDefault(const ZContainer* container) const = 0;

 protected:
  ZFieldGetFunc m_get = nullptr;
  ZFieldSetFunc m_set = nullptr;
};

// The descriptor of every array kind: the field points at the element count
// of a shared block (ZMField.h).
//  - CopyField shares the source's block (share count plus 1); a field of
//    references back up the graph given a plain container block takes a
//    copy of its own kind instead (changed: shared, it hid the loops
//    through it from ZContainerLoops).
//  - Compare: equal counts and equal bytes over count x element size.
//  - Write prints the type's name, "[count] { ", the elements separated by
//    ", ", then " }".
//  - DoWrite writes the count as a variable-length number, then each
//    element; DoRead reads them back, refusing a count that the bytes left
//    in the archive cannot hold.
//  - SetFromFloats is not supported.
class ZBOX_API ZMFDescriptor final : public ZFieldDescriptor {
 public:
  void CopyField(ZContainer* destination, const ZContainer* source,
                 const ZFieldDescriptor* sourceDescriptor) const override;
  void CopyField(ZContainer* destination, const ZContainer* source) const override;
  bool Compare(const ZContainer* a, const ZContainer* b) const override;
  void SetFromFloats(ZContainer* container, uint32_t mask, float* values) const override;
  void Write(ZTextStream& stream, const ZContainer* container) const override;
  HRESULT DoWrite(IZObjectOutputStream* stream, const ZContainer* container) const override;
  HRESULT DoRead(IZObjectInputStream* stream, ZContainer* container) const override;
  const void* ReadField(const ZContainer* container) const override;
  void* EditField(ZContainer* container) const override;

  // The first element and the element count.
  const void* ReadField(const ZContainer* container, uint32_t* count) const;
  // A writable first element for n elements (copy-on-write). Flags: 1
  // discard the contents, 2 n is relative to the count, 4 never shrink.
  // The count before the edit goes to *oldCount when given.
  void* EditField(ZContainer* container, uint32_t n, uint32_t flags, uint32_t* oldCount) const;
  // Prints the elements up to `limit`: " ... " at the limit; between
  // elements ", " and, with a prefix, a line end and the prefix. Nothing
  // without a container.
  void Write(ZTextStream& stream, const ZContainer* container, uint32_t limit,
             const char* prefix) const;
  // The count of the container's array.
  uint32_t GetCount(const ZContainer* container) const;
};
