// The Front End Task (task type 1001, "Front End Task", built without a
// parent): runs the menus before, between and during games. It keeps the
// widgets of the screen shown (48 item slots of Button-family entities that
// the world owns), swaps screens, routes menu input to the focused widget
// (or to one widget per player), pauses and resumes a game, keeps the
// player's settings and ends the program.
//
// Screens. A request (a screen id sent or posted as a message id) clears
// the screen (every slot's widget starts leaving) and names the next
// screen; each widget posts MSG_BUTTON_GONE once it is off screen, which
// lowers the widget count. Update builds the named screen once the count
// is 0 (FrontendScreens: a builder per screen id; none: an empty screen),
// then starts every slot's arrival. Requests of the common path also set
// the theme values of the front-end water (7 = 0x2020017) and fish (9 = 1).
// Each build writes "Front End Task : building screen %d" to the log. The
// background set (background, background button, trees, decorations) is
// kept across screens and not counted.
//
// Input. Raw keys (9600, 9601), the direction controls (17000-17007,
// presses and releases), the dialogs' and the map's input (15075, 15076),
// Escape turned into input (27005), 17009, 17121 and, once the task has
// run an update, 17008 and 17010 are routed: ignored while input is
// blocked (a transition runs) unless the screen is the pause menu or the
// id is 15075/15076; with the attract demo running any input quits; ignored
// while no screen is shown; in per-player mode to the player's widget (the
// param is the player, 0-3; raw keys are dropped); else to the focused
// widget, whose answer becomes the focus. On the title screen every input
// but a release selects, unless left Shift is held (asked of the Input
// Task with 17106). Escape (17109) and pause (15037, 17014) have their own
// handling.
//
// Screens' messages. A message the task does not handle itself goes to the
// handler a screen registered for it (FrontendScreens: the dialogs the
// screens open, the demo screen).
//
// Dialogs. OpenDialog and OpenOkDialog put a confirmation dialog over the
// screen (none while one is open); while it is open it takes every routed
// input first, also while input is blocked, and MSG_FE_DIALOG_INPUT; the
// dialog it answers with (its parent, or none once it closed) becomes the
// open one.
//
// The control mapper. MSG_FE_SET_CONTROL_SCHEME gives the player to every
// mapper row, pad row, scheme and vibration chooser of the slots and
// colours every chooser by its option 0-3 in the players' colours;
// MSG_FE_BROADCAST_CHAR_FLAG applies the scheme of its parameter to every
// scheme chooser, MSG_FE_SET_VIBRATION_TEXT switches the first vibration
// chooser and MSG_FE_REFRESH_MAPPER refreshes every pad row.
//
// Pause and resume. Pause (not on the credits, not while blocked outside
// the pause menu) tells the Wiper Task 17120 and, while no screen is shown
// and the game is not paused, shows the pause menu (15037), sets game value
// 1000001 to 1 and pauses every sound. The resume request (15038) is a
// screen whose build uncovers the screen, sets 1000001 to 0, resumes the
// sounds, leaves the front end inactive and posts MSG_MUSIC_GAME_RESUME.
//
// The game start. While startGamePending is set (leaving the menus for a
// game sets it), the game starts once no widget is left and the front
// end's resource sections 3 and 6 have no live instance
// (StartGameFromFrontEnd).
//
// Game set-up (FrontendGameSetup.cpp). The choices write the game type
// (8000006) and the players taking part and played by a person
// (1000005-1000012), then show the mode list or the character screen; a
// chosen mode is named in 8000017; once every player has chosen a
// character the game type leads to the map, the game or the tournament
// intro. Leaving for the game (15061, 15082, 26041) lets the menus go and
// starts the game once they have (see above). StartGameFromFrontEnd logs
// "Front End Task : starting game of type %d", blocks input, empties the
// weapon list, sets the start values, loads the generic sound bank, asks
// for a random game track (1-4) or tells the music is ready, and makes the
// game's tasks by game type: Game Logic, Weather, Sealife and Player for
// one person (1, 2) or a match's Sea Monster, two Sealife and a Player
// Task per team member on the team's first free side (3), each with the
// StartGame Task, then the Hud (1-3); it always posts 15066. A mission
// (15084) sets up a game of type 1 from the mission table ("missions.txt").
// The debug starts (15033-15036) are screens without widgets.
//
// Progress (FrontendProgress.cpp): quitting, restarting (15106) and leaving
// a game for the map; the ends of a game (26056, 26059-26061) clean the
// game up and show the map, result, title or route-completed screen; the
// requests of the credits (15046) and the map (15060); the scripts' table,
// score and increments; the high-score name (eight characters at most)
// and its entry.
//
// Saves (FrontendSaves.cpp): the volumes, the sound option, the rounds, the
// control mapping, the high-score entry (and the screens' route completion
// and control mapper) are saved at once to "demo\data\GameSave.dat" (GameDataStore::SavePersistent);
// cancelling the mapper reloads it, or the default save when it does not
// load; the sound banks follow the menus (the front-end bank while they
// run, the generic one for the game), unless sound is off.
//
// Characters. 15029 and 15030 step the character cycle (0-8, wrapping) back
// or on and show character 1201 + cycle on the CharacterButton of slot 6;
// MSG_FE_SET_PLAYER_TAG (15090) hands the character number its data points
// at to the PlayerTagButton of each slot whose frame is the message's
// player.
//
// References to entities the task does not own (the widgets, the focus,
// the per-player receivers, the dialog, the spare widget, the background
// set, the entry text) are EntityRefs: they read null once the world has
// deleted the entity.
//
// Changes from the plain design:
// - Widgets are kept as EntityRefs, not plain pointers: the world deletes
//   entities at the end of a frame and purges them at the end of a game,
//   after which a plain pointer would dangle.
// - ClearScreen lets entryText leave only while it exists, then forgets it
//   (the plain design calls through a null or deleted one).
// - The queries 15071, 15072, 25118, 15119 and 27006 do nothing without a
//   data pointer (the plain design writes through it).
// - A requested screen is built once (a flag set by the build, cleared by
//   every request); the plain design builds a screen without counted
//   widgets again on every update, which repeats a builder's side effects.
// - A screen is built once no widget is counted any more (a count of 0 or
//   below): a widget that reports leaving twice cannot stop every later
//   build.
// - Routing and the broadcasts (15110, 26058) walk a copy of the slots; a
//   widget's HandleInput may clear the screen (a select that requests the
//   next screen), so its answer is kept only while no clear happened, and a
//   widget that has left its slot or been released is not called again.
// - 15075 and 15076 are routed while input is blocked: they are never the
//   Input Task's but the dialogs' answers and the campaign map's half-way
//   signal, which arrive while a transition blocks input.
// - WipeScreenIn unblocks input itself when the Wiper Task has no wipe on
//   screen (it then sends no MSG_FE_UNBLOCK_INPUT), so a first screen
//   shown without a cover never stays blocked.
// - The game start waits at most 10 s of game time after the last widget
//   left: with a front-end section still in use it logs one line naming it
//   and starts the game anyway, so one leaked menu instance cannot hang the
//   program.
// - The game settings screen (15089) is a request of the common path: the
//   options screen's first item selects it, though the plain design's list
//   of requests leaves it out (the screen could not be reached).
// - The direction controls are routed as menu input: the widgets take
//   them and the menus name them as menu input, though the plain design's
//   list of routed ids leaves them out (no menu could be moved through).
// - 15114 resets the screen-position widget's offsets (ResetOffset, the
//   one operation of that widget the front end calls).
// - The eighth letter of a high-score name moves the highlight with the
//   focus (the letter loses it, "done" takes it); moving only the focus
//   left the letter lit and "done" unlit while fire already chose "done".
// - The control-mapper broadcasts (15079, 15197, 15199, 15200) reach the
//   widgets of the slots, as every other broadcast does, walking a copy.
// - A chooser coloured in a player's colour (15079: PLAYER 1 CONTROLS in
//   red, PLAYER 2 CONTROLS in blue) sits on its bar tinted dark, so that
//   the colour reads at 3:1 or more (on the green bar 1.3 and 1.1:1).
// - MSG_FE_SET_PLAYER_TAG (15090) without a data pointer does nothing: the
//   tournament intro's cover also completes with that id, without data.
// - MSG_FE_SET_ROUNDS outside 0-2 and MSG_FE_TEST_JINGLE outside 0-6 are
//   ignored (the plain design indexes its tables with them), and
//   MSG_FE_START_MISSION outside the mission table is ignored with one log
//   line (the plain design reads past the table).
// - A save that fails logs one line naming the file (the plain design
//   reports nothing).
// - The debug starts leave the front end inactive, as a game start does,
//   so that the pause key reaches it in their game; 15035 also lets the
//   background set go.
// - The level name posted with MSG_RESTART_LEVEL is the task's own copy,
//   valid while the message waits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ZString.h"
#include "entities/EntityRef.h"
#include "frontend/MissionTable.h"
#include "tasks/Task.h"

