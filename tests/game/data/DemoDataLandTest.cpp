// The demo data set's level files in the game's own level reader and in the
// Land Task with the real blocks, stars, crates and targets: every file reads
// without a refusal or an unknown name and maps to the kinds, crate contents
// and falling objects of its description; each loads into the land with its
// bottom rows first and no error line; and each game mode's level list,
// sent by the mode's own round start, assembles its rows in the land.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameModeHarness.h"
#include "LandTestRig.h"
#include "LevelFiles.h"
#include "ZuvLogCapture.h"
#include "tasks/LevelFile.h"
#include "tasks/ScriptBuffer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRunFolder = GRUBSHAVOC_RUN_FOLDER;
const std::string kDataFolder = GRUBSHAVOC_DATA_FOLDER;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of the log that tell of a failure.
std::vector<std::string> ErrorLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("***") != std::string::npos || line.find("rror") != std::string::npos)
      lines.push_back(line);
  return lines;
}

class DemoDataLandTest : public GameWorldTest {
 protected:
  void SetUp() override {
    // The run folder's levels and modes in the land's storage.
    std::error_code failed;
    fs::create_directories(fs::path(rig.folder.Path()) / "demo", failed);
    for (const char* folder : {"levels", "modes"})
      fs::copy(kRunFolder / "demo" / folder, fs::path(rig.folder.Path()) / "demo" / folder,
               fs::copy_options::recursive, failed);
    ASSERT_FALSE(failed) << failed.message();
    std::string error;
    ASSERT_TRUE(levels.Load(kDataFolder + "/source/levels.txt", &error)) << error;
  }
  void TearDown() override { manager.Clear(); }

  LandTestRig rig{world, false};
  LevelTable levels;
  GameModeManager manager;
};

TEST_F(DemoDataLandTest, EveryLevelFileReadsThroughTheGamesReaderAsDescribed) {
  ASSERT_EQ(levels.Levels().size(), 3u);
  for (const LevelSource& source : levels.Levels()) {
    const std::string bytes = FileText(kRunFolder / "demo" / "levels" / source.file);
    LevelFile level;
    std::string reason;
    ASSERT_TRUE(level.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &reason))
        << source.file << ": " << reason;
    EXPECT_FALSE(level.Unknowns().Any()) << source.file << level.Unknowns().text;
    ASSERT_EQ(level.Width(), source.Width()) << source.file;
    ASSERT_EQ(level.Height(), source.Height()) << source.file;
    EXPECT_GE(level.Width(), 8);
    EXPECT_LE(level.Width(), 12);
    for (int row = 0; row < level.Height(); ++row) {
      for (int column = 0; column < level.Width(); ++column) {
        const LevelCell& cell = level.Cells()[row * level.Width() + column];
        EXPECT_EQ(cell.kind, LevelKindOfLetter(source.rows[row][column]))
            << source.file << " " << row << " " << column;
        int crate = LevelCell::kNoCrate;
        for (const LevelCellName& named : source.crates)
          if (named.row == row && named.column == column)
            crate = static_cast<int>(
                std::find(kLevelCrateNames.begin(), kLevelCrateNames.end(), named.name) -
                kLevelCrateNames.begin());
        EXPECT_EQ(cell.crateContents, crate) << source.file << " " << row << " " << column;
        if (crate != LevelCell::kNoCrate) {
          EXPECT_NE(LevelFile::CrateContentsCode(crate), 0) << source.file;
        }
        uint32_t falling = 0;
        for (const LevelCellName& named : source.falling)
          if (named.row == row && named.column == column)
            falling |=
                1u << (std::find(kLevelFallingNames.begin(), kLevelFallingNames.end(), named.name) -
                       kLevelFallingNames.begin());
        EXPECT_EQ(cell.falling, falling) << source.file << " " << row << " " << column;
      }
    }
  }
}

