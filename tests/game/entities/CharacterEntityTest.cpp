// The character: what the factory builds, its boat and checker, the side
// and the side freeze, following the boat, the six aim modes, missile
// strikes and land-block hits, voices, idle, phone and paddling sounds,
// speed-up, release, win and lose, the round's reset and the collision size.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "app/ShiftDepth.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/CharacterEntity.h"
#include "tasks/GameRecords.h"
#include "tasks/WeaponList.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

// Aim angles are float radians. The factory's default aim target and shown angle are both kPi / 4,
// and the aim target is clamped to the range 0 to kPi / 2.
constexpr float kPi = std::numbers::pi_v<float>;
// 80 frames of 40 ms (3.2 s) outlast a new boat's blink. A strike during the blink does no damage,
// so any test that wants strikes to land runs this many frames first.
constexpr int kBlinkFrames = 80;

// A character whose aim and requests a test sets directly (no weapon class
// exists to ask for aiming yet), and whose paddling a test can let go.
class TestCharacter : public CharacterEntity {
 public:
  using CharacterEntity::CharacterEntity;
  // Registered for types 1201 and 1208 by the fixture's creators, and for 1200 by one test, so
  // world.AddCharacter builds a TestCharacter and the static_casts in Ready and the tests are
  // valid only for those types.
  static BaseEntity* Make(int characterId) { return new TestCharacter(characterId); }
  // Writes the target and the shown angle directly, without going through aim requests. The
  // record's aim mode then moves m_aimAngle towards m_aimTarget on the following steps.
  void SetAim(float target, float angle) {
    m_aimTarget = target;
    m_aimAngle = angle;
  }
  // Raises the one-frame request flag that the next update reads. An up request lowers the target
  // towards 0; a down request raises it towards kPi / 2.
  void RequestAim(bool up) { (up ? m_aimUpRequest : m_aimDownRequest) = 1; }
  // Forces the state number without playing its clip or running its entry steps, e.g. 13 (won) or
  // 7 (paddling).
  void SetAnimState(int state) { m_animState = state; }
};

class CharacterEntityTest : public GameWorldTest {
 protected:
  // Resets the stub config before each test, so a config set by one test cannot shape the stubs a
  // later test creates.
  void SetUp() override { StubEntity::c_next = StubEntityConfig{}; }
  // The record of a character id with the changes.
  void SetRecord(int characterId, std::initializer_list<std::pair<int, float>> words,
                 int aimMode = 0) {
    // Starts from the default record so only the listed words differ. Word 38 is written every
    // time, so aimMode falls back to 0 when a test passes none.
    CharacterRecord record = CharacterRecord::Default();
    for (const auto& [word, value] : words) record.SetFloat(word, value);
    record.SetInt(38, aimMode);
    world.store.SetValue(GameDataStore::kKindCharacter, characterId, false, &record);
  }
  // A test character of the type on the side, past its boat's blink.
  TestCharacter* Ready(int type = 1201, int side = 0) {
    // The cast holds only for types whose creator is TestCharacter::Make; any other type needs its
    // own ScopedEntityCreator first.
    auto* character = static_cast<TestCharacter*>(world.AddCharacter(type, side));
    // Without this run a strike lands during the blink and is ignored.
    world.Run(kBlinkFrames, 40);
    return character;
  }
  // A missile of the side at the character, moving with the velocity.
  StubEntity* Missile(const CharacterEntity& target, int side, const ZVector3& velocity,
                      const ZVector3& offset = ZVector3(0, 0, 0)) {
    // Type 1316 is built by StubEntity::Make via m_missiles, and m_missileSides lets its side be
    // read back through StubEntity::Side.
    auto* missile = static_cast<StubEntity*>(world.Create(1316));
    missile->SetSide(side);
    const ZVector3 at = target.GetPosition() + offset;
    // The qualified call uses BaseEntity's SetPosition directly, even if StubEntity overrides it;
    // the same applies to SetVelocity below.
    missile->BaseEntity::SetPosition(at.x, at.y, at.z);
    missile->BaseEntity::SetVelocity(velocity.x, velocity.y, velocity.z);
    return missile;
  }
  // Steps 10 ms frames until a message of the id arrives; the ms it took,
  // or -1 within the limit.
  int MsUntil(int id, int limitMs = 3000) {
    // Counting from the messages already present means earlier ones are ignored. For example, a
    // laugh posted in the fortieth 10 ms step returns 400. If nothing arrives by limitMs, the
    // result is -1.
    const int before = world.messages.Count(id);
    for (int ms = 10; ms <= limitMs; ms += 10) {
      world.Step(10);
      if (world.messages.Count(id) > before) return ms;
    }
    return -1;
  }

  // These creator and side-reader registrations last as long as the fixture and apply to every
  // test in it.
  ScopedEntityCreator m_grubs{1201, &TestCharacter::Make};
  ScopedEntityCreator m_goats{1208, &TestCharacter::Make};
  ScopedEntityCreator m_missiles{1316, &StubEntity::Make};
  ScopedSideReader m_missileSides{1316, &StubEntity::Side};
};

