#include "FakeInputDeviceManager.h"

#include <algorithm>

#include "IZuvmo.h"
#include "ZString.h"
#include "app/ZuvHelpUnit.h"

ZUV_IMPLEMENT_CLASS_NO_CLSID(FakeInputDeviceManager, FakeInputDeviceManager, g_ZuvHelpUnit,
                             kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(FakeInputDeviceManager)
  ZUV_INTERFACE_ENTRY(IZInputDeviceManager)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZInputDeviceManager)
ZUV_END_INTERFACE_MAP()

FakeInputDeviceManager* FakeInputDeviceManager::c_last = nullptr;

// A device: its type and number, and its buttons (the keyboard's 256 keys,
// a controller's 32 buttons) and axes. Not counted: the manager owns it.
struct FakeInputDeviceManager::Device final : public IZInputDevice, public ZInputDeviceState {
  Device(int32_t type, int32_t number) : type(type), number(number), buttons(type == 0 ? 256 : 32, 0), axes(8, 0.0f) {}

  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counts stay fixed because the manager's destructor deletes each device, so callers' AddRef and
  // Release never end its life.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  ZuvClass* GetClass() override { return nullptr; }
  HRESULT Write(IZObjectOutputStream*) override { return E_NOTIMPL; }
  HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }
  // The device is its own state, so a poll hands back the same object that Poll of the manager
  // last wrote.
  HRESULT Poll(ZInputDeviceState** state) override {
    if (state) *state = this;
    return 0;
  }
  HRESULT RegisterCallback(ZInputCallback, const ZInputCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT UnregisterCallback(ZInputCallback, const ZInputCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT RegisterDeviceCallback(ZInputCallback) override { return E_NOTIMPL; }
  HRESULT UnregisterDeviceCallback(ZInputCallback) override { return E_NOTIMPL; }
  ZInputDeviceState* GetState() override { return this; }
  int32_t GetDeviceType() override { return type; }
  bool IsConnected() override { return true; }
  HRESULT GetObjectName(int32_t, int32_t, ZString*) override { return E_NOTIMPL; }
  HRESULT GetName(ZString*) override { return E_NOTIMPL; }
  HRESULT StartFeedback() override { return 0; }
  HRESULT StopFeedback() override { return 0; }

  const uint8_t* GetButtons(int32_t* count) override {
    *count = static_cast<int32_t>(buttons.size());
    return buttons.data();
  }
  const float* GetAxes(int32_t* count) override {
    *count = static_cast<int32_t>(axes.size());
    return axes.data();
  }
  const int32_t* GetRelativeAxes(int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  const float* GetHats(int32_t* count) override {
    *count = 0;
    return nullptr;
  }

  int32_t type;
  int32_t number;
  std::vector<uint8_t> buttons;
  std::vector<float> axes;
};

FakeInputDeviceManager::FakeInputDeviceManager() {
  m_devices.push_back(new Device(kInputDeviceKeyboard, 0));
  // Only a later instance replaces c_last, and the destructor clears it only while it still points
  // here.
  c_last = this;
}

FakeInputDeviceManager::~FakeInputDeviceManager() {
  for (Device* device : m_devices) delete device;
  if (c_last == this) c_last = nullptr;
}

// A keyboard with a number other than 0, or any other non-controller type, answers null. Poll then
// skips its changes and GetDeviceState fails.
FakeInputDeviceManager::Device* FakeInputDeviceManager::DeviceOf(int32_t deviceType, int32_t deviceNumber) {
  for (Device* device : m_devices)
    if (device->type == deviceType && device->number == deviceNumber) return device;
  if (deviceType != kInputDeviceController) return nullptr;
  m_devices.push_back(new Device(deviceType, deviceNumber));
  return m_devices.back();
}

HRESULT FakeInputDeviceManager::Poll() {
  ++m_polls;
  // Only what was queued before the poll; callbacks run in order.
  std::deque<Change> changes;
  // Changes pushed from inside a callback wait for the next Poll.
  changes.swap(m_changes);
  for (Change& change : changes) {
    ZInputCallbackRecord& record = change.record;
    Device* device = DeviceOf(record.deviceType, record.deviceNumber);
    if (!device) continue;
    // An index outside the device's range leaves its state untouched, but the callbacks still get
    // the record. For example, PushButton(1, 40, true) on a 32-button controller changes no button
    // and still reaches every controller callback.
    if (record.objectKind == kInputObjectButton && record.objectIndex >= 0 &&
        record.objectIndex < static_cast<int32_t>(device->buttons.size()))
      device->buttons[static_cast<size_t>(record.objectIndex)] = record.IsPressed() ? 0x80 : 0;
    if (record.objectKind == kInputObjectAxis && record.objectIndex >= 0 &&
        record.objectIndex < static_cast<int32_t>(device->axes.size()))
      device->axes[static_cast<size_t>(record.objectIndex)] = record.GetPosition();
    // A copy is taken for each change, so callbacks can register or unregister during dispatch
    // without breaking the loop. Such a change applies from the next queued change.
    const auto callbacks = m_callbacks;
    for (const auto& [callback, type] : callbacks)
      if (type == record.deviceType || type == kInputDeviceAny) callback(device, &record);
  }
  return 0;
}

HRESULT FakeInputDeviceManager::RefreshDevices(bool) {
  ++m_refreshes;
  return 0;
}

// No device list is exposed; tests reach devices through GetDeviceState.
IZInputDevice** FakeInputDeviceManager::GetDevices(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}

HRESULT FakeInputDeviceManager::RegisterCallbackByType(ZInputCallback callback, int32_t deviceType) {
  if (!callback) return E_INVALIDARG;
  // Duplicates are kept, and each registration is called once per matching change.
  m_callbacks.emplace_back(callback, deviceType);
  return 0;
}

HRESULT FakeInputDeviceManager::UnregisterCallbackByType(ZInputCallback callback, int32_t deviceType) {
  // Only the first registration that matches both callback and type is removed.
  const auto it = std::find(m_callbacks.begin(), m_callbacks.end(), std::make_pair(callback, deviceType));
  if (it == m_callbacks.end()) return E_FAIL;
  m_callbacks.erase(it);
  return 0;
}

size_t FakeInputDeviceManager::GetCallbackCount(int32_t deviceType) const {
  // Types must match exactly: callbacks registered for kInputDeviceAny count only when
  // kInputDeviceAny is asked for.
  return static_cast<size_t>(std::count_if(m_callbacks.begin(), m_callbacks.end(),
                                           [&](const auto& entry) { return entry.second == deviceType; }));
}

HRESULT FakeInputDeviceManager::GetDeviceState(int32_t deviceType, int32_t deviceNumber, ZInputDeviceState** state) {
  if (!state) return E_POINTER;
  Device* device = DeviceOf(deviceType, deviceNumber);
  *state = device;
  return device ? 0 : E_FAIL;
}

HRESULT FakeInputDeviceManager::GetObjectName(int32_t deviceType, int32_t deviceNumber, int32_t objectKind,
                                              int32_t objectIndex, ZString* name) {
  if (!name) return E_POINTER;
  // Names are answered only for kInputDeviceAny, keyed by device number, object kind and index.
  if (deviceType != kInputDeviceAny) return E_FAIL;
  const auto it = m_names.find({deviceNumber, objectKind, objectIndex});
  if (it == m_names.end()) return E_FAIL;
  *name = it->second.c_str();
  return 0;
}

void FakeInputDeviceManager::PushKey(int32_t key, bool down) {
  // The fields run as device type, object kind, device number and object index, so a key always
  // comes from keyboard number 0.
  Change change{{kInputDeviceKeyboard, kInputObjectButton, 0, key, 0}};
  change.record.SetPressed(down);
  m_changes.push_back(change);
}

void FakeInputDeviceManager::PushButton(int32_t deviceNumber, int32_t button, bool down) {
  Change change{{kInputDeviceController, kInputObjectButton, deviceNumber, button, 0}};
  change.record.SetPressed(down);
  m_changes.push_back(change);
}

void FakeInputDeviceManager::PushAxis(int32_t deviceNumber, int32_t axis, float value) {
  Change change{{kInputDeviceController, kInputObjectAxis, deviceNumber, axis, 0}};
  change.record.SetPosition(value);
  m_changes.push_back(change);
}

void FakeInputDeviceManager::SetObjectName(int32_t deviceNumber, int32_t objectKind, int32_t objectIndex,
                                           const std::string& name) {
  m_names[{deviceNumber, objectKind, objectIndex}] = name;
}

ScopedFakeInputDeviceManager::ScopedFakeInputDeviceManager()
    : m_previous(ZuvGetZuvmo()->FindClass(CLSID_ZInputDeviceManagerDx)) {
  ZuvGetZuvmo()->RegisterClass(&FakeInputDeviceManager::c_class, &CLSID_ZInputDeviceManagerDx);
}

ScopedFakeInputDeviceManager::~ScopedFakeInputDeviceManager() {
  // With no earlier class, the registration is removed instead, so later lookups find nothing
  // rather than the fake.
  if (m_previous) ZuvGetZuvmo()->RegisterClass(m_previous, &CLSID_ZInputDeviceManagerDx);
  else ZuvGetZuvmo()->UnregisterClass(&FakeInputDeviceManager::c_class, &CLSID_ZInputDeviceManagerDx);
}