class Button;
class DialogBoxEntity;
class HighScoreTable;

class FrontendTask : public Task {
 public:
  static constexpr int kTypeId = 1001;
  static constexpr int kSlotCount = 48;
  // Screens the task itself knows.
  static constexpr int kTitleScreen = 15005;
  static constexpr int kCharacterScreen = 15013;
  static constexpr int kPauseScreen = 15037;
  static constexpr int kResumeScreen = 15038;
  static constexpr int kCreditsScreen = 15046;
  static constexpr int kRouteDoneScreen = 15105;
  static constexpr int kFirstBackScreen = 15095;
  // Select and pause input count once the gate is above 79; the first
  // Update opens it.
  static constexpr int kInputGateOpen = 81;
  static constexpr int kInputGateThreshold = 79;
  static constexpr int kGameStartWaitMs = 10000;
  static constexpr int kKeyLeftShift = 42;
  // Binding groups of the Input Task: 0-3 the players, 12 and 15 the menus.
  static constexpr int kMenuBindings = 12;
  static constexpr int kSecondMenuBindings = 15;
  // Game values.
  static constexpr int kGameValueGameParam = 8000005;
  static constexpr int kGameValueGameType = 8000006;
  static constexpr int kGameValuePlayerBindings = 1000009;  // + player
  static constexpr int kGameValueOpponentCharacter = 5000022;
  static constexpr int kFirstHighScoreTable = 11000001;
  static constexpr int kHighScoreTableCount = 10;
  // The front end's resources' sections, which must be empty before a game.
  static constexpr int kFrontendSections[2] = {6, 3};
  // The character cycle (15029, 15030): characters 1201 + 0-8, shown on the
  // CharacterButton of slot 6.
  static constexpr int kCharacterCount = 9;
  static constexpr int kFirstCharacterType = 1201;
  static constexpr int kCharacterModelSlot = 6;
  static constexpr char kSaveGameFile[] = "demo\\data\\GameSave.dat";
  // The theme values of the front-end screens.
  static constexpr uint32_t kFrontendWater = 0x2020017;
  static constexpr uint32_t kFrontendSeaLife = 1;

