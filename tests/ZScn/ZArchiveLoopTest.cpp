// Archives whose graph sets and groups refer to each other in a loop, as a
// damaged bundle may: the reader lets go of each reference that would close
// a loop, whatever the loop's length and however many entries lie before
// it, so that the whole load goes with its root (the arenas' busy blocks
// come back to where they were); shared sets and groups (a diamond, a set
// held by 300 others) are no loop and load whole. Chains of 30,000 groups
// or sets load and go on a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "IZuvmo.h"
#include "ZGraphSet.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"
#include "ZuvLogCapture.h"

namespace {

ZuvPtr<IZGraphSet> NewSet() {
  ZuvPtr<IZGraphSet> set;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet,
                                          reinterpret_cast<void**>(&set)),
            S_OK);
  return set;
}

void Link(IZGraphSet* holder, IZTypedObject* held, const std::string& name) {
  const GUID& kind = held->GetClass() == &ZGraphSet::c_class ? kGraphSetKindGraphSet
                                                             : kGraphSetKindGeometryGraph;
  ZString text(name.c_str());
  ASSERT_EQ(holder->Add(&kind, held, &text), S_OK);
}

ZuvPtr<IZGraphSet> AsSet(IZTypedObject* object) {
  ZuvPtr<IZGraphSet> set;
  if (object) object->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set));
  return set;
}

ZGroup* AsGroup(IZTypedObject* object) {
  return object && object->GetClass()->IsKindOf(&ZGroup::c_class)
             ? static_cast<ZGroup*>(ZuvContainerOf(object))
             : nullptr;
}

// The references below the root: the entries of every set and the children
// of every group it reaches (each set and group counted once), null ones
// left out.
size_t ReferencesBelow(IZTypedObject* root) {
  std::set<IZTypedObject*> seen;
  std::vector<IZTypedObject*> pending{root};
  size_t references = 0;
  while (!pending.empty()) {
    IZTypedObject* object = pending.back();
    pending.pop_back();
    if (!object || !seen.insert(object).second) continue;
    if (ZuvPtr<IZGraphSet> set = AsSet(object)) {
      for (uint32_t i = 0; i < set->GetCount(); ++i) {
        GUID kind{};
        IZTypedObject* held = nullptr;
        EXPECT_EQ(set->GetAt(i, &kind, &held), S_OK);
        if (!held) continue;
        ++references;
        pending.push_back(held);
        held->Release();  // the set holds it
      }
    } else if (ZGroup* group = AsGroup(object)) {
      for (ZNode* child : group->m_Children) {
        if (!child) continue;
        ++references;
        pending.push_back(child);
      }
    }
  }
  return references;
}

// The reader's lines on references it let go of.
std::vector<std::string> LoopLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("Damaged archive: object ") != std::string::npos) lines.push_back(line);
  return lines;
}

// An archive written from a graph the case builds; the loops the graph has
// are broken once it is written (the sets and groups then go).
struct Written {
  Bytes bytes;
  size_t references = 0;  // written
};

class Graph {
 public:
  ZuvPtr<IZGraphSet> Set() {
    m_sets.push_back(NewSet());
    return m_sets.back();
  }
  Held<ZGroup> Group() {
    m_groups.push_back(Make<ZGroup>());
    return m_groups.back();
  }
  void Hold(IZGraphSet* holder, IZTypedObject* held) {
    Link(holder, held, "entry " + std::to_string(++m_references));
  }
  void Hold(ZGroup* holder, ZGroup* child) {
    holder->m_Children.Append(child);
    ++m_references;
  }
  Written Write() {
    Written written{SaveArchive(m_sets.front()), m_references};
    for (ZuvPtr<IZGraphSet>& set : m_sets)
      while (set->GetCount()) set->RemoveAt(0);
    for (Held<ZGroup>& group : m_groups) group->m_Children.Clear();
    return written;
  }

 private:
  std::vector<ZuvPtr<IZGraphSet>> m_sets;  // the first is the root
  std::vector<Held<ZGroup>> m_groups;
  size_t m_references = 0;
};

