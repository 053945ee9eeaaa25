// The campaign map's node buttons, set up as the map screen does over map
// files the test writes, with the real Front End Task and the rig's
// stand-ins: the links and the choice of a route, the blink, the boat's
// frame, the trips (out with the countdown and the route's start, the asks
// of done and tutorial routes, on after a completed game, home after one
// not completed), the pause, nodes without routes, an empty map, the route
// label and the clean-up of the last button.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "MapFiles.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "frontend/MapData.h"
#include "frontend/MapRouteButton.h"
#include "frontend/TextEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

using Colour = std::array<uint8_t, 4>;

// With the first slot at 2, node id n sits in item n + 1, as Node below uses.
constexpr int kMapScreen = 15056;
constexpr int kOtherScreen = 15116;  // no widgets
constexpr int kFirstSlot = 2;
// Colours are red, green, blue and alpha. A node sprite shows either the normal or the blink
// colour.
constexpr Colour kNormal{101, 138, 255, 255};
constexpr Colour kBlink{254, 252, 213, 255};

// The straight-line distance between two points in all three axes.
float Distance(const ZVector3& a, const ZVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Nodes 1 (0, 0), 2 (200, 0), 3 (0, 200), 4 (-200, 0, hidden) and 5-24 along
// the bottom, in map units.
std::vector<MapNodeRow> Nodes() {
  // The map units are (x - 320, 240 - y). For example, node 5 at (100, 460) becomes (-220, -220),
  // and nodes 5 to 24 stand in a row at y -220.
  std::vector<MapNodeRow> nodes = {{1, 320, 240}, {2, 520, 240}, {3, 320, 40}, {4, 120, 240, 1}};
  for (int id = 5; id <= 24; ++id) nodes.push_back({id, 20.0f * id, 460});
  return nodes;
}

// Route 0: 1 to 2 along y 0; 1: the tutorial, 3 to 1 down x 0; 2: 1 to the
// hidden 4 with one waypoint near 1; 3: 2 to 1 along y -20.
const std::vector<MapRouteRow> kRoutes = {
    {1, 2, 0, "Bay", "mode12", "third", "fourth", 12, {{370, 240}, {420, 240}, {470, 240}}},
    {3, 1, 1, "Reef", "tut1", "c", "d", 31, {{320, 90}, {320, 140}, {320, 190}}},
    {1, 4, 0, "Isle", "mode14", "c", "d", 14, {{300, 240}}},
    {2, 1, 0, "Cove", "mode21", "c", "d", 21, {{470, 260}, {370, 260}}},
};

class MapScreenTest : public FrontendTest {
 protected:
  // The fixture adds start values, writes both map files, registers the map screen's builder and
  // opens input, in that order. The builder sets the button count from what SetUpMap returns and
  // sets the back screen to the character screen.
  void SetUp() override {
    FrontendTest::SetUp();
    AddMapStartValues(world.store);
    folder.WriteNodes(Nodes());
    folder.WriteRoutes(kRoutes);
    AddScreen(kMapScreen, [](FrontendTask& fe) {
      fe.SetButtonCount(MapRouteButton::SetUpMap(fe, kFirstSlot));
      fe.SetBackScreen(FrontendTask::kCharacterScreen);
      fe.WipeScreenIn(0);
    });
    OpenInput();
  }
  // The map screen, built.
  void ShowMap() {
    Send(kMapScreen);
    Frames(1);
    // The ASSERT stops a test whose later Node calls would find no buttons.
    ASSERT_TRUE(frontend->IsBuilt());
  }
  // Returns null when the slot holds no MapRouteButton, so tests ASSERT on the first use.
  MapRouteButton* Node(int id) { return dynamic_cast<MapRouteButton*>(frontend->GetItem(kFirstSlot + id - 1)); }
  void SetInt(int id, int32_t value) { world.store.SetValue(GameDataStore::kKindInt, id, false, &value); }
  int GetInt(int id) {
    int32_t value = -99;
    world.store.GetInt(id, &value);
    return value;
  }
  std::string GetText(int id) {
    ZString* text = nullptr;
    // "?" marks an id that holds no string, or a null one.
    return world.store.GetString(id, &text) && text ? text->GetText() : "?";
  }
  Colour ColourOf(int32_t handle) {
    const auto& c = world.graphics.Get(handle).colour;
    return {c[0], c[1], c[2], c[3]};
  }
  // Frames until the condition holds (at most `limit`); the frame it held,
  // or -1.
  template <class Condition>
  int FramesUntil(Condition condition, int limit = 1000) {
    // Frames count from 1, so a return above 0 means the condition held, and -1 means the limit
    // ran out first.
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      if (condition()) return frame;
    }
    return -1;
  }
  // Fire on the focused node, as the player presses it.
  void Fire() { Send(MSG_INPUT_FIRE_PRESSED, 0); }

  ScopedMapFolder folder;
};

