#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win/dinput_doubles.h"
#include "win/dinput_object.h"
#include "win/zwin_dinput.h"

// Shared through shared_ptr by the double, the creation hook and each fake object, so it outlives
// the double while any fake object still holds it. The constructor pushes the keyboard and then
// the mouse, which puts them at index 0 and index 1.
struct ZwinDirectInputDouble::State {
  std::shared_ptr<ZwinCallLog> log;
  // Each device sits behind a unique_ptr and keeps a fixed address, so the references held by
  // FakeDevice and returned by AddController stay valid when the vector grows.
  std::vector<std::unique_ptr<ZwinFakeInputDevice>> devices;  // keyboard, mouse, controllers
  // Count of AddController calls; numbers the next controller's name and GUIDs, starting at 1.
  int controllers = 0;
  // Last number handed out by Push; it is incremented before use, so the first pushed event gets
  // 1.
  DWORD sequence = 0;
  // Incremented by the FakeDirectInput constructor and decremented by its destructor, so 0 means
  // every created object was released.
  int liveDirectInputs = 0;
};

namespace {

using State = ZwinDirectInputDouble::State;

// Braced hex form: 38 characters plus the terminator fit in the 40-byte buffer.
std::string GuidText(REFGUID g) {
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

// Linear search by instance GUID; returns the first match, or null when no device has that GUID.
ZwinFakeInputDevice* FindIn(State& state, REFGUID instance) {
  for (auto& d : state.devices) {
    if (d->instance.guidInstance == instance) return d.get();
  }
  return nullptr;
}

// Log label: the device's name when it is listed, otherwise the GUID text, so a call with an
// unknown GUID still logs something readable.
std::string DeviceText(State& state, REFGUID instance) {
  ZwinFakeInputDevice* d = FindIn(state, instance);
  return d ? d->name : GuidText(instance);
}

// Compares GUID values rather than addresses; any property not in the table logs as "?".
const char* PropertyName(REFGUID property) {
  static const std::pair<const GUID*, const char*> kNames[] = {
      {&DIPROP_BUFFERSIZE, "BUFFERSIZE"}, {&DIPROP_AXISMODE, "AXISMODE"},
      {&DIPROP_GRANULARITY, "GRANULARITY"}, {&DIPROP_RANGE, "RANGE"},
      {&DIPROP_DEADZONE, "DEADZONE"},     {&DIPROP_SATURATION, "SATURATION"},
      {&DIPROP_KEYNAME, "KEYNAME"}};
  for (const auto& n : kNames) {
    if (*n.first == property) return n.second;
  }
  return "?";
}

// dwHow indexes the names in DIPH_ order, and out-of-range values log as "how N". For example,
// dwHow 1 with dwObj 4 gives "offset 4".
std::string HeaderText(const DIPROPHEADER& h) {
  static const char* const kHow[] = {"device", "offset", "id", "usage"};
  std::string how = h.dwHow < 4 ? kHow[h.dwHow] : "how " + std::to_string(h.dwHow);
  return how + " " + std::to_string(h.dwObj);
}

// The predefined formats are recognised by address only, so a copy of one logs as its data size in
// bytes, like any caller-built format.
std::string FormatText(LPCDIDATAFORMAT format) {
  if (format == &c_dfDIKeyboard) return "c_dfDIKeyboard";
  if (format == &c_dfDIMouse2) return "c_dfDIMouse2";
  if (format == &c_dfDIJoystick) return "c_dfDIJoystick";
  return format ? std::to_string(format->dwDataSize) + " bytes" : "null";
}

// Read gate shared by GetDeviceState, GetDeviceData and Poll. A lost device reports
// DIERR_INPUTLOST even while acquired; otherwise it reports DIERR_NOTACQUIRED unless the device is
// acquired.
HRESULT ReadFailure(const ZwinFakeInputDevice& d) {
  if (d.lost) return DIERR_INPUTLOST;
  return d.acquired ? DI_OK : DIERR_NOTACQUIRED;
}

// Device object over one ZwinFakeInputDevice. The private destructor keeps outside code from
// deleting it directly.
class FakeDevice final : public ZwinDiObject<IDirectInputDevice8A, IID_IDirectInputDevice8A> {
 public:
  // liveObjects goes up here and down in the destructor, so a test can check that every device
  // object was released.
  FakeDevice(std::shared_ptr<State> state, ZwinFakeInputDevice* device)
      : state_(std::move(state)), d_(*device) {
    ++d_.liveObjects;
  }


  // Copies only the caller's dwSize bytes of the stored caps. For example, dwSize 24 receives
  // dwSize through dwPOVs. A size of 0, or one above the 44 bytes of DIDEVCAPS, is refused.
  HRESULT GetCapabilities(LPDIDEVCAPS caps) override {
    HRESULT hr = Call("GetCapabilities", "");
    if (FAILED(hr)) return hr;
    if (!caps || caps->dwSize == 0 || caps->dwSize > sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    const DWORD size = caps->dwSize;
    std::memcpy(caps, &d_.caps, size);
    // The copy overwrote dwSize with the stored 44; this puts the caller's size back.
    caps->dwSize = size;
    return DI_OK;
  }
  // Logs and returns the answer; the callback is never called.
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD flags) override {
    return Call("EnumObjects", Hex(flags));
  }
  // A null header is refused before anything is logged. The casts below assume the caller passed
  // the record that matches the property.
  HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override {
    if (!header) return DIERR_INVALIDPARAM;
    HRESULT hr = Call("GetProperty", std::string(PropertyName(property)) + ", " + HeaderText(*header));
    if (FAILED(hr)) return hr;
    // The buffer size is answered for any dwHow and dwObj.
    if (property == DIPROP_BUFFERSIZE) {
      reinterpret_cast<DIPROPDWORD*>(header)->dwData = d_.bufferSize;
      return DI_OK;
    }
    // Ranges are kept per offset, so only a DIPH_BYOFFSET request for a registered offset
    // succeeds. AddController registers offsets 0, 4, 8 and so on.
    if (property == DIPROP_RANGE) {
      auto r = d_.ranges.find(header->dwObj);
      if (header->dwHow != DIPH_BYOFFSET || r == d_.ranges.end()) return DIERR_OBJECTNOTFOUND;
      auto* range = reinterpret_cast<DIPROPRANGE*>(header);
      range->lMin = r->second.first;
      range->lMax = r->second.second;
      return DI_OK;
    }
    // Key names exist only for codes that had a name at construction, so an unnamed code gives
    // DIERR_OBJECTNOTFOUND.
    if (property == DIPROP_KEYNAME) {
      auto n = d_.keyNames.find(header->dwObj);
      if (header->dwHow != DIPH_BYOFFSET || n == d_.keyNames.end()) return DIERR_OBJECTNOTFOUND;
      auto* text = reinterpret_cast<DIPROPSTRING*>(header);
      // Each byte is widened to a WCHAR; the name is cut at MAX_PATH - 1 characters so the
      // terminator still fits.
      const size_t length = std::min(n->second.size(), static_cast<size_t>(MAX_PATH - 1));
      for (size_t i = 0; i < length; ++i) text->wsz[i] = static_cast<unsigned char>(n->second[i]);
      text->wsz[length] = 0;
      return DI_OK;
    }
    return DIERR_UNSUPPORTED;
  }
  // Logs every property, but stores only the buffer size and ranges set by offset. Any other
  // property is answered DI_OK without changing anything.
  HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    if (!header) return DIERR_INVALIDPARAM;
    // Read through the DIPROPDWORD view whatever the property is; it is used only for the log and
    // for DIPROP_BUFFERSIZE.
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    std::string args = std::string(PropertyName(property)) + ", " + HeaderText(*header);
    if (property == DIPROP_RANGE) {
      const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
      args += ", " + std::to_string(range->lMin) + ".." + std::to_string(range->lMax);
    } else {
      args += ", " + std::to_string(value);
    }
    HRESULT hr = Call("SetProperty", args);
    if (FAILED(hr)) return hr;
    if (property == DIPROP_BUFFERSIZE) d_.bufferSize = value;
    // A range set with any other dwHow is logged and succeeds but is not stored, so a later
    // GetProperty by offset still returns the old range.
    if (property == DIPROP_RANGE && header->dwHow == DIPH_BYOFFSET) {
      const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
      d_.ranges[header->dwObj] = {range->lMin, range->lMax};
    }
    return DI_OK;
  }
  // An unplugged device is refused after the log answer. Acquiring a lost device clears lost and
  // returns DI_OK, while an already healthy one gives DI_NOEFFECT.
  HRESULT Acquire() override {
    HRESULT hr = Call("Acquire", "");
    if (FAILED(hr)) return hr;
    if (!d_.connected) return DIERR_UNPLUGGED;
    if (d_.acquired && !d_.lost) return DI_NOEFFECT;
    d_.acquired = true;
    d_.lost = false;
    return DI_OK;
  }
  // Leaves lost as it is.
  HRESULT Unacquire() override {
    HRESULT hr = Call("Unacquire", "");
    if (FAILED(hr)) return hr;
    const bool was = d_.acquired;
    d_.acquired = false;
    return was ? DI_OK : DI_NOEFFECT;
  }
  // The data format is not consulted: the caller's size decides how much is written.
  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    HRESULT hr = Call("GetDeviceState", std::to_string(size));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = ReadFailure(d_))) return hr;
    if (!data) return DIERR_INVALIDPARAM;
    // The whole caller buffer is zeroed and then overlaid with as much stored state as fits. For
    // example, the 20-byte mouse state read with size 24 leaves the last 4 bytes zero.
    std::memset(data, 0, size);
    std::memcpy(data, d_.state.data(), std::min<size_t>(size, d_.state.size()));
    return DI_OK;
  }
  // A null inOut is refused before logging. With a null data pointer nothing is copied, but *inOut
  // is still set to the count, and without PEEK those events are discarded.
  HRESULT GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                        DWORD flags) override {
    if (!inOut) return DIERR_INVALIDPARAM;
    HRESULT hr = Call("GetDeviceData", std::to_string(*inOut) + (flags & DIGDD_PEEK ? ", peek" : ""));
    if (FAILED(hr)) return hr;
    if (FAILED(hr = ReadFailure(d_))) return hr;
    // Only the full record size is accepted, so the 16-byte DIDEVICEOBJECTDATA_DX3 record is
    // refused.
    if (objectDataSize != sizeof(DIDEVICEOBJECTDATA)) return DIERR_INVALIDPARAM;
    const DWORD count = static_cast<DWORD>(std::min<size_t>(*inOut, d_.data.size()));
    // Example: 5 queued events and *inOut 3 copy the 3 oldest and set *inOut to 3.
    for (DWORD i = 0; i < count && data; ++i) data[i] = d_.data[i];
    *inOut = count;
    // PEEK leaves both the queue and the overflow flag untouched, so the next normal read returns
    // the same events.
    if (flags & DIGDD_PEEK) return d_.overflow ? DI_BUFFEROVERFLOW : DI_OK;
    // Removes exactly the events that were reported; the overflow flag is reported once and then
    // cleared.
    d_.data.erase(d_.data.begin(), d_.data.begin() + count);
    const bool overflow = d_.overflow;
    d_.overflow = false;
    return overflow ? DI_BUFFEROVERFLOW : DI_OK;
  }
  // The format is recorded only when the log answer succeeds; the stored state keeps its size.
  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
    HRESULT hr = Call("SetDataFormat", FormatText(format));
    if (SUCCEEDED(hr)) d_.format = format;
    return hr;
  }
  HRESULT SetEventNotification(HANDLE) override { return Call("SetEventNotification", ""); }
  // Window and flags are stored only on success, and the flag combination is not checked.
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    HRESULT hr = Call("SetCooperativeLevel", Hex(flags));
    if (SUCCEEDED(hr)) {
      d_.window = window;
      d_.cooperativeLevel = flags;
    }
    return hr;
  }
  // Logs and returns the answer; the caller's record is not filled.
  HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD obj, DWORD how) override {
    return Call("GetObjectInfo", std::to_string(obj) + ", " + std::to_string(how));
  }
  // Same partial-copy rule as GetCapabilities, up to the 580 bytes of DIDEVICEINSTANCEA.
  HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) override {
    HRESULT hr = Call("GetDeviceInfo", "");
    if (FAILED(hr)) return hr;
    if (!instance || instance->dwSize == 0 || instance->dwSize > sizeof(DIDEVICEINSTANCEA)) {
      return DIERR_INVALIDPARAM;
    }
    const DWORD size = instance->dwSize;
    std::memcpy(instance, &d_.instance, size);
    instance->dwSize = size;
    return DI_OK;
  }
  HRESULT RunControlPanel(HWND, DWORD) override { return Call("RunControlPanel", ""); }
  HRESULT Initialize(HINSTANCE, DWORD version, REFGUID) override {
    return Call("Initialize", Hex(version));
  }
  // out is cleared before the log answer, so the caller never keeps a stale pointer.
  HRESULT CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out, LPUNKNOWN) override {
    if (out) *out = nullptr;
    return Unsupported("CreateEffect");
  }
  HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override {
    return Unsupported("EnumEffects");
  }
  HRESULT GetEffectInfo(LPDIEFFECTINFOA, REFGUID) override { return Unsupported("GetEffectInfo"); }
  HRESULT GetForceFeedbackState(LPDWORD) override { return Unsupported("GetForceFeedbackState"); }
  HRESULT SendForceFeedbackCommand(DWORD) override {
    return Unsupported("SendForceFeedbackCommand");
  }
  HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
    return Unsupported("EnumCreatedEffectObjects");
  }
  HRESULT Escape(LPDIEFFESCAPE) override { return Unsupported("Escape"); }
  // Counts the call once the log answer succeeds, even if the device is then reported lost or not
  // acquired.
  HRESULT Poll() override {
    HRESULT hr = Call("Poll", "");
    if (FAILED(hr)) return hr;
    ++d_.polls;
    if (FAILED(hr = ReadFailure(d_))) return hr;
    // Only a device whose caps carry DIDC_POLLEDDEVICE (AddController with polled) answers DI_OK.
    return (d_.caps.dwFlags & DIDC_POLLEDDEVICE) ? DI_OK : DI_NOEFFECT;
  }
  HRESULT SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
    return Unsupported("SendDeviceData");
  }
  HRESULT EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
    return Unsupported("EnumEffectsInFile");
  }
  HRESULT WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override {
    return Unsupported("WriteEffectToFile");
  }
  HRESULT BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override {
    return Unsupported("BuildActionMap");
  }
  HRESULT SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override {
    return Unsupported("SetActionMap");
  }
  HRESULT GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) override { return Unsupported("GetImageInfo"); }

 private:
  ~FakeDevice() override { --d_.liveObjects; }
  static std::string Hex(DWORD value) { return ZwinHex(value); }
  // The recorded line includes the arguments, but the answer key is only "name.method", so a
  // scripted answer applies whatever the arguments are.
  HRESULT Call(const char* method, const std::string& args) {
    state_->log->Record(d_.name + "." + method + "(" + args + ")");
    return state_->log->Answer(d_.name + "." + method);
  }
  // A scripted failure wins; otherwise the method reports DIERR_UNSUPPORTED.
  HRESULT Unsupported(const char* method) {
    HRESULT hr = Call(method, "");
    return FAILED(hr) ? hr : DIERR_UNSUPPORTED;
  }

  std::shared_ptr<State> state_;
  // Refers into State's device list; state_ keeps that list alive as long as this object exists.
  ZwinFakeInputDevice& d_;
};

