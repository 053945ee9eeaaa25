/*
 * Builds the triangles of one model part. PartTriangles picks the outline by the part's shape word
 * and centres it on the origin using half the part's size. It then turns every corner about x, y
 * and z by the part's degrees and adds the part's offset. Quad and Fan only append triangles, and
 * Fan joins consecutive corners from Outline to the origin.
 */
#include "ModelShapes.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kDiscSegments = 16;

// Splits into triangles abc and acd, so the four corners must go round the quad in order.
void Quad(std::vector<ModelTriangle>& t, ModelPoint a, ModelPoint b, ModelPoint c, ModelPoint d) {
  t.push_back({{a, b, c}});
  t.push_back({{a, c, d}});
}

// The flat shapes' outlines in the z = 0 plane: a hexagon with a point up,
// or an ellipse.
std::vector<ModelPoint> Outline(int corners, float rx, float ry, float start) {
  std::vector<ModelPoint> points;
  for (int k = 0; k < corners; ++k) {
    const float a = start + k * 2 * kPi / corners;
    points.push_back({rx * std::cos(a), ry * std::sin(a), 0});
  }
  return points;
}

void Fan(std::vector<ModelTriangle>& t, const std::vector<ModelPoint>& outline) {
  for (size_t k = 0; k < outline.size(); ++k)
    t.push_back({{ModelPoint{}, outline[k], outline[(k + 1) % outline.size()]}});
}

}  // namespace

std::vector<ModelTriangle> PartTriangles(const ModelPart& part) {
  const float w = part.size[0] * 0.5f, h = part.size[1] * 0.5f, d = part.size[2] * 0.5f;
  std::vector<ModelTriangle> t;
  if (part.shape == "quad") {
    Quad(t, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0});
  } else if (part.shape == "hexagon") {
    // Starting at 90 degrees puts the first corner at (0, w, 0); the height is not used, so the
    // hexagon is regular.
    Fan(t, Outline(6, w, w, kPi / 2));
  } else if (part.shape == "disc") {
    Fan(t, Outline(kDiscSegments, w, h, 0));
  } else if (part.shape == "triangle") {
    t.push_back({{{-w, -h, 0}, {w, -h, 0}, {0, h, 0}}});
  } else if (part.shape == "hexring") {
    // The width is the outer radius and the height the inner one; six quads join the two outlines.
    const std::vector<ModelPoint> outer = Outline(6, w, w, kPi / 2), inner = Outline(6, h, h, kPi / 2);
    for (size_t k = 0; k < 6; ++k) {
      const size_t n = (k + 1) % 6;
      Quad(t, inner[k], outer[k], outer[n], inner[n]);
    }
  } else {
    Quad(t, {-w, -h, d}, {w, -h, d}, {w, h, d}, {-w, h, d});      // front
    Quad(t, {w, -h, -d}, {-w, -h, -d}, {-w, h, -d}, {w, h, -d});  // back
    Quad(t, {-w, h, d}, {w, h, d}, {w, h, -d}, {-w, h, -d});      // top
    Quad(t, {-w, -h, -d}, {w, -h, -d}, {w, -h, d}, {-w, -h, d});  // bottom
    Quad(t, {w, -h, d}, {w, -h, -d}, {w, h, -d}, {w, h, d});      // right
    Quad(t, {-w, -h, -d}, {-w, -h, d}, {-w, h, d}, {-w, h, -d});  // left
  }
  // About x (y towards z), then y (z towards x), then z (x towards y).
  float c[3], s[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = std::cos(part.turn[k] * kPi / 180.0f);
    s[k] = std::sin(part.turn[k] * kPi / 180.0f);
  }
  for (ModelTriangle& triangle : t) {
    for (ModelPoint& p : triangle.corner) {
      // With turn (0, 0, 90) only the z step moves a point, sending (1, 0, 0) to about (0, 1, 0).
      ModelPoint q{p.x, p.y * c[0] - p.z * s[0], p.y * s[0] + p.z * c[0]};
      q = {q.x * c[1] + q.z * s[1], q.y, -q.x * s[1] + q.z * c[1]};
      q = {q.x * c[2] - q.y * s[2], q.x * s[2] + q.y * c[2], q.z};
      p = {q.x + part.offset[0], q.y + part.offset[1], q.z + part.offset[2]};
    }
  }
  return t;
}