TEST_F(MapScreenTest, ButtonsLinkTheirRoutesAndChooseAmongThemWrapping) {
  ShowMap();
  // One button per node: the 24 rows give 24 buttons.
  EXPECT_EQ(frontend->GetButtonCount(), 24);
  MapRouteButton* home = Node(1);
  ASSERT_NE(home, nullptr);
  // Each node links every route that touches it, in either direction. Forward is 1 when the node
  // is the route's start. Here node 1's links come out grouped by destination (2, 2, 3, 4), not in
  // route order. Node 5 has none.
  const struct {
    int node;
    std::vector<int> routes;
    std::vector<int> forward;
    std::vector<int> destinations;
  } links[] = {
      {1, {0, 3, 1, 2}, {1, 0, 0, 1}, {2, 2, 3, 4}},
      {2, {0, 3}, {0, 1}, {1, 1}},
      {3, {1}, {1}, {1}},
      {4, {2}, {0}, {1}},
      {5, {}, {}, {}},
  };
  for (const auto& l : links) {
    SCOPED_TRACE(l.node);
    std::vector<int> routes, forward, destinations;
    for (const MapRouteLink& link : Node(l.node)->GetLinks()) {
      routes.push_back(link.route);
      forward.push_back(link.forward);
      destinations.push_back(link.destination.Get<MapRouteButton>()->GetNodeId());
    }
    EXPECT_EQ(routes, l.routes);
    EXPECT_EQ(forward, l.forward);
    EXPECT_EQ(destinations, l.destinations);
  }
  EXPECT_EQ(frontend->GetFocusWidget(), home);
  EXPECT_EQ(home->GetMode(), MapRouteButton::kModeChoosing);
  // Link 0 is route 0, from node 1 to node 2, so node 2 is the one highlighted.
  EXPECT_EQ(home->GetSelectedLink(), 0u) << "the first forward link";
  EXPECT_TRUE(Node(2)->IsHighlighted());
  EXPECT_EQ(Node(4)->GetInstance(), -1) << "a hidden node has no sprite";
  EXPECT_NE(Node(3)->GetInstance(), -1);
  // Node 3's sprite sits exactly at (0, 200), its file position (320, 40) turned into map units.
  EXPECT_TRUE(world.graphics.Get(Node(3)->GetInstance()).position.IsAlmostEqual(ZVector3(0, 200, 0), 0.0f));
  ASSERT_NE(home->GetBoat(), -1);
  EXPECT_TRUE(world.graphics.Get(home->GetBoat()).position.IsAlmostEqual(ZVector3(0, 0, 0), 0.0f));
  // The boat sprite and one cloud sprite must land in graphics bins 10 and 11.
  EXPECT_EQ(world.graphics.GetBin(MapRouteButton::kBoatSprite).first, 10);
  EXPECT_EQ(world.graphics.GetBin(MapRouteButton::kFirstCloud + 2).first, 11);
  // Showing the map marks the starting node as visited.
  EXPECT_TRUE(MapData::Nodes()[0].visited);

  // Left and up step forward through the four links, and right and down step back, wrapping both
  // ways. From 0: left 1, up 2, left 3, up wraps to 0, right wraps to 3, down 2, right 1. The
  // highlighted node is always the selected link's destination.
  const struct {
    int id;
    uint32_t selected;
    int highlighted;  // the node that blinks
  } steps[] = {
      {MSG_INPUT_LEFT_PRESSED, 1, 2},  {MSG_INPUT_UP_PRESSED, 2, 3},    {MSG_INPUT_LEFT_PRESSED, 3, 4},
      {MSG_INPUT_UP_PRESSED, 0, 2},    {MSG_INPUT_RIGHT_PRESSED, 3, 4}, {MSG_INPUT_DOWN_PRESSED, 2, 3},
      {MSG_INPUT_RIGHT_PRESSED, 1, 2},
  };
  int moves = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    Send(step.id, 0);
    EXPECT_EQ(home->GetSelectedLink(), step.selected);
    for (int node : {2, 3, 4}) EXPECT_EQ(Node(node)->IsHighlighted(), node == step.highlighted) << node;
    // Every press plays MenuMove once, so the running total rises by one per step.
    EXPECT_EQ(world.audio.PlayCount("MenuMove"), ++moves);
    EXPECT_EQ(frontend->GetFocusWidget(), home);
  }
  // The hidden node, offered, has nothing to blink.
  Send(MSG_INPUT_UP_PRESSED, 0);
  // Two more presses from link 1 reach link 3, whose destination is the hidden node 4.
  Send(MSG_INPUT_UP_PRESSED, 0);
  EXPECT_TRUE(Node(4)->IsHighlighted());
  Frames(20);
  // Twenty frames of blinking create no sprite for the hidden node.
  EXPECT_EQ(Node(4)->GetInstance(), -1);
}

