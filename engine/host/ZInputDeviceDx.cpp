/*
 * Implements the DirectInput device work that the keyboard, mouse and controller classes share,
 * leaving them to say what each data-format offset means through the virtual hooks. Init creates,
 * configures and acquires the device and takes its first full state. Poll then reads buffered
 * changes each frame, lets the subclass's Apply update the button, axis and hat lists, and hands
 * each change to Deliver. Deliver calls the matching per-object callbacks, then every device
 * callback. BindToWindow moves the device to a new main window and reports what changed in the
 * meantime as changes, and the callback lists are changed only through the register and unregister
 * methods.
 */
#include "ZInputDeviceDx.h"

#include <algorithm>
#include <cstring>

#include "ZHostInternal.h"
#include "ZString.h"
#include "ZuvLog.h"
#include "ZuvTime.h"

namespace {


// DirectInput's object names are UTF-16; the engine's strings are UTF-8.
void AppendUtf8(ZString* out, const char16_t* text, size_t capacity) {
  // Stops at a zero unit or at capacity, so an unterminated buffer is not read past its end.
  for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
    uint32_t c = text[i];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, which is written as four bytes, and the low half is skipped.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < capacity && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = '?';  // half of a pair
    }
    char bytes[4];
    int n;
    // Standard UTF-8 lengths by range: 0xE9 becomes the two bytes C3 A9, since 0xC0 | (0xE9 >> 6)
    // is 0xC3 and 0x80 | (0xE9 & 0x3F) is 0xA9.
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
      n = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (c >> 18));
      bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
      n = 4;
    }
    out->Extend(bytes, static_cast<uint32_t>(n));
  }
}

// Fallback name prefixes, indexed by object kind in GetObjectName.
const char* const kKindWords[] = {"Button ", "Axis ", "Diff ", "POV "};

}  // namespace

// Unacquired before its reference is released so the device gives up its input first; DirectInput
// is released after the device that came from it.
ZInputDeviceDx::~ZInputDeviceDx() {
  if (m_pDevice) {
    m_pDevice->Unacquire();
    m_pDevice->Release();
  }
  if (m_pDirectInput) m_pDirectInput->Release();
}

HRESULT ZInputDeviceDx::Init(IDirectInput8* dinput, int32_t deviceNumber, const GUID* instance) {
  if (!dinput || !instance) return E_POINTER;
  // Once a device exists Init refuses; a device created before a later step failed stays, so Init
  // cannot be retried on the same object.
  if (m_pDevice) return DIERR_ALREADYINITIALIZED;
  // The new interface gets its AddRef before any previous one is released, so passing the same
  // interface again cannot drop it to zero.
  dinput->AddRef();
  if (m_pDirectInput) m_pDirectInput->Release();
  m_pDirectInput = dinput;
  m_deviceNumber = deviceNumber;
  m_instance = *instance;

  HRESULT hr = dinput->CreateDevice(m_instance, &m_pDevice, nullptr);
  if (FAILED(hr)) {
    // Cleared so that a failed creation leaves the object uninitialized in the eyes of Poll and
    // the other methods.
    m_pDevice = nullptr;
    LogErrorStream().PrintF("Error creating %s device : 0x%.8x\n", Word(), hr);
    return hr;
  }
  // Capabilities come first, so the subclass can size its state lists before anything is read into
  // them.
  ReadCapabilities();
  hr = m_pDevice->SetDataFormat(Format());
  if (FAILED(hr)) {
    LogErrorStream().PrintF("Error setting %s data format : 0x%.8x\n", Word(), hr);
    return hr;
  }
  // Sets the buffer to hold up to kBufferSize changes between reads; like the data format, it is
  // set before Acquire, because DirectInput refuses such property changes on an acquired device.
  DIPROPDWORD buffer{};
  buffer.diph.dwSize = sizeof(DIPROPDWORD);
  buffer.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  buffer.diph.dwObj = 0;
  buffer.diph.dwHow = DIPH_DEVICE;
  buffer.dwData = kBufferSize;
  hr = m_pDevice->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
  if (FAILED(hr)) {
    LogErrorStream().PrintF("Error setting %s buffer size : 0x%.8x\n", Word(), hr);
    return hr;
  }
  // Remembered so that Poll can tell when the main window has been replaced.
  m_window = ZuvGetMainHwnd();
  hr = m_pDevice->SetCooperativeLevel(m_window, CooperativeLevel());
  if (FAILED(hr)) {
    LogErrorStream().PrintF("Error setting %s cooperative level : 0x%.8x\n", Word(), hr);
    return hr;
  }
  // Ranges come after the cooperative level and before Acquire, while properties can still be set.
  ReadRanges();
  hr = m_pDevice->Acquire();
  if (FAILED(hr)) {
    LogErrorStream().PrintF("Error Acquiring %s device : 0x%.8x\n", Word(), hr);
    return hr;
  }
  // A full snapshot after acquisition seeds the lists, since the buffered read reports only later
  // changes.
  std::vector<uint8_t> state(StateSize(), 0);
  hr = m_pDevice->GetDeviceState(StateSize(), state.data());
  if (FAILED(hr)) {
    LogErrorStream().PrintF("Error getting initial device state : 0x%.8x\n", hr);
    return hr;
  }
  StoreInitialState(state.data());
  return S_OK;
}

