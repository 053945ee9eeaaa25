// The computer player of one Player Task: what it knows of the field and
// what it is doing. A computer-controlled Player Task owns one (made and
// freed through the Player Task's computer-player hook); its operations
// reach the task's character, boat, side and flags through GetPlayer().
//
// World analysis (ComputerPlayerAnalysis.cpp): the safe and clear x
// intervals of each half (where a boat may stand: falling blocks, junk,
// missile landing zones, dynamite, torpedoes and mines taken out unless the
// half's shield has 5000 ms or more left; low blocks always), the colour
// groups, the block clearance over the water, the path through the divider,
// the star and crate census; kept in the program-wide AIAnalysis store,
// refreshed by whichever computer player needs it first in a frame.
//
// Structures and reachability (ComputerPlayerStructures.cpp): the block
// masses of a half with the outline of their outer edge, each outline edge
// classified against the firing window (the player's safe range, from the
// water up by the AI profile's two height offsets) and a wedge visibility
// test that hides edges behind other edges; the result is one EdgeMask per
// cell and player index.
//
// Weapon ratings (ComputerPlayerWeaponRatings.cpp): the weapon slots of the
// four players with the six ratings of each weapon.
//
// Aiming (ComputerPlayerAiming.cpp): a pool of 200 invisible probes (radius
// collision checkers, type 1155) per computer player, flown along predicted
// paths one step a frame and read after the collision pass: a 10-probe
// march (TraceTrajectory), a 200-probe march (CheckTrajectoryClear) and a
// reverse fan search from a target (FindReverseTrajectory); and the debug
// dots, lines and markers shared by all players, drawn only while their
// display switch is on.
//
// The searches read what the probes touched in the collision pass of the
// frame, so the Game Logic Task's pass must run before the Player Tasks'
// updates (the front end creates the Game Logic Task first).
//
// Changes from the plain design:
// - SubtractMissileZones skips a bazooka missile whose gravity is 0 (one in
//   the water): its landing formula divides by the gravity.
// - The wedge visibility test is bounded: after 4 x (edges in the list) + 16
//   ray turns for one edge it counts that edge as not visible and logs one
//   warning per analysis; outline tracing that finds no neighbour cell ends
//   that outline with a logged error instead of looping.
// - A volley of the reverse search places at most the pool's 200 probes;
//   directions that do not fit wait in the unexplored list. The halving
//   search of a march stops after 64 halvings and takes the bracket's
//   upper end. With no acceleration the flight time grows by r / s a
//   volley; a launch speed of 0 ends the search without a solution. A probe
//   the factory could not make is left out of every march.
// - Game values 8000001-8000004 name the Player Tasks by handles of the
//   kernel's handle table; a handle that does not resolve is no player.
// - A forward march whose time is up reads the probes it placed last once
//   more (those within its 3 s) before it ends: read as designed, the last
//   placements (for the 200-probe march often the whole path) were never
//   tested and a blocked path was reported clear.
// - The probes are killed with the state (with their Player Task): probes
//   survive the end of a game, so each game's computer players would leave
//   200 more in the entity arena until it ran out.
// - The probes also ignore the radius checker every character carries
//   (1157): it is the character's, and the probes pass through characters.
// - The probes, the search results and the solutions' water are kept by
//   their entity handles (EntityRef), so none is used once deleted.
// Where the plain design is silent: the shield rating's torpedo test gives
// 1.0 when a torpedo in play targets the own half, else passes on to the
// mine test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ZVector3.h"
#include "entities/EntityRef.h"
#include "tasks/GameRecords.h"
#include "tasks/GameRoot.h"
#include "weapons/AIAnalysis.h"
#include "weapons/AIDecision.h"
#include "weapons/AIInstruction.h"
#include "weapons/AITrajectory.h"
#include "weapons/WeaponCapability.h"

class BaseEntity;
class BaseWeapon;
class CharacterEntity;
class PlayerTask;
struct BlockGrid;
struct ComputerPlayerHook;
struct DividerStatus;
struct GridGeometry;
struct Message;