TEST_F(MapScreenTest, TheOfferedDestinationBlinksEvery606Ms) {
  ShowMap();
  const int32_t sprite = Node(2)->GetInstance();
  EXPECT_EQ(ColourOf(sprite), kBlink);
  EXPECT_EQ(ColourOf(Node(3)->GetInstance()), kNormal);
  // Each run counts the frames in a row that show one colour. The first run starts with kBlink,
  // the colour seen before any frame.
  std::vector<int> runs = {0};
  Colour last = kBlink;
  for (int frame = 0; frame < 100; ++frame) {
    Frames(1);
    const Colour now = ColourOf(sprite);
    ASSERT_TRUE(now == kBlink || now == kNormal);
    if (now != last) runs.push_back(0);
    ++runs.back();
    last = now;
  }
  // 303 ms of each colour: seven or eight 40 ms frames.
  ASSERT_GE(runs.size(), 12u);
  // The first and last runs are skipped because the start and end of the 100 frames can cut them
  // short.
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    EXPECT_GE(runs[i], 7) << i;
    EXPECT_LE(runs[i], 8) << i;
  }
  // Link 1 is route 3, which also ends at node 2, so node 2 stays highlighted. Link 2 moves the
  // highlight to node 3.
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  EXPECT_TRUE(Node(2)->IsHighlighted()) << "the second route to node 2";
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  EXPECT_FALSE(Node(2)->IsHighlighted());
  Frames(30);
  EXPECT_EQ(ColourOf(sprite), kNormal) << "no longer offered";
}

