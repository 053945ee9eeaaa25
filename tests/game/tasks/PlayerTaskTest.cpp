// The Player Task in the test world, made by the task factory, with
// stand-ins for its character, boat and bubbles and for the computer
// player's hook: spawning, the controls (reversal, other slots, pause,
// blocks), the frame's move, the effects and their bubbles, damage and the
// shield, win and lose, the player messages as a table, the analysis marks,
// the tuning copy, the computer player's seam, the debug displays, the
// queries, and the end of a game; then the same contracts once against the
// real character, boat and bubble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeInputDeviceManager.h"
#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ScopedGameApp.h"
#include "StandInPlayer.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/FloatGaugeEntity.h"
#include "entities/ThinkBubbleEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/FrontendMessageIds.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/InputTask.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"

namespace {

class PlayerTaskGameTest : public GameWorldTest {
 protected:
  void SetUp() override { UsePlayerStandIns(standIns); }

  // A player of the index using control slot `slot`, a person or the
  // computer, made through the factory as the front end makes it.
  PlayerTask* MakePlayer(int index, int slot, bool human, int characterType = 1201) {
    // Writes the game values the factory reads for this index: control slot, human or computer,
    // and character type.
    SetPlayerValues(world.store, index, slot, human, characterType);
    world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(index));
    // Relies on the created task being appended as the root's last child; the dynamic_cast gives
    // null if it is not a PlayerTask.
    return dynamic_cast<PlayerTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
  }
  // Player `index` (a person on slot `index`) whose round runs.
  PlayerTask* RunningPlayer(int index = 0, bool human = true) {
    PlayerTask* player = MakePlayer(index, index, human);
    Send(MSG_START_GAME, 0);
    return player;
  }
  StandInCharacter* CharacterOf(const PlayerTask* player) {
    return dynamic_cast<StandInCharacter*>(player->GetCharacterEntity());
  }
  StandInBoat* BoatOf(const PlayerTask* player) {
    return dynamic_cast<StandInBoat*>(player->GetBoatEntity());
  }
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  // A game value added or replaced.
  // The character's calls since the last look, then forgotten.
  std::vector<std::string> Take(StandInEntity* entity) {
    // Returns the recorded calls and clears them, so each check sees only the calls made since the
    // previous Take.
    std::vector<std::string> calls = entity->Calls();
    entity->ClearCalls();
    return calls;
  }

  // Declared before standIns, so the journal is built before the scope that writes into it and is
  // destroyed after it.
  Journal journal;
  StandInScope standIns{&journal};
};

using Calls = std::vector<std::string>;

TEST_F(PlayerTaskGameTest, SpawnsItsCharacterAndBoatAndNamesItselfInItsGameValue) {
  // Game values set before the spawn so the tuning copy can be checked: 6000005 is copied, 6000036
  // is not.
  world.SetFloat(6000005, 42.0f);
  world.SetFloat(6000036, 9.0f);
  g_AiAnalysisMarks.SetValid(1, AiAnalysisMarks::kStructure, true);
  g_AiAnalysisMarks.SetValid(0, AiAnalysisMarks::kStructure, true);
  // Index 1 on control slot 2, a person, with character type 1208.
  PlayerTask* player = MakePlayer(1, 2, true, 1208);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetName(), ZString("Player Task"));
  EXPECT_EQ(PlayerTask::FromSide(1), player);
  EXPECT_EQ(player->GetInputId(), 2);
  EXPECT_TRUE(player->IsHumanControlled());
  EXPECT_FALSE(player->IsComputerPlayerActive());
  EXPECT_EQ(player->GetCharacterType(), 1208);
  EXPECT_TRUE(player->IsTakingPart());
  EXPECT_TRUE(player->IsFireEnabled() && player->IsMoveEnabled() && player->IsVulnerable());
  EXPECT_FALSE(player->IsRoundRunning());

  StandInCharacter* character = CharacterOf(player);
  StandInBoat* boat = BoatOf(player);
  ASSERT_TRUE(character && boat);
  EXPECT_EQ(character->GetTypeId(), 1208);
  EXPECT_EQ(character->GetBoatEntity(), boat);
  // The character is told its side before whether a computer plays it.
  EXPECT_EQ(Take(character), (Calls{"SetSide 1", "SetComputerPlayer 0"}));
  EXPECT_EQ(boat->side, 1);
  int active = 0;
  // The game value 5000008 must exist after the spawn and read 1.
  EXPECT_TRUE(world.store.GetInt(5000008, &active));
  EXPECT_EQ(active, 1);
  // The tuning copy (6000036 stays the boat's) and the half's marks.
  EXPECT_EQ(g_AITuning.GetFloat(6000005), 42.0f);
  EXPECT_EQ(g_AITuning.GetFloat(6000006), 5.0f);
  EXPECT_EQ(g_AITuning.GetFloat(6000036), 0.0f);
  EXPECT_FALSE(g_AiAnalysisMarks.IsValid(1, AiAnalysisMarks::kStructure));
  EXPECT_TRUE(g_AiAnalysisMarks.IsValid(0, AiAnalysisMarks::kStructure));

  // The default control slot is 4.
  world.SetInt(1000009 + 4, 1);
  // These values sit at offset 4 and are written directly, without SetPlayerValues; index 3 has no
  // slot value, so it uses them and gets input id 4.
  world.SetInt(5000021 + 4, 1201);
  world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(3));
  auto* fourth = PlayerTask::FromSide(3);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->GetInputId(), 4);
  EXPECT_TRUE(fourth->IsHumanControlled());
  // Every player task gets its own task id.
  EXPECT_NE(fourth->GetTaskId(), player->GetTaskId());
}

TEST_F(PlayerTaskGameTest, AHumanPlayerMarksItsControllerInUse) {
  // Fake devices let the input task be created in the test world.
  ScopedFakeInputDeviceManager devices;
  world.root().SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
  InputTask* input = InputTask::GetInstance();
  ASSERT_NE(input, nullptr);
  // A computer player on slot 2 marks no controller.
  MakePlayer(1, 2, false);
  EXPECT_EQ(input->GetControllerUseMask(), 0u);
  MakePlayer(0, 1, true);
  // The person on slot 1 shows in the mask as bit 4.
  EXPECT_EQ(input->GetControllerUseMask(), 1u << 4);
  // Removes the input task while the fake device manager is still in scope.
  world.root().SendMessage(MSG_DELETE_TASK, 0, input);
}