TEST_F(DemoDataLandTest, EveryLevelLoadsIntoTheLandWithItsBottomRowsFirst) {
  LandTask& land = rig.Create(2);
  for (const LevelSource& source : levels.Levels()) {
    ZuvLogCapture log;
    // As the default level is named, "demo\Levels\": the folder on disk is
    // "demo/levels".
    const std::string path = "demo\\Levels\\" + source.file;
    world.root().SendMessage(MSG_LAND_LOAD_FILE, 0, const_cast<char*>(path.c_str()));
    EXPECT_TRUE(ErrorLines(log).empty()) << source.file << "\n" << log.Text();
    ASSERT_TRUE(land.IsLevelLoaded());
    ASSERT_EQ(land.GetWidth(), source.Width());
    ASSERT_EQ(land.GetHeight(), source.Height());
    // The starting rows come in from the bottom of the level: the grid's
    // top row is the last one fed in.
    const int starting = land.GetStartingRows();
    for (int side = 0; side < 2; ++side) {
      const std::vector<std::vector<int>> grid = rig.Kinds(side);
      ASSERT_EQ(grid.size(), 25u);
      for (int row = 0; row < 25; ++row) {
        std::vector<int> expected(source.Width(), 0);
        if (row < starting) {
          const std::string& letters = source.rows[source.Height() - starting + row];
          for (int column = 0; column < source.Width(); ++column)
            expected[column] = LevelKindOfLetter(letters[column]);
        }
        EXPECT_EQ(grid[row], expected) << source.file << " side " << side << " row " << row;
      }
    }
    EXPECT_EQ(rig.StaleEntries(), 0);
  }
}

TEST_F(DemoDataLandTest, EveryModesLevelListAssemblesInTheLand) {
  LandTask& land = rig.Create(2);
  auto* logic = new GameModeHarness;
  world.root().AddChild(logic);
  const struct {
    const char* file;
    const char* mode;
    int rows;
  } modes[] = {{"default.txt", "Default", 12},
               {"countdown.txt", "Countdown", 10},
               {"quest.txt", "tut1", 6},
               {"quest.txt", "Clearance", 8},
               {"quest.txt", "StarHunt", 10}};
  for (const auto& mode : modes) {
    manager.Clear();
    ASSERT_EQ(manager.LoadModeFile(ZString((std::string("demo\\modes\\") + mode.file).c_str())),
              S_OK);
    ZuvLogCapture log;
    logic->StartRound(manager, mode.mode);
    EXPECT_TRUE(ErrorLines(log).empty()) << mode.mode << "\n" << log.Text();
    ASSERT_EQ(land.GetHeight(), mode.rows) << mode.mode;
    // Every assembled row is a row of one of the listed levels.
    ScriptBuffer* buffer = manager.FindParsedMode(ZString(mode.mode))->FindBuffer(0x4C564C53);
    TextBuffer* names = buffer ? buffer->AsTextBuffer() : nullptr;
    ASSERT_NE(names, nullptr) << mode.mode << " lists its levels in LVLS";
    std::vector<std::string> candidates;
    for (size_t i = 0; i < names->GetCount(); ++i) {
      const LevelSource* source = levels.Find(names->GetWord(i));
      ASSERT_NE(source, nullptr) << names->GetWord(i);
      EXPECT_EQ(source->Width(), land.GetWidth()) << "one width a list";
      candidates.insert(candidates.end(), source->rows.begin(), source->rows.end());
    }
    for (int row = 0; row < land.GetHeight(); ++row) {
      std::string letters;
      for (int column = 0; column < land.GetWidth(); ++column)
        letters += ".YRGPOXWIBSCT"[land.GetLevelRows()[row * land.GetWidth() + column].kind];
      EXPECT_NE(std::find(candidates.begin(), candidates.end(), letters), candidates.end())
          << mode.mode << " row " << row << " " << letters;
    }
    EXPECT_EQ(rig.StaleEntries(), 0);
  }
}

}  // namespace
