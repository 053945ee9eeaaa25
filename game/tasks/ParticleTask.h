// The Particle Task (task type 1008, "Particle Task", built without a
// parent): a fixed pool of 416 short-lived sprites (splashes, trails, smoke,
// bubbles, sparks, score pop-ups) that fly, spin, scale, change colour and
// animate on their own until their lifetime runs out. Whoever wants
// particles sends MSG_SPAWN_PARTICLES (13000, param unused) with a
// ParticleParams record; the task takes `count` free slots, copies the
// record into each, randomises what the record's flags ask for with the
// runtime's 15-bit generator (v + spread x (r - 16383) x 0.00006103888),
// gives each a graphics instance of the record's sprite and moves them every
// frame. The record may be changed or reused as soon as the send returns.
// Game initialisation makes the task once; it lives until the program ends.
// Particles stand still while the game is paused (the paused update does
// nothing).
//
// The pool is part of the task: 13 groups of 32 slots, each group with a
// 32-bit mask of free slots (bit set = free); slots are taken group by group
// from the lowest bit, and the update skips groups that are all free. No
// allocation happens per particle and the pool never grows. A request larger
// than the free pool spawns what fits; the first shortfall of the program's
// run is logged ("*** Warning - unable to allocate all requested particles
// (allocated n out of count requested).").
//
// Changes from the plain design:
// - A particle whose instance cannot be made (no sprite, the instance pool
//   full) gives its slot back at once instead of living without one, which
//   made the resource manager log every frame of its life.
// - Frames wrap between the first and last frame with a remainder instead of
//   repeated steps, and a frame range of no length (or a frame that is not
//   finite) holds the first frame: the stepping loop never ended there.
// - A frame rate of 0 leaves the frame alone in the update as at the spawn
//   (the particle keeps its start frame even outside the range), as the
//   design's own edge case asks.
// - Frames, scales and colours are held to what their conversions can carry
//   (frame 0-255, colour bytes 0-255) before they reach the resource manager.
// - The destructor deletes the instances of the particles still alive, so
//   none is left behind at shutdown.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "ZVector4.h"
#include "tasks/Task.h"

struct ParticleParams;

class ParticleTask : public Task {
 public:
  static constexpr int kTypeId = 1008;
  static constexpr int kGroups = 13;
  static constexpr int kGroupSize = 32;
  static constexpr int kPoolSize = kGroups * kGroupSize;  // 416

  // Particle flags besides the spawn flags of the record.
  static constexpr uint32_t kInUse = 0x1;
  static constexpr uint32_t kHasColourRate = 0x40000000;
  static constexpr uint32_t kHasScaleRate = 0x20000000;
  static constexpr uint32_t kHasRotationRate = 0x80000000;

  // One pool slot.
  struct Particle {
    uint32_t flags = 0;
    int32_t instance = -1;
    ZVector3 position{0.0f, 0.0f, 0.0f};
    ZVector3 velocity{0.0f, 0.0f, 0.0f};
    ZVector3 rotation{0.0f, 0.0f, 0.0f};
    ZVector3 rotationRate{0.0f, 0.0f, 0.0f};
    ZVector3 scale{1.0f, 1.0f, 1.0f};
    ZVector3 scaleRate{0.0f, 0.0f, 0.0f};
    ZVector3 acceleration{0.0f, 0.0f, 0.0f};
    ZVector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    ZVector4 colourRate{0.0f, 0.0f, 0.0f, 0.0f};
    float drag = 1.0f;
    float wobbleSpeed = 0.0f;
    float wobbleAcceleration = 0.0f;
    float wobbleTarget = 0.0f;
    float wobbleAmplitude = 0.0f;
    float wobblePeriod = 0.0f;
    float wobbleTimer = 0.0f;
    float lifetime = 0.0f;  // seconds left
    float frame = 0.0f;
    float frameRate = 0.0f;
    float firstFrame = 0.0f;
    float lastFrame = 0.0f;
    float scaleStart = 0.0f;  // the lifetime left below which the scale changes
  };

  ParticleTask();
  // Deletes the instances of the particles still in use.
  ~ParticleTask() override;

  // MSG_SPAWN_PARTICLES only.
  void HandleMessage(Message* message) override;
  // Moves every particle in use (dt in ms).
  void Update(int dt) override;
  // Nothing: particles stand still while the game is paused.
  void PausedUpdate(int dt) override;

  // Spawns up to the record's count; returns how many were spawned.
  int Spawn(const ParticleParams& params);

  int CountInUse() const;
  const Particle& GetParticle(int slot) const { return m_particles[slot]; }
  uint32_t GetFreeMask(int group) const { return m_freeMasks[group]; }

  // Program start: the next shortfall is logged again.
  static void ResetStatics();

 private:
  // The next free slot from the lowest group and bit, taken; -1 when none.
  int TakeSlot();
  void FreeSlot(int slot);
  void Randomise(Particle& particle, const ParticleParams& params);
  // The frame brought back into [first, last]: wrapped with 0x200, else
  // clamped.
  static float KeepFrameInRange(float frame, float first, float last, bool wrap);
  static void ColourBytes(const ZVector4& colour, uint8_t* rgba);
  static uint8_t FrameByte(float frame);
  void Move(int slot, float t);

  Particle m_particles[kPoolSize];
  uint32_t m_freeMasks[kGroups];

  static bool c_shortfallLogged;
};
