// The Direct3D layer's draw calls against a frame that only clears and
// presents, side by side, on a 640 x 480 device under SDL's offscreen driver
// (Mesa's software renderer). Each frame ends with glFinish, so that the
// time is the drawing's and not the queueing's. Frames of many small draws:
// single triangles from user memory (DrawPrimitiveUP), indexed ones from
// user memory, and single triangles from a vertex buffer (DrawPrimitive).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZuvBenchRatio.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 480;
constexpr int kFrames = 10;

struct Vertex {
  float x, y, z, rhw;
  DWORD color;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

SDL_Window* g_window = nullptr;
SDL_Window* Resolve(HWND) { return g_window; }
HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0xD3D8)); }

void Fail(const char* what) {
  std::fprintf(stderr, "%s (%s)\n", what, SDL_GetError());
  std::exit(1);
}

// Small triangles spread over the screen, 3 vertices each.
std::vector<Vertex> Triangles(int count) {
  std::vector<Vertex> v;
  for (int i = 0; i < count; ++i) {
    float x = static_cast<float>(i * 37 % (kWidth - 20)), y = static_cast<float>(i * 53 % (kHeight - 20));
    DWORD color = 0xFF000000u | static_cast<DWORD>(i * 2654435761u >> 8);
    v.push_back({x, y, 0.5f, 1, color});
    v.push_back({x + 16, y, 0.5f, 1, color});
    v.push_back({x, y + 16, 0.5f, 1, color});
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  ZuvBench bench(argc, argv);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("no video");
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  g_window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  if (!g_window) Fail("no window");
  ZwinD3D8SetWindowResolver(&Resolve);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice8* device = nullptr;
  if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                       &device)))
    Fail("no device");
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetVertexShader(kFvf);

  const int draws = bench.Quick() ? 100 : 1000;
  const std::vector<Vertex> triangles = Triangles(draws);
  std::vector<WORD> indices = {0, 1, 2};
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(triangles.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY,
                                        kFvf, D3DPOOL_MANAGED, &buffer)))
    Fail("no vertex buffer");
  BYTE* locked = nullptr;
  buffer->Lock(0, 0, &locked, 0);
  std::memcpy(locked, triangles.data(), triangles.size() * sizeof(Vertex));
  buffer->Unlock();

  // Frames of `drawn` work each, finished.
  auto frames = [&](auto drawn) {
    return [&, drawn](ZuvStopwatch&) {
      for (int f = 0; f < kFrames; ++f) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        device->BeginScene();
        drawn();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        glFinish();
      }
    };
  };
  const auto clearAndPresent = frames([] {});
  const std::string n = std::to_string(draws);
  bench.Compare(n + " DrawPrimitiveUP triangles a frame / clear and present", frames([&] {
                  for (int i = 0; i < draws; ++i)
                    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &triangles[3 * i], sizeof(Vertex));
                }),
                clearAndPresent);
  bench.Compare(n + " DrawIndexedPrimitiveUP triangles a frame / clear and present", frames([&] {
                  for (int i = 0; i < draws; ++i)
                    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices.data(), D3DFMT_INDEX16,
                                                   &triangles[3 * i], sizeof(Vertex));
                }),
                clearAndPresent);
  bench.Compare(n + " DrawPrimitive triangles from a vertex buffer / clear and present", frames([&] {
                  device->SetStreamSource(0, buffer, sizeof(Vertex));
                  for (int i = 0; i < draws; ++i) device->DrawPrimitive(D3DPT_TRIANGLELIST, 3 * i, 1);
                }),
                clearAndPresent);

  buffer->Release();
  device->Release();
  d3d->Release();
  ZwinD3D8SetWindowResolver(nullptr);
  // Mesa's memory kept until exit stays with a library that is loaded.
  ZwinKeepGlLibrariesLoaded();
  SDL_DestroyWindow(g_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return bench.Finish();
}

// Mesa keeps a little memory until exit: a sanitized build of this program
// suppresses the system libraries' leaks, and a leak of the project's own
// still fails it.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" ZUV_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
