// Container classes and containers: flattened field lists, class indices,
// the field-table check at class start-up, reference counts, clones and
// copies, reference patching, array sharing and the dynamic-field hook.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZBoxTestClasses.h"
#include "ZuvLogCapture.h"
#include "ZuvPtr.h"

namespace {

std::vector<std::string> FieldNames(const ZContainerClass& record) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < record.GetFlattenedFieldCount(); ++i)
    names.push_back(record.GetEnumField(i)->GetName());
  return names;
}

void Init(ZContainerClass& record) { ASSERT_EQ(ZuvClass::InitClass(&record), S_OK); }

TEST(ZContainerClass, FlatteningPutsTheRootLevelFirst) {
  Init(TB::c_class);
  EXPECT_EQ(FieldNames(TB::c_class), (std::vector<std::string>{"a0", "a1", "b0"}));
  EXPECT_EQ(FieldNames(TA::c_class), (std::vector<std::string>{"a0", "a1"}));
  EXPECT_EQ(TA::c_class.GetEnumField(2), nullptr);
  // Index i names the same field in a class and its subclasses.
  EXPECT_EQ(TB::c_class.GetEnumField(1), TA::c_class.GetEnumField(1));
  EXPECT_EQ(TB::c_class.GetOwnFieldCount(), 1u);
  EXPECT_EQ(TB::c_class.GetFieldCount(), 1);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(TB::c_class.GetEnumField(i)->GetId(), i);
  EXPECT_EQ(TB::c_class.GetEnumField(2)->GetType(), &ZFieldType::c_StringType);
  EXPECT_EQ(TB::c_class.FindField("a1"), TA::c_class.GetEnumField(1));

  // The own-field list is the record's IZFieldList.
  IZFieldList* list = nullptr;
  ASSERT_EQ(TB::c_class.QueryInterface(IID_IZFieldList, reinterpret_cast<void**>(&list)), S_OK);
  EXPECT_EQ(list->GetFieldCount(), 1);
  EXPECT_STREQ(list->GetField(0)->GetName(), "b0");
  EXPECT_EQ(list->GetField(1), nullptr);
}

TEST(ZContainerClass, IndicesFollowInitialisationParentsFirst) {
  Init(TGroup::c_class);
  EXPECT_EQ(ZContainer::c_class.GetClassIndex(), 0);
  EXPECT_LT(TNode::c_class.GetClassIndex(), TInterior::c_class.GetClassIndex());
  EXPECT_LT(TInterior::c_class.GetClassIndex(), TGroup::c_class.GetClassIndex());
  for (ZContainerClass* record : {&ZContainer::c_class, &TNode::c_class, &TGroup::c_class}) {
    EXPECT_EQ(ZContainerClass::GetContainerClassByIndex(record->GetClassIndex()), record);
    uint32_t index = 999;
    EXPECT_EQ(ZContainerClass::GetContainerIdFromClsId(*record->GetClsId(), &index), S_OK);
    EXPECT_EQ(index, record->GetClassIndex());
  }
  EXPECT_EQ(TInterior::c_class.GetSubclassIndices(),
            std::vector<uint16_t>{TGroup::c_class.GetClassIndex()});

  // A new container carries its class's index.
  Held<TGroup> group = Make<TGroup>();
  EXPECT_EQ(group->GetClassIndex(), TGroup::c_class.GetClassIndex());
  EXPECT_EQ(group->GetContainerClass(), &TGroup::c_class);
}

TEST(ZContainerClass, EngineAndEntityHaveNoIndex) {
  // Neither class takes a slot; both make bare containers of index 0.
  for (ZContainerClass* record : {&ZEngine::c_class, &ZEntity::c_class}) {
    ZContainer* bare = ZuvContainerOf(record->_CreateInstance());
    ASSERT_NE(bare, nullptr);
    bare->AddRef();
    EXPECT_EQ(bare->GetClass(), record);
    EXPECT_EQ(bare->GetClassIndex(), 0);
    EXPECT_FALSE(record->HasClassIndex());
    uint32_t index = 999;
    EXPECT_EQ(ZContainerClass::GetContainerIdFromClsId(*record->GetClsId(), &index), E_FAIL);
    EXPECT_EQ(index, 999u);
    bare->Release();
  }
  EXPECT_FALSE(ZEngine::c_class.IsInitialized());
  EXPECT_TRUE(ZEntity::c_class.IsInitialized());
}

