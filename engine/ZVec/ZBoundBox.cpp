/*
 * Builds axis-aligned boxes from a sphere or from a strided run of points, and writes them as text
 * or as six archive floats. Both MakeFrom overloads start from, or fall back to, the Empty box,
 * whose inverted corners let the first point replace both min and max.
 */
#include "ZBoundBox.h"

#include <cfloat>
#include <cstring>

#include "ZBoundSphere.h"
#include "ZTextStream.h"
#include "ZVecArchive.h"

const ZBoundBox ZBoundBox::Zero(ZVector3(0, 0, 0), ZVector3(0, 0, 0));
// Inverted corners: min.x above max.x makes IsEmpty true, and any finite coordinate compared
// against them replaces them.
const ZBoundBox ZBoundBox::Empty(ZVector3(FLT_MAX, FLT_MAX, FLT_MAX), ZVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));

ZBoundBox &ZBoundBox::MakeFrom(const ZBoundSphere &s) {
  if (s.IsEmpty()) {
    return *this = Empty;
  }
  const ZVector3 r(s.radius, s.radius, s.radius);
  min = s.center - r;
  max = s.center + r;
  return *this;
}

ZBoundBox &ZBoundBox::MakeFrom(const ZVector3 *points, int count, unsigned stride) {
  ZBoundBox box = Empty;
  const auto *bytes = reinterpret_cast<const unsigned char *>(points);
  // A null pointer or a count of zero or less skips the loop and yields Empty. Points are
  // addressed in bytes so that a stride larger than sizeof(ZVector3) steps over interleaved data;
  // for example, stride 32 reads the floats at bytes 0, 32 and 64.
  for (int i = 0; bytes != nullptr && i < count; ++i) {
    // Read through a copy: a stride need not keep the floats aligned.
    ZVector3 p;
    std::memcpy(&p, bytes + static_cast<size_t>(i) * stride, sizeof(p));
    for (int axis = 0; axis < 3; ++axis) {
      if (p[axis] < box.min[axis]) box.min[axis] = p[axis];
      if (p[axis] > box.max[axis]) box.max[axis] = p[axis];
    }
  }
  // The box is built in a local and assigned once, after the scan has finished.
  return *this = box;
}

ZTextStream &ZBoundBox::Write(ZTextStream &stream) const {
  if (IsEmpty()) {
    return stream << "[ZBoundBox]: <Empty>";
  }
  return stream << "[ZBoundBox]: " << min << " : " << max;
}

ZTextStream &operator<<(ZTextStream &stream, const ZBoundBox &value) { return value.Write(stream); }

HRESULT ZBoundBox::Write(IZObjectOutputStream *stream) const {
  return ZVecWriteFloats(stream, {min.x, min.y, min.z, max.x, max.y, max.z});
}

HRESULT ZBoundBox::Read(IZObjectInputStream *stream) {
  return ZVecReadFloats(stream, {&min.x, &min.y, &min.z, &max.x, &max.y, &max.z});
}
