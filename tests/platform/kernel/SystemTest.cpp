/*
 * Checks small kernel calls. The last error is kept per thread, the version query reports the NT
 * platform and rejects a structure size that is too small, and the computer name is the host name
 * cut to MAX_COMPUTERNAME_LENGTH.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "win/kernel.h"

TEST(LastError, BelongsToTheThread) {
  SetLastError(ERROR_ALREADY_EXISTS);
  DWORD seenByOther = 1;
  std::thread([&seenByOther] {
    seenByOther = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
  }).join();
  // A new thread starts with ERROR_SUCCESS, and its own SetLastError does not reach this thread.
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(Version, ReportsTheNtFamily) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwPlatformId, 2u);
  EXPECT_GE(info.dwMajorVersion, 5u);
  info.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionEx(&info));
  EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(ComputerName, IsTheHostNameCutToFifteenCharacters) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  std::string expected = std::string(host).substr(0, MAX_COMPUTERNAME_LENGTH);

  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof(name);
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_EQ(std::string(name), expected);
  EXPECT_EQ(size, expected.size());

  char small[2];
  size = sizeof(small);
  EXPECT_FALSE(GetComputerName(small, &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  // On overflow the size becomes the name length plus its terminator.
  EXPECT_EQ(size, expected.size() + 1);
}
