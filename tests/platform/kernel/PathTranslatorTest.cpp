/*
 * Tests the translation of DOS-style names into host paths. Drive letters map to configurable host
 * folders, each component is matched to an existing entry regardless of case, and names read as
 * data may not climb above their root. A fixture maps drive Q to a temporary folder holding two
 * files in mixed case, then clears Q and C afterwards because one test maps C too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "win/kernel.h"

namespace {
class PathTranslator : public testing::Test {
 protected:
  void SetUp() override {
    m_dir.Write("Demo/Data/GmIndex.dat", "index");
    m_dir.Write("Demo/modes/Versus.TXT", "mode");
    ZwinSetDriveRoot('Q', m_dir.Path().c_str());
  }
  void TearDown() override {
    // C is reset as well because the climbing test maps it to the temporary folder.
    ZwinSetDriveRoot('Q', nullptr);
    ZwinSetDriveRoot('C', nullptr);
  }
  // The output starts non-empty, so a refused name proves the translator clears it; refusals come
  // back as a marker string.
  std::string Translate(const char* name, uint32_t flags = kZwinPathData) {
    std::string out = "unchanged";
    if (!ZwinTranslatePath(name, out, flags)) {
      EXPECT_TRUE(out.empty());
      return "<refused>";
    }
    return out;
  }
  TempFolder m_dir;
};
}  // namespace

TEST_F(PathTranslator, DriveNamesMatchExistingNamesIgnoringCase) {
  const std::string root = m_dir.Path();
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"Q:\\demo\\data\\gmindex.dat", root + "/Demo/Data/GmIndex.dat"},
      {"q:/DEMO/./Data/../DATA//GMINDEX.DAT", root + "/Demo/Data/GmIndex.dat"},
      {"Q:demo\\modes\\versus.txt", root + "/Demo/modes/Versus.TXT"},
      {"Q:\\demo\\data\\", root + "/Demo/Data"},
      // A name that does not exist yet keeps its letters; so does what follows it.
      {"Q:\\demo\\DATA\\New.dat", root + "/Demo/Data/New.dat"},
      {"Q:\\Missing\\Sub\\x.txt", root + "/Missing/Sub/x.txt"},
      {"Q:", root},
      {"Q:\\", root},
      // Paths of this system start at "/".
      {root + "/DEMO\\data", root + "/Demo/Data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.name.c_str()), c.expected) << c.name;
  }
}

TEST_F(PathTranslator, NamesFromDataCannotClimbAboveTheirRoot) {
  const std::string root = m_dir.Path();
  // Relative names start at Demo, and a data name that goes above it is refused even when it would
  // stay inside the drive.
  ScopedCurrentFolder inside(root + "/Demo");
  struct Case {
    const char* name;
    std::string data;     // as a name from a file or a script
    std::string trusted;  // as a path the program built
  } cases[] = {
      {"Q:\\..\\etc\\passwd", "<refused>", root + "/../etc/passwd"},
      {"Q:\\demo\\..\\..\\x", "<refused>", root + "/../x"},
      {"\\..\\x", "<refused>", root + "/../x"},
      {"..\\x", "<refused>", "../x"},
      {"data\\..\\..\\Demo\\x", "<refused>", "../Demo/x"},
      {"Q:\\demo\\..\\demo\\data", root + "/Demo/Data", root + "/Demo/Data"},
      {"DATA\\GMINDEX.DAT", "Data/GmIndex.dat", "Data/GmIndex.dat"},
      {".", ".", "."},
  };
  // Mapping C to the same folder makes names that carry no drive letter, such as \..\x, start at
  // the temporary folder.
  ZwinSetDriveRoot('C', root.c_str());
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.name, kZwinPathData), c.data) << c.name;
    EXPECT_EQ(Translate(c.name, kZwinPathTrusted), c.trusted) << c.name;
  }
  SetLastError(0);
  EXPECT_EQ(Translate("..\\x"), "<refused>");
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Translate(""), "<refused>");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(Translate(nullptr), "<refused>");
}

TEST_F(PathTranslator, NamesUnderABaseFolderStayBelowIt) {
  const std::string base = m_dir.Path() + "/demo";  // the base is matched too
  std::string out;
  ASSERT_TRUE(ZwinTranslatePathIn(base.c_str(), "DATA\\gmindex.DAT", out));
  EXPECT_EQ(out, m_dir.Path() + "/Demo/Data/GmIndex.dat");
  // Under the data flag a name may not leave the base folder, even though the result would stay
  // inside the drive.
  EXPECT_FALSE(ZwinTranslatePathIn(base.c_str(), "data\\..\\..\\secret", out));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(ZwinTranslatePathIn(base.c_str(), "data\\..\\..\\secret", out, kZwinPathTrusted));
  // The trusted result keeps the base's matched spelling and leaves its .. steps unresolved.
  EXPECT_EQ(out, m_dir.Path() + "/Demo/../secret");
  // A drive name ignores the base.
  ASSERT_TRUE(ZwinTranslatePathIn(base.c_str(), "Q:\\demo\\modes", out));
  EXPECT_EQ(out, m_dir.Path() + "/Demo/modes");
}

TEST_F(PathTranslator, DriveRootsDefaultToTheWorkingFolderAndCanBeConfigured) {
  // The tests start in the program's folder, as ctest runs them.
  TearDown();
  static const std::string startFolder = std::filesystem::current_path().string();
  // Every unmapped letter defaults to the working folder in either case, while a character that is
  // not a letter has no root.
  EXPECT_EQ(ZwinGetDriveRoot('c'), startFolder);
  EXPECT_EQ(ZwinGetDriveRoot('Z'), startFolder);
  EXPECT_EQ(ZwinGetDriveRoot('1'), "");

  // Resetting a root with null rereads ZWIN_DRIVE_ plus the letter from the environment, so the
  // variable must be set before the reset and removed before the next one.
  setenv("ZWIN_DRIVE_R", m_dir.Path().c_str(), 1);
  ZwinSetDriveRoot('R', nullptr);
  EXPECT_EQ(ZwinGetDriveRoot('r'), m_dir.Path());
  unsetenv("ZWIN_DRIVE_R");
  ZwinSetDriveRoot('R', nullptr);
  EXPECT_EQ(ZwinGetDriveRoot('R'), startFolder);

  {
    ScopedCurrentFolder inside(m_dir.Path());
    // A relative root is resolved against the current folder at the time it is set and loses its
    // trailing slash, so it still holds after leaving that folder.
    ZwinSetDriveRoot('D', "Demo/");
  }
  EXPECT_EQ(ZwinGetDriveRoot('D'), m_dir.Path() + "/Demo");
  EXPECT_EQ(Translate("d:\\DATA\\gmindex.dat"), m_dir.Path() + "/Demo/Data/GmIndex.dat");
  ZwinSetDriveRoot('D', nullptr);
}

TEST_F(PathTranslator, FOpenReadsAndCreatesThroughTranslatedNames) {
  FILE* in = ZwinFOpen("Q:\\DEMO\\data\\GMINDEX.DAT", "rb");
  ASSERT_NE(in, nullptr);
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof(text), in), 5u);
  EXPECT_STREQ(text, "index");
  std::fclose(in);

  FILE* out = ZwinFOpen("Q:\\demo\\DATA\\Saved.dat", "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("saved", out);
  std::fclose(out);
  EXPECT_EQ(m_dir.Read("Demo/Data/Saved.dat"), "saved");

  // errno is cleared first, so EACCES must come from the refused create.
  errno = 0;
  EXPECT_EQ(ZwinFOpen("Q:\\..\\outside.dat", "wb"), nullptr);
  EXPECT_EQ(errno, EACCES);
}
