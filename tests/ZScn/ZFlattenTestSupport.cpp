/*
 * Reference helpers for the flatten tests. They build shapes whose points sit either in a
 * coordinate set under a triangle set, or in one vertex stream of fixed layout (position, normal,
 * tag), and they read those values back. They also recompute transforms in double and collect each
 * shape's world positions by walking the graph with a stack of matrix cores. Tests record
 * positions before an action runs and compare them by shape name afterwards.
 */
#include "ZFlattenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZDataStream.h"
#include "ZMatrix.h"
#include "ZStreamSet.h"

// Treats the point as a row vector: each output component sums x, y and z times the matching
// column of rows 0 to 2, plus row 3 as the translation, in double.
TPoint TransformPoint(const ZMatrix43& m, const TPoint& p) {
  TPoint out{};
  double* o[3] = {&out.x, &out.y, &out.z};
  for (int c = 0; c < 3; ++c)
    *o[c] = p.x * m[0][c] + p.y * m[1][c] + p.z * m[2][c] + double{m[3][c]};
  return out;
}

// Uses rows 0 to 2 only, so translation is ignored, then scales the result to unit length.
TPoint TransformDirection(const ZMatrix43& m, const TPoint& p) {
  TPoint out{};
  double* o[3] = {&out.x, &out.y, &out.z};
  for (int c = 0; c < 3; ++c) *o[c] = p.x * m[0][c] + p.y * m[1][c] + p.z * m[2][c];
  const double length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
  return {out.x / length, out.y / length, out.z / length};
}

TPoint PointOf(const ZVector3& v) { return {v.x, v.y, v.z}; }

// No primitive count is set; the coordinates alone are what the flatten tests read.
ZShape* CoordShape(TGraph& g, const std::string& label, const std::vector<ZVector3>& points) {
  ZCoord3fSet* coords = g.Add<ZCoord3fSet>(label + ".coords");
  for (const ZVector3& p : points) coords->m_Coord.Append(p);
  ZTriangleSet* triangles = g.Add<ZTriangleSet>(label + ".triangles");
  triangles->SetCoordSet(coords);
  ZShape* shape = g.Add<ZShape>(label);
  shape->SetName(ZString(label.c_str()));
  shape->SetGeometry(triangles);
  return shape;
}

// Each vertex holds its position at offset 0, a normal at kStreamNormalOffset and its own index as
// a 4-byte tag at kStreamTagOffset.
ZShape* StreamShape(TGraph& g, const std::string& label, const std::vector<ZVector3>& points,
                    const std::vector<ZVector3>& normals) {
  ZVertexStream* stream = g.Add<ZVertexStream>(label + ".stream");
  stream->SetStride(kStreamStride);
  stream->SetVertexCount(static_cast<uint32_t>(points.size()));
  for (uint8_t offset : {uint8_t{0}, uint8_t{kStreamNormalOffset}, uint8_t{kStreamTagOffset}})
    stream->m_ComponentOffset.Append(offset);
  // Mask bit 1 names component 0 as a point and bit 2 names component 1 as a direction; the tag is
  // in neither.
  stream->SetComponentTranslationMask(1);
  stream->SetComponentRotationMask(2);
  uint8_t* data = stream->m_Data.Edit(static_cast<uint32_t>(points.size() * kStreamStride));
  for (uint32_t v = 0; v < points.size(); ++v) {
    uint8_t* vertex = data + size_t{v} * kStreamStride;
    std::memcpy(vertex, &points[v], 12);
    // Vertices past the end of normals get (0, 0, 1).
    const ZVector3 normal = v < normals.size() ? normals[v] : ZVector3(0, 0, 1);
    std::memcpy(vertex + kStreamNormalOffset, &normal, 12);
    std::memcpy(vertex + kStreamTagOffset, &v, 4);
  }
  ZStreamSet* streams = g.Add<ZStreamSet>(label + ".streams");
  streams->m_VertexStreams.Append(stream);
  ZCustomTriangleSet* triangles = g.Add<ZCustomTriangleSet>(label + ".custom");
  triangles->SetStreamSet(streams);
  ZShape* shape = g.Add<ZShape>(label);
  shape->SetName(ZString(label.c_str()));
  shape->SetGeometry(triangles);
  return shape;
}

// Null unless the geometry is a custom triangle set whose stream set holds at least one stream;
// only the first stream is returned.
ZVertexStream* StreamOf(const ZShape* shape) {
  ZGeometry* geometry = shape->GetGeometry();
  if (!geometry || !geometry->GetContainerClass()->IsKindOf(&ZCustomTriangleSet::c_class))
    return nullptr;
  ZStreamSet* streams = static_cast<ZCustomTriangleSet*>(geometry)->GetStreamSet();
  if (!streams || streams->m_VertexStreams.GetCount() == 0) return nullptr;
  return streams->m_VertexStreams[0];
}

