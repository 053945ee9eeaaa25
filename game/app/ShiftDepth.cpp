/*
 * Moves a point by dz in depth, scaling x, y and the scale vector so the point's screen place
 * holds.
 */
#include "app/ShiftDepth.h"

void ShiftDepth(ZVector3* position, ZVector3* scale, float dz) {
  const float fromEye = position->z - kCameraEyeZ;
  if (fromEye == 0.0f) return;
  const float s = (fromEye + dz) / fromEye;
  position->x *= s;
  position->y *= s;
  position->z = fromEye + kCameraEyeZ + dz;
  if (scale) *scale *= s;
}