class ComputerPlayerState {
 public:
  // The probe pool and the debug sprites.
  static constexpr int kProbes = 200;
  static constexpr int kTraceProbes = 10;
  static constexpr int kProbeType = 1155;
  static constexpr int kDots = 300;
  static constexpr int kLines = 300;
  static constexpr int kMarkers = 20;
  static constexpr uint32_t kDotResource = 0x2010004;
  static constexpr uint32_t kLineResource = 0x2010008;
  static constexpr uint32_t kMarkerResource = 0x2010009;
  static constexpr int kDebugBin = 29;
  // A march ends without a hit after this much flight (seconds).
  static constexpr float kMarchSeconds = 3.0f;
  static constexpr int kMaxHalvings = 64;
  // The display switches of g_AiDisplayFlags the analysis draws under.
  static constexpr int kOpenBlocksDisplay = 1;
  static constexpr int kPredictedTrajectoryDisplay = 2;
  static constexpr int kReverseTrajectoryDisplay = 3;
  static constexpr int kTargetsDisplay = 6;
  static constexpr int kSafeZonesDisplay = 7;
  // The tuning value that lengthens the decision timeout per solution.
  static constexpr int kSolutionTimeValue = 6000018;

  // An RGBA colour of the debug sprites.
  struct Colour {
    uint8_t r, g, b, a;
  };
  static constexpr Colour kWhite{255, 255, 255, 255};
  static constexpr Colour kGreen{0, 255, 0, 255};
  static constexpr Colour kRed{255, 0, 0, 255};
  static constexpr Colour kYellow{255, 255, 0, 255};

  explicit ComputerPlayerState(PlayerTask& player);
  // Kills its probes and gives up what the task owns in the shared analysis
  // (see AIAnalysis::ForgetPlayer).
  ~ComputerPlayerState();
  ComputerPlayerState(const ComputerPlayerState&) = delete;
  ComputerPlayerState& operator=(const ComputerPlayerState&) = delete;

  PlayerTask& GetPlayer() const { return m_player; }
  // The player index 0-3 and its half.
  int GetSide() const { return m_side; }
  int GetHalf() const { return m_side & 1; }

  // Program start: the shared analysis emptied and the debug sprites
  // forgotten (ResetGameStatics).
  static void ResetStatics();

  // --- World analysis ---

  // Rebuilds the half's safe and clear lists when its dirty counter is not
  // 0; this task then owns them.
  void UpdateSafeZones(int half);
  void SubtractFallingBlocks(int half);
  void SubtractLowBlocks(int half);
  void SubtractJunk(int half);
  void SubtractMissileZones(int half);
  // The boat positions for which the player's bounds stay inside the safe
  // interval that holds the bounds' middle; both the boat's x when none
  // does.
  void GetSafeRange(int half, float* lo, float* hi);
  // GetSafeRange for another player's bounds (the lists stay this task's).
  void GetSafeRangeOf(const PlayerTask& who, int half, float* lo, float* hi);
  // Colour groups, the four weapon slots and the block clearance; this task
  // then owns the analysis, age 0.
  void RefreshAnalysis();
  void BuildColourGroups(int half);
  void UpdateBlockClearance(int half);
  bool ComputeDividerPath(int half);
  // The cached ComputeDividerPath (computed when marked stale).
  bool IsDividerPathClear(int half);
  bool IsDividerOpen();
  void GetDividerGap(float* upper, float* lower);
  // Stars (1117) and crates (1602) inside the player's safe range: trapped
  // in a block, or free (unless knocked loose).
  void CountStarsAndCrates(int* trappedCrates, int* freeCrates, int* trappedStars,
                           int* freeStars);
  // A computer player's frame: refreshes the analysis when it has no owner
  // or ages it when this task owns it, and ages the safe lists this task
  // owns (they are rebuilt on their next use).
  void AgeAnalysis();

  // The queries the analysis sends. The grid reads as an empty 0 x 0 grid
  // and the geometry as zeros when nobody answers; the divider status as
  // closed.
  BlockGrid QueryBlockGrid(int half) const;
  GridGeometry QueryGridGeometry(int half) const;
  DividerStatus QueryDividerStatus() const;
  // The half's water surface (MSG_GET_WATER_LEVEL, 1326 + half; 0 when
  // nobody answers).
  float QueryWaterLevel(int half) const;
  // The half's Water entity's level plus its y (GameRoot's side waters);
  // -240 without one.
  float GetWaterEntityHeight(int half) const;
  // The highest y of the character and the boat.
  float GetTopY() const;

  // --- Structures and reachability ---

