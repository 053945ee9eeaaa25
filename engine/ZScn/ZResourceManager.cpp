/*
 * Caches images and graphs in two pairs of parallel tables, a name vector beside an object vector,
 * where entry i of one names entry i of the other. Load looks a uri up in the image table, then
 * the graph table, and only then picks a way to load it by extension: through the request handler
 * for images and text scenes, or by reading an object archive itself. Fresh loads join the tables,
 * so later calls for the same name are answered from them. ShareGraph keeps a separate list of
 * graphs merged through a compare action, and Collect drops table entries that nothing else holds.
 */
#include "ZResourceManager.h"

#include <strings.h>

#include "IZObjectStream.h"
#include "ZContainerLoops.h"
#include "ZFile.h"
#include "ZImage.h"
#include "ZNode.h"
#include "ZResourceRequestHandler.h"
#include "ZScnUnit.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZResourceManager, ZResourceManager, CLSID_ZResourceManager,
                              g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZResourceManager)
  ZUV_INTERFACE_ENTRY(IZResourceManager)
ZUV_END_INTERFACE_MAP()

namespace {

// Takes and drops one reference: true when the manager's is the only one.
bool OnlyHeldByUs(IUnknown* object) {
  // Release returns the count left, which equals the count before AddRef: 1 means the table's own
  // reference is the only one.
  object->AddRef();
  return object->Release() == 1;
}

}  // namespace

ZResourceManager::ZResourceManager() {
  LogInfoStream() << "Resource manager created\n";
  // Without the object manager no handler is made; LoadImage and LoadGraph then fail with E_FAIL
  // until SetRequestHandler supplies one.
  IZuvmo* zuvmo = ZuvGetZuvmo();
  if (zuvmo)
    zuvmo->CreateInstance(CLSID_ZResourceRequestHandler, IID_IZResourceRequestHandler,
                          reinterpret_cast<void**>(&m_handler));
}

ZResourceManager::~ZResourceManager() {
  // These vectors hold raw pointers with one reference each, so the references are dropped by hand
  // before the vectors are cleared.
  for (ZImage* image : m_images) image->Release();
  m_images.clear();
  for (ZContainer* graph : m_shared) graph->Release();
  m_shared.clear();
  LogInfoStream() << "Resource manager destroyed\n";
  m_imageNames.clear();
  m_graphNames.clear();
  m_graphs.ReleaseData();
  m_compare.Release();
  m_handler.Release();
}

HRESULT ZResourceManager::SetRequestHandler(IZResourceRequestHandler* handler) {
  m_handler = handler;
  return S_OK;
}

int32_t ZResourceManager::FindImage(const char* name) const {
  // A linear scan that returns the first match: of entries named "a.tga" and "A.TGA" only the
  // first is ever found.
  for (size_t i = 0; i < m_imageNames.size(); ++i)
    if (strcasecmp(m_imageNames[i], name) == 0) return static_cast<int32_t>(i);
  return -1;
}

int32_t ZResourceManager::FindGraph(const char* name) const {
  for (size_t i = 0; i < m_graphNames.size(); ++i)
    if (strcasecmp(m_graphNames[i], name) == 0) return static_cast<int32_t>(i);
  return -1;
}

HRESULT ZResourceManager::AddImage(const char* name, ZImage* image) {
  if (!name || !image) return E_INVALIDARG;
  image->AddRef();
  m_imageNames.emplace_back(name);
  m_images.push_back(image);
  return S_OK;
}

HRESULT ZResourceManager::AddGraph(const char* name, ZContainer* graph) {
  if (!name || !graph) return E_INVALIDARG;
  AddGraphObject(name, graph);
  return S_OK;
}

void ZResourceManager::AddGraphObject(const char* name, IZTypedObject* graph) {
  m_graphNames.emplace_back(name);
  m_graphs.Add(graph);
}

