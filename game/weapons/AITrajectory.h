// The computer player's ballistic paths and the shots its reverse search
// finds. A path is p(t) = start + velocity t + acceleration t^2 / 2, t in
// seconds of flight (the missiles fall with (0, -300, 0)).
#pragma once

#include "ZVector3.h"
#include "entities/EntityRef.h"

// The parameter block of the trajectory instructions and of the quick
// target check: launch point, launch velocity, acceleration and the radius
// of the probes that fly it.
struct TrajectoryParams {
  ZVector3 start{0.0f, 0.0f, 0.0f};
  ZVector3 velocity{0.0f, 0.0f, 0.0f};
  ZVector3 acceleration{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;

  // The point at flight time t.
  ZVector3 PointAt(float t) const;
  // The velocity at flight time t.
  ZVector3 VelocityAt(float t) const;
};

// A shot the reverse search found: where a probe flown back from the target
// came down in the player's water, and the shot from the target that got
// it there (reversed, it is the shot from the landing point to the target).
struct FiringSolution {
  EntityRef landingEntity;  // the Water entity it landed in
  ZVector3 landingPoint{0.0f, 0.0f, 0.0f};
  float flightTime = 0.0f;
  // |atan(vy / vx)| of the velocity at landing (pi / 2 when vx is 0).
  float impactAngle = 0.0f;
  // Start: the target point; velocity: the launch from the target.
  TrajectoryParams shot;
};

// |atan(vy / vx)|, pi / 2 for a vertical velocity.
float ImpactAngleOf(const ZVector3& velocity);