TEST_F(PlayerTaskGameTest, WithoutACharacterItTakesNoPartButStillGoesAway) {
  ZuvLogCapture log;
  // Character type 1124 yields no character, so the task logs it and takes no part.
  PlayerTask* player = MakePlayer(0, 0, true, 1124);
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->IsTakingPart());
  EXPECT_EQ(player->GetCharacterEntity(), nullptr);
  EXPECT_EQ(world.CountOf(1124), 0u);
  EXPECT_NE(log.Text().find("*** Player 0 has no character (character type 1124)"),
            std::string::npos);
  // A start, a press and a frame are handled with no character to forward them to.
  Send(MSG_START_GAME, 0);
  Send(MSG_INPUT_RIGHT_PRESSED, 0);
  world.Step(40);

  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  // The task goes at the next frame, not inside the message.
  world.Step(40);
  EXPECT_EQ(PlayerTask::FromSide(0), nullptr);
  // Starting at -1 shows that 8000001 was written as 0.
  int value = -1;
  world.store.GetInt(8000001, &value);
  EXPECT_EQ(value, 0);
}

TEST_F(PlayerTaskGameTest, ReversedRightMovesLeftAndItsReleaseClearsItAfterTheReversalEnded) {
  PlayerTask* player = RunningPlayer();
  StandInCharacter* character = CharacterOf(player);
  bool wasOn = true;
  // The data receives whether the reversal was already on: false the first time.
  Send(MSG_REVERSE_CONTROLS_ON, 0, &wasOn);
  EXPECT_FALSE(wasOn);
  EXPECT_TRUE(player->IsReversedControls());
  character->ClearCalls();

  // While reversed, a right press sets the left flag and leaves right clear.
  Send(MSG_INPUT_RIGHT_PRESSED, 0);
  EXPECT_TRUE(player->GetInputFlags().left);
  EXPECT_FALSE(player->GetInputFlags().right);
  world.Step(40);
  EXPECT_EQ(Take(character), Calls{"MoveLeft"});

  // The reversal ends while right is held: the flags swap, the boat now
  // goes right, and the release of right stops it.
  Send(MSG_REVERSE_CONTROLS_OFF, 0);
  // Ending the reversal swaps the held flags, so right is now set.
  EXPECT_TRUE(player->GetInputFlags().right);
  EXPECT_FALSE(player->GetInputFlags().left);
  world.Step(40);
  EXPECT_EQ(Take(character), Calls{"MoveRight"});
  // The release clears right, and the next frame makes no call.
  Send(MSG_INPUT_RIGHT_RELEASED, 0);
  world.Step(40);
  EXPECT_TRUE(Take(character).empty());

  // Released while still reversed, the press's flag is cleared.
  Send(MSG_REVERSE_CONTROLS_ON, 0, &wasOn);
  // Reversed, up sets down; releasing up clears that flag rather than up.
  Send(MSG_INPUT_UP_PRESSED, 0);
  EXPECT_TRUE(player->GetInputFlags().down);
  Send(MSG_INPUT_UP_RELEASED, 0);
  EXPECT_FALSE(player->GetInputFlags().down || player->GetInputFlags().up);
  // A computer player that adapted plays the controls as they are.
  player->SetReverseAdapted(true);
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  EXPECT_TRUE(player->GetInputFlags().left);
}

TEST_F(PlayerTaskGameTest, OnlyItsOwnControlSlotMovesIt) {
  PlayerTask* left = MakePlayer(0, 0, true);
  PlayerTask* right = MakePlayer(1, 1, true);
  Send(MSG_START_GAME, 0);
  // The param is the control slot; only the player on slot 1 reacts.
  Send(MSG_INPUT_DOWN_PRESSED, 1);
  Send(MSG_INPUT_FIRE_PRESSED, 1);
  EXPECT_FALSE(left->GetInputFlags().down || left->GetInputFlags().fire);
  EXPECT_TRUE(right->GetInputFlags().down && right->GetInputFlags().fire);
  world.Step(40);
  EXPECT_FALSE(CharacterOf(left)->HasCall("AimDown"));
  EXPECT_TRUE(CharacterOf(right)->HasCall("AimDown"));
  EXPECT_TRUE(CharacterOf(right)->HasCall("OnFirePressed"));
  EXPECT_FALSE(CharacterOf(left)->HasCall("OnFirePressed"));
}

TEST_F(PlayerTaskGameTest, EachFrameTheFirstHeldDirectionOfUpDownLeftRightActs) {
  PlayerTask* player = MakePlayer(0, 0, true);
  StandInCharacter* character = CharacterOf(player);
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  Send(MSG_INPUT_UP_PRESSED, 0);
  character->ClearCalls();
  // Held left and up do nothing while the round is not running.
  world.Step(40);  // the round does not run yet
  EXPECT_TRUE(Take(character).empty());
  Send(MSG_START_GAME, 0);
  world.Step(40);
  // With left and up both held, only up acts; each frame acts on the first held direction in the
  // order up, down, left, right.
  EXPECT_EQ(Take(character), Calls{"AimUp"});
  Send(MSG_INPUT_DOWN_PRESSED, 0);  // clears up
  world.Step(40);
  EXPECT_EQ(Take(character), Calls{"AimDown"});
  Send(MSG_INPUT_DOWN_RELEASED, 0);
  world.Step(40);
  EXPECT_EQ(Take(character), Calls{"MoveLeft"});
  Send(MSG_INPUT_RIGHT_PRESSED, 0);  // clears left
  world.Step(40);
  EXPECT_EQ(Take(character), Calls{"MoveRight"});

  // 21002 blocks input and frames until the round starts again.
  Send(21002, 0);
  world.Step(40);
  // While blocked a press is ignored: right stays set and left is not set.
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  EXPECT_TRUE(Take(character).empty());
  EXPECT_TRUE(player->GetInputFlags().right);
  // The end of the round resets the character at once and lifts the block, so held right acts on
  // the next frame.
  Send(MSG_END_OF_ROUND, 0);
  EXPECT_EQ(Take(character), Calls{"ResetForRound"});
  world.Step(40);
  EXPECT_EQ(Take(character), Calls{"MoveRight"});
}

