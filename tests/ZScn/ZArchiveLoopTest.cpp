// Archives whose graph sets and groups refer to each other in a loop, as a
// damaged bundle may: the reader lets go of each reference that would close
// a loop, whatever the loop's length and however many entries lie before
// it, so that the whole load goes with its root (the arenas' busy blocks
// come back to where they were); shared sets and groups (a diamond, a set
// held by 300 others) are no loop and load whole. A loop through a skin
// shape's bones, which lead back up the graph, is a model that draws: it
// loads whole, and it goes (and so do copies of it) once nothing outside it
// holds it. Chains of 30,000 groups or sets load and go on a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "IZuvmo.h"
#include "ZCloneAction.h"
#include "ZContainerLoops.h"
#include "ZEngineObjectSupport.h"
#include "ZGeoSet.h"
#include "ZGraphSet.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZVertexDataSet.h"
#include "ZuvLittleEndian.h"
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

template <class T>
T* As(IZTypedObject* object) {
  return object && object->GetClass()->IsKindOf(&T::c_class)
             ? static_cast<T*>(ZuvContainerOf(object))
             : nullptr;
}

// The references below the root: the entries of every set, the children of
// every group and bone and the bones of every skin shape it reaches (each
// object counted once), null ones left out.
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
    } else if (auto* node = As<ZInteriorNode>(object)) {
      for (ZNode* child : node->m_Children) {
        if (!child) continue;
        ++references;
        pending.push_back(child);
      }
    } else if (auto* skin = As<ZSkinShape>(object)) {
      for (ZBone* bone : skin->m_Bones) {
        if (!bone) continue;
        ++references;
        pending.push_back(bone);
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
  Held<ZGroup> Group() { return Node<ZGroup>(); }
  Held<ZBone> Bone() { return Node<ZBone>(); }
  // A skin shape with a shader and a point set of two positions.
  Held<ZSkinShape> Skin() {
    m_skins.push_back(Make<ZSkinShape>());
    m_skins.back()->SetShader(Make<ZSimpleShader>());
    Held<ZPointSet> points = Make<ZPointSet>();
    Held<ZCoord3fSet> coords = Make<ZCoord3fSet>();
    coords->m_Coord.Edit(2);
    points->SetCoordSet(coords);
    m_skins.back()->SetGeometry(points);
    return m_skins.back();
  }
  void Hold(IZGraphSet* holder, IZTypedObject* held) {
    Link(holder, held, "entry " + std::to_string(++m_references));
  }
  void Hold(ZInteriorNode* holder, ZNode* child) {
    holder->m_Children.Append(child);
    ++m_references;
  }
  void Bones(ZSkinShape* skin, std::initializer_list<ZBone*> bones) {
    for (ZBone* bone : bones) skin->m_Bones.Append(bone);
    m_references += bones.size();
  }
  Written Write() {
    Written written{SaveArchive(m_sets.front()), m_references};
    for (ZuvPtr<IZGraphSet>& set : m_sets)
      while (set->GetCount()) set->RemoveAt(0);
    for (Held<ZInteriorNode>& node : m_nodes) node->m_Children.Clear();
    for (Held<ZSkinShape>& skin : m_skins) skin->m_Bones.Clear();
    return written;
  }

 private:
  template <class T>
  Held<T> Node() {
    Held<T> node = Make<T>();
    m_nodes.emplace_back(node.Get());
    return node;
  }

  std::vector<ZuvPtr<IZGraphSet>> m_sets;  // the first is the root
  std::vector<Held<ZInteriorNode>> m_nodes;
  std::vector<Held<ZSkinShape>> m_skins;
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

// Skin shapes whose bones lie above them: the root set > model > bone >
// skin, the skin's bones [bone]. `shape` picks the shape of the rest.
enum class SkinLoop {
  kUnderItsBone,            // as above
  kUnderAGroupAndABeside,   // model > bone > group > skin, bones [beside, bone]; model > beside
  kUnderAChainOf300Bones,   // model > bone 1 > ... > bone 300 > skin, bones [1 .. 300]
  kListedBeforeItsBone,     // the set lists the skin first, then the model
  kMiddleGroupListedAfter,  // model > bone > group > skin; the set lists the group after the model
  kBesideAGroupLoop,        // model > bone > skin, bone > group > group (a loop of groups)
};

Written SkinModel(SkinLoop shape) {
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set();
  Held<ZGroup> model = graph.Group();
  Held<ZBone> bone = graph.Bone();
  Held<ZSkinShape> skin = graph.Skin();
  if (shape == SkinLoop::kListedBeforeItsBone) graph.Hold(root, skin);
  graph.Hold(root, model);
  graph.Hold(model, bone);
  switch (shape) {
    case SkinLoop::kUnderAGroupAndABeside: {
      Held<ZBone> beside = graph.Bone();
      Held<ZGroup> group = graph.Group();
      graph.Hold(model, beside);
      graph.Hold(bone, group);
      graph.Hold(group, skin);
      graph.Bones(skin, {beside, bone});
      break;
    }
    case SkinLoop::kUnderAChainOf300Bones: {
      ZBone* at = bone;
      std::vector<Held<ZBone>> chain{bone};
      for (int i = 1; i < 300; ++i) {
        chain.push_back(graph.Bone());
        graph.Hold(at, chain.back());
        at = chain.back();
      }
      graph.Hold(at, skin);
      for (Held<ZBone>& link : chain) graph.Bones(skin, {link});
      break;
    }
    case SkinLoop::kMiddleGroupListedAfter: {
      Held<ZGroup> group = graph.Group();
      graph.Hold(bone, group);
      graph.Hold(group, skin);
      graph.Bones(skin, {bone});
      graph.Hold(root, group);
      break;
    }
    case SkinLoop::kBesideAGroupLoop: {
      Held<ZGroup> group = graph.Group();
      graph.Hold(bone, skin);
      graph.Hold(bone, group);
      graph.Hold(group, group);
      graph.Bones(skin, {bone});
      break;
    }
    default:
      graph.Hold(bone, skin);
      graph.Bones(skin, {bone});
      break;
  }
  return graph.Write();
}

// The archive of a skin under its own bone (root set > model > bone > skin,
// the skin's bones [bone]), and where its skin's flags stand in it: they
// are marked, for cases that edit the bytes around them (the skin's Bones,
// a count and the bone's index, stand right before them, its Shader right
// after them).
struct MarkedSkin {
  Bytes bytes;
  size_t flags = 0;
};
MarkedSkin MarkedSkinUnderItsBone() {
  constexpr uint32_t kMark = 0x5EADF1A9;
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set();
  Held<ZGroup> model = graph.Group();
  Held<ZBone> bone = graph.Bone();
  Held<ZSkinShape> skin = graph.Skin();
  skin->SetFlags(kMark);
  graph.Hold(root, model);
  graph.Hold(model, bone);
  graph.Hold(bone, skin);
  graph.Bones(skin, {bone});
  MarkedSkin marked{graph.Write().bytes};
  const uint8_t mark[4] = {0xA9, 0xF1, 0xAD, 0x5E};
  const auto at = std::search(marked.bytes.begin(), marked.bytes.end(), mark, mark + 4);
  EXPECT_TRUE(at - marked.bytes.begin() > 2 && marked.bytes.end() - at > 4);
  marked.flags = static_cast<size_t>(at - marked.bytes.begin());
  return marked;
}

// A skin under its own bone whose Shader names the root set (object 1),
// where a shader belongs: the skin refuses the set and the load fails once
// the loop is read, the set seeming to be in it.
Bytes SkinWithTheRootForShader() {
  MarkedSkin marked = MarkedSkinUnderItsBone();
  Bytes& bytes = marked.bytes;
  EXPECT_EQ(ZuvLoadLE<uint32_t>(bytes.data() + 32), 1u);  // the root's index
  const size_t shader = marked.flags + 4;
  EXPECT_TRUE(shader < bytes.size() && bytes[shader] != 0 && bytes[shader] < 0x80);
  if (shader < bytes.size()) bytes[shader] = 1;  // a count of one byte
  return bytes;
}

// A skin under its own bone whose Bones name that bone `names` times: the
// archive's bytes are edited, the writer's skin naming it once.
Bytes SkinNamingItsBone(uint32_t names) {
  MarkedSkin marked = MarkedSkinUnderItsBone();
  Bytes& bytes = marked.bytes;
  const size_t from = marked.flags - 2;
  EXPECT_TRUE(bytes[from] == 1 && bytes[from + 1] != 0 && bytes[from + 1] < 0x80);
  const uint8_t index = bytes[from + 1];
  Bytes bones;  // the count, seven bits a byte from the lowest, then the names
  uint32_t count = names;
  for (; count >= 0x80; count >>= 7) bones.push_back(static_cast<uint8_t>(count | 0x80));
  bones.push_back(static_cast<uint8_t>(count));
  bones.insert(bones.end(), names, index);
  bytes.erase(bytes.begin() + from, bytes.begin() + from + 2);
  bytes.insert(bytes.begin() + from, bones.begin(), bones.end());
  return bytes;
}

// The root set > model > `groups` nested groups > a skin shape whose Bones
// name the first group, where a bone belongs: the reader refuses it.
Bytes ChainWhoseSkinNamesAGroup(int groups) {
  Graph graph;
  ZuvPtr<IZGraphSet> root = graph.Set();
  Held<ZGroup> model = graph.Group();
  graph.Hold(root, model);
  std::vector<Held<ZGroup>> chain{graph.Group()};
  graph.Hold(model, chain.front());
  for (int i = 1; i < groups; ++i) {
    chain.push_back(graph.Group());
    graph.Hold(chain[chain.size() - 2], chain.back());
  }
  Held<ZSkinShape> skin = graph.Skin();
  graph.Hold(chain.back(), skin);
  graph.Bones(skin, {reinterpret_cast<ZBone*>(chain.front().Get())});
  return graph.Write().bytes;
}

// The instances of the classes a skin model is made of.
struct Instances {
  uint32_t groups = ZGroup::c_class.GetInstanceCount();
  uint32_t bones = ZBone::c_class.GetInstanceCount();
  uint32_t skins = ZSkinShape::c_class.GetInstanceCount();
  uint32_t sets = ZGraphSet::c_class.GetInstanceCount();
  bool operator==(const Instances&) const = default;
};

// The model a skin model's root set lists (the group among its entries).
Held<ZGroup> ModelOf(IZTypedObject* root) {
  ZuvPtr<IZGraphSet> set = AsSet(root);
  for (uint32_t i = 0; set && i < set->GetCount(); ++i) {
    IZTypedObject* held = nullptr;
    if (FAILED(set->GetAt(i, nullptr, &held)) || !held) continue;
    Held<ZGroup> group = AsGroup(held);
    held->Release();
    if (group) return group;
  }
  return Held<ZGroup>();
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

// Every loop is cut once and the load goes with its root; shared sets and
// groups load whole, and so does a loop through a skin shape's bones (a
// model that draws: no line, every bone in its place), which goes when its
// root does, whichever of its objects the root lists and in whichever order;
// a loop of groups beside it is still cut.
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
      {"a skin under its own bone", [] { return SkinModel(SkinLoop::kUnderItsBone); }, 0},
      {"a skin under a group under its bone, a bone beside",
       [] { return SkinModel(SkinLoop::kUnderAGroupAndABeside); }, 0},
      {"a skin under a chain of 300 bones it lists",
       [] { return SkinModel(SkinLoop::kUnderAChainOf300Bones); }, 0},
      {"the skin listed by the root before its bone",
       [] { return SkinModel(SkinLoop::kListedBeforeItsBone); }, 0},
      {"the middle group listed by the root after the model",
       [] { return SkinModel(SkinLoop::kMiddleGroupListedAfter); }, 0},
      {"a loop of groups beside a skin under its bone",
       [] { return SkinModel(SkinLoop::kBesideAGroupLoop); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Written written = c.write();
    // What a first load leaves for good is left before the count.
    LoadObject(written.bytes);
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;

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
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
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

// The skin's bone is the bone it lies under, and the model goes whichever
// is let go of first: the root set or a hold on the skin taken from outside.
TEST(ZArchiveLoop, ASkinUnderItsBoneKeepsThatBoneAndGoesWithItsLastHolder) {
  const Bytes bytes = SkinModel(SkinLoop::kUnderItsBone).bytes;
  LoadObject(bytes);
  ZContainerLoops::Collect();
  for (bool skinLast : {false, true}) {
    SCOPED_TRACE(skinLast ? "the skin held after the root" : "the root held after the skin");
    const ArenaBlocks before;
    ZuvPtr<IZTypedObject> root = LoadObject(bytes);
    Held<ZGroup> model = ModelOf(root);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->m_Children.GetCount(), 1u);
    ZBone* bone = As<ZBone>(model->m_Children[0]);
    ASSERT_NE(bone, nullptr);
    ASSERT_EQ(bone->m_Children.GetCount(), 1u);
    Held<ZSkinShape> skin = As<ZSkinShape>(bone->m_Children[0]);
    ASSERT_TRUE(skin);
    ASSERT_EQ(skin->m_Bones.GetCount(), 1u);
    EXPECT_EQ(skin->m_Bones[0], bone);
    model = nullptr;
    if (skinLast) {
      root = nullptr;
      ZContainerLoops::Collect();
      EXPECT_NE(ArenaBlocks(), before);  // the skin holds the loop
      EXPECT_EQ(skin->m_Bones[0]->m_Children[0], skin.Get());
      skin = nullptr;
    } else {
      skin = nullptr;
      ZContainerLoops::Collect();
      EXPECT_NE(ArenaBlocks(), before);
      root = nullptr;
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// Deep copies of such a model, as the game makes an instance of an animated
// model, go too, before or after the model they were copied from; so do
// loads that fail after reading the loop, however many are made.
TEST(ZArchiveLoop, CopiesOfASkinLoopAndAFailedLoadOfOneKeepNothing) {
  for (SkinLoop shape : {SkinLoop::kUnderItsBone, SkinLoop::kUnderAGroupAndABeside,
                         SkinLoop::kMiddleGroupListedAfter}) {
    const Bytes bytes = SkinModel(shape).bytes;
    LoadObject(bytes);
    ZContainerLoops::Collect();
    for (bool copiesFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(shape)) +
                   (copiesFirst ? ", copies let go of first" : ", the model let go of first"));
      const ArenaBlocks before;
      const Instances instances;
      ZuvPtr<IZTypedObject> root = LoadObject(bytes);
      Held<ZGroup> model = ModelOf(root);
      ASSERT_TRUE(model);
      std::vector<Held<ZContainer>> copies;
      {
        ZuvPtr<IZCloneAction> clone =
            CreateHeld<IZCloneAction, IZCloneAction>(CLSID_ZCloneAction, IID_IZCloneAction);
        ASSERT_TRUE(clone);
        clone->SetFlags(kCloneModeDeep);
        for (int i = 0; i < 3; ++i) {
          ASSERT_EQ(clone->Apply(model), S_OK);
          copies.emplace_back(clone->GetResult());
          ASSERT_NE(copies.back().Get(), model.Get());
          EXPECT_EQ(ReferencesBelow(copies.back()), ReferencesBelow(model));
        }
      }
      // A copy's skin lists the copy's bone.
      auto* copiedBone = As<ZBone>(static_cast<ZGroup*>(copies[0].Get())->m_Children[0]);
      ASSERT_NE(copiedBone, nullptr);
      EXPECT_NE(copiedBone, model->m_Children[0]);
      model = nullptr;
      if (copiesFirst) copies.clear();
      root = nullptr;
      copies.clear();
      ZContainerLoops::Collect();
      EXPECT_EQ(Instances(), instances);
      EXPECT_EQ(ArenaBlocks(), before);
    }
  }
  // The archive ends in the skin's positions: cut short, the load fails
  // there. A skin that refuses the root set for its shader fails it too.
  Bytes cut = SkinModel(SkinLoop::kUnderAGroupAndABeside).bytes;
  cut.resize(cut.size() - 4);
  const struct Failed {
    const char* label;
    Bytes bytes;
    const char* line;  // in the log
  } failed[] = {
      {"cut short in the skin's positions", cut, ""},
      {"the root set for the skin's shader", SkinWithTheRootForShader(),
       "Damaged archive: a container field refers to a ZGraphSet where a ZShader belongs"},
  };
  for (const Failed& f : failed) {
    SCOPED_TRACE(f.label);
    const ArenaBlocks before;
    const Instances instances;
    for (int i = 0; i < 5; ++i) {
      ZuvLogCapture log;
      HRESULT hr = S_OK;
      EXPECT_FALSE(LoadObject(f.bytes, &hr));
      EXPECT_TRUE(FAILED(hr));
      EXPECT_NE(log.Text().find(f.line), std::string::npos);
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// A skin loop as a program meets it after the load: its members held for a
// moment, the skin wrapped in a group of its own under the bone, a copy of
// the skin (sharing its bones) kept while the model goes, a second skin
// under the bone listing it, the skin held while the model goes, its bones
// emptied; and the same loop made by the program instead of read. The
// model stays whole while anything outside holds it, and every block comes
// back once nothing does.
TEST(ZArchiveLoop, ASkinLoopEditedOrCopiedGoesOnceNothingOutsideHoldsIt) {
  struct Model {
    ZuvPtr<IZTypedObject> root;
    Held<ZGroup> model;
    Held<ZBone> bone;
    Held<ZSkinShape> skin;
  };
  using Kept = std::vector<Held<ZContainer>>;
  const struct Case {
    const char* label;
    std::function<Kept(Model&)> edit;  // returns what it holds until the end
    bool built = false;                // made by the program, not read
  } cases[] = {
      {"members held for a moment",
       [](Model& m) {
         for (int i = 0; i < 100; ++i) {
           Held<ZContainer> skin(m.skin.Get()), bone(m.bone.Get()), model(m.model.Get());
         }
         return Kept{};
       }},
      {"the skin wrapped in a group under its bone",
       [](Model& m) {
         Held<ZGroup> wrap = Make<ZGroup>();
         wrap->m_Children.Append(m.skin);
         m.bone->m_Children.Set(0, wrap);
         return Kept{};
       }},
      {"a copy of the skin sharing its bones, kept while the model goes",
       [](Model& m) {
         Held<ZContainer> copy(m.skin->CreateClone());
         EXPECT_EQ(static_cast<ZSkinShape*>(copy.Get())->m_Bones.Get(), m.skin->m_Bones.Get());
         return Kept{copy};
       }},
      {"a second skin under the bone listing it",
       [](Model& m) {
         Held<ZSkinShape> second = Make<ZSkinShape>();
         second->m_Bones.Append(m.bone);
         m.bone->m_Children.Append(second);
         return Kept{};
       }},
      {"the skin held while the model goes", [](Model& m) { return Kept{m.skin.Get()}; }},
      {"the skin's bones emptied",
       [](Model& m) {
         m.skin->m_Bones.Clear();
         return Kept{};
       }},
      {"made by the program", [](Model&) { return Kept{}; }, true},
  };
  const Bytes bytes = SkinModel(SkinLoop::kUnderItsBone).bytes;
  LoadObject(bytes);
  ZContainerLoops::Collect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ArenaBlocks before;
    const Instances instances;
    Kept kept;
    {
      Model m;
      if (c.built) {
        m.model = Make<ZGroup>();
        m.bone = Make<ZBone>();
        m.skin = Make<ZSkinShape>();
        m.model->m_Children.Append(m.bone);
        m.bone->m_Children.Append(m.skin);
        m.skin->m_Bones.Append(m.bone);
      } else {
        m.root = LoadObject(bytes);
        m.model = ModelOf(m.root);
        ASSERT_TRUE(m.model);
        m.bone = As<ZBone>(m.model->m_Children[0]);
        ASSERT_TRUE(m.bone);
        m.skin = As<ZSkinShape>(m.bone->m_Children[0]);
        ASSERT_TRUE(m.skin);
      }
      kept = c.edit(m);
    }
    if (!kept.empty()) {
      // Whole: the skin kept, or the copy, still lists a bone that holds a
      // skin.
      ZContainerLoops::Collect();
      EXPECT_NE(ArenaBlocks(), before);
      const auto* skin = static_cast<ZSkinShape*>(kept.front().Get());
      ASSERT_EQ(skin->m_Bones.GetCount(), 1u);
      EXPECT_EQ(skin->m_Bones[0]->m_Children.GetCount(), 1u);
      kept.clear();
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Tracking());
  }
}

// A model of nested groups ending in a skin shape whose Bones name the first
// group (a group where a bone belongs) fails its load with one line, keeps
// no loop and gives every block back, 3,000 groups deep as 30.
TEST(ZArchiveLoop, AFailedLoadOfAChainWhoseSkinNamesAGroupKeepsNothing) {
  for (int groups : {30, 3000}) {
    SCOPED_TRACE(std::to_string(groups) + " groups");
    const Bytes bytes = ChainWhoseSkinNamesAGroup(groups);
    LoadObject(bytes);
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;
    ZuvLogCapture log;
    HRESULT hr = S_OK;
    EXPECT_FALSE(LoadObject(bytes, &hr));
    EXPECT_TRUE(FAILED(hr));
    const std::string line =
        "Damaged archive: a container field refers to a ZGroup where a ZBone belongs";
    size_t lines = 0;
    for (const std::string& logged : log.Lines()) lines += logged.find(line) != std::string::npos;
    EXPECT_EQ(lines, 1u) << log.Text();
    EXPECT_FALSE(ZContainerLoops::Tracking());
    EXPECT_EQ(ZContainerLoops::Noted(), 0u);
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// A container counts its holders in 16 bits: a skin whose Bones name its
// bone more often than that leaves room for fails the load with one line and
// keeps nothing (it ended the process); 65,000 names load and go.
TEST(ZArchiveLoop, NamesOfOneContainerBeyondItsCountFailTheLoad) {
  for (uint32_t names : {65000u, 65533u, 65534u, 90000u}) {
    SCOPED_TRACE(std::to_string(names) + " names");
    const Bytes bytes = SkinNamingItsBone(names);
    const bool loads = names < 65533;  // the model names the bone once more
    LoadObject(SkinNamingItsBone(1));
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;
    {
      ZuvLogCapture log;
      HRESULT hr = S_OK;
      ZuvPtr<IZTypedObject> root = LoadObject(bytes, &hr);
      EXPECT_EQ(SUCCEEDED(hr), loads);
      EXPECT_EQ(root != nullptr, loads);
      size_t lines = 0;
      for (const std::string& line : log.Lines())
        lines += line.find("Damaged archive: object ") != std::string::npos &&
                 line.find("(ZBone) is named more than 65533 times") != std::string::npos;
      EXPECT_EQ(lines, loads ? 0u : 1u) << log.Text();
      if (loads) {
        Held<ZGroup> model = ModelOf(root);
        ASSERT_TRUE(model);
        const auto* skin = As<ZSkinShape>(As<ZBone>(model->m_Children[0])->m_Children[0]);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->m_Bones.GetCount(), names);
      }
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// A deep copy of a model the reader accepts, as the game makes an instance
// of an animated model, never ends the process on a count: the copy's skin
// names the copy's bone as often as the source's does (the source's bone is
// not named twice over while the copy is made: it ended the process from
// some 32,768 names on), or, where the copy and the walk's own holds would
// not fit in the copy's count, the copy fails with one line, leaves no
// result and the source as it was. Either way nothing stays once the model
// goes.
TEST(ZArchiveLoop, ADeepCopyOfAModelNearTheReadersCapSucceedsOrFailsWithOneLine) {
  for (uint32_t names : {32768u, 40000u, 65000u, 65532u}) {
    SCOPED_TRACE(std::to_string(names) + " names");
    const bool copies = names <= 65000;
    const Bytes bytes = SkinNamingItsBone(names);
    LoadObject(SkinNamingItsBone(1));
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;
    {
      ZuvPtr<IZTypedObject> root = LoadObject(bytes);
      Held<ZGroup> model = ModelOf(root);
      ASSERT_TRUE(model);
      ZBone* bone = As<ZBone>(model->m_Children[0]);
      ASSERT_NE(bone, nullptr);
      const uint16_t holders = bone->GetRefCount();
      ZuvPtr<IZCloneAction> clone =
          CreateHeld<IZCloneAction, IZCloneAction>(CLSID_ZCloneAction, IID_IZCloneAction);
      ASSERT_TRUE(clone);
      clone->SetFlags(kCloneModeDeep);
      ZuvLogCapture log;
      const HRESULT hr = clone->Apply(model);
      EXPECT_EQ(SUCCEEDED(hr), copies);
      EXPECT_EQ(log.LinesHolding("Clone: the copy would give an instance of 'ZBone' more than "
                                 "65535 holders; nothing is copied"),
                copies ? 0u : 1u)
          << log.Text();
      // The source as it was.
      EXPECT_EQ(bone->GetRefCount(), holders);
      const auto* skin = As<ZSkinShape>(bone->m_Children[0]);
      ASSERT_NE(skin, nullptr);
      EXPECT_EQ(skin->m_Bones.GetCount(), names);
      Held<ZContainer> copy(clone->GetResult());
      if (copies) {
        ASSERT_TRUE(copy);
        auto* copiedBone = As<ZBone>(static_cast<ZGroup*>(copy.Get())->m_Children[0]);
        ASSERT_NE(copiedBone, nullptr);
        EXPECT_NE(copiedBone, bone);
        const auto* copiedSkin = As<ZSkinShape>(copiedBone->m_Children[0]);
        ASSERT_NE(copiedSkin, nullptr);
        ASSERT_EQ(copiedSkin->m_Bones.GetCount(), names);
        EXPECT_EQ(copiedSkin->m_Bones[0], copiedBone);
        EXPECT_EQ(copiedSkin->m_Bones[names - 1], copiedBone);
        EXPECT_EQ(copiedBone->GetRefCount(), names + 1u);  // its skin and its parent
      } else {
        EXPECT_FALSE(copy);
        ZContainerLoops::Collect();
        // Nothing of the copy: the model's own objects alone.
        EXPECT_EQ(ZBone::c_class.GetInstanceCount(), instances.bones + 1);
        EXPECT_EQ(ZSkinShape::c_class.GetInstanceCount(), instances.skins + 1);
      }
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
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
