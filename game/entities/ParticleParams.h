// The record of a particle burst: 71 32-bit words that the Particle Task
// copies into each of `count` particles when it gets MSG_SPAWN_PARTICLES
// (param 0, data the record; the record may be changed or reused as soon
// as the send returns). Every word is a float except words 0 (resource id),
// 1 (count) and 32 (flags); the word numbers are part of the interface, so
// the layout is fixed (the comments give them).
//
// Spread fields are random ranges: a flag's offset is r x range with
// r = (rand - 16383) x 6.103888e-05 (about -1 ... +1), one draw per axis or
// channel unless a flag says otherwise.
//
// Change from the plain design: the constructor (and Reset) sets the
// defaults and 0 in every other word; the plain record left words 34-70
// (and the ones without a default) as they were, so a record that is a
// field of an arena object started with garbage there.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "ZVector4.h"

// Flags (word 32).
constexpr uint32_t kParticleGravity = 0x2;            // velocity grows by the acceleration
constexpr uint32_t kParticlePositionSpread = 0x4;
constexpr uint32_t kParticleRotationSpread = 0x8;
constexpr uint32_t kParticleVelocitySpread = 0x10;
constexpr uint32_t kParticleSpeedSpread = 0x20;
constexpr uint32_t kParticleRotationRateSpread = 0x40;
constexpr uint32_t kParticleScaleSpread = 0x80;
constexpr uint32_t kParticleScaleRateSpread = 0x100;
constexpr uint32_t kParticleFrameWrap = 0x200;
constexpr uint32_t kParticleFrameSpread = 0x400;
constexpr uint32_t kParticleFrameRateSpread = 0x800;
constexpr uint32_t kParticleColourSpread = 0x1000;
constexpr uint32_t kParticleColourRateSpread = 0x2000;
constexpr uint32_t kParticleUniformScaleSpread = 0x4000;      // one draw for all three axes
constexpr uint32_t kParticleUniformScaleRateSpread = 0x8000;  // one draw for all three axes
constexpr uint32_t kParticleSquaredScale = 0x10000;
constexpr uint32_t kParticleOwnAcceleration = 0x20000;  // else (0, -100, 0)
constexpr uint32_t kParticleDamping = 0x40000;
constexpr uint32_t kParticleDrift = 0x80000;
constexpr uint32_t kParticleScaleDelay = 0x100000;

struct ParticleParams {
  static constexpr int kWords = 71;
  static constexpr uint32_t kNoResource = 0xFFFFFFFF;

  // The defaults, and 0 in every word without one.
  ParticleParams() { Reset(); }
  void Reset();
  // Word i of the record as stored.
  uint32_t Word(int index) const;

  uint32_t resourceId;       // 0: sprite of every particle (default none, -1)
  uint32_t count;            // 1 (default 1)
  float frame;               // 2: start frame
  float frameRate;           // 3: per second
  float frameMin;            // 4
  float frameMax;            // 5 (default 255)
  ZVector3 position;         // 6-8
  ZVector3 velocity;         // 9-11: units per second
  ZVector3 rotation;         // 12-14: radians
  ZVector3 rotationRate;     // 15-17: radians per second
  ZVector3 scale;            // 18-20 (default (1, 1, 1))
  ZVector3 scaleRate;        // 21-23: per second
  ZVector4 colour;           // 24-27: red, green, blue, alpha (default (1, 1, 1, 1))
  ZVector4 colourRate;       // 28-31: per second
  uint32_t flags;            // 32
  float lifetime;            // 33: seconds
  ZVector3 positionSpread;   // 34-36
  ZVector3 rotationSpread;   // 37-39
  ZVector3 velocitySpread;   // 40-42
  ZVector3 rotationRateSpread;  // 43-45
  ZVector3 scaleSpread;      // 46-48
  ZVector3 scaleRateSpread;  // 49-51
  ZVector4 colourSpread;     // 52-55
  ZVector4 colourRateSpread;  // 56-59
  float frameSpread;         // 60
  float frameRateSpread;     // 61
  float speedSpread;         // 62
  float velocityDamping;     // 63: per particle update (kParticleDamping)
  float driftRange;          // 64 (kParticleDrift)
  float driftInterval;       // 65: seconds
  float driftRate;           // 66: per second
  float scaleDelay;          // 67: seconds (kParticleScaleDelay)
  ZVector3 acceleration;     // 68-70: per second per second
};
static_assert(sizeof(ParticleParams) == ParticleParams::kWords * 4);

// The chain score pop-up: shows the points of a chain of collected
// contents at (x, y, z) (one particle from the scores sprites, rising at 40
// units a second, flattening after half a second, gone after one) and
// returns them: 10, 20, 50, 100, 250, 500 or 1000 by the chain's level. A
// chain index above 19 counts as 19. One shared record serves every call;
// the first call of the program's run sets the sprites' render bins and
// fills the record's fixed fields.
int SpawnParticleBurst(unsigned chainIndex, float x, float y, float z);
// Puts the pop-up's shared record and first-call flag back to program start.
void ResetParticleBurstStatics();
