/*
 * Text output for the colour types. Float colours reuse the vector printers by copying their
 * components into a vector of the same size. Byte colours print through PrintF with %d after
 * promotion to int, except the one-component form, which is cast to int so that the stream prints
 * a number.
 */
#include "ZColor.h"

#include "ZTextStream.h"
#include "ZVector2.h"
#include "ZVector3.h"
#include "ZVector4.h"

ZTextStream &operator<<(ZTextStream &stream, const ZColor1f &c) { return stream << c.r; }

ZTextStream &operator<<(ZTextStream &stream, const ZColor2f &c) { return stream << ZVector2(c.r, c.g); }

ZTextStream &operator<<(ZTextStream &stream, const ZColor3f &c) { return stream << ZVector3(c.r, c.g, c.b); }

ZTextStream &operator<<(ZTextStream &stream, const ZColor4f &c) { return stream << ZVector4(c.r, c.g, c.b, c.a); }

ZTextStream &operator<<(ZTextStream &stream, const ZColor1ub &c) { return stream << static_cast<int>(c.r); }

ZTextStream &operator<<(ZTextStream &stream, const ZColor2ub &c) { return stream.PrintF("(%d,%d)", c.r, c.g); }

ZTextStream &operator<<(ZTextStream &stream, const ZColor3ub &c) {
  return stream.PrintF("(%d,%d,%d)", c.r, c.g, c.b);
}

ZTextStream &operator<<(ZTextStream &stream, const ZColor4ub &c) {
  return stream.PrintF("(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
}
