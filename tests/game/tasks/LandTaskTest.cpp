// The Land Task's level files, grids, rows, land speed and rumble, script
// cell operations and random level assembly, with stand-in entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LandTestRig.h"
#include "ZuvLogCapture.h"
#include "entities/CrateEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "entities/StarEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/ScriptBuffer.h"
#include "win/kernel.h"

namespace {

using Rows = std::vector<std::vector<int>>;

class LandTaskTest : public GameWorldTest {
 protected:
  LandTestRig rig{world};

  // A row of one kind.
  static std::vector<int> Row(int width, int kind) { return std::vector<int>(width, kind); }
  // The lines of the log's error channel, without its prefix.
  static std::vector<std::string> ErrorLines(const ZuvLogCapture& log) {
    // Only lines that start with this exact prefix count; rfind at position 0 is a starts-with
    // test, and substr drops the prefix so expectations compare just the message text.
    static const std::string prefix = "***Error   : ";
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
  }
  // A script event's parameter block for side 0 or 1.
  static GameModeEventParams Event(int side, float x = 0, float y = 0, float z = 0) {
    // The scripted cell operations read the column from x and the level row from y; z carries the
    // extra argument that spawn and detonate take, and w is always 0.
    GameModeEventParams params;
    params.ints[GameModeEventParams::kSide] = side;
    params.vectors[GameModeEventParams::kPosition] = ZVector4(x, y, z, 0.0f);
    return params;
  }
};

// --- Level files ---

TEST_F(LandTaskTest, ALevelFileLoadsWithItsNamesMappedToTheGame) {
  // One side only, so the whole level is laid into side 0's grid.
  LandTask& land = rig.Create(1);
  GzlFile level = GzlFile::FromRows({{1, 7, 10}, {11, 0, 12}});
  // The file's own order of block names: "Red" is its first name.
  level.blockTypes = {"Red", "Empty", "Pin", "Rainbow", "Lilac", "Yellow", "Green",
                      "Purple", "Orange", "Grey"};
  // Cell kinds past the ten block names index this table: kind 10 is Target, 11 is Crate and 12 is
  // Star.
  level.nonBlockTypes = {"Target", "Crate", "Star"};
  level.crateContents = {"Torpedo", "Marmalade"};
  level.specialMessages = {"Wave"};
  level.cells = {};
  // Defaults of 255 for the crate index and 0 for the falling bits give a plain cell; both the
  // kind and the crate are narrowed to uint8_t as the file stores them.
  auto cell = [](int kind, int crate = 255, uint32_t falling = 0) {
    GzlFile::Cell c;
    c.kind = static_cast<uint8_t>(kind);
    c.crate = static_cast<uint8_t>(crate);
    c.falling = falling;
    return c;
  };
  // Red, Pin, Lilac (unknown), Star, Crate of torpedoes, Crate of marmalade.
  level.cells = {cell(0), cell(2), cell(4), cell(12), cell(11, 0, 0b101), cell(11, 1, 0b1000)};
  // Indexed by the bit number in a cell's falling mask: bit 0 is Net, bit 1 Anvil, bit 2 H and bit
  // 3 Sponge.
  level.fallingObjects = {"Net", "Anvil", "H", "Sponge"};

  // The capture is started before LoadLevel so it also holds the loading line that comes first.
  ZuvLogCapture log;
  EXPECT_TRUE(land.LoadLevel(rig.WriteLevel("names.gzl", level).c_str()));
  EXPECT_EQ(log.Lines().front(), "Loading level : demo\\levels\\names.gzl");
  // All four summary lines come first, then one not-found line per unknown name in the same order,
  // then a trailing line of four spaces.
  EXPECT_EQ(ErrorLines(log),
            (std::vector<std::string>{"*** ERROR! - level contained unknown block types",
                                      "*** ERROR! - level contained unknown falling object types",
                                      "*** ERROR! - level contained unknown crate types",
                                      "*** ERROR! - level contained unknown special message types",
                                      "    Block Type Not Found : Lilac",
                                      "    Falling Object Type Not Found : Anvil",
                                      "    Crate Contents Type Not Found : Marmalade",
                                      "    Special Message Name Not Found : Wave", "    "}));

  // A width of 3 sets the low three bits of the column mask.
  ASSERT_EQ(land.GetWidth(), 3);
  ASSERT_EQ(land.GetHeight(), 2);
  EXPECT_EQ(land.GetColumnMask(), 0b111u);
  const std::vector<LevelCell>& rows = land.GetLevelRows();
  // The file's Red and Pin become the game's kinds 2 and 8, and Lilac is kept as kUnknownKind
  // instead of refusing the file.
  const int kinds[] = {2, 8, LevelCell::kUnknownKind, LevelFile::kStar, LevelFile::kCrate,
                       LevelFile::kCrate};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[i].kind, kinds[i]) << i;
  // Crate index 0 names Torpedo, which the level stores as content 32; index 1 names Marmalade,
  // which the game does not know.
  EXPECT_EQ(rows[4].crateContents, 32);  // "Torpedo"
  EXPECT_EQ(rows[5].crateContents, LevelCell::kUnknownCrate);
  // File bits 0 and 2 ("Net", "H") are the game's 6 and 7, bit 3 ("Sponge")
  // its 4.
  EXPECT_EQ(rows[4].falling, (1u << 6) | (1u << 7));
  EXPECT_EQ(rows[5].falling, 1u << 4);
  // No special message is attached to this cell.
  EXPECT_EQ(rows[4].special[0], -1);
  // Right after loading the two-row file the next level row for side 0 is 1 and its parity flag is
  // set.
  EXPECT_EQ(land.GetNextLevelRow(0), 1);
  EXPECT_TRUE(land.GetParity(0));

