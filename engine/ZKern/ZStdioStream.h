// A file stream over the C runtime's stdio: what a directory storage opens.
//
// Changes from the plain design:
// - Write-through (SetWriteThrough): each write is handed to the system at
//   once instead of waiting in stdio's buffer; the log file uses it, so that
//   its lines survive a process that is killed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvClass.h"

class ZKERN_API ZStdioStream final : public ZuvObjectRootBase, public IZStream {
 public:
  // A new closed stream (reference count 0), kept alive by `owner` for
  // its lifetime (one reference; may be null).
  static ZStdioStream* Create(IUnknown* owner);
  // A stream over an already open file (standard output, say), not closed
  // by the stream; no owner. Count 0.
  static ZStdioStream* FromHandle(std::FILE* file);

  // Opens the platform path for the mode flags (read 1, write 2, append 8):
  // "rb", "wb", "ab", read and write "r+b", read and append "a+b"; append
  // starts at the end. `displayName` is the name the caller asked for, for
  // the error line. kZuvCannotOpenFile when the file cannot be opened or
  // is a directory (as under the Windows file functions; stdio would open
  // it and report a size it cannot deliver).
  HRESULT Open(const char* hostPath, const char* displayName, uint32_t mode);
  void Close();
  bool IsOpen() const { return m_pFile != nullptr; }
  // On: every write is flushed to the system before it returns.
  void SetWriteThrough(bool on) { m_writeThrough = on; }
  // The fopen mode for the open-mode flags (null for none that opens).
  static const char* ModeString(uint32_t mode);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override;

  // 0 when at least one byte was read; kZuvEndOfData at the end of the file
  // (or with no file). A read of 0 bytes is 0.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // done = the bytes written; a short write is E_FAIL.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // kZuvBadSeekOrigin for an unknown origin, kZuvSeekOutOfRange when the
  // seek fails (before the start) or the position does not fit 32 bits.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  // Does nothing.
  HRESULT SetSize(uint32_t size) override;
  // The size (by seeking to the end and back), no name, kind 2.
  HRESULT Stat(ZStreamStats* stats) override;

  static const _ZUV_INTMAP_ENTRY* _GetEntries();

 private:
  ZStdioStream() = default;
  ~ZStdioStream();

  std::FILE* m_pFile = nullptr;
  bool m_borrowed = false;
  bool m_writeThrough = false;
  IUnknown* m_pOwner = nullptr;
};
