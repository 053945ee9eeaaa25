/*
 * Runs the presentation from start-up to exit. Start makes the registry, the main window and the
 * system objects, loads the first script and sends the run-action message; Run then repeats
 * RunPass until WM_QUIT or the tick limit gives the exit code. Window messages reach WindowProc
 * through ScriptWindowProc and the global application pointer and become calls on the system and
 * display objects. Shutdown, reached from WM_DESTROY or the destructor, frees the script objects,
 * then the system objects, and posts the quit.
 */
#include "CRPApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Builtins.h"
#include "CFileSystem.h"
#include "CGenArray.h"
#include "CInterpRPObject.h"
#include "CMessageTable.h"
#include "CRPDisplay.h"
#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CRPLoadMan.h"
#include "CRPRegistry.h"
#include "CRPScriptServices.h"
#include "CRPSystem.h"
#include "CRPSystemCommands.h"
#include "CRPWaveSound.h"
#include "CScriptInterpretor.h"
#include "CScriptManager.h"
#include "CScriptParser.h"
#include "MediaSystemObjects.h"
#include "NameServices.h"
#include "RPMainWindow.h"
#include "ProgramSettings.h"
#include "RPStrings.h"
#include "ScriptVariables.h"
#include "StringTable.h"
#include "win/drives.h"
#include "win/gdi.h"
#include "win/instance.h"
#include "win/kernel.h"
#include "win/winmm.h"
#include "win/zwin_display.h"
#include "win/zwin_user.h"

namespace {
constexpr const char* kWindowClass = "ScriptWindow";
constexpr DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kMsgHandOver = zwin::kHandOverScriptMessage;   // WM_USER+1
constexpr UINT kMsgUpdaterDone = zwin::kUpdaterDoneMessage;  // WM_USER+20
constexpr BYTE kVkF4 = 0x73;

// Set by the constructor and cleared by the destructor; ScriptWindowProc sends each window message
// through it and uses the default procedure while it is null.
CRPApplication* g_application = nullptr;

// Boxes go to the platform's message box, owned by the main window.
class CWindowMessageSink : public IRPMessageSink {
 public:
  int32_t ShowBox(const std::string& text, const std::string& caption, uint32_t type) override {
    return MessageBoxA(RPMainWindow(), text.c_str(), caption.c_str(), type);
  }
};

// A fatal end leaves at once; the deferred one posts WM_DESTROY so the
// orderly shutdown runs.
class CWindowTerminator : public IRPTerminator {
 public:
  void ReleaseCursorClip() override { ClipCursor(nullptr); }
  // std::_Exit runs no destructors or atexit handlers, so every output stream is flushed first to
  // keep buffered lines.
  void ExitProcess(int32_t code) override {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  // The posted WM_DESTROY reaches WindowProc, which runs Shutdown; that in turn posts the quit
  // that ends Run.
  void PostDestroy() override { PostMessageA(RPMainWindow(), WM_DESTROY, 0, 0); }
};

void SetGlobalInteger(const char* name, int32_t value) {
  if (CVarEntry* entry = LookupEntry(name, nullptr); entry != nullptr && entry->Kind() == VarKind::Integer)
    entry->Value() = value;
}

// Unset, empty or non-numeric text gives no value; digits followed by other text keep the digits,
// so "250ms" gives 250.
std::optional<uint64_t> EnvNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text) return std::nullopt;
  return static_cast<uint64_t>(value);
}
}  // namespace

CRPAppState& AppState() {
  static CRPAppState state;
  return state;
}

bool CRPApplication::IsWaitingForProcess() const {
  if (m_options.waitingForProcess) return m_options.waitingForProcess();
  return m_commands && m_commands->IsWaitingForProcess();
}

