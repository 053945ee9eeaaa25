// The game application without a renderer (never created): the order of
// its initialisation for the three starts of play, observed through
// stand-in tasks of every type it creates and the lines its services log;
// the frame-time clamp; the camera keys and easing; the profiling lines;
// the shutdown; the mouse cursor hidden over the window and shown again;
// the headless runs' report, exit at the end of a match and seed.
#include <algorithm>
#include <string>
#include <vector>

#include "DebugTextCapture.h"
#include "GameFolderScope.h"
#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ScopedGameApp.h"
#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "ZuvTime.h"
#include "app/GameApp.h"
#include "tasks/RoundReport.h"
#include "tasks/TimerTask.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// The task types the application creates.
constexpr int kCreatedTypes[] = {1000, 1001, 1002, 1007, 1008, 1012, 1013, 1014, 1015, 1016, 1119};

// A task that does nothing: what every created type makes here.
class InertTask : public Task {};
Task* MakeInert(GameRoot*, int) { return new InertTask; }

// Writes the messages the application sends that say what it does into the
// log, so that they stand in order among its services' lines.
class LoggingTask : public Task {
 public:
  void HandleMessage(Message* message) override {
    switch (message->id) {
      case MSG_CREATE_TASK:
      case MSG_INPUT_DISABLE_OWNER:
      case MSG_INPUT_ENABLE_OWNER:
      case 15005:
      case 15096:
      case 15061:
        g_GlobalApp_LogContext.Info() << "message " << message->id << " " << message->param << "\n";
        break;
      case MSG_INPUT_BIND_CONTROL:
        ++bindings;
        break;
      default:
        break;
    }
  }
  int bindings = 0;
};

class GameAppTest : public ::testing::Test {
 protected:
  GameAppTest() {
    for (int type : kCreatedTypes) m_creators.push_back(std::make_unique<ScopedTaskCreator>(type, &MakeInert));
    app.m_NoSound = 1;
    g_GameRoot = &app.GetGameRoot();
    g_GameDataStore = &app.GetGameData();
  }
  ~GameAppTest() override {
    app.Shutdown();
    g_GameRoot = nullptr;
    g_GameDataStore = nullptr;
  }

  // Initialises and answers the lines that say what happened, in order:
  // the messages and the services' lines of interest.
  std::vector<std::string> Initialise(int* bindings = nullptr) {
    auto* logging = new LoggingTask;
    app.GetGameRoot().AddChild(logging);
    ZuvLogCapture log;
    app.InitGame();
    if (bindings) *bindings = logging->bindings;
    std::vector<std::string> steps;
    for (const std::string& line : log.Lines()) {
      for (const char* start : {"message ", "**** ERROR **** Error! Graphical", "*** Failed to load debug font",
                                "**** ERROR **** Error! Boat data", "Parsing Mode File", "*** Unknown"}) {
        if (line.find(start) != std::string::npos) steps.push_back(line.substr(line.find(start)));
      }
    }
    return steps;
  }

  GameFolderScope folder;
  ScopedGameApp scoped;
  GameApp& app = scoped.app;

 private:
  std::vector<std::unique_ptr<ScopedTaskCreator>> m_creators;
};

