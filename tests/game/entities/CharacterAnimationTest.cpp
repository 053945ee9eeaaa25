// The character's animation state machine against the rig's clip times: the
// first draw, the transitions out of aiming (hit, panic, win, lose, swap),
// a move key held or tapped while aiming, the last bazooka use, thrown
// weapons and a hit while one charges, nothing to draw, paddling from idle,
// no draw while an own missile flies, and sinking.
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "GzwFile.h"
#include "ProbeEntity.h"
#include "StreamTestSupport.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/WeaponHudRecord.h"
#include "tasks/WeaponList.h"
#include "weapons/BazookaWeapon.h"
#include "weapons/Crosshair.h"

namespace {

constexpr int kFrame = 40;

class CharacterAnimationTest : public GameWorldTest {
 protected:
  void SetUp() override { WeaponTestRig::Install(world); }

  // The weapon list: weapons by name, each with a colour code.
  void LoadList(std::initializer_list<std::pair<std::string, int>> entries) {
    GzwFile file;
    file.weapons = {"Bazooka", "Grenade", "Dynamite", "Shotgun"};
    file.colours = {"Empty", "Yellow", "Red", "Green", "Purple", "Orange"};
    for (const auto& [name, colour] : entries) {
      const auto found = std::find(file.weapons.begin(), file.weapons.end(), name);
      file.entries.emplace_back(static_cast<int>(found - file.weapons.begin()), colour);
    }
    world.weapons().LoadFile(m_folder.Write("list.gzw", file.Bytes()).c_str());
  }
  // A character on side 0 (facing right) with a player to pass it the fire
  // control, its weapon aiming.
  CharacterEntity* Aiming(int type = 1201) {
    world.AddPlayer(0);
    CharacterEntity* character = world.AddCharacter(type, 0);
    EXPECT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
    return character;
  }
  // The clips played on an instance since the calls were last cleared.
  std::vector<std::string> ClipsOn(int32_t instance) {
    std::vector<std::string> clips;
    const std::string prefix = "PlayAnimation " + std::to_string(instance) + " ";
    for (const std::string& call : world.graphics.CallsOf("PlayAnimation")) {
      if (call.rfind(prefix, 0) != 0) continue;
      const std::string rest = call.substr(prefix.size());
      clips.push_back(rest.substr(0, rest.find(' ')));
    }
    return clips;
  }
  bool Played(int32_t instance, const std::string& clip) {
    const std::vector<std::string> clips = ClipsOn(instance);
    return std::find(clips.begin(), clips.end(), clip) != clips.end();
  }
  // Frames of 40 ms until the state changes from the current one.
  int FramesInState(const CharacterEntity& character, int limit = 100) {
    const int state = character.GetAnimState();
    for (int frame = 1; frame <= limit; ++frame) {
      world.Step(kFrame);
      if (character.GetAnimState() != state) return frame;
    }
    return -1;
  }
  static int Frames(float seconds) { return static_cast<int>(seconds * 1000 / kFrame + 0.5f); }

