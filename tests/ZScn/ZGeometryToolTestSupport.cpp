/*
 * Builds vertex data sets whose element i encodes the number i, so that after a geometry tool
 * reorders, shares or repeats vertices, Numbers reads back which source vertex each element came
 * from. Shapes for the tools come from ShapeOver. TRecordingSink turns the extract action's calls
 * into text lines and also keeps the raw triangle corners for numeric checks.
 */
#include "ZGeometryToolTestSupport.h"

#include <cmath>
#include <cstdio>

#include "ZShape.h"

ZCoord3fSet* NumberedCoords(TGraph& g, const std::string& label, uint32_t n) {
  auto* coords = g.Add<ZCoord3fSet>(label);
  // Element i is (i, 0, 0), the form Numbers expects for coordinates.
  for (uint32_t i = 0; i < n; ++i) coords->m_Coord.Append(ZVector3(static_cast<float>(i), 0, 0));
  return coords;
}

ZColor4ubSet* NumberedColors(TGraph& g, const std::string& label, uint32_t n) {
  auto* colors = g.Add<ZColor4ubSet>(label);
  // The uint8_t casts wrap, so 2i and 3i wrap from i = 128 and i = 86. Numbers applies the same
  // wrapping casts, so the check still holds. Above 255 the red channel itself wraps and the
  // numbers repeat.
  for (uint32_t i = 0; i < n; ++i)
    colors->m_Color.Append(ZColor4ub(static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                                     static_cast<uint8_t>(3 * i), 255));
  return colors;
}

ZTexCoord2fSet* NumberedTexCoords(TGraph& g, const std::string& label, uint32_t n) {
  auto* uvs = g.Add<ZTexCoord2fSet>(label);
  for (uint32_t i = 0; i < n; ++i)
    uvs->m_TexCoord.Append(ZVector2(static_cast<float>(i), -static_cast<float>(i)));
  return uvs;
}

ZIndexSet* Indices(TGraph& g, const std::string& label, std::initializer_list<uint16_t> indices) {
  auto* set = g.Add<ZIndexSet>(label);
  for (uint16_t i : indices) set->m_Index.Append(i);
  return set;
}

namespace {

// The vertex a numbered element names, or -1.
template <class F>
std::string Join(uint32_t n, F number) {
  std::string text;
  for (uint32_t i = 0; i < n; ++i) {
    // A negative number from the callback means the element is not a numbered one and is written
    // as "?".
    const int value = number(i);
    text += (i ? " " : "") + (value < 0 ? std::string("?") : std::to_string(value));
  }
  return text;
}

// Only non-negative whole floats count: 3.0 gives 3, while 2.5, -1.0 and NaN (which fails f >= 0)
// give -1.
int Whole(float f) { return f >= 0 && std::floor(f) == f ? static_cast<int>(f) : -1; }

}  // namespace

std::string Numbers(const ZContainer* set) {
  const ZContainerClass* record = set->GetContainerClass();
  if (record->IsKindOf(&ZCoord3fSet::c_class)) {
    const auto& a = static_cast<const ZCoord3fSet*>(set)->m_Coord;
    return Join(a.GetCount(), [&](uint32_t i) {
      // A coordinate names vertex i only when it is exactly (i, 0, 0); any change to y or z makes
      // it "?".
      return a[i].y == 0 && a[i].z == 0 ? Whole(a[i].x) : -1;
    });
  }
  if (record->IsKindOf(&ZColor4ubSet::c_class)) {
    const auto& a = static_cast<const ZColor4ubSet*>(set)->m_Color;
    return Join(a.GetCount(), [&](uint32_t i) {
      const ZColor4ub& c = a[i];
      // For example, (4, 8, 12, 255) reads as 4, but (4, 8, 13, 255) or an alpha below 255 reads
      // as "?".
      return c.g == static_cast<uint8_t>(2 * c.r) && c.b == static_cast<uint8_t>(3 * c.r) &&
                     c.a == 255
                 ? c.r
                 : -1;
    });
  }
  if (record->IsKindOf(&ZTexCoord2fSet::c_class)) {
    const auto& a = static_cast<const ZTexCoord2fSet*>(set)->m_TexCoord;
    // (3, -3) reads as 3; (3, 3) reads as "?".
    return Join(a.GetCount(), [&](uint32_t i) { return a[i].y == -a[i].x ? Whole(a[i].x) : -1; });
  }
  // Any other kind of set gives a single "?", whatever its length.
  return "?";
}

ZShape* ShapeOver(TGraph& g, const std::string& label, ZGeometry* geometry, ZShader* shader) {
  auto* shape = g.Add<ZShape>(label);
  // The node's own name is set to the label as well, so a lookup by name and the graph's label
  // agree.
  shape->SetName(label.c_str());
  shape->SetGeometry(geometry);
  shape->SetShader(shader);
  return shape;
}

namespace {

std::string Point(const ZVector3* p) {
  char text[64];
  // %g drops trailing zeros, so (1, 0.5, 0) prints as "(1,0.5,0)", the form the expected lines
  // use.
  std::snprintf(text, sizeof text, "(%g,%g,%g)", p->x, p->y, p->z);
  return text;
}

}  // namespace

void TRecordingSink::BeginShape(ZShape* shape) { lines.push_back("begin " + m_graph->Label(shape)); }

void TRecordingSink::SetShader(ZShader* shader) {
  lines.push_back("shader " + (shader ? m_graph->Label(shader) : std::string("-")));
}

void TRecordingSink::AddTriangle(const ZVector3* a, const ZVector3* b, const ZVector3* c) {
  lines.push_back("tri " + Point(a) + " " + Point(b) + " " + Point(c));
  // Three corners per call, in the order given, so corner 3k is the first corner of triangle k.
  corners.insert(corners.end(), {*a, *b, *c});
}
