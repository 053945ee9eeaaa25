/*
 * Drives the interactive 3D application. OnCreate builds the event mapper, the attribute
 * optimiser, the renderer through CreateRenderDevice, a camera and a cull-sort action, and then
 * InitGame makes the root container. Run repeats passes of TimedUpdate, which draws and updates,
 * and Pump, which dispatches queued events to HandleEvent, until m_Running leaves 1 or the pass
 * limit is reached. Renderer objects are created into the m_D3D members and copied into the
 * generic slots only when every required step succeeded. Frame code reads only the generic slots,
 * so a released or failed renderer makes Draw return early. A full-screen toggle releases and
 * rebuilds only renderer objects; the camera, root, scene, cull-sort action and attribute
 * optimiser survive it.
 */
#include "app/Zuv3dAppBase.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "IZD3DGeomHelper.h"
#include "IZEvent.h"
#include "IZResourceManager.h"
#include "ZAttribute.h"
#include "ZBmpWriter.h"
#include "ZImage.h"
#include "ZNode.h"
#include "ZuvLog.h"
#include "ZuvStorage.h"
#include "ZuvTime.h"
#include "app/CreateByClassId.h"
#include "app/DebugTextOverlay.h"
#include "app/ZuvHelpUnit.h"

// The class record of this application, chained to ZuvAppBase::c_class as its parent; that root
// record is its own parent, which ends any walk up the chain.
ZuvClass Zuv3dAppBase::c_class("Zuv3dAppBase", &ZuvAppBase::c_class, nullptr, nullptr, &g_ZuvHelpUnit, 1,
                               kComponentCategoryClass, nullptr);

namespace {
// The second renderer's class ids: no library of this system has them.
constexpr CLSID kSecondScreen = ZuvGuid("C9978CC3-D264-4607-8695-950228527463");

// The window messages' virtual keys the base reacts to.
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyReturn = 13;

// Copies the camera's floats in memory order into the Direct3D matrix; the static_assert stops the
// build if the sizes differ, but it cannot check that the element order matches.
void ToD3DMatrix(const ZMatrix4* matrix, D3DMATRIX* out) {
  static_assert(sizeof(ZMatrix4) == sizeof(D3DMATRIX), "both are 16 floats");
  std::memcpy(out, matrix, sizeof(D3DMATRIX));
}
}  // namespace

// A function-local static, created on first call and shared by every SaveScreenshot call in the
// program; the returned reference lets callers reset it, for example so numbering starts again at
// Screen000.bmp.
int& ScreenshotCounter() {
  static int c_counter = 0;
  return c_counter;
}

Zuv3dAppBase::Zuv3dAppBase() = default;

// Releases references in a fixed order before the members' own destructors run: the debug overlay
// first, then the renderer objects, resolve action and optimiser, and only then the root, camera,
// cull-sort action, scene, gather action and event mapper.
Zuv3dAppBase::~Zuv3dAppBase() {
  m_DebugText.reset();
  ReleaseRendererObjects();
  m_D3DResolveAction.Release();
  m_ResolveAction.Release();
  m_AttributeOptimizer.Release();
  m_Root.Release();
  m_Camera.Release();
  m_CullSortAction.Release();
  m_Scene.Release();
  m_GatherAction.Release();
  m_EventMapper.Release();
}

void Zuv3dAppBase::SetDebugText(std::unique_ptr<DebugTextOverlay> overlay) { m_DebugText = std::move(overlay); }

// ---- Creation -------------------------------------------------------------------------------

