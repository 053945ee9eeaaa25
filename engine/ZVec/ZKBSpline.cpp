/*
 * Builds a Kochanek-Bartels position spline as a chain of cubic segments, and evaluates position,
 * velocity or acceleration by time or by arc length. Init converts each window of four keys into
 * polynomial coefficients, then fills a cumulative arc-length table that FindByLength searches and
 * Length adds to. Segment lengths come from five-point Gauss-Legendre quadrature of the speed, and
 * the lookup by arc length inverts that with Newton steps. All public evaluators pass through
 * Evaluate, which chooses the parameter mapping and then calls EvalAt.
 */
#include "ZKBSpline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KBSplineSupport.h"

namespace {
// Five-point Gauss-Legendre nodes and weights mapped to [0, 1].
constexpr float kGaussNodes[5] = {0.046910077f, 0.23076534f, 0.5f, 0.76923466f, 0.95308992f};
constexpr float kGaussWeights[5] = {0.11846344f, 0.23931434f, 0.28444444f, 0.23931434f, 0.11846344f};

// Returns null for null or empty input, so copies of an empty spline keep null arrays.
template <typename T>
T *CopyArray(const T *source, int count) {
  if (source == nullptr || count <= 0) {
    return nullptr;
  }
  T *copy = new T[count];
  std::memcpy(copy, source, sizeof(T) * static_cast<size_t>(count));
  return copy;
}
}  // namespace

// Members start from their default initialisers, so the Free inside the assignment deletes null
// pointers.
ZKBSpline::ZKBSpline(const ZKBSpline &other) { *this = other; }

ZKBSpline &ZKBSpline::operator=(const ZKBSpline &other) {
  if (this != &other) {
    Free();
    m_segmentCount = other.m_segmentCount;
    m_segments = CopyArray(other.m_segments, other.m_segmentCount);
    // The table holds one entry more than there are segments; an empty source copies none.
    m_arcLength = CopyArray(other.m_arcLength, other.m_segmentCount > 0 ? other.m_segmentCount + 1 : 0);
    m_totalLength = other.m_totalLength;
    m_hasFirstKey = other.m_hasFirstKey;
    m_firstKey = other.m_firstKey;
  }
  return *this;
}

ZKBSpline::~ZKBSpline() { Free(); }

void ZKBSpline::Free() {
  delete[] m_segments;
  delete[] m_arcLength;
  m_segments = nullptr;
  m_arcLength = nullptr;
  m_segmentCount = 0;
  m_totalLength = 0.0f;
  m_hasFirstKey = false;
}

void ZKBSpline::Init(const PositionKey *keys, int count) {
  Free();
  if (keys == nullptr || count <= 0) {
    return;
  }
  m_hasFirstKey = true;
  m_firstKey.Set(keys[0].x, keys[0].y, keys[0].z);
  if (count < 4) {
    return;
  }
  m_segmentCount = count - 3;
  m_segments = new CubicPolynomial[m_segmentCount];
  for (int i = 0; i < m_segmentCount; ++i) {
    const PositionKey *k = keys + i;
    auto shape = [](const PositionKey &key) {
      return zvec::KBShape{key.time, key.tension, key.continuity, key.bias};
    };
    const zvec::KBFactors f = zvec::ComputeKBFactors(shape(k[0]), shape(k[1]), shape(k[2]), shape(k[3]));
    const ZVector3 p0(k[0].x, k[0].y, k[0].z), p1(k[1].x, k[1].y, k[1].z), p2(k[2].x, k[2].y, k[2].z),
        p3(k[3].x, k[3].y, k[3].z);
    const ZVector3 chord = p2 - p1;
    // Each tangent weighs the chord before and the chord after by factors derived from the four
    // keys' tension, continuity, bias and times.
    const ZVector3 d1 = f.fin * (p1 - p0) + f.fout * chord;  // outgoing tangent at p1
    const ZVector3 s2 = f.gout * (p3 - p2) + f.gin * chord;  // incoming tangent at p2
    CubicPolynomial &seg = m_segments[i];
    seg.c0 = p1;
    seg.c1 = d1;
    // These coefficients give position p1 and derivative d1 at u = 0, and position p2 and
    // derivative s2 at u = 1, so neighbouring segments meet at the shared key.
    seg.c2 = 3.0f * chord - 2.0f * d1 - s2;
    seg.c3 = d1 + s2 - 2.0f * chord;
    seg.startTime = k[1].time;
    seg.endTime = k[2].time;
    seg.duration = k[2].time - k[1].time;
  }
  m_arcLength = new float[m_segmentCount + 1];
  m_arcLength[0] = 0.0f;
  for (int i = 0; i < m_segmentCount; ++i) {
    // Entry i is the arc length up to the start of segment i, so the last entry is the total.
    m_arcLength[i + 1] = m_arcLength[i] + SegmentLength(i, 1.0f);
  }
  m_totalLength = m_arcLength[m_segmentCount];
}

