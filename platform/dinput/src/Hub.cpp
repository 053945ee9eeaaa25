// The input hub: takes the window layer's events, keeps the keyboard, mouse
// and controller state from them, and hands every change to the devices
// that are interested. Controllers are SDL joysticks, opened as they appear.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Input.h"
#include "win/user.h"
#include "win/zwin_dinput.h"
#include "win/zwin_user.h"

namespace zdin {

namespace {

// Joystick names come as UTF-8; DirectInput's ANSI records hold
// Windows-1252.
std::string ToAnsi(const char* utf8) {
  if (!utf8) return std::string();
  std::string out;
  if (char* converted = SDL_iconv_string("CP1252", "UTF-8", utf8, std::strlen(utf8) + 1)) {
    out = converted;
    SDL_free(converted);
    return out;
  }
  for (const char* p = utf8; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      out += *p;
    } else if ((c & 0xC0) != 0x80) {
      out += '?';  // one mark per character that has no ANSI form here
    }
  }
  return out;
}

DWORD TypeOf(SDL_Joystick* joystick) {
  switch (SDL_JoystickGetType(joystick)) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
      return DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8);
    case SDL_JOYSTICK_TYPE_WHEEL:
      return DI8DEVTYPE_DRIVING | (DI8DEVTYPEDRIVING_LIMITED << 8);
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE:
      return DI8DEVTYPE_FLIGHT | (DI8DEVTYPEFLIGHT_STICK << 8);
    default:
      return DI8DEVTYPE_JOYSTICK | (DI8DEVTYPEJOYSTICK_STANDARD << 8);
  }
}

// The instance GUID: SDL's GUID of the joystick (which names its kind), told
// apart from others of the same kind by their order.
GUID InstanceGuid(const SDL_JoystickGUID& sdl, int ordinal) {
  GUID g;
  static_assert(sizeof(g) == sizeof(sdl.data), "GUID sizes");
  std::memcpy(&g, sdl.data, sizeof(g));
  g.Data1 ^= static_cast<uint32_t>(ordinal) << 24;
  return g;
}

// The product GUID in DirectInput's form for USB devices: vendor and product
// id in the first field, "PIDVID" at the end.
GUID ProductGuid(SDL_Joystick* joystick) {
  const uint32_t ids = static_cast<uint32_t>(SDL_JoystickGetVendor(joystick)) |
                       (static_cast<uint32_t>(SDL_JoystickGetProduct(joystick)) << 16);
  return GUID{ids, 0x0000, 0x0000, {0x00, 0x00, 'P', 'I', 'D', 'V', 'I', 'D'}};
}

int Clamp(int value, int most) { return std::max(0, std::min(value, most)); }

}  // namespace

Hub& Hub::Get() {
  static Hub* hub = new Hub();  // lives to the end of the process
  return *hub;
}

void Hub::AddUser() {
  std::lock_guard<std::mutex> life(lifeMutex_);
  if (users_++ == 0) Start();
}

void Hub::RemoveUser() {
  std::lock_guard<std::mutex> life(lifeMutex_);
  if (users_ > 0 && --users_ == 0) Stop();
}

void Hub::Start() {
  joysticksUp_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (!joysticksUp_) {
    std::fprintf(stderr, "zwin: SDL joysticks cannot start (%s); no game controllers\n",
                 SDL_GetError());
  }
  token_ = ZwinSubscribeEvents([this](const SDL_Event& event) { OnEvent(event); });
  std::lock_guard<std::mutex> lock(mutex);
  keys_.fill(0);
  mouseButtons_.fill(0);
  havePointer_ = false;
  SyncJoysticks();
}

void Hub::Stop() {
  ZwinUnsubscribeEvents(token_);
  token_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& j : joysticks_) {
      if (j->handle) SDL_JoystickClose(j->handle);
    }
    joysticks_.clear();
  }
  if (joysticksUp_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  joysticksUp_ = false;
}

void Hub::Pump() {
  {
    std::lock_guard<std::mutex> life(lifeMutex_);
    if (users_ == 0) return;
    // Without SDL's event loop (the scripted back end) nobody else reads
    // SDL's queue: the joystick events are taken here and go through the
    // hub like every other event.
    if (joysticksUp_ && ZwinGetBackend() == ZwinBackend::Scripted) {
      SDL_JoystickUpdate();
      SDL_Event events[32];
      int n;
      while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYAXISMOTION,
                                 SDL_JOYBATTERYUPDATED)) > 0) {
        for (int i = 0; i < n; ++i) {
          events[i].common.timestamp = 0;  // SDL's ticks are not the manual clock
          ZwinInjectEvent(events[i]);
        }
      }
    }
  }
  ZwinPumpEvents();
  std::lock_guard<std::mutex> lock(mutex);
  SyncJoysticks();
}