HRESULT Zuv3dAppBase::OnCreate() {
  // The mapper becomes an event source only if it could be made; Dispatch pumps each source, and
  // the window's input is routed to this mapper.
  m_EventMapper = CreateByClassId<IZWin32EventMapper>(CLSID_ZWin32EventMapper, IID_IZWin32EventMapper);
  if (m_EventMapper) AddSourceBack(m_EventMapper);
  // Looked up before any dispatch, because HandleEvent skips a category whose record is null.
  LookUpEventClasses();
  // Made before CreateRenderDevice because CreateDirect3DDevice hands this optimiser to each
  // resolve action it creates; a null optimiser is passed on as null.
  m_AttributeOptimizer =
      CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction, IID_IZOptimizeAttributesAction);

  // The renderer's creation hands the optimiser to its resolve action.
  if (FAILED(CreateRenderDevice())) return E_FAIL;

  m_Camera = CreateByClassId<IZCamera>(CLSID_ZCamera, IID_IZCamera);
  if (m_Camera) {
    m_Camera->SetPosition(ZVector3(7, 10, 4));
    m_Camera->SetTarget(ZVector3(0, 0, 0));
    m_Camera->SetUp(ZVector3(0, 1, 0));
    // The frustum spans 1.28 by 0.96 at the near plane of 1, a 4:3 ratio that matches the default
    // 800 x 600 window.
    m_Projection = ZFrustum(-0.64f, 0.64f, -0.48f, 0.48f, 1.0f, 1000.0f, false);
    m_Camera->SetProjectionParameters(m_Projection);
  }
  // Without a camera the cull-sort action still exists but gets a null camera, and Draw then skips
  // culling because it needs both.
  m_CullSortAction = CreateByClassId<IZCullSortAction>(CLSID_ZCullSortAction, IID_IZCullSortAction);
  if (m_CullSortAction) {
    m_CullSortAction->SetCamera(m_Camera.Get());
    m_CullSortAction->ReserveDrawList(512);
  }
  // Reached only after a renderer exists; 0 is returned whatever InitGame gives back, so a missing
  // root shows up as Draw's blank-frame path rather than as a creation failure.
  InitGame();
  return 0;
}

// When ZuvPeekZuvmo gives null, all three records stay null and HandleEvent hands every event to
// ZuvAppBase::HandleEvent.
void Zuv3dAppBase::LookUpEventClasses() {
  if (IZuvmo* zuvmo = ZuvPeekZuvmo()) {
    m_MouseEventClass = zuvmo->FindClass(CLSID_ZMouseEvent);
    m_KeyboardEventClass = zuvmo->FindClass(CLSID_ZKeyboardEvent);
    m_WindowEventClass = zuvmo->FindClass(CLSID_ZWindowEvent);
  }
}

HRESULT Zuv3dAppBase::InitGame() {
  // The root is reached through ZuvContainerOf on the typed object; if either step yields null,
  // m_Root stays null and E_FAIL is returned.
  ZuvPtr<IZTypedObject> root = CreateByClassId<IZTypedObject>(CLSID_ZContainer, IID_IZTypedObject);
  m_Root = ZuvContainerOf(root.Get());
  return m_Root ? 0 : E_FAIL;
}

// The name is kept only as a pointer for GetRendererFailure, so callers pass string literals that
// outlive this object.
HRESULT Zuv3dAppBase::RendererFailed(const char* objectName) {
  m_RendererFailure = objectName;
  g_GlobalApp_LogContext.Error() << "*** Unable to create the renderer : " << objectName << "\n";
  return E_FAIL;
}

HRESULT Zuv3dAppBase::CreateRenderDevice() {
  // Cleared first so GetRendererFailure reports only this attempt, not a failure from an earlier
  // toggle.
  m_RendererFailure = nullptr;
  HRESULT hr = 0;
  // Any kind other than 1 or 2 creates nothing and leaves hr at 0, so only SetDefaultRenderStates
  // runs.
  if (m_RendererKind == kRendererDirect3D) {
    hr = CreateDirect3DDevice();
  } else if (m_RendererKind == kRendererSecond) {
    // Nothing registers the second renderer: its screen cannot be made.
    ZuvPtr<IUnknown> screen = CreateByClassId<IUnknown>(kSecondScreen, IID_IUnknown);
    hr = RendererFailed("second renderer's screen");
  }
  if (FAILED(hr)) return hr;
  return SetDefaultRenderStates();
}

