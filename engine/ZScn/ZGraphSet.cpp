#include "ZGraphSet.h"

#include <cstring>

#include "IZObjectStream.h"
#include "ZScnUnit.h"

ZUV_IMPLEMENT_CLASS(ZGraphSet, ZGraphSet, CLSID_ZGraphSet, g_ZScnUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZGraphSet)
  ZUV_INTERFACE_ENTRY(IZGraphSet)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
  ZUV_INTERFACE_ENTRY(IZReferenceHolder)
ZUV_END_INTERFACE_MAP()

namespace {

// The fewest archive bytes one entry takes: the 16-byte kind, an object
// index and a string index of at least one byte each.
constexpr uint32_t kMinEntryBytes = 16 + 1 + 1;

// The objects of entries still to be released, while a set releases its
// entries' objects (null otherwise): a set destroyed meanwhile adds its own.
thread_local std::vector<ZuvPtr<IZTypedObject>>* t_pendingObjects = nullptr;

}  // namespace

ZGraphSet::~ZGraphSet() {
  std::vector<ZuvPtr<IZTypedObject>> pending;
  std::vector<ZuvPtr<IZTypedObject>>* const outer = t_pendingObjects;
  std::vector<ZuvPtr<IZTypedObject>>& objects = outer ? *outer : pending;
  // Last first: the first entry's object is taken off the end first.
  for (size_t i = m_entries.size(); i > 0; --i)
    if (m_entries[i - 1].object) objects.push_back(std::move(m_entries[i - 1].object));
  if (outer) return;
  t_pendingObjects = &pending;
  while (!pending.empty()) {
    ZuvPtr<IZTypedObject> object = std::move(pending.back());
    pending.pop_back();
    // A set it was the last holder of adds its own objects on top, in turn.
    object = nullptr;
  }
  t_pendingObjects = nullptr;
}

HRESULT ZGraphSet::Write(IZObjectOutputStream* stream) {
  if (!stream) return E_POINTER;
  // The first failure of the stream is the caller's to know about.
  HRESULT hr = stream->WriteCount(static_cast<uint32_t>(m_entries.size()));
  for (size_t i = 0; SUCCEEDED(hr) && i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    hr = stream->WriteBlock16(&entry.kind);
    if (SUCCEEDED(hr)) hr = stream->WriteObject(entry.object, 0);
    if (SUCCEEDED(hr)) hr = stream->WriteString(entry.name);
  }
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZGraphSet::Read(IZObjectInputStream* stream) {
  if (!stream) return E_POINTER;
  uint32_t count = 0;
  HRESULT hr = stream->ReadCount(&count);
  if (FAILED(hr)) return hr;
  if (count > stream->GetBytesLeft() / kMinEntryBytes) {
    LogErrorStream() << "Graph set of " << count << " entries runs past the end of the file\n";
    return E_FAIL;
  }
  m_entries.reserve(m_entries.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    Entry entry{};
    hr = stream->ReadBlock16(&entry.kind);
    if (FAILED(hr)) return hr;
    IZTypedObject* object = nullptr;
    hr = stream->ReadObject(&object, 0);
    entry.object.Attach(object);
    if (FAILED(hr)) return hr;
    HRESULT nameResult = stream->ReadString(entry.name);
    if (FAILED(nameResult)) return nameResult;
    m_entries.push_back(std::move(entry));
  }
  return hr;
}

uint32_t ZGraphSet::LetGoOf(IZReferenceTest* test) {
  if (!test) return 0;
  // The entries left out are taken out first and released after: a
  // release may reach code that looks at this set.
  std::vector<Entry> leftOut;
  size_t kept = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    IZTypedObject* object = m_entries[i].object.Get();
    if (object && test->LetGo(object)) {
      leftOut.push_back(std::move(m_entries[i]));
    } else {
      if (kept != i) m_entries[kept] = std::move(m_entries[i]);
      ++kept;
    }
  }
  m_entries.resize(kept);
  return static_cast<uint32_t>(leftOut.size());
}

HRESULT ZGraphSet::Add(const GUID* kind, IZTypedObject* object, const ZString* name) {
  if (!kind) return E_POINTER;
  Entry entry{};
  entry.object = object;
  entry.kind = *kind;
  if (name) entry.name = *name;
  m_entries.push_back(std::move(entry));
  return S_OK;
}

HRESULT ZGraphSet::RemoveAt(uint32_t index) {
  if (index >= m_entries.size()) return E_INVALIDARG;
  m_entries.erase(m_entries.begin() + index);
  return S_OK;
}

int64_t ZGraphSet::IndexOfKind(const GUID* kind, uint32_t n) const {
  if (!kind) return -1;
  uint32_t seen = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].kind != *kind) continue;
    if (seen++ == n) return static_cast<int64_t>(i);
  }
  return -1;
}

HRESULT ZGraphSet::Remove(const GUID* kind, uint32_t n) {
  int64_t index = IndexOfKind(kind, n);
  if (index < 0) return E_FAIL;
  m_entries.erase(m_entries.begin() + index);
  return S_OK;
}

HRESULT ZGraphSet::GetAt(uint32_t index, GUID* kind, IZTypedObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index >= m_entries.size()) return E_INVALIDARG;
  const Entry& entry = m_entries[index];
  if (kind) *kind = entry.kind;
  *out = entry.object;
  if (*out) (*out)->AddRef();
  return S_OK;
}

uint32_t ZGraphSet::CountOfKind(const GUID* kind) {
  if (!kind) return 0;
  uint32_t count = 0;
  for (const Entry& entry : m_entries)
    if (entry.kind == *kind) ++count;
  return count;
}

HRESULT ZGraphSet::FindByKind(const GUID* kind, uint32_t n, IZTypedObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  int64_t index = IndexOfKind(kind, n);
  if (index < 0) return E_FAIL;
  *out = m_entries[index].object;
  if (*out) (*out)->AddRef();
  return S_OK;
}

HRESULT ZGraphSet::FindByName(const GUID* kind, const char* name, IZTypedObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!kind || !name) return E_FAIL;
  for (const Entry& entry : m_entries) {
    if (entry.kind != *kind || std::strcmp(entry.name.GetText(), name) != 0) continue;
    *out = entry.object;
    if (*out) (*out)->AddRef();
    return S_OK;
  }
  return E_FAIL;
}
