// Damaged object archives: a corpus of archives broken in one place each,
// every truncation of a good archive, and archives with random bytes
// changed. Each load fails with a clear result and a log line (or, for a
// random change that still reads, succeeds), never crashes, and leaves no
// object behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveTestClasses.h"
#include "StreamTestSupport.h"
#include "ZBufferedStream.h"
#include "ZMemoryStream.h"
#include "ZuvConfig.h"
#include "ZuvLogCapture.h"

namespace {

// Unknown class ids send the object manager to the class database: the
// tests give it an empty home of their own.
class ZObjectArchiveDamageTest : public ::testing::Test {
 protected:
  // SetUp saves the current HOME and points it at the fixture's empty temp folder. Damage cases
  // with unknown class ids then search a class database that holds nothing. The ASSERT ends the
  // test if HOME cannot be set.
  void SetUp() override {
    m_oldHome = ZuvGetConfigVar("HOME");
    ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(m_home.Path().c_str())), S_OK);
  }
  // HOME is restored first. Links between test nodes are broken before the live check, because a
  // cycle of links keeps its nodes alive even after every outside reference has been released.
  void TearDown() override {
    ZuvSetConfigVar("HOME", m_oldHome);
    ZTestNode::BreakAllLinks();
    EXPECT_TRUE(ZTestNode::Live().empty());
  }

 private:
  // The folder lives as long as the fixture, so HOME names an existing directory for the whole
  // test body.
  TempFolder m_home;
  ZString m_oldHome;
};

// Two nodes and a leaf (the root, index 3) that refers to both.
ArchiveImage GoodImage() {
  // Object indices start at 1: objects 1 and 2 are of the first type and object 3, the root, is of
  // the second.
  ArchiveImage image;
  // Each type entry holds a class id, a name and an instance count. The counts 2 + 1 must equal
  // the object count of 3 that the damage cases compare against.
  image.types = {{CLSID_ZTestNode, "ZTestNode", 2}, {CLSID_ZTestLeaf, "ZTestLeaf", 1}};
  image.root = 3;
  // String index 0 is the empty string, "alpha" is 1 and "beta" is 2, the indices that NodePayload
  // and the leaf's tag use.
  image.strings = {"", "alpha", "beta"};
  // The leaf's payload has value 3, name string 0 and links to objects 1 and 2, followed by the
  // two fields the leaf adds.
  Bytes leaf = NodePayload(3, 0, {1, 2});
  PutU32(leaf, 0x3F800000);  // weight 1.0
  PutCount(leaf, 1);         // tag "alpha"
  // Objects are laid out in index order. In object 1's payload, bytes 0 to 3 hold the value, byte
  // 4 the name index, byte 5 the link count and byte 6 its one link. The damage cases below patch
  // these offsets, so they depend on NodePayload's layout.
  image.payload = Concat({NodePayload(1, 1, {2}), NodePayload(2, 2, {}), leaf});
  return image;
}

// Each case has a label for SCOPED_TRACE, a maker for the damaged bytes, the HRESULT the load must
// return and a substring that must appear in the log.
struct DamageCase {
  const char* what;
  std::function<Bytes()> make;
  HRESULT expected;
  std::string logged;
};

// An image with a change applied to it before it is built.
std::function<Bytes()> Changed(std::function<void(ArchiveImage&)> change) {
  // The change is captured by value and applied to a fresh GoodImage on each call, before Build,
  // so no case sees another case's change.
  return [change] {
    ArchiveImage image = GoodImage();
    change(image);
    return image.Build();
  };
}

// A built good image with bytes patched.
std::function<Bytes()> Patched(std::function<void(Bytes&, const ArchiveImage&)> patch) {
  // The patch runs on the finished bytes. It gets the image so that offset helpers such as
  // SchemaAt, StringsAt and PayloadAt can locate sections in those bytes.
  return [patch] {
    ArchiveImage image = GoodImage();
    Bytes bytes = image.Build();
    patch(bytes, image);
    return bytes;
  };
}

// This is the baseline every damage case starts from. The root is the leaf with value 3, its tag
// resolves to "alpha", and its second link is object 2, named "beta".
TEST_F(ZObjectArchiveDamageTest, TheGoodImageLoads) {
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(GoodImage().Build(), &loaded), S_OK);
  ZTestNode* root = AsNode(loaded);
  EXPECT_EQ(root->value, 3);
  // The static_cast to ZTestLeaf is valid only because object 3 is of the ZTestLeaf type.
  EXPECT_EQ(ZString(static_cast<ZTestLeaf*>(root)->tag), "alpha");
  EXPECT_EQ(AsNode(root->links[1])->name, "beta");
  // LoadGraph handed over one reference; releasing it lets TearDown find no live nodes.
  loaded->Release();
}

