// The stream and storage interfaces through which the engine reads and
// writes every file: a sequential stream (read, write), a stream (adds seek,
// size and status), a memory-mapped stream (adds access to its buffer) and a
// storage (a named container of streams and sub-storages). Files on disk,
// memory buffers, zip entries and fan-out writers all appear through them.
//
// Counts and sizes are 32-bit: files over 4 GiB are not supported. `done`
// and `previous` arguments may be null. Seek reports in `previous` the
// position BEFORE the seek, so Seek(0, kZuvSeekCurrent, &p) asks a stream
// for its position.
#pragma once

#include <cstdint>

#include "ZuvGuid.h"
#include "win/types.h"

// Status codes of the streams.
inline constexpr HRESULT kZuvEndOfData = static_cast<HRESULT>(0x90000001u);
inline constexpr HRESULT kZuvBadSeekOrigin = static_cast<HRESULT>(0x90000002u);
inline constexpr HRESULT kZuvSeekOutOfRange = static_cast<HRESULT>(0x90000003u);
inline constexpr HRESULT kZuvCannotOpenFile = static_cast<HRESULT>(0x90000004u);

// Seek origins.
inline constexpr int32_t kZuvSeekSet = 0;
inline constexpr int32_t kZuvSeekCurrent = 1;
inline constexpr int32_t kZuvSeekEnd = 2;

// Open-mode flags. Flag 4 is cleared by OpenStream and read by no storage.
inline constexpr uint32_t kZuvModeRead = 1;
inline constexpr uint32_t kZuvModeWrite = 2;
inline constexpr uint32_t kZuvModeFlag4 = 4;
inline constexpr uint32_t kZuvModeAppend = 8;

// The kind of a stream in its statistics.
inline constexpr uint32_t kZuvStatStream = 2;

struct ZStreamStats {
  uint32_t size;
  const char* name;  // or null
  uint32_t kind;
};

inline constexpr IID IID_IZSequentialStream = ZuvGuid("6BCBAC72-2166-4D46-8EF2-B0300ABDB296");
inline constexpr IID IID_IZStream = ZuvGuid("6D19D7F3-3710-43B3-B370-0560581F36D0");
inline constexpr IID IID_IZMemoryMappedStream = ZuvGuid("12F9A66D-6AEF-4826-BE00-723939446718");
inline constexpr IID IID_IZStorage = ZuvGuid("607E2901-5924-42FA-8B93-511940032BE2");
inline constexpr IID IID_IZEnumElements = ZuvGuid("86DA6DFF-7F2E-4885-B2C5-9F880657B93D");

struct IZSequentialStream : public IUnknown {
  virtual HRESULT Read(void* buffer, uint32_t n, uint32_t* done) = 0;
  virtual HRESULT Write(const void* data, uint32_t n, uint32_t* done) = 0;

 protected:
  ~IZSequentialStream() = default;
};

struct IZStream : public IZSequentialStream {
  virtual HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) = 0;
  virtual HRESULT SetSize(uint32_t size) = 0;
  virtual HRESULT Stat(ZStreamStats* stats) = 0;

 protected:
  ~IZStream() = default;
};

// The buffer of a memory-mapped stream: its bytes and the bytes allocated.
struct ZStreamBuffer {
  uint8_t* data;
  uint32_t capacity;
};

struct IZMemoryMappedStream : public IZStream {
  // The buffer as it is now; any write may move it.
  virtual HRESULT GetBuffer(ZStreamBuffer* out) = 0;

 protected:
  ~IZMemoryMappedStream() = default;
};

// Walks the elements of a storage, filling one statistics record each.
struct IZEnumElements : public IUnknown {
  virtual HRESULT Next(ZStreamStats* records, uint32_t count, uint32_t* fetched) = 0;
  virtual HRESULT Skip(uint32_t count) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IZEnumElements() = default;
};

struct IZStorage : public IUnknown {
  // The out pointer is set: to the new object with one reference for the
  // caller, or to null on failure.
  virtual HRESULT CreateStream(const char* name, uint32_t mode, IZStream** out) = 0;
  virtual HRESULT OpenStream(const char* name, uint32_t mode, IZStream** out) = 0;
  virtual HRESULT CreateStorage(const char* name, uint32_t mode, IZStorage** out) = 0;
  virtual HRESULT OpenStorage(const char* name, uint32_t mode, IZStorage** out) = 0;
  virtual HRESULT EnumElements(IZEnumElements** out) = 0;
  virtual HRESULT Stat(ZStreamStats* stats) = 0;

 protected:
  ~IZStorage() = default;
};

// QueryInterface of a stream object that answers IUnknown, IZSequentialStream
// and IZStream through its one IZStream base.
inline HRESULT ZuvStreamQueryInterface(IZStream* stream, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZSequentialStream || iid == IID_IZStream) {
    *out = stream;
    stream->AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
