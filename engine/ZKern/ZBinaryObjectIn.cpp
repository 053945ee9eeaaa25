#include "ZBinaryObjectIn.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "ZAtomString.h"
#include "ZBufferedStream.h"
#include "ZComponentRegistry.h"
#include "ZFile.h"
#include "ZKernUnit.h"
#include "ZMemoryArena.h"
#include "ZMemoryStream.h"
#include "ZStringArena.h"
#include "ZuvArchiveFormat.h"
#include "ZuvFormat.h"
#include "ZuvLittleEndian.h"
#include "ZuvLog.h"

using namespace zuv_archive;

ZUV_IMPLEMENT_CLASS(ZBinaryObjectIn, ZBinaryObjectIn, CLSID_ZBinaryObjectIn, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBinaryObjectIn)
  ZUV_INTERFACE_ENTRY(IZObjectInputStream)
  ZUV_INTERFACE_ENTRY(IZBackReferences)
ZUV_END_INTERFACE_MAP()

namespace {

// The object's IZTypedObject with one reference, or null; an object that
// does not answer it is destroyed when nobody else holds it.
IZTypedObject* TypedObjectOf(IUnknown* unknown) {
  if (!unknown) return nullptr;
  void* typed = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IZTypedObject, &typed)) || !typed) {
    unknown->AddRef();
    unknown->Release();
    return nullptr;
  }
  return static_cast<IZTypedObject*>(typed);
}

// A buffer that loads keep for each other: a load takes it (when it is
// larger than what the load holds) and gives its own back when it ends, so
// that loads one after another do not each ask the heap, and for a large
// table the system, for the same memory again. A buffer above the limit
// (in elements) is freed.
template <class T>
class SpareBuffer {
 public:
  explicit SpareBuffer(size_t limit) : m_limit(limit) {}
  // `buffer` is empty.
  void Take(std::vector<T>& buffer) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_spare.capacity() > buffer.capacity()) buffer.swap(m_spare);
  }
  void Give(std::vector<T>& buffer) {
    buffer.clear();
    if (buffer.capacity() <= m_limit) {
      std::lock_guard<std::mutex> hold(m_lock);
      if (buffer.capacity() > m_spare.capacity()) buffer.swap(m_spare);
    }
    std::vector<T>().swap(buffer);
  }

 private:
  std::mutex m_lock;
  std::vector<T> m_spare;
  const size_t m_limit;
};

// The spare buffer of T (one for each kWhich), kept for the process and
// never destroyed: a load may run after this library's static destructors
// (from another library's static destructor or an exit handler), and the
// spare must still be there.
template <class T, size_t kLimit, int kWhich = 0>
SpareBuffer<T>& Spare() {
  alignas(SpareBuffer<T>) static unsigned char c_storage[sizeof(SpareBuffer<T>)];
  static SpareBuffer<T>* const c_spare = new (c_storage) SpareBuffer<T>(kLimit);
  return *c_spare;
}

// The object table (up to a million objects) and the read-ahead block.
SpareBuffer<IZTypedObject*>& SpareTable() { return Spare<IZTypedObject*, size_t{1} << 20>(); }
SpareBuffer<uint8_t>& SpareBlock() { return Spare<uint8_t, 0x10000>(); }
// The references read and where each object's begin.
SpareBuffer<uint32_t>& SpareEdges() { return Spare<uint32_t, size_t{1} << 21, 0>(); }
SpareBuffer<uint32_t>& SpareFirstEdges() { return Spare<uint32_t, size_t{1} << 20, 1>(); }

// The colours of the walk that finds loops (ZBinaryObjectIn::CutLoops).
enum : uint8_t { kUnseen = 0, kOnPath = 1, kDone = 2 };

// The class name of an object, for the log.
const char* ClassNameOf(IZTypedObject* object) {
  ZuvClass* record = object ? object->GetClass() : nullptr;
  return record && record->GetClassName() ? record->GetClassName() : "?";
}

// A type entry's class name: up to its terminator, at most 32 characters.
ZString EntryName(const uint8_t* entry) {
  const char* name = reinterpret_cast<const char*>(entry + kTypeName);
  return ZString(name, static_cast<int>(strnlen(name, kTypeNameSize)));
}

}  // namespace

IZObjectInputStream* ZuvCreateBinaryObjectInputStream() {
  // The object's IUnknown is its IZObjectInputStream (the first map entry).
  return static_cast<IZObjectInputStream*>(ZuvInternalCreateInstance(CLSID_ZBinaryObjectIn));
}

ZBinaryObjectIn::~ZBinaryObjectIn() {
  EndLoad();
  SpareBlock().Give(m_block);
  if (m_pStream) m_pStream->Release();
}

