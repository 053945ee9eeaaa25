// The weapon list: random bazookas, the wrapping index, and ".gzw" files,
// well-formed and damaged.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GzwFile.h"
#include "StreamTestSupport.h"
#include "ZuvLittleEndian.h"
#include "ZuvLogCapture.h"
#include "tasks/WeaponList.h"
#include "win/kernel.h"

namespace {

class WeaponListTest : public ::testing::Test {
 protected:
  std::vector<WeaponListEntry> Load(const std::string& bytes) {
    list.LoadFile(folder.Write("list.gzw", bytes).c_str());
    return list.GetEntries();
  }

  TempFolder folder;
  WeaponList list;
};

TEST_F(WeaponListTest, TheListStartsAsThirtyRandomBazookas) {
  // Seeding with 7 both before the constructor and before the loop replays the same runtime
  // sequence, so each zwin_rand() % 5 in the loop repeats the constructor's draw for that entry;
  // colourOfDraw turns draw 0 to 4 into colours 2, 3, 1, 4, 5, e.g. a first draw of 0 expects
  // colour 2.
  zwin_srand(7);
  WeaponList fresh;
  zwin_srand(7);
  const int colourOfDraw[5] = {2, 3, 1, 4, 5};
  ASSERT_EQ(fresh.GetEntries().size(), 30u);
  for (const WeaponListEntry& entry : fresh.GetEntries()) {
    EXPECT_EQ(entry.type, WeaponList::kBazooka);
    EXPECT_EQ(entry.colour, colourOfDraw[zwin_rand() % 5]);
  }
  // FillRandom replaces the thirty entries rather than adding to them: the size becomes 3, not 33.
  fresh.FillRandom(3);
  EXPECT_EQ(fresh.GetEntries().size(), 3u);
}

TEST_F(WeaponListTest, GetWeaponWrapsItsIndexAndAnEmptyListGivesNothing) {
  GzwFile file;
  file.weapons = {"Bazooka", "Grenade", "Shotgun"};
  file.colours = {"Yellow", "Green", "Orange"};
  file.entries = {{0, 0}, {1, 1}, {2, 2}};
  ASSERT_EQ(Load(file.Bytes()).size(), 3u);
  int colour = -1;
  // Index 7 wraps over the three entries: 7 % 3 = 1, the Grenade entry; index 2 needs no wrap and
  // gives Shotgun with colour 5.
  EXPECT_EQ(list.GetWeapon(7, &colour), WeaponList::kGrenade);
  EXPECT_EQ(colour, 3);  // "Green": the block colour, not the name's place in the file
  EXPECT_EQ(list.GetWeapon(2, &colour), WeaponList::kShotgun);
  EXPECT_EQ(colour, 5);

  // Loading a file that does not exist leaves the list empty, so GetWeapon answers 0 and does not
  // touch the colour, which stays -1.
  list.LoadFile(folder.PathOf("missing.gzw").c_str());
  colour = -1;
  EXPECT_EQ(list.GetWeapon(0, &colour), 0);
  EXPECT_EQ(colour, -1);
}

TEST_F(WeaponListTest, NamesAreMatchedExactly) {
  GzwFile file;
  file.weapons = {"Dynamite", "Bazooka", "Laser", "Grenade"};
  file.colours = {"Red", "red", "Bouncy"};
  // Each entry is a pair of indices into the weapon and colour names; entry {2, 0} names "Laser",
  // the unknown weapon whose entry is dropped, which leaves four of the five.
  file.entries = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {1, 2}};
  ZuvLogCapture log;
  // Dynamite takes colour 0; a colour name in another case is 255; an
  // unknown weapon name is logged and its entry dropped.
  EXPECT_EQ(Load(file.Bytes()),
            (std::vector<WeaponListEntry>{{WeaponList::kDynamite, 0},
                                          {WeaponList::kBazooka, 255},
                                          {WeaponList::kGrenade, 9},
                                          {WeaponList::kBazooka, 9}}));
  // The one log line carries 255 in brackets for the unknown weapon; no other entry logs anything.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Unknown weapon type found in weapon list! (255)"});
}

TEST_F(WeaponListTest, FilesOfVersionZeroAndOneAreRead) {
  // The same one-entry file is read as both version 0 and version 1.
  for (int32_t version : {0, 1}) {
    GzwFile file;
    file.version = version;
    file.weapons = {"Dynamite"};
    file.colours = {"Red"};
    file.entries = {{0, 0}};
    EXPECT_EQ(Load(file.Bytes()), (std::vector<WeaponListEntry>{{WeaponList::kDynamite, 0}}));
  }
  // A file without bytes has no entries and is no error.
  ZuvLogCapture log;
  EXPECT_TRUE(Load("").empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WeaponListTest, ABadFileIsRejectedWithOneLineAndLeavesTheListEmpty) {
  GzwFile good;
  good.weapons = {"Bazooka", "Shotgun"};
  good.colours = {"Red", "Green"};
  good.entries = {{0, 0}, {1, 1}};
  // Every case that is not a bad version expects this same message.
  const std::string damaged = "*** Error opening weapon file - damaged file!";
  struct Case {
    const char* what;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"version 2", [&] { GzwFile f = good; f.version = 2; return f.Bytes(); }(),
       "*** Error opening weapon file - invalid file version! (2)"},
      {"version -1", [&] { GzwFile f = good; f.version = -1; return f.Bytes(); }(),
       "*** Error opening weapon file - invalid file version! (-1)"},
      {"33 weapon names", [&] { GzwFile f = good; f.weaponCount = 33; return f.Bytes(); }(),
       damaged},
      {"17 colour names", [&] { GzwFile f = good; f.colourCount = 17; return f.Bytes(); }(),
       damaged},
      {"a negative entry count", [&] { GzwFile f = good; f.entryCount = -5; return f.Bytes(); }(),
       damaged},
      {"more entries than bytes", [&] { GzwFile f = good; f.entryCount = 3; return f.Bytes(); }(),
       damaged},
      {"a huge entry count", [&] { GzwFile f = good; f.entryCount = INT32_MAX; return f.Bytes(); }(),
       damaged},
      {"a weapon index past the names",
       [&] { GzwFile f = good; f.entries.push_back({2, 0}); return f.Bytes(); }(), damaged},
      {"a colour index past the names",
       [&] { GzwFile f = good; f.entries.push_back({0, 2}); return f.Bytes(); }(), damaged},
      {"a cut header", good.Bytes().substr(0, 10), damaged},
      {"cut names", good.Bytes().substr(0, 100), damaged},
  };
  // Each case first loads the good file, so an empty result shows that the bad file emptied a
  // filled list rather than never filling it.
  for (const Case& c : cases) {
    Load(good.Bytes());
    ZuvLogCapture log;
    // Load returns the entries as left after the failed load.
    EXPECT_TRUE(Load(c.bytes).empty()) << c.what;
    ASSERT_EQ(log.Lines().size(), 1u) << c.what;
    const std::string line = log.Lines()[0];
    // The expected text is looked up with find, so the logged line may carry more around it.
    EXPECT_NE(line.find(c.line), std::string::npos) << c.what << ": " << line;
  }
}

}  // namespace