// Example: REELPLAY_CLOCK=virtual:40 gives a 40 ms virtual tick; a step reading as 0 or less keeps
// the real clock. REELPLAY_WINDOWED counts when non-empty and not beginning with '0'.
CRPRunOptions CRPRunOptions::FromEnvironment() {
  CRPRunOptions options;
  if (const char* clock = std::getenv("REELPLAY_CLOCK")) {
    const std::string text(clock);
    if (text.rfind("virtual:", 0) == 0) {
      const int32_t step = ReadDecimal(std::string_view(text).substr(8));
      if (step > 0) options.virtualTickMs = static_cast<uint32_t>(step);
    }
  }
  options.maxTicks = EnvNumber("REELPLAY_MAX_TICKS");
  if (const char* capture = std::getenv("REELPLAY_CAPTURE")) options.captureFile = capture;
  if (const char* windowed = std::getenv("REELPLAY_WINDOWED")) options.windowed = *windowed != '\0' && *windowed != '0';
  if (const char* sound = std::getenv("REELPLAY_SOUND_CAPTURE")) options.soundCaptureFile = sound;
  return options;
}

// ---- Life of the application ------------------------------------------------------------

CRPApplication::CRPApplication(CRPRunOptions options) : m_options(std::move(options)) {
  g_application = this;
  // A virtual tick installs a manual multimedia clock starting at 0, which AdvanceClock steps by
  // the tick on every Tick.
  if (m_options.virtualTickMs) {
    m_clock = std::make_unique<zwin::ManualMmClock>(0);
    zwin::SetMmClock(m_clock.get());
  }
  // Sound capture switches wave output to the manual backend and names the capture file;
  // PlayCapturedSound then advances that output as time passes.
  if (!m_options.soundCaptureFile.empty()) {
    zwin::SetWaveOutBackend(zwin::WaveOutBackend::Manual);
    zwin::SetWaveOutCapture(m_options.soundCaptureFile);
  }
}

// Shutdown runs here only when Start made the registry and no WM_DESTROY has run it already, since
// Shutdown ends by resetting m_registry.
CRPApplication::~CRPApplication() {
  if (m_registry) Shutdown();
  HWND window = RPMainWindow();
  // The global pointer and main window are cleared before DestroyWindow, so the messages
  // destruction sends go to the default procedure instead of to this application.
  g_application = nullptr;
  SetRPMainWindow(nullptr);
  if (window != nullptr) DestroyWindow(window);
  if (m_classRegistered) UnregisterClassA(kWindowClass, nullptr);
  CRPErrorManager::SetMessageSink(nullptr);
  CRPErrorManager::SetTerminator(nullptr);
  if (m_clock) zwin::SetMmClock(nullptr);
  if (!m_options.soundCaptureFile.empty()) {
    zwin::SetWaveOutCapture("");
    zwin::SetWaveOutBackend(zwin::WaveOutBackend::Sdl);
  }
  // The global settings go back to their defaults so that a later application in the same process
  // does not inherit this run's state.
  AppState() = CRPAppState();
  KeyModifiers() = CRPKeyModifiers();
  DisplayCentring() = CRPCentring();
  ProgramSettings() = CRPProgramSettings();
  NameSettings() = CRPNameSettings();
  CRPInstancGrp::DefaultInitOnCall() = 1;
}

CRPApplication* CRPApplication::Current() { return g_application; }

