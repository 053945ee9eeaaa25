// The application's main loop and its reactions to events, without a
// renderer: each pass draws, updates and pumps; the pass hook, the pass
// limit and the passes without drawing of headless runs, and the headless
// switches read from the environment; the virtual clock driving every time source; the
// base's and the game's answers to Escape, Alt+Escape, Alt+Return, a window
// close and the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IZEvent.h"
#include "IZWin32EventMapper.h"
#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "ZuvTime.h"
#include "app/CreateByClassId.h"
#include "app/DebugTextOverlay.h"
#include "app/GameApp.h"
#include "app/RunSwitches.h"
#include "win/kernel.h"
#include "win/winmm.h"

namespace {

using Journal = std::vector<std::string>;

// An application that writes its frame steps and can be given event
// classes without being created.
template <class Base>
class LoopApp : public Base {
 public:
  // The constructor looks up the event classes right away, so HandleEvent can tell keyboard,
  // window and mouse events apart in an app that is never created.
  explicit LoopApp(Journal* journal) : m_journal(journal) {
    this->LookUpEventClasses();
    // Running without a renderer: toggles record instead of making one.
  }
  // Records the frame time each pass passes in; under the virtual clock of the clock test every
  // pass is given 20.
  void Draw(int ms) override { m_journal->push_back("draw " + std::to_string(ms)); }
  // The journal entry is written before onUpdate runs, so whatever a test's hook samples belongs
  // to the pass just recorded.
  void Update(int ms) override {
    m_journal->push_back("update " + std::to_string(ms));
    if (onUpdate) onUpdate();
  }
  // Records the wanted mode and keeps m_FullScreen in step, returning 0 as success; only the
  // Alt+Return case expects a line here.
  HRESULT SetFullScreen(bool fullScreen) override {
    m_journal->push_back(fullScreen ? "full screen" : "window");
    this->m_FullScreen = fullScreen ? 1 : 0;
    return 0;
  }
  std::function<void()> onUpdate;

 private:
  // Not owned: the journal must outlive the app that writes to it.
  Journal* m_journal;
};

// A source that hands the dispatcher one queued event per pump.
class OneEventSource final : public IZWin32EventMapper {
 public:
  // Refuses every interface and clears the out pointer.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef and Release return fixed counts and free nothing, so a source on the test's stack is
  // never deleted through reference counting.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SetTranslate(bool) override { return 0; }
  bool GetTranslate() override { return true; }
  // Hands over at most one event, the oldest, per pump, so each loop pass sees exactly one event
  // until the list is empty.
  int32_t Pump(IZEventDispatcher* dispatcher) override {
    if (!events.empty()) {
      dispatcher->QueueEvent(events.front());
      events.erase(events.begin());
    }
    return 0;
  }
  int32_t HandleMessage(IZEventDispatcher*, void*, HWND, UINT, WPARAM, LPARAM) override { return 0; }
  ZuvClass* GetClass() override { return nullptr; }
  // holder keeps the events alive; events holds raw pointers into it that Pump passes on.
  std::vector<ZuvPtr<IZEvent>> holder;
  std::vector<IZEvent*> events;
};

// A pressed key unless down is false; the modifiers carry flags such as the system key that marks
// Alt.
ZuvPtr<IZEvent> KeyEvent(uint32_t key, uint8_t modifiers, bool down = true) {
  ZuvPtr<IZKeyboardEvent> event = CreateByClassId<IZKeyboardEvent>(CLSID_ZKeyboardEvent, IID_IZKeyboardEvent);
  event->SetKey(key);
  event->SetModifiers(modifiers);
  event->SetDown(down ? 1 : 0);
  return ZuvPtr<IZEvent>(event.Get());
}
ZuvPtr<IZEvent> WindowEvent(uint8_t type) {
  ZuvPtr<IZWindowEvent> event = CreateByClassId<IZWindowEvent>(CLSID_ZWindowEvent, IID_IZWindowEvent);
  event->SetType(type);
  return ZuvPtr<IZEvent>(event.Get());
}
ZuvPtr<IZEvent> MouseEvent() { return CreateByClassId<IZEvent>(CLSID_ZMouseEvent, IID_IZEvent); }

class AppLoopTest : public ::testing::Test {
 protected:
  // The debug output mask is saved and restored, so a test that changes it cannot change what
  // later tests log.
  void SetUp() override { m_mask = ZuvGetDebugOutEnableMask(); }
  void TearDown() override { ZuvSetDebugOutEnableMask(m_mask); }

