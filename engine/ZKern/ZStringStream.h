// A stream whose storage is a ZString, so that text can be formatted into a
// string through a ZTextStream:
//
//   ZString text;
//   ZStringStream stream(&text);
//   ZTextStream(&stream) << "n = " << 42;     // text is "n = 42"
//
// Built on the stack or inside another object: references are counted but
// never delete it. The string is not owned.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"

class ZString;

class ZKERN_API ZStringStream : public IZStream {
 public:
  ZStringStream() = default;
  explicit ZStringStream(ZString* target) : m_pString(target) {}
  ZStringStream(const ZStringStream&) = delete;
  ZStringStream& operator=(const ZStringStream&) = delete;
  virtual ~ZStringStream() = default;

  void SetString(ZString* target) {
    m_pString = target;
    m_position = 0;
  }
  ZString* GetString() const { return m_pString; }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // Copies the characters from the position on; 0 (E_FAIL with no string).
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Cuts the string at the position and appends the bytes: writing in the
  // middle discards everything after the position. E_FAIL, nothing
  // changed, when the text would pass the longest string.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // Targets above the length are kZuvSeekOutOfRange; an unknown origin
  // keeps the position.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  // Cuts the string to n characters; growing it is E_NOTIMPL.
  HRESULT SetSize(uint32_t size) override;
  // Size = the length, name "ZStringStream", kind 2.
  HRESULT Stat(ZStreamStats* stats) override;

 private:
  int32_t m_refCount = 0;
  ZString* m_pString = nullptr;
  uint32_t m_position = 0;
};
