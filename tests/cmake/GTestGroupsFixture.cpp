// The program whose tests GTestGroupsTest.cmake registers: suites that
// GoogleTest leaves out whole, a suite with one of its tests left out, and
// value-parameterised tests whose values print with a semicolon and a
// bracket in the listing.
#include <gtest/gtest.h>

#include <string>

// Named DISABLED_: none of the suite runs.
TEST(DISABLED_Suite, Runs) { FAIL() << "a disabled suite ran"; }

// Every test disabled.
TEST(OnlyDisabledTests, DISABLED_First) { FAIL() << "a disabled test ran"; }
TEST(OnlyDisabledTests, DISABLED_Second) { FAIL() << "a disabled test ran"; }

// One test runs, one is disabled.
TEST(SomeDisabled, Runs) { SUCCEED(); }
TEST(SomeDisabled, DISABLED_Left) { FAIL() << "a disabled test ran"; }

// The listing prints each value after the test's name:
// "  Runs/0  # GetParam() = "a;b"", "  Runs/1  # GetParam() = "[c"".
class PrintedValues : public testing::TestWithParam<std::string> {};
TEST_P(PrintedValues, Runs) { EXPECT_NE(GetParam().find_first_of(";["), std::string::npos); }
INSTANTIATE_TEST_SUITE_P(Values, PrintedValues, testing::Values("a;b", "[c"));

// A parameterised suite disabled behind its instantiation's name
// ("Values/DISABLED_ValueSuite").
class DISABLED_ValueSuite : public testing::TestWithParam<int> {};
TEST_P(DISABLED_ValueSuite, Runs) { FAIL() << "a disabled suite ran"; }
INSTANTIATE_TEST_SUITE_P(Values, DISABLED_ValueSuite, testing::Values(1));