  // Placed: the unknown block places nothing; the crates get their codes
  // (an unknown content gives 0).
  land.ResetLand();
  // Both crates are file row 1 columns 1 and 2, so they appear in grid row 0 at those columns.
  auto* torpedoes = dynamic_cast<StandInCrate*>(rig.Object(0, 0, 1));
  auto* unknown = dynamic_cast<StandInCrate*>(rig.Object(0, 0, 2));
  ASSERT_TRUE(torpedoes && unknown);
  EXPECT_EQ(torpedoes->GetContents(), 53);
  EXPECT_EQ(unknown->GetContents(), 0);
  // Grid row 1 is file row 0: Red as 2, Pin as 8, and the unknown Lilac placed as nothing (0).
  EXPECT_EQ(rig.Kinds(0)[1], (std::vector<int>{2, 8, 0}));
}

TEST_F(LandTaskTest, MalformedLevelFilesAreRefusedAndTheLevelKept) {
  LandTask& land = rig.Create(1);
  // A valid 2 by 1 level is loaded first so every refused file below can be shown to leave width 2
  // and height 1 untouched.
  ASSERT_TRUE(land.LoadLevel(rig.WriteLevel("good.gzl", GzlFile::FromRows({{1, 2}})).c_str()));
  // Each case copies this 3 by 2 file and changes exactly one field, so each refusal has one
  // cause.
  const GzlFile good = GzlFile::FromRows({{1, 2, 3}, {4, 5, 6}});
  struct Case {
    const char* name;
    GzlFile file;
    const char* reason;
  };
  std::vector<Case> cases;
  // The generic lambda takes any callable that edits the copy before it is stored with its name
  // and expected reason.
  auto add = [&](const char* name, const char* reason, auto change) {
    GzlFile file = good;
    change(file);
    cases.push_back({name, file, reason});
  };
  // Cutting the bytes at 1319 leaves less than a full header.
  add("short-header.gzl", "file shorter than its header", [](GzlFile& f) { f.cutAt = 1319; });
  // One byte short of the whole file: the header reads, but the cells do not all fit.
  add("short-cells.gzl", "file shorter than its tables and cells",
      [&](GzlFile& f) { f.cutAt = good.Bytes().size() - 1; });
  add("width33.gzl", "width outside 1 to 32", [](GzlFile& f) { f.widthField = 33; });
  add("width0.gzl", "width outside 1 to 32", [](GzlFile& f) { f.widthField = 0; });
  add("height0.gzl", "no rows", [](GzlFile& f) { f.heightField = 0; });
  // A height this large passes the non-zero check but the cells it implies cannot fit in the file,
  // so the same reason as a truncated file is logged.
  add("huge-height.gzl", "file shorter than its tables and cells",
      [](GzlFile& f) { f.heightField = 0x7FFFFFFF; });
  // 65 crate names and 33 block names are both refused, as is a negative count.
  add("crates65.gzl", "name count outside its limit", [](GzlFile& f) { f.counts[3] = 65; });
  add("blocks33.gzl", "name count outside its limit", [](GzlFile& f) { f.counts[0] = 33; });
  add("negative.gzl", "name count outside its limit", [](GzlFile& f) { f.counts[4] = -1; });
  // Kind 13 is past every name the good file declares.
  add("bad-kind.gzl", "cell kind outside the file's names", [](GzlFile& f) { f.cells[4].kind = 13; });
  add("bad-crate.gzl", "crate contents outside the file's names",
      [](GzlFile& f) { f.cells[0].crate = 3; });
  for (const Case& c : cases) {
    // Labels any failure inside the loop with the case's file name.
    SCOPED_TRACE(c.name);
    ZuvLogCapture log;
    const std::string path = rig.WriteLevel(c.name, c.file);
    EXPECT_FALSE(land.LoadLevel(path.c_str()));
    // The error line is the fixed prefix, the path as given, a colon and the reason.
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>{"*** Invalid level file " + path + " : " +
                                                         c.reason});
    EXPECT_EQ(land.GetWidth(), 2);
    EXPECT_EQ(land.GetHeight(), 1);
  }
  ZuvLogCapture log;
  // A path that was never written gives the same message form with the reason file not found.
  EXPECT_FALSE(land.LoadLevel("demo\\levels\\none.gzl"));
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{
                                 "*** Invalid level file demo\\levels\\none.gzl : file not found"});

  // The widest level: every column in the mask.
  GzlFile wide = GzlFile::FromRows({Row(32, 1)});
  EXPECT_TRUE(land.LoadLevel(rig.WriteLevel("wide.gzl", wide).c_str()));
  // 32 columns fill every bit of the 32-bit mask.
  EXPECT_EQ(land.GetColumnMask(), 0xFFFFFFFFu);
}