// What every start does before its start of play, in order.
std::vector<std::string> CommonSteps(bool debugKeys) {
  return {"message 2000 1002",
          "**** ERROR **** Error! Graphical resource manager init failed.",
          "message 2000 1012",
          "*** Failed to load debug font bitmap : ZEF\\font.tga",
          "**** ERROR **** Error! Boat data init failed.",
          "Parsing Mode File : demo\\modes\\default.txt",
          "message 2000 1013",
          "message 2000 1000",
          "message 2000 1008",
          "message 2000 1119",
          debugKeys ? "message 17103 13" : "message 17102 13",
          "message 2000 1016"};
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(GameAppTest, WithLogosTheLogosComeLast) {
  folder.folder.Write("demo/modes/default.txt", "GAMEMODE Default\nENDFILE\n");
  int bindings = 0;
  EXPECT_EQ(Initialise(&bindings), Joined(CommonSteps(false), {"message 2000 1015"}));
  EXPECT_EQ(bindings, 29);
  EXPECT_NE(app.GetRoot(), nullptr);
  EXPECT_NE(g_DebugTextStream, nullptr);
  EXPECT_EQ(app.GetGameModes().GetModeCount(), 1);
  int language = 0;
  EXPECT_TRUE(app.GetGameData().GetInt(kGameValueLanguage, &language));
  // The language was saved; no saved game was there to load.
  EXPECT_EQ(app.m_SavedGameLoaded, 0);
  EXPECT_TRUE(std::filesystem::exists(folder.folder.PathOf("demo/data/GameSave.dat")));
}

TEST_F(GameAppTest, WithoutLogosTheFrontEndAsksForItsFirstScreenBySavedGame) {
  folder.folder.Write("demo/modes/default.txt", "GAMEMODE Default\nENDFILE\n");
  app.m_LogosOn = 0;
  app.m_DebugKeysEnabled = 1;
  const std::vector<std::string> start = {"message 2000 1001", "message 2000 1007", "message 2000 1014"};
  EXPECT_EQ(Initialise(), Joined(Joined(CommonSteps(true), start), {"message 15096 0"}));
  EXPECT_EQ(app.m_SavedGameLoaded, 0);
}

TEST_F(GameAppTest, ASavedGameSendsTheTitleAndItsSettingsApply) {
  folder.folder.Write("demo/modes/default.txt", "GAMEMODE Default\nENDFILE\n");
  {
    // A save game holding the language and the volumes.
    GameDataStore saved;
    for (auto [id, value] : {std::pair{99, 2}, std::pair{8000010, 3}}) {
      const int32_t v = value;
      saved.SetValue(GameDataStore::kKindInt, id, true, &v);
    }
    ASSERT_TRUE(saved.SavePersistent("demo\\data\\GameSave.dat"));
  }
  app.m_LogosOn = 0;
  const std::vector<std::string> steps = Initialise();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), "message 15005 0");
  EXPECT_EQ(app.m_SavedGameLoaded, 1);
  int language = 0;
  app.GetGameData().GetInt(kGameValueLanguage, &language);
  EXPECT_EQ(language, 2);
}

TEST_F(GameAppTest, WithoutFrontEndAGameStartsAtOnceWithThePlayersKeys) {
  app.m_FrontEndOn = 0;
  app.m_LogosOn = 1;  // logos need the front end
  std::vector<std::string> expected = CommonSteps(false);
  expected.erase(std::find(expected.begin(), expected.end(), "Parsing Mode File : demo\\modes\\default.txt"));
  for (const char* line : {"message 2000 1001", "message 2000 1007", "message 2000 1014", "message 17102 12",
                           "message 17103 0", "message 17102 1", "message 17102 2", "message 17102 3",
                           "message 15061 0"})
    expected.push_back(line);
  EXPECT_EQ(Initialise(), expected);
}

// The game clock of the frame tests.
uint32_t g_clock = 0;
uint32_t TestClock() { return g_clock; }

class GameAppFrameTest : public GameAppTest {
 protected:
  GameAppFrameTest() {
    g_clock = 0;
    TimerTask::SetClockFunction(&TestClock);
    // The real Timer Task keeps the game clock.
    auto* timers = new TimerTask;
    timers->SetTypeId(TimerTask::kTypeId);
    app.GetGameRoot().AddChild(timers);
    answers = new AnsweringTask;
    app.GetGameRoot().AddChild(answers);
  }
  ~GameAppFrameTest() override { TimerTask::SetClockFunction(nullptr); }
  int Frame(uint32_t ms) {
    g_clock += ms;
    app.Update(0);
    return app.GetFrameTime();
  }

  AnsweringTask* answers = nullptr;
};

TEST_F(GameAppFrameTest, AFrameOverOneHundredMillisecondsCountsAsForty) {
  EXPECT_EQ(GameApp::ClampFrameTime(100), 100);
  EXPECT_EQ(GameApp::ClampFrameTime(101), 40);
  EXPECT_EQ(GameApp::ClampFrameTime(0), 0);
  Frame(0);
  EXPECT_EQ(Frame(100), 100);
  EXPECT_EQ(Frame(101), 40);
  EXPECT_EQ(Frame(20), 20);
}