TEST_F(ZObjectArchiveDamageTest, EachDamagedArchiveFailsCleanly) {
  const DamageCase cases[] = {
      {"an empty file", [] { return Bytes(); }, kZuvEndOfData, "Bad archive header!"},
      {"a cut header", Patched([](Bytes& b, const ArchiveImage&) { b.resize(40); }), kZuvEndOfData,
       "Bad archive header!"},
      {"another tag", Patched([](Bytes& b, const ArchiveImage&) { b[0] = 'X'; }), E_FAIL,
       "Bad magic!"},
      {"another version", Patched([](Bytes& b, const ArchiveImage&) { b[7] = 2; }), E_FAIL,
       "Bad version!"},
      {"a type table past the end",
       Patched([](Bytes& b, const ArchiveImage&) { SetU32At(b, ArchiveImage::kTypeCountAt, 5); }),
       E_FAIL, "the type table (5 entries) runs past the end of the file"},
      {"a huge type count",
       Patched([](Bytes& b, const ArchiveImage&) {
         // Only the part of the message up to the count is required in the log.
         SetU32At(b, ArchiveImage::kTypeCountAt, 0xFFFFFFFF);
       }),
       E_FAIL, "the type table (4294967295 entries)"},
      {"an object count the types do not give",
       Patched([](Bytes& b, const ArchiveImage&) { SetU32At(b, ArchiveImage::kObjectCountAt, 4); }),
       E_FAIL, "the instance counts add up to 3, not to the object count 4"},
      {"instance counts that wrap 32 bits",
       Changed([](ArchiveImage& i) {
         // The sum 0xFFFFFFFF + 1 is 4294967296, which is 0 in 32 bits and so equals this
         // objectCount. The expected log shows the full sum, so the counts must be added without
         // wrapping.
         i.types[0].count = 0xFFFFFFFF;
         i.objectCount = 0;  // 0xFFFFFFFF + 1 as 32 bits
       }),
       E_FAIL, "the instance counts add up to 4294967296"},
      {"root 0", Changed([](ArchiveImage& i) { i.root = 0; }), E_FAIL,
       "root index 0 is not one of the 3 objects"},
      {"a root past the objects", Changed([](ArchiveImage& i) { i.root = 4; }), E_FAIL,
       "root index 4 is not one of the 3 objects"},
      {"a schema block past the end",
       Patched([](Bytes& b, const ArchiveImage& i) { SetU32At(b, i.SchemaAt() + 8, 1u << 30); }),
       E_FAIL, "the schema block (1073741824 bytes) runs past the end of the file"},
      {"a huge string count",
       Patched([](Bytes& b, const ArchiveImage& i) { SetU32At(b, i.StringsAt() + 4, 0x40000000); }),
       E_FAIL, "the string table (1073741824 strings, 12 bytes) runs past the end of the file"},
      {"string data past the end",
       Patched([](Bytes& b, const ArchiveImage& i) { SetU32At(b, i.StringsAt() + 8, 0xFFFFFFF0); }),
       E_FAIL, "the string table (3 strings, 4294967280 bytes)"},
      {"an offset past the string data",
       Patched([](Bytes& b, const ArchiveImage& i) { SetU32At(b, i.StringsAt() + 12 + 4, 12); }),
       E_FAIL, "string 1 has the offset 12, which begins no text of the 12 bytes"},
      {"an offset inside a text",
       Patched([](Bytes& b, const ArchiveImage& i) { SetU32At(b, i.StringsAt() + 12 + 8, 3); }),
       E_FAIL, "string 2 has the offset 3, which begins no text"},
      {"a text without its terminator",
       Patched([](Bytes& b, const ArchiveImage& i) { b[i.PayloadAt() - 1] = 'x'; }),
       E_FAIL, "string 2 runs past the end of the string table"},
      {"an object reference past the objects",
       Changed([](ArchiveImage& i) {
         // Byte 5 is object 1's link count and byte 6 its single link, per NodePayload(1, 1, {2}).
         i.payload[5] = 1;  // object 1: one link...
         i.payload[6] = 9;  // ...to object 9
       }),
       E_FAIL, "object reference 9 beyond the 3 objects"},
      {"a string index past the table",
       Changed([](ArchiveImage& i) { i.payload[4] = 7; }), E_FAIL,
       "string index 7 beyond the 3 strings"},
      {"a count of more than 32 bits",
       Changed([](ArchiveImage& i) {
         // This replaces object 1's seven bytes (value, name and one link) with value 1, name 0
         // and a count spread over five bytes that carries more than 32 bits.
         Bytes node = {1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};
         i.payload.erase(i.payload.begin(), i.payload.begin() + 7);
         i.payload.insert(i.payload.begin(), node.begin(), node.end());
       }),
       E_FAIL, "a count runs past 32 bits"},
      {"a class nobody has",
       Changed([](ArchiveImage& i) {
         // No test class has this id, so the lookup reaches the class database in the empty HOME
         // and fails.
         i.types[0].clsid = ZuvGuid("0E7B2813-0DA6-48EB-8FA1-4AC9527CFBD9");
         i.types[0].name = "ZNowhere";
       }),
       E_FAIL, "Unable to find class: ZNowhere"},
      {"a class that is not persistent",
       Changed([](ArchiveImage& i) {
         // This id belongs to an existing class that is not persistent, so the loader must refuse
         // it even though the class can be found.
         i.types[0].clsid = CLSID_ZBufferedStream;
         i.types[0].name = "ZBufferedStream";
       }),
       E_FAIL, "Unable to find class: ZBufferedStream"},
      {"a class name that fills its field",
       Changed([](ArchiveImage& i) {
         // The name fills all 32 characters of its field. The expected log requires exactly those
         // 32 characters followed by a newline, so nothing beyond the field may be read into the
         // name.
         i.types[0].clsid = ZuvGuid("0E7B2813-0DA6-48EB-8FA1-4AC9527CFBD9");
         i.types[0].name = std::string(32, 'N');
       }),
       E_FAIL, "Unable to find class: " + std::string(32, 'N') + "\n"},
      {"millions of objects in a few bytes",
       Changed([](ArchiveImage& i) { i.types[0].count = 10000000; }), E_FAIL,
       "10000001 objects cannot fit the 26 bytes left"},
  };
  // Each case gets its own log capture, so the search below sees only that load's output.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    ZuvLogCapture log;
    // The out pointer starts as a non-null marker, so the check below proves LoadGraph wrote null
    // on failure.
    IZTypedObject* loaded = reinterpret_cast<IZTypedObject*>(uintptr_t{1});
    EXPECT_EQ(LoadGraph(c.make(), &loaded), c.expected);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    // Checking here, as well as in TearDown, ties any leftover node to its case through
    // SCOPED_TRACE.
    EXPECT_TRUE(ZTestNode::Live().empty());
  }
}

