// The campaign map's data files: the two text files read into the lists
// and written on to "demo\data\mapinfo.dat", the binary file read back, the
// route flags and count, the ends of the text files, the limits on routes
// and waypoints, and damaged binary files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "MapFiles.h"
#include "ZuvLogCapture.h"
#include "frontend/MapData.h"

namespace {

// Each row is an id, an x, a y and two flags. Nodes 2, 3 and 7 cover the edges: a zero corner, the
// far corner, fractional positions, and flag values 5 and -2, which read as 1.
const std::vector<MapNodeRow> kNodes = {
    {1, 320, 240, 0, 0}, {2, 0, 0, 0, 1}, {3, 640, 480, 1, 0}, {7, 100.5f, 30.25f, 5, -2}};
// Each row is from, to, style, four texts, a number and waypoints. The second row carries an empty
// third text, a fourth text with a space, a negative number and no waypoints.
const std::vector<MapRouteRow> kRoutes = {
    {1, 2, 0, "Bay", "mode12", "third", "fourth", 12, {{300, 200}, {200, 100}}},
    {3, 1, 4, "Reef", "tut1", "", "x y", -5, {}},
    {2, 7, 0, "Isle", "mode27", "c", "d", 27, {{10, 20}}},
};

// Turns bytes into a string so they compare directly with a file read as a string.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class MapDataTest : public GameWorldTest {
 protected:
  // MapData keeps its lists in static state. Clearing them in both SetUp and TearDown stops any
  // test from seeing lists left by another.
  void SetUp() override { MapData::Clear(); }
  void TearDown() override { MapData::Clear(); }
  // The -99 start value is what the tests compare with to mean that the id holds no int.
  int GetInt(int id) {
    int32_t value = -99;
    world.store.GetInt(id, &value);
    return value;
  }
  // The third argument is passed on as the store's persistence flag and is false unless a test
  // asks for it.
  void SetInt(int id, int32_t value, bool persistent = false) {
    world.store.SetValue(GameDataStore::kKindInt, id, persistent, &value);
  }
  // A copy of the lists, then both emptied.
  struct Lists {
    std::vector<MapNode> nodes;
    std::vector<MapRoute> routes;
  };
  // Takes a copy and then clears the lists. The next load therefore starts empty, and two loads
  // can be compared as independent results.
  static Lists Take() {
    Lists lists{MapData::Nodes(), MapData::Routes()};
    MapData::Clear();
    return lists;
  }
  // Compares field by field under a trace per node and per route. Every waypoint of the second
  // list must have instance -1, meaning no sprite after a fresh load.
  static void ExpectSame(const Lists& a, const Lists& b) {
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
      SCOPED_TRACE("node " + std::to_string(i));
      EXPECT_EQ(a.nodes[i].id, b.nodes[i].id);
      EXPECT_EQ(a.nodes[i].x, b.nodes[i].x);
      EXPECT_EQ(a.nodes[i].y, b.nodes[i].y);
      EXPECT_EQ(a.nodes[i].hidden, b.nodes[i].hidden);
      EXPECT_EQ(a.nodes[i].visited, b.nodes[i].visited);
    }
    ASSERT_EQ(a.routes.size(), b.routes.size());
    for (size_t i = 0; i < a.routes.size(); ++i) {
      SCOPED_TRACE("route " + std::to_string(i));
      const MapRoute& x = a.routes[i];
      const MapRoute& y = b.routes[i];
      EXPECT_EQ(x.fromNode, y.fromNode);
      EXPECT_EQ(x.toNode, y.toNode);
      EXPECT_EQ(x.style, y.style);
      EXPECT_STREQ(x.text1.GetText(), y.text1.GetText());
      EXPECT_STREQ(x.modeName.GetText(), y.modeName.GetText());
      EXPECT_STREQ(x.text3.GetText(), y.text3.GetText());
      EXPECT_STREQ(x.text4.GetText(), y.text4.GetText());
      EXPECT_EQ(x.number, y.number);
      EXPECT_EQ(x.done, y.done);
      ASSERT_EQ(x.waypoints.size(), y.waypoints.size());
      for (size_t w = 0; w < x.waypoints.size(); ++w) {
        EXPECT_EQ(x.waypoints[w].x, y.waypoints[w].x);
        EXPECT_EQ(x.waypoints[w].y, y.waypoints[w].y);
        EXPECT_EQ(y.waypoints[w].instance, -1);
      }
    }
  }

  ScopedMapFolder folder;
};

