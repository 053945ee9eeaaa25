/*
 * Runs the menus as a task that holds its widgets only through EntityRefs, so a widget that has
 * died reads as null. A screen request (HandleMessage → ShowScreen) clears the current widgets and
 * marks the new screen unbuilt. Update then waits until m_buttonCount, lowered by each
 * MSG_BUTTON_GONE, reaches zero, and only then does BuildScreen run the registered builder once.
 * Input goes, in this order of preference, to an open dialog, to the players' own focus widgets,
 * or to the single focus widget, and each widget returns the one that takes the next input. While
 * the task is inactive, Update instead waits to start the game once the menus are gone.
 */
#include "frontend/FrontendTask.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BackdropTheme.h"
#include "frontend/Button.h"
#include "frontend/CharacterButton.h"
#include "frontend/ControlMapperButton.h"
#include "frontend/ControlMapperDisplay.h"
#include "frontend/ControlSchemeText.h"
#include "frontend/DialogBoxEntity.h"
#include "frontend/FrontendBackground.h"
#include "frontend/FrontendScreens.h"
#include "frontend/PlayerTagButton.h"
#include "frontend/ScreenAdjustButton.h"
#include "frontend/StateText.h"
#include "frontend/VibrationText.h"
#include "frontend/WidgetParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WiperTask.h"

namespace {

// The factory ignores both of its arguments and always makes a new FrontendTask for kTypeId.
const TaskRegistration c_registration(FrontendTask::kTypeId,
                                      [](GameRoot*, int) -> Task* { return new FrontendTask; });

// Background set.
constexpr int kBackgroundType = 1500;
constexpr int kBackgroundButtonType = 1505;
constexpr int kLeftTreeType = 1513;
constexpr int kRightTreeType = 1514;
constexpr int kDecorationType = 1517;
constexpr uint32_t kBackgroundPicture = 0x2030015;

// The players' colours of the menus, by a chooser's option.
constexpr uint8_t kPlayerColours[4][4] = {
    {208, 31, 32, 255}, {12, 118, 202, 255}, {0, 146, 46, 255}, {155, 34, 204, 255}};
// The bar under a chooser in a player's colour: the menu bar's green at an
// eighth, dark enough for every player's colour to read at 3:1 on its
// lightest part.
constexpr uint8_t kPlayerChooserBar[3] = {32, 32, 32};

// The screen requests of the common path (with the game settings, 15089,
// which the options screen's first item asks for).
constexpr int kCommonPathScreens[] = {
    15005, 15007, 15008, 15009, 15011, 15013, 15018, 15020, 15021, 15032, 15033, 15034,
    15035, 15036, 15038, 15047, 15051, 15055, 15056, 15062, 15087, 15089, 15093, 15096,
    15103, 15104, 15105, 15106, 15112, 15116};

// This is a linear search over the list. HandleMessage checks it before anything else, so a
// message whose id is listed (for example 15005) becomes RequestScreen(15005) and never reaches
// the switch.
bool IsCommonPathScreen(int id) {
  return std::find(std::begin(kCommonPathScreens), std::end(kCommonPathScreens), id) !=
         std::end(kCommonPathScreens);
}

// A function-local static, shared by every FrontendTask and built on first use. It stays empty
// until SetStartGameHook fills it, and while it is empty StartGameFromFrontEnd runs
// StartGameTasks.
FrontendTask::StartGameHook& StartGameHookSlot() {
  static FrontendTask::StartGameHook hook;
  return hook;
}

// The resume request's "screen": its build resumes the game.
void BuildResumeScreen(FrontendTask& frontend) {
  frontend.WipeScreenIn(0);
  int32_t running = 0;
  // This undoes HandlePause: the paused value goes back to 0 and the sounds that HandlePause
  // stopped are resumed.
  if (g_GameDataStore) g_GameDataStore->UpdateValue(kGameValuePaused, GameDataStore::kKindInt, &running);
  if (g_AudioResourceManager) g_AudioResourceManager->ResumeAllSounds();
  frontend.SetActive(false);
  frontend.PostMessage(MSG_MUSIC_GAME_RESUME, 0, nullptr);
}
// Requesting kResumeScreen runs BuildResumeScreen. That builder creates no widgets, so the build
// only resumes the game.
const ScreenRegistration c_resume(FrontendTask::kResumeScreen, &BuildResumeScreen);

}  // namespace

// These are the same theme values that RequestScreen restores. The front-end bank loaded here is
// swapped back to the generic bank by the destructor.
FrontendTask::FrontendTask() {
  SetName("Front End Task");
  SetThemeValue(kThemeWaterGradient, kFrontendWater);
  SetThemeValue(kThemeSeaLifeVariant, kFrontendSeaLife);
  m_missions.LoadFile(MissionTable::kFileName);
  LoadFrontendBank();
}

FrontendTask::~FrontendTask() { LoadGenericBank(); }

// --- References ---

Button* FrontendTask::Live(const EntityRef& ref) {
  // Every getter goes through this. An empty reference, a dead entity, or an entity that is not a
  // Button all read as null.
  BaseEntity* entity = ref.Get();
  if (!entity || !entity->IsAlive()) return nullptr;
  return dynamic_cast<Button*>(entity);
}

