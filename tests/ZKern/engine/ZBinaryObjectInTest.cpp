// The object archive reader: round trips, null references, skipped parts,
// fix-ups and the load callback, reference accounting, and ZuvLoadObject.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../startup/StartupTestSupport.h"
#include "ArchiveTestClasses.h"
#include "StreamTestSupport.h"
#include "ZBinaryObjectIn.h"
#include "ZMemoryStream.h"
#include "ZuvLogCapture.h"

namespace {

// A test that sets a hook clears it, and leaves no node behind.
class ZBinaryObjectInTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZTestNode::s_readHook = nullptr;
    ZTestNode::s_writeHook = nullptr;
    ZTestNode::BreakAllLinks();
    EXPECT_TRUE(ZTestNode::Live().empty());
  }
};

TEST_F(ZBinaryObjectInTest, AGraphWithSharingAndCyclesReadsBackAsItWas) {
  // root -> (a, b, a, null); a -> b; b -> root (a cycle through the root).
  ZuvPtr<ZTestLeaf> root = MakeLeaf(10, 1.25f, "root-tag", "root");
  ZuvPtr<ZTestNode> a = MakeNode(20, "a");
  ZuvPtr<ZTestLeaf> b = MakeLeaf(30, -0.0f, "", "b");
  root->SetLinks({a.Get(), b.Get(), a.Get(), nullptr});
  a->SetLinks({b.Get()});
  b->SetLinks({root.Get()});
  Bytes bytes = SaveGraph(root.Get());
  ZTestNode::BreakAllLinks();
  root = nullptr;
  a = nullptr;
  b = nullptr;
  ASSERT_TRUE(ZTestNode::Live().empty());

  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(bytes, &loaded), S_OK);
  ZTestNode* r = AsNode(loaded);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->GetClass(), &ZTestLeaf::c_class);
  EXPECT_EQ(r->value, 10);
  EXPECT_EQ(r->name, "root");
  EXPECT_EQ(static_cast<ZTestLeaf*>(r)->weight, 1.25f);
  EXPECT_EQ(ZString(static_cast<ZTestLeaf*>(r)->tag), "root-tag");
  ASSERT_EQ(r->links.size(), 4u);
  EXPECT_EQ(r->links[0], r->links[2]);
  EXPECT_EQ(r->links[3], nullptr);
  ZTestNode* la = AsNode(r->links[0]);
  ZTestNode* lb = AsNode(r->links[1]);
  ASSERT_TRUE(la && lb);
  EXPECT_EQ(la->value, 20);
  EXPECT_EQ(lb->value, 30);
  EXPECT_TRUE(std::signbit(static_cast<ZTestLeaf*>(lb)->weight));
  ASSERT_EQ(la->links.size(), 1u);
  EXPECT_EQ(la->links[0], lb);
  ASSERT_EQ(lb->links.size(), 1u);
  EXPECT_EQ(lb->links[0], static_cast<IZTypedObject*>(r));
  // Only the graph's own references: the root has the caller's and b's,
  // a is held twice by the root, b by the root and by a.
  EXPECT_EQ(r->m_refCount, 2);
  EXPECT_EQ(la->m_refCount, 2);
  EXPECT_EQ(lb->m_refCount, 2);
  EXPECT_EQ(ZTestNode::Live().size(), 3u);
  loaded->Release();
}

