// The aiming reticle of a direct weapon (entity type 1311, "Crosshair"):
// each frame it stands 45 units in front of its owner's held weapon along
// the weapon's aim, so it shows where a shot leaves. While the weapon aims
// it is tinted in the weapon's colour ("lit"), otherwise black, and it is
// shown only while its owner may fire (the character's firingAllowed) and
// its weapon wants it shown (SetVisible). It never collides.
//
// Every direct weapon creates one and keeps it: the weapon gives it its
// owner (SetOwner), colour (SetColour), lights it when aiming starts and
// darkens it when the weapon finishes (SetLit), and kills it when charging
// starts or the weapon is removed. Without an owner it stays where it was
// made.
//
// Colour codes: 1 yellow (255, 229, 18), 2 red (234, 58, 6), 3 green (85,
// 197, 38), 4 purple (152, 51, 252), 5 orange (255, 142, 5), any other
// white; alpha always 255.
//
// Change from the plain design: the owner is kept by its entity handle, so a
// crosshair that outlives its character stays put instead of reading a
// deleted one.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class CharacterEntity;

class Crosshair : public BaseEntity {
 public:
  static constexpr int kTypeId = 1311;
  static constexpr uint32_t kSprite = 0x2040085;  // "Images\aimer.tga"
  static constexpr int kRenderBin = 28;
  static constexpr float kScale = 0.7f;
  // How far in front of the weapon it stands.
  static constexpr float kDistance = 45.0f;

  // Unlit (black), white colour kept, shown; the sprite at frame 0 and scale
  // 0.7 without depth testing or writing; no collision.
  Crosshair();
  ~Crosshair() override;
  // With an owner: in front of the owner's weapon along its aim, shown or
  // hidden as its owner and its weapon want.
  void Update(int ms) override;
  const char* GetName() override;
  // The weapon's own show / hide.
  void SetVisible(bool visible) override;

  void SetOwner(CharacterEntity* owner);
  CharacterEntity* GetOwner() const;
  // The colour of the code, applied at once, lit or not.
  void SetColour(int colour);
  // On a change: the weapon's colour (lit) or opaque black (unlit).
  void SetLit(bool lit);
  bool IsLit() const { return m_lit; }
  // The weapon's aim requests (nothing reads them).
  void NoteAimUp() { m_aimUpRequested = true; }
  void NoteAimDown() { m_aimDownRequested = true; }
  bool IsAimUpRequested() const { return m_aimUpRequested; }
  bool IsAimDownRequested() const { return m_aimDownRequested; }
  bool IsShown() const { return m_shown; }
  const uint8_t* GetColourRgba() const { return m_colourRgba; }

  // The owner's weapon position (the crosshair's own position without an
  // owner).
  ZVector3 GetWeaponPosition();
  // The crosshair's position minus its owner's weapon position, in one
  // result vector that every call overwrites.
  const ZVector3& GetOffsetFromWeapon();

 private:
  EntityRef m_owner;
  bool m_lit = false;
  bool m_aimUpRequested = false;
  bool m_aimDownRequested = false;
  uint8_t m_colourRgba[4] = {255, 255, 255, 255};
  bool m_shown = true;
};
