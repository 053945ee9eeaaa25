// The Hud Task in the test world, made by the task factory over Player
// Tasks of the playing slots, with stand-ins for the HUD's displays: the
// layouts of one to four players, the values made from the players' boats,
// the caps, the score's switches, the title letters, the resets and the
// per-message setters; then the same contracts once against the real HUD
// entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "StandInHud.h"
#include "app/GameSwitches.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/HavocDisplayEntity.h"
#include "entities/NewHealthDisplay.h"
#include "entities/ScoreEntity.h"
#include "entities/WeaponHudEntity.h"
#include "entities/WeaponHudRecord.h"
#include "tasks/FrontendMessageIds.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/HudTask.h"
#include "tasks/PlayerTask.h"

namespace {

class HudTaskTest : public GameWorldTest {
 protected:
  // Routes the HUD's display creation to the StandIn classes for the whole test, so each display
  // the task makes records its calls and can be read back through As.
  void SetUp() override { UseHudStandIns(standIns); }
  // The Hud Task over Player Tasks of the slots.
  HudTask* MakeHud(std::initializer_list<int> slots) {
    // Players are added before the create message; the task reads the playing slots when it is
    // made, so MakeHud({}) also works after players were added by hand.
    for (int slot : slots) world.AddPlayer(slot);
    world.root().SendMessage(MSG_CREATE_TASK, HudTask::kTypeId, nullptr);
    // The newly created task is expected as the root's last child; the cast yields null if
    // something else was appended after it.
    return dynamic_cast<HudTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
  }
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  // Integer payloads travel in the message's data pointer via MessageDataFromInt, which is how the
  // HUD messages carry lives, wins, health and score values.
  void SendInt(int id, int param, int value) { Send(id, param, MessageDataFromInt(value)); }
  template <class T>
  T* As(BaseEntity* entity) {
    return dynamic_cast<T*>(entity);
  }
  StandInScore* Counter(BaseEntity* entity) { return As<StandInScore>(entity); }
  // Every display is expected at the HUD's fixed depth, so cases only list x and y.
  static ZVector3 At(float x, float y) { return ZVector3(x, y, HudTask::kDepth); }

