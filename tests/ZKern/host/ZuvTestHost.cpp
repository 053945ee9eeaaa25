#include "ZuvTestHost.h"

#include "ZuvConfig.h"
#include "ZuvEngine.h"

void ZuvEngineEnvironment::SetUp() { ASSERT_EQ(ZuvInitialize(0), S_OK); }

void ZuvEngineEnvironment::TearDown() { ZuvCleanup(); }

// Arena sizes for tests: roomy, so that no test runs out by accident.
extern "C" ZUV_HOST_EXPORT __attribute__((weak)) const ZuvConfigVarEntry*
ZuvClientExportConfigVars(void*) {
  static const ZuvConfigVarEntry c_table[] = {{"ZString.ArenaSize", "4194304"},
                                              {"ZContainer.ArenaSize", "8388608"},
                                              {"MField.ArenaSize", "16777216"},
                                              {nullptr, nullptr}};
  return c_table;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ZuvEngineEnvironment);
  return RUN_ALL_TESTS();
}