uint32_t Zuv3dAppBase::ChooseDisplayMode(IZD3DDisplayMode** modes, uint32_t count) {
  uint32_t chosen = 0;
  bool matched = false;
  // Every mode is checked without stopping, so the last match wins. Take the default settings and
  // three modes: 0 = 800x600 at 16 bits, 1 = 800x600 at 32 bits and 60 Hz, 2 = 800x600 at 24 bits
  // and 60 Hz. Modes 1 and 2 both match, and 2 is returned.
  for (uint32_t i = 0; i < count; ++i) {
    // Null entries are skipped, not dereferenced.
    if (!modes[i]) continue;
    uint32_t width = 0, height = 0;
    modes[i]->GetSize(&width, &height);
    const unsigned bits = modes[i]->GetBitsPerPixel();
    const unsigned rate = modes[i]->GetRefreshRate();
    if (width == static_cast<uint32_t>(m_ScreenWidth) && height == static_cast<uint32_t>(m_ScreenHeight) &&
        bits >= m_MinBitsPerPixel && bits <= m_MaxBitsPerPixel && rate >= m_MinRefreshRate &&
        rate <= m_MaxRefreshRate) {
      chosen = i;
      matched = true;
    }
  }
  // With no match, chosen is still 0, and 0 is returned even when count is 0; CreateDirect3DDevice
  // checks count before indexing with it.
  if (!matched) {
    g_GlobalApp_LogContext.Warning().PrintF(
        "No display mode of %d x %d at %u-%u bits and %u-%u Hz - using mode 0\n", m_ScreenWidth,
        m_ScreenHeight, m_MinBitsPerPixel, m_MaxBitsPerPixel, m_MinRefreshRate, m_MaxRefreshRate);
  }
  return chosen;
}

HRESULT Zuv3dAppBase::CreateDirect3DDevice() {
  // The first request for a ZRenderDLL class loads the library.
  ZuvPtr<IZD3DScreen> screen = CreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
  if (!screen) return RendererFailed("ZD3DScreen");
  m_D3DScreen = screen;
  if (m_FullScreen) {
    uint32_t count = 0;
    IZD3DDisplayMode** modes = screen->GetDisplayModes(&count);
    // A null mode array counts as zero modes, so ChooseDisplayMode reads nothing.
    const uint32_t chosen = ChooseDisplayMode(modes, modes ? count : 0);
    // When no mode exists at index chosen, SelectDisplayMode gets null.
    screen->SelectDisplayMode(modes && count > chosen ? modes[chosen] : nullptr, 2);
  }

  ZuvPtr<IZD3DWindow> window = CreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
  if (!window) return RendererFailed("ZD3DWindow");
  m_D3DWindow = window;
  // The title is the AppName config variable, which ZuvAppBase::Create sets before OnCreate runs.
  const ZString title = ZuvGetConfigVar("AppName");
  if (FAILED(window->Create(screen.Get(), title, 0, 0, m_ScreenWidth, m_ScreenHeight, nullptr, m_FullScreen != 0,
                            m_NoHardwareTnL != 0)))
    return RendererFailed("ZD3DWindow");
  // The window delivers its input to the event mapper, which Dispatch pumps as a source; a null
  // mapper is passed on as null.
  window->SetEventSink(m_EventMapper.Get());

  ZuvPtr<IZD3DContext> context = CreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
  if (!context) return RendererFailed("ZD3DContext");
  m_D3DContext = context;
  // The context is attached to the window and made current before the draw action receives it.
  context->Attach(window.Get());
  context->MakeCurrent();
  // This orange clear colour lasts only until SetDefaultRenderStates, which CreateRenderDevice
  // calls next and which sets black on the same context through the generic slot.
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  context->SetClearColor(orange);

  ZuvPtr<IZD3DDrawAction> draw = CreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
  if (!draw) return RendererFailed("ZD3DDrawAction");
  m_D3DDrawAction = draw;
  draw->SetContext(context.Get());

  IDirect3DDevice8* device = screen->GetDevice();
  // A new resolve action is made on every renderer creation, replacing the one kept across
  // ReleaseRenderDevice; if it cannot be made, the member becomes null and creation still
  // succeeds.
  m_D3DResolveAction = CreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                                     IID_IZD3DResolveZUVShadersAction);
  if (m_D3DResolveAction) {
    m_D3DResolveAction->SetDevice(device);
    m_D3DResolveAction->SetDrawAction(draw.Get());
    m_D3DResolveAction->SetAttributeOptimiser(m_AttributeOptimizer.Get());
  }
  // The compile action and geometry helper are optional: a null result is stored without failing.
  m_D3DCompileAction = CreateByClassId<IZD3DCompileAction>(CLSID_ZD3DCompileAction, IID_IZD3DCompileAction);
  if (m_D3DCompileAction) m_D3DCompileAction->SetDrawAction(draw.Get());
  m_D3DGeomHelper = CreateByClassId<IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
  if (m_D3DGeomHelper) m_D3DGeomHelper->SetDevice(device);

  // The generic slots are filled only here, after every required object exists; an earlier return
  // leaves them as they were, which after ReleaseRenderDevice means null.
  m_DrawAction = m_D3DDrawAction;
  m_Context = m_D3DContext;
  m_Window = m_D3DWindow;
  m_Screen = m_D3DScreen;
  m_ResolveAction = m_D3DResolveAction;
  m_CompileAction = m_D3DCompileAction;
  m_GeomHelper = m_D3DGeomHelper;
  return 0;
}

