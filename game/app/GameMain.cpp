/*
 * Runs one start of the game, from the process's arguments to its exit code. GrubsHavocMain checks
 * for a display, reads the run switches from the environment, initialises the engine and hands the
 * arguments to RunGame. GameMain makes the GameApp, lays the start defaults and then the
 * command-line options over its fields, installs the hooks for the virtual clock and for frame and
 * sound capture, and runs it. Each failure reaches standard error as one line, with the details
 * left in the log. Shutdown follows a fixed order: the app's Shutdown, then the engine singletons,
 * then ZuvCleanup.
 */
#include "app/GameMain.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "IZResourceManager.h"
#include "ZMemoryManager.h"
#include "ZStateManager.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvLog.h"
#include "ZuvLogFile.h"
#include "app/CreateByClassId.h"
#include "app/GameApp.h"
#include "app/GameSwitches.h"
#include "app/StartupDiagnosis.h"
#include "win/kernel.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_display.h"
#include "win/zwin_user.h"

namespace {

// The log's file name: RemovePreviousLogs deletes it in any letter case, and NoLogFileLine names
// it.
constexpr char kLogFileName[] = "ZUV_log.txt";

void LogUnknownException(const char* phase) {
  g_GlobalApp_LogContext.Error() << "****Unknown exception thrown in " << phase << "\n";
}

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }

// One value per word in kOptions; Apply gives each its effect.
enum class Option {
  kOpenGL,
  kDirect3D,
  kFullScreen,
  kNoSound,
  kNoMusic,
  kWindowed,
  kWidth,
  kHeight,
  kWater2D,
  kWater3D,
  kShowDebugMenu,
  kHideDebugMenu,
  kBounceBox,
  kBounceCircle,
  kNoFrontEnd,
  kNoLogo,
  kShowAi,
  kHideAi,
  kFourPlayers,
  kNoHardwareTnL,
  kDepth,
  kNoEngineVariables,
  kEngineVariables,
  kShowDirections,
  kShowRadius,
  kCameraMoves,
  kAiDetails,
  kDebugKeysOn,
  kDebugKeysOff,
  kMapLocations,
  kAllRoutes,
  kCheckText,
  kDontCheckText,
};

// In the order in which they are tested.
const struct {
  const char* word;
  Option option;
} kOptions[] = {
    {"/OGL", Option::kOpenGL},
    {"/D3D", Option::kDirect3D},
    {"/FS", Option::kFullScreen},
    {"/NOSOUND", Option::kNoSound},
    {"/NOMUSIC", Option::kNoMusic},
    {"/WIN", Option::kWindowed},
    {"/W", Option::kWidth},
    {"/H", Option::kHeight},
    {"/2DW", Option::kWater2D},
    {"/3DW", Option::kWater3D},
    {"/SHOWDEBUGMENU", Option::kShowDebugMenu},
    {"/NODEBUGMENU", Option::kHideDebugMenu},
    {"/BOUNCEBOX", Option::kBounceBox},
    {"/BOUNCECIRCLE", Option::kBounceCircle},
    {"/NOFEND", Option::kNoFrontEnd},
    {"/NOLOGO", Option::kNoLogo},
    {"/SHOWAI", Option::kShowAi},
    {"/NOAI", Option::kHideAi},
    {"/4PLAYER", Option::kFourPlayers},
    {"/NOHWTL", Option::kNoHardwareTnL},
    {"/D", Option::kDepth},
    {"/NOSETZUVVARS", Option::kNoEngineVariables},
    {"/SETZUVVARS", Option::kEngineVariables},
    {"/SHOWDIRECTIONS", Option::kShowDirections},
    {"/SHOWCHARRADIUS", Option::kShowRadius},
    {"/ALLOWCAMERAMOVES", Option::kCameraMoves},
    {"/ALLOWAIDETAILS", Option::kAiDetails},
    {"/ENABLEDEBUGKEYS", Option::kDebugKeysOn},
    {"/DISABLEDEBUGKEYS", Option::kDebugKeysOff},
    {"/SHOWMAPLOCATIONS", Option::kMapLocations},
    {"/ENABLEALLROUTES", Option::kAllRoutes},
    {"/CHECKTEXT", Option::kCheckText},
    {"/DONTCHECKTEXT", Option::kDontCheckText},
};

// Only these three options take the following argument as their number.
bool TakesValue(Option option) {
  return option == Option::kWidth || option == Option::kHeight || option == Option::kDepth;
}

