// ZExtractGeometryAction: hands every triangle of a graph, in world
// coordinates, to a sink of the caller, shape by shape: BeginShape and
// SetShader for each shape, then AddTriangle for each triangle of its
// geometry. Matrix cores (transforms included, rebuilt first by the
// default traversal) multiply into the current matrix for their group's
// children. Only triangle sets and indexed triangle sets over a
// ZCoord3fSet yield triangles; strips, fans, points, lines and stream-based
// sets yield none.
//
// Changes from the first form of this action:
//  - An indexed triangle with an index beyond the coordinates is skipped
//    rather than read from past the array.
//  - A PrimitiveCount larger than the coordinates (or indices) fill stops
//    at the last whole triangle.
#pragma once

#include "ZMatrix43.h"
#include "ZScnActionOperations.h"
#include "ZScnApi.h"
#include "ZVector3.h"

class ZShape;
class ZShader;

inline constexpr CLSID CLSID_ZExtractGeometryAction =
    ZuvGuid("AB12B7D9-2D8E-43EA-976A-202BCA8F8232");
inline constexpr IID IID_IZExtractGeometryAction = ZuvGuid("FD570DD8-6140-45D8-827A-E7BF44F9E788");

// What receives the triangles: a plain class of the caller, not reference
// counted. The caller keeps it alive while the action may call it.
class ZGeometrySink {
 public:
  virtual ~ZGeometrySink() = default;
  // A shape is about to be read.
  virtual void BeginShape(ZShape* shape) = 0;
  // The shape's Shader (null when it has none).
  virtual void SetShader(ZShader* shader) = 0;
  // One triangle, corners in the set's order, in world coordinates.
  virtual void AddTriangle(const ZVector3* a, const ZVector3* b, const ZVector3* c) = 0;
};

struct IZExtractGeometryAction : public IZAction {
  // The sink (not counted; null: nothing is reported); 0.
  virtual HRESULT SetSink(ZGeometrySink* sink) = 0;

 protected:
  ~IZExtractGeometryAction() = default;
};

class ZSCN_API ZExtractGeometryAction final : public ZAction, public IZExtractGeometryAction {
  ZUV_DECLARE_ACTION_CLASS(ZExtractGeometryAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  // The current matrix becomes the identity. 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetSink(ZGeometrySink* sink) override;
  ZGeometrySink* GetSink() const { return m_sink; }

  // The matrix from the visited container's space to world space.
  const ZMatrix43* GetCurrentMatrix() const { return m_current; }
  void SetCurrentMatrix(const ZMatrix43* matrix) { m_current = matrix; }
  // Hands the triangle of the three coordinates, transformed, to the sink.
  void Emit(const ZVector3& a, const ZVector3& b, const ZVector3& c);

 private:
  ZExtractGeometryAction() = default;
  ~ZExtractGeometryAction() override = default;

  ZGeometrySink* m_sink = nullptr;
  const ZMatrix43* m_current = &ZMatrix43::Identity;
};

// The handlers of "ZExtractGeometryAction_Methods".
// The core's Matrix times the current matrix is current for the children
// of the core's group. 0.
ZSCN_API HRESULT ZuvExtractGeometryMatrix(ZActionBase* action, ZContainer* container);
// BeginShape, SetShader, then the default shape traversal.
ZSCN_API HRESULT ZuvExtractGeometryShape(ZActionBase* action, ZContainer* container);
// Triangles 3i, 3i + 1, 3i + 2 of the coordinates. 0.
ZSCN_API HRESULT ZuvExtractGeometryTriangleSet(ZActionBase* action, ZContainer* container);
// Triangles through indices 3i, 3i + 1, 3i + 2. 0.
ZSCN_API HRESULT ZuvExtractGeometryIndexedTriangleSet(ZActionBase* action,
                                                      ZContainer* container);