// --- The start-up check of declared tables ----------------------------------

inline constexpr CLSID CLSID_TBadId = ZuvGuid("A1000000-0000-4000-8000-0000000000B1");
inline constexpr CLSID CLSID_TBadName = ZuvGuid("A1000000-0000-4000-8000-0000000000B2");
inline constexpr CLSID CLSID_TBadIface = ZuvGuid("A1000000-0000-4000-8000-0000000000B3");
inline constexpr CLSID CLSID_TMismatch = ZuvGuid("A1000000-0000-4000-8000-0000000000B4");

// Its first field has id 3, where a direct child of ZContainer starts at 0.
class TBadId final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TBadId)
  ZUV_VALUE_ACCESSORS(uint32_t, x)

 private:
  explicit TBadId(uint16_t classIndex) : ZContainer(classIndex) {}
  uint32_t m_x = 0;
};

// Declares a field named like one of its parent's.
class TBadName final : public TA {
  ZUV_DECLARE_CONTAINER(TBadName)
  ZUV_VALUE_ACCESSORS(int32_t, a0)

 private:
  explicit TBadName(uint16_t classIndex) : TA(classIndex) {}
  int32_t m_a0 = 0;
};

// An interface field that names no interface.
class TBadIface final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TBadIface)
  ZUV_IFACE_ACCESSORS(IZTestThing, Thing)

 private:
  explicit TBadIface(uint16_t classIndex) : ZContainer(classIndex) {}
  ZIfaceField<IZTestThing> m_Thing;
};

// Starts its fields at other values than the table declares.
class TMismatch final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TMismatch)
  ZUV_VALUE_ACCESSORS(uint32_t, Count)
  ZUV_REF_ACCESSORS(ZString, Label)
  ZUV_REF_ACCESSORS(ZVector3, Axis)

 private:
  explicit TMismatch(uint16_t classIndex) : ZContainer(classIndex) {}
  uint32_t m_Count = 3;
  ZString m_Label = ZString("label");
  ZVector3 m_Axis{0, 0, 1};
};

}  // namespace

