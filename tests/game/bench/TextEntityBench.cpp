// What a changed text costs: SetText of a 32-character line with its layout
// (the head-up display changes texts every frame), and the layout alone
// after the text moved.
//
// The resource manager here only hands out handles and counts calls, so
// that the figures are the text entity's own and not a recording double's
// (the game's tests use FakeGraphicalResources for what is drawn). The
// engine runs around the benchmarks (the scene library's benchmark main):
// entities come from its "BaseEntity" arena.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/IGraphicalResources.h"
#include "frontend/Fonts.h"
#include "frontend/TextEntity.h"
#include "tasks/GameDataStore.h"

namespace {

class CountingGraphicalResources : public IGraphicalResources {
 public:
  bool CreateInstance(uint32_t, int32_t* handle) override {
    if (handle) *handle = m_next++;
    return Count();
  }
  void DeleteInstance(int32_t) override { Count(); }
  bool IsValidHandle(int32_t) override { return Count(); }
  bool SetBin(uint32_t, int) override { return Count(); }
  bool SetBin(uint32_t, int, int) override { return Count(); }
  bool SetDepthWrite(uint32_t, bool) override { return Count(); }
  bool SetDepthCheck(uint32_t, bool) override { return Count(); }
  bool SetBitmapOffset(uint32_t, const ZVector3&) override { return Count(); }
  void SetSectionAutoUnload(int, bool) override { Count(); }
  bool IsSectionEmpty(int) override { return Count(); }
  void DumpInstanceCounts() override { Count(); }
  bool SetPosition(int32_t, const ZVector3&) override { return Count(); }
  bool SetRotation(int32_t, const ZVector3&) override { return Count(); }
  bool SetScale(int32_t, const ZVector3&) override { return Count(); }
  bool SetScale(int32_t, float) override { return Count(); }
  bool SetColour(int32_t, const uint8_t*) override { return Count(); }
  bool SetAllItems(int32_t, const ZVector3* position, const ZVector3*, const ZVector3*,
                   const uint8_t*) override {
    if (position) benchmark::DoNotOptimize(position->x);
    return Count();
  }
  bool SetVisible(int32_t, bool) override { return Count(); }
  bool SetFrame(int32_t, uint8_t) override { return Count(); }
  bool SetTransform(int32_t, const ZMatrix43&) override { return Count(); }
  bool GetTransform(int32_t, ZMatrix43* transform) override {
    if (transform) transform->SetIdentity();
    return Count();
  }
  bool ConnectInstances(int32_t, int32_t, const char*) override { return Count(); }
  bool PlayAnimation(int32_t, const char*, int32_t*, float, float) override { return Count(); }
  bool PlayAnimationAtGameTime(int32_t, const char*, int32_t*, float, float) override { return Count(); }
  bool IsAnimationFinished(int32_t, int32_t) override { return Count(); }
  bool StopAnimation(int32_t, int32_t) override { return Count(); }
  bool SetAnimationTimeAndWeight(int32_t, const char*, float, float) override { return Count(); }
  bool SetDividerPositions(int32_t, float, float, float, float) override { return Count(); }
  bool GetWaterDimensions(int32_t, uint16_t*, uint16_t*) override { return false; }
  bool GetPhysicalWaterDimensions(int32_t, float*, float*) override { return false; }
  bool SetWaterHeights(int32_t, const float*, uint32_t, float) override { return false; }
  bool SetGradient(int32_t, uint32_t) override { return false; }
  bool SetDrawCharMode(int, int) override { return Count(); }

  int64_t Calls() const { return m_calls; }

 private:
  bool Count() {
    ++m_calls;
    return true;
  }
  int32_t m_next = 1;
  int64_t m_calls = 0;
};

// Two 32-character lines of the display, with accents and a space or two.
const char* const kLines[2] = {"SCORE 0012345  Time 01:59  \xC3\x89lan!",
                               "SCORE 0012350  Time 01:58  \xC3\x89lan?"};

struct TextWorld {
  TextWorld() {
    g_GraphicalResourceManager = &graphics;
    g_GameDataStore = &store;
    text = new TextEntity();
    text->SetAlignment(TextEntity::kAlignCentre);
  }
  ~TextWorld() {
    delete text;
    g_GraphicalResourceManager = nullptr;
    g_GameDataStore = nullptr;
  }
  CountingGraphicalResources graphics;
  GameDataStore store;
  TextEntity* text;
};

void BM_SetTextAndLayout(benchmark::State& state) {
  TextWorld world;
  int line = 0;
  for (auto _ : state) {
    world.text->SetText(kLines[line], 0, 1.0f);
    line ^= 1;
  }
  state.counters["chars"] = world.text->GetCharacterCount();
  state.counters["calls/op"] = benchmark::Counter(static_cast<double>(world.graphics.Calls()),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SetTextAndLayout);

void BM_LayoutAfterAMove(benchmark::State& state) {
  TextWorld world;
  world.text->SetText(kLines[0], 0, 1.0f);
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f;
    world.text->SetPosition(x, 0.0f, 10.0f);
    world.text->Update(16);
  }
}
BENCHMARK(BM_LayoutAfterAMove);

}  // namespace
