// The wind, a weather of the Weather Task: a leaf generator (entity type
// 1151, "LeafGeneratorEntity") blows for 20 s from one side of the screen
// with a whooshing sound and sends leaves (1605, "LeafEntity") across it.
// While it lives, game value 7000004 holds the wind's direction (1.0 from
// the left, -1.0 from the right), which the boats feel as a current; its
// destructor sets it back to 0 and posts MSG_WEATHER_ENDED.
//
// Five vortices, invisible points of turbulence placed at random when the
// wind starts, make the leaves near them spin faster. Every whole 60 ms the
// generator starts a leaf with probability 0.1 (with its own copy of the
// vortices, so leaves go on after the wind has dropped) and plays
// "WindWoosh" at the wind's origin with probability 0.8.
//
// A leaf swings on a circle of radius 20-30 around a centre that drifts
// across the screen (0.25-0.45 units a ms; a near leaf, one in ten, is three
// times as big and fast), from x = -350 or 350 at a random height above the
// higher water. Its spin (radians a ms) grows by 0.000013 a ms while a
// vortex is within 80 of the leaf and shrinks as much otherwise, always
// within 0.004-0.015. It is drawn 50 towards the camera and dies past the
// far edge (x > 350 for a leaf from the left, else x < -350).
#pragma once

#include <cstdint>
#include <vector>

#include "ZVector3.h"
#include "entities/BaseEntity.h"

// A point of turbulence, placed at random over the play field.
class Vortex {
 public:
  // At x in [-320, 320], y in [-240, 240], z 0.
  Vortex();
  virtual ~Vortex() = default;
  Vortex(const Vortex&) = default;
  Vortex& operator=(const Vortex&) = default;
  virtual const char* GetName();
  void GetPosition(ZVector3* out) const { *out = m_position; }
  void SetPosition(const ZVector3& position) { m_position = position; }

 private:
  ZVector3 m_position{0.0f, 0.0f, 0.0f};
};

class LeafGeneratorEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1151;
  static constexpr int kWindValue = 7000004;
  static constexpr int kLifeMs = 20000;
  static constexpr int kSpawnEveryMs = 60;
  static constexpr float kLeafChance = 0.1f;
  static constexpr float kWooshChance = 0.8f;
  static constexpr int kVortices = 5;

  // The wind's side drawn, its value written, five vortices.
  LeafGeneratorEntity();
  // The wind value back to 0, MSG_WEATHER_ENDED.
  ~LeafGeneratorEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  bool IsFromLeft() const { return m_fromLeft != 0; }
  const ZVector3& GetWindOrigin() const { return m_windOrigin; }
  const std::vector<Vortex>& GetVortices() const { return m_vortices; }
  int GetElapsed() const { return m_elapsed; }

 private:
  int32_t m_elapsed = 0;
  int32_t m_spawnTimer = 0;
  std::vector<Vortex> m_vortices;
  uint8_t m_fromLeft = 0;
  ZVector3 m_windOrigin{0.0f, 0.0f, 0.0f};
};

class LeafEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1605;
  static constexpr uint32_t kFirstSprite = 0x104002e;
  static constexpr uint32_t kSpecialSprite = 0x1040033;
  static constexpr int kRenderBin = 24;
  static constexpr float kMinSpin = 0.004f;
  static constexpr float kMaxSpin = 0.015f;
  static constexpr float kSpinChangePerMs = 0.000013f;
  static constexpr float kVortexReach = 80.0f;
  static constexpr float kEdge = 350.0f;

  LeafEntity();
  // Once started: turbulence, swing, drift, drawing, and the far edge.
  void Update(int ms) override;
  const char* GetName() override;

  // Off-screen on the wind's side, with its own copy of the vortices.
  void Start(bool fromLeft, const std::vector<Vortex>& vortices);

  float GetSpinRate() const { return m_spinRate; }
  float GetAngle() const { return m_angle; }
  float GetRadius() const { return m_radius; }
  float GetDriftSpeed() const { return m_driftSpeed; }
  float GetSwingDirection() const { return m_swingDirection; }
  const ZVector3& GetSwingPosition() const { return m_swingPosition; }
  bool IsFromLeft() const { return m_fromLeft != 0; }
  float GetSize() const { return m_size; }
  const std::vector<Vortex>& GetVortices() const { return m_vortices; }

  // Program start: the next leaf sets the sprites' render bin again.
  static void ResetStatics() { c_binsSet = false; }

 private:
  std::vector<Vortex> m_vortices;
  float m_spinRate = kMinSpin;  // radians per ms
  float m_angle = 0.0f;
  float m_radius = 0.0f;
  float m_driftSpeed = 0.0f;  // units per ms, signed
  float m_swingDirection = 1.0f;
  ZVector3 m_swingPosition{0.0f, 0.0f, 0.0f};
  uint8_t m_fromLeft = 0;
  float m_size = 0.1f;

  static bool c_binsSet;
};
