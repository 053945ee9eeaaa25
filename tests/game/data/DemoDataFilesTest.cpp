// The demo data set's level files, weapon list and front-end files, as the
// game reaches them in a copy of the run folder: the level files hold their
// descriptions in the level-file layout (header, the game's name tables,
// 48-byte cells) and open under either spelling of "demo\levels"; the weapon
// list loads through the game's reader with the description's entries; the
// missions, map nodes and routes read with the game's text reader in the
// front end's formats and name modes, levels and weapon lists that exist;
// and the data set ships no save game and no mode index.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTextData.h"
#include "GameModeHarness.h"
#include "LevelFiles.h"
#include "tasks/GameFileReader.h"
#include "tasks/TextFileReader.h"
#include "tasks/WeaponList.h"

namespace {

const std::string kDataFolder = GRUBSHAVOC_DATA_FOLDER;

// A level file read by the level-file layout, on its own.
struct LevelFileView {
  int32_t words[10] = {};  // the header's ten int32
  std::vector<std::string> tables[5];
  struct Cell {
    uint8_t kind;
    uint8_t crate;
    uint32_t falling;
    int32_t slots[10];
  };
  std::vector<Cell> cells;

  int32_t Width() const { return words[1]; }
  int32_t Height() const { return words[2]; }

  // False when the bytes do not hold what the header announces, exactly.
  bool Read(const std::vector<uint8_t>& bytes) {
    GameBytesReader in(bytes.data(), bytes.size());
    for (int32_t& word : words)
      if (!in.Int(&word)) return false;
    const uint8_t* field = nullptr;
    if (!in.Bytes(&field, 20 * 64)) return false;
    for (int t = 0; t < 5; ++t) {
      if (words[5 + t] < 0 || words[5 + t] > 64) return false;
      for (int i = 0; i < words[5 + t]; ++i) {
        if (!in.Bytes(&field, 64) || !std::memchr(field, 0, 64)) return false;
        tables[t].push_back(reinterpret_cast<const char*>(field));
      }
    }
    if (!in.Bytes(&field, 64 * static_cast<size_t>(words[9]))) return false;
    if (Width() < 1 || Height() < 1) return false;
    for (int32_t i = 0; i < Width() * Height(); ++i) {
      Cell cell{};
      const uint8_t* bytesOf = nullptr;
      if (!in.Bytes(&bytesOf, 4)) return false;
      cell.kind = bytesOf[0];
      cell.crate = bytesOf[1];
      if (bytesOf[2] || bytesOf[3]) return false;
      int32_t falling = 0;
      if (!in.Int(&falling)) return false;
      cell.falling = static_cast<uint32_t>(falling);
      for (int32_t& slot : cell.slots)
        if (!in.Int(&slot)) return false;
      cells.push_back(cell);
    }
    return in.Remaining() == 0;
  }
};

std::vector<uint8_t> FileBytes(const char* path) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadGameFile(path, 16u << 20, bytes), GameFileRead::kRead) << path;
  return bytes;
}

// A path of the data as the front end names it exists for the game.
bool GameFileExists(const std::string& path) {
  std::vector<uint8_t> bytes;
  return ReadGameFile(path.c_str(), 16u << 20, bytes) == GameFileRead::kRead && !bytes.empty();
}

class DemoDataFilesTest : public GameModeTest {
 protected:
  void SetUp() override {
    GameModeTest::SetUp();
    std::string error;
    ASSERT_TRUE(levels.Load(kDataFolder + "/source/levels.txt", &error)) << error;
    ASSERT_TRUE(lists.Load(kDataFolder + "/source/weapons.txt", &error)) << error;
  }
  std::set<std::string> ModeNames() {
    manager.BuildIndex("demo\\data\\gmindex.dat", "demo\\modes");
    std::set<std::string> names;
    for (int i = 0; i < manager.GetModeCount(); ++i) names.insert(manager.GetModeName(i).GetText());
    return names;
  }

  DemoTextFolder data;
  LevelTable levels;
  WeaponListTable lists;
};

