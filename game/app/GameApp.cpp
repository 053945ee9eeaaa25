/*
 * Runs the game's application object from construction to shutdown. The constructor fixes the
 * display settings; OnCreate publishes this object's service members as program-wide pointers and
 * adjusts the platform before the base creation runs. InitGame then builds the root group, tasks,
 * resources, debug text, data, scene and front-end start, sending every request as a message to
 * m_GameRoot. Each frame, Update advances the clock, camera, world, resources and sound, and
 * PostDrawScene measures frame durations for the profiling overlay. Shutdown and the destructor
 * undo the platform changes once, and clear each global only while it still points at this
 * object's member.
 */
#include "app/GameApp.h"

#include <algorithm>
#include <cstddef>

#include "IZEvent.h"
#include "ZAttribute.h"
#include "ZLight.h"
#include "ZMField.h"
#include "ZNode.h"
#include "ZuvLog.h"
#include "ZuvTime.h"
#include "app/DebugTextOverlay.h"
#include "app/EngineObjects.h"
#include "app/GameServices.h"
#include "app/RenderServices.h"
#include "frontend/Fonts.h"
#include "tasks/FrontendMessageIds.h"
#include "tasks/MessageIds.h"
#include "tasks/RoundReport.h"
#include "win/kernel.h"

GameApp* g_GameApp = nullptr;

namespace {
// The key code HandleEvent compares a keyboard event's key with.
constexpr uint32_t kKeyEscape = 27;

// Task types the application creates.
constexpr int kTaskTimer = 1000;
constexpr int kTaskFrontEnd = 1001;
constexpr int kTaskInput = 1002;
constexpr int kTaskWater = 1007;
constexpr int kTaskParticle = 1008;
constexpr int kTaskDebug = 1012;
constexpr int kTaskGameModeEvent = 1013;
constexpr int kTaskCheats = 1014;
constexpr int kTaskStartupLogo = 1015;
constexpr int kTaskWiper = 1016;
constexpr int kTaskAudio = 1119;

// The front end's first screen without a saved game: the languages.
constexpr int kMsgLanguageScreen = 15096;

// Control groups of the Input Task.
constexpr int kGroupFirstPlayer = 0;
constexpr int kGroupFrontEnd = 12;
constexpr int kGroupDebugKeys = 13;

// The game values initialisation and the frame read.
constexpr int kValueCameraHeight = 2000004;
constexpr int kValueEffectVolume = 8000009;
constexpr int kValueMusicVolume = 8000010;

constexpr const char* kDebugFontPath = "ZEF\\font.tga";

// The engine timer of the profiling display and of the frame's parts.
constexpr int kProfilingTimer = 5;
// Update times each of its three parts (world, graphical resources, sound) with this timer,
// starting and stopping it around each.
constexpr int kFrameTimer = 10;

// DirectInput key codes of the camera keys.
constexpr int kKeyRightShift = 54;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyInsert = 210;
constexpr int kKeyHome = 199;
constexpr int kKeyPageUp = 201;
constexpr int kKeyDelete = 211;
constexpr int kKeyEnd = 207;
constexpr int kKeyPageDown = 209;

// The render bins: 47, shapes to 10 (opaque) and 11 (transparent) unless
// a resource says otherwise; bin 46 is never drawn (hidden groups).
constexpr uint32_t kBinCount = 47;
constexpr uint8_t kOpaqueBin = 10;
constexpr uint8_t kTransparentBin = 11;
constexpr uint32_t kHiddenBin = 46;
// CreateScene gives every bin the texture sort first and then overrides these six, so this list
// wins over the general setting.
constexpr uint32_t kBackToFrontBins[] = {3, 11, 22, 23, 24, 25};
}  // namespace

// m_CheckText is bound to the text layer's switch itself, so writing through the member changes
// the front end's setting. The display request is 800x600 at exactly 16 bits per pixel, full
// screen.
GameApp::GameApp() : m_CheckText(g_CheckText) {
  ZuvSetDebugOutEnableMask(55);
  m_MinBitsPerPixel = 16;
  m_MaxBitsPerPixel = 16;
  m_ScreenWidth = 800;
  m_ScreenHeight = 600;
  m_FullScreen = 1;
  m_NoHardwareTnL = 0;
}

