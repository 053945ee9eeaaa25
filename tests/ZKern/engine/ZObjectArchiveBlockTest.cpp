// The reader takes an archive's bytes in blocks read ahead from the stream
// (and large pieces straight from it). These tests use an archive of several
// blocks: its string table is larger than a block and its payload spans
// block boundaries. Truncations and stream failures around the boundaries
// must end the load as a per-value reader would (the stream's own failure,
// or the end of the data), over every kind of stream, leaving nothing
// behind; and a stream that can seek ends up where the archive's bytes end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveTestClasses.h"
#include "StreamTestSupport.h"
#include "ZMemoryStream.h"
#include "ZuvLogCapture.h"

namespace {

constexpr size_t kBlock = 0x10000;
constexpr HRESULT kReadFault = static_cast<HRESULT>(0x8003001E);

// A root node with a long unique name per link, linking 2500 scalar objects
// and 1200 named nodes.
Bytes LargeArchive() {
  ZuvPtr<ZTestNode> root = MakeNode(7, "root");
  std::vector<ZuvPtr<IZTypedObject>> keep;
  for (int i = 0; i < 2500; ++i) {
    ZuvPtr<ZTestScalars> s = MakeObject<ZTestScalars>();
    s->d = i * 0.5;
    s->u64 = 0x0123456789ABCDEFull + static_cast<uint64_t>(i);
    s->i32 = -i;
    s->count = static_cast<uint32_t>(i * 977);
    s->bytes[1] = static_cast<uint8_t>(i);
    root->AddLink(s.Get());
  }
  for (int i = 0; i < 1200; ++i) {
    std::string name = "node number " + std::to_string(i) + " with a name long enough to fill the table";
    root->AddLink(MakeNode(i, name.c_str()).Get());
  }
  Bytes bytes = SaveGraph(root.Get());
  root = nullptr;
  return bytes;
}

class ZObjectArchiveBlockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_archive = new Bytes(LargeArchive()); }
  static void TearDownTestSuite() {
    delete s_archive;
    s_archive = nullptr;
  }
  void TearDown() override {
    ZTestNode::BreakAllLinks();
    EXPECT_TRUE(ZTestNode::Live().empty());
  }
  static const Bytes& Archive() { return *s_archive; }

  // Every length near each block boundary, and a stride elsewhere.
  static std::vector<size_t> Lengths() {
    std::vector<size_t> lengths;
    const size_t size = Archive().size();
    for (size_t at = 0; at < size; at += 2003) lengths.push_back(at);
    for (size_t boundary = kBlock; boundary < size; boundary += kBlock)
      for (size_t at = boundary - 40; at <= boundary + 40; ++at) lengths.push_back(at);
    for (size_t at = size - 40; at < size; ++at) lengths.push_back(at);
    return lengths;
  }

  static Bytes* s_archive;
};

Bytes* ZObjectArchiveBlockTest::s_archive = nullptr;

// The loaded graph is the one that was saved.
void ExpectWhole(IZTypedObject* loaded) {
  ZTestNode* root = AsNode(loaded);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->links.size(), 3700u);
  auto* last = static_cast<ZTestScalars*>(root->links[2499]);
  EXPECT_EQ(last->u64, 0x0123456789ABCDEFull + 2499);
  EXPECT_EQ(last->count, 2499u * 977);
  EXPECT_EQ(AsNode(root->links[3699])->name,
            "node number 1199 with a name long enough to fill the table");
}

TEST_F(ZObjectArchiveBlockTest, TheArchiveSpansSeveralBlocksAndLoadsWhole) {
  ASSERT_GT(Archive().size(), 3 * kBlock);
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(Archive(), &loaded), S_OK);
  ExpectWhole(loaded);
  loaded->Release();
}

// A stream over the first `end` bytes of some that tells the whole size
// (by Stat only, like a zip entry, or by seeking too), then answers a read
// past `end` with `failure` for the bytes it cannot give.
class FailingStream final : public IZStream {
 public:
  FailingStream(const Bytes& bytes, size_t end, HRESULT failure, bool seekable)
      : m_bytes(bytes), m_end(end), m_failure(failure), m_seekable(seekable) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return ZuvStreamQueryInterface(this, iid, out); }
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override {
    size_t left = m_at < m_end ? m_end - m_at : 0;
    uint32_t taken = static_cast<uint32_t>(std::min<size_t>(n, left));
    std::copy_n(m_bytes.begin() + static_cast<ptrdiff_t>(m_at), taken, static_cast<uint8_t*>(buffer));
    m_at += taken;
    if (done) *done = taken;
    return taken < n ? m_failure : S_OK;
  }
  HRESULT Write(const void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override {
    if (previous) *previous = static_cast<uint32_t>(m_at);
    if (origin == kZuvSeekCurrent && offset == 0) return S_OK;
    if (!m_seekable) return E_NOTIMPL;
    size_t target = origin == kZuvSeekSet ? static_cast<size_t>(offset)
                    : origin == kZuvSeekEnd ? m_bytes.size() + static_cast<size_t>(offset)
                                            : m_at + static_cast<size_t>(offset);
    if (target > m_bytes.size()) return kZuvSeekOutOfRange;
    m_at = target;
    return S_OK;
  }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(ZStreamStats* stats) override {
    stats->size = static_cast<uint32_t>(m_bytes.size());
    stats->name = nullptr;
    stats->kind = kZuvStatStream;
    return S_OK;
  }
  int32_t refs = 0;

 private:
  const Bytes& m_bytes;
  size_t m_end;
  size_t m_at = 0;
  HRESULT m_failure;
  bool m_seekable;
};

