/*
 * Runs a fixed particle pool. HandleMessage passes each MSG_SPAWN_PARTICLES record to Spawn, which
 * reserves slots through the per-group free masks and fills each particle from the record. Spawn
 * then applies Randomise, creates the particle's graphics instance and sends its first transform,
 * colour and frame. Update converts the millisecond step to seconds and calls Move only for slots
 * whose mask bit is clear; Move ages, moves, animates and drifts the particle and sends only the
 * items that changed. FreeSlot is the one way a slot goes back: it deletes the instance, clears
 * the flags and sets the mask bit.
 */
#include "tasks/ParticleTask.h"

#include <cmath>

#include "ZuvLog.h"
#include "app/GameServices.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/ParticleParams.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

// Static, so the shortfall warning is written once per run whichever task spawns, until
// ResetStatics clears it.
bool ParticleTask::c_shortfallLogged = false;

namespace {
const TaskRegistration c_registration(ParticleTask::kTypeId,
                                      [](GameRoot*, int) -> Task* { return new ParticleTask; });

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

// v + spread x (r - 16383) x 0.00006103888 for each of n components, one
// draw each, or one draw for all when `oneDraw`.
void SpreadComponents(float* values, const float* spreads, int n, bool oneDraw = false) {
  // With oneDraw every component moves by its own spread times the same draw. For example, spreads
  // {2,2,2} move x, y and z by the same amount.
  const float shared = oneDraw ? RandomSpreadUnit() : 0.0f;
  for (int i = 0; i < n; ++i) values[i] += spreads[i] * (oneDraw ? shared : RandomSpreadUnit());
}

// Used for particles flagged kParticleSquaredScale. For example, scale (0.5, 2, 1) is drawn as
// (0.25, 4, 1).
ZVector3 Squared(const ZVector3& v) { return ZVector3(v.x * v.x, v.y * v.y, v.z * v.z); }
}  // namespace

ParticleTask::ParticleTask() {
  SetName("Particle Task");
  SetTypeId(kTypeId);
  // Every bit set means every slot is free. The masks have no default value, so this has to happen
  // before any TakeSlot.
  for (uint32_t& mask : m_freeMasks) mask = 0xFFFFFFFFu;
}

ParticleTask::~ParticleTask() {
  for (int slot = 0; slot < kPoolSize; ++slot) {
    // Only slots flagged in use hold an instance to delete.
    if (m_particles[slot].flags & kInUse) FreeSlot(slot);
  }
}

void ParticleTask::ResetStatics() { c_shortfallLogged = false; }

void ParticleTask::HandleMessage(Message* message) {
  // Null data is ignored. The record is read only during this call.
  if (message->id == MSG_SPAWN_PARTICLES && message->data) {
    Spawn(*static_cast<const ParticleParams*>(message->data));
  }
}

int ParticleTask::TakeSlot() {
  // Scans the groups in order and takes the lowest set bit. For example, group 0 with mask 0 and
  // group 1 with mask 0b1100 give bit 2, which is slot 1*32+2 = 34.
  for (int group = 0; group < kGroups; ++group) {
    const uint32_t mask = m_freeMasks[group];
    if (mask == 0) continue;
    // The search stops because the mask was checked to be nonzero.
    int bit = 0;
    while (!(mask & (1u << bit))) ++bit;
    m_freeMasks[group] &= ~(1u << bit);
    return group * kGroupSize + bit;
  }
  return -1;
}

// On a slot that is already free this only sets its mask bit again, since its instance is already
// -1.
void ParticleTask::FreeSlot(int slot) {
  Particle& particle = m_particles[slot];
  if (particle.instance != -1 && Graphics()) Graphics()->DeleteInstance(particle.instance);
  particle.instance = -1;
  particle.flags = 0;
  m_freeMasks[slot / kGroupSize] |= 1u << (slot % kGroupSize);
}

int ParticleTask::CountInUse() const {
  int count = 0;
  for (const Particle& particle : m_particles) count += (particle.flags & kInUse) ? 1 : 0;
  return count;
}

// With wrap set, the frame is reduced modulo the range. For first 2, last 6 and frame 13,
// fmod(11,4)=3 gives 5; frame -1 gives fmod(-3,4)=-3, plus 4 is 1, so the result is 3. Without
// wrap, a frame below first gives first and one at or above last gives last.
float ParticleTask::KeepFrameInRange(float frame, float first, float last, bool wrap) {
  if (!std::isfinite(frame)) return first;
  if (frame >= first && frame < last) return frame;
  if (!wrap) return frame < first ? first : last;
  const float range = last - first;
  // An empty, reversed or infinite range cannot be wrapped, so the first frame is held.
  if (!(range > 0.0f) || !std::isfinite(range)) return first;
  float offset = std::fmod(frame - first, range);
  if (offset < 0.0f) offset += range;
  // fmod of a value just below a multiple can round up to the range itself.
  return offset >= range ? first : first + offset;
}

