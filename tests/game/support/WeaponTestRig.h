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
// the hand sits 10 ahead of the character and 15 above it; every weapon
// sprite's pivot marker (bazooka, dynamite, grenade models, laser, shotgun)
// 30 beyond its origin along the weapon's up axis, which the aim clips turn
// from straight up (aim angle 0) to straight ahead (pi / 2). The dynamite's
// fuse tip ("ParticleLocator") is 20 up its sprite, and its "Burn" clip
// lasts kBurnSeconds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "tasks/EntityRegistry.h"
#include "weapons/BaseMissile.h"
#include "weapons/BaseWeapon.h"

// The missiles' readers of land blocks and parachutes, replaced for a scope.
using ScopedBlockColourReader =
    ScopedHook<BaseMissile::BlockColourReader, &BaseMissile::SetBlockColourReader>;
using ScopedParachuteCatcher =
    ScopedHook<BaseMissile::ParachuteCatcher, &BaseMissile::SetParachuteCatcher>;

class BazookaMissile;
class CharacterEntity;
class LandBlockEntity;

// A weapon of any weapon type id for the tests of its holder: the base's
// state machine with the answers the test chose when it registered the type
// (thrown, hand-held, uses, a crosshair and a power bar like the bazooka's),
// and the calls its holder makes of it in one journal of all stand-ins
// (Calls(): "PutAway", "TakeOut", "FireAt", "Fire"; it outlives the
// weapons, which their holder deletes). Fire, while charging, sends MSG_WEAPON_USED with the
// side and spends a use, leaving a thrown weapon fired (4) and any other
// aiming again (2) while it has uses left, else finished (5); FireAt spends
// a thrown weapon's use. EvaluateShot writes the configured counts.
//
//   StandInWeapon::Config grenade;
//   grenade.thrown = true;
//   StandInWeapon::Register registered(1305, grenade);
class StandInWeapon : public BaseWeapon {
 public:
  struct Config {
    bool thrown = false;
    bool handHeld = true;
    int uses = 1;
    bool aims = true;  // a crosshair and a power bar
    float fuse = 1e30f;
    // What EvaluateShot writes, by block colour code (SetShotCounts
    // changes it for one weapon).
    std::array<int, BaseWeapon::kShotCounts> shotCounts{};
  };
  // Registers the stand-in for the type with the config, for the scope.
  class Register {
   public:
    Register(int type, const Config& config);
    ~Register();
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

   private:
    int m_type;
    int m_slot;
    EntityCreator m_previous = nullptr;
  };

  explicit StandInWeapon(const Config& config);
  const char* GetName() override { return "Stand-in Weapon"; }
  bool IsHandHeld() override { return m_config.handHeld; }
  bool IsThrown() override { return m_config.thrown; }
  void Fire() override;
  void FireAt(float x, float y, float z) override;
  float GetAIProbeRadius() override { return 1.0f; }
  bool CanSwap() override { return true; }
  void PutAway() override { Calls().push_back("PutAway"); }
  void TakeOut() override { Calls().push_back("TakeOut"); }
  float GetRemainingFuse() override { return m_config.fuse; }
  // The configured counts, whatever the target; answers their sum.
  int EvaluateShot(PlayerTask* player, BaseEntity* target, int counts[kShotCounts]) override;
  void SetShotCounts(const std::array<int, kShotCounts>& counts) { m_config.shotCounts = counts; }

  void SetState(int state) { m_state = state; }
  void SetUses(int uses) { m_usesLeft = uses; }

  // The stand-ins' calls since the last Register or clear.
  static std::vector<std::string>& Calls();

 private:
  Config m_config;
};

namespace WeaponTestRig {

// Where the hand node sits in the character models, and the bazooka's
// pivot above its origin, in model units.
inline const ZVector3 kHandOffset(0.0f, 150.0f, 100.0f);
inline const ZVector3 kPivotOffset(0.0f, 300.0f, 0.0f);
inline const ZVector3 kFuseTipOffset(0.0f, 200.0f, 0.0f);
constexpr float kBurnSeconds = 0.5f;
// The water's level above the floor: the boats float at y = -140.
constexpr float kWaterLevel = 100.0f;
constexpr float kBoatRadius = 20.0f;
constexpr float kCharacterRadius = 20.0f;
constexpr float kCheckerRadius = 10.0f;

// The weapon sprites that carry the aiming nodes.
const std::vector<uint32_t>& WeaponSprites();
// A clip's length in seconds in the rigs (every clip the state machine
// plays); 0 for a clip the rigs do not have.
float ClipSeconds(const std::string& clip);
// The rigs, records and a full-width water.
void Install(GameTestWorld& world);
// Steps 40 ms frames until the character's state is the one asked for;
// false when it is not reached within the frame limit.
bool RunUntilState(GameTestWorld& world, const CharacterEntity& character, int state,
                   int limit = 200);
// Steps 40 ms frames until the character is in a ready state (2, 4 or 12),
// its held weapon aims and, for a
// hand-held weapon that is not thrown, the aim clip shows the character's
// aim angle (it eases half way each frame).
bool RunUntilAiming(GameTestWorld& world, const CharacterEntity& character, int limit = 200);

// Posts the fire control's press or release (its param, the input id, is
// the side) and runs one 40 ms frame.
void PressFire(GameTestWorld& world, int side = 0);
void ReleaseFire(GameTestWorld& world, int side = 0);
// A character of type 1201 for side 0 (which must have a player) that draws
// the weapon of the type and colour from its stack (pushed, and swapped to
// when the list has a weapon) and aims it; null when it does not aim in
// time.
CharacterEntity* HoldingFromStack(GameTestWorld& world, int type, int colour);
// A land block of the colour type at the point, as the Land Task places one
// (state 1: a circle of radius 16, or a 32 x 32 box when bouncy).
LandBlockEntity* PlaceBlock(GameTestWorld& world, int colour, const ZVector3& at);

// A bazooka missile made by the world's factory, launched from `at` with
// the velocity, of the side and colour (null when the factory made none).
BazookaMissile* LaunchBazookaMissile(GameTestWorld& world, const ZVector3& at,
                                     const ZVector3& velocity, int colour = 2, int side = 0);

}  // namespace WeaponTestRig
