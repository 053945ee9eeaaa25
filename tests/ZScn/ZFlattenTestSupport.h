// Helpers of the flatten and model-preparation tests: shapes over
// coordinate sets and over vertex streams, groups with matrix cores, and
// world positions computed on their own (in double precision, matrix by
// matrix along each path) to hold the flattened graphs against.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZActionTestSupport.h"
#include "ZCustomTriangleSet.h"
#include "ZGeoSet.h"
#include "ZShape.h"

struct TPoint {
  double x, y, z;
};

// p M for a 4 x 3 matrix, in double precision.
TPoint TransformPoint(const ZMatrix43& m, const TPoint& p);
// p times the 3 x 3 part, made unit length.
TPoint TransformDirection(const ZMatrix43& m, const TPoint& p);
TPoint PointOf(const ZVector3& v);

// A shape named `label` drawing a triangle set over the points.
ZShape* CoordShape(TGraph& g, const std::string& label, const std::vector<ZVector3>& points);

// The layout of TStreamShape's vertices: a position (translation mask bit
// 0), a normal (rotation mask bit 1) and a tag of four bytes that no mask
// names.
inline constexpr uint32_t kStreamStride = 28;
inline constexpr uint32_t kStreamNormalOffset = 12;
inline constexpr uint32_t kStreamTagOffset = 24;
// A shape named `label` drawing a custom triangle set whose stream set holds
// one vertex stream of the points and normals; each vertex's tag is its
// index.
ZShape* StreamShape(TGraph& g, const std::string& label, const std::vector<ZVector3>& points,
                    const std::vector<ZVector3>& normals);

// The points a shape draws: its coordinate set, or the first component of
// its vertex stream.
std::vector<ZVector3> PointsOf(const ZShape* shape);
// The normal components of a stream shape.
std::vector<ZVector3> StreamNormalsOf(const ZShape* shape);
// The vertex stream of a stream shape.
ZVertexStream* StreamOf(const ZShape* shape);

// A group named `label` with a ZMatrix core holding m.
ZGroup* MatrixGroup(TGraph& g, const std::string& label, const ZMatrix43& m,
                    std::initializer_list<ZNode*> children);

// The world position of every point of every shape below the node, by
// shape name: each point taken through the matrix cores of the groups on
// its path, the innermost first.
std::map<std::string, std::vector<TPoint>> WorldPositions(ZNode* root);

// Whether two sets of world positions name the same shapes with points
// within `tolerance` relative to their size (at least 1); a difference is
// reported as a test failure.
void ExpectSamePositions(const std::map<std::string, std::vector<TPoint>>& expected,
                         const std::map<std::string, std::vector<TPoint>>& actual,
                         double tolerance);
