// The boat: construction and reset, facing per side, wall bounces and their
// sound, damage (the computer side's factor, the respawn blink, sinking and
// its messages), health and lives, the sink countdown with its sound, the
// title-letter chains, the sea monster's hold, surf spray, the water of each
// half and the tilt.
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "app/GameSwitches.h"
#include "entities/BlockContentsEntity.h"
#include "entities/BoatEntity.h"
#include "entities/SurfletEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameObjectValue.h"
#include "tasks/PlayerTask.h"

namespace {

// Tests of BoatEntity run on the GameWorldTest fixture. The fixture's world creates entities,
// advances them in frames (Step for one, Run for a count, usually 40 ms each), records every
// message sent, and fakes audio, graphics and the game data store. Most tests start from
// ReadyBoat, a boat whose collision radius they choose and whose respawn blink is already over.
// They then push it with setters or damage, step the world, and check its state along with the
// messages, sounds and graphics it produced. Messages sent at once can be checked before a step;
// posted announcements appear only after the next one.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr int kBlinkFrames = 80;  // 3.2 s of 40 ms frames: past the respawn blink

// Block contents whose index a test sets; it stays where the test puts it
// (a real piece dies at its first touch), so a boat touches it every frame.
class TestContents : public BlockContentsEntity {
 public:
  // Factory registered by m_contents below, so while the fixture lives, every world.Create of the
  // block contents type builds a TestContents; the int argument is ignored.
  static BaseEntity* Make(int) { return new TestContents(); }
  // The empty override is what keeps the piece alive and in place on contact.
  void OnCollision(BaseEntity*, const ZVector3*, const ZVector3*) override {}
  // Returns this so a call can be chained onto Contents(...); z is always 0, and the radius of 10
  // lets a boat of radius 15 centred on it overlap it.
  TestContents* Set(int contents, float x = 0, float y = 0) {
    m_contents = contents;
    m_position.Set(x, y, 0);
    m_shape.SetCircle(10);
    m_shape.SetMasks(kCategoryFloating, 0x421);
    return this;
  }
};

class BoatEntityTest : public GameWorldTest {
 protected:
  // Type 1211 is the boat whose model id, 4000001, is the record ReadyBoat overwrites.
  BoatEntity* Boat(int type = 1211) { return world.Create<BoatEntity>(type); }
  // A boat of the record with collision radius r, past its blink.
  BoatEntity* ReadyBoat(float radius = 0.0f) {
    BoatRecord record = BoatRecord::Default();
    // Float 7 of the record is the collision radius; 0 makes the boat a point.
    record.SetFloat(7, radius);
    world.store.SetValue(GameDataStore::kKindBoat, 4000001, false, &record);
    BoatEntity* boat = Boat();
    // 80 frames of 40 ms is 3200 ms, past the blink that ends between 2960 and 3160 ms in the
    // blink test.
    world.Run(kBlinkFrames, 40);
    return boat;
  }
  TestContents* Contents(int index) {
    // The static_cast holds only because m_contents swaps the creator for this type.
    return static_cast<TestContents*>(world.Create(BlockContentsEntity::kTypeId))->Set(index);
  }

