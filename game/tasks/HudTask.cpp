/*
 * Builds the in-game HUD entities at construction: a weapon panel, health bar and lives counter
 * for each player slot that has a PlayerTask, and a score and round-wins counter for each side in
 * play, plus title letters when two sides play. It then lays them out by player count and sends
 * MSG_HUD_READY. The entities are held through EntityRefs and reached through the view casts, each
 * checked for null before use. HandleMessage maps the param to a side and the data to an int, then
 * updates the matching counter, bar or panel.
 */
#include "tasks/HudTask.h"

#include <algorithm>

#include "ZuvLog.h"
#include "app/GameSwitches.h"
#include "entities/IHudDisplays.h"
#include "entities/IPlayerBoat.h"
#include "entities/WeaponHudRecord.h"
#include "tasks/FrontendMessageIds.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/TaskRegistry.h"

namespace {
// Registers the factory under kTypeId, so a MSG_CREATE_TASK for that type makes this task with the
// root as its parent.
const TaskRegistration c_registration(HudTask::kTypeId, [](GameRoot* root, int) -> Task* {
  return new HudTask(root);
});

// The slots of each side's group, in slot order.
constexpr int c_groupSlots[2][2] = {{0, 2}, {1, 3}};
}  // namespace

HudTask::HudTask(MessageReceiver* parent) : Task(parent) {
  SetName("Hud Task");
  SetTypeId(kTypeId);

  // Slots are the player side codes 0-3. A slot without a PlayerTask keeps m_playing false and
  // gets no entities, and m_playerCount, which chooses the layout, counts only the slots that do.
  for (int slot = 0; slot < 4; ++slot) {
    const PlayerTask* player = PlayerTask::FromSide(slot);
    if (!player) continue;
    m_playing[slot] = true;
    ++m_playerCount;
    IPlayerBoat* boat = player->GetBoatView();
    m_weaponPanels[slot] = EntityRef(CreateEntityWith<IWeaponPanel>(kWeaponPanelType));
    if (IWeaponPanel* panel = WeaponPanelOf(m_weaponPanels[slot].Get())) {
      panel->Setup(-240.0f, -160.0f, kDepth);
    }
    m_healthBars[slot] = EntityRef(CreateEntityWith<IHealthBar>(kHealthBarType));
    if (IHealthBar* bar = HealthBarOf(m_healthBars[slot].Get())) {
      // Without a boat view the bar shows health 0 of a maximum of 100, and the lives counter
      // below starts at 0.
      bar->SetMaximum(boat ? boat->GetMaxHealth() : 100);
      bar->SetHealth(boat ? boat->GetHealth() : 0);
    }
    m_livesCounters[slot] = MakeCounter(kCounterType, kCounterScale, boat ? boat->GetLives() : 0,
                                        IHudCounter::kIconLives);
  }
  for (int side = 0; side < SidesInPlay(); ++side) {
    // Title letters are made only when two sides are in play, so with one side m_titleLetters
    // stays empty and the title-letter messages find nothing.
    if (SidesInPlay() == 2)
      m_titleLetters[side] = EntityRef(CreateEntityWith<ITitleLetters>(kTitleLettersType));
    MakeScore(side);
    m_roundWins[side] = MakeCounter(kCounterType, kCounterScale, 0, IHudCounter::kIconCounter);
  }
  // Layout reads m_playing and m_playerCount, so it must run after every slot has been counted and
  // its entities made.
  Layout();
  SendMessage(MSG_HUD_READY, 0, nullptr);
}

EntityRef HudTask::MakeCounter(int typeId, float scale, int value, int iconKind) {
  EntityRef counter(CreateEntityWith<IHudCounter>(typeId));
  if (IHudCounter* view = HudCounterOf(counter.Get())) {
    view->SetScale(ZVector3(scale, scale, scale));
    view->SetIconKind(iconKind);
    ShowValue(counter.Get(), value);
  }
  return counter;
}

void HudTask::MakeScore(int side) {
  // Does nothing when the side already has a score counter, so MSG_GME_ACTIVATE_SCORE cannot make
  // a second one.
  if (m_scores[side]) return;
  m_scores[side] = MakeCounter(kScoreType, kScoreScale, 0, -1);
}

