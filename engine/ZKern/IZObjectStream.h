// The object archive streams: typed writing and reading of object graphs.
//
// An object archive (".zuv", first four bytes "MOIK") holds a graph of
// typed objects: a 64-byte header, a type table, a schema block, a string
// table and then every object's own payload. Each persistent object
// implements IZTypedObject and writes (reads) its own fields with the typed
// operations below, and the objects it refers to with WriteObject
// (ReadObject). Multi-byte values are little-endian; counts, string indices
// and object indices are variable-length unsigned integers of at most five
// bytes (7 bits a byte, low group first, bit 7 set when another follows).
//
// Saving:   out->SetStream(stream); out->WriteObject(root, 0);
// Loading:  in->SetStream(stream); in->ReadObject(&root, 0);  or ZuvLoadObject.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "IZTypedObject.h"
#include "ZKernApi.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZAtomString;
class ZString;

inline constexpr IID IID_IZObjectOutputStream = ZuvGuid("E7E585FF-8EA3-4F44-B502-FE65CE8A370B");
inline constexpr IID IID_IZObjectInputStream = ZuvGuid("20359098-FC0E-444C-8387-803EBDA20E37");

struct IZObjectOutputStream : public IUnknown {
  // E_FAIL while a save runs; otherwise holds the stream (one reference).
  virtual HRESULT SetStream(IZStream* stream) = 0;
  // Outside a save: saves the graph with this object as its root and returns
  // the first failure of the stream or of an object's Write (0 when all
  // went well). Inside a save: writes the object's index (0 for null).
  virtual HRESULT WriteObject(IZTypedObject* object, uint32_t reserved = 0) = 0;
  virtual HRESULT WriteBlock16(const void* block) = 0;
  // Written as its text, like WriteString.
  virtual HRESULT WriteAtomString(const ZAtomString& atom) = 0;
  // The string's index in the archive's string table.
  virtual HRESULT WriteString(const ZString& text) = 0;
  virtual HRESULT WriteDouble(double value) = 0;
  virtual HRESULT WriteFloat(float value) = 0;
  virtual HRESULT WriteUint64(uint64_t value) = 0;
  virtual HRESULT WriteInt64(int64_t value) = 0;
  virtual HRESULT WriteUint32(uint32_t value) = 0;
  virtual HRESULT WriteInt32(int32_t value) = 0;
  virtual HRESULT WriteUint16(uint16_t value) = 0;
  virtual HRESULT WriteInt16(int16_t value) = 0;
  virtual HRESULT WriteUint8(uint8_t value) = 0;
  virtual HRESULT WriteInt8(int8_t value) = 0;
  // One byte, 1 or 0.
  virtual HRESULT WriteBool(bool value) = 0;
  // The bytes as given, no length.
  virtual HRESULT WriteBytes(const void* data, uint32_t n) = 0;
  // A variable-length unsigned integer.
  virtual HRESULT WriteCount(uint32_t count) = 0;

 protected:
  ~IZObjectOutputStream() = default;
};

struct IZObjectInputStream;

// A fix-up runs once every object of the archive has been read, highest
// priority first (equal priorities in the order they were added); a
// negative result fails the load. Fix-ups run only after a load that read
// every object.
using ZuvFixupFunc = HRESULT (*)(void* data, IZObjectInputStream* stream);

// Told after each object has read its payload, in index order 1 to N. Not
// reference counted: the caller keeps it alive while it is set.
struct IZObjectLoadCallback {
  virtual void OnObjectLoaded(uint32_t index, IZTypedObject* object) = 0;

 protected:
  ~IZObjectLoadCallback() = default;
};

struct IZObjectInputStream : public IUnknown {
  // E_FAIL while a load runs; otherwise holds the stream (one reference).
  virtual HRESULT SetStream(IZStream* stream) = 0;
  // ReadObject, then the object's interface through QueryInterface (the
  // object read is released); a null reference gives null and 0.
  virtual HRESULT ReadInterface(void** out, REFIID iid) = 0;
  // Outside a load: loads the whole archive and returns its root with one
  // reference for the caller. Inside a load: the object of the index read
  // with one reference for the caller (null for index 0).
  virtual HRESULT ReadObject(IZTypedObject** out, uint32_t reserved = 0) = 0;
  virtual HRESULT AddFixup(void* data, ZuvFixupFunc func, int32_t priority) = 0;
  virtual HRESULT ReadBlock16(void* block) = 0;
  // Reads a string and interns it.
  virtual HRESULT ReadAtomString(ZAtomString& atom) = 0;
  // The string-table entry of the index read (shared).
  virtual HRESULT ReadString(ZString& text) = 0;
  virtual HRESULT ReadDouble(double* value) = 0;
  virtual HRESULT ReadFloat(float* value) = 0;
  virtual HRESULT ReadUint64(uint64_t* value) = 0;
  virtual HRESULT ReadInt64(int64_t* value) = 0;
  virtual HRESULT ReadUint32(uint32_t* value) = 0;
  virtual HRESULT ReadInt32(int32_t* value) = 0;
  virtual HRESULT ReadUint16(uint16_t* value) = 0;
  virtual HRESULT ReadInt16(int16_t* value) = 0;
  virtual HRESULT ReadUint8(uint8_t* value) = 0;
  virtual HRESULT ReadInt8(int8_t* value) = 0;
  // Any non-zero byte is true.
  virtual HRESULT ReadBool(bool* value) = 0;
  virtual HRESULT ReadBytes(void* buffer, uint32_t n) = 0;
  virtual HRESULT ReadCount(uint32_t* count) = 0;
  // Sets (null clears) the callback told after each object's Read.
  virtual HRESULT SetLoadCallback(IZObjectLoadCallback* callback) = 0;
  // The bytes of the archive not read yet. A payload that reads a count
  // before making room for that many elements checks count x element size
  // against it first, so that a damaged count cannot size an allocation.
  virtual uint32_t GetBytesLeft() = 0;

 protected:
  ~IZObjectInputStream() = default;
};

// A new writer (reference count 0: the caller's first AddRef takes it), or
// null.
ZKERN_API IZObjectOutputStream* ZuvCreateBinaryObjectOutputStream();
// A new reader (reference count 0), or null.
ZKERN_API IZObjectInputStream* ZuvCreateBinaryObjectInputStream();
// Loads the archive file (opened in the default storage) and returns its
// root with one reference for the caller. A file that cannot be opened
// returns the open failure (kZuvCannotOpenFile for a missing file) and
// leaves *out as it was.
ZKERN_API HRESULT ZuvLoadObject(const char* path, IZTypedObject** out);
// Saves the object graph under the root as an archive file, created (or
// replaced) in the default storage. Returns the failure of creating the
// file or the writer's result; a file left by a failed write is incomplete.
ZKERN_API HRESULT ZuvSaveObject(const char* path, IZTypedObject* root);