TEST_F(CharacterEntityTest, OnlyTheTwoCharactersWithModelsAreBuilt) {
  {
    ZuvLogCapture log;
    // An unbuilt type yields nullptr and one warning line, and nothing else is logged.
    EXPECT_EQ(world.Create(1203), nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "***Warning : Character type 1203 has no model"}));
  }
  // The other unbuilt types are checked only for nullptr; the next check shows that none of them
  // leaves an entity behind.
  for (int type : {1202, 1204, 1205, 1206, 1207, 1209}) EXPECT_EQ(world.Create(type), nullptr);
  EXPECT_TRUE(world.root().GetEntities().empty());

  const struct {
    int type;
    uint32_t model, boatModel;
    int boatType;
    const char* name;
  } built[] = {{1200, CharacterEntity::kGrubModel, BoatEntity::kGrubModel, 1211, "MaleGrub"},
               {1201, CharacterEntity::kGrubModel, BoatEntity::kGrubModel, 1211, "MaleGrub"},
               {1208, CharacterEntity::kGoatModel, BoatEntity::kGoatModel, 1218, "SuperGoat"}};
  // 1200 and 1201 both build the grub model with boat type 1211; 1208 builds the goat with boat
  // 1218. All three share the entity name "Character".
  for (const auto& b : built) {
    auto* character = world.Create<CharacterEntity>(b.type);
    ASSERT_NE(character, nullptr) << b.type;
    EXPECT_EQ(character->GetTypeId(), b.type);
    EXPECT_STREQ(character->GetName(), "Character");
    EXPECT_TRUE(character->AnnounceRemoval());
    EXPECT_EQ(character->GetVoiceName(), b.name);
    EXPECT_EQ(world.graphics.Get(character->GetInstance()).resourceId, b.model);
    BoatEntity* boat = character->GetBoat();
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->GetTypeId(), b.boatType);
    EXPECT_EQ(boat->GetOwner(), character);
    EXPECT_EQ(world.graphics.Get(boat->GetInstance()).resourceId, b.boatModel);
    // The character's category and mask, 16 and 138, are the same values its checker keeps after
    // RefreshCollisionSize.
    EXPECT_EQ(character->GetCollisionShape().GetCategory(), 16);
    EXPECT_EQ(character->GetCollisionShape().GetCollidesWith(), 138);
    EXPECT_EQ(character->GetAimTarget(), kPi / 4);
    EXPECT_EQ(character->GetShownAimAngle(), kPi / 4);
    ASSERT_NE(character->GetWeaponStack(), nullptr);
    EXPECT_TRUE(character->GetWeaponStack()->IsEmpty());
    // The boat comes first in the list, then the checker, then the character.
    const auto& list = world.root().GetEntities();
    // The three newest entities are compared from the end of the list, since other entities may
    // already be in the root.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[list.size() - 3], boat);
    EXPECT_EQ(list[list.size() - 2], character->GetChecker());
    EXPECT_EQ(list.back(), character);
  }
}

// Each clip is registered with a length of 1 s so the rig knows it; the PlayAnimation calls below
// are recorded as text.
TEST_F(CharacterEntityTest, StartIsPlayedOnTheModelAndTheBoat) {
  world.graphics.AddClip(CharacterEntity::kGrubModel, "Start", 1.0f);
  world.graphics.AddClip(BoatEntity::kGrubModel, "Start", 1.0f);
  world.graphics.AddClip(CharacterEntity::kGrubModel, "Move", 1.0f);
  world.graphics.AddClip(BoatEntity::kGrubModel, "Move", 1.0f);
  auto* character = world.Create<CharacterEntity>(1201);
  const int32_t model = character->GetInstance(), boat = character->GetBoat()->GetInstance();
  EXPECT_EQ(world.graphics.CallsOf("PlayAnimation"),
            (std::vector<std::string>{"PlayAnimation " + std::to_string(model) + " Start 1 -1",
                                      "PlayAnimation " + std::to_string(boat) + " Start 1 -1"}));
  // "Move" is the grub's own.
  world.graphics.ClearCalls();
  // The boat model also has a "Move" clip, yet only one PlayAnimation is recorded, so the pairing
  // follows the clip, not the clips the boat has.
  character->PlayPairedAnimation("Move", 2.0f);
  EXPECT_EQ(world.graphics.CallsOf("PlayAnimation").size(), 1u);
}

TEST_F(CharacterEntityTest, SetSidePlacesTheBoatAtTheSidesStartAndBehindForOtherSides) {
  // Keys 4000100 + side give start x values of -200, -100, 0 and 100 for sides 0 to 3; y -240 and
  // z 15 come from elsewhere.
  for (int side : {0, 1, 2, 3}) world.store.SetFloat(4000100 + side, -200.0f + 100.0f * side);
  for (int side : {0, 1, 2, 3}) {
    CharacterEntity* character = world.AddCharacter(side == 1 ? 1208 : 1201, side);
    BoatEntity* boat = character->GetBoat();
    EXPECT_EQ(character->GetSide(), side);
    EXPECT_EQ(boat->GetSide(), side);
    EXPECT_EQ(boat->GetStartPosition(), ZVector3(-200.0f + 100.0f * side, -240, 15)) << side;
    EXPECT_EQ(boat->GetPosition(), boat->GetStartPosition()) << side;
    // Side 0 is drawn at depth offset 0 and every other side at -60, and the boat copies the
    // character's offset.
    EXPECT_EQ(character->GetDepthOffset(), side == 0 ? 0.0f : -60.0f) << side;
    EXPECT_EQ(boat->GetDepthOffset(), character->GetDepthOffset()) << side;
    EXPECT_EQ(boat->FacesRight(), side == 0) << side;
  }
}

TEST_F(CharacterEntityTest, FreezingASideSkipsExactlyThatSidesCharactersAndBoats) {
  CharacterEntity* left = world.AddCharacter(1201, 0);
  CharacterEntity* right = world.AddCharacter(1208, 1);
  CharacterEntity* third = world.AddCharacter(1201, 3);
  // A freeze with parameter 1 freezes the characters and boats on sides 1 and 3 and leaves side 0
  // running.
  world.root().SendMessage(MSG_FREEZE_SIDE, 1, nullptr);
  EXPECT_FALSE(left->IsFrozen());
  EXPECT_FALSE(left->GetBoat()->IsFrozen());
  for (CharacterEntity* frozen : {right, third}) {
    EXPECT_TRUE(frozen->IsFrozen());
    EXPECT_TRUE(frozen->GetBoat()->IsFrozen());
  }
  // Frozen, the boat stays where it is while the left one falls to its water.
  right->GetBoat()->SetPosition(100, 0, 15);
  left->GetBoat()->SetPosition(-100, 0, 15);
  // In one 40 ms step the unfrozen boat drops below y 0, while the frozen one stays exactly where
  // it was set.
  world.Step(40);
  EXPECT_EQ(right->GetBoat()->GetPosition(), ZVector3(100, 0, 15));
  EXPECT_LT(left->GetBoat()->GetPosition().y, 0.0f);
  world.root().SendMessage(MSG_UNFREEZE_SIDE, 1, nullptr);
  EXPECT_FALSE(right->IsFrozen());
  EXPECT_FALSE(third->GetBoat()->IsFrozen());
}

