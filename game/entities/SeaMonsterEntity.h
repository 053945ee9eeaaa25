// The sea monster (entity type 1109, "Sea Monster") that the sea-monster
// utility sends against a side, and the flashing fire control that shows
// its player how to get free (ButtonBashIconEntity, 1147, "Button Bash
// Icon").
//
// The Sea Monster Task creates the monster for a side and calls Start; it
// calls Struggle on each press and release of that side's fire control,
// Leave when the side's round ends or its boat sinks, and answers the boat's
// position query with the monster's position. The monster has no
// collision. Its states:
//   0 threat rise: from 490 below the player it rises at 0.015 a ms for 5 s
//     ("MonsterThreat");
//   1 dive: it sinks ever faster until it is below -490;
//   2 wait: after 2 s it threatens again, the third time it attacks from
//     under the player ("MonsterWin");
//   3 attack rise: at 0.5 a ms up to 70 below the player (the side's boat,
//     as MSG_GET_PLAYER_POSITION answers). There it makes a ripple and
//     grabs the boat when the side may be hit (MSG_CAN_GRAB_BOAT: no shield)
//     and the boat is less than 20 away horizontally (MSG_SEA_MONSTER_GRAB,
//     MSG_RELEASED_OFF, "MonsterBreakBoat", the "MonsterGrabLoop" sound);
//     otherwise it leaves;
//   4 grab wobble: it bobs about the grab height, damped a little more each
//     time it passes the grab height downwards, until the damping factor is
//     0.6 or less; then MSG_RELEASED_ON and the bash icon;
//   5 hold: it drags the boat down (0.00015 a ms^2, never above the grab
//     height); each bash while it sinks pushes it up by game value 7000002
//     (0.012 without it). Dragged 120 below the grab height the boat takes
//     1000 damage and is pulled under ("MonsterBreakBoat", "MonsterWin");
//     held out for 4000 ms it lets go ("MonsterLose"). Either way it leaves;
//   6 leaving: it sinks at about 0.1 a ms and removes itself below -490.
// Leaving releases the side (once): the grab loop stops, the bash icon
// goes, and the side's controls, release and input are put back
// (MSG_INPUT_ENABLE_BINDINGS, MSG_INPUT_DISABLE_BINDINGS side + 4,
// MSG_RELEASED_ON, MSG_SEA_MONSTER_LET_GO, MSG_RESET_PLAYER_INPUT). The
// destructor posts MSG_SEA_MONSTER_GONE and releases again.
//
// The monster registers a side reader (its side field) for the side freeze.
//
// Changes from the plain design:
// - The bash icon is kept by its handle: a purge of every entity deletes the
//   monster first (it was created first), and the monster's destructor then
//   kills the icon through the root; by handle, an icon that has gone is
//   simply not found.
// - A monster that was never started releases nothing when deleted (it
//   would have posted the release messages for side 0).
// - The player position queries are pre-filled (with the last place known,
//   or the monster's own), and a grab query nobody answers counts as "may
//   not be hit", so without a Player Task the monster never reads an
//   undefined buffer and leaves after its attack.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class ButtonBashIconEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1147;
  static constexpr uint32_t kSprite = 0x204002B;
  static constexpr int kRenderBin = 39;
  static constexpr float kScale = 1.3f;

  // Its sprite at scale 1.3 and frame 0, no collision; the first icon of
  // the program's run sets the sprite's render bin without depth test or
  // write.
  ButtonBashIconEntity();
  // Places the sprite at the icon's position.
  void Update(int ms) override;
  const char* GetName() override;

  // Shows the other frame.
  void Flip();
  int GetFrame() const { return m_frame; }

  // Program start: the next icon sets the sprite up again.
  static void ResetStatics() { c_spriteSetUp = false; }

 private:
  uint8_t m_frame = 0;

  static bool c_spriteSetUp;
};

class SeaMonsterEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1109;
  static constexpr uint32_t kModel = 0x1040060;
  static constexpr int kRenderBin = 22;
  enum State : int32_t {
    kThreatRise = 0,
    kDive = 1,
    kWait = 2,
    kAttackRise = 3,
    kGrabWobble = 4,
    kHold = 5,
    kLeaving = 6,
  };
  static constexpr float kDepth = -490.0f;
  static constexpr float kBelowPlayer = 70.0f;
  static constexpr float kGrabReach = 20.0f;
  static constexpr float kPullUnderDepth = 120.0f;
  static constexpr uint32_t kHoldOutMs = 4000;
  static constexpr int kPullUnderDamage = 1000;
  static constexpr int kPushBackValue = 7000002;
  static constexpr float kDefaultPushBack = 0.012f;
  static constexpr int kThreats = 2;

  SeaMonsterEntity();
  // MSG_SEA_MONSTER_GONE, then the release.
  ~SeaMonsterEntity() override;
  // Once started: the move clip kept looping, the state's step, the model
  // drawn 100 behind the play field at scale 0.18.
  void Update(int ms) override;
  const char* GetName() override;

  // Against the side: its model, then the first threat.
  void Start(int side);
  // A bash: in the hold, while the monster sinks, it is pushed up.
  void Struggle();
  // Unless already leaving: state 6 and the release.
  void Leave();

  int GetSide() const { return m_side; }
  int GetState() const { return m_monsterState; }
  float GetSpeed() const { return m_speed; }
  uint32_t GetStateTime() const { return m_stateTime; }
  uint32_t GetSurfaceCount() const { return m_surfaceCount; }
  float GetGrabHeight() const { return m_grabHeight; }
  float GetWobble() const { return m_wobble; }
  // The water height at the monster when the hold began.
  float GetHoldWaterLevel() const { return m_waterLevel; }
  float GetPushBack() const { return m_pushBack; }
  uint32_t GetHoldTime() const { return m_holdTime; }
  int GetGrabLoopSound() const { return m_grabLoopSound; }
  ButtonBashIconEntity* GetBashIcon() const { return m_bashIcon.Get<ButtonBashIconEntity>(); }

  // The side reader registered for the monster's type id.
  static int ReadSide(const BaseEntity* monster);

 private:
  // Under the player at y = -490, "MonsterThreat", state 0.
  void Threaten();
  void PlaceUnderPlayer();
  void AttackRise(int ms);
  void GrabWobble(int ms);
  void Hold(int ms);
  void Release();
  void PlaySound(const char* name);

  int32_t m_side = 0;
  float m_speed = 0.0f;  // units per ms
  int32_t m_monsterState = kThreatRise;
  uint32_t m_stateTime = 0;
  uint32_t m_surfaceCount = 0;
  float m_grabHeight = 0.0f;
  float m_wobble = 1.0f;
  float m_waterLevel = 0.0f;
  int32_t m_grabLoopSound = 0;
  int32_t m_moveAnimHandle = -1;
  float m_pushBack = kDefaultPushBack;
  EntityRef m_bashIcon;
  uint32_t m_holdTime = 0;
  // The player's position as last answered (the fallback of the next
  // query).
  ZVector3 m_playerPosition{0.0f, 0.0f, 0.0f};
};
