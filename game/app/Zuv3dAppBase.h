// Zuv3dAppBase: the interactive 3D application. On top of ZuvAppBase it
// makes the window-event mapper its event source, creates the renderer by
// class id (which loads ZRenderDLL), a camera and a cull-sort action, and
// runs the main loop: each pass draws a frame of the root node, updates,
// then pumps events, until the running flag is cleared (window close,
// Escape here, Alt+Escape in the game). Alt+Return switches between full
// screen and a window by making the renderer again; the camera, the root,
// the scene and the cull-sort action survive that.
//
// Frame: cull-sort the root into a draw list; begin the scene, clear, load
// the camera's projection and view; draw the scene's lights at once, the
// draw list, then the debug text overlay (or discard its text while it is
// hidden); end the scene and present. The draw list belongs to the
// cull-sort action and stays valid until its next Reset: nothing releases
// it.
//
// Renderer kind 1 is Direct3D (ZRenderDLL). Kind 2, a second renderer,
// has classes in no library of this system: asking for it fails like a
// missing renderer.
//
// Changes from the plain design:
// - The renderer's objects are checked: when the screen, window, context
//   or draw action cannot be made (no ZRenderDLL in "ZUV/bin", no display),
//   "*** Unable to create the renderer : " and the object's name go to the
//   error log, OnCreate skips game initialisation and fails, and the
//   program ends in order with exit code 1. The plain design goes on, and
//   its frame code would crash on the missing objects. A toggle whose new
//   renderer cannot be made ends the loop the same way.
// - Full screen with no display mode matching the settings still selects
//   mode 0, and says so in the warning log.
// - A screenshot is the window's own picture (see ZD3DWindow), and it is
//   logged: "Screenshot saved : " with the file and the picture's size, or
//   "*** Unable to save the screenshot" with the reason; a picture that
//   cannot be read writes no file (the plain design wrote an empty one and
//   said nothing either way).
// - Every creation of the renderer hands the attribute optimiser to its new
//   resolve action (the plain design hands it once, in 3D creation, and
//   the resolve action of a display toggle went without).
// - The main loop takes a hook run before every pass (the program's
//   virtual clock), one run after every present (the capture of the last
//   frame), one run after every update with the pass's frame time (the
//   capture of the sound) and a pass limit after which it ends as on a
//   window close (headless runs); none is set by default.
// - Drawing can be switched off for headless runs: a pass then skips its
//   draw step (cull-sort, draw, present; the frame's debug text is
//   dropped) and only updates. Each pass's draw step and update are timed
//   on the wall clock, for the run's report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "IZD3DCompileAction.h"
#include "IZD3DContext.h"
#include "IZD3DDrawAction.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZD3DScreen.h"
#include "IZD3DWindow.h"
#include "IZOptimizeAttributesAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZFrustum.h"
#include "ZGatherSceneAction.h"
#include "ZGeomHelper.h"
#include "ZScene.h"
#include "app/ZuvAppBase.h"

class DebugTextOverlay;

class Zuv3dAppBase : public ZuvAppBase {
 public:
  static ZuvClass c_class;

  // Renderer kinds.
  static constexpr int kRendererDirect3D = 1;
  static constexpr int kRendererSecond = 2;

  Zuv3dAppBase();
  ~Zuv3dAppBase() override;

  ZuvClass* GetClass() override { return &c_class; }
  // The main loop: one TimedUpdate and one Pump a pass while m_Running is
  // 1; the last Pump's result.
  int32_t Run() override;
  // 3D creation: event mapper, attribute optimiser, renderer, camera,
  // cull-sort action, then InitGame. E_FAIL, without InitGame, when the
  // renderer could not be made.
  HRESULT OnCreate() override;
  // Releases the renderer; 0.
  HRESULT Shutdown() override;