  TempFolder m_folder;
};

TEST_F(CharacterAnimationTest, TheFirstDrawFollowsTheClipTimes) {
  world.AddPlayer(0);
  CharacterEntity* character = world.AddCharacter(1201, 0);
  const int32_t model = character->GetInstance();
  EXPECT_EQ(character->GetAnimState(), 0);
  // "Start" (0.4 s) ends, then "Start" again with "DrawPrep" behind it.
  EXPECT_NEAR(FramesInState(*character), Frames(0.4f) + 1, 1);
  EXPECT_EQ(character->GetAnimState(), 1);
  EXPECT_EQ(ClipsOn(model).back(), "DrawPrep");
  EXPECT_NEAR(FramesInState(*character), Frames(0.4f + 0.2f), 1);
  // Drawn: a bazooka from the list, hung on the hand, "Draw".
  EXPECT_EQ(character->GetAnimState(), 2);
  EXPECT_EQ(ClipsOn(model).back(), "Draw");
  BaseWeapon* weapon = character->GetHeldWeapon();
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->GetTypeId(), BazookaWeapon::kTypeId);
  int colour = 0;
  EXPECT_EQ(world.weapons().GetWeapon(0, &colour), BazookaWeapon::kTypeId);
  EXPECT_EQ(weapon->GetColour(), colour);
  EXPECT_FALSE(weapon->IsStorable());
  EXPECT_EQ(character->GetWeaponListIndex(), 1);
  EXPECT_EQ(world.graphics.Get(weapon->GetInstance()).parent, model);
  EXPECT_EQ(world.graphics.Get(weapon->GetInstance()).parentNode, "CharHand");
  const std::vector<std::string> sounds = world.audio.PlayedNames();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "WeaponPutAway"), sounds.end());
  EXPECT_EQ(sounds.back(), "WeaponDraw");
  // Aiming once "Draw" (0.3 s) is done; the aim clip eases to 3 - 6 a / pi.
  EXPECT_TRUE(weapon->IsReady());
  world.Run(Frames(0.3f) + 1, kFrame);
  EXPECT_TRUE(weapon->IsAiming());
  EXPECT_TRUE(weapon->GetCrosshair()->IsLit());
  world.Run(10, kFrame);
  EXPECT_TRUE(character->IsAimSettled());
  EXPECT_NEAR(world.graphics.Get(model).clipSettings.at("FireAim").time, 1.5f, 0.01f);
  EXPECT_EQ(world.graphics.Get(model).clipSettings.at("FireAim").weight, 1.0f);
  EXPECT_TRUE(character->IsReady());
  // The weapon points up and right at pi / 4 from straight up.
  const ZVector3 aim = character->GetWeaponAimDirection();
  EXPECT_NEAR(aim.x, aim.y, 0.5f);
  EXPECT_GT(aim.x, 0.0f);
}

TEST_F(CharacterAnimationTest, TransitionsOutOfAiming) {
  struct Case {
    const char* name;
    void (*act)(CharacterEntity&);
    int state;
    const char* clip;  // played on the model
    bool onBoat;       // and on the boat
    float seconds;     // until the state is left (0: it is not left)
    int next;
  };
  const Case cases[] = {
      {"hit", [](CharacterEntity& c) { c.OnHit(); }, 8, "Hit", false, 0.5f, 0},
      {"panic", [](CharacterEntity& c) { c.OnPanic(); }, 9, "Panic", true, 1.0f, 0},
      {"win", [](CharacterEntity& c) { c.Win(); }, 13, "RWin", true, 0.0f, 13},
      {"lose", [](CharacterEntity& c) { c.Lose(); }, 14, "RLose", true, 0.0f, 14},
      {"swap", [](CharacterEntity& c) {
         c.PushWeapon(1626, 3);
         c.SwapWeapon();
       }, 1, "BackDraw", false, 0.2f, 2},
  };
  world.AddPlayer(0);
  for (const Case& c : cases) {
    CharacterEntity* character = world.AddCharacter(1201, 0);
    ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character)) << c.name;
    const int32_t model = character->GetInstance();
    const int32_t boat = character->GetBoat()->GetInstance();
    world.graphics.ClearCalls();
    c.act(*character);
    world.Step(kFrame);
    EXPECT_EQ(character->GetAnimState(), c.state) << c.name;
    EXPECT_TRUE(Played(model, c.clip)) << c.name;
    EXPECT_EQ(Played(boat, c.clip), c.onBoat) << c.name;
    if (c.seconds > 0.0f) {
      EXPECT_NEAR(FramesInState(*character), Frames(c.seconds), 1) << c.name;
      EXPECT_EQ(character->GetAnimState(), c.next) << c.name;
    } else {
      // "Start" and the pose behind it.
      world.graphics.ClearCalls();
      world.Run(Frames(0.4f + 1.0f) + 2, kFrame);
      EXPECT_EQ(character->GetAnimState(), c.next) << c.name;
      // The lose pose is played again when it ends; the win pose is not.
      EXPECT_EQ(Played(model, c.clip), c.next == 14) << c.name;
    }
    character->GetBoat()->SetAlive(false);
    character->SetAlive(false);
    world.Step(kFrame);
  }
}

TEST_F(CharacterAnimationTest, TheSwapDrawsTheStackedWeaponAfterTheBackDraw) {
  CharacterEntity* character = Aiming();
  const EntityRef listWeapon(character->GetHeldWeapon());
  character->PushWeapon(1627, 4);
  character->SwapWeapon();
  world.Run(Frames(0.2f) + 2, kFrame);
  // The list weapon went back to the list; the crate bazooka came out.
  EXPECT_FALSE(listWeapon);
  EXPECT_EQ(character->GetWeaponListIndex(), 0);
  ASSERT_NE(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetHeldWeapon()->GetTypeId(), 1627);
  EXPECT_TRUE(character->IsFromStack());
  EXPECT_EQ(character->GetAnimState(), 2);
}