TEST_F(LandTaskTest, AnUnloadedLandStaysEmpty) {
  // Two sides, but no level has been loaded.
  LandTask& land = rig.Create(2);
  // Resetting without a level builds no grid for side 0.
  world.root().SendMessage(MSG_LAND_RESET, 0, nullptr);
  EXPECT_FALSE(land.HasGrid(0));
  // Adding a row and running three frames still creates no blocks at all.
  world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  world.Run(3, 20);
  EXPECT_TRUE(StandInScope::Live<StandInLandBlock>().empty());
}

// --- Rows ---

TEST_F(LandTaskTest, StartingRowsComeFromTheBottomOfTheLevelAndWrap) {
  rig.Create(1);
  rig.LoadAndReset(GzlFile::FromRows({Row(4, 1), Row(4, 2), Row(4, 3)}));
  LandTask& land = rig.land();
  // Next level row: 3 (reset), 2, 1, 0, wrap to 2, then 1.
  EXPECT_EQ(land.GetNextLevelRow(0), 1);
  const Rows kinds = rig.Kinds(0);
  const int expected[] = {2, 3, 1, 2, 3};  // file rows 1, 2, 0, 1, 2
  for (int row = 0; row < 5; ++row) EXPECT_EQ(kinds[row], Row(4, expected[row])) << row;
  // Only five rows are filled here; every other grid row down to kRows is empty (kind 0).
  for (int row = 5; row < LandTask::kRows; ++row) EXPECT_EQ(kinds[row], Row(4, 0)) << row;
  // The wrap that happened during reset is reported after one frame, and only for side 0, since
  // this land has one side.
  world.Step(20);
  EXPECT_EQ(world.messages.Count(MSG_LAND_WRAPPED_SIDE0), 1);
  EXPECT_EQ(world.messages.Count(MSG_LAND_WRAPPED_SIDE1), 0);

  // A script's count of starting lines is held to 0-100.
  GameModeEventParams lines;
  // Each pair is the asked count and the count kept: 7 stays, -3 is raised to 0 and 2000000000 is
  // cut to 100.
  for (const auto& [asked, kept] : {std::pair{7, 7}, {-3, 0}, {2000000000, 100}}) {
    lines.ints[GameModeEventParams::kNumLines] = asked;
    world.root().SendMessage(MSG_GME_SET_START_LINES, 0, &lines);
    EXPECT_EQ(land.GetStartingRows(), kept);
  }
}

TEST_F(LandTaskTest, OneSideAddsEveryRowForBothHalvesAndHasNoRightGrid) {
  LandTask& land = rig.Create(1);
  rig.LoadAndReset(GzlFile::FromRows({{1, 2, 10}}));
  EXPECT_FALSE(land.HasGrid(1));
  // Width starts at -1 so a reply can be told apart from an untouched record.
  BlockGrid grid{};
  grid.width = -1;
  // Asking side 1 of a one-sided land gives null block and object arrays but still stamps the
  // side.
  world.root().SendMessage(MSG_GET_BLOCK_GRID, 1, &grid);
  EXPECT_EQ(grid.blocks, nullptr);
  EXPECT_EQ(grid.objects, nullptr);
  EXPECT_EQ(grid.side, 1);
  // A side other than 0 or 1 leaves the record alone.
  BlockGrid untouched{};
  untouched.width = -7;
  world.root().SendMessage(MSG_GET_BLOCK_GRID, 2, &untouched);
  EXPECT_EQ(untouched.width, -7);

  world.root().SendMessage(MSG_GET_BLOCK_GRID, 0, &grid);
  ASSERT_NE(grid.blocks, nullptr);
  EXPECT_EQ(grid.width, 3);
  // The grid height is 25, the full row count, not the five filled rows.
  EXPECT_EQ(grid.height, 25);
  // The record's parity is the inverse of the land's parity flag for that side.
  EXPECT_EQ(grid.shiftedRowParity, land.GetParity(0) ? 0 : 1);
  // The object array is row-major with the grid's width: row 4, column 2 is index 4 * 3 + 2 = 14.
  EXPECT_EQ(grid.objects[4 * 3 + 2], land.GetObject(0, 4, 2));
  // Five rows, each drawn for the left half.
  EXPECT_EQ(StandInScope::Live<StandInLandBlock>().size(), 10u);
  // Side 0's blocks get state 1 as their first call; side 1's get 2 (state is side + 1).
  EXPECT_EQ(rig.Block(0, 0, 0)->Calls().front(), "SetState 1");
}

