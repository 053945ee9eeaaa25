// Geometry sets: point, line and triangle primitives as lists, strips and
// fans, each in a plain form that takes its vertices in order from the
// vertex data and an indexed form that takes them through an index set.
// A set holds no vertex data itself; it refers to vertex data containers
// that several sets may share.
//
//   ZGeometry > ZGeoSet > ZPointSet, ZPointSpriteSet, ZLineSet, ZTriangleSet,
//                         ZLineStripSet, ZTriangleStripSet, ZTriangleFanSet
//   ZGeoSet > ZIndexedGeoSet > ZIndexedPointSet, ZIndexedLineSet,
//                              ZIndexedTriangleSet, ZIndexedLineStripSet,
//                              ZIndexedTriangleStripSet, ZIndexedTriangleFanSet
//
// PrimitiveCount is the number of points, lines or triangles of a list set
// and the number of strips or fans of a strip or fan set. StripLength and
// FanLength hold the number of vertices (or indices) of each strip or fan;
// strips follow each other without gaps. A triangle strip or fan of n
// vertices makes n - 2 triangles, a line strip n - 1 lines.
#pragma once

#include "ZGeometry.h"
#include "ZIndexSet.h"
#include "ZVertexDataSet.h"

inline constexpr CLSID CLSID_ZGeoSet = ZuvGuid("F1337197-F57E-4ACB-9770-63794A52DEAE");
inline constexpr CLSID CLSID_ZPointSet = ZuvGuid("D1FF9EFB-D05E-4710-B4F1-39AFFD15FC73");
inline constexpr CLSID CLSID_ZPointSpriteSet = ZuvGuid("F063E16B-22D4-4CD6-B962-42F5FE68E70E");
inline constexpr CLSID CLSID_ZLineSet = ZuvGuid("28FE2F58-C1BB-411F-96E4-D3D7BA186FC5");
inline constexpr CLSID CLSID_ZTriangleSet = ZuvGuid("E56F2656-B077-43E6-AB05-EA9FE008A0C0");
inline constexpr CLSID CLSID_ZLineStripSet = ZuvGuid("84D636BA-7F2C-4D6A-96E0-CE32AB3EC8E6");
inline constexpr CLSID CLSID_ZTriangleStripSet = ZuvGuid("D4F0041D-DF34-41C3-A7CD-11638993247B");
inline constexpr CLSID CLSID_ZTriangleFanSet = ZuvGuid("F2407411-DF9B-4CA1-B135-F0687DA85E81");
inline constexpr CLSID CLSID_ZIndexedGeoSet = ZuvGuid("7DD1BB1B-5A50-4266-BFD6-9C66CB7EEA47");
inline constexpr CLSID CLSID_ZIndexedPointSet = ZuvGuid("1B25041E-C557-42B7-A4CA-5FC07DD35DDC");
inline constexpr CLSID CLSID_ZIndexedLineSet = ZuvGuid("9CAEDA2D-4FC6-4102-917B-977A8AD8EBC2");
inline constexpr CLSID CLSID_ZIndexedTriangleSet = ZuvGuid("99504FA1-C2D2-4E88-972C-38194B782488");
inline constexpr CLSID CLSID_ZIndexedLineStripSet =
    ZuvGuid("F0EE677B-511C-4502-83EC-813BBD139CEC");
inline constexpr CLSID CLSID_ZIndexedTriangleStripSet =
    ZuvGuid("F9EA3152-F471-4189-9AA5-3E374C0355CD");
inline constexpr CLSID CLSID_ZIndexedTriangleFanSet =
    ZuvGuid("D7697586-71C9-4A44-9167-166631AC7B92");

class ZSCN_API ZGeoSet : public ZGeometry {
  ZUV_DECLARE_CONTAINER(ZGeoSet)
  ZUV_VALUE_ACCESSORS(uint32_t, Flags)
  ZUV_VALUE_ACCESSORS(uint32_t, PrimitiveCount)
  ZUV_CTR_ACCESSORS(ZCoordSet, CoordSet)
  ZUV_CTR_ACCESSORS(ZNormalSet, NormalSet)
  ZUV_CTR_ACCESSORS(ZColorSet, ColorSet)
  ZUV_CTR_ACCESSORS(ZTexCoordSet, TexCoordSet)
  ZUV_CTR_ACCESSORS(ZWeightSet, WeightSet)

 public:
  // Bits 1 and 2 of Flags: 0 opaque, 1 blended, 2 alpha-tested.
  uint32_t GetTransparencyMode() override;

 protected:
  explicit ZGeoSet(uint16_t classIndex) : ZGeometry(classIndex) {}

