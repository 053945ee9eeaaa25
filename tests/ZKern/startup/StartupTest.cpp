// Engine start-up and shutdown across libraries: ZKernDLL, the linked
// library KernFixDLL and the plug-in KernPlugDLL loaded once the engine
// runs. Every scenario runs in a fresh child process of this program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "KernFix.h"
#include "KernPlug.h"
#include "ZKernUnit.h"
#include "ZuvClass.h"
#include "ZuvConfig.h"
#include "StartupTestSupport.h"
#include "ZuvEngine.h"
#include "ZuvLogCapture.h"
#include "win/modules.h"

namespace {
const ZuvConfigVarEntry c_defaultTable[] = {{"ZString.ArenaSize", "1048576"},
                                            {"KernPlug.ArenaSize", "65536"},
                                            {nullptr, nullptr}};
// The table this program hands out; a test may point it at another.
const ZuvConfigVarEntry* c_hostTable = c_defaultTable;
}  // namespace

extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  return c_hostTable;
}

namespace {

void UnitsInitialiseAndCleanUpInOrderWithTheirOwnPrefixesScenario() {
  // Loaded with the program, but nothing initialises before ZuvInitialize.
  EXPECT_EQ(ZuvInitializeDll(&g_KernFixUnit), S_OK);
  EXPECT_STREQ(KernFixTrace(), "");
  EXPECT_FALSE(ZuvIsInitialized());

  ZuvLogCapture capture;
  HRESULT hr = ZuvInitialize(0);
  std::string afterInit = KernFixTrace();
  KernFixLogLines();
  ZuvCleanup();
  std::vector<std::string> log = capture.Lines();

  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(afterInit, "+Top120 +First10 +Second10");
  EXPECT_STREQ(KernFixTrace(),
               "+Top120 +First10 +Second10 -Second10 -First10 -Top120");
  ExpectInOrder(log, {
                         "+ Initialising unit 'ZKern'",
                         "+ ZKern      | Initialising module 'Memory'",
                         "+ ZKern      | Initialising module 'ZMemoryManager'",
                         "+ ZKern      | Initialising unit 'KernFix'",
                         "+ ZKern      | Initialising module 'Top120'",
                         "+ KernFix    | init Top120",
                         "+ ZKern      | Initialising module 'First10'",
                         "+ ZKern      | Initialising module 'Second10'",
                         "+ KernFix    | an info line of KernFix",
                         "* KernFix    | an error line of KernFix",
                         "+ ZKern      | Cleanup unit 'KernFix'",
                         "+ ZKern      | Cleanup module 'Second10'",
                         "+ ZKern      | Cleanup module 'First10'",
                         "+ ZKern      | Cleanup module 'Top120'",
                         "+ ZKern      | Cleanup unit 'ZKern'",
                         "+ ZKern      | Cleanup module 'Zuvmo'",
                         "+ ZKern      | Cleanup module 'ZuvClass'",
                         "+ ZKern      | Cleanup module 'Memory'",
                         "+ ZKern      | Cleanup module 'ZStringAlloc'",
                     });
  // Once its unit has cleaned up, a library's lines lose the prefix again.
  ::testing::internal::CaptureStderr();
  KernFixLogLines();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "+ an info line of KernFix\n* an error line of KernFix\n");
  EXPECT_FALSE(ZuvIsInitialized());
}

TEST(Startup, UnitsInitialiseAndCleanUpInOrderWithTheirOwnPrefixes) {
  RunInFreshProcess(&UnitsInitialiseAndCleanUpInOrderWithTheirOwnPrefixesScenario);
}

