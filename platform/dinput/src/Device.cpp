// A DirectInput device: the keyboard, the mouse or one controller, with its
// data format, cooperative level, acquisition, immediate state and buffer.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Input.h"
#include "win/user.h"
#include "win/zwin_dinput.h"

namespace zdin {

namespace {

// Axis, button and POV bits: the only type bits the device's objects are matched on by Locate,
// EnumObjects and SetDataFormat.
constexpr DWORD kTypeBits = DIDFT_AXIS | DIDFT_BUTTON | DIDFT_POV;

// Keys and buttons take one byte of a data format, axes and POVs four. SetDataFormat uses this for
// both alignment and fit: in a 16-byte format an axis may sit at 12 but not at 14 or 16, while a
// button may sit at 15.
DWORD ObjectSize(ObjectClass cls) {
  return cls == ObjectClass::Key || cls == ObjectClass::Button ? 1 : 4;
}

// The top-level window a window belongs to.
HWND Root(HWND window) {
  // Climbs parents while the window has WS_CHILD. It stops at the first window without that style,
  // or at null, so a null or top-level window comes back unchanged.
  while (window && (GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) {
    window = GetParent(window);
  }
  return window;
}

}  // namespace

// axes_ and offsets_ are indexed like objects_. Every offset starts at -1, meaning no place in a
// data format, so nothing is read or buffered before SetDataFormat. The mouse starts in relative
// axis mode.
InputDevice::InputDevice(Kind kind, const GUID& instance, std::shared_ptr<Joystick> joystick)
    : kind_(kind), instance_(instance), joystick_(std::move(joystick)) {
  objects_ = ObjectsOf(kind_, joystick_.get());
  axes_.resize(objects_.size());
  offsets_.assign(objects_.size(), -1);
  if (kind_ == Kind::Mouse) axisMode_ = DIPROPAXISMODE_REL;
}

// Leaves the hub's device list under the hub mutex so no further event reaches this object.
// RemoveUser is called only after that lock is released.
InputDevice::~InputDevice() {
  Hub& hub = Hub::Get();
  {
    std::lock_guard<std::mutex> lock(hub.mutex);
    hub.RemoveDevice(this);
  }
  hub.RemoveUser();
}

// ---- Objects ----------------------------------------------------------------------

int InputDevice::FindObject(ObjectClass cls, int index) const {
  // Linear search by class and per-class index. -1 means the device has no such object, and
  // OnButton, OnJoystickAxis and OnJoystickPov then ignore the event.
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].cls == cls && objects_[i].index == index) return static_cast<int>(i);
  }
  return -1;
}

// Turns a property header into an object index. On DI_OK, -1 means the whole device, which only
// DIPH_DEVICE with dwObj 0 gives. DIPH_BYOFFSET matches the offsets of the current data format, so
// before SetDataFormat every lookup by offset answers DIERR_OBJECTNOTFOUND.
HRESULT InputDevice::Locate(const DIPROPHEADER& header, int* object) const {
  *object = -1;
  switch (header.dwHow) {
    case DIPH_DEVICE:
      return header.dwObj == 0 ? DI_OK : DIERR_INVALIDPARAM;
    case DIPH_BYOFFSET:
      for (size_t i = 0; i < objects_.size(); ++i) {
        if (offsets_[i] >= 0 && static_cast<DWORD>(offsets_[i]) == header.dwObj) {
          *object = static_cast<int>(i);
          return DI_OK;
        }
      }
      return DIERR_OBJECTNOTFOUND;
    case DIPH_BYID:
      for (size_t i = 0; i < objects_.size(); ++i) {
        const DWORD type = objects_[i].type;
        // By ID, the instance numbers must be equal and the requested type must share at least one
        // axis, button or POV bit with the object; the first such object wins.
        if (DIDFT_GETINSTANCE(type) == DIDFT_GETINSTANCE(header.dwObj) &&
            (DIDFT_GETTYPE(header.dwObj) & type & kTypeBits) != 0) {
          *object = static_cast<int>(i);
          return DI_OK;
        }
      }
      return DIERR_OBJECTNOTFOUND;
    default:
      return DIERR_INVALIDPARAM;
  }
}