  // Makes the root: an empty container.
  virtual HRESULT InitGame();
  // Draw (unless drawing is off), then Update (inside engine timer slot
  // 0); both timed on the wall clock.
  virtual void TimedUpdate(int ms);
  virtual void Update(int ms);
  virtual void Draw(int ms);
  virtual void PreDrawScene() {}
  virtual void PostDrawScene() {}
  // Creates the renderer of m_RendererKind, then SetDefaultRenderStates.
  // E_FAIL when an object could not be made (GetRendererFailure names it).
  virtual HRESULT CreateRenderDevice();
  virtual HRESULT SetDefaultRenderStates();
  virtual HRESULT ReleaseRenderDevice();
  // Releases the renderer, pumps, and makes it again with the new setting.
  virtual HRESULT SetFullScreen(bool fullScreen);
  virtual void PreRender() {}

  // The base reaction to events: Escape and a window close end the loop,
  // Alt+Return toggles full screen, everything else goes on.
  int32_t HandleEvent(IZEvent* event) override;

  // Pumps and dispatches until the queue is empty.
  int32_t Pump();
  // Writes the window's picture as a BMP: to `fileName`, else to the first
  // "Screen%03d.bmp" that does not exist yet; through `storage`, else the
  // default storage. 0, or the failure (logged) of the window or the
  // storage.
  HRESULT SaveScreenshot(const char* fileName, IZStorage* storage);

  // Headless runs: a hook run before every pass of the main loop, and the
  // number of passes after which the loop ends (0: no limit).
  void SetPassHook(std::function<void()> hook) { m_PassHook = std::move(hook); }
  void SetPassLimit(uint64_t passes) { m_PassLimit = passes; }
  // Run after every Present (a capture of the frame shown).
  void SetPresentHook(std::function<void()> hook) { m_PresentHook = std::move(hook); }
  // Run after every pass's update with its frame time in ms (a capture of
  // the sound of that time).
  void SetUpdateHook(std::function<void(int)> hook) { m_UpdateHook = std::move(hook); }
  // Off: each pass skips its draw step and only updates (on by default).
  void SetDrawEnabled(bool enabled) { m_DrawEnabled = enabled; }
  bool IsDrawEnabled() const { return m_DrawEnabled; }
  // The wall-clock time of the last pass's draw step and of its update, in
  // nanoseconds.
  uint64_t GetLastDrawWallNs() const { return m_LastDrawWallNs; }
  uint64_t GetLastUpdateWallNs() const { return m_LastUpdateWallNs; }
  uint64_t GetPassCount() const { return m_PassCount; }
  bool PassLimitReached() const { return m_PassLimitReached; }
  // The renderer object that could not be made last, or null.
  const char* GetRendererFailure() const { return m_RendererFailure; }

  bool IsRunning() const { return m_Running == 1; }
  void SetRunning(bool running) { m_Running = running ? 1 : 0; }

  // The generic renderer slots (the active renderer's objects).
  IZD3DScreen* GetScreen() const { return m_Screen.Get(); }
  IZD3DWindow* GetWindow() const { return m_Window.Get(); }
  IZD3DContext* GetContext() const { return m_Context.Get(); }
  IZD3DDrawAction* GetDrawAction() const { return m_DrawAction.Get(); }
  IZOptimizeAttributesAction* GetAttributeOptimizer() const { return m_AttributeOptimizer.Get(); }
  IZD3DResolveZUVShadersAction* GetResolveAction() const { return m_ResolveAction.Get(); }
  IZD3DCompileAction* GetCompileAction() const { return m_CompileAction.Get(); }
  IZGeomHelper* GetGeomHelper() const { return m_GeomHelper.Get(); }
  IZCamera* GetCamera() const { return m_Camera.Get(); }
  IZCullSortAction* GetCullSortAction() const { return m_CullSortAction.Get(); }
  IZWin32EventMapper* GetEventMapper() const { return m_EventMapper.Get(); }
  ZContainer* GetRoot() const { return m_Root.Get(); }
  DebugTextOverlay* GetDebugText() const { return m_DebugText.get(); }
  // Takes the overlay (null removes it).
  void SetDebugText(std::unique_ptr<DebugTextOverlay> overlay);
  void SetDebugTextVisible(bool visible) { m_DebugTextVisible = visible ? 1 : 0; }

