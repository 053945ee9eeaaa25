// The objects that surface from the deep in front of a boat and then bob on
// the sea, tilting with the waves: the health buoy (entity type 1144,
// "Health Buoy") that repairs the boat that first touches it, and the
// floating mine (type 1655, "MineEntity") that a boat switches on and that
// blows up five seconds later. A utility weapon creates one through the
// entity factory and calls Surface with a half (0 left, 1 right); until then
// the object neither moves nor draws. It reacts to the boats 1211-1219
// through OnBoatContact (a boat of type 1110 touches it without effect) and
// dies on the left and right off-screen bounds (1404, 1405) or when the
// root's end-of-round clean-up kills its type.
//
// Motion (velocity in units per millisecond): above its float line (the
// wave height under it plus floatOffset) it falls with fallGravity, at or
// below it its vertical speed eases towards targetRiseSpeed by stiffness
// per second, so an object surfacing from y = -300 rises at up to 0.3 units
// a millisecond and then bobs about its line; its z rotation follows the
// slope of the waves 10 units either side at up to 0.0005 radians a
// millisecond.
//
// The buoy's first boat contact shows the text of game value 7000007, asks
// the Player Task to restore that boat's health (MSG_RESTORE_BOAT_HEALTH)
// and sends the buoy drifting out towards its own edge at 0.1 units a
// millisecond; later contacts do nothing. Its light, a 16-frame sprite
// strip, rides on its shoulder and blinks at 20 frames a second.
//
// A mine is armed by its first boat contact ("MineSwitch"); armed, it
// blinks every 100 ms (every 50 ms once 3500 ms have passed), beeping on
// every second change, and explodes (radius 80, damage 50, credited to the
// half it surfaced on, the victim's) in the first update past 5000 ms.
//
// The root's side freeze reads the half of a buoy or mine by its x (1 when
// x > 0), through the side reader this family registers.
//
// Change from the plain design: surfacing an object a second time keeps
// its instances (the plain design made new ones and lost the old).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class FloatingEntity : public BaseEntity {
 public:
  static constexpr float kStartY = -300.0f;
  static constexpr uint16_t kCategory = 2;
  static constexpr uint16_t kCollidesWith = 1056;  // boats, off-screen bounds
  // The z rotation turns towards the waves' slope by this much a ms.
  static constexpr float kTiltRate = 0.0005f;
  static constexpr float kNearSurface = 10.0f;

  FloatingEntity() = default;
  ~FloatingEntity() override;

  // Float, tilt and draw, once surfaced.
  void Update(int ms) override;
  // Boats 1211-1219: OnBoatContact; off-screen bounds 1404 and 1405: dead.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;

  // Its own virtual operations, in this order.
  // Category 2, collides with 1056; at y -300, z 0 (the subclass sets x),
  // still and level; "TorpedoSurge" at the position; started.
  virtual void Surface(int side);
  // Within 10 of the half's mean water level.
  virtual bool IsNearSurface();
  virtual void OnBoatContact(BaseEntity* boat);

  // The pop-up text of the string game value, over the half the object is
  // on.
  void ShowText(int stringValueId);

  int GetSide() const { return m_side; }
  bool IsTouched() const { return m_touched != 0; }
  float GetStiffness() const { return m_stiffness; }
  float GetTargetRiseSpeed() const { return m_targetRiseSpeed; }
  float GetFallGravity() const { return m_fallGravity; }
  float GetFloatOffset() const { return m_floatOffset; }

  // The side reader of the family: 1 when x > 0, else 0.
  static int ReadSide(const BaseEntity* entity);

 protected:
  void UpdateFloat(int ms);
  void UpdateTilt(int ms);
  void SetFloatParameters(float stiffness, float targetRiseSpeed, float fallGravity,
                          float floatOffset);

  uint8_t m_touched = 0;
  float m_stiffness = 0.0f;
  float m_targetRiseSpeed = 0.0f;
  float m_fallGravity = 0.0f;
  float m_floatOffset = 0.0f;
  int32_t m_side = 0;
};

class HealthBuoyEntity : public FloatingEntity {
 public:
  static constexpr int kTypeId = 1144;
  static constexpr uint32_t kBodyResource = 0x2040022;
  static constexpr uint32_t kLightResource = 0x204001c;
  static constexpr float kScale = 0.6f;
  static constexpr float kRadius = 35.0f;
  static constexpr float kEdgeX = 280.0f;
  static constexpr int kTextValue = 7000007;
  static constexpr float kDriftSpeed = 0.1f;
  static constexpr int kLightFrames = 16;
  static constexpr int kLightFrameMs = 50;
  // The light's place on the buoy before the buoy's tilt.
  static const ZVector3 kBuoyLightOffset;

  HealthBuoyEntity() = default;
  // Deletes the light (the base deletes the body).
  ~HealthBuoyEntity() override;

  const char* GetName() override;
  void Update(int ms) override;
  // The body and the light at scale 0.6, radius 35, x = -280 or 280 by the
  // side's low bit.
  void Surface(int side) override;
  // The first contact while alive: the text, MSG_RESTORE_BOAT_HEALTH with
  // the boat's side, the drift out to its edge.
  void OnBoatContact(BaseEntity* boat) override;

  int32_t GetLightInstance() const { return m_lightInstance; }

 private:
  void UpdateLight(int ms);

  int32_t m_lightInstance = -1;
  int32_t m_lightTime = 0;
};

class MineEntity : public FloatingEntity {
 public:
  static constexpr int kTypeId = 1655;
  static constexpr uint32_t kResource = 0x20400b5;
  static constexpr float kScale = 0.8f;
  static constexpr float kBlinkScale = 1.05f;
  static constexpr float kRadius = 30.0f;
  static constexpr uint32_t kFuseMs = 5000;
  static constexpr uint32_t kFastBlinkFromMs = 3500;
  static constexpr uint32_t kSlowBlinkMs = 100;
  static constexpr uint32_t kFastBlinkMs = 50;
  static constexpr float kExplosionRadius = 80.0f;
  static constexpr int kExplosionDamage = 50;

  MineEntity() = default;
  ~MineEntity() override;

  const char* GetName() override;
  // Floats; armed, it runs its fuse and blinks.
  void Update(int ms) override;
  // Scale 0.8, radius 30, x 30 ... 290 on the side's half.
  void Surface(int side) override;
  // HasSurfaced.
  bool IsNearSurface() override;
  // The first contact while alive arms it ("MineSwitch").
  void OnBoatContact(BaseEntity* boat) override;

  bool IsArmed() const { return IsTouched(); }
  // Latched: true from the first check that finds the wave height at or
  // below the mine.
  bool HasSurfaced();
  uint32_t GetArmedTime() const { return m_armedTime; }
  uint32_t GetBlinkPeriod() const { return m_blinkPeriod; }
  int GetBlinkOn() const { return m_blinkOn; }

 private:
  uint32_t m_blinkTimer = 0;
  uint32_t m_armedTime = 0;
  int32_t m_blinkOn = 0;
  uint32_t m_blinkPeriod = kSlowBlinkMs;
  uint8_t m_surfaced = 0;
};
