// Fog, a weather of the Weather Task: the fog generator (entity type 1150,
// "FogGeneratorEntity") sends banks of fog (1146, "Fog") drifting across
// the sea from one side for a minute.
//
// Generator: SetMode starts it (modes 0 and 2 blow from the left, the others
// from the right; the Weather Task passes the side); every whole 60 ms it
// starts a bank with probability 0.13; after 60000 ms it ends. Its
// destructor posts MSG_KILL_ENTITIES_OF_TYPE for the banks (which only
// starts their fade) and MSG_WEATHER_ENDED.
//
// Bank: one of two layers at random, the back one (sprite 0x2040025, bin 16,
// from x = -440 / 440, at z = -0.4 x the sea depth, size 0.9, 0.0085 units
// a ms, grey 150 +- 10, 42 s) or the front one (0x2040024, bin 24, from
// -370 / 370, z = +0.4 x the sea depth, size 1.0, 0.008 a ms, grey 175 +- 10,
// 36 s), without depth test or write, on a random frame of four. It drifts,
// wobbles its scale, sits on the water (32 x its height above the water
// level, less a random 0-8) and shimmers its grey; after its lifetime it
// fades: alpha down by its fade rate (0.02-0.06 a ms), size and drift speed
// shrink (never below 0), and it dies once its alpha has run out. Killing a
// bank (SetAlive with any value) only starts the fade.
//
// Change from the plain design: a bank that was never started (it has no
// sprite and no update) dies when killed; in the design it stayed for good.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class FogEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1146;
  static constexpr uint32_t kBackSprite = 0x2040025;
  static constexpr uint32_t kFrontSprite = 0x2040024;
  static constexpr int kBackBin = 16;
  static constexpr int kFrontBin = 24;
  static constexpr int kFrames = 4;

  FogEntity();
  // Once started: drift, wobble, shimmer, and the fade after its lifetime.
  void Update(int ms) override;
  const char* GetName() override;
  // Whatever the argument, a started bank starts fading; it dies by itself
  // once transparent.
  uint8_t SetAlive(bool alive) override;

  void Start(bool fromLeft);

  bool IsFading() const { return m_fading != 0; }
  bool IsBackLayer() const { return m_back != 0; }
  float GetSize() const { return m_size; }
  // The bank's overall scale (Start draws it from the layer).
  void SetSize(float size) { m_size = size; }
  float GetAlpha() const { return m_alpha; }
  float GetFadeRate() const { return m_fadeRate; }
  float GetDriftSpeed() const { return m_driftSpeed; }
  float GetShade() const { return m_shade; }
  float GetHeightOffset() const { return m_heightOffset; }
  int GetDirection() const { return m_direction; }
  int GetLifetime() const { return m_lifetime; }
  int GetElapsed() const { return m_elapsed; }

  // Program start: the next bank sets the sprites up again.
  static void ResetStatics() { c_spritesSetUp = false; }

 private:
  float m_wobbleRate = 1.0f;
  float m_driftSpeed = 0.0f;  // units per ms
  int32_t m_elapsed = 0;
  float m_size = 1.0f;
  uint8_t m_colour[4] = {255, 255, 255, 255};
  float m_shade = 0.0f;
  float m_alpha = 0.0f;
  float m_fadeRate = 0.0f;  // alpha per ms while fading (negative)
  uint8_t m_fading = 0;
  int8_t m_direction = 1;
  float m_heightOffset = 0.0f;
  int32_t m_lifetime = 0;
  uint8_t m_back = 0;

  static bool c_spritesSetUp;
};

class FogGeneratorEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1150;
  static constexpr int kLifeMs = 60000;
  static constexpr int kSpawnEveryMs = 60;
  static constexpr float kSpawnChance = 0.13f;

  FogGeneratorEntity();
  // Every bank starts fading (posted), then MSG_WEATHER_ENDED.
  ~FogGeneratorEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  // Stores the mode (the side the weather is for) and starts the generator,
  // blowing from the left for modes 0 and 2.
  void SetMode(int mode);

  int GetMode() const { return m_mode; }
  bool IsFromLeft() const { return m_fromLeft != 0; }
  int GetElapsed() const { return m_elapsed; }

 private:
  int32_t m_elapsed = 0;
  int32_t m_spawnTimer = 0;
  int32_t m_mode = 0;
  uint8_t m_fromLeft = 0;
};