// data comes from a message. It is compared against the root's entity list before any cast, so a
// pointer that matches no entity gives null without ever being used. The cost grows with the
// number of entities.
Button* FrontendTask::WidgetOf(const void* data) {
  if (!data || !g_GameRoot) return nullptr;
  for (BaseEntity* entity : g_GameRoot->GetEntities()) {
    if (entity == data) return entity->IsAlive() ? dynamic_cast<Button*>(entity) : nullptr;
  }
  return nullptr;
}

// Null when the created entity is not a Button, and also when creation gave null, because
// dynamic_cast of null is null.
Button* FrontendTask::CreateWidget(int typeId) { return dynamic_cast<Button*>(CreateEntity(typeId)); }

// Slot 0 holds the second decoration that EnsureBackground creates, and slots 1 to kSlotCount hold
// the screen's widgets. A slot outside that range is ignored.
void FrontendTask::SetItem(int slot, Button* widget) {
  if (slot >= 0 && slot <= kSlotCount) m_items[slot] = EntityRef(widget);
}

Button* FrontendTask::GetItem(int slot) const {
  return slot >= 0 && slot <= kSlotCount ? Live(m_items[slot]) : nullptr;
}

void FrontendTask::SetFocusWidget(Button* widget) { m_focus = EntityRef(widget); }
Button* FrontendTask::GetFocusWidget() const { return Live(m_focus); }

// Only players 0 to 3 have a focus; any other index is ignored.
void FrontendTask::SetPlayerFocus(int player, Button* widget) {
  if (player >= 0 && player < 4) m_playerFocus[player] = EntityRef(widget);
}

Button* FrontendTask::GetPlayerFocus(int player) const {
  return player >= 0 && player < 4 ? Live(m_playerFocus[player]) : nullptr;
}

void FrontendTask::SetSpareWidget(Button* widget) { m_spareWidget = EntityRef(widget); }
Button* FrontendTask::GetSpareWidget() const { return Live(m_spareWidget); }
void FrontendTask::SetDialog(DialogBoxEntity* dialog) { m_dialog = EntityRef(dialog); }
DialogBoxEntity* FrontendTask::GetDialog() const {
  // Checks the type first and then whether the dialog is alive, so a dialog that has gone makes
  // IsDialogOpen-style checks see no dialog.
  auto* dialog = dynamic_cast<DialogBoxEntity*>(m_dialog.Get());
  return dialog && dialog->IsAlive() ? dialog : nullptr;
}
void FrontendTask::SetEntryText(Button* widget) { m_entryText = EntityRef(widget); }
Button* FrontendTask::GetEntryText() const { return Live(m_entryText); }
Button* FrontendTask::GetBackground() const { return Live(m_background); }
Button* FrontendTask::GetBackgroundButton() const { return Live(m_backgroundButton); }
Button* FrontendTask::GetLeftTree() const { return Live(m_leftTree); }
Button* FrontendTask::GetRightTree() const { return Live(m_rightTree); }
Button* FrontendTask::GetDecoration(int which) const {
  // A which of 0 gives m_decoration. Any other value gives slot 0, which holds the second
  // decoration.
  return Live(which == 0 ? m_decoration : m_items[0]);
}

void FrontendTask::WriteInt(int id, int32_t value) {
  // Does nothing when there is no data store.
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, false, &value);
}

// --- Screens ---

void FrontendTask::ClearScreen() {
  // HandInput compares this counter before and after a widget handles input. That tells it whether
  // the screen was cleared meanwhile.
  ++m_clears;
  // The slots are emptied first: a widget's StartLeaving may send messages
  // that come back here.
  std::vector<EntityRef> leaving(std::begin(m_items) + 1, std::end(m_items));
  for (int slot = 1; slot <= kSlotCount; ++slot) m_items[slot].Reset();
  for (const EntityRef& ref : leaving)
    if (Button* widget = Live(ref)) widget->StartLeaving();
  m_entryName.reset();
  // The entry text is detached before its StartLeaving for the same reason the slots are emptied
  // first.
  EntityRef entryText = m_entryText;
  m_entryText.Reset();
  if (Button* widget = Live(entryText)) widget->StartLeaving();
  for (EntityRef& ref : m_playerFocus) ref.Reset();
  m_perPlayerInput = false;
  m_teamInput = false;
  m_focus.Reset();
  // While the task is inactive, Update runs only the game-start wait, until ShowScreen sets
  // m_active again.
  m_active = false;
  if (g_GameDataStore) g_GameDataStore->SetFloat(Button::kGameValueView, 0.0f);
}

// m_built is false after this, so Update builds the new screen on the first update after every
// widget of the old screen has reported MSG_BUTTON_GONE.
void FrontendTask::ShowScreen(int screenId) {
  ClearScreen();
  m_screen = screenId;
  m_active = true;
  m_built = false;
}

// Unlike the plain ShowScreen path, a request also puts the front end's water and sea-life theme
// values back.
void FrontendTask::RequestScreen(int screenId) {
  ShowScreen(screenId);
  SetThemeValue(kThemeWaterGradient, kFrontendWater);
  SetThemeValue(kThemeSeaLifeVariant, kFrontendSeaLife);
}