void InputDevice::FillObject(int object, DIDEVICEOBJECTINSTANCEA* out) const {
  const DeviceObject& o = objects_[static_cast<size_t>(object)];
  // Zeroing first leaves every field not set here, such as the force-feedback ones, at 0.
  std::memset(out, 0, sizeof(*out));
  out->dwSize = sizeof(*out);
  out->guidType = *o.guid;
  // The native offset, not the offset the caller's data format assigned.
  out->dwOfs = o.nativeOffset;
  out->dwType = o.type;
  out->dwFlags = o.cls == ObjectClass::AbsAxis || o.cls == ObjectClass::RelAxis
                     ? DIDOI_ASPECTPOSITION
                     : 0;
  // snprintf cuts a long name to the field and always terminates it.
  std::snprintf(out->tszName, sizeof(out->tszName), "%s", o.name.c_str());
}

void InputDevice::FillInstance(DIDEVICEINSTANCEA* out) const {
  FillDeviceInstance(kind_, joystick_.get(), out);
}

// Accepts the current size or the older one ending before dwFFSamplePeriod. The hub is pumped
// before the lock so the attached flag reflects the latest hot-plug events. Counts come from the
// object list: keys count as buttons, and both axis classes as axes.
HRESULT InputDevice::GetCapabilities(LPDIDEVCAPS caps) {
  if (!caps) return DIERR_INVALIDPARAM;
  constexpr DWORD kOldSize = offsetof(DIDEVCAPS, dwFFSamplePeriod);
  if (caps->dwSize != sizeof(DIDEVCAPS) && caps->dwSize != kOldSize) return DIERR_INVALIDPARAM;
  Hub::Get().Pump();
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  DIDEVCAPS c{};
  c.dwSize = caps->dwSize;
  c.dwFlags = Attached() ? DIDC_ATTACHED : 0;
  DIDEVICEINSTANCEA instance;
  FillInstance(&instance);
  c.dwDevType = instance.dwDevType;
  for (const DeviceObject& o : objects_) {
    if (o.cls == ObjectClass::AbsAxis || o.cls == ObjectClass::RelAxis) ++c.dwAxes;
    if (o.cls == ObjectClass::Key || o.cls == ObjectClass::Button) ++c.dwButtons;
    if (o.cls == ObjectClass::Pov) ++c.dwPOVs;
  }
  // Copies only the caller's dwSize bytes, so an older, shorter struct is not overrun.
  std::memcpy(caps, &c, c.dwSize);
  return DI_OK;
}

HRESULT InputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref,
                                 DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  // No object is an actuator, a trigger, an output, a collection or an
  // alias, so asking for any of those lists nothing.
  constexpr DWORD kNone = DIDFT_FFACTUATOR | DIDFT_FFEFFECTTRIGGER | DIDFT_OUTPUT |
                          DIDFT_VENDORDEFINED | DIDFT_ALIAS | DIDFT_COLLECTION | DIDFT_NODATA;
  std::vector<DIDEVICEOBJECTINSTANCEA> list;
  {
    std::lock_guard<std::mutex> lock(Hub::Get().mutex);
    // The lock_guard releases the mutex on this early return too.
    if (flags & kNone) return DI_OK;
    // Zero means every object. Otherwise an object is listed when its type shares at least one of
    // the requested axis, button or POV bits.
    const DWORD wanted = flags & kTypeBits;
    for (size_t i = 0; i < objects_.size(); ++i) {
      if (wanted != 0 && (objects_[i].type & wanted) == 0) continue;
      list.emplace_back();
      FillObject(static_cast<int>(i), &list.back());
    }
  }
  // The callback may call the device again: no lock is held.
  for (const auto& o : list) {
    // A stop from the callback ends the listing; the call still answers DI_OK.
    if (callback(&o, ref) == DIENUM_STOP) break;
  }
  return DI_OK;
}

// Both the current and the older structure size are accepted. DIPH_DEVICE is refused because it
// names no object.
HRESULT InputDevice::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA object, DWORD obj, DWORD how) {
  constexpr DWORD kOldSize = offsetof(DIDEVICEOBJECTINSTANCEA, dwFFMaxForce);
  if (!object || (object->dwSize != sizeof(*object) && object->dwSize != kOldSize)) {
    return DIERR_INVALIDPARAM;
  }
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  if (how == DIPH_DEVICE) return DIERR_INVALIDPARAM;
  int index;
  // Builds a throwaway header in the order dwSize, dwHeaderSize, dwObj, dwHow so Locate can be
  // reused; Locate ignores its dwSize.
  const HRESULT hr = Locate(DIPROPHEADER{0, sizeof(DIPROPHEADER), obj, how}, &index);
  if (FAILED(hr)) return hr;
  DIDEVICEOBJECTINSTANCEA full;
  FillObject(index, &full);
  const DWORD size = object->dwSize;
  // The full record is copied up to the caller's size, then dwSize is put back so the caller keeps
  // its own size.
  std::memcpy(object, &full, size);
  object->dwSize = size;
  return DI_OK;
}