TEST_F(CharacterAnimationTest, HoldingAMoveKeyWhileAimingNudgesPaddlesAndPutsTheWeaponAway) {
  CharacterEntity* character = Aiming();
  BoatEntity* boat = character->GetBoat();
  const EntityRef weapon(character->GetHeldWeapon());
  ASSERT_EQ(boat->GetState(), BoatEntity::kFacingRight);
  const float x = boat->GetPosition().x;
  // The first frame nudges the boat by 20 and paddles it.
  character->MoveRight();
  world.Step(kFrame);
  EXPECT_NEAR(boat->GetVelocity().x, 20.0f, 1e-3f);
  EXPECT_EQ(boat->GetState(), BoatEntity::kPaddlingRight);
  // Held on, it paddles every frame; after 0.2 s the weapon goes away.
  int frames = 1;
  while (character->GetAnimState() == 2 && frames < 20) {
    character->MoveRight();
    world.Step(kFrame);
    ++frames;
    if (character->GetAnimState() == 2) {
      EXPECT_EQ(boat->GetState(), BoatEntity::kPaddlingRight);
    }
  }
  EXPECT_NEAR(frames, Frames(0.2f) + 1, 1);
  EXPECT_EQ(character->GetAnimState(), 1);
  EXPECT_TRUE(Played(character->GetInstance(), "BackDraw"));
  EXPECT_GT(boat->GetPosition().x, x);
  // Once "BackDraw" is done the draw step puts it away and goes paddling.
  for (int frame = 0; frame <= Frames(0.2f) && weapon; ++frame) {
    character->MoveRight();
    world.Step(kFrame);
  }
  EXPECT_FALSE(weapon);
  EXPECT_EQ(character->GetAnimState(), 6);
  EXPECT_EQ(character->GetWeaponListIndex(), 0);  // the same entry next time
}

TEST_F(CharacterAnimationTest, ATapShorterThanAFifthOfASecondKeepsTheWeapon) {
  CharacterEntity* character = Aiming();
  const EntityRef weapon(character->GetHeldWeapon());
  for (int frame = 0; frame < 3; ++frame) {
    character->MoveLeft();
    world.Step(kFrame);
  }
  world.Run(20, kFrame);
  EXPECT_EQ(character->GetAnimState(), 2);
  EXPECT_TRUE(weapon);
  EXPECT_EQ(character->GetHeldWeapon(), weapon.Get());
  // A nudge left while facing right starts the turn.
  EXPECT_TRUE(character->GetBoat()->FacesLeft() ||
              character->GetBoat()->GetState() == BoatEntity::kTurningLeft);
}

TEST_F(CharacterAnimationTest, TheLastBazookaUseDrawsTheNextBazookaWithoutTheBackDraw) {
  StandInWeapon::Register shotguns(1304, StandInWeapon::Config());
  LoadList({{"Bazooka", 2}, {"Bazooka", 3}, {"Shotgun", 0}});
  CharacterEntity* character = Aiming();
  const int32_t model = character->GetInstance();
  const EntityRef first(character->GetHeldWeapon());
  world.graphics.ClearCalls();
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
  world.Step(kFrame);  // pressed and released in one frame: fired
  EXPECT_EQ(character->GetAnimState(), 3);
  EXPECT_EQ(ClipsOn(model), std::vector<std::string>{"Fire"});
  EXPECT_NEAR(FramesInState(*character), Frames(0.25f) + 1, 1);
  // The next entry is a bazooka too: out of the list straight away.
  EXPECT_EQ(character->GetAnimState(), 2);
  EXPECT_FALSE(Played(model, "BackDraw"));
  EXPECT_FALSE(first);
  ASSERT_NE(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetHeldWeapon()->GetColour(), 3);
  EXPECT_EQ(character->GetWeaponListIndex(), 2);

  // Its last use is followed by a shotgun: the back-draw, then the draw.
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
  world.graphics.ClearCalls();
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
  world.Step(kFrame);
  FramesInState(*character);
  EXPECT_EQ(character->GetAnimState(), 1);
  EXPECT_TRUE(Played(model, "BackDraw"));
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 2, 50));
  EXPECT_EQ(character->GetHeldWeapon()->GetTypeId(), 1304);
}

