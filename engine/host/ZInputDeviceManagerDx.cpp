/*
 * Creates DirectInput and one device object each for the keyboard, the mouse and every game
 * controller found, and routes the manager's calls to them. Two parallel lists are kept. m_devices
 * holds every created device with a reference. m_active holds the same device at the same index
 * when it initialised or last tested as connected, and null otherwise. Poll and GetDevices first
 * advance a periodic connection test that checks one device at a time, then use m_active, while
 * FindDevice maps a device type and number to an index in m_devices for the callback, state and
 * name calls.
 */
#include "ZInputDeviceManagerDx.h"

#include "ZHostInternal.h"
#include "ZHostUnit.h"
#include "ZJoystickDeviceDx.h"
#include "ZKeyboardDeviceDx.h"
#include "ZMouseDeviceDx.h"
#include "ZuvLog.h"
#include "win/kernel.h"

ZUV_IMPLEMENT_CLASS(ZInputDeviceManagerDx, ZInputDeviceManagerDx, CLSID_ZInputDeviceManagerDx,
                    g_ZHostUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZInputDeviceManagerDx)
  ZUV_CHAIN_INTERFACE_MAP(ZInputDeviceManager)
ZUV_END_INTERFACE_MAP()

namespace {

BOOL CollectController(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
  // Copies each instance into the vector passed as context, and continues through every
  // controller.
  static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
  return DIENUM_CONTINUE;
}


}  // namespace

ZInputDeviceManagerDx::ZInputDeviceManagerDx() {
  void* dinput = nullptr;
  // DirectInput is created against the executable's module handle.
  HRESULT hr = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8,
                                  &dinput, nullptr);
  if (FAILED(hr) || !dinput) {
    // Without DirectInput there is nothing to read: the manager keeps no
    // devices and its polls do nothing.
    LogErrorStream().PrintF("Error creating DirectInput : 0x%.8x\n", hr);
    return;
  }
  m_pDirectInput = static_cast<IDirectInput8*>(dinput);
  // The keyboard is created first as number 0 and the mouse second as number 1, and controllers
  // are numbered from 2 in enumeration order; FindDevice's indices rest on this creation order.
  AddDevice<ZKeyboardDeviceDx>(kInputDeviceKeyboard, GUID_SysKeyboard);
  AddDevice<ZMouseDeviceDx>(kInputDeviceMouse, GUID_SysMouse);
  m_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectController, &m_controllers,
                              DIEDFL_ALLDEVICES);
  for (size_t i = 0; i < m_controllers.size(); ++i) {
    AddDevice<ZJoystickDeviceDx>(static_cast<int32_t>(i) + 2, m_controllers[i].guidInstance);
  }
}

ZInputDeviceManagerDx::~ZInputDeviceManagerDx() {
  // m_active only mirrors m_devices, so it is cleared before the references held by m_devices are
  // released; DirectInput goes last, after the devices that use it.
  m_active.clear();
  for (ZInputDeviceDx* device : m_devices) device->Release();
  m_devices.clear();
  if (m_pDirectInput) m_pDirectInput->Release();
}

template <class T>
void ZInputDeviceManagerDx::AddDevice(int32_t deviceNumber, const GUID& instance) {
  IUnknown* unknown = ZuvInternalCreateInstance(*T::c_class.GetClsId());
  IZInputDevice* device = nullptr;
  if (!unknown) return;
  if (FAILED(unknown->QueryInterface(IID_IZInputDevice, reinterpret_cast<void**>(&device)))) {
    unknown->AddRef();  // not a device: let it go again
    unknown->Release();
    return;
  }
  // Checks the exact class, so the static_cast below is to the type actually created.
  if (device->GetClass() != &T::c_class) {
    device->Release();  // another class stands under the id
    return;
  }
  auto* dx = static_cast<T*>(device);
  // Kept even when Init fails, so m_devices and m_active stay the same length with matching
  // indices.
  m_devices.push_back(dx);
  const bool ready = SUCCEEDED(dx->Init(m_pDirectInput, deviceNumber, &instance));
  // A device whose Init failed stays inactive until a connection test finds it connected.
  m_active.push_back(ready ? device : nullptr);
}

IZInputDevice* ZInputDeviceManagerDx::GetCreatedDevice(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_devices.size()) return nullptr;
  return m_devices[static_cast<size_t>(index)];
}

void ZInputDeviceManagerDx::TestConnection(size_t index) {
  ZInputDeviceDx* device = m_devices[index];
  // Only the active entry changes; Init is not run again, so a device that comes back is used as
  // it was first set up.
  m_active[index] = device->IsConnected() ? device : nullptr;
}

HRESULT ZInputDeviceManagerDx::RefreshDevices(bool periodic) {
  // A refresh that is not periodic tests every device at once.
  if (!periodic) {
    for (size_t i = 0; i < m_devices.size(); ++i) TestConnection(i);
    return S_OK;
  }
  // The counter is compared before it is incremented, so one device is tested every
  // kRefreshInterval periodic calls: it is reset to 0 on each test and reaches the interval again
  // that many calls later. With three devices the tests visit indices 0, 1, 2, 0 in turn.
  if (m_refreshCalls == kRefreshInterval) {
    m_refreshCalls = 0;
    if (!m_devices.empty()) {
      // The cursor is wrapped before use as well as after.
      if (m_refreshCursor >= m_devices.size()) m_refreshCursor = 0;
      TestConnection(m_refreshCursor);
      m_refreshCursor = (m_refreshCursor + 1) % m_devices.size();
    }
  }
  ++m_refreshCalls;
  return S_OK;
}