HRESULT ZBinaryObjectIn::SetStream(IZStream* stream) {
  if (m_state != kStateIdle) return E_FAIL;
  if (stream) stream->AddRef();
  IZStream* old = m_pStream;
  m_pStream = stream;
  if (old) old->Release();
  m_result = S_OK;
  return S_OK;
}

HRESULT ZBinaryObjectIn::SetLoadCallback(IZObjectLoadCallback* callback) {
  m_pCallback = callback;
  return S_OK;
}

HRESULT ZBinaryObjectIn::AddFixup(void* data, ZuvFixupFunc func, int32_t priority) {
  if (!func) return E_POINTER;
  m_fixups.push_back(Fixup{data, func, priority});
  return S_OK;
}

uint32_t ZBinaryObjectIn::GetBytesLeft() {
  const uint32_t at = Position();
  return m_end > at ? m_end - at : 0;
}

HRESULT ZBinaryObjectIn::Damaged(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  ZuvVFormat(text, sizeof text, format, args);
  va_end(args);
  LogErrorStream() << "Damaged archive: " << text << "\n";
  if (SUCCEEDED(m_result)) m_result = E_FAIL;
  return m_result;
}

// --- Loading -------------------------------------------------------------------

HRESULT ZBinaryObjectIn::Load(IZTypedObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_pStream) return E_FAIL;
  m_state = kStateReading;
  m_result = S_OK;
  m_blockAt = m_blockEnd = 0;
  m_blockResult = S_OK;

  // Where the archive starts and ends: every count is checked against the
  // bytes that are really there. A stream that cannot tell its size is
  // read into memory first.
  IZStream* source = m_pStream;
  source->AddRef();
  HRESULT hr = MeasureStream();
  if (hr == S_FALSE) hr = CopyToMemory();

  uint32_t typeCount = 0, objectCount = 0, root = 0;
  IZuvmo* zuvmo = nullptr;
  if (SUCCEEDED(hr)) hr = ReadHeader(typeCount, objectCount, root);
  if (SUCCEEDED(hr)) hr = ReadTypeTable(typeCount, objectCount, m_types);
  if (SUCCEEDED(hr) && (root < 1 || root > objectCount))
    hr = Damaged("root index %u is not one of the %u objects", root, objectCount);
  if (SUCCEEDED(hr)) hr = SkipSchema();
  if (SUCCEEDED(hr)) hr = ReadStringTable();
  if (SUCCEEDED(hr) && uint64_t{objectCount} > uint64_t{GetBytesLeft()} + kEmptyObjectAllowance)
    hr = Damaged("%u objects cannot fit the %u bytes left", objectCount, GetBytesLeft());
  if (SUCCEEDED(hr)) {
    zuvmo = ZuvGetZuvmo();
    zuvmo->AddRef();
    StartObjects(zuvmo, objectCount);
    hr = ReadObjects();
    // Whole or not, what was read lets go of its loops before the table's
    // references go.
    CutLoops(root);
  }
  if (SUCCEEDED(hr)) {
    *out = m_objects[root];
    (*out)->AddRef();
    m_state = kStateFixups;
    hr = RunFixups();
    if (FAILED(hr)) {
      (*out)->Release();
      *out = nullptr;
    }
  }
  EndLoad();
  if (zuvmo) zuvmo->Release();
  DropBlock();
  // Back to the caller's stream when a copy in memory was read.
  if (m_pStream != source) SetStream(source);
  source->Release();
  if (FAILED(hr)) m_result = hr;
  return hr;
}