// A stream over bytes that cannot seek, so the reader cannot learn its size.
class UnseekableStream final : public IZStream {
 public:
  // The stream keeps its own copy of the bytes and a read position that starts at 0.
  explicit UnseekableStream(const Bytes& bytes) : m_bytes(bytes) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvStreamQueryInterface(this, iid, out);
  }
  // Reference counts are fixed at 1, so releases by the reader never destroy this stack object.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Reads copy min(n, bytes left). For example, 10 bytes with 8 already read and n = 4 gives 2
  // bytes. Asking for more than zero bytes at the end returns kZuvEndOfData with done = 0.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override {
    size_t left = m_bytes.size() - m_at;
    uint32_t taken = n < left ? n : static_cast<uint32_t>(left);
    std::copy(m_bytes.begin() + m_at, m_bytes.begin() + m_at + taken, static_cast<uint8_t*>(buffer));
    m_at += taken;
    if (done) *done = taken;
    return taken == 0 && n > 0 ? kZuvEndOfData : S_OK;
  }
  HRESULT Write(const void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
  // Seek and Stat both fail, so the reader cannot learn the size up front and has to notice
  // truncation from short reads alone.
  HRESULT Seek(int32_t, int32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(ZStreamStats*) override { return E_NOTIMPL; }

 private:
  Bytes m_bytes;
  size_t m_at = 0;
};

// A graph saved by the writer is cut to every length from 0 up to its full size. Each prefix is
// loaded twice: once through LoadGraph and once through a reader over an unseekable stream. Only
// the full length may succeed, and neither route may leave a node alive.
TEST_F(ZObjectArchiveDamageTest, EveryTruncationFailsAndLeavesNothing) {
  // A graph with sharing, strings and atoms, saved by the writer.
  ZuvPtr<ZTestLeaf> root = MakeLeaf(1, 0.25f, "tag-one", "root");
  ZuvPtr<ZTestNode> shared = MakeNode(2, "shared");
  ZuvPtr<ZTestLeaf> leaf = MakeLeaf(3, 2.0f, "tag-two", "leaf");
  // shared appears twice in root's links and once in leaf's, so the archive must express sharing;
  // the trailing nullptr adds a null link.
  root->SetLinks({shared.Get(), leaf.Get(), shared.Get(), nullptr});
  leaf->SetLinks({shared.Get()});
  Bytes good = SaveGraph(root.Get());
  // All three references are dropped before loading, so the later Live() checks count only nodes
  // the loads created.
  root = nullptr;
  shared = nullptr;
  leaf = nullptr;
  ASSERT_TRUE(ZTestNode::Live().empty());

  for (size_t size = 0; size <= good.size(); ++size) {
    // size 0 is the empty file, and size == good.size() is the intact archive.
    Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(size));
    bool whole = size == good.size();
    IZTypedObject* loaded = nullptr;
    EXPECT_EQ(SUCCEEDED(LoadGraph(cut, &loaded)), whole) << size;
    // Whatever the load handed back is released, so the Live() check counts only nodes the load
    // itself left behind.
    if (loaded) loaded->Release();
    EXPECT_TRUE(ZTestNode::Live().empty()) << size;

    // The same through a stream that cannot tell its size.
    UnseekableStream stream(cut);
    // A new reader per length keeps any state from an earlier failed read from carrying over.
    ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
    ASSERT_EQ(reader->SetStream(&stream), S_OK);
    loaded = nullptr;
    EXPECT_EQ(SUCCEEDED(reader->ReadObject(&loaded, 0)), whole) << size;
    if (loaded) loaded->Release();
    EXPECT_TRUE(ZTestNode::Live().empty()) << size;
  }
}