// What a number option's value is and the values it takes: the screen's
// width and height in pixels, and its colour depth.
struct NumberRange {
  const char* what;
  int lowest;
  int highest;
};

// The default branch serves kDepth, the only other option that takes a value.
NumberRange RangeOf(Option option) {
  switch (option) {
    case Option::kWidth: return {"width", kMinScreenWidth, kMaxScreenSize};
    case Option::kHeight: return {"height", kMinScreenHeight, kMaxScreenSize};
    default: return {"colour depth", 8, 32};
  }
}

// For depth, 24 passes, 12 is in range but not a multiple of 8, and 40 is above 32.
bool InRange(Option option, long value) {
  const NumberRange range = RangeOf(option);
  if (value < range.lowest || value > range.highest) return false;
  // The depths a display mode has.
  return option != Option::kDepth || value % 8 == 0;
}

// The value the option would change, as it stands.
int CurrentValue(const GameApp& app, Option option) {
  switch (option) {
    case Option::kWidth: return app.m_ScreenWidth;
    case Option::kHeight: return app.m_ScreenHeight;
    default: return app.m_MinBitsPerPixel;
  }
}

// A whole decimal number (sign and blanks around it allowed), else false.
bool ParseWholeNumber(const char* text, long* value) {
  if (!text) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // strtol skips leading blanks and takes a sign. end == text means no digits at all, as with ""
  // or "abc", and ERANGE means a number beyond long.
  if (end == text || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // After the trailing blanks only the end may follow: "800 " passes, while "800x" fails and
  // leaves *value untouched.
  if (*end != '\0') return false;
  *value = parsed;
  return true;
}

// A number option whose value is missing, not a number or out of range
// keeps the value it had; the person who typed it reads why on standard
// error, and the log has it too.
void RefuseValue(const GameApp& app, Option option, const ZString& word, const char* value) {
  const NumberRange range = RangeOf(option);
  const int kept = CurrentValue(app, option);
  const char* depths = option == Option::kDepth ? " (8, 16, 24 or 32)" : "";
  // A null value means the option was the last argument.
  if (!value) {
    g_GlobalApp_LogContext.Error() << "Missing value for command line option : " << word << "\n";
    std::fprintf(stderr, "GrubsHavoc: %s needs a value, a %s from %d to %d%s; the %s stays %d.\n",
                 word.GetText(), range.what, range.lowest, range.highest, depths, range.what, kept);
    return;
  }
  g_GlobalApp_LogContext.Error().PrintF(
      "Bad value for command line option %s : '%s' is not a %s from %d to %d%s - the %s stays %d\n",
      word.GetText(), value, range.what, range.lowest, range.highest, depths, range.what, kept);
  std::fprintf(stderr, "GrubsHavoc: %s %s: not a %s from %d to %d%s; the %s stays %d.\n", word.GetText(), value,
               range.what, range.lowest, range.highest, depths, range.what, kept);
}

// Sets every flag in g_AiDisplayFlags to the same value.
void SetAiDisplays(uint8_t value) {
  for (uint8_t& flag : g_AiDisplayFlags) flag = value;
}

// Applies one recognised option to the app or to globals. value is used only by width, height and
// depth, and has already passed InRange; setEngineVariables is the caller's flag, which GameMain
// reads afterwards.
void Apply(GameApp& app, Option option, int value, bool& setEngineVariables) {
  switch (option) {
    case Option::kOpenGL:
      // The second renderer exists in no library: stay with Direct3D.
      app.m_RendererKind = Zuv3dAppBase::kRendererDirect3D;
      Info() << "  OpenGL renderer not available - running in Direct3D\n";
      break;
    case Option::kDirect3D:
      app.m_RendererKind = Zuv3dAppBase::kRendererDirect3D;
      Info() << "  Running in Direct3D\n";
      break;
    case Option::kFullScreen:
      app.m_FullScreen = 1;
      Info() << "  Full screen\n";
      break;
    case Option::kNoSound:
      app.m_NoSound = 1;
      Info() << "  No Sound\n";
      break;
    case Option::kNoMusic:
      app.m_MusicOn = 0;
      Info() << " No Music\n";
      break;
    case Option::kWindowed:
      app.m_FullScreen = 0;
      Info() << "  Windowed\n";
      break;
    case Option::kWidth:
      app.m_ScreenWidth = value;
      Info() << "  Screen width : " << value << "\n";
      break;
    case Option::kHeight:
      app.m_ScreenHeight = value;
      Info() << "  Screen height : " << value << "\n";
      break;
    case Option::kWater2D:
      g_WaterMode = 0;
      Info() << "  2D Water\n";
      break;
    // GameMain sets g_WaterMode back to 0 after all the options.
    case Option::kWater3D:
      g_WaterMode = 1;
      Info() << "  3D Water\n";
      Info() << "  3D water is not available - 2D water is used\n";
      break;
    case Option::kShowDebugMenu:
      app.m_ShowDebugMenu = 1;
      Info() << "  Show debug menu\n";
      break;
    case Option::kHideDebugMenu:
      app.m_ShowDebugMenu = 0;
      Info() << "  Hide debug menu\n";
      break;
    case Option::kBounceBox:
      app.m_BounceMode = 0;
      Info() << "  Bouncing blocks using box collision\n";
      break;
    case Option::kBounceCircle:
      app.m_BounceMode = 1;
      Info() << "  Bouncing blocks using spherical collision\n";
      break;
    case Option::kNoFrontEnd:
      app.m_FrontEndOn = 0;
      Info() << "  Skip frontend\n";
      break;
    case Option::kNoLogo:
      app.m_LogosOn = 0;
      Info() << "  Skip Logos\n";
      break;
    case Option::kShowAi:
      SetAiDisplays(1);
      Info() << "  Show AI calculations\n";
      break;
    case Option::kHideAi:
      SetAiDisplays(0);
      Info() << "  Hide AI calculations\n";
      break;
    case Option::kFourPlayers:
      app.m_FourPlayers = 1;
      Info() << "  Enable 4 player\n";
      break;
    case Option::kNoHardwareTnL:
      app.m_NoHardwareTnL = 1;
      Info() << "  Disable hardware T&L\n";
      break;
    case Option::kDepth: {
      // The value is already 8 to 32, so keeping its low byte loses nothing; minimum and maximum
      // are set alike to ask for that one depth.
      const uint8_t bits = static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
      app.m_MinBitsPerPixel = bits;
      app.m_MaxBitsPerPixel = bits;
      Info() << "  Screen depth uses " << static_cast<int>(bits) << " bits\n";
      break;
    }
    case Option::kNoEngineVariables:
      setEngineVariables = false;
      Info() << "  Not setting ZUV variables\n";
      break;
    case Option::kEngineVariables:
      setEngineVariables = true;
      Info() << "  Setting ZUV variables\n";
      break;
    case Option::kShowDirections:
      app.m_ShowDirections = 1;
      Info() << "  Showing direction controls\n";
      break;
    // Sets both radius flags and writes no log line.
    case Option::kShowRadius:
      g_ShowCharacterRadius = 1;
      g_ShowBoatRadius = 1;
      break;
    case Option::kCameraMoves:
      app.m_CameraMovesAllowed = 1;
      Info() << "  Camera movement keys enabled\n";
      break;
    case Option::kAiDetails:
      app.m_AiDetailsAllowed = 1;
      Info() << "  AI Details Enabled\n";
      break;
    case Option::kDebugKeysOn:
      app.m_DebugKeysEnabled = 1;
      Info() << "  Debug Keys Enabled\n";
      break;
    case Option::kDebugKeysOff:
      app.m_DebugKeysEnabled = 0;
      Info() << "  Debug Keys Disabled\n";
      break;
    case Option::kMapLocations:
      app.m_MapLocationsShown = 1;
      Info() << "  Map Locations Enabled\n";
      break;
    case Option::kAllRoutes:
      app.m_AllRoutesEnabled = 1;
      Info() << "  All maps locations enabled - this will have no effect unless the game save file has "
                "been deleted\n";
      break;
    case Option::kCheckText:
      app.m_CheckText = true;
      Info() << "  Checking of text enabled\n";
      break;
    case Option::kDontCheckText:
      app.m_CheckText = false;
      Info() << "  Checking of text disabled\n";
      break;
  }
}

}  // namespace