HRESULT ZResourceManager::LoadImage(const char* uri, ZImage** out) {
  // *out is cleared before the argument check, so every failure, a null uri included, leaves it
  // null.
  if (out) *out = nullptr;
  if (!uri || !out) return E_INVALIDARG;
  int32_t found = FindImage(uri);
  if (found >= 0) {
    *out = m_images[found];
    (*out)->AddRef();
    return S_OK;
  }
  if (!m_handler) return E_FAIL;
  ZImage* image = nullptr;
  HRESULT hr = m_handler->LoadImage(uri, &image);
  // A handler that reports success without an image counts as E_FAIL; an image handed back with a
  // failure is released.
  if (FAILED(hr) || !image) {
    if (image) image->Release();
    return FAILED(hr) ? hr : E_FAIL;
  }
  // The handler's reference goes to the caller; the table takes its own.
  AddImage(uri, image);
  *out = image;
  return hr;
}

HRESULT ZResourceManager::LoadGraph(const char* uri, IZTypedObject** out) {
  if (out) *out = nullptr;
  if (!uri || !out) return E_INVALIDARG;
  int32_t found = FindGraph(uri);
  if (found >= 0) {
    auto* graph = static_cast<IZTypedObject*>(m_graphs[found].Get());
    // An empty slot fails rather than handing out null with S_OK.
    if (!graph) return E_FAIL;
    graph->AddRef();
    *out = graph;
    return S_OK;
  }
  if (!m_handler) return E_FAIL;
  IZTypedObject* graph = nullptr;
  HRESULT hr = m_handler->LoadGraph(uri, &graph);
  if (FAILED(hr) || !graph) {
    if (graph) graph->Release();
    return FAILED(hr) ? hr : E_FAIL;
  }
  AddGraphObject(uri, graph);
  *out = graph;
  return hr;
}

HRESULT ZResourceManager::Load(const char* uri, IZTypedObject** out) {
  if (out) *out = nullptr;
  if (!uri || !out) return E_INVALIDARG;
  // The image table is searched first, so a name found in both tables gives the image. A graph hit
  // goes through LoadGraph, which finds it again and adds the caller's reference.
  int32_t found = FindImage(uri);
  if (found >= 0) {
    ZImage* image = m_images[found];
    image->AddRef();
    *out = image;
    return S_OK;
  }
  if (FindGraph(uri) >= 0) return LoadGraph(uri, out);
  // The extension is the text after the last dot, compared ignoring case: "Wall.TGA" goes to
  // LoadImage, "scene.rtg" to LoadGraph, and "maps.v2/wall" yields "v2/wall", which matches
  // nothing and gives E_INVALIDARG.
  const char* extension = ZuvGetUriExtension(uri);
  if (!extension) {
    LogInfoStream() << "Unknown URI extension: URI = " << uri << "\n";
    return E_FAIL;
  }
  if (strcasecmp(extension, "TGA") == 0 || strcasecmp(extension, "TIF") == 0 ||
      strcasecmp(extension, "TIFF") == 0) {
    ZImage* image = nullptr;
    HRESULT hr = LoadImage(uri, &image);
    *out = image;
    return hr;
  }
  if (strcasecmp(extension, "RTG") == 0) return LoadGraph(uri, out);
  if (strcasecmp(extension, "ZUV") != 0) return E_INVALIDARG;
  return LoadArchive(uri, out);
}