bool ZInputDeviceDx::IsConnected() {
  // Connected only when the device was created and DirectInput reports its instance as attached.
  return m_pDirectInput && m_pDevice && m_pDirectInput->GetDeviceStatus(m_instance) == DI_OK;
}

HRESULT ZInputDeviceDx::Poll(ZInputDeviceState** state) {
  // The out state is cleared first, so a failure never leaves a stale pointer.
  if (state) *state = nullptr;
  if (!m_pDevice) return DIERR_NOTINITIALIZED;
  // Callbacks run from here may release the last other reference to this device.
  ZHoldWhileCalling hold(static_cast<IZInputDevice*>(this));
  const HWND mainWindow = ZuvGetMainHwnd();
  // A null main window keeps the old binding; a different window is bound first, so the read below
  // uses it.
  if (mainWindow && mainWindow != m_window) BindToWindow(mainWindow);
  BeforeRead();
  DWORD count = kBufferSize;
  // Flags 0 removes the returned items from DirectInput's buffer; count goes in as the capacity
  // and comes back as the number read.
  HRESULT hr = m_pDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), m_buffer, &count, 0);
  if (FAILED(hr)) {
    // Lost (the window lost the focus, or the device was unplugged):
    // acquire once and read again; the next frame tries anew.
    HRESULT acquired = m_pDevice->Acquire();
    if (FAILED(acquired)) return acquired;
    count = kBufferSize;
    hr = m_pDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), m_buffer, &count, 0);
    if (FAILED(hr)) return hr;
  }
  // Clamped to the array, so the loop never indexes past m_buffer.
  count = std::min(count, kBufferSize);
  for (DWORD i = 0; i < count; ++i) {
    Change change;
    // Offsets that Apply does not recognise are skipped without any callback.
    if (Apply(m_buffer[i].dwOfs, m_buffer[i].dwData, &change)) Deliver(change);
  }
  // The device itself is the state, through its ZInputDeviceState base.
  if (state) *state = this;
  return S_OK;
}

