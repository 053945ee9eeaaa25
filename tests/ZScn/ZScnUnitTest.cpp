// The scene library's unit: registered with the engine under its name and
// class id, initialised by the time the engine has started, with its
// start-up modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// The unit's start-up modules, each registered by the file of its owner.
TEST(ZScnUnit, HasItsStartUpModules) {
  std::vector<std::string> names;
  for (ZAutoInit* module = g_ZScnUnit.GetFirstModule(); module; module = module->GetNext()) {
    EXPECT_EQ(module->GetUnit(), &g_ZScnUnit);
    names.emplace_back(module->GetName());
    if (names.back() == "ZCallbackAction") {
      EXPECT_EQ(module->GetPriority(), 0);
      EXPECT_EQ(module->GetInit(), nullptr);
      EXPECT_NE(module->GetCleanup(), nullptr);
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SkinInvSqrt", "StateManager", "ZCallbackAction"}));
}
