// The program around the script engine: the command line, the main loop's
// tick rule with a manual clock, the window procedure's input, the end after
// WM_DESTROY, and the hand-over of a script from another process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "CRPApplication.h"
#include "CRPSystem.h"
#include "CScriptInterpretor.h"
#include "CScriptManager.h"
#include "NameServices.h"
#include "ProgramSettings.h"
#include "RPMainWindow.h"
#include "RPTestSupport.h"
#include "ScriptVariables.h"
#include "win/drives.h"
#include "win/instance.h"
#include "win/winmm.h"
#include "win/zwin_user.h"

namespace {

struct CommandLineCase {
  const char* line;
  const char* script;  // nullptr: none
  const char* language;
  bool binary;
};

TEST(CommandLineTest, OptionsAnywhereInAnyCase) {
  const CommandLineCase cases[] = {
      {"", nullptr, nullptr, false},
      {"-FILE:D:\\Shows\\Intro.rps", "D:\\Shows\\Intro.rps", nullptr, false},
      {"-rpb -file:intro.rps -l:English", "intro.rps", "English", true},
      {"intro.rps extra words", "intro.rps", nullptr, false},
      {"intro.rps -DEBUG:3", nullptr, nullptr, false},
      {"-L:AVeryLongLanguageNameThatGoesOnAndOn", nullptr, "AVeryLongLanguageNameTha", false},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const CRPCommandLine options = ParseCommandLine(c.line);
    EXPECT_EQ(options.script.has_value(), c.script != nullptr);
    if (c.script != nullptr && options.script) {
      EXPECT_EQ(*options.script, c.script);
    }
    EXPECT_EQ(options.language.has_value(), c.language != nullptr);
    if (c.language != nullptr && options.language) {
      EXPECT_EQ(*options.language, c.language);
    }
    EXPECT_EQ(options.binaryScripts, c.binary);
  }
  const CRPCommandLine drives = ParseCommandLine("-CDROM:e -DRIVE:f -L2S:names.txt -DIR:gen");
  ApplyCommandLine(drives);
  EXPECT_EQ(ProgramSettings().cdDrive, 'E');
  EXPECT_EQ(NameSettings().dataDrive, 'F');
  EXPECT_EQ(NameSettings().tableFileName, "names.txt");
  EXPECT_EQ(NameSettings().authoringFolder, "gen");
  EXPECT_EQ(ParseCommandLine("-FILE:" + std::string(400, 'x')).script->size(), CRPCommandLine::kMaxName);
  ProgramSettings() = CRPProgramSettings();
  NameSettings() = CRPNameSettings();
}

// A zone that counts the button downs and ups it receives.
class CClickZone : public CRPObject, public IRPZone {
 public:
  CClickZone() {
    m_id = 60;
    m_kind = kKindZone;
  }
  int32_t GetZ() const override { return 1; }
  bool HitTest(int32_t, int32_t) override { return true; }
  void ReceiveMessage(const CMessageRecord& msg) override {
    if (msg.m_id == kMsgButtonDown) ++downs;
    if (msg.m_id == kMsgButtonUp) ++ups;
  }
  int downs = 0;
  int ups = 0;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetScreenSize(1024, 768);
    ZwinSetIdleQuitDelay(20);
    char pattern[] = "/tmp/reelplay-app-XXXXXX";
    m_base = mkdtemp(pattern);
    std::filesystem::create_directories(m_base + "/Q");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', m_base + "/Q", DRIVE_FIXED);
  }
  void TearDown() override {
    m_app.reset();
    ZwinShutdown();
    ZwinSetScreenSize(0, 0);
    zwin::DriveMap::Get().Clear();
    std::filesystem::remove_all(m_base);
  }

  void Put(const std::string& name, const std::string& text) { std::ofstream(m_base + "/Q/" + name) << text; }