void AFailingModuleStopsStartUpAndIsRetriedByTheNextLibraryLoadScenario() {
  KernFixSetFailingInit(true);
  ZuvLogCapture capture;
  HRESULT hr = ZuvInitialize(0);
  std::vector<std::string> log = capture.Lines();
  EXPECT_EQ(hr, -1);
  EXPECT_TRUE(ZuvIsInitialized());
  EXPECT_TRUE(g_ZKernUnit.IsInitialized());
  EXPECT_FALSE(g_KernFixUnit.IsInitialized());
  EXPECT_STREQ(KernFixTrace(), "+Top120 +First10 +Second10");
  ExpectInOrder(log, {"+ ZKern      | Initialising module 'Second10'",
                      "* ZKern      | Init failed! Error -1"});

  // The next library entry point tries the unit again from its first
  // module; a second call finds nothing left to do.
  KernFixSetFailingInit(false);
  KernFixClearTrace();
  EXPECT_EQ(ZuvInitializeDll(nullptr), S_OK);
  EXPECT_TRUE(g_KernFixUnit.IsInitialized());
  EXPECT_STREQ(KernFixTrace(), "+Top120 +First10 +Second10");
  EXPECT_EQ(ZuvInitializeDll(nullptr), S_OK);
  EXPECT_STREQ(KernFixTrace(), "+Top120 +First10 +Second10");
  ZuvCleanup();
}

TEST(Startup, AFailingModuleStopsStartUpAndIsRetriedByTheNextLibraryLoad) {
  RunInFreshProcess(&AFailingModuleStopsStartUpAndIsRetriedByTheNextLibraryLoadScenario);
}

void ComponentDataIsFiledLastAddedFirstScenario() {
  EXPECT_EQ(ZuvInitialize(0), S_OK);
  std::string names;
  for (ZComponentRegistry::DerivedComponentIterator it(kComponentCategoryActionMethods,
                                                       &CLSID_KernFixOwner);
       !it.AtEnd(); ++it) {
    names += (*it)->name;
  }
  // The chain A->B was added first, the single record C after it.
  EXPECT_EQ(names, "CAB");
  ZuvCleanup();
}

TEST(Startup, ComponentDataIsFiledLastAddedFirst) {
  RunInFreshProcess(&ComponentDataIsFiledLastAddedFirstScenario);
}

void ALateLibraryOpensItsArenaRegistersItsClassesAndInitialisesScenario() {
  EXPECT_EQ(ZuvInitialize(0), S_OK);
  EXPECT_EQ(ZuvInternalCreateInstance(CLSID_KernPlugThing), nullptr);

  HMODULE plugin = LoadLibrary("KernPlugDLL.dll");
  ASSERT_NE(plugin, nullptr) << ZwinLastModuleError();
  auto allocated = reinterpret_cast<int (*)()>(GetProcAddress(plugin, "KernPlugModuleAllocated"));
  ASSERT_NE(allocated, nullptr);
  // The module's init allocated from the plug-in's own arena.
  EXPECT_EQ(allocated(), 1);
  ZUnit* unit = ZUnit::FindUnit("KernPlug");
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsInitialized());

  IUnknown* thing = ZuvInternalCreateInstance(CLSID_KernPlugThing);
  ASSERT_NE(thing, nullptr);
  ZuvClass* record = ZuvGetZuvmo()->FindClass(CLSID_KernPlugThing);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetUnit(), unit);
  EXPECT_EQ(record->GetInstanceCount(), 1u);
  EXPECT_TRUE(unit->IsInUse());
  // In use, a library that the class database loaded is not flushed.
  unit->SetLoadedByClassDb(true);
  ZUnit::FlushUnits();
  EXPECT_EQ(ZUnit::FindUnit("KernPlug"), unit);
  thing->AddRef();
  thing->Release();
  EXPECT_FALSE(unit->IsInUse());
  // Unused, it is unloaded: its unit, class and arena leave the engine.
  ZUnit::FlushUnits();
  EXPECT_EQ(ZUnit::FindUnit("KernPlug"), nullptr);
  EXPECT_EQ(ZuvGetZuvmo()->FindClass(CLSID_KernPlugThing), nullptr);
  EXPECT_EQ(GetModuleHandle("KernPlugDLL.dll"), nullptr);
  ZuvCleanup();
}

TEST(Startup, ALateLibraryOpensItsArenaRegistersItsClassesAndInitialises) {
  RunInFreshProcess(&ALateLibraryOpensItsArenaRegistersItsClassesAndInitialisesScenario);
}