TEST_F(MapDataTest, TextFilesAreTurnedIntoMapUnitsWrittenOnAndReadBackTheSame) {
  folder.WriteNodes(kNodes);
  folder.WriteRoutes(kRoutes);
  // Setting flag 1000102, the flag for route index 1, marks only the second route as done. Routes
  // 0 and 2 come out with done 0.
  SetInt(1000102, 1, true);  // route 1 done
  MapData::LoadMapData();
  const Lists text = Take();

  ASSERT_EQ(text.nodes.size(), 4u);
  // A file position becomes (x - 320, 240 - y). For example, node 7 at (100.5, 30.25) becomes
  // (-219.5, 209.75). Any nonzero flag becomes 1.
  const struct {
    float x, y;
    uint8_t hidden, visited;
  } turned[] = {{0, 0, 0, 0}, {-320, 240, 0, 1}, {320, -240, 1, 0}, {-219.5f, 209.75f, 1, 1}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text.nodes[i].id, kNodes[i].id);
    EXPECT_FLOAT_EQ(text.nodes[i].x, turned[i].x);
    EXPECT_FLOAT_EQ(text.nodes[i].y, turned[i].y);
    EXPECT_EQ(text.nodes[i].hidden, turned[i].hidden);
    EXPECT_EQ(text.nodes[i].visited, turned[i].visited);
  }
  ASSERT_EQ(text.routes.size(), 3u);
  EXPECT_STREQ(text.routes[1].text3.GetText(), "") << "an empty text field";
  EXPECT_STREQ(text.routes[1].text4.GetText(), "x y");
  EXPECT_EQ(text.routes[1].number, -5);
  EXPECT_EQ(text.routes[1].style, 4);
  EXPECT_EQ(text.routes[0].done, 0);
  EXPECT_EQ(text.routes[1].done, 1);
  ASSERT_EQ(text.routes[0].waypoints.size(), 2u);
  // Waypoint (200, 100) of the first route becomes (200 - 320, 240 - 100) = (-120, 140).
  EXPECT_FLOAT_EQ(text.routes[0].waypoints[1].x, -120.0f);
  EXPECT_FLOAT_EQ(text.routes[0].waypoints[1].y, 140.0f);

  // Loading the text files writes the binary file as a side step.
  ASSERT_TRUE(folder.Exists("demo/data/mapinfo.dat"));
  // With the node file gone, the next load must take the binary file, and what it gives must match
  // the text load exactly.
  folder.Remove("mapnodes.txt");
  MapData::LoadMapData();
  ExpectSame(text, Take());

  // The layout: the node count, then the first node's 16 bytes.
  const std::string bytes = folder.folder.Read("demo/data/mapinfo.dat");
  // The lambda puts the text lists back into MapData and serializes them. The file on disk must
  // equal what SerializeInfo gives for those same lists.
  EXPECT_EQ(bytes, Bytes([&] {
              MapData::Nodes() = text.nodes;
              MapData::Routes() = text.routes;
              return MapData::SerializeInfo();
            }()));
  // The lambda left the lists filled, so they are emptied here.
  MapData::Clear();
  const uint8_t firstNodes[] = {4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                2, 0, 0, 0, 0, 0, 0xA0, 0xC3, 0, 0, 0x70, 0x43, 0, 1, 0, 0};
  // The size is checked first, so a short file fails here rather than in the prefix comparison of
  // the 36 bytes.
  ASSERT_GE(bytes.size(), sizeof firstNodes);
  EXPECT_EQ(bytes.substr(0, sizeof firstNodes), std::string(reinterpret_cast<const char*>(firstNodes), sizeof firstNodes));
}

TEST_F(MapDataTest, TheRouteFileAddsMissingFlagsAndCountsTheRoutes) {
  SetInt(1000102, 1, true);
  folder.WriteNodes(kNodes);
  folder.WriteRoutes(kRoutes);
  // The flag is checked as not persistent before the load, so the persistence seen at 288 must
  // come from the load itself.
  EXPECT_FALSE(world.store.IsPersistent(1000103));
  MapData::LoadMapData();
  EXPECT_EQ(GetInt(1000101), 0);
  EXPECT_EQ(GetInt(1000102), 1) << "kept";
  EXPECT_EQ(GetInt(1000103), 0);
  for (int id : {1000101, 1000102, 1000103}) EXPECT_TRUE(world.store.IsPersistent(id)) << id;
  EXPECT_EQ(GetInt(1000104), -99) << "no fourth route";
  // The route count equals the three rows, and unlike the per-route flags it is not made
  // persistent.
  EXPECT_EQ(GetInt(MapData::kGameValueRouteCount), 3);
  EXPECT_FALSE(world.store.IsPersistent(MapData::kGameValueRouteCount));

  // Loaded already: nothing changes.
  folder.WriteRoutes({kRoutes[0]});
  // The lists are already filled, so this load must leave them at three routes even though the
  // file now holds one.
  MapData::LoadMapData();
  EXPECT_EQ(MapData::Routes().size(), 3u);
}

