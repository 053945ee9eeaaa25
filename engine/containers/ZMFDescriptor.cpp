// The descriptor of array fields, the same for every field type.
#include <cstring>

#include "IZObjectStream.h"
#include "ZContainer.h"
#include "ZFieldDescriptor.h"
#include "ZMField.h"
#include "ZTextStream.h"
#include "ZuvLog.h"

namespace {

// The count word the field points at.
ZM<uint8_t>* ArrayOf(const ZFieldDescriptor* field, const ZContainer* container) {
  ZM<uint8_t>* array = nullptr;
  std::memcpy(&array, field->FieldAddress(container), sizeof array);
  return array;
}

}  // namespace

uint32_t ZMFDescriptor::GetCount(const ZContainer* container) const {
  return container ? ArrayOf(this, container)->GetCount() : 0;
}

const void* ZMFDescriptor::ReadField(const ZContainer* container) const {
  return container ? ArrayOf(this, container)->Data() : nullptr;
}

const void* ZMFDescriptor::ReadField(const ZContainer* container, uint32_t* count) const {
  if (!container) {
    if (count) *count = 0;
    return nullptr;
  }
  ZM<uint8_t>* array = ArrayOf(this, container);
  if (count) *count = array->GetCount();
  return array->Data();
}

void* ZMFDescriptor::EditField(ZContainer* container) const {
  return EditField(container, 0, kZMFRelative, nullptr);
}

void* ZMFDescriptor::EditField(ZContainer* container, uint32_t n, uint32_t flags,
                               uint32_t* oldCount) const {
  if (!container) return nullptr;
  ZM<uint8_t>* array = ArrayOf(this, container);
  uint32_t count = array->GetCount();
  if (oldCount) *oldCount = count;
  if (flags & kZMFRelative) n = count + n < count ? 0xFFFFFFFFu : count + n;
  if ((flags & kZMFNoShrink) && n < count) n = count;
  ZMFData* block = ZuvMFBlockOf(array);
  if (block->share <= 1 && !ZuvIsDefaultMField(array) && n == count) return array->Data();
  return ZuvDoEditMF(FieldAddress(container), n, m_pType->GetSize(), flags & kZMFDiscard);
}

void ZMFDescriptor::CopyField(ZContainer* destination, const ZContainer* source,
                              const ZFieldDescriptor* sourceDescriptor) const {
  if (!destination || !source || !sourceDescriptor) return;
  if (!sourceDescriptor->IsArray() || sourceDescriptor->GetType() != m_pType) {
    LogWarningStream() << "Field '" << m_pName << "' cannot copy field '"
                       << sourceDescriptor->GetName() << "' of another type\n";
    return;
  }
  // Sharing copy: the destination takes the source's block (one of its own
  // for a field of references back up the graph given another kind's).
  ZuvTakeMFieldBlock(FieldAddress(destination), ArrayOf(sourceDescriptor, source),
                     IsBackReference());
}

void ZMFDescriptor::CopyField(ZContainer* destination, const ZContainer* source) const {
  CopyField(destination, source, this);
}

bool ZMFDescriptor::Compare(const ZContainer* a, const ZContainer* b) const {
  if (!a || !b) return false;
  ZM<uint8_t>* x = ArrayOf(this, a);
  ZM<uint8_t>* y = ArrayOf(this, b);
  if (x->GetCount() != y->GetCount()) return false;
  return std::memcmp(x->Data(), y->Data(), size_t{x->GetCount()} * m_pType->GetSize()) == 0;
}

void ZMFDescriptor::SetFromFloats(ZContainer*, uint32_t, float*) const {}

void ZMFDescriptor::Write(ZTextStream& stream, const ZContainer* container) const {
  if (!container) {
    stream << m_pType->GetName() << "[0] { }";
    return;
  }
  ZM<uint8_t>* array = ArrayOf(this, container);
  stream << m_pType->GetName() << "[" << array->GetCount() << "] { ";
  const uint8_t* element = array->Data();
  for (uint32_t i = 0; i < array->GetCount(); ++i, element += m_pType->GetSize()) {
    if (i) stream << ", ";
    m_pType->Print(stream, element);
  }
  stream << " }";
}