  // With realClock the program reads the real time (and sleeps while
  // nothing is due); else a manual clock moves 10 ms at each tick.
  void Start(const std::string& script, bool realClock = false) {
    Put("run.rps", script);
    CRPRunOptions options;
    if (!realClock) options.virtualTickMs = 10;
    options.listenForHandOver = false;
    options.messageSink = &m_sink;
    options.terminator = &m_terminator;
    options.waitingForProcess = [this] { return m_waiting; };
    m_app = std::make_unique<CRPApplication>(options);
    ASSERT_FALSE(m_app->Start("-FILE:Q:\\run.rps"));
    // What the window's creation left in the queue is handled first.
    for (int i = 0; i < 20 && Pass() != 2; ++i) {
    }
  }
  // One pass; the ticks it ran.
  uint64_t Pass() {
    const uint64_t before = m_app->TickCount();
    m_lastExit = m_app->RunPass();
    return m_app->TickCount() - before;
  }
  void Post(UINT message, WPARAM w = 0, LPARAM l = 0) { PostMessageA(RPMainWindow(), message, w, l); }
  int32_t IntOf(const std::string& name) { return GetValInt(name, nullptr).AsInt(); }

  std::string m_base;
  CRecordingSink m_sink;
  CRecordingTerminator m_terminator;
  bool m_waiting = false;
  std::unique_ptr<CRPApplication> m_app;
  std::optional<int32_t> m_lastExit;
};

TEST_F(ApplicationTest, AnIdlePassTicksTwiceAMessagePassOnceAndAWaitingPassOnce) {
  Start("[Variables]\nX= 1\n");
  EXPECT_TRUE(m_sink.boxes.empty());
  EXPECT_EQ(Pass(), 2u);
  Post(WM_USER + 50);
  EXPECT_EQ(Pass(), 1u);
  m_waiting = true;
  EXPECT_EQ(Pass(), 1u) << "the pass waits for a message instead of ticking";
  Post(WM_USER + 50);
  EXPECT_EQ(Pass(), 1u);
  m_waiting = false;
  EXPECT_EQ(Pass(), 2u);
  // The manual clock moves on by the tick step at every tick.
  const uint32_t before = timeGetTime();
  Pass();
  EXPECT_EQ(timeGetTime() - before, 20u);
}

TEST_F(ApplicationTest, NoTickRunsOnceTheShutdownHasBegun) {
  Start("[Variables]\nX= 1\n");
  const uint64_t ticks = m_app->TickCount();
  Post(WM_DESTROY);
  EXPECT_EQ(Pass(), 0u);
  EXPECT_FALSE(m_lastExit);
  EXPECT_EQ(Pass(), 0u);
  ASSERT_TRUE(m_lastExit);
  EXPECT_EQ(*m_lastExit, 0);
  EXPECT_EQ(m_app->TickCount(), ticks);
  EXPECT_EQ(m_app->Registry(), nullptr);
}

TEST_F(ApplicationTest, WindowInputReachesKeysAndZonesRelativeToThePicture) {
  Start("[Variables]\nPresses= 0\n[Object space]\ntype= Key\nname= 20\nKey= 32\nVirKey= TRUE\nactD= 1\n"
        "[Action 1]\nname= 1\noperation= Presses \"Presses+1\"\n");
  Post(WM_KEYDOWN, VK_SPACE, 0x00390001);
  for (int i = 0; i < 3; ++i) Pass();
  EXPECT_EQ(IntOf("Presses"), 1);

  // A 1024 x 768 screen shows the picture at (112, 84).
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(100, 90));
  Pass();
  EXPECT_EQ(IntOf("MousePosX"), -12);
  EXPECT_EQ(IntOf("MousePosY"), 6);

  auto* zone = new CClickZone();
  m_app->Registry()->RegisterTopLevel(zone);
  m_app->System()->AddZone(zone, true);
  // Two downs in a row are one; the second click of a double-click is a down.
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    Post(message, MK_LBUTTON, MAKELPARAM(300, 300));
    Pass();
  }
  EXPECT_EQ(zone->downs, 2);
  EXPECT_EQ(zone->ups, 2);
}

