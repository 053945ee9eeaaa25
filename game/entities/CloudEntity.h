// The weather clouds that hang over one side's player: the rain cloud
// (entity type 1143), which rains towards the player and raises that half's
// water, and the lightning cloud (1148), which darkens the screen and
// strikes the player with a lightning bolt once it has hung over the boat
// for two seconds. Both are "Cloud".
//
// CloudEntity is their common base: it follows the side's player with a lag
// (each update keeps `follow` of the old position and takes the rest from
// the player's, 110 above the boat and never less than 110 above the water
// under the cloud), wobbles its scale, and runs a three-state life:
// arriving, active, leaving; the subclasses fill in each state. The Weather
// Task creates a cloud, calls Start with the side and Leave early when that
// side's boat sinks; a cloud's destructor posts MSG_WEATHER_ENDED.
//
// Rain cloud: the "RainLoop" sound fades in (0.0007 a ms) while it rains
// every 100 ms for 15 s, each rain a slanted burst of drops towards the
// player and four splashes on the waves; every 52nd rain raises the half's
// water level by 10 (never taken back). It adds 1 to its half's water
// target while it lives: that is the half's wave strength (8508/8510, the
// Water Task's meaning; FallingObjectEntity.h says why), so the waves on
// the rained-on half are stronger while it rains. Leaving, cloud and sound
// fade out; it dies when both are gone.
// Lightning cloud: the full-screen overlay darkens to a blue alpha of 120
// (arriving), then for 10 s the cloud strikes whenever the player has been
// within 30 units of it horizontally for more than 2000 ms (moving away
// resets the wait), lighting its second frame for 500 ms; leaving, cloud and
// overlay fade out. It tells the Player Task while it hangs over the side
// (MSG_LIGHTNING_CLOUD_ON / _OFF).
//
// Changes from the plain design:
// - The rain cloud takes back exactly the 1 it added to the water target
//   (the target as it is at its end, minus 1) instead of storing the target
//   it read at its start minus 1, which undid any change made meanwhile (a
//   Sailors Delight, another cloud). A target query nobody answers changes
//   no target, then or at the end.
// - A level query nobody answers raises no level (the design wrote an
//   unread buffer plus 10).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/BaseEntity.h"
#include "entities/ParticleParams.h"

class CloudEntity : public BaseEntity {
 public:
  enum State : int32_t { kArriving = 0, kActive = 1, kLeaving = 2 };
  // The full-screen overlay that the lightning cloud, the light flash and
  // the solar eclipse colour.
  static constexpr uint32_t kOverlayResource = 0x102000c;
  // How far above the player, and at least above the water, it hangs.
  static constexpr float kHeight = 110.0f;
  static constexpr float kFollow = 0.96f;

  CloudEntity();
  // Posts MSG_WEATHER_ENDED.
  ~CloudEntity() override;
  // Once started: the step of the state.
  void Update(int ms) override;
  const char* GetName() override;

  // Its own virtual operations, in this order.
  // Over the side's half at x = -400 / 400, 110 above the player, arriving,
  // white and opaque, no collision, started.
  virtual void Start(int side);
  virtual void UpdateActive(int ms);
  virtual void UpdateArriving(int ms);
  virtual void UpdateLeaving(int ms);

  void Leave() { m_state = kLeaving; }

  int GetSide() const { return m_side; }
  int GetState() const { return m_state; }
  int GetElapsed() const { return m_elapsed; }
  const uint8_t* GetColour() const { return m_colour; }
  const ZVector3& GetPlayerPosition() const { return m_playerPosition; }
  const ZVector3& GetWobbleScale() const { return m_wobbleScale; }

 protected:
  // Moves towards the player (asked again), keeps 110 above the water,
  // wobbles, and draws the cloud.
  void FollowPlayer(int ms);
  void Wobble(int ms);
  // The colour's alpha down by max(0.2 x ms, 1), not below 0.
  void FadeCloud(int ms);

  int32_t m_side = 0;
  ZVector3 m_playerPosition{0.0f, 0.0f, 0.0f};
  float m_wobblePhase = 0.0f;
  ZVector3 m_wobbleScale{1.0f, 1.0f, 1.0f};
  int32_t m_state = kArriving;
  uint8_t m_colour[4] = {255, 255, 255, 255};
  int32_t m_elapsed = 0;
  float m_follow = kFollow;
};

class RainCloudEntity : public CloudEntity {
 public:
  static constexpr int kTypeId = 1143;
  static constexpr uint32_t kCloudResource = 0x2040021;
  static constexpr uint32_t kRainSprite = 0x1040061;
  static constexpr uint32_t kSplashSprite = 0x202001e;
  static constexpr int kRenderBin = 24;
  static constexpr int kActiveMs = 15000;
  static constexpr int kRainEveryMs = 100;
  // Rains that raise the water once (the count restarts after 51).
  static constexpr int kRainsPerRise = 52;
  static constexpr float kLevelRise = 10.0f;
  static constexpr float kVolumePerMs = 0.0007f;

  RainCloudEntity();
  // Takes back the water target it added, stops the rain sound.
  ~RainCloudEntity() override;

  void Start(int side) override;
  void UpdateActive(int ms) override;
  void UpdateArriving(int ms) override;
  void UpdateLeaving(int ms) override;

  const ParticleParams& GetRainRecord() const { return m_rainRecord; }
  const ParticleParams& GetSplashRecord() const { return m_splashRecord; }
  int GetRainCount() const { return m_rainCount; }
  float GetVolume() const { return m_volume; }
  int GetRainSound() const { return m_rainSound; }
  bool HasRaisedTarget() const { return m_raisedTarget != 0; }

 private:
  void SetUpRain();
  void SetUpSplash();
  void Rain();
  void RaiseWater();
  void SplashOnWater();
  // Sets the rain sound's pan and volume.
  void TuneSound();

  ParticleParams m_rainRecord;
  ParticleParams m_splashRecord;
  int32_t m_emitTimer = 0;
  int32_t m_rainCount = 0;
  float m_waterTarget = 0.0f;
  float m_volume = 0.0f;
  int32_t m_rainSound = 0;
  uint8_t m_raisedTarget = 0;
};

class LightningCloudEntity : public CloudEntity {
 public:
  static constexpr int kTypeId = 1148;
  static constexpr uint32_t kCloudResource = 0x204002c;
  static constexpr int kRenderBin = 32;
  static constexpr int kActiveMs = 10000;
  static constexpr int kStrikeAfterMs = 2000;
  static constexpr float kStrikeReach = 30.0f;
  static constexpr int kLitMs = 500;
  static constexpr uint8_t kDarkAlpha = 120;

  LightningCloudEntity();
  // Deletes the overlay, MSG_LIGHTNING_CLOUD_OFF.
  ~LightningCloudEntity() override;

  void Start(int side) override;
  void UpdateActive(int ms) override;
  void UpdateArriving(int ms) override;
  void UpdateLeaving(int ms) override;

  int GetTimeUnderPlayer() const { return m_timeUnderPlayer; }
  int GetSinceStrike() const { return m_sinceStrike; }
  int32_t GetOverlayInstance() const { return m_overlayInstance; }
  const uint8_t* GetOverlayColour() const { return m_overlayColour; }
  int GetLitFrame() const { return m_litFrame; }

 private:
  void Strike();
  void ColourOverlay();

  int32_t m_timeUnderPlayer = 0;
  int32_t m_sinceStrike = 0;
  int32_t m_overlayInstance = -1;
  uint8_t m_overlayColour[4] = {0, 0, 50, 0};
  int32_t m_litFrame = 0;
};
