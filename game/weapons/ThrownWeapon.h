// What the two thrown weapons, the grenade and the dynamite, share: both are
// aimed with a crosshair, charged with a power bar and thrown. Releasing
// fire while charging (Fire) only takes the throw: the aim direction of that
// moment, the state fired (4), MSG_WEAPON_USED (21110) with the side, and a
// throw speed of charge / divisor from the power bar (0 without one), which
// is then killed; no game-mode shot is counted. The missile leaves later,
// when the holder's throw animation reaches its release point and calls
// FireAt: with a use left, Launch (the subclass makes its missile), then one
// use less. The launch velocity is (d.x s, d.y s, 0) with d the throw
// direction normalised in three dimensions: a weapon thrown without a
// direction (never aimed) drops its missile at rest.
//
// After a launch the weapon has no crosshair and no sprite (EndThrow), and
// calls its own Fire, which does nothing unless it is still charging.
#pragma once

#include "entities/EntityRef.h"
#include "weapons/BaseWeapon.h"

class ThrownWeapon : public BaseWeapon {
 public:
  static constexpr float kProbeRadius = 3.0f;

  bool IsHandHeld() override;
  bool IsThrown() override;
  // Only while charging: the throw is taken (see above).
  void Fire() override;
  // With a use left: Launch at the point, then one use less.
  void FireAt(float x, float y, float z) override;
  float GetAIProbeRadius() override;

  float GetThrowSpeed() const { return m_throwSpeed; }
  const ZVector3& GetThrowDirection() const { return m_throwDirection; }
  BaseEntity* GetThrownMissile() const { return m_thrownMissile.Get(); }

 protected:
  // The launch velocity of the throw taken.
  ZVector3 ThrowVelocity() const;
  // The missile of the throw, made with CreateEntityAt at the point with
  // that velocity (both set again on it), kept, and counted as launched;
  // null when the factory made none of that class.
  template <class Missile>
  Missile* MakeMissile(int typeId, const ZVector3& at, const ZVector3& velocity) {
    auto* missile = dynamic_cast<Missile*>(
        CreateEntityAt(typeId, at, ZVector3(0.0f, 0.0f, 0.0f), velocity));
    if (!missile) return nullptr;
    m_thrownMissile = EntityRef(missile);
    missile->SetPosition(at);
    missile->SetVelocity(velocity);
    ++m_launchCount;
    return missile;
  }
  // After the launch: the crosshair killed, the sprite deleted, and the
  // weapon's own Fire.
  void EndThrow();

  // The missile of the throw, kept by its entity handle.
  EntityRef m_thrownMissile;
  float m_throwSpeed = 0.0f;
  ZVector3 m_throwDirection{0.0f, 0.0f, 0.0f};
};
