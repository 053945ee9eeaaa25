/*
 * Each button is one node of the campaign map and, while it has focus, the boat sailing from that
 * node. SetUpMap creates the buttons, loads MapData with the first one, numbers their nodes from
 * 1, links each pair joined by a route, places them and focuses the current node. SetFocus reads
 * what StartRoute wrote before a game to choose between choosing a route, going home and sailing
 * on. Update moves the boat by mode; fire, the halfway point and MSG_FE_ROUTED_INPUT lead to the
 * countdown and StartRoute. The last button destroyed frees the shared waypoint sprites and
 * empties the lists.
 */
#include "frontend/MapRouteButton.h"

#include <cmath>
#include <cstring>

#include "ZString.h"
#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/FrontendTask.h"
#include "frontend/MapData.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/WiperTask.h"

namespace {

BaseEntity* MakeMapRouteButton(int) { return new MapRouteButton(); }
const EntityRegistration c_registration({MapRouteButton::kTypeId}, &MakeMapRouteButton);

// Counts the buttons constructed and not yet destroyed. The destructor that brings it to 0 frees
// what the buttons share.
int c_liveCount = 0;

const uint8_t kNodeNormal[4] = {101, 138, 255, 255};
const uint8_t kNodeBlink[4] = {254, 252, 213, 255};
const uint8_t kWaypointDone[4] = {255, 255, 255, 255};
const uint8_t kWaypointOpen[4] = {80, 205, 255, 100};
const uint8_t kWaypointOpenStyled[4] = {252, 63, 38, 150};

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

int32_t ReadInt(int id, int32_t fallback = 0) {
  int32_t value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetInt(id, &value);
  return value;
}

void WriteInt(int id, int32_t value, bool persistent = false) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, persistent, &value);
}

void WriteText(int id, const ZString& text) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindString, id, false, &text);
}

void Send(int id, int param, void* data = nullptr) {
  if (g_GameRoot) g_GameRoot->SendMessage(id, param, data);
}

float Distance(const ZVector3& a, const ZVector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The boat's frame of the first player's character type; -1 for none.
int BoatFrameOf(int32_t characterType) {
  // Types 1201 to 1209 index this table, so 1206 gives frame 6 and 1207 gives frame 5. Every other
  // type gives -1, and ShowBoat then leaves the frame as it is.
  static const int kFrames[9] = {0, 1, 2, 3, 4, 6, 5, 7, 8};
  if (characterType < 1201 || characterType > 1209) return -1;
  return kFrames[characterType - 1201];
}

}  // namespace

MapRouteButton::MapRouteButton() {
  ++c_liveCount;
  IGraphicalResources* graphics = Graphics();
  // Only the first button of the run sets the bins. The three cloud pictures follow kFirstCloud.
  if (graphics && FrontendState::First(FrontendState::kMapBins)) {
    graphics->SetBin(kNodeSprite, 4);
    graphics->SetBin(kWaypointSprite, 3);
    graphics->SetBin(kBoatSprite, 10);
    for (uint32_t cloud = kFirstCloud; cloud < kFirstCloud + 3; ++cloud) graphics->SetBin(cloud, 11);
  }
}

MapRouteButton::~MapRouteButton() {
  IGraphicalResources* graphics = Graphics();
  // The count never goes below 0, so a destructor that runs after ResetStatics still counts as the
  // last.
  if (c_liveCount > 0) --c_liveCount;
  if (c_liveCount == 0) {
    // The two buttons of a route share its waypoint sprites, so they are deleted only here, once,
    // before the lists are emptied.
    for (MapRoute& route : MapData::Routes()) {
      for (MapWaypoint& waypoint : route.waypoints)
        if (waypoint.instance != -1 && graphics) graphics->DeleteInstance(waypoint.instance);
      route.waypoints.clear();
    }
    MapData::Clear();
  }
  for (int32_t* sprite : {&m_instance, &m_boat}) {
    if (*sprite != -1 && graphics) graphics->DeleteInstance(*sprite);
    *sprite = -1;
  }
  if (BaseEntity* label = m_routeLabel.Get(); label && g_GameRoot) g_GameRoot->KillEntity(label);
  m_routeLabel.Reset();
  m_links.clear();
}

int MapRouteButton::GetLiveCount() { return c_liveCount; }