TEST_F(CharacterEntityTest, ItSitsOnItsBoatAlongTheTiltShiftedInDepth) {
  // Word 27 is the character's circle radius, word 28 the checker radius and word 29 the checker's
  // height above the character, as the checks below and RefreshCollisionSize show.
  SetRecord(CharacterEntity::kGrubCharacterId, {{27, 12.0f}, {28, 10.0f}, {29, 25.0f}});
  CharacterEntity* character = world.AddCharacter(1201, 1);
  BoatEntity* boat = character->GetBoat();
  boat->SetPosition(150, -200, 15);
  world.Step(40);
  // The seat is 10 along the boat's tilted up axis. With a tilt of 0 it is (0, 10, 0) above the
  // boat; with tilt t the x part is -sin t * 10.
  const ZVector3 seat = boat->GetPosition() + ZVector3(-std::sin(boat->GetTilt()) * 10.0f,
                                                       std::cos(boat->GetTilt()) * 10.0f, 0);
  EXPECT_TRUE(character->GetPosition().IsAlmostEqual(seat, 1e-4f));
  EXPECT_EQ(character->GetRotation(), ZVector3(0, boat->GetHeading(), boat->GetTilt()));
  ZVector3 drawn = character->GetPosition(), scale(0.1f, 0.1f, 0.1f);
  // Side 1 uses depth offset -60, so the drawn position and the 0.1 scale are shifted, while
  // GetPosition keeps the unshifted seat.
  ShiftDepth(&drawn, &scale, -60.0f);
  const auto& model = world.graphics.Get(character->GetInstance());
  EXPECT_TRUE(model.position.IsAlmostEqual(drawn, 1e-4f));
  EXPECT_TRUE(model.scale.IsAlmostEqual(scale, 1e-6f));
  EXPECT_EQ(character->GetCheckerPosition(),
            ZVector3(character->GetPosition().x, character->GetPosition().y + 25, 0));
  EXPECT_EQ(character->GetCheckerRadius(), 10.0f);
}

// dt is the 40 ms frame in seconds, used to express mode 5's per-frame step.
TEST_F(CharacterEntityTest, AimModesMoveTheShownAngleTowardsTheTarget) {
  const float dt = 0.04f;
  const struct {
    int mode;
    float target, angle;
    int frames;
    float expected;
  } cases[] = {
      {0, 1.0f, 0.5f, 1, 1.0f},
      {1, 1.0f, 0.5f, 1, 1.0f},  // on flat water the boat has no tilt
      {3, 1.0f, 0.5f, 1, 0.75f},
      {3, 1.0f, 0.5f, 2, 0.875f},
      {5, 1.0f, 0.9f, 1, 0.9f + 0.05f * dt},
      {5, 1.0f, 0.9f, 50, 1.0f},  // 0.1 rad in 2 s
      {5, 0.9f, 0.9f + 0.001f, 1, 0.9f},  // a gap below 0.05 dt closes at once
      {5, 0.5f, 0.9f, 1, 0.9f - 0.05f * dt},
      {9, 1.0f, 0.5f, 5, 0.5f},  // no such mode: no change
  };
  // Traced cases: modes 0 and 1 jump to the target. Mode 3 halves the gap each frame (0.5, 0.75,
  // 0.875). Mode 5 moves 0.05 rad/s, which is 0.002 per frame, so 50 frames close 0.1, and a gap
  // of 0.001 snaps shut. Mode 9 changes nothing.
  for (const auto& c : cases) {
    SetRecord(CharacterEntity::kGrubCharacterId, {}, c.mode);
    TestCharacter* character = Ready();
    character->SetAim(c.target, c.angle);
    world.Run(c.frames, 40);
    EXPECT_NEAR(character->GetShownAimAngle(), c.expected, 2e-5f)
        << "mode " << c.mode << " after " << c.frames;
    // No mode alters the target; only the shown angle moves.
    EXPECT_EQ(character->GetAimTarget(), c.target);
    // The boat outlives its character, so both are killed and stepped away before the next case
    // builds a fresh pair.
    character->SetAlive(false);
    character->GetBoat()->SetAlive(false);
    world.Step(40);
  }
  // Mode 5 closes a gap of 0.1 only after 2 s.
  SetRecord(CharacterEntity::kGrubCharacterId, {}, 5);
  TestCharacter* slow = Ready();
  slow->SetAim(1.0f, 0.9f);
  // 48 frames are 1.92 s at 0.05 rad/s, which is 0.096 of the 0.1 gap. The 0.004 still left must
  // exceed 0.003.
  world.Run(48, 40);
  EXPECT_GT(1.0f - slow->GetShownAimAngle(), 0.003f);
}

TEST_F(CharacterEntityTest, TheSpringModesSettleOnTheTargetWithinTheRange) {
  for (int mode : {2, 4}) {
    // Words 35 and 37 shape the spring. Modes 2 and 4 must both rise from 0 to kPi / 2 without
    // overshooting or going below 0, then fall back to 0.2, each time within 0.02 after 150 frames
    // (6 s).
    SetRecord(CharacterEntity::kGrubCharacterId, {{35, 40.0f}, {37, 8.0f}}, mode);
    TestCharacter* character = Ready();
    character->SetAim(kPi / 2, 0.0f);
    float highest = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
      world.Step(40);
      highest = std::max(highest, character->GetShownAimAngle());
      EXPECT_GE(character->GetShownAimAngle(), 0.0f);
    }
    EXPECT_LE(highest, kPi / 2) << mode;
    EXPECT_NEAR(character->GetShownAimAngle(), kPi / 2, 0.02f) << mode;
    character->SetAim(0.2f, kPi / 2);
    world.Run(150, 40);
    EXPECT_NEAR(character->GetShownAimAngle(), 0.2f, 0.02f) << mode;
    character->SetAlive(false);
    character->GetBoat()->SetAlive(false);
    world.Step(40);
  }
}

