/*
 * Builds and evaluates a rotation spline. Init turns each window of four keys into one Squad
 * segment: the two inner keys become the end rotations, and two inner control quaternions come
 * from the Kochanek-Bartels tangent factors. Eval finds the segment by time and converts the Squad
 * result back to an axis and an angle. The object owns its segment array, and copy and assignment
 * duplicate it.
 */
#include "ZKBRotSpline.h"

#include <cstring>

#include "KBSplineSupport.h"

// Members start from their default initialisers, so the Free inside the assignment deletes a null
// pointer.
ZKBRotSpline::ZKBRotSpline(const ZKBRotSpline &other) { *this = other; }

ZKBRotSpline &ZKBRotSpline::operator=(const ZKBRotSpline &other) {
  if (this != &other) {
    Free();
    m_segmentCount = other.m_segmentCount;
    if (other.m_segmentCount > 0) {
      m_segments = new SquadInfo[other.m_segmentCount];
      std::memcpy(m_segments, other.m_segments, sizeof(SquadInfo) * static_cast<size_t>(other.m_segmentCount));
    }
    m_hasFirstKey = other.m_hasFirstKey;
    m_firstKey = other.m_firstKey;
  }
  return *this;
}

ZKBRotSpline::~ZKBRotSpline() { Free(); }

void ZKBRotSpline::Free() {
  delete[] m_segments;
  m_segments = nullptr;
  m_segmentCount = 0;
  m_hasFirstKey = false;
}

void ZKBRotSpline::Init(RotationKey *keys, int count) {
  Free();
  if (keys == nullptr || count <= 0) {
    return;
  }
  m_hasFirstKey = true;
  // The first key is kept even for one to three keys, where there is no segment and Eval returns
  // this key.
  m_firstKey = Rotation3{keys[0].x, keys[0].y, keys[0].z, keys[0].angle};
  if (count < 4) {
    return;
  }
  m_segmentCount = count - 3;
  m_segments = new SquadInfo[m_segmentCount];
  auto rotation = [](const RotationKey &key) {
    ZQuaternion q;
    q.SetRotation(key.x, key.y, key.z, key.angle);
    return q;
  };
  auto shape = [](const RotationKey &key) { return zvec::KBShape{key.time, key.tension, key.continuity, key.bias}; };
  for (int i = 0; i < m_segmentCount; ++i) {
    RotationKey *k = keys + i;
    const ZQuaternion q0 = rotation(k[0]), q1 = rotation(k[1]), q3 = rotation(k[3]);
    ZQuaternion q2 = rotation(k[2]);
    // q and -q give the same rotation; a negative dot product means the shorter path runs through
    // -q2.
    if (q1.Dot(q2) < 0.0f) {
      // Take the end rotation from q1's hemisphere, and rewrite its key so
      // that the next segment starts from the same quaternion.
      q2 = -q2;
      ZVector3 axis;
      q2.GetRotation(axis, k[2].angle);
      k[2].x = axis.x;
      k[2].y = axis.y;
      k[2].z = axis.z;
    }
    const zvec::KBFactors f = zvec::ComputeKBFactors(shape(k[0]), shape(k[1]), shape(k[2]), shape(k[3]));
    // bm is the log of the step from q1 to q2; ts and td blend it with the neighbouring steps,
    // using the tension, continuity and bias factors, to give the tangents at q1 and at q2.
    const ZQuaternion bm = ZQuaternion::Log(ZQuaternion::UnitInverse(q1) * q2);
    const ZQuaternion ts = ZQuaternion::Log(ZQuaternion::UnitInverse(q0) * q1) * f.fin + bm * f.fout;
    const ZQuaternion td = ZQuaternion::Log(ZQuaternion::UnitInverse(q2) * q3) * f.gout + bm * f.gin;
    SquadInfo &seg = m_segments[i];
    seg.q1 = q1;
    seg.a = q1 * ZQuaternion::Exp((ts - bm) * 0.5f);
    seg.b = q2 * ZQuaternion::Exp((bm - td) * 0.5f);
    seg.q2 = q2;
    seg.startTime = k[1].time;
    seg.endTime = k[2].time;
    seg.duration = k[2].time - k[1].time;
  }
}

void ZKBRotSpline::Eval(float t, Rotation3 *out) const {
  if (out == nullptr) {
    return;
  }
  if (m_segmentCount == 0) {
    // Without keys, out is left untouched.
    if (m_hasFirstKey) {
      *out = m_firstKey;
    }
    return;
  }
  int segment;
  float u;
  zvec::FindSegmentByTime(m_segments, m_segmentCount, t, segment, u);
  const SquadInfo &s = m_segments[segment];
  const ZQuaternion q = ZQuaternion::Squad(u, s.q1, s.a, s.b, s.q2);
  ZVector3 axis;
  q.GetRotation(axis, out->angle);
  out->x = axis.x;
  out->y = axis.y;
  out->z = axis.z;
}
