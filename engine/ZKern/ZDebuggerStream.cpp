/*
 * Sends written bytes to the debugger output through OutputDebugString. Only Write does work; the
 * other stream methods clear their out-parameters and return E_NOTIMPL. Objects exist only on the
 * heap and are deleted by the Release that takes the count to 0.
 */
#include "ZDebuggerStream.h"

#include <cstring>
#include <new>

#include "win/kernel.h"

ZDebuggerStream* ZDebuggerStream::Create() { return new (std::nothrow) ZDebuggerStream(); }

HRESULT ZDebuggerStream::QueryInterface(REFIID iid, void** out) {
  return ZuvStreamQueryInterface(this, iid, out);
}

ULONG ZDebuggerStream::Release() {
  ULONG count = InternalRelease();
  if (count == 0) delete this;
  return count;
}

HRESULT ZDebuggerStream::Write(const void* data, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (n == 0) return S_OK;
  if (!data) return E_POINTER;
  const char* text = static_cast<const char*>(data);
  // OutputDebugString takes a zero-terminated string, so data whose last byte is already zero is
  // passed without copying.
  if (text[n - 1] == '\0') {
    OutputDebugString(text);
  } else {
    char piece[kPieceSize + 1];
    // Example: n = 600 goes out as pieces of 255, 255 and 90 bytes; `piece` has one extra byte for
    // the terminator.
    for (uint32_t at = 0; at < n; at += kPieceSize) {
      uint32_t length = n - at < kPieceSize ? n - at : kPieceSize;
      std::memcpy(piece, text + at, length);
      piece[length] = '\0';
      OutputDebugString(piece);
    }
  }
  // A zero-length write reports 0 and stops above, before the null check.
  if (done) *done = n;
  return S_OK;
}

HRESULT ZDebuggerStream::Read(void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

HRESULT ZDebuggerStream::Seek(int32_t, int32_t, uint32_t* previous) {
  if (previous) *previous = 0;
  return E_NOTIMPL;
}

HRESULT ZDebuggerStream::SetSize(uint32_t) { return E_NOTIMPL; }

HRESULT ZDebuggerStream::Stat(ZStreamStats*) { return E_NOTIMPL; }
