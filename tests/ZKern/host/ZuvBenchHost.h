// The engine for benchmark programs: started for the life of a
// ZuvBenchEngine (ZuvInitialize, then ZuvCleanup), with the configuration
// table of the test programs. A program that starts the engine this way is
// built with ENGINE_HOST (zuv_benchmark, zuv_ratio_benchmark).
//
//   int main(int argc, char** argv) {
//     ZuvBenchEngine engine;
//     if (!engine.Started()) return 1;
//     ...
//   }
#pragma once

class ZuvBenchEngine {
 public:
  ZuvBenchEngine();
  ~ZuvBenchEngine();
  ZuvBenchEngine(const ZuvBenchEngine&) = delete;
  ZuvBenchEngine& operator=(const ZuvBenchEngine&) = delete;
  bool Started() const { return m_started; }

 private:
  bool m_started = false;
};
