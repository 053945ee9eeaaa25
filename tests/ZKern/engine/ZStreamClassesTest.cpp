// The multi storage, the multi, null and buffered streams, and the default
// storage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IZuvmo.h"
#include "StreamTestSupport.h"
#include "ZBufferedStream.h"
#include "ZFile.h"
#include "ZMemoryStream.h"
#include "ZMultiStorage.h"
#include "ZMultiStream.h"
#include "ZNullStream.h"
#include "ZWin32Storage.h"
#include "ZuvPtr.h"
#include "ZuvStorage.h"

namespace {

// CreateInstance returns one reference. The ZuvPtr takes its own, and the raw one is then
// released, leaving the ZuvPtr as the only owner.
template <class I>
ZuvPtr<I> CreateByClassId(REFCLSID clsid, REFIID iid) {
  I* object = nullptr;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(clsid, iid, reinterpret_cast<void**>(&object)), S_OK);
  ZuvPtr<I> held(object);
  if (object) object->Release();
  return held;
}

// The out pointer starts as a non-null marker, so a failure proves OpenStream wrote null. On
// success the stream is read whole and released here.
std::string OpenAndRead(IZStorage* storage, const char* name, HRESULT* hr) {
  IZStream* stream = reinterpret_cast<IZStream*>(0x10);
  *hr = storage->OpenStream(name, kZuvModeRead, &stream);
  if (FAILED(*hr)) {
    EXPECT_EQ(stream, nullptr) << name;
    return std::string();
  }
  std::string text = ReadAll(stream);
  stream->Release();
  return text;
}

// With no storage listed, every open and create fails with E_FAIL and nulls its out pointer.
// EnumElements and Stat report E_NOTIMPL, and GetStorage(0) returns null.
TEST(ZMultiStorage, AnEmptyListFailsWithANullOutPointer) {
  ZuvPtr<IZMultiStorage> multi = CreateByClassId<IZMultiStorage>(CLSID_ZMultiStorage, IID_IZMultiStorage);
  ASSERT_NE(multi.Get(), nullptr);
  IZStream* stream = reinterpret_cast<IZStream*>(0x10);
  IZStorage* storage = reinterpret_cast<IZStorage*>(0x10);
  EXPECT_EQ(multi->OpenStream("a", kZuvModeRead, &stream), E_FAIL);
  EXPECT_EQ(stream, nullptr);
  // The marker is reset before each call, so each null result is proved by its own call.
  stream = reinterpret_cast<IZStream*>(0x10);
  EXPECT_EQ(multi->CreateStream("a", kZuvModeWrite, &stream), E_FAIL);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(multi->OpenStorage("a", 0, &storage), E_FAIL);
  EXPECT_EQ(storage, nullptr);
  storage = reinterpret_cast<IZStorage*>(0x10);
  EXPECT_EQ(multi->CreateStorage("a", 0, &storage), E_FAIL);
  EXPECT_EQ(storage, nullptr);
  EXPECT_EQ(multi->EnumElements(nullptr), E_NOTIMPL);
  EXPECT_EQ(multi->Stat(nullptr), E_NOTIMPL);
  EXPECT_EQ(multi->GetClass(), &ZMultiStorage::c_class);
  EXPECT_EQ(multi->GetStorageCount(), 0u);
  EXPECT_EQ(multi->GetStorage(0), nullptr);
}

