// A pop-up (entity types 1152 and 1159, "Floating Graphic"): it carries a
// text entity, a score display or an icon of its own through a short life
// of four timed phases, blending fill and outline colours and scales
// between key values, and either drifts it with a velocity and gravity or
// moves it with a named clip of the text-animation graph.
//
// The game-mode events create the carried entity, a graphic of type 1152
// and call Configure with the script's GameModeEventParams; the cheat
// notices use type 1159 with a text of type 1124. The two types are one
// class; owners kill one group by type. When its time is up the graphic
// kills what it carries and itself. Never collides.
//
// Phases, with Ti the LIFETIME marks in ms and e the time since the second
// update (the first update does not advance it):
//   A e < T1: colours 1/4, fading in without a clip; scale 1 -> 2;
//   B e < T2: colours 1/4 -> 2/5; scale 2 -> 3;
//   C e < T3: colours 2/5 -> 3/6; scale 3 -> 4;
//   D e < T4: colours 3/6, fading out without a clip (with one, its
//     out-animation starts); scale 4 -> 5;
//   after T4 the carried entity and the graphic die.
// With all four marks 0, the first two updates show colours 3/6 at scale 4.
//
// With a clip (INANIMATION 1-9), a rig (an empty node) hangs under the
// node "Sprite_Locator" of an instance of the text-animation graph and the
// clip plays on that instance; the rig's world transform then gives the
// carried thing its offset, its scale factors and its turn about the view
// axis. A clip that lasts 0.625 s at rate 1 fills the in phase (A and B) or
// the out phase (D) at rate 0.625 / the phase's length.
//
// Changes from the plain design:
// - An in phase of no length (second mark 0 or below) plays its clip at
//   once (a rate of 1000, over within the next frame) instead of at the
//   infinite rate 0.625 / 0.
// - The carried entity is kept by its entity handle: one that its owners
//   deleted first (the Game Logic Task kills the pop-up texts and scores by
//   type) is no longer driven or killed.
// - Colour components outside 0-1 are held to 0-255 when they become bytes.
#pragma once

#include <cstdint>

#include "ZString.h"
#include "ZVector3.h"
#include "ZVector4.h"
#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"
#include "entities/IFloatingGraphic.h"

struct GameModeEventParams;

class FloatingGraphicEntity : public BaseEntity, public IFloatingGraphic {
 public:
  static constexpr int kTypeId = 1152;
  static constexpr int kCheatTypeId = 1159;
  // The attached type of a graphic that shows its own icon.
  static constexpr int kFloatingGraphicOwnIcon = 1668;
  static constexpr uint32_t kIconSprite = 0x20200D1;  // the mission icons
  static constexpr int kIconBin = 41;
  static constexpr uint32_t kRigResource = 0x3020001;
  static constexpr uint32_t kAnimationGraph = 0x1020028;
  static constexpr const char* kLocatorNode = "Sprite_Locator";
  // How long the pop-up styles' clips last at rate 1, in seconds.
  static constexpr float kClipSeconds = 0.625f;
  // The rate of a clip whose phase has no length.
  static constexpr float kInstantRate = 1000.0f;

  // No rig, no clip, nothing carried; the first construction of the run
  // sets the icon resource's bin and turns its depth test and write off.
  FloatingGraphicEntity();
  // Detaches and deletes the rig and the animation instance.
  ~FloatingGraphicEntity() override;
  void Update(int ms) override;
  const char* GetName() override;

  // Takes the record's position, motion, keys and clips and the carried
  // entity (none: its own icon of frame FRAME).
  void Configure(const GameModeEventParams& params, BaseEntity* attached) override;

  // The clip names of INANIMATION 1-9 and OUTANIMATION 0-9, or "".
  static const char* InAnimationName(int value);
  static const char* OutAnimationName(int value);

  int GetAttachedType() const { return m_attachedType; }
  BaseEntity* GetAttached() const { return m_attached.Get(); }
  int32_t GetRig() const { return m_rig; }
  int32_t GetAnimation() const { return m_animation; }
  const ZString& GetInAnimationName() const { return m_inAnimationName; }
  const ZString& GetOutAnimationName() const { return m_outAnimationName; }
  bool IsOutAnimationStarted() const { return m_outAnimationStarted; }
  float GetElapsed() const { return m_elapsed; }

  // Program start: the next construction sets the icon's bin again.
  static void ResetStatics();

 private:
  // Colours, scale and drawing of one update; false once the time is up.
  bool Blend(ZVector4* fill, ZVector4* outline, ZVector3* scale);
  void DrawAttached(const ZVector3& position, const ZVector3& scale, const uint8_t* fill,
                    const uint8_t* outline, float angle, bool rigged);

  float m_lifetime[4] = {};
  ZVector3 m_gravity{0.0f, 0.0f, 0.0f};
  ZVector4 m_colours[6];
  ZVector3 m_scales[5];
  float m_elapsed = 0.0f;
  EntityRef m_attached;
  int m_attachedType = 0;
  int32_t m_rig = -1;
  int32_t m_animation = -1;
  int32_t m_animationHandle = -1;
  bool m_outAnimationStarted = false;
  bool m_firstUpdateDone = false;
  ZString m_inAnimationName;
  ZString m_outAnimationName;
};
