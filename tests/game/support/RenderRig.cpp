/*
 * Builds an offscreen render path on the SDL backend and reads rendered frames back as pixels. The
 * constructor creates the screen, window and context, then the draw, resolve, compile, geometry,
 * sharing, bound, cull and camera objects, and wires them together. m_ready becomes true only
 * after every step succeeds. Frame runs the bound pass, cull pass and draw pass over a root, and
 * the destructor releases everything in reverse order before shutting the backend down.
 */
#include "RenderRig.h"

#include <cstdlib>
#include <cstring>

#include "ZNode.h"
#include "app/EngineObjects.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

RenderRig::RenderRig(int width, int height, const ZFrustum& view)
    : m_width(width), m_height(height) {
  // The backend is chosen before any object is created.
  ZwinSetBackend(ZwinBackend::Sdl);
  screen = CreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
  window = CreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
  context = CreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
  // An early return leaves m_ready false, so Frame then yields all-black frames.
  if (!screen || !window || !context) return;
  if (FAILED(
          window->Create(screen.Get(), "resources", 0, 0, width, height, nullptr, false, false)) ||
      FAILED(context->Attach(window.Get())) || FAILED(context->MakeCurrent()))
    return;
  draw = CreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
  resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                          IID_IZD3DResolveZUVShadersAction);
  compile = CreateByClassId<IZD3DCompileAction>(CLSID_ZD3DCompileAction, IID_IZD3DCompileAction);
  geometry = CreateByClassId<IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
  sharing = CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                        IID_IZOptimizeAttributesAction);
  bound = CreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
  cull = CreateByClassId<IZCullSortAction>(CLSID_ZCullSortAction, IID_IZCullSortAction);
  camera = CreateByClassId<IZCamera>(CLSID_ZCamera, IID_IZCamera);
  if (!draw || !resolve || !compile || !geometry || !sharing || !bound || !cull || !camera) return;
  if (FAILED(draw->SetContext(context.Get()))) return;
  resolve->SetDevice(screen->GetDevice());
  resolve->SetDrawAction(draw.Get());
  compile->SetDrawAction(draw.Get());
  geometry->SetDevice(screen->GetDevice());
  // The render services are handed compile, resolve, draw and geometry for the code under test to
  // use.
  services.Set(compile.Get(), resolve.Get(), draw.Get(), geometry.Get());
  camera->SetPosition(ZVector3(0, 0, 50));
  camera->SetTarget(ZVector3(0, 0, 0));
  camera->SetUp(ZVector3(0, 1, 0));
  camera->SetProjectionParameters(view);
  m_ready = SUCCEEDED(cull->SetCamera(camera.Get()));
}

RenderRig::~RenderRig() {
  // The services are cleared before the objects they hold are released.
  services.Clear();
  camera.Release();
  cull.Release();
  bound.Release();
  sharing.Release();
  geometry.Release();
  compile.Release();
  resolve.Release();
  draw.Release();
  context.Release();
  window.Release();
  screen.Release();
  // The backend shuts down only after the screen, the last object, is released.
  ZwinShutdown();
}

std::vector<DWORD> RenderRig::Frame(ZGroup* root, DWORD clear) {
  std::vector<DWORD> pixels;
  // A frame that fails reads as all black, so that callers may index it.
  auto failed = [&] {
    // The size is computed in size_t so that width times height cannot overflow an int.
    pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    return pixels;
  };
  if (!m_ready || !root) return failed();
  // Bounds are updated before culling, which reads them.
  bound->Apply(root);
  // Reset clears the previous frame's cull state before the new pass.
  cull->Reset();
  if (FAILED(cull->Apply(root))) return failed();
  // clear is read as 0x00RRGGBB with alpha fixed at 1. For example, 0x00FF8000 gives (1.0, 0.502,
  // 0.0, 1.0).
  const float colour[4] = {((clear >> 16) & 0xFF) / 255.0f, ((clear >> 8) & 0xFF) / 255.0f,
                           (clear & 0xFF) / 255.0f, 1.0f};
  context->SetClearColor(colour);
  if (FAILED(context->BeginScene())) return failed();
  context->Clear(3);
  D3DMATRIX projection;
  std::memcpy(&projection, camera->GetProjectionMatrix(), sizeof projection);
  context->SetProjectionMatrix(&projection);
  draw->SetViewMatrix(camera->GetViewMatrix());
  draw->Apply(cull->GetDrawList());
  context->EndScene();
  window->Present();
  UINT width = 0, height = 0;
  // A back buffer whose size differs from the rig's also counts as a failed frame.
  if (FAILED(ZwinD3D8ReadBackBuffer(screen->GetDevice(), &pixels, &width, &height)) ||
      static_cast<int>(width) != m_width || static_cast<int>(height) != m_height)
    return failed();
  return pixels;
}

bool RenderRig::UseGameBins() {
  // Both bin settings are applied only on a ready rig, and the second is skipped if the first
  // fails.
  return m_ready && SUCCEEDED(cull->SetBinCount(47)) && SUCCEEDED(cull->SetBinSortMode(46, kBinSortDisabled));
}

ZuvPtr<ZGroup> RenderRig::GameRoot() {
  ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
  root->SetName(ZString("Root Node"));
  // The camera sits at z 50 looking at the origin, so this fixed sphere at z 20 lies in front of
  // it.
  root->SetBounds(ZBoundSphere(ZVector3(0.0f, 0.0f, 20.0f), 1.0f));
  root->SetBoundMode(kUpdateModeStatic);
  return root;
}

// Only the low three bytes are compared, so alpha is ignored. For example, 0xFF102030 against
// 0x00122030 with tolerance 2 differs by 2 in one byte and passes.
bool NearColour(DWORD pixel, DWORD expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                 static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}
