// The container payload in object archives:
//
//   "CTNR", the first flag byte, the second flag byte, 0,
//   then the persisted fields of the class levels from the container's own
//   class up to (not including) ZContainer, each level's own fields in the
//   order the class declared them, each in its field type's encoding.
//
// No schema and no lengths: a reader needs the writer's class layout.
#include <new>
#include <vector>

#include "IZObjectStream.h"
#include "ZBoxInternal.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZContainerLoops.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZMField.h"
#include "ZuvLog.h"

namespace {

constexpr uint8_t kTag[4] = {'C', 'T', 'N', 'R'};

const char* NameOf(const ZuvClass* record) {
  return record && record->GetClassName() ? record->GetClassName() : "?";
}

// Whether the test names the object a reference of the field's kind holds.
bool Named(IZReferenceTest* test, ZFieldKind kind, void* value) {
  if (!value) return false;
  if (kind == kZFieldCtr)
    return test->LetGo(static_cast<IZTypedObject*>(static_cast<ZContainer*>(value)));
  // An interface field holds the interface it was read for: the test knows
  // the object by its IZTypedObject.
  IZTypedObject* typed = nullptr;
  if (FAILED(static_cast<IUnknown*>(value)->QueryInterface(IID_IZTypedObject,
                                                            reinterpret_cast<void**>(&typed))) ||
      !typed)
    return false;
  const bool named = test->LetGo(typed);
  typed->Release();
  return named;
}

// Reads a field whose references lead back up the graph, marked as such for
// a reader that tells them apart (IZBackReferences). An array of them ends
// as an array of that kind (kZMFBackContainer), whose existence has
// ZContainerLoops look for loops through it; the old elements are dropped
// through the array first.
HRESULT ReadBackReferences(IZObjectInputStream* stream, const ZFieldDescriptor* field,
                           ZContainer* container) {
  void* slot = field->FieldAddress(container);
  const auto array = [&] { return *static_cast<ZM<ZContainer*>**>(slot); };
  const bool elements = field->IsArray() && ZuvIsContainerKind(ZuvMFBlockOf(array())->kind);
  if (elements && array()->GetCount() != 0) ZuvDoEditMF(slot, 0, sizeof(void*), kZMFDiscard);
  IZBackReferences* marks = nullptr;
  if (FAILED(stream->QueryInterface(IID_IZBackReferences, reinterpret_cast<void**>(&marks))))
    marks = nullptr;
  if (marks) marks->SetReadingBackReferences(true);
  const HRESULT hr = field->DoRead(stream, container);
  if (marks) {
    marks->SetReadingBackReferences(false);
    marks->Release();
  }
  ZMFData* block = ZuvMFBlockOf(array());
  if (elements && !ZuvIsDefaultMField(array()) && block->share == 1 &&
      block->kind == kZMFContainer) {
    block->kind = kZMFBackContainer;
    ZContainerLoops::BackBlockMade(block);
  }
  return hr;
}

void ReleaseReference(ZFieldKind kind, void* value) {
  if (kind == kZFieldCtr) {
    static_cast<ZContainer*>(value)->Release();
  } else {
    static_cast<IUnknown*>(value)->Release();
  }
}

// Lets go of the references of the container's persisted container and
// interface fields (those an archive fills; not those that lead back up the
// graph, which close no loop a walk would follow) that the test names: each
// becomes null, as a reference index 0 of the file reads (an array keeps its
// count, so that its positions keep their meaning: a skin shape's bones).
// The references are released once every field is done.
uint32_t LetGoOfReferences(ZContainer* container, IZReferenceTest* test) {
  struct Released {
    ZFieldKind kind;
    void* value;
  };
  std::vector<Released> released;
  std::vector<uint32_t> named;
  for (ZContainerClass* level = container->GetContainerClass();
       level && level != &ZContainer::c_class; level = level->GetParentContainerClass()) {
    for (uint32_t i = 0; i < level->GetOwnFieldCount(); ++i) {
      const ZFieldDescriptor* field = level->GetOwnField(i);
      const ZFieldKind kind = field->GetType()->GetKind();
      if (!field->IsPersisted() || field->IsBackReference() ||
          (kind != kZFieldCtr && kind != kZFieldInterface))
        continue;
      void* slot = field->FieldAddress(container);
      if (!field->IsArray()) {
        void*& value = *static_cast<void**>(slot);
        if (!Named(test, kind, value)) continue;
        released.push_back(Released{kind, value});
        value = nullptr;
        continue;
      }
      // The elements named, then a private block (copy-on-write) to clear
      // them in.
      const auto* array = *static_cast<ZM<void*>**>(slot);
      named.clear();
      for (uint32_t k = 0; k < array->GetCount(); ++k)
        if (Named(test, kind, array->Data()[k])) named.push_back(k);
      if (named.empty()) continue;
      auto* data = static_cast<void**>(ZuvDoEditMF(slot, 0, sizeof(void*), kZMFRelative));
      for (uint32_t k : named) {
        released.push_back(Released{kind, data[k]});
        data[k] = nullptr;
      }
    }
  }
  for (const Released& reference : released) ReleaseReference(reference.kind, reference.value);
  return static_cast<uint32_t>(released.size());
}

// A container's IZReferenceHolder: holds the container while it lives.
class ContainerReferences final : public IZReferenceHolder {
 public:
  explicit ContainerReferences(ZContainer* container) : m_pContainer(container) {
    container->AddRef();
  }
  ContainerReferences(const ContainerReferences&) = delete;
  ContainerReferences& operator=(const ContainerReferences&) = delete;

  // IZReferenceHolder itself; every other interface is the container's.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IZReferenceHolder)) {
      *out = static_cast<IZReferenceHolder*>(this);
      AddRef();
      return S_OK;
    }
    return m_pContainer->QueryInterface(iid, out);
  }
  ULONG AddRef() override { return __atomic_fetch_add(&m_refCount, 1u, __ATOMIC_SEQ_CST); }
  ULONG Release() override {
    const ULONG count = __atomic_sub_fetch(&m_refCount, 1u, __ATOMIC_SEQ_CST);
    if (count == 0) delete this;
    return count;
  }
  uint32_t LetGoOf(IZReferenceTest* test) override {
    return test ? LetGoOfReferences(m_pContainer, test) : 0;
  }

 private:
  ~ContainerReferences() { m_pContainer->Release(); }

  ZContainer* m_pContainer;
  ULONG m_refCount = 1;
};

}  // namespace

IZReferenceHolder* ZuvNewContainerReferences(ZContainer* container) {
  return new (std::nothrow) ContainerReferences(container);
}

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
      if (!field->IsPersisted()) continue;
      hr = field->IsBackReference() ? ReadBackReferences(stream, field, this)
                                    : field->DoRead(stream, this);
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