TEST_F(LandTaskTest, TwoSidesMirrorTheirGridsAndShiftAlternateRows) {
  LandTask& land = rig.Create(2);
  // These globals set the block placement: with them the top row sits at y 260 and each row is 10
  // below the one above.
  g_PlayFieldSquash = 0.5f;
  g_BlockBaseline = 260.0f;
  rig.LoadAndReset(GzlFile::FromRows({{1, 2, 3}, {4, 5, 6}}));
  ASSERT_TRUE(land.HasGrid(1));
  for (int side = 0; side < 2; ++side) {
    for (int row = 0; row < 5; ++row) {
      const bool unshifted = land.IsUnshifted(side, row);
      for (int column = 0; column < 3; ++column) {
        StandInLandBlock* block = rig.Block(side, row, column);
        ASSERT_NE(block, nullptr);
        // Columns are 24 apart and shifted rows move a further 12; side 0 is offset by -290 and
        // side 1 mirrors it, e.g. side 1, column 2, unshifted gives 290 - 48 = 242.
        const float x = 24.0f * column + (unshifted ? 0.0f : 12.0f);
        EXPECT_FLOAT_EQ(block->GetPosition().x, side == 0 ? x - 290.0f : 290.0f - x);
        EXPECT_FLOAT_EQ(block->GetPosition().y, 260.0f - row * 10.0f);
        EXPECT_EQ(block->GetHomePosition(), block->GetPosition());
        // kBlockOddRow is set exactly on the unshifted rows.
        EXPECT_EQ((block->GetBlockFlags() & ILandBlock::kBlockOddRow) != 0, unshifted);
        EXPECT_EQ(block->GetState(), side + 1);
        EXPECT_FLOAT_EQ(block->GetSize(), 0.8f);
      }
      // Neighbouring rows alternate.
      if (row > 0) {
        EXPECT_NE(unshifted, land.IsUnshifted(side, row - 1));
      }
    }
  }
  // The same level rows on both sides.
  EXPECT_EQ(rig.Kinds(0), rig.Kinds(1));
  GridGeometry geometry{};
  // Side 1's geometry is the mirror of side 0's: origin at +290 with a negative column step.
  world.root().SendMessage(MSG_GET_LAND_GEOMETRY, 1, &geometry);
  EXPECT_FLOAT_EQ(geometry.originX, 290.0f);
  EXPECT_FLOAT_EQ(geometry.topY, 260.0f);
  EXPECT_FLOAT_EQ(geometry.columnStep, -24.0f);
  EXPECT_FLOAT_EQ(geometry.rowStep, -10.0f);
  world.root().SendMessage(MSG_GET_LAND_GEOMETRY, 0, &geometry);
  EXPECT_FLOAT_EQ(geometry.originX, -290.0f);
  EXPECT_FLOAT_EQ(geometry.columnStep, 24.0f);
  // The lowest block of each half, as game values.
  float lowest[2] = {};
  world.store.GetFloat(LandTask::kLowestLeftValue, &lowest[0]);
  world.store.GetFloat(LandTask::kLowestRightValue, &lowest[1]);
  // The lowest filled row is grid row 4, so both halves report 260 - 40 = 220.
  EXPECT_FLOAT_EQ(lowest[0], 260.0f - 4 * 10.0f);
  EXPECT_FLOAT_EQ(lowest[1], 260.0f - 4 * 10.0f);
}

TEST_F(LandTaskTest, AddingARowMovesEveryBlockDownAndDropsTheBottomRow) {
  LandTask& land = rig.Create(2);
  rig.LoadAndReset(GzlFile::FromRows({{1, 2}, {3, 4}}));
  StandInLandBlock* top = rig.Block(0, 0, 0);
  const float y = top->GetPosition().y;
  // The lines counter is set before the row is added; one added row then sends one add-to-counter
  // message to each side.
  g_LandTaskCounters[kCounterLandLines] = 6;
  // Clearing first makes the counts below cover only this one added row.
  world.messages.Clear();
  world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  // The same block object is now one row lower: rows are moved down, not rebuilt.
  EXPECT_EQ(rig.Block(0, 1, 0), top);
  // Both the position and the home position drop by one row step, 20 here.
  EXPECT_FLOAT_EQ(top->GetPosition().y, y - 20.0f);
  EXPECT_FLOAT_EQ(top->GetHomePosition().y, y - 20.0f);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE0), 1);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 1);
  EXPECT_EQ(land.GetNextLevelRow(0), land.GetNextLevelRow(1));

  // A paused side keeps still; the other moves on.
  world.root().SendMessage(MSG_LAND_PAUSE_SIDE1, 1, nullptr);
  StandInLandBlock* right = rig.Block(1, 0, 0);
  world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  EXPECT_EQ(rig.Block(1, 0, 0), right);
  EXPECT_EQ(rig.Block(0, 2, 0), top);

  // Row 24 leaves: its blocks die, its objects are released. The stars hang
  // between full rows, so nothing comes loose before.
  rig.LoadAndReset(GzlFile::FromRows({{1, 10, 1}, {1, 1, 1}}));
  int row = 0;
  while (!rig.Object(0, row, 1)) ++row;
  StandInPickup* star = rig.Object(0, row, 1);
  // Add rows until the star reaches the bottom grid row, 24.
  for (; row < LandTask::kRows - 1; ++row) world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  ASSERT_EQ(rig.Object(0, 24, 1), star);
  StandInLandBlock* bottom = rig.Block(0, 24, 0);
  ASSERT_NE(bottom, nullptr);
  // Pushing row 24 off kills its blocks, while its pickup is only released, with its hold
  // countdown at 0.
  world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  EXPECT_FALSE(star->HasCall("killed"));
  EXPECT_EQ(star->GetPickupFlags() & (ILandPickup::kAttached | ILandPickup::kReleased),
            ILandPickup::kReleased);
  EXPECT_EQ(star->GetHoldCountdown(), 0);
  EXPECT_TRUE(bottom->HasCall("killed"));
  // After release no row of column 1 still points at the star.
  for (int r = 0; r < LandTask::kRows; ++r) EXPECT_NE(land.GetObject(0, r, 1), star);
}

// --- Land speed and rumble ---