void ZMFDescriptor::Write(ZTextStream& stream, const ZContainer* container, uint32_t limit,
                          const char* prefix) const {
  if (!container) return;
  ZM<uint8_t>* array = ArrayOf(this, container);
  const uint8_t* element = array->Data();
  for (uint32_t i = 0; i < array->GetCount(); ++i, element += m_pType->GetSize()) {
    if (i == limit) {
      stream << " ... ";
      return;
    }
    if (i) {
      stream << ", ";
      if (prefix) stream << zendl << prefix;
    }
    m_pType->Print(stream, element);
  }
}

HRESULT ZMFDescriptor::DoWrite(IZObjectOutputStream* stream, const ZContainer* container) const {
  if (!stream || !container) return E_POINTER;
  ZM<uint8_t>* array = ArrayOf(this, container);
  HRESULT hr = stream->WriteCount(array->GetCount());
  const uint8_t* element = array->Data();
  for (uint32_t i = 0; i < array->GetCount() && SUCCEEDED(hr); ++i, element += m_pType->GetSize())
    hr = m_pType->Write(stream, element);
  return hr;
}

HRESULT ZMFDescriptor::DoRead(IZObjectInputStream* stream, ZContainer* container) const {
  if (!stream || !container) return E_POINTER;
  uint32_t count = 0;
  HRESULT hr = stream->ReadCount(&count);
  if (FAILED(hr)) return hr;
  // No count: the field keeps the array it has (a new container's empty one).
  if (count == 0) return S_OK;
  // Every element takes at least this many bytes of the archive: a count
  // the rest of the archive cannot hold is damage, not an allocation.
  uint64_t needed = uint64_t{count} * m_pType->GetArchiveSize();
  uint32_t left = stream->GetBytesLeft();
  if (needed > left) {
    LogErrorStream() << "Damaged archive: array field '" << m_pName << "' counts " << count
                     << " elements, more than the " << left << " bytes left hold\n";
    return E_FAIL;
  }
  void* field = FieldAddress(container);
  ZM<uint8_t>* array = ArrayOf(this, container);
  uint8_t* data = nullptr;
  if (ZuvMFBlockOf(array)->share <= 1 && !ZuvIsDefaultMField(array) && array->GetCount() == count) {
    data = array->Data();
  } else {
    // The count comes from the file: an array the arena cannot hold
    // refuses the archive instead of ending the process. Bytes are read
    // over the whole array below (what the archive lacks comes as zero), so
    // their new block is not cleared first.
    const uint32_t unfilled = m_pType->GetSize() == 1 ? static_cast<uint32_t>(kZMFUnfilled) : 0u;
    data = static_cast<uint8_t*>(
        ZuvDoEditMF(field, count, m_pType->GetSize(), kZMFDiscard | kZMFTry | unfilled));
    if (!data) {
      LogErrorStream() << "Archive array field '" << m_pName << "' of " << count
                       << " elements refused: more than the array memory holds\n";
      return E_OUTOFMEMORY;
    }
  }
  ZFieldKind kind = m_pType->GetKind();
  if (m_pType->GetSize() == 1) {
    hr = stream->ReadBytes(data, count);
    // A bool is 0 or 1 in memory, whatever byte the archive holds.
    if (kind == kZFieldBool)
      for (uint32_t i = 0; i < count; ++i) data[i] = data[i] != 0;
    return hr;
  }
  for (uint32_t i = 0; i < count && SUCCEEDED(hr); ++i) {
    void* slot = data + size_t{i} * m_pType->GetSize();
    if (kind == kZFieldCtr) {
      hr = ZuvReadContainerValue(stream, slot, GetRequiredClass());
    } else if (kind == kZFieldInterface) {
      hr = ZuvReadInterfaceValue(stream, slot, GetInterfaceId());
    } else {
      hr = m_pType->Read(stream, slot);
    }
  }
  return hr;
}