TEST_F(MapScreenTest, TheBoatShowsTheFirstPlayersCharacter) {
  ShowMap();
  MapRouteButton* home = Node(1);
  const struct {
    int type;
    int frame;
  } cases[] = {{1201, 0}, {1202, 1}, {1203, 2}, {1204, 3}, {1205, 4}, {1206, 6},
               {1207, 5}, {1208, 7}, {1209, 8}, {1200, 8},  {1301, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SetInt(MapRouteButton::kGameValueCharacterType, c.type);
    // Focusing the node again is what applies the new character type to the boat.
    home->SetFocus(true, 0);
    EXPECT_EQ(world.graphics.Get(home->GetBoat()).frame, c.frame) << "another type leaves the frame";
  }
}

TEST_F(MapScreenTest, AnUnfinishedRouteStartsAfterTheCountdownAtHalfWay) {
  ShowMap();
  MapRouteButton* home = Node(1);
  ZuvLogCapture log;
  world.messages.Clear();
  // One fire starts the trip. It blocks input, moves the focus to the far node and plays the
  // select sound once.
  Fire();
  EXPECT_EQ(home->GetMode(), MapRouteButton::kModeSailingOut);
  EXPECT_EQ(world.messages.Count(MSG_FE_BLOCK_INPUT), 1);
  EXPECT_TRUE(frontend->IsInputBlocked());
  EXPECT_EQ(frontend->GetFocusWidget(), Node(2)) << "the far node takes the input";
  EXPECT_EQ(world.audio.PlayCount("MenuSelect"), 1);

  int halfWay = -1, start = -1;
  for (int frame = 1; frame <= 300 && start < 0; ++frame) {
    const ZVector3 before = home->GetBoatPosition();
    Frames(1);
    // The first routed-input message marks half way. The boat must cross x 100, half of the 200
    // units to node 2, on that very frame.
    if (halfWay < 0 && world.messages.Count(MSG_FE_ROUTED_INPUT) > 0) {
      halfWay = frame;
      EXPECT_EQ(home->GetMode(), MapRouteButton::kModeStarting) << "routed back while input is blocked";
      EXPECT_LT(before.x, 100.0f) << "not half way before";
      EXPECT_GE(home->GetBoatPosition().x, 100.0f) << "half way of 200";
    }
    if (halfWay < 0) {
      // Before half way, each 40 ms frame moves the boat 50 × 0.04 = 2 units.
      EXPECT_NEAR(home->GetBoatPosition().x - before.x, 2.0f, 1e-3f) << "50 units a second, frame " << frame;
    }
    if (world.messages.Count(WiperTask::kMsgCoverWithWord) > 0) start = frame;
  }
  ASSERT_GT(halfWay, 0);
  // 100 units at 2 per frame give 50 frames.
  EXPECT_EQ(halfWay, 50) << "100 units out at 2 a frame";
  ASSERT_GT(start, 0);
  // The cover comes 30 frames after half way, less the frame counted at half way itself: 30 × 40
  // ms = 1200 ms.
  EXPECT_EQ((start - halfWay - 1) * 40, 1200) << "the countdown";
  EXPECT_GT(world.graphics.Get(home->GetBoat()).rotation.z, 9.0f) << "the boat spins, 8.2 a second";
  EXPECT_EQ(world.messages.Of(WiperTask::kMsgCoverWithWord)[0].param, MSG_FE_LEAVE_TO_GAME);

  Frames(20);  // the cover and what follows it
  // Twenty more frames add no second cover and no second routed input.
  EXPECT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 1);
  EXPECT_EQ(world.messages.Count(MSG_FE_ROUTED_INPUT), 1);
  // The store now holds route 0's number and texts from kRoutes, the two end nodes and the route
  // index.
  EXPECT_EQ(GetInt(MapRouteButton::kGameValueRouteNumber), 12);
  EXPECT_EQ(GetText(MapRouteButton::kGameValueModeName), "mode12");
  EXPECT_EQ(GetText(MapRouteButton::kGameValueText1), "Bay");
  EXPECT_EQ(GetText(MapRouteButton::kGameValueText3), "third");
  EXPECT_EQ(GetText(MapRouteButton::kGameValueText4), "fourth");
  EXPECT_EQ(GetInt(MapRouteButton::kGameValueCurrentNode), 1);
  EXPECT_EQ(GetInt(MapRouteButton::kGameValueFarNode), 2);
  EXPECT_EQ(GetInt(MapRouteButton::kGameValueRouteIndex), 0);
  const std::string text = log.Text();
  const std::string line = "Current route :mode12\n";
  EXPECT_NE(text.find(line), std::string::npos);
  // find and rfind agree only when the line was logged once.
  EXPECT_EQ(text.find(line), text.rfind(line)) << "once";
}

