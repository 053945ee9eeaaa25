// The replay driver: a main for a fuzz target outside libFuzzer.
//
//   fuzz_NAME_replay [PATH...]          runs the target's seeds, then every
//                                       file named or found below the folders
//                                       named (in name order, dot files left
//                                       out)
//   fuzz_NAME_replay --write-seeds DIR  writes the seeds into DIR
//   fuzz_NAME_replay --time SECONDS     runs the seeds again and again for
//                                       that much processor time of the
//                                       target alone (no start-up, no
//                                       mutation) and prints its inputs a
//                                       second
//
// A fault shows as a sanitizer report and a failed run; a clean run prints
// how many inputs it replayed.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void Run(const std::string& bytes) {
  // A copy of exactly the input's size, so that a read past its end is seen.
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

int WriteSeeds(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  const zuvfuzz::Seeds seeds = ZuvFuzzSeeds();
  for (const zuvfuzz::Seed& seed : seeds) {
    std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
      return 1;
    }
  }
  std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
  return 0;
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int TimeSeeds(double seconds) {
  const zuvfuzz::Seeds seeds = ZuvFuzzSeeds();
  if (seeds.empty()) return 1;
  std::vector<std::vector<uint8_t>> inputs;
  size_t longest = 0;
  for (const zuvfuzz::Seed& seed : seeds) {
    inputs.emplace_back(seed.bytes.begin(), seed.bytes.end());
    longest = std::max(longest, seed.bytes.size());
  }
  // One round first: what the target makes once per process is not timed.
  for (std::vector<uint8_t>& input : inputs) LLVMFuzzerTestOneInput(input.data(), input.size());
  size_t count = 0;
  double spent = 0;
  while (spent < seconds) {
    for (std::vector<uint8_t>& input : inputs) {
      const double start = ThreadSeconds();
      LLVMFuzzerTestOneInput(input.data(), input.size());
      spent += ThreadSeconds() - start;
      ++count;
    }
  }
  std::printf("%zu inputs (the %zu seeds, up to %zu bytes) in %.2f s of processor time: %.0f inputs/s\n", count,
              seeds.size(), longest, spent, static_cast<double>(count) / spent);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
    // Made absolute before the target moves into its work folder.
    return WriteSeeds(fs::absolute(argv[2]));
  }
  if (argc == 3 && std::strcmp(argv[1], "--time") == 0) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    return TimeSeeds(std::atof(argv[2]));
  }
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path path = fs::absolute(argv[i]);
    if (fs::is_directory(path)) {
      for (const auto& entry : fs::recursive_directory_iterator(path)) {
        // Dot files (such as the .keep of an empty folder) are no inputs.
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
          files.push_back(entry.path());
      }
    } else if (fs::exists(path)) {
      files.push_back(path);
    } else {
      std::fprintf(stderr, "no such input: %s\n", path.c_str());
      return 1;
    }
  }
  std::sort(files.begin(), files.end());
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

  size_t count = 0;
  for (const zuvfuzz::Seed& seed : ZuvFuzzSeeds()) {
    std::fprintf(stderr, "seed %s\n", seed.name.c_str());
    Run(seed.bytes);
    ++count;
  }
  for (const fs::path& file : files) {
    std::string bytes;
    if (!ReadFile(file, bytes)) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    std::fprintf(stderr, "input %s\n", file.c_str());
    Run(bytes);
    ++count;
  }
  std::printf("replayed %zu inputs\n", count);
  return 0;
}