HRESULT Zuv3dAppBase::SetDefaultRenderStates() {
  if (m_Context) {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Context->SetClearColor(black);
  }
  // With no draw action there is nowhere to install defaults, and this still counts as success.
  if (!m_DrawAction) return 0;
  // Held while they are installed: the draw action keeps its own
  // references.
  ZuvPtr<ZCullFace> cull = ZuvCreateContainer<ZCullFace>();
  ZuvPtr<ZShadeMode> shade = ZuvCreateContainer<ZShadeMode>();
  ZuvPtr<ZFillMode> fill = ZuvCreateContainer<ZFillMode>();
  // If any of the three cannot be made, none of them is installed, but the existing defaults are
  // still shared below.
  if (cull && shade && fill) {
    cull->SetCullMode(kCullModeBack);
    shade->SetShadeMode(kShadeModeSmooth);
    fill->SetFillMode(kFillModeSolid);
    for (ZAttribute* attribute : {static_cast<ZAttribute*>(cull.Get()), static_cast<ZAttribute*>(shade.Get()),
                                  static_cast<ZAttribute*>(fill.Get())}) {
      attribute->SetDirty();
      m_DrawAction->AddDefaultAttribute(attribute);
    }
  }
  // The defaults become the resource manager's shared instances.
  ZuvPtr<IZResourceManager> resources =
      CreateByClassId<IZResourceManager>(CLSID_ZResourceManager, IID_IZResourceManager);
  uint32_t count = 0;
  ZAttribute* const* defaults = m_DrawAction->GetDefaultAttributes(&count);
  // With no resource manager or no default list, the unshared defaults stay installed and 0 is
  // still returned.
  if (!resources || !defaults) return 0;
  // A copy: installing an attribute changes the draw action's list.
  std::vector<ZuvPtr<ZAttribute>> attributes(defaults, defaults + count);
  for (ZuvPtr<ZAttribute>& attribute : attributes) {
    // The shared flag is set before ShareGraph is called; when ShareGraph returns null, the
    // original attribute is added back in place of a shared one.
    attribute->SetFlags(static_cast<uint8_t>(attribute->GetFlags() | kContainerFlagShared));
    ZContainer* shared = resources->ShareGraph(attribute.Get());
    m_DrawAction->AddDefaultAttribute(shared ? static_cast<ZAttribute*>(shared) : attribute.Get());
  }
  return 0;
}

