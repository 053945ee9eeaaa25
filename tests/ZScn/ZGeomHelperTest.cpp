// The scene library's geometry helper placeholder: created by class id, it
// answers its interface and refuses every operation.
#include <gtest/gtest.h>

#include "IZuvmo.h"
#include "ZGeomHelper.h"
#include "ZScnUnit.h"
#include "ZuvPtr.h"

// Created through the object manager by class id, the helper reports class name, unit and version
// 1 through its class record.
TEST(ZGeomHelper, AnswersEveryOperationWithNotImplemented) {
  ZuvPtr<IZGeomHelper> helper;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGeomHelper, IID_IZGeomHelper,
                                          reinterpret_cast<void**>(&helper)),
            S_OK);
  ZuvClass* record = helper->GetClass();
  EXPECT_EQ(record, &ZGeomHelper::c_class);
  EXPECT_STREQ(record->GetClassName(), "ZGeomHelper");
  EXPECT_EQ(record->GetUnit(), &g_ZScnUnit);
  EXPECT_EQ(record->GetVersion(), 1u);

  // The out values are preset to recognizable values so that any write by a refusing call would
  // show in the checks at the end.
  void* data = &helper;
  uint8_t offset = 7;
  uint32_t stride = 9;
  uint16_t* indices = nullptr;
  uint32_t count = 3;
  EXPECT_EQ(helper->GetComponentData(nullptr, 0x504F5331, &data, &offset, &stride, &count),
            E_NOTIMPL);
  EXPECT_EQ(helper->ReleaseComponentData(nullptr, 0x504F5331), E_NOTIMPL);
  EXPECT_EQ(helper->UnlockStream(nullptr), E_NOTIMPL);
  EXPECT_EQ(helper->LockStream(nullptr), E_NOTIMPL);
  EXPECT_EQ(helper->UnlockIndices(nullptr), E_NOTIMPL);
  EXPECT_EQ(helper->LockIndices(nullptr, &indices, &count), E_NOTIMPL);
  EXPECT_EQ(helper->GetIndices(nullptr, &indices, &count), E_NOTIMPL);
  EXPECT_EQ(helper->SetDevice(nullptr), E_NOTIMPL);
  // Nothing is written through the out pointers.
  EXPECT_EQ(data, static_cast<void*>(&helper));
  EXPECT_EQ(offset, 7);
  EXPECT_EQ(stride, 9u);
  EXPECT_EQ(count, 3u);
}
