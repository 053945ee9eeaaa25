/*
 * Registers the geometry helper class with its one interface; every method ignores its arguments
 * and returns E_NOTIMPL.
 */
#include "ZGeomHelper.h"

#include "ZScnUnit.h"

ZUV_IMPLEMENT_CLASS(ZGeomHelper, ZGeomHelper, CLSID_ZGeomHelper, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZGeomHelper)
  ZUV_INTERFACE_ENTRY(IZGeomHelper)
ZUV_END_INTERFACE_MAP()

HRESULT ZGeomHelper::GetComponentData(ZShape*, uint32_t, void**, uint8_t*, uint32_t*,
                                      uint32_t*) {
  // No out parameter is written, so the caller's data, offset, stride and count keep whatever they
  // held before the call.
  return E_NOTIMPL;
}

HRESULT ZGeomHelper::ReleaseComponentData(ZShape*, uint32_t) { return E_NOTIMPL; }

HRESULT ZGeomHelper::UnlockStream(ZVertexStream*) { return E_NOTIMPL; }

HRESULT ZGeomHelper::LockStream(ZVertexStream*) { return E_NOTIMPL; }

HRESULT ZGeomHelper::UnlockIndices(ZShape*) { return E_NOTIMPL; }

HRESULT ZGeomHelper::LockIndices(ZShape*, uint16_t**, uint32_t*) { return E_NOTIMPL; }

HRESULT ZGeomHelper::GetIndices(ZShape*, uint16_t**, uint32_t*) { return E_NOTIMPL; }

HRESULT ZGeomHelper::SetDevice(IDirect3DDevice8*) { return E_NOTIMPL; }