HRESULT Zuv3dAppBase::ReleaseRenderDevice() {
  // The display mode is restored only when full screen was on, using the screen before it is
  // released below.
  if (m_FullScreen && m_D3DScreen) m_D3DScreen->RestoreDisplayMode();
  // The resolve action stays, but lets go of the device whose window goes.
  if (m_D3DResolveAction) m_D3DResolveAction->SetDevice(nullptr);
  ReleaseRendererObjects();
  return 0;
}

// Both the Direct3D members and the generic slots are cleared, so Draw's null checks stop it until
// a new renderer is copied in.
void Zuv3dAppBase::ReleaseRendererObjects() {
  m_D3DDrawAction.Release();
  m_D3DContext.Release();
  m_D3DWindow.Release();
  m_D3DScreen.Release();
  m_D3DCompileAction.Release();
  m_D3DGeomHelper.Release();
  m_DrawAction.Release();
  m_Context.Release();
  m_Window.Release();
  m_Screen.Release();
  m_CompileAction.Release();
  m_GeomHelper.Release();
}

HRESULT Zuv3dAppBase::SetFullScreen(bool fullScreen) {
  // HandleEvent calls this from inside Dispatch, so this Pump runs nested within Run's Pump; it
  // dispatches pending events between releasing the old renderer and creating the new one.
  ReleaseRenderDevice();
  Pump();
  // Set before creation because CreateDirect3DDevice reads it both to pick a display mode and when
  // creating the window.
  m_FullScreen = fullScreen ? 1 : 0;
  const HRESULT hr = CreateRenderDevice();
  // Without a renderer there is nothing to draw on: the loop ends.
  if (FAILED(hr)) m_Running = 0;
  return hr;
}

HRESULT Zuv3dAppBase::Shutdown() {
  ReleaseRenderDevice();
  return 0;
}

// ---- The loop -----------------------------------------------------------------------------------

int32_t Zuv3dAppBase::Run() {
  uint32_t previous = ZuvGetSystemTime();
  int32_t result = 0;
  // A do-while, so one pass runs even if m_Running is already 0.
  do {
    // The hook runs before the time is read, so anything it changes in ZuvGetSystemTime counts
    // toward this pass's frame time.
    if (m_PassHook) m_PassHook();
    const uint32_t now = ZuvGetSystemTime();
    // Unsigned subtraction survives the clock wrapping: previous 0xFFFFFFF0 and now 0x10 give 32
    // ms. The first pass measures almost nothing, because previous was read just before it.
    const int frameMs = static_cast<int>(now - previous);
    TimedUpdate(frameMs);
    if (m_UpdateHook) m_UpdateHook(frameMs);
    previous = now;
    // Pump always returns 0, so Run returns 0 as well.
    result = Pump();
    ++m_PassCount;
    // The limit ends only a loop that is still running, so m_PassLimitReached is set only when the
    // limit, not an event, stopped it. With a limit of 3, the loop ends after the third pass, when
    // m_PassCount reaches 3.
    if (m_PassLimit != 0 && m_PassCount >= m_PassLimit && m_Running == 1) {
      m_Running = 0;
      m_PassLimitReached = true;
    }
  } while (m_Running == 1);
  return result;
}

void Zuv3dAppBase::TimedUpdate(int ms) {
  // Wall-clock figures come from the steady clock: the engine's clock may
  // be the virtual one of a headless run.
  using WallClock = std::chrono::steady_clock;
  const WallClock::time_point start = WallClock::now();
  // When drawing is off, the measured draw time covers only the clearing of the debug text.
  if (m_DrawEnabled) {
    Draw(ms);
  } else if (m_DebugText) {
    // Nothing draws the frame's debug text: it is dropped as when hidden.
    m_DebugText->Clear();
  }
  const WallClock::time_point drawn = WallClock::now();
  // Engine timer slot 0 brackets only Update, not Draw.
  ZuvStartTimer(0);
  Update(ms);
  ZuvStopTimer(0);
  const WallClock::time_point updated = WallClock::now();
  // Both figures are overwritten every pass, so they describe only the last pass.
  m_LastDrawWallNs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(drawn - start).count());
  m_LastUpdateWallNs =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(updated - drawn).count());
}