// m_classRegistered lets the destructor unregister the class even if the window then fails.
// Windowed play grows the picture rectangle by the frame so the client area is exactly one
// picture.
bool CRPApplication::CreateMainWindow() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ScriptWindowProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kWindowClass;
  if (RegisterClassA(&wc) == 0) return false;
  m_classRegistered = true;

  const std::string title = LoadRPString(kStrTitle);
  HWND window = nullptr;
  if (AppState().fullScreen) {
    window = CreateWindowExA(0, kWindowClass, title.c_str(),
                             WS_POPUP | WS_VISIBLE | WS_MAXIMIZE | WS_CLIPCHILDREN | WS_SYSMENU, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                             nullptr, nullptr);
  } else {
    RECT outer{0, 0, CRPDisplay::kPictureWidth, CRPDisplay::kPictureHeight};
    AdjustWindowRect(&outer, kWindowedStyle, FALSE);
    window = CreateWindowExA(0, kWindowClass, title.c_str(), kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
  }
  if (window == nullptr) return false;
  SetRPMainWindow(window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return true;
}

// Returns an exit code when start-up fails, or nothing when Run should follow; the message table
// and factories are filled before the first script is read.
std::optional<int32_t> CRPApplication::Start(const std::string& commandLine) {
  AppState() = CRPAppState();
  AppState().commandLine = commandLine;
  AppState().fullScreen = !m_options.windowed;
  zwin::DriveMap& drives = zwin::DriveMap::Get();
  ProgramSettings().language = "French";
  const char current = drives.CurrentDrive();
  ProgramSettings().cdDrive = current != 0 ? current : 'C';

  // Without a display the window would fall back to one nobody sees, and
  // the presentation would wait for input that never comes.
  if (std::string why; ZwinDisplayMissing(&why)) {
    std::fprintf(stderr,
                 "Reelplay: there is no display to show the presentation on (%s).\n%s\n",
                 why.empty() ? "no video driver starts" : why.c_str(), kZwinNoDisplayAdvice);
    return kExitFailure;
  }
  m_registry = std::make_unique<CRPRegistry>();
  if (!CreateMainWindow()) {
    std::fprintf(stderr, "Reelplay: the presentation's window cannot be made.\n");
    return kExitFailure;
  }
  HWND window = RPMainWindow();

  // m_systemObjects owns these from the moment they are made; m_system, m_manager and
  // m_interpreter are plain pointers into it that Shutdown clears.
  auto* system = new CRPSystem();
  auto* manager = new CScriptManager();
  m_systemObjects.emplace_back(system);
  m_systemObjects.emplace_back(manager);
  m_system = system;
  m_manager = manager;
  NameSettings().dataDrive = 'C';
  auto* interpreter = new CScriptInterpretor(true);
  m_systemObjects.emplace_back(interpreter);
  m_interpreter = interpreter;
  m_commandLine = ParseCommandLine(commandLine);
  ApplyCommandLine(m_commandLine);
  interpreter->SetBinary(m_commandLine.binaryScripts);
  LoadLongShortTable();

  // All three are top-level receivers, but only the system and the script manager join the update
  // list.
  m_registry->RegisterTopLevel(system);
  m_registry->RegisterTopLevel(manager);
  m_registry->RegisterTopLevel(interpreter);
  m_registry->AddToUpdateList(system);
  m_registry->AddToUpdateList(manager);

  RegisterObjectFactories(ObjectFactories());
  RegisterMessageDefinitions(MessageDefinitions());
  m_services = std::make_unique<CRPScriptServices>();

  // An injected sink or terminator is used as given and not owned; otherwise a window-based one is
  // kept in m_sink or m_terminator.
  if (m_options.messageSink != nullptr) {
    CRPErrorManager::SetMessageSink(m_options.messageSink);
  } else {
    m_sink = std::make_unique<CWindowMessageSink>();
    CRPErrorManager::SetMessageSink(m_sink.get());
  }
  if (m_options.terminator != nullptr) {
    CRPErrorManager::SetTerminator(m_options.terminator);
  } else {
    m_terminator = std::make_unique<CWindowTerminator>();
    CRPErrorManager::SetTerminator(m_terminator.get());
  }

  CreateMediaSystemObjects(*m_registry, window, m_systemObjects);
  if (CRPDisplay* display = CRPDisplay::Get())
    display->SetMouseEnableHook([](int32_t value) {
      if (CRPSystem* s = CRPSystem::Current()) s->SetUserControl(value);
    });
  zwin_srand(timeGetTime());

  // These globals exist before any script loads; StoreMouse rewrites the two mouse entries on each
  // mouse message it handles.
  CGenArray& globals = m_services->Globals();
  globals.Insert(CVarEntry::MakeInteger("MousePosX", 0));
  globals.Insert(CVarEntry::MakeInteger("MousePosY", 0));
  globals.Insert(CVarEntry::MakeInteger("UserControl", 1));
  manager->SetTickHandler([this] { Tick(); });
  m_commands = std::make_unique<CRPSystemCommands>();
  m_commands->SetCommandLine(commandLine);
  m_commands->SetVariableRemoval([](const std::string& name) {
    if (CScriptInterpretor* main = CScriptInterpretor::Current()) main->RemoveScriptVariableLater(name);
  });
  m_commands->SetMacroRelease([] { ScriptMacros().Clear(); });
  manager->SetSystemCommands(m_commands.get());
  // The listener posts the hand-over message to the main window, so HandOverScript runs from the
  // message loop like any window message.
  if (m_options.listenForHandOver)
    zwin::HandOverListener::Start([](UINT message) { PostMessageA(RPMainWindow(), message, 0, 0); });

  // Example: with no script on the command line and an install folder "/shows/demo/", the first
  // script is "/shows/demo/run.rps"; the folder is joined without adding a separator.
  std::string script = "run.rps";
  if (m_commandLine.script) script = *m_commandLine.script;
  else if (const auto& folder = ProgramSettings().installFolder) script = *folder + "run.rps";
  m_registry->SetTickTime(timeGetTime());
  // A first script that cannot be opened leaves nothing to play: after its
  // message the program ends as a failure instead of showing an empty
  // screen. (One that cannot be parsed ends the program from the parser.)
  const CScriptLoadMark before = MarkLoad();
  // When the load failed with a fatal error, Start carries on and returns nothing, so Run follows.
  if (!interpreter->LoadFirstScript(script) && !interpreter->HadFatalError()) return kExitFailure;
  // One that loads but makes nothing leaves the window black for good; the
  // program goes on (a person closes it), but says why.
  if (!interpreter->HadFatalError() && MarkLoad() == before)
    CRPErrorManager::ReportFile(interpreter->ScriptName(),
                                "the script has nothing to show (no object, no action, no start-up message): "
                                "the window stays black");
  RegisterBuiltins(globals);

  m_registry->SetTickTime(timeGetTime());
  CRPObject::SendMsg(kMsgRunAction, kIdInterpreter, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false,
                     RPValue(0));
  return std::nullopt;
}

// Counts what a load can add: registered objects, actions, the statements in all actions (a null
// action counts 0) and queued messages.
CRPApplication::CScriptLoadMark CRPApplication::MarkLoad() const {
  CScriptLoadMark mark;
  mark.objects = m_registry->AllObjects().GetCount();
  const CActionList& actions = m_manager->Actions();
  mark.actions = actions.Size();
  for (const auto& action : actions.Actions()) mark.statements += action ? action->Count() : 0;
  mark.messages = m_registry->QueuedTotal();
  return mark;
}

// ---- The loop ---------------------------------------------------------------------------------

void CRPApplication::AdvanceClock() {
  // m_clock exists only when virtualTickMs is set, so the dereference has a value; the scripted
  // backend is then given the current time.
  if (m_clock) m_clock->Advance(*m_options.virtualTickMs);
  if (ZwinGetBackend() == ZwinBackend::Scripted) ZwinSetClock(timeGetTime());
}

// Each tick steps the clock, counts itself, stamps the registry's tick time, delivers queued
// messages, updates objects, then the load manager and captured sound, in that order.
void CRPApplication::Tick() {
  // Nothing runs on the state the shutdown frees.
  if (AppState().shuttingDown || !m_registry) return;
  AdvanceClock();
  ++m_ticks;
  m_registry->SetTickTime(timeGetTime());
  m_registry->DeliverQueuedMessages();
  m_registry->UpdateObjects();
  UpdateLoadManager();
  PlayCapturedSound();
}

// Example: 50 ms at 22050 bytes per second adds 1102 bytes owed; with a 4096-byte block nothing
// advances until the debt reaches 4096, then one block goes and 4096 is taken off.
void CRPApplication::PlayCapturedSound() {
  if (m_options.soundCaptureFile.empty()) return;
  const uint32_t now = timeGetTime();
  const uint32_t elapsed = now - m_soundTime;
  m_soundTime = now;
  auto* waveSound = dynamic_cast<CRPWaveSound*>(m_registry->GetObjectById(kIdWaveSound, nullptr));
  const std::shared_ptr<CWaveOutDevice> device = waveSound != nullptr ? waveSound->GetDevice() : nullptr;
  // Without an open device, or with a zero block size that would keep the loop below from ever
  // ending, the debt is dropped.
  if (!device || !device->IsOpen() || device->GetBlockSize() == 0) {
    m_soundBytesOwed = 0;
    return;
  }
  // At most a ring's worth after a long pause.
  const uint64_t blockSize = device->GetBlockSize();
  m_soundBytesOwed = std::min<uint64_t>(m_soundBytesOwed + uint64_t{elapsed} * device->GetFormat().nAvgBytesPerSec / 1000,
                                        blockSize * CWaveOutDevice::kRingBlocks);
  while (m_soundBytesOwed >= blockSize) {
    // When the output advances nothing, the remaining debt is dropped and the loop ends.
    if (zwin::WaveOutAdvance(device->GetHandle(), 1) == 0) {
      m_soundBytesOwed = 0;
      break;
    }
    m_soundBytesOwed -= blockSize;
  }
}

// At most kMaxIdleWaitMs; 0 during shutdown or without a registry, which makes RunPass skip the
// wait. The load manager is asked only when the registry's wait is not already 0.
uint32_t CRPApplication::MsUntilDue() const {
  if (!m_registry || AppState().shuttingDown) return 0;
  const uint32_t now = timeGetTime();
  uint32_t due = std::min(m_registry->MsUntilDue(now), kMaxIdleWaitMs);
  if (const CRPObject* loader = m_registry->GetObjectById(kIdLoadMan, nullptr); loader != nullptr && due > 0)
    due = std::min(due, loader->MsUntilDue(now));
  return due;
}

// One pass: an idle wait on the real clock only, then one window message, a wait while a process
// runs, or a tick, then a tick in every case, then the tick-limit check.
std::optional<int32_t> CRPApplication::RunPass() {
  if (m_options.idleWait && !m_clock && !IsWaitingForProcess()) {
    if (const uint32_t due = MsUntilDue(); due > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, due, QS_ALLINPUT);
  }
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT's wParam is the code given to PostQuitMessage; Shutdown posts 0.
    if (msg.message == WM_QUIT) return static_cast<int32_t>(msg.wParam);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  } else if (IsWaitingForProcess()) {
    WaitMessage();
  } else {
    Tick();
  }
  Tick();
  if (m_options.maxTicks && m_ticks >= *m_options.maxTicks) {
    std::fprintf(stderr, "Reelplay: stopped after %llu ticks\n", static_cast<unsigned long long>(m_ticks));
    return kTickLimitExitCode;
  }
  return std::nullopt;
}

