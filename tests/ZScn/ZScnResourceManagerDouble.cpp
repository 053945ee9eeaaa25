/*
 * Holds three collections that each keep one reference per entry, and the destructor releases all
 * of them. Load records the name and then answers with the forced failure, a cached entry, or an
 * offered object that it first copies into the cache. LoadImage and LoadGraph both go through
 * Load. ShareGraph removes duplicate containers, first by identity and then by field-by-field
 * equality. WithResourceManager puts the double in place of the resource manager singleton for one
 * test and brings the real one back afterwards.
 */
#include "ZScnResourceManagerDouble.h"

#include "IZuvmo.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZImage.h"

namespace {

// Two containers are equal only when they share a container class and every flattened field
// compares equal, so any two containers of a class with no fields are equal.
bool FieldsEqual(const ZContainer* a, const ZContainer* b) {
  const ZContainerClass* record = a->GetContainerClass();
  if (record != b->GetContainerClass()) return false;
  for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i)
    if (!record->GetEnumField(i)->Compare(a, b)) return false;
  return true;
}

// Keeps the object under the name (one reference), replacing an earlier one.
void Keep(std::map<std::string, IZTypedObject*>& table, const std::string& name,
          IZTypedObject* object) {
  // AddRef comes before the release of the old entry, so storing the same object again under its
  // name never drops it to zero in between.
  object->AddRef();
  auto [it, added] = table.emplace(name, object);
  if (!added) {
    it->second->Release();
    it->second = object;
  }
}

}  // namespace

ResourceManagerDouble::~ResourceManagerDouble() {
  for (auto& entry : m_resources) entry.second->Release();
  for (auto& entry : m_offered) entry.second->Release();
  for (ZContainer* shared : m_shared) shared->Release();
}

HRESULT ResourceManagerDouble::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZResourceManager) {
    *out = static_cast<IZResourceManager*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

void ResourceManagerDouble::Put(const std::string& name, ZContainer* resource) {
  PutObject(name, resource);
}

void ResourceManagerDouble::PutObject(const std::string& name, IZTypedObject* resource) {
  Keep(m_resources, name, resource);
}

void ResourceManagerDouble::Offer(const std::string& name, IZTypedObject* resource) {
  Keep(m_offered, name, resource);
}

HRESULT ResourceManagerDouble::AddImage(const char* name, ZImage* image) {
  if (!name || !image) return E_INVALIDARG;
  Put(name, image);
  return S_OK;
}

HRESULT ResourceManagerDouble::AddGraph(const char* name, ZContainer* graph) {
  if (!name || !graph) return E_INVALIDARG;
  Put(name, graph);
  return S_OK;
}

HRESULT ResourceManagerDouble::Load(const char* uri, IZTypedObject** out) {
  // *out is cleared before the argument check, so a null uri still leaves it null.
  if (out) *out = nullptr;
  if (!uri || !out) return E_INVALIDARG;
  m_asked.emplace_back(uri);
  // The name is recorded even when m_failure forces the answer, and nothing is cached then.
  if (FAILED(m_failure)) return m_failure;
  auto it = m_resources.find(uri);
  if (it == m_resources.end()) {
    // A first load of an offered object: the table takes a reference of
    // its own, as the real manager's does of what its handler loaded.
    auto offered = m_offered.find(uri);
    if (offered == m_offered.end()) return static_cast<HRESULT>(0x90000004u);
    // Keep adds the table's reference while the offered entry keeps its own, so an offered object
    // that has been loaded is held twice until destruction.
    Keep(m_resources, uri, offered->second);
    it = m_resources.find(uri);
  }
  // This reference is the caller's, on top of the table's.
  it->second->AddRef();
  *out = it->second;
  return S_OK;
}

HRESULT ResourceManagerDouble::LoadGraph(const char* uri, IZTypedObject** out) {
  return Load(uri, out);
}

HRESULT ResourceManagerDouble::LoadImage(const char* uri, ZImage** out) {
  if (out) *out = nullptr;
  if (!uri || !out) return E_INVALIDARG;
  IZTypedObject* found = nullptr;
  const HRESULT hr = Load(uri, &found);
  // The class is asked only when Load produced an object.
  ZuvClass* record = found ? found->GetClass() : nullptr;
  if (FAILED(hr) || !record || !record->IsKindOf(&ZImage::c_class)) {
    // Only images count here: anything else is a failure.
    if (found) found->Release();
    *out = nullptr;
    // A load failure's own code passes through, and E_FAIL is kept for an object of another class.
    return FAILED(hr) ? hr : E_FAIL;
  }
  *out = static_cast<ZImage*>(ZuvContainerOf(found));
  return S_OK;
}

ZContainer* ResourceManagerDouble::ShareGraph(ZContainer* graph) {
  if (!graph) return nullptr;
  // Identity is checked in its own pass first, so a graph already kept returns itself rather than
  // an earlier container with equal fields.
  for (ZContainer* shared : m_shared)
    if (shared == graph) return graph;
  for (ZContainer* shared : m_shared)
    if (FieldsEqual(shared, graph)) return shared;
  // A new graph gets a reference of the double's own and returns with the caller's count
  // unchanged.
  graph->AddRef();
  m_shared.push_back(graph);
  return graph;
}

void WithResourceManager::SetUp() {
  // The real manager stays alive aside and comes back afterwards, so that
  // later tests of the process find it.
  m_real = ZuvGetZuvmo()->GetSingleton(CLSID_ZResourceManager);
  // Registers the fixture's member rather than a heap object, so its counter must be back at zero
  // by TearDown.
  ASSERT_EQ(ZuvGetZuvmo()->RegisterSingleton(CLSID_ZResourceManager, &m_resources), S_OK);
}

void WithResourceManager::TearDown() {
  ZuvGetZuvmo()->UnregisterSingleton(CLSID_ZResourceManager, &m_resources);
  if (m_real) ZuvGetZuvmo()->RegisterSingleton(CLSID_ZResourceManager, m_real);
  // Drops the fixture's hold on the real manager once it is registered again.
  m_real.Release();
  EXPECT_EQ(m_resources.m_refs, 0) << "a reference to the resource manager was kept";
}
