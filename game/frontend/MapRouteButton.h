// One node of the campaign map (entity type 1520): its node sprite on the
// map picture, the routes that leave it (links, in route-list order) and
// the player's boat while the node holds it. The map screen makes 24 of
// them (SetUpMap) over the map data (MapData.h); the button of the current
// node (game value 1000203) takes the focus.
//
// Modes of the boat on this node:
//   1 idle: the node has no boat (constructed; focus lost); an offered
//     destination blinks (606 ms period).
//   4 choosing: left/up and right/down step through the links (wrapping),
//     the offered destination blinks; fire sails out (mode 3, "MenuSelect",
//     MSG_FE_BLOCK_INPUT) and hands the input on to the destination.
//   3 sailing out at 50 units a second along the route's waypoints (in
//     reverse for a route that ends here). Half way, a route that may be
//     skipped (done, or the tutorial "tut1") asks (17120, then 26033 with
//     MSG_FE_ASK_QUIT_TO_MENU, or MSG_FE_ASK_REPLAY for "tut1": mode 7);
//     any other sends 15075, which the front end routes back as menu input
//     and which starts the countdown (mode 5). Reaching the far node the
//     far button takes the focus.
//   7 asking: 26058 (the dialog's broadcast) sails on (mode 3); 15075 starts.
//   5 starting: the boat spins for 1200 ms (not while the game is paused),
//     then the route starts: its texts and number go to game values
//     8000017-8000020 and 10000001 ("Current route :" in the log), the
//     current node, the far node and the route's index to 1000203, 1000204
//     and 1000206, and the screen is covered (23022) with
//     MSG_FE_LEAVE_TO_GAME as its completion.
//   6 sailing on: back from the route's completed game (1000205 is 1) the
//     route is done (1000101 + index = 1, saved at once to
//     "demo\data\GameSave.dat") and the boat sails on from half way.
//   2 going home: back from a game not completed the boat sails from half
//     way back to this node and offers the same route again (mode 4).
// The boat stands still while the game is paused (1000001). Its frame
// shows the first player's character (5000021). With /SHOWMAPLOCATIONS a
// label shows the offered route's game mode while choosing.
//
// A button posts MSG_BUTTON_GONE once its leave delay has run out (it does
// not move). A process-wide count of live buttons is kept; when the last
// one goes, the waypoint sprites are deleted and both map lists emptied,
// so that the next visit reads the map data again. The first button of the
// run sets the map sprites' render bins.
//
// Links name their far button by EntityRef: a far button deleted first is
// no destination.
//
// Changes from the plain design:
// - A node without links offers nothing: input in mode 4 changes nothing
//   and the focus shows the boat on the node (the plain design takes a
//   modulo by zero and reads an empty list). A map without nodes gives the
//   buttons no node: no sprite and no boat.
// - Coming back from a game, the route of the game (1000206) is taken
//   among the links to the far node before the first such link, so that of
//   two routes between the same nodes the one played is marked done; with
//   no link to the far node the button offers its routes (mode 4) as if no
//   route were in progress instead of marking another route done.
// - Going home from half way on the route's last stretch (towards the far
//   node itself), the boat heads for the last waypoint first: the plain
//   design sails to the node, then out along the whole route and back.
// - The countdown's route start runs once: the game values, the log line
//   and the cover are not repeated on every frame of the cover.
// - The boat's placement at half way walks at most 200000 one-unit steps,
//   and a boat moved by nothing stays (no division by a zero distance).
#pragma once

#include <cstdint>
#include <vector>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class FrontendTask;
class TextEntity;
struct MapNode;
struct MapRoute;

struct MapRouteLink {
  // 1: the route starts here (the boat walks its waypoints in order); 0: it
  // ends here (in reverse).
  uint8_t forward = 0;
  int32_t route = 0;
  // The button at the other end.
  EntityRef destination;
};

class MapRouteButton : public Button {
 public:
  static constexpr int kTypeId = 1520;
  static constexpr uint32_t kNodeSprite = 0x2030005;      // "Images\mapnode.tga"
  static constexpr uint32_t kWaypointSprite = 0x2030006;  // "Images\pathnode.tga"
  static constexpr uint32_t kBoatSprite = 0x2030007;      // "Images\mapboat.tga"
  static constexpr uint32_t kFirstCloud = 0x2030008;      // and the two after it
  enum Mode : int32_t {
    kModeIdle = 1,
    kModeGoingHome = 2,
    kModeSailingOut = 3,
    kModeChoosing = 4,
    kModeStarting = 5,
    kModeSailingOn = 6,
    kModeAsking = 7,
  };
  static constexpr int kNodeCount = 24;
  static constexpr int kLeaveDelay = 300;
  static constexpr int kStartCountdownMs = 1200;
  static constexpr float kBoatSpeed = 50.0f;  // units a second
  static constexpr float kSpinRate = 8.2f;    // radians a second
  static constexpr int kBlinkPeriodMs = 606;
  static constexpr int kBlinkOnMs = 303;
  static constexpr uint32_t kHomeSentinel = 3029;
  static constexpr int kMaxPlacementSteps = 200000;
  static constexpr const char* kTutorialMode = "tut1";
  // Game values.
  static constexpr int kGameValueCurrentNode = 1000203;
  static constexpr int kGameValueFarNode = 1000204;
  static constexpr int kGameValueGameCompleted = 1000205;
  static constexpr int kGameValueRouteIndex = 1000206;
  static constexpr int kGameValueCharacterType = 5000021;
  static constexpr int kGameValueModeName = 8000017;
  static constexpr int kGameValueText1 = 8000018;
  static constexpr int kGameValueText4 = 8000019;
  static constexpr int kGameValueText3 = 8000020;
  static constexpr int kGameValueRouteNumber = 10000001;

