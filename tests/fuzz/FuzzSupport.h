// What every fuzz target shares. A target is one source file that defines
// libFuzzer's entry point, LLVMFuzzerTestOneInput, which hands the input to
// one parser of outside data the way the engine or the program does, and
// ZuvFuzzSeeds, the valid inputs its campaign starts from, made with the
// tests' own writers.
//
// Each target is linked twice: with libFuzzer (the clang fuzz build,
// fuzz.sh) and with FuzzReplayMain.cpp (every build), which replays the
// seeds and the target's regression inputs, so that ctest -L fuzz keeps
// every parser clean under the sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zuvfuzz {

struct Seed {
  std::string name;   // a file name
  std::string bytes;
};
using Seeds = std::vector<Seed>;

// The process's own working folder, made on first use, removed at exit, and
// the current folder from then on: the engine's log and the files a target
// writes land there. The engine log goes to /dev/null unless ZUV_FUZZ_LOG
// is set (a campaign would fill the disk with it). It lies on the memory
// file system (/dev/shm) when there is one, else in the temporary folder,
// or below ZUV_FUZZ_TMPDIR when that is set; the folders of processes that
// ended without removing theirs are removed then. Every drive letter's root
// is the work folder.
const std::string& WorkFolder();

// Writes the bytes to a file of that name in the work folder (replacing
// it, making the folders its name has); its full path.
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFile(const std::string& name, const std::string& bytes);

// The input as text.
inline std::string AsText(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace zuvfuzz

// The target's seeds.
zuvfuzz::Seeds ZuvFuzzSeeds();
