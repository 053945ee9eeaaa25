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
//   fuzz_NAME_replay --same-start       (the test build) checks that every
//                                       input starts from the same state:
//                                       each seed, run after an empty input
//                                       and the seeds before it, reaches
//                                       every block of the reading code that
//                                       it reaches run twice on its own in a
//                                       fresh process (the second run: what
//                                       a process does once, it has done by
//                                       then); one process for each seed and
//                                       one for the sequence. The blocks are
//                                       those of the reading files' own
//                                       lines, not the code the compiler
//                                       took into them from headers
//   fuzz_NAME_replay --blocks FILE RUNS (for --same-start) runs the inputs
//                                       RUNS names ("e" the empty input, a
//                                       number the seed of that index,
//                                       separated by commas) and writes the
//                                       blocks each reached into FILE
//
// A fault shows as a sanitizer report and a failed run; a clean run prints
// how many inputs it replayed.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#if ZUV_FUZZ_PC_COVERAGE
#include "FuzzPcHook.h"
#endif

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

#if ZUV_FUZZ_PC_COVERAGE
// A block of the reading code: its library or program and its offset there,
// the same in every process.
using Block = std::pair<std::string, uintptr_t>;
using Blocks = std::set<Block>;

Blocks BlocksOf(const std::vector<uintptr_t>& pcs) {
  // The program itself may be named as it was started ("./fuzz_x_replay"),
  // which no longer leads to it from the work folder.
  static const std::string c_self = fs::read_symlink("/proc/self/exe").string();
  Blocks blocks;
  for (uintptr_t pc : pcs) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(pc), &info) && info.dli_fname)
      blocks.emplace(info.dli_fname[0] == '/' ? info.dli_fname : c_self,
                     pc - reinterpret_cast<uintptr_t>(info.dli_fbase));
    else
      blocks.emplace("?", pc);
  }
  return blocks;
}

// Where each block's code comes from ("FUNCTION FILE:LINE"), as addr2line
// tells it (one run for each library or program); empty when it cannot.
std::map<Block, std::string> Locate(const std::vector<Blocks>& reached) {
  std::map<std::string, std::vector<uintptr_t>> byFile;
  for (const Blocks& blocks : reached)
    for (const Block& block : blocks) byFile[block.first].push_back(block.second);
  std::map<Block, std::string> where;
  for (auto& [file, offsets] : byFile) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    const std::string list = zuvfuzz::WorkFolder() + "/offsets.txt";
    {
      std::ofstream out(list, std::ios::trunc);
      for (uintptr_t offset : offsets) out << std::hex << "0x" << offset << "\n";
    }
    const std::string command = "addr2line -C -f -e '" + file + "' < '" + list + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    char function[4096];
    char line[1024];
    for (size_t at = 0; at < offsets.size() && std::fgets(function, sizeof function, pipe) &&
                        std::fgets(line, sizeof line, pipe);
         ++at) {
      std::string text = std::string(function) + " " + line;
      std::replace(text.begin(), text.end(), '\n', ' ');
      where[Block(file, offsets[at])] = text;
    }
    pclose(pipe);
  }
  return where;
}

// Keeps the blocks of the reading files' own lines and leaves out the code
// the compiler took into them from headers (the standard library's
// containers, the engine's strings): which of its branches run depends on
// what a container held before (its room, a string's shared copies), not on
// what the input asks of the reader. A block whose place is unknown stays.
void KeepOwnLines(std::vector<Blocks>& reached, const std::map<Block, std::string>& where) {
  for (Blocks& blocks : reached) {
    for (auto block = blocks.begin(); block != blocks.end();) {
      const auto found = where.find(*block);
      bool own = true;
      if (found != where.end()) {
        // "FUNCTION FILE:LINE" or "... (discriminator N)"; "??:0" when unknown.
        const std::string& text = found->second;
        const size_t colon = text.rfind(':');
        const size_t space = colon == std::string::npos ? std::string::npos : text.rfind(' ', colon);
        const std::string source = space == std::string::npos ? "" : text.substr(space + 1, colon - space - 1);
        const size_t dot = source.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : source.substr(dot);
        own = source.empty() || source == "??" || extension == ".cpp" || extension == ".cc" || extension == ".c";
      }
      block = own ? std::next(block) : blocks.erase(block);
    }
  }
}