void ParticleTask::ColourBytes(const ZVector4& colour, uint8_t* rgba) {
  const float* c = colour;
  for (int i = 0; i < 4; ++i) {
    // Scales 0..1 to a byte by truncating, so 0.5 gives 127.5 and then 127. Values at or above 1
    // give 255; negatives and NaN give 0.
    const float byte = c[i] * 255.0f;
    rgba[i] = byte >= 255.0f ? 255 : (byte > 0.0f ? static_cast<uint8_t>(byte) : 0);
  }
}

uint8_t ParticleTask::FrameByte(float frame) {
  // The whole-number part is clamped to 0-255, so 300 shows 255 and any negative value shows 0.
  const int32_t whole = TruncToInt(frame);
  return static_cast<uint8_t>(whole < 0 ? 0 : (whole > 255 ? 255 : whole));
}

int ParticleTask::Spawn(const ParticleParams& params) {
  // A count of zero returns before any slot is taken or any shortfall is logged.
  if (params.count == 0) return 0;
  // Every slot is reserved before any is filled, so the shortfall is known and logged before
  // instances are created. The loop also stops at kPoolSize when the count is larger.
  int slots[kPoolSize];
  int taken = 0;
  while (static_cast<uint32_t>(taken) < params.count && taken < kPoolSize) {
    const int slot = TakeSlot();
    if (slot < 0) break;
    slots[taken++] = slot;
  }
  // For example, 420 requested with 400 free takes 400 slots and, if no shortfall was logged
  // before, writes one warning reporting 400 out of 420.
  if (static_cast<uint32_t>(taken) < params.count && !c_shortfallLogged) {
    c_shortfallLogged = true;
    g_GlobalApp_LogContext.Info().PrintF(
        "*** Warning - unable to allocate all requested particles (allocated %d out of %u "
        "requested).\n",
        taken, params.count);
  }

  int spawned = 0;
  for (int i = 0; i < taken; ++i) {
    const int slot = slots[i];
    Particle& particle = m_particles[slot];
    // Resets every field to the Particle defaults, so drag, wobble and acceleration from the
    // slot's previous particle do not carry over.
    particle = Particle();
    particle.position = params.position;
    particle.velocity = params.velocity;
    particle.rotation = params.rotation;
    particle.rotationRate = params.rotationRate;
    particle.scale = params.scale;
    particle.scaleRate = params.scaleRate;
    particle.lifetime = params.lifetime;
    particle.frame = params.frame;
    particle.firstFrame = params.frameMin;
    particle.frameRate = params.frameRate;
    particle.lastFrame = params.frameMax;
    particle.colour = params.colour;
    particle.colourRate = params.colourRate;
    // The start frame is clamped only for animated particles; a particle with frame rate 0 keeps
    // its start frame even outside the range.
    if (particle.frameRate != 0.0f) {
      particle.frame =
          KeepFrameInRange(particle.frame, particle.firstFrame, particle.lastFrame, false);
    }
    // A failed instance gives the slot back at once. Its flags are still 0, so the particle is
    // never moved and is not counted in spawned.
    if (!Graphics() || !Graphics()->CreateInstance(params.resourceId, &particle.instance)) {
      particle.instance = -1;
      FreeSlot(slot);
      continue;
    }

    // Randomise runs after the copy and the clamp. Only a frame spread brings the frame back into
    // range afterwards.
    Randomise(particle, params);

    const uint32_t flags = params.flags;
    if (flags & kParticleDrift) {
      particle.wobbleAmplitude = params.driftRange;
      particle.wobblePeriod = params.driftInterval;
      particle.wobbleAcceleration = params.driftRate;
      particle.wobbleTimer = params.driftInterval;
      particle.wobbleTarget = 0.0f;
      particle.wobbleSpeed = 0.0f;
    }
    if (flags & kParticleDamping) particle.drag = params.velocityDamping;
    // Without its own acceleration a particle gets the built-in downward vector. Move applies it
    // only when kParticleGravity is set.
    particle.acceleration =
        (flags & kParticleOwnAcceleration) ? params.acceleration : ZVector3(0.0f, -100.0f, 0.0f);
    // Scaling starts once the remaining lifetime drops below scaleStart. Lifetime 2 and scaleDelay
    // 0.5 give 1.5, so the scale holds for the first half second; without the flag it changes from
    // the first update.
    particle.scaleStart =
        (flags & kParticleScaleDelay) ? params.lifetime - params.scaleDelay : params.lifetime;

    // The kHas bits let Move skip rates that are exactly zero. They are tested after Randomise, so
    // a zero rate that was given a spread still counts.
    particle.flags = flags | kInUse;
    if (particle.rotationRate != ZVector3(0.0f, 0.0f, 0.0f)) particle.flags |= kHasRotationRate;
    if (particle.scaleRate != ZVector3(0.0f, 0.0f, 0.0f)) particle.flags |= kHasScaleRate;
    if (particle.colourRate != ZVector4(0.0f, 0.0f, 0.0f, 0.0f)) particle.flags |= kHasColourRate;

    uint8_t rgba[4];
    ColourBytes(particle.colour, rgba);
    const ZVector3 scale =
        (flags & kParticleSquaredScale) ? Squared(particle.scale) : particle.scale;
    // Every item is sent once at spawn; Move later sends only the ones that changed.
    Graphics()->SetAllItems(particle.instance, &particle.position, &particle.rotation, &scale,
                            rgba);
    Graphics()->SetFrame(particle.instance, FrameByte(particle.frame));
    ++spawned;
  }
  return spawned;
}

