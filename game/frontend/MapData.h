// The campaign map's data: the map nodes (numbered places of the map
// picture), the routes between them (each a game to play, with the path the
// boat sails drawn as waypoints) and two process-wide lists that hold them.
// LoadMapData fills the lists once for a visit to the map screen; the last
// MapRouteButton empties them when it goes.
//
// Files (opened through the engine's default storage):
// - "mapnodes.txt" (text, read with TextFileReader): a header row of five
//   fields, then rows "id\tx\ty\thidden\tvisited\n"; a non-zero flag is 1.
// - "demo\demorts.txt" (text): records that start with the keyword
//   "ROUTE" (from\tto\tstyle\ttext1\tmodeName\ttext3\ttext4\tnumber\n) or
//   "WAYPOINT" (from\tto\tx\ty\n); a waypoint joins the first route listed
//   before it with the same two nodes and is dropped when there is none.
//   Any other keyword, a blank line or the end of the text ends the file.
// - "demo\data\mapinfo.dat" (binary, little-endian, no header): int32 N,
//   N nodes of 16 bytes (int32 id, float32 x, float32 y, uint8 hidden,
//   uint8 visited, two bytes 0); int32 R, R routes: int32 W, W waypoints of
//   12 bytes (float32 x, float32 y, int32 -1), the four texts (int32
//   length, then the bytes), int32 style, from, to, number.
// Positions in the text files are pixels of the 640 x 480 map picture (y
// down); they are kept in map units, the origin at the picture's centre
// and y up: (x - 320, 240 - y). The binary file holds map units.
//
// Progress: route i is done while game value 1000101 + i is 1 (persistent;
// the route reader adds each one missing with 0). Progress is keyed by the
// route's place in "demo\demorts.txt", so reordering the routes of the data
// remaps saved progress. Game value 1000018 is the number of routes.
//
// A row or record that does not read ends the reading of its text file;
// what was read before stays. So does a node row that does not move the
// reading on (it starts at a line end: the scan reads the numbers after it
// but steps over nothing, and the row would be read for ever).
//
// Changes from the plain design:
// - At most 32 routes are kept (kRouteFlags: the flags 1000101-1000132
//   that the start-up registers and saves): a later route would have no
//   saved flag, and from the hundredth on its flag would overwrite the
//   settings stored from 1000201 on. The rest are dropped with one log line.
// - At most 3028 waypoints a route are kept (the boat's trip home takes
//   3029 for "home"); the rest are dropped with one log line a route.
// - A position that is not a number or lies beyond 100000 ends the reading
//   of a text file as a row that does not read, and makes a binary file
//   damaged: the boat's walk along such a path would never end.
// - "demo\data\mapinfo.dat" is read only once its counts and text lengths
//   fit the bytes there are and no byte is left over; a damaged file
//   leaves both lists empty and logs one line naming it. A write that fails
//   logs one line. The two reserved bytes of a node are written as 0.
#pragma once

#include <cstdint>
#include <vector>

#include "ZString.h"

struct MapNode {
  int32_t id = 0;
  float x = 0.0f;
  float y = 0.0f;
  // 1: no node sprite, boat or waypoints from Place; it can still be the
  // far end of a route.
  uint8_t hidden = 0;
  // Set when the node's button takes the focus.
  uint8_t visited = 0;
};

struct MapWaypoint {
  float x = 0.0f;
  float y = 0.0f;
  // The waypoint's sprite, -1 while not shown (the two buttons at the ends
  // of a route share it).
  int32_t instance = -1;
};

struct MapRoute {
  int32_t fromNode = 0;
  int32_t toNode = 0;
  // Non-zero: the unfinished route's waypoints take the second colour.
  int32_t style = 0;
  ZString text1;     // game value 8000018 when the route starts
  ZString modeName;  // 8000017; "tut1" is the tutorial route
  ZString text3;     // 8000020
  ZString text4;     // 8000019
  // From fromNode to toNode.
  std::vector<MapWaypoint> waypoints;
  uint8_t done = 0;
  int32_t number = 0;  // 10000001
};

namespace MapData {

constexpr const char* kNodesFile = "mapnodes.txt";
constexpr const char* kRoutesFile = "demo\\demorts.txt";
constexpr const char* kInfoFile = "demo\\data\\mapinfo.dat";
// The route flags (game values 1000101-1000132, persistent): the number of
// routes the map keeps, the share of the route-completed screen and
// /ENABLEALLROUTES all count these.
constexpr int kRouteFlags = 32;
constexpr size_t kMaxRoutes = kRouteFlags;
constexpr size_t kMaxWaypoints = 3028;
constexpr float kMaxCoordinate = 100000.0f;
constexpr uint32_t kMaxInfoFileSize = 32u << 20;
constexpr int kGameValueRouteCount = 1000018;
constexpr int kGameValueRouteDone = 1000101;  // + route index
constexpr uint32_t kNodeBytes = 16;
constexpr uint32_t kWaypointBytes = 12;

// The process-wide lists.
std::vector<MapNode>& Nodes();
std::vector<MapRoute>& Routes();

// Fills the lists once: nothing while either holds anything; else the two
// text files, written on to the binary file, when "mapnodes.txt" opens,
// else the binary file.
void LoadMapData();

// The readers append to the lists; false when the file cannot be opened
// (ReadInfo also when it is damaged: the lists are then left empty).
bool ReadNodes(const char* path);
bool ReadRoutes(const char* path);
bool ReadInfo(const char* path);
// The lists as they stand, every waypoint's instance written as -1; false
// (with a log line) when the file cannot be written.
bool WriteInfo(const char* path);
// The bytes WriteInfo writes.
std::vector<uint8_t> SerializeInfo();

// Both lists emptied (waypoint sprites are the buttons' to delete).
void Clear();

}  // namespace MapData