TEST_F(PlayerTaskGameTest, APausedGameTakesNoControlsAndEachPausedFrameClearsTheDirections) {
  PlayerTask* player = RunningPlayer();
  StandInCharacter* character = CharacterOf(player);
  // Left is pressed before the pause, so its flag survives until a paused frame.
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  world.SetInt(kGameValuePaused, 1);
  Send(MSG_INPUT_UP_PRESSED, 0);
  Send(MSG_INPUT_FIRE_PRESSED, 0);
  // While paused, presses set nothing.
  EXPECT_FALSE(player->GetInputFlags().up || player->GetInputFlags().fire);
  EXPECT_TRUE(player->GetInputFlags().left);
  character->ClearCalls();
  // A paused frame clears the held directions and tells the character ClearInput.
  world.Step(40);
  EXPECT_FALSE(player->GetInputFlags().left);
  EXPECT_EQ(Take(character), Calls{"ClearInput"});
}

TEST_F(PlayerTaskGameTest, FiringAndMovingSwitchesGateTheControls) {
  PlayerTask* player = RunningPlayer();
  StandInCharacter* character = CharacterOf(player);
  character->ClearCalls();
  Send(MSG_INPUT_FIRE_PRESSED, 0);
  Send(MSG_INPUT_FIRE_RELEASED, 0);
  Send(MSG_INPUT_SWAP_PRESSED, 0);
  // Fire presses and releases and the swap are forwarded at once, not on a frame.
  EXPECT_EQ(Take(character), (Calls{"OnFirePressed", "OnFireReleased", "SwapWeapon"}));

  Send(MSG_INPUT_FIRE_PRESSED, 0);
  // Turns off firing only: the fire flag clears and the character gets SetFiringAllowed 0, but a
  // left press still sets its flag.
  Send(MSG_JUST_FIRING_OFF, 0);
  EXPECT_FALSE(player->GetInputFlags().fire);
  Send(MSG_INPUT_FIRE_PRESSED, 0);
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  EXPECT_TRUE(player->GetInputFlags().left);
  EXPECT_EQ(Take(character), (Calls{"OnFirePressed", "SetFiringAllowed 0"}));

  Send(MSG_FIRING_OFF, 0);  // fire and move off: the directions go
  EXPECT_FALSE(player->GetInputFlags().left);
  // With moving off as well, a right press is ignored until MSG_MOVING_ON.
  Send(MSG_INPUT_RIGHT_PRESSED, 0);
  EXPECT_FALSE(player->GetInputFlags().right);
  Send(MSG_MOVING_ON, 0);
  Send(MSG_INPUT_RIGHT_PRESSED, 0);
  EXPECT_TRUE(player->GetInputFlags().right);
  // Firing stays off after moving is back on until MSG_FIRING_ON, which sends SetFiringAllowed 1.
  Send(MSG_FIRING_ON, 0);
  EXPECT_TRUE(player->IsFireEnabled());
  EXPECT_EQ(Take(character), (Calls{"SetFiringAllowed 0", "SetFiringAllowed 1"}));

  // The sea monster's hold takes the controls away until it lets go.
  Send(MSG_SEA_MONSTER_GRAB, 0);
  // While held by the sea monster, a fire press sets nothing.
  Send(MSG_INPUT_FIRE_PRESSED, 0);
  EXPECT_FALSE(player->GetInputFlags().fire);
  EXPECT_TRUE(BoatOf(player)->heldByMonster);
  // Letting go frees the boat and makes the character panic.
  Send(MSG_SEA_MONSTER_LET_GO, 0);
  EXPECT_FALSE(BoatOf(player)->heldByMonster);
  EXPECT_EQ(Take(character), Calls{"OnPanic"});
  Send(MSG_SEA_MONSTER_LET_GO, 0);  // no hold: nothing
  EXPECT_TRUE(Take(character).empty());
}

TEST_F(PlayerTaskGameTest, AShieldBlocksDamageAndPanic) {
  PlayerTask* player = RunningPlayer(1);
  StandInCharacter* character = CharacterOf(player);
  StandInBoat* boat = BoatOf(player);
  Take(character);
  Take(boat);
  int damage = 30;
  // Starts at 9 so that a written 0 can be seen.
  uint8_t canBeHit = 9;
  // Params here are the player index, 1.
  Send(MSG_SHIELD_ON, 1);
  Send(MSG_BOAT_DAMAGE, 1, &damage);
  Send(MSG_BOAT_HIT_PANIC, 1, &damage);
  Send(MSG_CAN_GRAB_BOAT, 1, &canBeHit);
  EXPECT_EQ(canBeHit, 0);
  // Shielded, neither damage nor panic reaches the boat or the character, and the grab query
  // answers 0.
  EXPECT_EQ(boat->health, 100);
  EXPECT_TRUE(Take(character).empty());
  // Raising the shield only makes the boat invulnerable.
  EXPECT_EQ(Take(boat), Calls{"SetVulnerable 0"});

  Send(MSG_SHIELD_OFF, 1);
  Send(MSG_BOAT_DAMAGE, 1, &damage);
  // The panic with null data reaches the character as OnPanic and shows on the boat as a second
  // ApplyDamage with 0.
  Send(MSG_BOAT_HIT_PANIC, 1, nullptr);
  Send(MSG_BOAT_DAMAGE, 0, &damage);  // another player's
  Send(MSG_CAN_GRAB_BOAT, 1, &canBeHit);
  EXPECT_EQ(canBeHit, 1);
  // The damage addressed to player 0 adds no call, so health goes from 100 to 100 - 30 = 70.
  EXPECT_EQ(Take(boat), (Calls{"SetVulnerable 1", "ApplyDamage 30 1", "ApplyDamage 0 1"}));
  EXPECT_EQ(Take(character), (Calls{"OnHit", "OnPanic"}));
  EXPECT_EQ(boat->health, 70);
}

