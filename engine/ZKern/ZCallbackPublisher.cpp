/*
 * Implements a publisher that passes every request to one function pointer set with SetCallback;
 * it answers both IZCallbackPublisher and IZPublisher.
 */
#include "ZCallbackPublisher.h"

#include "ZKernUnit.h"

ZUV_IMPLEMENT_CLASS(ZCallbackPublisher, ZCallbackPublisher, CLSID_ZCallbackPublisher, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCallbackPublisher)
  ZUV_INTERFACE_ENTRY(IZCallbackPublisher)
  ZUV_INTERFACE_ENTRY(IZPublisher)
ZUV_END_INTERFACE_MAP()

HRESULT ZCallbackPublisher::HandleRequest(const char* request, IZStream* out) {
  // Without a callback, every request fails with E_FAIL.
  return m_callback ? m_callback(request, out) : E_FAIL;
}

const ZPublisherInfo* ZCallbackPublisher::GetPublisherInfo() const {
  static const ZPublisherInfo c_info = {1};
  return &c_info;
}

HRESULT ZCallbackPublisher::SetCallback(ZuvPublisherCallback callback) {
  m_callback = callback;
  return S_OK;
}
