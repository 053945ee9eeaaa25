/*
 * Gives each system test a private, freshly made directory tree. SetUp creates it with mkdtemp and
 * resolves it with realpath, so Host() paths match the canonical paths the layer reports. It
 * creates the drive and configuration folders and moves the current folder onto drive D. It then
 * resets SystemConfig and points its roots, the registry store and the drive map (C fixed, D
 * CD-ROM) into the tree. TearDown restores the current folder, clears the injected launcher and
 * chooser and all configuration, and only then deletes the tree. The static helpers fail the test
 * through gtest assertions instead of returning errors.
 */
#include "SystemTestSupport.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "win/system.h"

namespace {
// Used with FTW_DEPTH, so each entry is visited after its children. remove() can therefore delete
// the folders once they are empty.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }
}  // namespace

void SystemTest::SetUp() {
  char tmpl[] = "/tmp/zwin-system-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  char canonical[PATH_MAX];
  ASSERT_NE(realpath(tmpl, canonical), nullptr);
  root_ = canonical;
  for (const char* d : {"c", "d", "config", "run", "data", "outside"}) MakeDir(Host(d));
  chmod(Host("run").c_str(), 0700);
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  savedCwd_ = cwd;
  // From here on, relative DOS paths in the tests resolve against drive D.
  ASSERT_EQ(chdir(DriveD().c_str()), 0);

  zwin::SystemConfig::Reset();
  zwin::SystemConfig::SetConfigRoot(Host("config"));
  zwin::SystemConfig::SetRuntimeRoot(Host("run"));
  zwin::SystemConfig::SetDataRoot(Host("data"));
  zwin::SystemConfig::SetExecAllowed(1);
  // Log lines are discarded so they do not mix into the test output.
  zwin::SystemConfig::SetLogSink([](const std::string&) {});
  zwin::RegistryStore::Get().SetFolder(Host("config/registry"));
  zwin::DriveMap::Get().Clear();
  ASSERT_TRUE(zwin::DriveMap::Get().Set('C', DriveC(), DRIVE_FIXED));
  ASSERT_TRUE(zwin::DriveMap::Get().Set('D', DriveD(), DRIVE_CDROM));
}

void SystemTest::TearDown() {
  if (!savedCwd_.empty()) {
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
  }
  zwin::SetLauncher(nullptr);
  zwin::SetChooser(nullptr);
  zwin::SystemConfig::Reset();
  zwin::RegistryStore::Get().SetFolder("");
  zwin::DriveMap::Get().Clear();
  // FTW_PHYS keeps the walk from following symbolic links out of the tree.
  if (!root_.empty()) nftw(root_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void SystemTest::WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  ASSERT_TRUE(f.good()) << path;
  f << data;
}

bool SystemTest::ReadFile(const std::string& path, std::string& data) {
  std::ifstream f(path, std::ios::binary);
  if (!f.good()) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  data = ss.str();
  return true;
}

bool SystemTest::Exists(const std::string& path) {
  struct stat st {};
  // lstat counts a link that points nowhere as existing.
  return lstat(path.c_str(), &st) == 0;
}

void SystemTest::MakeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

std::string SystemTest::ChildProgram() {
  char self[PATH_MAX] = {};
  // readlink does not add a terminator. The buffer is zeroed and one byte is left spare. If the
  // call fails, the helper falls back to a path in the current folder.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
  return dir.substr(0, dir.find_last_of('/')) + "/zwin_test_child";
}