  ScopedEntityCreator m_contents{BlockContentsEntity::kTypeId, &TestContents::Make};
};

TEST_F(BoatEntityTest, AFreshBoatIsResetFullOfHealthAndBlinking) {
  BoatEntity* boat = Boat();
  ASSERT_NE(boat, nullptr);
  EXPECT_STREQ(boat->GetName(), "Boat");
  EXPECT_TRUE(boat->AnnounceRemoval());
  EXPECT_EQ(boat->GetModelId(), 4000001);
  EXPECT_EQ(world.graphics.Get(boat->GetInstance()).resourceId, BoatEntity::kGrubModel);
  EXPECT_EQ(boat->GetCollisionShape().GetCategory(), 32);
  EXPECT_EQ(boat->GetCollisionShape().GetCollidesWith(), 0x7FEA);
  EXPECT_EQ(boat->GetHealth(), 100);
  EXPECT_EQ(boat->GetLives(), 3);
  EXPECT_TRUE(boat->IsBlinking());
  EXPECT_FALSE(boat->IsVulnerable());
  // While blinking, IsVulnerable is false even though the stored flag is true, so the blink
  // overrides the flag.
  EXPECT_TRUE(boat->GetVulnerableFlag());
  EXPECT_EQ(world.messages.Of(MSG_HUD_SET_HEALTH_MAX).back().DataInt(), 100);
  EXPECT_EQ(world.messages.Of(MSG_HUD_SET_LIVES).back().DataInt(), 3);
  // Models without a resource still float undrawn; the goat has its own.
  EXPECT_EQ(Boat(1212)->GetInstance(), -1);
  EXPECT_EQ(world.graphics.Get(Boat(1218)->GetInstance()).resourceId, BoatEntity::kGoatModel);
}

TEST_F(BoatEntityTest, SideZeroRespawnsFacingRightEveryOtherSideLeft) {
  BoatEntity* boat = Boat();
  for (int side : {0, 1, 2, 3}) {
    boat->SetSide(side);
    // NudgeLeft and the velocity make the state non-default, so each Reset is seen to restore
    // facing, heading, velocity and rotation.
    boat->NudgeLeft();
    boat->SetVelocity(5, 5, 0);
    boat->Reset();
    EXPECT_EQ(boat->GetState(), side == 0 ? BoatEntity::kFacingRight : BoatEntity::kFacingLeft)
        << side;
    EXPECT_EQ(boat->GetHeading(), side == 0 ? kHalfPi : -kHalfPi) << side;
    EXPECT_EQ(boat->FacesRight(), side == 0) << side;
    EXPECT_EQ(boat->GetVelocity(), ZVector3(0, 0, 0)) << side;
    // The rotation's y component carries the heading; x and z stay 0.
    EXPECT_EQ(boat->GetRotation(), ZVector3(0, boat->GetHeading(), 0)) << side;
  }
}

TEST_F(BoatEntityTest, HeldAtTheRightEdgeItBouncesLeftNextFrameAtLeast20) {
  const struct {
    float speed;
    bool sounds;
  } cases[] = {{5, false}, {30, false}, {100, true}};
  for (const auto& c : cases) {
    // A point of a boat: nothing but the edge holds it.
    BoatEntity* boat = ReadyBoat(0.0f);
    // At 319.9 with radius 0, the first step carries the boat to the edge, where it is held at
    // exactly 320.
    boat->SetPosition(319.9f, boat->GetPosition().y, 15);
    boat->SetVelocity(c.speed, 0, 0);
    const int bouncesBefore = world.audio.PlayCount("BounceRubber");
    world.Step(40);
    EXPECT_EQ(boat->GetPosition().x, 320.0f) << c.speed;
    world.Step(40);
    // Drag per 40 ms frame is 0.2 raised to 0.04 s, about 0.9377, so two frames keep about 0.879
    // of the speed.
    const float drag = std::pow(0.2f, 0.04f);
    EXPECT_LE(boat->GetVelocity().x, -20.0f) << c.speed;
    // Worked cases: 100 becomes about 87.9, 30 about 26.4, and 5 about 4.4, which is raised to the
    // 20 floor; the bounce reverses whichever is larger.
    EXPECT_NEAR(boat->GetVelocity().x, -std::max(20.0f, c.speed * drag * drag), 0.01f) << c.speed;
    EXPECT_LT(boat->GetPosition().x, 320.0f) << c.speed;
    const int bounces = world.audio.PlayCount("BounceRubber") - bouncesBefore;
    // Only the 100 case plays the rubber sound, so the threshold lies between about 26 and 88.
    EXPECT_EQ(bounces, c.sounds ? 1 : 0) << c.speed;
    if (c.sounds) {
      const FakeAudioResources::Play& play = world.audio.Plays().back();
      EXPECT_EQ(play.name, "BounceRubber");
      EXPECT_EQ(world.audio.GetVolume(play.handle), 1.0f);
    }
    // The boat is killed and a frame stepped so its removal is processed before the next case
    // builds another.
    boat->SetAlive(false);
    world.Step(40);
  }
}

TEST_F(BoatEntityTest, WallsBounceTheBoatAwayFromTheirSideTheDividerByItsContact) {
  // A boat of radius 20 held at the edge lies in the right wall with its
  // centre on the wall's line: it still goes left.
  BoatEntity* boat = ReadyBoat(20.0f);
  boat->SetPosition(320, boat->GetPosition().y, 15);
  boat->SetVelocity(40, 0, 0);
  boat->SetBounceSide(true);
  world.Step(40);
  // Even a slow push leaves the wall at least 20 to the left.
  EXPECT_LE(boat->GetVelocity().x, -20.0f);
  // The left wall, met before the edge.
  boat->SetPosition(-310, boat->GetPosition().y, 15);
  boat->SetVelocity(-10, 0, 0);
  world.Step(40);
  EXPECT_GE(boat->GetVelocity().x, 20.0f);
  // A divider contact to the right of the boat sends it left.
  boat->SetPosition(-100, boat->GetPosition().y, 15);
  ScopedEntityCreator dividers(1111, &StubEntity::Make);
  // The stub's config is reset to its defaults before the divider is created from it.
  StubEntity::c_next = StubEntityConfig{};
  BaseEntity* divider = world.Create(1111);
  const ZVector3 point(boat->GetPosition().x + 5, boat->GetPosition().y, 0);
  // The contact point lies 5 units right of the boat's centre; the normal is null, so only the
  // point's side decides the bounce direction.
  boat->OnCollision(divider, &point, nullptr);
  world.Step(40);
  EXPECT_LE(boat->GetVelocity().x, -20.0f);
}

TEST_F(BoatEntityTest, DamageIsScaledForAComputerPlayedSideOnly) {
  const struct {
    const char* who;
    int player;  // -1 none, 0 person, 1 computer
    int lost;
  } cases[] = {{"no player", -1, 25}, {"a person", 0, 25}, {"the computer", 1, 12}};
  for (const auto& c : cases) {
    // The second argument is true only for a person.
    if (c.player >= 0) world.AddPlayer(0, c.player == 0);
    BoatEntity* boat = ReadyBoat();
    // Keep registers the payload type of each id so Data can read the payload back below.
    world.messages.Keep<std::array<int32_t, 2>>(MSG_BOAT_DAMAGED);
    world.messages.Keep<std::array<int32_t, 3>>(MSG_INPUT_ADD_RUMBLE);
    world.messages.Clear();
    // False means the hit landed and the boat still floats; other tests see true when a hit is
    // refused or sinks the boat.
    EXPECT_FALSE(boat->ApplyDamage(25, 1)) << c.who;
    EXPECT_EQ(boat->GetHealth(), 100 - c.lost) << c.who;
    EXPECT_EQ(world.messages.Of(MSG_HUD_SET_HEALTH).back().DataInt(), 100 - c.lost) << c.who;
    const auto damaged = world.messages.Of(MSG_BOAT_DAMAGED);
    ASSERT_EQ(damaged.size(), 1u) << c.who;
    using Damage = std::array<int32_t, 2>;
    // The payload is the health actually lost followed by the source passed to ApplyDamage.
    EXPECT_EQ(*damaged[0].Data<Damage>(), (Damage{c.lost, 1})) << c.who;
    const auto rumble = world.messages.Of(MSG_INPUT_ADD_RUMBLE);
    ASSERT_EQ(rumble.size(), 1u) << c.who;
    using Rumble = std::array<int32_t, 3>;
    // Only the last rumble field follows the damage; the other two are fixed in all three cases.
    EXPECT_EQ(*rumble[0].Data<Rumble>(), (Rumble{0, 210, c.lost})) << c.who;
    boat->SetAlive(false);
    world.Step(40);
  }
}

TEST_F(BoatEntityTest, NoDamageWhileBlinkingOrShieldedAndTheBlinkLastsThreeSeconds) {
  BoatEntity* boat = Boat();
  const int32_t model = boat->GetInstance();
  // A fresh boat is still blinking, so the hit is refused with true, and neither health nor
  // messages change.
  EXPECT_TRUE(boat->ApplyDamage(50, 1));
  EXPECT_EQ(boat->GetHealth(), 100);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_DAMAGED), 0);
  // Half of each 0.1 s cycle hidden, for 3 s.
  int hiddenFrames = 0;
  // 148 frames of 20 ms make 2960 ms; hiding half the time gives about 74 hidden frames, and the
  // 50 to 90 bounds allow for the phase.
  for (int frame = 0; frame < 148; ++frame) {
    world.Step(20);
    if (!world.graphics.Get(model).visible) ++hiddenFrames;
  }
  EXPECT_GT(hiddenFrames, 50);
  EXPECT_LT(hiddenFrames, 90);
  EXPECT_TRUE(boat->IsBlinking());
  // Another 200 ms brings the total to 3160 ms, past the blink, and the model is shown again.
  world.Run(5, 40);
  EXPECT_FALSE(boat->IsBlinking());
  EXPECT_TRUE(world.graphics.Get(model).visible);
  // With the blink over, only the vulnerable flag refuses the hit.
  boat->SetVulnerable(false);
  EXPECT_TRUE(boat->ApplyDamage(50, 1));
  EXPECT_EQ(boat->GetHealth(), 100);
  boat->SetVulnerable(true);
  EXPECT_FALSE(boat->ApplyDamage(50, 1));
  EXPECT_EQ(boat->GetHealth(), 50);
}