TEST_F(MapDataTest, AnUnknownKeywordEndsTheRouteFileAndAStrayWaypointIsDropped) {
  const std::string first = MapRoutesText({kRoutes[0]});
  const std::string second = MapRoutesText({kRoutes[2]});
  // A keyword other than ROUTE or WAYPOINT, a blank line, a short record, or an unreadable or
  // out-of-range number ends the file, keeping only what came before. A waypoint with no matching
  // earlier route is dropped. A waypoint for an earlier route joins it even after another route,
  // giving 3.
  const struct {
    const char* what;
    std::string text;
    size_t routes;
    size_t firstWaypoints;
  } cases[] = {
      {"ROUTES", first + "ROUTES\t2\t7\t0\ta\tb\tc\td\t1\n" + second, 1, 2},
      {"route", first + "route\t2\t7\t0\ta\tb\tc\td\t1\n" + second, 1, 2},
      {"a blank line", first + "\n" + second, 1, 2},
      {"a waypoint before its route", "WAYPOINT\t2\t7\t5\t5\n" + first + second, 2, 2},
      {"a waypoint of no route", first + "WAYPOINT\t9\t9\t5\t5\n" + second, 2, 2},
      {"a reversed pair is another route", first + "WAYPOINT\t2\t1\t5\t5\n", 1, 2},
      {"a later waypoint joins its route", first + second + "WAYPOINT\t1\t2\t5\t5\n", 2, 3},
      {"a record cut short", first + "ROUTE\t2\t7\t0\ta\tb\n", 1, 2},
      {"a route number that is no number", first + "ROUTE\t2\t7\t0\ta\tb\tc\td\tx\n" + second, 1, 2},
      {"a position that is no number", first + "WAYPOINT\t1\t2\tnan\t5\n" + second, 1, 2},
      {"a position too far", first + "WAYPOINT\t1\t2\t1e9\t5\n" + second, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MapData::Clear();
    folder.folder.Write("demo/demorts.txt", c.text);
    // ReadRoutes returns true in every case: an early end keeps what was read and is not a
    // failure.
    EXPECT_TRUE(MapData::ReadRoutes(MapData::kRoutesFile));
    ASSERT_EQ(MapData::Routes().size(), c.routes);
    EXPECT_EQ(MapData::Routes()[0].waypoints.size(), c.firstWaypoints);
    // Whenever the second route is read, it must keep its single waypoint.
    if (c.routes == 2) {
      EXPECT_EQ(MapData::Routes()[1].waypoints.size(), 1u);
    }
  }
}

TEST_F(MapDataTest, ANodeRowThatDoesNotReadEndsTheNodeFile) {
  const std::string header = "ID\tX\tY\tHIDDEN\tVISITED\n";
  // The header line is skipped. The first row that does not read, including a blank line, ends the
  // file and keeps the rows before it. An empty or header-only file gives no nodes but still
  // returns true.
  const struct {
    const char* what;
    std::string text;
    size_t nodes;
  } cases[] = {
      {"three rows", header + "1\t1\t2\t0\t0\n2\t3\t4\t1\t1\n3\t5\t6\t0\t1\n", 3},
      {"a word for an id", header + "1\t1\t2\t0\t0\nx\t3\t4\t1\t1\n3\t5\t6\t0\t1\n", 1},
      {"flags missing", header + "1\t1\t2\t0\t0\n2\t3\t4\n", 1},
      {"an infinite x", header + "1\t1\t2\t0\t0\n2\tinf\t4\t1\t1\n", 1},
      {"a blank line", header + "1\t1\t2\t0\t0\n\n2\t3\t4\t1\t1\n", 1},
      {"only the header", header, 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MapData::Clear();
    folder.folder.Write("mapnodes.txt", c.text);
    EXPECT_TRUE(MapData::ReadNodes(MapData::kNodesFile));
    EXPECT_EQ(MapData::Nodes().size(), c.nodes);
  }
}

TEST_F(MapDataTest, WithoutTheNodeFileTheBinaryFileIsReadAndWithoutBothNothing) {
  folder.WriteNodes(kNodes);
  folder.WriteRoutes(kRoutes);
  MapData::LoadMapData();
  const Lists text = Take();
  folder.Remove("mapnodes.txt");
  folder.Remove("demo/demorts.txt");
  // The flag and the count are set after the text load and before the binary load. The binary load
  // must take each route's done state from the flag and set the route count back to 3.
  SetInt(1000101, 1);
  SetInt(MapData::kGameValueRouteCount, 0);
  MapData::LoadMapData();
  ASSERT_EQ(MapData::Routes().size(), 3u);
  EXPECT_EQ(MapData::Routes()[0].done, 1) << "done from the flag";
  EXPECT_EQ(GetInt(MapData::kGameValueRouteCount), 3);
  MapData::Clear();

  // With all three files gone, the load gives empty lists. It must not log the damaged-file line,
  // because a missing file is treated apart from a bad one.
  folder.Remove("demo/data/mapinfo.dat");
  ZuvLogCapture log;
  MapData::LoadMapData();
  EXPECT_TRUE(MapData::Nodes().empty());
  EXPECT_TRUE(MapData::Routes().empty());
  EXPECT_EQ(log.Text().find("damaged"), std::string::npos) << "a missing file is no damaged one";

  // A node file without a route file: nodes only, written on.
  folder.WriteNodes(kNodes);
  // The node file alone is enough for a load that writes the binary file, with an empty route
  // list.
  MapData::LoadMapData();
  EXPECT_EQ(MapData::Nodes().size(), 4u);
  EXPECT_TRUE(MapData::Routes().empty());
  EXPECT_TRUE(folder.Exists("demo/data/mapinfo.dat"));
}

TEST_F(MapDataTest, EveryTruncationOrImpossibleCountOfTheBinaryFileLeavesTheListsEmpty) {
  folder.WriteNodes(kNodes);
  folder.WriteRoutes(kRoutes);
  MapData::LoadMapData();
  MapData::Clear();
  // A good binary file made by a text load; each case below damages a copy of it.
  const std::string good = folder.folder.Read("demo/data/mapinfo.dat");
  ASSERT_GT(good.size(), 100u);
  // The path is written with backslashes, and the line must appear exactly as given.
  const std::string line = "*** Map data file is damaged and was not loaded : demo\\data\\mapinfo.dat\n";
  // For each damaged copy, ReadInfo must fail, leave both lists empty and log the line. A partly
  // read file therefore never leaves nodes or routes behind.
  auto expectDamaged = [&](const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    folder.folder.Write("demo/data/mapinfo.dat", bytes);
    ZuvLogCapture log;
    EXPECT_FALSE(MapData::ReadInfo(MapData::kInfoFile));
    EXPECT_TRUE(MapData::Nodes().empty());
    EXPECT_TRUE(MapData::Routes().empty());
    EXPECT_NE(log.Text().find(line), std::string::npos);
    MapData::Clear();
  };
  // Every proper prefix, from zero bytes up to one byte short, is tried, so a cut at any point
  // must be caught.
  for (size_t size = 0; size < good.size(); ++size) expectDamaged(good.substr(0, size), "cut at " + std::to_string(size));
  expectDamaged(good + '\0', "a byte left over");

  // Writes the value into four bytes at the offset, lowest byte first, over a copy of the good
  // file.
  auto patched = [&good](size_t at, int32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
  };
  // The node count plus four 16-byte nodes end at 68, where the route count sits. The first
  // route's waypoint count follows at 72. Its two 12-byte waypoints put its first text length at
  // 72 + 4 + 24 = 100.
  const size_t routeCountAt = 4 + 4 * 16;
  const size_t firstWaypointsAt = routeCountAt + 4;
  const size_t firstTextAt = firstWaypointsAt + 4 + 2 * 12;
  // Each count is tried as negative, as 5, as the largest int and as the smallest. With only 4
  // nodes, 3 routes and 2 waypoints present, a count of 5 runs past the data.
  for (int32_t count : {-1, 5, 0x7FFFFFFF, INT32_MIN}) {
    expectDamaged(patched(0, count), "node count " + std::to_string(count));
    expectDamaged(patched(routeCountAt, count), "route count " + std::to_string(count));
    expectDamaged(patched(firstWaypointsAt, count), "waypoint count " + std::to_string(count));
    expectDamaged(patched(firstTextAt, count), "text length " + std::to_string(count));
  }
  const float notANumber = std::numeric_limits<float>::quiet_NaN();
  int32_t bits = 0;
  // memcpy copies the NaN's bits into an int so patched can write them over the first node's x,
  // which sits at offset 8 after the count and the id.
  std::memcpy(&bits, &notANumber, 4);
  expectDamaged(patched(8, bits), "a node's x that is no number");
  expectDamaged(patched(firstWaypointsAt + 8, 0x4F000000), "a waypoint's y of 2^31");

  folder.folder.Write("demo/data/mapinfo.dat", good);
  // The unpatched file must still read, so every failure above came from its patch.
  EXPECT_TRUE(MapData::ReadInfo(MapData::kInfoFile)) << "the file itself is sound";
  EXPECT_EQ(MapData::Routes().size(), 3u);
}

TEST_F(MapDataTest, RoutesAndWaypointsBeyondTheirLimitsAreDroppedWithALine) {
  folder.WriteNodes(kNodes);
  std::vector<MapRouteRow> routes;
  // 33 routes are one more than the 32 saved flags allow.
  for (int i = 0; i < 33; ++i) routes.push_back({100 + i, 200 + i, 0, "a", "m", "c", "d", i, {}});
  // 3029 waypoints are one more than the 3028 kept. Taking x modulo 640 keeps every position
  // inside the map.
  for (int w = 0; w < 3029; ++w) routes[3].waypoints.emplace_back(static_cast<float>(w % 640), 100.0f);
  folder.WriteRoutes(routes);
  ZuvLogCapture log;
  MapData::LoadMapData();
  // One route for each of the 32 saved flags (1000101-1000132).
  ASSERT_EQ(MapData::Routes().size(), 32u);
  // Route 31 is the 32nd kept, so the 33rd row is the one dropped.
  EXPECT_EQ(MapData::Routes()[31].number, 31);
  EXPECT_EQ(MapData::Routes()[3].waypoints.size(), 3028u);
  EXPECT_EQ(GetInt(MapData::kGameValueRouteCount), 32);
  EXPECT_EQ(GetInt(1000132), 0) << "the last flag";
  EXPECT_EQ(GetInt(1000133), -99) << "no flag beyond the saved ones";
  const std::string text = log.Text();
  const std::string routeLine = "*** Map data : more than 32 routes in demo\\demorts.txt - the rest are dropped";
  const std::string waypointLine = "*** Map data : route 3 of demo\\demorts.txt has more than 3028 waypoints";
  EXPECT_NE(text.find(routeLine), std::string::npos);
  // find and rfind agree only when the line appears once, so each limit is logged a single time.
  EXPECT_EQ(text.find(routeLine), text.rfind(routeLine)) << "one line";
  EXPECT_NE(text.find(waypointLine), std::string::npos);
  EXPECT_EQ(text.find(waypointLine), text.rfind(waypointLine)) << "one line";

  // The same limits hold for a binary file that holds more.
  MapData::Routes().push_back(MapData::Routes()[0]);
  MapData::Routes()[3].waypoints.push_back(MapData::Routes()[3].waypoints[0]);
  ASSERT_TRUE(MapData::WriteInfo(MapData::kInfoFile));
  MapData::Clear();
  ZuvLogCapture binaryLog;
  ASSERT_TRUE(MapData::ReadInfo(MapData::kInfoFile));
  EXPECT_EQ(MapData::Routes().size(), 32u);
  EXPECT_EQ(MapData::Routes()[3].waypoints.size(), 3028u);
  EXPECT_NE(binaryLog.Text().find("*** Map data : more than 32 routes in demo\\data\\mapinfo.dat"), std::string::npos);
  EXPECT_NE(binaryLog.Text().find("route 3 of demo\\data\\mapinfo.dat has more than 3028"), std::string::npos);
}

TEST_F(MapDataTest, AMapThatCannotBeWrittenLogsALineAndStaysLoaded) {
  folder.WriteNodes(kNodes);
  folder.WriteRoutes(kRoutes);
  // Removing the data folder makes the binary write fail. The lists loaded from the text files
  // must stay filled anyway.
  std::filesystem::remove_all(folder.folder.PathOf("demo/data"));
  ZuvLogCapture log;
  MapData::LoadMapData();
  EXPECT_EQ(MapData::Nodes().size(), 4u);
  EXPECT_EQ(MapData::Routes().size(), 3u);
  EXPECT_NE(log.Text().find("*** Unable to write the map data file : demo\\data\\mapinfo.dat"), std::string::npos);
}

}  // namespace