void MapRouteButton::ResetStatics() { c_liveCount = 0; }

TextEntity* MapRouteButton::GetRouteLabel() const { return m_routeLabel.Get<TextEntity>(); }

const MapNode* MapRouteButton::Node() const {
  const std::vector<MapNode>& nodes = MapData::Nodes();
  return m_nodeIndex < nodes.size() ? &nodes[m_nodeIndex] : nullptr;
}

const MapRoute* MapRouteButton::SelectedRoute() const {
  // Returns null when there are no links, or when the link's route lies outside the route list.
  if (m_selectedLink >= m_links.size()) return nullptr;
  const std::vector<MapRoute>& routes = MapData::Routes();
  const int32_t route = m_links[m_selectedLink].route;
  return route >= 0 && static_cast<size_t>(route) < routes.size() ? &routes[route] : nullptr;
}

MapRouteButton* MapRouteButton::GetDestination() const {
  if (m_selectedLink >= m_links.size()) return nullptr;
  return m_links[m_selectedLink].destination.Get<MapRouteButton>();
}

// --- Set-up ---

void MapRouteButton::SetNodeId(int32_t id) {
  m_nodeId = id;
  const std::vector<MapNode>& nodes = MapData::Nodes();
  // The first node with the id wins. If no node has it, m_nodeIndex keeps its value.
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].id == id) {
      m_nodeIndex = static_cast<uint32_t>(i);
      return;
    }
  }
}

void MapRouteButton::LinkRoutes(MapRouteButton& other) {
  // A button is not linked to itself. Each route joining the two nodes gives one link. forward is
  // 1 when this node is the route's from node, so NextPoint walks its waypoints in order; it is 0
  // when this is the to node, and they are walked in reverse. Only this side gets the links.
  if (other.m_nodeId == m_nodeId) return;
  const std::vector<MapRoute>& routes = MapData::Routes();
  for (size_t i = 0; i < routes.size(); ++i) {
    const MapRoute& route = routes[i];
    if (route.fromNode == m_nodeId && route.toNode == other.m_nodeId) {
      m_links.push_back(MapRouteLink{1, static_cast<int32_t>(i), EntityRef(&other)});
    } else if (route.toNode == m_nodeId && route.fromNode == other.m_nodeId) {
      m_links.push_back(MapRouteLink{0, static_cast<int32_t>(i), EntityRef(&other)});
    }
  }
}

void MapRouteButton::Place() {
  const MapNode* node = Node();
  if (!node) return;
  m_position = ZVector3(node->x, node->y, 0.0f);
  m_target = m_position;
  m_boatPosition = m_position;
  // A hidden node keeps its position, so routes and the boat can still go to it, but it gets no
  // sprite, boat or waypoints.
  if (node->hidden) return;
  if (IGraphicalResources* graphics = Graphics()) {
    if (m_instance == -1) graphics->CreateInstance(kNodeSprite, &m_instance);
    if (m_instance != -1) graphics->SetPosition(m_instance, m_position);
  }
  SetNodeColour(kNodeNormal);
  if (m_mode != kModeIdle) ShowBoat();
  ShowWaypoints();
}

bool MapRouteButton::IsCurrentNode() const { return m_nodeId == ReadInt(kGameValueCurrentNode); }

int MapRouteButton::SetUpMap(FrontendTask& frontend, int firstSlot) {
  if (g_GameApp && g_GameApp->m_AllRoutesEnabled) {
    // Written before the buttons exist and before LoadMapData runs, so these flags already read 1
    // when the routes are read.
    for (int i = 0; i < MapData::kRouteFlags; ++i) WriteInt(MapData::kGameValueRouteDone + i, 1, true);
  }
  std::vector<MapRouteButton*> buttons;
  // Stops after kNodeCount buttons, after slot kSlotCount (that slot is still used), or when a
  // widget cannot be created. With firstSlot at kSlotCount - 1, two buttons are made.
  for (int i = 0; i < kNodeCount && firstSlot + i <= FrontendTask::kSlotCount; ++i) {
    auto* button = dynamic_cast<MapRouteButton*>(frontend.CreateWidget(kTypeId));
    if (!button) break;
    button->SetLeaveDelay(kLeaveDelay);
    frontend.SetItem(firstSlot + i, button);
    // Loaded once the first button exists, so the live count already covers the lists this fills.
    if (buttons.empty()) MapData::LoadMapData();
    buttons.push_back(button);
  }
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->SetNodeId(static_cast<int32_t>(i) + 1);
  // Goes through each ordered pair, because LinkRoutes fills only the calling side.
  for (MapRouteButton* button : buttons)
    for (MapRouteButton* other : buttons) button->LinkRoutes(*other);
  for (MapRouteButton* button : buttons) button->Place();
  for (MapRouteButton* button : buttons) {
    // Only the first button at the current node gets focus. If none matches, no button is focused.
    if (!button->IsCurrentNode()) continue;
    frontend.SetFocusWidget(button);
    button->SetFocus(true, 0);
    break;
  }
  return static_cast<int>(buttons.size());
}

