// ZDeindexAction: turns indexed geometry into plain geometry. For every
// shape whose geometry is an indexed geo set or an indexed custom triangle
// set it builds the plain counterpart (ZuvCreateGeoSetCounterpart) whose
// vertex data are the source's read through the index set, one element per
// index, and makes that the shape's geometry. The source geometry and its
// vertex data stay as they were: the new vertex data sets and data streams
// are clones with rewritten arrays, so two shapes sharing one indexed set
// each get a plain set of their own. Vertex data sets of other classes
// (ZCoord4fSet, ZNormal4fSet) and weight sets without a WeightCount are not
// rewritten and stay out of the new set. An indexed set without an index
// set is left as it is.
//
// The index-set, vertex-data, weight, data-stream and stream-set handlers
// act only while an indexed conversion is under way, between its start and its end;
// the index set of a conversion is forgotten when it ends. Everywhere else
// (plain geometry, a plain custom set's stream set) they do nothing.
//
// Changes from the first form of this action:
//  - The handlers work only inside a conversion. Before, the index set of
//    the last conversion stayed current, and a plain geo set met later in
//    the graph had its vertex data "converted" with it into a target that
//    no longer existed, which crashed on any graph mixing the two.
//  - An index beyond a source's elements, or a data stream holding fewer
//    than VertexCount x Stride bytes, drops that shape's conversion: the
//    shape keeps its indexed geometry and a warning names it. Before, the
//    copy read past the source's data.
//  - The FanLength of a fan set and the StripLength of a line strip set are
//    carried over like a triangle strip's StripLength: without them the
//    plain set had no primitives, and the shape's geometry was lost.
//  - A vertex stream made by the conversion starts without the device
//    buffer of the stream it was cloned from (handle, pointer and lock
//    count cleared): the two hold different vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "ZDataStream.h"
#include "ZIndexSet.h"
#include "ZContextAction.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"

class ZShape;
class ZTextStream;

inline constexpr CLSID CLSID_ZDeindexAction = ZuvGuid("8E78838E-B4E2-4C9B-93A8-473161276CE6");
inline constexpr IID IID_IZDeindexAction = ZuvGuid("BAA8858A-ADAC-447B-81A7-A2F75E076447");

struct IZDeindexAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;

 protected:
  ~IZDeindexAction() = default;
};

class ZSCN_API ZDeindexAction final : public ZContextAction<IZDeindexAction> {
  ZUV_DECLARE_ACTION_CLASS(ZDeindexAction)
  // The plain geometry being built for the current shape (not counted for
  // the caller); a new one is held (AddRef, the previous one released).
  ZContainer* GetTarget() const { return m_target; }
  void SetTarget(ZContainer* target) { m_target = target; }
  // The data-stream clone made by the last data-stream visit.
  ZDataStream* GetStreamReplacement() const { return m_streamReplacement; }
  void SetStreamReplacement(ZDataStream* stream) { m_streamReplacement = stream; }
  // The index set of the conversion under way (not counted).
  ZIndexSet* GetIndexSet() const { return m_indexSet; }
  // The shape whose geometry is visited (not counted), for warnings.
  ZShape* GetShape() const { return m_shape; }
  void SetShape(ZShape* shape) { m_shape = shape; }

  // Starts a conversion into the target: it becomes the target and the
  // index set is cleared.
  void BeginConversion(ZContainer* target);
  // Ends it: the index set is cleared, and a dropped conversion lets go of
  // its target, so that the shape keeps its geometry. Returns hr.
  HRESULT EndConversion(HRESULT hr);
  // Whether the vertex handlers act: a conversion with an index set is
  // under way and has not been dropped.
  bool IsConverting() const { return m_converting && !m_dropped && m_indexSet; }
  // The indices of the current index set, widened.
  const uint32_t* GetCorners() const { return m_corners.data(); }
  uint32_t GetCornerCount() const { return static_cast<uint32_t>(m_corners.size()); }
  // Makes the index set current and takes its indices as the corners;
  // nothing outside a conversion.
  void TakeIndexSet(ZIndexSet* indices);
  // Drops the conversion under way; the warning names the shape and goes
  // on with the stream's text (which the caller writes and ends).
  ZTextStream& Drop();

 private:
  ZDeindexAction() = default;
  ~ZDeindexAction() override = default;

  ZuvPtr<ZContainer> m_target;
  ZuvPtr<ZDataStream> m_streamReplacement;
  ZIndexSet* m_indexSet = nullptr;
  ZShape* m_shape = nullptr;
  std::vector<uint32_t> m_corners;
  bool m_converting = false;
  bool m_dropped = false;
};

// The handlers of "ZDeindexAction_Methods".
// With a Geometry: dispatches it and makes the target built meanwhile, if
// any, the shape's Geometry. 0.
ZSCN_API HRESULT ZuvDeindexShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexIndexedGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexStreamSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexDataStream(ZActionBase* action, ZContainer* container);
// Each stores the rewritten clone in the target's field of its kind.
ZSCN_API HRESULT ZuvDeindexCoord3fSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexNormal3fSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexColor4fSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexColor4ubSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexTexCoord2fSet(ZActionBase* action, ZContainer* container);
// Makes the index set the current one. 0.
ZSCN_API HRESULT ZuvDeindexIndexSet(ZActionBase* action, ZContainer* container);
// The clone goes to the target's WeightSet, or to its stream set's for a
// custom triangle set.
ZSCN_API HRESULT ZuvDeindexWeightSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvDeindexPaletteWeightSet(ZActionBase* action, ZContainer* container);
