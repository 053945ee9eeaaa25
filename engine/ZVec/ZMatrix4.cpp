/*
 * Implements the 4x4 matrix operations declared with ZMatrix4: builders for identity, translation,
 * scale and rotation, products, transposition, in-place pre and post rotations, scales and
 * translations, and two inverses. Rotation work goes through ZMatrix3, while products, pair
 * rotations, row and column scaling and tolerance checks go to the zvec helpers. A local cofactor
 * expansion (Minor, Cofactor, AdjugateOf) serves the determinant, the adjugate and the full
 * inverse. Transpose, Adjoint, InverseFull and the ZMatrix43 assignment build their result in a
 * local before storing it, so the operand may be this.
 */
#include "ZMatrix4.h"

#include <cmath>
#include <cstring>

#include "MatrixOps.h"
#include "ZVecLog.h"

const ZMatrix4 ZMatrix4::Identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

namespace {
// The determinant of a with row r and column c removed.
float Minor(const float (&a)[4][4], int r, int c) {
  // Collects the three row and column indices that remain; for r = 1, c = 2 the rows are {0, 2, 3}
  // and the columns {0, 1, 3}.
  int rows[3], cols[3];
  for (int i = 0, k = 0; i < 4; ++i) {
    if (i != r) rows[k++] = i;
  }
  for (int j = 0, k = 0; j < 4; ++j) {
    if (j != c) cols[k++] = j;
  }
  auto e = [&](int i, int j) { return a[rows[i]][cols[j]]; };
  // The 3x3 determinant of the remaining elements, expanded along its first row.
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

float Cofactor(const float (&a)[4][4], int r, int c) {
  const float minor = Minor(a, r, c);
  // The checkerboard sign (-1)^(r+c): (0, 1) is negated, while (1, 1) keeps its sign.
  return ((r + c) & 1) != 0 ? -minor : minor;
}

void AdjugateOf(float (&out)[4][4], const float (&a)[4][4]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Indices are swapped because the adjugate is the transposed cofactor matrix, so out[0][1]
      // holds the cofactor of element (1, 0).
      out[i][j] = Cofactor(a, j, i);
    }
  }
}
}  // namespace

ZMatrix4 &ZMatrix4::operator=(const ZMatrix43 &a) {
  // Read every element before writing: a may alias this.
  const ZMatrix43 s = a;
  return Set(s.rotation.m[0][0], s.rotation.m[0][1], s.rotation.m[0][2], 0.0f, s.rotation.m[1][0],
             s.rotation.m[1][1], s.rotation.m[1][2], 0.0f, s.rotation.m[2][0], s.rotation.m[2][1],
             s.rotation.m[2][2], 0.0f, s.translation.x, s.translation.y, s.translation.z, 1.0f);
}

ZMatrix4 &ZMatrix4::Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                        float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
  *this = ZMatrix4(m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
  return *this;
}

void ZMatrix4::GetRotationPart(ZMatrix3 &r) const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = m[i][j];
    }
  }
}

ZMatrix4 &ZMatrix4::SetRotationPart(const ZMatrix3 &r) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      m[i][j] = r.m[i][j];
    }
  }
  return *this;
}

ZMatrix4 &ZMatrix4::SetTranslationPart(const ZVector3 &t) {
  m[3][0] = t.x;
  m[3][1] = t.y;
  m[3][2] = t.z;
  return *this;
}

ZMatrix4 &ZMatrix4::SetIdentity() { return *this = Identity; }

ZMatrix4 &ZMatrix4::SetTranslation(float x, float y, float z) {
  *this = Identity;
  return SetTranslationPart(ZVector3(x, y, z));
}

ZMatrix4 &ZMatrix4::SetScale(float x, float y, float z) { return Set(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1); }

ZMatrix4 &ZMatrix4::SetRotation(float x, float y, float z, float angle) {
  ZMatrix3 r;
  r.SetRotation(x, y, z, angle);
  *this = Identity;
  return SetRotationPart(r);
}

ZMatrix4 &ZMatrix4::Multiply(const ZMatrix4 &a, const ZMatrix4 &b) {
  zvec::MultiplySquare(m, a.m, b.m);
  return *this;
}

ZMatrix4 &ZMatrix4::Multiply(const ZMatrix43 &a, const ZMatrix4 &b) {
  // The 4x3 is widened to a full matrix first so the square product can be used.
  const ZMatrix4 wide(a);
  return Multiply(wide, b);
}

ZMatrix4 &ZMatrix4::Transpose(const ZMatrix4 &a) {
  // Built in a local so a may be this; transposing through a.m in place would read elements that
  // were already swapped.
  float r[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r[i][j] = a.m[j][i];
    }
  }
  std::memcpy(m, r, sizeof(r));
  return *this;
}

