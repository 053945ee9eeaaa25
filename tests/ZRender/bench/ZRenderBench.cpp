// Frames per second of the game's renderer in a 640 x 480 window under
// SDL's offscreen driver (Mesa's software renderer). The renderer and the
// procedural geometry library are loaded by class id from a home of their
// own, as the demo scene test loads them, and each frame is drawn as the
// game draws one. Measured: a bare frame (begin, clear, end, present) and
// scenes of N shapes (N = 16, 256, 1024), half effect-shaded textured quads
// and half procedural boxes, each under its own transform, lit by one
// directional light; and scenes of N effect quads only, whose draws all
// have one look. Each frame ends with glFinish, because presenting on the
// offscreen driver does not wait for the drawing.
//
// Counters: fps, the frames per second; vs_bare, a scene's frames per
// second over the bare frame's in the same run, and x_bare, its frame time
// over the bare frame's (both present when the bare frame ran first, that
// is, unless a filter left it out).
//
// Where the mixed scene's time went under llvmpipe: a draw whose fragment
// state differs from the draw before (textured quad after untextured box
// and back) makes llvmpipe store 33 KB of that state in its frame, 8 MB a
// frame at 256 shapes, freed at the frame's end and given back to the
// system by glibc, so the next frame faulted every page in again. The
// device keeps the fragment state of the textured draw for the untextured
// one now; MALLOC_TRIM_THRESHOLD_=1000000000 shows whether a frame still
// pays for it.
//
// What the mixed scene costs beyond the quads-only one is the boxes'
// geometry: each box is 24 vertices and 12 triangles drawn without culling,
// so 256 shapes make 1792 triangles against the quads' 512. Drawn with the
// boxes cut to 2 triangles each, the mixed scene costs about a third less;
// without the boxes, half. Giving the boxes the quads' vertex arrays, their
// material or their fragment state (so that every draw has one fixed-
// function vertex program and one set of constants) changed nothing
// measurable.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "IZProcedural.h"
#include "ZLight.h"
#include "ZRenderFixtures.h"
#include "ZRenderScene.h"
#include "ZuvBenchHost.h"
#include "win/zwin_user.h"

namespace {

using rendertest::New;
using rendertest::Placed;
using rendertest::PlugInRenderer;

constexpr int kWidth = 640, kHeight = 480;
constexpr float kClear[4] = {0.1f, 0.1f, 0.3f, 1};
// Each shape fills this much of its grid cell of 1 x 1.
constexpr float kShapeSize = 0.7f;

PlugInRenderer* g_renderer = nullptr;
double g_bareFps = 0;
std::map<std::pair<int64_t, bool>, ZuvPtr<ZGroup>> g_scenes;

// A grid of `count` shapes, alternately an effect quad (its own shape and
// buffers, textured with the four colours) and a procedural box (its own
// geometry, one emissive shader for all), and the light; null when a part
// cannot be made.
ZuvPtr<ZGroup> BuildScene(int64_t count, bool quadsOnly) {
  // Columns and rows in the window's 4:3, at a depth where the camera sees
  // the grid with a margin.
  const int columns = static_cast<int>(std::ceil(std::sqrt(count * 4.0 / 3.0)));
  const int rows = static_cast<int>((count + columns - 1) / columns);
  const float depth = std::max(columns / (2 * rendertest::kFrustumHalfWidth),
                               rows / (2 * rendertest::kFrustumHalfHeight)) / 0.9f + 1;

  const rendertest::LitQuadLook look = rendertest::MakeLitQuadLook();
  const ZColor4f orange(1, 0.5f, 0, 1);
  ZuvPtr<ZSimpleShader> boxShader = rendertest::ProceduralShader(&orange);
  if (!look.material) return {};

  const float h = 0.5f;
  const ZVector3 corners[4] = {{-h, -h, 0}, {h, -h, 0}, {-h, h, 0}, {h, h, 0}};
  ZuvPtr<ZGroup> root = New<ZGroup>();
  for (int64_t i = 0; i < count; ++i) {
    const ZVector3 at(static_cast<float>(i % columns) - (columns - 1) / 2.0f,
                      static_cast<float>(i / columns) - (rows - 1) / 2.0f, -depth);
    ZuvPtr<ZShape> shape;
    if (quadsOnly || i % 2 == 0) {
      shape = g_renderer->EffectQuad("LIT", corners, ZVector3(0, 0, 1), look.material.Get(), look.map.Get());
    } else {
      shape = rendertest::ProceduralShape(CLSID_ZCubeGeom, boxShader.Get());
    }
    if (!shape) return {};
    root->m_Children.Append(Placed(at, kShapeSize, shape.Get()).Get());
  }
  ZuvPtr<ZDirectionalLight> sun = New<ZDirectionalLight>();
  sun->SetDirection(ZVector3(0, 0, -1));
  root->m_Children.Append(sun.Get());
  if (FAILED(g_renderer->GatherLights(root.Get()))) return {};
  return root;
}

// The frames per second of the state's loop, timed around it, after two
// frames that are not timed: the first frames of a scene build the boxes'
// triangles and make the device's buffers, textures and programs, and the
// bound pass after them gives the boxes their bounds.
template <class Frame>
double CountFrames(benchmark::State& state, Frame frame) {
  for (int i = 0; i < 2; ++i) frame();
  glFinish();
  const auto from = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (FAILED(frame())) {
      state.SkipWithError("a frame failed");
      return 0;
    }
    glFinish();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  const double fps = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
  state.counters["fps"] = fps;
  return fps;
}

void BM_BareFrame(benchmark::State& state) {
  g_bareFps = CountFrames(state, [] { return g_renderer->BareFrame(kClear); });
}
BENCHMARK(BM_BareFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void RunScene(benchmark::State& state, bool quadsOnly) {
  ZuvPtr<ZGroup>& root = g_scenes[{state.range(0), quadsOnly}];
  if (!root) root = BuildScene(state.range(0), quadsOnly);
  if (!root) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  const double fps = CountFrames(state, [&] { return g_renderer->Frame(root.Get(), nullptr, kClear); });
  if (g_bareFps > 0 && fps > 0) {
    state.counters["vs_bare"] = fps / g_bareFps;
    state.counters["x_bare"] = g_bareFps / fps;
  }
}

void BM_Scene(benchmark::State& state) { RunScene(state, false); }
BENCHMARK(BM_Scene)->Arg(16)->Arg(256)->Arg(1024)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QuadScene(benchmark::State& state) { RunScene(state, true); }
BENCHMARK(BM_QuadScene)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ZwinSetBackend(ZwinBackend::Sdl);
  int result = 0;
  {
    ZuvBenchEngine engine;
    if (!engine.Started()) return 1;
    PlugInRenderer renderer(ZUV_RENDER_SCENE_BIN);
    const std::string failed = renderer.Open(kWidth, kHeight);
    if (!failed.empty()) {
      std::fprintf(stderr, "the renderer did not start: %s\n", failed.c_str());
      result = 1;
    } else if (!renderer.WriteEffect("LIT", rendertest::kLitEffect)) {
      std::fprintf(stderr, "the effect file could not be written\n");
      result = 1;
    } else {
      g_renderer = &renderer;
      benchmark::RunSpecifiedBenchmarks();
      g_scenes.clear();
      g_renderer = nullptr;
    }
  }
  benchmark::Shutdown();
  ZwinShutdown();
  return result;
}