GameApp::~GameApp() {
  // The platform is put back even when Shutdown never ran.
  if (m_PlatformPrepared) GameApp::Shutdown();
  // Each global is cleared only while it still points at this object's member, so services
  // published by another application stay in place.
  if (g_GameDataStore == &m_GameData) g_GameDataStore = nullptr;
  if (m_CursorHidden) {
    ShowCursor(TRUE);
    m_CursorHidden = false;
  }
  if (g_GraphicalResourceManager == &m_Resources) {
    g_GraphicalResourceManager = nullptr;
    g_RenderServices.Clear();
  }
  m_Audio.Release();
  if (g_AudioResourceManager == &m_Audio) g_AudioResourceManager = nullptr;
  if (g_WeaponList == &m_Weapons) g_WeaponList = nullptr;
  if (g_GameModeManager == &m_GameModes) g_GameModeManager = nullptr;
  if (g_DebugTextStream == m_DebugTextStream.get()) g_DebugTextStream = nullptr;
  // g_GameRoot is cleared by the root itself, destroyed last.
}

HRESULT GameApp::OnCreate() {
  PreparePlatform();
  const HRESULT hr = Zuv3dAppBase::OnCreate();
  // A success from the base becomes E_FAIL when m_StartupDataMissing was set during creation; a
  // failure from the base is returned unchanged.
  if (SUCCEEDED(hr) && m_StartupDataMissing) return E_FAIL;
  return hr;
}

void GameApp::PreparePlatform() {
  g_GameRoot = &m_GameRoot;
  g_GraphicalResourceManager = &m_Resources;
  g_GameDataStore = &m_GameData;
  g_AudioResourceManager = &m_Audio;
  g_WeaponList = &m_Weapons;
  g_GameModeManager = &m_GameModes;

  // The tick count seeds the runtime only when SetSeed did not choose a seed. m_Seed keeps
  // whichever was used, so GetSeed reports it.
  if (!m_SeedSet) m_Seed = GetTickCount();
  zwin_srand(m_Seed);

  BOOL active = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  // Remembered so that Shutdown switches the screen saver back on only if it was on before.
  m_ScreenSaverWasActive = active ? 1 : 0;
  if (active) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
  SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);

  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Both flags start at 0, so Shutdown undoes only what this platform branch set.
  m_ScreenSaverRunningSet = 0;
  m_KeyboardHookSet = 0;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    g_GlobalApp_LogContext.Info() << "Windows 95 based platform detected\n";
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
    m_ScreenSaverRunningSet = 1;
  } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    g_GlobalApp_LogContext.Info() << "NT based platform detected\n";
    // Thread id 0 makes the low-level hook cover the whole desktop, not just this thread; Shutdown
    // unhooks it when m_KeyboardHookSet is 1.
    m_KeyboardHook = SetWindowsHookExA(WH_KEYBOARD_LL, &GameApp::GameKeyboardHook, GetModuleHandleA(nullptr), 0);
    m_KeyboardHookSet = 1;
  } else {
    g_GlobalApp_LogContext.Error() << "Unrecognised platform - some operations may not act as expected\n";
  }
  m_PlatformPrepared = true;
}

void GameApp::TimedUpdate(int ms) {
  Zuv3dAppBase::TimedUpdate(ms);
  RoundReport::AddWallFrame(GetLastUpdateWallNs(), GetLastDrawWallNs());
  // A headless run that ends with the match: this pass is the last.
  if (m_ExitAtEnd) {
    const RoundReport* report = RoundReport::GetActive();
    // Clearing m_Running after the base pass lets this pass finish before the program shuts down.
    if (report && report->EndOfMatchSeen()) m_Running = 0;
  }
}

void GameApp::Update(int) {
  const int elapsed = m_GameRoot.GetElapsedMs();
  // For example, 150 ms becomes 40 and 60 ms stays 60. A negative elapsed time passes through the
  // clamp unchanged, but the resources below receive 0.
  m_FrameTime = ClampFrameTime(elapsed);
  // Keys are read before easing, so a target chosen this frame already moves the camera a quarter
  // of the way now.
  if (m_CameraMovesAllowed) ReadCameraKeys();
  EaseCamera();

  ZuvStartTimer(kFrameTimer);
  m_GameRoot.UpdateWorld(m_FrameTime);
  // Whoever sets the camera height moves the camera, eased over the next
  // frames.
  float height = 0.0f;
  if (m_GameData.GetFloat(kValueCameraHeight, &height)) m_CameraTarget.y = height;
  ZuvStopTimer(kFrameTimer);

  ZuvStartTimer(kFrameTimer);
  // The animation clock keeps the real time.
  m_Resources.Update(static_cast<uint32_t>(std::max(elapsed, 0)));
  ZuvStopTimer(kFrameTimer);

  ZuvStartTimer(kFrameTimer);
  m_Audio.Update(m_FrameTime);
  ZuvStopTimer(kFrameTimer);
}