ZMatrix4 &ZMatrix4::PostRotateX(float angle) {
  zvec::PostRotatePair(m, zvec::kPairX, angle);
  return *this;
}
ZMatrix4 &ZMatrix4::PostRotateY(float angle) {
  zvec::PostRotatePair(m, zvec::kPairY, angle);
  return *this;
}
ZMatrix4 &ZMatrix4::PostRotateZ(float angle) {
  zvec::PostRotatePair(m, zvec::kPairZ, angle);
  return *this;
}
ZMatrix4 &ZMatrix4::PreRotateX(float angle) {
  zvec::PreRotatePair(m, zvec::kPairX, angle);
  return *this;
}
ZMatrix4 &ZMatrix4::PreRotateY(float angle) {
  zvec::PreRotatePair(m, zvec::kPairY, angle);
  return *this;
}
ZMatrix4 &ZMatrix4::PreRotateZ(float angle) {
  zvec::PreRotatePair(m, zvec::kPairZ, angle);
  return *this;
}

ZMatrix4 &ZMatrix4::PostScale(float x, float y, float z) {
  zvec::ScaleColumns(m, x, y, z);
  return *this;
}

ZMatrix4 &ZMatrix4::PreScale(float x, float y, float z) {
  zvec::ScaleRows(m, x, y, z);
  return *this;
}

ZMatrix4 &ZMatrix4::PostTranslate(float x, float y, float z) {
  for (auto &row : m) {
    // For an affine matrix w is 0 in rows 0 to 2 and 1 in row 3, so only the translation changes:
    // (1, 2, 3) plus (4, 0, 0) gives (5, 2, 3).
    const float w = row[3];
    row[0] += w * x;
    row[1] += w * y;
    row[2] += w * z;
  }
  return *this;
}

ZMatrix4 &ZMatrix4::PreTranslate(float x, float y, float z) {
  for (int j = 0; j < 3; ++j) {
    // Row 3 of T M, where T translates by (x, y, z), is (x, y, z, 1) times the rows of M; only the
    // first three columns are updated.
    m[3][j] += x * m[0][j] + y * m[1][j] + z * m[2][j];
  }
  return *this;
}

HRESULT ZMatrix4::InverseAffine(const ZMatrix4 &a) {
  constexpr float kAffineTolerance = 0.001f;
  // The last column must be (0, 0, 0, 1) within the tolerance, or the split into a 3x3 block and a
  // translation would not describe a.
  if (std::fabs(a.m[3][3] - 1.0f) > kAffineTolerance || std::fabs(a.m[0][3]) > kAffineTolerance ||
      std::fabs(a.m[1][3]) > kAffineTolerance || std::fabs(a.m[2][3]) > kAffineTolerance) {
    ZVEC_LOG_ERROR("Non-affine matrix, no inverse!\n");
    return E_INVALIDARG;
  }
  ZMatrix3 block, inverse;
  a.GetRotationPart(block);
  if (FAILED(inverse.Inverse(block))) {
    ZVEC_LOG_ERROR("No unique inverse!\n");
    return E_FAIL;
  }
  ZVector3 t;
  a.GetTranslationPart(t);
  ZVector3 inverseT;
  // From v' = v R + t the inverse is v = v' R^-1 - t R^-1, so the new translation is t transformed
  // by the inverted block, then negated.
  inverseT.Transform(t, inverse);
  *this = ZMatrix4(ZMatrix43(inverse, -inverseT));
  return S_OK;
}

HRESULT ZMatrix4::InverseFull(const ZMatrix4 &a) {
  const float d = a.det4x4();
  // The negated comparison also rejects a NaN determinant, since NaN fails every comparison;
  // isfinite rejects infinities.
  if (!(std::fabs(d) >= 0.00001f) || !std::isfinite(d)) {
    ZVEC_LOG_ERROR("No unique inverse!\n");
    return E_FAIL;
  }
  float r[4][4];
  AdjugateOf(r, a.m);
  // Adjugate over determinant gives the inverse; it is copied to m only at the end, so a may be
  // this.
  for (auto &row : r) {
    for (float &e : row) {
      e /= d;
    }
  }
  std::memcpy(m, r, sizeof(r));
  return S_OK;
}

ZMatrix4 &ZMatrix4::Adjoint(const ZMatrix4 &a) {
  float r[4][4];
  AdjugateOf(r, a.m);
  std::memcpy(m, r, sizeof(r));
  return *this;
}

float ZMatrix4::det4x4() const {
  float d = 0.0f;
  for (int j = 0; j < 4; ++j) {
    // Laplace expansion along row 0: each element times its signed cofactor.
    d += m[0][j] * Cofactor(m, 0, j);
  }
  return d;
}

bool ZMatrix4::IsAlmostEqual(const ZMatrix4 &o, float tolerance) const { return zvec::AllWithin(m, o.m, tolerance); }
