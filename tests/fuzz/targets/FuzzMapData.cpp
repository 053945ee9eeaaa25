// The campaign map's files: the input's first byte picks the file and the
// rest is its text or bytes, read as the map screen reads it: 0 the binary
// "demo\data\mapinfo.dat", 1 "mapnodes.txt", 2 "demo\demorts.txt" (with
// the route flags and count going to a game-value store). What the text
// readers took is then written to the binary file and read back.
#include <string>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "frontend/MapData.h"
#include "tasks/GameDataStore.h"

namespace {

std::string Input(char which, const std::string& bytes) { return std::string(1, which) + bytes; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  // The binary file's folder, as the game's data has it: without it the
  // text inputs of a fresh process were never written and read back.
  static const bool c_folder = [] {
    zuvfuzz::WriteFile("demo/data/.keep", "");
    return true;
  }();
  (void)c_folder;
  if (size == 0) return 0;
  GameDataStore store;
  g_GameDataStore = &store;
  MapData::Clear();
  const uint8_t which = data[0] % 3;
  static const char* const kFiles[3] = {"demo/data/mapinfo.dat", "mapnodes.txt", "demo/demorts.txt"};
  zuvfuzz::WriteFile(kFiles[which], data + 1, size - 1);
  switch (which) {
    case 0:
      MapData::ReadInfo(MapData::kInfoFile);
      break;
    case 1:
      MapData::ReadNodes(MapData::kNodesFile);
      break;
    default:
      MapData::ReadRoutes(MapData::kRoutesFile);
      break;
  }
  if (which != 0 && MapData::WriteInfo(MapData::kInfoFile)) {
    const size_t nodes = MapData::Nodes().size();
    const size_t routes = MapData::Routes().size();
    MapData::Clear();
    if (!MapData::ReadInfo(MapData::kInfoFile) || MapData::Nodes().size() != nodes ||
        MapData::Routes().size() != routes)
      __builtin_trap();  // what was written must read back
  }
  MapData::Clear();
  g_GameDataStore = nullptr;
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string nodes =
      "ID\tX\tY\tHIDDEN\tVISITED\n1\t320\t240\t0\t0\n2\t520\t240\t1\t1\n3\t10.5\t20.25\t0\t1\n";
  const std::string routes =
      "ROUTE\t1\t2\t0\tBay\tmode12\tthird\tfourth\t12\n"
      "WAYPOINT\t1\t2\t370\t240\nWAYPOINT\t1\t2\t420\t240\n"
      "ROUTE\t2\t1\t1\tReef\ttut1\t\tx\t-5\n"
      "WAYPOINT\t2\t1\t400\t300\n"
      "END\n";
  // A binary file of one node and one route with one waypoint.
  std::string binary;
  auto put = [&binary](uint32_t value) {
    for (int i = 0; i < 4; ++i) binary.push_back(static_cast<char>(value >> (8 * i)));
  };
  auto text = [&](const std::string& s) {
    put(static_cast<uint32_t>(s.size()));
    binary += s;
  };
  put(1);
  put(7);
  put(0x42C80000);  // 100.0
  put(0xC2480000);  // -50.0
  put(0x00000101);  // hidden, visited, 0, 0
  put(1);
  put(1);
  put(0x41200000);  // 10.0
  put(0x41A00000);  // 20.0
  put(0xFFFFFFFF);  // -1
  text("Bay");
  text("mode12");
  text("");
  text("d");
  for (uint32_t field : {0u, 7u, 8u, 12u}) put(field);
  return {{"binary.bin", Input(0, binary)}, {"nodes.txt", Input(1, nodes)}, {"routes.txt", Input(2, routes)}};
}