void Hub::AddDevice(InputDevice* device) { devices_.push_back(device); }

void Hub::RemoveDevice(InputDevice* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

std::shared_ptr<Joystick> Hub::FindJoystick(REFGUID instance) const {
  for (const auto& j : joysticks_) {
    if (j->instance == instance) return j;
  }
  return nullptr;
}

Joystick* Hub::JoystickById(SDL_JoystickID id) {
  for (auto& j : joysticks_) {
    if (j->attached && j->id == id) return j.get();
  }
  return nullptr;
}

void Hub::SyncJoysticks() {
  if (!joysticksUp_) return;
  for (auto& j : joysticks_) {
    if (j->attached && !SDL_JoystickGetAttached(j->handle)) DetachJoystick(*j);
  }
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id >= 0 && !JoystickById(id)) OpenJoystick(i);
  }
}

void Hub::OpenJoystick(int deviceIndex) {
  SDL_Joystick* handle = SDL_JoystickOpen(deviceIndex);
  if (!handle) return;
  const SDL_JoystickGUID sdlGuid = SDL_JoystickGetGUID(handle);
  auto sameKind = [&](const Joystick& j) {
    return std::memcmp(j.sdlGuid.data, sdlGuid.data, sizeof(sdlGuid.data)) == 0;
  };
  // A joystick of a kind that was unplugged takes its old record again.
  std::shared_ptr<Joystick> record;
  int ordinal = 0;
  for (auto& j : joysticks_) {
    if (!sameKind(*j)) continue;
    if (!j->attached && !record) record = j;
    ++ordinal;
  }
  if (!record) {
    record = std::make_shared<Joystick>();
    record->sdlGuid = sdlGuid;
    record->instance = InstanceGuid(sdlGuid, ordinal);
    joysticks_.push_back(record);
  }
  Joystick& j = *record;
  j.handle = handle;
  j.id = SDL_JoystickInstanceID(handle);
  j.attached = true;
  j.product = ProductGuid(handle);
  j.name = ToAnsi(SDL_JoystickName(handle));
  j.devType = TypeOf(handle);
  j.usage = GET_DIDEVICE_TYPE(j.devType) == DI8DEVTYPE_GAMEPAD ? 5 : 4;
  j.axes = Clamp(SDL_JoystickNumAxes(handle), Joystick::kMaxAxes);
  j.povs = Clamp(SDL_JoystickNumHats(handle), Joystick::kMaxPovs);
  j.buttons = Clamp(SDL_JoystickNumButtons(handle), Joystick::kMaxButtons);
  // The state at opening comes from SDL; from then on from the events.
  for (int a = 0; a < j.axes; ++a) j.axis[a] = SDL_JoystickGetAxis(handle, a);
  for (int h = 0; h < j.povs; ++h) j.pov[h] = ZwinPovFromSdlHat(SDL_JoystickGetHat(handle, h));
  for (int b = 0; b < j.buttons; ++b) j.button[b] = SDL_JoystickGetButton(handle, b) ? 0x80 : 0;
}

void Hub::DetachJoystick(Joystick& joystick) {
  joystick.attached = false;
  if (joystick.handle) SDL_JoystickClose(joystick.handle);
  joystick.handle = nullptr;
  joystick.id = -1;
  joystick.axis.fill(0);
  joystick.pov.fill(0xFFFFFFFFu);
  joystick.button.fill(0);
  for (InputDevice* d : devices_) {
    if (d->Controller() == &joystick) d->OnUnplugged();
  }
}

bool Hub::HasFocus(HWND window) {
  const HWND foreground = GetForegroundWindow();
  // Once the window layer has caught up, its view holds again.
  if (focusLost_ && foreground != focusLost_) focusLost_ = nullptr;
  return foreground && foreground == window && foreground != focusLost_ && !IsIconic(foreground);
}

// The time an event happened on the clock of GetTickCount (the manual clock
// of the scripted back end): SDL stamps its events in its own ticks, and an
// input script with its own times; events made by hand carry none and take
// the time they are handed out.
Stamp Hub::NextStamp(const SDL_Event& event) {
  const DWORD now = ZwinGetClock();
  const Uint32 when = event.common.timestamp;
  DWORD time = now;
  if (when != 0) {
    if (ZwinGetBackend() == ZwinBackend::Sdl) {
      const Uint32 ticks = SDL_GetTicks();
      if (when <= ticks && ticks - when < 60000) time = now - (ticks - when);
    } else if (static_cast<int32_t>(when - now) <= 0) {
      time = when;
    }
  }
  return Stamp{time, ++sequence_};
}

