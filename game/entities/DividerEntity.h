// The wall at x = 0 between the two players' halves (entity type 1111,
// "Divider"). From time to time a gap opens in it at a random height above
// the water: the closed wall's meeting point moves to the gap's middle, the
// edges slam open with three bounces ("DividerSlamOpen" at volumes 1, 0.5
// and 0.25), the gap stays open for the open duration, then slams shut the
// same way (MSG_DIVIDER_CLOSING when it starts, MSG_DIVIDER_OPENING when the
// edges part). Rising water pushes the gap's bottom up and closes it at once
// when it passes the top. A game mode can open, close and lock it; locked,
// it closes and grows from 400 to 480 units, and unlocked it shrinks back
// and is closed.
//
// The Game Logic Task creates it in games with two sides and drives it
// through its view IDivider (Open, Close, Lock, GetStatus for
// MSG_GET_DIVIDER_STATUS). Every update moves the model's segments
// (SetDividerPositions) and fits the collision shape (category 0x0200,
// collides with nothing) to the gap: two boxes 16 wide around the gap, or
// one box while closed.
//
// States: 0 closed, 1 open, 2 opening, 3 closing, 4 moving to the gap,
// 5 locked, 6 released.
//
// Changes from the plain design:
// - The locked state runs the closing step's movement and slams but stays
//   locked (the switch to closed belongs to state 3 alone); read literally,
//   a locked wall would fall back to "closed" at 480 and never shrink.
// - A new wall counts as having slammed shut (slam count 3), so locking a
//   wall that never opened does not slam it.
// - A largest gap below the smallest (game values 7000013 and 7000012)
//   counts as the smallest, so the gap's top never lies below its lowest
//   allowed place.
// Kept as designed: Close acts in any state, also when already closed
// (three slams and MSG_DIVIDER_CLOSING); GetStatus reports "open" while the
// wall moves to a gap that does not exist yet (state 4).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/IDivider.h"

// The answer to MSG_GET_DIVIDER_STATUS.
struct DividerStatus {
  uint8_t open;  // opening, open, or moving to a gap
  float gapTop;
  float gapBottom;
  float height;
  float halfThickness;  // 16
};

class DividerEntity : public BaseEntity, public IDivider {
 public:
  static constexpr int kTypeId = 1111;
  static constexpr uint32_t kModel = 0x104000E;
  static constexpr int kRenderBin = 27;

  enum State : int32_t {
    kClosed = 0,
    kOpen = 1,
    kOpening = 2,
    kClosing = 3,
    kMovingToGap = 4,
    kLocked = 5,
    kReleased = 6,
  };

  static constexpr float kHeight = 400.0f;
  static constexpr float kLockedHeight = 480.0f;
  static constexpr float kHalfWidth = 8.0f;
  static constexpr float kHalfThickness = 16.0f;
  static constexpr int kDefaultOpenMs = 10000;
  static constexpr int kSlams = 3;

  // Closed at height 400, its model placed at (0, 0, 0); open duration and
  // gap sizes from the game values.
  DividerEntity();
  // Stops the movement sound.
  ~DividerEntity() override;
  bool AnnounceRemoval() override;
  void Update(int ms) override;
  const char* GetName() override;

  // Starts opening when closed and a gap fits above the water.
  bool Open() override;
  // Starts closing (in any state).
  void Close() override;
  // Locks (closing first when open or opening) or releases the wall.
  void Lock(bool lock) override;
  void GetStatus(DividerStatus* status) const override;

  int GetState() const { return m_state; }
  float GetGapTop() const { return m_gapTop; }
  float GetGapBottom() const { return m_gapBottom; }
  float GetOpenTop() const { return m_openTop; }
  float GetOpenBottom() const { return m_openBottom; }
  float GetHeight() const { return m_height; }
  float GetSpeed() const { return m_speed; }
  int GetSlamCount() const { return m_slamCount; }
  int GetOpenTime() const { return m_openTime; }
  int GetOpenDuration() const { return m_openDuration; }
  int GetMovementSound() const { return m_movementSound; }

  // Program start: the model's render bin is set again by the next wall.
  static void ResetStatics() { c_binSet = false; }

 private:
  // The higher of the two waters' levels (the floor when nobody answers).
  static float HigherWaterLevel();
  // Stops the movement sound and plays the named one in its place.
  void ReplaceSound(const char* name);
  void StopSound();
  // The closing step: the edges close, bounce and slam until three slams.
  void CloseStep(int ms);
  void Slam(float gapTop, float gapBottom);
  void CheckWater();
  // The shape and the model's segments follow the gap and height.
  void Apply();

  float m_gapTop = 0.0f;
  float m_gapBottom = 0.0f;
  float m_openTop = 0.0f;
  float m_openBottom = 0.0f;
  int32_t m_state = kClosed;
  int32_t m_movementSound = 0;
  float m_slamVolume = 1.0f;
  int32_t m_openTime = 0;
  int32_t m_openDuration = kDefaultOpenMs;
  float m_speed = 0.0f;
  int32_t m_slamCount = kSlams;
  float m_smallestGap = 60.0f;
  float m_largestGap = 160.0f;
  float m_height = kHeight;

  static bool c_binSet;
};
