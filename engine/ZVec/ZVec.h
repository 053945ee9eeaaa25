// The whole vector library: trigonometry, vectors, colours, rays, matrices,
// bounds, planes, frustum, quaternions and splines.
#pragma once

#include "FastTrig.h"
#include "ZBoundBox.h"
#include "ZBoundSphere.h"
#include "ZColor.h"
#include "ZFrustum.h"
#include "ZKBRotSpline.h"
#include "ZKBSpline.h"
#include "ZMatrix3.h"
#include "ZMatrix4.h"
#include "ZMatrix43.h"
#include "ZPlane.h"
#include "ZQuaternion.h"
#include "ZRay.h"
#include "ZVector2.h"
#include "ZVector3.h"
#include "ZVector4.h"
