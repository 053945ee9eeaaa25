/*
 * Registers the base manager class, whose Poll polls the list from GetDevices through the shared
 * PollAll helper; GetDevices gives an empty list and GetDeviceState reports no state.
 */
#include "ZInputDeviceManager.h"

#include "ZHostUnit.h"

ZUV_IMPLEMENT_CLASS(ZInputDeviceManager, ZInputDeviceManager, CLSID_ZInputDeviceManager,
                    g_ZHostUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZInputDeviceManager)
  ZUV_INTERFACE_ENTRY(IZInputDeviceManager)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZInputDeviceManager)
ZUV_END_INTERFACE_MAP()

HRESULT ZInputDeviceManager::PollAll(IZInputDevice* const* devices, int32_t count) {
  HRESULT result = S_OK;
  // A null list or a count of zero polls nothing; null entries are skipped, and a failure does not
  // stop the remaining devices.
  for (int32_t i = 0; devices && i < count; ++i) {
    if (!devices[i]) continue;
    HRESULT hr = devices[i]->Poll(nullptr);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

HRESULT ZInputDeviceManager::Poll() {
  int32_t count = 0;
  IZInputDevice** devices = GetDevices(&count);
  return PollAll(devices, count);
}

IZInputDevice** ZInputDeviceManager::GetDevices(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}

HRESULT ZInputDeviceManager::GetDeviceState(int32_t, int32_t, ZInputDeviceState** state) {
  if (state) *state = nullptr;
  return E_NOTIMPL;
}