ZUV_BEGIN_CONTAINER(TMismatch, ZContainer, CLSID_TMismatch, g_ZBoxUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(0, Count, Uint32, m_Count, 0, 4u)
  ZUV_FIELD(1, Label, String, m_Label, 0, "label")
  ZUV_FIELD(2, Axis, Vector3f, m_Axis, 0, 0, 1, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TBadId, ZContainer, CLSID_TBadId, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_FIELD(3, x, Uint32, m_x, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TBadName, TA, CLSID_TBadName, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_FIELD(2, a0, Int32, m_a0, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TBadIface, ZContainer, CLSID_TBadIface, g_ZBoxUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD_EX(0, Thing, Interface, m_Thing, 0, nullptr, &TBadIface::GetThing, &TBadIface::SetThing)
ZUV_END_CONTAINER()

namespace {

TEST(ZContainerClassDeathTest, ATableThatDoesNotFitItsClassIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    ZContainerClass* record;
    const char* message;
  };
  const Case cases[] = {
      {&TBadId::c_class, "Container class 'TBadId': field 'x' has id 3 where the class chain gives 0"},
      {&TBadName::c_class, "Container class 'TBadName': field 'a0' is declared twice"},
      {&TBadIface::c_class, "Container class 'TBadIface': field 'Thing' names no interface"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(ZuvClass::InitClass(c.record), ::testing::ExitedWithCode(999 & 0xFF), c.message);
  }
}

TEST(ZContainerClass, TheFirstInstanceShowsInitialValuesThatDifferFromTheDefaults) {
  ZuvLogCapture log;
  Held<TMismatch> first = Make<TMismatch>();
  Held<TMismatch> second = Make<TMismatch>();
  std::vector<std::string> warnings;
  for (const std::string& line : log.Lines())
    if (line.rfind("! ZBox", 0) == 0) warnings.push_back(line);
  // Strings compare by text: Label agrees. Only the first instance is looked at.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "! ZBox       | Container class 'TMismatch': field 'Count' starts as 3, not as "
                "its declared default 4",
                "! ZBox       | Container class 'TMismatch': field 'Axis' starts as "
                "(0.000000,0.000000,1.000000), not as its declared default "
                "(0.000000,1.000000,0.000000)"}));
}

// The report comes once, at the class's start-up, which another test of the
// process may have run already (it makes a TAttrRef): the start-up is looked
// at in a child process of its own, which writes what it logged.
TEST(ZContainerClass, AttributeClassesWithContainerFieldsAreReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ZuvLogCapture log;
        Init(TAttrRef::c_class);
        std::fputs(log.Text().c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "Attribute class 'TAttrRef': container field 'Target' is not visited by reference "
      "patching");
}

// --- Containers ---------------------------------------------------------------

TEST(ZContainer, HeaderAndReferenceCounts) {
  EXPECT_EQ(sizeof(ZContainer), 32u);
  uint32_t before = TA::c_class.GetInstanceCount();
  TA* a = ZuvCreateContainer<TA>();
  EXPECT_EQ(TA::c_class.GetInstanceCount(), before + 1);
  EXPECT_EQ(a->GetRefCount(), 0);
  EXPECT_EQ(a->AddRef(), 0u);
  EXPECT_EQ(a->AddRef(), 1u);
  EXPECT_EQ(a->Release(), 1u);
  EXPECT_EQ(a->GetFlags(), 0);
  EXPECT_EQ(a->GetFlags2(), 0);
  EXPECT_EQ(a->GetDynamicFieldHandle(), 0);
  // QueryInterface answers IUnknown and IZTypedObject only, with a reference.
  void* typed = nullptr;
  EXPECT_EQ(a->QueryInterface(IID_IZTypedObject, &typed), S_OK);
  EXPECT_EQ(typed, static_cast<IZTypedObject*>(a));
  EXPECT_EQ(a->GetRefCount(), 2);
  a->Release();
  void* other = &other;
  EXPECT_EQ(a->QueryInterface(IID_IZTestThing, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(TA::c_class.GetInstanceCount(), before);
}

TEST(ZContainerDeathTest, The65536thReferenceIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TA* a = ZuvCreateContainer<TA>();
        for (uint32_t i = 0; i < 0x10000; ++i) a->AddRef();
      },
      ::testing::ExitedWithCode(999 & 0xFF),
      "Container reference count overflow: an instance of 'TA' has 65535 holders");
}

TEST(ZContainer, CloneCopiesTheLastFieldFirstThroughTheSetters) {
  Held<TRecorder> source = Make<TRecorder>();
  source->SetFirst(1);
  source->SetSecond(2);
  source->SetThird(3);
  TRecorder::Log().clear();
  Held<TRecorder> clone;
  clone.Attach(static_cast<TRecorder*>(source->CreateClone()));
  clone->AddRef();
  EXPECT_EQ(clone->GetRefCount(), 1);
  EXPECT_EQ(TRecorder::Log(), (std::vector<std::string>{"Third", "Second", "First"}));
  EXPECT_EQ(clone->GetFirst(), 1);
  EXPECT_EQ(clone->GetThird(), 3);

  Held<TA> stranger = Make<TA>();
  EXPECT_EQ(clone->Clone(stranger), E_INVALIDARG);
  EXPECT_EQ(clone->Clone(nullptr), E_INVALIDARG);
}

TEST(ZContainer, CopyFieldByIndexAndAcrossClasses) {
  Held<TB> b = Make<TB>();
  Held<TA> a = Make<TA>();
  a->Seta0(41);
  a->Seta1(2.25f);
  EXPECT_EQ(b->CopyField(0, a, 0), S_OK);
  EXPECT_EQ(b->Geta0(), 41);
  // a1 (float32) into a0 (int32): types differ.
  EXPECT_EQ(b->CopyField(0, a, 1), E_INVALIDARG);
  EXPECT_EQ(b->CopyField(9, a, 0), E_INVALIDARG);
  EXPECT_EQ(b->CopyField(1, a), E_INVALIDARG);  // not the same class

  Held<TB> other = Make<TB>();
  other->Setb0(ZString("copied"));
  EXPECT_EQ(b->CopyField(2, other), S_OK);
  EXPECT_STREQ(b->Getb0(), "copied");
}

// Records the container the destructor hands over, and what it still holds.
struct RecordingDynamicFields final : IZContainerDynamicFields {
  void RemoveContainer(ZContainer* container) override {
    removed = container;
    handle = container->GetDynamicFieldHandle();
    a0 = static_cast<TA*>(container)->Geta0();
  }
  ZContainer* removed = nullptr;
  uint16_t handle = 0;
  int32_t a0 = 0;
};

TEST(ZContainer, TheLastReleaseDropsDynamicFieldsBeforeTheMemoryGoes) {
  RecordingDynamicFields manager;
  IZContainerDynamicFields* previous = ZContainer::GetDynamicFieldManager();
  ZContainer::SetDynamicFieldManager(&manager);
  TA* plain = NewHeld<TA>();
  plain->Release();
  EXPECT_EQ(manager.removed, nullptr);  // no handle: nothing to drop

  TA* a = NewHeld<TA>();
  a->Seta0(77);
  a->SetDynamicFieldHandle(3);
  a->Release();
  EXPECT_EQ(manager.removed, a);
  EXPECT_EQ(manager.handle, 3);
  EXPECT_EQ(manager.a0, 77);
  ZContainer::SetDynamicFieldManager(previous);
}

TEST(ZContainer, PatchAllReferencesReplacesArrayElementsAndSingleFields) {
  Held<TCore> oldCore = Make<TCore>();
  Held<TCore> newCore = Make<TCore>();
  Held<TNode> oldChild = Make<TNode>();
  Held<TNode> keptChild = Make<TNode>();
  Held<TGroup> group = Make<TGroup>();
  Held<TGroup> sharer = Make<TGroup>();
  group->SetCore(oldCore);
  TNode* children[] = {oldChild, keptChild, oldChild};
  group->m_Children.Insert(0, children, 3);
  // The sharer shares the children's block: patching must copy it first.
  ASSERT_EQ(ZuvCopyMField(sharer, 3, group, 3), 2u);
  // An attribute's container field is not visited.
  Held<TAttrRef> attribute = Make<TAttrRef>();
  attribute->SetTarget(oldCore);

  ZContainer* olds[] = {oldCore, oldChild};
  EXPECT_EQ(ZContainer::PatchAllReferences(olds, 2, newCore), 1 + 2 + 2);
  EXPECT_EQ(group->GetCore(), newCore.Get());
  EXPECT_EQ(static_cast<ZContainer*>(group->m_Children[0]),
            static_cast<ZContainer*>(newCore.Get()));
  EXPECT_EQ(group->m_Children[1], keptChild.Get());
  EXPECT_EQ(attribute->GetTarget(), oldCore.Get());
  // The old core: the test and the attribute; the old child: the test only.
  EXPECT_EQ(oldCore->GetRefCount(), 2);
  EXPECT_EQ(oldChild->GetRefCount(), 1);
  // The new core: the test, the group's core and four array slots.
  EXPECT_EQ(newCore->GetRefCount(), 1 + 1 + 4);
  group->m_Children.Clear();
  sharer->m_Children.Clear();
  group->SetCore(nullptr);
  attribute->SetTarget(nullptr);
}

TEST(ZContainer, OptimizeMFSharingMergesEqualArrays) {
  Held<TArrays> a = Make<TArrays>();
  Held<TArrays> b = Make<TArrays>();
  float values[] = {1, 2, 3};
  a->m_Floats.Insert(0, values, 3);
  b->m_Floats.Insert(0, values, 3);
  ASSERT_NE(a->m_Floats.Get(), b->m_Floats.Get());
  EXPECT_EQ(ZContainer::OptimizeMFSharing(), 1);
  EXPECT_EQ(a->m_Floats.Get(), b->m_Floats.Get());
  EXPECT_EQ(ZuvMFBlockOf(a->m_Floats.Get())->share, 2u);
  // Already one block: nothing to merge.
  EXPECT_EQ(ZContainer::OptimizeMFSharing(), 0);
}

}  // namespace
