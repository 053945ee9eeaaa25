/*
 * Implements the two-pass archive writer and ZuvSaveObject, its file-level entry point. Save runs
 * Collect, Number, WriteTables and WriteObjects in that order. m_state decides what every typed
 * write does, since each one ends in Put or in a state switch of its own. Keep stores the first
 * failure from any step in m_result, and later steps check it and stop. The tables of types,
 * objects and strings last for one save only: Save empties them before and after, so a finished
 * writer holds no pointers into the graph.
 */
#include "ZBinaryObjectOut.h"

#include <algorithm>
#include <cstring>

#include "ZAtomString.h"
#include "ZKernUnit.h"
#include "ZuvArchiveFormat.h"
#include "ZuvLittleEndian.h"
#include "ZuvLog.h"
#include "ZuvPtr.h"
#include "ZuvStorage.h"

using namespace zuv_archive;

// Registers the writer as a creatable class of the kernel unit whose only interface is
// IZObjectOutputStream.
ZUV_IMPLEMENT_CLASS(ZBinaryObjectOut, ZBinaryObjectOut, CLSID_ZBinaryObjectOut, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBinaryObjectOut)
  ZUV_INTERFACE_ENTRY(IZObjectOutputStream)
ZUV_END_INTERFACE_MAP()

IZObjectOutputStream* ZuvCreateBinaryObjectOutputStream() {
  // The object's IUnknown is its IZObjectOutputStream (the first map entry).
  return static_cast<IZObjectOutputStream*>(ZuvInternalCreateInstance(CLSID_ZBinaryObjectOut));
}

ZBinaryObjectOut::~ZBinaryObjectOut() {
  // Drops the one reference SetStream took.
  if (m_pStream) m_pStream->Release();
}

HRESULT ZBinaryObjectOut::SetStream(IZStream* stream) {
  // A save in progress keeps its stream: any state but idle is refused.
  if (m_state != kStateIdle) return E_FAIL;
  // AddRef comes before the old pointer is released, so passing the stream already held does not
  // drop its last reference first.
  if (stream) stream->AddRef();
  IZStream* old = m_pStream;
  m_pStream = stream;
  if (old) old->Release();
  return S_OK;
}

// --- Saving --------------------------------------------------------------------

void ZBinaryObjectOut::Reset() {
  // Leaves m_strings and m_result alone; Save clears the strings itself and sets m_result before
  // each run.
  m_types.clear();
  m_typeSlots.clear();
  m_objects.clear();
  m_objectSlots.clear();
  m_pending = 0;
  m_pRoot = nullptr;
}

bool ZBinaryObjectOut::Keep(HRESULT hr) {
  // Only the first failure is stored; a later failure or a success leaves it unchanged, so Save
  // returns the error of the step that broke first.
  if (FAILED(hr) && SUCCEEDED(m_result)) m_result = hr;
  return SUCCEEDED(m_result);
}

HRESULT ZBinaryObjectOut::Save(IZTypedObject* root) {
  if (!root) return E_POINTER;
  if (!m_pStream) return E_FAIL;
  Reset();
  // Each archive lists only its own strings.
  m_strings.Clear();
  // m_result must be S_OK before the passes start, since Keep only replaces a success.
  m_result = S_OK;
  m_pRoot = root;

  m_state = kStateCollecting;
  // If collecting fails, neither Number nor the tables run, and nothing reaches the stream.
  if (SUCCEEDED(Collect(root))) {
    m_state = kStateWriting;
    // Number must run before WriteTables, which writes the root's index, and before WriteObjects,
    // which orders objects by index.
    Number();
    if (SUCCEEDED(WriteTables())) WriteObjects();
  }
  // The writer is idle again whether the save succeeded or not, so SetStream and a new WriteObject
  // are accepted afterwards.
  m_state = kStateIdle;
  HRESULT result = m_result;
  if (FAILED(result)) LogErrorStream().PrintF("ZBinaryObjectOut: save failed (%08x)\n", result);
  Reset();
  m_strings.Clear();
  return result;
}