// Whether an EnumDevices filter takes a device of this type.
bool Wanted(DWORD filter, DWORD devType) {
  // The filter is matched against the low byte of dwDevType.
  const DWORD type = GET_DIDEVICE_TYPE(devType);
  if (filter == DI8DEVCLASS_ALL) return true;
  if (filter == DI8DEVCLASS_KEYBOARD) return type == DI8DEVTYPE_KEYBOARD;
  if (filter == DI8DEVCLASS_POINTER) return type == DI8DEVTYPE_MOUSE;
  // Game controllers are the types 0x14 to 0x18, which takes in the gamepads that AddController
  // makes (0x15).
  if (filter == DI8DEVCLASS_GAMECTRL) return type >= DI8DEVTYPE_JOYSTICK && type <= DI8DEVTYPE_1STPERSON;
  // Any other filter is taken as a device type, so passing DI8DEVTYPE_MOUSE selects the mouse.
  return type == filter;
}

// Root object created by the hook. It logs under the "dinput." prefix and counts itself in
// liveDirectInputs.
class FakeDirectInput final : public ZwinDiObject<IDirectInput8A, IID_IDirectInput8A> {
 public:
  explicit FakeDirectInput(std::shared_ptr<State> state) : state_(std::move(state)) {
    ++state_->liveDirectInputs;
  }


