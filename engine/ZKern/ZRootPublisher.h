// The publisher of the debug browser's root page. It holds the browse
// manager while it lives; it publishes nothing in this system.
#pragma once

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZPublisher.h"
#include "ZuvObject.h"

struct IZBrowseManager;

inline constexpr CLSID CLSID_ZRootPublisher = ZuvGuid("E37D96DE-04B5-434E-852C-B0FE65295AD9");

class ZKERN_API ZRootPublisher final : public ZuvObjectRootBase, public IZPublisher {
  ZUV_DECLARE_SINGLETON_CLASS(ZRootPublisher)

  // E_FAIL: there is no root page.
  HRESULT HandleRequest(const char* request, IZStream* out) override;
  // Null.
  const ZPublisherInfo* GetPublisherInfo() const override;
  virtual ZuvClass* GetClass() const { return &c_class; }

  // The browse manager it holds a reference to (null when the object
  // manager had none to give).
  IZBrowseManager* GetBrowseManager() const { return m_pBrowseManager; }

 private:
  // Takes a reference to the browse manager singleton.
  ZRootPublisher();
  ~ZRootPublisher();

  IZBrowseManager* m_pBrowseManager = nullptr;
};
