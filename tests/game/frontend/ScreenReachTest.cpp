// Every way out of every front-end screen, as the game delivers it: each
// screen is shown and built by the real Front End Task, then every select
// message its widgets post, and Escape, reach the task as posted messages
// (FrontendTask::HandleMessage through the world update), with the Wiper
// Task's stand-in completing the wipes some of them ask for. Each one must
// build the screen of its id (the log names the build) or be taken by the
// handler the table below names for it, with the effect the table checks;
// a select message that is neither fails, so that no screen is reachable
// only by a builder called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "ZuvLogCapture.h"
#include "app/GameApp.h"
#include "frontend/ControlMapperButton.h"
#include "frontend/DialogBoxEntity.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

class ScreenReachTest;

// A screen and what it needs to be built with widgets.
struct ScreenCase {
  const char* name;
  int screen;
  std::function<void(ScreenReachTest&)> setUp;
};

// A message that builds no screen of its own id: what its handler does.
// The check runs after the message was delivered, unless `delivers`: then
// it delivers what the widget really posts itself.
struct Handled {
  const char* what;
  std::function<void(ScreenReachTest&, int param)> check;
  bool delivers = false;
};

class ScreenReachTest : public ScreenTest {
 public:
  // The wipes that carry the message to send once they are done.
  static bool IsWipe(int id) {
    return id == WiperTask::kMsgCoverWithWord || id == WiperTask::kMsgCover || id == WiperTask::kMsgWordIn ||
           id == 23023 || id == 27010;
  }

  void SetUp() override {
    ScreenTest::SetUp();
    OpenInput();
  }

  // Six two-player modes indexed (more than a page of the list) for a
  // versus game, the list showing `page`.
  void SixModesOnPage(int page) {
    std::vector<TestMode> modes;
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) modes.push_back({name, name, 2});
    WriteModes(modes);
    SetIntValue(8000006, 2);
    SetIntValue(7000015, 1);
    Frontend().SetModePage(page);
  }

  // Shows the screen as a request does and waits for its build, once what
  // the case before set going has settled (its wipes and posted requests);
  // a dialog it left open is taken away with the widgets it counted.
  void Show(const ScreenCase& screen) {
    Frames(60);
    if (DialogBoxEntity* dialog = frontend->GetDialog()) {
      dialog->SetAlive(false);
      frontend->SetDialog(nullptr);
      Frames(1);
      frontend->SetButtonCount(0);
    }
    frontend->SetDemoRunning(false);
    frontend->SetStartGamePending(false);
    game.app.m_FourPlayers = 0;
    game.app.m_ShowDebugMenu = 0;
    if (screen.setUp) screen.setUp(*this);
    ZuvLogCapture log;
    frontend->ShowScreen(screen.screen);
    for (int frame = 0; frame < 150 && !frontend->IsBuilt(); ++frame) Frames(1);
    ASSERT_TRUE(frontend->IsBuilt()) << screen.name;
    ASSERT_EQ(frontend->GetScreen(), screen.screen) << screen.name;
    Frames(30);  // the widgets arrive
    Send(MSG_FE_UNBLOCK_INPUT);
  }

  // The select messages the shown screen's widgets post (not the default
  // one, which nothing handles), in slot order; a message that several
  // widgets post (the letters, the characters) once, with its first
  // parameter, unless it is a wipe (each leads elsewhere).
  std::vector<std::pair<int, int>> Selections() const {
    std::vector<std::pair<int, int>> selections;
    for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot) {
      const Button* widget = frontend->GetItem(slot);
      if (!widget || widget->GetSelectMessage() == MSG_BUTTON_SELECTED || widget->GetSelectMessage() == 0) continue;
      const std::pair<int, int> selection{widget->GetSelectMessage(), widget->GetSelectParam()};
      const bool seen = std::any_of(selections.begin(), selections.end(), [&](const std::pair<int, int>& s) {
        return IsWipe(s.first) ? s == selection : s.first == selection.first;
      });
      if (!seen) selections.push_back(selection);
    }
    return selections;
  }

  // Posts the message as a widget does and runs frames until the screen of
  // `awaited` is built (at most 200), or 60 frames without one; the builds
  // since are kept.
  void Deliver(int id, int param, int awaited = 0) {
    ZuvLogCapture log;
    Post(id, param);
    const int frames = awaited != 0 ? 200 : 60;
    for (int frame = 0; frame < frames && !(awaited != 0 && Built(log.Text(), awaited)); ++frame) Frames(1);
    Frames(2);  // what the build or the handler posted arrives
    builds = BuildsIn(log.Text());
  }
  static bool Built(const std::string& log, int screen) {
    const std::vector<int> screens = BuildsIn(log);
    return std::find(screens.begin(), screens.end(), screen) != screens.end();
  }
  void ExpectBuilt(int screen) const {
    EXPECT_TRUE(std::find(builds.begin(), builds.end(), screen) != builds.end())
        << "screen " << screen << " was not built";
  }
  // The save game, removed before a message that must write it.
  std::filesystem::path SaveFile() const { return folder.folder.PathOf("demo/data/GameSave.dat"); }
  GameApp& App() { return game.app; }
  GameTestWorld& World() { return world; }

  std::vector<int> builds;
  int gameStarts = 0;
  ScopedStartGameHook startHook{[this](FrontendTask&) { ++gameStarts; }};
};

