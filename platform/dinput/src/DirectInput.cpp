// The DirectInput object: enumerates the keyboard, the mouse and the game
// controllers, reports whether a device is attached and creates devices.
#include "Input.h"
#include "win/dinput_object.h"
#include "win/zwin_dinput.h"

namespace zdin {

namespace {

// Only an exact match passes; an older number gives the old-version error, a newer one the beta
// error.
HRESULT CheckVersion(DWORD version) {
  if (version == DIRECTINPUT_VERSION) return DI_OK;
  return version < DIRECTINPUT_VERSION ? DIERR_OLDDIRECTINPUTVERSION : DIERR_BETADIRECTINPUTVERSION;
}

// Accepts a class filter up to the game-controller class, or one device type in the
// device-to-supplemental range.
bool ValidDeviceFilter(DWORD devType) {
  return devType <= DI8DEVCLASS_GAMECTRL ||
         (devType >= DI8DEVTYPE_DEVICE && devType <= DI8DEVTYPE_SUPPLEMENTAL);
}

// Whether a device of the given type is listed for an EnumDevices filter.
bool Wanted(DWORD filter, DWORD devType) {
  // Hub records hold a subtype in the second byte; the macro keeps only the low type byte, so a
  // gamepad record compares as a plain gamepad.
  const DWORD type = GET_DIDEVICE_TYPE(devType);
  switch (filter) {
    case DI8DEVCLASS_ALL: return true;
    case DI8DEVCLASS_DEVICE: return type == DI8DEVTYPE_DEVICE;
    case DI8DEVCLASS_POINTER: return type == DI8DEVTYPE_MOUSE || type == DI8DEVTYPE_SCREENPOINTER;
    case DI8DEVCLASS_KEYBOARD: return type == DI8DEVTYPE_KEYBOARD;
    case DI8DEVCLASS_GAMECTRL:
      // The gamepad, driving and flight types that TypeOf makes for SDL controllers all fall in
      // this range.
      return type >= DI8DEVTYPE_JOYSTICK && type <= DI8DEVTYPE_1STPERSON;
    // A filter that names one device type matches that type exactly.
    default: return type == filter;
  }
}

// Each live object is one hub user, which keeps the hub and SDL's joystick subsystem started.
class DirectInput final : public ZwinDiObject<IDirectInput8A, IID_IDirectInput8A> {
 public:
  DirectInput() { Hub::Get().AddUser(); }


  HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    Hub& hub = Hub::Get();
    // Pumping first lets a controller plugged in since the last call be found below.
    hub.Pump();
    // Taken before locking hub.mutex: the first user starts the hub, and Start locks that mutex
    // itself, which would deadlock here.
    hub.AddUser();  // for the device; given back below when none is made
    {
      std::lock_guard<std::mutex> lock(hub.mutex);
      InputDevice* made = nullptr;
      if (instance == GUID_SysKeyboard) {
        made = new InputDevice(Kind::Keyboard, instance, nullptr);
      } else if (instance == GUID_SysMouse) {
        made = new InputDevice(Kind::Mouse, instance, nullptr);
      } else if (auto joystick = hub.FindJoystick(instance)) {
        made = new InputDevice(Kind::Joystick, instance, std::move(joystick));
      }
      if (made) {
        // Registered under the lock, since OnEvent walks the device list holding the same mutex.
        hub.AddDevice(made);
        *device = made;
        return DI_OK;
      }
    }
    // Given back after the lock is released, because the last user stops the hub and Stop also
    // locks hub.mutex.
    hub.RemoveUser();
    return DIERR_DEVICENOTREG;
  }

  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref,
                      DWORD flags) override {
    constexpr DWORD kKnownFlags = DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK |
                                  DIEDFL_INCLUDEALIASES | DIEDFL_INCLUDEPHANTOMS |
                                  DIEDFL_INCLUDEHIDDEN;
    // Any flag bit outside the known set fails the whole call.
    if (!callback || !ValidDeviceFilter(devType) || (flags & ~kKnownFlags) != 0) {
      return DIERR_INVALIDPARAM;
    }
    // No device gives force feedback.
    if (flags & DIEDFL_FORCEFEEDBACK) return DI_OK;
    Hub& hub = Hub::Get();
    hub.Pump();
    // Instances are copied out under the lock and handed to the callback only after it is dropped.
    std::vector<DIDEVICEINSTANCEA> list;
    {
      std::lock_guard<std::mutex> lock(hub.mutex);
      auto add = [&](Kind kind, const Joystick* joystick) {
        DIDEVICEINSTANCEA instance;
        FillDeviceInstance(kind, joystick, &instance);
        if (Wanted(devType, instance.dwDevType)) list.push_back(instance);
      };
      add(Kind::Mouse, nullptr);
      add(Kind::Keyboard, nullptr);
      // Controllers that were unplugged stay known, as installed devices.
      for (const auto& j : hub.Joysticks()) {
        if (j->attached || !(flags & DIEDFL_ATTACHEDONLY)) add(Kind::Joystick, j.get());
      }
    }
    // The callback may call DirectInput again: no lock is held.
    for (const auto& instance : list) {
      if (callback(&instance, ref) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

  HRESULT GetDeviceStatus(REFGUID instance) override {
    // The system keyboard and mouse always count as attached; no SDL check is made for them.
    if (instance == GUID_SysKeyboard || instance == GUID_SysMouse) return DI_OK;
    Hub& hub = Hub::Get();
    hub.Pump();
    std::lock_guard<std::mutex> lock(hub.mutex);
    auto joystick = hub.FindJoystick(instance);
    if (!joystick) return DIERR_DEVICENOTREG;
    return joystick->attached ? DI_OK : DI_NOTATTACHED;
  }

  HRESULT RunControlPanel(HWND, DWORD) override { return DIERR_UNSUPPORTED; }
  HRESULT Initialize(HINSTANCE, DWORD version) override { return CheckVersion(version); }
  HRESULT FindDevice(REFGUID, LPCSTR, LPGUID) override { return DIERR_UNSUPPORTED; }
  HRESULT EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                 DWORD) override {
    return DIERR_UNSUPPORTED;
  }
  HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD,
                           LPVOID) override {
    return DIERR_UNSUPPORTED;
  }

 private:
  ~DirectInput() override { Hub::Get().RemoveUser(); }
};

ZwinDirectInputFactory& Override() {
  // Allocated once and never freed, so it can still be reached while static objects are being
  // destroyed.
  static ZwinDirectInputFactory* factory = new ZwinDirectInputFactory();
  return *factory;
}

std::mutex& OverrideMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

}  // namespace

IDirectInput8A* NewDirectInput() { return new DirectInput(); }

}  // namespace zdin

void ZwinOverrideDirectInput(ZwinDirectInputFactory factory) {
  std::lock_guard<std::mutex> lock(zdin::OverrideMutex());
  // A factory that tests false sends DirectInput8Create back to the built-in object.
  zdin::Override() = std::move(factory);
}

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out,
                           LPUNKNOWN outer) {
  // The factory is copied under the lock and called outside it, so a factory may itself call
  // ZwinOverrideDirectInput without deadlocking.
  ZwinDirectInputFactory factory;
  {
    std::lock_guard<std::mutex> lock(zdin::OverrideMutex());
    factory = zdin::Override();
  }
  if (factory) return factory(instance, version, riid, out, outer);
  if (!out) return DIERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DIERR_NOAGGREGATION;
  const HRESULT hr = zdin::CheckVersion(version);
  if (FAILED(hr)) return hr;
  if (riid != IID_IDirectInput8A) return DIERR_NOINTERFACE;
  *out = zdin::NewDirectInput();
  return DI_OK;
}
