// The region allocator against glibc's malloc and free, side by side.
//
// Workloads (sizes and slots drawn up front, so that only the allocator is
// timed; opening and closing the region are outside the timed span):
// - random: every slot filled, then each step frees a random slot and fills
//   it again with a random size; the slot count is the number of live blocks;
// - LIFO: runs of allocations freed in the reverse order;
// - fixed: the random workload with one size (64 bytes).
// Best fit fills every freed body with 0xDD, so its fair reference is glibc
// with the same fill; plain glibc is printed for the record too.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZuvBenchRatio.h"
#include "region/ZRegion.h"

namespace {

constexpr unsigned char kFill = 0xDD;

struct Step {
  uint32_t slot;
  uint32_t size;
};

struct Plan {
  std::vector<uint32_t> initial;  // a size for every slot
  std::vector<Step> steps;
};

uint32_t Next(uint64_t& x) {
  x = x * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(x >> 33);
}

Plan RandomPlan(size_t slots, size_t steps, uint32_t minSize, uint32_t maxSize, uint64_t seed) {
  Plan plan;
  uint64_t x = seed;
  const uint32_t span = maxSize - minSize + 1;
  plan.initial.resize(slots);
  for (uint32_t& s : plan.initial) s = minSize + Next(x) % span;
  plan.steps.resize(steps);
  for (Step& s : plan.steps) {
    s.slot = Next(x) % static_cast<uint32_t>(slots);
    s.size = minSize + Next(x) % span;
  }
  return plan;
}

// Run lengths of the LIFO workload (1 to 64 blocks) with their sizes.
Plan LifoPlan(size_t steps, uint64_t seed) {
  Plan plan;
  uint64_t x = seed;
  plan.steps.resize(steps);
  for (Step& s : plan.steps) {
    s.slot = 1 + Next(x) % 64;
    s.size = 8 + Next(x) % 4089;
  }
  return plan;
}

// One allocator as the workloads see it.
struct Allocator {
  void* (*alloc)(void* self, size_t n);
  void (*free)(void* self, void* p, size_t n);
  void* self;
};

// The rounded size, as the region's blocks have, so that the fill stays inside.
void* MallocAlloc(void*, size_t n) { return std::malloc((n + 7) & ~size_t{7}); }
void MallocFree(void*, void* p, size_t) { std::free(p); }
void FillFree(void*, void* p, size_t n) {
  // What best fit does to a freed body: its rounded size. The compiler may
  // not drop the fill as a store that free makes dead.
  std::memset(p, kFill, (n + 7) & ~size_t{7});
  asm volatile("" : : "r"(p) : "memory");
  std::free(p);
}
void* RegionAlloc(void* r, size_t n) { return ZuvRegionAlloc(static_cast<ZRegion*>(r), n); }
void RegionFree(void* r, void* p, size_t) { ZuvRegionFree(static_cast<ZRegion*>(r), p); }

void RunRandom(const Allocator& a, const Plan& plan, std::vector<void*>& slots) {
  const size_t n = plan.initial.size();
  slots.assign(n, nullptr);
  for (size_t i = 0; i < n; ++i) slots[i] = a.alloc(a.self, plan.initial[i]);
  std::vector<uint32_t> sizes = plan.initial;
  for (const Step& s : plan.steps) {
    a.free(a.self, slots[s.slot], sizes[s.slot]);
    slots[s.slot] = a.alloc(a.self, s.size);
    sizes[s.slot] = s.size;
  }
  for (size_t i = 0; i < n; ++i) a.free(a.self, slots[i], sizes[i]);
}

void RunLifo(const Allocator& a, const Plan& plan) {
  void* stack[64];
  uint32_t sizes[64];
  for (const Step& s : plan.steps) {
    uint32_t size = s.size;
    for (uint32_t i = 0; i < s.slot; ++i) {
      sizes[i] = size;
      stack[i] = a.alloc(a.self, size);
      size = 8 + (size * 2654435761u >> 20) % 4089;
    }
    for (uint32_t i = s.slot; i-- > 0;) a.free(a.self, stack[i], sizes[i]);
  }
}

// A side that runs `work` on a fresh region of the method and mode.
ZuvBench::Side RegionSide(const ZRegionMethod* method, uint32_t mode,
                          std::function<void(const Allocator&)> work) {
  return [method, mode, work](ZuvStopwatch& w) {
    ZRegion* r = ZuvRegionOpen(ZuvRegionSystemDiscipline(), method, mode);
    if (!r) {
      std::fprintf(stderr, "cannot open a region\n");
      std::exit(1);
    }
    Allocator a{RegionAlloc, RegionFree, r};
    w.Start();
    work(a);
    w.Stop();
    ZuvRegionClose(r);
  };
}

ZuvBench::Side GlibcSide(bool fill, std::function<void(const Allocator&)> work) {
  return [fill, work](ZuvStopwatch&) { work(Allocator{MallocAlloc, fill ? FillFree : MallocFree, nullptr}); };
}

std::string Count(size_t n) {
  if (n >= 1000000 && n % 1000000 == 0) return std::to_string(n / 1000000) + "M";
  if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
  return std::to_string(n);
}

}  // namespace

