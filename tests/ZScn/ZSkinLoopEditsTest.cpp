// Graphs of groups, bones and skin shapes as programs edit them: children
// attached and taken away, bones listed and unlisted by skins (above the
// skin, beside it or elsewhere), shallow copies that share arrays, deep
// copies, references patched, archives written and read back, and holds
// taken and let go of, in a random order from fixed seeds. Whatever loops
// the skins' bones close, nothing that is still held, directly or through
// others, goes (every container reachable from a hold is found among its
// class's live instances after each step and each collection), and once the
// last hold goes and the loops are collected every instance and every arena
// block is back. The same for a table of edits that close such loops, for
// the ways a skin's bones get their array, and for loops closed out of
// containers made long before (what waits for a collection stays bounded).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "IZuvmo.h"
#include "ZCloneAction.h"
#include "ZContainerLoops.h"
#include "ZDxFieldManager.h"
#include "ZEngineObjectSupport.h"
#include "ZMField.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"

namespace {

struct Instances {
  uint32_t groups = ZGroup::c_class.GetInstanceCount();
  uint32_t bones = ZBone::c_class.GetInstanceCount();
  uint32_t skins = ZSkinShape::c_class.GetInstanceCount();
  bool operator==(const Instances&) const = default;
};

template <class T>
T* As(ZContainer* container) {
  return container && container->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(container)
                                                                    : nullptr;
}

// The live instances of the classes the graphs are made of.
std::set<const ZContainer*> Live() {
  std::set<const ZContainer*> live;
  for (ZuvClass* record : {static_cast<ZuvClass*>(&ZGroup::c_class),
                           static_cast<ZuvClass*>(&ZBone::c_class),
                           static_cast<ZuvClass*>(&ZSkinShape::c_class)})
    for (void* p = record->GetFirstInstance(); p; p = record->GetNextInstance(p))
      live.insert(static_cast<const ZContainer*>(p));
  return live;
}

// How many containers lie below the holds, through children and bones; each
// must be alive (one that went too early is named, and not read).
size_t Reachable(const std::vector<Held<ZContainer>>& holds) {
  const std::set<const ZContainer*> live = Live();
  std::set<ZContainer*> seen;
  std::vector<ZContainer*> pending;
  for (const Held<ZContainer>& held : holds) pending.push_back(held.Get());
  while (!pending.empty()) {
    ZContainer* container = pending.back();
    pending.pop_back();
    if (!container || !seen.insert(container).second) continue;
    if (!live.count(container)) {
      ADD_FAILURE() << "a container still held has gone";
      continue;
    }
    if (auto* node = As<ZInteriorNode>(container))
      for (ZNode* child : node->m_Children) pending.push_back(child);
    if (auto* skin = As<ZSkinShape>(container))
      for (ZBone* bone : skin->m_Bones) pending.push_back(bone);
  }
  return seen.size();
}

// Whether `from` reaches `to` through children (a child list that would
// hold its own holder is no graph a walk could take).
bool Reaches(ZContainer* from, ZContainer* to) {
  std::set<ZContainer*> seen;
  std::vector<ZContainer*> pending{from};
  while (!pending.empty()) {
    ZContainer* container = pending.back();
    pending.pop_back();
    if (container == to) return true;
    if (!container || !seen.insert(container).second) continue;
    if (auto* node = As<ZInteriorNode>(container))
      for (ZNode* child : node->m_Children) pending.push_back(child);
  }
  return false;
}

// One program's edits, from a seed.
class Program {
 public:
  explicit Program(uint32_t seed) : m_random(seed) {}

  void Step() {
    switch (Pick(11)) {
      case 0:
        m_holds.emplace_back(Make<ZGroup>().Get());
        break;
      case 1:
        m_holds.emplace_back(Make<ZBone>().Get());
        break;
      case 2:
        m_holds.emplace_back(Make<ZSkinShape>().Get());
        break;
      case 3:
      case 4:
        Attach();
        break;
      case 5:
        Detach();
        break;
      case 6:
      case 7:
        EditBones();
        break;
      case 8:
        if (ZContainer* any = Any()) m_holds.emplace_back(any->CreateClone());
        break;
      case 9:
        switch (Pick(4)) {
          case 0:
            Patch();
            break;
          case 1:
            RoundTrip();
            break;
          default:
            DeepCopy();
            break;
        }
        break;
      default:
        // A hold let go of, or one taken on something reached.
        if (Pick(2) == 0 && !m_holds.empty()) {
          m_holds.erase(m_holds.begin() + Pick(m_holds.size()));
        } else if (ZContainer* any = Any()) {
          m_holds.emplace_back(any);
        }
        break;
    }
  }