TEST_F(BoatEntityTest, SinkingByAnOpponentAnnouncesItEndsTheSidesEffectsAndScores) {
  BoatEntity* boat = ReadyBoat();
  boat->SetSide(1);
  // Freezing the side first makes the unfreeze messages observable when the boat sinks.
  boat->SetFrozen(true);
  world.messages.Clear();
  // 150 exceeds the 100 health, and source 2 is an opponent of side 1.
  EXPECT_TRUE(boat->ApplyDamage(150, 2));
  EXPECT_EQ(boat->GetState(), BoatEntity::kSinking);
  // Sent at once, in order; the announcements are posted.
  EXPECT_EQ(world.messages.Ids(),
            (std::vector<int>{MSG_HUD_SET_HEALTH, MSG_BOAT_DAMAGED, MSG_UNFREEZE_SIDE,
                              MSG_DAMAGE_FACTOR_OFF, MSG_SPEED_UP_OFF, MSG_REVERSE_CONTROLS_OFF,
                              MSG_UNFREEZE_SIDE, MSG_CLEAR_PLAYER_INPUT}));
  // The input cleared is that of the boat's side, 1.
  EXPECT_EQ(world.messages.Of(MSG_CLEAR_PLAYER_INPUT)[0].param, 1);
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_SOUND_BOAT_SUNK), 1);
  EXPECT_EQ(world.messages.Of(MSG_BOAT_SUNK)[0].param, 1);
  // The sinking voice goes to the source, 2, and so does the 500-point score.
  EXPECT_EQ(world.messages.Of(MSG_VOICE_OPPONENT_SUNK)[0].param, 2);
  const RecordedMessage score = world.messages.Of(MSG_ADD_SCORE)[0];
  EXPECT_EQ(score.param, 2);
  EXPECT_EQ(score.DataInt(), 500);
  // Further damage while sinking changes the health but announces no sinking.
  world.messages.Clear();
  // Damage while sinking returns true and is not announced as a second sinking on the next step.
  EXPECT_TRUE(boat->ApplyDamage(10, 0));
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_SUNK), 0);
}