bool GameApp::IsKeyDown(int key) {
  uint8_t down = 0;
  m_GameRoot.SendMessage(MSG_INPUT_GET_KEY_STATE, key, &down);
  return down != 0;
}

// Left shift's factor 0.5 wins over right shift's 3. Insert beats Home, which beats PageUp; with
// none pressed the target stays. For example, Home with right shift aims at (-150, 0, 120).
void GameApp::ReadCameraKeys() {
  const bool rightShift = IsKeyDown(kKeyRightShift);
  const bool leftShift = IsKeyDown(kKeyLeftShift);
  const float f = leftShift ? 0.5f : rightShift ? 3.0f : 1.0f;
  if (IsKeyDown(kKeyInsert)) {
    m_CameraTarget = ZVector3(-75.0f * f, 0.0f, 35.0f * f);
  } else if (IsKeyDown(kKeyHome)) {
    m_CameraTarget = ZVector3(-50.0f * f, 0.0f, 40.0f * f);
  } else if (IsKeyDown(kKeyPageUp)) {
    m_CameraTarget = ZVector3(0.0f, 0.0f, 50.0f * f);
  }
  if (IsKeyDown(kKeyDelete)) {
    m_CameraTargetUp = ZVector3(0.0f, -1.0f, 0.0f);
  } else if (IsKeyDown(kKeyEnd)) {
    m_CameraTargetUp = ZVector3(-1.0f, 0.0f, 0.0f);
  } else if (IsKeyDown(kKeyPageDown)) {
    m_CameraTargetUp = ZVector3(0.0f, 1.0f, 0.0f);
  }
}

// Each frame closes 25% of the remaining gap. For example, z = 50 heading to 35 gives 46.25, then
// 43.4375. The up vector is blended the same way, and the camera always looks at the origin.
void GameApp::EaseCamera() {
  m_CameraPosition = m_CameraPosition * 0.75f + m_CameraTarget * 0.25f;
  m_CameraUp = m_CameraUp * 0.75f + m_CameraTargetUp * 0.25f;
  if (m_Camera) {
    m_Camera->SetUp(m_CameraUp);
    m_Camera->SetPosition(m_CameraPosition);
    m_Camera->SetTarget(ZVector3(0.0f, 0.0f, 0.0f));
  }
}

// The first call only starts the timer. Each later call stores the duration since the previous
// call in the ring, then restarts the timer at the end.
void GameApp::PostDrawScene() {
  if (m_ProfilingFirstCall) {
    m_ProfilingFirstCall = false;
    ZuvStartTimer(kProfilingTimer);
    return;
  }
  const uint32_t latest = ZuvTimeAsMicroSeconds(ZuvStopTimer(kProfilingTimer));
  m_FrameDurations[m_DurationIndex] = latest;
  uint64_t sum = 0;
  uint32_t smallest = UINT32_MAX;
  uint32_t largest = 0;
  // m_DurationCount starts at 1, so the first stored duration is averaged alone and the division
  // never sees 0.
  for (int i = 0; i < m_DurationCount; ++i) {
    sum += m_FrameDurations[i];
    smallest = std::min(smallest, m_FrameDurations[i]);
    largest = std::max(largest, m_FrameDurations[i]);
  }
  const uint32_t average = static_cast<uint32_t>(sum / static_cast<uint64_t>(m_DurationCount));
  if (m_ProfilingOverlay) {
    // A duration of 0 (a clock that did not move) has no rate: that frame
    // writes nothing.
    if (g_DebugTextStream && latest != 0 && average != 0 && smallest != 0) {
      ZTextStream& out = *g_DebugTextStream;
      auto rate = [&out](uint32_t microseconds) -> ZTextStream& {
        out.SetWidth(5);
        out.SetPrecision(2);
        // A rate in frames per second, width 5 and 2 decimals: for example, 20000 microseconds
        // prints 50.00.
        return out << 1000000.0f / static_cast<float>(microseconds);
      };
      out << "Now:";
      rate(latest) << "    Avg:";
      rate(average) << "\n";
      out << "Min:";
      // The longest duration gives the lowest rate, so it is printed as Min, and the shortest as
      // Max.
      rate(largest) << "    Max:";
      rate(smallest) << "\n";
    }
    // Wraps at 200 slots. The count grows to 200 and then stays there, so after that the
    // statistics cover the last 200 frames.
    m_DurationIndex = (m_DurationIndex + 1) % kProfiledFrames;
    m_DurationCount = std::min(m_DurationCount + 1, kProfiledFrames);
  }
  ZuvStartTimer(kProfilingTimer);
}