void FrontendTask::WipeScreenIn(int completion) {
  uint8_t wiping = 0;
  // wiping starts at 0 and counts as no wipe unless the query writes a nonzero value.
  SendMessage(WiperTask::kMsgIsActive, 0, &wiping);
  SendMessage(WiperTask::kMsgUncover, completion, nullptr);
  // Without a wipe on screen the Wiper Task completes at once and sends no
  // MSG_FE_UNBLOCK_INPUT.
  if (!wiping && m_inputBlocked) Unblock();
}

void FrontendTask::Update(int dt) {
  // The gate is reopened on every update. HandleEscape, HandlePause and the fire and alt-select
  // inputs act only while it is above kInputGateThreshold.
  m_inputGate = kInputGateOpen;
  if (!m_active) {
    UpdateGameStartWait(dt);
    return;
  }
  // This waits for the previous screen's widgets, and any dialog's counted widgets, to go. m_built
  // keeps the builder from running twice for one request.
  if (m_buttonCount > 0 || m_built) return;
  BuildScreen();
}

// A paused game still updates the front end, so the pause screen builds and its wait runs.
void FrontendTask::PausedUpdate(int dt) { Update(dt); }

void FrontendTask::BuildScreen() {
  // This is set before the builder runs. A builder that asks for another screen through ShowScreen
  // clears it again, and that screen is then built on a later update instead of being lost.
  m_built = true;
  const int screen = m_screen;
  g_GlobalApp_LogContext.Info().PrintF("Front End Task : building screen %d\n", screen);
  if (ScreenBuilder builder = FrontendScreens::Find(screen)) builder(*this);
  // Arrival starts only after the builder has filled every slot. An id with no builder leaves the
  // slots empty, so nothing arrives.
  ForEachSlotWidget([](Button& widget) { widget.StartArriving(); });
}

void FrontendTask::UpdateGameStartWait(int dt) {
  // The timer goes back to zero whenever no wait is due, so every wait starts counting from
  // nothing.
  if (!m_startGamePending || m_buttonCount >= 1) {
    m_startWaitMs = 0;
    return;
  }
  std::string inUse;
  for (int section : kFrontendSections) {
    // With no graphics manager nothing is listed as in use, and the game starts at once.
    if (g_GraphicalResourceManager && !g_GraphicalResourceManager->IsSectionEmpty(section))
      inUse += " " + std::to_string(section);
  }
  if (!inUse.empty()) {
    m_startWaitMs += dt;
    // Each update adds dt. For example, with 16 ms updates and a section still in use, the game
    // starts on the first update at which the running total reaches kGameStartWaitMs.
    if (m_startWaitMs < kGameStartWaitMs) return;
    g_GlobalApp_LogContext.Info().PrintF(
        "*** Front End Task : front-end section(s)%s still in use %d ms after the menus left - "
        "starting the game anyway\n",
        inUse.c_str(), kGameStartWaitMs);
  }
  m_startWaitMs = 0;
  m_startGamePending = false;
  StartGameFromFrontEnd();
}

void FrontendTask::StartGameFromFrontEnd() {
  g_GlobalApp_LogContext.Info().PrintF("Front End Task : starting game of type %d\n", GetGameType());
  // A set hook replaces StartGameTasks entirely.
  if (StartGameHook& hook = StartGameHookSlot()) {
    hook(*this);
    return;
  }
  StartGameTasks();
}

FrontendTask::StartGameHook FrontendTask::SetStartGameHook(StartGameHook hook) {
  // The previous hook goes back to the caller. Passing an empty hook restores the default start.
  StartGameHook previous = std::move(StartGameHookSlot());
  StartGameHookSlot() = std::move(hook);
  return previous;
}

void FrontendTask::ForEachSlotWidget(const std::function<void(Button&)>& call) {
  // The slots are copied first, and a slot is visited only while it still holds the reference it
  // had in the copy. If a call on slot 2 clears the screen, slots 3 onward have been reset and are
  // skipped. Widgets put into slots during the loop are not visited.
  const std::vector<EntityRef> slots(std::begin(m_items) + 1, std::end(m_items));
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const EntityRef& ref = slots[slot - 1];
    if (!(m_items[slot] == ref)) continue;
    if (Button* widget = Live(ref)) call(*widget);
  }
}

// --- Input ---

void FrontendTask::HandInput(Button* widget, Message message, EntityRef* receiver) {
  const uint32_t clears = m_clears;
  // The widget handles its own copy of the message and returns the widget for the next input.
  Button* next = widget->HandleInput(&message);
  // If the handling cleared the screen, the old screen's returned widget is not stored. It would
  // otherwise overwrite the focus that the clear reset.
  if (clears == m_clears) *receiver = EntityRef(next);
}