TEST_F(BoatEntityTest, SunkByItsOwnSideNobodyScores) {
  BoatEntity* boat = ReadyBoat();
  boat->SetSide(1);
  // Source 3 counts as the boat's own side here, so the sinking is announced with no score and no
  // opponent voice.
  EXPECT_TRUE(boat->ApplyDamage(100, 3));
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_SUNK), 1);
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 0);
  EXPECT_EQ(world.messages.Count(MSG_VOICE_OPPONENT_SUNK), 0);
}

TEST_F(BoatEntityTest, SinkBubblesFollowTheBoatUntilTheResetOrItsEnd) {
  // The sound is made long enough that it can end only by the boat stopping it.
  world.audio.SetSoundLength("SinkBubbles", 100000);
  for (bool killed : {false, true}) {
    BoatEntity* boat = ReadyBoat();
    boat->ApplyDamage(100, 1);
    world.Run(3, 40);
    // Three frames after sinking, no sound has started yet; StartSinkCountdown starts it on the
    // next step.
    EXPECT_EQ(boat->GetSinkSound(), 0);  // not before the countdown
    boat->StartSinkCountdown();
    world.Step(40);
    const int sound = boat->GetSinkSound();
    ASSERT_NE(sound, 0);
    EXPECT_EQ(world.audio.Plays().back().name, "SinkBubbles");
    world.Run(10, 40);
    EXPECT_EQ(boat->GetSinkSound(), sound);
    EXPECT_TRUE(world.audio.IsKnown(sound));
    // While counting down, the boat moves downward.
    EXPECT_LT(boat->GetVelocity().y, 0.0f);
    if (killed) {
      boat->SetAlive(false);
      // Killing the boat stops the sound at once, without waiting for a step.
      EXPECT_FALSE(world.audio.IsKnown(sound));
      world.Step(40);
      continue;
    }
    // 1 + 10 + 70 frames make 3240 ms since the countdown began; by then the sound has ended and
    // the boat has been reset, full and blinking.
    world.Run(70, 40);  // 3 s after the countdown began
    EXPECT_FALSE(world.audio.IsKnown(sound));
    EXPECT_EQ(boat->GetHealth(), 100);
    EXPECT_TRUE(boat->IsBlinking());
    EXPECT_NE(boat->GetState(), BoatEntity::kSinking);
    boat->SetAlive(false);
    world.Step(40);
  }
}