HRESULT LoadFrom(IZStream* stream, IZTypedObject** out) {
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  EXPECT_EQ(reader->SetStream(stream), S_OK);
  HRESULT hr = reader->ReadObject(out, 0);
  reader->SetStream(nullptr);
  return hr;
}

TEST_F(ZObjectArchiveBlockTest, AStreamThatFailsMidwayFailsTheLoadWithItsOwnResult) {
  ZuvLogCapture log;  // the failures are logged; nothing here checks them
  for (bool seekable : {true, false}) {
    for (size_t end : Lengths()) {
      SCOPED_TRACE(testing::Message() << "seekable " << seekable << ", fails at " << end);
      FailingStream stream(Archive(), end, kReadFault, seekable);
      IZTypedObject* loaded = nullptr;
      ASSERT_EQ(LoadFrom(&stream, &loaded), kReadFault);
      ASSERT_EQ(loaded, nullptr);
      ASSERT_EQ(stream.refs, 0);
      ASSERT_TRUE(ZTestNode::Live().empty());
    }
    // Failures behind the archive's bytes are never asked for.
    FailingStream whole(Archive(), Archive().size(), kReadFault, seekable);
    IZTypedObject* loaded = nullptr;
    ASSERT_EQ(LoadFrom(&whole, &loaded), S_OK);
    ExpectWhole(loaded);
    loaded->Release();
  }
}

// The result and the log lines of a load (without the time stamps, and
// without the line of a class that initialises on first use).
struct Outcome {
  HRESULT result;
  std::vector<std::string> log;
  bool operator==(const Outcome&) const = default;
};

TEST_F(ZObjectArchiveBlockTest, TruncationsEndTheSameOverEveryKindOfStream) {
  TempFolder folder;
  const std::string path = folder.PathOf("cut.zuv");
  for (size_t size : Lengths()) {
    SCOPED_TRACE(size);
    const Bytes cut(Archive().begin(), Archive().begin() + static_cast<ptrdiff_t>(size));
    auto outcome = [&](auto load) {
      ZuvLogCapture log;
      IZTypedObject* loaded = nullptr;
      HRESULT hr = load(&loaded);
      EXPECT_EQ(loaded, nullptr);
      EXPECT_TRUE(ZTestNode::Live().empty());
      std::vector<std::string> lines = log.Lines();
      std::erase_if(lines, [](const std::string& line) { return line.find("Initialising class") != std::string::npos; });
      return Outcome{hr, lines};
    };
    // A memory stream: the truncation is the end of its data.
    const Outcome memory = outcome([&](IZTypedObject** out) { return LoadGraph(cut, out); });
    ASSERT_TRUE(memory.result == kZuvEndOfData || memory.result == E_FAIL) << std::hex << memory.result;
    // A stream that tells its size by Stat alone and ends there.
    FailingStream statOnly(cut, cut.size(), kZuvEndOfData, false);
    EXPECT_EQ(outcome([&](IZTypedObject** out) { return LoadFrom(&statOnly, out); }), memory);
    // A file behind ZuvLoadObject's buffered stream; its own line follows.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    Outcome file = outcome([&](IZTypedObject** out) { return ZuvLoadObject(path.c_str(), out); });
    ASSERT_FALSE(file.log.empty());
    EXPECT_NE(file.log.back().find("ZuvLoadObject: ReadObject failed on file"), std::string::npos);
    file.log.pop_back();
    EXPECT_EQ(file, memory);
  }
}

TEST_F(ZObjectArchiveBlockTest, AStreamIsLeftWhereTheArchiveEnds) {
  Bytes bytes = Archive();
  const std::string trailer = "bytes of someone else";
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadFrom(memory, &loaded), S_OK);
  ExpectWhole(loaded);
  loaded->Release();
  uint32_t position = 0;
  ASSERT_EQ(memory->Seek(0, kZuvSeekCurrent, &position), S_OK);
  EXPECT_EQ(position, Archive().size());
  char rest[64] = {};
  uint32_t done = 0;
  ASSERT_EQ(memory->Read(rest, sizeof rest, &done), S_OK);
  EXPECT_EQ(std::string(rest, done), trailer);
}

}  // namespace