  using StartGameHook = std::function<void(FrontendTask& frontend)>;

  // Inactive on screen 0 with input blocked; back screen 15095; the
  // front-end water and fish theme values.
  FrontendTask();
  ~FrontendTask() override;

  void HandleMessage(Message* message) override;
  // Opens the input gate; then either the game-start wait (no screen
  // shown) or the build of the screen due.
  void Update(int dt) override;
  // Update: the menus run while the game is paused.
  void PausedUpdate(int dt) override;

  // --- Screens ---
  // A screen change: ClearScreen, then the screen id and active; the screen
  // is built once its time comes.
  void ShowScreen(int screenId);
  // The common path: ShowScreen with the front-end water and fish.
  void RequestScreen(int screenId);
  // Every slot's widget starts leaving and its slot is emptied; the entry
  // name goes, the entry text leaves; no focus, no per-player input, not
  // active; the view (game value 2000004) back to 0.
  void ClearScreen();
  // Uncovers the screen (the Wiper Task's 23023 with the completion); when
  // the Wiper Task has no wipe on screen, unblocks input as 26030 does.
  void WipeScreenIn(int completion);

  // --- The background set ---
  void EnsureBackground();
  void RemoveBackgroundSet();
  void RemoveBackgroundButton();
  void RemoveTrees();
  void RemoveDecorations();
  void EnsureBackgroundButton();

