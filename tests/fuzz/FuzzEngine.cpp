/*
 * Starts the engine once per process for fuzz targets, with its home set to the work folder. Wraps
 * each fuzz input in an engine memory stream. Exports the host's configuration table, which sets
 * the arena sizes from the constants in FuzzEngine.h.
 */
#include "FuzzEngine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "ZMemoryStream.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"

namespace zuvfuzz {

void StartEngine() {
  // A function-local static runs the lambda only on the first call; later calls find it already
  // done.
  static const bool c_started = [] {
    WorkFolder();  // the log and every file the engine writes go there
    // If the engine cannot start, the process aborts, since no input could be read without it.
    if (FAILED(ZuvInitialize(0))) {
      std::fprintf(stderr, "zuv-fuzz: the engine did not start\n");
      std::abort();
    }
    // The engine's home is the work folder: nothing is found or written
    // next to the programs.
    ZuvSetConfigVar("HOME", ZString(WorkFolder().c_str()));
    return true;
  }();
  (void)c_started;
}

ZuvPtr<IZStream> MemoryStreamOf(const uint8_t* data, size_t size) {
  // A null data pointer is replaced by the address of a static byte, so the stream is never
  // created from null.
  static const uint8_t c_nothing = 0;
  return ZuvPtr<IZStream>(
      ZuvCreateMemoryStream(data ? data : &c_nothing, static_cast<uint32_t>(size)));
}

}  // namespace zuvfuzz

extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  // The strings are static, so the c_str pointers stored in the table stay valid after the
  // function returns.
  static const std::string c_sizes[] = {
      std::to_string(zuvfuzz::kStringArenaSize), std::to_string(zuvfuzz::kContainerArenaSize),
      std::to_string(zuvfuzz::kMFieldArenaSize), std::to_string(zuvfuzz::kGameModeArenaSize),
      std::to_string(zuvfuzz::kEntityArenaSize)};
  // The final {nullptr, nullptr} pair marks the end of the table.
  static const ZuvConfigVarEntry c_table[] = {{"ZString.ArenaSize", c_sizes[0].c_str()},
                                              {"ZContainer.ArenaSize", c_sizes[1].c_str()},
                                              {"MField.ArenaSize", c_sizes[2].c_str()},
                                              {"GameModes.ArenaSize", c_sizes[3].c_str()},
                                              {"BaseEntity.ArenaSize", c_sizes[4].c_str()},
                                              {nullptr, nullptr}};
  return c_table;
}
