/*
 * Runs every boat type through one state machine: facing, turning, paddling and sinking. Alongside
 * it, the boat keeps health, lives and five title-letter chains. Each Update picks the water half
 * from x and turns the heading. It then floats the hull toward the water height plus a record
 * offset, or lets it fall. It applies drag, current and queued bounces, moves, and places the
 * model. Collisions set bounce flags, deal damage through ApplyDamage, or catch contents. Tuning
 * comes from the model's BoatRecord, re-read on each GetRecord: field 0 is paddle push, 1 drag, 2
 * turn rate, 3 tilt rate, 4 half length, 5 maximum health, 6 float offset and 7 radius.
 */
#include "entities/BoatEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ZuvLog.h"
#include "app/GameSwitches.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "app/ShiftDepth.h"
#include "entities/BlockContentsEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/GameMath.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/ParticleParams.h"
#include "entities/PlayField.h"
#include "entities/SurfletEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

// One counter id per half, shared by every boat on that half; kNoCounter means no HUD counter.
// ResetStatics puts both back.
uint8_t BoatEntity::c_livesCounters[2] = {BoatEntity::kNoCounter, BoatEntity::kNoCounter};

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4.0f;

// Game values the boat reads.
constexpr int kValueStartLives = 5001108;
// Ids of game values read through g_GameDataStore where used.
constexpr int kValueComputerDamageFactor = 6000036;
constexpr int kValueSinkScore = 5001136;
constexpr int kValueCurrent = 7000004;
constexpr int kValueLetterPoints = 5001102;
constexpr int kValueModelScale = 2000008;

// Model ids: only the grub and goat models get an instance in the constructor, and kModelScaled
// changes only the scale.
constexpr int kModelGrub = 4000001;
constexpr int kModelGoat = 4000011;
constexpr int kModelScaled = 4000009;

// Other entities' types the boat reacts to.
constexpr int kDividerType = 1111;
constexpr int kHealthBuoyType = 1144;
constexpr int kJunkType = 1145;
constexpr int kMineType = 1655;
constexpr int kBazookaMissileType = 1316;

constexpr float kStartZ = 15.0f;
// Timers are in seconds: three seconds of sinking, three of blinking, and one blink cycle every
// 0.1 s.
constexpr float kSinkTime = 3.0f;
constexpr float kBlinkTime = 3.0f;
constexpr float kBlinkCycle = 0.1f;
constexpr float kSurfInterval = 0.025f;
constexpr float kMonsterHoldHeight = 70.0f;
constexpr float kBounceSpeed = 20.0f;
constexpr float kNudgeSpeed = 20.0f;

// Returns the fallback when there is no data store.
float ReadFloat(int id, float fallback) {
  float value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetFloat(id, &value);
  return value;
}

// The "FishBite" frequency offset of a boat type.
int FishBiteOffset(int type) {
  switch (type) {
    case 1211: return -2400;
    case 1212: return -1000;
    case 1213: return -3400;
    case 1214: return -3700;
    case 1215: return -2200;
    case 1216: return -2000;
    case 1217: return -6000;
    case 1218: return -2550;
    case 1219: return -4500;
    default: return 0;
  }
}

BaseEntity* MakeBoat(int modelId) { return new BoatEntity(modelId); }
// The static_cast is only reached for the types registered below, all of which this factory
// builds.
int BoatSide(const BaseEntity* entity) { return static_cast<const BoatEntity*>(entity)->GetSide(); }
// The factory's int argument becomes the boat's model id.
const EntityRegistration c_registration({1110, 1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218,
                                         1219},
                                        &MakeBoat, &BoatSide);
}  // namespace

void BoatEntity::ResetStatics() {
  c_livesCounters[0] = kNoCounter;
  c_livesCounters[1] = kNoCounter;
}