  // journal is declared before standIns, so it is constructed first and destroyed last; standIns
  // keeps its address for the whole test.
  Journal journal;
  StandInScope standIns{&journal};
};

// Expected x,y of one slot's weapon panel anchor, health bar and lives counter.
struct SlotPlace {
  int slot;
  float panelX, panelY, healthX, healthY, livesX, livesY;
};
// Expected x,y of one side's score, round wins and title letters; letter places are ignored when
// there is a single player.
struct SidePlace {
  int side;
  float scoreX, scoreY, winsX, winsY, lettersX, lettersY;
};
// One player count: the playing slots, the places to check, and which slots' bars are in the
// compact form.
struct LayoutCase {
  std::vector<int> slots;
  std::vector<SlotPlace> slotPlaces;
  std::vector<SidePlace> sidePlaces;
  std::vector<int> compactSlots;  // their health bars rebuilt their sprites
};

TEST_F(HudTaskTest, LaysTheDisplaysOutByPlayerCount) {
  // Slots 0 and 2 form the left group and 1 and 3 the right; a group becomes compact only when
  // both its slots play, e.g. {0, 1, 2} gives a compact left pair while slot 1 keeps the wide
  // places of the two-player case.
  const LayoutCase cases[] = {
      // One player: no title letters.
      {{1}, {{1, -70, -176, 75, -173, 80, -190}}, {{0, -30, -190, 55, -190, 0, 0}}, {}},
      // Two: both groups wide.
      {{0, 1},
       {{0, -230, -176, -60, -170, -54, -190}, {1, 95, -176, 220, -170, 226, -190}},
       {{0, -170, -191, -79, -190, -175, -170}, {1, 110, -191, 201, -190, 105, -170}},
       {}},
      // Three with slots 0 and 2: the left group compact.
      {{0, 1, 2},
       {{0, -240, -176, -230, -200, -220, -186},
        {2, -60, -176, -50, -200, -40, -186},
        {1, 95, -176, 220, -170, 226, -190}},
       {{0, -182, -191, -112, -190, -175, -170}, {1, 110, -191, 201, -190, 105, -170}},
       {0, 2}},
      // Three in slots 0, 1 and 3: the right group compact.
      {{0, 1, 3},
       {{0, -230, -176, -60, -170, -54, -190},
        {1, 60, -176, 70, -200, 80, -186},
        {3, 240, -176, 250, -200, 260, -186}},
       {{0, -170, -191, -79, -190, -175, -170}, {1, 98, -191, 168, -190, 105, -170}},
       {1, 3}},
      // Four: both compact.
      {{0, 1, 2, 3},
       {{0, -240, -176, -230, -200, -220, -186},
        {1, 60, -176, 70, -200, 80, -186},
        {2, -60, -176, -50, -200, -40, -186},
        {3, 240, -176, 250, -200, 260, -186}},
       {{0, -182, -191, -112, -190, -175, -170}, {1, 98, -191, 168, -190, 105, -170}},
       {0, 1, 2, 3}},
  };
  for (const LayoutCase& c : cases) {
    // Traces by player count, because 0-based slot lists differ only in size across most cases.
    SCOPED_TRACE(c.slots.size());
    // A fresh world per case keeps players from earlier cases out of the count.
    GameTestWorld fresh;
    for (int slot : c.slots) fresh.AddPlayer(slot);
    fresh.root().SendMessage(MSG_CREATE_TASK, HudTask::kTypeId, nullptr);
    auto* hud = dynamic_cast<HudTask*>(fresh.root().GetChild(fresh.root().GetChildCount() - 1));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetPlayerCount(), static_cast<int>(c.slots.size()));
    for (const SlotPlace& p : c.slotPlaces) {
      SCOPED_TRACE(p.slot);
      auto* panel = As<StandInWeaponPanel>(hud->GetWeaponPanel(p.slot));
      ASSERT_NE(panel, nullptr);
      // Every panel is set up with the same arguments whatever the layout; only its anchor moves.
      EXPECT_TRUE(panel->HasCall("Setup -240 -160 70"));
      EXPECT_EQ(panel->anchor, At(p.panelX, p.panelY));
      EXPECT_EQ(hud->GetHealthBar(p.slot)->GetPosition(), At(p.healthX, p.healthY));
      EXPECT_EQ(hud->GetLivesCounter(p.slot)->GetPosition(), At(p.livesX, p.livesY));
      const bool compact = std::count(c.compactSlots.begin(), c.compactSlots.end(), p.slot) > 0;
      // A compact bar releases its sprites when it is rebuilt, so ReleaseSprites appears exactly
      // on the slots listed as compact.
      EXPECT_EQ(As<StandInEntity>(hud->GetHealthBar(p.slot))->HasCall("ReleaseSprites"), compact);
    }
    // Checks all four slots, so slots that do not play must have no panel.
    for (int slot = 0; slot < 4; ++slot) {
      const bool playing = std::count(c.slots.begin(), c.slots.end(), slot) > 0;
      EXPECT_EQ(hud->GetWeaponPanel(slot) != nullptr, playing);
    }
    for (const SidePlace& p : c.sidePlaces) {
      SCOPED_TRACE(p.side);
      EXPECT_EQ(hud->GetScore(p.side)->GetPosition(), At(p.scoreX, p.scoreY));
      EXPECT_EQ(hud->GetRoundWins(p.side)->GetPosition(), At(p.winsX, p.winsY));
      BaseEntity* letters = hud->GetTitleLetters(p.side);
      // The title letter row exists only with two or more players.
      EXPECT_EQ(letters != nullptr, c.slots.size() > 1);
      if (letters) {
        EXPECT_EQ(letters->GetPosition(), At(p.lettersX, p.lettersY));
      }
    }
    // The second side's score exists only with two or more players.
    EXPECT_EQ(hud->GetScore(1) != nullptr, c.slots.size() > 1);
  }
}