  // --- Settings, players and scores ---
  // Game type back to 0 (8000006) with the menu and second players'
  // bindings off and players 0 and 1 on, when it was not 0.
  void ResetGameType();
  // On: the menu bindings off, each player's on (posted) when game value
  // 1000009 + player is 1, else off. Off: the menu bindings on (posted),
  // the players' off.
  void SetPerPlayerInput(bool on);
  // Whether the score beats the third place of the table titled
  // playerName.
  bool IsScoreInTable();
  // Enters (entryName, score) into that table; its place 0-2, -1 when no
  // table has the title or the score enters nowhere.
  int InsertHighScore();
  // first = the text up to its first space, rest = the text after it (empty
  // without one).
  static void SplitAtFirstSpace(const ZString& text, ZString* first, ZString* rest);
  // Every `from` in the text becomes `to`.
  static void ReplaceChar(ZString* text, char from, char to);

  // Logs "Front End Task : starting game of type %d", then starts the game
  // the menus set up (its settings and its tasks by game type); a hook,
  // when set, runs in place of the start.
  void StartGameFromFrontEnd();
  // Replaces the game start's hook and returns the previous one.
  static StartGameHook SetStartGameHook(StartGameHook hook);

  // --- What screen builders set and read ---
  // An entity of the type through the entity factory, as a widget; null
  // when the type has no class yet or is no widget.
  Button* CreateWidget(int typeId);
  // Slots 1-48 hold the screen's widgets; slot 0 the second decoration.
  void SetItem(int slot, Button* widget);
  Button* GetItem(int slot) const;
  void SetButtonCount(int count) { m_buttonCount = count; }
  int GetButtonCount() const { return m_buttonCount; }
  void SetFocusWidget(Button* widget);
  Button* GetFocusWidget() const;
  void SetPlayerFocus(int player, Button* widget);
  Button* GetPlayerFocus(int player) const;
  void SetBackScreen(int screenId) { m_backScreen = screenId; }
  int GetBackScreen() const { return m_backScreen; }
  void SetActive(bool active) { m_active = active; }
  bool IsActive() const { return m_active; }
  void SetPerPlayerInputFlag(bool on) { m_perPlayerInput = on; }
  bool IsPerPlayerInput() const { return m_perPlayerInput; }
  void SetTeamInput(bool on) { m_teamInput = on; }
  bool IsTeamInput() const { return m_teamInput; }
  int GetScreen() const { return m_screen; }
  int GetScreenParam() const { return m_screenParam; }
  int GetGameTypeParam() const { return m_gameTypeParam; }
  void SetModePage(int page) { m_modePage = page; }
  int GetModePage() const { return m_modePage; }
  void SetStartGamePending(bool pending) { m_startGamePending = pending; }
  bool IsStartGamePending() const { return m_startGamePending; }
  bool IsInputBlocked() const { return m_inputBlocked; }
  bool IsSelectSoundOn() const { return m_selectSoundOn; }
  bool IsMenuMusicOn() const { return m_menuMusicFlag; }
  void SetDemoRunning(bool running) { m_demoRunning = running; }
  bool IsDemoRunning() const { return m_demoRunning; }
  int GetInputGate() const { return m_inputGate; }
  int GetStartParam() const { return m_startParam; }
  void SetPlayersToConfirm(int players) { m_playersToConfirm = players; }
  int GetPlayersToConfirm() const { return m_playersToConfirm; }
  void SetSpareWidget(Button* widget);
  Button* GetSpareWidget() const;
  // The open dialog, null when none.
  void SetDialog(DialogBoxEntity* dialog);
  DialogBoxEntity* GetDialog() const;
  bool IsDialogOpen() const { return GetDialog() != nullptr; }
  // A confirmation dialog over the screen, titled with the text of the id:
  // yes and no buttons sending (yesMessage, yesParam) and (noMessage,
  // noParam), the widget count 3 higher. Null (and nothing opens) while a
  // dialog is open.
  DialogBoxEntity* OpenDialog(int textId, int yesMessage, int yesParam, int noMessage, int noParam);
  // The same with one button sending (message, param); the count 2 higher.
  DialogBoxEntity* OpenOkDialog(int textId, int message, int param);
  void SetEntryText(Button* widget);
  Button* GetEntryText() const;
  // The name typed on the high-score entry screen; null when none.
  ZString* GetEntryName() const { return m_entryName.get(); }
  void StartEntryName() { m_entryName = std::make_unique<ZString>(); }
  void SetPlayerName(const ZString& name) { m_playerName = name; }
  const ZString& GetPlayerName() const { return m_playerName; }
  void SetScore(int score) { m_score = score; }
  int GetScore() const { return m_score; }
  void SetHighScorePlace(int place) { m_highScorePlace = place; }
  int GetHighScorePlace() const { return m_highScorePlace; }
  Button* GetBackground() const;
  Button* GetBackgroundButton() const;
  Button* GetLeftTree() const;
  Button* GetRightTree() const;
  Button* GetDecoration(int which) const;
  // Whether the screen due has been built since it was requested.
  bool IsBuilt() const { return m_built; }
  int GetCharacterCycle() const { return m_characterCycle; }