// why is passed through so that GrubsHavocMain can print the reason.
bool HasDisplay(std::string* why) { return !ZwinDisplayMissing(why); }

// Runs before the options so that they override it; fields not set here keep the values the
// GameApp has.
void SetStartDefaults(GameApp& app, bool& setEngineVariables) {
  app.m_BounceMode = 0;
  app.m_AllRoutesEnabled = 0;
  app.m_CameraMovesAllowed = 0;
  app.m_AiDetailsAllowed = 0;
  app.m_DebugKeysEnabled = 0;
  app.m_MapLocationsShown = 0;
  app.m_CheckText = false;
  SetAiDisplays(0);
  app.m_RendererKind = Zuv3dAppBase::kRendererDirect3D;
  setEngineVariables = true;
}

// Reads the arguments left to right, so a later option overrides an earlier one: "/FS /WIN" ends
// windowed.
void ApplyCommandLineOptions(GameApp& app, const CommandLineArgs& args, bool& setEngineVariables) {
  Info() << "Command line options:\n";
  const int count = args.GetCount();
  for (int i = 0; i < count; ++i) {
    // Options are compared upper-cased; a word that is none is named as
    // typed.
    const ZString& typed = args.Get(i);
    ZString word = typed;
    word.ToUpper();
    const auto* match = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [&](const auto& entry) { return word == entry.word; });
    // An unknown word is reported and skipped, and the argument after it is still read as a word.
    if (match == std::end(kOptions)) {
      g_GlobalApp_LogContext.Error() << "Unrecognised command line argument : " << typed << "\n";
      std::fprintf(stderr, "GrubsHavoc: %s is not an option of the game; it is ignored.\n", typed.GetText());
      continue;
    }
    int value = 0;
    if (TakesValue(match->option)) {
      if (i + 1 >= count) {
        RefuseValue(app, match->option, word, nullptr);
        continue;
      }
      // The next argument is taken as the value whatever it is and is not read as an option: "/W
      // /FS" refuses "/FS" as a width, and full screen is not set.
      const char* text = args.Get(++i).GetText();
      long number = 0;
      if (!ParseWholeNumber(text, &number) || !InRange(match->option, number)) {
        RefuseValue(app, match->option, word, text);
        continue;
      }
      value = static_cast<int>(number);
    }
    Apply(app, match->option, value, setEngineVariables);
  }
  Info() << "End of Command Line Options\n";
}

