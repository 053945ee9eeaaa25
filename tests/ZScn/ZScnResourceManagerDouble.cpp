#include "ZScnResourceManagerDouble.h"

#include "IZuvmo.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZImage.h"

namespace {

bool FieldsEqual(const ZContainer* a, const ZContainer* b) {
  const ZContainerClass* record = a->GetContainerClass();
  if (record != b->GetContainerClass()) return false;
  for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i)
    if (!record->GetEnumField(i)->Compare(a, b)) return false;
  return true;
}

}  // namespace

ResourceManagerDouble::~ResourceManagerDouble() {
  for (auto& entry : m_resources) entry.second->Release();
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
  resource->AddRef();
  auto [it, added] = m_resources.emplace(name, resource);
  if (!added) {
    it->second->Release();
    it->second = resource;
  }
}

HRESULT ResourceManagerDouble::AddImage(const char* name, ZImage* image) {
  Put(name, image);
  return S_OK;
}

HRESULT ResourceManagerDouble::AddGraph(const char* name, ZContainer* graph) {
  Put(name, graph);
  return S_OK;
}

HRESULT ResourceManagerDouble::Load(const char* uri, ZContainer** out) {
  *out = nullptr;
  m_asked.emplace_back(uri ? uri : "");
  if (FAILED(m_failure)) return m_failure;
  auto it = m_resources.find(uri ? uri : "");
  if (it == m_resources.end()) return static_cast<HRESULT>(0x90000004u);
  it->second->AddRef();
  *out = reinterpret_cast<ZContainer*>(it->second);
  return S_OK;
}

HRESULT ResourceManagerDouble::LoadGraph(const char* uri, ZContainer** out) {
  return Load(uri, out);
}

HRESULT ResourceManagerDouble::LoadImage(const char* uri, ZImage** out) {
  ZContainer* found = nullptr;
  const HRESULT hr = Load(uri, &found);
  *out = static_cast<ZImage*>(found);
  return hr;
}

ZContainer* ResourceManagerDouble::ShareGraph(ZContainer* graph) {
  if (!graph) return nullptr;
  for (ZContainer* shared : m_shared)
    if (FieldsEqual(shared, graph)) return shared;
  graph->AddRef();
  m_shared.push_back(graph);
  return graph;
}

void WithResourceManager::SetUp() {
  ASSERT_EQ(ZuvGetZuvmo()->RegisterSingleton(CLSID_ZResourceManager, &m_resources), S_OK);
}

void WithResourceManager::TearDown() {
  ZuvGetZuvmo()->UnregisterSingleton(CLSID_ZResourceManager, &m_resources);
  EXPECT_EQ(m_resources.m_refs, 0) << "a reference to the resource manager was kept";
}