TEST_F(ZBinaryObjectInTest, EveryTypedValueReadsBackBitForBit) {
  ZuvPtr<ZTestScalars> s = MakeObject<ZTestScalars>();
  for (int i = 0; i < 16; ++i) s->block[i] = static_cast<uint8_t>(0xF0 + i);
  s->d = -0.0;
  s->f = std::bit_cast<float>(0x7FC12345u);  // a NaN with a payload
  s->u64 = 0xFEDCBA9876543210ull;
  s->i64 = std::numeric_limits<int64_t>::min();
  s->u32 = 0x89ABCDEFu;
  s->i32 = -2;
  s->u16 = 0xBEEF;
  s->i16 = std::numeric_limits<int16_t>::min();
  s->u8 = 0xA5;
  s->i8 = -128;
  s->flag = true;
  s->bytes[0] = 1;
  s->bytes[2] = 0xFF;
  s->count = 300;
  Bytes bytes = SaveGraph(s.Get());

  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(bytes, &loaded), S_OK);
  auto* r = static_cast<ZTestScalars*>(loaded);
  EXPECT_EQ(std::memcmp(r->block, s->block, 16), 0);
  EXPECT_EQ(std::bit_cast<uint64_t>(r->d), std::bit_cast<uint64_t>(s->d));
  EXPECT_EQ(std::bit_cast<uint32_t>(r->f), 0x7FC12345u);
  EXPECT_EQ(r->u64, s->u64);
  EXPECT_EQ(r->i64, s->i64);
  EXPECT_EQ(r->u32, s->u32);
  EXPECT_EQ(r->i32, s->i32);
  EXPECT_EQ(r->u16, s->u16);
  EXPECT_EQ(r->i16, s->i16);
  EXPECT_EQ(r->u8, s->u8);
  EXPECT_EQ(r->i8, s->i8);
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(std::memcmp(r->bytes, s->bytes, 3), 0);
  EXPECT_EQ(r->count, 300u);
  loaded->Release();

  // Any non-zero byte reads as true.
  size_t flagAt = bytes.size() - 2 - 3 - 1;  // before the bytes and the count
  ASSERT_EQ(bytes[flagAt], 1);
  bytes[flagAt] = 2;
  ASSERT_EQ(LoadGraph(bytes, &loaded), S_OK);
  EXPECT_TRUE(static_cast<ZTestScalars*>(loaded)->flag);
  loaded->Release();
}

TEST_F(ZBinaryObjectInTest, IndexZeroIsNullAlsoThroughReadInterface) {
  // The node's hook reads three more references: 0, itself (as a stream:
  // not answered) and itself (as a typed object).
  ArchiveImage image;
  image.types = {{CLSID_ZTestNode, "ZTestNode", 1}};
  image.payload = NodePayload(5, 0, {0}, {0, 1, 1});
  std::vector<std::pair<HRESULT, void*>> got;
  ZTestNode::s_readHook = [&](ZTestNode&, IZObjectInputStream* stream) {
    for (const IID* iid : {&IID_IZTypedObject, &IID_IZStream, &IID_IZTypedObject}) {
      void* out = reinterpret_cast<void*>(uintptr_t{1});
      HRESULT hr = stream->ReadInterface(&out, *iid);
      got.emplace_back(hr, out);
    }
    return S_OK;
  };
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(image.Build(), &loaded), S_OK);
  ZTestNode* node = AsNode(loaded);
  ASSERT_EQ(node->links.size(), 1u);
  EXPECT_EQ(node->links[0], nullptr);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair(S_OK, static_cast<void*>(nullptr)));
  EXPECT_EQ(got[1], std::make_pair(E_NOINTERFACE, static_cast<void*>(nullptr)));
  EXPECT_EQ(got[2], std::make_pair(S_OK, static_cast<void*>(static_cast<IZTypedObject*>(node))));
  static_cast<IZTypedObject*>(got[2].second)->Release();
  EXPECT_EQ(node->m_refCount, 1);
  loaded->Release();
}

TEST_F(ZBinaryObjectInTest, EntriesWithNoInstancesAndSchemaPayloadsAreSkipped) {
  // The first entry names a class no library has: with no instances it is
  // never created and takes no index.
  ArchiveImage image;
  image.types = {{ZuvGuid("0BFCF275-00C7-4D3F-A218-AE2E7F451FD2"), "ZNowhere", 0},
                 {CLSID_ZTestNode, "ZTestNode", 2}};
  image.root = 2;
  image.schema = Bytes(10, 0xEE);
  image.strings = {"", "first", "second"};
  image.payload = Concat({NodePayload(1, 1, {}), NodePayload(2, 2, {1})});
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(image.Build(), &loaded), S_OK);
  ZTestNode* root = AsNode(loaded);
  EXPECT_EQ(root->value, 2);
  EXPECT_EQ(root->name, "second");
  ASSERT_EQ(root->links.size(), 1u);
  EXPECT_EQ(AsNode(root->links[0])->name, "first");
  loaded->Release();
}