// Deletes every file in folder whose name matches the log's in any case, with null meaning ".".
// Names are gathered first and unlinked only after the directory is closed. A folder that cannot
// be opened is left alone.
void RemovePreviousLogs(const char* folder) {
  DIR* dir = opendir(folder ? folder : ".");
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir))
    if (strcasecmp(entry->d_name, kLogFileName) == 0) names.emplace_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : names) unlink((std::string(folder ? folder : ".") + "/" + name).c_str());
}

// The line for the person when no log is open in folder.
std::string NoLogFileLine(const std::string& folder) {
  return "GrubsHavoc: the log " + std::string(kLogFileName) + " cannot be written in " + folder +
         "; this run keeps no log file (ZWIN_DEBUG_OUTPUT=1 shows its lines on standard error).\n";
}

namespace {

// Where a failure's details are: the log file, or, when this run writes
// none, the debugger output that ZWIN_DEBUG_OUTPUT=1 shows.
const char* WhereTheDetailsAre() {
  return ZuvIsLogFileOpen() ? "The log ZUV_log.txt has the details."
                            : "Run it with ZWIN_DEBUG_OUTPUT=1 to see the details on standard error.";
}

}  // namespace

// Tells the person on standard error the first of three causes: missing files that stop the start,
// start-up data not loaded, or else the renderer failure, with "start-up failed" when the app
// gives no text.
void ReportStartFailure(const GameApp& app) {
  // What is missing from the folder comes first: it is what a person can
  // put right.
  const std::vector<StartupDiagnosis::Missing> missing = StartupDiagnosis::FindMissing(ZuvGetHome().GetText());
  if (StartupDiagnosis::StopsStart(missing)) {
    StartupDiagnosis::Report(missing, stderr);
    return;
  }
  if (app.IsStartupDataMissing()) {
    std::fprintf(stderr, "GrubsHavoc: the game's start-up data (demo/bundles) could not be loaded. %s\n",
                 WhereTheDetailsAre());
    return;
  }
  const char* failure = app.GetRendererFailure();
  std::fprintf(stderr, "GrubsHavoc: the renderer could not be created (%s); is a display available? %s\n",
               failure ? failure : "start-up failed", WhereTheDetailsAre());
}

