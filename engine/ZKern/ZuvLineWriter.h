// Library-internal: the line splitting that every prefixing stream of the
// log shares.
#pragma once

#include <cstdint>
#include <cstring>

#include "IZStream.h"

// Writes the data to `out`, split after every line feed; in front of each
// piece that starts a line, writePrefix() writes the stream's prefix. An
// error of either is returned at once. done = n on success.
template <class PrefixWriter>
HRESULT ZuvWritePrefixedLines(IZSequentialStream* out, const void* data, uint32_t n,
                              uint32_t* done, bool& atLineStart, PrefixWriter writePrefix) {
  if (done) *done = 0;
  if (n == 0) return S_OK;
  if (!data) return E_POINTER;
  if (!out) return E_FAIL;
  const char* text = static_cast<const char*>(data);
  uint32_t left = n;
  while (left > 0) {
    const void* newline = std::memchr(text, '\n', left);
    uint32_t piece = newline ? static_cast<uint32_t>(static_cast<const char*>(newline) - text) + 1
                             : left;
    if (atLineStart) {
      atLineStart = false;
      HRESULT hr = writePrefix();
      if (FAILED(hr)) return hr;
    }
    HRESULT hr = out->Write(text, piece, nullptr);
    if (FAILED(hr)) return hr;
    if (text[piece - 1] == '\n') atLineStart = true;
    text += piece;
    left -= piece;
  }
  if (done) *done = n;
  return S_OK;
}

// QueryInterface of a stream that answers only IUnknown and
// IZSequentialStream.
inline HRESULT ZuvSequentialQueryInterface(IZSequentialStream* stream, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZSequentialStream) {
    *out = stream;
    stream->AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Read of a stream that passes reads to its output.
inline HRESULT ZuvForwardRead(IZSequentialStream* out, void* buffer, uint32_t n, uint32_t* done) {
  if (!out) {
    if (done) *done = 0;
    return E_FAIL;
  }
  return out->Read(buffer, n, done);
}
