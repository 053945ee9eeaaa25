// A grappling hook on a rope (entity type 1300, "Winch"), fired from a boat
// along its crosshair: Toggle launches it (only while the boat faces left
// or right) at 500 units a second from the weapon towards the crosshair
// ("WinchLaunch"); it flies straight, hooks the first pickup it touches
// (stars, crates and the like, types 1117, 1118, 1120-1122) and holds it at
// the rope's end, and is wound back in ("WinchRetract") when it meets the
// divider ("WinchBounce") or a wall, or is toggled again. The rope is drawn
// from the boat to the hook. It collides with nothing of its own category
// (0) and asks for the off-screen bounds' bit (1024) while flying.
//
// States: 0 stowed (the hook sits at the boat, transparent), 1 flying out,
// 2 back to stowed in the next update, 3 hooked.
//
// Nothing in the game asks for a winch. The factory builds one without a
// boat, a crosshair or drawable parts; the second constructor takes the
// boat and the crosshair. Hook and rope instances are made by nobody, so
// every drawing step is skipped while the winch has none.
//
// Changes from the plain design:
// - A winch without a boat or crosshair (the factory's) leaves out every
//   step that needs them instead of reading through null pointers: Toggle
//   in state 0 launches nothing (states 1, 2 and 3 still retract or return
//   to 0), the stowed hook stays where it is and no rope is drawn.
// - The boat, the crosshair and the hooked entity are kept by handle; a
//   hooked entity that has gone leaves the hook where it was.
// - A rope of no length is drawn upright (its angle's arc cosine would
//   divide by zero).
// - The launch turns the hook by the direction from the weapon to the
//   crosshair (the crosshair keeps no angle of its own).
// The cargo the design sketches beside the winch has no entity type and
// nothing constructs it: it is not built.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class BoatEntity;
class Crosshair;

class WinchEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1300;
  enum State : int32_t { kStowed = 0, kFlying = 1, kReturning = 2, kHooked = 3 };
  static constexpr float kLaunchSpeed = 500.0f;
  static constexpr float kHookRadius = 10.0f;
  static constexpr uint16_t kCollidesWith = 1024;

  // The factory's winch: stowed, nothing hooked, no boat or crosshair.
  WinchEntity();
  // A winch of the boat, aimed by the crosshair.
  WinchEntity(BoatEntity* boat, Crosshair* crosshair);
  // Deletes the rope.
  ~WinchEntity() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  // Launches a stowed winch, winds in a flying or hooked one.
  void Toggle();
  // Holds the entity at the rope's end.
  void Hook(BaseEntity* entity);

  int GetState() const { return m_winchState; }
  BaseEntity* GetHooked() const { return m_hooked.Get(); }
  int32_t GetRopeInstance() const { return m_ropeInstance; }

 private:
  void Launch();
  void Retract();
  // Hook and rope: the colour on both.
  void ColourParts(const uint8_t* rgba);
  void DrawRope(const ZVector3& boat);

  int32_t m_winchState = kStowed;
  EntityRef m_hooked;
  EntityRef m_boat;
  EntityRef m_crosshair;
  int32_t m_ropeInstance = -1;
  uint8_t m_frame = 0;
};
