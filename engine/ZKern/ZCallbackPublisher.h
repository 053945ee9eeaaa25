// A publisher whose pages come from a function: a request is handed to the
// callback with the stream the page goes to.
//
//   IZCallbackPublisher* publisher = ...;  // CLSID_ZCallbackPublisher
//   publisher->SetCallback(&WriteStatusPage);
//   publisher->HandleRequest("/status", out);   // what WriteStatusPage returns
#pragma once

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZPublisher.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZCallbackPublisher =
    ZuvGuid("557ABA73-27A7-44A3-9EC5-83AF890755EA");

class ZKERN_API ZCallbackPublisher final : public ZuvObjectRootBase, public IZCallbackPublisher {
  ZUV_DECLARE_CLASS(ZCallbackPublisher)

  // The callback's result, or E_FAIL while no callback is set.
  HRESULT HandleRequest(const char* request, IZStream* out) override;
  // A static record holding 1.
  const ZPublisherInfo* GetPublisherInfo() const override;
  // Stores the callback (null clears it); answers 0.
  HRESULT SetCallback(ZuvPublisherCallback callback) override;
  virtual ZuvClass* GetClass() const { return &c_class; }

 private:
  ZCallbackPublisher() = default;
  ~ZCallbackPublisher() = default;

  ZuvPublisherCallback m_callback = nullptr;
};
