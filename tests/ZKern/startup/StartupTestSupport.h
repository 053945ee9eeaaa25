// Helpers of the start-up tests: scenarios in fresh processes, log lines in
// order.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZuvLogCapture.h"

// Shows the child's failures in the parent's report, which holds the
// child's error output.
class FailuresToStderr : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed())
      std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "?",
                   result.line_number(), result.summary());
  }
};

// Runs the scenario in a child process; its failures make the child exit 1.
// A library loaded by class id stays loaded, so every scenario that starts
// the engine runs in a fresh child. With ZUV_TEST_IN_PROCESS set (for a
// debugger, one test at a time) the scenario runs in this process.
inline void RunInFreshProcess(void (*scenario)()) {
  if (std::getenv("ZUV_TEST_IN_PROCESS")) return scenario();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresToStderr);
        scenario();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Every expected line occurs among the lines, in this order.
inline void ExpectInOrder(const std::vector<std::string>& lines,
                          const std::vector<std::string>& expected) {
  size_t at = 0;
  for (const std::string& want : expected) {
    while (at < lines.size() && lines[at] != want) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: \"" << want << "\"\nlog:\n"
                                << JoinLines(lines);
    if (at == lines.size()) return;
    ++at;
  }
}

// How often the line occurs.
inline size_t CountLines(const std::vector<std::string>& lines, const std::string& line) {
  size_t count = 0;
  for (const std::string& each : lines) count += each == line ? 1 : 0;
  return count;
}
