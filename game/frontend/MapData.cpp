/*
 * Holds the map's nodes and routes in two file-level vectors and fills them either from a pair of
 * text files or from a binary info file. LoadMapData acts only while both vectors are empty. If
 * the node text file opens, it reads nodes and routes from text and writes the binary file from
 * the result; otherwise it loads the binary file. Each loaded route gets its done flag from the
 * game data store, and the store's route count is set to the route vector's size after each route
 * is added. Both paths cap routes at kMaxRoutes and waypoints at kMaxWaypoints, warning once per
 * file for routes and once per route for waypoints.
 */
#include "frontend/MapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "ZuvLog.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameFileReader.h"
#include "tasks/GameFileWriter.h"
#include "tasks/TextFileReader.h"

namespace MapData {

namespace {

std::vector<MapNode> c_nodes;
std::vector<MapRoute> c_routes;

// This rejects NaN, infinities and any value beyond kMaxCoordinate.
bool IsCoordinate(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate; }

// A pixel of the map picture in map units.
float TurnX(float x) { return x - 320.0f; }
// x shifts by 320 and y flips about 240; for example, pixel (0, 0) becomes (-320, 240), and (320,
// 240) becomes (0, 0).
float TurnY(float y) { return 240.0f - y; }

int32_t ReadInt(int id) {
  int32_t value = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(id, &value);
  return value;
}

// A route is done only when its stored value is exactly 1. With no store, the value stays 0.
bool IsDone(size_t routeIndex) { return ReadInt(kGameValueRouteDone + static_cast<int>(routeIndex)) == 1; }

void SetRouteCount(size_t count) {
  const int32_t value = static_cast<int32_t>(count);
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, kGameValueRouteCount, false, &value);
}

void LogDroppedRoutes(const char* path) {
  g_GlobalApp_LogContext.Warning().PrintF(
      "*** Map data : more than %u routes in %s - the rest are dropped\n", static_cast<unsigned>(kMaxRoutes), path);
}

void LogDroppedWaypoints(const char* path, size_t routeIndex) {
  g_GlobalApp_LogContext.Warning().PrintF(
      "*** Map data : route %u of %s has more than %u waypoints - the rest are dropped\n",
      static_cast<unsigned>(routeIndex), path, static_cast<unsigned>(kMaxWaypoints));
}

// Reads a text field; false when the text ended inside it or before it.
bool ReadText(TextFileReader& reader, ZString* out) {
  const int ended = reader.ReadField(out);
  return ended != 0 && ended != TextFileReader::kEnd;
}

}  // namespace

std::vector<MapNode>& Nodes() { return c_nodes; }
std::vector<MapRoute>& Routes() { return c_routes; }

void Clear() {
  c_nodes.clear();
  c_routes.clear();
}

bool ReadNodes(const char* path) {
  TextFileReader reader;
  if (FAILED(reader.Open(path, kZuvModeRead))) return false;
  ZString field;
  // The first five fields are discarded before the rows.
  for (int i = 0; i < 5; ++i) reader.ReadField(&field);
  for (;;) {
    // A row that starts at a line end scans the numbers after it but steps
    // over nothing; it ends the file instead of being read for ever.
    const size_t rowStart = reader.GetOffset();
    int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    // Each row is id, x, y, hidden and visited. A short or bad row ends the loop, but the nodes
    // already read stay and the function still returns true.
    if (reader.ScanFields("%d\t%f\t%f\t", &id, &x, &y) != 3) break;
    int32_t hidden = 0;
    int32_t visited = 0;
    if (reader.ScanFields("%d\t%d\n", &hidden, &visited) != 2) break;
    if (!IsCoordinate(x) || !IsCoordinate(y) || reader.GetOffset() == rowStart) break;
    MapNode node;
    node.id = id;
    node.x = TurnX(x);
    node.y = TurnY(y);
    node.hidden = hidden != 0 ? 1 : 0;
    node.visited = visited != 0 ? 1 : 0;
    c_nodes.push_back(node);
  }
  return true;
}

