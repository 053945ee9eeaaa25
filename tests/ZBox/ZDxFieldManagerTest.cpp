// Dynamic fields: the layout of the fields, per-container blocks and
// handles, defaults, copies and compares, the references held by
// container-kind fields, and the manager going away.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZBoxTestClasses.h"
#include "ZDxFieldManager.h"

namespace {

// Every test starts with a manager of its own: the previous one goes (with
// its fields and blocks) and the next request makes a new one.
ZDxFieldManager* FreshManager() {
  if (ZDxFieldManager* old = ZDxFieldManager::GetManager()) {
    EXPECT_EQ(ZuvGetZuvmo()->UnregisterSingleton(CLSID_ZDxFieldManager, ZuvUnknownOf(old)), S_OK);
  }
  ZDxFieldManager* manager = ZDxFieldManager::GetManager();
  EXPECT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetFieldCount(), 0u);
  return manager;
}

bool Answers(IUnknown* object, REFIID iid) {
  void* out = nullptr;
  if (FAILED(object->QueryInterface(iid, &out))) return false;
  static_cast<IUnknown*>(out)->Release();
  return true;
}

TEST(ZDxFieldManager, FieldsArePlacedAtAlignedOffsets) {
  ZDxFieldManager* manager = FreshManager();
  EXPECT_EQ(manager->GetClass(), &ZDxFieldManager::c_class);
  EXPECT_EQ(ZDxFieldManager::c_class.GetCategory(), kComponentCategorySingleton);
  EXPECT_EQ(ZuvGetZuvmo()->GetSingleton(CLSID_ZDxFieldManager), ZuvUnknownOf(manager));

  IZDxBoolField* flag = manager->AddBoolField("Flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(manager->GetLayoutSize(), 1u);
  IZDxInt32Field* count = manager->AddInt32Field("Count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(manager->GetLayoutSize(), 8u);  // offset 4: 1 rounded up to int32 alignment
  IZDxContainerField* owner = manager->AddCtrField("Owner");
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(manager->GetLayoutSize(), 16u);  // pointer-sized at offset 8
  IZDxInt32Field* mask = manager->AddUint32Field("Mask");
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(manager->GetLayoutSize(), 20u);

  struct Row {
    IZDxField* field;
    const char* name;
    const ZFieldType* type;
    uint32_t size;
    const IID* iid;
  };
  const Row rows[] = {
      {flag, "Flag", &ZFieldType::c_BoolType, 1, &IID_IZDxBoolField},
      {count, "Count", &ZFieldType::c_Int32Type, 4, &IID_IZDxInt32Field},
      {owner, "Owner", &ZFieldType::c_CtrType, 8, &IID_IZDxContainerField},
      {mask, "Mask", &ZFieldType::c_Uint32Type, 4, &IID_IZDxInt32Field},
  };
  const IID* kinds[] = {&IID_IZDxBoolField, &IID_IZDxInt32Field, &IID_IZDxContainerField};
  for (uint32_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    EXPECT_STREQ(row.field->GetName(), row.name);
    EXPECT_EQ(row.field->GetId(), i) << row.name;
    EXPECT_EQ(row.field->GetType(), row.type) << row.name;
    EXPECT_EQ(row.field->GetSize(), row.size) << row.name;
    EXPECT_EQ(manager->GetField(i), row.field) << row.name;
    for (const IID* kind : kinds)
      EXPECT_EQ(Answers(row.field, *kind), kind == row.iid) << row.name;
    EXPECT_TRUE(Answers(row.field, IID_IUnknown));
  }
  EXPECT_EQ(manager->GetFieldCount(), 4u);
  EXPECT_EQ(manager->GetField(4), nullptr);

  // A block reaches exactly as far as the field set last needs: Count at
  // offset 4 makes it 8 bytes.
  Held<TA> a = Make<TA>();
  count->SetValue(a, -5);
  EXPECT_NE(manager->GetBlock(a, 8), nullptr);
  EXPECT_EQ(manager->GetBlock(a, 9), nullptr);
  int32_t stored = 0;
  std::memcpy(&stored, manager->GetBlock(a, 8) + 4, sizeof stored);
  EXPECT_EQ(stored, -5);
  mask->SetValue(a, static_cast<int32_t>(0xFFFFFFF0u));
  EXPECT_NE(manager->GetBlock(a, 20), nullptr);
  EXPECT_EQ(static_cast<uint32_t>(mask->GetValue(a)), 0xFFFFFFF0u);
}

TEST(ZDxFieldManager, NamesAreUniqueIgnoringCase) {
  ZDxFieldManager* manager = FreshManager();
  IZDxBoolField* flag = manager->AddBoolField("Flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(manager->AddInt32Field("flag"), nullptr);
  EXPECT_EQ(manager->AddBoolField("FLAG"), nullptr);
  EXPECT_EQ(manager->AddUint32Field("fLAG"), nullptr);
  EXPECT_EQ(manager->AddCtrField("Flag"), nullptr);
  EXPECT_EQ(manager->AddInt32Field(nullptr), nullptr);
  // Refused adds change nothing.
  EXPECT_EQ(manager->GetFieldCount(), 1u);
  EXPECT_EQ(manager->GetLayoutSize(), 1u);
  EXPECT_EQ(manager->FindField("fLaG"), flag);
  EXPECT_EQ(manager->FindField("Fla"), nullptr);
  EXPECT_EQ(manager->FindField(nullptr), nullptr);
  EXPECT_EQ(manager->RemoveField("Flag"), E_NOTIMPL);
  EXPECT_EQ(manager->FindField("Flag"), flag);
}

TEST(ZDxFieldManager, ContainersWithoutBlocksReadDefaults) {
  ZDxFieldManager* manager = FreshManager();
  IZDxBoolField* flag = manager->AddBoolField("Flag");
  IZDxInt32Field* count = manager->AddInt32Field("Count");
  IZDxContainerField* owner = manager->AddCtrField("Owner");
  Held<TA> a = Make<TA>();
  Held<TB> b = Make<TB>();
  EXPECT_EQ(a->GetDynamicFieldHandle(), 0);
  EXPECT_FALSE(flag->GetValue(a));
  EXPECT_EQ(count->GetValue(a), 0);
  EXPECT_EQ(owner->GetValue(a), nullptr);
  for (IZDxField* field : {static_cast<IZDxField*>(flag), static_cast<IZDxField*>(count),
                           static_cast<IZDxField*>(owner)})
    EXPECT_TRUE(field->IsDefault(a)) << field->GetName();
  EXPECT_EQ(a->GetDynamicFieldHandle(), 0);  // reading gives no block
  EXPECT_EQ(manager->GetBlockCount(), 0u);

  // A value of 0 is not the default: the field now has a block behind it.
  count->SetValue(a, 0);
  EXPECT_NE(a->GetDynamicFieldHandle(), 0);
  EXPECT_FALSE(count->IsDefault(a));
  EXPECT_FALSE(flag->IsDefault(a));  // the block reaches offset 0 too
  EXPECT_TRUE(owner->IsDefault(a));  // but not offset 8
  EXPECT_TRUE(count->IsDefault(b));

  // A field added after a block was made stays at its default there until set.
  IZDxInt32Field* late = manager->AddInt32Field("Late");
  EXPECT_TRUE(late->IsDefault(a));
  EXPECT_EQ(late->GetValue(a), 0);
  late->SetValue(a, 12);
  EXPECT_EQ(late->GetValue(a), 12);
  EXPECT_EQ(count->GetValue(a), 0);

  // Null containers read 0 and take nothing.
  flag->SetValue(nullptr, true);
  EXPECT_FALSE(flag->GetValue(nullptr));
  EXPECT_TRUE(flag->IsDefault(nullptr));
}

TEST(ZDxFieldManager, SeveralContainersKeepTheirOwnValues) {
  ZDxFieldManager* manager = FreshManager();
  IZDxBoolField* flag = manager->AddBoolField("Flag");
  IZDxInt32Field* count = manager->AddInt32Field("Count");
  IZDxInt32Field* other = manager->AddInt32Field("Other");
  std::vector<Held<TA>> containers;
  for (int i = 0; i < 5; ++i) containers.push_back(Make<TA>());
  Held<TB> derived = Make<TB>();
  for (int i = 0; i < 5; ++i) {
    count->SetValue(containers[i], 100 + i);
    flag->SetValue(containers[i], i % 2 == 1);
  }
  count->SetValue(derived, -1);
  // Handles are given from 1 in the order of the first set.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(containers[i]->GetDynamicFieldHandle(), i + 1);
  EXPECT_EQ(derived->GetDynamicFieldHandle(), 6);
  EXPECT_EQ(manager->GetBlockCount(), 6u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(count->GetValue(containers[i]), 100 + i);
    EXPECT_EQ(flag->GetValue(containers[i]), i % 2 == 1);
  }
  EXPECT_EQ(count->GetValue(derived), -1);

  // Copies and compares, within a field and from another field of the kind.
  EXPECT_FALSE(count->Compare(containers[0], containers[1]));
  count->CopyField(containers[1], containers[0]);
  EXPECT_TRUE(count->Compare(containers[0], containers[1]));
  EXPECT_EQ(count->GetValue(containers[1]), 100);
  other->CopyField(derived, containers[4], count);
  EXPECT_EQ(other->GetValue(derived), 104);
  // From a field of another kind nothing is copied.
  other->CopyField(derived, containers[3], flag);
  EXPECT_EQ(other->GetValue(derived), 104);
  // Two containers without blocks compare equal (both 0).
  Held<TA> plain1 = Make<TA>();
  Held<TA> plain2 = Make<TA>();
  EXPECT_TRUE(flag->Compare(plain1, plain2));
  flag->CopyField(plain1, containers[3]);
  EXPECT_TRUE(flag->GetValue(plain1));
}

TEST(ZDxFieldManager, ContainerFieldsHoldTheirContainers) {
  ZDxFieldManager* manager = FreshManager();
  IZDxContainerField* owner = manager->AddCtrField("Owner");
  IZDxContainerField* link = manager->AddCtrField("Link");
  Held<TA> holder = Make<TA>();
  Held<TA> first = Make<TA>();
  Held<TA> second = Make<TA>();

  owner->SetValue(holder, first);
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_EQ(owner->GetValue(holder), first.Get());
  EXPECT_EQ(first->GetRefCount(), 2);  // reading adds no reference
  owner->SetValue(holder, first);      // the same container again
  EXPECT_EQ(first->GetRefCount(), 2);
  owner->SetValue(holder, second);     // replacing releases the old one
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(second->GetRefCount(), 2);
  link->CopyField(first, holder, owner);
  EXPECT_EQ(link->GetValue(first), second.Get());
  EXPECT_EQ(second->GetRefCount(), 3);
  owner->SetValue(holder, nullptr);
  EXPECT_EQ(second->GetRefCount(), 2);
  EXPECT_FALSE(owner->IsDefault(holder));

  // The holder going releases what its fields held.
  owner->SetValue(holder, second);
  EXPECT_EQ(second->GetRefCount(), 3);
  holder.Release();
  EXPECT_EQ(second->GetRefCount(), 2);
  first.Release();  // held second through Link
  EXPECT_EQ(second->GetRefCount(), 1);
  EXPECT_EQ(manager->GetBlockCount(), 0u);

  // A chain: the last holder keeps the others alive until it goes.
  uint32_t before = TA::c_class.GetInstanceCount();
  TA* a = NewHeld<TA>();
  TA* b = ZuvCreateContainer<TA>();
  TA* c = ZuvCreateContainer<TA>();
  owner->SetValue(a, b);
  owner->SetValue(b, c);
  EXPECT_EQ(TA::c_class.GetInstanceCount(), before + 3);
  a->Release();
  EXPECT_EQ(TA::c_class.GetInstanceCount(), before);
  EXPECT_EQ(manager->GetBlockCount(), 0u);
}

TEST(ZDxFieldManager, TheHandleOfADestroyedContainerIsGivenAgain) {
  ZDxFieldManager* manager = FreshManager();
  IZDxBoolField* flag = manager->AddBoolField("Flag");
  IZDxInt32Field* count = manager->AddInt32Field("Count");
  Held<TA> a = Make<TA>();
  Held<TA> b = Make<TA>();
  Held<TA> c = Make<TA>();
  count->SetValue(a, 1);
  count->SetValue(b, 2);
  count->SetValue(c, 3);
  flag->SetValue(b, true);
  ASSERT_EQ(b->GetDynamicFieldHandle(), 2);
  b.Release();
  EXPECT_EQ(manager->GetBlockCount(), 2u);

  // The first free entry goes to the next container that sets a value; it
  // starts from an empty block, not from what the old owner left.
  Held<TB> d = Make<TB>();
  flag->SetValue(d, false);
  EXPECT_EQ(d->GetDynamicFieldHandle(), 2);
  EXPECT_EQ(count->GetValue(d), 0);
  EXPECT_TRUE(count->IsDefault(d));
  Held<TA> e = Make<TA>();
  count->SetValue(e, 5);
  EXPECT_EQ(e->GetDynamicFieldHandle(), 4);
  EXPECT_EQ(manager->GetBlockEntryCount(), 5u);  // entry 0 and four handles
  EXPECT_EQ(count->GetValue(c), 3);
}

TEST(ZDxFieldManager, TheManagerReleasesHeldContainersWhenItGoes) {
  ZDxFieldManager* manager = FreshManager();
  IZDxContainerField* owner = manager->AddCtrField("Owner");
  IZDxInt32Field* count = manager->AddInt32Field("Count");
  Held<TA> holder = Make<TA>();
  Held<TA> held = Make<TA>();
  owner->SetValue(holder, held);
  count->SetValue(held, 7);  // the held container has a block of its own
  EXPECT_EQ(held->GetRefCount(), 2);
  // A field somebody kept outlives the manager.
  Held<IZDxInt32Field> kept(count);

  ZDxFieldManager* fresh = FreshManager();
  EXPECT_EQ(held->GetRefCount(), 1);
  EXPECT_EQ(holder->GetDynamicFieldHandle(), 0);
  EXPECT_EQ(held->GetDynamicFieldHandle(), 0);
  EXPECT_EQ(ZContainer::GetDynamicFieldManager(), static_cast<IZContainerDynamicFields*>(fresh));
  // The old field is inert: it reads 0 and sets nothing.
  EXPECT_EQ(kept->GetValue(held), 0);
  kept->SetValue(held, 9);
  EXPECT_EQ(held->GetDynamicFieldHandle(), 0);
  EXPECT_STREQ(kept->GetName(), "Count");

  // The new manager starts empty and gives the containers new blocks.
  EXPECT_EQ(fresh->GetLayoutSize(), 0u);
  EXPECT_EQ(fresh->FindField("Count"), nullptr);
  IZDxInt32Field* again = fresh->AddInt32Field("Count");
  again->SetValue(held, 3);
  EXPECT_EQ(held->GetDynamicFieldHandle(), 1);
  EXPECT_EQ(again->GetValue(held), 3);
  EXPECT_EQ(again->GetValue(holder), 0);
}

TEST(ZDxFieldManagerDeathTest, RunningOutOfHandlesIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        IZDxBoolField* flag = FreshManager()->AddBoolField("Flag");
        for (uint32_t i = 0; i < 0x10000; ++i) flag->SetValue(NewHeld<TCore>(), true);
      },
      ::testing::ExitedWithCode(999 & 0xFF),
      "Dynamic fields: all 65535 container handles are in use");
}

}  // namespace