void FrontendTask::RouteInput(const Message& message) {
  const int id = message.id;
  const bool dialogInput = id == MSG_FE_ROUTED_INPUT || id == MSG_FE_ROUTED_INPUT_2;
  // While input is blocked, input still passes when a dialog is open, when the pause screen is
  // shown, or when it is routed dialog input.
  if (m_inputBlocked && !IsDialogOpen() && m_screen != kPauseScreen && !dialogInput) return;
  // Any input that passes during the demo quits it.
  if (m_demoRunning) {
    SendMessage(MSG_FE_QUIT, 0, nullptr);
    return;
  }
  if (DialogBoxEntity* dialog = GetDialog()) {
    Message input = message;
    // A dialog takes input ahead of every widget. Its return value becomes the dialog, and a null
    // return ends routing to it.
    m_dialog = EntityRef(dialog->HandleInput(&input));
    return;
  }
  if (!m_active) return;
  if (m_perPlayerInput || m_teamInput) {
    // In per-player or team mode, raw key messages are dropped and param names the player, from 0
    // to 3.
    if (id == MSG_KEY_DOWN || id == MSG_KEY_UP) return;
    const int player = message.param;
    if (player < 0 || player > 3) return;
    if (Button* receiver = Live(m_playerFocus[player]))
      HandInput(receiver, message, &m_playerFocus[player]);
    return;
  }
  if (!Live(m_focus)) return;
  uint8_t shiftHeld = 0;
  // shiftHeld stays 0 unless the query writes it.
  SendMessage(MSG_INPUT_GET_KEY_STATE, kKeyLeftShift, &shiftHeld);
  Message input = message;
  // On the title screen, any input except key-up or fire-release becomes a fire press unless left
  // shift is held. For example, MSG_INPUT_LEFT_PRESSED reaches the focus widget as
  // MSG_INPUT_FIRE_PRESSED.
  if (m_screen == kTitleScreen && !shiftHeld && id != MSG_KEY_UP && id != MSG_INPUT_FIRE_RELEASED)
    input.id = MSG_INPUT_FIRE_PRESSED;
  // The key-state query may have changed the screen.
  if (Button* focus = Live(m_focus)) HandInput(focus, input, &m_focus);
}

void FrontendTask::HandleEscape(int param) {
  if (m_inputGate <= kInputGateThreshold) return;
  // While the select sound is on, escape is handed to the focus as MSG_FE_ESCAPE_INPUT instead of
  // going back a screen. The MenuSelect sound is skipped on the title screen.
  if (m_selectSoundOn) {
    if (m_screen != kTitleScreen && g_AudioResourceManager) g_AudioResourceManager->PlaySound("MenuSelect");
    SendMessage(MSG_FE_ESCAPE_INPUT, param, nullptr);
    return;
  }
  if (m_inputBlocked) return;
  if (!m_active) {
    // Escape during the game, when the task is inactive, pauses it, except on the credits screen.
    if (m_screen != kCreditsScreen) SendMessage(MSG_FE_PAUSE, param, nullptr);
    return;
  }
  // A back screen of 0 means escape does nothing. Two back screens cover the screen with a word
  // instead of clearing it. For the default case, the posted id is a screen id, which
  // HandleMessage treats as a screen request.
  switch (m_backScreen) {
    case 0:
      break;
    case kCharacterScreen:
      SendMessage(WiperTask::kMsgCoverWithWord, kCharacterScreen, nullptr);
      break;
    case kRouteDoneScreen:
      SendMessage(WiperTask::kMsgCoverWithWord, kTitleScreen, nullptr);
      break;
    case kPauseScreen:
      ClearScreen();
      PostMessage(MSG_FE_RESUME, 0, nullptr);
      break;
    default:
      ClearScreen();
      PostMessage(m_backScreen, 0, nullptr);
      break;
  }
}

void FrontendTask::HandlePause(int) {
  if (m_inputGate <= kInputGateThreshold || m_screen == kCreditsScreen) return;
  if (m_inputBlocked && !IsDialogOpen() && m_screen != kPauseScreen) return;
  // The panels are held even when no pause screen follows.
  SendMessage(MSG_WIPER_HOLD_PANELS, 0, nullptr);
  // The pause screen opens only from the game: the task must be inactive and the game not already
  // paused. BuildResumeScreen undoes the paused value and the sounds set below.
  if (m_active || IsGamePaused()) return;
  ShowScreen(kPauseScreen);
  WriteInt(kGameValuePaused, 1);
  if (g_AudioResourceManager) g_AudioResourceManager->PauseAllSounds();
}

void FrontendTask::Unblock() {
  // Block and Unblock always pair the controller-check message with the blocked flag.
  SendMessage(MSG_INPUT_CONTROLLER_CHECK_ON, 0, nullptr);
  m_inputBlocked = false;
}

void FrontendTask::Block() {
  SendMessage(MSG_INPUT_CONTROLLER_CHECK_OFF, 0, nullptr);
  m_inputBlocked = true;
}

// --- Messages ---