TEST_F(PlayerTaskGameTest, EffectsShowOneBubbleAnswerWhetherTheyWereOnAndEnd) {
  PlayerTask* player = RunningPlayer(2);
  StandInCharacter* character = CharacterOf(player);
  Take(character);
  bool wasOn = true;
  Send(MSG_SPEED_UP_ON, 2, &wasOn);
  EXPECT_FALSE(wasOn);
  // A second on answers true and shows no second bubble.
  Send(MSG_SPEED_UP_ON, 2, &wasOn);
  EXPECT_TRUE(wasOn);
  auto bubbles = StandInScope::Live<StandInThinkBubble>();
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0]->Calls(), Calls{"Show 2 0x20400b8 0x20400b0"});
  EXPECT_EQ(Take(character), Calls{"SetSpeedBoost 1"});
  // Ending pops the bubble; MSG_SPEED_UP_OFF then ends the boost, removes the bubble and empties
  // its slot.
  Send(MSG_SPEED_UP_ENDING, 2);
  EXPECT_TRUE(bubbles[0]->HasCall("Pop"));
  Send(MSG_SPEED_UP_OFF, 2);
  EXPECT_EQ(Take(character), Calls{"SetSpeedBoost 0"});
  EXPECT_FALSE(bubbles[0]->IsAlive());
  EXPECT_EQ(player->GetBubble(PlayerTask::kBubbleSpeedUp), nullptr);

  float factor = 0.0f;
  // The factor reads 2 while on and 1 after off.
  Send(MSG_DAMAGE_FACTOR_ON, 2, &wasOn);
  EXPECT_FALSE(wasOn);
  Send(MSG_GET_DAMAGE_FACTOR, 2, &factor);
  EXPECT_EQ(factor, 2.0f);
  Send(MSG_DAMAGE_FACTOR_OFF, 2);
  Send(MSG_GET_DAMAGE_FACTOR, 2, &factor);
  EXPECT_EQ(factor, 1.0f);

  // The time stop addresses the half: player 2 plays the left one.
  Send(MSG_FREEZE_SIDE, 0);
  // Freezing half 0 stops player 2, whose index is even, and a MSG_SHOW_PLAYER with param 2 is
  // sent.
  EXPECT_FALSE(player->IsFireEnabled() || player->IsMoveEnabled());
  EXPECT_EQ(world.messages.Of(MSG_SHOW_PLAYER).back().param, 2);
  bool frozen = false;
  // MSG_IS_FROZEN takes the player index, 2, not the half.
  Send(MSG_IS_FROZEN, 2, &frozen);
  EXPECT_TRUE(frozen);
  EXPECT_EQ(Take(character), (Calls{"ResetPaddleSound", "SetVisible 1"}));
  Send(MSG_UNFREEZE_SIDE, 1);  // the other half
  // Unfreezing half 1 leaves player 2 frozen.
  EXPECT_FALSE(player->IsFireEnabled());
  Send(MSG_UNFREEZE_SIDE, 0);
  EXPECT_TRUE(player->IsFireEnabled() && player->IsMoveEnabled());
  Send(MSG_IS_FROZEN, 0, &frozen);
  EXPECT_FALSE(frozen);
  EXPECT_EQ(Take(character), Calls{"EnablePaddleSound"});
}

TEST_F(PlayerTaskGameTest, ARoundResetEndsEveryEffectAndTheTitleLetters) {
  PlayerTask* player = RunningPlayer(1);
  bool wasOn = false;
  // Three effects on, each with its bubble; the freeze of half 1 (player 1) adds the fourth.
  for (int id : {MSG_SPEED_UP_ON, MSG_DAMAGE_FACTOR_ON, MSG_REVERSE_CONTROLS_ON})
    Send(id, 1, &wasOn);
  Send(MSG_FREEZE_SIDE, 1);
  EXPECT_EQ(StandInScope::Live<StandInThinkBubble>().size(), 4u);
  // Keeps only the messages the reset causes.
  world.messages.Clear();
  Take(BoatOf(player));
  Send(MSG_RESET_ROUND_STATE, 0);
  // The reset sends the off messages in this order, after its own message.
  EXPECT_EQ(world.messages.Ids(),
            (std::vector<int>{MSG_RESET_ROUND_STATE, MSG_REVERSE_CONTROLS_OFF, MSG_SPEED_UP_OFF,
                              MSG_DAMAGE_FACTOR_OFF, MSG_UNFREEZE_SIDE}));
  EXPECT_EQ(world.messages.Of(MSG_UNFREEZE_SIDE)[0].param, 1);
  // The bubbles are gone only after a frame.
  world.Step(40);
  EXPECT_TRUE(StandInScope::Live<StandInThinkBubble>().empty());
  EXPECT_FALSE(player->IsReversedControls());
  EXPECT_EQ(player->GetDamageFactor(), 1.0f);
  EXPECT_TRUE(player->IsFireEnabled());
  // The reset also clears the boat's title letters.
  EXPECT_EQ(Take(BoatOf(player)), Calls{"ClearTitleLetters"});
}

TEST_F(PlayerTaskGameTest, WinAndLoseFollowTheHalfOfTheParam) {
  PlayerTask* players[3] = {MakePlayer(0, 0, true), MakePlayer(1, 1, true), MakePlayer(2, 2, true)};
  // Builds one letter per player (W, L or -) and clears each character's calls, so each call to
  // poses sees only the latest message.
  auto poses = [&] {
    std::string shown;
    for (PlayerTask* player : players) {
      StandInCharacter* character = CharacterOf(player);
      shown += character->HasCall("Win") ? "W" : (character->HasCall("Lose") ? "L" : "-");
      character->ClearCalls();
    }
    return shown;
  };
  // Drops the calls made during spawning.
  poses();
  // Param 1 wins half 1: player 1 wins, and players 0 and 2 on half 0 lose.
  Send(MSG_GME_WIN_CONDITION, 1);
  EXPECT_EQ(poses(), "LWL");
  Send(MSG_GME_WIN_CONDITION, 7);
  // Param 7 makes all three win.
  EXPECT_EQ(poses(), "WWW");
  Send(MSG_GME_LOSE_CONDITION, 0);
  // Losing half 0 gives L to players 0 and 2 and W to player 1.
  EXPECT_EQ(poses(), "LWL");
  Send(MSG_GME_LOSE_CONDITION, 3);
  // Param 3 gives no pose to anyone.
  EXPECT_EQ(poses(), "---");
}