TEST_F(HudTaskTest, ValuesStartFromThePlayersBoatsAndTheCountersGetTheirIcons) {
  world.AddPlayer(0);
  world.AddCharacter(CharacterEntity::kGrubType, 0);
  BoatEntity* boat = world.Player(0)->GetBoat();
  ASSERT_NE(boat, nullptr);
  boat->SetLives(4);
  // Slot 1 has no character added, so the HUD has no boat to read for it.
  world.AddPlayer(1);  // no boat
  // Clearing here means the later ready count covers only messages sent from the HUD's creation
  // onwards.
  world.messages.Clear();
  HudTask* hud = MakeHud({});
  ASSERT_EQ(hud->GetPlayerCount(), 2);
  auto* bar = As<StandInHealthBar>(hud->GetHealthBar(0));
  EXPECT_EQ(bar->maximum, boat->GetMaxHealth());
  EXPECT_EQ(bar->health, boat->GetHealth());
  // The lives counter starts at the boat's lives, set to 4 above.
  EXPECT_EQ(Counter(hud->GetLivesCounter(0))->score, 4u);
  auto* noBoat = As<StandInHealthBar>(hud->GetHealthBar(1));
  // Without a boat the bar falls back to a maximum of 100 and a health of 0, in that order.
  EXPECT_EQ(noBoat->Calls(), (std::vector<std::string>{"SetMaximum 100", "SetHealth 0"}));
  EXPECT_EQ(Counter(hud->GetLivesCounter(1))->score, 0u);
  EXPECT_EQ(Counter(hud->GetLivesCounter(1))->iconKind, IHudCounter::kIconLives);
  EXPECT_EQ(Counter(hud->GetRoundWins(1))->iconKind, IHudCounter::kIconCounter);
  // Lives counters are drawn at half scale and scores at 0.6.
  EXPECT_TRUE(Counter(hud->GetLivesCounter(1))->HasCall("SetScale 0.5 0.5 0.5"));
  EXPECT_TRUE(Counter(hud->GetScore(0))->HasCall("SetScale 0.6 0.6 0.6"));
  // Ready once made.
  EXPECT_EQ(world.messages.Count(MSG_HUD_READY), 1);
  EXPECT_EQ(hud->GetDisplayName(), std::string("Hud Task"));
}

TEST_F(HudTaskTest, ShownValuesAreHeldBetween0And9999999) {
  HudTask* hud = MakeHud({0, 3});
  struct Case {
    int id, param, value;
    BaseEntity* counter;
    uint32_t shown;
  };
  // Values below 0 show as 0 and above 9999999 show as 9999999; wins go by side, so slot 3 reaches
  // side 1 and param 2 reaches side 0.
  const Case cases[] = {
      {MSG_HUD_SET_LIVES, 3, -5, hud->GetLivesCounter(3), 0},
      {MSG_HUD_SET_LIVES, 3, 12345678, hud->GetLivesCounter(3), 9999999},
      {MSG_HUD_SET_LIVES, 0, 2, hud->GetLivesCounter(0), 2},
      {MSG_HUD_SET_WINS, 3, 4, hud->GetRoundWins(1), 4},
      {MSG_HUD_SET_WINS, 2, -1, hud->GetRoundWins(0), 0},
  };
  for (const Case& c : cases) {
    SendInt(c.id, c.param, c.value);
    EXPECT_EQ(Counter(c.counter)->score, c.shown) << c.id << " " << c.value;
  }
  Send(MSG_HUD_ADD_WIN, 1);
  Send(MSG_HUD_ADD_WIN, 3);
  // Side 1's wins were set to 4; adding through slot 1 and slot 3 both reach side 1, giving 4 + 1
  // + 1 = 6.
  EXPECT_EQ(Counter(hud->GetRoundWins(1))->score, 6u);
  SendInt(MSG_HUD_SET_WINS, 1, 9999999);
  Send(MSG_HUD_ADD_WIN, 1);
  // Adding a win at the cap leaves it at 9999999.
  EXPECT_EQ(Counter(hud->GetRoundWins(1))->score, 9999999u);
  // Slots and sides out of range, and slots that do not play, change nothing.
  SendInt(MSG_HUD_SET_LIVES, 1, 7);
  SendInt(MSG_HUD_SET_LIVES, 9, 7);
  SendInt(MSG_HUD_SET_WINS, -1, 7);
  EXPECT_EQ(Counter(hud->GetRoundWins(1))->score, 9999999u);
}