// Player codes 0 and 2 form side 0, and 1 and 3 form side 1. Any other param gives -1, which
// AddPoints ignores.
int HudTask::SideOf(int param) {
  switch (param) {
    case 0:
    case 2:
      return 0;
    case 1:
    case 3:
      return 1;
    default:
      return -1;
  }
}

void HudTask::ShowValue(BaseEntity* counter, int value) {
  if (IHudCounter* view = HudCounterOf(counter)) {
    // Negative values show as 0 and values above kMaximum are capped. For example, -5 shows 0.
    view->SetScore(static_cast<uint32_t>(std::clamp<int>(value, 0, IHudCounter::kMaximum)));
  }
}

void HudTask::AddPoints(int side, int points) {
  // Points are added by the counter itself rather than re-shown, and they are dropped for side -1
  // or a negative amount.
  if (side < 0 || points < 0) return;
  if (IHudCounter* score = HudCounterOf(GetScore(side))) {
    score->AddPoints(static_cast<uint32_t>(points));
  }
}

// --- Layout ---

bool HudTask::IsCompact(int side) const {
  // With three players, the side whose two slots both play is compact. For example, slots 0, 1 and
  // 2 make side 0 compact and side 1 wide. With four players both sides are compact, and with one
  // or two players neither is.
  switch (m_playerCount) {
    case 3: {
      const bool leftPair = m_playing[0] && m_playing[2];
      return side == 0 ? leftPair : !leftPair;
    }
    case 4:
      return true;
    default:
      return false;
  }
}

ZVector3 HudTask::ScorePosition(int side) const {
  // A single player's score is centred whatever the side.
  if (m_playerCount == 1) return ZVector3(-30.0f, -190.0f, kDepth);
  if (side == 0) return ZVector3(IsCompact(0) ? -182.0f : -170.0f, -191.0f, kDepth);
  return ZVector3(IsCompact(1) ? 98.0f : 110.0f, -191.0f, kDepth);
}

void HudTask::PlaceSlot(int slot, float panelX, float panelY, float healthX, float healthY,
                        float livesX, float livesY) {
  if (IWeaponPanel* panel = WeaponPanelOf(m_weaponPanels[slot].Get())) {
    panel->Place(panelX, panelY, kDepth);
  }
  if (BaseEntity* bar = m_healthBars[slot].Get()) bar->SetPosition(healthX, healthY, kDepth);
  if (BaseEntity* lives = m_livesCounters[slot].Get()) lives->SetPosition(livesX, livesY, kDepth);
}