TEST_F(PlayerTaskGameTest, PlayerMessagesReachTheCharacterAndBoatOfTheirPlayerOnly) {
  PlayerTask* player = RunningPlayer(1);
  PlayerTask* other = MakePlayer(3, 3, true);
  StandInCharacter* character = CharacterOf(player);
  StandInBoat* boat = BoatOf(player);
  // An entity of type 1100 passed as the missile; the character's calls name it by its type.
  auto* missile = world.Create<BaseEntity>(1100);
  ASSERT_NE(missile, nullptr);
  struct Row {
    int id;
    void* data;
    Calls character;
    Calls boat;
  };
  // Each row is sent with param 1, player 1's index, and lists the calls its character and boat
  // must record; the weapon rows pin each weapon id to the number the character receives.
  const Row rows[] = {
      {MSG_VOICE_LAUGH, nullptr, {"PlayVoice 9"}, {}},
      {21007, nullptr, {"PlayVoice 2"}, {}},
      {MSG_VOICE_OPPONENT_SUNK, nullptr, {"PlayVoice 7"}, {}},
      {MSG_VOICE_PAIN, nullptr, {"PlayVoice 5"}, {}},
      {MSG_VOICE_DAMAGED_BY_SELF, nullptr, {"PlayVoice 4"}, {}},
      {MSG_VOICE_DAMAGED_BY_OPPONENT, nullptr, {"PlayVoice 3"}, {}},
      {MSG_GIVE_WEAPON, MessageDataFromInt(1633), {"PushWeapon 1633 3"}, {}},
      {MSG_GIVE_WEAPON, MessageDataFromInt(1643), {"PushWeapon 1643 1"}, {}},
      {MSG_GIVE_WEAPON, MessageDataFromInt(1641), {"PushWeapon 1641 4"}, {}},
      {MSG_GIVE_WEAPON, MessageDataFromInt(1628), {"PushWeapon 1628 5"}, {}},
      {MSG_GIVE_WEAPON, MessageDataFromInt(1625), {"PushWeapon 1625 2"}, {}},
      {MSG_GIVE_WEAPON, MessageDataFromInt(1650), {"PushWeapon 1650 0"}, {}},
      {MSG_WEAPON_USED, nullptr, {"NoteWeaponUsed"}, {}},
      {MSG_ADD_MISSILE, missile, {"AddMissile 1100"}, {}},
      {MSG_REMOVE_MISSILE, missile, {"RemoveMissile 1100"}, {}},
      {MSG_STOW_WEAPON, nullptr, {"StowWeapon"}, {}},
      {MSG_RELEASED_OFF, nullptr, {"SetReleased 0"}, {}},
      {MSG_RELEASED_ON, nullptr, {"SetReleased 1"}, {}},
      {21016, nullptr, {"StartPhoneRing"}, {}},
      {MSG_PLAY_IDLE_SOUND, nullptr, {"PlayIdleSound"}, {}},
      {MSG_HIDE_PLAYER, nullptr, {"SetVisible 0"}, {"SetVisible 0"}},
      {MSG_SHOW_PLAYER, nullptr, {"SetVisible 1"}, {"SetVisible 1"}},
      {MSG_RESTORE_BOAT_HEALTH, nullptr, {}, {"RestoreHealth"}},
      {24016, MessageDataFromInt(5), {}, {"SetLives 5"}},
      {MSG_HUD_READY, nullptr, {}, {"SetLives 5"}},
      {MSG_BOAT_PULLED_UNDER, nullptr, {}, {"SetPulledUnder 1"}},
      {MSG_GME_EMPTY_SPECIAL_WEAPONS, nullptr, {"EmptySpecialWeapons"}, {}},
      {MSG_GME_LOAD_WEAPON_LIST, nullptr, {"DropWeapon"}, {}},
      {26017, nullptr, {"ResetForRound"}, {}},
      {MSG_FE_RELOAD_TEXT_DATA, nullptr, {"RefreshCollisionSize"}, {"RefreshCollisionSize"}},
  };
  Take(character);
  Take(boat);
  CharacterOf(other)->ClearCalls();
  // One row at a time, so each check sees only that row's calls.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    Send(row.id, 1, row.data);
    EXPECT_EQ(Take(character), row.character);
    EXPECT_EQ(Take(boat), row.boat);
  }
  // Player 3 (same half) saw only the messages of every player.
  EXPECT_EQ(CharacterOf(other)->Calls(),
            (Calls{"EmptySpecialWeapons", "DropWeapon", "ResetForRound", "RefreshCollisionSize"}));

  // Queries.
  boat->SetPosition(ZVector3(150.0f, -190.0f, 15.0f));
  boat->SetRotation(ZVector3(0.0f, 0.5f, 0.1f));
  ZVector3 answer(0.0f, 0.0f, 0.0f);
  Send(MSG_GET_PLAYER_POSITION, 1, &answer);
  // Each query writes its answer into the data.
  EXPECT_EQ(answer, ZVector3(150.0f, -190.0f, 15.0f));
  Send(MSG_GET_BOAT_ROTATION, 1, &answer);
  EXPECT_EQ(answer, ZVector3(0.0f, 0.5f, 0.1f));
  int32_t type = 0;
  Send(MSG_GET_BOAT_TYPE, 1, &type);
  // The boat of a character of type 1201 reports type 1211.
  EXPECT_EQ(type, 1211);
  ZVector3 place(-20.0f, -200.0f, 0.0f);
  // Message 14408 places the boat at the data's position.
  Send(14408, 1, &place);
  EXPECT_EQ(boat->GetPosition(), place);
  // Starts true so the false answer can be seen.
  bool sinking = true;
  Send(MSG_IS_BOAT_SINKING, 1, &sinking);
  EXPECT_FALSE(sinking);
  // A sunk state makes the query answer true.
  boat->state = IPlayerBoat::kStateSunk;
  Send(MSG_IS_BOAT_SINKING, 1, &sinking);
  EXPECT_TRUE(sinking);
  // Piranhas and lightning are noted for the computer player.
  Send(MSG_PIRANHAS_ON, 1);
  Send(MSG_LIGHTNING_CLOUD_ON, 1);
  // Both flags follow their on and off messages.
  EXPECT_TRUE(player->IsPiranhaTarget() && player->IsLightningTarget());
  Send(MSG_PIRANHAS_OFF, 1);
  Send(MSG_LIGHTNING_CLOUD_OFF, 1);
  EXPECT_FALSE(player->IsPiranhaTarget() || player->IsLightningTarget());
  // The game mode's lives go to every boat and to the starting lives.
  GameModeEventParams params;
  params.ints[GameModeEventParams::kLives] = 7;
  // Sent with param 0, yet the lives reach every boat and the starting lives value 5001108.
  Send(MSG_GME_SET_LIVES, 0, &params);
  EXPECT_EQ(boat->lives, 7);
  EXPECT_EQ(BoatOf(other)->lives, 7);
  int lives = 0;
  world.store.GetInt(5001108, &lives);
  EXPECT_EQ(lives, 7);
  // The end of the game stores the player's score.
  world.messages.Clear();
  // Message 21003 with param 1 makes exactly one MSG_HUD_STORE_SCORE for player 1.
  Send(21003, 1);
  EXPECT_EQ(world.messages.Count(MSG_HUD_STORE_SCORE), 1);
  EXPECT_EQ(world.messages.Of(MSG_HUD_STORE_SCORE)[0].param, 1);
}

