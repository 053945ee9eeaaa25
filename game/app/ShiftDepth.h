// Moves a point along the viewing axis of the game's fixed camera (eye at
// z = 500 on the axis x = 0, y = 0) so that it keeps its place on the
// screen: entities and the resource manager use it to put objects in front
// of or behind the play field. With z' = position z - 500 and
// s = (z' + dz) / z', the point's x and y and the whole scale vector are
// multiplied by s and the point's z grows by dz.
//
// Change from the plain formula: a point at the eye itself (z = 500) has no
// screen place to keep; it and its vector are left as they are instead of
// dividing by zero.
#pragma once

#include "ZVector3.h"

constexpr float kCameraEyeZ = 500.0f;

void ShiftDepth(ZVector3* position, ZVector3* scale, float dz);