 private:
  uint32_t m_mask = 0;
};

// Each pass must run the hook, then Draw, then Update: 3 passes of 3 entries give 9, and the
// limit, not a stop request, ends the loop.
TEST_F(AppLoopTest, EachPassDrawsThenUpdatesAndThePassLimitEndsTheLoop) {
  Journal journal;
  LoopApp<Zuv3dAppBase> app(&journal);
  int hooks = 0;
  app.SetPassHook([&] { journal.push_back("hook " + std::to_string(++hooks)); });
  app.SetPassLimit(3);
  app.Run();
  EXPECT_EQ(app.GetPassCount(), 3u);
  EXPECT_TRUE(app.PassLimitReached());
  EXPECT_FALSE(app.IsRunning());
  ASSERT_EQ(journal.size(), 9u);
  for (size_t pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(journal[pass * 3], "hook " + std::to_string(pass + 1));
    // rfind with position 0 is a prefix test, since the milliseconds given to Draw and Update come
    // from the real clock here.
    EXPECT_EQ(journal[pass * 3 + 1].rfind("draw ", 0), 0u);
    EXPECT_EQ(journal[pass * 3 + 2].rfind("update ", 0), 0u);
  }
}

// Each pass prints "abc\n", 4 bytes; after 3 passes only 4 remain, so the buffer is emptied every
// pass even though nothing is drawn.
TEST_F(AppLoopTest, WithDrawingOffAPassOnlyUpdatesAndDropsTheFramesDebugText) {
  Journal journal;
  LoopApp<Zuv3dAppBase> app(&journal);
  app.SetDebugText(std::make_unique<DebugTextOverlay>());
  app.onUpdate = [&] { app.GetDebugText()->Printf("abc\n"); };
  app.SetDrawEnabled(false);
  app.SetPassLimit(3);
  app.Run();
  ASSERT_EQ(journal.size(), 3u);
  for (const std::string& step : journal) EXPECT_EQ(step.rfind("update ", 0), 0u) << step;
  EXPECT_EQ(app.GetDebugText()->GetBufferedSize(), 4u) << "only the last pass's text is left";
}

// The headless switches as the program reads them from its environment.
TEST_F(AppLoopTest, TheHeadlessSwitchesComeFromTheEnvironment) {
  // Every variable is unset before and after, so the runner's own environment cannot change the
  // results or reach later tests.
  const char* const names[] = {"GRUBSHAVOC_SEED", "GRUBSHAVOC_NO_DRAW", "GRUBSHAVOC_EXIT_AT_END",
                               "GRUBSHAVOC_ROUND_REPORT", "GRUBSHAVOC_CAPTURE_AT"};
  const auto clear = [&] {
    for (const char* name : names) unsetenv(name);
  };
  clear();
  RunSwitches none = RunSwitches::FromEnvironment();
  EXPECT_FALSE(none.seedSet);
  EXPECT_FALSE(none.noDraw);
  EXPECT_FALSE(none.exitAtEnd);
  EXPECT_EQ(none.roundReport, "");

  // Only plain decimal digits that fit in 32 bits set the seed: 4294967295 is accepted, 4294967296
  // and the very long number overflow, and a sign, trailing letter, empty value or leading space
  // is refused with the seed left at 0.
  const struct {
    const char* seed;
    bool set;
    uint32_t value;
  } seeds[] = {{"1", true, 1},           {"0", true, 0},   {"4294967295", true, 4294967295u},
               {"4294967296", false, 0}, {"-1", false, 0}, {"12x", false, 0},
               {"", false, 0},           {" 5", false, 0}, {"99999999999999999999999", false, 0}};
  for (const auto& c : seeds) {
    setenv("GRUBSHAVOC_SEED", c.seed, 1);
    const RunSwitches switches = RunSwitches::FromEnvironment();
    EXPECT_EQ(switches.seedSet, c.set) << c.seed;
    EXPECT_EQ(switches.seed, c.value) << c.seed;
  }
  // A flag is on only for exactly "1"; "11", "0" and "yes" all leave it off.
  for (const auto& [value, on] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"yes", false},
                                  std::pair{"11", false}}) {
    setenv("GRUBSHAVOC_NO_DRAW", value, 1);
    setenv("GRUBSHAVOC_EXIT_AT_END", value, 1);
    const RunSwitches switches = RunSwitches::FromEnvironment();
    EXPECT_EQ(switches.noDraw, on) << value;
    EXPECT_EQ(switches.exitAtEnd, on) << value;
  }
  // The report path is taken as given, space included.
  setenv("GRUBSHAVOC_ROUND_REPORT", "/tmp/some report.txt", 1);
  EXPECT_EQ(RunSwitches::FromEnvironment().roundReport, "/tmp/some report.txt");
  // Captures by pass: the entries that name a pass above 0 and a file.
  EXPECT_TRUE(none.captureAt.empty());
  // Entries are "pass:file" joined by commas; "0:" (pass not above 0), "x:" (no number), "7:" (no
  // file) and the empty entry are dropped, leaving 3, and the two files for pass 500 stay in their
  // order.
  setenv("GRUBSHAVOC_CAPTURE_AT", "500:/tmp/a.png,0:/tmp/b.png,x:/tmp/c.png,7:,,2000:/tmp/d e.png,500:/tmp/f.png", 1);
  const RunSwitches at = RunSwitches::FromEnvironment();
  ASSERT_EQ(at.captureAt.size(), 3u);
  EXPECT_EQ(at.CapturesOf(500), (std::vector<std::string>{"/tmp/a.png", "/tmp/f.png"}));
  EXPECT_EQ(at.CapturesOf(2000), (std::vector<std::string>{"/tmp/d e.png"}));
  EXPECT_TRUE(at.CapturesOf(7).empty());
  clear();
}