void TwoPlayersTakePart(ScreenReachTest& t) {
  for (int player : {0, 1}) {
    t.SetIntValue(1000009 + player, 1);
    t.SetIntValue(1000005 + player, player + 1);
  }
  t.SetIntValue(8000006, 2);
}

void AddRaceTable(ScreenReachTest& t) {
  t.AddHighScoreTable(0, "RACE", {{"AAA", 300}, {"BBB", 200}, {"CCC", 100}});
  t.Frontend().SetPlayerName("RACE");
}

// Every screen with widgets.
const std::vector<ScreenCase> kScreens = {
    {"title", 15005, nullptr},
    {"game type, two players", 15007, nullptr},
    {"game type, four players with the debug menu", 15007,
     [](ScreenReachTest& t) {
       t.App().m_FourPlayers = 1;
       t.App().m_ShowDebugMenu = 1;
     }},
    {"options", 15008, nullptr},
    {"sound options", 15009, nullptr},
    {"control mapper", 15011, nullptr},
    {"character select", 15013, &TwoPlayersTakePart},
    {"match result", 15018,
     [](ScreenReachTest& t) {
       t.SetIntValue(5000021, 1201);
       t.SetIntValue(5000022, 1208);
     }},
    {"high-score entry", 15020,
     [](ScreenReachTest& t) {
       AddRaceTable(t);
       t.Frontend().SetScore(150);
     }},
    {"high-score tables", 15021,
     [](ScreenReachTest& t) {
       t.WriteModes({{"Race", "Race_On", 2}});
       AddRaceTable(t);
     }},
    {"debug menu", 15032, nullptr},
    {"pause menu of a campaign game", 15037, [](ScreenReachTest& t) { t.SetIntValue(8000006, 1); }},
    {"attract", 15047, [](ScreenReachTest& t) { t.WriteModes({{"Vs", "Versus", 0}}); }},
    {"team set-up", 15051, nullptr},
    {"graphics option", 15055, nullptr},
    {"music test", 15056, nullptr},
    {"game-mode list, first page", 15062, [](ScreenReachTest& t) { t.SixModesOnPage(0); }},
    {"game-mode list, second page", 15062, [](ScreenReachTest& t) { t.SixModesOnPage(1); }},
    {"game settings", 15089, nullptr},
    {"extras", 15093, nullptr},
    {"language list", 15096, nullptr},
    {"route completed", 15105, nullptr},
    {"screen position", 15112, nullptr},
};

// Ints of the store with their save.
void ExpectSavedInt(ScreenReachTest& t, int id, int value) {
  EXPECT_EQ(t.IntValue(id), value) << id;
  EXPECT_TRUE(std::filesystem::exists(t.SaveFile())) << "saved at once";
}

