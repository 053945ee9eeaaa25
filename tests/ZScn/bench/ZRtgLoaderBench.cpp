// Speed of the text scene loader on a generated scene: a grid of 50 x 100
// quads, each given as two triangles (10000 polygons) with texture
// coordinates and corner colours, under two nodes with transforms. Each
// iteration makes a loader by class id and loads the file from memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "IZuvmo.h"
#include "ZMemoryStream.h"
#include "ZRtgLoader.h"
#include "ZuvPtr.h"

namespace {

constexpr int kColumns = 50;
constexpr int kRows = 100;

std::string GridScene() {
  const int across = kColumns + 1;
  const int vertices = across * (kRows + 1);
  const int polygons = kColumns * kRows * 2;
  std::string text =
      "HEADER_TITLE grid\nNUMBER_OF_OBJECTS 1\nOUTPUT_VERT_NORMS off\nOUTPUT_DECOMP off\n"
      "MATERIAL_LIST 1\nMATERIAL 0\nNAME grid\nDIFFUSE 1 1 1\nEND_MATERIAL_LIST\n"
      "HIERARCHY_LIST H 2\n"
      "0 G world\ntran: 0 0 -5\nrot: 0 0 0\nscal: 1 1 1\nrPiv: 0 0 -5\n"
      "1 G grid\ntran: 1 0 0\nrot: 0 45 0\nscal: 1 1 1\nrPiv: 0 0 0\n"
      "END_HIERARCHY_LIST\n";
  char line[128];
  std::snprintf(line, sizeof line, "OBJECT_START grid v%d n0 t%d p%d\nUSES_MATERIAL 0\nVERTEX\n",
                vertices, vertices, polygons);
  text += line;
  for (int i = 0; i < vertices; ++i) {
    std::snprintf(line, sizeof line, "%d %.4f %.4f 0\n", i, (i % across) * 0.1,
                  (i / across) * 0.1);
    text += line;
  }
  text += "TEXCOORD\n";
  for (int i = 0; i < vertices; ++i) {
    std::snprintf(line, sizeof line, "%d %.4f %.4f\n", i, (i % across) / double(kColumns),
                  (i / across) / double(kRows));
    text += line;
  }
  text += "COLOR\n";
  for (int i = 0; i < polygons * 3; ++i) {
    std::snprintf(line, sizeof line, "%d %d %d 128 255\n", i, i % 256, (i / 3) % 256);
    text += line;
  }
  text += "POLYGON\n";
  int polygon = 0;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const int a = y * across + x;
      const int b = a + 1;
      const int c = a + across + 1;
      const int d = a + across;
      std::snprintf(line, sizeof line, "%d v %d %d %d t %d %d %d\n", polygon++, a, b, c, a, b, c);
      text += line;
      std::snprintf(line, sizeof line, "%d v %d %d %d t %d %d %d\n", polygon++, a, c, d, a, c, d);
      text += line;
    }
  }
  text += "OBJECT_END\n";
  return text;
}

void BM_LoadGeneratedScene(benchmark::State& state) {
  const std::string scene = GridScene();
  ZuvPtr<IZMemoryMappedStream> stream(ZuvCreateMemoryStream(
      reinterpret_cast<const uint8_t*>(scene.data()), static_cast<uint32_t>(scene.size())));
  for (auto _ : state) {
    stream->Seek(0, kZuvSeekSet, nullptr);
    ZuvPtr<IZRtgLoader> loader;
    ZuvGetZuvmo()->CreateInstance(CLSID_ZRtgLoader, IID_IZRtgLoader,
                                  reinterpret_cast<void**>(&loader));
    ZuvPtr<IZGraphSet> out;
    if (!loader || loader->Load(stream, nullptr, &out) != S_OK) {
      state.SkipWithError("the scene did not load");
      break;
    }
    benchmark::DoNotOptimize(out.Get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(scene.size()));
  state.counters["polygons"] = kColumns * kRows * 2;
}
BENCHMARK(BM_LoadGeneratedScene)->Unit(benchmark::kMillisecond);

}  // namespace