  std::vector<Held<ZContainer>>& Holds() { return m_holds; }

 private:
  size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

  // A container reached from a hold: the hold's, or a child or bone of it.
  ZContainer* Any() {
    if (m_holds.empty()) return nullptr;
    ZContainer* at = m_holds[Pick(m_holds.size())];
    for (size_t depth = Pick(4); depth > 0 && at; --depth) {
      ZContainer* next = nullptr;
      if (auto* node = As<ZInteriorNode>(at); node && node->m_Children.GetCount())
        next = node->m_Children[static_cast<uint32_t>(Pick(node->m_Children.GetCount()))];
      else if (auto* skin = As<ZSkinShape>(at); skin && skin->m_Bones.GetCount())
        next = skin->m_Bones[static_cast<uint32_t>(Pick(skin->m_Bones.GetCount()))];
      if (!next) break;
      at = next;
    }
    return at;
  }

  void Attach() {
    auto* parent = As<ZInteriorNode>(Any());
    auto* child = As<ZNode>(Any());
    if (!parent || !child || Reaches(child, parent)) return;
    parent->m_Children.Append(child);
  }

  void Detach() {
    auto* parent = As<ZInteriorNode>(Any());
    if (!parent || parent->m_Children.GetCount() == 0) return;
    const auto at = static_cast<uint32_t>(Pick(parent->m_Children.GetCount()));
    // Held while it goes, as a program that moves it holds it.
    Held<ZContainer> child(parent->m_Children[at]);
    parent->m_Children.Remove(at, 1);
  }

  void EditBones() {
    auto* skin = As<ZSkinShape>(Any());
    if (!skin) return;
    const uint32_t count = skin->m_Bones.GetCount();
    switch (Pick(4)) {
      case 0:
      case 1:
        if (auto* bone = As<ZBone>(Any())) skin->m_Bones.Append(bone);
        break;
      case 2:
        if (count) skin->m_Bones.Remove(static_cast<uint32_t>(Pick(count)), 1);
        break;
      default:
        if (auto* bone = As<ZBone>(Any()); bone && count)
          skin->m_Bones.Set(static_cast<uint32_t>(Pick(count)), bone);
        else if (Pick(4) == 0)
          skin->m_Bones.Clear();
        break;
    }
  }

  // Every reference to one node reached becomes one to another (a bone's to
  // a bone), where no walk through children would lead round.
  void Patch() {
    ZContainer* old = Any();
    ZContainer* replacement = Any();
    if (!As<ZNode>(old) || !As<ZNode>(replacement) || old == replacement ||
        (As<ZBone>(old) && !As<ZBone>(replacement)) || Reaches(replacement, old))
      return;
    // Held while its holders let go of it, as a program that patches holds it.
    Held<ZContainer> held(old);
    ZContainer::PatchAllReferences(&old, 1, replacement);
  }

  // A container reached, written to an archive and read back, held.
  void RoundTrip() {
    ZContainer* source = Any();
    if (!source) return;
    if (Held<ZContainer> read = LoadArchive(SaveArchive(source))) m_holds.emplace_back(read.Get());
  }

  void DeepCopy() {
    ZContainer* source = Any();
    if (!source) return;
    ZuvPtr<IZCloneAction> clone =
        CreateHeld<IZCloneAction, IZCloneAction>(CLSID_ZCloneAction, IID_IZCloneAction);
    ASSERT_TRUE(clone);
    clone->SetFlags(kCloneModeDeep);
    ASSERT_EQ(clone->Apply(source), S_OK);
    if (ZContainer* copy = clone->GetResult()) m_holds.emplace_back(copy);
  }

  std::mt19937 m_random;
  std::vector<Held<ZContainer>> m_holds;
};

}  // namespace

TEST(ZSkinLoopEdits, NothingHeldGoesAndEverythingGoesWithTheLastHold) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const ArenaBlocks before;
    const Instances instances;
    {
      Program program(seed);
      size_t most = 0;
      for (int step = 0; step < 1500; ++step) {
        program.Step();
        if (step % 16 == 0) ZContainerLoops::Collect();
        most = std::max(most, Reachable(program.Holds()));
        if (testing::Test::HasFailure()) return;
      }
      EXPECT_GT(most, 20u);  // the graphs grew
      // Let go of in a random order, each hold's graph read after each.
      std::vector<Held<ZContainer>>& holds = program.Holds();
      std::mt19937 order(seed);
      while (!holds.empty()) {
        holds.erase(holds.begin() + std::uniform_int_distribution<size_t>(0, holds.size() - 1)(order));
        ZContainerLoops::Collect();
        Reachable(holds);
      }
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Tracking());
  }
}