// Makes and runs the GameApp for one run; g_GameApp points at it until the end, so helpers such as
// SaveGameValues reach it. Returns kExitFailed when Create fails or the renderer failed,
// kExitFrameLimit when the pass limit was reached, and kExitNormal otherwise.
int GameMain(const RunSwitches& switches, VirtualClock* clock) {
  GameApp app;
  g_GameApp = &app;
  CommandLineArgs* args = GetCommandLineArgs();

  bool setEngineVariables = true;
  SetStartDefaults(app, setEngineVariables);

  CommandLineArgs none;
  // With no registered arguments an empty list is used, so only the defaults apply.
  ApplyCommandLineOptions(app, args ? *args : none, setEngineVariables);
  // Set unless, of /SETZUVVARS and /NOSETZUVVARS, the last one given was /NOSETZUVVARS.
  if (setEngineVariables) {
    SetEnvironmentVariableA("ZEF", "ZEF");
    SetEnvironmentVariableA("ZUV", "ZUV");
  }
  // Only two-dimensional water is built.
  g_WaterMode = 0;
  Info() << "Grubs Havoc : " << kGameBuildText << "\n";

  // The sound capture selects its output before the sound library starts.
  SoundCapture sound;
  // A capture that fails to open is logged and the run goes on; the update hook and the close
  // below depend on IsOpen.
  if (!switches.soundCapture.empty() && !sound.Open(switches.soundCapture.c_str()))
    g_GlobalApp_LogContext.Error() << "*** Unable to write the sound capture : " << switches.soundCapture.c_str()
                                   << "\n";

  // The headless switches the application reads while it is made.
  if (switches.seedSet) app.SetSeed(switches.seed);
  // The pass hook may turn drawing on later for the passes that are captured.
  app.SetDrawEnabled(!switches.noDraw);
  app.m_ExitAtEnd = switches.exitAtEnd ? 1 : 0;
  app.m_RoundReportFile = switches.roundReport;

  // A run that neither draws nor captures a frame needs no OpenGL: its
  // window is made without it and its device draws nowhere, which spares
  // loading the GL driver, most of the start-up's time.
  const bool drawsNothing = switches.DrawsNothing();
  ZwinSetOpenGLWindows(!drawsNothing);
  ZwinD3D8SetNullDevices(drawsNothing);

  int exitCode = kExitNormal;
  // When Create fails, the app is still shut down below.
  if (FAILED(app.Create("GrubsHavoc", nullptr, 0, 0))) {
    ReportStartFailure(app);
    exitCode = kExitFailed;
  } else {
    ZMemoryManager::DumpStats(nullptr, false);
    if (!switches.input.empty()) {
      std::string error;
      if (!ZwinLoadInputScript(switches.input.c_str(), &error, ZwinGetClock()))
        g_GlobalApp_LogContext.Error() << "*** Input script not loaded : " << error.c_str() << "\n";
    }
    // The pass hook advances the virtual clock and draws the passes whose
    // frames are captured, also when the other passes are not drawn.
    uint64_t pass = 0;
    const bool capturesAt = !switches.captureAt.empty();
    if (clock || capturesAt) {
      // The hook holds pass, app and switches by reference, and all of them outlive Run; pass
      // counts the hook's calls, starting at 1 after the first.
      app.SetPassHook([clock, capturesAt, &pass, &app, &switches] {
        if (clock) clock->Advance();
        ++pass;
        if (capturesAt) app.SetDrawEnabled(!switches.noDraw || !switches.CapturesOf(pass).empty());
      });
    }
    // PassLimitReached after Run decides the frame-limit exit code.
    app.SetPassLimit(switches.maxFrames);
    FrameCapture capture;
    if (!switches.capture.empty() || capturesAt) {
      // Takes each presented frame into capture and writes it to every file asked for the current
      // pass; the final write after Run also uses capture.
      app.SetPresentHook([&capture, &app, &switches, &pass] {
        capture.Take(app.GetScreen());
        for (const std::string& file : switches.CapturesOf(pass))
          if (!capture.Write(file.c_str()))
            g_GlobalApp_LogContext.Error() << "*** Unable to write the capture : " << file.c_str() << "\n";
      });
    }
    if (sound.IsOpen()) app.SetUpdateHook([&sound](int ms) { sound.Pass(ms); });
    app.Run();
    // The hooks are cleared after Run because they refer to capture and sound, which are locals of
    // this block.
    app.SetPresentHook(nullptr);
    app.SetUpdateHook(nullptr);
    if (sound.IsOpen() && !sound.Close())
      g_GlobalApp_LogContext.Error() << "*** Unable to write the sound capture : " << switches.soundCapture.c_str()
                                     << "\n";
    if (!switches.capture.empty() && !capture.Write(switches.capture.c_str()))
      g_GlobalApp_LogContext.Error() << "*** Unable to write the capture : " << switches.capture.c_str() << "\n";
    // A renderer failure during the run takes precedence over reaching the pass limit.
    if (app.GetRendererFailure()) exitCode = kExitFailed;
    else if (app.PassLimitReached()) exitCode = kExitFrameLimit;
  }
  app.Shutdown();
  // Restores the window and device settings changed above for whatever starts after this run.
  ZwinSetOpenGLWindows(true);
  ZwinD3D8SetNullDevices(false);
  g_GameApp = nullptr;
  return exitCode;
}