TEST_F(ZBinaryObjectInTest, ObjectsReferredToBeforeTheirTurnAreMadeInIndexOrder) {
  // Nodes 1 and 2, leaves 3 and 4; the root refers to 4 first, then 2. Every
  // object is made in index order whatever refers to it first.
  ArchiveImage image;
  image.types = {{CLSID_ZTestNode, "ZTestNode", 2}, {CLSID_ZTestLeaf, "ZTestLeaf", 2}};
  image.strings = {"", "tag"};
  const Bytes leafTail = Concat({Bytes{0, 0, 0x80, 0x3F}, Bytes{1}});  // 1.0f, "tag"
  image.payload = Concat({NodePayload(1, 0, {4, 2}), NodePayload(2, 0, {3}),
                          NodePayload(3, 0, {}, leafTail), NodePayload(4, 0, {1}, leafTail)});
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(image.Build(), &loaded), S_OK);
  ZTestNode* root = AsNode(loaded);
  ASSERT_EQ(root->links.size(), 2u);
  ZTestNode* four = AsNode(root->links[0]);
  ZTestNode* two = AsNode(root->links[1]);
  ASSERT_TRUE(four && two && two->links.size() == 1u);
  ZTestNode* three = AsNode(two->links[0]);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(four->GetClass(), &ZTestLeaf::c_class);
  EXPECT_EQ(three->GetClass(), &ZTestLeaf::c_class);
  EXPECT_EQ(two->GetClass(), &ZTestNode::c_class);
  EXPECT_EQ(std::vector<int32_t>({root->value, two->value, three->value, four->value}),
            std::vector<int32_t>({1, 2, 3, 4}));
  EXPECT_EQ(std::vector<uint32_t>({two->serial - root->serial, three->serial - root->serial,
                                   four->serial - root->serial}),
            std::vector<uint32_t>({1, 2, 3}));
  EXPECT_EQ(static_cast<ZTestLeaf*>(four)->weight, 1.0f);
  ZTestNode::BreakAllLinks();
  loaded->Release();

  // A reference to an object of a class nobody has fails the load when it
  // is read, and what was made and read before is given back.
  image.types[1] = {ZuvGuid("3A6F0C1D-2B4E-4F80-9D17-6C5E8A2B1F90"), "ZNowhere", 2};
  ZuvLogCapture log;
  loaded = reinterpret_cast<IZTypedObject*>(uintptr_t{1});
  EXPECT_EQ(LoadGraph(image.Build(), &loaded), E_FAIL);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_TRUE(ZTestNode::Live().empty());
  EXPECT_NE(log.Text().find("Unable to find class: ZNowhere\n"), std::string::npos) << log.Text();
}

struct Recorder final : IZObjectLoadCallback {
  void OnObjectLoaded(uint32_t index, IZTypedObject* object) override {
    events.push_back("loaded " + std::to_string(index) + " value " +
                     std::to_string(AsNode(object)->value));
  }
  std::vector<std::string> events;
};