TEST_F(MapScreenTest, DoneAndTutorialRoutesAskAtHalfWayAndSailOnOrStart) {
  const struct {
    const char* what;
    int from;
    int far;
    int doneFlag;   // a route flag set before the map loads, or 0
    int question;   // the completion of the cover
    int answer;     // 26058 sails on, 15075 starts
  } cases[] = {
      {"a done route, sailing on", 1, 2, 1000101, MSG_FE_ASK_QUIT_TO_MENU, MSG_FE_DIALOG_BROADCAST},
      {"a done route, played again", 1, 2, 1000101, MSG_FE_ASK_QUIT_TO_MENU, MSG_FE_ROUTED_INPUT},
      {"the tutorial, sailing on", 3, 1, 0, MSG_FE_ASK_REPLAY, MSG_FE_DIALOG_BROADCAST},
      {"the tutorial, done, played", 3, 1, 1000102, MSG_FE_ASK_REPLAY, MSG_FE_ROUTED_INPUT},
  };
  // The map's own steps: the questions open no dialog here (the dialog
  // would pause the game, and with it the boat, until it is answered).
  const ScopedScreenMessage noQuitQuestion(MSG_FE_ASK_QUIT_TO_MENU, {});
  const ScopedScreenMessage noReplayQuestion(MSG_FE_ASK_REPLAY, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The start node and both route flags are set before ShowMap, so the map loads with this
    // case's done state.
    SetInt(MapRouteButton::kGameValueCurrentNode, c.from);
    SetInt(1000101, c.doneFlag == 1000101 ? 1 : 0);
    SetInt(1000102, c.doneFlag == 1000102 ? 1 : 0);
    ShowMap();
    Send(MSG_FE_UNBLOCK_INPUT);
    MapRouteButton* from = Node(c.from);
    MapRouteButton* far = Node(c.far);
    ASSERT_EQ(frontend->GetFocusWidget(), from);
    world.messages.Clear();
    Fire();
    // The asking mode must come within 200 frames of the fire.
    ASSERT_GT(FramesUntil([&] { return from->GetMode() == MapRouteButton::kModeAsking; }, 200), 0);
    const std::vector<int> ids = world.messages.Ids();
    const auto hold = std::find(ids.begin(), ids.end(), MSG_WIPER_HOLD_PANELS);
    const auto cover = std::find(ids.begin(), ids.end(), WiperTask::kMsgCover);
    ASSERT_NE(cover, ids.end());
    // If the hold message is missing, find gives ids.end(), which lies after the found cover, so
    // the check fails.
    EXPECT_LT(hold, cover) << "17120 first";
    // The cover carries the question as its parameter. A done route asks the quit question, and
    // the tutorial asks the replay question whether it is done or not.
    EXPECT_EQ(world.messages.Of(WiperTask::kMsgCover)[0].param, c.question);
    EXPECT_EQ(world.messages.Count(MSG_FE_ROUTED_INPUT), 0);
    const ZVector3 stopped = from->GetBoatPosition();
    Frames(10);
    // Exact equality over 10 frames: the boat does not move while the question is open.
    EXPECT_TRUE(from->GetBoatPosition().IsAlmostEqual(stopped, 0.0f)) << "the boat waits for the answer";

    Send(c.answer, 0);
    // Sailing on brings the boat to the far node, which takes the focus and starts choosing. The
    // far-node value goes back to -1, and no game cover is sent.
    if (c.answer == MSG_FE_DIALOG_BROADCAST) {
      EXPECT_EQ(from->GetMode(), MapRouteButton::kModeSailingOut);
      ASSERT_GT(FramesUntil([&] { return far->GetMode() == MapRouteButton::kModeChoosing; }, 300), 0);
      EXPECT_EQ(from->GetMode(), MapRouteButton::kModeIdle);
      EXPECT_EQ(from->GetBoat(), -1);
      EXPECT_NE(far->GetBoat(), -1);
      EXPECT_EQ(frontend->GetFocusWidget(), far);
      EXPECT_EQ(GetInt(MapRouteButton::kGameValueFarNode), -1);
      EXPECT_EQ(world.messages.Count(WiperTask::kMsgCoverWithWord), 0) << "no game";
    } else {
      // Starting keeps the far node in the store and reaches the game cover within 60 frames.
      EXPECT_EQ(from->GetMode(), MapRouteButton::kModeStarting);
      ASSERT_GT(FramesUntil([&] { return world.messages.Count(WiperTask::kMsgCoverWithWord) > 0; }, 60), 0);
      EXPECT_EQ(world.messages.Of(WiperTask::kMsgCoverWithWord)[0].param, MSG_FE_LEAVE_TO_GAME);
      EXPECT_EQ(GetInt(MapRouteButton::kGameValueFarNode), c.far);
    }
    // Back to a fresh map for the next case.
    Send(kOtherScreen);
    Frames(30);
    // The far node and the pause are reset so the next case's map starts as the first one did.
    SetInt(MapRouteButton::kGameValueFarNode, -1);
    SetInt(kGameValuePaused, 0);
  }
}