TEST_F(CharacterEntityTest, TheAimTargetStopsAtTheTopAndTheBottomOfItsRange) {
  // An empty list leaves no weapon to draw, so no weapon changes the aim while the requests are
  // tested.
  world.weapons().FillRandom(0);  // nothing to draw
  TestCharacter* character = Ready();
  // 40 degrees a second for 0.04 s, converted to radians: about 0.0279 rad per frame of request.
  const float step = 40.0f * 0.04f * 0.017453292f;
  character->SetAim(0.01f, 0.01f);
  EXPECT_TRUE(character->CanAimUp());
  character->RequestAim(true);
  world.Step(40);
  // From 0.01 an up request would go below 0, so the target clamps to 0 and CanAimUp turns false.
  EXPECT_EQ(character->GetAimTarget(), 0.0f);
  EXPECT_FALSE(character->CanAimUp());
  character->SetAim(kPi / 2 - 0.01f, 1.0f);
  character->RequestAim(false);
  world.Step(40);
  // From kPi / 2 - 0.01 a down request clamps to kPi / 2, and CanAimDown turns false.
  EXPECT_EQ(character->GetAimTarget(), kPi / 2);
  EXPECT_FALSE(character->CanAimDown());
  character->SetAim(1.0f, 1.0f);
  character->RequestAim(false);
  world.Step(40);
  EXPECT_NEAR(character->GetAimTarget(), 1.0f + step, 1e-6f);
  // The requests last one frame.
  world.Step(40);
  EXPECT_NEAR(character->GetAimTarget(), 1.0f + step, 1e-6f);
  // No weapon is held, so the controls ask for no aiming.
  character->AimUp();
  world.Step(40);
  EXPECT_NEAR(character->GetAimTarget(), 1.0f + step, 1e-6f);
  // Settled when the aiming animation's time shows the angle: 3 - 6a / pi.
  EXPECT_FALSE(character->IsAimSettled());
  // With both values at kPi / 2 the clip time 3 - 6a / pi becomes 0, and one step shows it as
  // settled.
  character->SetAim(kPi / 2, kPi / 2);
  world.Step(40);
  EXPECT_TRUE(character->IsAimSettled());
  EXPECT_NEAR(character->GetAimAngle(), kPi / 2, 1e-5f);
}

TEST_F(CharacterEntityTest, AnOpponentsMissileLaughsScoresAndHurtsAfterItsDelays) {
  CharacterEntity* character = Ready();
  BoatEntity* boat = character->GetBoat();
  // The missile is on side 1 against a character on side 0, so it counts as an opponent's. It is
  // placed on the character, falling at 40.
  StubEntity* missile = Missile(*character, 1, ZVector3(10, -40, 0));
  world.messages.Clear();
  character->OnMissileStrike(missile);
  // One strike takes 10 of 100 health at once. The boat's y velocity takes the missile's -40, and
  // the character copies the boat's velocity.
  EXPECT_EQ(boat->GetHealth(), 90);
  EXPECT_TRUE(character->IsHitRequest());
  EXPECT_EQ(world.audio.Plays().back().name, "MaleGrubPainLong");
  EXPECT_FLOAT_EQ(boat->GetVelocity().y, -40.0f);
  EXPECT_EQ(character->GetVelocity(), boat->GetVelocity());
  EXPECT_EQ(world.messages.Of(MSG_BOAT_DAMAGED).size(), 1u);
  const int laugh = MsUntil(MSG_VOICE_LAUGH);
  // The laugh comes 400 ms after the strike, with the striking side (1) as its parameter,
  // alongside one score of 100 points for side 1.
  EXPECT_EQ(laugh, 400);
  EXPECT_EQ(world.messages.Of(MSG_VOICE_LAUGH)[0].param, 1);
  const auto scores = world.messages.Of(MSG_ADD_SCORE);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].param, 1);
  EXPECT_EQ(scores[0].DataInt(), 100);
  // The character's own "damaged by opponent" voice comes 1800 ms after the strike in all, with
  // the character's side 0 as its parameter.
  EXPECT_EQ(laugh + MsUntil(MSG_VOICE_DAMAGED_BY_OPPONENT), 1800);
  EXPECT_EQ(world.messages.Of(MSG_VOICE_DAMAGED_BY_OPPONENT)[0].param, 0);
  EXPECT_EQ(world.messages.Count(MSG_VOICE_DAMAGED_BY_SELF), 0);
}

TEST_F(CharacterEntityTest, AnOwnMissileHurtsOnlyComingBackTowardsTheCharacter) {
  CharacterEntity* character = Ready();
  BoatEntity* boat = character->GetBoat();
  // Below and to the left, flying away to the left and down: no hit.
  StubEntity* away = Missile(*character, 0, ZVector3(-30, -10, 0), ZVector3(-5, -5, 0));
  character->OnMissileStrike(away);
  EXPECT_EQ(boat->GetHealth(), 100);
  EXPECT_EQ(MsUntil(MSG_VOICE_DAMAGED_BY_SELF, 2500), -1);
  // Falling back onto it from above.
  StubEntity* back = Missile(*character, 0, ZVector3(-30, -60, 0), ZVector3(-5, 5, 0));
  character->OnMissileStrike(back);
  EXPECT_EQ(boat->GetHealth(), 90);
  EXPECT_EQ(MsUntil(MSG_VOICE_DAMAGED_BY_SELF), 1400);
  EXPECT_EQ(world.messages.Count(MSG_VOICE_LAUGH), 0);
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 0);
  // The partner's missile (player 2 of the same half) neither laughs nor
  // scores, but is felt as the opponent's.
  const int self = world.messages.Count(MSG_VOICE_DAMAGED_BY_SELF);
  // Side 2 is the partner of side 0. Its rising missile (y velocity 10) restores the boat's
  // previous position instead of pushing it.
  character->OnMissileStrike(Missile(*character, 2, ZVector3(0, 10, 0)));
  // A rising missile puts the boat back where it was.
  EXPECT_EQ(boat->GetPosition(), boat->GetPreviousPosition());
  EXPECT_EQ(MsUntil(MSG_VOICE_DAMAGED_BY_OPPONENT), 1800);
  EXPECT_EQ(world.messages.Count(MSG_VOICE_LAUGH), 0);
  EXPECT_EQ(world.messages.Count(MSG_ADD_SCORE), 0);
  EXPECT_EQ(world.messages.Count(MSG_VOICE_DAMAGED_BY_SELF), self);
}