HRESULT ZBinaryObjectOut::Collect(IZTypedObject* root) {
  // Register fails only when the root names no class, and m_result then already holds E_FAIL.
  if (!Register(root)) return m_result;
  // Objects are visited in the order they are first reached; a worklist
  // rather than recursion keeps deep graphs off the call stack.
  while (m_pending < m_objects.size()) {
    // The pointer is copied out before Write runs, since Write may register more objects and the
    // push_back in Register can reallocate m_objects.
    IZTypedObject* object = m_objects[m_pending++].object;
    // Write on this writer re-enters through WriteObject, which appends newly reached objects
    // behind m_pending; the loop ends when no unvisited object is left or a Write fails.
    if (!Keep(object->Write(this))) break;
  }
  return m_result;
}

bool ZBinaryObjectOut::Register(IZTypedObject* object) {
  // An object already registered is not counted twice, so shared or cyclic references register
  // each object once.
  if (m_objectSlots.count(object)) return true;
  ZuvClass* record = object->GetClass();
  if (!record) {
    LogErrorStream() << "ZBinaryObjectOut: an object of the graph names no class\n";
    Keep(E_FAIL);
    return false;
  }
  // EnterType gives the class's slot, adding it on first sight; the instance count grows only for
  // the object's own class, never for its bases.
  uint32_t type = EnterType(record);
  ++m_types[type].count;
  // The object's slot is its position in m_objects, which is also its visit order.
  m_objectSlots.emplace(object, static_cast<uint32_t>(m_objects.size()));
  m_objects.push_back(ObjectSlot{object, type, 0});
  // Base classes are listed too, with no instances, up to the root class
  // (the record that is its own parent).
  for (ZuvClass* base = record; base && base->GetSuperClass() != base;) {
    // A null parent also ends the chain; a base already entered keeps its slot and count.
    base = base->GetSuperClass();
    if (base) EnterType(base);
  }
  return true;
}

uint32_t ZBinaryObjectOut::EnterType(ZuvClass* record) {
  // emplace leaves an existing entry untouched and reports it, so a class seen again returns its
  // first slot; a new class gets the next vector position, e.g. slot 2 when two types are already
  // listed.
  auto [at, inserted] = m_typeSlots.emplace(record, static_cast<uint32_t>(m_types.size()));
  if (inserted) m_types.push_back(TypeSlot{record, 0, 0});
  return at->second;
}

void ZBinaryObjectOut::Number() {
  // Numbering starts at 1 because index 0 is written for a null reference. Example: types A (2
  // instances), B (a base, 0) and C (1) get first = 1, 3 and 3, so A's objects are 1 and 2 and C's
  // is 3; a base entry's first equals the next type's.
  uint32_t next = 1;
  for (TypeSlot& type : m_types) {
    type.first = next;
    next += type.count;
  }
  std::vector<uint32_t> given(m_types.size(), 0);
  // Within a type, objects keep their visit order: given counts how many of that type were
  // numbered so far.
  for (ObjectSlot& slot : m_objects) slot.index = m_types[slot.type].first + given[slot.type]++;

  for (const TypeSlot& type : m_types)
    LogInfoStream() << type.record->GetClassName() << " : " << type.count << " instances\n";
  LogInfoStream() << static_cast<uint32_t>(m_objects.size()) << " objects total\n";
}