  // Two answers are asked in turn: "dinput.CreateDevice" and then "<device>.CreateDevice", so a
  // test can fail creation of one device only. A GUID with no listed device gives
  // DIERR_DEVICENOTREG once both answers succeed.
  HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    const std::string name = DeviceText(*state_, instance);
    HRESULT hr = Call("CreateDevice", name);
    if (SUCCEEDED(hr)) hr = state_->log->Answer(name + ".CreateDevice");
    if (FAILED(hr)) return hr;
    ZwinFakeInputDevice* d = FindIn(*state_, instance);
    if (!d) return DIERR_DEVICENOTREG;
    *device = new FakeDevice(state_, d);
    return DI_OK;
  }
  // The callback receives copies gathered first, so a callback that adds a controller does not
  // disturb the loop over state_->devices. A null callback is refused only after logging.
  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                      DWORD flags) override {
    HRESULT hr = Call("EnumDevices", std::to_string(devType) + ", " + ZwinHex(flags));
    if (FAILED(hr)) return hr;
    if (!callback) return DIERR_INVALIDPARAM;
    std::vector<DIDEVICEINSTANCEA> list;
    for (const auto& d : state_->devices) {
      if (!Wanted(devType, d->instance.dwDevType)) continue;
      if ((flags & DIEDFL_ATTACHEDONLY) && !d->connected) continue;
      list.push_back(d->instance);
    }
    for (const auto& instance : list) {
      if (callback(&instance, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  HRESULT GetDeviceStatus(REFGUID instance) override {
    HRESULT hr = Call("GetDeviceStatus", DeviceText(*state_, instance));
    if (FAILED(hr)) return hr;
    ZwinFakeInputDevice* d = FindIn(*state_, instance);
    if (!d) return DIERR_DEVICENOTREG;
    // DI_NOTATTACHED equals S_FALSE, so a detached device still passes SUCCEEDED.
    return d->connected ? DI_OK : DI_NOTATTACHED;
  }
  HRESULT RunControlPanel(HWND, DWORD) override { return Call("RunControlPanel", ""); }
  HRESULT Initialize(HINSTANCE, DWORD version) override { return Call("Initialize", ZwinHex(version)); }
  // These three methods log and, unless a failure is scripted, report DIERR_UNSUPPORTED.
  HRESULT FindDevice(REFGUID, LPCSTR, LPGUID) override {
    HRESULT hr = Call("FindDevice", "");
    return FAILED(hr) ? hr : DIERR_UNSUPPORTED;
  }
  HRESULT EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                 DWORD) override {
    HRESULT hr = Call("EnumDevicesBySemantics", "");
    return FAILED(hr) ? hr : DIERR_UNSUPPORTED;
  }
  HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD,
                           LPVOID) override {
    HRESULT hr = Call("ConfigureDevices", "");
    return FAILED(hr) ? hr : DIERR_UNSUPPORTED;
  }

 private:
  ~FakeDirectInput() override { --state_->liveDirectInputs; }
  HRESULT Call(const char* method, const std::string& args) {
    state_->log->Record(std::string("dinput.") + method + "(" + args + ")");
    return state_->log->Answer(std::string("dinput.") + method);
  }

  std::shared_ptr<State> state_;
};

// Builds a device record with the given name, GUIDs and type; the caps always carry DIDC_ATTACHED,
// whatever the connected flag says.
std::unique_ptr<ZwinFakeInputDevice> NewDevice(std::string name, REFGUID instance, REFGUID product,
                                               DWORD devType, const char* productName) {
  auto d = std::make_unique<ZwinFakeInputDevice>();
  d->name = std::move(name);
  d->instance.dwSize = sizeof(DIDEVICEINSTANCEA);
  d->instance.guidInstance = instance;
  d->instance.guidProduct = product;
  d->instance.dwDevType = devType;
  // The product name serves as both the instance name and the product name; snprintf cuts it at
  // MAX_PATH - 1 characters.
  std::snprintf(d->instance.tszInstanceName, MAX_PATH, "%s", productName);
  std::snprintf(d->instance.tszProductName, MAX_PATH, "%s", productName);
  d->caps.dwSize = sizeof(DIDEVCAPS);
  d->caps.dwFlags = DIDC_ATTACHED;
  d->caps.dwDevType = devType;
  return d;
}

}  // namespace

