// The object archive writer: the exact bytes of small graphs, counts,
// strings, class names, the state rules and failures of the stream or of
// an object's Write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ArchiveTestClasses.h"
#include "StreamTestSupport.h"
#include "ZBinaryObjectOut.h"
#include "ZMemoryStream.h"
#include "ZuvLogCapture.h"
#include "../startup/StartupTestSupport.h"

namespace {

// One type-table entry of 64 bytes: the "TYPE" tag, 1, the instance count, 0, the 16-byte class
// id, then the name padded to 32 bytes.
Bytes TypeEntry(const GUID& clsid, const std::string& name, uint32_t count) {
  Bytes out;
  PutText(out, "TYPE");
  PutU32(out, 1);
  PutU32(out, count);
  PutU32(out, 0);
  PutGuid(out, clsid);
  PutPadded(out, name, 32);
  return out;
}

// A 64-byte header: the magic bytes and 0, 0, 0, 1, zeros up to offset 24, then the type count,
// object count and root index, then zeros up to 64.
Bytes Header(uint32_t types, uint32_t objects, uint32_t root) {
  Bytes out = {'M', 'O', 'I', 'K', 0, 0, 0, 1};
  out.resize(24, 0);
  PutU32(out, types);
  PutU32(out, objects);
  PutU32(out, root);
  out.resize(64, 0);
  return out;
}

// A schema section with no content: its tag and 12 zero bytes, 16 bytes in all.
const Bytes kEmptySchema = {'S', 'C', 'H', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(ZBinaryObjectOut, WritesTheExactBytesOfASmallGraph) {
  // A leaf that refers to another leaf: the class is listed with its base
  // class, which has no instances.
  ZuvPtr<ZTestLeaf> child = MakeLeaf(-1, 0.0f, "");
  ZuvPtr<ZTestLeaf> root = MakeLeaf(7, 0.5f, "a");
  root->SetLinks({child.Get()});

  ZuvLogCapture log;
  Bytes bytes = SaveGraph(root.Get());
  // The string table: tag, string count 2, text size 3, the offset of each string (0 for "", 1 for
  // "a"), then the texts, each ending in a zero.
  Bytes strings = {'S', 'T', 'R', 'S', 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 'a', 0};
  // Each node is value (int32), name index, link count and link indices; a leaf adds weight
  // (float) and tag index. The root has value 7, name 0 (""), 1 link to object 2, 0.5f and tag 1
  // ("a"); the child has -1, "", no links, 0.0f and "".
  Bytes objects = {7, 0, 0, 0, 0, 1, 2, 0x00, 0x00, 0x00, 0x3F, 1,   // the root: index 1
                   0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0};     // the child: index 2
  Bytes expected = Concat({Header(2, 2, 1), TypeEntry(CLSID_ZTestLeaf, "ZTestLeaf", 2),
                           TypeEntry(CLSID_ZTestNode, "ZTestNode", 0), kEmptySchema, strings,
                           objects});
  EXPECT_EQ(bytes, expected);
  ExpectInOrder(log.Lines(), {"+ ZKern      | ZTestLeaf : 2 instances",
                            "+ ZKern      | ZTestNode : 0 instances",
                            "+ ZKern      | 2 objects total"});

  // The same graph always gives the same bytes.
  EXPECT_EQ(SaveGraph(root.Get()), expected);
}

TEST(ZBinaryObjectOut, AnObjectThatWritesNoStringHasOnlyTheEmptyString) {
  ZuvPtr<ZTestScalars> scalars = MakeObject<ZTestScalars>();
  Bytes bytes = SaveGraph(scalars.Get());
  // No string is written, so the table holds only "": count 1, size 1, offset 0, and a single zero
  // byte.
  Bytes expected = Concat({Header(1, 1, 1), TypeEntry(CLSID_ZTestScalars, "ZTestScalars", 1),
                           kEmptySchema, {'S', 'T', 'R', 'S', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}});
  // Then the payload: 16 + 8 + 4 + 8 + 8 + 4 + 4 + 2 + 2 + 1 + 1 + 1 + 3 bytes and a count.
  expected.resize(expected.size() + 63, 0);
  EXPECT_EQ(bytes, expected);
}

TEST(ZBinaryObjectOut, CountsTakeOneToFiveBytes) {
  struct Case {
    uint32_t count;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  // The count is the last field of the payload, so its encoding is the archive's tail. Each byte
  // carries 7 bits, low bits first, with the high bit set on every byte but the last: 128 gives
  // 0x80 0x01, and the 32 bits of 0xFFFFFFFF need four full groups plus 0x0F.
  for (const Case& c : cases) {
    ZuvPtr<ZTestScalars> scalars = MakeObject<ZTestScalars>();
    scalars->count = c.count;
    Bytes bytes = SaveGraph(scalars.Get());
    ASSERT_GE(bytes.size(), c.bytes.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<ptrdiff_t>(c.bytes.size()), bytes.end()), c.bytes)
        << c.count;

    IZTypedObject* loaded = nullptr;
    // Reading the bytes back must decode the same value, so the encoding holds both ways.
    ASSERT_EQ(LoadGraph(bytes, &loaded), S_OK);
    EXPECT_EQ(static_cast<ZTestScalars*>(loaded)->count, c.count);
    loaded->Release();
  }
}

TEST(ZBinaryObjectOut, NullReferencesSharedObjectsAndCyclesAreWrittenOnce) {
  ZuvPtr<ZTestNode> root = MakeNode(1);
  ZuvPtr<ZTestNode> shared = MakeNode(2);
  root->SetLinks({shared.Get(), nullptr, shared.Get(), root.Get()});
  // shared is written once and the root refers to itself, so only 2 objects are counted. Index 0
  // is null, and objects are numbered from 1 in the order they are written.
  Bytes bytes = SaveGraph(root.Get());
  // This breaks the root's link to itself, so it can be released at the end of the test.
  root->ClearLinks();

  ArchiveImage image;
  image.types = {{CLSID_ZTestNode, "ZTestNode", 2}};
  EXPECT_EQ(U32At(bytes, ArchiveImage::kObjectCountAt), 2u);
  Bytes payload = {1, 0, 0, 0, 0, 4, 2, 0, 2, 1,   // root: shared, null, shared, itself
                   2, 0, 0, 0, 0, 0};              // shared
  EXPECT_EQ(Bytes(bytes.begin() + static_cast<ptrdiff_t>(image.PayloadAt()), bytes.end()), payload);
}

TEST(ZBinaryObjectOut, AStringWrittenTwiceHasOneEntryAndTextsAreStoredInByteOrder) {
  ZuvPtr<ZTestNode> root = MakeNode(0, "b");
  ZuvPtr<ZTestNode> second = MakeNode(0, "\xC3\xA9");  // above every ASCII text
  ZuvPtr<ZTestNode> third = MakeNode(0, "b");
  root->SetLinks({second.Get(), third.Get()});
  Bytes bytes = SaveGraph(root.Get());
  root->ClearLinks();

  // Indices in order of first use ("" 0, "b" 1, "\xC3\xA9" 2); texts in
  // byte order ("" at 0, "b" at 1, "\xC3\xA9" at 3).
  size_t at = 64 + 64 + 16;
  // A string's index is its order of first use, while the texts are laid out sorted by bytes; 0xC3
  // sorts after every ASCII byte. The offset table is read by index: "" at 0, "b" at 1, "\xC3\xA9"
  // at 3, for a text size of 1 + 2 + 3 = 6.
  Bytes table = {'S', 'T', 'R', 'S', 3, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0,
                 0, 'b', 0, 0xC3, 0xA9, 0};
  EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + table.size()), table);
  // The three nodes name strings 1, 2 and 1.
  Bytes payload(bytes.begin() + at + table.size(), bytes.end());
  // The root has value 0, name 1, two links (2 and 3); the second node has name 2 and no links;
  // the third has name 1 and no links.
  EXPECT_EQ(payload, (Bytes{0, 0, 0, 0, 1, 2, 2, 3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0}));
}