TEST_F(LandTaskTest, TheLandSpeedDrivesTicksRumblesAndRows) {
  LandTask& land = rig.Create(1);
  rig.LoadAndReset(GzlFile::FromRows({Row(3, 1), Row(3, 2)}));
  // A very long rumble sound cannot end by itself during the test.
  world.audio.SetSoundLength("LandRumble", 1000000);
  // A speed set by the script before the start is kept.
  GameModeEventParams speed = Event(0);
  // A 500 ms interval set before MSG_START_GAME is kept by the start.
  speed.ints[GameModeEventParams::kInterval] = 500;
  world.root().SendMessage(MSG_GME_SET_LAND_SPEED, 0, &speed);
  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  // The rumble lead here is a fifth of the interval: 500 gives 100 and 1000 gives 200.
  EXPECT_EQ(land.GetRumbleLead(), 100);
  StandInLandBlock* top = rig.Block(0, 0, 0);
  int frames = 0;
  // Each frame is 20 ms; the cap of 40 frames stops the loop if the rumble never begins.
  while (!land.IsRumbling() && frames < 40) {
    world.Step(20);
    ++frames;
  }
  // 25 frames of 20 ms reach the 500 ms tick.
  EXPECT_EQ(frames, 25);  // the tick at 500 ms
  EXPECT_EQ(rig.Block(0, 0, 0), top);
  while (land.IsRumbling() && frames < 40) {
    world.Step(20);
    ++frames;
  }
  // The row 100 ms later (the timer armed by the tick's delivery counts that
  // frame's time too).
  EXPECT_EQ(frames, 29);
  // The top block is now in grid row 1: the row arrived when the rumble ended.
  EXPECT_EQ(rig.Block(0, 1, 0), top);
  EXPECT_EQ(world.audio.PlayCount("LandRumble"), 0);  // a lead of 100 is too short

  // A slower land rumbles with its sound, rising from 0 and fading out.
  speed.ints[GameModeEventParams::kInterval] = 1000;
  world.root().SendMessage(MSG_GME_SET_LAND_SPEED, 0, &speed);
  // The new speed takes effect at once, with a lead of 200 for 1000 ms.
  EXPECT_EQ(land.GetRumbleLead(), 200);
  // 51 frames (1020 ms) pass the 1000 ms tick, so the rumble and its sound have started.
  world.Run(51, 20);
  ASSERT_EQ(world.audio.PlayCount("LandRumble"), 1);
  const int sound = land.GetRumbleSound();
  EXPECT_NE(sound, 0);
  EXPECT_GT(land.GetRumbleVolume(), 0.0f);
  // The first volume set on the sound is 0, from which it rises.
  EXPECT_EQ(world.audio.Volumes().front().value, 0.0f);
  world.Run(20, 20);  // the row came: the rumble stops and the sound fades
  EXPECT_FALSE(land.IsRumbling());
  EXPECT_EQ(land.GetRumbleSound(), 0);
  // The only sound stopped is the rumble's own handle.
  EXPECT_EQ(world.audio.Stops(), std::vector<int>{sound});

  // Speed 0 stops the land.
  speed.ints[GameModeEventParams::kInterval] = 0;
  world.root().SendMessage(MSG_GME_SET_LAND_SPEED, 0, &speed);
  // A timer of -1 means no land speed timer is armed.
  EXPECT_EQ(land.GetLandSpeedTimer(), -1);
  StandInLandBlock* still = rig.Block(0, 0, 0);
  // Four seconds of frames bring no new row.
  world.Run(200, 20);
  EXPECT_EQ(rig.Block(0, 0, 0), still);
}

TEST_F(LandTaskTest, StoppingRemovesTheTimersAndGoingAwayEndsTheTask) {
  LandTask& land = rig.Create(1);
  rig.LoadAndReset(GzlFile::FromRows({Row(3, 1)}));
  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  // Starting the game arms the land speed timer.
  EXPECT_NE(land.GetLandSpeedTimer(), -1);
  world.Run(510, 20);  // the first tick at 10 s, its row still waiting
  world.root().SendMessage(MSG_STOP_GAME, 0, nullptr);
  // Stopping both marks the task stopped and removes its timer, so no row comes during the 200
  // frames after it.
  EXPECT_TRUE(land.IsStopped());
  EXPECT_EQ(land.GetLandSpeedTimer(), -1);
  StandInLandBlock* block = rig.Block(0, 0, 0);
  world.Run(200, 20);
  EXPECT_EQ(rig.Block(0, 0, 0), block);

  ZuvLogCapture log;
  world.root().SendMessage(MSG_GAME_TASKS_GO_AWAY, 0, nullptr);
  // The log line ends with a space and a newline.
  EXPECT_NE(log.Text().find("Land Task posting to go away \n"), std::string::npos);
  // The task leaves only after a frame; then no child of the root is a LandTask.
  world.Step(20);
  for (size_t i = 0; i < world.root().GetChildCount(); ++i) {
    EXPECT_EQ(dynamic_cast<LandTask*>(world.root().GetChild(i)), nullptr);
  }
}

// --- Script cell operations ---

