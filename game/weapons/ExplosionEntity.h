// The short-lived look and sound of every explosion (entity type 1127,
// "Explosion"); it does no damage itself (the damage circle is a
// HavocRadiusEntity beside it). Created by the factory and started once;
// the kind chooses:
//   0 plain bang: "Explosion1"
//   1 colour splat: colour ring (1/3 s), splat burst, a comic word of the
//     splat list; "ColourSplat" only above y -300
//   2 plain boom: "Explosion2"
//   3 mine explosion: white ring (1/3 s), mine burst, a comic word of the
//     bang list; "MineExplosion"
//   4 colour flare: colour ring (1/3 s), glow burst; "Explosion2"
//   5 star burst: white ring (2/3 s), star burst; "ExplosionStar"
// Any other kind sets up and plays nothing. The entity lives as long as its
// ring: kinds without one end on their first update. Particles and the word
// belong to the Particle Task and the Game Mode Event Task once sent.
//
// Change from the plain design: a ring whose instance could not be created
// gets no time, so the explosion still ends on its next update instead of
// waiting for a count-down that never runs.
//
// Colour codes 1 yellow, 2 red, 3 green, 4 purple, 5 orange pick the ring
// model, the drop frame and the word's colours; any other code is white.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/ParticleParams.h"

class ExplosionEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1127;
  static constexpr int kSlots = 10;
  static constexpr uint32_t kWhiteRing = 0x1040092;
  static constexpr uint32_t kDropsSprite = 0x20400a2;     // "Images\drops.tga"
  static constexpr uint32_t kGlowTailSprite = 0x2040096;  // "Images\glowtail.tga"
  static constexpr uint32_t kGlowStarSprite = 0x2040095;  // "Images\glowstar.tga"
  static constexpr int kRenderBin = 19;

  // A ring instance and the seconds it has left.
  struct EffectSlot {
    int32_t instance;
    float remaining;
    uint32_t resourceId;
  };

  // No collision shape, every slot empty; the first construction of the
  // program's run sets the render bin of the rings and sprites.
  ExplosionEntity();
  // Deletes every ring instance still held.
  ~ExplosionEntity() override;
  // Counts the rings down (deleting those whose time is up) and ends the
  // entity when no slot has time left.
  void Update(int ms) override;
  const char* GetName() override;

  void Start(int kind, float x, float y, float z, int side, uint8_t colour, float scale);

  int GetKind() const { return m_kind; }
  int GetSide() const { return m_side; }
  // The colour code and scale it was started with.
  int GetColour() const { return m_colour; }
  float GetSize() const { return m_size; }
  const ParticleParams& GetBurst() const { return m_burst; }
  const EffectSlot& GetSlot(int index) const { return m_slots[index]; }

  // Program start: the render bins are set again by the next construction.
  static void ResetStatics() { c_binsSet = false; }

 private:
  void MakeRing(uint32_t model, float seconds, float speed, float scale);
  void SendBurst(ParticleParams& burst);
  void SendWord(bool splat, uint8_t colour, float scale);

  int32_t m_kind = 0;
  ParticleParams m_burst;
  int32_t m_side = 0;
  uint8_t m_colour = 0;
  float m_size = 0.0f;
  EffectSlot m_slots[kSlots];

  static bool c_binsSet;
};
