// Rectangles of the presentation program: left, top, right, bottom, right
// and bottom exclusive. A rectangle is empty when left is not below right or
// top is not below bottom; an empty intersection is all zero.
#pragma once

#include <algorithm>

#include "win/types.h"

inline bool RectIsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

inline bool RectsEqual(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline RECT RectIntersection(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (RectIsEmpty(r)) return RECT{0, 0, 0, 0};
  return r;
}

// The smallest rectangle holding both.
inline RECT RectBounds(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