TEST_F(BoatEntityTest, HealthAndLives) {
  BoatEntity* boat = ReadyBoat();
  boat->ApplyDamage(60, 1);
  world.messages.Clear();
  boat->RestoreHealth();
  EXPECT_EQ(boat->GetHealth(), 100);
  // The HUD health is sent at once; the restoring sound only after the next step.
  EXPECT_EQ(world.messages.Of(MSG_HUD_SET_HEALTH).back().DataInt(), 100);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_SOUND_HEALTH_RESTORED), 1);
  // A sunk boat is not restored.
  boat->ApplyDamage(100, 1);
  boat->RestoreHealth();
  EXPECT_EQ(boat->GetHealth(), 0);

  world.messages.Clear();
  boat->SetLives(2);
  boat->LoseLife();
  world.Step(40);
  // Losing a life while lives remain announces nothing.
  EXPECT_EQ(world.messages.Count(MSG_OUT_OF_LIVES), 0);
  boat->LoseLife();
  world.Step(40);
  EXPECT_EQ(boat->GetLives(), 0);
  EXPECT_EQ(world.messages.Count(MSG_OUT_OF_LIVES), 1);
  // ResetLives reads its count from this game value in the store.
  world.store.SetInt(5001108, 5);
  boat->ResetLives();
  EXPECT_EQ(boat->GetLives(), 5);
  EXPECT_EQ(world.messages.Of(MSG_HUD_SET_LIVES).back().DataInt(), 5);
}

TEST_F(BoatEntityTest, TheLivesCounterOfItsHalfFollowsTheLives) {
  BoatEntity* boat = Boat();
  boat->SetSide(3);
  world.Step(40);
  // Before SetLivesCounter binds a counter, no counter messages are sent.
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 0);  // no counter bound
  // SetLivesCounter is static; half 1 is bound to counter 27, and a side 3 boat uses half 1's
  // counter.
  BoatEntity::SetLivesCounter(1, 27);
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(world.messages.Ids(), (std::vector<int>{MSG_RESET_COUNTER_SIDE1,
                                                    MSG_ADD_TO_COUNTER_SIDE1}));
  EXPECT_EQ(world.messages.Of(MSG_ADD_TO_COUNTER_SIDE1)[0].param, 27);
  // Each frame the counter is reset and then given the current lives, 3, as the payload.
  EXPECT_EQ(*world.messages.Of(MSG_ADD_TO_COUNTER_SIDE1)[0].Data<int32_t>(), 3);
}