bool ReadRoutes(const char* path) {
  TextFileReader reader;
  if (FAILED(reader.Open(path, kZuvModeRead))) return false;
  bool routesDropped = false;
  std::vector<bool> waypointsDropped;
  for (;;) {
    ZString keyword;
    if (reader.ReadField(&keyword) == TextFileReader::kEnd) break;
    if (std::strcmp(keyword.GetText(), "ROUTE") == 0) {
      MapRoute route;
      if (reader.ScanFields("%d\t%d\t%d\t", &route.fromNode, &route.toNode, &route.style) != 3) break;
      if (!ReadText(reader, &route.text1) || !ReadText(reader, &route.modeName) ||
          !ReadText(reader, &route.text3) || !ReadText(reader, &route.text4))
        break;
      if (reader.ScanFields("%d\n", &route.number) != 1) break;
      // A route over the cap is still parsed in full, so the reader stays on the next record, and
      // only then skipped.
      if (c_routes.size() >= kMaxRoutes) {
        if (!routesDropped) LogDroppedRoutes(path);
        routesDropped = true;
        continue;
      }
      const size_t index = c_routes.size();
      const int32_t notDone = 0;
      // The route's done slot is added with 0, and the flag is then read back from the store
      // rather than assumed.
      if (g_GameDataStore)
        g_GameDataStore->AddValue(GameDataStore::kKindInt, kGameValueRouteDone + static_cast<int>(index), true,
                                  &notDone);
      route.done = IsDone(index) ? 1 : 0;
      c_routes.push_back(route);
      // There is one flag per route read here, so each route warns about dropped waypoints only
      // once.
      waypointsDropped.push_back(false);
      SetRouteCount(c_routes.size());
    } else if (std::strcmp(keyword.GetText(), "WAYPOINT") == 0) {
      int32_t from = 0;
      int32_t to = 0;
      float x = 0.0f;
      float y = 0.0f;
      if (reader.ScanFields("%d\t%d\t", &from, &to) != 2) break;
      if (reader.ScanFields("%f\t%f\n", &x, &y) != 2) break;
      if (!IsCoordinate(x) || !IsCoordinate(y)) break;
      // A waypoint joins the first route with the same from and to nodes. A waypoint that matches
      // no route is dropped without a warning.
      for (size_t i = 0; i < c_routes.size(); ++i) {
        MapRoute& route = c_routes[i];
        if (route.fromNode != from || route.toNode != to) continue;
        if (route.waypoints.size() >= kMaxWaypoints) {
          if (!waypointsDropped[i]) LogDroppedWaypoints(path, i);
          waypointsDropped[i] = true;
        } else {
          route.waypoints.push_back(MapWaypoint{TurnX(x), TurnY(y), -1});
        }
        break;
      }
    } else {
      // An unknown keyword ends reading; the records already read stay.
      break;
    }
  }
  return true;
}

// The layout is the node count, then for each node its id, x, y and four flag bytes (hidden,
// visited, 0, 0). Then comes the route count, and for each route its waypoint count, x, y and -1
// per waypoint, the four texts, and style, from, to and number. ParseInfo reads this same order.
std::vector<uint8_t> SerializeInfo() {
  GameBytesWriter out;
  out.Int(static_cast<int32_t>(c_nodes.size()));
  for (const MapNode& node : c_nodes) {
    out.Int(node.id);
    out.Put(node.x);
    out.Put(node.y);
    const uint8_t flags[4] = {node.hidden, node.visited, 0, 0};
    out.Bytes().insert(out.Bytes().end(), flags, flags + 4);
  }
  out.Int(static_cast<int32_t>(c_routes.size()));
  for (const MapRoute& route : c_routes) {
    out.Int(static_cast<int32_t>(route.waypoints.size()));
    for (const MapWaypoint& waypoint : route.waypoints) {
      out.Put(waypoint.x);
      out.Put(waypoint.y);
      out.Int(-1);
    }
    for (const ZString* text : {&route.text1, &route.modeName, &route.text3, &route.text4}) out.Text(*text);
    out.Int(route.style);
    out.Int(route.fromNode);
    out.Int(route.toNode);
    out.Int(route.number);
  }
  return std::move(out.Bytes());
}

bool WriteInfo(const char* path) {
  if (GameFileWriter::Replace(path, SerializeInfo())) return true;
  g_GlobalApp_LogContext.Warning().PrintF("*** Unable to write the map data file : %s\n", path);
  return false;
}