// Same size rules and truncating copy as GetObjectInfo, applied to the device record.
HRESULT InputDevice::GetDeviceInfo(LPDIDEVICEINSTANCEA instance) {
  constexpr DWORD kOldSize = offsetof(DIDEVICEINSTANCEA, guidFFDriver);
  if (!instance || (instance->dwSize != sizeof(*instance) && instance->dwSize != kOldSize)) {
    return DIERR_INVALIDPARAM;
  }
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  DIDEVICEINSTANCEA full;
  FillInstance(&full);
  const DWORD size = instance->dwSize;
  std::memcpy(instance, &full, size);
  instance->dwSize = size;
  return DI_OK;
}

// ---- Data format and cooperation ----------------------------------------------------

HRESULT InputDevice::SetDataFormat(LPCDIDATAFORMAT format) {
  // The format must have the standard struct sizes, a data size that is a non-zero multiple of 4
  // up to 0x10000, a bounded object count, and an object array whenever objects are listed.
  if (!format || format->dwSize != sizeof(DIDATAFORMAT) ||
      format->dwObjSize != sizeof(DIOBJECTDATAFORMAT) || format->dwDataSize == 0 ||
      format->dwDataSize % 4 != 0 || format->dwDataSize > 0x10000 ||
      format->dwNumObjs > 0x10000 || (format->dwNumObjs > 0 && !format->rgodf)) {
    return DIERR_INVALIDPARAM;
  }
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  // The format cannot change while the device is acquired.
  if (acquired_) return DIERR_ACQUIRED;
  // The new offsets are built in locals, so a failure part way through leaves the previous format
  // fully in force.
  std::vector<int32_t> offsets(objects_.size(), -1);
  std::vector<DWORD> absentPovs;
  // Each requested entry claims the first unclaimed object that shares its type bits (when any are
  // given), has its instance (unless the any-instance value 0xFFFF) and has its GUID (when one is
  // given).
  for (DWORD f = 0; f < format->dwNumObjs; ++f) {
    const DIOBJECTDATAFORMAT& want = format->rgodf[f];
    const DWORD type = DIDFT_GETTYPE(want.dwType) & kTypeBits;
    const DWORD instance = DIDFT_GETINSTANCE(want.dwType);
    int found = -1;
    for (size_t i = 0; i < objects_.size() && found < 0; ++i) {
      const DeviceObject& o = objects_[i];
      // Objects already claimed are skipped, so two entries both asking for any axis get the first
      // and second axes in turn.
      if (offsets[i] >= 0) continue;
      if (type != 0 && (o.type & type) == 0) continue;
      if (instance != 0xFFFF && DIDFT_GETINSTANCE(o.type) != instance) continue;
      if (want.pguid && *want.pguid != *o.guid) continue;
      found = static_cast<int>(i);
    }
    if (found < 0) {
      // A required entry with no match fails the whole call. An optional one is dropped, but an
      // optional POV still keeps its offset so GetDeviceState can write a centred value there.
      if (!(want.dwType & DIDFT_OPTIONAL)) return DIERR_INVALIDPARAM;
      if (type == DIDFT_POV) {
        // dwDataSize is at least 4 here, so the subtraction cannot wrap. For example, with 16
        // bytes an absent POV may sit at 0, 4, 8 or 12.
        if (want.dwOfs % 4 != 0 || want.dwOfs > format->dwDataSize - 4) return DIERR_INVALIDPARAM;
        absentPovs.push_back(want.dwOfs);
      }
      continue;
    }
    const DWORD size = ObjectSize(objects_[static_cast<size_t>(found)].cls);
    if (want.dwOfs % size != 0 || want.dwOfs > format->dwDataSize - size) {
      return DIERR_INVALIDPARAM;
    }
    offsets[static_cast<size_t>(found)] = static_cast<int32_t>(want.dwOfs);
  }
  offsets_ = std::move(offsets);
  absentPovs_ = std::move(absentPovs);
  dataSize_ = format->dwDataSize;
  haveFormat_ = true;
  // Neither flag keeps the current mouse mode. When both are set, relative wins because it is
  // applied last.
  if (kind_ == Kind::Mouse) {
    if (format->dwFlags & DIDF_ABSAXIS) axisMode_ = DIPROPAXISMODE_ABS;
    if (format->dwFlags & DIDF_RELAXIS) axisMode_ = DIPROPAXISMODE_REL;
  }
  // Buffered entries carry offsets of the old format, so they are discarded.
  buffer_.clear();
  overflow_ = false;
  return DI_OK;
}

