/*
 * Computes one curve's value at a time. Evaluate sends times outside the keys to EvaluateInfinity
 * and all others to EvaluateInRange. EvaluateInRange finds the segment with FindSegment and
 * rebuilds coefficients only when the segment changes, through SetUpSegment into SetUpHermite or
 * SetUpBezier. EvaluateSegment then evaluates the held polynomial. A Bezier segment whose handles
 * are not at a third and two thirds must solve its time cubic for the parameter, using
 * RootsInUnitInterval and BrentRoot. The cyclic infinity modes map the time back into the key
 * range and reuse EvaluateInRange, so they share the segment cache that SetCurve resets.
 */
#include "ZAnimCurveEvaluator.h"

#include <algorithm>
#include <cmath>

namespace {

// A third as the curve data rounds it.
constexpr float kThird = 0.33333334f;
// SetUpBezier compares the second normalised handle time against this value to detect unit
// handles.
constexpr float kTwoThirds = 0.6666667f;
// The slope of a vertical Hermite tangent.
constexpr float kVerticalSlope = 5729578.0f;

// Horner evaluation with c[0] the constant term, the order both root finders use.
double Cubic(const double c[4], double u) { return ((c[3] * u + c[2]) * u + c[1]) * u + c[0]; }

// Brent's method on [a, b] where f(a) and f(b) have opposite signs.
double BrentRoot(const double c[4], double a, double b, double fa, double fb, double epsilon) {
  // cpt is the contrapoint, whose value has the opposite sign to fb. d is the last step and e the
  // step before it.
  double cpt = a, fc = fa, d = b - a, e = d;
  // Capped at 100 iterations; the current best estimate b is returned either way.
  for (int iteration = 0; iteration < 100; ++iteration) {
    // When b and the contrapoint share a sign, the old a becomes the contrapoint, so the root
    // stays bracketed between b and cpt.
    if ((fb > 0) == (fc > 0)) {
      cpt = a;
      fc = fa;
      d = e = b - a;
    }
    // Swaps so that b always holds the point with the smaller residual.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = cpt;
      cpt = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tolerance = 2.0 * epsilon * std::fabs(b) + 0.5 * epsilon;
    const double middle = 0.5 * (cpt - b);
    // Converged when half the bracket is within the tolerance, or on an exact zero.
    if (std::fabs(middle) <= tolerance || fb == 0.0) return b;
    // Interpolates only when the step before last was larger than the tolerance and the residual
    // is shrinking; otherwise it bisects.
    if (std::fabs(e) >= tolerance && std::fabs(fa) > std::fabs(fb)) {
      double p, q;
      const double s = fb / fa;
      // With only two distinct points it uses the secant step; otherwise it uses inverse quadratic
      // interpolation through a, b and cpt.
      if (a == cpt) {
        p = 2.0 * middle * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc, r = fb / fc;
        p = s * (2.0 * middle * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      // The interpolated step is kept only if it stays well inside the bracket and is under half
      // the step before last; otherwise it bisects.
      if (2.0 * p < std::min(3.0 * middle * q - std::fabs(tolerance * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = middle;
        e = d;
      }
    } else {
      d = middle;
      e = d;
    }
    a = b;
    fa = fb;
    // Moves at least one tolerance toward the middle, so each iteration makes progress even when d
    // is tiny.
    b += std::fabs(d) > tolerance ? d : (middle > 0 ? tolerance : -tolerance);
    fb = Cubic(c, b);
  }
  return b;
}

// The real roots of c3 u^3 + c2 u^2 + c1 u + c0 in [0, 1]: the roots of the
// derivative split the interval into monotonic pieces, and a piece whose
// ends differ in sign holds one root. Returns how many were found (at most
// three), the roots in `roots`.
int RootsInUnitInterval(const double c[4], double roots[3], double epsilon) {
  // Holds at most four cuts: 0, up to two turning points, then 1.
  double cuts[4] = {0.0, 0.0, 0.0, 0.0};
  int cutCount = 0;
  cuts[cutCount++] = 0.0;
  // Derivative 3 c3 u^2 + 2 c2 u + c1.
  const double a = 3.0 * c[3], b = 2.0 * c[2], d = c[1];
  double turning[2];
  int turningCount = 0;
  if (a != 0.0) {
    const double discriminant = b * b - 4.0 * a * d;
    // A negative discriminant means no turning point, so the cubic is monotonic on the whole
    // interval.
    if (discriminant >= 0.0) {
      const double r = std::sqrt(discriminant);
      turning[turningCount++] = (-b - r) / (2.0 * a);
      turning[turningCount++] = (-b + r) / (2.0 * a);
      if (turning[0] > turning[1]) std::swap(turning[0], turning[1]);
    }
  } else if (b != 0.0) {
    turning[turningCount++] = -d / b;
  }
  // The turning points are sorted, so keeping only those inside (0, 1) and above the last cut
  // leaves the cuts strictly increasing.
  for (int i = 0; i < turningCount; ++i)
    if (turning[i] > 0.0 && turning[i] < 1.0 && turning[i] > cuts[cutCount - 1])
      cuts[cutCount++] = turning[i];
  cuts[cutCount++] = 1.0;

  int count = 0;
  // A cut shared by two pieces can yield the same root twice. Roots within 1e-9 of one already
  // found are dropped. Example: u - 0.5 has no turning point, so the cuts are {0, 1}. With f(0) =
  // -0.5 and f(1) = 0.5, Brent returns 0.5.
  auto add = [&](double root) {
    for (int i = 0; i < count; ++i)
      if (std::fabs(roots[i] - root) <= 1e-9) return;
    if (count < 3) roots[count++] = root;
  };
  for (int i = 0; i + 1 < cutCount; ++i) {
    const double lo = cuts[i], hi = cuts[i + 1];
    const double flo = Cubic(c, lo), fhi = Cubic(c, hi);
    if (flo == 0.0) add(lo);
    if (fhi == 0.0) add(hi);
    // Brent runs only on a strict sign change; exact zeros at the cuts were already recorded.
    if (flo != 0.0 && fhi != 0.0 && (flo < 0.0) != (fhi < 0.0))
      add(BrentRoot(c, lo, hi, flo, fhi, epsilon));
  }
  return count;
}

// Power-form coefficients (constant first) of the cubic Bezier curve with
// control values p0 to p3.
void BezierPowerForm(double p0, double p1, double p2, double p3, float out[4]) {
  // Example: control values 0, 1/3, 2/3 and 1 give {0, 1, 0, 0}, the identity polynomial u.
  out[3] = static_cast<float>(p3 - 3.0 * p2 + 3.0 * p1 - p0);
  out[2] = static_cast<float>(3.0 * (p2 - 2.0 * p1 + p0));
  out[1] = static_cast<float>(3.0 * (p1 - p0));
  out[0] = static_cast<float>(p0);
}

}  // namespace

// Computed once, on the first call, and cached in the static.
double ZAnimCurveEvaluator::Epsilon() {
  static const double c_epsilon = [] {
    // volatile keeps each sum rounded to a stored double, not held in wider registers.
    volatile double epsilon = 1.0;
    volatile double sum = 2.0;
    // Halves until adding epsilon no longer changes 1. The doubled result is therefore the
    // smallest halving that still did.
    while (sum != 1.0) {
      epsilon = epsilon / 2.0;
      sum = 1.0 + epsilon;
    }
    return epsilon * 2.0;
  }();
  return c_epsilon;
}

void ZAnimCurveEvaluator::SetCurve(const ZAnimCurve* curve) {
  m_pCurve = curve;
  // -1 forces the next in-range evaluation to set up a segment for the new curve.
  m_currentIndex = -1;
  m_currentSegment = -1;
  m_step = 0;
  m_bezier = 0;
  m_unitHandles = 1;
}

float ZAnimCurveEvaluator::Evaluate(float t) {
  // A null curve or one without keys evaluates to 0.
  if (!m_pCurve || m_pCurve->keys.empty()) return 0.0f;
  const std::vector<ZAnimKey>& keys = m_pCurve->keys;
  // Constant infinity falls through to EvaluateInRange, where FindSegment clamps to the first or
  // last key's value.
  if (t < keys.front().time && m_pCurve->preInfinity != kAnimInfinityConstant)
    return EvaluateInfinity(t, true, m_pCurve->preInfinity);
  if (t > keys.back().time && m_pCurve->postInfinity != kAnimInfinityConstant)
    return EvaluateInfinity(t, false, m_pCurve->postInfinity);
  return EvaluateInRange(t);
}

float ZAnimCurveEvaluator::EvaluateInRange(float t) {
  const std::vector<ZAnimKey>& keys = m_pCurve->keys;
  // A static curve ignores segments entirely, and the cyclic modes see this too.
  if (m_pCurve->isStatic) return keys.front().value;
  int32_t exact = -1;
  const int32_t segment = FindSegment(t, &exact);
  if (segment < 0) return keys[static_cast<size_t>(exact)].value;
  // Coefficients are rebuilt only on a segment change, so repeated times in one segment cost one
  // polynomial.
  if (segment != m_currentSegment) SetUpSegment(segment);
  return m_step ? m_stepValue : EvaluateSegment(t);
}

int32_t ZAnimCurveEvaluator::FindSegment(float t, int32_t* exact) {
  const std::vector<ZAnimKey>& keys = m_pCurve->keys;
  const int32_t last = static_cast<int32_t>(keys.size()) - 1;
  // A single key, or any time at or before the first key, yields that first key.
  if (last == 0 || t <= keys.front().time) {
    *exact = 0;
    return -1;
  }
  if (t >= keys.back().time) {
    *exact = last;
    return -1;
  }
  // The usual forward step: the segment held, or the one after it.
  const int32_t held = m_currentSegment;
  if (held >= 0 && held < last) {
    // The inequalities are strict, so a time equal to a key falls through to the search and its
    // exact-key result.
    if (t > keys[held].time && t < keys[held + 1].time) return held;
    if (held + 1 < last && t > keys[held + 1].time && t < keys[held + 2].time) return held + 1;
  }
  // Keeps keys[lo].time <= t < keys[hi].time. Example: with times {0, 1, 2, 3} and t = 1.5, mid 1
  // sets lo = 1 and mid 2 sets hi = 2, so segment 1 results.
  int32_t lo = 0, hi = last;
  while (hi - lo > 1) {
    const int32_t middle = lo + (hi - lo) / 2;
    if (t < keys[middle].time)
      hi = middle;
    else
      lo = middle;
  }
  // A time exactly on a key returns that key's stored value, not a polynomial value.
  if (t == keys[lo].time) {
    *exact = lo;
    return -1;
  }
  return lo;
}

void ZAnimCurveEvaluator::SetUpSegment(int32_t i) {
  const std::vector<ZAnimKey>& keys = m_pCurve->keys;
  const ZAnimKey& k0 = keys[static_cast<size_t>(i)];
  const ZAnimKey& k1 = keys[static_cast<size_t>(i) + 1];
  m_currentIndex = i;
  m_currentSegment = i;
  m_stepValue = k0.value;
  // Keys of equal time (possible only in damaged data, since a time strictly
  // between them selected the segment) hold the first key's value too.
  m_step = (k0.outTangentX == 0.0f && k0.outTangentY == 0.0f) || !(k1.time > k0.time);
  if (m_step) return;
  const float x0 = k0.time, y0 = k0.value;
  // The inner control points sit a third of each tangent away from their keys, the Bezier form of
  // the Hermite tangents.
  const float x1 = x0 + k0.outTangentX * kThird, y1 = y0 + k0.outTangentY * kThird;
  const float x3 = k1.time, y3 = k1.value;
  const float x2 = x3 - k1.inTangentX * kThird, y2 = y3 - k1.inTangentY * kThird;
  if (m_pCurve->weighted)
    SetUpBezier(x0, y0, x1, y1, x2, y2, x3, y3);
  else
    SetUpHermite(x0, y0, x1, y1, x2, y2, x3, y3);
}

void ZAnimCurveEvaluator::SetUpHermite(float x0, float y0, float x1, float y1, float x2, float y2,
                                       float x3, float y3) {
  m_bezier = 0;
  // A zero tangent time gives a large finite slope instead of dividing by zero.
  const float tan0 = x1 == x0 ? kVerticalSlope : (y1 - y0) / (x1 - x0);
  const float tan1 = x3 == x2 ? kVerticalSlope : (y3 - y2) / (x3 - x2);
  const float dx = x3 - x0, dy = y3 - y0;
  // dx is positive here, since equal key times were made steps. Example: with (0, 0) to (1, 1) and
  // both slopes 1, this gives a = 0, b = 0, c = 1 and d = 0, the line y = s.
  m_coefficients[0] = (tan0 * dx + tan1 * dx - 2.0f * dy) / (dx * dx * dx);
  m_coefficients[1] = (3.0f * dy - 2.0f * tan0 * dx - tan1 * dx) / (dx * dx);
  m_coefficients[2] = tan0;
  m_coefficients[3] = y0;
  m_xStart = x0;
  m_xEnd = x3;
}

void ZAnimCurveEvaluator::SetUpBezier(float x0, float y0, float x1, float y1, float x2, float y2,
                                      float x3, float y3) {
  m_bezier = 1;
  const double epsilon = Epsilon();
  const double span = static_cast<double>(x3) - x0;
  // The handle times are normalised so that the segment runs from 0 to 1.
  const double oldU1 = (x1 - static_cast<double>(x0)) / span;
  const double oldU2 = (x2 - static_cast<double>(x0)) / span;
  // Only these handle times make the time polynomial the identity, which EvaluateSegment relies on
  // to skip root finding.
  m_unitHandles = static_cast<float>(oldU1) == kThird && static_cast<float>(oldU2) == kTwoThirds;
  double u1 = std::max(oldU1, 0.0);
  double u2 = std::min(oldU2, 1.0);
  // v is the second handle's distance from the segment's end.
  if (u1 > 1.0 || u2 < -1.0) {
    double v = 1.0 - u2;
    u1 = std::max(u1, 0.0);
    v = std::max(v, 0.0);
    // When either handle passes beyond the segment and the quadratic test in u1 and v is positive,
    // the handles are pulled back inside.
    if ((u1 > 1.0 || v > 1.0) && u1 * (u1 - 2.0 + v) + v * (v - 2.0) + 1.0 + epsilon > 0.0) {
      // At u1 = 4/3 the discriminant (u1 - 2)^2 - 4(u1 - 1)^2 reaches zero, so from there on both
      // handles take fixed limits instead of the roots.
      if (u1 + epsilon >= 4.0 / 3.0) {
        u1 = 4.0 / 3.0 - epsilon;
        v = 1.0 / 3.0 - epsilon;
      } else {
        const double b = u1 - 2.0;
        const double r = std::sqrt(b * b - 4.0 * (u1 - 1.0) * (u1 - 1.0));
        // Clamps v between the two roots of v^2 + (u1 - 2) v + (u1 - 1)^2, each kept an epsilon
        // inside.
        if (v + epsilon > (r - b) / 2.0)
          v = (r - b) / 2.0 - epsilon;
        else if (v < (-b - r) / 2.0 + epsilon)
          v = (-b - r) / 2.0 + epsilon;
      }
    }
    u2 = 1.0 - v;
  }
  // A handle moved in time keeps its slope: its value moves in proportion.
  // (Its new time is x0 + u * span, which the normalised time polynomial
  // below already holds.)
  double py1 = y1, py2 = y2;
  if (u1 != oldU1 && oldU1 != 0.0) py1 = y0 + (y1 - static_cast<double>(y0)) * u1 / oldU1;
  if (u2 != oldU2 && oldU2 != 1.0)
    py2 = y3 - (y3 - static_cast<double>(y2)) * (1.0 - u2) / (1.0 - oldU2);
  m_xStart = x0;
  m_xEnd = x3;
  // The time polynomial runs over the normalised handles; the value polynomial uses the possibly
  // moved handle values.
  BezierPowerForm(0.0, u1, u2, 1.0, m_coefficients);
  BezierPowerForm(y0, py1, py2, y3, m_valueCoefficients);
}

float ZAnimCurveEvaluator::EvaluateSegment(float t) const {
  // Hermite coefficients are stored highest power first, in s = t - x0, the reverse of the Bezier
  // order.
  if (!m_bezier) {
    const float s = t - m_xStart;
    const float* c = m_coefficients;
    return ((c[0] * s + c[1]) * s + c[2]) * s + c[3];
  }
  double s;
  // Exact endpoints skip the division, so the end values come out exactly.
  if (t == m_xStart)
    s = 0.0;
  else if (t == m_xEnd)
    s = 1.0;
  else
    s = (static_cast<double>(t) - m_xStart) / (static_cast<double>(m_xEnd) - m_xStart);
  // Non-unit handles solve x(u) = s for the parameter u. Any root count other than one uses the
  // parameter 0.
  if (!m_unitHandles) {
    const double c[4] = {m_coefficients[0] - s, m_coefficients[1], m_coefficients[2],
                         m_coefficients[3]};
    double roots[3];
    s = RootsInUnitInterval(c, roots, Epsilon()) == 1 ? roots[0] : 0.0;
  }
  const float* v = m_valueCoefficients;
  return static_cast<float>(((v[3] * s + v[2]) * s + v[1]) * s + v[0]);
}

float ZAnimCurveEvaluator::EvaluateInfinity(float t, bool before, int32_t mode) {
  const std::vector<ZAnimKey>& keys = m_pCurve->keys;
  const ZAnimKey& first = keys.front();
  const ZAnimKey& last = keys.back();
  const float ts = first.time, te = last.time;
  const float vs = first.value, ve = last.value;
  // A curve whose keys all share one time keeps the first key's value.
  if (te == ts) return vs;
  switch (mode) {
    case kAnimInfinityLinear:
      // Extends along the end key's tangent slope; a tangent of zero x stays flat.
      if (before)
        return first.inTangentX == 0.0f ? vs
                                        : vs - (ts - t) * first.inTangentY / first.inTangentX;
      return last.outTangentX == 0.0f ? ve : ve + last.outTangentY * (t - te) / last.outTangentX;
    case kAnimInfinityCycle:
    case kAnimInfinityCycleWithOffset:
    case kAnimInfinityOscillate:
      break;
    default:
      // A mode this curve model does not know behaves as constant.
      return before ? vs : ve;
  }
  // Whole and fractional cycles in double precision, so that times far
  // outside the keys neither overflow an integer nor lose the cycle count.
  const double range = static_cast<double>(te) - ts;
  // q is the distance past the end in units of the key range, and it is negative before the keys.
  const double q = before ? (static_cast<double>(t) - ts) / range : (static_cast<double>(t) - te) / range;
  double whole = 0.0;
  const double fraction = std::modf(q, &whole);
  // f is the offset into the range, and n counts cycles from 1. Example: keys at 0 and 2 with t =
  // 5 after the end give q = 1.5, f = 1 and n = 2. Cycle and oscillate evaluate time 1, and cycle
  // with offset adds 2 (ve - vs).
  const double f = std::fabs(fraction) * range;
  const double n = std::fabs(whole) + 1.0;
  const bool odd = std::fmod(n, 2.0) == 1.0;
  double at;
  if (mode == kAnimInfinityOscillate) {
    // Oscillate mirrors the odd cycles, running them backward.
    if (before)
      at = odd ? ts + f : te - f;
    else
      at = odd ? te - f : ts + f;
  } else {
    at = before ? te - f : ts + f;
  }
  // Uses the in-range path, so an infinity evaluation moves the segment cache.
  float value = EvaluateInRange(static_cast<float>(at));
  if (mode == kAnimInfinityCycleWithOffset) {
    const double offset = (static_cast<double>(ve) - vs) * n;
    value = static_cast<float>(before ? value - offset : value + offset);
  }
  return value;
}
