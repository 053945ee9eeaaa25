// ZResourceManager: the process-wide cache of loaded images and graphs,
// keyed by the uri (a path in the default storage) each was loaded from.
// What it does not hold yet it loads through its request handler, which
// picks a loader by the file's extension; it also reads object archives
// (".zuv") whose root is an image or a node. It keeps one list of shared
// graphs, so that equal attribute or geometry graphs built in different
// places can be replaced by one instance, and Collect drops every cached
// resource that nobody else references (and has ZContainerLoops collect the
// loops of containers that nothing holds any more).
//
// Names are kept as given and compared ignoring case; the first entry of a
// name wins, and nothing checks for duplicates.
//
// References: whatever LoadImage, LoadGraph and Load put in *out carries
// one reference for the caller, whether it comes from the table or from a
// fresh load, and the caller releases it; the table keeps its own. On a
// failure *out is null and the tables are unchanged. ShareGraph hands out
// its result without a reference: the shared list holds it.
//
// Faults this class mends:
//  - LoadGraph and Load give the caller a reference for cached results
//    too: a reference for fresh results only left no caller knowing what
//    to release (and a caller that released stole the table's).
//  - LoadGraph and Load hand out typed objects, so that a text scene's
//    graph set (not a container) reaches its caller.
//  - ShareGraph hands a graph already in the shared list back unchanged
//    rather than appending it a second time with a second reference.
//
// A singleton of the object manager: the first request for its class id
// makes it. One thread uses it.
#pragma once

#include <vector>

#include "IZCompareGraphsAction.h"
#include "IZResourceManager.h"
#include "IZResourceRequestHandler.h"
#include "ZScnApi.h"
#include "ZString.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "ZuvRefArray.h"

class ZSCN_API ZResourceManager final : public ZuvObjectRootBase, public IZResourceManager {
  ZUV_DECLARE_SINGLETON_CLASS(ZResourceManager)

  // Takes a reference to the new handler (null allowed), releases the old.
  HRESULT SetRequestHandler(IZResourceRequestHandler* handler) override;
  // E_INVALIDARG for a null name or object; else the name and the object
  // (one reference taken) join the table. 0.
  HRESULT AddImage(const char* name, ZImage* image) override;
  HRESULT AddGraph(const char* name, ZContainer* graph) override;
  // The cached image of that name, else the handler's image, which joins
  // the table; with a reference for the caller either way. E_INVALIDARG
  // for a null argument, E_FAIL without a handler, else the handler's
  // result.
  HRESULT LoadImage(const char* uri, ZImage** out) override;
  // The cached graph, else the handler's (kept as it is, a container or a
  // graph set), which joins the table; with a reference for the caller.
  // Failures as LoadImage.
  HRESULT LoadGraph(const char* uri, IZTypedObject** out) override;
  // A cached image or graph of that name; else by the extension (any
  // case): "tga", "tif" and "tiff" through LoadImage, "rtg" through
  // LoadGraph, "zuv" read as an object archive whose root must be an image
  // or a node. With a reference for the caller. E_FAIL (logged) for a uri
  // without an extension or an archive of another root, E_INVALIDARG for
  // any other extension; archive and file failures are passed on.
  HRESULT Load(const char* uri, IZTypedObject** out) override;
  // null for null; the graph itself when it is in the shared list already
  // (nothing changes); else a shared graph that the compare action finds
  // equal to it, or, when there is none, the graph, which joins the shared
  // list (one reference). No reference for the caller. Shared graphs stand
  // for many holders: nobody may edit one in place.
  ZContainer* ShareGraph(ZContainer* graph) override;
  // Drops every cached image, shared graph and graph that only the manager
  // holds, again and again until nothing more goes. 0.
  HRESULT Collect() override;
  ZuvClass* GetClass() override { return &c_class; }

  // The tables, for inspection.
  uint32_t GetImageCount() const { return static_cast<uint32_t>(m_images.size()); }
  uint32_t GetGraphCount() const { return static_cast<uint32_t>(m_graphs.GetCount()); }
  uint32_t GetSharedGraphCount() const { return static_cast<uint32_t>(m_shared.size()); }
  IZResourceRequestHandler* GetRequestHandler() const { return m_handler.Get(); }

 private:
  ZResourceManager();
  ~ZResourceManager();

  // The positions of a name in the tables (compared ignoring case), or -1.
  int32_t FindImage(const char* name) const;
  int32_t FindGraph(const char* name) const;
  void AddGraphObject(const char* name, IZTypedObject* graph);
  HRESULT LoadArchive(const char* uri, IZTypedObject** out);

  ZuvPtr<IZResourceRequestHandler> m_handler;
  ZuvPtr<IZCompareGraphsAction> m_compare;
  std::vector<ZString> m_imageNames;
  std::vector<ZImage*> m_images;  // one reference each
  ZuvRefArrayBase m_graphs;
  std::vector<ZString> m_graphNames;
  std::vector<ZContainer*> m_shared;  // one reference each
};
