/*
 * Registers the base device class with its interfaces, and gives Poll the same neutral answer as
 * the other operations: no state and E_NOTIMPL.
 */
#include "ZInputDevice.h"

#include "ZHostUnit.h"

ZUV_IMPLEMENT_CLASS(ZInputDevice, ZInputDevice, CLSID_ZInputDevice, g_ZHostUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZInputDevice)
  ZUV_INTERFACE_ENTRY(IZInputDevice)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZInputDevice)
ZUV_END_INTERFACE_MAP()

HRESULT ZInputDevice::Poll(ZInputDeviceState** state) {
  if (state) *state = nullptr;
  return E_NOTIMPL;
}