int main(int argc, char** argv) {
  ZuvBench bench(argc, argv);
  const size_t scale = bench.Quick() ? 100 : 1;
  std::vector<void*> slots;

  struct Mode {
    const char* name;
    uint32_t bits;
  };
  const Mode modes[] = {{"trusted", kZuvRegionTrusted}, {"untrusted", 0}};

  // Best fit, random sizes 8..4096: the main figure, then the growth with
  // the number of live blocks.
  {
    const Plan plan = RandomPlan(10000 / scale, 1000000 / scale, 8, 4096, 1);
    auto work = [&](const Allocator& a) { RunRandom(a, plan, slots); };
    for (const Mode& m : modes) {
      const std::string name = std::string("best fit ") + m.name + ", random 8..4096, 10k live, 1M steps";
      bench.Compare(name + " / glibc+fill", RegionSide(&kZuvRegionBestFit, m.bits, work), GlibcSide(true, work));
    }
    bench.Compare("best fit trusted, random 8..4096, 10k live, 1M steps / glibc",
                  RegionSide(&kZuvRegionBestFit, kZuvRegionTrusted, work), GlibcSide(false, work));
  }
  for (size_t live : {1000, 10000, 100000}) {
    const Plan plan = RandomPlan(live / scale, 200000 / scale, 8, 4096, 2);
    auto work = [&](const Allocator& a) { RunRandom(a, plan, slots); };
    for (const Mode& m : modes) {
      const std::string name =
          std::string("best fit ") + m.name + ", random 8..4096, " + Count(live) + " live, 200k steps / glibc+fill";
      bench.Compare(name, RegionSide(&kZuvRegionBestFit, m.bits, work), GlibcSide(true, work));
    }
  }

  // LIFO runs.
  {
    const Plan plan = LifoPlan(50000 / scale, 3);
    auto work = [&](const Allocator& a) { RunLifo(a, plan); };
    for (const Mode& m : modes) {
      bench.Compare(std::string("best fit ") + m.name + ", LIFO runs of 1..64 / glibc+fill",
                    RegionSide(&kZuvRegionBestFit, m.bits, work), GlibcSide(true, work));
      bench.Compare(std::string("last fit ") + m.name + ", LIFO runs of 1..64 / glibc",
                    RegionSide(&kZuvRegionLastFit, m.bits, work), GlibcSide(false, work));
    }
  }

  // One size: the pool, and best fit for comparison.
  for (size_t live : {1000, 10000, 100000}) {
    const Plan plan = RandomPlan(live / scale, 1000000 / scale, 64, 64, 4);
    auto work = [&](const Allocator& a) { RunRandom(a, plan, slots); };
    for (const Mode& m : modes) {
      const std::string tail = std::string(m.name) + ", fixed 64, " + Count(live) + " live, 1M steps";
      bench.Compare("pool " + tail + " / glibc", RegionSide(&kZuvRegionPool, m.bits, work), GlibcSide(false, work));
      bench.Compare("best fit " + tail + " / glibc+fill", RegionSide(&kZuvRegionBestFit, m.bits, work),
                    GlibcSide(true, work));
    }
  }
  return bench.Finish();
}
