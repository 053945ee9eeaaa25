/*
 * Implements the prune action. Handlers answer through the keep value; PruneChildren dispatches
 * each child, collects the indices whose answer was 0 and removes them only after the loop. A
 * group with a core dispatches just its core, with the group stored as the current group. The
 * previous current group is saved and restored so nested groups unwind in order. Apply turns the
 * stop result into success.
 */
#include "ZPruneAction.h"

#include <vector>

#include "ZNode.h"
#include "ZScnUnit.h"
#include "ZShape.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZPruneAction, ZAction, CLSID_ZPruneAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZPruneAction)
  ZUV_INTERFACE_ENTRY(IZPruneAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZPruneAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZPruneAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZPruneAction::Apply(ZContainer* container) {
  const HRESULT hr = ZAction::Apply(container);
  return hr == kZuvActionStopped ? S_OK : hr;
}

HRESULT ZPruneAction::PreApply(ZContainer*) {
  // Clears the current group so a run never sees one left by an earlier apply.
  m_keep = 0;
  m_currentGroup = nullptr;
  return S_OK;
}

HRESULT ZPruneAction::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

HRESULT ZPruneAction::SetFlags(uint32_t keep) {
  m_keep = keep;
  return S_OK;
}

HRESULT ZPruneAction::PruneChildren(ZInteriorNode* node) {
  ZMField<ZNode*>& children = node->m_Children;
  std::vector<uint32_t> gone;
  // The count is read each step, as in the default traversal.
  for (uint32_t i = 0; i < children.GetCount(); ++i) {
    ZNode* child = children[i];
    // An empty slot is an empty branch.
    SetKeep(false);
    if (child) {
      const HRESULT hr = Dispatch(child);
      if (FAILED(hr)) return hr;
    }
    if (!Keeps()) gone.push_back(i);
  }
  // Ascending, each index lowered by the number already removed.
  uint32_t removed = 0;
  // Example: gone = {1, 3} removes index 1, then index 3 - 1 = 2, which is the original index 3
  // after the first removal shifted it down.
  for (uint32_t index : gone) children.Remove(index - removed++, 1);
  // This is the node's own answer to its parent: it stays only if a child is left.
  SetKeep(children.GetCount() > 0);
  return S_OK;
}

namespace {

ZPruneAction* PruneActionOf(ZActionBase* base) { return static_cast<ZPruneAction*>(base); }

}  // namespace

HRESULT ZuvPruneInteriorNode(ZActionBase* action, ZContainer* container) {
  return PruneActionOf(action)->PruneChildren(static_cast<ZInteriorNode*>(container));
}

HRESULT ZuvPruneContainer(ZActionBase* action, ZContainer*) {
  PruneActionOf(action)->SetKeep(true);
  return S_OK;
}

HRESULT ZuvPruneGroup(ZActionBase* action, ZContainer* container) {
  auto* group = static_cast<ZGroup*>(container);
  ZCore* core = group->GetCore();
  if (!core) return ZuvPruneInteriorNode(action, container);
  ZPruneAction* self = PruneActionOf(action);
  ZInteriorNode* previous = self->GetCurrentGroup();
  self->SetCurrentGroup(group);
  const HRESULT hr = action->Dispatch(core);
  // Restored whatever the dispatch returned, so the caller's current group is intact.
  self->SetCurrentGroup(previous);
  return hr;
}

HRESULT ZuvPruneShape(ZActionBase* action, ZContainer* container) {
  PruneActionOf(action)->SetKeep(static_cast<ZShape*>(container)->GetGeometry() != nullptr);
  return S_OK;
}

HRESULT ZuvPruneCore(ZActionBase* action, ZContainer*) {
  ZPruneAction* self = PruneActionOf(action);
  ZInteriorNode* group = self->GetCurrentGroup();
  // Outside a group's core dispatch there is no group to prune, so the core just stays.
  if (!group) {
    self->SetKeep(true);
    return S_OK;
  }
  return self->PruneChildren(group);
}

ZUV_BEGIN_ACTION_METHODS(ZPruneAction, CLSID_ZPruneAction)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvPruneInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvPruneContainer, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvPruneGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvPruneShape, 1)
ZUV_END_ACTION_METHODS(ZPruneAction)
