// ZInputDevice: the base input device, creatable by class id. It reads
// nothing: every operation answers E_NOTIMPL or a neutral value (no state,
// device type 3, not connected). The DirectInput devices derive from it
// (ZInputDeviceDx).
#pragma once

#include "IZInputDevice.h"
#include "ZHostApi.h"
#include "ZuvObject.h"

class ZHOST_API ZInputDevice : public ZuvObjectRootBase, public IZInputDevice {
  ZUV_DECLARE_CLASS(ZInputDevice)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream*) override { return E_NOTIMPL; }
  HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }
  HRESULT Poll(ZInputDeviceState** state) override;
  HRESULT RegisterCallback(ZInputCallback, const ZInputCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT UnregisterCallback(ZInputCallback, const ZInputCallbackRecord*) override {
    return E_NOTIMPL;
  }
  HRESULT RegisterDeviceCallback(ZInputCallback) override { return E_NOTIMPL; }
  HRESULT UnregisterDeviceCallback(ZInputCallback) override { return E_NOTIMPL; }
  ZInputDeviceState* GetState() override { return nullptr; }
  int32_t GetDeviceType() override { return kInputDeviceAny; }
  bool IsConnected() override { return false; }
  HRESULT GetObjectName(int32_t, int32_t, ZString*) override { return E_NOTIMPL; }
  HRESULT GetName(ZString*) override { return E_NOTIMPL; }
  HRESULT StartFeedback() override { return E_NOTIMPL; }
  HRESULT StopFeedback() override { return E_NOTIMPL; }

 protected:
  ZInputDevice() = default;
  virtual ~ZInputDevice() = default;
};
