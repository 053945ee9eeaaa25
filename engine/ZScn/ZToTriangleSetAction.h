// ZToTriangleSetAction: replaces the triangle strips and fans of shapes by
// plain triangle sets. Every strip or fan is unrolled into separate
// triangles, and each vertex data set (coordinates, normals, colours,
// texture coordinates, weights) is rebuilt through the vertex data copier
// with one element per triangle corner. Flags and bounds of the source set
// are not carried over; the source set and its vertex data stay as they
// were. Indexed strips and fans, line strips and stream-based sets are not
// converted.
//
// Strip and fan i take StripLength[i] (FanLength[i]) vertices from where
// the one before ended; one of L vertices makes L - 2 triangles (none when
// L is below 3). A strip starting at s gives (s + k, s + k + 1, s + k + 2)
// for even k and (s + k + 1, s + k, s + k + 2) for odd k; a fan
// (s, s + k + 1, s + k + 2).
//
// Changes from the first form of this action:
//  - Every second triangle of a strip has its first two corners swapped, so
//    that all triangles keep the strip's winding. Listed in vertex order,
//    they were reversed, and with back-face culling every second triangle
//    of a converted strip vanished: StripLength (4, 3) now gives 0 1 2,
//    2 1 3, 4 5 6 rather than 0 1 2, 1 2 3, 4 5 6.
//  - A strip or fan shorter than 3 gives no triangle (L - 2 did not go
//    below 0 in unsigned arithmetic and asked for a huge set).
//  - A corner beyond the elements of a source set leaves the shape as it
//    was, with a warning that names it, rather than reading past the data.
//  - A ZPaletteWeightSet keeps its bone indices beside its weights: its
//    Indices are copied per corner like the Weight array.
//  - Vertex data the copier cannot copy (a class without an element size,
//    such as ZCoord4fSet) stays out of the new set.
#pragma once

#include <cstdint>
#include <vector>

#include "ZContextAction.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZGeoSet;
class ZShape;

inline constexpr CLSID CLSID_ZToTriangleSetAction = ZuvGuid("98F2E7DD-2611-4A4B-91EA-C5F228EF154F");
inline constexpr IID IID_IZToTriangleSetAction = ZuvGuid("C3F042EB-E290-47F6-9FC5-ECF0DD708C86");

struct IZToTriangleSetAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;

 protected:
  ~IZToTriangleSetAction() = default;
};

class ZSCN_API ZToTriangleSetAction final : public ZContextAction<IZToTriangleSetAction> {
  ZUV_DECLARE_ACTION_CLASS(ZToTriangleSetAction)
  // The triangle set made by the last strip or fan visit (not counted for
  // the caller); a new one is held, the previous one released.
  ZContainer* GetReplacement() const { return m_replacement; }
  void SetReplacement(ZContainer* replacement) { m_replacement = replacement; }
  // The shape whose geometry is visited (not counted), for warnings.
  ZShape* GetShape() const { return m_shape; }
  void SetShape(ZShape* shape) { m_shape = shape; }

  // Makes the triangle set of the strip or fan set from the lengths and
  // holds it as the replacement; fans pivot on their first vertex. A
  // corner beyond a source's elements leaves no replacement (a warning). 0.
  HRESULT Unroll(ZGeoSet* set, const uint16_t* lengths, uint32_t count, bool fans);

 private:
  ZToTriangleSetAction() = default;
  ~ZToTriangleSetAction() override = default;

  ZuvPtr<ZContainer> m_replacement;
  ZShape* m_shape = nullptr;
};

// The handlers of "ZToTriangleSetAction_Methods".
// With a Geometry: dispatches it (a negative result is returned) and makes
// the replacement made meanwhile, if any, the shape's Geometry. 0.
ZSCN_API HRESULT ZuvToTriangleSetShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvToTriangleSetTriangleStripSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvToTriangleSetTriangleFanSet(ZActionBase* action, ZContainer* container);