TEST_F(PlayerTaskGameTest, LandChangesMarkTheAnalysisOfTheirHalvesOutOfDate) {
  RunningPlayer(0);
  // An area at x -100 marks only the left half; one at x -5 marks both.
  float leftArea[3] = {-100.0f, 0.0f, 20.0f};
  float middleArea[3] = {-5.0f, 0.0f, 20.0f};
  GameModeEventParams sideOne, sideTwo;
  // Side 1 marks the right half and side 2 the left, as the rows below show.
  sideOne.ints[GameModeEventParams::kSide] = 1;
  sideTwo.ints[GameModeEventParams::kSide] = 2;
  struct Row {
    int id;
    void* data;
    bool left, right, dividerOnly;
  };
  const Row rows[] = {
      {MSG_LAND_ADD_ROW, nullptr, true, true, false},
      {MSG_STOP_GAME, nullptr, true, true, false},
      {14900, nullptr, true, false, false},
      {14901, nullptr, false, true, false},
      {MSG_LAND_DESTROY_AREA, leftArea, true, false, false},
      {MSG_LAND_DESTROY_AREA, middleArea, true, true, false},
      {MSG_GME_CLEAR_BLOCKS, &sideOne, false, true, false},
      {MSG_GME_SPAWN_IN_BLOCK, &sideTwo, true, false, false},
      {MSG_DIVIDER_OPENING, nullptr, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    // All marks are made valid again before each row, so each row is judged alone.
    for (int half = 0; half < 2; ++half) {
      for (int mark = 0; mark < AiAnalysisMarks::kMarks; ++mark) {
        g_AiAnalysisMarks.SetValid(half, mark, true);
      }
    }
    Send(row.id, 0, row.data);
    const bool expected[2] = {row.left, row.right};
    for (int half = 0; half < 2; ++half) {
      // The structure mark clears for each half the row expects; the divider path mark clears for
      // those halves too, or for both halves when the row is divider-only.
      EXPECT_EQ(g_AiAnalysisMarks.IsValid(half, AiAnalysisMarks::kStructure), !expected[half]);
      EXPECT_EQ(g_AiAnalysisMarks.IsValid(half, AiAnalysisMarks::kDividerPath),
                !(expected[half] || row.dividerOnly));
    }
  }
}

TEST_F(PlayerTaskGameTest, ReloadedDataCopiesTheTuningAgain) {
  RunningPlayer(0);
  // Changed after the spawn, so the copy holds 2000 until the data is reloaded.
  world.SetInt(6000025, 1234);
  world.SetFloat(6000040, 0.25f);
  EXPECT_EQ(g_AITuning.GetInt(6000025), 2000);
  Send(MSG_FE_RELOAD_TEXT_DATA, 0);
  EXPECT_EQ(g_AITuning.GetInt(6000025), 1234);
  EXPECT_EQ(g_AITuning.GetFloat(6000040), 0.25f);
}

TEST_F(PlayerTaskGameTest, AComputerPlayerCallsTheHookOncePerFrameAndItSeesItsMessagesFirst) {
  StandInComputerPlayer computer;
  // The computer player is made before the person, so the hook sees the person being made.
  PlayerTask* player = MakePlayer(1, 1, false);
  PlayerTask* person = MakePlayer(0, 0, true);
  // Only a computer player holds hook state.
  ASSERT_NE(player->GetAIState(), nullptr);
  EXPECT_EQ(person->GetAIState(), nullptr);
  EXPECT_TRUE(player->IsComputerPlayerActive());
  // Made, then reset when the character came; from then on it sees every
  // message (the person's task and its character being made among them).
  ASSERT_GE(computer.Calls().size(), 3u);
  // The first three hook calls are create, reset and one message, all for index 1.
  EXPECT_EQ(Calls(computer.Calls().begin(), computer.Calls().begin() + 3),
            (Calls{"create 1", "reset 1", "message 1 2000 1011"}));
  EXPECT_EQ(Take(CharacterOf(player)), (Calls{"SetSide 1", "SetComputerPlayer 1"}));

  computer.ClearCalls();
  Send(MSG_START_GAME, 0);
  world.Step(40);
  world.Step(30);
  // The start message comes first, then one update per frame with that frame's elapsed time.
  EXPECT_EQ(computer.Calls(), (Calls{"message 1 15500 0", "update 1 40", "update 1 30"}));

  // Its messages go to the computer player before the task acts on them.
  computer.ClearCalls();
  world.messages.Clear();
  Send(MSG_INPUT_RIGHT_PRESSED, 1);
  // The hook sees the input message before the task sets the flag.
  EXPECT_EQ(computer.Calls(), Calls{"message 1 17000 1"});
  EXPECT_TRUE(player->GetInputFlags().right);

  // With firing off the decisions are dropped and nothing moves.
  Send(MSG_FIRING_OFF, 0);
  Send(MSG_MOVING_ON, 0);
  // Firing is off and moving is on, so the task does not set the right flag.
  Send(MSG_INPUT_RIGHT_PRESSED, 1);
  computer.ClearCalls();
  CharacterOf(player)->ClearCalls();
  world.Step(40);
  // The frame gives the hook clear instead of update, the held right is dropped, and the character
  // gets no call.
  EXPECT_EQ(computer.Calls(), Calls{"clear 1"});
  EXPECT_FALSE(player->GetInputFlags().right);
  EXPECT_TRUE(CharacterOf(player)->Calls().empty());

  // The task frees its state through the hook when it goes.
  computer.ClearCalls();
  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  // The hook's destroy runs as the task goes, leaving no live state.
  world.Step(40);
  EXPECT_TRUE(computer.HasCall("destroy 1"));
  EXPECT_EQ(computer.LiveStates(), 0);
}

TEST_F(PlayerTaskGameTest, WithoutAHookAComputerPlayerHoldsNoStateAndDoesNothingOnItsOwn) {
  // The computer player registers its hook at program start; this player
  // is made without one.
  ASSERT_NE(PlayerTask::GetComputerPlayerHook(), nullptr);
  // Sets the hook to null for this scope and restores it afterwards.
  ScopedHook<const ComputerPlayerHook*, &PlayerTask::SetComputerPlayerHook> noHook(nullptr);
  PlayerTask* player = MakePlayer(0, 0, false);
  EXPECT_EQ(player->GetAIState(), nullptr);
  Send(MSG_START_GAME, 0);
  Take(CharacterOf(player));
  // With no hook, three frames give the character no call.
  world.Run(3, 40);
  EXPECT_TRUE(Take(CharacterOf(player)).empty());
}

TEST_F(PlayerTaskGameTest, DebugDisplaysFollowTheOptionsAndGoWithTheTask) {
  ScopedGameApp app;
  // Direction arrows on, and gauge and marker displays on for computer players.
  app.app.m_ShowDirections = 1;
  g_AiDisplayFlags[PlayerTask::kGaugeDisplay] = 1;
  g_AiDisplayFlags[PlayerTask::kMarkerDisplay] = 1;
  // Baseline, so the end can check that every instance the players made was freed.
  const size_t before = world.graphics.LiveCount();
  PlayerTask* person = MakePlayer(0, 0, true);
  // The person gets arrows but no gauge and no marker.
  EXPECT_EQ(person->GetDecisionGauge(0), nullptr);
  EXPECT_EQ(person->GetMarkerInstance(), -1);
  PlayerTask* computer = MakePlayer(1, 1, false);
  // Each of the four arrows starts hidden on frame 1.
  for (int arrow = 0; arrow < 4; ++arrow) {
    const int32_t instance = computer->GetArrowInstance(arrow);
    ASSERT_TRUE(world.graphics.IsLive(instance));
    EXPECT_FALSE(world.graphics.Get(instance).visible);
    EXPECT_EQ(world.graphics.Get(instance).frame, 1);
  }
  // The right arrow is turned half a turn, pi radians.
  EXPECT_FLOAT_EQ(
      world.graphics.Get(computer->GetArrowInstance(PlayerTask::kArrowRight)).rotation.z,
      3.14159265f);
  auto* gauge = dynamic_cast<FloatGaugeEntity*>(computer->GetDecisionGauge(13));
  ASSERT_NE(gauge, nullptr);
  // 36 gauges, one per decision; gauge 23 starts at 1.
  EXPECT_EQ(world.CountOf(FloatGaugeEntity::kTypeId), 36u);
  EXPECT_EQ(std::string(AIDecisionName(13)), "Create Combos (Next)");
  EXPECT_EQ(dynamic_cast<FloatGaugeEntity*>(computer->GetDecisionGauge(23))->GetValue(), 1.0f);
  EXPECT_TRUE(world.graphics.IsLive(computer->GetMarkerInstance()));
  ASSERT_NE(computer->GetMarkerEntity(), nullptr);
  EXPECT_EQ(computer->GetMarkerEntity()->GetTypeId(), TextEntity::kTypeId);

  // A held direction shows its arrow 50 from the character.
  Send(MSG_START_GAME, 0);
  // Down held, with the character at y -150, shows the down arrow at y -200, 50 below it, and
  // hides up.
  Send(MSG_INPUT_DOWN_PRESSED, 0);
  CharacterOf(person)->SetPosition(ZVector3(-100.0f, -150.0f, 0.0f));
  world.Step(40);
  const auto& down = world.graphics.Get(person->GetArrowInstance(PlayerTask::kArrowDown));
  EXPECT_TRUE(down.visible);
  EXPECT_EQ(down.position, ZVector3(-100.0f, -200.0f, 0.0f));
  EXPECT_FALSE(world.graphics.Get(person->GetArrowInstance(PlayerTask::kArrowUp)).visible);

  // Two frames pass before the counts are checked.
  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  world.Step(40);
  world.Step(40);
  EXPECT_EQ(world.CountOf(FloatGaugeEntity::kTypeId), 0u);
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);
  // Gauges, marker text and every instance are freed with the task.
  EXPECT_EQ(world.graphics.LiveCount(), before);
}