TEST_F(HudTaskTest, AddScoreCountsOnlyWhileScoringIsActiveAndScoresAreNotFrozen) {
  HudTask* hud = MakeHud({0, 1});
  StandInScore* left = Counter(hud->GetScore(0));
  StandInScore* right = Counter(hud->GetScore(1));
  SendInt(MSG_ADD_SCORE, 0, 100);
  // g_ScoreActive is a global switch; the test requires it to start off.
  EXPECT_EQ(left->score, 0u);  // scoring inactive
  g_ScoreActive = true;
  SendInt(MSG_ADD_SCORE, 0, 100);
  // The added score goes by side, so slot 3 adds to the right score.
  SendInt(MSG_ADD_SCORE, 3, 250);
  SendInt(MSG_ADD_SCORE, 1, -50);  // no negative points
  EXPECT_EQ(left->score, 100u);
  EXPECT_EQ(right->score, 250u);
  // Once frozen, MSG_ADD_SCORE is ignored even though scoring is active.
  Send(MSG_FREEZE_SCORES, 0);
  EXPECT_TRUE(hud->AreScoresFrozen());
  SendInt(MSG_ADD_SCORE, 0, 100);
  EXPECT_EQ(left->score, 100u);

  // The script's score ignores both switches and goes by its SIDE.
  GameModeEventParams params;
  params.ints[GameModeEventParams::kScore] = 40;
  params.ints[GameModeEventParams::kSide] = 2;
  Send(MSG_GME_INCREMENT_SCORE, 0, &params);
  params.ints[GameModeEventParams::kSide] = 1;
  Send(MSG_GME_INCREMENT_SCORE, 0, &params);
  // Side 2 reaches both scores and side 1 only the right: left 100 + 40 = 140, right 250 + 40 + 40
  // = 330.
  EXPECT_EQ(left->score, 140u);
  EXPECT_EQ(right->score, 330u);
  // A score set outright only in a tournament: the block's SCORE, whatever
  // side code the script's send carries as its param.
  params.ints[GameModeEventParams::kScore] = 77;
  // Outside a tournament the set is ignored even with a block.
  Send(MSG_GME_SET_SCORE, 2, &params);
  EXPECT_EQ(left->score, 140u);
  world.store.SetInt(kGameValueGameType, kGameTypeTournament);
  Send(MSG_GME_SET_SCORE, 2, &params);
  EXPECT_EQ(left->score, 77u);
  params.ints[GameModeEventParams::kScore] = 30;
  Send(MSG_GME_SET_SCORE, 0, &params);
  EXPECT_EQ(left->score, 30u);
  // Only the left score takes the set value here; the right keeps 330.
  EXPECT_EQ(right->score, 330u);
  Send(MSG_GME_SET_SCORE, 0);  // no block: nothing to show
  EXPECT_EQ(left->score, 30u);
}

TEST_F(HudTaskTest, ScoresCanBeTakenAwayAndMadeAgainInTheirPlace) {
  HudTask* hud = MakeHud({0, 1, 2});
  // The EntityRef still resolves after the kill so the dead entity can be inspected, until a step
  // removes it.
  EntityRef before(hud->GetScore(0));
  Send(MSG_GME_DEACTIVATE_SCORE, 0);
  EXPECT_EQ(hud->GetScore(0), nullptr);
  EXPECT_FALSE(before.Get()->IsAlive());
  g_ScoreActive = true;
  SendInt(MSG_ADD_SCORE, 0, 10);  // nothing to add to
  // The step removes the killed score, after which the reference is empty.
  world.Step(20);
  EXPECT_FALSE(before);
  Send(MSG_GME_ACTIVATE_SCORE, 0);
  StandInScore* left = Counter(hud->GetScore(0));
  ASSERT_NE(left, nullptr);
  // With slots {0, 1, 2} the left group is compact, so the remade score takes the same place the
  // layout table gives it.
  EXPECT_EQ(left->GetPosition(), At(-182, -191));  // the compact left group's place
  EXPECT_EQ(left->score, 0u);
  EXPECT_TRUE(left->HasCall("SetScale 0.6 0.6 0.6"));
  EntityRef right(hud->GetScore(1));
  // Activating again does not replace scores that already exist.
  Send(MSG_GME_ACTIVATE_SCORE, 0);  // present ones stay
  EXPECT_EQ(hud->GetScore(1), right.Get());
}

