// The line-prefixing streams of the log: every line written through one
// starts with its prefix. A unit's info line passes two of them on its way
// to the log file: "+ " for the engine's info channel and "ZKern      | "
// for the unit.
//
// Not reference counted (AddRef and Release answer 1): the owner deletes
// them. Each holds one reference to its output stream, taken at
// construction and given back by the destructor.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZString.h"
#include "ZTextStream.h"

class ZKERN_API ZPrefixStream : public IZSequentialStream {
 public:
  explicit ZPrefixStream(IZSequentialStream* out);
  ZPrefixStream(const ZPrefixStream&) = delete;
  ZPrefixStream& operator=(const ZPrefixStream&) = delete;
  virtual ~ZPrefixStream();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // Passed to the output stream.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Splits the data after every line feed and writes the prefix in front of
  // each piece that starts a line. An error of the output is returned at
  // once; done = n on success.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;

  void SetLinePrefix(const ZString& prefix) { m_prefix = prefix; }
  const ZString& GetLinePrefix() const { return m_prefix; }
  IZSequentialStream* GetOutStream() const { return m_pOut; }
  // Formatted text written here passes the prefixing.
  ZTextStream& Text() { return m_text; }

 private:
  ZTextStream m_text;
  IZSequentialStream* m_pOut;
  ZString m_prefix;
  bool m_atLineStart = true;
};

// The prefix stream of the warning and error channels: the same behaviour
// under a class of its own.
class ZKERN_API ZLogStream : public ZPrefixStream {
 public:
  using ZPrefixStream::ZPrefixStream;
  ~ZLogStream() override;
};