void FrontendTask::HandleMessage(Message* message) {
  const int id = message->id;
  const int param = message->param;
  void* data = message->data;
  if (IsCommonPathScreen(id)) {
    RequestScreen(id);
    return;
  }
  // These three ids, N to N+2, show that screen without RequestScreen's theme reset.
  if (id >= MSG_FE_SHOW_SCREEN_N && id <= MSG_FE_SHOW_SCREEN_N + 2) {
    ShowScreen(id);
    return;
  }
  // The three player-setup screens also keep their param as the game-type parameter, both in the
  // field and in the data store.
  if (id >= MSG_FE_PLAYER_SETUP && id <= MSG_FE_PLAYER_SETUP + 2) {
    ShowScreen(id);
    m_gameTypeParam = param;
    WriteInt(kGameValueGameParam, param);
    return;
  }
  switch (id) {
    // Menu input.
    case MSG_KEY_DOWN:
    case MSG_KEY_UP:
    case MSG_FE_ROUTED_INPUT:
    case MSG_FE_ROUTED_INPUT_2:
    case MSG_FE_ESCAPE_INPUT:
    case MSG_INPUT_RIGHT_PRESSED:
    case MSG_INPUT_RIGHT_RELEASED:
    case MSG_INPUT_LEFT_PRESSED:
    case MSG_INPUT_LEFT_RELEASED:
    case MSG_INPUT_UP_PRESSED:
    case MSG_INPUT_UP_RELEASED:
    case MSG_INPUT_DOWN_PRESSED:
    case MSG_INPUT_DOWN_RELEASED:
    case MSG_INPUT_FIRE_RELEASED:
    case MSG_INPUT_RESET_PRESSED:
      RouteInput(*message);
      break;
    case MSG_INPUT_FIRE_PRESSED:
    case MSG_INPUT_ALT_SELECT_PRESSED:
      // Unlike the other inputs, fire and alt-select are dropped while the gate is at or below the
      // threshold.
      if (m_inputGate > kInputGateThreshold) RouteInput(*message);
      break;
    case MSG_INPUT_START_PRESSED:
      m_startParam = param;
      HandlePause(param);
      break;
    case MSG_FE_PAUSE:
      HandlePause(param);
      break;
    case MSG_INPUT_ESCAPE:
      HandleEscape(param);
      break;

    // Screens and widgets.
    case MSG_BUTTON_GONE:
      // Update builds the next screen once this falls to zero or below.
      --m_buttonCount;
      break;
    case MSG_FE_CLEAR:
      ClearScreen();
      break;
    case MSG_FE_SCREEN_WITH_PARAM:
      // The screen id is this message id itself, and the param is kept for that screen.
      ShowScreen(id);
      m_screenParam = param;
      break;
    case MSG_FE_BACK_TO_TITLE:
      ClearScreen();
      RequestScreen(kTitleScreen);
      break;
    case MSG_FE_RELEASE_WIDGET:
      // Only the first slot that holds this live widget is released. The slot is reset before
      // StartLeaving, so messages sent while the widget leaves no longer find it.
      for (int slot = 1; slot <= kSlotCount; ++slot) {
        Button* widget = Live(m_items[slot]);
        if (!widget || widget != data) continue;
        m_items[slot].Reset();
        widget->StartLeaving();
        break;
      }
      break;
    case MSG_FE_SET_FOCUS_WIDGET:
      // Any live Button entity can take the focus, not only a slot widget. A pointer to no such
      // entity clears the focus.
      m_focus = EntityRef(WidgetOf(data));
      break;
    case MSG_FE_FOCUS_WIDGET:
      // Unlike MSG_FE_SET_FOCUS_WIDGET, this focuses only a widget found in a slot, and leaves the
      // focus unchanged otherwise.
      for (int slot = 1; slot <= kSlotCount; ++slot) {
        Button* widget = Live(m_items[slot]);
        if (widget && widget == data) {
          m_focus = m_items[slot];
          break;
        }
      }
      break;
    case MSG_FE_BROADCAST_SET_VISIBLE:
      ForEachSlotWidget([param](Button& widget) { widget.SetVisible(param != 0); });
      break;
    case MSG_FE_DIALOG_BROADCAST: {
      // Each widget gets a fresh copy, because HandleInput may change the message it is given.
      const Message copy = *message;
      ForEachSlotWidget([copy](Button& widget) {
        Message input = copy;
        widget.HandleInput(&input);
      });
      break;
    }
    case MSG_FE_PREV_CHARACTER:
    case MSG_FE_NEXT_CHARACTER:
      StepCharacterCycle(id == MSG_FE_NEXT_CHARACTER ? 1 : -1);
      break;
    case MSG_FE_SET_PLAYER_TAG:
      // The character number is read during the send only.
      if (!data) break;
      ForEachSlotWidget([param, number = *static_cast<const int32_t*>(data)](Button& widget) {
        auto* tag = dynamic_cast<PlayerTagButton*>(&widget);
        // Only PlayerTagButtons whose frame equals param take the number.
        if (tag && tag->GetFrame() == param) tag->SetPlayer(number);
      });
      break;
    case MSG_FE_APPLY_SCREEN_OFFSET:
      for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Only the first ScreenAdjustButton found in the slots is reset.
        if (auto* adjust = dynamic_cast<ScreenAdjustButton*>(Live(m_items[slot]))) {
          adjust->ResetOffset();
          break;
        }
      }
      break;
    case MSG_FE_RESUME_INPUT:
      SendMessage(MSG_FE_ENABLE_PLAYER_INPUT, 0, nullptr);
      SendMessage(MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 2, nullptr);
      EnsureBackground();
      RemoveBackgroundButton();
      SendMessage(WiperTask::kMsgPanelsClearNow, 0, nullptr);
      WipeScreenIn(0);
      break;
    case MSG_FE_ENABLE_PLAYER_INPUT:
      SendMessage(MSG_INPUT_ENABLE_BINDINGS, 0, nullptr);
      SendMessage(MSG_INPUT_ENABLE_BINDINGS, 1, nullptr);
      break;
    case MSG_FE_DIALOG_ANSWER:
      // Resent as routed input, which RouteInput lets through even while input is blocked.
      SendMessage(MSG_FE_ROUTED_INPUT, param, data);
      break;

    // Settings.
    case MSG_FE_SET_SOUND_FLAG:
      // Only a param of 1 enables panning; any other value disables it.
      if (g_AudioResourceManager) g_AudioResourceManager->SetPanEnabled(param == 1);
      break;
    case MSG_FE_SET_GAME_PARAM:
      m_gameTypeParam = param;
      WriteInt(kGameValueGameParam, param);
      break;
    case MSG_FE_SET_MUSIC_FLAG:
      m_menuMusicFlag = param == 1;
      break;
    case MSG_FE_SELECT_SOUND_OFF:
      m_selectSoundOn = false;
      break;
    case MSG_FE_SELECT_SOUND_ON:
      m_selectSoundOn = true;
      break;
    case MSG_FE_UNBLOCK_INPUT:
      Unblock();
      break;
    case MSG_FE_BLOCK_INPUT:
      Block();
      break;
    case MSG_FE_QUIT:
      if (g_GameApp) g_GameApp->SetRunning(false);
      break;
    case MSG_FE_BACK_FROM_TITLE:
      SendMessage(WiperTask::kMsgCover, MSG_FE_ASK_QUIT_PROGRAM, nullptr);
      break;

    // Queries: the answer goes where data points.
    case MSG_FE_QUERY_ACTIVE:
      if (data) *static_cast<uint8_t*>(data) = m_active ? 1 : 0;
      break;
    case MSG_FE_QUERY_SCREEN:
    case MSG_FE_QUERY_SCREEN_2:
    case MSG_GET_FRONT_END_SCREEN:
      if (data) *static_cast<int32_t*>(data) = m_screen;
      break;
    case MSG_FE_QUERY_SELECT_SOUND:
      // While a dialog is open, the target is left unchanged.
      if (data && !IsDialogOpen()) *static_cast<int32_t*>(data) = m_selectSoundOn && !m_inputBlocked ? 1 : 0;
      break;
    case MSG_FE_QUERY_DIALOG:
      if (data) *static_cast<DialogBoxEntity**>(data) = GetDialog();
      break;

    // Dialogs and the control mapper.
    case MSG_FE_DIALOG_INPUT:
      if (DialogBoxEntity* dialog = GetDialog()) m_dialog = EntityRef(dialog->HandleInput(message));
      break;
    case MSG_FE_SET_CONTROL_SCHEME:
      SetControlPlayer(param);
      break;
    case MSG_FE_BROADCAST_CHAR_FLAG:
      BroadcastScheme(param);
      break;
    case MSG_FE_SET_VIBRATION_TEXT:
      SetVibrationText(param != 0);
      break;
    case MSG_FE_REFRESH_MAPPER:
      RefreshMapper();
      break;
    default:
      // Each of these returns true when it has taken the message. A message none of them takes
      // goes to the handler registered for its id, if there is one.
      if (HandleGameSetupMessage(*message) || HandleProgressMessage(*message) || HandleSavesMessage(*message))
        break;
      // The messages the screens register (their dialogs and requests).
      if (ScreenMessageHandler handler = FrontendScreens::FindMessage(id)) handler(*this, *message);
      break;
  }
}

