// The boat a player's character rides (entity types 1110 and 1211-1219,
// "Boat"): it floats on the water of its half, paddles and turns on its
// character's commands, tilts with the waves, bounces off the walls and the
// divider, throws up surf spray, carries the player's health and lives,
// collects block contents (the title letters among them), sinks when its
// health runs out and comes back blinking after a short sink.
//
// The character creates it and is its owner; the Player Task, the HUD, the
// game-mode scripts and other entities use the operations below (the two
// tasks through the boat's view IPlayerBoat). Its tuning
// comes from the boat record of its model id (BoatRecord, game-value kind
// 4): paddle force, drag, turn speed, tilt speed, half length, maximum
// health, ride height, collision radius. Only models 4000001 and 4000011
// have a model to draw; the others float, move and collide undrawn.
//
// States: 2 facing left, 4 facing right, 5 turning left, 6 turning right, 7
// paddling left, 8 paddling right, 9 sinking. Side 0 starts facing right,
// every other side facing left.
//
// Changes from the plain design:
// - The record is read from the store where it is used, never kept as a
//   pointer (the store's arrays move when they grow); a model without a
//   record uses the record's defaults. A negative drag from a record counts
//   as 0 (a negative base to a fractional power is NaN).
// - The water of each half and the side's Player Task are found through
//   their game values (5000001/5000002, 8000001 + side), which hold handles,
//   not addresses; 0 or a deleted object names none (no water: the floor's
//   height, -240; no Player Task: a person's side).
// - SetStartPosition chooses the water under the new x before it reads the
//   height there (the water chosen for the old place may be the other half's,
//   which would start the boat under the sea).
// - The left and right walls bounce the boat away from their own side; the
//   contact point's side of the boat decides only for the divider, buoys
//   and mines (a boat held at x = 320 has its centre on the wall's line,
//   where the point said "left", and stuck at the wall).
// - A held boat asks the sea monster's position with the buffer pre-filled
//   so that, without a monster, the boat stays where it is.
// - Surf spray starts at most 16 surflets a frame, none for a distance that
//   is not finite (the distance moved has no bound of its own).
// - A boat without a model to draw throws no surf spray: the spray leaves
//   from the model's "Surf_Locator", which such a boat does not have (the
//   plain design would connect a locator to no instance).
// - The owner, the water, the last contents and the surflets are kept by
//   their entity handles (EntityRef), so none of them is used once deleted.
// - A piece of block contents whose index is outside 0-4 is left alone (the
//   index picks one of the five chains).
// - ApplyDamage answers true when the damage was ignored, as designed (no
//   caller reads it).
#pragma once

#include <cstdint>
#include <vector>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"
#include "entities/IPlayerBoat.h"
#include "tasks/GameRecords.h"

class BlockContentsEntity;
class CharacterEntity;
class WaterEntity;

class BoatEntity : public BaseEntity, public IPlayerBoat {
 public:
  static constexpr int kTypeId = 1110;
  static constexpr uint32_t kGrubModel = 0x10C0002;
  static constexpr uint32_t kGoatModel = 0x10D0002;
  static constexpr uint32_t kDebugSprite = 0x2010004;
  static constexpr uint32_t kLocatorResource = 0x3020001;
  static constexpr uint16_t kCategory = 32;
  static constexpr uint16_t kCollidesWith = 0x7FEA;
  // Counter index of "none" for the lives counters.
  static constexpr uint8_t kNoCounter = 0xFF;
  // The most surflets one frame starts.
  static constexpr int kMaxSurfletsPerFrame = 16;

  enum State : int32_t {
    kFacingLeft = 2,
    kFacingRight = 4,
    kTurningLeft = 5,
    kTurningRight = 6,
    kPaddlingLeft = 7,
    kPaddlingRight = 8,
    kSinking = 9,
  };

  // The boat of a model id (4000001-4000018): its model when it has one,
  // collision circle of the record's radius (category 32, collides-with
  // 0x7FEA), vulnerable, lives from game value 5001108, reset.
  explicit BoatEntity(int modelId);
  ~BoatEntity() override;

  bool AnnounceRemoval() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  // Clearing the alive flag also stops the sink sound.
  uint8_t SetAlive(bool alive) override;

  // Back at the start position of the side, facing the side's way, full
  // health (announced to the HUD), invulnerable and blinking for 3 s.
  void Reset();
  // Lives = game value 5001108 (0 when absent), announced, then Reset.
  void ResetLives();
  // Position, previous position and start position = (x, water height at
  // (x, z), z).
  void SetStartPosition(float x, float z);
  // Health loss from the attacker's side (scaled by game value 6000036 for a
  // computer-played side); announced, and the boat sinks at 0. True when
  // the damage was ignored or sank the boat.
  bool ApplyDamage(int amount, int attackerSide) override;
  // Full health again unless sunk.
  void RestoreHealth() override;
  int GetLives() const override { return m_lives; }
  // Stores the lives and announces them to the HUD.
  void SetLives(int lives) override;
  // One life less; the last one lost announces MSG_OUT_OF_LIVES.
  void LoseLife();
  void ClearTitleLetters() override;
  // A wall on the right (true) or the left was touched; the bounce acts in
  // the next update.
  void SetBounceSide(bool right);
  void SetSpeedBoost(bool on) { m_speedBoost = on ? 1 : 0; }
  // Vulnerable and not blinking.
  bool IsVulnerable() const { return m_vulnerable != 0 && m_blinking == 0; }
  bool FacesLeft() const { return m_boatState == kFacingLeft || m_boatState == kPaddlingLeft; }
  bool FacesRight() const {
    return m_boatState == kFacingRight || m_boatState == kPaddlingRight;
  }
  // Paddle strokes and turns, as the character's state machine asks them.
  void PaddleLeft();
  void PaddleRight();
  void NudgeLeft();
  void NudgeRight();
  void StartSinkCountdown() { m_sinkCountdownStarted = 1; }
  // Catches a piece of block contents: the title-letter chain of its index,
  // score and pop-up while scoring is active, "FishBite".
  void PickUpContents(BlockContentsEntity* item);