// The collision masks are set before anything else. The constructor ends with ResetLives, which
// runs Reset, so a new boat already has full health and has sent its HUD messages.
BoatEntity::BoatEntity(int modelId) : m_modelId(modelId) {
  m_shape.SetMasks(kCategory, kCollidesWith);
  if (g_GraphicalResourceManager) {
    if (modelId == kModelGrub) g_GraphicalResourceManager->CreateInstance(kGrubModel, &m_instance);
    if (modelId == kModelGoat) g_GraphicalResourceManager->CreateInstance(kGoatModel, &m_instance);
  }
  // Base scale 0.1; a scaled model multiplies it by a game value that defaults to 1.
  m_modelScale = 0.1f;
  if (modelId == kModelScaled) m_modelScale *= ReadFloat(kValueModelScale, 1.0f);
  m_position.Set(0.0f, 0.0f, 0.0f);
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_startPosition.Set(0.0f, 0.0f, 0.0f);
  m_shape.SetCircle(GetRecord().GetFloat(7));
  m_vulnerable = 1;
  ResetLives();
}

// Stops the bubbles and deletes the two lazily created instances.
BoatEntity::~BoatEntity() {
  StopSinkSound();
  if (g_GraphicalResourceManager) {
    if (m_debugMarker != -1) g_GraphicalResourceManager->DeleteInstance(m_debugMarker);
    if (m_surfLocator != -1) g_GraphicalResourceManager->DeleteInstance(m_surfLocator);
  }
  m_debugMarker = m_surfLocator = -1;
}

bool BoatEntity::AnnounceRemoval() { return true; }

const char* BoatEntity::GetName() { return "Boat"; }

// Any kill silences the sinking bubbles before the base class handles it.
uint8_t BoatEntity::SetAlive(bool alive) {
  if (!alive) StopSinkSound();
  return BaseEntity::SetAlive(alive);
}

// Falls back to BoatRecord::Default when there is no store. Update fetches the record once per
// frame and passes it down instead of calling this repeatedly.
BoatRecord BoatEntity::GetRecord() const {
  BoatRecord record = BoatRecord::Default();
  if (g_GameDataStore) g_GameDataStore->GetBoatRecord(m_modelId, &record);
  return record;
}

int BoatEntity::GetMaxHealth() const { return GetRecord().GetInt(5); }

void BoatEntity::RefreshCollisionSize() { m_shape.SetCircle(GetRecord().GetFloat(7)); }

void BoatEntity::SetOwner(CharacterEntity* owner) { m_owner = EntityRef(owner); }

CharacterEntity* BoatEntity::GetOwner() const { return m_owner.Get<CharacterEntity>(); }

// Skips references whose surflet is gone, without pruning m_surflets.
std::vector<BaseEntity*> BoatEntity::GetSurflets() const {
  std::vector<BaseEntity*> surflets;
  for (const EntityRef& ref : m_surflets) {
    if (BaseEntity* surflet = ref.Get()) surflets.push_back(surflet);
  }
  return surflets;
}

// x = 0 counts as the left half.
void BoatEntity::ChooseWater() {
  m_water = EntityRef(WaterEntity::FromGameValue(m_position.x > 0.0f ? WaterEntity::kRightWaterValue
                                                                     : WaterEntity::kLeftWaterValue));
}

WaterEntity* BoatEntity::GetWater() const { return m_water.Get<WaterEntity>(); }

float BoatEntity::WaterHeightAt(float x, float z) const {
  const WaterEntity* water = GetWater();
  return water ? water->GetHeightAt(x, z) : kNoWaterLevel;
}

void BoatEntity::StopSinkSound() {
  if (m_sinkSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_sinkSound);
  m_sinkSound = 0;
}

void BoatEntity::ShowModels(bool visible) {
  if (!g_GraphicalResourceManager) return;
  if (m_instance != -1) g_GraphicalResourceManager->SetVisible(m_instance, visible);
  if (m_characterInstance != -1) {
    g_GraphicalResourceManager->SetVisible(m_characterInstance, visible);
  }
}

