/*
 * Keeps a base and a current 4x3 matrix and a plane list for a culling pass, and drops its
 * reference to the cull object when destroyed. Each apply begins by copying the base matrix into
 * the current one. The matrix getters return pointers into the action, so writes through them
 * change the stored matrices.
 */
#include "ZFrustumCullAction.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZFrustumCullAction, ZAction, CLSID_ZFrustumCullAction, g_ZScnUnit,
                            nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZFrustumCullAction)
  ZUV_INTERFACE_ENTRY(IZFrustumCullAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZFrustumCullAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZFrustumCullAction)
ZUV_END_INTERFACE_MAP()

// No rows: the default traversal throughout.
ZUV_BEGIN_ACTION_METHODS(ZFrustumCullAction, CLSID_ZFrustumCullAction)
ZUV_END_ACTION_METHODS(ZFrustumCullAction)

ZFrustumCullAction::~ZFrustumCullAction() {
  if (m_pCullObject) m_pCullObject->Release();
}

HRESULT ZFrustumCullAction::PreApply(ZContainer*) {
  // Anything SetCurrentMatrix stored before this apply is overwritten here.
  m_currentMatrix = m_baseMatrix;
  return S_OK;
}

HRESULT ZFrustumCullAction::PostApply(ZContainer*) { return S_OK; }

IUnknown* ZFrustumCullAction::GetCullObject() { return m_pCullObject; }

ZMatrix43* ZFrustumCullAction::GetBaseMatrix() { return &m_baseMatrix; }

HRESULT ZFrustumCullAction::SetBaseMatrix(const ZMatrix43* matrix) {
  if (!matrix) return E_POINTER;
  m_baseMatrix = *matrix;
  return S_OK;
}

HRESULT ZFrustumCullAction::SetPlanes(const ZPlane* planes, uint32_t count) {
  if (!planes && count) return E_POINTER;
  // With count 0 the range is empty, so SetPlanes(nullptr, 0) clears the list.
  m_planes.assign(planes, planes + count);
  return S_OK;
}

ZMatrix43* ZFrustumCullAction::GetCurrentMatrix() { return &m_currentMatrix; }

HRESULT ZFrustumCullAction::SetCurrentMatrix(const ZMatrix43* matrix) {
  if (!matrix) return E_POINTER;
  m_currentMatrix = *matrix;
  return S_OK;
}

HRESULT ZFrustumCullAction::Reserved(void*) { return S_OK; }