HRESULT InputDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  const DWORD sharing = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
  const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
  // Only the low five cooperation bits are allowed, with exactly one of exclusive or nonexclusive
  // and exactly one of foreground or background.
  if ((flags & ~DWORD{0x1F}) != 0 || (sharing != DISCL_EXCLUSIVE && sharing != DISCL_NONEXCLUSIVE) ||
      (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND)) {
    return DIERR_INVALIDPARAM;
  }
  // The keyboard cannot be held exclusively in the background.
  if (kind_ == Kind::Keyboard && sharing == DISCL_EXCLUSIVE && focus == DISCL_BACKGROUND) {
    return DIERR_UNSUPPORTED;
  }
  // Foreground and exclusive levels follow a top-level window of the
  // process.
  if (flags & (DISCL_FOREGROUND | DISCL_EXCLUSIVE)) {
    // The window must exist and be its own top level. A nonexclusive background level may pass any
    // window, even null.
    if (!window || !IsWindow(window) || Root(window) != window) return E_HANDLE;
  }
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  // A new level does not release or recheck a current acquisition; it takes effect at the next
  // CheckForeground or Acquire.
  cooperation_ = flags;
  window_ = window;
  return DI_OK;
}

bool InputDevice::WindowIsForeground() const {
  // True only when the stored window still exists and the hub reports focus on its top-level
  // window.
  return IsWindow(window_) && Hub::Get().HasFocus(Root(window_));
}

void InputDevice::CheckForeground() {
  // Called with the hub mutex held, before every read and every Acquire. Only foreground devices
  // can be lost this way.
  if (acquired_ && (cooperation_ & DISCL_FOREGROUND) && !WindowIsForeground()) Lose();
}

void InputDevice::OnWindowDeactivated(HWND window) {
  // Compares the deactivated window with the top level of the device's own window.
  if (acquired_ && (cooperation_ & DISCL_FOREGROUND) && Root(window_) == window) Lose();
}

void InputDevice::OnUnplugged() {
  // Unplugging loses an acquired device, so its next read answers DIERR_INPUTLOST.
  if (acquired_) Lose();
}

// ---- Acquisition ---------------------------------------------------------------

HRESULT InputDevice::Acquire() {
  Hub& hub = Hub::Get();
  hub.Pump();
  std::lock_guard<std::mutex> lock(hub.mutex);
  // A data format must be set first.
  if (!haveFormat_) return DIERR_INVALIDPARAM;
  // Runs before the acquired test, so a foreground device whose window lost focus is dropped here
  // rather than answering DI_NOEFFECT.
  CheckForeground();
  if (acquired_) return DI_NOEFFECT;
  if (!Attached()) return DIERR_UNPLUGGED;
  if ((cooperation_ & DISCL_FOREGROUND) && !WindowIsForeground()) return DIERR_OTHERAPPHASPRIO;
  if (cooperation_ & DISCL_EXCLUSIVE) {
    // Only one device object holds a device exclusively.
    for (InputDevice* other : hub.Devices()) {
      if (other != this && other->kind_ == kind_ && other->joystick_ == joystick_ &&
          other->HoldsExclusively()) {
        return DIERR_OTHERAPPHASPRIO;
      }
    }
  }
  // Acquiring starts fresh: the buffer and overflow are cleared and relative movement is zeroed.
  // Each absolute axis records its current value, so only a later change of the scaled value gets
  // buffered.
  acquired_ = true;
  lost_ = false;
  buffer_.clear();
  overflow_ = false;
  std::fill(std::begin(relative_), std::end(relative_), 0);
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].cls == ObjectClass::AbsAxis) axes_[i].last = AxisValue(static_cast<int>(i));
  }
  return DI_OK;
}

HRESULT InputDevice::Unacquire() {
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  // Clears lost_ as well, so reads after an explicit Unacquire answer DIERR_NOTACQUIRED, not
  // DIERR_INPUTLOST.
  if (!acquired_) return DI_NOEFFECT;
  acquired_ = false;
  lost_ = false;
  buffer_.clear();
  overflow_ = false;
  return DI_OK;
}

void InputDevice::Lose() {
  // Called with the hub mutex held. The lost_ flag is what makes the next read report
  // DIERR_INPUTLOST once.
  acquired_ = false;
  lost_ = true;
  buffer_.clear();
  overflow_ = false;
}