HRESULT GameApp::Shutdown() {
  // Tasks and entities go before the resources they may still hold are released.
  m_GameRoot.SendMessage(MSG_DELETE_ALL_TASKS, 0, nullptr);
  m_GameRoot.SendMessage(MSG_DELETE_ALL_ENTITIES, 0, nullptr);
  if (m_Resources.IsInitialised()) m_Resources.ReleaseAll();
  if (g_GraphicalResourceManager == &m_Resources) g_RenderServices.Clear();
  m_Audio.Release();
  m_Root.Release();
  m_Scene.Release();
  m_GatherAction.Release();
  // The global is cleared before the stream is destroyed, so no writer reaches a freed stream.
  if (g_DebugTextStream == m_DebugTextStream.get()) g_DebugTextStream = nullptr;
  m_DebugTextStream.reset();
  // Guarded by m_PlatformPrepared, so only a prepared platform is restored, and only once.
  if (m_PlatformPrepared) {
    if (m_ScreenSaverWasActive) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
    if (m_ScreenSaverRunningSet) SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
    if (m_KeyboardHookSet) UnhookWindowsHookEx(m_KeyboardHook);
    m_KeyboardHook = nullptr;
    m_KeyboardHookSet = 0;
    m_ScreenSaverRunningSet = 0;
    m_ScreenSaverWasActive = 0;
    m_PlatformPrepared = false;
  }
  return Zuv3dAppBase::Shutdown();
}

void GameApp::CreateTask(int typeId) { m_GameRoot.SendMessage(MSG_CREATE_TASK, typeId, nullptr); }