  // What the character, the Player Task and the HUD set and read.
  void SetSide(int side) override { m_side = side; }
  int GetSide() const { return m_side; }
  void SetOwner(CharacterEntity* owner);
  CharacterEntity* GetOwner() const;
  void SetCharacterInstance(int32_t instance) { m_characterInstance = instance; }
  void SetVulnerable(bool vulnerable) override { m_vulnerable = vulnerable ? 1 : 0; }
  bool GetVulnerableFlag() const { return m_vulnerable != 0; }
  void SetHeldByMonster(bool held) override { m_heldByMonster = held ? 1 : 0; }
  bool IsHeldByMonster() const override { return m_heldByMonster != 0; }
  void SetPulledUnder(bool pulled) override { m_pulledUnder = pulled ? 1 : 0; }
  bool IsPulledUnder() const { return m_pulledUnder != 0; }
  void SetDepthOffset(float offset) { m_depthOffset = offset; }
  float GetDepthOffset() const { return m_depthOffset; }
  int GetHealth() const override { return m_health; }
  int GetMaxHealth() const override;
  int GetState() const override { return m_boatState; }
  float GetHeading() const { return m_heading; }
  float GetTilt() const { return m_tilt; }
  bool IsOnWater() const { return m_onWater != 0; }
  bool IsBlinking() const { return m_blinking != 0; }
  bool IsSinkCountdownStarted() const { return m_sinkCountdownStarted != 0; }
  int GetSinkSound() const { return m_sinkSound; }
  const ZVector3& GetStartPosition() const { return m_startPosition; }
  int GetModelId() const { return m_modelId; }
  int GetLetterChain(int index) const { return m_letterChains[index % 5]; }
  uint32_t GetLetterTimer(int index) const { return m_letterTimers[index % 5]; }
  float GetCollisionRadius() const { return m_shape.GetRadius(); }
  // The collision circle takes the record's radius again (the data files
  // were read again).
  void RefreshCollisionSize() override;
  // The surflets of the boat's spray, oldest first (deleted ones left out).
  std::vector<BaseEntity*> GetSurflets() const;
  // The boat's record (the defaults when the store has none for its model).
  BoatRecord GetRecord() const;

  // The game-mode counters of the lives of sides 0 and 2 (half 0) and of
  // sides 1 and 3 (half 1), set by the game-mode manager (kNoCounter:
  // none).
  static void SetLivesCounter(int half, uint8_t counter) { c_livesCounters[half & 1] = counter; }
  static uint8_t GetLivesCounter(int half) { return c_livesCounters[half & 1]; }
  // Program start: no lives counters.
  static void ResetStatics();

 private:
  void ChooseWater();
  WaterEntity* GetWater() const;
  // The chosen water's height at (x, z), or the floor's without water.
  float WaterHeightAt(float x, float z) const;
  void UpdateLivesCounter();
  void UpdateBlink(float dt);
  void FollowMonster();
  void SinkStep(float dt);
  void TiltStep(float dt, const BoatRecord& record);
  void DisturbWater(float dt);
  void Bounce();
  void PlaceModel();
  void ShowModels(bool visible);
  void SurfSpray(const BoatRecord& record);
  void UpdateDebugMarker();
  void StopSinkSound();

  int32_t m_debugMarker = -1;
  int32_t m_boatState = kFacingRight;
  int32_t m_characterInstance = -1;
  int32_t m_side = 0;
  uint8_t m_onWater = 0;
  uint8_t m_sinkCountdownStarted = 0;
  int32_t m_health = 0;
  int32_t m_modelId;
  EntityRef m_water;
  float m_heading = 0.0f;
  float m_tilt = 0.0f;
  int32_t m_sinkSound = 0;
  int32_t m_lives = 0;
  uint8_t m_vulnerable = 1;
  uint8_t m_heldByMonster = 0;
  ZVector3 m_startPosition{0.0f, 0.0f, 0.0f};
  int32_t m_surfLocator = -1;
  std::vector<EntityRef> m_surflets;
  uint8_t m_speedBoost = 0;
  float m_sinkTimer = 3.0f;
  float m_blinkTimer = 3.0f;
  uint8_t m_blinking = 0;
  float m_blinkPhase = 0.0f;
  float m_surfTimer = 0.0f;
  uint32_t m_letterTimers[5] = {};
  int32_t m_letterChains[5] = {};
  uint8_t m_pulledUnder = 0;
  float m_depthOffset = 0.0f;
  float m_modelScale = 0.1f;
  EntityRef m_lastContents;
  EntityRef m_owner;
  uint8_t m_bounceRight = 0;
  uint8_t m_bounceLeft = 0;

  static uint8_t c_livesCounters[2];
};
