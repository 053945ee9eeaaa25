/*
 * Implements the affine transform operations. Each one works on the 3x3 part through ZMatrix3 and
 * updates the translation row to match, using RowTimes for every row vector times 3x3 product.
 * Results that read an operand are computed into locals before the members are written. The stream
 * operator prints the twelve elements either plainly or as an HTML table.
 */
#include "ZMatrix43.h"

#include <cmath>

#include "MatrixOps.h"
#include "ZMatrix4.h"
#include "ZTextStream.h"

const ZMatrix43 ZMatrix43::Identity(ZMatrix3(1, 0, 0, 0, 1, 0, 0, 0, 1), ZVector3(0, 0, 0));

namespace {
// v R for the rotation part r (v a row vector).
ZVector3 RowTimes(const ZVector3 &v, const ZMatrix3 &r) {
  return ZVector3(v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0],
                  v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1],
                  v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2]);
}
}  // namespace

ZMatrix43 &ZMatrix43::SetIdentity() { return *this = Identity; }

ZMatrix43 &ZMatrix43::SetFromMatrix(const ZMatrix4 &a) {
  a.GetRotationPart(rotation);
  a.GetTranslationPart(translation);
  return *this;
}

ZMatrix43 &ZMatrix43::SetScale(float x, float y, float z) {
  rotation.SetScale(x, y, z);
  translation = ZVector3::Zero;
  return *this;
}

ZMatrix43 &ZMatrix43::SetRotation(float x, float y, float z, float angle) {
  rotation.SetRotation(x, y, z, angle);
  translation = ZVector3::Zero;
  return *this;
}

ZMatrix43 &ZMatrix43::SetTranslation(float x, float y, float z) {
  rotation.SetIdentity();
  translation.Set(x, y, z);
  return *this;
}

ZMatrix43 &ZMatrix43::Multiply(const ZMatrix43 &a, const ZMatrix43 &b) {
  // Computed before rotation is overwritten, because a or b may be this: (v a.R + a.t) b.R + b.t.
  const ZVector3 t = RowTimes(a.translation, b.rotation) + b.translation;
  rotation.Multiply(a.rotation, b.rotation);
  translation = t;
  return *this;
}

ZMatrix43 &ZMatrix43::PostScale(float x, float y, float z) {
  rotation.PostScale(x, y, z);
  // (v R + t) S scales the translation as well. PreScale computes (v S) R + t, which leaves t
  // alone.
  translation.Set(translation.x * x, translation.y * y, translation.z * z);
  return *this;
}

ZMatrix43 &ZMatrix43::PreScale(float x, float y, float z) {
  rotation.PreScale(x, y, z);
  return *this;
}

ZMatrix43 &ZMatrix43::PostTranslate(float x, float y, float z) {
  translation += ZVector3(x, y, z);
  return *this;
}

ZMatrix43 &ZMatrix43::PreTranslate(float x, float y, float z) {
  // (v + p) R + t = v R + (p R + t), so the offset passes through the rotation part.
  translation += RowTimes(ZVector3(x, y, z), rotation);
  return *this;
}

HRESULT ZMatrix43::Inverse(const ZMatrix43 &a) {
  ZMatrix3 r;
  // The inverse goes into a local, so a singular a returns before any member is written.
  if (FAILED(r.Inverse(a.rotation))) {
    return E_FAIL;
  }
  translation = -RowTimes(a.translation, r);
  rotation = r;
  return S_OK;
}

ZMatrix43 &ZMatrix43::InvertOrthoNorm() { return InvertOrthoNorm(*this); }

ZMatrix43 &ZMatrix43::InvertOrthoNorm(const ZMatrix43 &a) {
  ZMatrix3 r;
  // Relies on the inverse of an orthonormal part being its transpose; the part is not checked and
  // must be orthonormal.
  r.Transpose(a.rotation);
  translation = -RowTimes(a.translation, r);
  rotation = r;
  return *this;
}

bool ZMatrix43::IsAlmostEqual(const ZMatrix43 &o, float tolerance) const {
  return rotation.IsAlmostEqual(o.rotation, tolerance) && translation.IsAlmostEqual(o.translation, tolerance);
}

ZTextStream &operator<<(ZTextStream &stream, const ZMatrix43 &m) {
  if (!stream.IsHtmlMode()) {
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        // operator[] maps row 3 to the translation, so all twelve values come out in storage
        // order.
        stream << " " << m[row][column];
      }
    }
    return stream;
  }
  stream << "<TABLE CLASS='instancelist' CELLPADDING=3 CELLSPACING=1>\n";
  for (int group = 0; group < 4; ++group) {
    stream << "<COLGROUP align=right>";
  }
  for (int row = 0; row < 4; ++row) {
    // Rows alternate between the list's two background styles.
    stream << "<TR class=instancelist_" << (row % 2 == 0 ? "a" : "b") << ">";
    for (int column = 0; column < 3; ++column) {
      stream << "<TD>" << m[row][column] << "</TD>";
    }
    stream << "</TR>";
  }
  return stream << "</TABLE>\n";
}