TEST_F(BoatEntityTest, TitleLetterChainsContinueWithin2000MsAndRestartAfter) {
  // Scoring is a global switch; with it off, pickups build no chain.
  g_ScoreActive = true;
  BoatEntity* boat = ReadyBoat();
  world.messages.Clear();
  // Seven pieces of index 2 in a row: the seventh is worth 50, a letter.
  for (int n = 1; n <= 7; ++n) {
    boat->PickUpContents(Contents(2));
    EXPECT_EQ(boat->GetLetterChain(2), n);
    // 1000 ms between pickups stays inside the 2000 ms window, so the chain grows.
    world.Run(25, 40);  // 1000 ms
  }
  const auto scores = world.messages.Of(MSG_ADD_SCORE);
  ASSERT_EQ(scores.size(), 7u);
  EXPECT_EQ(scores[0].DataInt(), 10);
  EXPECT_EQ(scores[6].DataInt(), 50);
  const auto letters = world.messages.Of(MSG_COLLECT_TITLE_LETTER);
  ASSERT_EQ(letters.size(), 1u);
  // The letter message's param is 0 and its payload is the contents index, 2.
  EXPECT_EQ(letters[0].param, 0);
  EXPECT_EQ(letters[0].DataInt(), 2);
  EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 7);
  // Another index has its own chain.
  boat->PickUpContents(Contents(4));
  EXPECT_EQ(boat->GetLetterChain(4), 1);
  // More than 2000 ms since the last of index 2: a new chain.
  world.Run(26, 40);
  boat->PickUpContents(Contents(2));
  EXPECT_EQ(boat->GetLetterChain(2), 1);
  // A restarted chain also restarts its timer at 0.
  EXPECT_EQ(boat->GetLetterTimer(2), 0u);
  // Every catch bites, lowered for the boat type.
  EXPECT_EQ(world.audio.PlayCount("FishBite"), 9);
  // The bite's frequency is set 2400 below the base for this boat type.
  EXPECT_EQ(world.audio.Frequencies().back().value, FakeAudioResources::kBaseFrequency - 2400);
}

TEST_F(BoatEntityTest, WithoutScoringAChainOnlyBites) {
  BoatEntity* boat = ReadyBoat();
  boat->PickUpContents(Contents(1));
  // Without scoring the chain stays at 0 and no score is sent, yet the bite still plays.
  EXPECT_EQ(boat->GetLetterChain(1), 0);
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 0);
  EXPECT_EQ(world.audio.PlayCount("FishBite"), 1);
  // A piece outside 0-4 is no title letter and is left alone.
  TestContents* odd = Contents(7);
  boat->PickUpContents(odd);
  EXPECT_TRUE(odd->IsCatchable());
  EXPECT_EQ(world.audio.PlayCount("FishBite"), 1);
}

TEST_F(BoatEntityTest, ThePieceTouchedTwiceCountsOnce) {
  g_ScoreActive = true;
  // Radius 15 centred on the piece overlaps its radius-10 circle, so they touch every frame.
  BoatEntity* boat = ReadyBoat(15.0f);
  const ZVector3 at = boat->GetPosition();
  TestContents* piece = Contents(3)->Set(3, at.x, at.y);
  // Three frames of contact catch the piece once: one chain step and one score.
  world.Run(3, 40);
  EXPECT_FALSE(piece->IsCatchable());
  EXPECT_EQ(boat->GetLetterChain(3), 1);
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 1);
  // Once another piece was caught, the first one is no longer catchable.
  boat->PickUpContents(Contents(3));
  boat->PickUpContents(piece);
  // The new piece raises the chain to 2; touching the first again adds nothing.
  EXPECT_EQ(boat->GetLetterChain(3), 2);
}