int32_t CRPApplication::Run() {
  while (true)
    if (std::optional<int32_t> code = RunPass()) return *code;
}

// ---- The window procedure ---------------------------------------------------------------------

void CRPApplication::RefreshCursor() {
  if (m_manager == nullptr || !m_registry || m_registry->GetObjectById(kIdCursor, nullptr) == nullptr) return;
  CRPObject::SendMsg(kMsgResume, kIdScriptManager, nullptr, kIdCursor, CReceiverGroup::TopLevel(), false);
}

// Example: with a centring of (192, 84), a point at (300, 100) is stored as (108, 16) in x, y and
// the MousePosX and MousePosY globals.
void CRPApplication::StoreMouse(LPARAM lParam, int32_t& x, int32_t& y) {
  x = GET_X_LPARAM(lParam) - DisplayCentring().x;
  y = GET_Y_LPARAM(lParam) - DisplayCentring().y;
  SetGlobalInteger("MousePosX", x);
  SetGlobalInteger("MousePosY", y);
}

void CRPApplication::OnActivate(HWND hwnd, WPARAM wParam) {
  // A non-zero high word means the window is minimised while being activated; it is shown
  // minimised and nothing else runs.
  if (HIWORD(wParam) != 0) {
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    return;
  }
  // Full screen centres the picture: the centring is half the space the screen leaves around it,
  // and the window is kept at screen size.
  if (AppState().fullScreen) {
    const int32_t width = GetSystemMetrics(SM_CXSCREEN);
    const int32_t height = GetSystemMetrics(SM_CYSCREEN);
    DisplayCentring() = CRPCentring{(width - CRPDisplay::kPictureWidth) / 2, (height - CRPDisplay::kPictureHeight) / 2};
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER);
  } else {
    DisplayCentring() = CRPCentring{};
    RECT outer{0, 0, CRPDisplay::kPictureWidth, CRPDisplay::kPictureHeight};
    AdjustWindowRect(&outer, kWindowedStyle, FALSE);
    SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  if (m_commands) m_commands->OnWindowActivated();
  UpdateWindow(hwnd);
  if (!m_registry || AppState().shuttingDown) return;
  if (CRPDisplay* display = CRPDisplay::Get()) display->OnAppActivate();
  // A snapshot of weak references is walked because an object's handler may delete objects or
  // change the active list.
  for (const CRPObjectRef& ref : m_registry->ActiveList().Snapshot())
    if (CRPObject* object = ref.Get()) object->OnAppActivate();
  RefreshCursor();
}