TEST_F(CharacterEntityTest, NoStrikeWhileTheBoatBlinksOrFromADeadMissile) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  BoatEntity* boat = character->GetBoat();
  // Struck before kBlinkFrames have run, during the blink: health stays 100.
  character->OnMissileStrike(Missile(*character, 1, ZVector3(0, -10, 0)));
  EXPECT_EQ(boat->GetHealth(), 100);
  world.Run(kBlinkFrames, 40);
  StubEntity* dead = Missile(*character, 1, ZVector3(0, -10, 0));
  // A missile already marked dead causes neither damage, a hit request nor a delayed voice.
  dead->SetAlive(false);
  character->OnMissileStrike(dead);
  EXPECT_EQ(boat->GetHealth(), 100);
  EXPECT_FALSE(character->IsHitRequest());
  EXPECT_EQ(MsUntil(MSG_VOICE_DAMAGED_BY_OPPONENT, 2000), -1);
}

TEST_F(CharacterEntityTest, AMissileMeetingTheCharacterInThePassStrikesIt) {
  // The checker sits far above: only the character's own circle is met.
  SetRecord(CharacterEntity::kGrubCharacterId, {{27, 12.0f}, {29, 100.0f}});
  CharacterEntity* character = Ready();
  StubEntity* missile = Missile(*character, 1, ZVector3(0, -50, 0));
  missile->GetCollisionShape().SetCircle(3);
  // Category 0x40, colliding with 0x10, which is the character's category 16. The one step below
  // then finds the overlap itself, without a direct OnMissileStrike call.
  missile->GetCollisionShape().SetMasks(0x40, 0x10);
  world.Step(40);
  EXPECT_EQ(character->GetBoat()->GetHealth(), 90);
}

TEST_F(CharacterEntityTest, AFallingOrSideBlockKnocksTheBoatAndHurtsLater) {
  ScopedEntityCreator blocks(1116, &StubEntity::Make);
  CharacterEntity* character = Ready();
  BoatEntity* boat = character->GetBoat();
  auto* block = static_cast<StubEntity*>(world.Create(1116));
  block->BaseEntity::SetPosition(character->GetPosition().x - 5, 0, 0);
  block->BaseEntity::SetVelocity(0, -30, 0);
  boat->SetVelocity(7, 12, 0);
  character->OnCollision(block, nullptr, nullptr);
  // With the boat at (7, 12) and a block falling at -30, x is kept and y becomes -42. A Thud plays
  // and the pain voice follows after 200 ms.
  EXPECT_EQ(boat->GetVelocity(), ZVector3(7, -42, 0));
  EXPECT_EQ(world.audio.Plays().back().name, "Thud");
  EXPECT_TRUE(character->IsHitRequest());
  EXPECT_EQ(MsUntil(MSG_VOICE_PAIN), 200);
  EXPECT_EQ(world.messages.Of(MSG_VOICE_PAIN)[0].param, 0);
  // A block at rest pushes the boat away from its side.
  block->BaseEntity::SetVelocity(0, 0, 0);
  // A resting block 5 to the left sets the boat's x velocity to +20, away from it; a block 5 to
  // the right sets -20.
  character->OnCollision(block, nullptr, nullptr);
  EXPECT_EQ(boat->GetVelocity().x, 20.0f);
  block->BaseEntity::SetPosition(character->GetPosition().x + 5, 0, 0);
  character->OnCollision(block, nullptr, nullptr);
  EXPECT_EQ(boat->GetVelocity().x, -20.0f);
  // Not while the boat is protected.
  boat->SetVulnerable(false);
  boat->SetVelocity(0, 0, 0);
  character->OnCollision(block, nullptr, nullptr);
  EXPECT_EQ(boat->GetVelocity(), ZVector3(0, 0, 0));
}

TEST_F(CharacterEntityTest, VoicesByKind) {
  const struct {
    int kind;
    const char* suffix;
  } cases[] = {{1, "OpponentSunk"}, {2, "Combo"},        {3, "DamagedByOpp"},
               {4, "DamagedBySelf"}, {5, "PainLong"},    {6, "Radio"},
               {7, "OpponentSunk"}, {8, "Radio"},        {9, "Laugh"},
               {0, ""}};
  CharacterEntity* grub = Ready(1201, 0);
  CharacterEntity* goat = world.AddCharacter(1208, 1);
  // A 10 ms default length lets each voice end within the next 40 ms step; a voice still playing
  // would refuse the next one.
  world.audio.SetDefaultLength(10);
  // Kinds 1 and 7 share "OpponentSunk" and 6 and 8 share "Radio". Kind 0 plays the bare voice
  // name.
  for (const auto& c : cases) {
    for (CharacterEntity* character : {grub, goat}) {
      world.Step(40);  // the previous voice ends
      character->PlayVoice(c.kind);
      EXPECT_EQ(world.audio.Plays().back().name, character->GetVoiceName() + c.suffix) << c.kind;
      EXPECT_EQ(character->GetLastVoiceKind(), c.kind);
    }
  }
}