// A module's init loads a library while the engine starts (a class created
// by id there would do it): the new library comes up through its entry point,
// with its arena open and its class registered, and every unit initialises
// once.
void ALibraryLoadedByAModuleInitComesUpOnceScenario() {
  KernFixSetLoadDuringInit("KernPlugDLL.dll");
  ZuvLogCapture capture;
  HRESULT hr = ZuvInitialize(0);
  std::vector<std::string> log = capture.Lines();
  EXPECT_EQ(hr, S_OK);
  EXPECT_STREQ(KernFixTrace(), "+Top120 +First10 +Second10");
  ZUnit* plug = ZUnit::FindUnit("KernPlug");
  ASSERT_NE(plug, nullptr);
  EXPECT_TRUE(plug->IsInitialized());
  EXPECT_TRUE(g_KernFixUnit.IsInitialized());
  auto allocated = reinterpret_cast<int (*)()>(
      GetProcAddress(GetModuleHandle("KernPlugDLL.dll"), "KernPlugModuleAllocated"));
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(allocated(), 1);
  IUnknown* thing = ZuvInternalCreateInstance(CLSID_KernPlugThing);
  ASSERT_NE(thing, nullptr);
  thing->AddRef();
  thing->Release();
  EXPECT_EQ(CountLines(log, "+ ZKern      | Initialising unit 'KernPlug'"), 1u) << JoinLines(log);
  ExpectInOrder(log, {"+ ZKern      | Initialising unit 'KernFix'",
                      "+ ZKern      | Initialising module 'First10'",
                      "+ ZKern      | Initialising unit 'KernPlug'",
                      "+ KernPlug   | plug-in module initialised",
                      "+ ZKern      | Initialising module 'Second10'"});
  ZuvCleanup();
}

TEST(Startup, ALibraryLoadedByAModuleInitComesUpOnce) {
  RunInFreshProcess(&ALibraryLoadedByAModuleInitComesUpOnceScenario);
}

TEST(Startup, FindUnitIgnoresCase) {
  EXPECT_EQ(ZUnit::FindUnit("zkern"), &g_ZKernUnit);
  EXPECT_EQ(ZUnit::FindUnit("KERNFIX"), &g_KernFixUnit);
  EXPECT_EQ(ZUnit::FindUnit("KernFixDLL"), nullptr);
  EXPECT_EQ(ZUnit::FindUnit(nullptr), nullptr);
}

TEST(Startup, UnitsAreOrderedByPriorityThenRegistration) {
  ZUnitContext context;
  ZUnit first("First", &GUID_NULL, &context, 0);
  ZUnit second("Second", &GUID_NULL, &context, 0);
  ZUnit high("High", &GUID_NULL, &context, 5);
  ZAutoInitManager::RegisterUnit(&first);
  ZAutoInitManager::RegisterUnit(&second);
  ZAutoInitManager::RegisterUnit(&high);
  std::vector<std::string> order;
  for (ZUnit* unit = ZAutoInitManager::GetFirstUnit(); unit; unit = unit->GetNext())
    order.push_back(unit->GetName());
  ZAutoInitManager::UnlinkUnit(&first);
  ZAutoInitManager::UnlinkUnit(&second);
  ZAutoInitManager::UnlinkUnit(&high);
  // Priority 5 goes in front of every unit of priority 0; equal priorities
  // keep their registration order (the libraries' load order).
  EXPECT_EQ(order, (std::vector<std::string>{"High", "ZKern", "KernFix", "First", "Second"}));
}

TEST(HostTable, ATableWhoseFirstNameIsNullHoldsNothing) {
  uint32_t size = 0;
  EXPECT_EQ(ZuvGetInternalConfigVar("kernplug.arenasize", size), S_OK);
  EXPECT_EQ(size, 65536u);
  static const ZuvConfigVarEntry c_empty[] = {{nullptr, "1048576"}, {"ZString.ArenaSize", "1"}};
  c_hostTable = c_empty;
  size = 9;
  EXPECT_EQ(ZuvGetInternalConfigVar("ZString.ArenaSize", size), E_FAIL);
  EXPECT_EQ(size, 9u);
  // No table at all.
  c_hostTable = nullptr;
  EXPECT_EQ(ZuvGetInternalConfigVar("ZString.ArenaSize", size), E_FAIL);
  c_hostTable = c_defaultTable;
}

}  // namespace