TEST_F(PlayerTaskGameTest, BoundsHoldTheBoatTheCharacterAndItsProbe) {
  PlayerTask* player = MakePlayer(1, 1, true);
  StandInCharacter* character = CharacterOf(player);
  BoatOf(player)->SetPosition(ZVector3(100.0f, -200.0f, 0.0f));  // radius 20
  character->SetPosition(ZVector3(110.0f, -185.0f, 0.0f));       // radius 10
  character->checkerPosition.Set(140.0f, -170.0f, 0.0f);
  character->checkerRadius = 5.0f;
  // The box spans all three circles. x: boat 80..120, character 100..120, probe 135..145, so
  // 80..145. y: boat -220..-180, character -195..-175, probe -175..-165, so -220..-165.
  const PlayerTask::Bounds box = player->GetBounds();
  EXPECT_EQ(box.minX, 80.0f);
  EXPECT_EQ(box.maxX, 145.0f);
  EXPECT_EQ(box.minY, -220.0f);
  EXPECT_EQ(box.maxY, -165.0f);
  float first = 0.0f, second = 0.0f;
  // Side 1 gets the range 65..255 and side 0 the mirrored -255..-65; 65 equals the box width, 145
  // - 80.
  player->GetMovementRange(1, &first, &second);
  EXPECT_EQ(first, 65.0f);
  EXPECT_EQ(second, 255.0f);
  player->GetMovementRange(0, &first, &second);
  EXPECT_EQ(first, -255.0f);
  EXPECT_EQ(second, -65.0f);

  // Fish food on the other half, sea life counts by half, readiness.
  EXPECT_FALSE(player->IsFishFoodOnOpponentSide());
  // Answers 3 for param 1 and 5 otherwise, so player 1's own count is 3 and its opponent's is 5.
  world.answers.Handle(MSG_GET_SEALIFE_COUNT,
                       [](Message* m) { *static_cast<int*>(m->data) = m->param == 1 ? 3 : 5; });
  EXPECT_EQ(player->GetOwnSeaLifeCount(), 3);
  EXPECT_EQ(player->GetOpponentSeaLifeCount(), 5);
  // Even with readyForAction false, IsCharacterBusy answers false.
  character->readyForAction = false;
  EXPECT_FALSE(player->IsCharacterBusy());
  EXPECT_TRUE(player->GetCharacterAimStatus());
}

