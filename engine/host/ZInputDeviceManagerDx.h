// ZInputDeviceManagerDx: the DirectInput device manager. It creates the
// DirectInput object and one device per physical device (keyboard, mouse,
// then every game controller in enumeration order), keeps track of which
// are connected, polls the connected ones once a frame and routes callback
// registrations to them.
//
// Device lookup by (type, number): type 0 is the keyboard, 1 the mouse, 2
// the controller of that index (0 for the first), 3 the device of that
// number counted over all devices.
#pragma once

#include <vector>

#include "ZHostApi.h"
#include "ZInputDeviceManager.h"
#include "win/dinput.h"

class ZInputDeviceDx;

class ZHOST_API ZInputDeviceManagerDx final : public ZInputDeviceManager {
  ZUV_DECLARE_CLASS(ZInputDeviceManagerDx)

  // Periodic refreshes test one device every this many calls.
  static constexpr uint32_t kRefreshInterval = 20;

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Poll() override;
  HRESULT RefreshDevices(bool periodic) override;
  IZInputDevice** GetDevices(int32_t* count) override;
  HRESULT RegisterCallback(ZInputCallback callback, const ZInputCallbackRecord* record) override;
  HRESULT UnregisterCallback(ZInputCallback callback, const ZInputCallbackRecord* record) override;
  HRESULT RegisterCallbackByType(ZInputCallback callback, int32_t deviceType) override;
  HRESULT UnregisterCallbackByType(ZInputCallback callback, int32_t deviceType) override;
  HRESULT GetDeviceState(int32_t deviceType, int32_t deviceNumber,
                         ZInputDeviceState** state) override;
  HRESULT GetObjectName(int32_t deviceType, int32_t deviceNumber, int32_t objectKind,
                        int32_t objectIndex, ZString* name) override;
  HRESULT GetDeviceName(int32_t deviceType, int32_t deviceNumber, ZString* name) override;

  // Every created device, connected or not, in creation order.
  int32_t GetCreatedDeviceCount() const { return static_cast<int32_t>(m_devices.size()); }
  IZInputDevice* GetCreatedDevice(int32_t index) const;
  // The controllers DirectInput enumerated.
  const std::vector<DIDEVICEINSTANCEA>& GetControllerInstances() const { return m_controllers; }
  IDirectInput8* GetDirectInput() const { return m_pDirectInput; }

 private:
  ZInputDeviceManagerDx();
  ~ZInputDeviceManagerDx() override;

  // Creates a device of class T by class id, sets it up and lists it.
  template <class T>
  void AddDevice(int32_t deviceNumber, const GUID& instance);
  IZInputDevice* FindDevice(int32_t deviceType, int32_t deviceNumber) const;
  void TestConnection(size_t index);
  // Calls the device-callback operation on every device of the type (3:
  // every device); the last failure, else 0.
  HRESULT ForEachOfType(int32_t deviceType, HRESULT (IZInputDevice::*operation)(ZInputCallback),
                        ZInputCallback callback);

  IDirectInput8* m_pDirectInput = nullptr;
  std::vector<ZInputDeviceDx*> m_devices;  // each with a reference
  std::vector<IZInputDevice*> m_active;    // the device where connected, else null
  std::vector<DIDEVICEINSTANCEA> m_controllers;
  uint32_t m_refreshCalls = 0;
  size_t m_refreshCursor = 0;
};