TEST_F(HudTaskTest, TitleLettersLightAndResetWhileTheirRowLives) {
  HudTask* hud = MakeHud({0, 1});
  auto* right = As<StandInTitleLetters>(hud->GetTitleLetters(1));
  // The param is a slot: slot 3 reaches side 1's row even though slot 3 does not play.
  SendInt(MSG_HUD_SHOW_TITLE_LETTER, 3, 0x102);  // the low byte
  EXPECT_TRUE(right->lit[2]);
  // The end of havoc mode resets the side's letters too.
  Send(MSG_HAVOC_MODE_END, 1);
  EXPECT_FALSE(right->lit[2]);
  SendInt(MSG_HUD_SHOW_TITLE_LETTER, 1, 4);
  Send(MSG_HUD_RESET_TITLE_LETTERS, 3);
  // One ResetLetters comes from MSG_HAVOC_MODE_END and one from MSG_HUD_RESET_TITLE_LETTERS, whose
  // slot 3 again maps to side 1.
  EXPECT_EQ(right->CountCalls("ResetLetters"), 2);
  // A row that was killed is left alone, and forgotten once removed.
  right->SetAlive(false);
  SendInt(MSG_HUD_SHOW_TITLE_LETTER, 1, 0);
  EXPECT_FALSE(right->lit[0]);
  world.Step(20);
  EXPECT_EQ(hud->GetTitleLetters(1), nullptr);
  // No expectation follows: it only sends a letter once the row has been removed.
  SendInt(MSG_HUD_SHOW_TITLE_LETTER, 1, 0);

  // One player has no row, and the letter messages do nothing.
  const size_t rows = StandInScope::Live<StandInTitleLetters>().size();
  GameTestWorld single;
  single.AddPlayer(2);
  single.root().SendMessage(MSG_CREATE_TASK, HudTask::kTypeId, nullptr);
  auto* alone = dynamic_cast<HudTask*>(single.root().GetChild(single.root().GetChildCount() - 1));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetTitleLetters(0), nullptr);
  EXPECT_EQ(alone->GetTitleLetters(1), nullptr);
  EXPECT_EQ(StandInScope::Live<StandInTitleLetters>().size(), rows);
  single.root().SendMessage(MSG_HUD_SHOW_TITLE_LETTER, 0, MessageDataFromInt(1));
  single.root().SendMessage(MSG_HUD_RESET_TITLE_LETTERS, 0, nullptr);
}

TEST_F(HudTaskTest, ARoundResetFillsTheBarsZeroesTheScoresAndIsReadyNextFrame) {
  HudTask* hud = MakeHud({0, 1});
  g_ScoreActive = true;
  SendInt(MSG_ADD_SCORE, 1, 500);
  SendInt(MSG_HUD_SET_HEALTH, 0, 30);
  EXPECT_EQ(As<StandInHealthBar>(hud->GetHealthBar(0))->health, 30);
  // Both messages must run the same reset path.
  for (int id : {MSG_RESET_ROUND_STATE, MSG_END_OF_ROUND}) {
    SCOPED_TRACE(id);
    world.messages.Clear();
    Send(id, 0);
    EXPECT_EQ(world.messages.Count(MSG_HUD_RESET), 1);
    // The reset announces MSG_HUD_RESET at once but withholds MSG_HUD_READY until a frame has
    // passed.
    EXPECT_EQ(world.messages.Count(MSG_HUD_READY), 0);
    // The bar is refilled to 100 from the 30 set above, and the 500 points on side 1 are cleared.
    EXPECT_EQ(As<StandInHealthBar>(hud->GetHealthBar(0))->health, 100);
    EXPECT_EQ(Counter(hud->GetScore(1))->score, 0u);
    world.Step(20);
    EXPECT_EQ(world.messages.Count(MSG_HUD_READY), 1);
  }
}

TEST_F(HudTaskTest, SettersReachTheDisplaysTheyName) {
  HudTask* hud = MakeHud({0, 3});
  // The maximum is raised before health is set, so 120 is set under a maximum of 150.
  SendInt(MSG_HUD_SET_HEALTH_MAX, 3, 150);
  SendInt(MSG_HUD_SET_HEALTH, 3, 120);
  auto* bar = As<StandInHealthBar>(hud->GetHealthBar(3));
  EXPECT_EQ(bar->maximum, 150);
  EXPECT_EQ(bar->health, 120);
  SendInt(MSG_HUD_SET_HEALTH, 1, 10);  // slot 1 does not play

  // A weapon update goes by the record's side, not the message param, and reaches only that slot's
  // panel.
  WeaponHudRecord record;
  record.side = 3;
  record.heldType = 1302;
  Send(MSG_HUD_WEAPON_UPDATE, 0, &record);
  EXPECT_TRUE(As<StandInEntity>(hud->GetWeaponPanel(3))->HasCall("Refresh 3 1302"));
  EXPECT_FALSE(As<StandInEntity>(hud->GetWeaponPanel(0))->HasCall("Refresh 3 1302"));
  record.side = 7;
  // Side 7 names no panel; the send carries no expectation.
  Send(MSG_HUD_WEAPON_UPDATE, 0, &record);

  // The end of the game stores the half's score for the player.
  g_ScoreActive = true;
  // Slot 1 has no lives counter but still scores for side 1, the side of slot 3.
  SendInt(MSG_ADD_SCORE, 1, 321);
  Send(MSG_HUD_STORE_SCORE, 3);
  // Param 6 is outside the slots, so nothing is stored for it, as the second lookup checks.
  Send(MSG_HUD_STORE_SCORE, 6);
  int stored = 0;
  EXPECT_TRUE(world.store.GetInt(5000012, &stored));
  EXPECT_EQ(stored, 321);
  EXPECT_FALSE(world.store.GetInt(5000015, &stored));

  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  // The task leaves during the step, so the search over all children finds no HudTask.
  world.Step(20);
  HudTask* none = nullptr;
  for (size_t i = 0; i < world.root().GetChildCount(); ++i) {
    if (auto* task = dynamic_cast<HudTask*>(world.root().GetChild(i))) none = task;
  }
  EXPECT_EQ(none, nullptr);
}