// --- Sprites ---

void MapRouteButton::SetNodeColour(const uint8_t* rgba) {
  if (m_instance != -1 && Graphics()) Graphics()->SetColour(m_instance, rgba);
}

void MapRouteButton::SetHighlight(bool on) {
  m_highlighted = on;
  m_blinkTimer = 0;
  if (m_instance == -1) return;
  // The blink starts with kBlinkOnMs showing the blink colour, which UpdateBlink then counts down.
  if (on) m_blinkTimer = kBlinkOnMs;
  SetNodeColour(on ? kNodeBlink : kNodeNormal);
}

void MapRouteButton::PlaceBoatInstance() {
  if (m_boat != -1 && Graphics()) Graphics()->SetPosition(m_boat, m_boatPosition);
}

void MapRouteButton::ShowBoat() {
  IGraphicalResources* graphics = Graphics();
  if (!graphics || !Node()) return;
  if (m_boat == -1) graphics->CreateInstance(kBoatSprite, &m_boat);
  m_boatPosition = m_position;
  // When going home or sailing on, the boat is put back where it was left. It is walked from the
  // node in 1-unit steps, stepping onto each waypoint that is within 1 unit, until it is past
  // halfway or kMaxPlacementSteps steps are used. SetFocus sets m_waypointIndex to 0 before this.
  if ((m_mode == kModeGoingHome || m_mode == kModeSailingOn) && GetDestination()) {
    for (int step = 0; step < kMaxPlacementSteps; ++step) {
      const ZVector3 point = NextPoint(true);
      if (IsPastHalfway()) break;
      if (Distance(point, m_boatPosition) < 1.0f) {
        m_boatPosition = point;
        ++m_waypointIndex;
      } else {
        MoveBoatTowards(point, 1.0f);
      }
    }
  }
  if (m_boat == -1) return;
  graphics->SetPosition(m_boat, m_boatPosition);
  graphics->SetScale(m_boat, 1.0f);
  const int frame = BoatFrameOf(ReadInt(kGameValueCharacterType));
  if (frame >= 0) graphics->SetFrame(m_boat, static_cast<uint8_t>(frame));
}

void MapRouteButton::ShowWaypoints() {
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  std::vector<MapRoute>& routes = MapData::Routes();
  // Routes are reached through the links. Whichever of a route's two buttons comes here first
  // creates its sprites; the other finds instance already set and shares them.
  for (const MapRouteLink& link : m_links) {
    if (link.route < 0 || static_cast<size_t>(link.route) >= routes.size()) continue;
    MapRoute& route = routes[link.route];
    for (MapWaypoint& waypoint : route.waypoints) {
      if (waypoint.instance != -1) continue;
      if (!graphics->CreateInstance(kWaypointSprite, &waypoint.instance)) continue;
      graphics->SetPosition(waypoint.instance, ZVector3(waypoint.x, waypoint.y, -1.0f));
      graphics->SetScale(waypoint.instance, 0.3f);
    }
    // The colour is set again on every call, so a route just marked done turns white when its
    // button next takes focus.
    const uint8_t* colour = route.done ? kWaypointDone : (route.style != 0 ? kWaypointOpenStyled : kWaypointOpen);
    for (const MapWaypoint& waypoint : route.waypoints)
      if (waypoint.instance != -1) graphics->SetColour(waypoint.instance, colour);
  }
}

// --- The boat's way ---