TEST_F(GameAppFrameTest, InsertWithLeftShiftEasesTheCameraAQuarterOfTheWayEachFrame) {
  app.m_CameraMovesAllowed = 1;
  answers->Answer(MSG_INPUT_GET_KEY_STATE, 210, uint8_t{1});  // Insert
  answers->Answer(MSG_INPUT_GET_KEY_STATE, 42, uint8_t{1});   // left Shift
  answers->Answer(MSG_INPUT_GET_KEY_STATE, 54, uint8_t{1});   // right Shift: left wins
  Frame(20);
  const ZVector3 target(-37.5f, 0.0f, 17.5f);
  EXPECT_EQ(app.GetCameraTarget(), target);
  ZVector3 expected(0.0f, 0.0f, 50.0f);
  expected = expected * 0.75f + target * 0.25f;
  EXPECT_NEAR(app.GetCameraPosition().x, expected.x, 1e-4f);
  EXPECT_NEAR(app.GetCameraPosition().z, expected.z, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    const ZVector3 before = app.GetCameraPosition();
    Frame(20);
    EXPECT_NEAR(app.GetCameraPosition().x - target.x, 0.75f * (before.x - target.x), 1e-4f);
    EXPECT_NEAR(app.GetCameraPosition().z - target.z, 0.75f * (before.z - target.z), 1e-4f);
  }

  // Without camera moves the keys are not read; the camera still eases.
  app.m_CameraMovesAllowed = 0;
  answers->Answer(MSG_INPUT_GET_KEY_STATE, 201, uint8_t{1});
  Frame(20);
  EXPECT_EQ(app.GetCameraTarget(), target);
  // Delete turns the camera upside down, eased too.
  app.m_CameraMovesAllowed = 1;
  answers->Answer(MSG_INPUT_GET_KEY_STATE, 211, uint8_t{1});
  Frame(20);
  EXPECT_NEAR(app.GetCameraUp().y, 0.5f, 1e-4f);
}

TEST_F(GameAppFrameTest, TheCameraHeightValueMovesTheTarget) {
  const float height = 12.0f;
  app.GetGameData().SetValue(GameDataStore::kKindFloat, 2000004, false, &height);
  Frame(20);
  EXPECT_EQ(app.GetCameraTarget().y, 12.0f);
}

TEST_F(GameAppTest, ProfilingLinesOnlyWithTheOverlay) {
  DebugTextCapture text;
  ZwinSetManualTime(true, 1000000);
  for (int i = 0; i < 3; ++i) {
    app.PostDrawScene();
    ZwinAdvanceManualTime(20000);
  }
  EXPECT_EQ(text.Take(), "");
  app.m_ProfilingOverlay = 1;
  app.PostDrawScene();
  EXPECT_EQ(text.Take(), "Now:50.00    Avg:50.00\nMin:50.00    Max:50.00\n");
  ZwinAdvanceManualTime(40000);
  app.PostDrawScene();
  EXPECT_EQ(text.Take(), "Now:25.00    Avg:33.33\nMin:25.00    Max:50.00\n");
  // A frame that took no time shows nothing.
  app.PostDrawScene();
  EXPECT_EQ(text.Take(), "");
  ZwinSetManualTime(false);
}

TEST_F(GameAppTest, ShutdownDeletesTheTasksAndTheDebugTextStream) {
  app.m_LogosOn = 0;
  Initialise();
  EXPECT_GT(app.GetGameRoot().GetChildCount(), 5u);
  app.Shutdown();
  size_t tasks = 0;
  for (size_t i = 0; i < app.GetGameRoot().GetChildCount(); ++i) tasks += app.GetGameRoot().GetChild(i) != nullptr;
  EXPECT_EQ(tasks, 0u);
  EXPECT_EQ(g_DebugTextStream, nullptr);
  EXPECT_EQ(app.GetRoot(), nullptr);
}

// Headless runs: the run's report comes first of the tasks, is fed every
// pass and is written at shutdown; without its settings there is none.
TEST_F(GameAppTest, TheReportIsTheFirstTaskOfAHeadlessRunAndIsWrittenAtShutdown) {
  const std::string path = folder.folder.PathOf("report.txt");
  app.m_RoundReportFile = path;
  app.SetSeed(5);
  Initialise();
  GameRoot& root = app.GetGameRoot();
  ASSERT_GE(root.GetChildCount(), 3u);
  // The test's logging task, then the report, then the Input Task.
  auto* report = dynamic_cast<RoundReport*>(root.GetChild(1));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(RoundReport::GetActive(), report);
  EXPECT_EQ(static_cast<Task*>(root.GetChild(2))->GetTypeId(), 1002);
  app.TimedUpdate(20);
  app.TimedUpdate(20);
  app.Shutdown();
  EXPECT_EQ(RoundReport::GetActive(), nullptr);
  const std::string text = folder.folder.Read("report.txt");
  EXPECT_EQ(text.rfind("seed=5\nframes=2\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nwall.frame_max_ms="), std::string::npos);
}

TEST_F(GameAppTest, WithoutAReportFileOrTheExitAtTheEndThereIsNoReport) {
  Initialise();
  EXPECT_EQ(RoundReport::GetActive(), nullptr);
  for (size_t i = 0; i < app.GetGameRoot().GetChildCount(); ++i)
    EXPECT_EQ(dynamic_cast<RoundReport*>(app.GetGameRoot().GetChild(i)), nullptr);
}

