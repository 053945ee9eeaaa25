// File-name services and the text helpers: the authoring rewrite, the drive
// swap, the long/short name table, comparisons and the shared-memory view.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "NameServices.h"
#include "RPStrings.h"
#include "SharedMemoryView.h"

namespace {
// One row of the authoring-path table; expected stays empty where MapAuthoringPath must decline
// and return std::nullopt.
struct RewriteCase {
  const char* path;
  const char* folder;
  std::optional<std::string> expected;
};

// The rows show that a path is rewritten only when a drive letter and colon are followed at once
// by "\gen\", in any letter case, and the authoring folder is not empty. For example
// "C:\GEN\Sound.wav" with "prod" and 'D' becomes "D:\prod\sound.wav": the given drive, a
// backslash, the folder, then the rest of the path in lower case.
TEST(NameServicesTest, AuthoringPathRewrite) {
  const RewriteCase cases[] = {
      {"c:\\gen\\pics\\Title.BMP", "prod", "D:\\prod\\pics\\title.bmp"},
      {"C:\\GEN\\Sound.wav", "prod", "D:\\prod\\sound.wav"},  // GEN in capitals too
      {"x:\\Gen\\a", "p\\q", "D:\\p\\q\\a"},
      {"c:\\data\\gen\\x.bmp", "prod", std::nullopt},  // "\gen\" not right after the drive
      {"c:\\general\\x.bmp", "prod", std::nullopt},
      {"c:\\pics\\x.bmp", "prod", std::nullopt},       // no \gen\ at all
      {"c:\\gen\\x.bmp", "", std::nullopt},            // no authoring folder
      {"gen\\x.bmp", "prod", std::nullopt},            // no drive
      {"c:", "prod", std::nullopt},
      {"", "prod", std::nullopt},
  };
  // The path is streamed after each check so that a failing row names itself.
  for (const RewriteCase& c : cases)
    EXPECT_EQ(MapAuthoringPath(c.path, c.folder, 'D'), c.expected) << c.path;
  EXPECT_EQ(MapAuthoringPath(nullptr, "prod", 'D'), std::nullopt);

  // A writable array is used so that an in-place edit could happen at all. The rewrite on the next
  // line does occur, yet the text must read exactly as before.
  char callers[] = "C:\\GEN\\Keep.BMP";
  MapAuthoringPath(callers, "prod", 'D');
  MapAuthoringPath("C:\\Other\\Keep.BMP", "prod", 'D');
  EXPECT_STREQ(callers, "C:\\GEN\\Keep.BMP") << "the caller's text is never changed";
}

// Seven lines yield three entries. A line without an opening quote, one whose quote never closes,
// and one with nothing after the quoted name are dropped. Lines may end in "\r\n", "\n", "\r" or
// nothing, and a tab separates as well as a space. Words after the short name are ignored. The
// long names "d:\alpha.txt" and "d:\ALPHA.TXT" count as one, keeping the later spelling and short
// name. Entries come out ordered by long name regardless of letter case: alpha, then presentation,
// then zeta.
TEST(NameServicesTest, LongShortTableKeepsOrderAndTheLastShortName) {
  CLongShortTable table;
  // FindLongName needs a modifiable string because it may rewrite the drive of the name it is
  // given, so a temporary lvalue is passed.
  EXPECT_EQ(table.FindLongName(*std::make_unique<std::string>("x"), 'C'), -1) << "empty table";
  table.LoadFromText(
      "\"d:\\Presentation\\Intro Movie.avi\" INTRO~1.AVI\r\n"
      "\"d:\\alpha.txt\" ALPHA1.TXT\n"
      "no quote at all\r"
      "\"d:\\ALPHA.TXT\" ALPHA2.TXT extra words\n"
      "\"d:\\unterminated ALPHA3.TXT\n"
      "\"d:\\nothing after\"   \n"
      "\"d:\\zeta.bmp\"\tZETA.BMP");
  ASSERT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.LongName(0), "d:\\ALPHA.TXT");
  EXPECT_EQ(table.ShortName(0), "ALPHA2.TXT") << "a repeated long name keeps the second short name";
  EXPECT_EQ(table.ShortName(1), "INTRO~1.AVI");
  EXPECT_EQ(table.ShortName(2), "ZETA.BMP");

  // after is the name's text once the lookup has run; nullptr means that row does not check it.
  struct Lookup {
    const char* name;
    char drive;
    int32_t index;
    const char* after;
  };
  // Lookups ignore letter case. A name on drive c is moved to the given drive before the search:
  // "c:\zeta.bmp" with 'D' becomes "D:\zeta.bmp" and matches entry 2. A name on another drive
  // keeps its letter, as the first row shows. "C:\zeta.bmp" with 'C' stays on C and misses the d:
  // entries.
  const Lookup lookups[] = {
      {"D:\\alpha.TXT", 'C', 0, "D:\\alpha.TXT"},                            // first entry
      {"d:\\zeta.bmp", 'C', 2, "d:\\zeta.bmp"},                              // last entry
      {"d:\\presentation\\intro movie.AVI", 'C', 1, nullptr},                // in between
      {"c:\\zeta.bmp", 'D', 2, "D:\\zeta.bmp"},                              // drive swap
      {"C:\\zeta.bmp", 'C', -1, "C:\\zeta.bmp"},
      {"d:\\missing", 'C', -1, nullptr},
  };
  for (const Lookup& l : lookups) {
    std::string name = l.name;
    EXPECT_EQ(table.FindLongName(name, l.drive), l.index) << l.name;
    if (l.after != nullptr) {
      EXPECT_EQ(name, l.after);
    }
  }
}