TEST_F(ZBinaryObjectInTest, FixupsRunByPriorityAfterEveryObjectAndTheCallbackFollowsEachRead) {
  ArchiveImage image;
  image.types = {{CLSID_ZTestNode, "ZTestNode", 3}};
  image.payload = Concat({NodePayload(1, 0, {2, 3}), NodePayload(2, 0, {}), NodePayload(3, 0, {})});
  Recorder recorder;
  struct Fix {
    Recorder* recorder;
    std::string name;
    IZObjectInputStream* stream;
  };
  std::vector<Fix> fixes;
  fixes.reserve(4);
  auto run = [](void* data, IZObjectInputStream* stream) -> HRESULT {
    auto* fix = static_cast<Fix*>(data);
    IZTypedObject* none = nullptr;
    // Fix-ups run after the objects are read: no more object reads.
    HRESULT read = stream->ReadObject(&none, 0);
    fix->recorder->events.push_back("fixup " + fix->name + (read == E_FAIL ? "" : " READ"));
    return S_OK;
  };
  int32_t priorities[] = {1, 5, 5, 3};
  ZTestNode::s_readHook = [&](ZTestNode& node, IZObjectInputStream* stream) {
    recorder.events.push_back("read " + std::to_string(node.value));
    if (node.value != 2) return S_OK;
    for (int i = 0; i < 4; ++i) {
      fixes.push_back(Fix{&recorder, std::to_string(priorities[i]) + "#" + std::to_string(i), stream});
      EXPECT_EQ(stream->AddFixup(&fixes.back(), run, priorities[i]), S_OK);
    }
    return S_OK;
  };
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  ASSERT_EQ(reader->SetLoadCallback(&recorder), S_OK);
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(image.Build(), &loaded, reader), S_OK);
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"read 1", "loaded 1 value 1", "read 2", "loaded 2 value 2",
                                      "read 3", "loaded 3 value 3", "fixup 5#1", "fixup 5#2",
                                      "fixup 3#3", "fixup 1#0"}));
  loaded->Release();

  // The list is emptied: a second load of the same reader runs none of
  // them, and without a callback tells nobody.
  ZTestNode::s_readHook = nullptr;
  recorder.events.clear();
  ASSERT_EQ(reader->SetLoadCallback(nullptr), S_OK);
  ASSERT_EQ(LoadGraph(image.Build(), &loaded, reader), S_OK);
  EXPECT_TRUE(recorder.events.empty());
  loaded->Release();
}

TEST_F(ZBinaryObjectInTest, ObjectsNoReferenceReachesAreReleasedAtTheEndOfTheLoad) {
  // Object 2 is reached by nothing.
  ArchiveImage image;
  image.types = {{CLSID_ZTestNode, "ZTestNode", 3}};
  image.payload = Concat({NodePayload(1, 0, {3}), NodePayload(2, 0, {3}), NodePayload(3, 0, {})});
  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(LoadGraph(image.Build(), &loaded), S_OK);
  EXPECT_EQ(ZTestNode::Live().size(), 2u);
  EXPECT_EQ(AsNode(loaded)->m_refCount, 1);
  EXPECT_EQ(AsNode(AsNode(loaded)->links[0])->m_refCount, 1);
  loaded->Release();
  EXPECT_TRUE(ZTestNode::Live().empty());
}

TEST_F(ZBinaryObjectInTest, AFailingReadOrFixupFailsTheLoadAndLeavesNothing) {
  constexpr HRESULT kRefused = static_cast<HRESULT>(0x80004004u);
  ArchiveImage image;
  image.types = {{CLSID_ZTestNode, "ZTestNode", 3}};
  image.payload = Concat({NodePayload(1, 0, {2, 3}), NodePayload(2, 0, {3}), NodePayload(3, 0, {})});
  Bytes bytes = image.Build();

  for (int32_t failing : {2, 3}) {
    ZuvLogCapture log;
    ZTestNode::s_readHook = [&](ZTestNode& node, IZObjectInputStream*) {
      return node.value == failing ? kRefused : S_OK;
    };
    IZTypedObject* loaded = reinterpret_cast<IZTypedObject*>(uintptr_t{1});
    EXPECT_EQ(LoadGraph(bytes, &loaded), kRefused);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_TRUE(ZTestNode::Live().empty());
    EXPECT_NE(log.Text().find("object " + std::to_string(failing) +
                              " (ZTestNode) failed to read its data (80004004)"),
              std::string::npos)
        << log.Text();
  }

  ZTestNode::s_readHook = [&](ZTestNode& node, IZObjectInputStream* stream) {
    if (node.value != 1) return S_OK;
    return stream->AddFixup(nullptr, [](void*, IZObjectInputStream*) { return kRefused; }, 0);
  };
  IZTypedObject* loaded = nullptr;
  EXPECT_EQ(LoadGraph(bytes, &loaded), kRefused);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_TRUE(ZTestNode::Live().empty());
}