// Puts the boat back at its start: side 0 faces right (heading +π/2), and any other side faces
// left. Health is set to the record's maximum, the sink state is cleared, letter chains are
// emptied, and three seconds of blinking begin, during which ApplyDamage ignores hits.
void BoatEntity::Reset() {
  const BoatRecord record = GetRecord();
  m_onWater = 0;
  if (m_side == 0) {
    m_heading = kHalfPi;
    m_boatState = kFacingRight;
  } else {
    m_heading = -kHalfPi;
    m_boatState = kFacingLeft;
  }
  m_tilt = 0.0f;
  m_heldByMonster = 0;
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  m_rotation.Set(0.0f, m_heading, 0.0f);

  m_position = m_startPosition;
  // The water half depends on x, so it is chosen after the position is restored and before the
  // height is read.
  ChooseWater();
  m_position.y = WaterHeightAt(m_position.x, m_position.z) + record.GetFloat(6);
  // Setting the previous position here means the first SurfSpray sees no movement.
  m_previousPosition = m_position;

  m_health = record.GetInt(5);
  if (g_GameRoot) {
    g_GameRoot->SendMessage(MSG_HUD_SET_HEALTH_MAX, m_side, MessageDataFromInt(m_health));
    g_GameRoot->SendMessage(MSG_HUD_SET_HEALTH, m_side, MessageDataFromInt(m_health));
  }

  StopSinkSound();
  m_vulnerable = 1;
  m_sinkCountdownStarted = 0;
  m_sinkTimer = kSinkTime;
  m_blinkTimer = kBlinkTime;
  m_blinking = 1;
  m_blinkPhase = 0.0f;

  g_GlobalApp_LogContext.Info() << "reset havoc letters\n";
  ClearTitleLetters();
  m_pulledUnder = 0;
  // Re-sends the unchanged life count to the HUD.
  SetLives(m_lives);
}

void BoatEntity::ResetLives() {
  int lives = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(kValueStartLives, &lives);
  SetLives(lives);
  Reset();
}

// The start height is the bare water level; Reset adds the record's float offset later.
void BoatEntity::SetStartPosition(float x, float z) {
  m_position.x = x;
  m_position.z = z;
  ChooseWater();
  m_position.y = WaterHeightAt(x, z);
  m_previousPosition = m_position;
  m_startPosition = m_position;
}

void BoatEntity::SetLives(int lives) {
  m_lives = lives;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_HUD_SET_LIVES, m_side, MessageDataFromInt(lives));
}

// "before < 2" fires when the last life is lost (1 to 0) or when lives were already gone. The
// message is posted, not sent.
void BoatEntity::LoseLife() {
  const int before = m_lives;
  m_lives -= 1;
  if (before < 2 && g_GameRoot) g_GameRoot->PostMessage(MSG_OUT_OF_LIVES, m_side, nullptr);
}

// Five chains, one per contents index 0 to 4.
void BoatEntity::ClearTitleLetters() {
  for (int i = 0; i < 5; ++i) {
    m_letterTimers[i] = 0;
    m_letterChains[i] = 0;
  }
}

// Flags add up until Bounce uses them; a hit on both sides in one frame stops the boat.
void BoatEntity::SetBounceSide(bool right) {
  if (right) {
    m_bounceRight = 1;
  } else {
    m_bounceLeft = 1;
  }
}

// Returns true when the hit is ignored (not vulnerable, or blinking) or the boat is sunk, and
// false when it survives. For computer players the amount is scaled and truncated: 25 at factor
// 0.5 becomes 12.
bool BoatEntity::ApplyDamage(int amount, int attackerSide) {
  if (!m_vulnerable || m_blinking) return true;
  const PlayerTask* player = PlayerTask::FromSide(m_side);
  if (player && !player->IsHumanControlled()) {
    float factor = 1.0f;
    if (g_GameDataStore && g_GameDataStore->GetFloat(kValueComputerDamageFactor, &factor)) {
      amount = TruncToInt(static_cast<float>(amount) * factor);
    }
  }
  m_health -= amount;
  // Without a game root, only the health changes.
  if (!g_GameRoot) return m_health <= 0;
  GameRoot& root = *g_GameRoot;
  root.SendMessage(MSG_HUD_SET_HEALTH, m_side, MessageDataFromInt(m_health));
  int32_t damage[2] = {amount, attackerSide};
  root.SendMessage(MSG_BOAT_DAMAGED, m_side, damage);
  // Any accepted hit unfreezes the boat's half.
  if (IsFrozen()) root.SendMessage(MSG_UNFREEZE_SIDE, m_side & 1, nullptr);

  if (m_health > 0) {
    int32_t feedback[3] = {m_side, 210, amount};
    root.SendMessage(MSG_INPUT_ADD_RUMBLE, 0, feedback);
    return false;
  }
  // A boat already sinking returns true without repeating the sink messages.
  if (m_boatState == kSinking) return true;
  m_boatState = kSinking;
  root.PostMessage(MSG_SOUND_BOAT_SUNK, 0, nullptr);
  root.PostMessage(MSG_BOAT_SUNK, m_side, nullptr);
  // The Player Task ends the side's effects and its input state.
  root.SendMessage(MSG_DAMAGE_FACTOR_OFF, m_side & 1, nullptr);
  root.SendMessage(MSG_SPEED_UP_OFF, m_side & 1, nullptr);
  root.SendMessage(MSG_REVERSE_CONTROLS_OFF, m_side & 1, nullptr);
  root.SendMessage(MSG_UNFREEZE_SIDE, m_side & 1, nullptr);
  root.SendMessage(MSG_CLEAR_PLAYER_INPUT, m_side, nullptr);
  // Scores only when attacker and victim differ in bit 0 of their side. Example: attacker 1
  // against side 0 scores; attacker 2 against side 0 does not.
  if (((attackerSide ^ m_side) & 1) != 0) {
    int score = 0;
    if (g_GameDataStore) g_GameDataStore->GetInt(kValueSinkScore, &score);
    root.PostMessage(MSG_VOICE_OPPONENT_SUNK, attackerSide, nullptr);
    root.PostMessage(MSG_ADD_SCORE, attackerSide, MessageDataFromInt(score));
  }
  return true;
}

