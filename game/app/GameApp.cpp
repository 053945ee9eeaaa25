#include "app/GameApp.h"

#include "IZEvent.h"
#include "ZNode.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GameServices.h"
#include "app/RenderServices.h"
#include "frontend/Fonts.h"
#include "win/kernel.h"

GameApp* g_GameApp = nullptr;

namespace {
constexpr uint32_t kKeyEscape = 27;
}  // namespace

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
  if (g_GraphicalResourceManager == &m_Resources) {
    g_GraphicalResourceManager = nullptr;
    g_RenderServices.Clear();
  }
  m_Audio.Release();
  if (g_AudioResourceManager == &m_Audio) g_AudioResourceManager = nullptr;
}

HRESULT GameApp::OnCreate() {
  g_GraphicalResourceManager = &m_Resources;
  g_AudioResourceManager = &m_Audio;

  zwin_srand(GetTickCount());

  BOOL active = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  m_ScreenSaverWasActive = active ? 1 : 0;
  if (active) SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
  SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);

  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  m_ScreenSaverRunningSet = 0;
  m_KeyboardHookSet = 0;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    g_GlobalApp_LogContext.Info() << "Windows 95 based platform detected\n";
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
    m_ScreenSaverRunningSet = 1;
  } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    g_GlobalApp_LogContext.Info() << "NT based platform detected\n";
    m_KeyboardHook = SetWindowsHookExA(WH_KEYBOARD_LL, &GameApp::GameKeyboardHook, GetModuleHandleA(nullptr), 0);
    m_KeyboardHookSet = 1;
  } else {
    g_GlobalApp_LogContext.Error() << "Unrecognised platform - some operations may not act as expected\n";
  }
  m_PlatformPrepared = true;
  return Zuv3dAppBase::OnCreate();
}

void GameApp::Update(int ms) {
  Zuv3dAppBase::Update(ms);
  m_Audio.Update(ms);
}

HRESULT GameApp::Shutdown() {
  if (m_Resources.IsInitialised()) m_Resources.ReleaseAll();
  if (g_GraphicalResourceManager == &m_Resources) g_RenderServices.Clear();
  m_Audio.Release();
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

HRESULT GameApp::InitGame() {
  g_RenderServices.Set(GetCompileAction(), GetResolveAction(), GetDrawAction(), GetGeomHelper());
  ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
  if (!root) return E_FAIL;
  root->SetName(ZString("Root Node"));
  root->SetBounds(ZBoundSphere(ZVector3(0.0f, 0.0f, 20.0f), 1.0f));
  root->SetBoundMode(kUpdateModeStatic);
  if (!m_Resources.Init(root, &g_RenderServices, GetAttributeOptimizer()))
    g_GlobalApp_LogContext.Info() << "**** ERROR **** Error! Graphical resource manager init failed.\n";
  m_Root = root.Get();
  m_Audio.Init();
  return 0;
}

HRESULT GameApp::SetDefaultRenderStates() {
  const HRESULT hr = Zuv3dAppBase::SetDefaultRenderStates();
  g_RenderServices.Set(GetCompileAction(), GetResolveAction(), GetDrawAction(), GetGeomHelper());
  m_Resources.SetupShadingEffects();
  return hr;
}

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
  if (m_Screen) m_Screen->Reserved2(reinterpret_cast<void*>(static_cast<intptr_t>(x)),
                                    reinterpret_cast<void*>(static_cast<intptr_t>(y)));
}
