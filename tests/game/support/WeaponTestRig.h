// What characters need in the test world to draw, aim and fire: the rigs of
// the two character models and their boats in the graphics double (every
// clip the animation state machine plays, with its duration; the "CharHand"
// node, turned about its x axis by the blended aim clips as the game's
// models are, and "bubble_locator"), the bazooka's sprite with its two
// aiming nodes, and records that let the characters animate and collide
// (every animation speed 1, collision radii), plus a water for the boats.
//
//   WeaponTestRig::Install(world);
//   CharacterEntity* grub = world.AddCharacter(1201, 0);
//   ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *grub));
//
// Geometry (model units are a tenth of a play-field unit, the models' scale):
// the hand sits 10 ahead of the character and 15 above it; the bazooka's
// pivot marker 30 beyond its origin along the weapon's up axis, which the
// aim clips turn from straight up (aim angle 0) to straight ahead (pi / 2).
#pragma once

#include <string>

#include "GameTestWorld.h"

class CharacterEntity;

namespace WeaponTestRig {

// Where the hand node sits in the character models, and the bazooka's
// pivot above its origin, in model units.
inline const ZVector3 kHandOffset(0.0f, 150.0f, 100.0f);
inline const ZVector3 kPivotOffset(0.0f, 300.0f, 0.0f);
// The water's level above the floor: the boats float at y = -140.
constexpr float kWaterLevel = 100.0f;
constexpr float kBoatRadius = 20.0f;
constexpr float kCharacterRadius = 20.0f;
constexpr float kCheckerRadius = 10.0f;

// A clip's length in seconds in the rigs (every clip the state machine
// plays); 0 for a clip the rigs do not have.
float ClipSeconds(const std::string& clip);
// The rigs, records and a full-width water.
void Install(GameTestWorld& world);
// Steps 40 ms frames until the character's state is the one asked for;
// false when it is not reached within the frame limit.
bool RunUntilState(GameTestWorld& world, const CharacterEntity& character, int state,
                   int limit = 200);
// Steps 40 ms frames until the character's held weapon aims and the aim
// clip shows the character's aim angle (it eases half way each frame).
bool RunUntilAiming(GameTestWorld& world, const CharacterEntity& character, int limit = 200);

}  // namespace WeaponTestRig
