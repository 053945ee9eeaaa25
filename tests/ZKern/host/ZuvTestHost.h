// The host side of engine test programs: a main that starts the engine once
// per process (a GoogleTest environment around every test) and a default
// configuration table. The log's debugger output goes to standard error
// (ZWIN_DEBUG_OUTPUT=1 unless set otherwise); ZuvLogCapture.h records it
// for tests that check log lines. A test program that wants its own table defines
// ZuvClientExportConfigVars itself; the default one gives way to it.
//
// In the test folder's CMakeLists.txt:
//   zuv_test(ZFooTests LABEL ZFoo ENGINE_HOST SOURCES ... LINKS ZFooDLL ZuvTestHost)
#pragma once

#include <gtest/gtest.h>

// Starts the engine (ZuvInitialize) before the first test and stops it
// (ZuvCleanup) after the last.
class ZuvEngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};