ZVector3 MapRouteButton::NextPoint(bool towardsFar) const {
  const MapRoute* route = SelectedRoute();
  const size_t n = route ? route->waypoints.size() : 0;
  // An index i below n means the i-th waypoint in the link's direction: with n = 4 walked in
  // reverse, index 1 is waypoint 2. Past the waypoints, the point is the far button (or this
  // position if there is none), or this node when going home. z is always the boat's.
  if (m_waypointIndex < n) {
    const bool forward = m_links[m_selectedLink].forward != 0;
    const MapWaypoint& waypoint = route->waypoints[forward ? m_waypointIndex : n - 1 - m_waypointIndex];
    return ZVector3(waypoint.x, waypoint.y, m_boatPosition.z);
  }
  if (!towardsFar) return m_position;
  const MapRouteButton* destination = GetDestination();
  return destination ? destination->GetPosition() : m_position;
}

bool MapRouteButton::IsPastHalfway() const {
  const MapRouteButton* destination = GetDestination();
  if (!destination) return true;
  const ZVector3& far = destination->GetPosition();
  // A straight-line test that ignores the path. With nodes 200 apart, the boat is past halfway
  // once it is within 100 of the far node. No destination counts as past halfway.
  return Distance(m_boatPosition, far) <= 0.5f * Distance(m_position, far);
}

void MapRouteButton::MoveBoatTowards(const ZVector3& point, float distance) {
  const float length = Distance(point, m_boatPosition);
  // Snaps to the point when it is within distance; otherwise moves distance along the straight
  // line. Example: from (0,0) towards (30,40) by 10, k is 10 / 50 and the boat ends at (6,8).
  if (length <= distance || length <= 0.0f) {
    m_boatPosition = point;
    return;
  }
  const float k = distance / length;
  m_boatPosition.x += (point.x - m_boatPosition.x) * k;
  m_boatPosition.y += (point.y - m_boatPosition.y) * k;
  m_boatPosition.z += (point.z - m_boatPosition.z) * k;
}

void MapRouteButton::UpdateSailing(int ms, bool mayAsk) {
  if (ReadInt(kGameValuePaused) != 0) return;
  const MapRoute* route = SelectedRoute();
  if (!route || !GetDestination()) return;
  float budget = static_cast<float>(ms) * 0.001f * kBoatSpeed;
  for (;;) {
    const ZVector3 point = NextPoint(true);
    const float distance = Distance(point, m_boatPosition);
    // Checked once per sail, and only when sailing out. A tutorial route asks about a replay and a
    // done route asks about quitting to the menu; both hold the wiper panels and wait in
    // kModeAsking. Any other route sends MSG_FE_ROUTED_INPUT at once.
    if (mayAsk && !m_halfwayReached && IsPastHalfway()) {
      // The sends may change the mode (the front end hands 15075 back to
      // this button); the boat moves on all the same.
      route = SelectedRoute();
      const bool tutorial = route && std::strcmp(route->modeName.GetText(), kTutorialMode) == 0;
      if (route && (tutorial || route->done)) {
        Send(MSG_WIPER_HOLD_PANELS, 0);
        Send(WiperTask::kMsgCover, tutorial ? MSG_FE_ASK_REPLAY : MSG_FE_ASK_QUIT_TO_MENU);
        m_mode = kModeAsking;
      } else {
        Send(MSG_FE_ROUTED_INPUT, 0);
      }
      m_halfwayReached = true;
      route = SelectedRoute();
      if (!route) return;
    }
    if (budget > distance) {
      m_boatPosition = point;
      budget -= distance;
      // Index n stands for the far node itself. With 3 waypoints, the boat reaches the far node at
      // index 3, which becomes 4; on the next pass the distance is 0 with budget left, so it
      // arrives.
      if (m_waypointIndex > route->waypoints.size()) {
        // Sailing on after a finished game clears the far node and the completed flag, so the
        // destination's focus goes to choosing.
        if (!mayAsk) {
          WriteInt(kGameValueFarNode, -1);
          WriteInt(kGameValueGameCompleted, 0);
        }
        Arrive();
        return;
      }
      ++m_waypointIndex;
      continue;
    }
    MoveBoatTowards(point, budget);
    PlaceBoatInstance();
    return;
  }
}