HRESULT ZBinaryObjectIn::MeasureStream() {
  uint32_t start = 0;
  if (FAILED(m_pStream->Seek(0, kZuvSeekCurrent, &start))) start = 0;
  m_position = start;
  m_seekable = false;
  uint32_t end = 0;
  if (SUCCEEDED(m_pStream->Seek(0, kZuvSeekEnd, nullptr)) &&
      SUCCEEDED(m_pStream->Seek(static_cast<int32_t>(start), kZuvSeekSet, &end)) && end >= start) {
    m_end = end;
    m_seekable = true;
    return S_OK;
  }
  // A stream that only tells its size (a zip entry).
  ZStreamStats stats{};
  if (SUCCEEDED(m_pStream->Stat(&stats)) && stats.size >= start && stats.size > 0) {
    m_end = stats.size;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT ZBinaryObjectIn::CopyToMemory() {
  IZMemoryMappedStream* memory = ZuvCreateMemoryStream(false);
  if (!memory) return m_result = E_OUTOFMEMORY;
  memory->AddRef();
  std::vector<uint8_t> chunk(0x10000);
  HRESULT hr = S_OK;
  for (;;) {
    uint32_t done = 0;
    HRESULT read = m_pStream->Read(chunk.data(), static_cast<uint32_t>(chunk.size()), &done);
    if (done > chunk.size()) done = static_cast<uint32_t>(chunk.size());
    if (done > 0) hr = memory->Write(chunk.data(), done, nullptr);
    if (FAILED(hr)) break;
    if (read == kZuvEndOfData || done == 0) break;
    if (FAILED(read)) {
      hr = read;
      break;
    }
  }
  if (SUCCEEDED(hr)) hr = memory->Seek(0, kZuvSeekSet, nullptr);
  if (SUCCEEDED(hr)) {
    // The load reads the copy; Load gives the caller's stream back.
    IZStream* copy = memory;
    copy->AddRef();
    m_pStream->Release();
    m_pStream = copy;
    hr = MeasureStream();
  }
  memory->Release();
  if (FAILED(hr)) m_result = hr;
  return hr;
}

HRESULT ZBinaryObjectIn::ReadHeader(uint32_t& typeCount, uint32_t& objectCount, uint32_t& root) {
  uint8_t header[kHeaderSize];
  HRESULT hr = Get(header, kHeaderSize);
  if (SUCCEEDED(hr)) {
    if (std::memcmp(header, kMagic, 4) != 0) {
      LogInfoStream() << "Bad magic!\n";
      hr = E_FAIL;
    }
    if (ZuvLoadLE<uint32_t>(header + 4) != kVersion) {
      LogInfoStream() << "Bad version!\n";
      hr = E_FAIL;
    }
  }
  if (FAILED(hr)) {
    LogInfoStream() << "Bad archive header!\n";
    if (SUCCEEDED(m_result)) m_result = hr;
    return hr;
  }
  typeCount = ZuvLoadLE<uint32_t>(header + kHeaderTypeCount);
  objectCount = ZuvLoadLE<uint32_t>(header + kHeaderObjectCount);
  root = ZuvLoadLE<uint32_t>(header + kHeaderRoot);
  return S_OK;
}

HRESULT ZBinaryObjectIn::ReadTypeTable(uint32_t typeCount, uint32_t objectCount,
                                       std::vector<uint8_t>& types) {
  if (uint64_t{typeCount} * kTypeEntrySize > GetBytesLeft())
    return Damaged("the type table (%u entries) runs past the end of the file", typeCount);
  types.resize(size_t{typeCount} * kTypeEntrySize);
  HRESULT hr = Get(types.data(), static_cast<uint32_t>(types.size()));
  if (FAILED(hr)) return hr;
  uint64_t total = 0;
  for (uint32_t i = 0; i < typeCount; ++i)
    total += ZuvLoadLE<uint32_t>(types.data() + size_t{i} * kTypeEntrySize + kTypeCount);
  if (total != objectCount)
    return Damaged("the instance counts add up to %llu, not to the object count %u",
                   static_cast<unsigned long long>(total), objectCount);
  return S_OK;
}

HRESULT ZBinaryObjectIn::SkipSchema() {
  uint8_t head[kSchemaSize];
  HRESULT hr = Get(head, kSchemaSize);
  if (FAILED(hr)) return hr;
  uint32_t length = ZuvLoadLE<uint32_t>(head + kSchemaLength);
  if (length > GetBytesLeft())
    return Damaged("the schema block (%u bytes) runs past the end of the file", length);
  // Skipped by reading, so that any stream will do.
  uint8_t scratch[4096];
  while (length > 0) {
    uint32_t n = std::min<uint32_t>(length, sizeof scratch);
    hr = Get(scratch, n);
    if (FAILED(hr)) return hr;
    length -= n;
  }
  return S_OK;
}

HRESULT ZBinaryObjectIn::ReadStringTable() {
  uint8_t head[kStringsHeadSize];
  HRESULT hr = Get(head, kStringsHeadSize);
  if (FAILED(hr)) return hr;
  uint32_t count = ZuvLoadLE<uint32_t>(head + 4);
  uint32_t size = ZuvLoadLE<uint32_t>(head + 8);
  if (uint64_t{count} * 4 + size > GetBytesLeft())
    return Damaged("the string table (%u strings, %u bytes) runs past the end of the file", count,
                   size);
  std::vector<uint8_t> offsets(size_t{count} * 4);
  std::vector<uint8_t> data(size);
  hr = Get(offsets.data(), static_cast<uint32_t>(offsets.size()));
  if (SUCCEEDED(hr)) hr = Get(data.data(), size);
  if (FAILED(hr)) return hr;

  // Each offset must begin a text of the character data (at its start or
  // right behind a terminator) that ends inside it. Texts are shared, so
  // the table never holds more characters than the file does.
  m_strings.clear();
  m_strings.reserve(count);
  std::vector<int32_t> firstAt;  // offset -> index of the first string there
  const char* chars = reinterpret_cast<const char*>(data.data());
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t offset = ZuvLoadLE<uint32_t>(offsets.data() + size_t{i} * 4);
    if (offset >= size || (offset > 0 && data[offset - 1] != 0))
      return Damaged("string %u has the offset %u, which begins no text of the %u bytes", i,
                     offset, size);
    const void* terminator = std::memchr(chars + offset, 0, size - offset);
    if (!terminator) return Damaged("string %u runs past the end of the string table", i);
    size_t length = static_cast<const char*>(terminator) - (chars + offset);
    if (length > ZString::kMaxLength)
      return Damaged("string %u is %zu characters long", i, length);
    if (firstAt.empty()) firstAt.assign(size, -1);
    if (firstAt[offset] >= 0) {
      m_strings.push_back(m_strings[static_cast<size_t>(firstAt[offset])]);
    } else {
      firstAt[offset] = static_cast<int32_t>(i);
      // The texts come from the file: an arena that cannot hold them fails
      // the load instead of ending the process.
      m_strings.emplace_back();
      if (!m_strings.back().TrySet(chars + offset, static_cast<uint32_t>(length))) {
        LogErrorStream().PrintF(
            "Archive string table of %u strings (%u bytes) refused: the '%s' arena is full\n",
            count, size, ZStringGetArena().GetName());
        m_strings.clear();
        if (SUCCEEDED(m_result)) m_result = E_OUTOFMEMORY;
        return m_result;
      }
    }
  }
  return S_OK;
}

void ZBinaryObjectIn::StartObjects(IZuvmo* zuvmo, uint32_t objectCount) {
  m_pZuvmo = zuvmo;
  m_objectCount = objectCount;
  m_typeAt = 0;
  m_typeLeft = 0;
  m_pRecord = nullptr;
  SpareTable().Take(m_objects);
  m_objects.reserve(size_t{objectCount} + 1);
  m_objects.push_back(nullptr);
  SpareEdges().Take(m_edges);
  SpareFirstEdges().Take(m_firstEdge);
  m_firstEdge.push_back(0);
  m_named.assign(size_t{objectCount} + 1, 0);
  m_reading = 0;
  m_readingBack = false;
}

HRESULT ZBinaryObjectIn::CreateUpTo(uint32_t index) {
  // Objects are created in index order, which is the type table's order, so
  // the objects of each class take the index range the format gives them.
  while (m_objects.size() <= index) {
    const char* failure = nullptr;
    IZTypedObject* object = nullptr;
    // The objects come from the file: an arena that cannot hold one fails
    // the load instead of ending the process.
    ZMemoryArena::RefusalScope refusal;
    if (m_typeLeft == 0) {
      // The next entry with instances: its first object comes from the
      // object manager (which loads the library of a class not registered
      // yet), the others from the first one's class record.
      while (m_typeLeft == 0 && m_typeAt < m_types.size()) {
        m_typeLeft = ZuvLoadLE<uint32_t>(m_types.data() + m_typeAt + kTypeCount);
        m_typeAt += kTypeEntrySize;
      }
      // The counts add up to the object count, checked with the table.
      if (m_typeLeft == 0) return Damaged("object %u is beyond the type table", index);
      const uint8_t* entry = m_types.data() + m_typeAt - kTypeEntrySize;
      object = TypedObjectOf(m_pZuvmo->CreateInstance(ZuvLoadGuidLE(entry + kTypeClsid)));
      m_pRecord = object ? object->GetClass() : nullptr;
      if (!m_pRecord) {
        if (object) object->Release();
        object = nullptr;
        failure = "Unable to find class: ";
      }
    } else {
      object = TypedObjectOf(m_pRecord->_CreateInstance());
      if (!object) failure = "Unable to create an object of class: ";
    }
    if (!object && refusal.GetRefused()) {
      LogErrorStream().PrintF("Archive object %zu (%s) refused: the '%s' arena is full\n",
                              m_objects.size(),
                              EntryName(m_types.data() + m_typeAt - kTypeEntrySize).GetText(),
                              refusal.GetRefused()->GetName());
      m_typeLeft = 0;
      m_typeAt = m_types.size();
      if (SUCCEEDED(m_result)) m_result = E_OUTOFMEMORY;
      return m_result;
    }
    if (failure) {
      LogErrorStream() << failure << EntryName(m_types.data() + m_typeAt - kTypeEntrySize) << "\n";
      m_typeLeft = 0;
      m_typeAt = m_types.size();
      if (SUCCEEDED(m_result)) m_result = E_FAIL;
      return m_result;
    }
    m_objects.push_back(object);
    --m_typeLeft;
  }
  return S_OK;
}

HRESULT ZBinaryObjectIn::ReadObjects() {
  for (uint32_t index = 1; index <= m_objectCount; ++index) {
    if (index >= m_objects.size() && FAILED(CreateUpTo(index))) return m_result;
    // Objects made some time ago (referred to before their turn) have left
    // the cache: the header of one further on is fetched while this reads.
    if (index + kAhead < m_objects.size()) __builtin_prefetch(m_objects[index + kAhead], 1);
    IZTypedObject* object = m_objects[index];
    m_firstEdge.push_back(static_cast<uint32_t>(m_edges.size()));
    m_reading = index;
    HRESULT hr = object->Read(this);
    m_reading = 0;
    m_readingBack = false;
    if (FAILED(m_result)) return m_result;
    if (FAILED(hr)) {
      ZuvClass* record = object->GetClass();
      LogErrorStream().PrintF("ZBinaryObjectIn: object %u (%s) failed to read its data (%08x)\n",
                              index, record ? record->GetClassName() : "?", hr);
      m_result = hr;
      return hr;
    }
    if (m_pCallback) m_pCallback->OnObjectLoaded(index, object);
  }
  return S_OK;
}

HRESULT ZBinaryObjectIn::RunFixups() {
  std::vector<Fixup> fixups;
  fixups.swap(m_fixups);
  std::stable_sort(fixups.begin(), fixups.end(),
                   [](const Fixup& a, const Fixup& b) { return a.priority > b.priority; });
  for (const Fixup& fixup : fixups) {
    HRESULT hr = fixup.func(fixup.data, this);
    if (FAILED(hr)) {
      LogErrorStream().PrintF("ZBinaryObjectIn: a fix-up failed (%08x)\n", hr);
      m_result = hr;
      return hr;
    }
  }
  return S_OK;
}

void ZBinaryObjectIn::CutLoops(uint32_t root) {
  // Objects 1 to `read` read their payload (the last of them perhaps not
  // all of it); those made after them read nothing and hold nothing.
  const uint32_t read = static_cast<uint32_t>(m_firstEdge.size()) - 1;
  m_firstEdge.push_back(static_cast<uint32_t>(m_edges.size()));
  if (m_edges.empty()) return;
  // Unseen, on the walk's path, done: a reference to an object on the path
  // closes a loop; one to a done object (shared) does not.
  std::vector<uint8_t> colour(size_t{read} + 1, kUnseen);
  struct Step {
    uint32_t object;
    uint32_t next;  // its next reference in m_edges
    uint32_t back;  // the first object on the path it refers to (0: none)
  };
  std::vector<Step> path;
  auto walk = [&](uint32_t start) {
    colour[start] = kOnPath;
    path.push_back(Step{start, m_firstEdge[start], 0});
    while (!path.empty()) {
      Step& step = path.back();
      if (step.next < m_firstEdge[step.object + 1]) {
        const uint32_t target = m_edges[step.next++];
        if (target == 0 || target > read) continue;
        if (colour[target] == kUnseen) {
          colour[target] = kOnPath;
          path.push_back(Step{target, m_firstEdge[target], 0});  // `step` is stale from here
        } else if (colour[target] == kOnPath && step.back == 0) {
          step.back = target;
        }
        continue;
      }
      // Every object it refers to is done: it lets go of those on the path
      // (still there, itself among them) in one pass over what it holds.
      if (step.back != 0) LetGoOfPath(step.object, step.back, colour);
      colour[step.object] = kDone;
      path.pop_back();
    }
  };
  if (root >= 1 && root <= read) walk(root);
  for (uint32_t k = 1; k <= read; ++k)
    if (colour[k] == kUnseen) walk(k);
  m_objectIndex.clear();
}

void ZBinaryObjectIn::LetGoOfPath(uint32_t holder, uint32_t first,
                                  const std::vector<uint8_t>& colour) {
  IZReferenceHolder* references = nullptr;
  if (FAILED(m_objects[holder]->QueryInterface(IID_IZReferenceHolder,
                                               reinterpret_cast<void**>(&references))) ||
      !references)
    return;  // it read references and keeps none (a sound's bank)
  // The objects' indices, made for the first holder of a damaged archive.
  if (m_objectIndex.empty()) {
    m_objectIndex.reserve(m_objects.size());
    for (uint32_t k = 1; k < m_objects.size(); ++k) m_objectIndex.emplace(m_objects[k], k);
  }
  struct OnPath final : IZReferenceTest {
    OnPath(const std::unordered_map<const IZTypedObject*, uint32_t>& index,
           const std::vector<uint8_t>& colour)
        : m_index(index), m_colour(colour) {}
    bool LetGo(IZTypedObject* object) override {
      const auto found = m_index.find(object);
      return found != m_index.end() && found->second < m_colour.size() &&
             m_colour[found->second] == kOnPath;
    }
    const std::unordered_map<const IZTypedObject*, uint32_t>& m_index;
    const std::vector<uint8_t>& m_colour;
  } onPath(m_objectIndex, colour);
  const uint32_t n = references->LetGoOf(&onPath);
  references->Release();
  if (n == 0) return;
  // The references let go of are no longer there for the loops kept.
  for (uint32_t e = m_firstEdge[holder]; e < m_firstEdge[holder + 1]; ++e) {
    const uint32_t target = m_edges[e];
    if (target != 0 && target < colour.size() && colour[target] == kOnPath) m_edges[e] = 0;
  }
  IZTypedObject* object = m_objects[holder];
  const char* plural = n == 1 ? "" : "s";
  if (first == holder) {
    LogErrorStream().PrintF("Damaged archive: object %u (%s) holds itself: %u reference%s left out\n",
                            holder, ClassNameOf(object), n, plural);
  } else {
    LogErrorStream().PrintF(
        "Damaged archive: object %u (%s) holds object %u (%s), which holds it in turn: %u "
        "reference%s left out\n",
        holder, ClassNameOf(object), first, ClassNameOf(m_objects[first]), n, plural);
  }
}

void ZBinaryObjectIn::EndLoad() {
  m_state = kStateIdle;
  m_fixups.clear();
  m_strings.clear();
  m_types.clear();
  m_objectCount = 0;
  m_typeAt = m_typeLeft = 0;
  m_pRecord = nullptr;
  m_pZuvmo = nullptr;
  // The table's references go last: an object that nothing else holds is
  // destroyed here.
  // Objects of a large archive have left the cache by now: the header of an
  // object some way ahead is fetched while this one is released.
  std::vector<IZTypedObject*> objects;
  objects.swap(m_objects);
  const size_t n = objects.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(objects[i + kAhead], 1);
    if (objects[i]) objects[i]->Release();
  }
  SpareTable().Give(objects);
  SpareEdges().Give(m_edges);
  SpareFirstEdges().Give(m_firstEdge);
  std::vector<uint16_t>().swap(m_named);
  m_reading = 0;
  m_readingBack = false;
}