TEST_F(DemoDataFilesTest, EveryLevelFileHoldsItsDescriptionInTheLevelLayout) {
  const struct {
    const char* file;
    int width;
  } expected[] = {{"test01.gzl", 12}, {"VS.gzl", 12}, {"Challenge.gzl", 10}};
  ASSERT_EQ(levels.Levels().size(), std::size(expected));
  for (const auto& level : expected) {
    const LevelSource* source = levels.Find(level.file);
    ASSERT_NE(source, nullptr) << level.file;
    // The name 8000012 gives by default is spelt "demo\Levels\"; the scripts'
    // LOADLEVEL spells it "demo\levels\": both reach the one folder.
    const std::vector<uint8_t> bytes =
        FileBytes((std::string("demo\\levels\\") + level.file).c_str());
    EXPECT_EQ(FileBytes((std::string("demo\\Levels\\") + level.file).c_str()), bytes);
    LevelFileView view;
    ASSERT_TRUE(view.Read(bytes)) << level.file;
    EXPECT_EQ(view.words[0], 1);
    EXPECT_EQ(view.Width(), level.width) << level.file;
    EXPECT_EQ(view.Height(), 12) << level.file << ": a dozen rows";
    EXPECT_EQ(view.words[3], 20);
    EXPECT_EQ(view.words[4], 5);
    // The game's vocabulary in the game's order, so file kinds are game kinds.
    EXPECT_EQ(view.tables[0],
              std::vector<std::string>({"Empty", "Yellow", "Red", "Green", "Purple", "Orange",
                                        "Grey", "Rainbow", "Pin", "Bouncy"}));
    EXPECT_EQ(view.tables[1], kLevelFallingNames);
    EXPECT_EQ(view.tables[2], std::vector<std::string>({"Star", "Crate", "Target"}));
    EXPECT_EQ(view.tables[3], kLevelCrateNames);
    EXPECT_TRUE(view.tables[4].empty());
    // Each cell as described.
    std::set<int> kinds;
    for (int row = 0; row < view.Height(); ++row) {
      for (int column = 0; column < view.Width(); ++column) {
        const LevelFileView::Cell& cell = view.cells[row * view.Width() + column];
        EXPECT_EQ(cell.kind, LevelKindOfLetter(source->rows[row][column]))
            << level.file << " " << row << " " << column;
        kinds.insert(cell.kind);
        std::string crate;
        for (const LevelCellName& named : source->crates)
          if (named.row == row && named.column == column) crate = named.name;
        if (crate.empty()) {
          EXPECT_EQ(cell.crate, 255) << level.file << " " << row << " " << column;
        } else {
          EXPECT_EQ(view.tables[3].at(cell.crate), crate) << level.file;
        }
        std::set<std::string> falling;
        for (int bit = 0; bit < 32; ++bit)
          if (cell.falling & (1u << bit)) falling.insert(view.tables[1].at(bit));
        std::set<std::string> described;
        for (const LevelCellName& named : source->falling)
          if (named.row == row && named.column == column) described.insert(named.name);
        EXPECT_EQ(falling, described) << level.file << " " << row << " " << column;
        for (int32_t slot : cell.slots) EXPECT_EQ(slot, -1);
      }
    }
    // A row of pins near the top keeps the wall up; blocks of the five
    // colours and stars give the players something to do.
    bool pins = false;
    for (int row = 0; row < 3; ++row)
      pins |= source->rows[row].find_first_not_of('I') == std::string::npos;
    EXPECT_TRUE(pins) << level.file;
    for (int kind : {1, 2, 3, 4, 5, 10})
      EXPECT_TRUE(kinds.count(kind)) << level.file << " " << kind;
  }
}