// Opens search the storages in list order and take the first match. AddStorage and InsertStorage
// both refuse a storage already listed, and AddStorage refuses null.
TEST(ZMultiStorage, SearchesItsStoragesInOrder) {
  TempFolder first;
  TempFolder second;
  first.Write("a.txt", "a of first");
  first.Write("both.txt", "both of first");
  second.Write("b.txt", "b of second");
  second.Write("both.txt", "both of second");
  second.Write("sub/c.txt", "c of second");
  ZuvPtr<ZWin32Storage> a(ZWin32Storage::Create(first.Path().c_str()));
  ZuvPtr<ZWin32Storage> b(ZWin32Storage::Create(second.Path().c_str()));
  ZuvPtr<IZMultiStorage> multi = CreateByClassId<IZMultiStorage>(CLSID_ZMultiStorage, IID_IZMultiStorage);

  EXPECT_EQ(multi->AddStorage(a), S_OK);
  EXPECT_EQ(multi->AddStorage(b), S_OK);
  EXPECT_EQ(multi->AddStorage(a), E_FAIL);  // listed already
  EXPECT_EQ(multi->InsertStorage(b), E_FAIL);
  EXPECT_EQ(multi->AddStorage(nullptr), E_FAIL);
  EXPECT_EQ(multi->GetStorageCount(), 2u);
  EXPECT_EQ(multi->GetStorage(0), static_cast<IZStorage*>(a.Get()));
  EXPECT_EQ(multi->GetStorage(1), static_cast<IZStorage*>(b.Get()));

  HRESULT hr;
  EXPECT_EQ(OpenAndRead(multi, "A.txt", &hr), "a of first");
  // The first storage has no b.txt, so the search goes on to the second.
  EXPECT_EQ(OpenAndRead(multi, "b.txt", &hr), "b of second");  // only the second has it
  EXPECT_EQ(OpenAndRead(multi, "both.txt", &hr), "both of first");
  ZuvPtr<IZStorage> sub;
  // OpenStorage searches the same way; only the second storage has "sub".
  ASSERT_EQ(multi->OpenStorage("sub", 0, &sub), S_OK);
  EXPECT_EQ(OpenAndRead(sub, "c.txt", &hr), "c of second");

  // Inserting puts a storage first.
  EXPECT_EQ(multi->RemoveStorage(b), S_OK);
  // A storage that is no longer listed cannot be removed again.
  EXPECT_EQ(multi->RemoveStorage(b), E_FAIL);
  EXPECT_EQ(multi->InsertStorage(b), S_OK);
  EXPECT_EQ(multi->GetStorage(0), static_cast<IZStorage*>(b.Get()));
  // b was inserted first, so both.txt now comes from the second folder.
  EXPECT_EQ(OpenAndRead(multi, "both.txt", &hr), "both of second");
}

// When every storage fails, the result is the last one tried: the directory's kZuvCannotOpenFile
// when it is last, E_ACCESSDENIED when the scripted storage is last. Each listed storage holds one
// reference from the multi storage.
TEST(ZMultiStorage, ReturnsTheLastFailureAndHoldsOneReferenceEach) {
  TempFolder folder;
  ZuvPtr<ZWin32Storage> directory(ZWin32Storage::Create(folder.Path().c_str()));
  ScriptedStorage denied(E_ACCESSDENIED);
  struct Case {
    IZStorage* first;
    IZStorage* second;
    HRESULT result;
  } cases[] = {
      {&denied, directory, kZuvCannotOpenFile},
      {directory, &denied, E_ACCESSDENIED},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    IZMultiStorage* multi = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZMultiStorage, IID_IZMultiStorage,
                                            reinterpret_cast<void**>(&multi)),
              S_OK);
    multi->AddStorage(c.first);
    multi->AddStorage(c.second);
    // The multi storage took exactly one reference on denied when it was added.
    EXPECT_EQ(denied.refs, 1);
    HRESULT hr;
    OpenAndRead(multi, "missing.txt", &hr);
    EXPECT_EQ(hr, c.result);
    // This is the only reference from CreateInstance, so the multi storage goes and its reference
    // on denied goes with it.
    multi->Release();
    EXPECT_EQ(denied.refs, 0);  // released with the multi storage
  }
  ::testing::internal::GetCapturedStderr();
}