HRESULT GameApp::InitGame() {
  g_RenderServices.Set(GetCompileAction(), GetResolveAction(), GetDrawAction(), GetGeomHelper());
  ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
  if (!root) return E_FAIL;
  root->SetName(ZString("Root Node"));
  root->SetBounds(ZBoundSphere(ZVector3(0.0f, 0.0f, 20.0f), 1.0f));
  root->SetBoundMode(kUpdateModeStatic);
  // The run's report comes first, so that it sees every message of the run.
  if (!m_RoundReportFile.empty() || m_ExitAtEnd) m_GameRoot.AddChild(new RoundReport(m_RoundReportFile, m_Seed));
  CreateTask(kTaskInput);
  if (!m_Resources.Init(root, &g_RenderServices, GetAttributeOptimizer())) {
    g_GlobalApp_LogContext.Info() << "**** ERROR **** Error! Graphical resource manager init failed.\n";
    // Without its start-up sections the game has nothing to show: OnCreate
    // fails the start-up once the game is set up, and the program says what
    // is missing.
    m_StartupDataMissing = true;
  } else {
    m_Resources.ReportMissingBundles();
  }
  // m_Root is kept even when the resource init failed; start-up fails later in OnCreate.
  m_Root = root.Get();
  m_Audio.Init();
  CreateTask(kTaskDebug);

  auto overlay = std::make_unique<DebugTextOverlay>();
  overlay->LoadFont(kDebugFontPath);
  m_DebugTextStream = std::make_unique<ZTextStream>();
  // The stream is pointed at the overlay's buffer before the overlay is handed over, and only then
  // published as g_DebugTextStream.
  overlay->GetTextStream(*m_DebugTextStream);
  SetDebugText(std::move(overlay));
  g_DebugTextStream = m_DebugTextStream.get();

  ConvertDataFiles();
  RegisterGameValues();
  LoadDataFiles(true);
  LoadDataFiles(false);
  BuildModeIndex();

  CreateScene(root.Get());

  CreateTask(kTaskGameModeEvent);
  CreateTask(kTaskTimer);
  CreateTask(kTaskParticle);
  CreateTask(kTaskAudio);
  RegisterDefaultBindings();
  // The debug keys' control group is enabled or disabled according to the /debug-keys setting.
  m_GameRoot.SendMessage(m_DebugKeysEnabled ? MSG_INPUT_ENABLE_OWNER : MSG_INPUT_DISABLE_OWNER, kGroupDebugKeys,
                         nullptr);

  // Kept aside or held before LoadLanguage below saves the game.
  LoadSaveGame();
  int musicLevel = 0;
  if (m_GameData.GetInt(kValueMusicVolume, &musicLevel)) m_Audio.SetMusicVolumeLevel(static_cast<unsigned>(musicLevel));
  float effectVolume = 0.0f;
  if (m_GameData.GetFloat(kValueEffectVolume, &effectVolume)) m_Audio.SetSfxVolume(effectVolume);
  // Language 1 is used when the store has no language value. LoadLanguage also saves the game.
  int language = 1;
  m_GameData.GetInt(kGameValueLanguage, &language);
  LoadLanguage(language);
  CreateTask(kTaskWiper);

  // With both the front end and the logos on, only the logo task starts here, and the resources
  // take one update of 0 ms.
  if (m_FrontEndOn && m_LogosOn) {
    CreateTask(kTaskStartupLogo);
    m_Resources.Update(0);
  } else {
    CreateTask(kTaskFrontEnd);
    CreateTask(kTaskWater);
    CreateTask(kTaskCheats);
    if (m_FrontEndOn) {
      // A loaded saved game opens the title; otherwise the request is the language screen's
      // message.
      m_GameRoot.SendMessage(m_SavedGameLoaded ? MSG_FE_SHOW_TITLE : kMsgLanguageScreen, 0, nullptr);
    } else {
      // Straight into a game: the front end's keys off, the first
      // player's on, the others' off.
      m_GameRoot.SendMessage(MSG_INPUT_DISABLE_OWNER, kGroupFrontEnd, nullptr);
      m_GameRoot.SendMessage(MSG_INPUT_ENABLE_OWNER, kGroupFirstPlayer, nullptr);
      for (int group = 1; group <= 3; ++group) m_GameRoot.SendMessage(MSG_INPUT_DISABLE_OWNER, group, nullptr);
      m_GameRoot.SendMessage(MSG_FE_LEAVE_TO_GAME, 0, nullptr);
    }
  }

  // The window takes the focus; the cursor is hidden in its corner.
  if (HWND window = ZuvGetMainHwnd()) {
    SetForegroundWindow(window);
    SetFocus(window);
    // ShowCursor keeps a count, so the cursor is hidden only once per object. The destructor's
    // single ShowCursor(TRUE) then balances it.
    if (!m_CursorHidden) ShowCursor(FALSE);
    m_CursorHidden = true;
    RECT rect{};
    if (GetWindowRect(window, &rect)) SetCursorPos(rect.right, rect.bottom);
  }
  // Returns 0 even when the start-up data is missing; OnCreate turns that case into E_FAIL.
  return 0;
}