// What the messages without a screen of their id do.
const std::map<int, Handled> kHandlers = {
    {MSG_FE_NEW_TYPE1_GAME, {"a campaign game: the character screen",
                             [](ScreenReachTest& t, int) { t.ExpectBuilt(15013); }}},
    {MSG_FE_NEW_TYPE2_GAME, {"a single mode: the mode list", [](ScreenReachTest& t, int) { t.ExpectBuilt(15062); }}},
    {MSG_FE_NEW_TYPE3_GAME, {"a match of four: the mode list", [](ScreenReachTest& t, int) { t.ExpectBuilt(15062); }}},
    {MSG_FE_NEW_TYPE3_CPU_GAME, {"a match against the computer: the mode list",
                                 [](ScreenReachTest& t, int) {
                                   t.ExpectBuilt(15062);
                                   EXPECT_EQ(t.IntValue(1000010), 0);
                                 }}},
    {MSG_FE_NEW_TYPE3_PAIR_GAME, {"a match of two people: the mode list",
                                  [](ScreenReachTest& t, int) {
                                    t.ExpectBuilt(15062);
                                    EXPECT_EQ(t.IntValue(1000010), 1);
                                  }}},
    {MSG_FE_SET_SFX_VOLUME, {"the effects' level, saved",
                             [](ScreenReachTest& t, int) {
                               EXPECT_TRUE(std::filesystem::exists(t.SaveFile()));
                             }}},
    {MSG_FE_SET_MUSIC_VOLUME, {"the music's level, saved",
                               [](ScreenReachTest& t, int param) { ExpectSavedInt(t, 8000010, param); }}},
    {MSG_FE_SET_OPTION_1000201, {"the sound option, saved",
                                 [](ScreenReachTest& t, int param) { ExpectSavedInt(t, 1000201, param); }}},
    {MSG_FE_SET_ROUNDS, {"the rounds of a match, saved",
                         [](ScreenReachTest& t, int param) {
                           ExpectSavedInt(t, 1000202, param == 0 ? 1 : param == 1 ? 3 : 5);
                         }}},
    {MSG_FE_SET_CHAR_OPTION, {"the characters' drawing", [](ScreenReachTest& t, int param) {
                                EXPECT_EQ(t.IntValue(1000017), param);
                              }}},
    {MSG_FE_SET_CONTROL_SCHEME, {"the player whose controls the mapper shows",
                                 [](ScreenReachTest& t, int param) {
                                   for (int slot = 4; slot <= 9; ++slot) {
                                     auto* row = dynamic_cast<ControlMapperButton*>(t.Frontend().GetItem(slot));
                                     ASSERT_NE(row, nullptr) << slot;
                                     EXPECT_EQ(row->GetPlayer(), param) << slot;
                                   }
                                 }}},
    {MSG_FE_CONTROLS_ACCEPT, {"the mapping kept: the options", [](ScreenReachTest& t, int) { t.ExpectBuilt(15008); }}},
    {MSG_FE_CONTROLS_CANCEL, {"the mapping reloaded: the options",
                              [](ScreenReachTest& t, int) { t.ExpectBuilt(15008); }}},
    {MSG_FE_CHARACTER_CHOSEN, {"a player has chosen: once both have, the game starts",
                               [](ScreenReachTest& t, int) {
                                 // The widget posts the choosing player's number, not its
                                 // character.
                                 t.Deliver(MSG_FE_CHARACTER_CHOSEN, 0);
                                 EXPECT_EQ(t.gameStarts, 0) << "one player still chooses";
                                 t.Deliver(MSG_FE_CHARACTER_CHOSEN, 1);
                                 EXPECT_EQ(t.gameStarts, 1);
                               },
                               true}},
    {MSG_FE_ENTRY_ADD_CHAR, {"a letter of the name",
                             [](ScreenReachTest& t, int param) {
                               ASSERT_NE(t.Frontend().GetEntryName(), nullptr);
                               EXPECT_EQ(std::string(t.Frontend().GetEntryName()->GetText()),
                                         std::string(1, static_cast<char>(param)));
                             }}},
    {MSG_FE_ENTRY_DELETE, {"the last letter goes",
                           [](ScreenReachTest& t, int) {
                             t.Deliver(MSG_FE_ENTRY_ADD_CHAR, 'Q');
                             t.Deliver(MSG_FE_ENTRY_ADD_CHAR, 'R');
                             t.Deliver(MSG_FE_ENTRY_DELETE, 0);
                             ASSERT_NE(t.Frontend().GetEntryName(), nullptr);
                             EXPECT_EQ(std::string(t.Frontend().GetEntryName()->GetText()), "Q");
                           },
                           true}},
    {MSG_FE_ENTRY_DONE, {"the name entered: the tables", [](ScreenReachTest& t, int) { t.ExpectBuilt(15021); }}},
    {MSG_FE_AFTER_GAME, {"after the attract game: the game type", [](ScreenReachTest& t, int) { t.ExpectBuilt(15007); }}},
    {MSG_FE_MODE_CHOSEN, {"the mode chosen: the character screen",
                          [](ScreenReachTest& t, int param) {
                            t.ExpectBuilt(15013);
                            EXPECT_EQ(t.IntValue(10000001), param);
                          }}},
    {MSG_FE_MODE_PAGE_UP, {"the page before", [](ScreenReachTest& t, int) {
                             t.ExpectBuilt(15062);
                             EXPECT_EQ(t.Frontend().GetModePage(), 0);
                           }}},
    {MSG_FE_MODE_PAGE_DOWN, {"the page after", [](ScreenReachTest& t, int) {
                               t.ExpectBuilt(15062);
                               EXPECT_EQ(t.Frontend().GetModePage(), 1);
                             }}},
    {MSG_FE_TEST_JINGLE, {"the jingle played", [](ScreenReachTest& t, int) {
                            EXPECT_GT(t.World().messages.Count(16021), 0);
                          }}},
    {MSG_FE_QUIT_TO_MAP, {"the game left for the map", [](ScreenReachTest& t, int) { t.ExpectBuilt(15060); }}},
    {MSG_FE_ASK_QUIT_GAME, {"the quit-game question", [](ScreenReachTest& t, int) {
                              EXPECT_TRUE(t.Frontend().IsDialogOpen());
                            }}},
    {MSG_FE_ASK_LOAD_DEFAULTS, {"the default scores' question", [](ScreenReachTest& t, int) {
                                  EXPECT_TRUE(t.Frontend().IsDialogOpen());
                                }}},
    {MSG_FE_BACK_FROM_TITLE, {"the quit question", [](ScreenReachTest& t, int) {
                                EXPECT_TRUE(t.Frontend().IsDialogOpen());
                              }}},
    {MSG_FE_RESUME, {"the game resumed", [](ScreenReachTest& t, int) {
                       EXPECT_FALSE(t.Frontend().IsActive());
                       EXPECT_GT(t.World().messages.Count(MSG_MUSIC_GAME_RESUME), 0);
                     }}},
    // The music test's set chooser: nothing in the game reads it, and no
    // menu leads to the music test (its id is only ever posted).
    {15057, {"nothing (the music test's sets)", [](ScreenReachTest&, int) {}}},
    {15058, {"the Audio Task's groove level (AudioTaskTest)", [](ScreenReachTest&, int) {}}},
};