// Loops a program makes step by step, where the bone is held by nothing but
// the skin's bones for a while (its hold let go of before the loop closes):
// the skin put below it, directly or in a group, or the bone given a parent
// first; each goes with the last hold from outside, and not before.
TEST(ZSkinLoopEdits, ALoopMadeUnderABoneThatOnlyItsSkinHoldsGoesWithItsLastHold) {
  const struct Case {
    const char* label;
    bool group;   // the skin in a group the program holds, put under the bone
    bool parent;  // the bone given a parent the program holds, before
  } cases[] = {
      {"the skin put under its bone", false, false},
      {"a group holding the skin put under its bone", true, false},
      {"the bone given a parent, then the skin put under it", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ArenaBlocks before;
    const Instances instances;
    {
      Held<ZSkinShape> skin = Make<ZSkinShape>();
      Held<ZGroup> group = c.group ? Make<ZGroup>() : nullptr;
      Held<ZGroup> parent = c.parent ? Make<ZGroup>() : nullptr;
      ZBone* bone = nullptr;
      {
        Held<ZBone> made = Make<ZBone>();
        skin->m_Bones.Append(made);
        bone = made;
      }  // the skin's bones alone hold it
      if (c.parent) parent->m_Children.Append(bone);
      if (c.group) {
        group->m_Children.Append(skin);
        bone->m_Children.Append(group);
      } else {
        bone->m_Children.Append(skin);
      }
      skin = nullptr;
      group = nullptr;
      ZContainerLoops::Collect();
      if (c.parent) {
        // Held by the parent: whole.
        EXPECT_EQ(ZSkinShape::c_class.GetInstanceCount(), instances.skins + 1);
        EXPECT_EQ(bone->m_Children.GetCount(), 1u);
      } else {
        EXPECT_EQ(Instances(), instances);  // nothing holds it any more
      }
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Tracking());
  }
}

// Many short programs, each from a seed of its own: after the last hold and
// a collection, each gives every instance and arena block back.
TEST(ZSkinLoopEdits, ShortProgramsGiveEverythingBack) {
  for (uint32_t seed = 100; seed < 2100; ++seed) {
    const ArenaBlocks before;
    const Instances instances;
    {
      Program program(seed);
      for (int step = 0; step < 150; ++step) program.Step();
      Reachable(program.Holds());
      ZContainerLoops::Collect();
      Reachable(program.Holds());
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances) << "seed " << seed;
    EXPECT_EQ(ArenaBlocks(), before) << "seed " << seed;
    if (testing::Test::HasFailure()) return;
  }
}

namespace {

// A model a program makes: a group over a chain of `bones` bones, the skin
// under the last, listing every bone.
struct SkinModel {
  Held<ZGroup> model = Make<ZGroup>();
  std::vector<Held<ZBone>> bones;
  Held<ZSkinShape> skin = Make<ZSkinShape>();

  explicit SkinModel(int count = 1) {
    ZInteriorNode* parent = model;
    for (int i = 0; i < count; ++i) {
      bones.push_back(Make<ZBone>());
      parent->m_Children.Append(bones.back());
      parent = bones.back();
    }
    parent->m_Children.Append(skin);
    for (const Held<ZBone>& bone : bones) skin->m_Bones.Append(bone);
  }
};

using Holds = std::vector<Held<ZContainer>>;

// Such a model made, its skin held first in `holds` and, with `copyBone`, a
// shallow copy of its first bone (sharing its children) after it, and the
// rest let go of: the bones live on in the skin's bones. The bones, top
// first.
std::vector<ZBone*> SkinHeldModelGone(Holds& holds, int count = 1, bool copyBone = false) {
  SkinModel m(count);
  holds.emplace_back(m.skin.Get());
  if (copyBone) holds.emplace_back(m.bones[0]->CreateClone());
  return std::vector<ZBone*>(m.bones.begin(), m.bones.end());
}

ZNode* HeldSkin(const Holds& holds) { return static_cast<ZNode*>(holds[0].Get()); }

// The containers the holds reach, after a collection: each alive, and
// as many as before it.
void CollectAndCheck(Holds& holds) {
  const size_t reached = Reachable(holds);
  ZContainerLoops::Collect();
  EXPECT_EQ(Reachable(holds), reached);
}

}  // namespace

// Edits that close a loop through a skin's bones, each with the holds it
// takes along the way: the loop is whole while any hold is left (through
// collections), and once the last goes a collection gives every instance
// and arena block back.
TEST(ZSkinLoopEdits, LoopsClosedByEditsGoWithTheirLastHold) {
  const struct Case {
    const char* label;
    std::function<void(Holds&)> edit;
  } cases[] = {
      {"the skin held, its model gone, taken from under its bone and put back",
       [](Holds& holds) {
         ZBone* bone = SkinHeldModelGone(holds)[0];
         CollectAndCheck(holds);
         bone->m_Children.Remove(0, 1);
         CollectAndCheck(holds);
         bone->m_Children.Append(HeldSkin(holds));
       }},
      {"the same, put back inside a new group",
       [](Holds& holds) {
         ZBone* bone = SkinHeldModelGone(holds)[0];
         bone->m_Children.Remove(0, 1);
         CollectAndCheck(holds);
         Held<ZGroup> wrap = Make<ZGroup>();
         wrap->m_Children.Append(HeldSkin(holds));
         bone->m_Children.Append(wrap);
       }},
      {"the skin moved from the bottom of a chain of bones to a bone above",
       [](Holds& holds) {
         const std::vector<ZBone*> bones = SkinHeldModelGone(holds, 3);
         CollectAndCheck(holds);
         bones[2]->m_Children.Remove(0, 1);
         bones[0]->m_Children.Append(HeldSkin(holds));
       }},
      {"the skin inserted again under its bone while a copy of the bone shares its children",
       [](Holds& holds) {
         ZBone* bone = SkinHeldModelGone(holds, 1, true)[0];
         bone->m_Children.Remove(0, 1);
         CollectAndCheck(holds);
         ZNode* skin = HeldSkin(holds);
         bone->m_Children.Insert(0, &skin, 1);
       }},
      {"the same, appended",
       [](Holds& holds) {
         ZBone* bone = SkinHeldModelGone(holds, 1, true)[0];
         bone->m_Children.Remove(0, 1);
         bone->m_Children.Append(HeldSkin(holds));
       }},
      {"the same, set over a placeholder",
       [](Holds& holds) {
         ZBone* bone = SkinHeldModelGone(holds, 1, true)[0];
         bone->m_Children.Set(0, Make<ZGroup>());
         CollectAndCheck(holds);
         bone->m_Children.Set(0, HeldSkin(holds));
       }},
      {"a placeholder under the bone patched to the skin",
       [](Holds& holds) {
         Held<ZGroup> model = Make<ZGroup>();
         Held<ZBone> bone = Make<ZBone>();
         Held<ZGroup> placeholder = Make<ZGroup>();
         Held<ZSkinShape> skin = Make<ZSkinShape>();
         model->m_Children.Append(bone);
         bone->m_Children.Append(placeholder);
         skin->m_Bones.Append(bone);
         holds.emplace_back(skin.Get());
         model = nullptr;
         bone = nullptr;
         CollectAndCheck(holds);
         ZContainer* old = placeholder;
         ZContainer::PatchAllReferences(&old, 1, skin);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;
    {
      Holds holds;
      c.edit(holds);
      // Closed and held: whole through a collection, the skin under a
      // bone it lists.
      CollectAndCheck(holds);
      auto* skin = static_cast<ZSkinShape*>(holds[0].Get());
      ASSERT_GE(skin->m_Bones.GetCount(), 1u);
      EXPECT_GE(Reachable(holds), 2u);
      // Let go of one hold at a time.
      while (!holds.empty()) {
        holds.pop_back();
        CollectAndCheck(holds);
      }
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Tracking());
  }
}

namespace {

// Fixes the loop collection's bound so that a collection falls due at the
// `nth` release noted from now (1: the next), and gives the bound back to
// the engine when it goes.
struct DueAtNotedRelease {
  explicit DueAtNotedRelease(size_t nth) {
    ZContainerLoops::FixBound(ZContainerLoops::Noted() + nth - 1);
  }
  ~DueAtNotedRelease() { ZContainerLoops::UnfixBound(); }
  DueAtNotedRelease(const DueAtNotedRelease&) = delete;
  DueAtNotedRelease& operator=(const DueAtNotedRelease&) = delete;
};

// The hold handed over to the holds: no release, so that the container's
// next release is noted (its first that leaves a count).
template <class T>
void HandOver(Holds& holds, Held<T>& held) {
  holds.emplace_back();
  holds.back().Attach(held.Detach());
}

}  // namespace

// The walks over every live container (patching references, sharing equal
// arrays) release references as they go. With a dead loop waiting and a
// collection falling due at a release within the walk, the walk finishes on
// containers that all live (the sanitizers read no freed arena memory), the
// collection runs when it ends, and what the program holds lives on; once
// the last hold goes, everything is given back.
TEST(ZSkinLoopEdits, ACollectionDueInsideAWalkOverEveryContainerWaitsForItsEnd) {
  const struct Case {
    const char* label;
    // Makes a dead loop beside what the program holds.
    std::function<void(Holds&)> make;
    std::function<void(Holds&)> walk;
    Instances held;  // the groups, bones and skins the holds keep, over those before
  } cases[] = {
      {"a group's core patched, the group in a dead loop of a bone and its skin",
       [](Holds& holds) {
         Held<ZBone> bone = Make<ZBone>();
         Held<ZSkinShape> skin = Make<ZSkinShape>();
         Held<ZGroup> group = Make<ZGroup>();
         Held<ZCore> core = Make<ZCore>();
         bone->m_Children.Append(skin);
         bone->m_Children.Append(group);
         skin->m_Bones.Append(bone);
         group->SetCore(core);
         HandOver(holds, core);
         Held<ZCore> replacement = Make<ZCore>();
         HandOver(holds, replacement);
       },
       [](Holds& holds) {
         ZContainer* old = holds[0];
         EXPECT_EQ(ZContainer::PatchAllReferences(&old, 1, holds[1]), 1);
       },
       {0, 0, 0}},
      {"a shader patched that a held skin shares with its copy, the copy in a dead loop",
       [](Holds& holds) {
         Held<ZShader> shader = Make<ZShader>();
         Held<ZSkinShape> skin = Make<ZSkinShape>();
         skin->SetShader(shader);
         Held<ZSkinShape> copy(static_cast<ZSkinShape*>(skin->CreateClone()));
         Held<ZBone> bone = Make<ZBone>();
         bone->m_Children.Append(copy);
         copy->m_Bones.Append(bone);
         HandOver(holds, skin);
         HandOver(holds, shader);
         Held<ZShader> replacement = Make<ZShader>();
         HandOver(holds, replacement);
       },
       [](Holds& holds) {
         ZContainer* old = holds[1];
         EXPECT_EQ(ZContainer::PatchAllReferences(&old, 1, holds[2]), 2);
       },
       {0, 0, 1}},
      {"equal bones of two skins in a dead loop merged, one of the bones held",
       [](Holds& holds) {
         Held<ZBone> bone = Make<ZBone>();
         Held<ZBone> other = Make<ZBone>();
         for (int i = 0; i < 2; ++i) {
           Held<ZSkinShape> skin = Make<ZSkinShape>();
           bone->m_Children.Append(skin);
           skin->m_Bones.Append(bone);
           skin->m_Bones.Append(other);
         }
         HandOver(holds, other);
       },
       [](Holds&) { EXPECT_GE(ZContainer::OptimizeMFSharing(), 1); },
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    for (size_t nth : {1u, 2u}) {
      SCOPED_TRACE(std::string(c.label) + ", due at the noted release " + std::to_string(nth));
      ZContainerLoops::Collect();
      const ArenaBlocks before;
      const Instances instances;
      const Instances held{instances.groups + c.held.groups, instances.bones + c.held.bones,
                           instances.skins + c.held.skins};
      {
        Holds holds;
        c.make(holds);
        ASSERT_NE(Instances(), held);  // the dead loop waits
        {
          const DueAtNotedRelease due(nth);
          c.walk(holds);
          // Due at the first release noted within the walk: collected once
          // it ended.
          if (nth == 1) EXPECT_EQ(Instances(), held);
        }
        ZContainerLoops::Collect();
        EXPECT_EQ(Instances(), held);
        for (const Held<ZContainer>& hold : holds) EXPECT_GE(hold->GetRefCount(), 1u);
      }
      ZContainerLoops::Collect();
      EXPECT_EQ(Instances(), instances);
      EXPECT_EQ(ArenaBlocks(), before);
      EXPECT_FALSE(ZContainerLoops::Tracking());
    }
  }
}

// Programs under a collection at every release noted (where one may run: a
// collection due within a walk over every container, or within the
// destructions under way, waits for its end): nothing still held goes, and
// after the last hold everything is given back.
TEST(ZSkinLoopEdits, ACollectionAtEveryNotedReleaseFreesNothingHeld) {
  ZContainerLoops::Collect();
  ASSERT_EQ(ZContainerLoops::Noted(), 0u);
  const DueAtNotedRelease due(1);  // the bound fixed at 0
  for (uint32_t seed = 5000; seed < 5200; ++seed) {
    const ArenaBlocks before;
    const Instances instances;
    {
      Program program(seed);
      for (int step = 0; step < 150; ++step) {
        program.Step();
        Reachable(program.Holds());
        if (testing::Test::HasFailure()) return;
      }
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances) << "seed " << seed;
    EXPECT_EQ(ArenaBlocks(), before) << "seed " << seed;
    if (testing::Test::HasFailure()) return;
  }
}

// The compaction of the array arena moves skins' bones arrays: the loop
// collection finds them where they went, so that held loops through them
// stay whole and dead ones beside them still go.
TEST(ZSkinLoopEdits, BonesArraysTheCompactionMovedAreStillWalked) {
  ZContainerLoops::Collect();
  const ArenaBlocks before;
  const Instances instances;
  ZMemoryArena& arena = ZuvGetMFieldArena();
  {
    // Each loop's arrays made after a block that is given back before the
    // compaction, which leaves room below them.
    Holds holds;
    std::vector<void*> fillers;
    for (int i = 0; i < 16; ++i) {
      fillers.push_back(arena.TryAllocAligned(256, 16));
      SkinHeldModelGone(holds);
      { SkinModel dead(2); }
    }
    std::vector<const void*> bones;
    for (const Held<ZContainer>& hold : holds)
      bones.push_back(static_cast<ZSkinShape*>(hold.Get())->m_Bones.Get());
    for (void* filler : fillers)
      if (filler) arena.Free(filler);
    ASSERT_GE(ZContainer::CompactMFArena(), 1);
    size_t moved = 0;
    for (size_t i = 0; i < holds.size(); ++i)
      moved += static_cast<ZSkinShape*>(holds[i].Get())->m_Bones.Get() != bones[i];
    ASSERT_GE(moved, 1u);
    CollectAndCheck(holds);
    EXPECT_EQ(Instances(), (Instances{instances.groups, instances.bones + 16, instances.skins + 16}));
  }
  ZContainerLoops::Collect();
  EXPECT_EQ(Instances(), instances);
  EXPECT_EQ(ArenaBlocks(), before);
  EXPECT_FALSE(ZContainerLoops::Tracking());
}

namespace {

// The flattened index of the class's field of that name (the class
// initialised: one of its instances made).
uint32_t FieldIndex(const ZContainerClass& record, const char* name) {
  for (uint32_t i = 0; i < record.GetFlattenedFieldCount(); ++i)
    if (std::string(record.GetEnumField(i)->GetName()) == name) return i;
  ADD_FAILURE() << "no field " << name;
  return 0;
}

// The skin's bones copied from the group's children (a field of another
// kind, whose array it may share): through the container or through the
// array library.
void CopyBonesFromChildren(ZSkinShape* skin, ZGroup* group, bool throughLibrary) {
  const uint32_t children = FieldIndex(ZGroup::c_class, "Children");
  const uint32_t bones = FieldIndex(ZSkinShape::c_class, "Bones");
  if (throughLibrary) {
    EXPECT_GE(ZuvCopyMField(skin, bones, group, children), 1u);
  } else {
    EXPECT_EQ(skin->CopyField(bones, group, children), S_OK);
  }
}

// The dynamic container field the tests hold containers in (a reference no
// collection's walk sees).
IZDxContainerField* DynamicHold() {
  ZDxFieldManager* manager = ZDxFieldManager::GetManager();
  if (!manager) return nullptr;
  if (IZDxField* field = manager->FindField("LoopTestHold"))
    return static_cast<IZDxContainerField*>(field);
  return manager->AddCtrField("LoopTestHold");
}

}  // namespace

// However a skin's bones got their array (appended, or copied from another
// field, even one of another kind that shares its block), and whatever held
// the loop last (a reference no walk sees, held by another loop that goes),
// one collection lets every loop of a skin under its own bone go once
// nothing outside holds it, and gives every instance and arena block back.
TEST(ZSkinLoopEdits, EveryLoopThroughBonesGoesAtOneCollection) {
  const struct Case {
    const char* label;
    // Makes the bone's Bones list (the skin under it); the holds it takes
    // go when it returns.
    std::function<void(ZSkinShape*, ZBone*)> list;
  } cases[] = {
      {"appended", [](ZSkinShape* skin, ZBone* bone) { skin->m_Bones.Append(bone); }},
      {"copied from a group's children naming the bone",
       [](ZSkinShape* skin, ZBone* bone) {
         Held<ZGroup> group = Make<ZGroup>();
         group->m_Children.Append(bone);
         CopyBonesFromChildren(skin, group, false);
       }},
      {"copied through the array library from a group's children",
       [](ZSkinShape* skin, ZBone* bone) {
         Held<ZGroup> group = Make<ZGroup>();
         group->m_Children.Append(bone);
         CopyBonesFromChildren(skin, group, true);
       }},
      {"copied from an empty child list, then appended",
       [](ZSkinShape* skin, ZBone* bone) {
         Held<ZGroup> group = Make<ZGroup>();
         CopyBonesFromChildren(skin, group, false);
         skin->m_Bones.Append(bone);
       }},
      {"appended, the loop held by a dynamic field of a skin in another dead loop",
       [](ZSkinShape* skin, ZBone* bone) {
         skin->m_Bones.Append(bone);
         IZDxContainerField* hold = DynamicHold();
         ASSERT_NE(hold, nullptr);
         Held<ZBone> other = Make<ZBone>();
         Held<ZSkinShape> holder = Make<ZSkinShape>();
         other->m_Children.Append(holder);
         holder->m_Bones.Append(other);
         hold->SetValue(holder, bone);
       }},
  };
  ASSERT_NE(DynamicHold(), nullptr);  // its name lives on in the string arena
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;
    {
      Held<ZBone> bone = Make<ZBone>();
      Held<ZSkinShape> skin = Make<ZSkinShape>();
      bone->m_Children.Append(skin);
      c.list(skin, bone);
      ASSERT_EQ(skin->m_Bones.GetCount(), 1u);
      EXPECT_EQ(skin->m_Bones[0], bone.Get());
      EXPECT_TRUE(ZContainerLoops::Tracking());
    }
    EXPECT_NE(Instances(), instances);  // the loop waits for its collection
    EXPECT_GE(ZContainerLoops::Collect(), 2u);
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Tracking());
  }
}

// Loops closed out of containers a program made and let go of once long
// before (marked as noted by a release that no collection walked since),
// while a small skinned model lives: each step closes a loop and lets go of
// it, and no program's call collects. The loops waiting at any moment stay
// under a bound that does not grow with what was made before, and one
// collection at the end keeps nothing. (A mark whose sense flipped at each
// collection would let all of them wait here.) The same for new loops made
// after a large skeleton that a collection walked went: the bound it set
// goes with it.
TEST(ZSkinLoopEdits, LoopsOfContainersMadeLongBeforeDoNotWaitWithoutBound) {
  constexpr uint32_t kPairs = 20000;
  constexpr uint32_t kMostWaiting = 2500;
  const struct Case {
    const char* label;
    // What the program did before the small model was made (nothing: none).
    std::function<void()> before;
    // The containers made first, under the root (let go of there; nothing:
    // none, and no collection before the steps).
    std::function<void(ZGroup* root)> make;
    // Step i: closes a loop out of what the root holds last and takes it
    // from the root; the loop is let go of when it returns.
    std::function<void(ZGroup* root)> step;
    // What waits for a collection: how many instances left over those the
    // root and the live model hold.
    std::function<uint32_t(const Instances& live, const ZGroup* root)> waiting;
  } cases[] = {
      {"a bone and a skin under the root, the skin put under the bone, listing it",
       nullptr,
       [](ZGroup* root) {
         for (uint32_t i = 0; i < kPairs; ++i) {
           root->m_Children.Append(Make<ZBone>());
           root->m_Children.Append(Make<ZSkinShape>());
         }
       },
       [](ZGroup* root) {
         const uint32_t last = root->m_Children.GetCount() - 2;
         Held<ZBone> bone(static_cast<ZBone*>(root->m_Children[last]));
         Held<ZSkinShape> skin(static_cast<ZSkinShape*>(root->m_Children[last + 1]));
         skin->m_Bones.Append(bone);
         bone->m_Children.Append(skin);
         root->m_Children.Remove(last, 2);
       },
       [](const Instances& live, const ZGroup* root) {
         return ZBone::c_class.GetInstanceCount() - live.bones - root->m_Children.GetCount() / 2;
       }},
      {"a group under the root, moved under a new bone and skin that close a loop",
       nullptr,
       [](ZGroup* root) {
         for (uint32_t i = 0; i < kPairs; ++i) root->m_Children.Append(Make<ZGroup>());
       },
       [](ZGroup* root) {
         const uint32_t last = root->m_Children.GetCount() - 1;
         Held<ZBone> bone = Make<ZBone>();
         Held<ZSkinShape> skin = Make<ZSkinShape>();
         bone->m_Children.Append(skin);
         bone->m_Children.Append(root->m_Children[last]);
         skin->m_Bones.Append(bone);
         root->m_Children.Remove(last, 1);
       },
       [](const Instances& live, const ZGroup* root) {
         return ZGroup::c_class.GetInstanceCount() - live.groups - root->m_Children.GetCount();
       }},
      // The collection that walked the large skeleton sized the bound to it;
      // once the skeleton went, and nothing was tracked, the bound went back
      // to its least (it stayed at some 60,000 events: 17,141 loops waited).
      {"a new bone and skin closing a loop, after a skeleton of 30,000 bones went",
       [] {
         {
           Held<ZGroup> model = Make<ZGroup>();
           Held<ZSkinShape> skin = Make<ZSkinShape>();
           std::vector<ZBone*> bones;
           ZInteriorNode* parent = model;
           for (int i = 0; i < 30000; ++i) {
             Held<ZBone> bone = Make<ZBone>();
             parent->m_Children.Append(bone);
             bones.push_back(bone);
             parent = bone;
           }
           // In one array (appended one by one, each a block of its own size,
           // they would fill the array arena).
           skin->m_Bones.Insert(0, bones.data(), static_cast<uint32_t>(bones.size()));
           model->m_Children.Append(skin);
           ZContainerLoops::Collect();
           const size_t kept = ZContainerLoops::Bound();
           EXPECT_GE(kept, 30000u);
           // A bound fixed and given back while the skeleton lives: the
           // engine's again at once.
           ZContainerLoops::FixBound(1);
           ZContainerLoops::UnfixBound();
           EXPECT_EQ(ZContainerLoops::Bound(), kept);
         }
         EXPECT_FALSE(ZContainerLoops::Tracking());
         EXPECT_EQ(ZContainerLoops::Bound(), ZContainerLoops::kLeastBound);
       },
       nullptr,
       [](ZGroup*) {
         Held<ZBone> bone = Make<ZBone>();
         Held<ZSkinShape> skin = Make<ZSkinShape>();
         bone->m_Children.Append(skin);
         skin->m_Bones.Append(bone);
       },
       [](const Instances& live, const ZGroup*) {
         return ZBone::c_class.GetInstanceCount() - live.bones;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZContainerLoops::Collect();
    const ArenaBlocks before;
    const Instances instances;
    if (c.before) c.before();
    {
      SkinModel model(3);
      Held<ZGroup> root = Make<ZGroup>();
      // Made and let go of at once, no collection falling due meanwhile (as
      // beside a large skeleton), then collected twice: every mark they
      // took is as old as the others.
      if (c.make) {
        ZContainerLoops::FixBound(size_t{1} << 40);
        c.make(root);
        ZContainerLoops::UnfixBound();
        ZContainerLoops::Collect();
        ZContainerLoops::Collect();
      }
      const Instances live{instances.groups + 2, instances.bones + 3, instances.skins + 1};
      uint32_t most = 0;
      for (uint32_t i = 0; i < kPairs; ++i) {
        c.step(root);
        most = std::max(most, c.waiting(live, root));
      }
      EXPECT_GT(most, 0u);  // collected now and then, not at once
      EXPECT_LE(most, kMostWaiting);
      ZContainerLoops::Collect();
      EXPECT_EQ(c.waiting(live, root), 0u);
      EXPECT_EQ(Instances(), live);
    }
    ZContainerLoops::Collect();
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// The registry of skins' bones arrays shrinks as they go: after many, with
// one left, it has the room of a few.
TEST(ZSkinLoopEdits, TheRegistryOfBonesArraysShrinksAsTheyGo) {
  ZContainerLoops::Collect();
  const size_t empty = ZContainerLoops::RegistryRoom();
  Held<ZSkinShape> kept = Make<ZSkinShape>();
  kept->m_Bones.Append(nullptr);
  {
    std::vector<Held<ZSkinShape>> skins;
    for (int i = 0; i < 20000; ++i) {
      skins.push_back(Make<ZSkinShape>());
      skins.back()->m_Bones.Append(nullptr);
    }
    EXPECT_GE(ZContainerLoops::RegistryRoom(), 40000u);
  }
  EXPECT_LE(ZContainerLoops::RegistryRoom(), std::max<size_t>(empty, 64));
  EXPECT_TRUE(ZContainerLoops::Tracking());
  kept = nullptr;
  EXPECT_FALSE(ZContainerLoops::Tracking());
}