// --- Typed reads ---------------------------------------------------------------

inline HRESULT ZBinaryObjectIn::Get(void* buffer, uint32_t n) {
  if (SUCCEEDED(m_result) && n <= m_blockEnd - m_blockAt) {
    if (n) std::memcpy(buffer, m_block.data() + m_blockAt, n);
    m_blockAt += n;
    return S_OK;
  }
  return GetSlow(static_cast<uint8_t*>(buffer), n);
}

HRESULT ZBinaryObjectIn::GetSlow(uint8_t* bytes, uint32_t n) {
  if (FAILED(m_result)) {
    std::memset(bytes, 0, n);
    return m_result;
  }
  if (!m_pStream) {
    std::memset(bytes, 0, n);
    return m_result = E_FAIL;
  }
  // What the block holds, then what the stream gives.
  uint32_t done = m_blockEnd - m_blockAt;
  if (done) std::memcpy(bytes, m_block.data() + m_blockAt, done);
  m_position += m_blockEnd;
  m_blockAt = m_blockEnd = 0;
  HRESULT hr = m_blockResult;
  const uint32_t need = n - done;
  if (SUCCEEDED(hr) && need >= kBlockSize) {
    uint32_t got = 0;
    hr = m_pStream->Read(bytes + done, need, &got);
    if (got > need) got = need;
    done += got;
    m_position += got;
    if (SUCCEEDED(hr) && got < need) hr = kZuvEndOfData;
  } else if (SUCCEEDED(hr)) {
    // A block from here, never past the archive's end, but at least what
    // is needed: the stream answers for those bytes.
    const uint32_t left = m_end > m_position ? m_end - m_position : 0;
    const uint32_t want = std::max(need, std::min(kBlockSize, left));
    if (m_block.size() < kBlockSize) {
      SpareBlock().Take(m_block);
      m_block.resize(kBlockSize);
    }
    uint32_t got = 0;
    hr = m_pStream->Read(m_block.data(), want, &got);
    if (got > want) got = want;
    if (SUCCEEDED(hr) && got < want) hr = kZuvEndOfData;
    const uint32_t take = std::min(got, need);
    std::memcpy(bytes + done, m_block.data(), take);
    m_blockAt = take;
    m_blockEnd = got;
    m_blockResult = hr;
    done += take;
  }
  if (done == n) return S_OK;
  std::memset(bytes + done, 0, n - done);
  m_result = FAILED(hr) ? hr : kZuvEndOfData;
  return m_result;
}

