// ZInputDeviceManager: the base input device manager, creatable by class
// id. It has no devices: Poll polls what GetDevices gives (nothing) and
// every other operation answers E_NOTIMPL. ZInputDeviceManagerDx derives
// from it.
#pragma once

#include "IZInputDevice.h"
#include "ZHostApi.h"
#include "ZuvObject.h"

class ZHOST_API ZInputDeviceManager : public ZuvObjectRootBase, public IZInputDeviceManager {
  ZUV_DECLARE_CLASS(ZInputDeviceManager)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream*) override { return E_NOTIMPL; }
  HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }
  HRESULT Poll() override;
  HRESULT RefreshDevices(bool) override { return E_NOTIMPL; }
  IZInputDevice** GetDevices(int32_t* count) override;
  HRESULT RegisterCallback(ZInputCallback, const ZInputCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT UnregisterCallback(ZInputCallback, const ZInputCallbackRecord*) override {
    return E_NOTIMPL;
  }
  HRESULT RegisterCallbackByType(ZInputCallback, int32_t) override { return E_NOTIMPL; }
  HRESULT UnregisterCallbackByType(ZInputCallback, int32_t) override { return E_NOTIMPL; }
  HRESULT GetDeviceState(int32_t, int32_t, ZInputDeviceState** state) override;
  HRESULT GetObjectName(int32_t, int32_t, int32_t, int32_t, ZString*) override { return E_NOTIMPL; }
  HRESULT GetDeviceName(int32_t, int32_t, ZString*) override { return E_NOTIMPL; }

 protected:
  ZInputDeviceManager() = default;
  virtual ~ZInputDeviceManager() = default;

  // Polls every non-null device of the list; the last failure, else 0.
  static HRESULT PollAll(IZInputDevice* const* devices, int32_t count);
};
