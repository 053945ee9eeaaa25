// One block of the coloured wall over each player's stretch of sea (entity
// type 1116, "Land Block"). The Land Task builds the wall from the level
// file, places and recolours the blocks and decides which pop or come loose;
// the block draws its sprites (the block, a rainbow block's spinning star,
// the short overlay over a struck block), shakes and falls when told,
// bounces when it is a rubber block, reports bazooka hits to the Land Task
// (MSG_BLOCK_STRUCK), splashes into the water and counts there, and pops
// with particles, a "ChainPop" sound and a piece of block contents.
//
// Colour types: 1 yellow, 2 red, 3 green, 4 purple, 5 orange, 6 grey,
// 7 rainbow, 8 anchor, 9 bouncy. State: 4 at construction (no sprite yet);
// 1 and 3 draw the level's fixed-block sprite, 2 its second block sprite.
// The sprite's frame is the colour type - 1.
//
// The Land Task's view (fields it reads and writes): the colour type, the
// hit delay (its countdown), the last hitter (0-3 a player index, 4 never
// hit, 5 nobody), the block flags (odd row, falling, recolourable), the
// state, the size (its squash), the shake time (the fall value), the
// position and the home position. Moving a block, it clears kBlockPlaced so
// that the next update draws the sprites at the new place. The Land Task
// reaches all of these through ILandBlock.
//
// Process-wide: the level's block resources (set by the Land Task with the
// level, none until then), the ring of ten "ChainPop" sounds, the three pop
// effect records and the tide per block (the swell a block pushes into the
// water; the Game Mode Event Task sets it on SETTIDEPERBLOCK). ResetStatics
// puts them back to program start.
//
// Changes from the plain design:
// - A sprite that SetState creates (a new block sprite, a rainbow star)
//   clears kBlockPlaced, so the next update draws it at the block; before,
//   a block recoloured to rainbow showed its new star at the origin.
// - The shake time is kept within 16 bits (a longer fall value counts as
//   32767 ms) instead of wrapping to a negative time.
// - The bazooka missile is found by a checked cast; a stranger with its type
//   id is only recorded as a hitter (which changes nothing).
// - A block that falls into the water counts only when the game mode binds
//   that counter: its variable starts as 255, none (as the counting sites'
//   bindings do), where the plain design's block rules start it at 1 and
//   counted into the mode's variable 1 when unbound, changing a variable
//   the mode uses for its own ends.
// Kept as designed: the constructor draws a random colour 1-9 (part of the
// round's random sequence) until the Land Task sets the real one; a falling
// block deals 20 damage in every frame of contact with a character whose
// boat is vulnerable.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/ILandBlock.h"
#include "entities/ParticleParams.h"

class LandBlockEntity : public BaseEntity, public ILandBlock {
 public:
  static constexpr int kTypeId = 1116;

  // The colour types, the Land Task's block flags and the last hitter
  // values are ILandBlock's; the block's own flags:
  static constexpr uint8_t kBlockBouncing = 0x08;
  static constexpr uint8_t kBlockInWater = 0x10;
  static constexpr uint8_t kBlockBounceSideways = 0x20;  // the bounce direction

  static constexpr float kHalfSize = 16.0f;
  static constexpr float kLostY = -320.0f;
  static constexpr int kOverlaySteps = 46;
  static constexpr int kChainPopSounds = 10;
  static constexpr int kBounceMs = 1000;
  static constexpr int kWaterShakeMs = 1000;
  static constexpr int kCharacterDamage = 20;

  // Rainbow stars: in states 1 and 3, in state 2, while falling.
  static constexpr uint32_t kStarSprite = 0x2040070;
  static constexpr uint32_t kSecondStarSprite = 0x20400D8;
  static constexpr uint32_t kFallingStarSprite = 0x20400DC;
  // Pop particles.
  static constexpr uint32_t kPopDropsSprite = 0x20400A2;
  static constexpr uint32_t kPopFlashSprite = 0x20400AF;

  // The level's block resources; kNone where the level has none.
  struct LevelResources {
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    uint32_t fixedBlock = kNone;
    uint32_t secondBlock = kNone;
    uint32_t fallingBlock = kNone;
    uint32_t blockContents = kNone;
    uint32_t overlay[2] = {kNone, kNone};
  };

  // State 4, recolourable, a random colour 1-9, last hitter 4, white tint;
  // category 0x0008 (land blocks), collides with 0x0001 (water). The first
  // block of the program's run sets up the shared sounds, sprites and pop
  // records.
  LandBlockEntity();
  // Releases the star and the overlay (the base deletes the block sprite).
  ~LandBlockEntity() override;