void ZKBSpline::EvalAt(int segment, float u, Order order, ZVector3 *out) const {
  const CubicPolynomial &s = m_segments[segment];
  switch (order) {
    case Order::kPosition:
      *out = s.c0 + u * (s.c1 + u * (s.c2 + u * s.c3));
      break;
    case Order::kFirst:
      *out = s.c1 + u * (2.0f * s.c2 + 3.0f * u * s.c3);
      break;
    case Order::kSecond:
      *out = 2.0f * s.c2 + 6.0f * u * s.c3;
      break;
  }
}

float ZKBSpline::Speed(int segment, float u) const {
  ZVector3 v;
  EvalAt(segment, u, Order::kFirst, &v);
  return v.Magnitude();
}

float ZKBSpline::SegmentLength(int segment, float u) const {
  float sum = 0.0f;
  // Integrates the speed over 0 to u: the nodes are scaled by u, and so is the weighted sum. The
  // five weights sum to 1, so a constant speed v gives exactly u * v.
  for (int k = 0; k < 5; ++k) {
    sum += kGaussWeights[k] * Speed(segment, u * kGaussNodes[k]);
  }
  return u * sum;
}

void ZKBSpline::FindByTime(float t, int &segment, float &u) const {
  zvec::FindSegmentByTime(m_segments, m_segmentCount, t, segment, u);
}

void ZKBSpline::FindByLength(float s, int &segment, float &u) const {
  // Written as a negation so that NaN also lands at the start.
  if (!(s > 0.0f)) {
    segment = 0;
    u = 0.0f;
    return;
  }
  // Lengths at or past the total clamp to the end of the last segment.
  if (!(s < m_totalLength)) {
    segment = m_segmentCount - 1;
    u = 1.0f;
    return;
  }
  int i = 0;
  // A linear scan to the first segment whose end reaches s; the last segment takes any excess from
  // rounding.
  while (i < m_segmentCount - 1 && s > m_arcLength[i + 1]) {
    ++i;
  }
  const float target = s - m_arcLength[i];
  const float span = m_arcLength[i + 1] - m_arcLength[i];
  // The proportional guess is exact for a segment of constant speed.
  float x = span > 0.0f ? target / span : 0.0f;
  // Newton's method on SegmentLength(i, x) = target: the derivative of length with respect to u is
  // the speed, so each step subtracts error / speed. The clamp keeps x inside the segment, at most
  // 32 steps run, and a speed of zero stops at the current x.
  for (int step = 0; step < 32; ++step) {
    const float error = SegmentLength(i, x) - target;
    if (std::fabs(error) <= 0.00001f) {
      break;
    }
    const float speed = Speed(i, x);
    if (!(speed > 0.0f)) {
      break;
    }
    x = std::clamp(x - error / speed, 0.0f, 1.0f);
  }
  segment = i;
  u = x;
}

void ZKBSpline::Evaluate(float param, bool byLength, Order order, ZVector3 *out) const {
  if (out == nullptr) {
    return;
  }
  if (m_segmentCount == 0) {
    // No segment: the first key, standing still; nothing without keys.
    if (m_hasFirstKey) {
      *out = order == Order::kPosition ? m_firstKey : ZVector3::Zero;
    }
    return;
  }
  int segment;
  float u;
  if (byLength) {
    FindByLength(param, segment, u);
  } else {
    FindByTime(param, segment, u);
  }
  EvalAt(segment, u, order, out);
}

void ZKBSpline::Eval(float t, ZVector3 *out) const { Evaluate(t, false, Order::kPosition, out); }
void ZKBSpline::Eval1(float t, ZVector3 *out) const { Evaluate(t, false, Order::kFirst, out); }
void ZKBSpline::Eval2(float t, ZVector3 *out) const { Evaluate(t, false, Order::kSecond, out); }
void ZKBSpline::Interpolate0_AL(float s, ZVector3 *out) const { Evaluate(s, true, Order::kPosition, out); }
void ZKBSpline::Interpolate1_AL(float s, ZVector3 *out) const { Evaluate(s, true, Order::kFirst, out); }
void ZKBSpline::Interpolate2_AL(float s, ZVector3 *out) const { Evaluate(s, true, Order::kSecond, out); }

// Returns 0 when there is no segment, including a spline of one to three keys.
float ZKBSpline::Length(float t) const {
  if (m_segmentCount == 0) {
    return 0.0f;
  }
  int segment;
  float u;
  FindByTime(t, segment, u);
  // Example: with table {0, 5, 12} and t halfway through segment 1 in time, the result is 5 plus
  // the quadrature length of segment 1 up to u = 0.5.
  return m_arcLength[segment] + SegmentLength(segment, u);
}