  // The half's structures, built when the half's mark is clear.
  std::vector<BlockStructure>& GetStructures(int half);
  void BuildStructures(int half, const BlockGrid& grid, std::vector<uint8_t>& marked);
  // The index's EdgeMask per cell, computed when its mark is clear.
  const std::vector<EdgeMask>& GetReachability(int playerIndex);
  void ComputeReachability(int playerIndex);
  // The index's reachability is rebuilt on its next use.
  static void MarkReachabilityStale(int playerIndex);
  // The firing window of the player index: top-left and bottom-right.
  void GetFiringWindow(int playerIndex, ZVector3* topLeft, ZVector3* bottomRight);
  // The wedge test: edges hidden behind others become class 4.
  void TestEdgeVisibility(std::vector<OutlineEdge>& list, const ZVector3& topLeft,
                          const ZVector3& bottomRight);
  // Cell queries for this player's index (cells inside the grid).
  bool IsCellReachable(const BlockGrid& grid, unsigned col, unsigned row);
  int CountReachableEdges(const BlockGrid& grid, unsigned col, unsigned row);
  EdgeMask GetReachableEdges(const BlockGrid& grid, unsigned col, unsigned row);
  bool IsGroupReachable(const BlockGrid& grid, const BlockGroup& group);
  int CountGroupReachableEdges(const BlockGrid& grid, const BlockGroup& group);
  // The character record of the player's character type (4500001-4500009;
  // the record's defaults when the store lacks it): decision weights in
  // fields 18-26, the firing window's offsets in 30 and 31.
  CharacterRecord GetAIProfile() const;

  // --- Weapon slots ---

  // Held, next and stacked weapon of player index 0-3 with their ratings;
  // nothing for another index or an index without a Player Task.
  void RefreshWeaponSlots(int playerIndex);
  // Whether piranhas attack the player's half (the state's flag for a
  // player with a computer state, else the task's own).
  bool ArePiranhasOnSide(const PlayerTask& who) const;

  // --- Probes and trajectory searches ---

  void CreateProbes();
  void DisableProbes();
  void KillProbes();
  BaseEntity* GetProbe(int i) const;
  // One step a call; true when finished, the results then stored. The
  // targets and exclusions are candidate lists of an instruction.
  bool TraceTrajectory(const std::vector<EntityRef>& targets, const TrajectoryParams& trajectory);
  bool CheckTrajectoryClear(const std::vector<EntityRef>& exclusions,
                            const TrajectoryParams& trajectory);
  // The candidates (probes pass through them) or, without candidates, the
  // trajectory's start is the target; its velocity's x is the launch speed.
  bool FindReverseTrajectory(const std::vector<EntityRef>& candidates,
                             const TrajectoryParams& trajectory);
  ZVector3 GetBestLandingPoint() const { return m_bestSolution.landingPoint; }
  bool IsInSafeRange(float x);
  // The next search of each kind starts afresh: done and restart set,
  // success cleared, no result, no probes in flight.
  void ResetSearches();

  // --- Debug displays ---

  void ShowTrajectory(const ZVector3& start, const ZVector3& velocity,
                      const ZVector3& acceleration);
  // Places dot i (< 300) at the point with scale size x 0.5 and the colour
  // (white when null).
  void DrawDot(int i, const ZVector3& point, const Colour* colour, float size);
  void HideDotsFrom(int i);
  void ClearDots(bool all);
  void DrawDebugLine(int i, const ZVector3& from, const ZVector3& to, const Colour* colour,
                     float width);
  void HideDebugLines();
  void HideDebugLine(int i);
  void ShowDebugMarker(int i, const ZVector3& point, int frame);
  void HideDebugMarker(int i);
  void HideDebugMarkers();
  // The state of one step of the visibility test (window, edges, rays).
  void ShowVisibilityStep(const std::vector<OutlineEdge>& list, const ZVector3& topLeft,
                          const ZVector3& bottomRight, const OutlineEdge& edge,
                          const ZVector3& startRay, const ZVector3& endRay);

  // --- Search state ---