// --- Dialogs ---

DialogBoxEntity* FrontendTask::CreateDialog(int textId) {
  // Only one dialog exists at a time, so a second request gives null. The title is set only when
  // the text id is found.
  if (IsDialogOpen()) return nullptr;
  auto* dialog = dynamic_cast<DialogBoxEntity*>(CreateEntity(DialogBoxEntity::kTypeId));
  if (!dialog) return nullptr;
  ZString title;
  if (GetGameText(textId, &title)) dialog->SetTitle(title);
  m_dialog = EntityRef(dialog);
  return dialog;
}

DialogBoxEntity* FrontendTask::OpenDialog(int textId, int yesMessage, int yesParam, int noMessage, int noParam) {
  DialogBoxEntity* dialog = CreateDialog(textId);
  if (!dialog) return nullptr;
  dialog->SetYesNo(yesMessage, yesParam, noMessage, noParam);
  // The count rises by 3, or by 2 for an OK dialog. Update therefore holds back the next screen's
  // build until that many more MSG_BUTTON_GONE messages arrive.
  m_buttonCount += 3;
  return dialog;
}

DialogBoxEntity* FrontendTask::OpenOkDialog(int textId, int message, int param) {
  DialogBoxEntity* dialog = CreateDialog(textId);
  if (!dialog) return nullptr;
  dialog->SetOk(message, param);
  m_buttonCount += 2;
  return dialog;
}

// --- The control mapper ---

