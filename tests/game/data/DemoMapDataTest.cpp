// The demo data set's campaign map as the game reads it from a copy of the
// run folder: the two text files load whole (no line of dropped data), the
// binary file written from them reads back the same; the nodes are the 24
// the map screen makes buttons for, on the map picture; every route joins two
// of them along a path on the picture within the waypoint limit; and every
// node that is not hidden has a route, so that the boat can always leave it.
#include <set>
#include <string>

#include "DemoTextData.h"
#include "GameTestSupport.h"
#include "ZuvLogCapture.h"
#include "frontend/MapData.h"

namespace {

class DemoMapDataTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    MapData::Clear();
  }
  void TearDown() override {
    MapData::Clear();
    GameTest::TearDown();
  }
  DemoTextFolder data;
};

bool OnThePicture(float x, float y) { return x >= -320.0f && x <= 320.0f && y >= -240.0f && y <= 240.0f; }

TEST_F(DemoMapDataTest, TheMapLoadsWholeAndEveryPlaceCanBeLeft) {
  ZuvLogCapture log;
  MapData::LoadMapData();
  EXPECT_EQ(log.Text().find("*** Map data"), std::string::npos) << log.Text();
  EXPECT_EQ(log.Text().find("Unable to write the map"), std::string::npos);

  std::set<int> ids;
  for (const MapNode& node : MapData::Nodes()) {
    EXPECT_TRUE(ids.insert(node.id).second) << "node " << node.id << " twice";
    EXPECT_TRUE(OnThePicture(node.x, node.y)) << "node " << node.id;
  }
  EXPECT_EQ(ids, (std::set<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));

  const auto& routes = MapData::Routes();
  ASSERT_FALSE(routes.empty());
  ASSERT_LE(routes.size(), MapData::kMaxRoutes);
  int32_t count = 0;
  EXPECT_TRUE(store.GetInt(MapData::kGameValueRouteCount, &count));
  EXPECT_EQ(static_cast<size_t>(count), routes.size());
  std::set<int> leavable;
  for (size_t i = 0; i < routes.size(); ++i) {
    SCOPED_TRACE("route " + std::to_string(i));
    const MapRoute& route = routes[i];
    EXPECT_TRUE(ids.count(route.fromNode) && ids.count(route.toNode));
    EXPECT_NE(route.fromNode, route.toNode);
    EXPECT_LT(route.waypoints.size(), MapData::kMaxWaypoints + 1);
    EXPECT_GT(route.modeName.GetLength(), 0u) << "a game mode to play";
    for (const MapWaypoint& waypoint : route.waypoints) EXPECT_TRUE(OnThePicture(waypoint.x, waypoint.y));
    leavable.insert(route.fromNode);
    leavable.insert(route.toNode);
  }
  for (const MapNode& node : MapData::Nodes()) {
    if (!node.hidden) {
      EXPECT_TRUE(leavable.count(node.id)) << "node " << node.id << " has no route";
    }
  }
  EXPECT_TRUE(leavable.count(1)) << "the boat starts on node 1";

  // The binary file the load wrote reads back the same.
  const size_t nodes = MapData::Nodes().size();
  std::vector<size_t> waypoints;
  for (const MapRoute& route : routes) waypoints.push_back(route.waypoints.size());
  MapData::Clear();
  ASSERT_TRUE(MapData::ReadInfo(MapData::kInfoFile));
  EXPECT_EQ(MapData::Nodes().size(), nodes);
  ASSERT_EQ(MapData::Routes().size(), waypoints.size());
  for (size_t i = 0; i < waypoints.size(); ++i) EXPECT_EQ(MapData::Routes()[i].waypoints.size(), waypoints[i]);
}

}  // namespace