void ZBinaryObjectIn::DropBlock() {
  if (m_blockEnd > m_blockAt && m_seekable && m_pStream)
    m_pStream->Seek(static_cast<int32_t>(Position()), kZuvSeekSet, nullptr);
  m_position = Position();
  m_blockAt = m_blockEnd = 0;
  m_blockResult = S_OK;
}

template <class T>
inline HRESULT ZBinaryObjectIn::GetLE(T* value) {
  if (!value) return E_POINTER;
  // The block's bytes straight into the value; the rest in a call of its own,
  // so that this path needs no frame.
  if (SUCCEEDED(m_result) && sizeof(T) <= m_blockEnd - m_blockAt) {
    *value = ZuvLoadLE<T>(m_block.data() + m_blockAt);
    m_blockAt += sizeof(T);
    return S_OK;
  }
  return GetLESlow(value);
}

template <class T>
HRESULT ZBinaryObjectIn::GetLESlow(T* value) {
  uint8_t bytes[sizeof(T)];
  HRESULT hr = GetSlow(bytes, sizeof(T));
  *value = ZuvLoadLE<T>(bytes);
  return hr;
}

HRESULT ZBinaryObjectIn::ReadObject(IZTypedObject** out, uint32_t) {
  switch (m_state) {
    case kStateIdle:
      return Load(out);
    case kStateReading:
      break;
    default:
      return E_FAIL;
  }
  if (!out) return E_POINTER;
  *out = nullptr;
  uint32_t index = 0;
  HRESULT hr = NextCount(&index);
  if (FAILED(hr) || index == 0) return hr;
  if (index > m_objectCount)
    return Damaged("object reference %u beyond the %u objects", index, m_objectCount);
  // An object referred to before its turn to read is made now, with those
  // before it.
  if (index >= m_objects.size() && FAILED(CreateUpTo(index))) return m_result;
  // A container counts its holders in 16 bits: a name that would overflow
  // the count is damage, refused before the reference is taken.
  if (m_named[index] >= kMaxNames) {
    IZTypedObject* named = m_objects[index];
    ZuvClass* record = named->GetClass();
    if (record && record->GetCategory() == kComponentCategoryContainer)
      return Damaged("object %u (%s) is named more than %u times", index, ClassNameOf(named),
                     kMaxNames);
  } else {
    ++m_named[index];
  }
  // References back up the graph close no loop the walk would cut.
  if (m_reading && !m_readingBack) m_edges.push_back(index);
  // The writer numbers the objects an object refers to one after another,
  // so the object this many entries on is likely the one asked for next: its
  // header is fetched now, as the reference count below waits for its own.
  if (index + kAhead < m_objects.size()) __builtin_prefetch(m_objects[index + kAhead], 1);
  *out = m_objects[index];
  (*out)->AddRef();
  return S_OK;
}