void Hub::OnEvent(const SDL_Event& event) {
  std::lock_guard<std::mutex> lock(mutex);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // DirectInput reports changes only: SDL's key repeats are dropped.
      if (event.key.repeat) return;
      const BYTE dik = ZwinDikFromSdlScancode(event.key.keysym.scancode);
      const BYTE value = event.type == SDL_KEYDOWN ? 0x80 : 0;
      if (dik == 0 || keys_[dik] == value) return;
      keys_[dik] = value;
      const Stamp stamp = NextStamp(event);
      for (InputDevice* d : devices_) {
        if (d->DeviceKind() == Kind::Keyboard) d->OnButton(ObjectClass::Key, dik, value, stamp);
      }
      return;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      OnMouse(event);
      return;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      OnJoystickData(event);
      return;
    case SDL_JOYDEVICEADDED:
      SyncJoysticks();
      return;
    case SDL_JOYDEVICEREMOVED:
      if (Joystick* j = JoystickById(event.jdevice.which)) DetachJoystick(*j);
      return;
    case SDL_WINDOWEVENT: {
      const Uint8 what = event.window.event;
      const bool lost = what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_MINIMIZED ||
                        what == SDL_WINDOWEVENT_HIDDEN;
      if (!lost && what != SDL_WINDOWEVENT_FOCUS_GAINED) return;
      HWND window = event.window.windowID != 0 ? ZwinWindowFromId(event.window.windowID)
                                               : GetActiveWindow();
      if (!window) return;
      if (!lost) {
        if (focusLost_ == window) focusLost_ = nullptr;
        return;
      }
      // A window that loses the focus takes its foreground devices along,
      // even when it gets the focus back before the next read.
      focusLost_ = window;
      for (InputDevice* d : devices_) d->OnWindowDeactivated(window);
      return;
    }
    default:
      return;
  }
}

void Hub::OnMouse(const SDL_Event& event) {
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    const int button = ZwinDiMouseButtonFromSdl(event.button.button);
    const BYTE value = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
    if (button < 0 || mouseButtons_[button] == value) return;
    mouseButtons_[button] = value;
    const Stamp stamp = NextStamp(event);
    for (InputDevice* d : devices_) {
      if (d->DeviceKind() == Kind::Mouse) d->OnButton(ObjectClass::Button, button, value, stamp);
    }
    return;
  }
  LONG delta[3] = {0, 0, 0};
  if (event.type == SDL_MOUSEMOTION) {
    delta[0] = event.motion.xrel;
    delta[1] = event.motion.yrel;
    // Events made by hand often carry only the position: the movement is
    // then the step from the last position seen.
    if (delta[0] == 0 && delta[1] == 0 && havePointer_) {
      delta[0] = event.motion.x - pointerX_;
      delta[1] = event.motion.y - pointerY_;
    }
    havePointer_ = true;
    pointerX_ = event.motion.x;
    pointerY_ = event.motion.y;
  } else {
    // One notch is 120; SDL's flipped direction is turned back.
    const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                         : event.wheel.y;
    delta[2] = notches * 120;
  }
  if (delta[0] == 0 && delta[1] == 0 && delta[2] == 0) return;
  const Stamp stamp = NextStamp(event);
  for (InputDevice* d : devices_) {
    if (d->DeviceKind() == Kind::Mouse) d->OnMouseMove(delta, stamp);
  }
}

void Hub::OnJoystickData(const SDL_Event& event) {
  const SDL_JoystickID which = event.type == SDL_JOYAXISMOTION  ? event.jaxis.which
                              : event.type == SDL_JOYHATMOTION ? event.jhat.which
                                                               : event.jbutton.which;
  Joystick* j = JoystickById(which);
  if (!j) return;
  auto each = [&](auto call) {
    const Stamp stamp = NextStamp(event);
    for (InputDevice* d : devices_) {
      if (d->Controller() == j) call(d, stamp);
    }
  };
  if (event.type == SDL_JOYAXISMOTION) {
    const int a = event.jaxis.axis;
    if (a >= j->axes || j->axis[a] == event.jaxis.value) return;
    j->axis[a] = event.jaxis.value;
    each([&](InputDevice* d, const Stamp& s) { d->OnJoystickAxis(a, s); });
  } else if (event.type == SDL_JOYHATMOTION) {
    const int h = event.jhat.hat;
    const DWORD pov = ZwinPovFromSdlHat(event.jhat.value);
    if (h >= j->povs || j->pov[h] == pov) return;
    j->pov[h] = pov;
    each([&](InputDevice* d, const Stamp& s) { d->OnJoystickPov(h, s); });
  } else {
    const int b = event.jbutton.button;
    const BYTE value = event.type == SDL_JOYBUTTONDOWN ? 0x80 : 0;
    if (b >= j->buttons || j->button[b] == value) return;
    j->button[b] = value;
    each([&](InputDevice* d, const Stamp& s) { d->OnButton(ObjectClass::Button, b, value, s); });
  }
}

}  // namespace zdin