TEST_F(ZBinaryObjectInTest, TheStreamCannotChangeDuringALoadAndAReaderCanBeUsedAgain) {
  ZuvPtr<ZTestNode> node = MakeNode(4, "again");
  Bytes bytes = SaveGraph(node.Get());
  ZuvPtr<IZMemoryMappedStream> other(ZuvCreateMemoryStream(false));
  HRESULT during = S_OK;
  ZTestNode::s_readHook = [&](ZTestNode&, IZObjectInputStream* stream) {
    during = stream->SetStream(other);
    return S_OK;
  };
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  for (int round = 0; round < 2; ++round) {
    IZTypedObject* loaded = nullptr;
    ASSERT_EQ(LoadGraph(bytes, &loaded, reader), S_OK);
    EXPECT_EQ(AsNode(loaded)->name, "again");
    loaded->Release();
    EXPECT_EQ(during, E_FAIL);
  }
  // Without a stream there is nothing to load.
  IZTypedObject* loaded = nullptr;
  EXPECT_EQ(reader->ReadObject(&loaded, 0), E_FAIL);
}

TEST_F(ZBinaryObjectInTest, ZuvLoadObjectReadsAFileAndNamesTheFileThatFails) {
  TempFolder folder;
  ZuvPtr<ZTestLeaf> leaf = MakeLeaf(8, 3.5f, "file-tag", "from a file");
  Bytes bytes = SaveGraph(leaf.Get());
  leaf = nullptr;
  std::string good = folder.Write("graph.zuv", std::string(bytes.begin(), bytes.end()));

  IZTypedObject* loaded = nullptr;
  ASSERT_EQ(ZuvLoadObject(good.c_str(), &loaded), S_OK);
  EXPECT_EQ(AsNode(loaded)->name, "from a file");
  EXPECT_EQ(ZString(static_cast<ZTestLeaf*>(loaded)->tag), "file-tag");
  loaded->Release();

  // A missing file: the open failure, *out untouched.
  ZuvLogCapture log;
  std::string missing = folder.PathOf("missing.zuv");
  IZTypedObject* untouched = reinterpret_cast<IZTypedObject*>(uintptr_t{1});
  EXPECT_EQ(ZuvLoadObject(missing.c_str(), &untouched), kZuvCannotOpenFile);
  EXPECT_EQ(untouched, reinterpret_cast<IZTypedObject*>(uintptr_t{1}));
  ExpectInOrder(log.Lines(), {"* ZKern      | ZuvLoadObject: failed to open file '" + missing + "'!"});

  // A damaged one: the reader's failure and the file's name.
  log.Clear();
  std::string cut = folder.Write("cut.zuv", std::string(bytes.begin(), bytes.end() - 1));
  EXPECT_EQ(ZuvLoadObject(cut.c_str(), &loaded), kZuvEndOfData);
  EXPECT_EQ(loaded, nullptr);
  ExpectInOrder(log.Lines(), {"* ZKern      | ZuvLoadObject: ReadObject failed on file '" + cut + "'!"});
}

// A load after the reader library's static destructors have run: an exit
// handler registered before the first load of the process runs after them.
// The reader's spare buffers are never destroyed, so that load still finds
// them (destroyed ones would hand it a freed table).
const Bytes* c_exitArchive = nullptr;

bool LoadsWhole() {
  IZTypedObject* loaded = nullptr;
  const HRESULT hr = LoadGraph(*c_exitArchive, &loaded);
  ZTestNode* root = AsNode(loaded);
  const bool whole = hr == S_OK && root && root->value == 41 && root->links.size() == 300;
  if (loaded) loaded->Release();
  ZTestNode::BreakAllLinks();
  return whole;
}

void LoadAtExit() {
  if (!LoadsWhole()) {
    std::fputs("the load at exit failed\n", stderr);
    std::_Exit(2);
  }
}

TEST(ZBinaryObjectInExitTest, ALoadFromAnExitHandlerStillHasTheSpareBuffers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ZTestNode::Live();  // the node set outlives the handler
        ZuvPtr<ZTestNode> root = MakeNode(41, "root");
        for (int i = 0; i < 300; ++i) root->AddLink(MakeNode(i).Get());
        c_exitArchive = new Bytes(SaveGraph(root.Get()));
        root = nullptr;
        ZTestNode::BreakAllLinks();
        std::atexit(&LoadAtExit);
        // The process's first load: it leaves its table and read-ahead block
        // as the spares.
        std::exit(LoadsWhole() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