HRESULT ZBinaryObjectIn::ReadInterface(void** out, REFIID iid) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IZTypedObject* object = nullptr;
  HRESULT hr = ReadObject(&object);
  if (FAILED(hr) || !object) return hr;
  hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

inline HRESULT ZBinaryObjectIn::NextCount(uint32_t* count) {
  // When the block holds the longest count, the count is decoded there in
  // one step (object indices of large archives take two or three bytes);
  // otherwise it is read byte by byte.
  if (SUCCEEDED(m_result) && m_blockEnd - m_blockAt >= kMaxCountBytes) {
    const uint8_t* bytes = m_block.data() + m_blockAt;
    uint32_t value = 0;
    for (uint32_t i = 0; i < kMaxCountBytes; ++i) {
      const uint8_t byte = bytes[i];
      // A fifth byte beyond 32 bits is left to the byte-by-byte path.
      if (i == kMaxCountBytes - 1 && (byte & 0xF0) != 0) break;
      value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) {
        m_blockAt += i + 1;
        *count = value;
        return S_OK;
      }
    }
  }
  return NextCountSlow(count);
}

HRESULT ZBinaryObjectIn::NextCountSlow(uint32_t* count) {
  *count = 0;
  uint32_t value = 0;
  for (uint32_t i = 0; i < kMaxCountBytes; ++i) {
    uint8_t byte = 0;
    HRESULT hr = Get(&byte, 1);
    if (FAILED(hr)) return hr;
    // The fifth byte holds the top 4 bits and ends the count.
    if (i == kMaxCountBytes - 1 && (byte & 0xF0) != 0)
      return Damaged("a count runs past 32 bits");
    value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) break;
  }
  *count = value;
  return S_OK;
}