TEST_F(LandTaskTest, ScriptCellOperationsWorkOnLevelRows) {
  LandTask& land = rig.Create(2);
  rig.LoadAndReset(GzlFile::FromRows({{1, 2, 3}, {4, 5, 10}, {6, 7, 8}}));
  // Level row numbers run with the land's next level row, so the queries below are built from it.
  const int next = land.GetNextLevelRow(1);
  // Level row next + 1 is grid row 1.
  GameModeEventParams where = Event(1, 2.0f, static_cast<float>(next + 1));
  world.root().SendMessage(MSG_GME_GET_BLOCK_POSITION, 0, &where);
  // Column 2 on the mirrored side 1 gives 290 - 2 * 24; grid row 1 is one 20-unit step below a top
  // of 200, with no half-column shift.
  EXPECT_FLOAT_EQ(where.vectors[0].x, 290.0f - 48.0f);
  EXPECT_FLOAT_EQ(where.vectors[0].y, 200.0f - 20.0f);
  // Rows outside the grid leave the block alone.
  for (float row : {static_cast<float>(next - 1), static_cast<float>(next + 25)}) {
    GameModeEventParams outside = Event(0, 1.0f, row);
    world.root().SendMessage(MSG_GME_GET_BLOCK_POSITION, 0, &outside);
    EXPECT_EQ(outside.vectors[0].x, 1.0f);
    EXPECT_EQ(outside.vectors[0].y, row);
  }

  // The colour of a block, of an object, of nothing.
  const int levelRow = land.GetNextLevelRow(0);
  auto colourAt = [&](int column, int row) {
    GameModeEventParams ask = Event(0, static_cast<float>(column), static_cast<float>(levelRow + row));
    // -1 shows whether the reply wrote a colour.
    ask.ints[GameModeEventParams::kBlockColour] = -1;
    world.root().SendMessage(MSG_GME_GET_BLOCK_COLOUR, 0, &ask);
    return ask.ints[GameModeEventParams::kBlockColour];
  };
  const Rows kinds = rig.Kinds(0);
  EXPECT_EQ(colourAt(0, 0), kinds[0][0]);
  for (int row = 0; row < 3; ++row) {
    // Which grid row holds the level row with kind 10 depends on the wrap, so each row is checked;
    // an object cell answers with its kind, 10.
    if (kinds[row][2] == 10) {
      EXPECT_EQ(colourAt(2, row), 10);
    }
  }
  // Grid row 20 is empty, so its colour is 0.
  EXPECT_EQ(colourAt(0, 20), 0);

  // Recolour, spawn without collision, detonate with a countdown and at once.
  GameModeEventParams colour = Event(0, 0.0f, static_cast<float>(levelRow));
  colour.ints[GameModeEventParams::kBlockColour] = 5;
  world.root().SendMessage(MSG_GME_SET_BLOCK_COLOUR, 0, &colour);
  EXPECT_EQ(rig.Block(0, 0, 0)->GetColourType(), 5);

  // Grid row 10 is empty since only five rows were filled; z of 1 asks for the spawn without
  // collision.
  GameModeEventParams spawn = Event(0, 1.0f, static_cast<float>(levelRow + 10), 1.0f);
  spawn.ints[GameModeEventParams::kBlockColour] = 9;
  world.root().SendMessage(MSG_GME_SPAWN_IN_BLOCK, 0, &spawn);
  StandInLandBlock* spawned = rig.Block(0, 10, 1);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->GetColourType(), 9);
  EXPECT_FALSE(spawned->IsEnabled());
  GameModeEventParams crate = Event(0, 2.0f, static_cast<float>(levelRow + 10));
  // Spawning the crate kind with content index 1 places a crate whose code is 48.
  crate.ints[GameModeEventParams::kBlockColour] = LevelFile::kCrate;
  crate.ints[GameModeEventParams::kCrateContents] = 1;
  world.root().SendMessage(MSG_GME_SPAWN_IN_BLOCK, 0, &crate);
  auto* spawnedCrate = dynamic_cast<StandInCrate*>(rig.Object(0, 10, 2));
  ASSERT_NE(spawnedCrate, nullptr);
  EXPECT_EQ(spawnedCrate->GetContents(), 48);

  // z of 1 arms a 300 ms hit delay with no hitter recorded; z of 2 below kills the block at once
  // and empties its grid slot.
  GameModeEventParams detonate = Event(0, 1.0f, static_cast<float>(levelRow + 10), 1.0f);
  world.root().SendMessage(MSG_GME_DETONATE_BLOCK, 0, &detonate);
  EXPECT_EQ(spawned->GetHitDelay(), 300);
  EXPECT_EQ(spawned->GetLastHitter(), ILandBlock::kHitByNobody);
  detonate.vectors[0].z = 2.0f;
  world.root().SendMessage(MSG_GME_DETONATE_BLOCK, 0, &detonate);
  EXPECT_TRUE(spawned->HasCall("killed"));
  EXPECT_EQ(land.GetBlock(0, 10, 1), nullptr);
  // Column 2 of the same row holds the spawned crate, which is shattered with a null argument.
  detonate.vectors[0].x = 2.0f;
  world.root().SendMessage(MSG_GME_DETONATE_BLOCK, 0, &detonate);
  EXPECT_TRUE(spawnedCrate->HasCall("Shatter null"));
}

// --- Random assembly ---