// Objects hear of the deactivation before the display, the reverse of the order in OnActivate.
void CRPApplication::OnDeactivate() {
  if (!m_registry || AppState().shuttingDown) return;
  for (const CRPObjectRef& ref : m_registry->ActiveList().Snapshot())
    if (CRPObject* object = ref.Get()) object->OnAppDeactivate();
  if (CRPDisplay* display = CRPDisplay::Get()) display->OnAppDeactivate();
}

// BeginPaint and EndPaint run on every WM_PAINT, so the update region is validated even when
// nothing is drawn.
void CRPApplication::OnPaint(HWND hwnd) {
  PAINTSTRUCT paint{};
  BeginPaint(hwnd, &paint);
  CRPDisplay* display = CRPDisplay::Get();
  if (!IsIconic(hwnd) && display != nullptr && !AppState().shuttingDown) {
    const CRPCentring& centring = DisplayCentring();
    const RECT screen = display->GetScreenRect();
    // The update rectangle moves into picture coordinates and is clipped to the display's screen
    // rectangle; an empty result becomes the zero rectangle, which is still passed to PaintRect.
    RECT r{paint.rcPaint.left - centring.x, paint.rcPaint.top - centring.y, paint.rcPaint.right - centring.x,
           paint.rcPaint.bottom - centring.y};
    r.left = std::max(r.left, screen.left);
    r.top = std::max(r.top, screen.top);
    r.right = std::min(r.right, screen.right);
    r.bottom = std::min(r.bottom, screen.bottom);
    if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 0, 0};
    display->PaintRect(r);
  }
  EndPaint(hwnd, &paint);
}