TEST(ZBinaryObjectOut, AClassNameOfFortyCharactersIsCutTo31) {
  ASSERT_EQ(std::strlen(ZTestClassNameOfExactlyFortyCharacters40::c_class.GetClassName()), 40u);
  ZuvPtr<ZTestClassNameOfExactlyFortyCharacters40> object =
      MakeObject<ZTestClassNameOfExactlyFortyCharacters40>();
  Bytes bytes = SaveGraph(object.Get());
  // The name field of the only type entry starts 32 bytes into it: after the tag, three u32 fields
  // and the class id.
  Bytes name(bytes.begin() + 64 + 32, bytes.begin() + 64 + 64);
  Bytes expected;
  PutPadded(expected, std::string("ZTestClassNameOfExactlyFortyCharacters40").substr(0, 31), 32);
  EXPECT_EQ(name, expected);
}

TEST(ZBinaryObjectOut, TypedWritesOutsideASaveFailAndLeaveNoString) {
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  uint8_t block[16] = {};
  // With no save running, typed writes are refused.
  EXPECT_EQ(writer->WriteString(ZString("idle")), E_FAIL);
  EXPECT_EQ(writer->WriteAtomString(ZAtomString(ZString("idle-atom"))), E_FAIL);
  EXPECT_EQ(writer->WriteCount(1), E_FAIL);
  EXPECT_EQ(writer->WriteBlock16(block), E_FAIL);
  EXPECT_EQ(writer->WriteBool(true), E_FAIL);
  // No stream: nothing to save to.
  ZuvPtr<ZTestScalars> scalars = MakeObject<ZTestScalars>();
  EXPECT_EQ(writer->WriteObject(scalars.Get(), 0), E_FAIL);

  // The strings offered while idle are not in the next archive.
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ASSERT_EQ(writer->SetStream(memory), S_OK);
  ASSERT_EQ(writer->WriteObject(scalars.Get(), 0), S_OK);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  // Offset 148 is the string count of the table: 1 means only "" was kept, so "idle" and
  // "idle-atom" did not carry over into this save.
  EXPECT_EQ(U32At(Bytes(buffer.data, buffer.data + 160), 64 + 64 + 16 + 4), 1u);  // S
}