HRESULT ZBinaryObjectOut::WriteTables() {
  // The header starts zero-filled, and the whole table section is built in memory and then sent
  // with a single Put.
  std::vector<uint8_t> image(kHeaderSize, 0);
  std::memcpy(image.data(), kMagic, 4);
  ZuvStoreLE(image.data() + 4, kVersion);
  ZuvStoreLE(image.data() + kHeaderTypeCount, static_cast<uint32_t>(m_types.size()));
  ZuvStoreLE(image.data() + kHeaderObjectCount, static_cast<uint32_t>(m_objects.size()));
  // at cannot miss here: collecting only got this far because the root was registered.
  ZuvStoreLE(image.data() + kHeaderRoot, m_objects[m_objectSlots.at(m_pRoot)].index);

  for (const TypeSlot& type : m_types) {
    // Each entry starts zero-filled, so a class without a class id leaves that field zero and a
    // shorter name stays terminated.
    uint8_t entry[kTypeEntrySize] = {};
    std::memcpy(entry, kTypeTag, 4);
    ZuvStoreLE(entry + kTypeVersion, type.record->GetVersion());
    ZuvStoreLE(entry + kTypeCount, type.count);
    if (const CLSID* clsid = type.record->GetClsId()) ZuvStoreGuidLE(entry + kTypeClsid, *clsid);
    // At most 31 characters, always terminated.
    const char* name = type.record->GetClassName();
    if (name) std::memcpy(entry + kTypeName, name, strnlen(name, kTypeNameSize - 1));
    image.insert(image.end(), entry, entry + kTypeEntrySize);
  }

  // The schema block: always empty.
  uint8_t schema[kSchemaSize] = {};
  std::memcpy(schema, kSchemaTag, 4);
  image.insert(image.end(), schema, schema + kSchemaSize);

  // The string table: offsets by index, texts in byte-wise order.
  const auto& map = m_strings.GetMap();
  // offsets is indexed by the index the string table assigned, while the texts are laid out in the
  // map's iteration order, so the two orders can differ.
  std::vector<uint32_t> offsets(m_strings.GetCount(), 0);
  std::vector<uint8_t> data;
  for (const auto& [text, index] : map) {
    offsets[index] = static_cast<uint32_t>(data.size());
    // GetLength() + 1 bytes are copied, so each text keeps its terminator and every offset points
    // at a terminated string.
    data.insert(data.end(), text.GetText(), text.GetText() + text.GetLength() + 1);
  }
  uint8_t head[kStringsHeadSize] = {};
  std::memcpy(head, kStringsTag, 4);
  // The string head holds the number of strings and the byte size of the text block.
  ZuvStoreLE(head + 4, static_cast<uint32_t>(offsets.size()));
  ZuvStoreLE(head + 8, static_cast<uint32_t>(data.size()));
  image.insert(image.end(), head, head + kStringsHeadSize);
  // The offset array comes before the texts, each offset stored as 4 little-endian bytes.
  for (uint32_t offset : offsets) {
    uint8_t field[4];
    ZuvStoreLE(field, offset);
    image.insert(image.end(), field, field + 4);
  }
  image.insert(image.end(), data.begin(), data.end());
  return Put(image.data(), static_cast<uint32_t>(image.size()));
}

HRESULT ZBinaryObjectOut::WriteObjects() {
  // byIndex has one slot per object plus slot 0, which stays empty since numbering starts at 1;
  // Number fills each index from 1 to the object count exactly once.
  std::vector<IZTypedObject*> byIndex(m_objects.size() + 1, nullptr);
  for (const ObjectSlot& slot : m_objects) byIndex[slot.index] = slot.object;
  for (size_t index = 1; index < byIndex.size(); ++index) {
    // The second Write calls reach the stream in index order, not visit order, so the object
    // records follow the type table class by class.
    if (!Keep(byIndex[index]->Write(this))) break;
  }
  return m_result;
}

// --- Typed writes --------------------------------------------------------------

HRESULT ZBinaryObjectOut::Put(const void* data, uint32_t n) {
  // While collecting, typed writes succeed without output, so each Write makes the same calls in
  // both passes.
  switch (m_state) {
    case kStateCollecting:
      return S_OK;
    case kStateWriting:
      break;
    default:
      return E_FAIL;
  }
  if (FAILED(m_result)) return m_result;
  // An empty write never reaches the stream.
  if (n == 0) return S_OK;
  uint32_t done = 0;
  HRESULT hr = m_pStream->Write(data, n, &done);
  // A short write (a full disk) is a failure even when the stream calls it
  // success.
  if (SUCCEEDED(hr) && done != n) hr = E_FAIL;
  Keep(hr);
  return hr;
}

template <class T>
HRESULT ZBinaryObjectOut::PutLE(T value) {
  uint8_t bytes[sizeof(T)];
  // Stores the value with ZuvStoreLE into a stack buffer of sizeof(T) bytes and passes them to
  // Put, e.g. 2 bytes for an int16_t.
  ZuvStoreLE(bytes, value);
  return Put(bytes, sizeof(T));
}

// The second parameter is ignored in every state.
HRESULT ZBinaryObjectOut::WriteObject(IZTypedObject* object, uint32_t) {
  switch (m_state) {
    case kStateIdle:
      // A call while idle is the save itself: the object becomes the root.
      return Save(object);
    case kStateCollecting:
      // A null reference is accepted and registers nothing; a classless object fails the whole
      // save through m_result.
      if (object && !Register(object)) return m_result;
      return S_OK;
    case kStateWriting: {
      // Null is written as count 0, which no object index uses.
      if (!object) return WriteCount(0);
      auto at = m_objectSlots.find(object);
      if (at == m_objectSlots.end()) {
        // Write reached an object the collecting pass did not see.
        LogErrorStream() << "ZBinaryObjectOut: an object's Write named an object it did not name "
                            "while collecting\n";
        Keep(E_FAIL);
        return E_FAIL;
      }
      // A reference is written as the target's archive index, encoded as a variable-length count.
      return WriteCount(m_objects[at->second].index);
    }
  }
  return E_FAIL;
}