TEST_F(CharacterAnimationTest, AThrownWeaponIsAimedThrownAfterTheDelayAndFromTheHand) {
  StandInWeapon::Config grenade;
  grenade.thrown = true;
  StandInWeapon::Register grenades(1305, grenade);
  LoadList({{"Grenade", 2}});
  world.AddPlayer(0);
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 4));
  EXPECT_EQ(ClipsOn(character->GetInstance()).back(), "DrawThrown");
  world.Run(Frames(0.3f) + 2, kFrame);
  auto* weapon = static_cast<StandInWeapon*>(character->GetHeldWeapon());
  EXPECT_TRUE(weapon->IsAiming());
  EXPECT_EQ(world.graphics.Get(character->GetInstance()).clipSettings.at("ThrowAim").weight, 1.0f);
  // While it charges, move keys do nothing.
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  world.Step(kFrame);
  ASSERT_TRUE(weapon->IsCharging());
  const float x = character->GetBoat()->GetVelocity().x;
  character->MoveRight();
  world.Step(kFrame);
  EXPECT_EQ(character->GetBoat()->GetVelocity().x, x);
  EXPECT_EQ(character->GetAnimState(), 4);
  // Released: "Throw", and the weapon leaves the hand 0.33 s later.
  world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
  world.Step(kFrame);
  EXPECT_EQ(character->GetAnimState(), 5);
  EXPECT_NEAR(character->GetFireDelay(), 0.33f, 1e-6f);
  EXPECT_EQ(ClipsOn(character->GetInstance()).back(), "Throw");
  StandInWeapon::Calls().clear();
  EXPECT_NEAR(FramesInState(*character), Frames(0.33f) + 1, 1);
  EXPECT_EQ(character->GetAnimState(), 0);
  EXPECT_EQ(StandInWeapon::Calls(), std::vector<std::string>{"FireAt"});
}

TEST_F(CharacterAnimationTest, AHitWhileAGrenadeChargesThrowsItFromTheHandAtOnce) {
  StandInWeapon::Config grenade;
  grenade.thrown = true;
  StandInWeapon::Register grenades(1305, grenade);
  LoadList({{"Grenade", 3}});
  CharacterEntity* character = Aiming();
  auto* weapon = static_cast<StandInWeapon*>(character->GetHeldWeapon());
  ASSERT_NE(weapon, nullptr);
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  world.Step(kFrame);
  ASSERT_TRUE(weapon->IsCharging());
  StandInWeapon::Calls().clear();
  const EntityRef ref(weapon);
  character->OnHit();
  world.Step(kFrame);
  EXPECT_EQ(StandInWeapon::Calls(), (std::vector<std::string>{"Fire", "FireAt"}));
  // Finished, so the hit's pose put it away for good.
  EXPECT_FALSE(ref);
  EXPECT_EQ(character->GetAnimState(), 8);
}

TEST_F(CharacterAnimationTest, WithNothingToDrawItBreathesUntilAWeaponComes) {
  world.weapons().FillRandom(0);
  world.AddPlayer(0);
  CharacterEntity* character = world.AddCharacter(1208, 0);
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 15));
  EXPECT_TRUE(Played(character->GetBoat()->GetInstance(), "BackDrawPrep"));
  world.graphics.ClearCalls();
  world.Run(Frames(1.5f) + 3, kFrame);
  EXPECT_TRUE(Played(character->GetInstance(), "Breathe"));
  EXPECT_TRUE(Played(character->GetBoat()->GetInstance(), "Breathe"));
  // A weapon from a crate: drawn from the stack.
  character->PushWeapon(1628, 5);
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 2));
  EXPECT_EQ(character->GetHeldWeapon()->GetTypeId(), 1628);
  EXPECT_EQ(character->GetHeldWeapon()->GetColour(), 5);
}