// 3000 copies of a saved graph get one to three bytes changed each, never inside a class id. Every
// load must either succeed with an object or fail with null, and must leave no live node behind.
TEST_F(ZObjectArchiveDamageTest, ArchivesWithRandomBytesChangedNeverCrash) {
  // A graph with a cycle: damage may make more of them, which the test
  // breaks after each load.
  ZuvPtr<ZTestLeaf> root = MakeLeaf(1, 0.5f, "fuzz", "root");
  ZuvPtr<ZTestNode> a = MakeNode(2, "a");
  ZuvPtr<ZTestNode> b = MakeNode(3, "b");
  root->SetLinks({a.Get(), b.Get()});
  // a links back to root, forming the cycle root → a → root that references alone never free.
  a->SetLinks({b.Get(), root.Get()});
  Bytes good = SaveGraph(root.Get());
  // Breaking the links before dropping the three pointers frees every node before the rounds
  // begin.
  ZTestNode::BreakAllLinks();
  root = nullptr;
  a = nullptr;
  b = nullptr;

  // Class ids stay as they are: an unknown one only sends the object
  // manager to the class database, which the corpus covers.
  const size_t typesAt = 64;
  // The type count is read from the good archive, so the skipped region covers however many type
  // entries the writer produced.
  const size_t typeCount = U32At(good, ArchiveImage::kTypeCountAt);
  // Type entries start at byte 64 and are 64 bytes each, with the class id in bytes 16 to 31 of an
  // entry. With two types, bytes 80–95 and 144–159 are left alone.
  auto isClassId = [&](size_t at) {
    if (at < typesAt || at >= typesAt + 64 * typeCount) return false;
    size_t within = (at - typesAt) % 64;
    return within >= 16 && within < 32;
  };
  // A fixed seed and a multiply-add step give the same 3000 rounds on every run, so a failing
  // round number can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The shift drops the low 8 bits, which repeat with short periods in a generator of this kind.
    return seed >> 8;
  };
  int loadedCount = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = good;
    // Each round makes 1 to 3 changes. A position that lands on a class id is skipped rather than
    // redrawn, so a round may change fewer bytes.
    int changes = 1 + static_cast<int>(next() % 3);
    for (int i = 0; i < changes; ++i) {
      size_t at = next() % bytes.size();
      if (isClassId(at)) continue;
      // The new value can equal the old one, which leaves that byte unchanged.
      bytes[at] = static_cast<uint8_t>(next());
    }
    IZTypedObject* loaded = nullptr;
    if (SUCCEEDED(LoadGraph(bytes, &loaded))) {
      ++loadedCount;
      ASSERT_NE(loaded, nullptr);
      loaded->Release();
    } else {
      EXPECT_EQ(loaded, nullptr);
    }
    // Damage can create new cycles among loaded nodes, so links are broken after every load before
    // checking that nothing is left.
    ZTestNode::BreakAllLinks();
    ASSERT_TRUE(ZTestNode::Live().empty()) << round;
  }
  // Changes to values and names still read: both outcomes were seen.
  EXPECT_GT(loadedCount, 0);
  // Both bounds must hold: some rounds load and some fail, so the random changes reach the
  // loader's checks as well as its normal path.
  EXPECT_LT(loadedCount, 3000);
}

}  // namespace