  bool AnnounceRemoval() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  // The Land Task's operations.
  // A new block sprite when the state changes; then the shape (a circle of
  // radius 16, a 32 x 32 box for a bouncy block in bounce mode 0), the
  // frame and the rainbow star follow the colour.
  void SetState(int state) override;
  // Size s; the sprite's scale becomes (s, s x (1 + q) / 2, s), q the
  // play-field squash.
  void SetSquash(float size) override;
  // Collides with the water, or with nothing.
  void EnableCollision(bool enable) override;
  // Shows the overlay of a struck block for 46 updates (nothing while one
  // shows).
  void ShowOverlay() override;
  void SetLoose(uint8_t loose) { m_loose = loose; }
  // Shakes for the time, then drops.
  void StartFalling(int shakeMs) override;
  // Pops: particles, contents and "ChainPop" for a credited block of colour
  // 1-5, nothing for other credited blocks up to grey, one small burst for
  // the rest; the block dies.
  void Pop(bool chain) override;
  // Records the side of a missile (1316-1320) or explosion (1127), 5 for
  // none; others change nothing. Returns the other's type id (0 for none).
  int SetLastHitter(BaseEntity* hitter) override;
  void SetLastHitSide(uint8_t side) override { m_lastHitter = side; }
  static float GetHalfSize() { return kHalfSize; }

  // Fields the Land Task reads and writes.
  int GetColourType() const override { return m_colourType; }
  void SetColourType(int colourType) override { m_colourType = colourType; }
  int GetState() const override { return m_state; }
  float GetSize() const override { return m_size; }
  int16_t GetHitDelay() const override { return m_hitDelay; }
  void SetHitDelay(int16_t ms) override { m_hitDelay = ms; }
  uint8_t GetLastHitter() const override { return m_lastHitter; }
  uint8_t GetLoose() const { return m_loose; }
  uint8_t GetBlockFlags() const override { return m_blockFlags; }
  void SetBlockFlags(uint8_t flags) override { m_blockFlags = flags; }
  bool IsFalling() const override { return (m_blockFlags & kBlockFalling) != 0; }
  bool IsRecolourable() const override { return (m_blockFlags & kBlockRecolourable) != 0; }
  void SetRecolourable(bool recolourable) override;
  int16_t GetShakeTime() const override { return m_shakeTime; }
  const ZVector3& GetHomePosition() const override { return m_homePosition; }
  void SetHomePosition(const ZVector3& position) override { m_homePosition = position; }

  // Inspection.
  int32_t GetExtraSprite() const { return m_extraSprite; }
  int32_t GetOverlay() const { return m_overlay; }
  uint8_t GetOverlayStep() const { return m_overlayStep; }
  float GetSpinAngle() const { return m_spinAngle; }
  float GetShakeStep() const { return m_shakeStep; }
  int GetBounceTime() const { return m_bounceTime; }
  const uint8_t* GetTint() const { return m_tint; }

  // The level's block resources.
  static void SetLevelResources(const LevelResources& resources);
  static const LevelResources& GetLevelResources();
  // The swell each block pushes into the water it lands in.
  static void SetTidePerBlock(float tide);
  static float GetTidePerBlock();
  // The ring of chain-pop sounds: slot i's handle (0 none).
  static int GetChainPopSound(int slot);
  // Program start: the shared state as before the first block.
  static void ResetStatics();

 private:
  // The sprite's scale with the play-field squash.
  ZVector3 SquashedScale() const;
  // A new instance of the resource in *handle (none for kNone), after
  // deleting the one there.
  static void ReplaceSprite(int32_t* handle, uint32_t resourceId);
  static void ReleaseSprite(int32_t* handle);
  void PlaceSprites(const ZVector3* scale, bool turnStar);
  void ScaleSprites(const ZVector3& scale);
  void UpdateFall(int ms);
  void UpdateBounce(int ms);
  void OnHitWater(BaseEntity* water);
  void OnHitCharacter(BaseEntity* character, const ZVector3* point);
  void OnHitBazooka(BaseEntity* missile, const ZVector3* normal);
  void PlayChainPop();
  static void SetUpShared();

  int32_t m_extraSprite = -1;
  int32_t m_overlay = -1;
  float m_size = 1.0f;
  float m_spinAngle = 0.0f;
  uint8_t m_overlayStep = 0;
  uint8_t m_lastHitter = kNeverHit;
  uint8_t m_loose = 0;
  uint8_t m_blockFlags = kBlockRecolourable;
  int16_t m_shakeTime = 0;
  int32_t m_bounceTime = 0;
  float m_shakeStep = 0.0f;
  uint8_t m_tint[4] = {255, 255, 255, 255};
  int16_t m_hitDelay = 0;
  int32_t m_colourType = 1;
  int32_t m_state = 4;
  ZVector3 m_homePosition{0.0f, 0.0f, 0.0f};
};
