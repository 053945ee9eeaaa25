// Graphs of groups, bones and skin shapes as programs edit them: children
// attached and taken away, bones listed and unlisted by skins (above the
// skin, beside it or elsewhere), shallow copies that share arrays, deep
// copies, and holds taken and let go of, in a random order from fixed
// seeds. Whatever loops the skins' bones close, nothing that is still held,
// directly or through others, goes (every container reachable from a hold
// is found among its class's live instances after each step), and once the
// last hold goes every instance and every arena block is back.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "IZuvmo.h"
#include "ZCloneAction.h"
#include "ZContainerLoops.h"
#include "ZEngineObjectSupport.h"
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
        DeepCopy();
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
        most = std::max(most, Reachable(program.Holds()));
        if (testing::Test::HasFailure()) return;
      }
      EXPECT_GT(most, 20u);  // the graphs grew
      // Let go of in a random order, each hold's graph read after each.
      std::vector<Held<ZContainer>>& holds = program.Holds();
      std::mt19937 order(seed);
      while (!holds.empty()) {
        holds.erase(holds.begin() + std::uniform_int_distribution<size_t>(0, holds.size() - 1)(order));
        Reachable(holds);
      }
    }
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Any());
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
      if (c.parent) {
        // Held by the parent: whole.
        EXPECT_EQ(ZSkinShape::c_class.GetInstanceCount(), instances.skins + 1);
        EXPECT_EQ(bone->m_Children.GetCount(), 1u);
      } else {
        EXPECT_EQ(Instances(), instances);  // nothing holds it any more
      }
    }
    EXPECT_EQ(Instances(), instances);
    EXPECT_EQ(ArenaBlocks(), before);
    EXPECT_FALSE(ZContainerLoops::Any());
  }
}