// Every pass is given 20 ms, and both GetTickCount and timeGetTime read 20, 40, 60, 80 during the
// four updates.
TEST_F(AppLoopTest, TheVirtualClockGivesEveryPassItsFrameAndEveryClockFollows) {
  Journal journal;
  LoopApp<Zuv3dAppBase> app(&journal);
  std::vector<uint32_t> ticks, mm;
  app.onUpdate = [&] {
    ticks.push_back(GetTickCount());
    mm.push_back(timeGetTime());
  };
  {
    // The clock lives only in this block; its destruction hands time back to the real clock,
    // checked below.
    VirtualClock clock(20);
    const uint32_t engineStart = ZuvGetSystemTime();
    // The hook runs before each pass, so the clock has already moved 20 ms when Draw and Update
    // see the time.
    app.SetPassHook([&] { clock.Advance(); });
    app.SetPassLimit(4);
    app.Run();
    EXPECT_EQ(ZuvGetSystemTime() - engineStart, 80u);
  }
  EXPECT_EQ(journal, (Journal{"draw 20", "update 20", "draw 20", "update 20", "draw 20", "update 20", "draw 20",
                              "update 20"}));
  EXPECT_EQ(ticks, (std::vector<uint32_t>{20, 40, 60, 80}));
  EXPECT_EQ(mm, (std::vector<uint32_t>{20, 40, 60, 80}));
  EXPECT_FALSE(ZwinIsManualTime()) << "the clock's end gives the real clock back";
}