// A sunk boat keeps its health of zero or below.
void BoatEntity::RestoreHealth() {
  if (m_health <= 0) return;
  m_health = GetRecord().GetInt(5);
  if (!g_GameRoot) return;
  g_GameRoot->SendMessage(MSG_HUD_SET_HEALTH, m_side, MessageDataFromInt(m_health));
  g_GameRoot->PostMessage(MSG_SOUND_HEALTH_RESTORED, 0, nullptr);
}

// While facing or paddling left, this only sets paddling, and only on water. Facing, turning or
// paddling right starts a left turn. Update applies one paddle push and returns the state to
// facing, so the push lasts only while this is called every frame.
void BoatEntity::PaddleLeft() {
  switch (m_boatState) {
    case kFacingLeft:
    case kPaddlingLeft:
      if (m_onWater) m_boatState = kPaddlingLeft;
      break;
    case kTurningLeft:
      break;
    case 3:
    case kFacingRight:
    case kTurningRight:
    case kPaddlingRight:
      m_boatState = kTurningLeft;
      break;
    default:
      break;
  }
}

void BoatEntity::PaddleRight() {
  switch (m_boatState) {
    case kFacingRight:
    case kPaddlingRight:
      if (m_onWater) m_boatState = kPaddlingRight;
      break;
    case kTurningRight:
      break;
    case kFacingLeft:
    case 3:
    case kTurningLeft:
    case kPaddlingLeft:
      m_boatState = kTurningRight;
      break;
    default:
      break;
  }
}

// Facing left, the boat gets an immediate push of 20 whether or not it is on water; otherwise it
// starts turning left.
void BoatEntity::NudgeLeft() {
  if (m_boatState == kFacingLeft) {
    m_velocity.x -= kNudgeSpeed;
  } else {
    m_boatState = kTurningLeft;
  }
}

void BoatEntity::NudgeRight() {
  if (m_boatState == kFacingRight) {
    m_velocity.x += kNudgeSpeed;
  } else {
    m_boatState = kTurningRight;
  }
}