void MapRouteButton::UpdateGoingHome(int ms) {
  // Walks the waypoints from m_waypointIndex down to 0, then back to this node.
  if (ReadInt(kGameValuePaused) != 0) return;
  const MapRoute* route = SelectedRoute();
  const size_t n = route ? route->waypoints.size() : 0;
  float budget = static_cast<float>(ms) * 0.001f * kBoatSpeed;
  for (;;) {
    const ZVector3 point = NextPoint(false);
    const float distance = Distance(point, m_boatPosition);
    if (budget <= distance) {
      MoveBoatTowards(point, budget);
      PlaceBoatInstance();
      return;
    }
    m_boatPosition = point;
    budget -= distance;
    if (m_waypointIndex > n) {
      m_mode = kModeChoosing;
      PlaceBoatInstance();
      return;
    }
    // After index 0 the sentinel stands for this node: NextPoint(false) then gives m_position. The
    // sentinel is above any route's waypoint count (MapData keeps at most 3028), so reaching this
    // node ends in choosing.
    m_waypointIndex = m_waypointIndex == 0 ? kHomeSentinel : m_waypointIndex - 1;
  }
}

void MapRouteButton::Arrive() {
  MapRouteButton* destination = GetDestination();
  // This button loses focus first, which makes it idle and deletes the boat. The far node is
  // cleared before the destination's SetFocus reads it, so that button starts choosing.
  SetFocus(false, 0);
  WriteInt(kGameValueFarNode, -1);
  if (destination) destination->SetFocus(true, 0);
}

void MapRouteButton::UpdateCountdown(int ms) {
  // Only a pause value of 1 stops the countdown, whereas sailing stops on any non-zero value.
  if (ReadInt(kGameValuePaused) == 1) return;
  m_startTimer -= ms;
  // Once the timer is below 0, StartRoute runs. It sets m_startSent only when halfway was reached;
  // otherwise it runs again on each update.
  if (m_startTimer < 0) {
    if (!m_startSent) StartRoute();
    return;
  }
  m_rotation.z += static_cast<float>(ms) * 0.001f * kSpinRate;
  if (m_boat != -1 && Graphics()) Graphics()->SetRotation(m_boat, m_rotation);
}

void MapRouteButton::StartRoute() {
  const MapRoute* route = SelectedRoute();
  const MapRouteButton* destination = GetDestination();
  if (!route) return;
  // SetFocus reads the current node, far node and route index written here when the map comes
  // back.
  WriteInt(kGameValueRouteNumber, route->number);
  WriteText(kGameValueModeName, route->modeName);
  ZString* mode = nullptr;
  const bool named = g_GameDataStore && g_GameDataStore->GetString(kGameValueModeName, &mode) && mode;
  // The name in the log is read back from the data store, and is empty when it cannot be read.
  g_GlobalApp_LogContext.Info().PrintF("Current route :%s\n", named ? mode->GetText() : "");
  WriteText(kGameValueText1, route->text1);
  WriteText(kGameValueText4, route->text4);
  WriteText(kGameValueText3, route->text3);
  WriteInt(kGameValueCurrentNode, m_nodeId);
  WriteInt(kGameValueFarNode, destination ? destination->m_nodeId : -1);
  WriteInt(kGameValueRouteIndex, m_links[m_selectedLink].route);
  if (m_halfwayReached && !m_startSent) {
    m_startSent = true;
    Send(WiperTask::kMsgCoverWithWord, MSG_FE_LEAVE_TO_GAME);
  }
}

// --- Button ---

void MapRouteButton::UpdateRouteLabel() {
  // Only runs with the map-locations option on. While choosing, the label at (0, 200) shows the
  // selected route's mode name; in any other mode the label is killed.
  const bool shown = g_GameApp && g_GameApp->m_MapLocationsShown;
  if (!shown) return;
  if (m_mode != kModeChoosing) {
    if (BaseEntity* label = m_routeLabel.Get(); label && g_GameRoot) g_GameRoot->KillEntity(label);
    m_routeLabel.Reset();
    return;
  }
  TextEntity* label = GetRouteLabel();
  if (!label) {
    label = CreateEntityOf<TextEntity>(TextEntity::kTypeId);
    if (!label) return;
    label->SetPosition(0.0f, 200.0f, 0.0f);
    label->SetAlignment(TextEntity::kAlignCentre);
    m_routeLabel = EntityRef(label);
  }
  const MapRoute* route = SelectedRoute();
  const char* text = route ? route->modeName.GetText() : "";
  if (label->GetText() != text) label->SetText(text, 0, 1.0f);
}