HRESULT ZResourceManager::LoadArchive(const char* uri, IZTypedObject** out) {
  // Archives are read here from the file itself, not through the request handler, and only their
  // first object is read, as the root.
  ZFile file;
  HRESULT hr = file.Open(uri, kZuvModeRead);
  if (FAILED(hr)) {
    LogErrorStream() << "Failed to open input file! =>" << uri << "\n";
    return hr;
  }
  ZuvPtr<IZObjectInputStream> reader = ZuvCreateBinaryObjectInputStream();
  if (!reader) return E_OUTOFMEMORY;
  reader->SetStream(file.GetStream());
  ZuvPtr<IZTypedObject> root;
  hr = reader->ReadObject(&root);
  if (FAILED(hr)) return hr;
  if (!root) return E_FAIL;
  ZuvClass* record = root->GetClass();
  ZContainer* container = ZuvContainerOf(root);
  // An image root joins the image table and a node root the graph table before it is handed out;
  // any other root fails and leaves both tables unchanged.
  if (record && record->IsKindOf(&ZImage::c_class)) {
    AddImage(uri, static_cast<ZImage*>(container));
  } else if (record && record->IsKindOf(&ZNode::c_class)) {
    AddGraph(uri, container);
  } else {
    LogInfoStream() << "ZResourceManagerImpl(335): Unknown resource type ("
                    << (record ? record->GetClassName() : "") << ")=>" << uri << "\n";
    return E_FAIL;
  }
  // The reader's reference goes to the caller; the table took its own.
  *out = root.Detach();
  return S_OK;
}

ZContainer* ZResourceManager::ShareGraph(ZContainer* graph) {
  if (!graph) return nullptr;
  // Offered again: it is the shared instance already.
  for (ZContainer* shared : m_shared)
    if (shared == graph) return graph;
  if (!m_compare) {
    // The compare action lives in this library: while its class is not
    // registered there is nothing to ask the class database for.
    IZuvmo* zuvmo = ZuvPeekZuvmo();
    if (zuvmo && zuvmo->FindClass(CLSID_ZCompareGraphsAction))
      zuvmo->CreateInstance(CLSID_ZCompareGraphsAction, IID_IZCompareGraphsAction,
                            reinterpret_cast<void**>(&m_compare));
  }
  ZContainer* result = nullptr;
  // Without a compare action no graph is ever found equal, and every new graph joins the list.
  if (m_compare) {
    m_compare->SetReference(graph);
    for (ZContainer* shared : m_shared) {
      // Only S_OK counts as equal; S_FALSE or a failure moves on to the next shared graph. The
      // first equal graph wins.
      if (m_compare->Apply(shared) == S_OK) {
        result = shared;
        break;
      }
    }
    // Cleared once the search ends, so the action keeps no pointer to the offered graph after the
    // call.
    m_compare->SetReference(nullptr);
  }
  if (!result) {
    // The list's reference; the caller gets none and must take its own to keep the graph past a
    // Collect.
    graph->AddRef();
    m_shared.push_back(graph);
    result = graph;
  }
  return result;
}

HRESULT ZResourceManager::Collect() {
  bool removed;
  do {
    removed = false;
    for (size_t i = 0; i < m_images.size();) {
      if (!OnlyHeldByUs(m_images[i])) {
        ++i;
        continue;
      }
      ZImage* image = m_images[i];
      // The entry leaves both parallel vectors before its reference goes, so the tables never
      // point at a freed image.
      m_images.erase(m_images.begin() + static_cast<ptrdiff_t>(i));
      m_imageNames.erase(m_imageNames.begin() + static_cast<ptrdiff_t>(i));
      image->Release();
      removed = true;
      i = 0;
    }
    for (size_t i = 0; i < m_shared.size();) {
      if (!OnlyHeldByUs(m_shared[i])) {
        ++i;
        continue;
      }
      ZContainer* graph = m_shared[i];
      m_shared.erase(m_shared.begin() + static_cast<ptrdiff_t>(i));
      graph->Release();
      removed = true;
      i = 0;
    }
    for (int32_t i = 0; i < m_graphs.GetCount();) {
      IUnknown* graph = m_graphs[i].Get();
      // An empty slot is erased as well.
      if (graph && !OnlyHeldByUs(graph)) {
        ++i;
        continue;
      }
      m_graphNames.erase(m_graphNames.begin() + i);
      m_graphs.Erase(m_graphs.begin() + i, m_graphs.begin() + i + 1);
      removed = true;
      i = 0;
    }
  } while (removed);
  // What was let go of may have left loops through skin shapes' bones that
  // nothing holds (a section's models): they go now, not at some later
  // collection.
  ZContainerLoops::Collect();
  return S_OK;
}