void GameApp::CreateScene(ZGroup* root) {
  if (ZuvPtr<ZDirectionalLight> light = MakeContainer<ZDirectionalLight>()) {
    light->SetName(ZString("Main Light"));
    light->SetEnable(true);
    light->SetAmbientColor(ZColor3f(0.25f, 0.25f, 0.25f));
    light->SetDiffuseColor(ZColor3f(1.0f, 1.0f, 1.0f));
    light->SetSpecularColor(ZColor3f(1.0f, 1.0f, 1.0f));
    ZVector3 direction(0.0f, -1.0f, -1.0f);
    direction.Normalize();
    light->SetDirection(direction);
    // The byte distance of m_Children from the group's ZContainer base, which tells ZuvAppendMFCtr
    // which field of the root to append the light to.
    const auto offset = static_cast<uint32_t>(reinterpret_cast<const char*>(&root->m_Children) -
                                              reinterpret_cast<const char*>(static_cast<ZContainer*>(root)));
    ZuvAppendMFCtr(root, offset, 0, light.Get());
  }
  if (m_Camera) {
    // These match the easing members' starting values, so the first frames' easing does not move
    // the camera.
    m_Camera->SetPosition(ZVector3(0.0f, 0.0f, 50.0f));
    m_Camera->SetTarget(ZVector3(0.0f, 0.0f, 0.0f));
    m_Camera->SetUp(ZVector3(0.0f, 1.0f, 0.0f));
    m_Projection.orthographic = false;
    m_Projection.near = 1.0f;
    m_Camera->SetProjectionParameters(m_Projection);
  }
  m_Scene = CreateByClassId<IZScene>(CLSID_ZScene, IID_IZScene);
  m_GatherAction = CreateByClassId<IZGatherSceneAction>(CLSID_ZGatherSceneAction, IID_IZGatherSceneAction);
  // The root's contents are gathered into the scene only when both objects were created.
  if (m_Scene && m_GatherAction) {
    m_GatherAction->SetScene(m_Scene.Get());
    m_GatherAction->Apply(root);
  }
  if (m_CullSortAction) {
    m_CullSortAction->SetBinCount(kBinCount);
    m_CullSortAction->SetDefaultBin(0, kOpaqueBin);
    m_CullSortAction->SetDefaultBin(1, kTransparentBin);
    for (uint32_t bin = 0; bin < kBinCount; ++bin) m_CullSortAction->SetBinSortMode(bin, kBinSortTexture);
    for (uint32_t bin : kBackToFrontBins) m_CullSortAction->SetBinSortMode(bin, kBinSortBackToFront);
    m_CullSortAction->SetBinSortMode(kHiddenBin, kBinSortDisabled);
  }
}

HRESULT GameApp::SetDefaultRenderStates() {
  if (m_DrawAction) {
    // The lighting-off attribute is added before the base's states are set.
    if (ZuvPtr<ZLightingEnable> lighting = MakeContainer<ZLightingEnable>()) {
      lighting->SetEnable(false);
      lighting->SetDirty();
      m_DrawAction->AddDefaultAttribute(lighting.Get());
    }
  }
  const HRESULT hr = Zuv3dAppBase::SetDefaultRenderStates();
  // Set after the base call so the optimiser and the render services get the actions of the device
  // just created.
  if (m_AttributeOptimizer) m_AttributeOptimizer->SetContext(m_DrawAction.Get());
  g_RenderServices.Set(GetCompileAction(), GetResolveAction(), GetDrawAction(), GetGeomHelper());
  if (m_Context) {
    const float sky[4] = {0.17647059f, 0.6509804f, 1.0f, 1.0f};
    m_Context->SetClearColor(sky);
  }
  m_Resources.SetupShadingEffects();
  return hr;
}

// Returning 1 swallows the key, both press and release. GetKeyState reports a key as down with a
// negative value. Every other key goes to the next hook.
LRESULT GameApp::GameKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION &&
      (wParam == WM_KEYDOWN || wParam == WM_KEYUP || wParam == WM_SYSKEYDOWN || wParam == WM_SYSKEYUP)) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const bool alt = (key->flags & LLKHF_ALTDOWN) != 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if ((key->vkCode == VK_TAB && alt) || (key->vkCode == VK_ESCAPE && (alt || control)) ||
        (key->vkCode == VK_DELETE && alt && control))
      return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

int32_t GameApp::HandleEvent(IZEvent* event) {
  if (event && m_KeyboardEventClass && EventMatches(event, m_KeyboardEventClass)) {
    ZuvPtr<IZKeyboardEvent> key;
    if (SUCCEEDED(event->QueryInterface(IID_IZKeyboardEvent, reinterpret_cast<void**>(&key))) && key &&
        key->GetKey() == kKeyEscape) {
      // Escape with the system-key flag stops the main loop and returns 0. Plain Escape returns 1
      // without reaching the base handler.
      if (key->GetModifiers() & kZEventModifierSystemKey) {
        m_Running = 0;
        return 0;
      }
      return 1;
    }
  }
  return Zuv3dAppBase::HandleEvent(event);
}

void GameApp::SetScreenOffset(int x, int y) {
  // The coordinates travel through intptr_t as the operation's pointer arguments; nothing happens
  // without a screen.
  if (m_Screen) m_Screen->Reserved2(reinterpret_cast<void*>(static_cast<intptr_t>(x)),
                                    reinterpret_cast<void*>(static_cast<intptr_t>(y)));
}