TEST_F(DemoDataFilesTest, TheWeaponListLoadsWithItsEntriesUnderEitherSpelling) {
  const WeaponListSource* source = lists.Find("Challenge.gzw");
  ASSERT_NE(source, nullptr);
  const std::map<std::string, int> kTypes = {{"Bazooka", WeaponList::kBazooka},
                                             {"Grenade", WeaponList::kGrenade},
                                             {"Dynamite", WeaponList::kDynamite},
                                             {"Shotgun", WeaponList::kShotgun}};
  for (const char* path : {"demo\\Levels\\Challenge.gzw", "demo\\levels\\Challenge.gzw"}) {
    WeaponList list;
    list.LoadFile(path);
    const std::vector<WeaponListEntry>& entries = list.GetEntries();
    ASSERT_EQ(entries.size(), source->entries.size()) << path;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].type, kTypes.at(source->entries[i].weapon)) << i;
      const int colour = static_cast<int>(
          std::find(kLevelBlockNames.begin(), kLevelBlockNames.end(), source->entries[i].colour) -
          kLevelBlockNames.begin());
      EXPECT_EQ(entries[i].colour, entries[i].type == WeaponList::kDynamite ? 0 : colour) << i;
      // Weapons the blocks can be shot with: the five colours, or dynamite.
      if (entries[i].type != WeaponList::kDynamite) {
        EXPECT_GE(entries[i].colour, 1) << i;
        EXPECT_LE(entries[i].colour, 5) << i;
      }
    }
  }
}

TEST_F(DemoDataFilesTest, MissionsNameModesLevelsAndWeaponListsThatExist) {
  const std::set<std::string> modes = ModeNames();
  TextFileReader reader;
  ASSERT_EQ(reader.Open("missions.txt", kZuvModeRead), S_OK);
  ZString field;
  int ended = 0;
  do {
    ended = reader.ReadField(&field);
  } while (ended != '\n' && ended != TextFileReader::kEnd);
  std::vector<std::vector<std::string>> records;
  for (;;) {
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
      if (reader.ReadField(&field) == TextFileReader::kEnd) break;
      texts.push_back(field.GetText());
    }
    int32_t number = 0;
    if (texts.size() < 3 || reader.ScanFields("%d\n", &number) < 1) break;
    texts.push_back(std::to_string(number));
    records.push_back(texts);
  }
  ASSERT_EQ(records.size(), 3u) << "written with tabs, and one field a line";
  std::set<std::string> numbers;
  for (const auto& record : records) {
    EXPECT_TRUE(modes.count(record[0])) << record[0];
    EXPECT_TRUE(GameFileExists(record[1])) << record[1];
    EXPECT_NE(record[1].find(".gzl"), std::string::npos) << record[1];
    EXPECT_TRUE(GameFileExists(record[2])) << record[2];
    EXPECT_NE(record[2].find(".gzw"), std::string::npos) << record[2];
    numbers.insert(record[3]);
  }
  EXPECT_EQ(numbers.size(), records.size());
}