// The views' contracts, once against the real HUD entities.
class HudTaskRealEntitiesTest : public GameWorldTest {};

TEST_F(HudTaskRealEntitiesTest, DrivesTheRealDisplays) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  world.root().SendMessage(MSG_CREATE_TASK, HudTask::kTypeId, nullptr);
  auto* hud = dynamic_cast<HudTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
  ASSERT_NE(hud, nullptr);
  auto* panel = dynamic_cast<WeaponHudEntity*>(hud->GetWeaponPanel(1));
  auto* bar = dynamic_cast<NewHealthDisplay*>(hud->GetHealthBar(1));
  auto* lives = dynamic_cast<HudCounterEntity*>(hud->GetLivesCounter(1));
  auto* score = dynamic_cast<ScoreEntity*>(hud->GetScore(0));
  auto* letters = dynamic_cast<HavocDisplayEntity*>(hud->GetTitleLetters(0));
  ASSERT_TRUE(panel && bar && lives && score && letters);
  EXPECT_TRUE(panel->IsSetUp());
  // Slot 1's bar stands where the two-player layout table places it.
  EXPECT_EQ(bar->GetPosition(), ZVector3(220.0f, -170.0f, 70.0f));
  EXPECT_EQ(lives->GetIconKind(), HudCounterEntity::kIconLives);
  EXPECT_EQ(lives->GetScale(), ZVector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(score->GetScale(), ZVector3(0.6f, 0.6f, 0.6f));

  world.root().SendMessage(MSG_HUD_SET_LIVES, 1, MessageDataFromInt(-5));
  // The real counter applies the same 0 to 9999999 range to its target value.
  EXPECT_EQ(lives->GetTarget(), 0u);
  world.root().SendMessage(MSG_HUD_SET_LIVES, 1, MessageDataFromInt(12345678));
  EXPECT_EQ(lives->GetTarget(), 9999999u);
  g_ScoreActive = true;
  world.root().SendMessage(MSG_ADD_SCORE, 0, MessageDataFromInt(250));
  EXPECT_EQ(score->GetTarget(), 250u);
  world.root().SendMessage(MSG_HUD_SET_HEALTH_MAX, 1, MessageDataFromInt(200));
  world.root().SendMessage(MSG_HUD_SET_HEALTH, 1, MessageDataFromInt(50));
  // Health 50 lies under the raised maximum of 200.
  EXPECT_EQ(bar->GetHealth(), 50);
  auto litCount = [&] {
    int lit = 0;
    for (int i = 0; i < HavocDisplayEntity::kLetters; ++i) lit += letters->IsLit(i) ? 1 : 0;
    return lit;
  };
  world.root().SendMessage(MSG_HUD_SHOW_TITLE_LETTER, 0, MessageDataFromInt(3));
  EXPECT_EQ(litCount(), 1);
  // Param 2 maps to side 0, so this clears the letter lit by slot 0.
  world.root().SendMessage(MSG_HUD_RESET_TITLE_LETTERS, 2, nullptr);
  EXPECT_EQ(litCount(), 0);

  // The end of a game purges the displays; the task never touches them again.
  world.root().SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
  // The cleanup drops the task's references to the purged displays.
  EXPECT_EQ(hud->GetScore(0), nullptr);
  EXPECT_EQ(hud->GetTitleLetters(0), nullptr);
  // These sends carry no expectations; they exercise the task after the displays have been purged,
  // through the following step.
  world.root().SendMessage(MSG_HUD_SET_LIVES, 1, MessageDataFromInt(2));
  world.root().SendMessage(MSG_HUD_RESET, 0, nullptr);
  world.Step(20);
}

}  // namespace