// A null log is replaced by a fresh one, and log_ and State share that same log.
ZwinDirectInputDouble::ZwinDirectInputDouble(std::shared_ptr<ZwinCallLog> log)
    : log_(log ? std::move(log) : std::make_shared<ZwinCallLog>()),
      state_(std::make_shared<State>()) {
  state_->log = log_;
  auto keyboard = NewDevice("keyboard", GUID_SysKeyboard, GUID_SysKeyboard,
                            DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8), "Keyboard");
  // Only codes for which ZwinDikName returns non-empty text get a key name, which decides where
  // GetProperty(DIPROP_KEYNAME) succeeds.
  for (int dik = 0; dik < 256; ++dik) {
    const char* name = ZwinDikName(static_cast<BYTE>(dik));
    if (*name) keyboard->keyNames[static_cast<DWORD>(dik)] = name;
  }
  keyboard->caps.dwButtons = 256;
  keyboard->state.assign(256, 0);
  auto mouse = NewDevice("mouse", GUID_SysMouse, GUID_SysMouse,
                         DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_UNKNOWN << 8), "Mouse");
  mouse->caps.dwAxes = 3;
  mouse->caps.dwButtons = 8;
  mouse->state.assign(sizeof(DIMOUSESTATE2), 0);
  state_->devices.push_back(std::move(keyboard));
  state_->devices.push_back(std::move(mouse));

  // The lambda holds its own State pointer, so objects it creates keep working after the double is
  // destroyed.
  std::shared_ptr<State> state = state_;
  ZwinOverrideDirectInput([state](HINSTANCE, DWORD version, REFIID riid, LPVOID* out,
                                  LPUNKNOWN) -> HRESULT {
    state->log->Record("DirectInput8Create(" + ZwinHex(version) + ")");
    // The call is logged before out is checked. The version, the instance and the outer object are
    // not checked here.
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    HRESULT hr = state->log->Answer("DirectInput8Create");
    if (FAILED(hr)) return hr;
    if (riid != IID_IDirectInput8A) return DIERR_NOINTERFACE;
    *out = static_cast<IDirectInput8A*>(new FakeDirectInput(state));
    return DI_OK;
  });
}

