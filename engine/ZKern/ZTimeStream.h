// The time-stamp stream of the log's sinks: every line it passes on starts
// with the engine clock (ZuvGetSystemTime, milliseconds) formatted with its
// format, "%7d | " unless changed.
//
// Not reference counted (AddRef and Release answer 1): the owner deletes it.
// It holds one reference to its output stream.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZString.h"

class ZKERN_API ZTimeStream : public IZSequentialStream {
 public:
  explicit ZTimeStream(IZSequentialStream* out);
  ZTimeStream(const ZTimeStream&) = delete;
  ZTimeStream& operator=(const ZTimeStream&) = delete;
  virtual ~ZTimeStream();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // Passed to the output stream.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Prefixes lines like ZPrefixStream, with the formatted time (at most 127
  // characters) as the prefix.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;

  // The format receives the time as one 32-bit integer: it may hold at most
  // one integer conversion (d, i, u, o, x or X with flags, width and
  // precision) and "%%". Any other format is refused with E_INVALIDARG and
  // the old one kept, so that no format can read what was never passed.
  HRESULT SetFormat(const ZString& format);
  const ZString& GetFormat() const { return m_format; }
  IZSequentialStream* GetOutStream() const { return m_pOut; }

  // True when the format passes the rule above.
  static bool IsValidFormat(const char* format);

 private:
  IZSequentialStream* m_pOut;
  ZString m_format;
  bool m_atLineStart = true;
};