TEST_F(BoatEntityTest, AHeldBoatFollowsTheMonsterOrStaysWithoutOne) {
  BoatEntity* boat = ReadyBoat();
  boat->SetPosition(50, -100, 15);
  boat->SetVelocity(30, 20, 0);
  boat->SetHeldByMonster(true);
  world.Step(40);
  // With no monster position answered, a held boat keeps its place and its velocity is zeroed.
  EXPECT_EQ(boat->GetPosition(), ZVector3(50, -100, 15));
  EXPECT_EQ(boat->GetVelocity(), ZVector3(0, 0, 0));
  world.answers.Answer(MSG_GET_SEA_MONSTER_POSITION, std::array<float, 3>{70, -300, 0});
  world.Step(40);
  // Once the monster's position is answered, the boat keeps its x and z and takes y -230 from the
  // monster at y -300.
  EXPECT_EQ(boat->GetPosition(), ZVector3(50, -230, 15));
  // The drawn model sits 8 above the entity's position.
  EXPECT_EQ(world.graphics.Get(boat->GetInstance()).position.y, -230.0f + 8.0f);
}

TEST_F(BoatEntityTest, EachHalfFloatsOnItsOwnWaterFromTheGameValues) {
  WaterEntity* left = world.AddWater(WaterEntity::kLayoutLeft, 100);
  WaterEntity* right = world.AddWater(WaterEntity::kLayoutRight, 200);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kLeftWaterValue), left);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kRightWaterValue), right);
  BoatEntity* boat = Boat();
  boat->SetStartPosition(-100, 15);
  // The height is taken from the water of the half that holds the new x.
  EXPECT_EQ(boat->GetPosition().y, left->GetHeightAt(-100, 15));
  // The new x is on the other half: its water is asked.
  boat->SetStartPosition(100, 15);
  EXPECT_EQ(boat->GetPosition().y, right->GetHeightAt(100, 15));
  EXPECT_EQ(boat->GetStartPosition(), boat->GetPosition());
  boat->Reset();
  // Reset returns to the start position, including the height taken from the right half.
  EXPECT_EQ(boat->GetPosition().y, right->GetHeightAt(100, 15));
  // A deleted water names none: the floor's height.
  right->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(WaterEntity::FromGameValue(WaterEntity::kRightWaterValue), nullptr);
  boat->SetStartPosition(100, 15);
  // With no water for the half, the height falls back to the floor, -240.
  EXPECT_EQ(boat->GetPosition().y, -240.0f);
}

TEST_F(BoatEntityTest, PaddlingTurnsAndStrokes) {
  BoatEntity* boat = ReadyBoat();
  ASSERT_TRUE(boat->IsOnWater());
  EXPECT_EQ(boat->GetState(), BoatEntity::kFacingRight);
  boat->PaddleRight();
  EXPECT_EQ(boat->GetState(), BoatEntity::kPaddlingRight);
  const float before = boat->GetVelocity().x;
  world.Step(40);
  EXPECT_EQ(boat->GetState(), BoatEntity::kFacingRight);
  // Paddling adds speed beyond what one frame's drag alone would leave, then the state returns to
  // facing right.
  EXPECT_GT(boat->GetVelocity().x, before * std::pow(0.2f, 0.04f));
  boat->NudgeRight();
  // A nudge adds about 20 to the x velocity.
  EXPECT_NEAR(boat->GetVelocity().x, before + 20.0f, 1.0f);
  // Turning left takes the turn speed's time and ends facing left.
  boat->PaddleLeft();
  EXPECT_EQ(boat->GetState(), BoatEntity::kTurningLeft);
  boat->PaddleLeft();
  // A second paddle during the turn does not restart it; two frames finish it.
  EXPECT_EQ(boat->GetState(), BoatEntity::kTurningLeft);
  world.Run(2, 40);
  EXPECT_EQ(boat->GetState(), BoatEntity::kFacingLeft);
  EXPECT_EQ(boat->GetHeading(), -kHalfPi);
  boat->NudgeRight();
  // A nudge against the facing starts a turn instead of a push.
  EXPECT_EQ(boat->GetState(), BoatEntity::kTurningRight);
  // A sinking boat is not paddled.
  boat->ApplyDamage(100, 1);
  boat->PaddleLeft();
  boat->PaddleRight();
  // Paddles on a sinking boat change nothing.
  EXPECT_EQ(boat->GetState(), BoatEntity::kSinking);
}

