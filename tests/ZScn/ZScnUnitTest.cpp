// The scene library's unit: registered with the engine under its name and
// class id, initialised by the time the engine has started.
#include <gtest/gtest.h>

#include <cstring>

#include "ZScnUnit.h"
#include "ZShader.h"

TEST(ZScnUnit, IsRegisteredAndInitialised) {
  ZUnit* unit = ZUnit::FindUnit("ZScn");
  ASSERT_EQ(unit, &g_ZScnUnit);
  EXPECT_STREQ(unit->GetName(), "ZScn");
  EXPECT_EQ(unit->GetVersion(), 1u);
  EXPECT_EQ(unit->GetPriority(), 0);
  EXPECT_EQ(*unit->GetUnitClsid(), ZuvGuid("EDE0E1A0-BA5A-4DE2-AC80-0A2D641F7EBA"));
  EXPECT_TRUE(unit->IsInitialized());
  EXPECT_EQ(ZShader::c_class.GetUnit(), &g_ZScnUnit);
}
