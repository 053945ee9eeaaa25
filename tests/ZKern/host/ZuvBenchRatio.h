// Side-by-side timing for the benchmark programs: our code and a reference
// (glibc, zlib, a raw read...) do the same work in alternating rounds, so
// that whatever else the shared machine does lands on both sides alike. Each
// comparison prints the median time of each side and the ratio of the
// medians, with the lowest and highest ratio of single rounds as its spread.
//
//   int main(int argc, char** argv) {
//     ZuvBench bench(argc, argv);
//     bench.Compare("sort 1e6", [](ZuvStopwatch& w) { ...; w.Start(); ...; w.Stop(); },
//                               [](ZuvStopwatch& w) { ... });
//     return bench.Finish();
//   }
//
// Options: --rounds=N (default 7), --filter=TEXT (only comparisons whose name
// holds TEXT), --quick (one round, for a smoke run), --list, --side=ours or
// --side=reference (run one side only, for a profiler).
//
// The programs build with the tests in any configuration; figures come from
// a release build:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/bench --target ZRegionBench ZZipBench ZObjectArchiveBench D3D8DrawBench
//   build/bench/bin/ZRegionBench --rounds=5
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Times the part of a round between Start and Stop (several spans add up).
// A side that never calls Start is timed whole.
class ZuvStopwatch {
 public:
  void Start() {
    m_started = true;
    m_running = true;
    m_from = Clock::now();
  }
  void Stop() {
    if (!m_running) return;
    m_seconds += std::chrono::duration<double>(Clock::now() - m_from).count();
    m_running = false;
  }
  bool Started() const { return m_started; }
  double Seconds() const { return m_seconds; }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point m_from{};
  double m_seconds = 0;
  bool m_started = false;
  bool m_running = false;
};

class ZuvBench {
 public:
  using Side = std::function<void(ZuvStopwatch&)>;

  ZuvBench(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      const char* arg = argv[i];
      if (std::strncmp(arg, "--rounds=", 9) == 0) {
        m_rounds = std::max(1, std::atoi(arg + 9));
      } else if (std::strncmp(arg, "--filter=", 9) == 0) {
        m_filter = arg + 9;
      } else if (std::strcmp(arg, "--quick") == 0) {
        m_rounds = 1;
        m_quick = true;
      } else if (std::strcmp(arg, "--list") == 0) {
        m_list = true;
      } else if (std::strcmp(arg, "--side=ours") == 0) {
        m_side = 1;
      } else if (std::strcmp(arg, "--side=reference") == 0) {
        m_side = 2;
      } else {
        std::fprintf(stderr, "unknown option %s (--rounds=N, --filter=TEXT, --quick, --list, --side=ours|reference)\n",
                     arg);
        m_bad = true;
      }
    }
  }

  // True for a smoke run: workloads may shrink.
  bool Quick() const { return m_quick; }
  // False when the comparison is filtered out (or only listed).
  bool Wants(const std::string& name) const {
    if (m_bad) return false;
    if (!m_filter.empty() && name.find(m_filter) == std::string::npos) return false;
    if (m_list) {
      std::printf("%s\n", name.c_str());
      return false;
    }
    return true;
  }

  // Runs one warm-up round of each side, then `rounds` rounds, alternating
  // which side goes first. Returns the ratio of the medians (0 when skipped).
  double Compare(const std::string& name, const Side& ours, const Side& reference) {
    if (!Wants(name)) return 0;
    if (m_side) return Measure(name + (m_side == 1 ? " (ours)" : " (reference)"), m_side == 1 ? ours : reference);
    std::vector<double> a, b, ratios;
    Round(ours);
    Round(reference);
    for (int i = 0; i < m_rounds; ++i) {
      double x, y;
      if (i % 2) {
        y = Round(reference);
        x = Round(ours);
      } else {
        x = Round(ours);
        y = Round(reference);
      }
      a.push_back(x);
      b.push_back(y);
      ratios.push_back(y > 0 ? x / y : 0);
    }
    const double ma = Median(a), mb = Median(b);
    const double ratio = mb > 0 ? ma / mb : 0;
    std::printf("%-58s ours %10.3f ms  reference %10.3f ms  ratio %6.2f  (rounds %.2f to %.2f)\n",
                name.c_str(), ma * 1e3, mb * 1e3, ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::fflush(stdout);
    return ratio;
  }

  // Times one side alone (a figure without a reference, e.g. a per-item
  // cost); prints and returns the median seconds.
  double Measure(const std::string& name, const Side& side, double perItems = 0) {
    if (!Wants(name)) return 0;
    std::vector<double> t;
    Round(side);
    for (int i = 0; i < m_rounds; ++i) t.push_back(Round(side));
    const double m = Median(t);
    if (perItems > 0)
      std::printf("%-58s %10.3f ms  %10.3f us per item\n", name.c_str(), m * 1e3, m * 1e6 / perItems);
    else
      std::printf("%-58s %10.3f ms\n", name.c_str(), m * 1e3);
    std::fflush(stdout);
    return m;
  }

  int Finish() const { return m_bad ? 2 : 0; }

 private:
  static double Round(const Side& side) {
    ZuvStopwatch watch;
    const auto from = std::chrono::steady_clock::now();
    side(watch);
    watch.Stop();
    if (watch.Started()) return watch.Seconds();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  int m_rounds = 7;
  std::string m_filter;
  bool m_quick = false;
  bool m_list = false;
  bool m_bad = false;
  int m_side = 0;  // 1 ours only, 2 the reference only
};