// Cleans up the state manager. Then, if the engine object exists and has a resource manager, has
// it collect and releases the interface that QueryInterface returned.
void CleanUpEngineSingletons() {
  ZStateManagerSingleton::Cleanup();
  if (IZuvmo* zuvmo = ZuvPeekZuvmo()) {
    if (IUnknown* unknown = zuvmo->GetSingleton(CLSID_ZResourceManager)) {
      IZResourceManager* resources = nullptr;
      if (SUCCEEDED(unknown->QueryInterface(IID_IZResourceManager, reinterpret_cast<void**>(&resources))) &&
          resources) {
        resources->Collect();
        resources->Release();
      }
    }
  }
}

// The singletons are cleaned up only after GameMain has shut the app down.
int RunGame(const RunSwitches& switches, VirtualClock* clock) {
  const int exitCode = GameMain(switches, clock);
  CleanUpEngineSingletons();
  return exitCode;
}

// Checks for a display before anything else, deletes old logs, initialises the engine, runs the
// game with argv minus the program name, and cleans up. An exception in any phase is logged and
// makes the exit code kExitFailed.
int GrubsHavocMain(int argc, char** argv) {
  // Without a display SDL would fall back to a window nobody sees.
  if (std::string why; !HasDisplay(&why)) {
    std::fprintf(stderr,
                 "GrubsHavoc: there is no display to open the game's window on (%s).\n%s\n", why.c_str(),
                 kZwinNoDisplayAdvice);
    return kExitFailed;
  }
  const RunSwitches switches = RunSwitches::FromEnvironment();
  // The manual clock goes in before the engine starts its clock.
  std::unique_ptr<VirtualClock> clock;
  // A virtualFrameMs of 0 means no virtual clock, and RunGame then gets nullptr.
  if (switches.virtualFrameMs != 0) clock = std::make_unique<VirtualClock>(switches.virtualFrameMs);
  // Old logs are deleted before ZuvInitialize, and the log's state is checked after it.
  RemovePreviousLogs(".");

  try {
    if (FAILED(ZuvInitialize(0))) {
      ZuvCleanup();
      return kExitFailed;
    }
  } catch (...) {
    LogUnknownException("ZuvInitialize");
    return kExitFailed;
  }
  // Without a log file the person is told once, with the current folder named; an error from
  // current_path is ignored and gives an empty name.
  if (!ZuvIsLogFileOpen()) {
    std::error_code error;
    StartupDiagnosis::Tell(NoLogFileLine(std::filesystem::current_path(error).string()));
  }

  int exitCode = kExitNormal;
  try {
    CommandLineArgs args;
    // args is local, so it is unregistered on both the normal and the exception path before it
    // ends.
    SetCommandLineArgs(&args);
    // Skips the program name: argc 3 gives the two words argv[1] and argv[2], and argc 1 or less
    // gives none.
    args.SetFromArgv(argc > 1 ? argc - 1 : 0, argc > 1 ? argv + 1 : nullptr);
    exitCode = RunGame(switches, clock.get());
    SetCommandLineArgs(nullptr);
  } catch (...) {
    SetCommandLineArgs(nullptr);
    LogUnknownException("ZuvMain");
    exitCode = kExitFailed;
  }

  // Runs even after a failed game; an exception here also makes the exit code kExitFailed.
  try {
    ZuvCleanup();
  } catch (...) {
    LogUnknownException("ZuvCleanup");
    exitCode = kExitFailed;
  }
  return exitCode;
}
