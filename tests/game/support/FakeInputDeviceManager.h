// A stand-in for the host library's DirectInput device manager, for tests
// of the Input Task. Made by class id like the real one: a test puts its
// record under the real manager's class id for its scope
// (ScopedFakeInputDeviceManager), restoring the real record afterwards.
//
// It keeps the real manager's rules: callbacks registered by device type
// (0 the keyboard, 2 every controller) are called from inside Poll, one call
// per queued change, in order, with the device that changed; unregistering
// takes them out; the keyboard's key states are read through
// GetDeviceState(0, 0) or the device's GetState, and change as the queued
// changes are delivered; object names come from a table (E_FAIL for an
// object it does not know); references are counted and the last Release
// deletes it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "IZInputDevice.h"
#include "ZuvObject.h"

class FakeInputDeviceManager final : public ZuvObjectRootBase, public IZInputDeviceManager {
  ZUV_DECLARE_CLASS(FakeInputDeviceManager)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream*) override { return E_NOTIMPL; }
  HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }
  HRESULT Poll() override;
  HRESULT RefreshDevices(bool periodic) override;
  IZInputDevice** GetDevices(int32_t* count) override;
  HRESULT RegisterCallback(ZInputCallback, const ZInputCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT UnregisterCallback(ZInputCallback, const ZInputCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT RegisterCallbackByType(ZInputCallback callback, int32_t deviceType) override;
  HRESULT UnregisterCallbackByType(ZInputCallback callback, int32_t deviceType) override;
  HRESULT GetDeviceState(int32_t deviceType, int32_t deviceNumber, ZInputDeviceState** state) override;
  HRESULT GetObjectName(int32_t deviceType, int32_t deviceNumber, int32_t objectKind, int32_t objectIndex,
                        ZString* name) override;
  HRESULT GetDeviceName(int32_t, int32_t, ZString*) override { return E_NOTIMPL; }

  // Queues one change for the next Poll.
  void PushKey(int32_t key, bool down);
  void PushButton(int32_t deviceNumber, int32_t button, bool down);
  void PushAxis(int32_t deviceNumber, int32_t axis, float value);
  // The name GetObjectName answers for (device number, object kind, object
  // index) with device type 3.
  void SetObjectName(int32_t deviceNumber, int32_t objectKind, int32_t objectIndex, const std::string& name);

  int GetPollCount() const { return m_polls; }
  int GetRefreshCount() const { return m_refreshes; }
  // The callbacks registered now, by device type.
  size_t GetCallbackCount(int32_t deviceType) const;

  // The last one made (null once it is deleted).
  static FakeInputDeviceManager* GetLast() { return c_last; }

 private:
  FakeInputDeviceManager();
  ~FakeInputDeviceManager();

  struct Device;
  struct Change {
    ZInputCallbackRecord record;
  };

  Device* DeviceOf(int32_t deviceType, int32_t deviceNumber);

  std::vector<std::pair<ZInputCallback, int32_t>> m_callbacks;
  std::deque<Change> m_changes;
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> m_names;
  std::vector<Device*> m_devices;  // the keyboard first, then controllers made on use
  int m_polls = 0;
  int m_refreshes = 0;

  static FakeInputDeviceManager* c_last;
};

// Puts the fake's record under the real manager's class id for the scope.
class ScopedFakeInputDeviceManager {
 public:
  ScopedFakeInputDeviceManager();
  ~ScopedFakeInputDeviceManager();
  ScopedFakeInputDeviceManager(const ScopedFakeInputDeviceManager&) = delete;
  ScopedFakeInputDeviceManager& operator=(const ScopedFakeInputDeviceManager&) = delete;

 private:
  ZuvClass* m_previous;
};
