// The publisher interfaces of the debug browser: objects and class records
// that can publish themselves as pages. Class records implement both.
#pragma once

#include <cstdint>

#include "ZuvGuid.h"
#include "win/types.h"

struct IZStream;

struct ZPublisherInfo {
  uint32_t value;
};

using ZuvPublisherCallback = HRESULT (*)(const char* request, IZStream* out);

inline constexpr IID IID_IZPublisher = ZuvGuid("5BA15352-ABAB-43A9-A932-61678E2CA4A9");
inline constexpr IID IID_IZCallbackPublisher = ZuvGuid("C34E28AD-25A0-40BB-839C-C05D5F1074DE");

struct IZPublisher : public IUnknown {
  virtual HRESULT HandleRequest(const char* request, IZStream* out) = 0;
  virtual const ZPublisherInfo* GetPublisherInfo() const = 0;

 protected:
  ~IZPublisher() = default;
};

struct IZCallbackPublisher : public IZPublisher {
  virtual HRESULT SetCallback(ZuvPublisherCallback callback) = 0;

 protected:
  ~IZCallbackPublisher() = default;
};