// The id a message reaches the front end with: a wipe's completion once the
// wipe is done, else its own.
std::pair<int, int> Reached(int id, int param) {
  return ScreenReachTest::IsWipe(id) ? std::pair{param, 0} : std::pair{id, param};
}

void ExpectReached(ScreenReachTest& t, const ScreenCase& screen, int id, int param, const char* how) {
  SCOPED_TRACE(std::string(screen.name) + ": " + how + " " + std::to_string(id) + ":" + std::to_string(param));
  t.Show(screen);
  if (::testing::Test::HasFatalFailure()) return;
  t.World().messages.Clear();
  std::filesystem::remove(t.SaveFile());
  const auto [target, targetParam] = Reached(id, param);
  const auto handled = kHandlers.find(target);
  if (handled == kHandlers.end()) {
    // A screen request: the screen of that id is built (with the widgets of
    // its builder, or none).
    t.Deliver(id, param, target);
    t.ExpectBuilt(target);
    return;
  }
  if (!handled->second.delivers) t.Deliver(id, param);
  handled->second.check(t, targetParam);
}

TEST_F(ScreenReachTest, EverySelectionOfEveryScreenBuildsItsScreenOrIsHandled) {
  std::set<int> reached;
  for (const ScreenCase& screen : kScreens) {
    Show(screen);
    if (HasFatalFailure()) return;
    const std::vector<std::pair<int, int>> selections = Selections();
    for (const auto& [id, param] : selections) {
      ExpectReached(*this, screen, id, param, "select");
      reached.insert(Reached(id, param).first);
    }
  }
  // The game settings screen is among them: the options' first item.
  EXPECT_TRUE(reached.count(15089));
}

TEST_F(ScreenReachTest, EscapeOnEveryScreenLeadsToItsBackScreen) {
  for (const ScreenCase& screen : kScreens) {
    Show(screen);
    if (HasFatalFailure()) return;
    const int back = frontend->GetBackScreen();
    SCOPED_TRACE(std::string(screen.name) + ": Escape to " + std::to_string(back));
    world.messages.Clear();
    // Escape leads where the back screen says: the character screen and the
    // route-completed screen through a wipe, the pause menu by resuming,
    // any other id by a request for it.
    const int target = back == FrontendTask::kPauseScreen ? MSG_FE_RESUME
                       : back == FrontendTask::kRouteDoneScreen ? FrontendTask::kTitleScreen
                                                                 : back;
    ZuvLogCapture log;
    Send(MSG_INPUT_ESCAPE, 0);
    const auto handled = kHandlers.find(target);
    for (int frame = 0; frame < (handled == kHandlers.end() ? 200 : 60) && !Built(log.Text(), target); ++frame)
      Frames(1);
    Frames(2);  // what the build posted arrives
    builds = BuildsIn(log.Text());
    if (handled == kHandlers.end()) {
      ExpectBuilt(target);
      continue;
    }
    handled->second.check(*this, 0);
  }
}

}  // namespace