void MapRouteButton::UpdateBlink(int ms) {
  // Only highlighted buttons blink. The timer counts down from kBlinkPeriodMs. The blink colour
  // shows once the timer is below kBlinkOnMs, and the normal colour returns when it wraps, so each
  // period ends with kBlinkOnMs of blink.
  if (!m_highlighted) return;
  m_blinkTimer -= ms;
  if (m_blinkTimer < 0) {
    m_blinkTimer = kBlinkPeriodMs;
    SetNodeColour(kNodeNormal);
  } else if (m_blinkTimer < kBlinkOnMs) {
    SetNodeColour(kNodeBlink);
  }
}

void MapRouteButton::Update(int ms) {
  if (!IsAlive()) return;
  UpdateRouteLabel();
  if (m_state == kButtonLeaving) {
    UpdateLeaving(ms);
    return;
  }
  // Choosing and asking move nothing here: choosing waits for input, and asking waits for the
  // dialog's answer.
  switch (m_mode) {
    case kModeIdle:
      UpdateBlink(ms);
      break;
    case kModeGoingHome:
      UpdateGoingHome(ms);
      break;
    case kModeSailingOut:
      UpdateSailing(ms, true);
      break;
    case kModeStarting:
      UpdateCountdown(ms);
      break;
    case kModeSailingOn:
      UpdateSailing(ms, false);
      break;
    default:
      break;
  }
}

void MapRouteButton::SelectStep(int step) {
  // count is never 0 here, because HandleInput calls this only while choosing with links.
  const uint32_t count = static_cast<uint32_t>(m_links.size());
  m_startTimer = 0;
  if (MapRouteButton* old = GetDestination()) old->SetHighlight(false);
  if (step > 0) {
    // Left and up step forward, right and down step back, wrapping both ways: with 3 links, 2 + 1
    // gives 0 and 0 - 1 gives 2.
    m_selectedLink = (m_selectedLink + 1) % count;
  } else {
    if (m_selectedLink == 0) m_selectedLink = count;
    --m_selectedLink;
  }
  // A new route starts from its first waypoint. The old destination stops blinking and the new one
  // starts.
  m_waypointIndex = 0;
  if (MapRouteButton* next = GetDestination()) next->SetHighlight(true);
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuMove", &m_position);
}

Button* MapRouteButton::HandleInput(Message* message) {
  if (m_state == kButtonLeaving || m_state == kButtonLeavingAfterSelect) return nullptr;
  if (m_state == kButtonNone) return this;
  const bool choosing = m_mode == kModeChoosing && !m_links.empty();
  switch (message->id) {
    case MSG_INPUT_LEFT_PRESSED:
    case MSG_INPUT_UP_PRESSED:
      if (choosing) SelectStep(1);
      return this;
    case MSG_INPUT_RIGHT_PRESSED:
    case MSG_INPUT_DOWN_PRESSED:
      if (choosing) SelectStep(-1);
      return this;
    case MSG_INPUT_FIRE_PRESSED: {
      if (!choosing) return this;
      m_mode = kModeSailingOut;
      m_waypointIndex = 0;
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect", &m_position);
      MapRouteButton* destination = GetDestination();
      Send(MSG_FE_BLOCK_INPUT, 0);
      // Returns the destination button instead of this, after the front end's input is blocked for
      // the sail.
      return destination;
    }
    case MSG_FE_ROUTED_INPUT:
      // Only the focused button starts the countdown, and only from sailing out or asking. An
      // unfocused button hands the message to the first linked destination that has focus.
      if (m_focused) {
        if (m_mode == kModeSailingOut || m_mode == kModeAsking) {
          m_mode = kModeStarting;
          m_startTimer = kStartCountdownMs;
        }
        return this;
      }
      for (const MapRouteLink& link : m_links) {
        auto* destination = link.destination.Get<MapRouteButton>();
        if (destination && destination->IsFocused()) return destination->HandleInput(message);
      }
      return this;
    case MSG_FE_DIALOG_BROADCAST:
      // A dialog answered while asking resumes the sail. m_halfwayReached keeps it from asking
      // again.
      if (m_mode == kModeAsking) m_mode = kModeSailingOut;
      return this;
    default:
      return this;
  }
}