  // --- What the screens need of the game set-up ---
  // The screen id alone (a screen that shows nothing of its own: the demo
  // screen, the extra tasks' screen); nothing is cleared or built.
  void SetScreenId(int screenId) { m_screen = screenId; }
  // High-score table 0-9 (game values 11000001-11000010); null when it is
  // missing.
  static HighScoreTable* GetHighScoreTable(int table);

  // --- Game set-up, saves and progress (FrontendGameSetup.cpp,
  // FrontendProgress.cpp, FrontendSaves.cpp) ---
  static constexpr char kDefaultSaveFile[] = "demo\\data\\DfGmSv.dat";
  static constexpr char kDefaultScoresFile[] = "demo\\data\\defscore.dat";
  static constexpr char kFrontendBank[] = "audio\\frontend.aud";
  static constexpr char kGenericBank[] = "audio\\generic.aud";
  // The computer opponents' characters, ended by kOpponentsEnd.
  static constexpr int kOpponentsEnd = 1210;
  // Unless sound is off: "audio\frontend.aud" unloaded and loaded again.
  // The front-end bank counts as loaded either way.
  void LoadFrontendBank();
  // Unless sound is off: "audio\generic.aud" loaded; the front-end bank no
  // longer counts as loaded.
  void LoadGenericBank();
  bool IsFrontendBankLoaded() const { return m_frontendBankLoaded; }
  // The game-end messages of the players, the game's tasks and entities and
  // the music, in their order.
  void PostGameCleanupMsgs();
  // The character of the next computer opponent (the list's first with
  // restart), written to player 2's character (5000022).
  int NextComputerOpponent(bool restart);
  // The persistent game values to the save game; false (and one log line
  // naming the file) when it cannot be written.
  bool SaveGame();
  const MissionTable& GetMissions() const { return m_missions; }
  int GetMissionOffset() const { return m_missionOffset; }

 private:
  // The widget of a reference while it lives and is alive, else null.
  static Button* Live(const EntityRef& ref);
  // The front end's widget whose entity is data (a live, alive widget of
  // the world), or null.
  static Button* WidgetOf(const void* data);