void ParticleTask::Randomise(Particle& particle, const ParticleParams& params) {
  const uint32_t flags = params.flags;
  if (flags & kParticlePositionSpread)
    SpreadComponents(particle.position, params.positionSpread, 3);
  if (flags & kParticleVelocitySpread)
    SpreadComponents(particle.velocity, params.velocitySpread, 3);
  if (flags & kParticleRotationSpread)
    SpreadComponents(particle.rotation, params.rotationSpread, 3);
  if (flags & kParticleSpeedSpread) {
    // The length changes, the direction stays; a particle at rest has none.
    const float speed = particle.velocity.Magnitude();
    if (speed > 0.0f && std::isfinite(speed)) {
      // Speed 10 and a draw that adds 2 scale the velocity by 12/10. A speed of zero or one that
      // is not finite leaves the velocity as it is.
      particle.velocity *= (speed + params.speedSpread * RandomSpreadUnit()) / speed;
    }
  }
  if (flags & kParticleRotationRateSpread) {
    SpreadComponents(particle.rotationRate, params.rotationRateSpread, 3);
  }
  if (flags & kParticleScaleSpread) {
    SpreadComponents(particle.scale, params.scaleSpread, 3,
                     (flags & kParticleUniformScaleSpread) != 0);
  }
  if (flags & kParticleScaleRateSpread) {
    SpreadComponents(particle.scaleRate, params.scaleRateSpread, 3,
                     (flags & kParticleUniformScaleRateSpread) != 0);
  }
  // A frame spread always wraps or clamps according to the record's wrap flag, even at frame rate
  // 0.
  if (flags & kParticleFrameSpread) {
    particle.frame += params.frameSpread * RandomSpreadUnit();
    particle.frame = KeepFrameInRange(particle.frame, particle.firstFrame, particle.lastFrame,
                                      (flags & kParticleFrameWrap) != 0);
  }
  if (flags & kParticleFrameRateSpread) {
    particle.frameRate += params.frameRateSpread * RandomSpreadUnit();
  }
  if (flags & kParticleColourSpread) SpreadComponents(particle.colour, params.colourSpread, 4);
  if (flags & kParticleColourRateSpread) {
    SpreadComponents(particle.colourRate, params.colourRateSpread, 4);
  }
}

void ParticleTask::Update(int dt) {
  // Milliseconds to seconds: 16 ms gives 0.016.
  const float t = static_cast<float>(dt) * 0.001f;
  for (int group = 0; group < kGroups; ++group) {
    // Whole groups with all 32 slots free are skipped, and only slots with a clear bit are
    // visited.
    if (m_freeMasks[group] == 0xFFFFFFFFu) continue;
    for (int bit = 0; bit < kGroupSize; ++bit) {
      if (m_freeMasks[group] & (1u << bit)) continue;
      Move(group * kGroupSize + bit, t);
    }
  }
}

void ParticleTask::PausedUpdate(int) {}