void MapRouteButton::SetFocus(bool focused, int value) {
  Button::SetFocus(focused, value);
  if (focused) {
    // Finds the link to the far node that StartRoute wrote, preferring the route played
    // (kGameValueRouteIndex) over the first link to that node. A far node of -1 means there is no
    // game to return from.
    const int32_t farNode = ReadInt(kGameValueFarNode, -1);
    int found = -1;
    if (farNode != -1) {
      const int32_t played = ReadInt(kGameValueRouteIndex, -1);
      for (size_t i = 0; i < m_links.size(); ++i) {
        const MapRouteButton* destination = m_links[i].destination.Get<MapRouteButton>();
        if (!destination || destination->m_nodeId != farNode) continue;
        if (found == -1 || m_links[i].route == played) found = static_cast<int>(i);
        if (m_links[i].route == played) break;
      }
    }
    // If there is no such link, the button chooses, starting on the first forward link. If there
    // is no forward link, m_selectedLink keeps its value.
    if (found == -1) {
      m_mode = kModeChoosing;
      for (size_t i = 0; i < m_links.size(); ++i) {
        if (m_links[i].forward) {
          m_selectedLink = static_cast<uint32_t>(i);
          break;
        }
      }
      Send(MSG_FE_SET_FOCUS_WIDGET, 0, this);
    } else {
      m_selectedLink = static_cast<uint32_t>(found);
      // Example: a completed game on route 5 from node 1 to node 3 marks route 5 done, writes game
      // value 1000106 = 1 persistently, saves, and sails on to node 3. If the game was not
      // completed, the boat goes home to node 1.
      if (ReadInt(kGameValueGameCompleted) == 1) {
        const int32_t routeIndex = m_links[m_selectedLink].route;
        std::vector<MapRoute>& routes = MapData::Routes();
        if (routeIndex >= 0 && static_cast<size_t>(routeIndex) < routes.size()) routes[routeIndex].done = 1;
        WriteInt(MapData::kGameValueRouteDone + routeIndex, 1, true);
        SaveGameValues();
        m_mode = kModeSailingOn;
      } else {
        m_mode = kModeGoingHome;
      }
    }
    if (MapRouteButton* destination = GetDestination()) destination->SetHighlight(true);
    // Reset before ShowBoat, which walks the boat to where the game left it and moves the index
    // on.
    m_waypointIndex = 0;
    ShowBoat();
    if (m_mode == kModeGoingHome) {
      // From the last stretch the way home starts at the last waypoint.
      const MapRoute* route = SelectedRoute();
      const size_t n = route ? route->waypoints.size() : 0;
      if (n > 0 && m_waypointIndex >= n) m_waypointIndex = static_cast<uint32_t>(n - 1);
    }
    ShowWaypoints();
    const std::vector<MapNode>& nodes = MapData::Nodes();
    if (m_nodeIndex < nodes.size()) MapData::Nodes()[m_nodeIndex].visited = 1;
  } else {
    // On losing focus the boat goes and the halfway and start flags clear, so the next sail asks
    // and starts again.
    m_mode = kModeIdle;
    if (m_boat != -1 && Graphics()) Graphics()->DeleteInstance(m_boat);
    m_boat = -1;
    m_halfwayReached = false;
    m_startSent = false;
  }
  m_highlighted = false;
  SetNodeColour(kNodeNormal);
}

// Only sets the state. Update then runs UpdateLeaving until the leave delay set by SetUpMap runs
// out, and then calls Release.
void MapRouteButton::StartLeaving() { m_state = kButtonLeaving; }

void MapRouteButton::UpdateLeaving(int ms) {
  m_leaveDelay -= ms;
  if (m_leaveDelay < 0) Release();
}

void MapRouteButton::Release() {
  SetAlive(false);
  PostGone();
  // Only the node sprite is deleted here. The boat, the label and the shared waypoints go in the
  // destructor.
  if (m_instance != -1 && Graphics()) Graphics()->DeleteInstance(m_instance);
  m_instance = -1;
}
