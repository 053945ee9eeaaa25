// The library before the engine has started: the unit is registered but not
// initialised, so the inverse square root table does not exist yet.
#include <gtest/gtest.h>

#include "ZUnit.h"
#include "ZVec.h"
#include "ZVecUnit.h"

namespace {

TEST(ZVecBeforeStart, UnitWaitsAndTheFastPathsFallBackToExactResults) {
  EXPECT_EQ(ZUnit::FindUnit("zvec"), &g_ZVecUnit);
  EXPECT_FALSE(g_ZVecUnit.IsInitialized());
  EXPECT_EQ(g_iSqrt, nullptr);
  EXPECT_FLOAT_EQ(invSqrt(4.0f), 0.5f);
  ZVector3 v(3, 4, 0);
  EXPECT_FLOAT_EQ(v.InvMagnitude(), 0.2f);
  v.NormalizeApprox();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  ZVector4 q(0, 0, 0, 2);
  EXPECT_FLOAT_EQ(q.NormalizeApprox().w, 1.0f);
}

}  // namespace