TEST_F(PlayerTaskGameTest, TheEndOfAGamePurgesEverythingTheTaskKept) {
  PlayerTask* player = RunningPlayer(0);
  bool wasOn = false;
  Send(MSG_REVERSE_CONTROLS_ON, 0, &wasOn);
  Send(MSG_INPUT_LEFT_PRESSED, 0);
  world.Step(40);
  // The cleanup drops the character, boat and bubbles at once, while the task itself lasts until
  // the next frame.
  Send(MSG_END_OF_GAME_CLEANUP, 0);
  // The task's deletion waits for the next frame; meanwhile it knows no
  // character, boat or bubble and every message to them does nothing.
  EXPECT_EQ(player->GetCharacterEntity(), nullptr);
  EXPECT_EQ(player->GetBoatEntity(), nullptr);
  EXPECT_EQ(player->GetBubble(PlayerTask::kBubbleReversed), nullptr);
  int damage = 5;
  // These messages reach no entity and do nothing.
  Send(MSG_BOAT_DAMAGE, 0, &damage);
  Send(MSG_REVERSE_CONTROLS_OFF, 0);
  Send(MSG_INPUT_RIGHT_PRESSED, 0);
  EXPECT_TRUE(StandInScope::Live<StandInEntity>().empty());
  world.Step(40);
  EXPECT_EQ(PlayerTask::FromSide(0), nullptr);
}

// The contracts of the views, once against the real classes.
class PlayerTaskRealEntitiesTest : public GameWorldTest {};

TEST_F(PlayerTaskRealEntitiesTest, DrivesTheRealCharacterBoatAndBubble) {
  SetPlayerValues(world.store, 0, 0, true, CharacterEntity::kGrubType);
  world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(0));
  PlayerTask* player = PlayerTask::FromSide(0);
  ASSERT_NE(player, nullptr);
  CharacterEntity* character = player->GetCharacter();
  BoatEntity* boat = player->GetBoat();
  ASSERT_TRUE(character && boat);
  EXPECT_EQ(character->GetBoat(), boat);
  EXPECT_EQ(character->GetSide(), 0);
  EXPECT_EQ(boat->GetSide(), 0);
  EXPECT_FALSE(character->IsComputerPlayer());

  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  bool wasOn = false;
  world.root().SendMessage(MSG_REVERSE_CONTROLS_ON, 0, &wasOn);
  world.root().SendMessage(MSG_INPUT_RIGHT_PRESSED, 0, nullptr);
  // Updates the task directly instead of stepping the world.
  player->Update(40);
  // Reversed, the right press becomes a move-left request on the real character.
  EXPECT_TRUE(character->IsMoveLeftRequest());
  world.root().SendMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  EXPECT_TRUE(character->IsFirePressedRequest());
  auto* bubble = dynamic_cast<ThinkBubbleEntity*>(player->GetBubble(PlayerTask::kBubbleReversed));
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->IsStarted());
  EXPECT_EQ(bubble->GetSide(), 0);
  // Ending the reversal starts the real bubble's pop.
  world.root().SendMessage(MSG_REVERSE_CONTROLS_ENDING, 0, nullptr);
  EXPECT_TRUE(bubble->IsPopping());

  // Damage lands on the real boat once it can take it, and the lives
  // reach the HUD's message.
  character->SetReleased(true);
  // 80 frames of 40, so the boat can take damage.
  world.Run(80, 40);  // past the start's blinking
  const int health = boat->GetHealth();
  int damage = 10;
  world.root().SendMessage(MSG_BOAT_DAMAGE, 0, &damage);
  EXPECT_EQ(boat->GetHealth(), health - 10);
  world.messages.Clear();
  // Message 24016 with 2 in its data sets the boat's lives and sends one MSG_HUD_SET_LIVES
  // carrying 2.
  world.root().SendMessage(24016, 0, MessageDataFromInt(2));
  EXPECT_EQ(boat->GetLives(), 2);
  ASSERT_EQ(world.messages.Count(MSG_HUD_SET_LIVES), 1);
  EXPECT_EQ(world.messages.Of(MSG_HUD_SET_LIVES)[0].DataInt(), 2);
}

}  // namespace
