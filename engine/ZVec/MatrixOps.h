// Library-internal helpers shared by the matrix types: elementary rotations
// and products over row-major float arrays, each written so that the result
// may overwrite an operand.
#pragma once

#include <cmath>
#include <cstring>

#include "ZMatrix3.h"
#include "ZVector3.h"

namespace zvec {

// The column (post) or row (pre) pairs an elementary rotation mixes:
// about x columns/rows 1 and 2, about y 2 and 0, about z 0 and 1.
constexpr int kPairX[2] = {1, 2};
constexpr int kPairY[2] = {2, 0};
constexpr int kPairZ[2] = {0, 1};

// this = this R: mixes columns p and q of every row.
template <int Rows, int Cols>
void PostRotatePair(float (&m)[Rows][Cols], const int (&pair)[2], float angle) {
  const float co = std::cos(angle), si = std::sin(angle);
  const int p = pair[0], q = pair[1];
  for (int i = 0; i < Rows; ++i) {
    const float a = m[i][p], b = m[i][q];
    m[i][p] = a * co - b * si;
    m[i][q] = a * si + b * co;
  }
}

// this = R this: mixes rows p and q over every column.
template <int Rows, int Cols>
void PreRotatePair(float (&m)[Rows][Cols], const int (&pair)[2], float angle) {
  const float co = std::cos(angle), si = std::sin(angle);
  const int p = pair[0], q = pair[1];
  for (int j = 0; j < Cols; ++j) {
    const float a = m[p][j], b = m[q][j];
    m[p][j] = co * a + si * b;
    m[q][j] = -si * a + co * b;
  }
}

// Multiplies columns 0 to 2 of every row by x, y, z.
template <int Rows, int Cols>
void ScaleColumns(float (&m)[Rows][Cols], float x, float y, float z) {
  for (auto &row : m) {
    row[0] *= x;
    row[1] *= y;
    row[2] *= z;
  }
}

// Multiplies the first three elements of rows 0, 1, 2 by x, y, z.
template <int Rows, int Cols>
void ScaleRows(float (&m)[Rows][Cols], float x, float y, float z) {
  const float s[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      m[i][j] *= s[i];
    }
  }
}

// out = a b for square matrices, through a temporary.
template <int N>
void MultiplySquare(float (&out)[N][N], const float (&a)[N][N], const float (&b)[N][N]) {
  float r[N][N];
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      float s = 0.0f;
      for (int k = 0; k < N; ++k) {
        s += a[i][k] * b[k][j];
      }
      r[i][j] = s;
    }
  }
  std::memcpy(out, r, sizeof(r));
}

template <int Rows, int Cols>
bool AllWithin(const float (&a)[Rows][Cols], const float (&b)[Rows][Cols], float tolerance) {
  for (int i = 0; i < Rows; ++i) {
    for (int j = 0; j < Cols; ++j) {
      if (!(std::fabs(a[i][j] - b[i][j]) <= tolerance)) {
        return false;
      }
    }
  }
  return true;
}

// The rows of the rotation by angle about (x, y, z), the axis used as given.
void AxisAngleRows(float (&m)[3][3], float x, float y, float z, float angle);

// For a half turn found from the diagonal (all components non-negative),
// chooses the signs of y and z so that m v equals v within the threshold on
// the squared difference: keep; else negate y; else negate z as well; else
// restore y with z kept negated.
void FixHalfTurnSigns(const ZMatrix3 &m, ZVector3 &v, float threshold);

// The determinant test the inverses share: false for a matrix whose
// determinant is zero, not finite, or tiny against the lengths of its rows
// (a measure of how near the rows are to lying in one plane).
bool IsInvertible3(const float (&m)[3][3], float det);

}  // namespace zvec