TEST_F(LandTaskTest, LoadLevelAssemblesWholeChunksToTheRowCount) {
  LandTask& land = rig.Create(2);
  // Column 0 names the chunk, column 1 the row within it.
  auto chunk = [](int id, int height) {
    Rows rows;
    for (int row = 0; row < height; ++row) rows.push_back({id, row});
    return GzlFile::FromRows(rows);
  };
  // Each chunk is two wide, with heights 4, 6 and 10; wide.gzl is five wide and is refused against
  // the width of 2.
  rig.WriteLevel("a.gzl", chunk(1, 4));
  rig.WriteLevel("b.gzl", chunk(2, 6));
  rig.WriteLevel("c.gzl", chunk(3, 10));
  rig.WriteLevel("wide.gzl", GzlFile::FromRows({Row(5, 4)}));
  // The names are handed over through this text buffer's handle.
  TextBuffer names(0x4C564C53);
  // The list mixes usable chunks with a missing file and a wrongly wide one; both are skipped.
  for (const char* name : {"a.gzl", "wide.gzl", "missing.gzl", "b.gzl", "c.gzl"}) {
    names.Add(name, std::strlen(name));
  }
  GameModeEventParams load = Event(0);
  load.ints[GameModeEventParams::kBufferName] = names.GetHandle();
  load.ints[GameModeEventParams::kNumLines] = 12;
  // Chunk heights indexed by chunk id; index 0 is unused.
  const int heights[] = {0, 4, 6, 10};
  std::set<int> used;
  // Each seed reseeds zwin_srand before the load, so different chunk orders are drawn.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    zwin_srand(seed);
    ZuvLogCapture log;
    world.root().SendMessage(MSG_LOAD_LEVEL, 0, &load);
    ASSERT_EQ(land.GetHeight(), 12);
    ASSERT_EQ(land.GetWidth(), 2);
    EXPECT_NE(log.Text().find("wide.gzl is 5 wide, not 2 - not used"), std::string::npos);
    const std::vector<LevelCell>& rows = land.GetLevelRows();
    int row = 0;
    while (row < 12) {
      // With width 2, rows[row * 2] is column 0 of that row, which names the chunk.
      const int id = rows[row * 2].kind;
      ASSERT_TRUE(id >= 1 && id <= 3);
      used.insert(id);
      // Chunks are laid whole except the last, which is cut to the rows left: e.g. c (10) then b
      // gives 10 rows of c and 2 of b.
      const int length = std::min(heights[id], 12 - row);
      for (int i = 0; i < length; ++i) {
        EXPECT_EQ(rows[(row + i) * 2].kind, id);
        EXPECT_EQ(rows[(row + i) * 2 + 1].kind, i);
      }
      row += length;
    }
  }
  // Over the six seeds every usable chunk is chosen at least once.
  EXPECT_EQ(used, (std::set<int>{1, 2, 3}));

  // Side 1's request does nothing; nothing to load, or rows that cannot be,
  // keep the level.
  load.ints[GameModeEventParams::kSide] = 1;
  load.ints[GameModeEventParams::kNumLines] = 3;
  // Side 1's request leaves the 12-row level.
  world.root().SendMessage(MSG_LOAD_LEVEL, 0, &load);
  EXPECT_EQ(land.GetHeight(), 12);
  load.ints[GameModeEventParams::kSide] = 0;
  // Zero, negative and far too large row counts are all refused, keeping the level.
  for (int lines : {0, -5, 0x7FFFFFFF}) {
    load.ints[GameModeEventParams::kNumLines] = lines;
    world.root().SendMessage(MSG_LOAD_LEVEL, 0, &load);
    EXPECT_EQ(land.GetHeight(), 12);
  }
  // An empty buffer and a handle that names no buffer both log the same error and keep the level.
  TextBuffer empty(0x454D5054);
  GameModeEventParams none = Event(0);
  none.ints[GameModeEventParams::kBufferName] = empty.GetHandle();
  none.ints[GameModeEventParams::kNumLines] = 3;
  ZuvLogCapture log;
  world.root().SendMessage(MSG_LOAD_LEVEL, 0, &none);
  none.ints[GameModeEventParams::kBufferName] = 12345;
  world.root().SendMessage(MSG_LOAD_LEVEL, 0, &none);
  EXPECT_EQ(ErrorLines(log), (std::vector<std::string>{"*** LOADLEVEL : no level names to load",
                                                       "*** LOADLEVEL : no level names to load"}));
  EXPECT_EQ(land.GetHeight(), 12);
}

// --- Entities leaving the grids ---

