// The campaign map's files as the tests write them: a working folder of the
// test's own (with "demo/data", where the game writes its map and save
// files), "mapnodes.txt" and "demo\demorts.txt" from rows, and the start-up
// game values the map relies on.
//
//   ScopedMapFolder folder;
//   folder.WriteNodes({{1, 320, 240}, {2, 520, 240}});
//   folder.WriteRoutes({{1, 2, 0, "a", "mode12", "c", "d", 12, {{420, 240}}}});
//   MapData::LoadMapData();
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "StreamTestSupport.h"
#include "ZString.h"
#include "tasks/GameDataStore.h"

// A node row of "mapnodes.txt" (pixels of the map picture).
struct MapNodeRow {
  int id;
  float x;
  float y;
  int hidden = 0;
  int visited = 0;
};

// A ROUTE record of "demo\demorts.txt" with the WAYPOINT records after it.
struct MapRouteRow {
  int from;
  int to;
  int style;
  std::string text1;
  std::string mode;
  std::string text3;
  std::string text4;
  int number;
  std::vector<std::pair<float, float>> waypoints;  // pixels
};

inline std::string MapNodesText(const std::vector<MapNodeRow>& rows) {
  std::string text = "ID\tX\tY\tHIDDEN\tVISITED\n";
  char line[128];
  for (const MapNodeRow& row : rows) {
    std::snprintf(line, sizeof line, "%d\t%g\t%g\t%d\t%d\n", row.id, row.x, row.y, row.hidden, row.visited);
    text += line;
  }
  return text;
}

inline std::string MapRoutesText(const std::vector<MapRouteRow>& rows) {
  std::string text;
  char line[128];
  for (const MapRouteRow& row : rows) {
    std::snprintf(line, sizeof line, "ROUTE\t%d\t%d\t%d\t", row.from, row.to, row.style);
    text += line + row.text1 + "\t" + row.mode + "\t" + row.text3 + "\t" + row.text4 + "\t" +
            std::to_string(row.number) + "\n";
    for (const auto& [x, y] : row.waypoints) {
      std::snprintf(line, sizeof line, "WAYPOINT\t%d\t%d\t%g\t%g\n", row.from, row.to, x, y);
      text += line;
    }
  }
  return text;
}

// A fresh folder that is the working folder for the scope (the map's files
// are named relative to it), with "demo/data" made.
class ScopedMapFolder {
 public:
  ScopedMapFolder() : m_previous(std::filesystem::current_path()) {
    std::filesystem::create_directories(folder.PathOf("demo/data"));
    std::filesystem::current_path(folder.Path());
  }
  ~ScopedMapFolder() { std::filesystem::current_path(m_previous); }
  ScopedMapFolder(const ScopedMapFolder&) = delete;
  ScopedMapFolder& operator=(const ScopedMapFolder&) = delete;

  void WriteNodes(const std::vector<MapNodeRow>& rows) const { folder.Write("mapnodes.txt", MapNodesText(rows)); }
  void WriteRoutes(const std::vector<MapRouteRow>& rows) const {
    folder.Write("demo/demorts.txt", MapRoutesText(rows));
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(folder.PathOf(relative)); }
  void Remove(const std::string& relative) const { std::filesystem::remove(folder.PathOf(relative)); }

  TempFolder folder;

 private:
  std::filesystem::path m_previous;
};

// The game values the start-up makes that the map reads and writes: the
// route flags 1000101-1000132 (persistent, 0), the current node 1000203
// (1), the far node 1000204 (-1), 1000205 and 1000206 (0), the first
// player's character 5000021 (1201), the route texts 8000017-8000020 and
// the route number 10000001.
inline void AddMapStartValues(GameDataStore& store) {
  auto setInt = [&store](int id, int32_t value, bool persistent) {
    store.SetValue(GameDataStore::kKindInt, id, persistent, &value);
  };
  for (int i = 0; i < 32; ++i) setInt(1000101 + i, 0, true);
  setInt(1000203, 1, true);
  setInt(1000204, -1, true);
  setInt(1000205, 0, true);
  setInt(1000206, 0, true);
  setInt(5000021, 1201, false);
  setInt(10000001, 0, false);
  const ZString fallback("Default"), empty("");
  for (int id : {8000017, 8000019}) store.SetValue(GameDataStore::kKindString, id, false, &fallback);
  for (int id : {8000018, 8000020}) store.SetValue(GameDataStore::kKindString, id, false, &empty);
}
