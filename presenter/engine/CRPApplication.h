// The presentation program as a whole: its window ("ScriptWindow"), the
// system objects every script relies on, the command line, the first script,
// the main loop and its tick, the window procedure that turns window
// messages into input, the hand-over of a script from another process, and
// the orderly shutdown.
//
// The main loop does not tick as fast as it can while nothing is due: it
// sleeps until the next timer, wait, sound block or fade step, or until a
// message arrives. What is shown, and when, is as with a loop that never
// sleeps: a tick while nothing is due does nothing.
//
// Changes from the plain design:
// - Without a display (the window layer's rule, shared with the game: none
//   named, none that SDL opens, or one SDL falls back to that shows
//   nothing) the program says so on standard error and ends with exit code
//   1 before it makes its window, instead of running unseen for ever.
// - A main window that cannot be made ends the program with a line on
//   standard error and exit code 1, instead of 0 without a word.
// - A first script that cannot be opened ends the program with exit code 1
//   after its message, instead of leaving an empty black screen that only
//   Alt+F4 closes (with 0). A script that INTERPRET cannot open still
//   leaves the current one in force.
// - A first script that makes nothing (empty, or without object, action
//   and start-up message) gets one line on standard error with its name,
//   instead of a black window without a word; the program goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IRPMessageSink.h"
#include "RPCommandLine.h"
#include "win/user.h"

class CRPObject;
class CRPRegistry;
class CRPScriptServices;
class CRPSystem;
class CRPSystemCommands;
class CScriptInterpretor;
class CScriptManager;

namespace zwin {
class ManualMmClock;
}

// Program-wide state of the start-up and the window procedure (the main
// window itself is RPMainWindow()).
struct CRPAppState {
  // The full-screen form (a maximised pop-up); else an 800 x 600 client area.
  bool fullScreen = true;
  // Left button events alternate: a down only after an up and back.
  bool leftButtonUp = true;
  // The command line as given.
  std::string commandLine;
  bool shuttingDown = false;
};
CRPAppState& AppState();

// How the program runs besides its command line (from the environment of
// the process, so that a run can be made deterministic and headless).
struct CRPRunOptions {
  // REELPLAY_CLOCK=virtual:<ms>: every tick moves a manual clock on by
  // that much instead of reading the real time.
  std::optional<uint32_t> virtualTickMs;
  // REELPLAY_MAX_TICKS=<n>: the run stops with exit code 3 after n ticks.
  std::optional<uint64_t> maxTicks;
  // REELPLAY_CAPTURE=<file.png>: the window's picture is written at shutdown.
  std::string captureFile;
  // REELPLAY_WINDOWED=1: the windowed form instead of full screen.
  bool windowed = false;
  // REELPLAY_SOUND_CAPTURE=<file.wav>: the sound device plays through the
  // platform's manual wave output, as many blocks after each tick as the
  // time that passed holds, and everything played goes to the WAV file.
  std::string soundCaptureFile;
  // The hand-over listener (signals from another process).
  bool listenForHandOver = true;
  // Where boxes go and how a fatal error ends the program; null for the
  // platform's message box and the end of the process (tests install
  // doubles).
  IRPMessageSink* messageSink = nullptr;
  IRPTerminator* terminator = nullptr;
  // Replaces the waiting-for-process flag of the program commands (tests).
  std::function<bool()> waitingForProcess;
  // While nothing is due (no timer, sound, fade, wait or input), a pass
  // first sleeps until something is, or a message arrives. Never with the
  // virtual clock, whose time moves only with the ticks.
  bool idleWait = true;

  static CRPRunOptions FromEnvironment();
};

class CRPApplication {
 public:
  static constexpr int32_t kTickLimitExitCode = 3;
  // The program could not start: no display, no window, or no first script.
  static constexpr int32_t kExitFailure = 1;

  explicit CRPApplication(CRPRunOptions options = CRPRunOptions());
  ~CRPApplication();
  CRPApplication(const CRPApplication&) = delete;
  CRPApplication& operator=(const CRPApplication&) = delete;