// The same piece twice in a row, or an uncatchable piece, is ignored. Clearing the flag before
// scoring stops another boat from catching this piece in the same collision pass.
void BoatEntity::PickUpContents(BlockContentsEntity* item) {
  if (!item || EntityRef(item) == m_lastContents || !item->IsCatchable()) return;
  const int i = item->GetContents();
  // The index picks a chain; a piece outside 0-4 is no title letter.
  if (i < 0 || i > 4) return;
  item->ClearCatchable();
  m_lastContents = EntityRef(item);
  // The letter timers count milliseconds in Update. Example for index 2: catches at 0 ms and 1500
  // ms build a chain of 2. A catch at 4000 ms (timer 2500) starts over at 1. The reset happens
  // even while scoring is off.
  if (m_letterTimers[i] > 2000) m_letterChains[i] = 0;
  if (g_ScoreActive) {
    m_letterChains[i] += 1;
    const int points = SpawnParticleBurst(static_cast<unsigned>(m_letterChains[i]), m_position.x,
                                          m_position.y + 30.0f, m_position.z);
    if (g_GameRoot) {
      g_GameRoot->SendMessage(MSG_ADD_SCORE, m_side, MessageDataFromInt(points));
      int needed = 0;
      // A title letter is awarded only when the burst's points reach the stored threshold.
      if (g_GameDataStore && g_GameDataStore->GetInt(kValueLetterPoints, &needed) &&
          points >= needed) {
        g_GameRoot->SendMessage(MSG_COLLECT_TITLE_LETTER, m_side, MessageDataFromInt(i));
      }
    }
  }
  if (g_AudioResourceManager) {
    const int sound = g_AudioResourceManager->PlaySound("FishBite", &m_position);
    int frequency = 0;
    if (sound != 0 && g_AudioResourceManager->GetSoundFrequency(sound, &frequency)) {
      g_AudioResourceManager->SetSoundFrequency(sound, frequency + FishBiteOffset(GetTypeId()));
    }
  }
  // The timer restarts, so a chain stays alive while catches of that index come less than 2 s
  // apart.
  m_letterTimers[i] = 0;
}

void BoatEntity::OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3*) {
  // Contacts with dead entities are ignored.
  if (!other || !other->IsAlive()) return;
  switch (other->GetTypeId()) {
    case 1400:
    case 1401:
      // A wall's side is its own: a boat held at the edge has its centre on
      // the wall's line, where the contact point tells no side.
      SetBounceSide(other->GetTypeId() == 1401);
      break;
    case kDividerType:
    case kHealthBuoyType:
    case kMineType:
      // A contact right of the centre sets the right flag, and Bounce then sends the boat left.
      if (point) SetBounceSide(m_position.x < point->x);
      break;
    case kJunkType:
      // A vulnerable boat is knocked down at 250, a protected one at 50.
      m_velocity.y = IsVulnerable() ? -250.0f : -50.0f;
      break;
    case kBazookaMissileType:
      if (CharacterEntity* owner = GetOwner()) owner->OnMissileStrike(other);
      break;
    case HavocRadiusEntity::kTypeId:
      if (auto* zone = dynamic_cast<HavocRadiusEntity*>(other)) {
        // The panic message is posted even when ApplyDamage ignored the hit.
        ApplyDamage(zone->GetDamage(), zone->GetSide());
        if (g_GameRoot) g_GameRoot->PostMessage(MSG_BOAT_HIT_PANIC, m_side, nullptr);
      }
      break;
    case BlockContentsEntity::kTypeId:
      PickUpContents(dynamic_cast<BlockContentsEntity*>(other));
      break;
    default:
      break;
  }
}

// Rewrites the half's counter to m_lives every frame.
void BoatEntity::UpdateLivesCounter() {
  const uint8_t half = static_cast<uint8_t>(m_side & 1);
  const uint8_t counter = c_livesCounters[half];
  if (counter == kNoCounter) return;
  ResetCounter(half, static_cast<int8_t>(counter));
  AddToCounter(half, static_cast<int8_t>(counter), m_lives);
}

// Counts down three seconds of blinking. Each 0.1 s cycle shows the model for about its first half
// and hides it for the second. When the cycle runs out, the model is re-placed and shown, and
// blinking always ends visible.
void BoatEntity::UpdateBlink(float dt) {
  if (!m_blinking) return;
  m_blinkTimer -= dt;
  if (m_blinkTimer < 0.0f) {
    m_blinking = 0;
    ShowModels(true);
    return;
  }
  m_blinkPhase -= dt;
  if (m_blinkPhase >= 0.05f) return;
  if (m_blinkPhase < 0.0f) {
    ShowModels(true);
    if (g_GraphicalResourceManager && m_instance != -1) {
      ZVector3 position = m_position;
      ZVector3 scale(m_modelScale, m_modelScale, m_modelScale);
      // Placed without PlaceModel's 8-unit lift or rotation; an Update that is not held by the
      // monster re-places the model later in the same frame.
      ShiftDepth(&position, &scale, m_depthOffset);
      g_GraphicalResourceManager->SetAllItems(m_instance, &position, nullptr, &scale, nullptr);
    }
    m_blinkPhase = kBlinkCycle;
  } else {
    ShowModels(false);
  }
}