  uint32_t m_Flags = 0;
  uint32_t m_PrimitiveCount = 0;
  ZCtrField<ZCoordSet> m_CoordSet;
  ZCtrField<ZNormalSet> m_NormalSet;
  ZCtrField<ZColorSet> m_ColorSet;
  ZCtrField<ZTexCoordSet> m_TexCoordSet;
  ZCtrField<ZWeightSet> m_WeightSet;
};

// Takes its vertices through IndexSet.
class ZSCN_API ZIndexedGeoSet : public ZGeoSet {
  ZUV_DECLARE_CONTAINER(ZIndexedGeoSet)
  ZUV_CTR_ACCESSORS(ZIndexSet, IndexSet)

 protected:
  explicit ZIndexedGeoSet(uint16_t classIndex) : ZGeoSet(classIndex) {}

  ZCtrField<ZIndexSet> m_IndexSet;
};

// Declares a primitive class without fields of its own.
#define ZSCN_GEOSET_CLASS(Class, Parent)                        \
  class ZSCN_API Class : public Parent {                        \
    ZUV_DECLARE_CONTAINER(Class)                                \
   protected:                                                   \
    explicit Class(uint16_t classIndex) : Parent(classIndex) {} \
  };

// Declares a primitive class with one array of its own.
#define ZSCN_GEOSET_ARRAY_CLASS(Class, Parent, Element, Member) \
  class ZSCN_API Class : public Parent {                        \
    ZUV_DECLARE_CONTAINER(Class)                                \
   public:                                                      \
    ZMField<Element> Member;                                    \
                                                                \
   protected:                                                   \
    explicit Class(uint16_t classIndex) : Parent(classIndex) {} \
  };

ZSCN_GEOSET_CLASS(ZPointSet, ZGeoSet)
// One size per point.
ZSCN_GEOSET_ARRAY_CLASS(ZPointSpriteSet, ZGeoSet, float, m_PointSizeArray)
ZSCN_GEOSET_CLASS(ZLineSet, ZGeoSet)
ZSCN_GEOSET_CLASS(ZTriangleSet, ZGeoSet)
ZSCN_GEOSET_ARRAY_CLASS(ZLineStripSet, ZGeoSet, uint16_t, m_StripLength)
ZSCN_GEOSET_ARRAY_CLASS(ZTriangleStripSet, ZGeoSet, uint16_t, m_StripLength)
ZSCN_GEOSET_ARRAY_CLASS(ZTriangleFanSet, ZGeoSet, uint16_t, m_FanLength)
ZSCN_GEOSET_CLASS(ZIndexedPointSet, ZIndexedGeoSet)
ZSCN_GEOSET_CLASS(ZIndexedLineSet, ZIndexedGeoSet)
ZSCN_GEOSET_CLASS(ZIndexedTriangleSet, ZIndexedGeoSet)
ZSCN_GEOSET_ARRAY_CLASS(ZIndexedLineStripSet, ZIndexedGeoSet, uint16_t, m_StripLength)
ZSCN_GEOSET_ARRAY_CLASS(ZIndexedTriangleStripSet, ZIndexedGeoSet, uint16_t, m_StripLength)
ZSCN_GEOSET_ARRAY_CLASS(ZIndexedTriangleFanSet, ZIndexedGeoSet, uint16_t, m_FanLength)

#undef ZSCN_GEOSET_CLASS
#undef ZSCN_GEOSET_ARRAY_CLASS

// The primitives one strip or fan of n vertices makes: n - 2 triangles
// for triangle strips and fans, n - 1 lines for line strips (none when it
// is too short).
inline uint32_t ZuvStripTriangleCount(uint32_t n) { return n >= 3 ? n - 2 : 0; }
inline uint32_t ZuvStripLineCount(uint32_t n) { return n >= 2 ? n - 1 : 0; }

// The number of vertices (indices, for an indexed set) the set's
// primitives read: PrimitiveCount times 1, 2 or 3 for point, line and
// triangle lists and point sprites; for strip and fan sets the sum of the
// lengths of the first PrimitiveCount strips or fans (of those there are).
// Strip i begins where strip i - 1 ended. 0 for a set of no primitive type.
// Whoever reads vertex data checks it against this before reading.
ZSCN_API uint64_t ZuvGetGeoSetVertexCount(const ZGeoSet* set);

// The twin table: eight rows of (plain class id, indexed class id).
inline constexpr uint32_t kGeoSetTwinCount = 8;
ZSCN_API const CLSID* ZuvGetGeoSetTwin(uint32_t row, uint32_t column);

// Creates an empty instance of the twin class of a geometry: column 0 for
// the plain class, 1 for the indexed class. The geometry's own class id is
// looked up in the twin table, plain entry first within each row; a class
// derived from a listed class does not match. Returns the new container
// with a reference count of 0 (the caller adds the first reference), or
// null when the class has no twin or the column is neither 0 nor 1.
ZSCN_API ZContainer* ZuvCreateGeoSetCounterpart(ZContainer* geometry, uint32_t column);