// Write goes to every listed stream in order, including duplicates, and stops at the first
// failure, returning that result. An empty list swallows writes. AddStream refuses null and the
// multi stream itself.
TEST(ZMultiStream, WritesToEveryStreamInOrderAndStopsAtTheFirstFailure) {
  std::string journal;
  RecordingStream first(S_OK, '1', &journal);
  RecordingStream failing(E_ACCESSDENIED, 'F', &journal);
  RecordingStream last(S_OK, '3', &journal);
  ZuvPtr<IZStream> stream = CreateByClassId<IZStream>(CLSID_ZMultiStream, IID_IZStream);
  auto* multi = static_cast<ZMultiStream*>(stream.Get());

  EXPECT_EQ(multi->AddStream(nullptr), E_FAIL);
  EXPECT_EQ(multi->AddStream(multi), E_FAIL);
  EXPECT_EQ(multi->AddStream(&first), S_OK);
  EXPECT_EQ(multi->AddStream(&last), S_OK);
  EXPECT_EQ(multi->AddStream(&first), S_OK);  // a stream may be listed twice
  // Listed twice, first holds two references, one per entry.
  EXPECT_EQ(first.refs, 2);

  uint32_t done = 0;
  EXPECT_EQ(multi->Write("ab", 2, &done), S_OK);
  EXPECT_EQ(done, 2u);
  // The journal records the order of writes: first, last, first.
  EXPECT_EQ(journal, "131");
  EXPECT_EQ(first.written, "abab");
  EXPECT_EQ(last.written, "ab");

  // Removing takes the first occurrence.
  EXPECT_EQ(multi->RemoveStream(&first), S_OK);
  // failing is not listed yet and the multi stream never is, so both removals fail.
  EXPECT_EQ(multi->RemoveStream(&failing), E_FAIL);
  EXPECT_EQ(multi->RemoveStream(multi), E_FAIL);
  // Removing first's first entry left the list as last, first, with one reference each.
  EXPECT_EQ(first.refs, 1);
  EXPECT_EQ(multi->AddStream(&failing), S_OK);
  journal.clear();
  // last and first were written before failing refused, yet done reports 0.
  EXPECT_EQ(multi->Write("c", 1, &done), E_ACCESSDENIED);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(journal, "31F");  // list: last, first, failing
  // The list is emptied and every reference it held is released.
  multi->RemoveAllStreams();
  EXPECT_EQ(first.refs + last.refs + failing.refs, 0);
  EXPECT_EQ(multi->Write("d", 1, &done), S_OK);  // nothing listed: swallowed

  char buffer[4];
  EXPECT_EQ(multi->Read(buffer, 4, &done), E_NOTIMPL);
  EXPECT_EQ(multi->GetClass(), &ZMultiStream::c_class);

  // The log builds its channels before the object manager exists: straight
  // from the class, linked and counted like any instance.
  uint32_t live = ZMultiStream::c_class.GetInstanceCount();
  ZMultiStream* direct = ZuvClassAccess::New<ZMultiStream>();
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->AddRef(), 0u);
  EXPECT_EQ(ZMultiStream::c_class.GetInstanceCount(), live + 1);
  EXPECT_EQ(direct->Release(), 0u);
  EXPECT_EQ(ZMultiStream::c_class.GetInstanceCount(), live);
  // Seek, SetSize and Stat are not implemented on the multi stream.
  EXPECT_EQ(multi->Seek(0, kZuvSeekSet, nullptr), E_NOTIMPL);
  EXPECT_EQ(multi->SetSize(0), E_NOTIMPL);
  EXPECT_EQ(multi->Stat(nullptr), E_NOTIMPL);
}

// A write reports every byte done, reading is not implemented, and Seek and SetSize succeed. Stat
// still reports size 0 with the name "null".
TEST(ZNullStream, SwallowsEverything) {
  ZuvPtr<IZStream> stream = CreateByClassId<IZStream>(CLSID_ZNullStream, IID_IZStream);
  ASSERT_NE(stream.Get(), nullptr);
  uint32_t done = 0;
  uint32_t previous = 9;
  char buffer[4];
  EXPECT_EQ(stream->Write("abc", 3, &done), S_OK);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(stream->Read(buffer, 4, &done), E_NOTIMPL);
  EXPECT_EQ(stream->Seek(100, kZuvSeekSet, &previous), S_OK);
  // The seek reports 0, the position before it.
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(stream->SetSize(7), S_OK);
  ZStreamStats stats = {9, nullptr, 0};
  EXPECT_EQ(stream->Stat(&stats), S_OK);
  EXPECT_EQ(stats.size, 0u);
  EXPECT_STREQ(stats.name, "null");
  EXPECT_EQ(stats.kind, kZuvStatStream);
}

// The byte at i is (7i + i/251) mod 256; for example, i = 1 gives 7 and i = 251 gives 222. The
// slow term keeps the pattern from repeating every 256 bytes, so data read from a wrong offset
// shows up.
std::string Pattern(uint32_t size) {
  std::string data(size, '\0');
  for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

// The returned ZuvPtr takes its own reference before the one from CreateByClassId is dropped at
// return.
ZuvPtr<ZBufferedStream> NewBuffered() {
  ZuvPtr<IZStream> stream = CreateByClassId<IZStream>(CLSID_ZBufferedStream, IID_IZStream);
  return ZuvPtr<ZBufferedStream>(static_cast<ZBufferedStream*>(stream.Get()));
}

// For each size, one read asking for 10 bytes more than the stream holds returns all of it, over
// both memory and a file. The next 1-byte read reports kZuvEndOfData with 0 done, and a 0-byte
// read still succeeds.
TEST(ZBufferedStream, ReadsAWholeStreamInOneCallThenReportsItsEnd) {
  TempFolder temp;
  for (uint32_t size : {100000u, 131072u, 10u, 0u}) {
    std::string data = Pattern(size);
    temp.Write("data.bin", data);
    ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(
        reinterpret_cast<const uint8_t*>(data.data()), size));
    ZFile file;
    ASSERT_EQ(file.Open(temp.PathOf("data.bin").c_str(), kZuvModeRead), S_OK);
    for (IZStream* below : {static_cast<IZStream*>(memory.Get()), file.GetStream()}) {
      SCOPED_TRACE(testing::Message() << size << " bytes " << (below == memory.Get() ? "in memory" : "in a file"));
      ZuvPtr<ZBufferedStream> buffered = NewBuffered();
      buffered->SetStream(below);
      std::string read(size + 10, '\0');
      uint32_t done = 99;
      // An empty stream copies nothing, so even the first read reports kZuvEndOfData.
      EXPECT_EQ(buffered->Read(read.data(), size + 10, &done), size ? S_OK : kZuvEndOfData);
      EXPECT_EQ(done, size);
      EXPECT_TRUE(read.compare(0, size, data) == 0);
      EXPECT_EQ(buffered->Read(read.data(), 1, &done), kZuvEndOfData);
      EXPECT_EQ(done, 0u);
      EXPECT_EQ(buffered->Read(read.data(), 0, &done), S_OK);
    }
  }
}

