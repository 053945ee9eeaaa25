// Library-internal: what the two Kochanek-Bartels splines share, the tangent
// factors of a segment and the search for the segment of a time.
#pragma once

namespace zvec {

// For the segment from key 1 to key 2 with neighbours key 0 and key 3:
// fin and fout weigh the incoming and outgoing chords at key 1, gin and gout
// those at key 2.
struct KBFactors {
  float fin, fout, gin, gout;
};

struct KBShape {
  float time, tension, continuity, bias;
};

inline float SafeRatio(float numerator, float denominator) {
  // Keys that share a time give no tangent instead of a division by zero.
  return denominator != 0.0f ? numerator / denominator : 0.0f;
}

inline KBFactors ComputeKBFactors(const KBShape &k0, const KBShape &k1, const KBShape &k2, const KBShape &k3) {
  const float d1 = SafeRatio(2.0f * (k2.time - k1.time), k2.time - k0.time);
  const float d2 = SafeRatio(2.0f * (k2.time - k1.time), k3.time - k1.time);
  KBFactors f;
  f.fin = (1.0f - k1.tension) * d1 * (1.0f + k1.continuity) * (1.0f + k1.bias) * 0.5f;
  f.fout = (1.0f - k1.tension) * d1 * (1.0f - k1.continuity) * (1.0f - k1.bias) * 0.5f;
  f.gin = (1.0f - k2.tension) * d2 * (1.0f - k2.continuity) * (1.0f + k2.bias) * 0.5f;
  f.gout = (1.0f - k2.tension) * d2 * (1.0f + k2.continuity) * (1.0f - k2.bias) * 0.5f;
  return f;
}

// The segment of time t and the local parameter u in [0, 1]: before the
// first segment its start, after the last its end. Needs count > 0.
template <typename Segment>
void FindSegmentByTime(const Segment *segments, int count, float t, int &segment, float &u) {
  if (!(t > segments[0].startTime)) {
    segment = 0;
    u = 0.0f;
    return;
  }
  if (!(t < segments[count - 1].endTime)) {
    segment = count - 1;
    u = 1.0f;
    return;
  }
  int i = 0;
  while (i < count - 1 && !(segments[i].endTime > t)) {
    ++i;
  }
  const Segment &s = segments[i];
  u = s.duration > 0.0f ? (t - s.startTime) / s.duration : 0.0f;
  u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
  segment = i;
}

}  // namespace zvec