// The first read after the device was taken away answers DIERR_INPUTLOST,
// later ones DIERR_NOTACQUIRED, until the device is acquired again.
HRESULT InputDevice::ReadFailure() {
  if (lost_) {
    lost_ = false;
    return DIERR_INPUTLOST;
  }
  return DIERR_NOTACQUIRED;
}

// ---- Input --------------------------------------------------------------------

LONG InputDevice::AxisValue(int object) const {
  const DeviceObject& o = objects_[static_cast<size_t>(object)];
  const AxisSettings& s = axes_[static_cast<size_t>(object)];
  // Used only for absolute-axis objects, which exist only on controllers. With range 0..65535, no
  // dead zone and full saturation, a raw -32768 gives 0 and a raw 0 gives 32768.
  return ZwinScaleAxis(joystick_->axis[static_cast<size_t>(o.index)], s.min, s.max, s.deadZone,
                       s.saturation);
}

void InputDevice::Append(int object, DWORD data, const Stamp& stamp) {
  const int32_t offset = offsets_[static_cast<size_t>(object)];
  // Nothing is queued while unacquired, for an object the current format leaves out, or when
  // buffering is off (size 0).
  if (!acquired_ || offset < 0 || bufferSize_ == 0) return;
  // A full buffer keeps the oldest changes; the next read reports the loss.
  if (buffer_.size() >= bufferSize_) {
    overflow_ = true;
    return;
  }
  // Entries hold the offset from the caller's data format plus the stamp's time and sequence.
  buffer_.push_back(DIDEVICEOBJECTDATA_DX3{static_cast<DWORD>(offset), data, stamp.time,
                                           stamp.sequence});
}

void InputDevice::OnButton(ObjectClass cls, int index, BYTE value, const Stamp& stamp) {
  const int object = FindObject(cls, index);
  if (object >= 0) Append(object, value, stamp);
}

void InputDevice::OnMouseMove(const LONG (&delta)[3], const Stamp& stamp) {
  // Movement is ignored while unacquired, so absolute_ does not follow the mouse then.
  if (!acquired_) return;
  for (int i = 0; i < 3; ++i) {
    if (delta[i] == 0) continue;
    // relative_ accumulates until the next GetDeviceState, while absolute_ keeps a running total.
    // With x at 100 and a delta of -5, relative mode buffers -5 (0xFFFFFFFB as a DWORD) and
    // absolute mode buffers 95.
    relative_[i] += delta[i];
    absolute_[i] += delta[i];
    const LONG value = axisMode_ == DIPROPAXISMODE_REL ? delta[i] : absolute_[i];
    Append(FindObject(ObjectClass::RelAxis, i), static_cast<DWORD>(value), stamp);
  }
}

void InputDevice::OnJoystickAxis(int axis, const Stamp& stamp) {
  const int object = FindObject(ObjectClass::AbsAxis, axis);
  if (object < 0) return;
  const LONG value = AxisValue(object);
  AxisSettings& s = axes_[static_cast<size_t>(object)];
  // Only a change of the scaled value is buffered. A raw movement that stays inside the dead zone
  // or beyond saturation adds nothing.
  if (value == s.last) return;
  s.last = value;
  Append(object, static_cast<DWORD>(value), stamp);
}

void InputDevice::OnJoystickPov(int pov, const Stamp& stamp) {
  const int object = FindObject(ObjectClass::Pov, pov);
  // The POV is buffered as the joystick currently reports it, in hundredths of a degree or
  // 0xFFFFFFFF.
  if (object >= 0) Append(object, joystick_->pov[static_cast<size_t>(pov)], stamp);
}