  struct ProbePool {
    EntityRef probes[kProbes];
    float time[kProbes] = {};
    float angle[kProbes] = {};
    float width[kProbes] = {};
    bool created = false;
  };
  ProbePool m_probes;
  // The march: its time, and whether none is under way.
  float m_searchTime = 0.0f;
  uint8_t m_searchDone = 1;
  // The march's time is up: the next call reads the last placements and
  // ends.
  uint8_t m_marchEnding = 0;
  // Target hit (TraceTrajectory), path clear (CheckTrajectoryClear), a
  // solution exists (FindReverseTrajectory).
  uint8_t m_searchSuccess = 0;
  float m_resultTime = 0.0f;
  EntityRef m_resultEntity;
  ZVector3 m_resultPoint{0.0f, 0.0f, 0.0f};
  float m_impactAngle = 0.0f;
  // The reverse search.
  uint8_t m_reverseRestart = 1;
  float m_reverseSpeed = 0.0f;
  float m_reverseFlightTime = 0.0f;
  IntervalList m_unexplored;
  int m_probesInFlight = 0;
  bool m_hasSolution = false;
  FiringSolution m_bestSolution;
  FiringSolution m_previousBest;
  // Probes placed by the last volley (tests and benchmarks read it).
  int m_lastVolley = 0;

  // --- Decisions and instructions ---
  // The decision pass and the frame (ComputerPlayerDecisions.cpp), the
  // instruction stack and the message handling (ComputerPlayerInstructions.cpp),
  // the decision handlers and the combo group steps
  // (ComputerPlayerHandlers.cpp), the hazard layer and the swap and dispose
  // decisions (ComputerPlayerHazards.cpp).
  //
  // Changes from the plain design:
  // - Every entity kept across frames (instruction arguments, candidates,
  //   quick-check targets) is an EntityRef. MSG_ENTITY_REMOVED drops it as
  //   designed, and since some targets (the targets 1154 among them) never
  //   announce their removal, a reference that reads null at the start of a
  //   frame is dropped the same way.
  // - MoveTo's stop prediction takes a boat drag outside (0, 1) as 0.01
  //   (0 or less, or not a number) or 0.99 (1 or more): ln of the drag is
  //   the divisor.
  // - "Aim To On Trajectory" and "Aim Along Trajectory" with no vertical
  //   acceleration (they divide by it) are done without placing the boat.
  // - AimAtPosition waits while the weapon has no aim direction (it divides
  //   by the direction's length).
  // - "TurnToFace" with a facing other than left or right (the facing of a
  //   turning boat, which "Aim To On Trajectory" may push) is done at once:
  //   read literally it waited for ever for a boat that had stopped turning.
  // - Attack Opponent also declines when no opponent's character or boat is
  //   there to target (an empty "HitOneOf" ends at once, so the same decision
  //   came back every frame).
  // - Every try of a decision sets the decision timeout, also one that finds
  //   the list exhausted: left at 0 (after a reset or a timeout), the
  //   "Dispose Of Weapon" it pushed was abandoned in the frame it began.
  // - The stack text prints an instruction's entity as its type id and
  //   display name, not as an address.
  // - A decision timeout that runs out empties the stack, so the next frame
  //   ranks afresh: continuing the old list, a player made one decision
  //   pass a round.
  // - The quick target check's shot gets the decision timeout every try
  //   gets: with the reset's 0 it was cut with fire held (full power).
  // - "Find Trajectory" and "Check Reverse Trajectory" end the quick target
  //   check, and so its march: they shared the probes and the results.
  // - No swap or disposal for an activity the field rules out for every
  //   weapon (IsRuledOutForEveryWeapon): it threw weapon after weapon away.

  // The hook registered with the Player Task at program start.
  static const ComputerPlayerHook* GetHook();
  // The per-frame driver (the Player Task's UpdateAI).
  void UpdateAI(int dt);
  // Scores and ranks the 36 decisions and tries them in order.
  void RunDecisionPass();
  // Runs the entry's handler; true when it pushed instructions (or the list
  // counts as exhausted).
  bool TryDecision(const AIDecision& entry);
  // Tries the entries after the cursor, advancing it before each try, until
  // one is taken or the list ends.
  void TryNextDecisions();
  // What no weapon can carry out now, so that no swap or disposal is made
  // for it: Attack Opponent with one player; Destroy Opponents Blocks,
  // Destroy Stars and Destroy Crates while the divider path is blocked.
  bool IsRuledOutForEveryWeapon(int kind);
  // The decision weights of the profile: kinds 0-10 from fields 18-26
  // (Collect and Free Up share a weight), Activate Utility 1.0.
  void GetDecisionWeights(float weights[kAIDecisionKinds]) const;
  void StartQuickTargetCheck(const std::vector<EntityRef>& targets, float speed);
  void StopQuickTargetCheck();
  // One step of the quick target check (step 12 of the frame).
  void RunQuickTargetCheck();
  // The stack emptied, the decisions forgotten, the searches reset and the
  // analysis refreshed on the next frame.
  void ResetAI();
  // A frame with firing off: the decision list emptied.
  void ClearDecisions() { m_decisionList.clear(); }
  // The debug dots of step 7 (safe zones, open blocks).
  void ShowSafeZoneDots();
  void ShowOpenBlockDots();
  // The program-wide state of the instructions back to program start (the
  // shared last-executed copy, the marker's pulse).
  static void ResetInstructionStatics();
  static const AIInstruction& GetLastExecuted();