namespace {

// Reads 12 bytes at the offset from each vertex, using the stream's own stride and vertex count;
// no stream gives an empty list.
std::vector<ZVector3> StreamComponent(const ZShape* shape, uint32_t offset) {
  std::vector<ZVector3> values;
  const ZVertexStream* stream = StreamOf(shape);
  if (!stream) return values;
  for (uint32_t v = 0; v < stream->GetVertexCount(); ++v) {
    ZVector3 value;
    std::memcpy(&value, stream->m_Data.GetData() + size_t{v} * stream->GetStride() + offset, 12);
    values.push_back(value);
  }
  return values;
}

// path holds the matrices from root inward, so a shape's points are transformed from the innermost
// matrix outward; points of shapes sharing a name are appended to the same list.
void CollectPositions(ZNode* node, std::vector<const ZMatrix43*>& path,
                      std::map<std::string, std::vector<TPoint>>& out) {
  if (!node) return;
  if (node->GetContainerClass()->IsKindOf(&ZShape::c_class)) {
    auto* shape = static_cast<ZShape*>(node);
    std::vector<TPoint>& points = out[std::string(shape->GetName().GetText())];
    for (const ZVector3& p : PointsOf(shape)) {
      TPoint world = PointOf(p);
      for (size_t i = path.size(); i-- > 0;) world = TransformPoint(*path[i], world);
      points.push_back(world);
    }
    return;
  }
  // Nodes that are neither shapes nor interior nodes contribute nothing.
  if (!node->GetContainerClass()->IsKindOf(&ZInteriorNode::c_class)) return;
  const ZMatrix43* matrix = nullptr;
  if (node->GetContainerClass()->IsKindOf(&ZGroup::c_class)) {
    ZCore* core = static_cast<ZGroup*>(node)->GetCore();
    // Only a ZMatrix core adds a level; other cores leave positions as they are.
    if (core && core->GetContainerClass()->IsKindOf(&ZMatrix::c_class))
      matrix = &static_cast<ZMatrix*>(core)->GetMatrix();
  }
  if (matrix) path.push_back(matrix);
  for (ZNode* child : static_cast<ZInteriorNode*>(node)->m_Children)
    CollectPositions(child, path, out);
  // Popped after the children so siblings do not inherit this group's matrix.
  if (matrix) path.pop_back();
}

}  // namespace

// Geo sets give their coordinates only when these are three-float ones, otherwise nothing; any
// other geometry is read as stream component 0.
std::vector<ZVector3> PointsOf(const ZShape* shape) {
  ZGeometry* geometry = shape->GetGeometry();
  if (geometry && geometry->GetContainerClass()->IsKindOf(&ZGeoSet::c_class)) {
    ZCoordSet* coords = static_cast<ZGeoSet*>(geometry)->GetCoordSet();
    if (!coords || !coords->GetContainerClass()->IsKindOf(&ZCoord3fSet::c_class)) return {};
    const auto& array = static_cast<ZCoord3fSet*>(coords)->m_Coord;
    return std::vector<ZVector3>(array.begin(), array.end());
  }
  return StreamComponent(shape, 0);
}

std::vector<ZVector3> StreamNormalsOf(const ZShape* shape) {
  return StreamComponent(shape, kStreamNormalOffset);
}

ZGroup* MatrixGroup(TGraph& g, const std::string& label, const ZMatrix43& m,
                    std::initializer_list<ZNode*> children) {
  ZMatrix* core = g.Add<ZMatrix>(label + ".m");
  core->SetMatrix(m);
  ZGroup* group = g.Add<ZGroup>(label);
  group->SetName(ZString(label.c_str()));
  group->SetCore(core);
  AppendChildren(group, children);
  return group;
}

std::map<std::string, std::vector<TPoint>> WorldPositions(ZNode* root) {
  std::map<std::string, std::vector<TPoint>> out;
  std::vector<const ZMatrix43*> path;
  CollectPositions(root, path, out);
  return out;
}

void ExpectSamePositions(const std::map<std::string, std::vector<TPoint>>& expected,
                         const std::map<std::string, std::vector<TPoint>>& actual,
                         double tolerance) {
  ASSERT_EQ(expected.size(), actual.size());
  for (const auto& [name, points] : expected) {
    auto found = actual.find(name);
    ASSERT_NE(found, actual.end()) << name;
    ASSERT_EQ(found->second.size(), points.size()) << name;
    for (size_t i = 0; i < points.size(); ++i) {
      const TPoint& a = points[i];
      const TPoint& b = found->second[i];
      // The tolerance is relative for points farther than 1 from the origin and absolute within
      // it: at (3, 4, 0) the size is 5, so 1e-5 allows a distance of 5e-5.
      const double size = std::max(1.0, std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z));
      const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
      const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      EXPECT_LE(distance, tolerance * size)
          << name << " point " << i << ": (" << a.x << ", " << a.y << ", " << a.z << ") became ("
          << b.x << ", " << b.y << ", " << b.z << ")";
    }
  }
}