HRESULT InputDevice::GetDeviceState(DWORD size, LPVOID data) {
  // The hub is pumped so the state includes every event up to now; then the device is checked for
  // lost focus before its acquisition is checked.
  if (!data) return DIERR_INVALIDPARAM;
  Hub& hub = Hub::Get();
  hub.Pump();
  std::lock_guard<std::mutex> lock(hub.mutex);
  CheckForeground();
  if (!acquired_) return ReadFailure();
  // The size must equal the data format's size exactly.
  if (size != dataSize_) return DIERR_INVALIDPARAM;
  auto* bytes = static_cast<BYTE*>(data);
  // Zero-filling leaves unmapped bytes and absent optional objects at 0.
  std::memset(bytes, 0, size);
  auto put32 = [&](int32_t offset, DWORD value) { std::memcpy(bytes + offset, &value, 4); };
  // Absent optional POVs read as centred, written before the mapped objects.
  for (DWORD offset : absentPovs_) put32(static_cast<int32_t>(offset), 0xFFFFFFFFu);
  for (size_t i = 0; i < objects_.size(); ++i) {
    const int32_t offset = offsets_[i];
    if (offset < 0) continue;
    const DeviceObject& o = objects_[i];
    const size_t index = static_cast<size_t>(o.index);
    switch (o.cls) {
      case ObjectClass::Key:
        // Key and mouse button state comes from the hub, which keeps it from events. Controller
        // buttons come from the joystick.
        bytes[offset] = hub.Key(o.index);
        break;
      case ObjectClass::Button:
        bytes[offset] = kind_ == Kind::Mouse ? hub.MouseButton(o.index) : joystick_->button[index];
        break;
      case ObjectClass::RelAxis:
        // Relative mode returns movement since the last reading, absolute mode the running
        // position.
        put32(offset, static_cast<DWORD>(axisMode_ == DIPROPAXISMODE_REL ? relative_[index]
                                                                          : absolute_[index]));
        break;
      case ObjectClass::AbsAxis:
        put32(offset, static_cast<DWORD>(AxisValue(static_cast<int>(i))));
        break;
      case ObjectClass::Pov:
        put32(offset, joystick_->pov[index]);
        break;
    }
  }
  // Relative axes report the movement since the last reading.
  std::fill(std::begin(relative_), std::end(relative_), 0);
  return DI_OK;
}

HRESULT InputDevice::GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                                   DWORD flags) {
  // Only DIGDD_PEEK is allowed, and either the current or the DX3 record size.
  if (!inOut || (flags & ~DIGDD_PEEK) != 0 ||
      (objectDataSize != sizeof(DIDEVICEOBJECTDATA) &&
       objectDataSize != sizeof(DIDEVICEOBJECTDATA_DX3))) {
    return DIERR_INVALIDPARAM;
  }
  Hub& hub = Hub::Get();
  hub.Pump();
  std::lock_guard<std::mutex> lock(hub.mutex);
  CheckForeground();
  if (!acquired_) return ReadFailure();
  // Checked after acquisition, so an unacquired device reports that first.
  if (bufferSize_ == 0) return DIERR_NOTBUFFERED;
  // A null data pointer still counts and removes entries, so a large *inOut with null data empties
  // the buffer unless peeking.
  const DWORD count = static_cast<DWORD>(std::min<size_t>(*inOut, buffer_.size()));
  if (data) {
    auto* out = reinterpret_cast<BYTE*>(data);
    for (DWORD i = 0; i < count; ++i) {
      const DIDEVICEOBJECTDATA_DX3& e = buffer_[i];
      if (objectDataSize == sizeof(DIDEVICEOBJECTDATA)) {
        // The newer record gets a zero uAppData.
        reinterpret_cast<DIDEVICEOBJECTDATA*>(out)[i] =
            DIDEVICEOBJECTDATA{e.dwOfs, e.dwData, e.dwTimeStamp, e.dwSequence, 0};
      } else {
        reinterpret_cast<DIDEVICEOBJECTDATA_DX3*>(out)[i] = e;
      }
    }
  }
  *inOut = count;
  // Overflow is reported with the read that follows it, even when entries are returned. Only a
  // read that is not a peek clears it.
  const HRESULT hr = overflow_ ? DI_BUFFEROVERFLOW : DI_OK;
  if (!(flags & DIGDD_PEEK)) {
    // Exactly the returned entries are removed; the rest wait for the next call.
    buffer_.erase(buffer_.begin(), buffer_.begin() + count);
    overflow_ = false;
  }
  return hr;
}

HRESULT InputDevice::Poll() {
  Hub& hub = Hub::Get();
  // Poll pumps the hub and reports lost or unacquired devices just like a read.
  hub.Pump();
  std::lock_guard<std::mutex> lock(hub.mutex);
  CheckForeground();
  if (!acquired_) return ReadFailure();
  // Input arrives by events: no device needs polling.
  return DI_NOEFFECT;
}

// ---- Properties ---------------------------------------------------------------

HRESULT InputDevice::GetProperty(REFGUID property, LPDIPROPHEADER header) {
  // Both entry points check the header size and take the hub mutex; the Locked variants hold the
  // actual logic.
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  return GetPropertyLocked(property, header);
}

HRESULT InputDevice::SetProperty(REFGUID property, LPCDIPROPHEADER header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(Hub::Get().mutex);
  return SetPropertyLocked(property, header);
}