HRESULT ZBinaryObjectIn::ReadCount(uint32_t* count) {
  if (!count) return E_POINTER;
  return NextCount(count);
}

HRESULT ZBinaryObjectIn::ReadString(ZString& text) {
  uint32_t index = 0;
  HRESULT hr = NextCount(&index);
  if (SUCCEEDED(hr) && index >= m_strings.size())
    hr = Damaged("string index %u beyond the %zu strings", index, m_strings.size());
  if (FAILED(hr)) {
    text.MakeEmpty();
    return hr;
  }
  // A text held 65535 times is copied for its next holder; the copy takes
  // the table's place, so that the holders after it share it rather than
  // each taking a copy of its own. The copy comes from the file's strings:
  // an arena that cannot give it fails the load, as for the table.
  ZString& shared = m_strings[index];
  if (shared.GetRep()->m_refCount >= ZString::kMaxRefCount &&
      shared.GetRep() != &ZString::c_NullRep.rep) {
    ZString copy;
    if (!copy.TrySet(shared.GetText(), shared.GetLength())) {
      LogErrorStream().PrintF(
          "Archive string %u, held 65535 times, refused a copy for its next holder: the '%s' "
          "arena is full\n",
          index, ZStringGetArena().GetName());
      text.MakeEmpty();
      if (SUCCEEDED(m_result)) m_result = E_OUTOFMEMORY;
      return m_result;
    }
    shared = copy;
  }
  text = shared;
  return S_OK;
}

