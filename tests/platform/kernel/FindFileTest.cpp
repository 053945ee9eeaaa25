/*
 * Fills a temporary folder mapped as Q: with six 5-byte files and a Sub folder. It then checks
 * that FindFirstFileA/FindNextFileA and the runtime's _findfirst/_findnext list the same names for
 * each pattern, matched ignoring case and sorted by name ignoring case. A second test checks
 * attributes, sizes, write times and the error for each kind of failed search.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "win/kernel.h"

namespace {
class FindFile : public testing::Test {
 protected:
  void SetUp() override {
    // The .so files are here for the "Z*.dll" case, which expects them to be listed.
    for (const char* name : {"Alpha.txt", "beta.TXT", "gamma", "notes.txt.bak", "ZRenderDLL.so", "ZKernDLL.so"}) {
      m_dir.Write(name, "12345");
    }
    std::filesystem::create_directory(m_dir / "Sub");
    ZwinSetDriveRoot('Q', m_dir.Path().c_str());
  }
  void TearDown() override { ZwinSetDriveRoot('Q', nullptr); }

  // Gathers names until FindNextFileA fails. That failure must be ERROR_NO_MORE_FILES, and the
  // handle must close once. No match gives an empty list.
  static std::vector<std::string> WithFindFirstFile(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
  }
  // The same walk with the runtime calls: _findfirst returns -1 on no match, and _findnext returns
  // 0 while more names remain.
  static std::vector<std::string> WithFindFirst(const std::string& pattern) {
    std::vector<std::string> names;
    _finddata_t data;
    intptr_t search = _findfirst(pattern.c_str(), &data);
    if (search == -1) return names;
    do {
      names.push_back(data.name);
    } while (_findnext(search, &data) == 0);
    EXPECT_EQ(_findclose(search), 0);
    return names;
  }

  TempFolder m_dir;
};
}  // namespace

TEST_F(FindFile, WildcardsMatchIgnoringCaseInNameOrder) {
  using Names = std::vector<std::string>;
  // "*.*" and "*" also list names without a dot, such as "gamma", plus "." and "..". "*.txt" must
  // match at the end, so "notes.txt.bak" is left out. "gamma.*" still matches the dotless "gamma".
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"Q:\\*.txt", {"Alpha.txt", "beta.TXT"}},
      {"Q:\\*.*", {".", "..", "Alpha.txt", "beta.TXT", "gamma", "notes.txt.bak", "Sub", "ZKernDLL.so", "ZRenderDLL.so"}},
      {"Q:\\*", {".", "..", "Alpha.txt", "beta.TXT", "gamma", "notes.txt.bak", "Sub", "ZKernDLL.so", "ZRenderDLL.so"}},
      {"Q:\\Z*.dll", {"ZKernDLL.so", "ZRenderDLL.so"}},
      {"Q:\\?ETA.*", {"beta.TXT"}},
      {"Q:\\gamma.*", {"gamma"}},
      {"q:\\SUB", {"Sub"}},
      {"Q:\\*a*.t?t", {"Alpha.txt", "beta.TXT"}},
      {"Q:\\nothing*", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithFindFirstFile(c.pattern), c.expected) << c.pattern;
    EXPECT_EQ(WithFindFirst(c.pattern), c.expected) << c.pattern;
  }
  // Relative patterns search the current folder.
  ScopedCurrentFolder inside(m_dir.Path());
  // A relative pattern is searched in the current folder.
  EXPECT_EQ(WithFindFirstFile("*.TXT"), (Names{"Alpha.txt", "beta.TXT"}));
  // "sub\.." resolves back to the folder itself before matching.
  EXPECT_EQ(WithFindFirst("sub\\..\\Z*.dll"), (Names{"ZKernDLL.so", "ZRenderDLL.so"}));
}

TEST_F(FindFile, ReportsAttributesSizesAndErrors) {
  WIN32_FIND_DATAA data;
  // A folder's exact name yields a single entry with the directory attribute.
  HANDLE search = FindFirstFileA("Q:\\sub", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  // A handle already closed cannot be closed again.
  EXPECT_FALSE(FindClose(search));

  search = FindFirstFileA("Q:\\ALPHA.TXT", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // Any real modification time, counted in 100 ns steps since 1601, has a nonzero high word.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  FindClose(search);

  _finddata_t runtime;
  intptr_t handle = _findfirst("Q:\\*.bak", &runtime);
  ASSERT_NE(handle, -1);
  EXPECT_EQ(runtime.attrib, _A_NORMAL);
  EXPECT_EQ(runtime.size, 5u);
  EXPECT_GT(runtime.time_write, 0);
  EXPECT_EQ(_findnext(handle, &runtime), -1);
  EXPECT_EQ(_findclose(handle), 0);
  // The runtime handle is also single-use, so the second close returns -1.
  EXPECT_EQ(_findclose(handle), -1);
  handle = _findfirst("Q:\\SUB", &runtime);
  ASSERT_NE(handle, -1);
  EXPECT_EQ(runtime.attrib, _A_SUBDIR);
  EXPECT_EQ(_findclose(handle), 0);

  EXPECT_EQ(FindFirstFileA("Q:\\nothing*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder in the pattern gives a path error rather than a file error.
  EXPECT_EQ(FindFirstFileA("Q:\\Missing\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Climbing above the drive root is refused, as it is when opening files.
  EXPECT_EQ(FindFirstFileA("Q:\\..\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  errno = 0;
  EXPECT_EQ(_findfirst("Q:\\nothing*", &runtime), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_findnext(-1, &runtime), -1);
}