TEST_F(BoatEntityTest, SurfSprayStartsAtMost16SurfletsAFrameAndNoneForAnUnboundedMove) {
  // The surf locator node sits 20 behind the model's origin on x.
  world.graphics.AddNode(BoatEntity::kGrubModel, "Surf_Locator", ZVector3(-20, 0, 0));
  BoatEntity* boat = ReadyBoat();
  boat->SetPosition(0, -240, 15);
  boat->SetVelocity(300, 0, 0);  // 12 units a frame
  world.Step(40);
  std::vector<BaseEntity*> surflets = boat->GetSurflets();
  // 12 units after one frame's drag is about 11.25, which gives 11 surflets.
  ASSERT_EQ(surflets.size(), 11u);  // the distance after the frame's drag
  for (BaseEntity* entity : surflets) {
    auto* surflet = static_cast<SurfletEntity*>(entity);
    EXPECT_TRUE(surflet->IsActive());
    // Every surflet sits at z 40, with a small vertical offset between -2 and 0.
    EXPECT_EQ(surflet->GetPosition().z, 40.0f);
    EXPECT_LE(surflet->GetYOffset(), 0.0f);
    EXPECT_GE(surflet->GetYOffset(), -2.0f);
  }
  // The locator was made once, under the model's node.
  EXPECT_EQ(world.graphics.CreatedCount(BoatEntity::kLocatorResource), 1);
  boat->SetVelocity(5000, 0, 0);
  world.Step(40);
  // A move of 200 units in a frame is capped at 16 new surflets.
  EXPECT_EQ(boat->GetSurflets().size(), 11u + 16u);
  const size_t count = world.CountOf(SurfletEntity::kTypeId);
  boat->SetVelocity(std::numeric_limits<float>::quiet_NaN(), 0, 0);
  // A NaN velocity gives an unbounded move, which starts no surflet and makes no new locator.
  world.Step(40);
  EXPECT_EQ(world.CountOf(SurfletEntity::kTypeId), count);
  EXPECT_EQ(world.graphics.CreatedCount(BoatEntity::kLocatorResource), 1);
}

TEST_F(BoatEntityTest, TheTiltFollowsTheSlopeOfTheWaterAtItsSpeed) {
  WaterEntity* water = world.AddWater(WaterEntity::kLayoutFull, 100);
  BoatEntity* boat = Boat();
  boat->SetStartPosition(0, 15);
  boat->Reset();
  // A slope rising to the right under the boat.
  float* heights = water->GetHeights();
  const WaterHeightField& field = water->GetHeightField();
  for (unsigned row = 0; row < field.rows; ++row) {
    for (unsigned column = 0; column < field.columns; ++column) {
      // Heights grow by 2 per column, so the water rises to the right everywhere.
      heights[row * field.columns + column] = static_cast<float>(column) * 2.0f;
    }
  }
  const float h1 = water->GetHeightAt(-6, 15), h2 = water->GetHeightAt(6, 15);
  ASSERT_GT(h2, h1);
  // The slope is sampled over 12 units of x, centred on the boat, with the rise scaled by 5.
  ZVector3 direction(12, 5 * (h2 - h1), 0);
  // The target tilt maps the direction's angle onto 0 to pi/4: flat water gives 0, and a vertical
  // direction would give pi/8.
  const float target = (0.5f - 0.5f * direction.x / direction.Magnitude()) * 0.78539816f;
  // Update is called directly, so exactly one 40 ms change is measured.
  boat->Update(40);
  // In one 40 ms update the tilt moves at most 0.8 × 0.04 × 4 = 0.128 toward its target.
  EXPECT_NEAR(boat->GetTilt(), std::min(target, 0.8f * 0.04f * 4.0f), 1e-5f);
}

}  // namespace
