// Custom triangle sets: triangles whose vertices come from the streams of a
// stream set. All four answer GetTransparencyMode with 0.
//
//   ZGeometry > ZCustomTriangleSet > ZCustomTriangleStripSet
//   ZCustomTriangleSet > ZIndexedCustomTriangleSet
//                        > ZIndexedCustomTriangleStripSet
#pragma once

#include "ZGeometry.h"
#include "ZIndexSet.h"
#include "ZStreamSet.h"

inline constexpr CLSID CLSID_ZCustomTriangleSet = ZuvGuid("4C41F3A4-2F4B-4455-BFB0-ED152997378F");
inline constexpr CLSID CLSID_ZCustomTriangleStripSet =
    ZuvGuid("93872719-C6DE-4209-8454-F01191A7A95B");
inline constexpr CLSID CLSID_ZIndexedCustomTriangleSet =
    ZuvGuid("26649A86-F727-45FC-BAB5-BF57ACDB7106");
inline constexpr CLSID CLSID_ZIndexedCustomTriangleStripSet =
    ZuvGuid("5BFBF387-7822-4706-AE80-749AF66D18E6");

// A triangle list of PrimitiveCount triangles.
class ZSCN_API ZCustomTriangleSet : public ZGeometry {
  ZUV_DECLARE_CONTAINER(ZCustomTriangleSet)
  ZUV_VALUE_ACCESSORS(uint32_t, PrimitiveCount)
  ZUV_CTR_ACCESSORS(ZStreamSet, StreamSet)

 protected:
  explicit ZCustomTriangleSet(uint16_t classIndex) : ZGeometry(classIndex) {}

  uint32_t m_PrimitiveCount = 0;
  ZCtrField<ZStreamSet> m_StreamSet;
};

// Triangle strips, StripLength vertices each.
class ZSCN_API ZCustomTriangleStripSet : public ZCustomTriangleSet {
  ZUV_DECLARE_CONTAINER(ZCustomTriangleStripSet)

 public:
  ZMField<uint16_t> m_StripLength;

 protected:
  explicit ZCustomTriangleStripSet(uint16_t classIndex) : ZCustomTriangleSet(classIndex) {}
};

// An indexed triangle list.
class ZSCN_API ZIndexedCustomTriangleSet : public ZCustomTriangleSet {
  ZUV_DECLARE_CONTAINER(ZIndexedCustomTriangleSet)
  ZUV_CTR_ACCESSORS(ZIndexSet, IndexSet)

 protected:
  explicit ZIndexedCustomTriangleSet(uint16_t classIndex) : ZCustomTriangleSet(classIndex) {}

  ZCtrField<ZIndexSet> m_IndexSet;
};

// Indexed triangle strips.
class ZSCN_API ZIndexedCustomTriangleStripSet : public ZIndexedCustomTriangleSet {
  ZUV_DECLARE_CONTAINER(ZIndexedCustomTriangleStripSet)

 public:
  ZMField<uint16_t> m_StripLength;

 protected:
  explicit ZIndexedCustomTriangleStripSet(uint16_t classIndex)
      : ZIndexedCustomTriangleSet(classIndex) {}
};