  // Start-up settings (the command line writes them before Create).
  int m_RendererKind = kRendererSecond;
  int m_ScreenWidth = 800;
  int m_ScreenHeight = 600;
  uint8_t m_FullScreen = 0;
  uint8_t m_NoHardwareTnL = 0;
  uint8_t m_MinBitsPerPixel = 24;
  uint8_t m_MaxBitsPerPixel = 32;
  uint8_t m_MinRefreshRate = 60;
  uint8_t m_MaxRefreshRate = 60;

 protected:
  // The class records of mouse, keyboard and window events, which
  // HandleEvent tells events apart by.
  void LookUpEventClasses();
  // Direct3D creation; E_FAIL when an object could not be made.
  HRESULT CreateDirect3DDevice();
  // The index of the display mode for full screen (the last that matches
  // the settings, else 0).
  uint32_t ChooseDisplayMode(IZD3DDisplayMode** modes, uint32_t count);
  HRESULT RendererFailed(const char* objectName);
  // The renderer's objects but the resolve action and the attribute
  // optimiser, which survive a new device.
  void ReleaseRendererObjects();

  ZuvPtr<IZWin32EventMapper> m_EventMapper;
  ZuvClass* m_MouseEventClass = nullptr;
  ZuvClass* m_KeyboardEventClass = nullptr;
  ZuvClass* m_WindowEventClass = nullptr;

  ZuvPtr<IZGatherSceneAction> m_GatherAction;
  ZuvPtr<IZScene> m_Scene;
  ZuvPtr<IZCullSortAction> m_CullSortAction;
  ZuvPtr<IZCamera> m_Camera;
  ZFrustum m_Projection{-0.64f, 0.64f, -0.48f, 0.48f, 1.0f, 1000.0f, false};
  ZuvPtr<ZContainer> m_Root;
  std::unique_ptr<DebugTextOverlay> m_DebugText;
  uint8_t m_DebugTextVisible = 1;
  uint8_t m_Running = 1;

  // Generic slots: frame code uses only these.
  ZuvPtr<IZD3DScreen> m_Screen;
  ZuvPtr<IZD3DWindow> m_Window;
  ZuvPtr<IZD3DContext> m_Context;
  ZuvPtr<IZD3DDrawAction> m_DrawAction;
  ZuvPtr<IZOptimizeAttributesAction> m_AttributeOptimizer;
  ZuvPtr<IZD3DResolveZUVShadersAction> m_ResolveAction;
  ZuvPtr<IZD3DCompileAction> m_CompileAction;
  ZuvPtr<IZGeomHelper> m_GeomHelper;

  // The Direct3D renderer's objects.
  ZuvPtr<IZD3DScreen> m_D3DScreen;
  ZuvPtr<IZD3DWindow> m_D3DWindow;
  ZuvPtr<IZD3DContext> m_D3DContext;
  ZuvPtr<IZD3DDrawAction> m_D3DDrawAction;
  ZuvPtr<IZD3DResolveZUVShadersAction> m_D3DResolveAction;
  ZuvPtr<IZD3DCompileAction> m_D3DCompileAction;
  ZuvPtr<IZGeomHelper> m_D3DGeomHelper;

 private:
  std::function<void()> m_PassHook;
  std::function<void()> m_PresentHook;
  std::function<void(int)> m_UpdateHook;
  uint64_t m_PassLimit = 0;
  uint64_t m_PassCount = 0;
  bool m_PassLimitReached = false;
  bool m_DrawEnabled = true;
  uint64_t m_LastDrawWallNs = 0;
  uint64_t m_LastUpdateWallNs = 0;
  const char* m_RendererFailure = nullptr;
};

// The program-wide screenshot counter (the next number SaveScreenshot
// tries), for tests.
int& ScreenshotCounter();
