// Vertex data: the containers a geometry set refers to for positions,
// normals, colours, texture coordinates and skinning weights, one element
// per vertex. Several sets may share one vertex data container.
// ZVertexDataSet and its five direct subclasses have no fields; they only
// type the references of ZGeoSet.
//
//   ZContainer > ZVertexDataSet > ZCoordSet > ZCoord3fSet, ZCoord4fSet
//   ZVertexDataSet > ZNormalSet > ZNormal3fSet, ZNormal4fSet
//   ZVertexDataSet > ZColorSet > ZColor4fSet, ZColor4ubSet
//   ZVertexDataSet > ZTexCoordSet > ZTexCoord2fSet
//   ZVertexDataSet > ZWeightSet > ZPaletteWeightSet
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZVertexDataSet = ZuvGuid("C5E4D088-A8CA-4A64-A6ED-A17534CB4271");
inline constexpr CLSID CLSID_ZCoordSet = ZuvGuid("3F6F9329-3368-46C9-8C1F-5D7068E5B6FB");
inline constexpr CLSID CLSID_ZNormalSet = ZuvGuid("B388D1D9-5A78-451C-88D2-012ABCBC06F4");
inline constexpr CLSID CLSID_ZColorSet = ZuvGuid("7245A8DC-FC83-4375-BC62-5D6A2E48B277");
inline constexpr CLSID CLSID_ZTexCoordSet = ZuvGuid("1918AFD0-3D89-4FC8-AE3F-D129A8F7F7D0");
inline constexpr CLSID CLSID_ZCoord3fSet = ZuvGuid("896D8D3E-E9DE-42B1-ACD0-33B0249B2838");
inline constexpr CLSID CLSID_ZCoord4fSet = ZuvGuid("4F48566F-2A7D-4F04-B189-4853F42E2CC3");
inline constexpr CLSID CLSID_ZNormal3fSet = ZuvGuid("5A319FAB-2807-42CF-B8F5-E45CFD49DFE1");
inline constexpr CLSID CLSID_ZNormal4fSet = ZuvGuid("4D28C3EE-60A8-4761-9B0E-D1C9C6451224");
inline constexpr CLSID CLSID_ZColor4fSet = ZuvGuid("76FE9FF8-21EB-4EF6-97AF-8321148906A9");
inline constexpr CLSID CLSID_ZColor4ubSet = ZuvGuid("1E96CAA0-6108-4256-9425-BB3D0075970B");
inline constexpr CLSID CLSID_ZTexCoord2fSet = ZuvGuid("00F8A32F-30D6-4C86-B065-D3C986CF4CF0");
inline constexpr CLSID CLSID_ZWeightSet = ZuvGuid("BE31B087-5E35-4657-A955-06A97C7E6E96");
inline constexpr CLSID CLSID_ZPaletteWeightSet = ZuvGuid("90034327-AFD5-43C2-AC26-D99120CF03CC");

// Declares a vertex data class without fields of its own.
#define ZSCN_VERTEX_DATA_CLASS(Class, Parent)                       \
  class ZSCN_API Class : public Parent {                            \
    ZUV_DECLARE_CONTAINER(Class)                                    \
   protected:                                                       \
    explicit Class(uint16_t classIndex) : Parent(classIndex) {}     \
  };

// Declares a vertex data class with one array of its own.
#define ZSCN_VERTEX_ARRAY_CLASS(Class, Parent, Element, Member)     \
  class ZSCN_API Class : public Parent {                            \
    ZUV_DECLARE_CONTAINER(Class)                                    \
   public:                                                          \
    ZMField<Element> Member;                                        \
                                                                    \
   protected:                                                       \
    explicit Class(uint16_t classIndex) : Parent(classIndex) {}     \
  };

ZSCN_VERTEX_DATA_CLASS(ZVertexDataSet, ZContainer)
ZSCN_VERTEX_DATA_CLASS(ZCoordSet, ZVertexDataSet)
ZSCN_VERTEX_DATA_CLASS(ZNormalSet, ZVertexDataSet)
ZSCN_VERTEX_DATA_CLASS(ZColorSet, ZVertexDataSet)
ZSCN_VERTEX_DATA_CLASS(ZTexCoordSet, ZVertexDataSet)
// Positions.
ZSCN_VERTEX_ARRAY_CLASS(ZCoord3fSet, ZCoordSet, ZVector3, m_Coord)
ZSCN_VERTEX_ARRAY_CLASS(ZCoord4fSet, ZCoordSet, ZVector4, m_Coord)
ZSCN_VERTEX_ARRAY_CLASS(ZNormal3fSet, ZNormalSet, ZVector3, m_Normal)
ZSCN_VERTEX_ARRAY_CLASS(ZNormal4fSet, ZNormalSet, ZVector4, m_Normal)
// Red, green, blue, alpha as floats; alpha 1 is opaque.
ZSCN_VERTEX_ARRAY_CLASS(ZColor4fSet, ZColorSet, ZColor4f, m_Color)
// Four bytes, the fourth alpha; 255 is opaque.
ZSCN_VERTEX_ARRAY_CLASS(ZColor4ubSet, ZColorSet, ZColor4ub, m_Color)
ZSCN_VERTEX_ARRAY_CLASS(ZTexCoord2fSet, ZTexCoordSet, ZVector2, m_TexCoord)

#undef ZSCN_VERTEX_DATA_CLASS
#undef ZSCN_VERTEX_ARRAY_CLASS

// Skinning weights: WeightCount consecutive weights for each vertex, vertex
// after vertex.
class ZSCN_API ZWeightSet : public ZVertexDataSet {
  ZUV_DECLARE_CONTAINER(ZWeightSet)
  ZUV_VALUE_ACCESSORS(uint16_t, WeightCount)

 public:
  ZMField<float> m_Weight;

 protected:
  explicit ZWeightSet(uint16_t classIndex) : ZVertexDataSet(classIndex) {}

  uint16_t m_WeightCount = 0;
};

// Weights with one matrix-palette index per weight (parallel to Weight).
class ZSCN_API ZPaletteWeightSet : public ZWeightSet {
  ZUV_DECLARE_CONTAINER(ZPaletteWeightSet)

 public:
  ZMField<uint8_t> m_Indices;

 protected:
  explicit ZPaletteWeightSet(uint16_t classIndex) : ZWeightSet(classIndex) {}
};