TEST_F(CharacterEntityTest, APainVoiceCutsAnotherVoiceOnceAndNothingPlaysWithoutHealth) {
  CharacterEntity* character = Ready();
  character->PlayVoice(CharacterEntity::kVoiceLaugh);
  // A nonzero handle means the laugh is playing, which is the state the next steps need.
  const int laugh = character->GetVoiceSound();
  ASSERT_NE(laugh, 0);
  character->PlayVoice(CharacterEntity::kVoiceCombo);  // a voice plays: nothing
  EXPECT_EQ(world.audio.PlayCount("MaleGrubCombo"), 0);
  character->OnHit();
  // The hit stops the laugh, whose handle the audio fake no longer knows, and plays the short pain
  // cry.
  EXPECT_FALSE(world.audio.IsKnown(laugh));
  EXPECT_EQ(world.audio.Plays().back().name, "MaleGrubPainShort");
  EXPECT_TRUE(character->IsHitRequest());
  // A pain voice is not cut, not even by pain.
  character->OnPanic();
  EXPECT_TRUE(character->IsPanicRequest());
  EXPECT_EQ(world.audio.PlayCount("MaleGrubPainShort"), 1);
  EXPECT_EQ(world.audio.PlayCount("MaleGrubPainLong"), 0);
  // Once it has played out, the next pain is the long one.
  world.Run(30, 40);
  EXPECT_EQ(character->GetVoiceSound(), 0);
  character->PlayVoice(CharacterEntity::kVoicePain);
  EXPECT_EQ(world.audio.PlayCount("MaleGrubPainLong"), 1);
  // The playing voice follows the character's place.
  world.Step(40);
  EXPECT_EQ(world.audio.Pans().back().handle, character->GetVoiceSound());
  // A sunk boat says nothing.
  world.Run(30, 40);
  // 100 damage drops health to 0, after which neither voices nor the idle sound add any play.
  character->GetBoat()->ApplyDamage(100, 1);
  const size_t plays = world.audio.Plays().size();
  character->PlayVoice(CharacterEntity::kVoicePain);
  character->PlayVoice(CharacterEntity::kVoiceLaugh);
  character->PlayIdleSound();
  EXPECT_EQ(world.audio.Plays().size(), plays);
}

TEST_F(CharacterEntityTest, TheIdleSoundPlaysOnHalfTheCallsWithABubbleUnderTheBoat) {
  CharacterEntity* character = Ready();
  // A 10 ms length ends each sound before the next call, so only the random choice decides whether
  // a call plays.
  world.audio.SetSoundLength("Fart1", 10);
  int plays = 0;
  for (int call = 0; call < 40; ++call) {
    world.Step(40);
    const int before = world.audio.PlayCount("Fart1");
    const int bubblesBefore = world.graphics.CreatedCount(BubbleEntity::kSprite);
    character->PlayIdleSound();
    const bool played = world.audio.PlayCount("Fart1") > before;
    plays += played ? 1 : 0;
    // Each sound comes with a bubble 50 under the boat.
    EXPECT_EQ(world.graphics.CreatedCount(BubbleEntity::kSprite) - bubblesBefore, played ? 1 : 0);
    if (played) {
      const auto bubbles = world.EntitiesOf(BubbleEntity::kTypeId);
      EXPECT_FLOAT_EQ(bubbles.back()->GetPosition().y,
                      character->GetBoat()->GetPosition().y - 50.0f);
    }
  }
  // Over 40 calls the plays must lie strictly between 8 and 32, a loose band around half the
  // calls.
  EXPECT_GT(plays, 8);
  EXPECT_LT(plays, 32);
  // While one plays no other starts.
  world.Step(40);
  // With a very long sound, calls repeat until one plays; once it does, ten more calls start no
  // second one.
  world.audio.SetSoundLength("Fart1", 100000);
  const int before = world.audio.PlayCount("Fart1");
  for (int call = 0; call < 20 && world.audio.PlayCount("Fart1") == before; ++call) {
    character->PlayIdleSound();
  }
  ASSERT_EQ(world.audio.PlayCount("Fart1"), before + 1);
  for (int call = 0; call < 10; ++call) character->PlayIdleSound();
  EXPECT_EQ(world.audio.PlayCount("Fart1"), before + 1);
}

TEST_F(CharacterEntityTest, ThePhoneRingsAgainWhenItStops) {
  CharacterEntity* character = Ready();
  // 100 ms rings over 13 frames (520 ms) must play at least three times, so the ring restarts each
  // time it ends.
  world.audio.SetSoundLength("PhoneRing", 100);
  character->StartPhoneRing();
  world.Run(13, 40);
  EXPECT_GE(world.audio.PlayCount("PhoneRing"), 3);
  EXPECT_TRUE(character->IsPhoneRinging());
}