void ParticleTask::Move(int slot, float t) {
  Particle& p = m_particles[slot];
  // A slot that is taken but not flagged in use is given back rather than moved.
  if (!(p.flags & kInUse)) {
    FreeSlot(slot);
    return;
  }
  p.lifetime -= t;
  // Lifetime is checked before any motion, so a particle is not moved on the frame it expires.
  if (p.lifetime <= 0.0f) {
    FreeSlot(slot);
    return;
  }
  p.position += p.velocity * t;

  // The frame shown before this step, kept so that SetFrame is sent only when the whole-number
  // frame changes.
  const int32_t shownFrame = TruncToInt(p.frame);
  if (p.frameRate != 0.0f) {
    p.frame += p.frameRate * t;
    // The frame is wrapped or clamped only after it leaves [first, last). With wrap off it stays
    // at first or last.
    if (p.frame < p.firstFrame || p.frame >= p.lastFrame) {
      p.frame =
          KeepFrameInRange(p.frame, p.firstFrame, p.lastFrame, (p.flags & kParticleFrameWrap) != 0);
    }
  }

  if (p.flags & kHasRotationRate) p.rotation += p.rotationRate * t;

  bool scaled = false;
  // Scaling waits for scaleStart. A component that goes below zero is held at zero and its rate is
  // zeroed, so it stays there.
  if ((p.flags & kHasScaleRate) && p.lifetime < p.scaleStart) {
    scaled = true;
    float* scale = p.scale;
    float* rate = p.scaleRate;
    for (int i = 0; i < 3; ++i) {
      scale[i] += rate[i] * t;
      if (scale[i] < 0.0f) {
        scale[i] = 0.0f;
        rate[i] = 0.0f;
      }
    }
  }

  // The bytes before and after the change are compared, so the colour is sent only when a visible
  // byte changes, not on every small float change.
  uint8_t before[4];
  ColourBytes(p.colour, before);
  bool recoloured = false;
  if (p.flags & kHasColourRate) {
    float* colour = p.colour;
    float* rate = p.colourRate;
    for (int i = 0; i < 4; ++i) {
      colour[i] += rate[i] * t;
      // Each component stops at 0 or 1 and its rate is dropped, so a fade ends where it reaches
      // the limit.
      if (colour[i] < 0.0f) {
        colour[i] = 0.0f;
        rate[i] = 0.0f;
      } else if (colour[i] > 1.0f) {
        colour[i] = 1.0f;
        rate[i] = 0.0f;
      }
    }
  }
  uint8_t rgba[4];
  ColourBytes(p.colour, rgba);
  for (int i = 0; i < 4; ++i) recoloured = recoloured || rgba[i] != before[i];

  // Velocity changes after the position step, so this frame's acceleration and drag move the
  // particle only from the next frame on.
  if (p.flags & kParticleGravity) p.velocity += p.acceleration * t;
  // Drag multiplies the velocity once per Move call, whatever the value of t.
  if (p.flags & kParticleDamping) p.velocity *= p.drag;

  // Every wobblePeriod seconds a new horizontal target speed is drawn. wobbleSpeed moves toward it
  // by wobbleAcceleration*t without overshooting; for example, speed 0, target 5, acceleration 100
  // and t 0.016 give 1.6.
  if (p.flags & kParticleDrift) {
    p.wobbleTimer -= t;
    if (p.wobbleTimer < 0.0f) {
      p.wobbleTimer += p.wobblePeriod;
      p.wobbleTarget = RandomSpreadUnit() * p.wobbleAmplitude;
    }
    const float step = p.wobbleAcceleration * t;
    if (p.wobbleSpeed < p.wobbleTarget) {
      p.wobbleSpeed = std::fmin(p.wobbleSpeed + step, p.wobbleTarget);
    } else if (p.wobbleSpeed > p.wobbleTarget) {
      p.wobbleSpeed = std::fmax(p.wobbleSpeed - step, p.wobbleTarget);
    }
    p.position.x += p.wobbleSpeed * t;
  }

  // Without the graphics manager the particle still moves and ages, but nothing is sent.
  if (!Graphics()) return;
  if (TruncToInt(p.frame) != shownFrame) Graphics()->SetFrame(p.instance, FrameByte(p.frame));
  ZVector3 scale = p.scale;
  if (p.flags & kParticleSquaredScale) scale = Squared(scale);
  // Position is always sent. Rotation, scale and colour are passed as null unless they can have
  // changed this frame.
  Graphics()->SetAllItems(p.instance, &p.position,
                          (p.flags & kHasRotationRate) ? &p.rotation : nullptr,
                          scaled ? &scale : nullptr, recoloured ? rgba : nullptr);
}
