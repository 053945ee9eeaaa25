// The Water Task (task type 1007, "Water Task", built with the root as its
// parent): owns the sea. It is one full-width WaterEntity (layout 1) that
// answers for both sides, or a left and a right half (layouts 2 and 3), as
// game value 5000003 says (2: two halves, anything else one sea). The task
// is made once with the front end and never leaves: the end of a game
// (MSG_GAME_TASKS_GO_AWAY) turns the sea back into the single front-end sea.
//
// Sides are addressed by the side codes 1326 (left, side 0) and 1327 (right,
// side 1); with one sea both name it. A water's level is its height offset
// plus its y (world y); its target level likewise.
//
// Messages (queries are sent and answer through data; other ids are left
// alone):
//   8500 (code) level out; 8502 (code) level in: the side's target, not at
//   once, stored in 5000006/5000007; 8504 a ripple at a point {x, y, z,
//   vx, vy, vz, radius} on the water of x's side (x < 0 the left one), or a
//   wave without data; 8506 {x, z, out y} the surface height at (x, z);
//   8508 / 8510 (half) a side's wave strength out / in; 8600 the left
//   water's depth out.
//   20000 (code, data the missile's half) raises a side by 2000007 when the
//   missile fell on its own half (always with one sea) with "WaterSurge";
//   20002 (code) lowers a side by 2000002; 20001 (1 or 2) rebuilds the sea
//   with that many sides.
//   20003 the front-end sea: gradient 0x2020017, left water shown, wave
//   sounds on, level -185 at once; 20004 each water back to z = 0; 20005
//   wave sounds off, left water hidden; 25999 all waves cleared.
//   23001 (game-mode event) the scaled default level as the target of SIDE's
//   water (0 left, 1 or 2 right), eased; 23034 rescales the levels when the
//   block y-scale changed, then as 26004; 26004 both waters at the scaled
//   default level at once, with the gradient.
// The scaled level of v is (v - 200) x s x 0.95 + 200 with s the block
// y-scale (g_PlayFieldSquash).
//
// Building the sea (construction, 2302, 20001): the waters the task holds
// are killed; new ones are made and set up, given the shared gradient
// (theme value 7), named in game values 5000001/5000002 by handle (kind
// kGameObjectWater) with their levels in 5000006/5000007; 8000011 (settled)
// = 0; 2000009 (lowest level) = 2000005; both waters to the default level
// (2000001) at once. The constructor then sets the left water to -185.
//
// Each frame the water-height counter (counter 28 of the game modes) of each
// side is reset and raised by the side's target level as the scripts see it
// ((target - 200) / s + 200). Once both waters have reached their targets
// while 8000011 is 0, 8000011 becomes 1 and a repeating wave timer starts
// (8504 without data every second): a wave disturbs a random cell of the
// first five rows of the left water and the mirrored cell of the right one,
// and, while the wave sounds are on, restarts each of its two "Wave" sounds
// that has ended (volume 0.1).
//
// Changes from the plain design:
// - The waters are held by EntityRef and named in their game values by
//   handle, never by a pointer cut to 32 bits; a water deleted behind the
//   task's back (a purge) is simply not found.
// - Messages 8508/8510 mean one thing, a half's wave strength, for their
//   reader (this task) and their senders: the entities that raise "their
//   half's water target" by these ids shift that half's wave strength, the
//   Sailors Delight's chilli by 5 while it lies in the water (6 instead of
//   1) and the rain cloud by 1 while it rains. Nothing else changes the
//   strength, and the level has its own messages (8500/8502); the water's
//   step bounds a cell's speed at 2 a step, so a strength of 6 makes crests
//   about four times as high as 1, not six, and the rain's 2 twice as high.
// - A wave on a water without a grid draws its numbers but disturbs
//   nothing (its cell count across would divide by zero).
// - A stored block y-scale of 0 rescales no level (it would divide by
//   zero); the counter's level is taken unscaled while the block y-scale is
//   0 or not finite.
// - A missing default level (2000001) counts as -185, the front-end sea's.
// - The end of a game puts the task's stored block y-scale back to 1.0;
//   the shared block y-scale itself belongs to the game-mode events.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "tasks/Task.h"

class WaterEntity;

class WaterTask : public Task {
 public:
  static constexpr int kTypeId = 1007;
  static constexpr int kLeftCode = 1326;
  static constexpr int kRightCode = 1327;
  static constexpr uint32_t kFrontEndGradient = 0x2020017;
  static constexpr float kFrontEndLevel = -185.0f;
  static constexpr int kWavePeriodMs = 1000;
  static constexpr float kWaveRadius = 4.0f;
  static constexpr int kWaveRows = 5;
  static constexpr float kWaveVolume = 0.1f;

  // Builds the sea (game value 5000003), then the left water at -185.
  WaterTask();
  // Removes the wave timer.
  ~WaterTask() override;

  void HandleMessage(Message* message) override;
  void Update(int dt) override;

  // The water of side 0 (left) or 1 (right); with one sea both are the
  // same. Null when there is none.
  WaterEntity* GetWater(int side) const;
  bool HasTwoSides() const;
  float GetWaveStrength(int side) const { return m_waveStrength[side & 1]; }
  float GetWaveRadius(int side) const { return m_waveRadius[side & 1]; }
  int GetWaveTimer() const { return m_waveTimer; }
  bool IsWaveSoundOn() const { return m_wavesSound; }
  int GetWaveSound(int index) const { return m_waveSounds[index & 1]; }
  float GetStoredBlockScale() const { return m_blockScale; }

  // A water's level and target level in world y (offset plus y).
  static float LevelOf(const WaterEntity& water);
  static float TargetOf(const WaterEntity& water);
  // The scaled level of v: (v - 200) x block y-scale x 0.95 + 200.
  static float ScaledLevel(float v);

 private:
  void BuildWater();
  void Wave();
  // The side a code names (1326: 0, 1327: 1), or -1.
  static int SideOfCode(int code);
  // The water of x's side: the left for x < 0, else the right (the left
  // when there is no right).
  WaterEntity* WaterAt(float x) const;
  // Sets the side's target (not at once) and stores it in 5000006/5000007.
  void MoveLevel(int side, float level);
  void StoreLevel(int side);
  void ApplyGradient(WaterEntity* water);
  void ResetLevels();
  // The distinct waters (one with one sea), left first; their count.
  int Waters(WaterEntity* waters[2]) const;

  EntityRef m_water[2];
  int m_wavePeriod = kWavePeriodMs;
  float m_waveRadius[2] = {kWaveRadius, kWaveRadius};
  float m_waveStrength[2] = {1.0f, 1.0f};
  int m_waveTimer = -1;
  int m_waveSounds[2] = {0, 0};
  float m_blockScale;
  bool m_wavesSound = true;
};