void Zuv3dAppBase::Update(int) {}

void Zuv3dAppBase::Draw(int) {
  // Any missing generic slot, as after a release or a failed toggle, skips the frame without
  // presenting.
  if (!m_Context || !m_DrawAction || !m_Window) return;
  // With no root a blank frame is still cleared and presented, and the cull-sort action is reset
  // so its draw list holds nothing stale.
  if (!m_Root) {
    if (m_CullSortAction) m_CullSortAction->Reset();
    m_Context->BeginScene();
    m_Context->Clear(kZD3DClearTarget | kZD3DClearDepth);
    m_Context->EndScene();
    m_Window->Present();
    if (m_PresentHook) m_PresentHook();
    return;
  }
  ZDisplayList* list = nullptr;
  // Culling needs both the action and the camera; otherwise list stays null and only the scene
  // graph is drawn.
  if (m_CullSortAction && m_Camera) {
    m_CullSortAction->Reset();
    m_CullSortAction->Apply(m_Root.Get());
    list = m_CullSortAction->GetDrawList();
  }
  PreRender();
  m_Context->BeginScene();
  m_Context->Clear(kZD3DClearTarget | kZD3DClearDepth);
  // Without a camera the context keeps whatever projection and view it last had.
  if (m_Camera) {
    D3DMATRIX projection;
    ToD3DMatrix(m_Camera->GetProjectionMatrix(), &projection);
    m_Context->SetProjectionMatrix(&projection);
    m_DrawAction->SetViewMatrix(m_Camera->GetViewMatrix());
  }
  // The scene graph is drawn before PreDrawScene and before the culled list.
  if (m_Scene) m_DrawAction->DrawGraph(m_Scene.Get());
  PreDrawScene();
  if (list) m_DrawAction->Apply(list);
  PostDrawScene();
  // Hidden text is discarded each frame, just as TimedUpdate does when drawing is off.
  if (m_DebugTextVisible == 0) {
    if (m_DebugText) m_DebugText->Clear();
  } else if (m_DebugText) {
    m_DebugText->Draw(m_DrawAction.Get());
  }
  m_Context->EndScene();
  m_Window->Present();
  // The present hook runs after Present on both the blank path and the normal one.
  if (m_PresentHook) m_PresentHook();
}

int32_t Zuv3dAppBase::Pump() {
  // Dispatch runs at least once even with an empty queue, because it also pumps the event sources;
  // further calls follow while PeekEvent reports more.
  int32_t result = Dispatch();
  while (PeekEvent()) result = Dispatch();
  (void)result;
  return 0;
}

// ---- Events ---------------------------------------------------------------------------------------

int32_t Zuv3dAppBase::HandleEvent(IZEvent* event) {
  // The answer 1 lets Dispatch pass the event to later listeners; 0 stops delivery, and Escape and
  // a close request use it.
  if (!event) return 1;
  // Mouse events are passed on untouched.
  if (m_MouseEventClass && EventMatches(event, m_MouseEventClass)) return 1;
  if (m_KeyboardEventClass && EventMatches(event, m_KeyboardEventClass)) {
    ZuvPtr<IZKeyboardEvent> key;
    if (SUCCEEDED(event->QueryInterface(IID_IZKeyboardEvent, reinterpret_cast<void**>(&key))) && key) {
      if (key->GetKey() == kKeyEscape) {
        m_Running = 0;
        return 0;
      }
      // Return toggles only with the system-key modifier; the event is still passed on, even when
      // the new renderer failed and ended the loop.
      if (key->GetKey() == kKeyReturn && (key->GetModifiers() & kZEventModifierSystemKey)) {
        g_GlobalApp_LogContext.Info() << "Toggle\n";
        SetFullScreen(m_FullScreen == 0);
      }
    }
    return 1;
  }
  if (m_WindowEventClass && EventMatches(event, m_WindowEventClass)) {
    ZuvPtr<IZWindowEvent> window;
    if (SUCCEEDED(event->QueryInterface(IID_IZWindowEvent, reinterpret_cast<void**>(&window))) && window &&
        window->GetType() == kWindowEventCloseRequested) {
      m_Running = 0;
      return 0;
    }
    return 1;
  }
  // Events outside the three categories fall to the base, which passes them on.
  return ZuvAppBase::HandleEvent(event);
}

