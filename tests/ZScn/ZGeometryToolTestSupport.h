// Helpers of the geometry tool tests: vertex data and index sets filled
// from lists, element lists read back as text, and a geometry sink that
// records what the extract action hands it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ZActionTestSupport.h"
#include "ZExtractGeometryAction.h"
#include "ZGeoSet.h"

// Coordinates (i, 0, 0) for i < n: each element names the vertex it came
// from.
ZCoord3fSet* NumberedCoords(TGraph& g, const std::string& label, uint32_t n);
// Byte colours (i, 2i, 3i, 255) and texture coordinates (i, -i) for i < n.
ZColor4ubSet* NumberedColors(TGraph& g, const std::string& label, uint32_t n);
ZTexCoord2fSet* NumberedTexCoords(TGraph& g, const std::string& label, uint32_t n);
ZIndexSet* Indices(TGraph& g, const std::string& label, std::initializer_list<uint16_t> indices);

// The vertex each element of a numbered set came from, "0 1 2 2 1 3"
// ("?" for an element that is not a numbered one).
std::string Numbers(const ZContainer* set);

// The elements as format gives them, separated by blanks.
template <class Range, class Format>
std::string Joined(const Range& values, Format format) {
  std::string text;
  for (const auto& value : values) text += (text.empty() ? "" : " ") + format(value);
  return text;
}

// A shape named label over the geometry, with the shader (or none).
ZShape* ShapeOver(TGraph& g, const std::string& label, ZGeometry* geometry,
                  ZShader* shader = nullptr);

// A geometry sink that writes one line per call: "begin <label>",
// "shader <label>" (or "shader -"), "tri (x,y,z) (x,y,z) (x,y,z)". The test
// owns it; nothing counts references to it.
class TRecordingSink final : public ZGeometrySink {
 public:
  explicit TRecordingSink(const TGraph* graph) : m_graph(graph) {}
  void BeginShape(ZShape* shape) override;
  void SetShader(ZShader* shader) override;
  void AddTriangle(const ZVector3* a, const ZVector3* b, const ZVector3* c) override;

  std::vector<std::string> lines;
  // The triangles alone, corners as given.
  std::vector<ZVector3> corners;

 private:
  const TGraph* m_graph;
};
