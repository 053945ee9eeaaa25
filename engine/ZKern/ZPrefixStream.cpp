/*
 * Puts a prefix at the start of every line written to a stream before passing the bytes on; reads
 * go straight through to the output.
 */
#include "ZPrefixStream.h"

#include "ZuvLineWriter.h"

// The text stream writes into this object, so formatted output is prefixed too.
ZPrefixStream::ZPrefixStream(IZSequentialStream* out) : m_text(this), m_pOut(out) {
  if (m_pOut) m_pOut->AddRef();
}

ZPrefixStream::~ZPrefixStream() {
  if (m_pOut) m_pOut->Release();
}

ZLogStream::~ZLogStream() = default;

HRESULT ZPrefixStream::QueryInterface(REFIID iid, void** out) {
  return ZuvSequentialQueryInterface(this, iid, out);
}

HRESULT ZPrefixStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  return ZuvForwardRead(m_pOut, buffer, n, done);
}

HRESULT ZPrefixStream::Write(const void* data, uint32_t n, uint32_t* done) {
  // m_atLineStart carries across calls whether the next byte starts a line, so a line written in
  // two pieces gets one prefix.
  return ZuvWritePrefixedLines(m_pOut, data, n, done, m_atLineStart, [this]() -> HRESULT {
    // An empty prefix writes nothing extra, and the data passes through unchanged.
    if (m_prefix.IsEmpty()) return S_OK;
    return m_pOut->Write(m_prefix.GetText(), m_prefix.GetLength(), nullptr);
  });
}
