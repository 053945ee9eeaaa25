/*
 * Counts containers in three kinds during a traversal. The interior-node and group handlers add to
 * the interior counter, and the core handler adds to the core counter; each then hands the
 * container to the matching default handler. The node handler adds to the leaf counter and goes no
 * further. PreApply zeroes all three counters, so GetCount reports only the last Apply.
 */
#include "ZCountAction.h"

#include "ZCore.h"
#include "ZNode.h"

// IZAction and IZTypedObject both resolve to the IZCountAction base, and this map does not chain
// to ZAction's.
ZUV_IMPLEMENT_ACTION_RECORD(ZCountAction, ZAction, CLSID_ZCountAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCountAction)
  ZUV_INTERFACE_ENTRY(IZCountAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZCountAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZCountAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZCountAction::PreApply(ZContainer*) {
  m_interiorCount = 0;
  m_coreCount = 0;
  m_leafCount = 0;
  return S_OK;
}

HRESULT ZCountAction::PostApply(ZContainer*) { return S_OK; }

// The sum of the three counters, taken at the moment of the call.
uint32_t ZCountAction::GetCount() { return m_interiorCount + m_coreCount + m_leafCount; }

namespace {

ZCountAction* CountActionOf(ZActionBase* base) { return static_cast<ZCountAction*>(base); }

}  // namespace

HRESULT ZuvCountInteriorNode(ZActionBase* action, ZContainer* container) {
  ++CountActionOf(action)->m_interiorCount;
  return ZuvActionInteriorNode(action, container);
}

HRESULT ZuvCountGroup(ZActionBase* action, ZContainer* container) {
  ++CountActionOf(action)->m_interiorCount;
  return ZuvActionGroup(action, container);
}

HRESULT ZuvCountCore(ZActionBase* action, ZContainer* container) {
  ++CountActionOf(action)->m_coreCount;
  return ZuvActionCore(action, container);
}

HRESULT ZuvCountNode(ZActionBase* action, ZContainer*) {
  ++CountActionOf(action)->m_leafCount;
  return S_OK;
}

ZUV_BEGIN_ACTION_METHODS(ZCountAction, CLSID_ZCountAction)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvCountInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvCountGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvCountCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZNode, ZuvCountNode, 1)
ZUV_END_ACTION_METHODS(ZCountAction)
