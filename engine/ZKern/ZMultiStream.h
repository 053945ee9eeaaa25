// A stream that writes everything to each stream of its list, in order: the
// log's channels write every line to the log file and the debugger output
// through one. Created by class id (CLSID_ZMultiStream) or, inside ZKernDLL,
// with ZuvClassAccess::New<ZMultiStream>().
#pragma once

#include <cstdint>
#include <vector>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZMultiStream = ZuvGuid("2109D20E-991B-435E-9DC4-115EAACE5290");

class ZKERN_API ZMultiStream final : public ZuvObjectRootBase, public IZStream {
  ZUV_DECLARE_CLASS(ZMultiStream)

  // E_NOTIMPL.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Writes to every stream in list order; the first failure is returned and
  // the remaining streams are skipped. done = n on success.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // E_NOTIMPL.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  HRESULT SetSize(uint32_t size) override;
  HRESULT Stat(ZStreamStats* stats) override;
  ZuvClass* GetClass() const { return &c_class; }

  // E_FAIL for null or for this stream itself; else appends (one
  // reference; a stream may be listed twice), 0.
  HRESULT AddStream(IZSequentialStream* stream);
  // E_FAIL for null, this stream or a stream not listed; else removes its
  // first occurrence and releases it, 0.
  HRESULT RemoveStream(IZSequentialStream* stream);
  void RemoveAllStreams();
  uint32_t GetStreamCount() const { return static_cast<uint32_t>(m_streams.size()); }

 private:
  ZMultiStream() = default;
  ~ZMultiStream();
  bool IsSelf(IZSequentialStream* stream) const;

  std::vector<IZSequentialStream*> m_streams;
};