HRESULT ZBinaryObjectOut::WriteString(const ZString& text) {
  switch (m_state) {
    case kStateCollecting:
      // IndexOf is called for its effect on the table; its result is not used in this pass.
      m_strings.IndexOf(text);
      return S_OK;
    case kStateWriting: {
      int32_t index = m_strings.Find(text);
      if (index < 0) {
        LogErrorStream() << "ZBinaryObjectOut: an object's Write wrote a string it did not write "
                            "while collecting\n";
        Keep(E_FAIL);
        return E_FAIL;
      }
      // The string is written as its table index, so each distinct text is stored once in the
      // string table.
      return WriteCount(static_cast<uint32_t>(index));
    }
    default:
      return E_FAIL;
  }
}

HRESULT ZBinaryObjectOut::WriteAtomString(const ZAtomString& atom) {
  // An atom is saved by its text, so an atom and a ZString with the same text share one table
  // entry.
  return WriteString(atom.GetString());
}

HRESULT ZBinaryObjectOut::WriteCount(uint32_t count) {
  uint8_t bytes[kMaxCountBytes];
  uint32_t n = 0;
  do {
    // Seven bits go in each byte, lowest group first, with the top bit set on every byte but the
    // last. Example: 300 gives 0x2C with the flag (0xAC), then 2, so AC 02; the do-while makes 0 a
    // single byte 00.
    uint8_t low = static_cast<uint8_t>(count & 0x7F);
    count >>= 7;
    bytes[n++] = count ? static_cast<uint8_t>(low | 0x80) : low;
  } while (count);
  return Put(bytes, n);
}

// Sixteen raw bytes in the order given, with no byte swap.
HRESULT ZBinaryObjectOut::WriteBlock16(const void* block) { return Put(block, 16); }
HRESULT ZBinaryObjectOut::WriteDouble(double value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteFloat(float value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteUint64(uint64_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteInt64(int64_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteUint32(uint32_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteInt32(int32_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteUint16(uint16_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteInt16(int16_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteUint8(uint8_t value) { return PutLE(value); }
HRESULT ZBinaryObjectOut::WriteInt8(int8_t value) { return PutLE(value); }
// A bool is one byte, 1 or 0, whatever value the host uses for true.
HRESULT ZBinaryObjectOut::WriteBool(bool value) { return PutLE(static_cast<uint8_t>(value ? 1 : 0)); }
HRESULT ZBinaryObjectOut::WriteBytes(const void* data, uint32_t n) {
  // A null buffer is allowed only with a zero count.
  if (n && !data) return E_POINTER;
  return Put(data, n);
}

// --- ZuvSaveObject --------------------------------------------------------------

HRESULT ZuvSaveObject(const char* path, IZTypedObject* root) {
  // Opens the file through the default storage, attaches a binary writer to it and lets
  // WriteObject run the save while the writer is idle.
  if (!path || !root) return E_POINTER;
  IZStorage* storage = ZuvGetDefaultStorage();
  if (!storage) return E_FAIL;
  IZStream* raw = nullptr;
  HRESULT hr = storage->CreateStream(path, kZuvModeWrite | kZuvModeFlag4, &raw);
  if (FAILED(hr) || !raw) {
    LogErrorStream().PrintF("ZuvSaveObject: failed to create file '%s'!\n", path);
    return FAILED(hr) ? hr : E_FAIL;
  }
  ZuvPtr<IZStream> stream;
  stream.Attach(raw);
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  if (!writer) return E_FAIL;
  hr = writer->SetStream(stream);
  if (SUCCEEDED(hr)) hr = writer->WriteObject(root, 0);
  // The writer lets go of the stream before the function returns, whether or not the save
  // succeeded.
  writer->SetStream(nullptr);
  if (FAILED(hr)) LogErrorStream().PrintF("ZuvSaveObject: WriteObject failed on file '%s'!\n", path);
  return hr;
}
