// A stream that swallows everything written to it. Created by class id
// (CLSID_ZNullStream).
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZNullStream = ZuvGuid("BEF7CE06-0A5A-4D76-9434-A89DF5E972FE");

class ZKERN_API ZNullStream final : public ZuvObjectRootBase, public IZStream {
  ZUV_DECLARE_CLASS(ZNullStream)

  // E_NOTIMPL.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Reports all n bytes written.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // Reports the previous position 0.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  HRESULT SetSize(uint32_t size) override;
  // Size 0, name "null", kind 2.
  HRESULT Stat(ZStreamStats* stats) override;
  ZuvClass* GetClass() const { return &c_class; }

 private:
  ZNullStream() = default;
  ~ZNullStream() = default;
};
