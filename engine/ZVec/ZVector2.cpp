/*
 * The text form of ZVector2, with each float widened to double for PrintF's %f.
 */
#include "ZVector2.h"

#include "ZTextStream.h"

ZTextStream &operator<<(ZTextStream &stream, const ZVector2 &v) {
  return stream.PrintF("(%f,%f)", static_cast<double>(v.x), static_cast<double>(v.y));
}
