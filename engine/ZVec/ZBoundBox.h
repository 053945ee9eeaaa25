// An axis-aligned bounding box; empty when min.x is greater than max.x. The
// default constructor leaves it uninitialised.
#pragma once

#include "ZVecApi.h"
#include "win/types.h"
#include "ZVector3.h"

struct ZBoundSphere;
class ZTextStream;
struct IZObjectInputStream;
struct IZObjectOutputStream;

struct ZVEC_API ZBoundBox {
  ZVector3 min;
  ZVector3 max;

  static const ZBoundBox Zero;   // all 0
  static const ZBoundBox Empty;  // min all FLT_MAX, max all -FLT_MAX

  ZBoundBox() = default;
  constexpr ZBoundBox(const ZVector3 &lo, const ZVector3 &hi) : min(lo), max(hi) {}

  bool IsEmpty() const { return min.x > max.x; }

  // The empty box for an empty sphere, else centre -/+ radius on each axis.
  ZBoundBox &MakeFrom(const ZBoundSphere &s);
  // Component-wise minimum and maximum of count points read every stride
  // bytes; no points give the empty box.
  ZBoundBox &MakeFrom(const ZVector3 *points, int count, unsigned stride);
  ZBoundBox &MakeFrom(const ZVector3 *points, int count) { return MakeFrom(points, count, sizeof(ZVector3)); }

  // "[ZBoundBox]: <Empty>", or "[ZBoundBox]: ", min, " : " and max.
  ZTextStream &Write(ZTextStream &stream) const;

  // Archive form: min x, y, z, max x, y, z as 32-bit floats. Each returns the result of its last
  // stream call.
  HRESULT Write(IZObjectOutputStream *stream) const;
  HRESULT Read(IZObjectInputStream *stream);
};

static_assert(sizeof(ZBoundBox) == 24);

// The box's Write.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZBoundBox &value);
