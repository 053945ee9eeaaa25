#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "win/kernel.h"

namespace {
// The original runtime's generator, written out independently.
std::vector<int> Expected(uint32_t seed, size_t count) {
  std::vector<int> values;
  uint32_t x = seed;
  for (size_t i = 0; i < count; ++i) {
    x = x * 214013u + 2531011u;
    values.push_back(static_cast<int>((x >> 16) & 0x7FFF));
  }
  return values;
}

std::vector<int> Draw(size_t count) {
  std::vector<int> values;
  for (size_t i = 0; i < count; ++i) values.push_back(zwin_rand());
  return values;
}
}  // namespace

TEST(Random, FollowsTheOriginalRuntimesSequence) {
  zwin_srand(1);
  // The well-known first values of that runtime for seed 1.
  EXPECT_EQ(Draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
  for (uint32_t seed : {0u, 1u, 203u, 0xFFFFFFFFu}) {
    zwin_srand(seed);
    std::vector<int> drawn = Draw(1000);
    EXPECT_EQ(drawn, Expected(seed, 1000)) << "seed " << seed;
    EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), ZWIN_RAND_MAX);
  }
}

TEST(Random, StartsWithSeedOneInAFreshProcess) {
  // A fresh process (not a fork of this one, whose state other tests moved).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(zwin_rand() == 41 && zwin_rand() == 18467 ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(Random, OneStateForTheWholeProcess) {
  // Draws from several threads share one sequence: together they take
  // exactly its first values, none twice.
  constexpr size_t kThreads = 4, kEach = 2000;
  zwin_srand(77);
  std::vector<std::vector<int>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) threads.emplace_back([&drawn, t] { drawn[t] = Draw(kEach); });
  for (std::thread& thread : threads) thread.join();
  std::vector<int> all;
  for (const auto& values : drawn) all.insert(all.end(), values.begin(), values.end());
  std::vector<int> expected = Expected(77, kThreads * kEach);
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}