TEST_F(CharacterAnimationTest, PaddlingFromIdleAndBack) {
  struct Case {
    int type;
    const char* prep;      // the clip that leads to paddling
    const char* back;      // the clip when the key is let go
    int stateAfterLetGo;
  };
  world.AddPlayer(0);
  for (const Case& c : {Case{1208, "MovePrep", "BackMovePrep", 0},
                        Case{1201, "DrawPaddle", "BackDrawPaddle", 1}}) {
    CharacterEntity* character = world.AddCharacter(c.type, 0);
    const int32_t model = character->GetInstance();
    // Held from the start.
    int frames = 0;
    while (character->GetAnimState() != 7 && frames < 100) {
      character->MoveRight();
      world.Step(kFrame);
      ++frames;
    }
    ASSERT_EQ(character->GetAnimState(), 7) << c.type;
    EXPECT_TRUE(Played(model, c.prep)) << c.type;
    // Type 1201 goes through the draw with the paddle in hand.
    EXPECT_EQ(Played(model, "DrawPrep"), c.type == 1201);
    EXPECT_EQ(character->GetHandMarker() != -1, c.type == 1201);
    world.graphics.ClearCalls();
    for (int frame = 0; frame < 20; ++frame) {
      character->MoveRight();
      world.Step(kFrame);
    }
    EXPECT_TRUE(Played(model, "Move")) << c.type;
    EXPECT_TRUE(world.audio.PlayCount(character->GetVoiceName() + "Boat") > 0);
    world.graphics.ClearCalls();
    world.Step(kFrame);  // let go
    EXPECT_TRUE(Played(model, c.back)) << c.type;
    EXPECT_EQ(character->GetAnimState(), c.stateAfterLetGo) << c.type;
    character->GetBoat()->SetAlive(false);
    character->SetAlive(false);
    world.Step(kFrame);
  }
}

TEST_F(CharacterAnimationTest, NoWeaponIsDrawnWhileAnOwnMissileFlies) {
  world.AddPlayer(0);
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  BaseEntity* missile = world.Create(ProbeEntity::kTypeId);
  world.root().SendMessage(MSG_ADD_MISSILE, 0, missile);
  EXPECT_EQ(character->GetMissileCount(), 1);
  world.Run(60, kFrame);
  EXPECT_EQ(character->GetAnimState(), 1);
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
  world.root().SendMessage(MSG_REMOVE_MISSILE, 0, missile);
  EXPECT_TRUE(WeaponTestRig::RunUntilState(world, *character, 2, 20));
}

TEST_F(CharacterAnimationTest, SinkingStowsPlaysSinkPrepOnBothLosesALifeAndBubbles) {
  CharacterEntity* character = Aiming();
  BoatEntity* boat = character->GetBoat();
  world.Run(80, kFrame);  // past the boat's blink
  const EntityRef weapon(character->GetHeldWeapon());
  const int lives = boat->GetLives();
  const int32_t model = character->GetInstance();
  world.graphics.ClearCalls();
  boat->ApplyDamage(1000, 1);
  ASSERT_LE(boat->GetHealth(), 0);
  world.Step(kFrame);
  EXPECT_EQ(character->GetAnimState(), 11);
  EXPECT_EQ(ClipsOn(model), std::vector<std::string>{"SinkPrep"});
  EXPECT_EQ(ClipsOn(boat->GetInstance()), std::vector<std::string>{"SinkPrep"});
  EXPECT_EQ(boat->GetLives(), lives - 1);
  world.Step(kFrame);
  EXPECT_FALSE(weapon);
  // Bubbles from the model's bubble node every 0.14 s.
  const int before = world.graphics.CreatedCount(BubbleEntity::kSprite);
  world.Run(Frames(0.56f), kFrame);
  EXPECT_NEAR(world.graphics.CreatedCount(BubbleEntity::kSprite) - before, 4, 1);
  // After "SinkPrep", "SinkLoop" on both and the boat's countdown.
  world.Run(Frames(0.3f), kFrame);
  EXPECT_TRUE(Played(model, "SinkLoop"));
  EXPECT_TRUE(boat->IsSinkCountdownStarted());
  EXPECT_EQ(boat->GetLives(), lives - 1);  // once only
  // The boat comes back: "Start", idle, and a weapon drawn again.
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 0, 150));
  EXPECT_GT(boat->GetHealth(), 0);
  EXPECT_TRUE(WeaponTestRig::RunUntilState(world, *character, 2, 100));
}

}  // namespace
