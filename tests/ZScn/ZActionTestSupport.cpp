/*
 * Builds labelled container graphs for action tests, and a tracing action whose method table sends
 * each listed container class to its own instantiation of Trace. TGraph holds each container it
 * adds and maps it to a label, and TranslatedGroup and AppendChildren assemble interior nodes from
 * those containers. When the action runs, Trace records the container's label and returns a preset
 * result if one is set. Otherwise it forwards to ZAction's default handler for the class the entry
 * was registered under, so the trace follows the default traversal's order.
 */
#include "ZActionTestSupport.h"

#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZContainerSelector.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZIndexSet.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZStreamSet.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"

std::string TGraph::Label(const ZContainer* container) const {
  auto found = m_labels.find(container);
  // Any container not made by this graph, null included, gets "?", so a trace can still be
  // printed.
  return found == m_labels.end() ? "?" : found->second;
}

void AppendChildren(ZInteriorNode* parent, std::initializer_list<ZNode*> children) {
  // Children are appended in list order, which is the order a traversal meets them.
  for (ZNode* child : children) parent->m_Children.Append(child);
}

ZGroup* TranslatedGroup(TGraph& g, const std::string& label, ZVector3 by,
                        std::initializer_list<ZNode*> children) {
  auto* group = g.Add<ZGroup>(label);
  auto* matrix = g.Add<ZMatrix>(label + ".m");
  ZMatrix43 m = ZMatrix43::Identity;
  // Only the translation is set, so rotation and scale stay as in ZMatrix43::Identity.
  m.translation = by;
  matrix->SetMatrix(m);
  group->SetCore(matrix);
  AppendChildren(group, children);
  return group;
}

ZActionMethod MethodOf(ZActionClass& action, ZContainerClass& container) {
  // Each class record is initialized on first use, so the container's class index and the action's
  // method table exist before the lookup.
  if (!container.IsInitialized()) ZuvClass::InitClass(&container);
  if (!action.IsInitialized()) ZuvClass::InitClass(&action);
  return action.GetMethod(container.GetClassIndex());
}

namespace {

// Records the container, then runs what ZAction's own table holds for the
// class R (the default handler of the entry it was called through).
template <ZContainerClass* R>
HRESULT Trace(ZActionBase* base, ZContainer* container) {
  // The cast holds because Trace is registered only in TTraceAction's table.
  auto* action = static_cast<TTraceAction*>(base);
  std::string label = action->graph ? action->graph->Label(container) : "?";
  // Reached through the entry of another class than the container's own.
  ZActionClass* record = base->GetActionClass();
  // When the table's entry for the container's own class index is not this instantiation, the
  // container came through the entry of class R. The handler's class name is then appended, e.g.
  // "t>ZMatrix".
  if (record && record->GetMethod(container->GetClassIndex()) != &Trace<R>)
    label += std::string(">") + R->GetClassName();
  action->trace.push_back(label);
  auto found = action->results.find(container);
  // With a preset result the container is still recorded, but its default handler never runs, so
  // nothing below it is traversed.
  if (found != action->results.end()) return found->second;
  // Runs ZAction's handler for R rather than for the container's own class, so traversal goes on
  // exactly as through the entry that was hit.
  return ZAction::c_class.GetMethod(R->GetClassIndex())(base, container);
}

}  // namespace

ZUV_IMPLEMENT_ACTION_CLASS(TTraceAction, ZAction, CLSID_TTraceAction, g_ZScnUnit, nullptr)

// Every class the default traversal distinguishes, and the leaves it
// reaches.
ZUV_BEGIN_ACTION_METHODS(TTraceAction, CLSID_TTraceAction)
  ZUV_ACTION_METHOD(CLSID_ZNode, Trace<&ZNode::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, Trace<&ZInteriorNode::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, Trace<&ZGroup::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZDisplayList, Trace<&ZDisplayList::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, Trace<&ZCore::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZSwitch, Trace<&ZSwitch::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZTraversalMask, Trace<&ZTraversalMask::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZDetail, Trace<&ZDetail::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, Trace<&ZMatrix::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, Trace<&ZShape::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkin, Trace<&ZSkin::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZShader, Trace<&ZShader::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, Trace<&ZSimpleShader::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, Trace<&ZCustomShader::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZTechnique, Trace<&ZTechnique::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZPass, Trace<&ZPass::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexShader, Trace<&ZVertexShader::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZAttribute, Trace<&ZAttribute::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureStage, Trace<&ZTextureStage::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureMap, Trace<&ZTextureMap::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, Trace<&ZImage::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeometry, Trace<&ZGeometry::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, Trace<&ZGeoSet::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedGeoSet, Trace<&ZIndexedGeoSet::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomTriangleSet, Trace<&ZCustomTriangleSet::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedCustomTriangleSet, Trace<&ZIndexedCustomTriangleSet::c_class>,
                    1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, Trace<&ZStreamSet::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZDataStream, Trace<&ZDataStream::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexDataSet, Trace<&ZVertexDataSet::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexSet, Trace<&ZIndexSet::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZExternalReference, Trace<&ZExternalReference::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZBinSelector, Trace<&ZBinSelector::c_class>, 1)
  ZUV_ACTION_METHOD(CLSID_ZContainerSelector, Trace<&ZContainerSelector::c_class>, 1)
ZUV_END_ACTION_METHODS(TTraceAction)

Held<TTraceAction> TTraceAction::Create(const TGraph* graph) {
  // The graph is set only when creation succeeded. With a null graph every label is "?".
  Held<TTraceAction> action = MakeAction<TTraceAction>();
  if (action) action->graph = graph;
  return action;
}