void HudTask::Layout() {
  auto place = [](const EntityRef& ref, float x, float y) {
    if (BaseEntity* entity = ref.Get()) entity->SetPosition(x, y, kDepth);
  };
  auto placeScore = [&](int side) {
    if (BaseEntity* score = m_scores[side].Get()) score->SetPosition(ScorePosition(side));
  };
  if (m_playerCount == 0) return;
  // Every playing slot gets the same single-player positions, and only side 0's score and round
  // wins are placed.
  if (m_playerCount == 1) {
    for (int slot = 0; slot < 4; ++slot) {
      if (m_playing[slot]) PlaceSlot(slot, -70.0f, -176.0f, 75.0f, -173.0f, 80.0f, -190.0f);
    }
    placeScore(0);
    place(m_roundWins[0], 55.0f, -190.0f);
    return;
  }

  // The common positions of both sides.
  const float titleX[2] = {-175.0f, 105.0f};
  const float winsX[2] = {-80.0f, 200.0f};
  // These common positions come first; the group loop below moves the round wins (and re-places
  // compact scores) afterwards.
  for (int side = 0; side < 2; ++side) {
    placeScore(side);
    if (ITitleLetters* letters = TitleLettersOf(m_titleLetters[side].Get())) {
      letters->SetHome(ZVector3(titleX[side], -170.0f, kDepth));
    }
    place(m_roundWins[side], winsX[side], -190.0f);
  }

  // Each side's group of player slots, wide or compact.
  struct Compact {
    float panelX, healthX, livesX;
  };
  const Compact compact[4] = {{-240.0f, -230.0f, -220.0f},
                              {60.0f, 70.0f, 80.0f},
                              {-60.0f, -50.0f, -40.0f},
                              {240.0f, 250.0f, 260.0f}};
  for (int side = 0; side < 2; ++side) {
    const bool isCompact = IsCompact(side);
    for (int slot : c_groupSlots[side]) {
      if (!m_playing[slot]) continue;
      if (isCompact) {
        const Compact& c = compact[slot];
        PlaceSlot(slot, c.panelX, -176.0f, c.healthX, -200.0f, c.livesX, -186.0f);
        if (IHealthBar* bar = HealthBarOf(m_healthBars[slot].Get())) bar->ReleaseSprites();
      } else if (side == 0) {
        PlaceSlot(slot, -230.0f, -176.0f, -60.0f, -170.0f, -54.0f, -190.0f);
        // A wide group moves its side's round wins one unit from the common position (-80 to -79,
        // 200 to 201).
        place(m_roundWins[0], -79.0f, -190.0f);
      } else {
        PlaceSlot(slot, 95.0f, -176.0f, 220.0f, -170.0f, 226.0f, -190.0f);
        place(m_roundWins[1], 201.0f, -190.0f);
      }
    }
    if (isCompact) {
      // A compact side's round wins move inward, and its score is placed again at ScorePosition's
      // compact x.
      place(m_roundWins[side], side == 0 ? -112.0f : 168.0f, -190.0f);
      placeScore(side);
    }
  }
}

// --- Messages ---

void HudTask::Update(int) {}

void HudTask::ResetHud() {
  SendMessage(MSG_HUD_RESET, 0, nullptr);
  // The reset goes out at once. The ready notice is posted, so it arrives only at the next
  // delivery of posted messages, after the reset has been handled.
  PostMessage(MSG_HUD_READY, 0, nullptr);
}