// `count` sets that hold each other in turn, the last one the first (a set
// that holds itself for 1); the first, the root, holds `before` groups ahead
// of the loop.
Written SetLoop(int count, int before = 0) {
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set();
  for (int i = 0; i < before; ++i) graph.Hold(root, graph.Group());
  ZuvPtr<IZGraphSet> at = root;
  for (int i = 1; i < count; ++i) {
    ZuvPtr<IZGraphSet> next = graph.Set();
    graph.Hold(at, next);
    at = next;
  }
  graph.Hold(at, root);
  return graph.Write();
}

// A group that lists itself among its children, held by the root with a
// second group beside it.
Written GroupThatIsItsOwnChild() {
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set();
  Held<ZGroup> group = graph.Group(), other = graph.Group();
  graph.Hold(root, group);
  graph.Hold(group, other);
  graph.Hold(group, group);
  graph.Hold(group, other);
  return graph.Write();
}

// Sets and groups shared along two paths each: root > a, b > c (sets), c >
// g > x, y > z (groups).
Written Diamond() {
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set(), a = graph.Set(), b = graph.Set(), c = graph.Set();
  Held<ZGroup> g = graph.Group(), x = graph.Group(), y = graph.Group(), z = graph.Group();
  graph.Hold(root, a);
  graph.Hold(root, b);
  graph.Hold(a, c);
  graph.Hold(b, c);
  graph.Hold(c, g);
  graph.Hold(g, x);
  graph.Hold(g, y);
  graph.Hold(x, z);
  graph.Hold(y, z);
  return graph.Write();
}

// One set held by 300 sets, which the root holds.
Written SetSharedBy300() {
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set(), shared = graph.Set();
  graph.Hold(shared, graph.Group());
  for (int i = 0; i < 300; ++i) {
    ZuvPtr<IZGraphSet> holder = graph.Set();
    graph.Hold(root, holder);
    graph.Hold(holder, shared);
  }
  return graph.Write();
}

constexpr int kLinks = 30000;
// Some frames of the load and the sanitizers' own; far less than a frame
// for each of the 30,000 links.
constexpr size_t kStack = 512 * 1024;

// Runs fn on a thread of its own with a stack of kStack bytes.
void OnSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStack), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A root set over a chain of kLinks groups, each the child of the one
// before; with `loop`, the last lists the second again (a loop the load
// cuts).
Bytes GroupChain(bool loop) {
  ZuvPtr<IZGraphSet> root = NewSet();
  Held<ZGroup> first = Make<ZGroup>();
  ZString name("chain");
  EXPECT_EQ(root->Add(&kGraphSetKindGeometryGraph, first, &name), S_OK);
  ZGroup* second = nullptr;
  ZGroup* last = first;
  for (int i = 1; i < kLinks; ++i) {
    Held<ZGroup> next = Make<ZGroup>();
    last->m_Children.Append(next);
    last = next;
    if (i == 1) second = next;
  }
  if (loop) last->m_Children.Append(second);
  const Bytes bytes = SaveArchive(root);
  if (loop) last->m_Children.Clear();
  return bytes;
}

// A chain of kLinks sets, each an entry of the one before, the last listing
// a group.
Bytes SetChain() {
  ZuvPtr<IZGraphSet> root = NewSet();
  ZuvPtr<IZGraphSet> last = root;
  ZString name("link");
  for (int i = 1; i < kLinks; ++i) {
    ZuvPtr<IZGraphSet> next = NewSet();
    EXPECT_EQ(last->Add(&kGraphSetKindGraphSet, next, &name), S_OK);
    last = next;
  }
  Held<ZGroup> group = Make<ZGroup>();
  EXPECT_EQ(last->Add(&kGraphSetKindGeometryGraph, group, &name), S_OK);
  return SaveArchive(root);
}

}  // namespace