// Removes the hook; objects already created keep their own State.
ZwinDirectInputDouble::~ZwinDirectInputDouble() { ZwinOverrideDirectInput(nullptr); }

// Relies on the constructor's push order: keyboard first, mouse second.
ZwinFakeInputDevice& ZwinDirectInputDouble::Keyboard() { return *state_->devices[0]; }
ZwinFakeInputDevice& ZwinDirectInputDouble::Mouse() { return *state_->devices[1]; }

ZwinFakeInputDevice& ZwinDirectInputDouble::AddController(const std::string& productName,
                                                          DWORD axes, DWORD buttons, DWORD povs,
                                                          bool polled) {
  // n starts at 1 and differs for each controller of this double. For example, the second
  // controller is "joystick2" with Data1 0xC0A70002, which keeps its instance GUID apart from the
  // first.
  const int n = ++state_->controllers;
  const GUID instance = {0xC0A70000u + static_cast<uint32_t>(n), 0x1D1A, 0x4E55,
                         {0x80, 0x00, 0x44, 0x6F, 0x75, 0x62, 0x6C, 0x65}};
  const GUID product = {0xB0D00000u + static_cast<uint32_t>(n), 0x0000, 0x0000,
                        {0x00, 0x00, 'P', 'I', 'D', 'V', 'I', 'D'}};
  auto d = NewDevice("joystick" + std::to_string(n), instance, product,
                     DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8), productName.c_str());
  d->caps.dwAxes = axes;
  d->caps.dwButtons = buttons;
  d->caps.dwPOVs = povs;
  if (polled) d->caps.dwFlags |= DIDC_POLLEDDEVICE;
  // Registers a 0..65535 range at offset 4·a for at most 8 axes. For example, axes 3 gives offsets
  // 0, 4 and 8 (X, Y and Z in DIJOYSTATE).
  for (DWORD a = 0; a < axes && a < 8; ++a) d->ranges[4 * a] = {0, 65535};
  d->state.assign(sizeof(DIJOYSTATE), 0);
  // All four POV slots start centred at offsets 32 to 44, whatever the povs count.
  for (DWORD p = 0; p < 4; ++p) {
    const DWORD centred = 0xFFFFFFFFu;
    std::memcpy(&d->state[DIJOFS_POV(p)], &centred, 4);
  }
  // The returned reference stays valid after later AddController calls because the device lives
  // behind a unique_ptr.
  state_->devices.push_back(std::move(d));
  return *state_->devices.back();
}

ZwinFakeInputDevice* ZwinDirectInputDouble::Find(REFGUID instance) {
  return FindIn(*state_, instance);
}

// Each push gets its own sequence number, and its timestamp is that number times 10. For example,
// the third push ever gets sequence 3 and time 30, so events come out in push order.
void ZwinDirectInputDouble::Push(ZwinFakeInputDevice& device, DWORD offset, DWORD value) {
  const DWORD sequence = ++state_->sequence;
  // uAppData is always 0.
  device.data.push_back(DIDEVICEOBJECTDATA{offset, value, sequence * 10, sequence, 0});
}

// Non-zero after a test means a FakeDirectInput was not released.
int ZwinDirectInputDouble::LiveDirectInputs() const { return state_->liveDirectInputs; }