HRESULT ZInputDeviceManagerDx::Poll() {
  // Held because device callbacks may release the manager's last other reference.
  ZHoldWhileCalling hold(static_cast<IZInputDeviceManager*>(this));
  // Poll counts toward the periodic test, as GetDevices does.
  RefreshDevices(true);
  HRESULT result = S_OK;
  // By position: the list keeps its length while the devices call out.
  for (size_t i = 0; i < m_active.size(); ++i) {
    IZInputDevice* device = m_active[i];
    if (!device) continue;
    HRESULT hr = device->Poll(nullptr);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

IZInputDevice** ZInputDeviceManagerDx::GetDevices(int32_t* count) {
  RefreshDevices(true);
  if (count) *count = static_cast<int32_t>(m_active.size());
  // The pointer is into m_active, whose entries are null for inactive devices.
  return m_active.empty() ? nullptr : m_active.data();
}

IZInputDevice* ZInputDeviceManagerDx::FindDevice(int32_t deviceType, int32_t deviceNumber) const {
  const size_t size = m_devices.size();
  size_t index;
  // The keyboard is index 0 and the mouse index 1; a controller number is offset by 2, so
  // controller 0 is index 2, and the any type takes the number as the raw index. Negative numbers
  // and unknown types find nothing.
  switch (deviceType) {
    case kInputDeviceKeyboard:
      index = 0;
      break;
    case kInputDeviceMouse:
      index = 1;
      break;
    case kInputDeviceController:
      if (deviceNumber < 0) return nullptr;
      index = static_cast<size_t>(deviceNumber) + 2;
      break;
    case kInputDeviceAny:
      if (deviceNumber < 0) return nullptr;
      index = static_cast<size_t>(deviceNumber);
      break;
    default:
      return nullptr;
  }
  // Looks in m_devices, not m_active, so an inactive device is still found.
  return index < size ? m_devices[index] : nullptr;
}

HRESULT ZInputDeviceManagerDx::RegisterCallback(ZInputCallback callback,
                                                const ZInputCallbackRecord* record) {
  if (!record) return E_POINTER;
  IZInputDevice* device = FindDevice(record->deviceType, record->deviceNumber);
  // A null callback is left for the device to reject.
  return device ? device->RegisterCallback(callback, record) : E_FAIL;
}

HRESULT ZInputDeviceManagerDx::UnregisterCallback(ZInputCallback callback,
                                                  const ZInputCallbackRecord* record) {
  if (!record) return E_POINTER;
  IZInputDevice* device = FindDevice(record->deviceType, record->deviceNumber);
  return device ? device->UnregisterCallback(callback, record) : E_FAIL;
}

HRESULT ZInputDeviceManagerDx::ForEachOfType(int32_t deviceType,
                                             HRESULT (IZInputDevice::*operation)(ZInputCallback),
                                             ZInputCallback callback) {
  HRESULT result = S_OK;
  for (ZInputDeviceDx* device : m_devices) {
    // Covers every created device of the type, active or not; one failure does not stop the rest,
    // and the last failure is returned.
    if (deviceType != kInputDeviceAny && device->GetDeviceType() != deviceType) continue;
    HRESULT hr = (device->*operation)(callback);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

HRESULT ZInputDeviceManagerDx::RegisterCallbackByType(ZInputCallback callback,
                                                      int32_t deviceType) {
  // Types outside the range from keyboard to any are refused before any device is touched.
  if (deviceType < kInputDeviceKeyboard || deviceType > kInputDeviceAny) {
    LogErrorStream() << "Failed to register callback - unrecognised device type.\n";
    return E_FAIL;
  }
  return ForEachOfType(deviceType, &IZInputDevice::RegisterDeviceCallback, callback);
}

HRESULT ZInputDeviceManagerDx::UnregisterCallbackByType(ZInputCallback callback,
                                                        int32_t deviceType) {
  if (deviceType < kInputDeviceKeyboard || deviceType > kInputDeviceAny) {
    LogErrorStream() << "Failed to unregister callback - unrecognised device type.\n";
    return E_FAIL;
  }
  return ForEachOfType(deviceType, &IZInputDevice::UnregisterDeviceCallback, callback);
}

HRESULT ZInputDeviceManagerDx::GetDeviceState(int32_t deviceType, int32_t deviceNumber,
                                              ZInputDeviceState** state) {
  if (!state) return E_POINTER;
  *state = nullptr;
  IZInputDevice* device = FindDevice(deviceType, deviceNumber);
  if (!device) return E_FAIL;
  *state = device->GetState();
  return S_OK;
}

HRESULT ZInputDeviceManagerDx::GetObjectName(int32_t deviceType, int32_t deviceNumber,
                                             int32_t objectKind, int32_t objectIndex,
                                             ZString* name) {
  IZInputDevice* device = FindDevice(deviceType, deviceNumber);
  return device ? device->GetObjectName(objectKind, objectIndex, name) : E_FAIL;
}

HRESULT ZInputDeviceManagerDx::GetDeviceName(int32_t deviceType, int32_t deviceNumber,
                                             ZString* name) {
  IZInputDevice* device = FindDevice(deviceType, deviceNumber);
  return device ? device->GetName(name) : E_FAIL;
}
