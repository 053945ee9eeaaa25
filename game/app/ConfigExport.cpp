/*
 * Serves the engine's configuration table. At each call it rewrites the two values that depend on
 * the television standard in their static buffers, so the returned table reflects the current
 * setting.
 */
#include "app/ConfigExport.h"

#include <cstring>

#include "app/PlatformSettings.h"

namespace {
// The two values that follow the television standard, written in place.
char c_ntsc[2] = "0";
// Four bytes hold the three digits and the terminator, and the memcpy below copies exactly that.
char c_screenHeight[4] = "512";

const ZuvConfigVarEntry c_table[kGameConfigPairCount + 1] = {
    {"ZUV.NTSC", c_ntsc},
    {"ps2gl.ScreenWidth", "640"},
    {"ps2gl.ScreenHeight", c_screenHeight},
    {"ps2gl.ScreenDepth", "24"},
    {"ps2gl.ZBufferDepth", "16"},
    {"ps2gl.fieldmode", "1"},
    {"ps2gl.2circuit", "1"},
    {"ps2gl.DMA.ArenaSize", "1065536"},
    {"ps2gl.DList.ArenaSize", "10000"},
    {"ps2gl.MaxDmaPacketSize", "16384"},
    {"ps2gl.ImmVertexBufferSize", "64"},
    {"ZScnPS2.TempGeomBufferSize", "262144"},
    {"ps2.keyboard", "0"},
    {"ps2.mouse", "0"},
    {"GameModes.ArenaSize", "256000"},
    {"BaseEntity.ArenaSize", "786432"},
    {"ZString.ArenaSize", "512000"},
    {"ZContainer.ArenaSize", "6000000"},
    {"MField.ArenaSize", "80000000"},
    {nullptr, nullptr},
};
}  // namespace

extern "C" const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  const bool ntsc = g_PlatformSettings.IsNtsc();
  // Both texts fill their buffer's full length including the terminator, so each copy replaces the
  // whole value.
  std::memcpy(c_screenHeight, ntsc ? "448" : "512", sizeof c_screenHeight);
  std::memcpy(c_ntsc, ntsc ? "1" : "0", sizeof c_ntsc);
  return c_table;
}