  // The decision handlers; each answers whether it pushed instructions.
  bool DecideAttackOpponent();
  bool DecideCreateCombos(int colour);
  bool DecideTriggerCombos(int colour);
  bool DecideDestroyMyBlocks();
  bool DecideDestroyOpponentsBlocks();
  bool DecideCollectStars();
  bool DecideCollectCrates();
  bool DecideDestroyStars();
  bool DecideDestroyCrates();
  bool DecideActivateUtility();
  // Collect Stars and Collect Crates: the first pickup of the type in the
  // safe range that is neither trapped nor knocked loose.
  bool CollectFirstPickup(int type, const char* label);
  bool DecideSwapWeapon();
  bool DecideDisposeWeapon();
  // The hazard layer of the frame (step 8).
  void HandleHazards();
  // The combo group steps: each pushes one "HitOneOf".
  bool TargetGroup(const BlockGrid& grid, const BlockGroup& group, bool withNeighbours);
  bool JoinGroups(const BlockGrid& grid, int colour);
  bool ExpandGroup(const BlockGrid& grid, int colour);
  bool CreateNewGroup(const BlockGrid& grid, int colour);
  // The smallest distance between a member of a and one of b (in cells)
  // and the cell at the middle of that pair; infinity for an empty group.
  static float GroupDistance(const BlockGrid& grid, const BlockGroup& a, const BlockGroup& b,
                             int* midCol, int* midRow);

  // The instruction stack.
  void PushInstruction(const AIInstruction& instruction, const char* label);
  // Removes the instruction at the index and every one above it.
  void TruncateInstructions(size_t index);
  void ExecuteInstructions(int dt);
  void MonitorActivities();
  // The moves of the going-offscreen watch whose missile is gone (they name
  // it in this argument word) end, and the paddling with them; true when
  // some did.
  static constexpr int kDodgedMissileWord = 1;
  bool EndDodgeOfGoneMissile();
  void HandleAIMessage(Message* message);
  void PrintInstructionStack();
  void ShowActivityMarker(const AIInstruction& top);
  // The executions of their types (the instruction at the index); each
  // answers whether execution continues in the same frame ("Aim Along
  // Trajectory": whether it is done).
  bool ExecuteMoveTo(size_t index);
  bool ExecuteAimTo(size_t index);
  bool ExecuteAimAtPosition(size_t index);
  bool ExecuteAimAlongTrajectory(const TrajectoryParams& trajectory);
  bool ExecuteAimToOnTrajectory(size_t index);
  // One instruction at the index (the top); whether the next one runs in
  // the same frame.
  bool ExecuteInstruction(size_t index, int dt);
  // A weapon-specific step through the held weapon's HandleAIInstruction.
  bool RunWeaponStep(size_t index);
  // The weapon is not ready: stop paddling and wait.
  void WaitForWeapon();
  // A monitored activity ends: it and everything above it go, paddling and
  // aiming stop, and with tryNext the next decision is tried.
  void AbandonActivity(size_t index, bool tryNext);
  // The weapon's elevation above the horizon in the boat's facing (0 level,
  // pi / 2 straight up, more when aiming backwards).
  float GetAimElevation(BaseWeapon& weapon) const;
  // Where a boat at x with speed v comes to rest under the drag factor per
  // second (MoveTo's prediction), and the ln of the drag it predicts with.
  static float PredictBoatStop(float boatX, float velocityX, float drag);
  static float PredictionLogDrag(float drag);
  // The boat's facing: 0 left, 1 right, 2 turning (or no boat).
  int GetBoatFacing() const;
  // The sides of the player's safe range (both the boat's x when there is
  // no safe interval about it).
  void GetOwnSafeRange(float* lo, float* hi);
  // Sends a controller input message with the player's input id.
  void SendInput(int messageId);
  // The player's character (null without one, or for a character of
  // another class) and its held weapon; GetReadyWeapon answers the weapon
  // only while the character is ready (CharacterEntity::IsReady).
  CharacterEntity* GetCharacter() const;
  BaseWeapon* GetHeldWeapon() const;
  BaseWeapon* GetReadyWeapon() const;
  // Drops the entity of the handle from the instructions and the quick
  // check as its MSG_ENTITY_REMOVED asks; handle 0 drops every entity that
  // was deleted (also those that never announce their removal).
  void ForgetEntity(int32_t handle);

