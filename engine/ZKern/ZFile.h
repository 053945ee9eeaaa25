// ZFile: a stream object for the stack or for embedding that opens a name
// in the default storage (ZuvStorage.h) and forwards to the open stream.
//
//   ZFile file;
//   if (SUCCEEDED(file.Open("demo\\data\\x.txt", kZuvModeRead))) file.Read(...);
//
// A ZFile made with new is destroyed by the Release that takes its count to
// 0; one on the stack or inside another object never is, so handing it to
// code that takes and drops references is safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "IZStream.h"
#include "ZKernApi.h"

class ZKERN_API ZFile : public IZStream {
 public:
  ZFile();
  ZFile(const ZFile&) = delete;
  ZFile& operator=(const ZFile&) = delete;
  // Closes.
  virtual ~ZFile();

  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // Forward to the open stream; E_FAIL when nothing is open.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  HRESULT SetSize(uint32_t size) override;
  HRESULT Stat(ZStreamStats* stats) override;

  // Closes an open stream, then opens the name in the default storage. A
  // failure is returned as it is (kZuvCannotOpenFile for a missing file);
  // success is 0.
  HRESULT Open(const char* path, uint32_t mode);
  // E_FAIL when nothing is open; otherwise releases the stream, 0.
  HRESULT Close();
  // The open stream without a reference (valid while it stays open), or
  // null.
  IZStream* GetStream() const { return m_pStream; }

 private:
  int32_t m_refCount = 0;
  IZStream* m_pStream = nullptr;
  bool m_onHeap = false;
};
