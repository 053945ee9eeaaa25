/*
 * Keeps three registries, for cameras, lights and proxies. Each is a map from a node-and-root key
 * to the node, its root, the chain of transform cores on its path and a cached world matrix. Add,
 * Remove, Get and WorldMatrix do the work for all three maps, and each public per-kind method only
 * picks its map. WorldMatrix runs the update action, when one was made, over the chain before
 * composing it, so the matrices reflect changed components.
 */
#include "ZScene.h"

#include "ZAction.h"
#include "ZScnUnit.h"
#include "ZUpdateAction.h"

ZUV_IMPLEMENT_CLASS(ZScene, ZScene, CLSID_ZScene, g_ZScnUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZScene)
  ZUV_INTERFACE_ENTRY(IZScene)
ZUV_END_INTERFACE_MAP()

ZScene::ZScene() {
  // Without the update action world matrices use the cores' matrices as
  // they stand.
  IZuvmo* zuvmo = ZuvGetZuvmo();
  if (zuvmo)
    zuvmo->CreateInstance(CLSID_ZUpdateAction, IID_IZAction,
                          reinterpret_cast<void**>(&m_pUpdateAction));
}

ZScene::~ZScene() {
  m_lights.clear();
  m_cameras.clear();
  m_proxies.clear();
  if (m_pUpdateAction) m_pUpdateAction->Release();
  m_pUpdateAction = nullptr;
}

// Adding a key that is already present keeps its first node pointer but replaces its root and
// path. A count of 0 with a null path gives an empty path, whose world matrix is the identity.
HRESULT ZScene::Add(Map& map, ZContainer* node, ZContainer* root, ZMatrix* const* path,
                    uint32_t count) {
  if (!node || (count && !path)) return E_POINTER;
  // operator[] creates the entry when the key is new. Because the null checks above run first, a
  // bad call leaves no empty entry.
  Entry& entry = map[KeyOf(node, root)];
  if (!entry.node) entry.node = node;
  entry.root = root;
  // References to the new cores are taken before the old ones go.
  std::vector<ZuvPtr<ZMatrix>> cores(path, path + count);
  entry.path.swap(cores);
  return S_OK;
}

HRESULT ZScene::Remove(Map& map, ZContainer* node, ZContainer* root) {
  // With a node, only that one key is erased, and the result is E_FAIL when it was absent. With a
  // null node, every entry of the root is erased and the result is S_OK even when none existed.
  if (node) return map.erase(KeyOf(node, root)) ? S_OK : E_FAIL;
  // Every entry of the root: their keys run from (root, 0) to (root, max).
  const uintptr_t key = reinterpret_cast<uintptr_t>(root);
  map.erase(map.lower_bound({key, 0}), map.upper_bound({key, UINTPTR_MAX}));
  return S_OK;
}

// The index follows the map's key order, not the order of adding, and advancing to it costs index
// steps. Both outputs are nulled first, so a failed call leaves them null.
HRESULT ZScene::Get(Map& map, uint32_t index, ZContainer** node, ZContainer** root) {
  if (node) *node = nullptr;
  if (root) *root = nullptr;
  if (index >= map.size()) return E_INVALIDARG;
  auto it = map.begin();
  std::advance(it, index);
  if (node) *node = it->second.node;
  if (root) *root = it->second.root;
  return S_OK;
}

HRESULT ZScene::WorldMatrix(Map& map, ZContainer* node, ZContainer* root,
                            const ZMatrix43** matrix) {
  auto it = map.find(KeyOf(node, root));
  if (it == map.end()) {
    if (matrix) *matrix = nullptr;
    return E_FAIL;
  }
  Entry& entry = it->second;
  // Transforms whose components changed rebuild their matrices first.
  if (m_pUpdateAction)
    for (const ZuvPtr<ZMatrix>& core : entry.path)
      if (core) m_pUpdateAction->Apply(core);
  // Null cores are skipped. The first non-null core starts the product and each later one is
  // combined with it through Multiply, so a path with no cores yields the identity.
  ZMatrix43 world = ZMatrix43::Identity;
  bool first = true;
  for (const ZuvPtr<ZMatrix>& core : entry.path) {
    if (!core) continue;
    if (first)
      world = core->GetMatrix();
    else
      world.Multiply(core->GetMatrix(), world);
    first = false;
  }
  // The result is cached in the entry, so the returned pointer stays valid until the entry is
  // removed or its matrix is recomputed.
  entry.world = world;
  if (matrix) *matrix = &entry.world;
  return S_OK;
}

HRESULT ZScene::AddCamera(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                          uint32_t count) {
  return Add(m_cameras, node, root, path, count);
}
HRESULT ZScene::RemoveCamera(ZContainer* node, ZContainer* root) {
  return Remove(m_cameras, node, root);
}
uint32_t ZScene::GetCameraCount() { return static_cast<uint32_t>(m_cameras.size()); }
HRESULT ZScene::GetCamera(uint32_t index, ZContainer** node, ZContainer** root) {
  return Get(m_cameras, index, node, root);
}
HRESULT ZScene::GetCameraWorldMatrix(ZContainer* node, ZContainer* root,
                                     const ZMatrix43** matrix) {
  return WorldMatrix(m_cameras, node, root, matrix);
}

HRESULT ZScene::AddLight(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                         uint32_t count) {
  return Add(m_lights, node, root, path, count);
}
HRESULT ZScene::RemoveLight(ZContainer* node, ZContainer* root) {
  return Remove(m_lights, node, root);
}
uint32_t ZScene::GetLightCount() { return static_cast<uint32_t>(m_lights.size()); }
HRESULT ZScene::GetLight(uint32_t index, ZContainer** node, ZContainer** root) {
  return Get(m_lights, index, node, root);
}
HRESULT ZScene::GetLightWorldMatrix(ZContainer* node, ZContainer* root,
                                    const ZMatrix43** matrix) {
  return WorldMatrix(m_lights, node, root, matrix);
}

HRESULT ZScene::AddProxy(ZContainer* node, ZContainer* root, ZMatrix* const* path,
                         uint32_t count) {
  return Add(m_proxies, node, root, path, count);
}
HRESULT ZScene::RemoveProxy(ZContainer* node, ZContainer* root) {
  return Remove(m_proxies, node, root);
}
uint32_t ZScene::GetProxyCount() { return static_cast<uint32_t>(m_proxies.size()); }
HRESULT ZScene::GetProxy(uint32_t index, ZContainer** node, ZContainer** root) {
  return Get(m_proxies, index, node, root);
}
HRESULT ZScene::GetProxyWorldMatrix(ZContainer* node, ZContainer* root,
                                    const ZMatrix43** matrix) {
  return WorldMatrix(m_proxies, node, root, matrix);
}