// Only y follows the monster, held 70 above it; x and z keep their values.
void BoatEntity::FollowMonster() {
  m_velocity.Set(0.0f, 0.0f, 0.0f);
  // Without a monster to answer, the buffer keeps a place that leaves the
  // boat where it is.
  float monster[3] = {m_position.x, m_position.y - kMonsterHoldHeight, m_position.z};
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_SEA_MONSTER_POSITION, 0, monster);
  m_position.y = monster[1] + kMonsterHoldHeight;
  PlaceModel();
}

// Does nothing until m_sinkCountdownStarted is set. From then on, for three seconds, it pulls the
// boat down at 110 units per second squared, keeps the bubbles playing and panned to the boat, and
// finally calls Reset.
void BoatEntity::SinkStep(float dt) {
  if (!m_sinkCountdownStarted) return;
  m_sinkTimer -= dt;
  if (m_sinkTimer < 0.0f) {
    Reset();
    return;
  }
  m_velocity.y -= dt * 110.0f;
  if (!g_AudioResourceManager) return;
  if (m_sinkSound != 0 && g_AudioResourceManager->IsSoundPlaying(m_sinkSound)) {
    g_AudioResourceManager->SetSoundPan(m_sinkSound, m_position);
  } else {
    m_sinkSound = g_AudioResourceManager->PlaySound("SinkBubbles", &m_position);
  }
}

// Samples the water half a length either side of the boat. across is the cosine of the stretched
// slope. Example: a half length of 20 and h2 - h1 = 8 give (40, 40) and across 0.707, so the
// target is (0.5 - 0.354) × π/4 ≈ 0.115 rad, made negative when the left side is higher. Each
// frame's change is limited to field 3 × dt × 4.
void BoatEntity::TiltStep(float dt, const BoatRecord& record) {
  const float halfLength = static_cast<float>(record.GetInt(4));
  const float h1 = WaterHeightAt(m_position.x - halfLength, m_position.z);
  const float h2 = WaterHeightAt(m_position.x + halfLength, m_position.z);
  // The x part of the unit vector from one water sample to the other (a
  // flat line for samples at one point).
  const ZVector3 direction(2.0f * halfLength, 5.0f * (h2 - h1), 0.0f);
  const float length = direction.Magnitude();
  const float across = length > 0.0f ? direction.x / length : 1.0f;
  float target = (0.5f - 0.5f * across) * kQuarterPi;
  if (5.0f * h1 > 5.0f * h2) target = -target;
  const float most = record.GetFloat(3) * dt * 4.0f;
  m_tilt += std::clamp(target - m_tilt, -most, most);
}

// Runs at most every 0.025 s and only above a speed of 1. The timer restarts even when the boat is
// too slow.
void BoatEntity::DisturbWater(float dt) {
  m_surfTimer += dt;
  if (m_surfTimer < kSurfInterval) return;
  m_surfTimer = 0.0f;
  const float speed = std::fabs(m_velocity.x);
  if (speed <= 1.0f) return;
  if (WaterEntity* water = GetWater()) {
    const float ahead = m_velocity.x > 0.0f ? 30.0f : -30.0f;
    // Disturbs the water 30 units ahead in the direction of travel, with strength speed/600: vx
    // 120 gives 0.2.
    water->DisturbAt(m_position.x + ahead, 40.0f, 4.0f, speed / 600.0f);
  }
}

// A bounce leaves at no less than 20 units per second. The sound plays only above 50, and the
// volume speed/15 is then always capped at 1. Both flags are cleared whether or not any was set.
void BoatEntity::Bounce() {
  const bool bounced = m_bounceRight || m_bounceLeft;
  const float speed = std::max(std::fabs(m_velocity.x), kBounceSpeed);
  if (m_bounceRight && m_bounceLeft) {
    m_velocity.x = 0.0f;
  } else if (m_bounceRight) {
    m_velocity.x = -speed;
  } else if (m_bounceLeft) {
    m_velocity.x = speed;
  }
  if (bounced && speed > 50.0f && g_AudioResourceManager) {
    const int sound = g_AudioResourceManager->PlaySound("BounceRubber", &m_position);
    g_AudioResourceManager->SetSoundVolume(sound, std::min(1.0f, speed / 15.0f));
  }
  m_bounceRight = m_bounceLeft = 0;
}