namespace {

// The nodes and routes of the file's bytes; false when a count, a length or
// a position does not fit, or bytes are left over.
bool ParseInfo(const std::vector<uint8_t>& bytes, std::vector<MapNode>* nodes, std::vector<MapRoute>* routes,
               std::vector<size_t>* cutRoutes) {
  GameBytesReader in(bytes.data(), bytes.size());
  int32_t nodeCount = 0;
  // Counts are checked against the bytes left before reserving: with 100 bytes left, at most 100 /
  // kNodeBytes nodes pass, so a huge count fails instead of allocating.
  if (!in.Int(&nodeCount) || nodeCount < 0 || static_cast<size_t>(nodeCount) > in.Remaining() / kNodeBytes)
    return false;
  nodes->reserve(static_cast<size_t>(nodeCount));
  for (int32_t i = 0; i < nodeCount; ++i) {
    MapNode node;
    const uint8_t* flags = nullptr;
    if (!in.Int(&node.id) || !in.Get(&node.x) || !in.Get(&node.y) || !in.Bytes(&flags, 4)) return false;
    if (!IsCoordinate(node.x) || !IsCoordinate(node.y)) return false;
    node.hidden = flags[0];
    node.visited = flags[1];
    nodes->push_back(node);
  }
  // The least a route record takes: its counts, four empty texts and four
  // fields.
  constexpr size_t kLeastRouteBytes = 4 + 4 * 4 + 4 * 4;
  // kLeastRouteBytes is 36, so with 360 bytes left a route count above 10 is rejected.
  int32_t routeCount = 0;
  if (!in.Int(&routeCount) || routeCount < 0 || static_cast<size_t>(routeCount) > in.Remaining() / kLeastRouteBytes)
    return false;
  for (int32_t i = 0; i < routeCount; ++i) {
    MapRoute route;
    int32_t waypointCount = 0;
    if (!in.Int(&waypointCount) || waypointCount < 0 ||
        static_cast<size_t>(waypointCount) > in.Remaining() / kWaypointBytes)
      return false;
    // An over-long route is read in full to keep the reader aligned but keeps only its first
    // kMaxWaypoints. Its index is recorded for ReadInfo's warnings.
    if (static_cast<size_t>(waypointCount) > kMaxWaypoints) cutRoutes->push_back(routes->size());
    route.waypoints.reserve(std::min(static_cast<size_t>(waypointCount), kMaxWaypoints));
    for (int32_t w = 0; w < waypointCount; ++w) {
      MapWaypoint waypoint;
      int32_t instance = 0;
      if (!in.Get(&waypoint.x) || !in.Get(&waypoint.y) || !in.Int(&instance)) return false;
      if (!IsCoordinate(waypoint.x) || !IsCoordinate(waypoint.y)) return false;
      if (route.waypoints.size() < kMaxWaypoints) route.waypoints.push_back(waypoint);
    }
    for (ZString* text : {&route.text1, &route.modeName, &route.text3, &route.text4})
      if (!in.Text(text, ZString::kMaxLength)) return false;
    if (!in.Int(&route.style) || !in.Int(&route.fromNode) || !in.Int(&route.toNode) || !in.Int(&route.number))
      return false;
    routes->push_back(std::move(route));
  }
  // Any trailing bytes fail the whole parse.
  return in.Remaining() == 0;
}

}  // namespace

bool ReadInfo(const char* path) {
  std::vector<uint8_t> bytes;
  const GameFileRead read = ReadGameFile(path, kMaxInfoFileSize, bytes);
  // A missing or unreadable file fails without a log. Any other result that is not kRead, or a
  // failed parse, is logged as damage.
  if (read == GameFileRead::kMissing || read == GameFileRead::kUnreadable) return false;
  // Parsing fills local vectors, so a damaged file leaves the loaded data unchanged.
  std::vector<MapNode> nodes;
  std::vector<MapRoute> routes;
  std::vector<size_t> cutRoutes;
  if (read != GameFileRead::kRead || !ParseInfo(bytes, &nodes, &routes, &cutRoutes)) {
    g_GlobalApp_LogContext.Error().PrintF("*** Map data file is damaged and was not loaded : %s\n", path);
    return false;
  }
  // When c_routes already holds kMaxRoutes or more, room is 0 and every parsed route is dropped.
  const size_t room = kMaxRoutes - std::min(c_routes.size(), kMaxRoutes);
  // Only the cut routes that will be kept are warned about.
  for (size_t route : cutRoutes)
    if (route < room) LogDroppedWaypoints(path, route);
  if (routes.size() > room) {
    LogDroppedRoutes(path);
    routes.resize(room);
  }
  // Done flags are read at the routes' final indices, after the routes already loaded.
  for (size_t i = 0; i < routes.size(); ++i) routes[i].done = IsDone(c_routes.size() + i) ? 1 : 0;
  c_nodes.insert(c_nodes.end(), nodes.begin(), nodes.end());
  for (MapRoute& route : routes) c_routes.push_back(std::move(route));
  SetRouteCount(c_routes.size());
  return true;
}

void LoadMapData() {
  // Any node or route already present skips loading entirely.
  if (!c_nodes.empty() || !c_routes.empty()) return;
  // Once the node text opens, a failure to read routes is ignored, and the binary file is written
  // from whatever was read.
  if (ReadNodes(kNodesFile)) {
    ReadRoutes(kRoutesFile);
    WriteInfo(kInfoFile);
    return;
  }
  ReadInfo(kInfoFile);
}

}  // namespace MapData