HRESULT ZBinaryObjectIn::ReadAtomString(ZAtomString& atom) {
  ZString text;
  HRESULT hr = ReadString(text);
  if (SUCCEEDED(hr)) atom = text;
  return hr;
}

HRESULT ZBinaryObjectIn::ReadBlock16(void* block) {
  if (!block) return E_POINTER;
  return Get(block, 16);
}
HRESULT ZBinaryObjectIn::ReadDouble(double* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadFloat(float* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadUint64(uint64_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadInt64(int64_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadUint32(uint32_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadInt32(int32_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadUint16(uint16_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadInt16(int16_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadUint8(uint8_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadInt8(int8_t* value) { return GetLE(value); }
HRESULT ZBinaryObjectIn::ReadBool(bool* value) {
  if (!value) return E_POINTER;
  uint8_t byte = 0;
  HRESULT hr = Get(&byte, 1);
  *value = byte != 0;
  return hr;
}
HRESULT ZBinaryObjectIn::ReadBytes(void* buffer, uint32_t n) {
  if (n && !buffer) return E_POINTER;
  return Get(buffer, n);
}

// --- ZuvLoadObject -------------------------------------------------------------

HRESULT ZuvLoadObject(const char* path, IZTypedObject** out) {
  if (!out) return E_POINTER;
  ZFile file;
  HRESULT hr = file.Open(path, kZuvModeRead);
  if (FAILED(hr)) {
    LogErrorStream().PrintF("ZuvLoadObject: failed to open file '%s'!\n", path ? path : "");
    return hr;
  }
  IUnknown* unknown = ZuvInternalCreateInstance(CLSID_ZBufferedStream);
  IZObjectInputStream* reader = ZuvCreateBinaryObjectInputStream();
  if (!unknown || !reader) {
    // Nobody holds them yet: a reference and its release destroy them.
    for (IUnknown* made : {unknown, static_cast<IUnknown*>(reader)}) {
      if (!made) continue;
      made->AddRef();
      made->Release();
    }
    *out = nullptr;
    return E_FAIL;
  }
  // The buffered stream's IUnknown is its IZStream (its first map entry).
  auto* buffered = static_cast<ZBufferedStream*>(static_cast<IZStream*>(unknown));
  buffered->AddRef();
  reader->AddRef();
  buffered->SetStream(file.GetStream());
  reader->SetStream(buffered);
  hr = reader->ReadObject(out, 0);
  if (FAILED(hr))
    LogErrorStream().PrintF("ZuvLoadObject: ReadObject failed on file '%s'!\n", path ? path : "");
  reader->Release();
  buffered->Release();
  file.Close();
  return hr;
}
