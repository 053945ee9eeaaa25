// The game program's outer shell: the three guarded phases of a run, the
// game's main function and its command-line options.
//
// GrubsHavocMain (the program's main hands it argc and argv) runs engine
// start-up, the game and engine shutdown, each inside a catch-all that logs
// "****Unknown exception thrown in " and the phase's name ("ZuvInitialize",
// "ZuvMain", "ZuvCleanup"). GameMain builds the application on its stack,
// applies the options, sets the environment, creates the application
// (window, renderer, game), runs the main loop, shuts down and destroys it.
//
// Options (case does not matter; each word is compared whole, so "/W640"
// is not /W; /W, /H and /D take the next word as their number):
//   /OGL /D3D /FS /WIN /W n /H n /D n /NOHWTL            display
//   /NOSOUND /NOMUSIC                                      sound
//   /2DW /3DW                                              water
//   /SHOWDEBUGMENU /NODEBUGMENU /ENABLEDEBUGKEYS /DISABLEDEBUGKEYS
//   /BOUNCEBOX /BOUNCECIRCLE /NOFEND /NOLOGO /4PLAYER /SHOWDIRECTIONS
//   /SHOWAI /NOAI /SHOWCHARRADIUS /ALLOWCAMERAMOVES /ALLOWAIDETAILS
//   /SHOWMAPLOCATIONS /ENABLEALLROUTES /CHECKTEXT /DONTCHECKTEXT
//   /SETZUVVARS /NOSETZUVVARS
//
// Changes from the plain design:
// - Exit codes: 0 after a normal quit (also when GRUBSHAVOC_EXIT_AT_END
//   ends the run with the match), 1 when a phase fails (the engine
//   does not start, a phase throws, the renderer cannot be made), 3 when
//   GRUBSHAVOC_MAX_FRAMES ends the run. The plain design answers 0 in
//   every case, which reports failures as success.
// - A start-up that fails names on standard error what is missing from the
//   run folder and where it was looked for (StartupDiagnosis), and exits 1.
// - Each run starts a fresh log: every "ZUV_log.txt" of the working folder
//   (any letter case) is removed before the engine starts, which opens the
//   log. The plain design deletes "Zuv_Log.txt" after start-up, which with
//   this system's case-insensitive names would unlink the log just opened
//   and lose the run's log; that later deletion is not done.
// - A log that cannot be written in the working folder (read-only, or a
//   folder named ZUV_log.txt) is told once on standard error in a sentence
//   (NoLogFileLine) instead of the engine's raw line, and the start-up
//   failures then point to ZWIN_DEBUG_OUTPUT=1 rather than to the log.
// - /W, /H or /D as the last word is ignored and logged ("Missing value for
//   command line option : ") instead of reading past the words.
// - A /W, /H or /D value that is not a whole number or is out of range
//   (width 160-16384, height 120-16384, depth 8, 16, 24 or 32) keeps the
//   setting as it was, with a line on standard error and in the log,
//   instead of atoi's 0 (a window 1 pixel wide) or a depth taken modulo 256.
// - A word that is no option is named on standard error as well as in the
//   log ("... is not an option of the game; it is ignored"), so that a
//   mistyped option is not silently dropped; both name it as typed, not
//   upper-cased, so that the person finds the word they wrote.
// - /OGL is refused ("  OpenGL renderer not available - running in
//   Direct3D"): no library provides the second renderer.
// - /3DW logs that 3D water is not available: the main function sets the
//   water mode back to 0 after the options, and only 2D water is built.
// - The words come from the argument vector (the shell has split them);
//   CommandLineArgs::Parse keeps the quoting rules for a whole line.
#pragma once

#include <string>

#include "app/CommandLineArgs.h"
#include "app/RunSwitches.h"

class GameApp;

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitFrameLimit = 3;

inline constexpr char kGameBuildText[] = "Build 1.08 (PC Demo)";

// The screen sizes /W and /H accept.
inline constexpr int kMinScreenWidth = 160;
inline constexpr int kMinScreenHeight = 120;
inline constexpr int kMaxScreenSize = 16384;

// The whole program: the three phases; the exit code.
int GrubsHavocMain(int argc, char** argv);
// The game phase: GameMain, then the engine singletons that outlive the
// application are cleaned up; GameMain's exit code.
int RunGame(const RunSwitches& switches, VirtualClock* clock);
int GameMain(const RunSwitches& switches, VirtualClock* clock);

// The defaults the main function owns (on top of the application's
// constructors): Direct3D, the debug switches off, the AI displays off, the
// engine variables to be set.
void SetStartDefaults(GameApp& app, bool& setEngineVariables);
// The option loop: applies every word of `args` to the application, the
// program-wide display flags and `setEngineVariables`, with the frame lines
// "Command line options:" and "End of Command Line Options".
void ApplyCommandLineOptions(GameApp& app, const CommandLineArgs& args, bool& setEngineVariables);
// Whether a window can be shown, by the window layer's rule that Reelplay
// shares (ZwinDisplayMissing): DISPLAY or WAYLAND_DISPLAY names a display
// that SDL opens, or the caller chose a video driver (SDL_VIDEODRIVER, e.g.
// offscreen) or the window layer's scripted back end. Without one the
// program ends at once with a message on standard error (the reason from
// `why`) and exit code 1, instead of running in a window nobody sees.
bool HasDisplay(std::string* why = nullptr);
// Tells on standard error (and in the log) why a start-up failed: what is
// missing from the run folder when any of it stops a start (StartupDiagnosis;
// the report names every missing bundle with it), else the start-up data
// that could not be loaded, else the renderer object that could not be made.
void ReportStartFailure(const GameApp& app);
// The line on standard error when the log file cannot be written in
// `folder`: "GrubsHavoc: the log ZUV_log.txt cannot be written in <folder>;
// this run keeps no log file (ZWIN_DEBUG_OUTPUT=1 shows its lines on
// standard error)."
std::string NoLogFileLine(const std::string& folder);
// Removes every file of `folder` named "ZUV_log.txt" in any letter case.
void RemovePreviousLogs(const char* folder);
// Lets go of what the engine's singletons still hold of the run (the state
// manager's defaults, the resource manager's images and graphs), before the
// engine shuts down.
void CleanUpEngineSingletons();