void FrontendTask::SetControlPlayer(int player) {
  ForEachSlotWidget([player](Button& widget) {
    const int type = widget.GetTypeId();
    // Widgets with either mapper type id get the player only if they cast to ControlMapperButton.
    if (type == ControlMapperButton::kTypeId || type == ControlMapperDisplay::kTypeId) {
      if (auto* row = dynamic_cast<ControlMapperButton*>(&widget)) row->SetPlayer(player);
    } else if (type == ControlSchemeText::kTypeId) {
      if (auto* scheme = dynamic_cast<ControlSchemeText*>(&widget)) scheme->SetPlayer(player);
    } else if (type == VibrationText::kTypeId) {
      if (auto* vibration = dynamic_cast<VibrationText*>(&widget)) vibration->SetPlayer(player);
    }
  });
  ForEachSlotWidget([](Button& widget) {
    auto* chooser = dynamic_cast<StateText*>(&widget);
    // The second pass recolours every StateText whose option is 0 to 3 with that option's row of
    // kPlayerColours. For example, option 2 uses kPlayerColours[2]. A higher option keeps its
    // colours.
    if (chooser && chooser->GetOption() < 4) {
      chooser->SetColours(kPlayerColours[chooser->GetOption()]);
      chooser->SetBarTint(kPlayerChooserBar);
    }
  });
}

void FrontendTask::BroadcastScheme(int scheme) {
  ForEachSlotWidget([scheme](Button& widget) {
    auto* chooser = dynamic_cast<ControlSchemeText*>(&widget);
    // The exact type id is required besides the cast, so widgets derived from ControlSchemeText
    // with another id are skipped.
    if (chooser && widget.GetTypeId() == ControlSchemeText::kTypeId) chooser->ApplyScheme(scheme);
  });
}

void FrontendTask::SetVibrationText(bool on) {
  // Only the first matching widget in the slots is set.
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    auto* chooser = dynamic_cast<VibrationText*>(Live(m_items[slot]));
    if (chooser && chooser->GetTypeId() == VibrationText::kTypeId) {
      chooser->SetVibration(on);
      return;
    }
  }
}

void FrontendTask::RefreshMapper() {
  ForEachSlotWidget([](Button& widget) {
    auto* row = dynamic_cast<ControlMapperDisplay*>(&widget);
    if (row && widget.GetTypeId() == ControlMapperDisplay::kTypeId) row->Refresh();
  });
}

// --- Characters ---

void FrontendTask::StepCharacterCycle(int step) {
  // C++ % keeps the sign of a negative left side, so kCharacterCount is added before the second %.
  // With a count of 5, a cycle of 0 and a step of -1: -1 % 5 is -1, plus 5 is 4, and 4 % 5 is 4.
  m_characterCycle = ((m_characterCycle + step) % kCharacterCount + kCharacterCount) % kCharacterCount;
  if (auto* model = dynamic_cast<CharacterButton*>(GetItem(kCharacterModelSlot)))
    model->SetCharacter(kFirstCharacterType + m_characterCycle);
}

// --- The background set ---

void FrontendTask::LeaveAndForget(EntityRef& ref) {
  // The reference is reset before StartLeaving so that messages the leaving widget sends no longer
  // find it.
  Button* widget = Live(ref);
  ref.Reset();
  if (widget) widget->StartLeaving();
}

EntityRef FrontendTask::CreateBackgroundWidget(int typeId, bool arrive) {
  Button* widget = CreateWidget(typeId);
  // Background widgets are not in the slots 1 to kSlotCount that BuildScreen starts. So they are
  // started here, with no delays.
  if (widget && arrive) {
    widget->SetDelays(0, 0);
    widget->StartArriving();
  }
  return EntityRef(widget);
}

void FrontendTask::EnsureBackground() {
  // Any spare widget is released and forgotten before the set is checked.
  if (Button* spare = Live(m_spareWidget)) spare->Release();
  m_spareWidget.Reset();
  // Each part is created only when missing, so repeated calls keep the widgets already shown.
  if (!Live(m_background)) {
    m_background = CreateBackgroundWidget(kBackgroundType, true);
    if (auto* background = dynamic_cast<FrontendBackground*>(Live(m_background)))
      background->SetPicture(kBackgroundPicture);
  }
  if (!Live(m_leftTree)) m_leftTree = CreateBackgroundWidget(kLeftTreeType, true);
  if (!Live(m_rightTree)) m_rightTree = CreateBackgroundWidget(kRightTreeType, true);
  if (!Live(m_decoration)) m_decoration = CreateBackgroundWidget(kDecorationType, false);
  // Slot 0 lies outside the range that ClearScreen and ForEachSlotWidget walk, so this decoration
  // survives screen changes.
  if (!Live(m_items[0])) m_items[0] = CreateBackgroundWidget(kDecorationType, false);
}

void FrontendTask::RemoveBackgroundSet() {
  LeaveAndForget(m_background);
  RemoveBackgroundButton();
  RemoveTrees();
  RemoveDecorations();
}

void FrontendTask::RemoveBackgroundButton() { LeaveAndForget(m_backgroundButton); }

void FrontendTask::RemoveTrees() {
  LeaveAndForget(m_leftTree);
  LeaveAndForget(m_rightTree);
}

