/*
 * Each test maps drive Q: to a fresh temporary folder and drives the file API through it. The
 * tests cover handle reads, writes, seeks and closes, every creation disposition on a present and
 * a missing file, and refusals for folders, paths above the drive root and bad arguments. They
 * also cover folder and attribute calls with case-insensitive names, and the current directory.
 * Results are checked directly in the host folder with TempFolder's Read and Write.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "win/kernel.h"

namespace {
class Files : public testing::Test {
 protected:
  void SetUp() override { ZwinSetDriveRoot('Q', m_dir.Path().c_str()); }
  // The mapping is removed so later tests do not see this test's folder as Q:.
  void TearDown() override { ZwinSetDriveRoot('Q', nullptr); }
  TempFolder m_dir;
};

HANDLE Open(const char* name, DWORD access, DWORD disposition) {
  return CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

TEST_F(Files, WriteSeekAndReadBack) {
  // "Save\.." is resolved from the text alone, before any folder has to exist, so the file is
  // created at the root as GAME.SAV.
  HANDLE file = Open("Q:\\Save\\..\\GAME.SAV", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(GetFileSize(file, nullptr), 10u);

  // The new position is 10 - 4 = 6.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  char text[16] = {};
  // The buffer is zeroed and only the 4 remaining bytes are read, so the text stays terminated.
  ASSERT_TRUE(ReadFile(file, text, sizeof(text), &done, nullptr));
  EXPECT_EQ(done, 4u);
  EXPECT_STREQ(text, "6789");
  // At end of file, ReadFile still succeeds and reports 0 bytes.
  ASSERT_TRUE(ReadFile(file, text, sizeof(text), &done, nullptr));  // at the end
  EXPECT_EQ(done, 0u);

  // A 64-bit move: high word 0, low word 2 from the start.
  LONG high = 0;
  // With a high word, the distance is high:low = 0:2. The high word of the result is written back
  // as 0.
  EXPECT_EQ(SetFilePointer(file, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 0);
  // Moving 3 from the current position 2 gives 5.
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_CURRENT), 5u);
  // A result before the start is refused, and the pointer error code is set.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // 7 is not one of the three move methods.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);

  EXPECT_TRUE(CloseHandle(file));
  // A closed handle is invalid, so a second close fails, and so do reads and size queries on it.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(file, text, 1, &done, nullptr));
  EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(m_dir.Read("GAME.SAV"), "0123456789");
}

TEST_F(Files, CreationDispositions) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD lastError;
    std::string content;  // afterwards
  } cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<none>"},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
    // The file is removed first, so each case starts only from its own "exists" flag.
    std::filesystem::remove(m_dir / "f.dat");
    if (c.exists) m_dir.Write("f.dat", "old");
    // A junk error value is set first, so success cases prove the call itself stored
    // ERROR_SUCCESS.
    SetLastError(12345);
    HANDLE file = Open("Q:\\f.dat", GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.lastError);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    bool present = std::filesystem::exists(m_dir / "f.dat");
    EXPECT_EQ(present ? m_dir.Read("f.dat") : std::string("<none>"), c.content);
  }
}

TEST_F(Files, FoldersAndNamesFromDataAreRefusedWhereWindowsRefusesThem) {
  std::filesystem::create_directory(m_dir / "Folder");
  // "folder" matches "Folder" ignoring case, but a folder cannot be opened as a file.
  EXPECT_EQ(Open("Q:\\folder", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A path climbing above the drive root is refused, and the check below confirms nothing was
  // written in the parent folder.
  EXPECT_EQ(Open("Q:\\..\\escape.txt", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_dir.Path()).parent_path() / "escape.txt"));
  // 99 is not a creation disposition.
  EXPECT_EQ(Open("Q:\\x", GENERIC_READ, 99), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  // Both a null handle and INVALID_HANDLE_VALUE are rejected.
  EXPECT_FALSE(ReadFile(nullptr, &done, 1, &done, nullptr));
  EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &done, nullptr));
}

TEST_F(Files, FolderCallsAndAttributes) {
  EXPECT_TRUE(CreateDirectoryA("Q:\\Install", nullptr));
  // "INSTALL" differs from "Install" only in case, so the folder already exists.
  EXPECT_FALSE(CreateDirectoryA("Q:\\INSTALL", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Missing parent folders are not created along the way.
  EXPECT_FALSE(CreateDirectoryA("Q:\\No\\Parent", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("Q:\\install"), FILE_ATTRIBUTE_DIRECTORY);

  m_dir.Write("Readme.txt", "read me");
  // The source is found ignoring case, and the copy keeps the name exactly as written, which is
  // why it is read back as "Install/Copy.txt".
  EXPECT_TRUE(CopyFileA("Q:\\README.TXT", "Q:\\install\\Copy.txt", FALSE));
  EXPECT_EQ(m_dir.Read("Install/Copy.txt"), "read me");
  // With fail-if-exists set, an existing target, even under another case, is an error.
  EXPECT_FALSE(CopyFileA("Q:\\readme.txt", "Q:\\install\\copy.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFileA("Q:\\missing.txt", "Q:\\install\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(GetFileAttributesA("Q:\\install\\copy.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetFileAttributesA("Q:\\install\\copy.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA("Q:\\install\\copy.txt"), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributesA("Q:\\install\\copy.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA("Q:\\install\\copy.txt"), FILE_ATTRIBUTE_NORMAL);

  // A folder that is not empty cannot be removed, and DeleteFileA refuses folders.
  EXPECT_FALSE(RemoveDirectoryA("Q:\\install"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileA("Q:\\install"));
  EXPECT_TRUE(DeleteFileA("Q:\\Install\\COPY.TXT"));
  // The file is already gone, so the second delete fails with not-found.
  EXPECT_FALSE(DeleteFileA("Q:\\Install\\COPY.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryA("Q:\\install"));
  EXPECT_EQ(GetFileAttributesA("Q:\\install"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Files, CurrentDirectory) {
  std::filesystem::create_directory(m_dir / "Work");
  // The process's real current directory changes below, so it is saved here and restored at the
  // end.
  std::filesystem::path previous = std::filesystem::current_path();
  ASSERT_TRUE(SetCurrentDirectoryA("Q:\\WORK"));
  char small[4];
  std::string expected = m_dir / "Work";
  // A 4-byte buffer is too small, so the call returns the size needed including the terminator.
  // With room, it returns the length without it. The value is the host path of the mapped folder.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(small), small), expected.size() + 1);
  char buffer[4096];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(buffer), buffer), expected.size());
  EXPECT_EQ(std::string(buffer), expected);
  // A name that starts with "\" is on the drive made current.
  m_dir.Write("Top.txt");
  // A leading backslash means the root of the current drive, here Q:.
  EXPECT_EQ(GetFileAttributesA("\\top.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetCurrentDirectoryA("C:\\"));
  std::filesystem::current_path(previous);
}