void HudTask::HandleMessage(Message* message) {
  const int param = message->param;
  const int side = SideOf(param);
  // Side and value are derived for every message; each case uses only the ones it needs.
  const int value = MessageDataToInt(message->data);
  switch (message->id) {
    case MSG_GAME_TASKS_GO_AWAY:
      g_GlobalApp_LogContext.Info() << "Hud Task posting to go away \n";
      // The task asks the root to delete it through a posted MSG_DELETE_TASK rather than deleting
      // itself inside its own handler.
      PostMessage(MSG_DELETE_TASK, 0, this);
      break;
    case MSG_ENTITY_REMOVED:
      // The param is the removed entity's type id and the data the entity. Clearing the matching
      // ref stops later messages from reaching a reaped letters row.
      if (param != kTitleLettersType) break;
      for (EntityRef& letters : m_titleLetters) {
        if (letters.Get() == message->data) letters.Reset();
      }
      break;
    case MSG_RESET_ROUND_STATE:
    case MSG_END_OF_ROUND:
      ResetHud();
      break;
    case MSG_ADD_SCORE:
      // Ignored once MSG_FREEZE_SCORES has arrived or while g_ScoreActive is false.
      if (!m_scoresFrozen && g_ScoreActive) AddPoints(side, value);
      break;
    case MSG_GME_SET_SCORE:
      // The event's SCORE, the value the front end keeps for the high-score
      // table; the message's param is the sending side's code.
      if (const auto* params = static_cast<const GameModeEventParams*>(message->data);
          params && GetGameType() == kGameTypeTournament) {
        // Only in tournaments, and only side 0's counter, which is set to the value rather than
        // added to.
        ShowValue(GetScore(0), params->ints[GameModeEventParams::kScore]);
      }
      break;
    case MSG_GME_INCREMENT_SCORE:
      if (const auto* params = static_cast<const GameModeEventParams*>(message->data)) {
        const int scriptSide = params->ints[GameModeEventParams::kSide];
        const int points = params->ints[GameModeEventParams::kScore];
        // A script side of 2 credits both sides.
        if (scriptSide == 0 || scriptSide == 2) AddPoints(0, points);
        if (scriptSide == 1 || scriptSide == 2) AddPoints(1, points);
      }
      break;
    case MSG_FREEZE_SCORES:
      // No case here clears the freeze again.
      m_scoresFrozen = 1;
      break;
    case MSG_GME_DEACTIVATE_SCORE:
      for (EntityRef& score : m_scores) {
        // KillEntity only clears the alive flag, and reaping removes the entity later. The ref is
        // cleared at once so activation can make a fresh counter.
        if (BaseEntity* entity = score.Get()) KillEntity(entity);
        score.Reset();
      }
      break;
    case MSG_GME_ACTIVATE_SCORE:
      for (int s = 0; s < SidesInPlay(); ++s) {
        if (m_scores[s]) continue;
        MakeScore(s);
        // Layout is not run again, so the new counter is placed here directly.
        if (BaseEntity* score = m_scores[s].Get()) score->SetPosition(ScorePosition(s));
      }
      break;
    case MSG_HAVOC_MODE_END:
    case MSG_HUD_RESET_TITLE_LETTERS:
      if (BaseEntity* row = GetTitleLetters(side); row && row->IsAlive()) {
        if (ITitleLetters* letters = TitleLettersOf(row)) letters->ResetLetters();
      }
      break;
    case MSG_HUD_SHOW_TITLE_LETTER:
      if (BaseEntity* row = GetTitleLetters(side); row && row->IsAlive()) {
        if (ITitleLetters* letters = TitleLettersOf(row)) {
          // Only the low byte names the letter. For example, 0x105 lights letter 5.
          letters->LightLetter(static_cast<unsigned>(value) & 0xFFu);
        }
      }
      break;
    case MSG_HUD_RESET:
      // Health goes to 100 whatever the bar's maximum, and scores go to 0. Lives and round wins
      // are left as they are.
      for (const EntityRef& bar : m_healthBars) {
        if (IHealthBar* view = HealthBarOf(bar.Get())) view->SetHealth(100);
      }
      for (const EntityRef& score : m_scores) ShowValue(score.Get(), 0);
      break;
    case MSG_HUD_SET_HEALTH_MAX:
      // Health, lives and weapon messages address a player slot (the param, or the record's side),
      // not the side pair.
      if (IHealthBar* bar = HealthBarOf(GetHealthBar(param))) bar->SetMaximum(value);
      break;
    case MSG_HUD_SET_HEALTH:
      if (IHealthBar* bar = HealthBarOf(GetHealthBar(param))) bar->SetHealth(value);
      break;
    case MSG_HUD_SET_WINS:
      ShowValue(GetRoundWins(side), value);
      break;
    case MSG_HUD_STORE_SCORE:
      // Each player code stores its side's score under its own game value. For example, param 2
      // writes side 0's score to kStoredScoreValue + 2.
      if (param >= 0 && param < 4 && g_GameDataStore) {
        if (const IHudCounter* score = HudCounterOf(GetScore(side))) {
          const int32_t stored = static_cast<int32_t>(score->GetScore());
          g_GameDataStore->SetValue(GameDataStore::kKindInt, kStoredScoreValue + param, false,
                                    &stored);
        }
      }
      break;
    case MSG_HUD_SET_LIVES:
      ShowValue(GetLivesCounter(param), value);
      break;
    case MSG_HUD_ADD_WIN:
      if (const IHudCounter* wins = HudCounterOf(GetRoundWins(side))) {
        // The current count is capped before adding one, and ShowValue clamps again, so the count
        // stays at kMaximum instead of overflowing the int.
        ShowValue(
            GetRoundWins(side),
            static_cast<int>(std::min<uint32_t>(wins->GetScore(), IHudCounter::kMaximum)) + 1);
      }
      break;
    case MSG_HUD_WEAPON_UPDATE:
      if (const auto* record = static_cast<const WeaponHudRecord*>(message->data)) {
        if (IWeaponPanel* panel = WeaponPanelOf(GetWeaponPanel(record->side))) {
          panel->Refresh(*record);
        }
      }
      break;
    default:
      break;
  }
}