TEST_F(MapScreenTest, ComingBackFromACompletedGameMarksTheRouteDoneSavesAndSailsOn) {
  const struct {
    int played;     // 1000206
    int doneFlag;   // the flag that becomes 1
    int otherFlag;  // the other route between the two nodes stays 0
  } cases[] = {{0, 1000101, 1000104}, {3, 1000104, 1000101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    SetInt(1000101, 0);
    SetInt(1000104, 0);
    SetInt(MapRouteButton::kGameValueCurrentNode, 1);
    SetInt(MapRouteButton::kGameValueFarNode, 2);
    SetInt(MapRouteButton::kGameValueRouteIndex, c.played);
    SetInt(MapRouteButton::kGameValueGameCompleted, 1);
    // The save file is removed first, so finding it after ShowMap shows the map saved at once.
    folder.Remove("demo/data/GameSave.dat");
    ShowMap();
    MapRouteButton* home = Node(1);
    MapRouteButton* far = Node(2);
    EXPECT_EQ(home->GetMode(), MapRouteButton::kModeSailingOn);
    // The selected link is the route that was played, not merely the first link to node 2.
    EXPECT_EQ(home->GetLinks()[home->GetSelectedLink()].route, c.played);
    EXPECT_EQ(GetInt(c.doneFlag), 1);
    EXPECT_EQ(GetInt(c.otherFlag), 0);
    EXPECT_TRUE(MapData::Routes()[c.played].done);
    ASSERT_TRUE(folder.Exists("demo/data/GameSave.dat")) << "saved at once";
    GameDataStore saved;
    // The saved file itself holds the new done flag, not just the live store.
    ASSERT_TRUE(saved.Load("demo\\data\\GameSave.dat", true));
    int32_t flag = 0;
    EXPECT_TRUE(saved.GetInt(c.doneFlag, &flag));
    EXPECT_EQ(flag, 1);
    // From half way (a frame's 2 units on): within half of home's distance
    // from the far node, and only just.
    const float farFromFar = Distance(home->GetBoatPosition(), ZVector3(200, 0, 0));
    EXPECT_LE(farFromFar, 100.0f);
    EXPECT_GE(farFromFar, 100.0f - 3.0f);
    const int32_t waypoint = MapData::Routes()[c.played].waypoints[0].instance;
    // The route's first waypoint sprite turns white once the route is done.
    EXPECT_EQ(ColourOf(waypoint), (Colour{255, 255, 255, 255})) << "a done route's waypoints are white";

    ASSERT_GT(FramesUntil([&] { return far->GetMode() == MapRouteButton::kModeChoosing; }, 300), 0);
    EXPECT_EQ(home->GetMode(), MapRouteButton::kModeIdle);
    EXPECT_EQ(frontend->GetFocusWidget(), far);
    // Node 2's links are route 0 (backward) and then route 3 (forward), so its first route out is
    // link 1.
    EXPECT_EQ(far->GetSelectedLink(), 1u) << "the far node offers its first route out";
    EXPECT_EQ(GetInt(MapRouteButton::kGameValueFarNode), -1);
    // The completion flag is cleared, and no routed input means no game is started.
    EXPECT_EQ(GetInt(MapRouteButton::kGameValueGameCompleted), 0);
    EXPECT_EQ(world.messages.Count(MSG_FE_ROUTED_INPUT), 0);
    Send(kOtherScreen);
    Frames(30);
  }
}

TEST_F(MapScreenTest, ComingBackFromAGameNotCompletedSailsHomeAndOffersTheRouteAgain) {
  const struct {
    int played;
    int far;
    uint32_t link;
    float halfWayX;
  } cases[] = {
      {0, 2, 0, 100.0f},
      {2, 4, 3, -100.0f},  // half way on the last stretch, to the hidden node
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    SetInt(MapRouteButton::kGameValueCurrentNode, 1);
    SetInt(MapRouteButton::kGameValueFarNode, c.far);
    SetInt(MapRouteButton::kGameValueRouteIndex, c.played);
    SetInt(MapRouteButton::kGameValueGameCompleted, 0);
    folder.Remove("demo/data/GameSave.dat");
    ShowMap();
    MapRouteButton* home = Node(1);
    EXPECT_EQ(home->GetMode(), MapRouteButton::kModeGoingHome);
    EXPECT_EQ(home->GetSelectedLink(), c.link);
    // A game that was not completed saves nothing.
    EXPECT_FALSE(folder.Exists("demo/data/GameSave.dat"));
    // The boat starts within about one frame's move of half way.
    EXPECT_NEAR(home->GetBoatPosition().x, c.halfWayX, 2.5f);
    // Home without turning back out: the distance home only shrinks.
    float lastDistance = 1e9f;
    int frames = 0;
    // The loop stops when the mode changes or after 300 frames, whichever comes first.
    while (home->GetMode() == MapRouteButton::kModeGoingHome && frames < 300) {
      const float distance = std::fabs(home->GetBoatPosition().x);
      EXPECT_LE(distance, lastDistance + 1e-3f) << "frame " << frames;
      lastDistance = distance;
      Frames(1);
      ++frames;
    }
    // Home, the boat sits at (0, 0), offers the same route again and highlights its destination.
    EXPECT_EQ(home->GetMode(), MapRouteButton::kModeChoosing);
    EXPECT_TRUE(home->GetBoatPosition().IsAlmostEqual(ZVector3(0, 0, 0), 1e-4f));
    EXPECT_TRUE(world.graphics.Get(home->GetBoat()).position.IsAlmostEqual(ZVector3(0, 0, 0), 1e-4f));
    EXPECT_EQ(home->GetSelectedLink(), c.link) << "the same route";
    EXPECT_TRUE(Node(c.far)->IsHighlighted());
    // The played route's flag is 1000101 plus its index, and it stays 0.
    EXPECT_EQ(GetInt(1000101 + c.played), 0);
    SetInt(MapRouteButton::kGameValueFarNode, -1);
    Send(kOtherScreen);
    Frames(30);
  }
}

TEST_F(MapScreenTest, ThePauseHoldsTheBoatAndOnlyPauseOneHoldsTheCountdown) {
  ShowMap();
  MapRouteButton* home = Node(1);
  Fire();
  Frames(10);
  const struct {
    int paused;
    bool moves;
  } sailing[] = {{1, false}, {2, false}, {0, true}};
  for (const auto& s : sailing) {
    SCOPED_TRACE(s.paused);
    SetInt(kGameValuePaused, s.paused);
    const float x = home->GetBoatPosition().x;
    Frames(5);
    EXPECT_EQ(home->GetBoatPosition().x != x, s.moves);
  }
  // The countdown only starts once the boat reaches half way, within 100 more frames.
  ASSERT_GT(FramesUntil([&] { return home->GetMode() == MapRouteButton::kModeStarting; }, 100), 0);
  const struct {
    int paused;
    bool counts;
  } countdown[] = {{1, false}, {2, true}, {0, true}};
  for (const auto& s : countdown) {
    SCOPED_TRACE(s.paused);
    SetInt(kGameValuePaused, s.paused);
    const int timer = home->GetStartTimer();
    Frames(2);
    EXPECT_EQ(home->GetStartTimer() != timer, s.counts);
  }
}

TEST_F(MapScreenTest, ANodeWithoutRoutesAndAMapWithoutDataTakeInputSafely) {
  const int inputs[] = {MSG_INPUT_LEFT_PRESSED, MSG_INPUT_RIGHT_PRESSED, MSG_INPUT_UP_PRESSED,
                        MSG_INPUT_DOWN_PRESSED, MSG_INPUT_FIRE_PRESSED, MSG_FE_ROUTED_INPUT};
  // Node 5 has no route.
  SetInt(MapRouteButton::kGameValueCurrentNode, 5);
  ShowMap();
  MapRouteButton* lonely = Node(5);
  EXPECT_EQ(lonely->GetMode(), MapRouteButton::kModeChoosing);
  ASSERT_NE(lonely->GetBoat(), -1);
  // The boat stands on node 5 at (-220, -220).
  EXPECT_TRUE(world.graphics.Get(lonely->GetBoat()).position.IsAlmostEqual(ZVector3(-220, -220, 0), 0.0f));
  world.messages.Clear();
  // Every input, including a routed input, is sent to a node that has no route.
  for (int id : inputs) Send(id, 0);
  Frames(5);
  EXPECT_EQ(lonely->GetMode(), MapRouteButton::kModeChoosing);
  EXPECT_EQ(frontend->GetFocusWidget(), lonely);
  EXPECT_EQ(world.messages.Count(MSG_FE_BLOCK_INPUT), 0);
  // No block message and no sound at all: the input changed nothing.
  EXPECT_TRUE(world.audio.Plays().empty());
  Send(kOtherScreen);
  Frames(30);

  // No map data at all: buttons without nodes, sprites or boat.
  folder.Remove("mapnodes.txt");
  // The binary file goes too, so no map data can load.
  folder.Remove("demo/data/mapinfo.dat");
  SetInt(MapRouteButton::kGameValueCurrentNode, 1);
  ShowMap();
  EXPECT_TRUE(MapData::Nodes().empty());
  // No node sprite, boat or waypoint sprite is made.
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
  EXPECT_EQ(frontend->GetFocusWidget(), Node(1));
  for (int id : inputs) Send(id, 0);
  Frames(5);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
  Send(MSG_INPUT_ESCAPE);
  // Only the back input still works: it asks the wiper to cover toward the character screen.
  EXPECT_EQ(wiper.Requests().back(), (Request{WiperTask::kMsgCoverWithWord, FrontendTask::kCharacterScreen}))
      << "only the way back leaves";
}

TEST_F(MapScreenTest, TheMapLocationsOptionLabelsTheOfferedRouteWhileChoosing) {
  game.app.m_MapLocationsShown = 1;
  ShowMap();
  MapRouteButton* home = Node(1);
  TextEntity* label = home->GetRouteLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), "mode12");
  // The label is centred and placed at (0, 200).
  EXPECT_TRUE(label->GetPosition().IsAlmostEqual(ZVector3(0, 200, 0), 0.0f));
  EXPECT_EQ(label->GetAlignment(), TextEntity::kAlignCentre);
  EXPECT_EQ(Node(2)->GetRouteLabel(), nullptr) << "only while choosing";
  // Link 1 is route 3, whose mode name the label shows after one frame.
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  Frames(1);
  EXPECT_EQ(label->GetText(), "mode21");
  // The reference shows whether the label entity is gone once the boat sails.
  const EntityRef ref(label);
  Fire();
  Frames(2);
  EXPECT_FALSE(ref) << "killed once the boat sails";
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);

  // The option is turned off. The pause is reset and input is unblocked after the trip, so the
  // next map starts fresh.
  game.app.m_MapLocationsShown = 0;
  Send(kOtherScreen);
  Frames(30);
  SetInt(kGameValuePaused, 0);
  Send(MSG_FE_UNBLOCK_INPUT);
  ShowMap();
  Frames(2);
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u) << "no label without the option";
}