HRESULT ZInputDeviceDx::BindToWindow(HWND window) {
  if (!m_pDevice) return DIERR_NOTINITIALIZED;
  ZHoldWhileCalling hold(static_cast<IZInputDevice*>(this));
  // The window is stored before the cooperative level is tried, so a window that fails is not
  // retried by every Poll.
  m_window = window;
  // Unacquired first, because DirectInput accepts a new cooperative level only on an unacquired
  // device.
  m_pDevice->Unacquire();
  HRESULT hr = m_pDevice->SetCooperativeLevel(window, CooperativeLevel());
  if (FAILED(hr)) {
    LogErrorStream().PrintF("Error setting %s cooperative level : 0x%.8x\n", Word(), hr);
    return hr;
  }
  // A failed Acquire or snapshot still answers S_OK: the lists stay as they were and the next Poll
  // tries acquisition again.
  if (FAILED(m_pDevice->Acquire())) return S_OK;
  std::vector<uint8_t> state(StateSize(), 0);
  if (FAILED(m_pDevice->GetDeviceState(StateSize(), state.data()))) return S_OK;
  // What the game saw last, against what is true now.
  const std::vector<uint8_t> buttons = m_buttons;
  const std::vector<float> axes = m_axes;
  const std::vector<float> hats = m_hats;
  // The copies above were taken first because this call overwrites the lists with the fresh
  // snapshot.
  StoreInitialState(state.data());
  // Axis and hat values travel in the callback's integer value as the float's bit pattern.
  auto bits = [](float value) {
    uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
  };
  // Only indices present in both the old and the new lists are compared, and a button counts only
  // as zero or non-zero: 0 to 128 is reported as value 1, while 128 to 200 is not reported.
  for (size_t i = 0; i < buttons.size() && i < m_buttons.size(); ++i)
    if ((buttons[i] != 0) != (m_buttons[i] != 0))
      Deliver(Change{kInputObjectButton, static_cast<int32_t>(i), m_buttons[i] != 0 ? 1u : 0u});
  for (size_t i = 0; i < axes.size() && i < m_axes.size(); ++i)
    if (axes[i] != m_axes[i]) Deliver(Change{kInputObjectAxis, static_cast<int32_t>(i), bits(m_axes[i])});
  for (size_t i = 0; i < hats.size() && i < m_hats.size(); ++i)
    if (hats[i] != m_hats[i]) Deliver(Change{kInputObjectHat, static_cast<int32_t>(i), bits(m_hats[i])});
  return S_OK;
}

void ZInputDeviceDx::Deliver(const Change& change) {
  // By position, re-reading the size: a callback may register or unregister
  // callbacks while it runs. Each call gets its own copy of the record.
  for (size_t i = 0; i < m_objectCallbacks.size(); ++i) {
    ObjectCallback& entry = m_objectCallbacks[i];
    // A per-object callback fires only for its own kind and index; its stored value is set to the
    // latest change before the copy is made.
    if (entry.record.objectKind != change.kind || entry.record.objectIndex != change.index) continue;
    entry.record.value = change.value;
    ZInputCallbackRecord record = entry.record;
    entry.callback(this, &record);
  }
  for (size_t i = 0; i < m_deviceCallbacks.size(); ++i) {
    // Device callbacks get every change, each with a fresh record naming this device's type and
    // number.
    ZInputCallbackRecord record{Type(), change.kind, m_deviceNumber, change.index, change.value};
    m_deviceCallbacks[i](this, &record);
  }
}

bool ZInputDeviceDx::TakeDeviceType(ZInputCallbackRecord* record, const char* verb) {
  // A record for any device is narrowed to this device's type, so register and unregister compare
  // the same stored type.
  if (record->deviceType == kInputDeviceAny) record->deviceType = Type();
  if (record->deviceType == Type()) return true;
  LogErrorStream().PrintF("Failed to %s %s callback - wrong device specified.\n", verb, Word());
  return false;
}

HRESULT ZInputDeviceDx::RegisterCallback(ZInputCallback callback,
                                         const ZInputCallbackRecord* record) {
  if (!callback || !record) return E_POINTER;
  // Copied so the caller's record is left untouched when its device type is filled in.
  ZInputCallbackRecord copy = *record;
  if (!TakeDeviceType(&copy, "register")) return E_FAIL;
  // A record of a kind the device does not have could never match; it is
  // refused here rather than discovered while input is being read.
  if (!AllowsKind(copy.objectKind)) {
    LogErrorStream().PrintF("Failed to register %s callback - wrong object kind specified.\n",
                            Word());
    return E_INVALIDARG;
  }
  // Duplicates are kept, so each registration needs its own unregister.
  m_objectCallbacks.push_back(ObjectCallback{callback, copy});
  return S_OK;
}