  const std::vector<AIInstruction>& GetInstructions() const { return m_instructions; }
  std::vector<AIInstruction>& GetInstructions() { return m_instructions; }
  const std::vector<int32_t>& GetMonitoredIndices() const { return m_monitoredIndices; }
  const std::vector<AIDecision>& GetDecisionList() const { return m_decisionList; }

  // Decisions.
  std::vector<AIDecision> m_decisionList;
  // Index of the entry tried last; all bits set after ResetAI.
  uint32_t m_decisionCursor = UINT32_MAX;
  // Set by MoveTo for a target outside the safe range; ResetAI follows when
  // the timer runs out.
  uint8_t m_outOfRangeWaiting = 0;
  int32_t m_outOfRangeTimer = 0;
  // Seconds left for the decision being carried out; each firing solution
  // of the reverse search lengthens it.
  float m_decisionTimeout = 0.0f;
  // Scores and ranked kinds of the three weapons (AIDecisionSet).
  float m_scores[3][kAIDecisionKinds] = {};
  int32_t m_order[3][kAIDecisionKinds] = {};
  uint8_t m_lastDecisionWasSwap = 0;
  float m_swapFactor = 1.0f;
  // The quick target check: its targets, the power level to check next (8:
  // a check is running), the level under test, the full launch speed and
  // the path under test.
  uint8_t m_quickCheckActive = 0;
  std::vector<EntityRef> m_quickCheckTargets;
  int32_t m_quickCheckState = 0;
  int32_t m_quickCheckLevel = 0;
  float m_quickCheckSpeed = 0.0f;
  TrajectoryParams m_quickCheckTrajectory;
  // The safe range last seen (its change makes the reachability stale).
  float m_watchedSafeLo = 0.0f;
  float m_watchedSafeHi = 0.0f;

  // Instructions.
  uint8_t m_swapRequested = 0;
  uint8_t m_trajectoryAimPhase = 0;
  uint8_t m_moveStarted = 0;
  uint8_t m_moveTargetRight = 0;
  uint8_t m_alongTrajectoryLevelled = 0;
  uint8_t m_aimSettling = 0;
  float m_aimBestDistance = 0.0f;
  // Piranhas attack this player's half (MSG_PIRANHAS_ON / OFF); read by the
  // fish food rating.
  uint8_t m_piranhasOnSide = 0;
  // The stack (the last element is the top) and the indices of its
  // monitored instructions in push order.
  std::vector<AIInstruction> m_instructions;
  std::vector<int32_t> m_monitoredIndices;

  // Hazards, weapon steps and debug displays
  // The hazard layer and the swap and dispose decisions
  // (ComputerPlayerHazards.cpp), the state of the weapons' step machines
  // (BaseWeapon's AI steps, WeaponAI.cpp) and the display switches
  // (ComputerPlayerDebug.cpp).
  //
  // Changes from the plain design:
  // - The button bash alternates fire on what it posted the frame before:
  //   the Player Task ignores the controls while the sea monster holds the
  //   boat, so its fire-held flag never changes and fire would be pressed
  //   in every frame.
  // - The health ratio of the buoy and repair checks is a real quotient
  //   (the plain design divided two integers, so any damage counted as
  //   below half).
  // - A player watches its own bazooka missiles over its own half when they
  //   may leave the screen (the plain design looked at x > 0 for both, so
  //   the left player watched its missiles over the other half).
  // - The going-offscreen dodge ends when its missile is gone: predicted
  //   without the blocks, it paddled on for seconds after the explosion.