TEST_F(MapScreenTest, OpeningEveryRouteMarksTheThirtyTwoSavedFlags) {
  game.app.m_AllRoutesEnabled = 1;
  ShowMap();
  // With every route enabled, all 32 flags are set and persistent, even though the file holds only
  // four routes.
  for (int route = 0; route < MapData::kRouteFlags; ++route) {
    EXPECT_EQ(GetInt(MapData::kGameValueRouteDone + route), 1) << route;
    EXPECT_TRUE(world.store.IsPersistent(MapData::kGameValueRouteDone + route)) << route;
  }
  EXPECT_EQ(GetInt(1000132), 1);
  EXPECT_EQ(GetInt(1000133), -99) << "no flag beyond the saved ones";
}

TEST_F(MapScreenTest, TheLastButtonToGoEmptiesTheMapAndItsSprites) {
  ShowMap();
  ASSERT_EQ(MapRouteButton::GetLiveCount(), 24);
  // Releasing one button lowers the live count. The map data and the waypoint sprites stay while
  // other buttons live.
  Send(MSG_FE_RELEASE_WIDGET, 0, Node(24));
  Frames(10);
  EXPECT_EQ(MapRouteButton::GetLiveCount(), 23);
  EXPECT_EQ(MapData::Routes().size(), 4u) << "the others still use it";
  EXPECT_NE(world.graphics.LiveHandlesOf(MapRouteButton::kWaypointSprite).size(), 0u);

  int built = 0;
  // The builder counts builds, so the wait below ends when the other screen is built.
  AddScreen(kOtherScreen, [&built](FrontendTask&) { ++built; });
  Send(kOtherScreen);
  Frames(5);
  // After 5 frames the remaining 23 buttons are still alive.
  EXPECT_EQ(MapRouteButton::GetLiveCount(), 23) << "they wait out their leave delay";
  ASSERT_GT(FramesUntil([&] { return built == 1; }, 100), 0);
  // One gone message comes from each button, the released one included.
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 24);
  EXPECT_EQ(MapRouteButton::GetLiveCount(), 0);
  EXPECT_TRUE(MapData::Nodes().empty());
  EXPECT_TRUE(MapData::Routes().empty());
  // With the last button gone, every node sprite, the boat and every waypoint sprite are freed.
  EXPECT_EQ(world.graphics.LiveCount(), 0u) << "nodes, boat and waypoints";

  // The next visit reads the map again.
  folder.Remove("mapnodes.txt");
  ShowMap();
  EXPECT_EQ(MapData::Routes().size(), 4u) << "from the binary file now";
  EXPECT_EQ(MapRouteButton::GetLiveCount(), 24);
}

}  // namespace