// Runs the inputs RUNS names and writes the blocks of each: a line "run N"
// with their count, then one line "OFFSET FILE" a block.
int WriteBlocks(const fs::path& out, const std::string& runs) {
  const zuvfuzz::Seeds seeds = ZuvFuzzSeeds();
  std::vector<Blocks> reached;
  std::stringstream list(runs);
  std::string item;
  while (std::getline(list, item, ',')) {
    std::string bytes;
    if (item != "e") {
      const size_t index = std::strtoul(item.c_str(), nullptr, 10);
      if (index >= seeds.size()) {
        std::fprintf(stderr, "no seed %s\n", item.c_str());
        return 1;
      }
      bytes = seeds[index].bytes;
    }
    zuvfuzz::StartPcRecording();
    Run(bytes);
    reached.push_back(BlocksOf(zuvfuzz::TakePcRecording()));
  }
  std::ofstream file(out, std::ios::trunc);
  for (const Blocks& blocks : reached) {
    file << "run " << blocks.size() << "\n";
    for (const Block& block : blocks) file << block.second << " " << block.first << "\n";
  }
  return file ? 0 : 1;
}

// Runs this program with --blocks in a process of its own; the blocks of
// each run, or nothing when the process failed.
bool BlocksInFreshProcess(const std::string& runs, std::vector<Blocks>& reached) {
  const std::string out = zuvfuzz::WorkFolder() + "/blocks.txt";
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string flag = "--blocks";
  std::string outArg = out;
  std::string runsArg = runs;
  char* argv[] = {self.data(), flag.data(), outArg.data(), runsArg.data(), nullptr};
  std::fflush(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::perror("cannot start a run");
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the run of %s failed\n", runs.c_str());
    return false;
  }
  std::ifstream in(out);
  std::string word;
  size_t count = 0;
  reached.clear();
  while (in >> word >> count) {
    if (word != "run") return false;
    Blocks blocks;
    for (size_t i = 0; i < count; ++i) {
      Block block;
      if (!(in >> block.second) || !std::getline(in >> std::ws, block.first)) return false;
      blocks.insert(block);
    }
    reached.push_back(std::move(blocks));
  }
  return true;
}

int CheckSameStart() {
  const zuvfuzz::Seeds seeds = ZuvFuzzSeeds();
  if (seeds.empty()) {
    std::fprintf(stderr, "the target has no seeds\n");
    return 1;
  }
  std::string sequence = "e";
  for (size_t i = 0; i < seeds.size(); ++i) sequence += "," + std::to_string(i);
  // reached[0] the empty input, reached[1 + i] seed i after the inputs
  // before it, reached[1 + n + i] seed i run again on its own.
  std::vector<Blocks> reached;
  if (!BlocksInFreshProcess(sequence, reached) || reached.size() != seeds.size() + 1) return 1;
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::vector<Blocks> alone;
    const std::string index = std::to_string(i);
    if (!BlocksInFreshProcess(index + "," + index, alone) || alone.size() != 2) return 1;
    reached.push_back(std::move(alone[1]));
  }
  const std::map<Block, std::string> where = Locate(reached);
  KeepOwnLines(reached, where);
  std::printf("the empty input reached %zu blocks of the reading code\n", reached[0].size());
  size_t total = reached[0].size();
  bool same = true;
  for (size_t i = 0; i < seeds.size(); ++i) {
    const Blocks& after = reached[1 + i];
    const Blocks& alone = reached[1 + seeds.size() + i];
    std::vector<Block> missing;
    for (const Block& block : alone)
      if (!after.count(block)) missing.push_back(block);
    std::printf("seed %s: %zu blocks on its own, %zu after the inputs before it, %zu of those missing\n",
                seeds[i].name.c_str(), alone.size(), after.size(), missing.size());
    total += alone.size();
    if (missing.empty()) continue;
    same = false;
    for (size_t m = 0; m < missing.size() && m < 20; ++m) {
      const auto found = where.find(missing[m]);
      std::printf("  missing %s+0x%zx  %s\n", missing[m].first.c_str(), static_cast<size_t>(missing[m].second),
                  found == where.end() ? "" : found->second.c_str());
    }
  }
  if (total == 0) {
    std::fprintf(stderr,
                 "no block of the reading code was reached: the files that read this target's input "
                 "are not built for coverage (tests/fuzz/CMakeLists.txt)\n");
    return 1;
  }
  if (!same) {
    std::fprintf(stderr, "an input does not start from the state of a fresh process\n");
    return 1;
  }
  std::printf("every seed runs the same after an empty input and the seeds before it\n");
  return 0;
}
#endif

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
  if ((argc == 2 && std::strcmp(argv[1], "--same-start") == 0) ||
      (argc == 4 && std::strcmp(argv[1], "--blocks") == 0)) {
#if ZUV_FUZZ_PC_COVERAGE
    const fs::path out = argc == 4 ? fs::absolute(argv[2]) : fs::path();
    const std::string runs = argc == 4 ? argv[3] : "";
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    return out.empty() ? CheckSameStart() : WriteBlocks(out, runs);
#else
    std::fprintf(stderr, "%s: this build records no coverage (the gcc test build does)\n", argv[1]);
    return 2;
#endif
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