  // The application whose window procedure runs, or null.
  static CRPApplication* Current();

  // The start-up: window class and window, system objects, command line,
  // long/short names, types and messages, global variables, the first
  // script, and the request for its action 0. Nothing (go on to the loop)
  // or the exit code when the program cannot start.
  std::optional<int32_t> Start(const std::string& commandLine);
  // One pass of the main loop: one waiting window message is dispatched, or,
  // when none waits, the program waits for one (while a started program
  // runs) or runs a tick; then one more tick. Before that, while nothing is
  // due, the pass sleeps until something is or a message arrives. The exit
  // code once WM_QUIT arrives (or the tick limit is reached).
  std::optional<int32_t> RunPass();
  // How long from now nothing is due: queued messages, the objects on the
  // update list and the load manager; at most kMaxIdleWaitMs.
  static constexpr uint32_t kMaxIdleWaitMs = 100;
  uint32_t MsUntilDue() const;
  // Passes until the end.
  int32_t Run();
  // One tick: tick time, message delivery, object updates, the load
  // manager. Nothing once the shutdown has begun.
  void Tick();
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // WM_DESTROY: frees everything and posts the quit message.
  void Shutdown();
  // WM_USER+1: loads the script named in the hand-over, as INTERPRET does.
  void HandOverScript();

  // The waiting-for-process flag of the commands that start programs.
  bool IsWaitingForProcess() const;

  uint64_t TickCount() const { return m_ticks; }
  CRPRegistry* Registry() const { return m_registry.get(); }
  CRPSystem* System() const { return m_system; }
  CScriptManager* Manager() const { return m_manager; }
  CScriptInterpretor* Interpreter() const { return m_interpreter; }
  CRPSystemCommands* Commands() const { return m_commands.get(); }
  const CRPCommandLine& CommandLine() const { return m_commandLine; }

 private:
  // What a script's load can add: objects, actions and their statements,
  // and messages (those of a start-up section).
  struct CScriptLoadMark {
    size_t objects = 0;
    size_t actions = 0;
    int64_t statements = 0;
    uint64_t messages = 0;
    bool operator==(const CScriptLoadMark&) const = default;
  };
  CScriptLoadMark MarkLoad() const;

  bool CreateMainWindow();
  void OnActivate(HWND hwnd, WPARAM wParam);
  void OnDeactivate();
  void OnPaint(HWND hwnd);
  void RefreshCursor();
  // A client position as a position of the 800 x 600 picture; also stored in
  // "MousePosX" and "MousePosY".
  void StoreMouse(LPARAM lParam, int32_t& x, int32_t& y);
  void AdvanceClock();
  // With a sound capture: plays the blocks the time since the last tick holds.
  void PlayCapturedSound();

  CRPRunOptions m_options;
  CRPCommandLine m_commandLine;
  std::unique_ptr<zwin::ManualMmClock> m_clock;
  std::unique_ptr<CRPRegistry> m_registry;
  std::unique_ptr<CRPScriptServices> m_services;
  std::unique_ptr<IRPMessageSink> m_sink;
  std::unique_ptr<IRPTerminator> m_terminator;
  std::unique_ptr<CRPSystemCommands> m_commands;
  // The system objects, in creation order; deleted by the shutdown.
  std::vector<std::unique_ptr<CRPObject>> m_systemObjects;
  CRPSystem* m_system = nullptr;
  CScriptManager* m_manager = nullptr;
  CScriptInterpretor* m_interpreter = nullptr;
  bool m_classRegistered = false;
  bool m_shutDown = false;
  uint64_t m_ticks = 0;
  uint32_t m_soundTime = 0;
  uint64_t m_soundBytesOwed = 0;
};

// The window procedure of the class "ScriptWindow".
LRESULT ScriptWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The program: the arguments joined into one command line, the start-up and
// the loop; the exit code.
int32_t RunReelplay(int argc, char** argv);