// A main window that cannot be made (here its window class is taken by
// another) ends the start with one line on standard error and exit code 1,
// not 0 without a word; no script runs.
TEST_F(ApplicationTest, AWindowThatCannotBeMadeEndsTheStartWithItsLineAndExitCode1) {
  WNDCLASSA taken{};
  taken.lpfnWndProc = DefWindowProcA;
  taken.lpszClassName = "ScriptWindow";
  ASSERT_NE(RegisterClassA(&taken), 0);
  Put("run.rps", "[Variables]\nStarted= 1\n");
  CRPRunOptions options;
  options.virtualTickMs = 10;
  options.listenForHandOver = false;
  options.messageSink = &m_sink;
  options.terminator = &m_terminator;
  m_app = std::make_unique<CRPApplication>(options);
  testing::internal::CaptureStderr();
  const std::optional<int32_t> code = m_app->Start("-FILE:Q:\\run.rps");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, std::optional<int32_t>(CRPApplication::kExitFailure));
  EXPECT_EQ(errors, "Reelplay: the presentation's window cannot be made.\n");
  EXPECT_EQ(RPMainWindow(), nullptr);
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(ApplicationTest, AHandedOverScriptLoadsAsInterpretDoes) {
  const std::string shm = "/reelplay-app-test-" + std::to_string(getpid());
  setenv("REELPLAY_HANDOVER_SHM", shm.c_str(), 1);
  Start("[Variables]\nFirst= 1\n");
  // Without a mapping nothing happens.
  Post(zwin::kHandOverScriptMessage);
  Pass();
  EXPECT_TRUE(m_sink.boxes.empty());
  EXPECT_EQ(m_app->Interpreter()->ScriptName(), "Q:\\run.rps");

  Put("next.rps", "[Variables]\nSecond= 2\n");
  ASSERT_TRUE(zwin::WriteHandOverScript("Q:\\next.rps"));
  Post(zwin::kHandOverScriptMessage);
  Pass();
  EXPECT_EQ(IntOf("Second"), 2);
  EXPECT_EQ(IntOf("First"), 1);
  EXPECT_EQ(GetValTxt("ScriptName", nullptr), "Q:\\next.rps");
  unsetenv("REELPLAY_HANDOVER_SHM");
}

// With the real clock a pass sleeps while nothing is due: a presentation
// whose only work is a timer of 300 ms runs a handful of passes until the
// timer's action has run (a loop that never sleeps runs thousands), and the
// action runs once the time has passed. A run that waits for updates keeps
// ticking.
TEST_F(ApplicationTest, WhileNothingIsDueAPassSleepsUntilSomethingIs) {
  // The clock is read before the start, which arms the timer: read after it,
  // the time to the timer's end could be a millisecond short of 300.
  const uint32_t started = timeGetTime();
  Start("[Variables]\nRan= 0\n[Object t]\ntype= Timer\nname= 20\nDuration= 300\nAction= 1\n"
        "[Action 0]\nname= 0\nmessage= TIMERON 20 N\n[Action 1]\nname= 1\noperation= Ran \"1\"\n",
        true);
  int passes = 0;
  while (IntOf("Ran") == 0 && passes < 100000) {
    Pass();
    ++passes;
  }
  EXPECT_EQ(IntOf("Ran"), 1);
  EXPECT_GE(timeGetTime() - started, 300u);
  EXPECT_LT(passes, 50) << "the passes slept while the timer ran";
  EXPECT_EQ(m_app->MsUntilDue(), CRPApplication::kMaxIdleWaitMs) << "nothing is due any more";

  // A run that waits for updates is due at every tick; a message is due at once.
  Put("more.rps", "[Action 3]\nname= 3\nwait= 1000000\n");
  ASSERT_TRUE(m_app->Interpreter()->LoadScript("Q:\\more.rps"));
  m_app->Manager()->StartAction(3, kIdScriptManager, nullptr);
  EXPECT_EQ(m_app->MsUntilDue(), 0u);
  m_app->Manager()->DropWaitingStatements();
  CRPObject::SendMsg(kMsgActivate, kIdScriptManager, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false);
  EXPECT_EQ(m_app->MsUntilDue(), 0u);
}

}  // namespace
