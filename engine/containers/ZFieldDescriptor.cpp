/*
 * Builds and implements the descriptors that describe one field each of a container class.
 * ZuvNewFieldDescriptor chooses the descriptor from a field-info record: the array descriptor when
 * the array flag is set, otherwise a ZSFDescriptorT instantiated for the kind of the record's
 * type. Every descriptor first copies the common data through InitializeFromInfo; the single-value
 * one then takes the getter and setter and runs the record's default maker into its stored
 * default. Initialize also hands the new descriptor to the class record. Value operations go
 * through the accessors, while DoRead, Compare, ReadField and EditField work directly on the
 * field's memory at its offset.
 */
#include "ZFieldDescriptor.h"

#include <cmath>
#include <cstring>

#include "IZObjectStream.h"
#include "ZBoxInternal.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZTextStream.h"
#include "ZuvLog.h"

// --- The common part ---------------------------------------------------------

HRESULT ZFieldDescriptor::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZFieldDescriptor)) {
    *out = static_cast<IZFieldDescriptor*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

void ZFieldDescriptor::InitializeFromInfo(const ZFieldInfo& info) {
  m_pName = info.name ? info.name : "";
  m_offset = static_cast<uint16_t>(info.offset);
  m_id = info.id;
  // The back-reference bit is removed from the stored flags, so GetFlags never reports it; it
  // lives on only in m_backReference.
  m_flags = static_cast<uint8_t>(info.flags & ~kZFieldFlagBackReference);
  m_backReference = (info.flags & kZFieldFlagBackReference) != 0;
  m_pType = info.type;
  m_pExtra = info.extra;
}

// m_pExtra means something different for each kind, so each of these three getters returns it only
// when the type's kind matches and null for every other kind or a missing type.
const ZEnumDescription* ZFieldDescriptor::GetEnumDescription() const {
  return m_pType && m_pType->GetKind() == kZFieldEnum
             ? static_cast<const ZEnumDescription*>(m_pExtra)
             : nullptr;
}

const ZuvClass* ZFieldDescriptor::GetRequiredClass() const {
  return m_pType && m_pType->GetKind() == kZFieldCtr ? static_cast<const ZuvClass*>(m_pExtra)
                                                     : nullptr;
}

const IID* ZFieldDescriptor::GetInterfaceId() const {
  return m_pType && m_pType->GetKind() == kZFieldInterface ? static_cast<const IID*>(m_pExtra)
                                                           : nullptr;
}

ZFieldDescriptor* ZFieldDescriptor::Initialize(ZContainerClass* record, const ZFieldInfo& info) {
  ZFieldDescriptor* descriptor = ZuvNewFieldDescriptor(info);
  // The descriptor is returned even when no record is given.
  if (descriptor && record) record->AddFieldDescriptor(descriptor);
  return descriptor;
}

// --- The single-value family ---------------------------------------------------

namespace {

// Round to nearest, ties to even; NaN, infinities and values beyond 64 bits
// give 0.
int64_t RoundToInt64(float f) {
  // Written as a negated range test so that NaN also fails, since every comparison with NaN is
  // false. In the default rounding mode 2.5f gives 2 and 3.5f gives 4.
  if (!(f > -9.2e18f && f < 9.2e18f)) return 0;
  return std::llrint(f);
}

// Toward zero; negative values wrap as their 64-bit two's complement.
uint64_t TruncateToUint64(float f) {
  if (!(f > -9.2e18f && f < 1.8e19f)) return 0;
  // A negative float goes through int64_t first, because converting it straight to an unsigned
  // type is undefined; -1.5f becomes -1 and then 0xFFFFFFFFFFFFFFFF.
  if (f < 0) return static_cast<uint64_t>(static_cast<int64_t>(f));
  return static_cast<uint64_t>(f);
}

// The guard exists because shifting a 32-bit value by 32 is undefined; AllBits(3) is 7.
constexpr uint32_t AllBits(uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// The name of an enumeration value without the longest prefix that all its
// names share; the number for a value past the names or without names.
void WriteEnum(ZTextStream& stream, const ZEnumDescription* description, uint32_t value) {
  if (!description || !description->names) {
    stream << value;
    return;
  }
  const char* const* names = description->names;
  uint32_t count = 0;
  while (names[count]) ++count;
  if (value >= count) {
    stream << value;
    return;
  }
  size_t prefix = 0;
  if (count > 1) {
    prefix = std::strlen(names[0]);
    // The prefix shrinks pair by pair over neighbouring names: for "kUpdateModeStatic" and
    // "kUpdateModeDynamic" it ends at 11, so value 1 prints "Dynamic". With a single name the
    // prefix stays 0.
    for (uint32_t i = 0; i + 1 < count; ++i) {
      size_t shared = 0;
      while (shared < prefix && names[i][shared] && names[i][shared] == names[i + 1][shared])
        ++shared;
      prefix = shared;
    }
  }
  stream << names[value] + prefix;
}

template <ZFieldKind K>
class ZSFDescriptorT final : public ZSFDescriptor {
  using V = ZFieldValue<K>;
  using Traits = ZFieldKindTraits<K>;

 public:
  explicit ZSFDescriptorT(const ZFieldInfo& info) {
    InitializeFromInfo(info);
    InitializeAccessors(info);
    if (info.makeDefault) info.makeDefault(&m_default);
  }

  void GetDefault(void* out) const override { *static_cast<V*>(out) = m_default; }
  void SetDefault(const void* in) override { m_default = *static_cast<const V*>(in); }

  bool HoldsDefault(const ZContainer* container) const override {
    V value{};
    GetValue(container, &value);
    if constexpr (K == kZFieldString) {
      // Strings compare by their operator==, unlike Compare, which compares the raw bytes.
      return value == m_default;
    } else if constexpr (K == kZFieldFrustum || K == kZFieldRay) {
      // Six floats and a flag; the padding behind the flag means nothing.
      return std::memcmp(&value, &m_default, 6 * sizeof(float)) == 0 &&
             std::memcmp(reinterpret_cast<const char*>(&value) + 6 * sizeof(float),
                         reinterpret_cast<const char*>(&m_default) + 6 * sizeof(float), 1) == 0;
    } else {
      // Compares every byte of the value, padding included.
      return std::memcmp(&value, &m_default, sizeof value) == 0;
    }
  }

  void CopyField(ZContainer* destination, const ZContainer* source,
                 const ZFieldDescriptor* sourceDescriptor) const override {
    if (!destination || !source || !sourceDescriptor) return;
    // Only a field of the same type holds a value this setter can take.
    if (sourceDescriptor->IsArray() || sourceDescriptor->GetType() != m_pType) {
      LogWarningStream() << "Field '" << m_pName << "' cannot copy field '"
                         << sourceDescriptor->GetName() << "' of another type\n";
      return;
    }
    V value{};
    static_cast<const ZSFDescriptor*>(sourceDescriptor)->GetValue(source, &value);
    SetValue(destination, &value);
  }

  void CopyField(ZContainer* destination, const ZContainer* source) const override {
    // Passes itself as the source descriptor, so the type check always succeeds for fields of one
    // class.
    CopyField(destination, source, this);
  }

  bool Compare(const ZContainer* a, const ZContainer* b) const override {
    if (!a || !b) return false;
    // Raw bytes over the type's size, so pointer-holding kinds compare addresses.
    return std::memcmp(FieldAddress(a), FieldAddress(b), m_pType->GetSize()) == 0;
  }

  void SetFromFloats(ZContainer* container, uint32_t mask, float* values) const override {
    if (!container || !values) return;
    if constexpr (K == kZFieldBool) {
      bool value = values[0] >= 0.5f;
      SetValue(container, &value);
    } else if constexpr (K == kZFieldInt8 || K == kZFieldUint8 || K == kZFieldInt16 ||
                         K == kZFieldUint16 || K == kZFieldInt32 || K == kZFieldUint32 ||
                         K == kZFieldEnum || K == kZFieldInt64) {
      // The low bits of the rounded value.
      V value = static_cast<V>(RoundToInt64(values[0]));
      SetValue(container, &value);
    } else if constexpr (K == kZFieldUint64) {
      V value = TruncateToUint64(values[0]);
      SetValue(container, &value);
    } else if constexpr (K == kZFieldFloat32 || K == kZFieldFloat64) {
      V value = static_cast<V>(values[0]);
      SetValue(container, &value);
    } else if constexpr (Traits::kFloats != 0) {
      constexpr uint32_t n = Traits::kFloats;
      static_assert(sizeof(V) == n * sizeof(float));
      // The field is read only when some component bit is clear. With n = 3 and mask 0b101,
      // values[1] is overwritten with the current component 1, so the caller's array changes.
      if ((mask & AllBits(n)) != AllBits(n)) {
        V current{};
        GetValue(container, &current);
        float kept[n];
        std::memcpy(kept, &current, sizeof kept);
        for (uint32_t i = 0; i < n; ++i)
          if (!(mask & (1u << i))) values[i] = kept[i];
      }
      V value;
      std::memcpy(&value, values, sizeof value);
      SetValue(container, &value);
    } else if constexpr (Traits::kBytes != 0) {
      constexpr uint32_t n = Traits::kBytes;
      static_assert(sizeof(V) == n);
      V value{};
      // A full mask starts from a zeroed value, and a partial one from the current value, so
      // untaken bytes keep their present contents.
      if ((mask & AllBits(n)) != AllBits(n)) GetValue(container, &value);
      uint8_t bytes[n];
      std::memcpy(bytes, &value, n);
      for (uint32_t i = 0; i < n; ++i)
        if (mask & (1u << i)) bytes[i] = static_cast<uint8_t>(RoundToInt64(values[i]));
      std::memcpy(&value, bytes, n);
      SetValue(container, &value);
    }
    // Other kinds do not take floats: the field stays as it is.
  }

  void Write(ZTextStream& stream, const ZContainer* container) const override {
    // Without a container this prints the stored default.
    V value = m_default;
    if (container) GetValue(container, &value);
    if constexpr (K == kZFieldEnum) {
      WriteEnum(stream, GetEnumDescription(), value);
    } else {
      m_pType->Print(stream, &value);
    }
  }

  HRESULT DoWrite(IZObjectOutputStream* stream, const ZContainer* container) const override {
    if (!stream || !container) return E_POINTER;
    V value{};
    GetValue(container, &value);
    return m_pType->Write(stream, &value);
  }

  HRESULT DoRead(IZObjectInputStream* stream, ZContainer* container) const override {
    if (!stream || !container) return E_POINTER;
    // Reads go straight into the field's memory, so the class's setter never runs.
    void* field = FieldAddress(container);
    // Container and interface values use helpers that are given the required class or interface
    // id; every other kind uses the type's own Read.
    if constexpr (K == kZFieldCtr) {
      return ZuvReadContainerValue(stream, field, GetRequiredClass());
    } else if constexpr (K == kZFieldInterface) {
      return ZuvReadInterfaceValue(stream, field, GetInterfaceId());
    } else {
      return m_pType->Read(stream, field);
    }
  }

  const void* ReadField(const ZContainer* container) const override {
    return container ? FieldAddress(container) : nullptr;
  }
  void* EditField(ZContainer* container) const override {
    return container ? FieldAddress(container) : nullptr;
  }

 private:
  V m_default{};
};

}  // namespace

ZFieldDescriptor* ZuvNewFieldDescriptor(const ZFieldInfo& info) {
  // A record without a type gives null, as does a kind that has no case below.
  if (!info.type) return nullptr;
  if (info.flags & kZFieldFlagArray) {
    // An array descriptor gets only the common data: no accessors and no default.
    auto* descriptor = new ZMFDescriptor;
    descriptor->InitializeFromInfo(info);
    return descriptor;
  }
  switch (info.type->GetKind()) {
#define ZUV_NEW_SF_DESCRIPTOR(K) \
  case kZField##K:               \
    return new ZSFDescriptorT<kZField##K>(info);
    // Expands to one case per kind, each creating the matching ZSFDescriptorT instantiation.
    ZUV_FIELD_KINDS(ZUV_NEW_SF_DESCRIPTOR)
#undef ZUV_NEW_SF_DESCRIPTOR
    case kZFieldKindCount:
      break;
  }
  return nullptr;
}
