/*
 * Checks that the unit named "ZVec" is registered and already initialised, and that its only
 * module is InvSqrt at priority 32, whose start-up has set the inverse-square-root table g_iSqrt.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ZUnit.h"
#include "ZVec.h"
#include "ZVecUnit.h"

namespace {

TEST(ZVecUnit, InitialisesItsInvSqrtModule) {
  ASSERT_EQ(ZUnit::FindUnit("ZVec"), &g_ZVecUnit);
  EXPECT_TRUE(g_ZVecUnit.IsInitialized());
  EXPECT_EQ(g_ZVecUnit.GetVersion(), 1u);
  EXPECT_EQ(g_ZVecUnit.GetPriority(), 0);
  EXPECT_EQ(std::memcmp(g_ZVecUnit.GetUnitClsid(), &CLSID_ZVecUnit, sizeof(GUID)), 0);
  EXPECT_EQ(CLSID_ZVecUnit.Data1, 0x30EFC2E6u);
  const ZAutoInit *module = g_ZVecUnit.GetFirstModule();
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(module->GetName(), "InvSqrt");
  EXPECT_EQ(module->GetPriority(), 32);
  EXPECT_EQ(module->GetNext(), nullptr);
  EXPECT_NE(g_iSqrt, nullptr);
}

}  // namespace