void FrontendTask::RemoveDecorations() {
  LeaveAndForget(m_decoration);
  LeaveAndForget(m_items[0]);
}

void FrontendTask::EnsureBackgroundButton() {
  // At most one background button exists; it is made only when none is alive.
  if (Live(m_backgroundButton)) return;
  Button* widget = CreateWidget(kBackgroundButtonType);
  if (!widget) return;
  widget->SetTarget(0.0f, 22.0f, 5.0f);
  widget->SetPosition(0.0f, -500.0f, 300.0f);
  widget->SetDelays(0, 0);
  widget->StartArriving();
  m_backgroundButton = EntityRef(widget);
}

// --- Settings, players and scores ---

void FrontendTask::ResetGameType() {
  int32_t gameType = 0;
  // Nothing happens unless a nonzero game type is stored. It is then zeroed, three binding groups
  // are disabled, and MSG_FE_ENABLE_PLAYER_INPUT re-enables groups 0 and 1.
  if (!g_GameDataStore || !g_GameDataStore->GetInt(kGameValueGameType, &gameType) || gameType == 0) return;
  g_GameDataStore->SetInt(kGameValueGameType, 0);
  for (int group : {kMenuBindings, 2, 3}) SendMessage(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
  SendMessage(MSG_FE_ENABLE_PLAYER_INPUT, 0, nullptr);
}

void FrontendTask::SetPerPlayerInput(bool on) {
  if (on) {
    SendMessage(MSG_INPUT_DISABLE_BINDINGS, kMenuBindings, nullptr);
    SendMessage(MSG_INPUT_DISABLE_BINDINGS, kSecondMenuBindings, nullptr);
    // Only a stored value of exactly 1 enables a player's bindings. With no data store, the value
    // stays 0 and the player's bindings are disabled.
    for (int player = 0; player < 4; ++player) {
      int32_t enabled = 0;
      if (g_GameDataStore) g_GameDataStore->GetInt(kGameValuePlayerBindings + player, &enabled);
      if (enabled == 1) {
        PostMessage(MSG_INPUT_ENABLE_BINDINGS, player, nullptr);
      } else {
        SendMessage(MSG_INPUT_DISABLE_BINDINGS, player, nullptr);
      }
    }
    return;
  }
  // Turning the mode off gives input back to the menu bindings and disables every player's own
  // bindings.
  PostMessage(MSG_INPUT_ENABLE_BINDINGS, kMenuBindings, nullptr);
  for (int player = 0; player < 4; ++player) SendMessage(MSG_INPUT_DISABLE_BINDINGS, player, nullptr);
}

HighScoreTable* FrontendTask::GetHighScoreTable(int table) {
  const int id = kFirstHighScoreTable + table;
  int index = 0;
  // The index must be from 0 to kHighScoreTableCount - 1, and the entry must be of the high-score
  // kind before its value pointer is cast.
  if (!g_GameDataStore || table < 0 || table >= kHighScoreTableCount || !g_GameDataStore->FindIndex(id, &index) ||
      g_GameDataStore->GetEntries()[index].kind != GameDataStore::kKindHighScores)
    return nullptr;
  return static_cast<HighScoreTable*>(g_GameDataStore->GetValuePtr(id));
}

namespace {
// The high-score table titled `title`, or null.
HighScoreTable* FindHighScoreTable(const ZString& title) {
  for (int i = 0; i < FrontendTask::kHighScoreTableCount; ++i) {
    HighScoreTable* table = FrontendTask::GetHighScoreTable(i);
    // The first table whose title equals the given text is returned.
    if (table && table->GetTitle() == title) return table;
  }
  return nullptr;
}
}  // namespace

bool FrontendTask::IsScoreInTable() {
  const HighScoreTable* table = FindHighScoreTable(m_playerName);
  // A score must beat the last place strictly. With a last place of 500, a score of 500 does not
  // enter.
  return table && table->GetScore(HighScoreTable::kPlaces - 1) < m_score;
}

int FrontendTask::InsertHighScore() {
  HighScoreTable* table = FindHighScoreTable(m_playerName);
  if (!table) return -1;
  // Gives -1 when no table is found. With no entry name, an empty name is inserted.
  return table->Insert(m_entryName ? m_entryName->GetText() : "", m_score);
}

// Splits at the first space only. For example, "Big Red Boat" gives "Big" and "Red Boat". Text
// with no space gives the whole text and an empty rest, and a leading space gives an empty first
// part.
void FrontendTask::SplitAtFirstSpace(const ZString& text, ZString* first, ZString* rest) {
  const char* chars = text.GetText();
  const char* space = std::strchr(chars, ' ');
  if (!space) {
    *first = text;
    rest->MakeEmpty();
    return;
  }
  const ZString head(chars, static_cast<int>(space - chars));
  const ZString tail(space + 1);
  *first = head;
  *rest = tail;
}

void FrontendTask::ReplaceChar(ZString* text, char from, char to) {
  // Every occurrence is replaced, in a std::string copy that is then assigned back.
  std::string chars(text->GetText());
  std::replace(chars.begin(), chars.end(), from, to);
  *text = chars.c_str();
}