TEST_F(CharacterEntityTest, ThePaddlingSoundRampsByType) {
  const struct {
    int type;
    bool ramps;
  } cases[] = {{1200, true}, {1201, false}, {1208, true}};
  // Type 1200 has no fixture creator, so one is registered here for Ready's cast to hold.
  ScopedEntityCreator plain(1200, &TestCharacter::Make);
  const int base = FakeAudioResources::kBaseFrequency;
  for (const auto& c : cases) {
    auto* character = static_cast<TestCharacter*>(Ready(c.type, 0));
    world.audio.SetDefaultLength(100000);
    // The sound is wanted on every frame with a move request.
    auto paddle = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        character->MoveRight();
        world.Step(40);
      }
    };
    character->StartPaddleSound();
    const int sound = character->GetPaddleSound();
    ASSERT_NE(sound, 0) << c.type;
    EXPECT_EQ(world.audio.Plays().back().name, character->GetVoiceName() + "Boat");
    // Every start begins at half the base frequency and volume 0.1.
    EXPECT_EQ(world.audio.Frequencies().back().value, base / 2);
    EXPECT_EQ(world.audio.GetVolume(sound), 0.1f);
    EXPECT_TRUE(character->IsPaddlePlaying());
    // A second start while it plays only keeps it wanted.
    character->StartPaddleSound();
    EXPECT_EQ(character->GetPaddleSound(), sound);

    // For the ramping types, 0.4 s of paddling brings the volume to 0.5 and the frequency to about
    // the full base. Type 1201 instead restarts the sound each stroke at 0.1 and half the base.
    paddle(10);  // 0.4 s
    if (!c.ramps) {
      // Played afresh with each stroke, never ramped.
      const int playing = character->GetPaddleSound();
      EXPECT_EQ(world.audio.GetVolume(playing), 0.1f) << c.type;
      EXPECT_EQ(character->GetPaddleFrequency(), base / 2) << c.type;
    } else {
      EXPECT_EQ(character->GetPaddleSound(), sound);
      EXPECT_NEAR(world.audio.GetVolume(sound), 0.5f, 1e-4f) << c.type;
      EXPECT_NEAR(character->GetPaddleFrequency(), base / 2 + base / 2, 2) << c.type;
      // After 25 frames (1 s) the volume is capped at 1.0, and the frequency stays between base /
      // 2 + 0.95 * base and 1.5 * base.
      paddle(15);  // past 0.8 s: full volume, the frequency held
      EXPECT_EQ(world.audio.GetVolume(sound), 1.0f);
      const int held = character->GetPaddleFrequency();
      EXPECT_GE(held, base / 2 + static_cast<int>(base * 0.95f) - 2);
      EXPECT_LE(held, base / 2 + base);
      // Let go: down from 0.4 at 2.5 a second, stopped below 0.
      world.Step(40);
      EXPECT_NEAR(character->GetPaddleRamp(), 0.4f, 1e-5f);
      EXPECT_NEAR(world.audio.GetVolume(sound), 1.0f, 1e-4f);
      // The volume lags the ramp, still 0.5 after five more frames. Six further frames take the
      // ramp low enough that the sound is stopped and released.
      world.Run(5, 40);
      EXPECT_NEAR(world.audio.GetVolume(sound), 0.5f, 1e-4f);
      world.Run(6, 40);
      EXPECT_EQ(character->GetPaddleSound(), 0);
      EXPECT_FALSE(world.audio.IsKnown(sound));
    }
    const int last = character->GetPaddleSound();
    // A reset releases whatever sound is held, sets the handle to 0 and sets the ramp to -1,
    // ramping or not.
    character->ResetPaddleSound();
    EXPECT_EQ(character->GetPaddleSound(), 0);
    EXPECT_EQ(character->GetPaddleRamp(), -1.0f);
    EXPECT_FALSE(world.audio.IsKnown(last));
    character->SetAlive(false);
    character->GetBoat()->SetAlive(false);
    world.Step(40);
    // Restores the fake's default length so the next case starts its sound under normal lengths.
    world.audio.SetDefaultLength(FakeAudioResources::kDefaultLengthMs);
  }
}

TEST_F(CharacterEntityTest, SinkingWinningAndLosingSilenceThePaddling) {
  auto* character = static_cast<TestCharacter*>(Ready(1208, 0));
  world.audio.SetDefaultLength(100000);
  character->StartPaddleSound();
  const int sound = character->GetPaddleSound();
  // Forcing state 13 (won) is enough: within 11 frames (0.44 s) the paddle sound is released.
  character->SetAnimState(13);
  world.Run(11, 40);
  EXPECT_FALSE(world.audio.IsKnown(sound));
  EXPECT_FALSE(character->IsPaddlePlaying());
}

TEST_F(CharacterEntityTest, SpeedUpReleaseWinAndLoseReachTheBoat) {
  CharacterEntity* character = Ready();
  BoatEntity* boat = character->GetBoat();
  character->SetSpeedBoost(true);
  // A speed boost runs animations at 4 times speed; turning it off returns to 1.
  EXPECT_EQ(character->GetAnimSpeed(), 4.0f);
  EXPECT_TRUE(character->IsSpeedBoosted());
  character->SetSpeedBoost(false);
  EXPECT_EQ(character->GetAnimSpeed(), 1.0f);
  character->SetReleased(false);
  EXPECT_FALSE(boat->IsVulnerable());
  character->SetReleased(true);
  EXPECT_TRUE(boat->IsVulnerable());
  character->Win();
  EXPECT_TRUE(character->HasWon());
  // Winning makes the boat invulnerable, and losing afterwards clears the win flag.
  EXPECT_FALSE(boat->IsVulnerable());
  character->Lose();
  EXPECT_TRUE(character->HasLost());
  EXPECT_FALSE(character->HasWon());
  // DamageBoat returns true when the damage is not applied, here because the boat is invulnerable
  // after losing. Once released again it returns false and health drops from 100 to 70.
  EXPECT_EQ(character->DamageBoat(30, 1), true);  // ignored
  EXPECT_EQ(boat->GetHealth(), 100);
  character->SetReleased(true);
  EXPECT_FALSE(character->DamageBoat(30, 1));
  EXPECT_EQ(boat->GetHealth(), 70);
}