  // The hazard handlers, in the dispatcher's order; each answers whether it
  // pushed something.
  bool HandleButtonBash();
  bool HandleShieldActivation();
  bool HandleSafeZones();
  bool HandleMines();
  bool HandleHealthBuoys();
  bool HandleWeaponsGoingOffscreen();
  bool HandleCollectingStarsAndCrates();
  bool HandlePiranhas();
  bool HandleLightningCloud();
  // Piranhas and lightning: a committed "MoveTo" the end of the safe range
  // farther from the boat (the upper end when both are as far).
  bool FleeToFarEnd(const char* label);
  // The player's boat health over its maximum (100 without a record); 1
  // without a boat.
  static float GetBoatHealthRatio(const PlayerTask& player);
  // The sides whose title-letter bonus mode runs (MSG_GET_HAVOC_MODE_SIDES:
  // bit 0 the first, bit 1 the second; 0 when nobody answers), and whether
  // a weather runs (MSG_IS_WEATHER_ACTIVE).
  static int QueryBonusModeSides();
  static bool QueryWeatherActive();
  // The weapon steps and the hazards of ResetAI: the step machine
  // finished, the location search afresh, the angle search untried, no
  // mine approached.
  void ResetWeaponSteps();
  // The debug display switches (messages 17901-17909): they act only while
  // the application allows AI details (/ALLOWAIDETAILS), and only in the
  // computer player of the lowest side, so that one message flips each
  // switch once.
  void HandleDebugSwitch(int messageId);
  bool IsLowestComputerPlayer() const;

  // The top of the stack (null when it is empty) and its removal.
  AIInstruction* GetTopInstruction();
  void RemoveTopInstruction();
  // Pushes the steps in order (so the last one runs first): the first
  // with the label, the others inheriting it. ReplaceTopWith removes the
  // top first.
  void PushSteps(std::initializer_list<AIInstruction> steps, const char* label);
  void ReplaceTopWith(std::initializer_list<AIInstruction> steps, const char* label);
  // The instruction with its committed flag set (it survives a decision
  // timeout, and the steps pushed on it inherit the flag).
  static AIInstruction Committed(AIInstruction instruction);

  // The weapon step machines.
  TrajectoryParams m_plannedTrajectory;
  float m_aimLowerBound = 0.0f;
  float m_aimUpperBound = 0.0f;
  int32_t m_weaponAIStep = 6;
  float m_plannedAngle = 0.0f;
  float m_neededPower = 0.0f;
  float m_searchSpeed = 0.0f;
  uint8_t m_locationSearchStart = 1;
  uint8_t m_angleSearchTried = 0;
  // An unarmed mine was approached (until ResetAI).
  uint8_t m_mineApproached = 0;
  // The button bash's last post was the fire press.
  uint8_t m_bashFirePressed = 0;

 private:
  // The firing window's four sides as debug lines 0-3.
  void DrawWindowLines(const ZVector3& topLeft, const ZVector3& bottomRight);
  // Forgets the shared debug sprites (their manager may be gone).
  static void ResetDebugSprites();
  // Calls f(entity) for every live entity of the type, in list order.
  template <class F>
  static void ForEachEntityOf(int typeId, F&& f);
  // The x the missile zones measure "towards the character" from.
  float GetCharacterX() const;

  // One step of the forward marches over the first `count` probes: a trace
  // looks for a hit on the listed targets, a clear check for a touch of
  // anything but the listed exclusions.
  bool March(int count, const std::vector<EntityRef>& list, const TrajectoryParams& trajectory,
             bool clearCheck);
  // The flight time one radius on from t along the path.
  float NextProbeTime(const TrajectoryParams& trajectory, float t) const;
  // Places the next volley of the reverse search.
  void PlaceVolley(const ZVector3& target, const TrajectoryParams& trajectory);

  PlayerTask& m_player;
  int m_side;
  int m_taskId;
};

template <class F>
void ComputerPlayerState::ForEachEntityOf(int typeId, F&& f) {
  if (!g_GameRoot) return;
  GameRoot::EntityIterator it;
  for (bool found = g_GameRoot->FindFirstEntity(it, typeId); found;
       found = g_GameRoot->FindNextEntity(it)) {
    if (it.entity->IsAlive()) f(it.entity);
  }
}