// ---- Screenshots ------------------------------------------------------------------------------------

HRESULT Zuv3dAppBase::SaveScreenshot(const char* fileName, IZStorage* storage) {
  // Says why nothing was written, and passes the result on.
  auto failed = [](const char* name, const char* why, HRESULT hr) {
    g_GlobalApp_LogContext.Error().PrintF("*** Unable to save the screenshot%s%s : %s (0x%08x)\n", name ? " " : "",
                                          name ? name : "", why, static_cast<uint32_t>(hr));
    return hr;
  };
  if (!m_Window) return failed(fileName, "there is no window", E_FAIL);
  ZuvPtr<IZTypedObject> object = CreateByClassId<IZTypedObject>(CLSID_ZImage, IID_IZTypedObject);
  ZuvPtr<ZImage> image = static_cast<ZImage*>(ZuvContainerOf(object.Get()));
  if (!image) return failed(fileName, "no image could be made", E_OUTOFMEMORY);
  uint32_t width = 0, height = 0;
  m_Window->GetClientSize(&width, &height);
  // The client size is cut to 16 bits, so a width of 70000 would become 4464.
  image->SetWidth(static_cast<uint16_t>(width));
  image->SetHeight(static_cast<uint16_t>(height));
  image->Initialize();
  // The window sets the picture's final size.
  HRESULT hr = m_Window->GetFrontBuffer(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                        image.Get(), 0, 0);
  // A failed read returns before any file is named or created, so no empty file is left.
  if (FAILED(hr)) return failed(fileName, "the window's picture cannot be read", hr);
  // After ZuvAppBase::Create has installed its multi storage, the default storage is that multi
  // storage with its mounted folders.
  if (!storage) storage = ZuvGetDefaultStorage();
  if (!storage) return failed(fileName, "there is no folder to write to", E_FAIL);

  char name[32];
  if (!fileName) {
    // Counting starts at the shared counter. With Screen000 and Screen001 present and the counter
    // at 0, the loop tries both names and settles on Screen002.bmp, leaving the counter at 2. The
    // counter is not advanced after writing, so the next call finds Screen002 and moves on.
    std::snprintf(name, sizeof name, "Screen%03d.bmp", ScreenshotCounter());
    for (;;) {
      IZStream* existing = nullptr;
      // Any failure to open ends the search, and that name is treated as free.
      if (FAILED(storage->OpenStream(name, kZuvModeRead, &existing)) || !existing) break;
      existing->Release();
      ++ScreenshotCounter();
      std::snprintf(name, sizeof name, "Screen%03d.bmp", ScreenshotCounter());
    }
    fileName = name;
  }
  IZStream* stream = nullptr;
  hr = storage->CreateStream(fileName, kZuvModeWrite | kZuvModeFlag4, &stream);
  if (FAILED(hr) || !stream) return failed(fileName, "the file cannot be made", FAILED(hr) ? hr : E_FAIL);
  hr = WriteBmp(image.Get(), stream, false, 0);
  stream->Release();
  if (FAILED(hr)) return failed(fileName, "the file cannot be written", hr);
  // The logged size is the image's own, which GetFrontBuffer may have changed from the requested
  // one.
  g_GlobalApp_LogContext.Info().PrintF("Screenshot saved : %s (%d x %d)\n", fileName,
                                       static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
  return 0;
}