  MapRouteButton();
  // The last live button deletes the waypoint sprites and empties the map
  // lists; then its sprites and label go.
  ~MapRouteButton() override;

  void Update(int ms) override;
  Button* HandleInput(Message* message) override;
  // Leaving only: the button does not move.
  void StartLeaving() override;
  // Not alive, MSG_BUTTON_GONE, the node sprite deleted.
  void Release() override;
  void SetFocus(bool focused, int value = 0) override;
  // Releases once the leave delay has run out.
  void UpdateLeaving(int ms) override;

  // The node of the id (the first with it); none keeps the node index.
  void SetNodeId(int32_t id);
  // The routes between this node and the other's, in route-list order.
  void LinkRoutes(MapRouteButton& other);
  // To the node's position, with its sprite, boat and waypoints unless the
  // node is hidden.
  void Place();
  // Whether this node is game value 1000203.
  bool IsCurrentNode() const;
  // The offered destination blinks (on) or shows its normal colour.
  void SetHighlight(bool on);

  // The map screen's buttons: all routes marked done first when the
  // application opens them all (/ENABLEALLROUTES: 1000101-1000132 = 1,
  // persistent); 24 buttons (leave delay 300) in the front end's slots from
  // firstSlot on, the map data loaded once the first exists, node ids 1-24,
  // every ordered pair linked, each placed; the button of the current node
  // takes the focus and becomes the front end's focus. The number of
  // buttons made.
  static int SetUpMap(FrontendTask& frontend, int firstSlot);
  static int GetLiveCount();
  // No live button counted. Tests only.
  static void ResetStatics();

  int32_t GetMode() const { return m_mode; }
  const std::vector<MapRouteLink>& GetLinks() const { return m_links; }
  uint32_t GetSelectedLink() const { return m_selectedLink; }
  uint32_t GetNodeIndex() const { return m_nodeIndex; }
  int32_t GetNodeId() const { return m_nodeId; }
  int32_t GetBoat() const { return m_boat; }
  const ZVector3& GetBoatPosition() const { return m_boatPosition; }
  bool IsHighlighted() const { return m_highlighted; }
  int32_t GetStartTimer() const { return m_startTimer; }
  uint32_t GetWaypointIndex() const { return m_waypointIndex; }
  bool IsHalfwayReached() const { return m_halfwayReached; }
  bool IsStartSent() const { return m_startSent; }
  TextEntity* GetRouteLabel() const;
  // The selected link's far button, or null.
  MapRouteButton* GetDestination() const;

 private:
  const MapNode* Node() const;
  const MapRoute* SelectedRoute() const;
  // The point the boat heads for: waypoint `index` in the link's order,
  // else the far button (towardsFar) or this one.
  ZVector3 NextPoint(bool towardsFar) const;
  // Whether the boat is within half of this node's distance from the far
  // button.
  bool IsPastHalfway() const;
  void MoveBoatTowards(const ZVector3& point, float distance);
  void PlaceBoatInstance();
  void ShowBoat();
  void ShowWaypoints();
  void SetNodeColour(const uint8_t* rgba);
  void SelectStep(int step);
  void UpdateRouteLabel();
  void UpdateBlink(int ms);
  // Modes 3 and 6; asking at half way only in mode 3.
  void UpdateSailing(int ms, bool mayAsk);
  void UpdateGoingHome(int ms);
  void UpdateCountdown(int ms);
  void StartRoute();
  void Arrive();

  std::vector<MapRouteLink> m_links;
  uint32_t m_selectedLink = 0;
  uint32_t m_nodeIndex = 0;
  int32_t m_nodeId = 0;
  int32_t m_mode = kModeIdle;
  int32_t m_boat = -1;
  ZVector3 m_boatPosition{0.0f, 0.0f, 0.0f};
  bool m_highlighted = false;
  int32_t m_blinkTimer = 0;
  int32_t m_startTimer = 0;
  uint32_t m_waypointIndex = 0;
  bool m_halfwayReached = false;
  bool m_startSent = false;
  EntityRef m_routeLabel;
};