TEST_F(DemoDataFilesTest, TheMapHasItsNodesAndRoutesInTheMapScreensFormats) {
  const std::set<std::string> modes = ModeNames();
  // The nodes: five heading fields, then "id x y hidden visited" rows.
  std::map<int, bool> hidden;
  {
    TextFileReader reader;
    ASSERT_EQ(reader.Open("mapnodes.txt", kZuvModeRead), S_OK);
    ZString field;
    for (int i = 0; i < 5; ++i) reader.ReadField(&field);
    for (;;) {
      int32_t id = 0, isHidden = 0, visited = 0;
      float x = 0, y = 0;
      if (reader.ScanFields("%d\t%f\t%f\t", &id, &x, &y) != 3) break;
      if (reader.ScanFields("%d\t%d\n", &isHidden, &visited) != 2) break;
      EXPECT_TRUE(hidden.emplace(id, isHidden != 0).second) << "node " << id << " twice";
      // Pixels of the 640 x 480 map picture.
      EXPECT_GE(x, 0.0f);
      EXPECT_LT(x, 640.0f);
      EXPECT_GE(y, 0.0f);
      EXPECT_LT(y, 480.0f);
      EXPECT_EQ(visited, 0);
    }
  }
  ASSERT_EQ(hidden.size(), 24u);
  EXPECT_EQ(hidden.begin()->first, 1);
  EXPECT_EQ(hidden.rbegin()->first, 24);
  EXPECT_EQ(std::count_if(hidden.begin(), hidden.end(), [](const auto& n) { return n.second; }), 1);

  // The routes, each followed by its waypoints.
  struct Route {
    int from, to, style, number;
    std::string text1, modeName, text3, text4;
    size_t waypoints = 0;
  };
  std::vector<Route> routes;
  TextFileReader reader;
  ASSERT_EQ(reader.Open("demo\\demorts.txt", kZuvModeRead), S_OK);
  for (;;) {
    ZString keyword;
    if (reader.ReadField(&keyword) == TextFileReader::kEnd) break;
    const std::string word = keyword.GetText();
    if (word == "ROUTE") {
      Route route;
      ASSERT_EQ(reader.ScanFields("%d\t%d\t%d\t", &route.from, &route.to, &route.style), 3);
      ZString texts[4];
      for (ZString& text : texts) reader.ReadField(&text);
      route.text1 = texts[0].GetText();
      route.modeName = texts[1].GetText();
      route.text3 = texts[2].GetText();
      route.text4 = texts[3].GetText();
      ASSERT_EQ(reader.ScanFields("%d\n", &route.number), 1);
      routes.push_back(route);
    } else if (word == "WAYPOINT") {
      int32_t from = 0, to = 0;
      float x = 0, y = 0;
      ASSERT_EQ(reader.ScanFields("%d\t%d\t", &from, &to), 2);
      ASSERT_EQ(reader.ScanFields("%f\t%f\n", &x, &y), 2);
      auto route = std::find_if(routes.begin(), routes.end(),
                                [&](const Route& r) { return r.from == from && r.to == to; });
      ASSERT_NE(route, routes.end())
          << "a waypoint of " << from << "-" << to << " before its route";
      ++route->waypoints;
      EXPECT_GE(x, 0.0f);
      EXPECT_LT(x, 640.0f);
      EXPECT_GE(y, 0.0f);
      EXPECT_LT(y, 480.0f);
    } else {
      break;
    }
  }
  ASSERT_FALSE(routes.empty());
  // At most 100 routes: their progress flags are 1000101-1000200.
  EXPECT_LE(routes.size(), 100u);
  // The tutorial starts at node 1, where game value 1000203 puts the boat.
  EXPECT_TRUE(std::any_of(routes.begin(), routes.end(),
                          [](const Route& r) { return r.modeName == "tut1" && r.from == 1; }));
  std::set<int> reached;
  for (const Route& route : routes) {
    EXPECT_TRUE(hidden.count(route.from) && hidden.count(route.to))
        << route.from << "-" << route.to;
    EXPECT_FALSE(hidden[route.from]) << "a route leaves the hidden node " << route.from;
    reached.insert(route.from);
    reached.insert(route.to);
    EXPECT_GT(route.waypoints, 0u);
    EXPECT_LT(route.waypoints, 3029u);
    EXPECT_TRUE(modes.count(route.modeName)) << route.modeName;
    EXPECT_TRUE(modes.count(route.text4)) << route.text4;
    EXPECT_TRUE(GameFileExists(route.text1)) << route.text1;
    EXPECT_TRUE(GameFileExists(route.text3)) << route.text3;
  }
  // Every node that can take the focus has a route to offer.
  for (const auto& [id, isHidden] : hidden) {
    if (!isHidden) {
      EXPECT_TRUE(reached.count(id)) << "node " << id << " has no route";
    }
  }
}

TEST_F(DemoDataFilesTest, TheDataSetShipsNoSaveGameAndNoModeIndex) {
  const std::vector<std::string> files = InstalledFiles(DemoTextFolder::kRunFolder.string());
  for (const char* file : {"boats.txt", "unilang.txt", "demo/demorts.txt", "demo/modes/default.txt",
                           "demo/levels/VS.gzl", "demo/levels/Challenge.gzw"})
    EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
  for (const std::string& file : files) {
    EXPECT_EQ(file.find("GameSave.dat"), std::string::npos);
    EXPECT_EQ(file.find("DfGmSv.dat"), std::string::npos);
    EXPECT_EQ(file.find("gmindex.dat"), std::string::npos);
  }
  // So a fresh run folder starts on the language list, from the registered
  // defaults, and builds its mode index from the mode files.
  EXPECT_FALSE(std::filesystem::exists(DemoTextFolder::kRunFolder / "demo/data/GameSave.dat"));
  EXPECT_FALSE(std::filesystem::exists(DemoTextFolder::kRunFolder / "demo/data/DfGmSv.dat"));
}

}  // namespace