// Block sizes 0 and 48 are refused and 64 accepted. With 64-byte blocks, 7-byte reads keep
// crossing block edges, and the seeks then land in different blocks.
TEST(ZBufferedStream, SmallReadsAndSeeksAcrossBlocks) {
  std::string data = Pattern(1000);
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(
      reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size())));
  ZuvPtr<ZBufferedStream> buffered = NewBuffered();
  EXPECT_EQ(buffered->SetBlockSize(0), E_INVALIDARG);
  EXPECT_EQ(buffered->SetBlockSize(48), E_INVALIDARG);
  EXPECT_EQ(buffered->SetBlockSize(64), S_OK);
  buffered->SetStream(memory);
  HRESULT hr;
  EXPECT_EQ(ReadAll(buffered, &hr, 7), data);
  EXPECT_EQ(hr, kZuvEndOfData);

  uint32_t previous = 0;
  char buffer[32];
  uint32_t done = 0;
  // ReadAll left the position at 1000, which the seek reports as previous.
  EXPECT_EQ(buffered->Seek(-10, kZuvSeekEnd, &previous), S_OK);
  EXPECT_EQ(previous, 1000u);
  EXPECT_EQ(buffered->Read(buffer, 32, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), data.substr(990));
  // Reading 10 bytes left the position at 1000; -500 takes it to 500, and the 20-byte read leaves
  // it at 520, which the next seek reports.
  EXPECT_EQ(buffered->Seek(-500, kZuvSeekCurrent, &previous), S_OK);
  EXPECT_EQ(buffered->Read(buffer, 20, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), data.substr(500, 20));
  EXPECT_EQ(buffered->Seek(123, kZuvSeekSet, &previous), S_OK);
  EXPECT_EQ(previous, 520u);
  EXPECT_EQ(buffered->Read(buffer, 5, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), data.substr(123, 5));
  // Origin 5 is none of the seek origins, so it is refused with E_INVALIDARG.
  EXPECT_EQ(buffered->Seek(0, 5, &previous), E_INVALIDARG);
  // No range check: a seek far past the end succeeds and the read finds nothing.
  EXPECT_EQ(buffered->Seek(5000000, kZuvSeekSet, &previous), S_OK);
  // The read past the end returns kZuvSeekOutOfRange rather than kZuvEndOfData, with 0 done.
  EXPECT_EQ(buffered->Read(buffer, 5, &done), kZuvSeekOutOfRange);
  EXPECT_EQ(done, 0u);

  ZStreamStats stats{};
  // Stat reports the size of the stream below, 1000 bytes, wherever the position is; Write is not
  // implemented and zeroes done.
  EXPECT_EQ(buffered->Stat(&stats), S_OK);
  EXPECT_EQ(stats.size, 1000u);
  EXPECT_EQ(buffered->Write("x", 1, &done), E_NOTIMPL);
  EXPECT_EQ(done, 0u);
}

// Without a stream below, Read and Stat fail. After a switch, the block read from the first stream
// is not reused: reading from 0 gives "bbbb", not the cached "aa".
TEST(ZBufferedStream, ANewStreamBelowDropsTheBufferedBlock) {
  ZuvPtr<IZMemoryMappedStream> first(ZuvCreateMemoryStream(reinterpret_cast<const uint8_t*>("aaaa"), 4));
  ZuvPtr<IZMemoryMappedStream> second(ZuvCreateMemoryStream(reinterpret_cast<const uint8_t*>("bbbb"), 4));
  ZuvPtr<ZBufferedStream> buffered = NewBuffered();
  char buffer[8];
  uint32_t done = 0;
  EXPECT_EQ(buffered->Read(buffer, 4, &done), E_FAIL);  // nothing below yet
  EXPECT_EQ(buffered->Stat(nullptr), E_FAIL);
  buffered->SetStream(first);
  EXPECT_EQ(buffered->Read(buffer, 2, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), "aa");
  buffered->SetStream(second);
  buffered->Seek(0, kZuvSeekSet, nullptr);
  EXPECT_EQ(buffered->Read(buffer, 8, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), "bbbb");
  buffered->SetStream(nullptr);
}

