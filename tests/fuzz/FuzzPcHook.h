// Basic-block coverage of the reading code in the test build (gcc, no
// libFuzzer): the files that read a fuzz target's input are compiled with
// -fsanitize-coverage=trace-pc (tests/fuzz/CMakeLists.txt lists them), which
// calls __sanitizer_cov_trace_pc at the start of each of their basic blocks.
// This library (ZuvFuzzPcHook) answers those calls: while a recording runs it
// keeps the address of every block reached once, otherwise it returns at
// once, so that the programs and tests that link those files pay one call.
#pragma once

#include <cstdint>
#include <vector>

namespace zuvfuzz {

// Starts a recording of the blocks reached from now on (one that was
// running is forgotten).
void StartPcRecording();

// Ends the recording; the address after the call in each block reached,
// once each, in no order.
std::vector<uintptr_t> TakePcRecording();

}  // namespace zuvfuzz
