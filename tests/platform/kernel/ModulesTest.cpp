/*
 * Exercises the Windows-style module calls: loading a fixture library by its Windows names,
 * looking up exports with or without Windows name decoration, finding loaded modules, reading
 * their file names and rejecting handles the loader never gave out. The test program exports a
 * configuration function of its own, so the null module has a known export to find.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "win/kernel.h"

// The host program's configuration export, as the engine looks it up.
namespace {
const char* const c_configTable[] = {"Main.ArenaSize", "1024", nullptr, nullptr};
}
// Exported with default visibility so the program's dynamic symbol table holds it; the int
// argument is not used, and the same table comes back on every call.
extern "C" __attribute__((visibility("default"))) const char* const* ZuvClientExportConfigVars(int) {
  return c_configTable;
}

namespace {
// readlink adds no terminator, so the string is built from the returned length; a failure gives an
// empty path.
std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}
std::string ExecutableFolder() {
  std::string path = ExecutablePath();
  return path.substr(0, path.rfind('/'));
}

using AnswerFunction = int (*)();
}  // namespace

TEST(Modules, LoadLibraryFindsTheLibraryInTheProgramFolderUnderItsWindowsNames) {
  // A Windows-style absolute name made of the host folder and a backslash, which the loader must
  // still resolve.
  const std::string windowsFolder = ExecutableFolder() + "\\";
  for (const std::string& name : std::vector<std::string>{"KernFixtureDLL.dll", "kernfixturedll.DLL", "KernFixtureDLL",
                                 windowsFolder + "KernFixtureDLL.dll"}) {
    SCOPED_TRACE(name);
    HMODULE module = LoadLibraryA(name.c_str());
    ASSERT_NE(module, nullptr) << ZwinLastModuleError();
    auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(module, "KernFixtureAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    char file[PATH_MAX];
    ASSERT_GT(GetModuleFileNameA(module, file, sizeof(file)), 0u);
    // Whatever Windows spelling loaded it, the reported file name is the host library with a .so
    // suffix in the program folder.
    EXPECT_EQ(std::string(file), ExecutableFolder() + "/KernFixtureDLL.so");
    // Each round frees what it loaded, so every spelling is tried on a load of its own.
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST(Modules, MissingLibraryFailsWithTheLoadersReason) {
  // Clearing the error first makes the next check depend on the failing load itself.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("NoSuchUnitDLL.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_STRNE(ZwinLastModuleError(), "");
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(Modules, GetProcAddressStripsTheWindowsDecoration) {
  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  FARPROC expected = reinterpret_cast<FARPROC>(&ZuvClientExportConfigVars);
  // The plain name and its fastcall, stdcall and cdecl decorated forms all resolve to the same
  // function.
  for (const char* name : {"ZuvClientExportConfigVars", "@ZuvClientExportConfigVars@4",
                           "_ZuvClientExportConfigVars@4", "_ZuvClientExportConfigVars"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetProcAddress(program, name), expected);
  }
  auto function = reinterpret_cast<const char* const* (*)(int)>(
      GetProcAddress(program, "@ZuvClientExportConfigVars@4"));
  ASSERT_NE(function, nullptr);
  EXPECT_STREQ(function(0)[0], "Main.ArenaSize");

  SetLastError(0);
  EXPECT_EQ(GetProcAddress(program, "@NoSuchExport@4"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(Modules, GetProcAddressOnlyHandsOutTheModulesOwnExports) {
  HMODULE fixture = LoadLibraryA("KernFixtureDLL.dll");
  ASSERT_NE(fixture, nullptr);
  EXPECT_NE(GetProcAddress(fixture, "_KernFixtureAnswer"), nullptr);
  // The fixture calls GetTickCount from the kernel library, which it depends on.
  const char* getTickCount = "_Z12GetTickCountv";
  // GetTickCount is used by the fixture but defined in the kernel library, so the lookup fails
  // through the fixture handle while the kernel handle finds it.
  EXPECT_EQ(GetProcAddress(fixture, getTickCount), nullptr);
  // In the same way, the program's handle does not see the fixture's export.
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "KernFixtureAnswer"), nullptr);
  HMODULE kernel = GetModuleHandleA("libzwin_kernel.so");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, getTickCount)), reinterpret_cast<void*>(&GetTickCount));
  EXPECT_TRUE(FreeLibrary(fixture));
}

TEST(Modules, GetModuleHandleFindsOnlyLoadedModulesAndTakesNoReference) {
  EXPECT_EQ(GetModuleHandleA("KernFixtureDLL.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE loaded = LoadLibraryA("KernFixtureDLL.dll");
  ASSERT_NE(loaded, nullptr);
  // Lookups ignore case and accept the full Windows path as well as the bare name.
  EXPECT_EQ(GetModuleHandleA("KERNFIXTUREDLL.DLL"), loaded);
  EXPECT_EQ(GetModuleHandleA((ExecutableFolder() + "\\KernFixtureDLL.dll").c_str()), loaded);
  // One FreeLibrary for the one LoadLibrary unloads it: the lookups kept nothing.
  EXPECT_TRUE(FreeLibrary(loaded));
  EXPECT_EQ(GetModuleHandleA("KernFixtureDLL.dll"), nullptr);
}

TEST(Modules, TheMainProgramIsTheNullModule) {
  HMODULE program = GetModuleHandleA(nullptr);
  std::string exe = ExecutablePath();
  // The program is found by its host file name with or without an added .exe suffix.
  EXPECT_EQ(GetModuleHandleA(exe.substr(exe.rfind('/') + 1).c_str()), program);
  EXPECT_EQ(GetModuleHandleA((exe.substr(exe.rfind('/') + 1) + ".exe").c_str()), program);
  char file[PATH_MAX];
  EXPECT_EQ(GetModuleFileNameA(nullptr, file, sizeof(file)), exe.size());
  EXPECT_EQ(std::string(file), exe);
  EXPECT_EQ(GetModuleFileNameA(program, file, sizeof(file)), exe.size());
  EXPECT_EQ(std::string(file), exe);
  EXPECT_TRUE(FreeLibrary(program));  // never unloaded
  EXPECT_NE(GetProcAddress(program, "ZuvClientExportConfigVars"), nullptr);
}

TEST(Modules, GetModuleFileNameCutsTheNameToTheBuffer) {
  std::string exe = ExecutablePath();
  char small[8];
  std::memset(small, 'x', sizeof(small));
  // An 8-byte buffer takes the first 7 characters and a terminator; the call returns the buffer
  // size and sets ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), sizeof(small));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), exe.substr(0, sizeof(small) - 1));
}

TEST(Modules, ForeignHandlesAreRefused) {
  int notAModule = 0;
  // The address of a local int serves as a handle the loader never issued, and every module call
  // must reject it.
  HMODULE bogus = reinterpret_cast<HMODULE>(&notAModule);
  char file[64];
  EXPECT_EQ(GetModuleFileNameA(bogus, file, sizeof(file)), 0u);
  EXPECT_EQ(GetProcAddress(bogus, "KernFixtureAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(bogus));
  EXPECT_FALSE(FreeLibrary(nullptr));
}