HRESULT InputDevice::GetPropertyLocked(REFGUID property, LPDIPROPHEADER header) {
  int object;
  const bool isDword = property == DIPROP_BUFFERSIZE || property == DIPROP_AXISMODE ||
                       property == DIPROP_GRANULARITY || property == DIPROP_DEADZONE ||
                       property == DIPROP_SATURATION;
  const bool isRange = property == DIPROP_RANGE;
  const bool isString = property == DIPROP_KEYNAME;
  if (!isDword && !isRange && !isString) return DIERR_UNSUPPORTED;
  // The caller's dwSize must match the property's struct exactly, for example sizeof(DIPROPRANGE)
  // for DIPROP_RANGE.
  const DWORD size = isDword ? sizeof(DIPROPDWORD) : isRange ? sizeof(DIPROPRANGE)
                                                             : sizeof(DIPROPSTRING);
  if (header->dwSize != size) return DIERR_INVALIDPARAM;
  HRESULT hr = Locate(*header, &object);
  if (FAILED(hr)) return hr;
  auto* dword = reinterpret_cast<DIPROPDWORD*>(header);
  // The Key default for the whole device is never used, because every branch that reads cls first
  // requires an object.
  const ObjectClass cls = object >= 0 ? objects_[static_cast<size_t>(object)].cls : ObjectClass::Key;
  const AxisSettings* axis = object >= 0 ? &axes_[static_cast<size_t>(object)] : nullptr;

  if (property == DIPROP_BUFFERSIZE || property == DIPROP_AXISMODE) {
    // Buffer size and axis mode belong to the whole device; naming an object is refused.
    if (object >= 0) return DIERR_INVALIDPARAM;
    if (property == DIPROP_BUFFERSIZE) {
      dword->dwData = bufferSize_;
    } else {
      if (kind_ == Kind::Keyboard) return DIERR_UNSUPPORTED;
      dword->dwData = axisMode_;
    }
    return DI_OK;
  }
  if (property == DIPROP_KEYNAME) {
    if (object < 0) return DIERR_INVALIDPARAM;
    auto* text = reinterpret_cast<DIPROPSTRING*>(header);
    const std::string& name = objects_[static_cast<size_t>(object)].name;
    // The name is widened byte by byte, cut to MAX_PATH - 1 characters and terminated.
    size_t n = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
    for (size_t i = 0; i < n; ++i) text->wsz[i] = static_cast<unsigned char>(name[i]);
    text->wsz[n] = 0;
    return DI_OK;
  }
  if (property == DIPROP_GRANULARITY) {
    if (object < 0 || (cls != ObjectClass::AbsAxis && cls != ObjectClass::RelAxis)) {
      return DIERR_UNSUPPORTED;
    }
    // The mouse wheel (axis index 2) reports a granularity of 120, every other axis 1.
    const bool wheel = kind_ == Kind::Mouse && objects_[static_cast<size_t>(object)].index == 2;
    dword->dwData = wheel ? 120 : 1;
    return DI_OK;
  }
  // Range, dead zone and saturation belong to one absolute axis.
  if (object < 0 || cls != ObjectClass::AbsAxis) return DIERR_UNSUPPORTED;
  if (isRange) {
    auto* range = reinterpret_cast<DIPROPRANGE*>(header);
    range->lMin = axis->min;
    range->lMax = axis->max;
  } else {
    dword->dwData = property == DIPROP_DEADZONE ? axis->deadZone : axis->saturation;
  }
  return DI_OK;
}

