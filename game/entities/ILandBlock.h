// What the Land Task reads, writes and asks of a land block (entity type
// 1116): the colour, the pop countdown, the last hitter, the block flags, the
// state it is drawn for, its size, its fall value, its home position, and the
// operations that draw, recolour, drop and pop it. The land block class
// implements it beside BaseEntity, and so does the tests' stand-in block; the
// Land Task keeps its blocks as entities and reaches this view through
// LandBlockOf, which answers null for an entity of any other class (a stand-in
// of another family registered under the type id, a stranger). A class that
// implements the view hands it to its entity in its constructor
// (BaseEntity::HoldLandBlockView(this)), so LandBlockOf is one load, not a
// cast: the land's rules ask it for every grid cell every frame.
//
// Rules every implementation keeps: a new block is recolourable, never hit
// (last hitter 4) and not counting down; Pop and SetAlive(false) are the only
// ways a block ends, and a block announces its removal (MSG_ENTITY_REMOVED);
// SetLastHitter(null) makes the hitter 5, a missile (1316-1320) or an
// explosion (1127) gives its owner's player index, any other entity changes
// nothing, and the answer is the other's type id (0 for null).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"

class ILandBlock {
 public:
  // Colours (cell kinds 1-9).
  static constexpr int kYellow = 1;
  static constexpr int kRed = 2;
  static constexpr int kGreen = 3;
  static constexpr int kPurple = 4;
  static constexpr int kOrange = 5;
  static constexpr int kGrey = 6;
  static constexpr int kRainbow = 7;
  static constexpr int kAnchor = 8;
  static constexpr int kBouncy = 9;

  // Block flags.
  static constexpr uint8_t kBlockOddRow = 0x01;  // the Land Task's shift flag (unshifted rows)
  static constexpr uint8_t kBlockFalling = 0x02;
  static constexpr uint8_t kBlockPlaced = 0x04;  // cleared: the block moved and is drawn again
  static constexpr uint8_t kBlockRecolourable = 0x80;

  // Last hitter values besides the player indexes 0-3.
  static constexpr uint8_t kNeverHit = 4;
  static constexpr uint8_t kHitByNobody = 5;

  virtual ~ILandBlock() = default;

  // The side the block is drawn for (1 left, 2 right, 3 both halves of a
  // one-sided level); called again after every colour change so that the
  // sprite follows the colour.
  virtual void SetState(int state) = 0;
  virtual void SetSquash(float size) = 0;
  virtual void EnableCollision(bool enable) = 0;
  // The short overlay over a struck block.
  virtual void ShowOverlay() = 0;
  // Shakes for the time (the fall value), then drops.
  virtual void StartFalling(int shakeMs) = 0;
  // Pops (credited to its last hitter when chain is set) and dies.
  virtual void Pop(bool chain) = 0;
  virtual int SetLastHitter(BaseEntity* hitter) = 0;
  virtual void SetLastHitSide(uint8_t side) = 0;

  virtual int GetColourType() const = 0;
  virtual void SetColourType(int colourType) = 0;
  virtual int GetState() const = 0;
  virtual float GetSize() const = 0;
  // The pop countdown (ms; 0 or less: not popping).
  virtual int16_t GetHitDelay() const = 0;
  virtual void SetHitDelay(int16_t ms) = 0;
  virtual uint8_t GetLastHitter() const = 0;
  virtual uint8_t GetBlockFlags() const = 0;
  virtual void SetBlockFlags(uint8_t flags) = 0;
  virtual bool IsFalling() const = 0;
  virtual bool IsRecolourable() const = 0;
  virtual void SetRecolourable(bool recolourable) = 0;
  // The fall value StartFalling was given.
  virtual int16_t GetShakeTime() const = 0;
  virtual const ZVector3& GetHomePosition() const = 0;
  virtual void SetHomePosition(const ZVector3& position) = 0;
};

// The land block view of an entity, or null (none, or another class).
inline ILandBlock* LandBlockOf(const BaseEntity* entity) { return entity ? entity->GetLandBlockView() : nullptr; }