void CRPApplication::HandOverScript() {
  std::string name;
  if (!zwin::ReadHandOverScript(name) || m_interpreter == nullptr || AppState().shuttingDown) return;
  if (name.size() > 254) name.resize(254);
  m_registry->SetTickTime(timeGetTime());
  // The same path as INTERPRET: the waits, the final action and the input of
  // the script before are reset.
  m_interpreter->Interpret(name);
  SetActiveWindow(RPMainWindow());
}

LRESULT CRPApplication::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CRPKeyModifiers& held = KeyModifiers();
  CRPSystem* system = AppState().shuttingDown ? nullptr : m_system;
  int32_t x = 0;
  int32_t y = 0;
  switch (message) {
    case WM_CREATE:
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return 0;
    case WM_DESTROY:
      Shutdown();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) OnActivate(hwnd, wParam);
      else OnDeactivate();
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    // Closing does not go to the default procedure, so the window is not destroyed here;
    // CRPErrorManager::Quit handles the end.
    case WM_CLOSE:
      CRPErrorManager::Quit(true);
      return 0;
    case WM_SETCURSOR:
      RefreshCursor();
      return 0;
    case WM_DISPLAYCHANGE: {
      CRPDisplay* display = CRPDisplay::Get();
      // wParam is the new colour depth in bits per pixel: below 8 the program ends after a
      // message, exactly 8 turns on palette mode, above 8 repaints everything.
      if (display != nullptr && wParam < 8) {
        CRPErrorManager::ShowMessage(kMbOk, kStrNeed256Colors, kStrExiting);
        CRPErrorManager::Terminator().ExitProcess(1);
        return 0;
      }
      if (display != nullptr) {
        display->SetPaletteMode(wParam == 8);
        if (wParam > 8) display->RepaintAll();
      }
      // lParam carries the new screen width and height; the window is resized and repainted only
      // when the centring changes.
      if (AppState().fullScreen) {
        const int32_t width = LOWORD(static_cast<uintptr_t>(lParam));
        const int32_t height = HIWORD(static_cast<uintptr_t>(lParam));
        const CRPCentring centring{(width - CRPDisplay::kPictureWidth) / 2, (height - CRPDisplay::kPictureHeight) / 2};
        if (centring.x != DisplayCentring().x || centring.y != DisplayCentring().y) {
          DisplayCentring() = centring;
          SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER);
          InvalidateRect(hwnd, nullptr, FALSE);
          UpdateWindow(hwnd);
        }
      }
      return 0;
    }
    case WM_MOVE:
    case WM_SIZE:
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      const auto key = static_cast<uint8_t>(wParam & 0xFF);
      const int32_t down = message == WM_KEYDOWN ? 1 : 0;
      if (key == VK_SHIFT) held.shift = down;
      if (key == VK_CONTROL) held.control = down;
      if (key == VK_MENU) held.alt = down;
      if (system != nullptr) {
        if (down != 0) system->OnKeyDown(key, static_cast<uint32_t>(lParam));
        else system->OnKeyUp(key, static_cast<uint32_t>(lParam));
      }
      return 0;
    }
    case WM_CHAR:
    case WM_DEADCHAR:
      if (system != nullptr) {
        const auto character = static_cast<uint8_t>(wParam & 0xFF);
        if (message == WM_CHAR) system->OnCharacter(character, static_cast<uint32_t>(lParam));
        else system->OnDeadCharacter(character, static_cast<uint32_t>(lParam));
      }
      return 0;
    case WM_SYSKEYDOWN: {
      const auto key = static_cast<uint8_t>(wParam & 0xFF);
      if (key == VK_MENU) held.alt = 1;
      // Alt+F4 arrives as a system key; it quits through the error manager, and the key still goes
      // to the system and the default procedure.
      if (key == kVkF4 && held.alt != 0) CRPErrorManager::Quit(true);
      if (system != nullptr) system->OnKeyDown(key, static_cast<uint32_t>(lParam));
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_SYSKEYUP: {
      const auto key = static_cast<uint8_t>(wParam & 0xFF);
      if (system != nullptr) system->OnKeyUp(key, static_cast<uint32_t>(lParam));
      if (key == VK_MENU) held.alt = 0;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
      StoreMouse(lParam, x, y);
      if (system != nullptr) system->OnMouseMoved(x, y);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The second click of a double-click is a button down like the first.
      if (AppState().leftButtonUp) {
        AppState().leftButtonUp = false;
        StoreMouse(lParam, x, y);
        if (system != nullptr) system->OnButtonDown(x, y);
      }
      return 0;
    case WM_LBUTTONUP:
      // An up with no matching down is ignored, as is a repeated down, so the system sees strictly
      // paired button events.
      if (!AppState().leftButtonUp) {
        AppState().leftButtonUp = true;
        StoreMouse(lParam, x, y);
        if (system != nullptr) system->OnButtonUp(x, y);
      }
      return 0;
    case WM_PALETTECHANGED:
      // A palette change caused by this window is ignored, so realising the palette does not set
      // off another change; any other change is handled like WM_QUERYNEWPALETTE.
      if (reinterpret_cast<HWND>(wParam) == hwnd) return 0;
      [[fallthrough]];
    case WM_QUERYNEWPALETTE:
      if (CRPDisplay* display = CRPDisplay::Get(); display != nullptr && display->RealizePalette() != 0) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
      }
      return 0;
    case kMsgHandOver:
      HandOverScript();
      return 0;
    case kMsgUpdaterDone:
      if (m_commands) m_commands->OnUpdaterDone();
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// Before construction and after destruction the default procedure answers every message.
LRESULT ScriptWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CRPApplication* application = CRPApplication::Current();
  if (application == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return application->WindowProc(hwnd, message, wParam, lParam);
}

// ---- Shutdown -----------------------------------------------------------------------------------

void CRPApplication::Shutdown() {
  // Runs at most once, and not before Start has made the registry; setting shuttingDown first
  // stops Tick, painting and input from touching what is freed next.
  if (m_shutDown || !m_registry) return;
  m_shutDown = true;
  AppState().shuttingDown = true;
  if (!m_options.captureFile.empty() && RPMainWindow() != nullptr)
    ZwinCaptureWindow(RPMainWindow(), m_options.captureFile.c_str());
  if (m_options.listenForHandOver) zwin::HandOverListener::Stop();

  // The script's objects go first, while the display they draw on lives.
  for (const CRPObjectRef& ref : m_registry->AllObjects().Snapshot()) {
    CRPObject* object = ref.Get();
    if (object != nullptr && !object->m_locked) delete object;
  }
  m_registry->ActiveList().Clear();
  m_registry->InactiveList().Clear();
  m_registry->AllObjects().Clear();

  // Then the system objects, in the shutdown's order; the others after them.
  const int16_t order[] = {kIdDisplay,       kIdSystem,    kIdScriptManager, kIdCursor, kIdBigFile,
                           kIdCompressManager, kIdWaveSound, kIdErrorManager,  kIdFontManager, kIdLoadMan};
  if (m_manager != nullptr) m_manager->SetSystemCommands(nullptr);
  m_system = nullptr;
  m_manager = nullptr;
  // Each id in order is destroyed in turn; system objects with other ids remain until the sweep
  // after the services and macros go.
  for (int16_t id : order)
    for (auto& object : m_systemObjects)
      if (object && object->m_id == id) object.reset();
  m_registry->ClearQueue();
  m_registry->UpdateList().Clear();
  m_services.reset();
  ScriptMacros().Clear();
  for (auto& object : m_systemObjects) object.reset();
  m_systemObjects.clear();
  m_interpreter = nullptr;
  m_commands.reset();
  // Emptying the message table lets the next Start's RegisterMessageDefinitions fill it again,
  // since it fills only an empty table.
  MessageDefinitions().Clear();
  ObjectFactories().Clear();
  FreeLongShortTable();
  m_registry.reset();
  ResetFileSystems();
  zwin::ReleaseSingleInstance();
  PostQuitMessage(0);
}

int32_t RunReelplay(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  // The platform's line on a missing sound device names the program, as
  // its other lines on standard error do.
  zwin::SetSilentOutputNoticeName("Reelplay");
  int32_t code = 0;
  {
    CRPApplication application(CRPRunOptions::FromEnvironment());
    std::optional<int32_t> early = application.Start(line);
    code = early ? *early : application.Run();
  }
  ZwinShutdown();
  return code;
}