// A stream over memory whose reads fail from a position on.
class FailingFromStream final : public IZStream {
 public:
  // Reads succeed until the position reaches failAt; any read from there on returns E_ACCESSDENIED
  // with 0 done.
  FailingFromStream(std::string data, uint32_t failAt) : m_data(std::move(data)), m_failAt(failAt) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvStreamQueryInterface(this, iid, out);
  }
  // Fixed counts of 1 keep this stack object alive through any release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override {
    *done = 0;
    if (m_position >= m_failAt) return E_ACCESSDENIED;
    uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>(m_data.size()) - m_position);
    std::memcpy(buffer, m_data.data() + m_position, count);
    m_position += count;
    *done = count;
    return S_OK;
  }
  HRESULT Write(const void*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  // Only kZuvSeekSet moves the position; every origin reports the old position and returns S_OK.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override {
    if (previous) *previous = m_position;
    if (origin == kZuvSeekSet) m_position = static_cast<uint32_t>(offset);
    return S_OK;
  }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(ZStreamStats*) override { return E_NOTIMPL; }

 private:
  std::string m_data;
  uint32_t m_failAt;
  uint32_t m_position = 0;
};

// With 16-byte blocks and reads failing from 32, a 48-byte read fills two blocks and then fails on
// the third. The failure is returned with done = 32 and those 32 bytes already copied.
TEST(ZBufferedStream, AFailureBelowIsPassedOnWithWhatWasCopied) {
  FailingFromStream below(Pattern(100), 32);
  ZuvPtr<ZBufferedStream> buffered = NewBuffered();
  buffered->SetBlockSize(16);
  buffered->SetStream(&below);
  char buffer[64];
  uint32_t done = 0;
  EXPECT_EQ(buffered->Read(buffer, 48, &done), E_ACCESSDENIED);
  EXPECT_EQ(done, 32u);
  EXPECT_EQ(std::string(buffer, done), Pattern(32));
  // Seeking from the end needs the size, and Stat below returns E_NOTIMPL, which the buffered
  // stream passes on.
  EXPECT_EQ(buffered->Seek(0, kZuvSeekEnd, nullptr), E_NOTIMPL);  // Stat fails below
}

// Setting null first makes the start independent of earlier tests. With no default set, the root
// storage is returned, and the same object each time.
TEST(ZuvDefaultStorage, IsTheRootStorageUntilTheApplicationSetsOne) {
  ZuvSetDefaultStorage(nullptr);
  IZStorage* root = ZuvGetDefaultStorage();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root, static_cast<IZStorage*>(ZWin32RootStorage::GetRoot()));
  EXPECT_EQ(ZuvGetDefaultStorage(), root);

  // A search path over a folder becomes the default; ZFile finds names in it.
  TempFolder temp;
  // Only this temp folder holds the file, so finding it proves the name went through the storage
  // set as default.
  temp.Write("only/here.txt", "found");
  ZuvPtr<IZMultiStorage> multi = CreateByClassId<IZMultiStorage>(CLSID_ZMultiStorage, IID_IZMultiStorage);
  ZuvPtr<ZWin32Storage> folder(ZWin32Storage::Create(temp.Path().c_str()));
  multi->AddStorage(folder);
  ZuvSetDefaultStorage(multi);
  EXPECT_EQ(ZuvGetDefaultStorage(), static_cast<IZStorage*>(multi.Get()));
  ZFile file;
  // A relative name with the wrong case and backslashes resolves through the multi storage's
  // folder.
  ASSERT_EQ(file.Open("Only\\Here.txt", kZuvModeRead), S_OK);
  EXPECT_EQ(ReadAll(&file), "found");

  // The root storage lives on while someone holds it (the open log file
  // does) and becomes the default again when none is set.
  ZuvPtr<ZWin32RootStorage> held(ZWin32RootStorage::GetRoot());
  ASSERT_NE(held.Get(), nullptr);
  ZuvSetDefaultStorage(nullptr);
  // Once cleared, the default is again the root storage, the same object held here.
  EXPECT_EQ(ZuvGetDefaultStorage(), static_cast<IZStorage*>(held.Get()));
}

}  // namespace