// The model sits 8 units above the physics position, shifted in depth together with its scale.
void BoatEntity::PlaceModel() {
  if (!g_GraphicalResourceManager || m_instance == -1) return;
  ZVector3 position = m_position + ZVector3(0.0f, 8.0f, 0.0f);
  ZVector3 scale(m_modelScale, m_modelScale, m_modelScale);
  ShiftDepth(&position, &scale, m_depthOffset);
  g_GraphicalResourceManager->SetAllItems(m_instance, &position, &m_rotation, &scale, nullptr);
}

// While held by the monster, only the lives counter, the blinking and FollowMonster run. Physics,
// surf spray and letter timers pause for that time.
void BoatEntity::Update(int ms) {
  const float dt = static_cast<float>(ms) * 0.001f;
  const BoatRecord record = GetRecord();
  UpdateLivesCounter();
  UpdateBlink(dt);
  if (m_heldByMonster) {
    FollowMonster();
    return;
  }

  ChooseWater();
  const float target = WaterHeightAt(m_position.x, m_position.z) + record.GetFloat(6);

  // Turns at field 2 radians per second. The heading is clamped at ±π/2, where the boat settles
  // into facing.
  if (m_boatState == kTurningRight) {
    m_heading += dt * record.GetFloat(2);
    if (m_heading > kHalfPi) {
      m_heading = kHalfPi;
      m_boatState = kFacingRight;
    }
  } else if (m_boatState == kTurningLeft) {
    m_heading -= dt * record.GetFloat(2);
    if (m_heading < -kHalfPi) {
      m_heading = -kHalfPi;
      m_boatState = kFacingLeft;
    }
  }

  // The boat counts as on water when it is no more than 4 above its float height. Example: with a
  // target of 100, y = 103 is on water and y = 105 is airborne.
  if (target + 4.0f >= m_position.y) {
    m_onWater = 1;
    if (m_boatState == kSinking) {
      SinkStep(dt);
    } else {
      if (m_boatState == kPaddlingLeft || m_boatState == kPaddlingRight) {
        const float direction = m_boatState == kPaddlingLeft ? -1.0f : 1.0f;
        m_boatState = m_boatState == kPaddlingLeft ? kFacingLeft : kFacingRight;
        // The push doubles while m_speedBoost is set.
        m_velocity.x += direction * record.GetFloat(0) * dt * (m_speedBoost ? 2.0f : 1.0f);
      }
      // Within those 4 units above the target, gravity pulls the boat down. Below the target it is
      // pushed up by (target - y) × 30 × dt, capped at 100: 10 below at dt 0.016 adds 4.8.
      if (target - m_position.y < 0.0f) {
        ApplyGravity(ms, 150.0f);
      } else {
        m_velocity.y = std::min(m_velocity.y + (target - m_position.y) * dt * 30.0f, 100.0f);
      }
      DisturbWater(dt);
      TiltStep(dt, record);
    }
    // The damping is per frame, not per second, and applies while sinking too.
    m_velocity.y *= 0.94f;
  } else {
    m_onWater = 0;
    ApplyGravity(ms, 150.0f);
  }

  // Field 1 is the part of vx kept per second. A base of 0.5 at dt 0.016 keeps about 0.989, and a
  // negative base is clamped to 0, which stops the boat.
  m_velocity.x *= std::pow(std::max(record.GetFloat(1), 0.0f), dt);
  // The current acts per second and is stronger in the air (120) than on water (90).
  m_velocity.x += ReadFloat(kValueCurrent, 0.0f) * dt * (m_onWater ? 90.0f : 120.0f);
  // Uses the flags from the previous frame's collisions and edge clamps before this frame's move.
  Bounce();

  m_previousPosition = m_position;
  m_position += m_velocity * dt;
  // Clamping at the field edges queues a bounce for the next frame.
  if (m_position.x > kPlayFieldRight) {
    m_position.x = kPlayFieldRight;
    SetBounceSide(true);
  } else if (m_position.x < kPlayFieldLeft) {
    m_position.x = kPlayFieldLeft;
    SetBounceSide(false);
  }

  m_rotation.Set(0.0f, m_heading, m_tilt);
  PlaceModel();
  SurfSpray(record);
  // The saturating add keeps old timers at UINT32_MAX instead of wrapping, so a stale chain always
  // reads as over 2000 ms.
  for (uint32_t& timer : m_letterTimers) {
    timer = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{timer} + static_cast<uint32_t>(ms),
                                                     UINT32_MAX));
  }
  UpdateDebugMarker();
}

