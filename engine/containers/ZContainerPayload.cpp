// The container payload in object archives:
//
//   "CTNR", the first flag byte, the second flag byte, 0,
//   then the persisted fields of the class levels from the container's own
//   class up to (not including) ZContainer, each level's own fields in the
//   order the class declared them, each in its field type's encoding.
//
// No schema and no lengths: a reader needs the writer's class layout.
#include "IZObjectStream.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZuvLog.h"

namespace {

constexpr uint8_t kTag[4] = {'C', 'T', 'N', 'R'};

const char* NameOf(const ZuvClass* record) {
  return record && record->GetClassName() ? record->GetClassName() : "?";
}

}  // namespace

HRESULT ZContainer::Write(IZObjectOutputStream* stream) {
  if (!stream) return E_POINTER;
  HRESULT hr = stream->WriteBytes(kTag, sizeof kTag);
  if (SUCCEEDED(hr)) hr = stream->WriteUint8(m_flags);
  if (SUCCEEDED(hr)) hr = stream->WriteUint8(m_flags2);
  if (SUCCEEDED(hr)) hr = stream->WriteUint8(0);
  for (ZContainerClass* level = GetContainerClass(); SUCCEEDED(hr) && level &&
                                                     level != &ZContainer::c_class;
       level = level->GetParentContainerClass()) {
    for (uint32_t i = 0; i < level->GetOwnFieldCount() && SUCCEEDED(hr); ++i) {
      const ZFieldDescriptor* field = level->GetOwnField(i);
      if (field->IsPersisted()) hr = field->DoWrite(stream, this);
    }
  }
  return hr;
}

HRESULT ZContainer::Read(IZObjectInputStream* stream) {
  if (!stream) return E_POINTER;
  // The tag is not compared, and the byte after the flags is dropped.
  uint8_t tag[sizeof kTag] = {};
  uint8_t dropped = 0;
  HRESULT hr = stream->ReadBytes(tag, sizeof tag);
  if (SUCCEEDED(hr)) hr = stream->ReadUint8(&m_flags);
  if (SUCCEEDED(hr)) hr = stream->ReadUint8(&m_flags2);
  if (SUCCEEDED(hr)) hr = stream->ReadUint8(&dropped);
  for (ZContainerClass* level = GetContainerClass(); SUCCEEDED(hr) && level &&
                                                     level != &ZContainer::c_class;
       level = level->GetParentContainerClass()) {
    for (uint32_t i = 0; i < level->GetOwnFieldCount() && SUCCEEDED(hr); ++i) {
      const ZFieldDescriptor* field = level->GetOwnField(i);
      if (field->IsPersisted()) hr = field->DoRead(stream, this);
    }
  }
  return hr;
}

HRESULT ZuvReadContainerValue(IZObjectInputStream* stream, void* slot, const ZuvClass* required) {
  IZTypedObject* object = nullptr;
  HRESULT hr = stream->ReadObject(&object, 0);
  ZContainer* value = nullptr;
  if (SUCCEEDED(hr) && object) {
    ZuvClass* record = object->GetClass();
    // A stand-in (an external reference) may take any container's place.
    if (!record || !record->IsKindOf(&ZContainer::c_class) ||
        (required && !record->IsKindOf(required) &&
         !static_cast<ZContainerClass*>(record)->IsStandIn())) {
      LogErrorStream() << "Damaged archive: a container field refers to a " << NameOf(record)
                       << " where a " << (required ? NameOf(required) : "container")
                       << " belongs\n";
      object->Release();
      hr = E_FAIL;
    } else {
      value = static_cast<ZContainer*>(object);
    }
  }
  auto** field = static_cast<ZContainer**>(slot);
  ZContainer* old = *field;
  *field = value;
  if (old) old->Release();
  return hr;
}

HRESULT ZuvReadInterfaceValue(IZObjectInputStream* stream, void* slot, const IID* iid) {
  IUnknown* value = nullptr;
  HRESULT hr = S_OK;
  if (iid) {
    hr = stream->ReadInterface(reinterpret_cast<void**>(&value), *iid);
    if (hr == E_NOINTERFACE)
      LogErrorStream() << "Damaged archive: an interface field refers to an object without "
                          "the field's interface\n";
  } else {
    IZTypedObject* object = nullptr;
    hr = stream->ReadObject(&object, 0);
    value = object;
  }
  if (FAILED(hr) && value) {
    value->Release();
    value = nullptr;
  }
  auto** field = static_cast<IUnknown**>(slot);
  IUnknown* old = *field;
  *field = value;
  if (old) old->Release();
  return hr;
}
