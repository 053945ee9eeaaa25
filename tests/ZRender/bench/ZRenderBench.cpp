// Frames per second of the game's renderer in a 640 x 480 window under
// SDL's offscreen driver (Mesa's software renderer). The renderer and the
// procedural geometry library are loaded by class id from a home of their
// own, as the demo scene test loads them, and each frame is drawn as the
// game draws one. Measured: a bare frame (begin, clear, end, present) and
// scenes of N shapes (N = 16, 256, 1024), half effect-shaded textured quads
// and half procedural boxes, each under its own transform, lit by one
// directional light; scenes of N effect quads only, whose draws all have
// one look; and the mixed scene with the boxes' back faces culled, whose
// cull mode changes at every draw. Each frame ends with glFinish, because
// presenting on the offscreen driver does not wait for the drawing.
//
// Counters: fps, the frames per second; x_bare, a scene's frame time over
// a bare frame's, and vs_bare, its frames per second over the bare frame's
// (1 / x_bare). A scene's run draws a bare frame after each of its frames,
// timed apart from it (the benchmark's time is the scene frames' alone), and
// x_bare is the median of the ratios of these pairs: the machine's load,
// which moves a bare frame by half its time within a minute, weighs on both
// frames of a pair alike, where a bare frame measured once, at the start,
// left every ratio of the run to the load of that moment.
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
// The boxes are drawn with culling off, as the demo scene draws its
// procedural shapes, and the quads' effect turns it off as the game's own
// effect files do. The procedural shapes are wound both ways by their
// definition: every triangle of the fixed box faces into it, and in every
// cell of the sphere, the cylinder and the plane one triangle faces each
// way. Under the game's default back-face culling (which keeps the
// triangles that are counter-clockwise on the screen, as the renderer's
// and the device's culling tests check) a box shows its far faces from
// inside and a sphere loses every other triangle.
//
// What a cull mode that differs from the draw before costs under llvmpipe
// (BM_CulledBoxScene, run on its own: after the scene of 1024 shapes glibc
// keeps more of its heap and the row reads 10 to 27 ms): with the boxes
// culled and the quads not (256 changes a frame), a frame of 256 shapes
// took 40 to 60 ms instead of 3.5 to 6.5. A change of shade mode or dither
// costs as much: at a draw whose rasterizer or blend state differs from
// the draw before, llvmpipe stores another 33 KB copy of its draw state in
// the frame, as it does for fragment state, and the 8 MB a frame that
// makes are given back to the system at its end and faulted in again the
// next (with MALLOC_TRIM_THRESHOLD_=1000000000 the same frame took 5 to
// 6.5 ms). The other raster states the device sends with a cull change
// (fill, shade, provoking vertex, dither, lines, points) cost nothing
// measurable: sending the cull state alone took as long. The cull-sort
// action cannot group the draws by look: its opaque bin orders by
// texture key alone, and a box, whose shader reaches no image, takes the
// key of the quad before it, so quads and boxes stay in turn. Culling the
// quads and the boxes alike (no change between draws) was as fast as
// culling neither: the boxes' hidden triangles are not where the time goes.
//
// Where it goes instead: a shape costs 8 to 10 us beyond the bare frame,
// in the quads-only scene as in the mixed one, and about half of it is the
// draw call itself. Builds that left parts of each draw out (not kept)
// gave, at 256 shapes: without the draw calls 1.4 to 2.1 times the bare
// frame (quads only 1.6 to 2.1), against 3.3 to 4.7 (2.8 to 3.2) with
// them; leaving the world-view matrix loads out as well changed nothing
// measurable. Of the main thread's time about a fifth is the scene graph's,
// the renderer's and the device's; the rest is Mesa's (its state
// validation and vertex work per draw, and waking its rasteriser threads)
// and the kernel's.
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
#include <vector>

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
// The scenes: quads and boxes in turn; quads only; quads and boxes in turn
// with back faces of the boxes culled (a cull mode that changes at every
// draw).
enum class Kind { kMixed, kQuadsOnly, kCulledBoxes };
std::map<std::pair<int64_t, Kind>, ZuvPtr<ZGroup>> g_scenes;