TEST_F(GameAppTest, TheExitAtTheEndAloneMakesAReportThatWritesNothing) {
  app.m_ExitAtEnd = 1;
  Initialise();
  ASSERT_NE(RoundReport::GetActive(), nullptr);
  ZuvLogCapture log;
  app.Shutdown();
  EXPECT_EQ(RoundReport::GetActive(), nullptr);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("round report"), std::string::npos) << line;
}

// A task that sends a message in its n-th update.
class SendInUpdate : public Task {
 public:
  SendInUpdate(int id, int update) : m_id(id), m_update(update) {}
  void Update(int) override {
    if (++m_updates == m_update) SendMessage(m_id, 0, nullptr);
  }

 private:
  int m_id;
  int m_update;
  int m_updates = 0;
};

// The mouse cursor's show count, read without changing it.
int CursorShowCount() {
  const int shown = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return shown - 1;
}

// Initialisation hides the cursor over the main window; the application's
// destructor shows it again, once, and only when it was hidden.
TEST(GameAppCursorTest, TheCursorHiddenByInitialisationIsShownAgainWhenTheApplicationGoes) {
  GameFolderScope folder;
  std::vector<std::unique_ptr<ScopedTaskCreator>> creators;
  for (int type : kCreatedTypes) creators.push_back(std::make_unique<ScopedTaskCreator>(type, &MakeInert));
  const HWND previousWindow = ZuvGetMainHwnd();
  ZuvSetMainHwnd(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7a11)));
  const int before = CursorShowCount();
  { ScopedGameApp neverInitialised; }
  EXPECT_EQ(CursorShowCount(), before) << "nothing hidden, nothing shown";

  auto scoped = std::make_unique<ScopedGameApp>();
  GameApp& app = scoped->app;
  app.m_NoSound = 1;
  g_GameRoot = &app.GetGameRoot();
  g_GameDataStore = &app.GetGameData();
  {
    ZuvLogCapture quiet;
    app.InitGame();
  }
  EXPECT_TRUE(app.CursorHidden());
  EXPECT_EQ(CursorShowCount(), before - 1);
  app.Shutdown();
  EXPECT_EQ(CursorShowCount(), before - 1) << "hidden until the application goes";
  g_GameRoot = nullptr;
  g_GameDataStore = nullptr;
  scoped.reset();
  EXPECT_EQ(CursorShowCount(), before);
  ZuvSetMainHwnd(previousWindow);
}

// The pass in which the end of a match asks the front end for a result
// screen is the last one with the exit at the end set; any other message,
// or the setting off, lets the run go on.
TEST(GameAppExitAtEndTest, TheRunEndsAfterThePassThatAskedForAResultScreen) {
  const struct {
    int id;
    uint8_t exitAtEnd;
    bool ends;
  } cases[] = {{26056, 1, true}, {26059, 1, true}, {26060, 1, true},  {26061, 1, true},
               {26057, 1, false}, {15005, 1, false}, {26059, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.exitAtEnd ? " with the exit at the end" : " without"));
    ScopedGameApp scoped;
    GameApp& app = scoped.app;
    g_GameRoot = &app.GetGameRoot();
    app.m_ExitAtEnd = c.exitAtEnd;
    app.GetGameRoot().AddChild(new RoundReport("", 1));
    app.GetGameRoot().AddChild(new SendInUpdate(c.id, 2));
    app.TimedUpdate(20);
    EXPECT_TRUE(app.IsRunning()) << "the pass before";
    app.TimedUpdate(20);
    EXPECT_EQ(app.IsRunning(), !c.ends);
    g_GameRoot = nullptr;
  }
}

// The platform step seeds the runtime's random numbers with the chosen
// seed, else with the tick count, and says which it used.
TEST(GameAppSeedTest, ThePlatformStepSeedsWithTheChosenSeedElseTheTickCount) {
  ZwinSetManualTime(true, 4242000);
  for (const auto& [chosen, seed] : {std::pair{false, 4242u}, std::pair{true, 7u}, std::pair{true, 0u}}) {
    SCOPED_TRACE(seed);
    ScopedGameApp scoped;
    GameApp& app = scoped.app;
    if (chosen) app.SetSeed(seed);
    app.PreparePlatform();
    EXPECT_EQ(app.GetSeed(), seed);
    std::vector<int> drawn;
    for (int i = 0; i < 3; ++i) drawn.push_back(zwin_rand());
    zwin_srand(seed);
    for (int value : drawn) EXPECT_EQ(zwin_rand(), value);
    app.Shutdown();
    g_GameRoot = nullptr;
  }
  ZwinSetManualTime(false);
}

}  // namespace