HRESULT ZInputDeviceDx::UnregisterCallback(ZInputCallback callback,
                                           const ZInputCallbackRecord* record) {
  if (!record) return E_POINTER;
  ZInputCallbackRecord wanted = *record;
  if (!TakeDeviceType(&wanted, "unregister")) return E_FAIL;
  // The match leaves out the value, which Deliver overwrites on each change, and only the first
  // matching entry is removed.
  auto found = std::find_if(m_objectCallbacks.begin(), m_objectCallbacks.end(),
                            [&](const ObjectCallback& entry) {
                              const ZInputCallbackRecord& r = entry.record;
                              return entry.callback == callback &&
                                     r.deviceType == wanted.deviceType &&
                                     r.objectKind == wanted.objectKind &&
                                     r.deviceNumber == wanted.deviceNumber &&
                                     r.objectIndex == wanted.objectIndex;
                            });
  if (found == m_objectCallbacks.end()) {
    LogErrorStream() << "Failed to unregister callback - callback not found.\n";
    return E_FAIL;
  }
  m_objectCallbacks.erase(found);
  return S_OK;
}

HRESULT ZInputDeviceDx::RegisterDeviceCallback(ZInputCallback callback) {
  if (!callback) return E_POINTER;
  // There is no duplicate check: a callback registered twice is called twice.
  m_deviceCallbacks.push_back(callback);
  return S_OK;
}

HRESULT ZInputDeviceDx::UnregisterDeviceCallback(ZInputCallback callback) {
  // Removes one occurrence only.
  auto found = std::find(m_deviceCallbacks.begin(), m_deviceCallbacks.end(), callback);
  if (found == m_deviceCallbacks.end()) {
    LogErrorStream() << "Failed to unregister callback - callback not found.\n";
    return E_FAIL;
  }
  m_deviceCallbacks.erase(found);
  return S_OK;
}

HRESULT ZInputDeviceDx::GetObjectName(int32_t objectKind, int32_t objectIndex, ZString* name) {
  if (!name) return E_POINTER;
  // Emptied first, so the fallback below can tell whether DirectInput supplied a name.
  name->MakeEmpty();
  // Kinds outside the button-to-hat range get no name at all, not even the fallback.
  if (objectKind < kInputObjectButton || objectKind > kInputObjectHat) return E_FAIL;
  HRESULT hr;
  DWORD offset = 0;
  if (!m_pDevice) {
    hr = DIERR_NOTINITIALIZED;
  } else if (!ObjectOffset(objectKind, objectIndex, &offset)) {
    // Asking by an offset outside the object's own range would name another
    // object of the format.
    hr = DIERR_OBJECTNOTFOUND;
  } else {
    DIPROPSTRING text{};
    text.diph.dwSize = sizeof(DIPROPSTRING);
    text.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    text.diph.dwObj = offset;
    text.diph.dwHow = DIPH_BYOFFSET;
    hr = m_pDevice->GetProperty(DIPROP_KEYNAME, &text.diph);
    // MAX_PATH bounds the conversion to the size of the property's UTF-16 array.
    if (SUCCEEDED(hr)) AppendUtf8(name, text.wsz, MAX_PATH);
  }
  // Any failure or empty name still yields a generic name made of the kind word and the index,
  // such as "Axis 2", while hr reports the failure.
  if (name->IsEmpty()) name->PrintF("%s%d", kKindWords[objectKind], objectIndex);
  return hr;
}

HRESULT ZInputDeviceDx::GetName(ZString* name) {
  if (!name) return E_POINTER;
  if (!m_pDevice) return DIERR_NOTINITIALIZED;
  DIDEVICEINSTANCEA instance{};
  instance.dwSize = sizeof(DIDEVICEINSTANCEA);
  HRESULT hr = m_pDevice->GetDeviceInfo(&instance);
  if (FAILED(hr)) return hr;
  // strnlen is bounded by the array, so a name that fills it without a terminator is not read past
  // its end.
  name->Set(instance.tszInstanceName,
            static_cast<int>(strnlen(instance.tszInstanceName, sizeof(instance.tszInstanceName))));
  return S_OK;
}
