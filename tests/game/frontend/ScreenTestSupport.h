// The screen tests' fixture: the front-end rig (FrontendFixture.h) in a
// working folder of the test's own (the save game and the map's files go
// there), a game-mode manager that is the running game's (g_GameModeManager)
// over modes the test writes, the language texts the screens show (each id
// shows "T<id>"; the titles split into two lines show "T<id> Y"), and a
// one-line description of a placed widget that the shape tables compare:
//
//   "<slot> <type> '<text>' (<target>)<(<entry position>) <select>:<param>
//    <arrive>/<leave> [s<scale>] [right|left] [waits] [keeps] [disabled]"
//
// (the select part only when it is not the default 15001; the text part
// only when the widget shows one).
//
//   class MyTest : public ScreenTest {};
//   TEST_F(MyTest, X) {
//     WriteModes({{"Race", "Race", 2}});
//     Build(15062);                    // the real builder, run at once
//     EXPECT_EQ(Describe(3), "3 1133 'RACE' (0,65,10)<(-500,65,200) 15063:0 300/580 s0.8");
//   }
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FrontendFixture.h"
#include "MapFiles.h"
#include "tasks/GameModeManager.h"

// A mode of the test's mode files: its name, its English title, its game
// type (0 versus, 1 quest, 2 tournament), whether the computer may play it
// and its hidden id.
struct TestMode {
  std::string name;
  std::string title;
  int gameType = 0;
  bool cpuCanPlay = true;
  int hiddenId = 0;
};

class ScreenTest : public FrontendWidgetTest {
 public:
  ScreenTest();
  ~ScreenTest() override;
  void SetUp() override;

  // The modes, in one mode file, indexed by the manager.
  void WriteModes(const std::vector<TestMode>& modes);
  // Runs the screen's registered builder at once (no update in between),
  // with the screen id set and the front end active; fails without one.
  void Build(int screenId);
  // The widget of the slot as the shape tables write it ("" for none).
  std::string Describe(int slot) const;
  // Every placed slot's description, in slot order.
  std::vector<std::string> DescribeAll() const;
  // The slots' widgets form an up and down ring in this order.
  void ExpectRing(const std::vector<int>& slots) const;
  // The ids the build sent and posted of the kinds the screens send
  // (music, water, wipes, bindings, task creations, input blocks), in the
  // order they were delivered, one frame after the build.
  std::vector<int> BuildMessages();
  // The world's store and the front end, for set-ups written outside the
  // fixture (tables of cases).
  GameDataStore& Store() { return world.store; }
  FrontendTask& Frontend() { return *frontend; }
  void SetIntValue(int id, int32_t value);
  void SetFloatValue(int id, float value);
  void SetText(int id, const char* text);
  int IntValue(int id);
  // High-score table `table` (0-9) with this title and these entries.
  void AddHighScoreTable(int table, const char* title,
                         std::initializer_list<std::pair<const char*, int>> entries);

  ScopedMapFolder folder;
  GameModeManager modes;

 private:
  GameModeManager* m_previousModes;
};