TEST(ZBinaryObjectOut, TheStreamCannotChangeDuringASave) {
  ZuvPtr<IZMemoryMappedStream> other(ZuvCreateMemoryStream(false));
  HRESULT during = S_OK;
  int calls = 0;
  ZTestNode::s_writeHook = [&](ZTestNode&, IZObjectOutputStream* stream) {
    ++calls;
    during = stream->SetStream(other);
    return S_OK;
  };
  ZuvPtr<ZTestNode> node = MakeNode(3);
  Bytes bytes = SaveGraph(node.Get());
  ZTestNode::s_writeHook = nullptr;
  // A save calls each object's Write twice, and SetStream is refused in both passes.
  EXPECT_EQ(calls, 2);  // collecting, then writing
  EXPECT_EQ(during, E_FAIL);
  EXPECT_FALSE(bytes.empty());
}

// A stream that takes `limit` bytes, then fails (or, with `shortWrites`,
// takes fewer bytes than asked and calls it success).
class FillingStream final : public IZStream {
 public:
  static constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80030070u);
  FillingStream(uint32_t limit, bool shortWrites) : m_limit(limit), m_short(shortWrites) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvStreamQueryInterface(this, iid, out);
  }
  // A stack object: counts are constant and it is never deleted.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
  HRESULT Write(const void*, uint32_t n, uint32_t* done) override {
    // written never passes m_limit, so room cannot wrap below 0. With a limit of 100, 98 bytes
    // written and a request for 8, 2 bytes are taken and done is 2.
    uint32_t room = m_limit - written;
    uint32_t taken = n < room ? n : room;
    written += taken;
    if (done) *done = taken;
    if (taken == n) return S_OK;
    return m_short ? S_OK : kDiskFull;
  }
  HRESULT Seek(int32_t, int32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(ZStreamStats*) override { return E_NOTIMPL; }
  uint32_t written = 0;

 private:
  uint32_t m_limit;
  bool m_short;
};

