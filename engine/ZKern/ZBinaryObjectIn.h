// ZBinaryObjectIn: loads an object archive back into live objects.
//
// A load (ReadObject while idle) reads the header, the type table, the
// schema block and the string table, creates every object by its class id
// through the object manager (which loads the library of a class not yet
// registered through the class database), lets each object read its own
// payload in index order, hands out the root and then runs the fix-ups.
// Objects are made in index order as the load reaches them (in turn, or
// when an earlier object refers to them, with every one before them), not
// all before the first is read: a large archive's objects were otherwise
// visited once more, cold; a class that cannot be found fails the load when
// its first object is reached.
//
// Archives come from files that may be damaged. Every count, index and
// offset is checked against the file before it is used: the type table must
// fit the file, the instance counts must add up to the object count, the
// root and every object reference must name an object, every string index
// and offset must lie inside the string table, and a count takes at most
// five bytes. A stream that cannot tell its size is read into memory first,
// so that the checks always have the real size. A check that fails logs a
// line and fails the load with E_FAIL. The first failure of the stream (a
// short read is kZuvEndOfData) sticks: every later read returns it, and so
// does the load.
//
// The typed reads take their bytes from a block the reader holds (read
// ahead from the stream, 64 KiB at a time, never past the archive's end),
// and a count is decoded there in one step: a call of the stream per value
// made loading an archive dozens of times slower than reading its file. A
// piece larger than the block goes from the stream to the caller directly.
// The stream's results keep their meaning: a short read ends the data and a
// failure is returned when a read needs the bytes it could not give. When
// the load ends, a stream that can seek is put back where the archive's
// bytes that were used end. The object table and the block are kept from one
// load for the next (each load has a reader of its own), so that loads one
// after another do not ask the heap and the system for the same memory
// again and again; the kept ones are never destroyed, so that a load from
// another library's static destructor or an exit handler still finds them.
// While a load runs the object table holds one reference to
// every object it created and gives them all back at the end, so a failed
// load leaves nothing behind.
//
// Faults this class mends:
// - Objects of an archive that refer to each other in a loop kept each
//   other, and all they hold, alive for good, at every load of a damaged
//   file. The reader notes which objects each object read, and once the
//   objects are read (the load whole or failed) walks them depth first, the
//   root first, each object and each reference once: an object that refers
//   to one on the walk's path lets go of those references (through
//   IZReferenceHolder), with a line in the error log. Shared objects are no
//   loop and are kept; the walk has no depth limit. Objects that do not
//   answer IZReferenceHolder keep their cycles, as the format has them.
// - References that an object marks as leading back up the graph
//   (IZBackReferences: a skin shape's bones, which may lie above it) are no
//   part of that walk, and a loop through one is kept whole, since it draws
//   as it is; the objects' own classes let go of it once nothing outside
//   holds it (containers: ZContainerLoops collects it), whether the load
//   succeeds or not.
// - An archive that names one container more than kMaxNames times fails to
//   load with a "Damaged archive" line, the reference that would overflow
//   the container's 16-bit count refused (it ended the process).
// - A string table or objects that the "ZString" or "ZContainer" arena
//   cannot hold fail the load with E_OUTOFMEMORY and a line naming the
//   arena, instead of ending the process. A string the table holds 65535
//   times over is copied once, not once for every further holder, and an
//   arena that cannot give that copy fails the load the same way.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "IZObjectStream.h"
#include "ZKernApi.h"
#include "ZString.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZBinaryObjectIn = ZuvGuid("5CA7F4A6-57EB-4EE2-B20A-79D64613D9A4");