// The settings are copied before they are changed and restored at the end, so other tests see them
// unchanged. MapFileName first rewrites an authoring path: "C:\GEN\long picture.BMP" becomes
// "E:\prod\long picture.bmp", which matches the table entry regardless of letter case, so the
// short name comes back. A name that is not in the table comes back with only its drive swapped.
TEST(NameServicesTest, TableFileAndTheNameThatIsOpened) {
  // The process id in the directory name keeps test processes running at the same time apart.
  auto dir = std::filesystem::temp_directory_path() / ("rp_names_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "longshrt.txt").string();
  {
    // The stream lives in its own block, so the file is closed and flushed before
    // LoadLongShortTable reads it.
    std::ofstream out(file, std::ios::binary);
    out << "\"e:\\prod\\Long Picture.bmp\" LONGPI~1.BMP\r\n\"e:\\prod\\b.wav\" B.WAV\r\n";
  }
  CRPNameSettings saved = NameSettings();
  NameSettings().dataDrive = 'E';
  NameSettings().authoringFolder = "prod";
  NameSettings().tableFileName = file;
  ASSERT_TRUE(LoadLongShortTable());
  EXPECT_EQ(MapFileName("C:\\GEN\\long picture.BMP"), "LONGPI~1.BMP");
  EXPECT_EQ(MapFileName("c:\\prod\\b.wav"), "B.WAV") << "not an authoring path: drive swap only";
  EXPECT_EQ(MapFileName("c:\\other.wav"), "E:\\other.wav");
  FreeLongShortTable();
  EXPECT_EQ(LongShortTable().GetCount(), 0);

  // A missing table file makes the load fail and leaves the table empty, not holding the entries
  // loaded before.
  NameSettings().tableFileName = (dir / "missing.txt").string();
  EXPECT_FALSE(LoadLongShortTable());
  EXPECT_EQ(LongShortTable().GetCount(), 0);
  NameSettings() = saved;
  std::filesystem::remove_all(dir);
}

// A null text compares as 1 against anything, either way round, so the result is no ordering.
// "ABC" below "abc" shows the exact comparison works on byte values. "\xE9" above "e" shows bytes
// are compared as unsigned.
TEST(RPStringsTest, ComparisonsTreatNullTextsAsTheProgramDoes) {
  struct Case {
    const char* a;
    const char* b;
    int32_t exact;
    int32_t noCase;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0, 0}, {nullptr, "x", 1, 1}, {"x", nullptr, 1, 1},  // not an order
      {"", "", 0, 0},           {"abc", "abd", -1, -1}, {"abd", "abc", 1, 1},
      {"ABC", "abc", -1, 0},    {"ab", "abc", -1, -1},  {"\xE9", "e", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrCompare(c.a, c.b), c.exact) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    EXPECT_EQ(StrCompareNoCase(c.a, c.b), c.noCase);
  }
  // The helpers accept null: length 0, no copy, and MemFree returns 1 only when it actually freed
  // something.
  EXPECT_EQ(StrLength(nullptr), 0);
  EXPECT_EQ(StrDup(nullptr), nullptr);
  char* copy = StrDup("abc");
  EXPECT_STREQ(copy, "abc");
  EXPECT_EQ(MemFree(copy), 1);
  EXPECT_EQ(MemFree(nullptr), 0);
  EXPECT_EQ(MemRealloc(nullptr, 10), nullptr);
  // Code page 1252 bytes become UTF-8: 0xE9 becomes two bytes and 0x80 becomes the euro sign.
  // 0x81, which the code page leaves unassigned, becomes the replacement character.
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80 \x81"), "caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD");
}

// Backend that maps only "RPSharedMemory" onto its own 16-byte array. It hands itself out as the
// token and counts maps and unmaps, so the test can see how often Close unmaps.
class CFakeMapping : public ISharedMemoryBackend {
 public:
  void* Map(const char* name, uint32_t bytes, void** token) override {
    // Other names, and sizes beyond the array, fail the way a missing mapping would.
    if (std::string(name) != "RPSharedMemory" || bytes > sizeof memory) return nullptr;
    *token = this;
    ++maps;
    return memory;
  }
  void Unmap(void*, void* token) override {
    EXPECT_EQ(token, this);
    ++unmaps;
  }
  char memory[16] = {};
  int maps = 0;
  int unmaps = 0;
};

// ReadText stops at the first terminator, at the mapped size, or at the requested limit, whichever
// comes first. A limit of 254 over 16 unterminated bytes yields 16 characters; a limit of 4 yields
// 4.
TEST(SharedMemoryViewTest, ReadsNoFurtherThanTheMappedBytes) {
  SharedMemoryView view;
  EXPECT_EQ(view.Open("RPSharedMemory", 16), nullptr) << "no backend installed";
  CFakeMapping mapping;
  SharedMemoryView::SetBackend(&mapping);
  EXPECT_EQ(view.Open("Other", 16), nullptr);
  ASSERT_NE(view.Open("RPSharedMemory", 16), nullptr);
  // Ten bytes copies the terminator as well.
  std::memcpy(mapping.memory, "INTRO.RPS", 10);
  EXPECT_EQ(view.ReadText(254), "INTRO.RPS");
  std::memset(mapping.memory, 'A', sizeof mapping.memory);  // no terminator
  EXPECT_EQ(view.ReadText(254), std::string(16, 'A'));
  EXPECT_EQ(view.ReadText(4), "AAAA");
  // The second Close must not unmap again, and a closed view reads as empty.
  view.Close();
  view.Close();
  EXPECT_EQ(mapping.unmaps, 1);
  EXPECT_EQ(view.ReadText(10), "");
  // The backend is cleared because the local mapping dies with this test.
  SharedMemoryView::SetBackend(nullptr);
}
}  // namespace