// A grid of `count` shapes, alternately an effect quad (its own shape and
// buffers, textured with the four colours) and a procedural box (its own
// geometry, one emissive shader for all), and the light; null when a part
// cannot be made.
ZuvPtr<ZGroup> BuildScene(int64_t count, Kind kind) {
  // Columns and rows in the window's 4:3, at a depth where the camera sees
  // the grid with a margin.
  const int columns = static_cast<int>(std::ceil(std::sqrt(count * 4.0 / 3.0)));
  const int rows = static_cast<int>((count + columns - 1) / columns);
  const float depth = std::max(columns / (2 * rendertest::kFrustumHalfWidth),
                               rows / (2 * rendertest::kFrustumHalfHeight)) / 0.9f + 1;

  const rendertest::LitQuadLook look = rendertest::MakeLitQuadLook();
  const ZColor4f orange(1, 0.5f, 0, 1);
  ZuvPtr<ZSimpleShader> boxShader = rendertest::ProceduralShader(
      &orange, kind == Kind::kCulledBoxes ? kCullModeBack : kCullModeOff);
  if (!look.material) return {};

  const float h = 0.5f;
  const ZVector3 corners[4] = {{-h, -h, 0}, {h, -h, 0}, {-h, h, 0}, {h, h, 0}};
  ZuvPtr<ZGroup> root = New<ZGroup>();
  for (int64_t i = 0; i < count; ++i) {
    const ZVector3 at(static_cast<float>(i % columns) - (columns - 1) / 2.0f,
                      static_cast<float>(i / columns) - (rows - 1) / 2.0f, -depth);
    ZuvPtr<ZShape> shape;
    if (kind == Kind::kQuadsOnly || i % 2 == 0) {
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

// Draws the state's frames after two that are not timed (the first frames
// of a scene build the boxes' triangles and make the device's buffers,
// textures and programs, and the bound pass after them gives the boxes
// their bounds), each timed on its own up to its glFinish; the state's time
// is theirs. With `paired`, a bare frame follows each, timed apart, and the
// counters get the median ratio of the pairs.
template <class Frame>
void TimeFrames(benchmark::State& state, Frame frame, bool paired) {
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto draw, double* seconds) {
    const auto from = Clock::now();
    const HRESULT hr = draw();
    glFinish();
    *seconds = std::chrono::duration<double>(Clock::now() - from).count();
    return hr;
  };
  auto bare = [] { return g_renderer->BareFrame(kClear); };
  for (int i = 0; i < 2; ++i) {
    frame();
    if (paired) bare();
  }
  glFinish();
  double total = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    double seconds = 0;
    if (FAILED(timed(frame, &seconds))) {
      state.SkipWithError("a frame failed");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    double bareSeconds = 0;
    if (paired) {
      if (FAILED(timed(bare, &bareSeconds))) {
        state.SkipWithError("a bare frame failed");
        return;
      }
      if (bareSeconds > 0) ratios.push_back(seconds / bareSeconds);
    }
  }
  if (total > 0) state.counters["fps"] = static_cast<double>(state.iterations()) / total;
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  state.counters["x_bare"] = median;
  state.counters["vs_bare"] = 1 / median;
}

void BM_BareFrame(benchmark::State& state) {
  TimeFrames(state, [] { return g_renderer->BareFrame(kClear); }, false);
}
BENCHMARK(BM_BareFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void RunScene(benchmark::State& state, Kind kind) {
  ZuvPtr<ZGroup>& root = g_scenes[{state.range(0), kind}];
  if (!root) root = BuildScene(state.range(0), kind);
  if (!root) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  TimeFrames(state, [&] { return g_renderer->Frame(root.Get(), nullptr, kClear); }, true);
}

void BM_Scene(benchmark::State& state) { RunScene(state, Kind::kMixed); }
BENCHMARK(BM_Scene)->Arg(16)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QuadScene(benchmark::State& state) { RunScene(state, Kind::kQuadsOnly); }
BENCHMARK(BM_QuadScene)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CulledBoxScene(benchmark::State& state) { RunScene(state, Kind::kCulledBoxes); }
BENCHMARK(BM_CulledBoxScene)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Frames at the renderer's own speed: presents do not wait for the
  // display's refresh.
  setenv("vblank_mode", "0", 0);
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
