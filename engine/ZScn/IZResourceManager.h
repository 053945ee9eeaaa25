// The process-wide cache of named images and graphs through which image and
// scene files are loaded and external references resolved. It is a
// singleton of the object manager under CLSID_ZResourceManager; this header
// gives the interface as its users call it (the render-state manager offers
// every default attribute to ShareGraph).
#pragma once

#include "IZTypedObject.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZContainer;
class ZImage;
class ZuvClass;
struct IZResourceRequestHandler;

inline constexpr CLSID CLSID_ZResourceManager = ZuvGuid("077244A8-F83C-4977-89C8-6A28D6A05E4D");
inline constexpr IID IID_IZResourceManager = ZuvGuid("4DC8A0E5-12B0-4EB8-8CEF-A57DBC9CC957");

struct IZResourceManager : public IUnknown {
  // Takes a reference to the new handler (null allowed) and releases the old.
  virtual HRESULT SetRequestHandler(IZResourceRequestHandler* handler) = 0;
  // Keep the image or graph under the name (one reference taken).
  virtual HRESULT AddImage(const char* name, ZImage* image) = 0;
  virtual HRESULT AddGraph(const char* name, ZContainer* graph) = 0;
  // The cached resource of that name (compared ignoring case), else what
  // the request handler loads, which is then cached. Whatever lands in
  // *out carries one reference for the caller, cached or fresh; on a
  // failure *out is null and nothing is cached.
  virtual HRESULT LoadImage(const char* uri, ZImage** out) = 0;
  // A graph is any typed object: a text scene loads as a graph set, which
  // is not a container. A caller that needs a container checks the class.
  virtual HRESULT LoadGraph(const char* uri, IZTypedObject** out) = 0;
  // By the uri's extension: images, text scenes or object archives.
  virtual HRESULT Load(const char* uri, IZTypedObject** out) = 0;
  // A shared graph equal to the given one, else the given one, which joins
  // the shared list. No reference is added for the caller. A shared graph
  // stands for many holders: nobody may edit it in place.
  virtual ZContainer* ShareGraph(ZContainer* graph) = 0;
  // Drops every cached resource that only the manager still references.
  virtual HRESULT Collect() = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZResourceManager() = default;
};
