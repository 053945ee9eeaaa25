// One named vertex component of a shape built on a custom triangle set
// ('OUTP' positions, 'OUTT' texture coordinates, 'OUTD' colours), taken
// from the renderer's geometry helper for as long as the object lives and
// given back when it goes, so that the data is always released:
//
//   VertexComponent positions(helper, shape, kComponentPositions);
//   if (positions.Holds(24, 3)) positions.Set(5, 1, y);   // vertex 5's y
//
// Reads and writes are checked against the vertex count and stride the
// helper reports: an element outside them is not touched. Values are
// copied in and out byte-wise, so a component at any offset is safe.
#pragma once

#include <cstdint>

struct IZGeomHelper;
class ZShape;

// The components of the meshes the graphical resource manager builds.
inline constexpr uint32_t kComponentPositions = 0x4F555450;  // 'OUTP'
inline constexpr uint32_t kComponentTexCoords = 0x4F555454;  // 'OUTT'
inline constexpr uint32_t kComponentColours = 0x4F555444;    // 'OUTD'

class VertexComponent {
 public:
  VertexComponent(IZGeomHelper* helper, ZShape* shape, uint32_t component);
  ~VertexComponent();
  VertexComponent(const VertexComponent&) = delete;
  VertexComponent& operator=(const VertexComponent&) = delete;

  // Whether the component was given and holds at least the vertices, each
  // with room for that many 32-bit values.
  bool Holds(uint32_t vertices, uint32_t values) const;
  uint32_t VertexCount() const { return m_count; }

  // The value-th 32-bit value of a vertex's component.
  void Set(uint32_t vertex, uint32_t value, float number);
  void SetWord(uint32_t vertex, uint32_t value, uint32_t word);
  float Get(uint32_t vertex, uint32_t value) const;
  uint32_t GetWord(uint32_t vertex, uint32_t value) const;

 private:
  // The address of the value, or null outside the vertex data.
  uint8_t* At(uint32_t vertex, uint32_t value) const;

  IZGeomHelper* m_helper;
  ZShape* m_shape;
  uint32_t m_component;
  bool m_taken = false;
  uint8_t* m_data = nullptr;
  uint8_t m_offset = 0;
  uint32_t m_stride = 0;
  uint32_t m_count = 0;
};