HRESULT InputDevice::SetPropertyLocked(REFGUID property, LPCDIPROPHEADER header) {
  int object;
  // Key names and granularity can only be read.
  if (property == DIPROP_KEYNAME || property == DIPROP_GRANULARITY) return DIERR_READONLY;
  const bool isRange = property == DIPROP_RANGE;
  const bool isDword = property == DIPROP_BUFFERSIZE || property == DIPROP_AXISMODE ||
                       property == DIPROP_DEADZONE || property == DIPROP_SATURATION;
  if (!isRange && !isDword) return DIERR_UNSUPPORTED;
  if (header->dwSize != (isRange ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) {
    return DIERR_INVALIDPARAM;
  }
  HRESULT hr = Locate(*header, &object);
  if (FAILED(hr)) return hr;
  const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;

  if (property == DIPROP_BUFFERSIZE) {
    if (object >= 0) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    // Requests above kMaxBufferSize are capped and answer DI_PROPNOEFFECT. Any size change
    // discards buffered entries.
    bufferSize_ = std::min(value, kMaxBufferSize);
    buffer_.clear();
    overflow_ = false;
    return value > kMaxBufferSize ? DI_PROPNOEFFECT : DI_OK;
  }
  if (property == DIPROP_AXISMODE) {
    // Only the absolute and relative modes exist; the mode is device-wide and fixed while
    // acquired.
    if (object >= 0 || value > DIPROPAXISMODE_REL) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    if (kind_ == Kind::Keyboard) return DIERR_UNSUPPORTED;
    // Controller axes report positions only.
    if (kind_ == Kind::Joystick) return value == DIPROPAXISMODE_ABS ? DI_OK : DIERR_UNSUPPORTED;
    axisMode_ = value;
    return DI_OK;
  }
  // Range, dead zone and saturation: one absolute axis, or all of them.
  std::vector<size_t> targets;
  // The whole device targets every absolute axis. A named object that is not an absolute axis
  // leaves no target and answers DIERR_UNSUPPORTED.
  for (size_t i = 0; i < objects_.size(); ++i) {
    if ((object < 0 || static_cast<size_t>(object) == i) &&
        objects_[i].cls == ObjectClass::AbsAxis) {
      targets.push_back(i);
    }
  }
  if (targets.empty()) return DIERR_UNSUPPORTED;
  if (isRange) {
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    // Values are checked before any axis changes, so a failure changes nothing. A range needs min
    // < max; dead zone and saturation may be at most 10000.
    if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
  } else if (value > 10000) {
    return DIERR_INVALIDPARAM;
  }
  for (size_t i : targets) {
    AxisSettings& s = axes_[i];
    if (isRange) {
      s.min = reinterpret_cast<const DIPROPRANGE*>(header)->lMin;
      s.max = reinterpret_cast<const DIPROPRANGE*>(header)->lMax;
    } else if (property == DIPROP_DEADZONE) {
      s.deadZone = value;
    } else {
      s.saturation = value;
    }
    // Changing the scale is not a change of the input.
    s.last = AxisValue(static_cast<int>(i));
  }
  return DI_OK;
}

// ---- What the stand-in does not provide ---------------------------------------------

HRESULT InputDevice::SetEventNotification(HANDLE) { return DIERR_UNSUPPORTED; }
// Event notification and the control panel are not offered.
HRESULT InputDevice::RunControlPanel(HWND, DWORD) { return DIERR_UNSUPPORTED; }

HRESULT InputDevice::Initialize(HINSTANCE, DWORD version, REFGUID guid) {
  // The version must equal DIRECTINPUT_VERSION exactly. The device counts as already initialized:
  // S_FALSE for its own GUID, DIERR_ALREADYINITIALIZED for any other.
  if (version != DIRECTINPUT_VERSION) {
    return version < DIRECTINPUT_VERSION ? DIERR_OLDDIRECTINPUTVERSION
                                         : DIERR_BETADIRECTINPUTVERSION;
  }
  return guid == instance_ ? S_FALSE : DIERR_ALREADYINITIALIZED;
}

HRESULT InputDevice::CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT* out, LPUNKNOWN) {
  // The output is cleared so a caller that ignores the failure finds no stale pointer.
  if (out) *out = nullptr;
  return DIERR_UNSUPPORTED;
}
// No device has effects, so enumeration succeeds without calling the callback.
HRESULT InputDevice::EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) { return DI_OK; }
HRESULT InputDevice::GetEffectInfo(LPDIEFFECTINFOA, REFGUID) { return DIERR_UNSUPPORTED; }
HRESULT InputDevice::GetForceFeedbackState(LPDWORD) { return DIERR_UNSUPPORTED; }
HRESULT InputDevice::SendForceFeedbackCommand(DWORD) { return DIERR_UNSUPPORTED; }
// No effect objects are ever created, so this succeeds without calling the callback.
HRESULT InputDevice::EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID,
                                              DWORD) {
  return DI_OK;
}
HRESULT InputDevice::Escape(LPDIEFFESCAPE) { return DIERR_UNSUPPORTED; }
HRESULT InputDevice::SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD inOut, DWORD) {
  // Nothing is sent, so the count reported back is 0.
  if (inOut) *inOut = 0;
  return DIERR_UNSUPPORTED;
}
HRESULT InputDevice::EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) {
  return DIERR_UNSUPPORTED;
}
HRESULT InputDevice::WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) {
  return DIERR_UNSUPPORTED;
}
// Action maps and device images are not offered.
HRESULT InputDevice::BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT InputDevice::SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) { return DIERR_UNSUPPORTED; }
HRESULT InputDevice::GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) { return DIERR_UNSUPPORTED; }

}  // namespace zdin