class ZKERN_API ZBinaryObjectIn final : public ZuvObjectRootBase,
                                        public IZObjectInputStream,
                                        public IZBackReferences {
  ZUV_DECLARE_CLASS(ZBinaryObjectIn)

  enum StateEnum : int32_t { kStateIdle = 0, kStateReading = 1, kStateFixups = 2 };

  // Objects whose payload is empty take no bytes, so the object count may
  // exceed the bytes of payload by this much at most.
  static constexpr uint32_t kEmptyObjectAllowance = 4096;
  // The references to one container the load hands out at most: with the
  // object table's own and the caller's hold on the root, its 16-bit count
  // is full.
  static constexpr uint32_t kMaxNames = 0xFFFF - 2;

  HRESULT SetStream(IZStream* stream) override;
  HRESULT ReadInterface(void** out, REFIID iid) override;
  HRESULT ReadObject(IZTypedObject** out, uint32_t reserved = 0) override;
  HRESULT AddFixup(void* data, ZuvFixupFunc func, int32_t priority) override;
  HRESULT ReadBlock16(void* block) override;
  HRESULT ReadAtomString(ZAtomString& atom) override;
  HRESULT ReadString(ZString& text) override;
  HRESULT ReadDouble(double* value) override;
  HRESULT ReadFloat(float* value) override;
  HRESULT ReadUint64(uint64_t* value) override;
  HRESULT ReadInt64(int64_t* value) override;
  HRESULT ReadUint32(uint32_t* value) override;
  HRESULT ReadInt32(int32_t* value) override;
  HRESULT ReadUint16(uint16_t* value) override;
  HRESULT ReadInt16(int16_t* value) override;
  HRESULT ReadUint8(uint8_t* value) override;
  HRESULT ReadInt8(int8_t* value) override;
  HRESULT ReadBool(bool* value) override;
  HRESULT ReadBytes(void* buffer, uint32_t n) override;
  HRESULT ReadCount(uint32_t* count) override;
  HRESULT SetLoadCallback(IZObjectLoadCallback* callback) override;
  uint32_t GetBytesLeft() override;
  // IZBackReferences: the references read from now on, until the object's
  // payload ends, lead back up the graph (true).
  void SetReadingBackReferences(bool back) override { m_readingBack = back; }
  ZuvClass* GetClass() const { return &c_class; }

  StateEnum GetState() const { return m_state; }

 private:
  struct Fixup {
    void* data;
    ZuvFixupFunc func;
    int32_t priority;
  };

  ZBinaryObjectIn() = default;
  ~ZBinaryObjectIn();

  HRESULT Load(IZTypedObject** out);
  // Finds where the archive starts and ends; S_FALSE when the stream can
  // tell neither by seeking nor by its statistics.
  HRESULT MeasureStream();
  // Reads the rest of the stream into memory and makes the copy the
  // stream of this load.
  HRESULT CopyToMemory();
  HRESULT ReadHeader(uint32_t& typeCount, uint32_t& objectCount, uint32_t& root);
  HRESULT ReadTypeTable(uint32_t typeCount, uint32_t objectCount, std::vector<uint8_t>& types);
  HRESULT SkipSchema();
  HRESULT ReadStringTable();
  // Sets up the object table for a load of objectCount objects.
  void StartObjects(IZuvmo* zuvmo, uint32_t objectCount);
  // Creates the objects up to index (not beyond the object count), in index
  // order; a class that cannot be found or made fails the load.
  HRESULT CreateUpTo(uint32_t index);
  HRESULT ReadObjects();
  // Lets go of every reference that closes a loop among the objects read
  // (see above); the walk begins at the root.
  void CutLoops(uint32_t root);
  // Has the holder let go of its references to the objects on the walk's
  // path (colour kOnPath), `first` among them, and logs it.
  void LetGoOfPath(uint32_t holder, uint32_t first, const std::vector<uint8_t>& colour);
  HRESULT RunFixups();
  // Gives back what the load holds (objects, strings, fix-ups).
  void EndLoad();
  // Logs "Damaged archive: ..." and fails the load with E_FAIL (the first
  // failure stays).
  HRESULT Damaged(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Reads exactly n bytes; a failure or a short read sticks.
  HRESULT Get(void* buffer, uint32_t n);
  // Get for a piece that the block does not hold.
  HRESULT GetSlow(uint8_t* bytes, uint32_t n);
  template <class T>
  HRESULT GetLE(T* value);
  template <class T>
  __attribute__((noinline)) HRESULT GetLESlow(T* value);
  // A count, decoded in the block; one at the block's end, or damaged, is
  // read byte by byte out of line.
  HRESULT NextCount(uint32_t* count);
  __attribute__((noinline)) HRESULT NextCountSlow(uint32_t* count);
  // Where the reader stands in the stream.
  uint32_t Position() const { return m_position + m_blockAt; }
  // Gives up the block; a stream that can seek goes back to Position().
  void DropBlock();

  static constexpr uint32_t kBlockSize = 0x10000;
  // How far ahead in the object table an object's header is fetched.
  static constexpr size_t kAhead = 24;

  IZStream* m_pStream = nullptr;
  StateEnum m_state = kStateIdle;
  HRESULT m_result = S_OK;
  uint32_t m_position = 0;  // of the stream, at the block's first byte
  uint32_t m_end = 0;       // where the archive's bytes end
  bool m_seekable = false;  // the stream told its size by seeking
  // The block read ahead: m_block holds the stream's bytes from m_position
  // on, those in [m_blockAt, m_blockEnd) not used yet. m_blockResult is what
  // the stream answered for the bytes behind them (a failure, or
  // kZuvEndOfData after a short read).
  std::vector<uint8_t> m_block;
  uint32_t m_blockAt = 0;
  uint32_t m_blockEnd = 0;
  HRESULT m_blockResult = S_OK;
  std::vector<IZTypedObject*> m_objects;  // entry 0 null; one reference each
  // The references read: object k read m_edges[m_firstEdge[k]] up to the
  // next object's first (entry 0 unused); m_reading is the object whose
  // Read runs (0: none).
  std::vector<uint32_t> m_edges;
  std::vector<uint32_t> m_firstEdge;
  uint32_t m_reading = 0;
  // Whether the object whose Read runs reads references back up the graph
  // now (they are not among m_edges).
  bool m_readingBack = false;
  // How many references to each object the load has handed out (at most
  // kMaxNames: enough to tell).
  std::vector<uint16_t> m_named;
  // The index of each object, made when a loop is found.
  std::unordered_map<const IZTypedObject*, uint32_t> m_objectIndex;
  // The type table of the load and where creation stands in it: objects
  // are made as the load reaches them (read in turn or referred to first).
  std::vector<uint8_t> m_types;
  uint32_t m_objectCount = 0;
  size_t m_typeAt = 0;       // the entry after the one objects come from
  uint32_t m_typeLeft = 0;   // objects of that entry still to make
  ZuvClass* m_pRecord = nullptr;
  IZuvmo* m_pZuvmo = nullptr;  // held by Load
  IZObjectLoadCallback* m_pCallback = nullptr;
  std::vector<Fixup> m_fixups;
  std::vector<ZString> m_strings;
};