TEST_F(LandTaskTest, TheGridsForgetEntitiesThatGo) {
  LandTask& land = rig.Create(2);
  // The top row is {4, crate, 5}, the next {1, 2, 3}.
  rig.LoadAndReset(GzlFile::FromRows({{1, 2, 3}, {4, 11, 5}}));
  // The crate (kind 11) is placed at grid row 0, column 1.
  StandInPickup* object = rig.Object(0, 0, 1);
  ASSERT_NE(object, nullptr);
  StandInLandBlock* block = rig.Block(0, 0, 0);
  // A removal message carrying the block's pointer clears its slot at once.
  world.root().SendMessage(MSG_BLOCK_REMOVED, 0, static_cast<BaseEntity*>(block));
  EXPECT_EQ(land.GetBlock(0, 0, 0), nullptr);
  // A block that dies by itself is forgotten on MSG_LAND_PURGE_DEAD, and
  // when it is deleted.
  StandInLandBlock* other = rig.Block(1, 0, 2);
  other->SetAlive(false);
  world.root().SendMessage(MSG_LAND_PURGE_DEAD, 0, nullptr);
  EXPECT_EQ(land.GetBlock(1, 0, 2), nullptr);
  // A block deleted during a frame step is forgotten without any purge message.
  StandInLandBlock* third = rig.Block(1, 1, 0);
  third->SetAlive(false);
  world.Step(20);
  EXPECT_EQ(land.GetBlock(1, 1, 0), nullptr);
  // A deleted pickup tells the land.
  object->SetAlive(false);
  world.Step(20);
  for (int side = 0; side < 2; ++side) {
    for (int row = 0; row < LandTask::kRows; ++row) {
      for (int column = 0; column < 3; ++column) EXPECT_NE(land.GetObject(side, row, column), object);
    }
  }

  // The end of a game deletes everything; the land keeps nothing of it.
  EXPECT_EQ(rig.StaleEntries(), 0);
  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  EXPECT_TRUE(StandInScope::Live<StandInEntity>().empty());
  EXPECT_EQ(rig.StaleEntries(), 0);
  for (int side = 0; side < 2; ++side) {
    // Every row on both sides is left empty, three zeros wide.
    for (const std::vector<int>& row : rig.Kinds(side)) EXPECT_EQ(row, Row(3, 0));
  }
  // Adding rows and running frames after cleanup must run without failing.
  world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  world.Run(5, 20);
}

// --- The real entity classes ---

class LandWithRealEntitiesTest : public GameWorldTest {
 protected:
  // This rig is built with false as its second argument; its test checks the LandBlockEntity,
  // StarEntity and CrateEntity classes in the grids.
  LandTestRig rig{world, false};
};

TEST_F(LandWithRealEntitiesTest, TheRealBlocksAndPickupsFitTheLand) {
  LandTask& land = rig.Create(2);
  GameModeEventParams lines;
  // Three starting lines, set before the load and reset, fill grid rows 0 to 2 with file rows 0 to
  // 2.
  lines.ints[GameModeEventParams::kNumLines] = 3;
  world.root().SendMessage(MSG_GME_SET_START_LINES, 0, &lines);
  rig.LoadAndReset(GzlFile::FromRows({{1, 1, 1, 1}, {2, 10, 11, 2}, {2, 2, 12, 2}}));
  const LandBlockEntity::LevelResources& sprites = LandBlockEntity::GetLevelResources();
  // The level's block sprites are the land's left and right block sprites.
  EXPECT_EQ(sprites.fixedBlock, LandTask::kLeftBlockSprite);
  EXPECT_EQ(sprites.secondBlock, LandTask::kRightBlockSprite);

  auto* left = dynamic_cast<LandBlockEntity*>(land.GetBlock(0, 1, 0));
  auto* right = dynamic_cast<LandBlockEntity*>(land.GetBlock(1, 1, 0));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->GetColourType(), 2);
  EXPECT_EQ(left->GetState(), 1);
  EXPECT_EQ(right->GetState(), 2);
  // A real block has a drawn instance, not -1.
  EXPECT_NE(left->GetInstance(), -1);
  auto* star = dynamic_cast<StarEntity*>(land.GetObject(0, 1, 1));
  auto* crate = dynamic_cast<CrateEntity*>(land.GetObject(0, 1, 2));
  ASSERT_TRUE(star && crate);
  // The star is flagged as held in the grid; the crate is anchored where it stands.
  EXPECT_TRUE(star->GetPickupFlags() & kPickupInGrid);
  EXPECT_EQ(crate->GetAnchorPosition(), crate->GetPosition());

  // A red shot: the red blocks joined to the one it struck pop; the two red
  // blocks joined only through the crate and the target stay.
  StandInMissile* missile = rig.Missile(1316, 2, 0, left->GetPosition());
  // The hit carries the missile's handle as its parameter and the struck block as its entity.
  world.root().SendMessage(MSG_BLOCK_HIT, missile->GetHandle(), static_cast<BaseEntity*>(left));
  // Over 60 frames (1.2 s), after each frame no grid entry may refer to an entity that is gone.
  for (int frame = 0; frame < 60; ++frame) {
    world.Step(20);
    ASSERT_EQ(rig.StaleEntries(), 0) << frame;
  }
  const Rows kinds = rig.Kinds(0);
  // Row 1 {2, 10, 11, 2} loses the struck red and the star, and row 2 {2, 2, 12, 2} loses its
  // first two reds; column 3's reds stay.
  EXPECT_EQ(kinds[1], (std::vector<int>{0, 0, 11, 2}));
  EXPECT_EQ(kinds[2], (std::vector<int>{0, 0, 12, 2}));
  // Side 1's matching block is untouched.
  EXPECT_EQ(rig.Kinds(1)[1][0], 2);

  // The end of the game deletes every entity; the land keeps none of them.
  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  EXPECT_EQ(rig.StaleEntries(), 0);
  // No entity of the land's block type is left in the world.
  EXPECT_TRUE(world.EntitiesOf(LandTask::kBlockType).empty());
  // Its posted deletion comes with the next frame; rows added before it
  // take new blocks.
  world.root().SendMessage(MSG_LAND_ADD_ROW, 0, nullptr);
  EXPECT_EQ(rig.StaleEntries(), 0);
  // Frames then run with the posted deletion and the new row's blocks.
  world.Run(3, 20);
}

}  // namespace
