#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "win/kernel.h"

TEST(Environment, SetGetAndRemove) {
  ASSERT_TRUE(SetEnvironmentVariableA("ZWIN_TEST_HOME", "ZUV"));
  EXPECT_STREQ(std::getenv("ZWIN_TEST_HOME"), "ZUV");  // the runtime's getenv sees it

  char buffer[16];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(GetEnvironmentVariableA("ZWIN_TEST_HOME", buffer, sizeof(buffer)), 3u);
  EXPECT_STREQ(buffer, "ZUV");
  // Names are compared ignoring case, as on the original platform.
  EXPECT_EQ(GetEnvironmentVariableA("zwin_test_home", buffer, sizeof(buffer)), 3u);

  // Too small: the size needed with the terminator, and the buffer untouched.
  char small[3] = {'a', 'b', 'c'};
  EXPECT_EQ(GetEnvironmentVariableA("ZWIN_TEST_HOME", small, sizeof(small)), 4u);
  EXPECT_EQ(small[0], 'a');
  EXPECT_EQ(GetEnvironmentVariableA("ZWIN_TEST_HOME", nullptr, 0), 4u);

  ASSERT_TRUE(SetEnvironmentVariableA("ZWIN_TEST_HOME", nullptr));
  EXPECT_EQ(std::getenv("ZWIN_TEST_HOME"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("ZWIN_TEST_HOME", buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);

  EXPECT_FALSE(SetEnvironmentVariableA("BAD=NAME", "x"));
  EXPECT_FALSE(SetEnvironmentVariableA("", "x"));
  EXPECT_EQ(GetEnvironmentVariableA(nullptr, buffer, sizeof(buffer)), 0u);
}