  void BuildScreen();
  void UpdateGameStartWait(int dt);
  void RouteInput(const Message& message);
  // Hands the message to the widget and keeps its answer in `receiver`,
  // unless the screen was cleared meanwhile.
  void HandInput(Button* widget, Message message, EntityRef* receiver);
  void HandleEscape(int param);
  // The character cycle one step on (1) or back (-1), wrapping.
  void StepCharacterCycle(int step);
  void HandlePause(int param);
  void Unblock();
  void Block();
  // The dialog of the type with its title; null while one is open.
  DialogBoxEntity* CreateDialog(int textId);
  // The control-mapper broadcasts: the player (15079), the scheme (15197),
  // vibration (15199) and the pad rows' refresh (15200).
  void SetControlPlayer(int player);
  void BroadcastScheme(int scheme);
  void SetVibrationText(bool on);
  void RefreshMapper();
  // Each live widget of the slots (a copy: the call may change them) that
  // is still in its slot when its turn comes.
  void ForEachSlotWidget(const std::function<void(Button&)>& call);
  void LeaveAndForget(EntityRef& ref);
  EntityRef CreateBackgroundWidget(int typeId, bool arrive);
  void WriteInt(int id, int32_t value);

  // Game set-up, saves and progress: each handles the messages of its
  // file and answers whether the message was one of them.
  bool HandleGameSetupMessage(const Message& message);
  bool HandleProgressMessage(const Message& message);
  bool HandleSavesMessage(const Message& message);
  // Leaving the menus for a game: the game starts once they have gone.
  void LeaveForGame();
  void StartMission(int index);
  void CharacterChosen(int player);
  // The game's settings and tasks, by game type.
  void StartGameTasks();
  void StartGameOfType(int gameType);
  void StartMatchSides();
  // The high-score entry's name.
  void AddEntryChar(int character);
  void DeleteEntryChar();
  void ShowEntryName();
  // The game-settings screen's rounds chooser shows game value 1000202.
  void RefreshRoundsWidget();
  // The language of the language list: its texts loaded and saved, the
  // mode index built again, then the options or the title.
  void LoadLanguageFromMenu(int code);

  EntityRef m_background;
  EntityRef m_backgroundButton;
  EntityRef m_leftTree;
  EntityRef m_rightTree;
  EntityRef m_decoration;
  // 0: the second decoration; 1-48: the screen's slots.
  EntityRef m_items[kSlotCount + 1];
  EntityRef m_focus;
  EntityRef m_playerFocus[4];
  int m_playersToConfirm = 0;
  bool m_active = false;
  bool m_perPlayerInput = false;
  bool m_teamInput = false;
  int m_buttonCount = 0;
  int m_screen = 0;
  int m_gameTypeParam = 0;
  int m_characterCycle = 0;
  std::unique_ptr<ZString> m_entryName;
  EntityRef m_entryText;
  int m_screenParam = 0;
  int m_modePage = 0;
  int m_missionOffset = 0;
  int m_startParam = 0;
  int m_inputGate = 0;
  bool m_dialogPending = false;
  bool m_startGamePending = false;
  bool m_inputBlocked = true;
  bool m_selectSoundOn = false;
  bool m_menuMusicFlag = true;
  bool m_frontendBankLoaded = false;
  EntityRef m_dialog;
  int m_backScreen = kFirstBackScreen;
  ZString m_playerName;
  int m_score = 0;
  EntityRef m_spareWidget;
  int m_highScorePlace = -1;
  bool m_demoRunning = false;
  // Set by a build, cleared by every screen change.
  bool m_built = false;
  // Counts the clears, so that input handling sees one happen under it.
  uint32_t m_clears = 0;
  // Game time waited for the front end's sections since the last widget
  // left with a game start pending.
  int m_startWaitMs = 0;
  MissionTable m_missions;
  // The next entry of the computer opponents' list.
  int m_opponentIndex = 0;
  // The level name posted with MSG_RESTART_LEVEL (kept while it waits).
  ZString m_levelName;
};