// Sprays only when the boat moves the way it faces and its hull is within 3 units of the water
// surface.
void BoatEntity::SurfSpray(const BoatRecord& record) {
  const float vx = m_velocity.x;
  const bool withFacing = (FacesLeft() && vx < 0.0f) || (FacesRight() && vx > 0.0f);
  if (!withFacing || vx == 0.0f) return;
  if (!(m_position.y - record.GetFloat(6) < WaterHeightAt(m_position.x, m_position.z) + 3.0f)) {
    return;
  }
  // The spray leaves from the model's "Surf_Locator"; a boat without a
  // model throws none.
  if (!g_GraphicalResourceManager || m_instance == -1) return;
  // The locator is created once and attached to the model's "Surf_Locator".
  if (m_surfLocator == -1) {
    g_GraphicalResourceManager->CreateInstance(kLocatorResource, &m_surfLocator);
    g_GraphicalResourceManager->ConnectInstances(m_surfLocator, m_instance, "Surf_Locator");
  }
  ZMatrix43 locator;
  locator.SetIdentity();
  locator.SetTranslationPart(m_position);
  g_GraphicalResourceManager->GetTransform(m_surfLocator, &locator);
  ZVector3 spray = locator.GetTranslation();
  // The inverse depth shift takes the spray point back to the unshifted space used by the boat's
  // x.
  ShiftDepth(&spray, nullptr, -m_depthOffset);

  const float moved = std::fabs(m_position.x - m_previousPosition.x);
  if (!std::isfinite(moved)) return;
  // One surflet per whole unit moved this frame, capped. Example: vx 300 at dt 0.016 moves 4.8
  // units and gives 4.
  const int count = std::min(TruncToInt(moved), kMaxSurfletsPerFrame);
  for (int n = 0; n < count; ++n) {
    SurfletEntity* surflet = nullptr;
    // Reuses any inactive surflet from the pool; i advances only when no entry was erased.
    for (size_t i = 0; i < m_surflets.size() && !surflet;) {
      auto* pooled = m_surflets[i].Get<SurfletEntity>();
      if (!pooled) {
        m_surflets.erase(m_surflets.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (!pooled->IsActive()) surflet = pooled;
      ++i;
    }
    if (!surflet) {
      surflet = dynamic_cast<SurfletEntity*>(CreateEntity(SurfletEntity::kTypeId));
      // If no surflet can be created, the rest of this frame's spray is dropped.
      if (!surflet) return;
      m_surflets.emplace_back(surflet);
    }
    const float r1 = RandomUnit(), r2 = RandomUnit(), r3 = RandomUnit();
    // Spreads the starts back along the ground covered this frame, at 0.9 to 1.1 times |vx| ×
    // 0.002.
    surflet->Start(spray.x + r1 * (m_previousPosition.x - m_position.x), -2.0f * r2,
                   (0.9f + 0.2f * r3) * std::fabs(vx) * 0.002f);
  }
}

// Runs only while g_ShowBoatRadius is on. A half-transparent green marker is created once and then
// sized to radius/8 on each call.
void BoatEntity::UpdateDebugMarker() {
  if (!g_ShowBoatRadius || !g_GraphicalResourceManager) return;
  if (m_debugMarker == -1) {
    g_GraphicalResourceManager->CreateInstance(kDebugSprite, &m_debugMarker);
    static const uint8_t kGreen[4] = {0, 255, 0, 128};
    g_GraphicalResourceManager->SetColour(m_debugMarker, kGreen);
  }
  g_GraphicalResourceManager->SetPosition(m_debugMarker, m_position);
  g_GraphicalResourceManager->SetScale(m_debugMarker, m_shape.GetRadius() * 0.125f);
}
