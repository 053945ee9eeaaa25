// Library-internal: a sequential stream that writes into a log channel, so
// that code which formats into streams can report on the log.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZuvLog.h"

// Lives on the stack or inside its user; references are not counted.
class ZLogChannelStream final : public IZSequentialStream {
 public:
  explicit ZLogChannelStream(ZLogChannel& channel) : m_channel(channel) {}
  ZLogChannelStream(const ZLogChannelStream&) = delete;
  ZLogChannelStream& operator=(const ZLogChannelStream&) = delete;
  ~ZLogChannelStream() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IZSequentialStream) {
      *out = static_cast<IZSequentialStream*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT Read(void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override {
    if (data) m_channel.Write(static_cast<const char*>(data), n);
    if (done) *done = data ? n : 0;
    return S_OK;
  }

 private:
  ZLogChannel& m_channel;
};