TEST_F(AppLoopTest, AWindowCloseFromTheSourceEndsTheLoopBeforeTheLimit) {
  Journal journal;
  LoopApp<Zuv3dAppBase> app(&journal);
  OneEventSource source;
  // One event reaches the app per pass: mouse, then activation, then the close request, so the
  // loop stops after the third of its 100 allowed passes.
  source.holder = {MouseEvent(), WindowEvent(kWindowEventActivated), WindowEvent(kWindowEventCloseRequested)};
  for (auto& event : source.holder) source.events.push_back(event.Get());
  app.AddSourceBack(&source);
  // The app listens to its own dispatcher, which is how the close request reaches its HandleEvent.
  app.AddListenerFront(static_cast<IZEventListener*>(&app), nullptr, 4);
  app.SetPassLimit(100);
  app.Run();
  EXPECT_FALSE(app.IsRunning());
  EXPECT_FALSE(app.PassLimitReached());
  EXPECT_EQ(app.GetPassCount(), 3u) << "the source gives one event a pump; the third closes";
}

// What the base and the game answer, and whether the loop goes on.
TEST_F(AppLoopTest, TheBaseAndTheGameReactToKeysAndTheWindow) {
  // Base and game differ only on Escape: the base stops on Escape pressed or released, while the
  // game returns 1 and keeps running, stopping only on Alt+Escape or a close.
  const struct {
    const char* what;
    std::function<ZuvPtr<IZEvent>()> event;
    int32_t base;
    bool baseRuns;
    int32_t game;
    bool gameRuns;
    const char* line;  // what either writes besides
  } cases[] = {
      {"Escape", [] { return KeyEvent(27, 0); }, 0, false, 1, true, nullptr},
      {"Escape released", [] { return KeyEvent(27, 0, false); }, 0, false, 1, true, nullptr},
      {"Alt+Escape", [] { return KeyEvent(27, kZEventModifierSystemKey); }, 0, false, 0, false, nullptr},
      {"Return", [] { return KeyEvent(13, 0); }, 1, true, 1, true, nullptr},
      {"Alt+Return", [] { return KeyEvent(13, kZEventModifierSystemKey); }, 1, true, 1, true, "full screen"},
      {"a key", [] { return KeyEvent('A', 0); }, 1, true, 1, true, nullptr},
      {"close", [] { return WindowEvent(kWindowEventCloseRequested); }, 0, false, 0, false, nullptr},
      {"resize", [] { return WindowEvent(kWindowEventResized); }, 1, true, 1, true, nullptr},
      {"mouse", [] { return MouseEvent(); }, 1, true, 1, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Journal baseJournal, gameJournal;
    LoopApp<Zuv3dAppBase> base(&baseJournal);
    LoopApp<GameApp> game(&gameJournal);
    // The game starts windowed, so Alt+Return asks for full screen, the same line the base writes.
    game.m_FullScreen = 0;
    // The captured log is read only for the toggle cases, where each app must write "Toggle" once,
    // two in all.
    ZuvLogCapture log;
    EXPECT_EQ(base.HandleEvent(c.event()), c.base);
    EXPECT_EQ(base.IsRunning(), c.baseRuns);
    EXPECT_EQ(game.HandleEvent(c.event()), c.game);
    EXPECT_EQ(game.IsRunning(), c.gameRuns);
    const Journal expected = c.line ? Journal{c.line} : Journal{};
    EXPECT_EQ(baseJournal, expected);
    EXPECT_EQ(gameJournal, expected);
    if (c.line) {
      // Each writes "Toggle" first.
      int toggles = 0;
      for (const std::string& line : log.Lines()) toggles += line == "Toggle";
      EXPECT_EQ(toggles, 2);
    }
  }
}

}  // namespace