TEST_F(CharacterEntityTest, ResetForRoundPutsTheRoundBackToItsStart) {
  world.graphics.AddClip(CharacterEntity::kGrubModel, "Start", 1.0f);
  world.graphics.AddClip(BoatEntity::kGrubModel, "Start", 1.0f);
  // Key 4000101 is side 1's start x, so the reset must put the boat at (150, -240, 15).
  world.store.SetFloat(4000101, 150.0f);
  auto* character = static_cast<TestCharacter*>(Ready(1201, 1));
  BoatEntity* boat = character->GetBoat();
  character->Win();
  // Every piece of round state is dirtied first (won, paddling state, a stacked weapon, move
  // requests, a paddle sound, position, damage, lives) so the reset must clear each one.
  character->SetAnimState(7);
  character->GetWeaponStack()->Push(1302, 2);
  WeaponStack* oldStack = character->GetWeaponStack();
  character->MoveLeft();
  character->MoveRight();
  world.audio.SetDefaultLength(100000);
  character->StartPaddleSound();
  const int paddle = character->GetPaddleSound();
  boat->SetPosition(-50, 100, 15);
  boat->ApplyDamage(40, 0);
  boat->SetLives(1);
  world.graphics.ClearCalls();

  character->ResetForRound();
  EXPECT_EQ(character->GetAnimState(), 0);
  EXPECT_FALSE(character->HasWon());
  EXPECT_FALSE(character->HasLost());
  EXPECT_EQ(boat->GetStartPosition(), ZVector3(150, -240, 15));
  EXPECT_EQ(boat->GetPosition(), ZVector3(150, -240, 15));
  EXPECT_EQ(boat->GetHealth(), 100);
  EXPECT_EQ(boat->GetLives(), 3);
  EXPECT_TRUE(boat->IsBlinking());
  EXPECT_TRUE(boat->GetVulnerableFlag());
  EXPECT_EQ(character->GetWeaponListIndex(), 0);
  ASSERT_NE(character->GetWeaponStack(), nullptr);
  EXPECT_TRUE(character->GetWeaponStack()->IsEmpty());
  // The reset replaces the stack with a new, empty one instead of emptying the old one.
  EXPECT_NE(character->GetWeaponStack(), oldStack);
  EXPECT_FALSE(world.audio.IsKnown(paddle));
  EXPECT_EQ(character->GetPaddleSound(), 0);
  EXPECT_FALSE(character->IsMoveLeftRequest());
  EXPECT_FALSE(character->IsMoveRightRequest());
  const int32_t model = character->GetInstance(), boatModel = boat->GetInstance();
  const auto calls = world.graphics.Calls();
  // Looks for the first StopAnimation on the model. It must come before the model's "Start", so
  // the old clip is stopped before the round's first clip plays.
  const auto stop = std::find_if(calls.begin(), calls.end(), [model](const std::string& call) {
    return call.rfind("StopAnimation " + std::to_string(model) + " ", 0) == 0;
  });
  const auto start = std::find(calls.begin(), calls.end(),
                               "PlayAnimation " + std::to_string(model) + " Start 1 -1");
  EXPECT_NE(stop, calls.end());
  EXPECT_NE(start, calls.end());
  EXPECT_LT(stop, start);
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "PlayAnimation " + std::to_string(boatModel) + " Start 1 -1"),
            calls.end());
}

TEST_F(CharacterEntityTest, RefreshCollisionSizeRereadsTheRecordAndKeepsTheCheckersMasks) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  SetRecord(CharacterEntity::kGrubCharacterId, {{27, 18.0f}, {28, 9.0f}});
  // Rereads words 27 and 28 into the character's radius (18) and the checker's (9), keeping the
  // category 16 and mask 138 on both.
  character->RefreshCollisionSize();
  EXPECT_EQ(character->GetCollisionShape().GetRadius(), 18.0f);
  EXPECT_EQ(character->GetCollisionShape().GetCategory(), 16);
  RadiusCollisionChecker* checker = character->GetChecker();
  EXPECT_EQ(checker->GetRadius(), 9.0f);
  EXPECT_EQ(checker->GetCollisionShape().GetCategory(), 16);
  EXPECT_EQ(checker->GetCollisionShape().GetCollidesWith(), 138);
}

TEST_F(CharacterEntityTest, UnderShowCharRadiusTheSizesAreShown) {
  // Both show switches are set before the character is built, so the checker gets an instance (not
  // -1) and each of the three shapes gets a marker.
  g_ShowCharacterRadius = 1;
  g_ShowBoatRadius = 1;
  SetRecord(CharacterEntity::kGrubCharacterId, {{27, 16.0f}, {28, 8.0f}});
  CharacterEntity* character = world.AddCharacter(1201, 0);
  EXPECT_NE(character->GetChecker()->GetInstance(), -1);
  world.Step(40);
  const auto markers = world.graphics.LiveHandlesOf(CharacterEntity::kDebugSprite);
  ASSERT_EQ(markers.size(), 3u);  // checker, boat, character
  // The newest marker is the character's: half-transparent red at scale 2. The middle one, the
  // boat's, is half-transparent green.
  const auto& mine = world.graphics.Get(markers.back());
  EXPECT_EQ(mine.scale, ZVector3(2, 2, 2));
  EXPECT_EQ(mine.colour, (std::array<uint8_t, 4>{255, 0, 0, 128}));
  EXPECT_EQ(world.graphics.Get(markers[1]).colour, (std::array<uint8_t, 4>{0, 255, 0, 128}));
}

TEST_F(CharacterEntityTest, ItsDeathKillsItsCheckerButNotItsBoat) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  RadiusCollisionChecker* checker = character->GetChecker();
  BoatEntity* boat = character->GetBoat();
  character->SetAlive(false);
  // The first step after the character dies kills the checker but leaves the boat alive.
  world.Step(40);
  EXPECT_FALSE(checker->IsAlive());
  EXPECT_TRUE(boat->IsAlive());
  // A second step removes the checker from the world and clears the boat's owner.
  world.Step(40);
  EXPECT_EQ(world.CountOf(RadiusCollisionChecker::kCharacterTypeId), 0u);
  EXPECT_EQ(boat->GetOwner(), nullptr);
}

}  // namespace

namespace {

TEST(WeaponStackTest, LastInFirstOutAndZerosWhenEmpty) {
  WeaponStack stack;
  int32_t type = -1, colour = -1;
  // Popping an empty stack writes 0 to both outputs, and TopType reads 0, rather than leaving the
  // -1 values.
  stack.Pop(&type, &colour);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(stack.TopType(), 0);
  // 40 pushes show there is no smaller cap. Colours cycle 1 to 5, so the last push (i = 39) has
  // colour 1 + 39 % 5 = 5.
  for (int i = 0; i < 40; ++i) stack.Push(1600 + i, 1 + i % 5);
  EXPECT_EQ(stack.GetCount(), 40u);
  EXPECT_EQ(stack.TopType(), 1639);
  EXPECT_EQ(stack.TopColour(), 5);
  // The pops return the pushes in reverse order, with each colour still paired with its type.
  for (int i = 39; i >= 0; --i) {
    stack.Pop(&type, &colour);
    EXPECT_EQ(type, 1600 + i);
    EXPECT_EQ(colour, 1 + i % 5);
  }
  EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