TEST(ZArchiveLoop, EveryLoopIsCutOnceAndTheLoadGoesWithItsRootWhileSharingLoadsWhole) {
  const struct Case {
    const char* label;
    std::function<Written()> write;
    size_t leftOut;  // references that close a loop
  } cases[] = {
      {"the root holds itself", [] { return SetLoop(1); }, 1},
      {"a loop of 2 sets", [] { return SetLoop(2); }, 1},
      {"a loop of 257 sets", [] { return SetLoop(257); }, 1},
      {"a loop of 400 sets", [] { return SetLoop(400); }, 1},
      {"a loop of 2 sets behind 300 entries", [] { return SetLoop(2, 300); }, 1},
      {"a group that is its own child", GroupThatIsItsOwnChild, 1},
      {"a diamond of sets and of groups", Diamond, 0},
      {"a set shared by 300 others", SetSharedBy300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Written written = c.write();
    // What a first load leaves for good is left before the count.
    LoadObject(written.bytes);
    const ArenaBlocks before;
    const uint32_t setsBefore = ZGraphSet::c_class.GetInstanceCount();

    ZuvLogCapture log;
    HRESULT hr = E_FAIL;
    ZuvPtr<IZTypedObject> root = LoadObject(written.bytes, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(root);
    EXPECT_EQ(ReferencesBelow(root), written.references - c.leftOut);
    const std::vector<std::string> lines = LoopLines(log);
    EXPECT_EQ(lines.size(), c.leftOut);
    for (const std::string& line : lines)
      EXPECT_NE(line.find("1 reference left out"), std::string::npos) << line;

    root = nullptr;
    EXPECT_EQ(ZGraphSet::c_class.GetInstanceCount(), setsBefore);
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// The reference cut is the one that leads back to an object on the way
// from the root: the root keeps what it holds, and a group that lists itself
// keeps its other children where they were.
TEST(ZArchiveLoop, TheReferenceLeadingBackIsTheOneLeftOut) {
  {
    ZuvLogCapture log;
    ZuvPtr<IZGraphSet> root = AsSet(LoadObject(SetLoop(2).bytes));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetCount(), 1u);
    IZTypedObject* held = nullptr;
    ASSERT_EQ(root->GetAt(0, nullptr, &held), S_OK);
    ZuvPtr<IZGraphSet> second = AsSet(held);
    held->Release();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetCount(), 0u);
    // The objects' numbers are the writer's.
    const std::vector<std::string> lines = LoopLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(ZGraphSet) holds object "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(ZGraphSet), which holds it in turn: 1 reference left out"),
              std::string::npos)
        << lines[0];
  }
  {
    ZuvLogCapture log;
    ZuvPtr<IZGraphSet> root = AsSet(LoadObject(GroupThatIsItsOwnChild().bytes));
    ASSERT_TRUE(root);
    IZTypedObject* held = nullptr;
    ASSERT_EQ(root->GetAt(0, nullptr, &held), S_OK);
    ZGroup* group = AsGroup(held);
    held->Release();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_Children.GetCount(), 3u);
    EXPECT_NE(group->m_Children[0], nullptr);
    EXPECT_EQ(group->m_Children[1], nullptr);
    EXPECT_EQ(group->m_Children[0], group->m_Children[2]);
    const std::vector<std::string> lines = LoopLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(ZGroup) holds itself: 1 reference left out"), std::string::npos)
        << lines[0];
  }
}

// Models that are long chains (a group within a group within ..., a set
// listing a set listing a set ...) load and are released with a stack that
// does not grow with the chain: on a thread whose stack is far too small for
// one frame per link, each gives every arena block back.
TEST(ZArchiveLoop, ChainsOf30000LinksLoadAndGoOnASmallStack) {
  const struct Case {
    const char* label;
    std::function<Bytes()> write;
  } cases[] = {
      {"a chain of groups", [] { return GroupChain(false); }},
      {"a chain of groups whose last lists the second", [] { return GroupChain(true); }},
      {"a chain of graph sets", SetChain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes bytes = c.write();
    LoadObject(bytes);  // what a first load leaves for good
    const ArenaBlocks before;
    const uint32_t groups = ZGroup::c_class.GetInstanceCount();
    const uint32_t sets = ZGraphSet::c_class.GetInstanceCount();
    bool loaded = false;
    OnSmallStack([&] {
      HRESULT hr = E_FAIL;
      ZuvPtr<IZTypedObject> root = LoadObject(bytes, &hr);
      loaded = SUCCEEDED(hr) && root;
      EXPECT_GT(ZGroup::c_class.GetInstanceCount() + ZGraphSet::c_class.GetInstanceCount(),
                groups + sets + kLinks - 1);
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(ZGroup::c_class.GetInstanceCount(), groups);
    EXPECT_EQ(ZGraphSet::c_class.GetInstanceCount(), sets);
    EXPECT_EQ(ArenaBlocks(), before);
  }
}
