/*
 * A singleton publisher that answers no request and holds the browse manager for as long as it
 * exists.
 */
#include "ZRootPublisher.h"

#include "ZBrowseManager.h"
#include "ZKernUnit.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZRootPublisher, ZRootPublisher, CLSID_ZRootPublisher, g_ZKernUnit,
                              nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZRootPublisher)
  ZUV_INTERFACE_ENTRY(IZPublisher)
ZUV_END_INTERFACE_MAP()

ZRootPublisher::ZRootPublisher() {
  // The object manager's singleton is asked for the browse manager interface; when either step
  // fails, the pointer stays null.
  IUnknown* manager = ZuvGetZuvmo()->GetSingleton(CLSID_ZBrowseManager);
  void* out = nullptr;
  // The reference returned by QueryInterface is the one the destructor releases.
  if (manager && SUCCEEDED(manager->QueryInterface(IID_IZBrowseManager, &out)))
    m_pBrowseManager = static_cast<IZBrowseManager*>(out);
}

ZRootPublisher::~ZRootPublisher() {
  if (m_pBrowseManager) m_pBrowseManager->Release();
  m_pBrowseManager = nullptr;
}

// Every request fails, whatever it asks for.
HRESULT ZRootPublisher::HandleRequest(const char*, IZStream*) { return E_FAIL; }

const ZPublisherInfo* ZRootPublisher::GetPublisherInfo() const { return nullptr; }
