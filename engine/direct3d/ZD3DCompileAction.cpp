/*
 * A compile pass that walks a scene graph and changes nothing in it. The setters only store the
 * context, the enable byte, the flag and the draw action. The method table sends a core to its
 * children and a shape to its geometry, and it stops at the geometry. During the walk, only the
 * enable byte is read.
 */
#include "ZD3DCompileAction.h"

#include "ZDefaultTraversal.h"
#include "ZGeometry.h"
#include "ZRenderUnit.h"
#include "ZShape.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZD3DCompileAction, ZAction, CLSID_ZD3DCompileAction, g_ZRenderUnit,
                            nullptr)
// Both action faces of the object are the IZD3DCompileAction one.
ZUV_BEGIN_INTERFACE_MAP(ZD3DCompileAction)
  ZUV_INTERFACE_ENTRY(IZD3DCompileAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZD3DCompileAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZD3DCompileAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZD3DCompileAction::SetContext(IUnknown* context) {
  m_pContext = context;
  return S_OK;
}

HRESULT ZD3DCompileAction::SetCompileEnabled(uint8_t enabled) {
  m_enabled = enabled;
  return S_OK;
}

HRESULT ZD3DCompileAction::SetCompileFlag(uint8_t flag) {
  m_flag = flag;
  return S_OK;
}

HRESULT ZD3DCompileAction::SetDrawAction(IZDrawAction* drawAction) {
  m_pDrawAction = drawAction;
  return S_OK;
}

HRESULT ZuvD3DCompileShape(ZActionBase* base, ZContainer* container) {
  auto* action = static_cast<ZD3DCompileAction*>(base);
  // A zero enable byte skips the geometry but still answers S_OK, so the traversal goes on to the
  // shape's siblings.
  if (!action->GetCompileEnabled()) return S_OK;
  // The geometry's answer is not returned; the shape answers S_OK either way.
  if (ZGeometry* geometry = static_cast<ZShape*>(container)->GetGeometry()) base->Dispatch(geometry);
  return S_OK;
}

// The walk ends here, because geometry has no children to visit.
HRESULT ZuvD3DCompileGeometry(ZActionBase*, ZContainer*) { return S_OK; }

ZUV_BEGIN_ACTION_METHODS(ZD3DCompileAction, CLSID_ZD3DCompileAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvD3DCompileShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZGeometry, ZuvD3DCompileGeometry, 1)
ZUV_END_ACTION_METHODS(ZD3DCompileAction)
