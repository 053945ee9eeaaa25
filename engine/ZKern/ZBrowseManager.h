// The browse manager of the debug object browser: where pages, objects and
// interface pages would be registered for browsing. The browser is not
// served in this system: the manager keeps empty lists and its operations
// have no effect. Reached by class id (a singleton), never created by the
// engine itself.
#pragma once

#include <cstdint>
#include <vector>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZString.h"
#include "ZuvObject.h"
#include "ZuvRefArray.h"

inline constexpr CLSID CLSID_ZBrowseManager = ZuvGuid("16A6BC96-1E3A-4673-94C0-A42D89B36AC3");
inline constexpr IID IID_IZBrowseManager = ZuvGuid("DECC1F33-114E-4F28-B3C4-99ACCBED7CDF");

struct IZBrowseManager : public IUnknown {
  // A name listed on the root page.
  virtual HRESULT RegisterRoot(const char* name) = 0;
  virtual HRESULT UnregisterRoot(const char* name) = 0;
  // An object listed on the root page.
  virtual HRESULT RegisterObject(IUnknown* object) = 0;
  virtual HRESULT UnregisterObject(IUnknown* object) = 0;
  // A page for the objects of a class that answer an interface.
  virtual HRESULT RegisterInterfacePage(const char* className, const char* pageName,
                                        REFIID iid) = 0;
  virtual HRESULT UnregisterInterfacePage(const char* className, const char* pageName) = 0;
  // Serving pages: start, answer one request, poll, stop, forget everything.
  virtual HRESULT Start(uint32_t port) = 0;
  virtual HRESULT HandleRequest(const char* request, IZStream* out) = 0;
  virtual HRESULT Poll() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IZBrowseManager() = default;
};

class ZKERN_API ZBrowseManager final : public ZuvObjectRootBase, public IZBrowseManager {
  ZUV_DECLARE_SINGLETON_CLASS(ZBrowseManager)

  // All answer 0 and change nothing, except HandleRequest: E_FAIL, since
  // there are no pages to serve.
  HRESULT RegisterRoot(const char* name) override;
  HRESULT UnregisterRoot(const char* name) override;
  HRESULT RegisterObject(IUnknown* object) override;
  HRESULT UnregisterObject(IUnknown* object) override;
  HRESULT RegisterInterfacePage(const char* className, const char* pageName,
                                REFIID iid) override;
  HRESULT UnregisterInterfacePage(const char* className, const char* pageName) override;
  HRESULT Start(uint32_t port) override;
  HRESULT HandleRequest(const char* request, IZStream* out) override;
  HRESULT Poll() override;
  HRESULT Stop() override;
  HRESULT Reset() override;
  virtual ZuvClass* GetClass() const { return &c_class; }

  // What the lists hold (always empty here).
  size_t GetRootCount() const { return m_roots.size(); }
  int32_t GetObjectCount() const { return m_objects.GetCount(); }
  size_t GetInterfacePageCount() const { return m_interfacePages.size(); }

 private:
  ZBrowseManager() = default;
  ~ZBrowseManager() = default;

  struct InterfacePage {
    ZString className;
    ZString pageName;
    IID iid;
  };
  std::vector<ZString> m_roots;
  ZuvRefArrayBase m_objects;
  std::vector<InterfacePage> m_interfacePages;
};