TEST(ZBinaryObjectOut, ASaveReturnsTheFirstFailureOfTheStream) {
  ZuvPtr<ZTestLeaf> root = MakeLeaf(1, 2.0f, "t", "name");
  ZuvPtr<ZTestNode> child = MakeNode(2, "child");
  root->SetLinks({child.Get()});
  // The size of a full save to memory, which the limits below are measured against.
  size_t full = SaveGraph(root.Get()).size();

  struct Case {
    uint32_t limit;
    bool shortWrites;
    HRESULT expected;
  } cases[] = {
      {0, false, FillingStream::kDiskFull},
      {100, false, FillingStream::kDiskFull},  // inside the tables
      {static_cast<uint32_t>(full - 1), false, FillingStream::kDiskFull},  // the last byte
      {100, true, E_FAIL},
      {static_cast<uint32_t>(full - 3), true, E_FAIL},
      {static_cast<uint32_t>(full), false, S_OK},
  };
  for (const Case& c : cases) {
    FillingStream stream(c.limit, c.shortWrites);
    ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
    ASSERT_EQ(writer->SetStream(&stream), S_OK);
    EXPECT_EQ(writer->WriteObject(root.Get(), 0), c.expected) << c.limit;
    // Every case fills the stream exactly to its limit, so the writer keeps writing until the
    // stream stops taking bytes.
    EXPECT_EQ(stream.written, c.limit);
    // Back to idle: the stream may change again.
    EXPECT_EQ(writer->SetStream(nullptr), S_OK);
  }
  root->ClearLinks();
}

TEST(ZBinaryObjectOut, ASaveReturnsTheFirstFailureOfAnObjectsWrite) {
  constexpr HRESULT kRefused = static_cast<HRESULT>(0x80004004u);
  ZuvPtr<ZTestNode> root = MakeNode(1);
  ZuvPtr<ZTestNode> child = MakeNode(2);
  root->SetLinks({child.Get()});
  // The child's first Write is the collecting pass, its second the writing
  // pass.
  for (int failingCall : {1, 2}) {
    int childCalls = 0;
    ZTestNode::s_writeHook = [&](ZTestNode& node, IZObjectOutputStream*) {
      if (node.value != 2) return S_OK;
      // The count equals failingCall afterwards, which shows the save stops at the first refusal
      // and calls the child's Write no more.
      return ++childCalls == failingCall ? kRefused : S_OK;
    };
    HRESULT hr = S_OK;
    SaveGraph(root.Get(), &hr);
    EXPECT_EQ(hr, kRefused) << failingCall;
    EXPECT_EQ(childCalls, failingCall);
  }
  ZTestNode::s_writeHook = nullptr;
  root->ClearLinks();
}

}  // namespace

namespace {

TEST(ZBinaryObjectOut, ZuvSaveObjectWritesTheArchiveToAFileOrNamesTheFileItCannotMake) {
  TempFolder folder;
  ZuvPtr<ZTestLeaf> child = MakeLeaf(3, 1.5f, "child");
  ZuvPtr<ZTestLeaf> root = MakeLeaf(4, 2.5f, "root");
  root->AddLink(child.Get());
  const Bytes bytes = SaveGraph(root.Get());
  const std::string path = folder.PathOf("graph.zuv");
  ASSERT_EQ(ZuvSaveObject(path.c_str(), root.Get()), S_OK);
  const std::string written = folder.Read("graph.zuv");
  // A file save writes the same bytes as a save to memory.
  EXPECT_EQ(Bytes(written.begin(), written.end()), bytes) << "the bytes of a save to memory";
  // A second save replaces the file.
  ASSERT_EQ(ZuvSaveObject(path.c_str(), child.Get()), S_OK);
  const std::string again = folder.Read("graph.zuv");
  EXPECT_EQ(Bytes(again.begin(), again.end()), SaveGraph(child.Get()));

  ZuvLogCapture log;
  const std::string nowhere = folder.PathOf("no folder/graph.zuv");
  // A file in a folder that does not exist cannot be created: the result is a failure code and the
  // path is logged.
  EXPECT_LT(ZuvSaveObject(nowhere.c_str(), root.Get()), 0);
  EXPECT_EQ(log.Lines().back(), "* ZKern      | ZuvSaveObject: failed to create file '" + nowhere + "'!");
  // A null object is refused with E_POINTER.
  EXPECT_EQ(ZuvSaveObject(path.c_str(), nullptr), E_POINTER);
  root->ClearLinks();
}

}  // namespace
