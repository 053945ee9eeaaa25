// The inside of the DirectInput stand-in: the input hub that keeps the
// keyboard, mouse and controller state from the window layer's events, the
// controllers it knows, and the device and DirectInput objects.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/dinput.h"
#include "win/dinput_object.h"

namespace zdin {

enum class Kind { Keyboard, Mouse, Joystick };

// When and in which group a change happened; changes of one event share a
// sequence number.
struct Stamp {
  DWORD time;
  DWORD sequence;
};

// One SDL joystick as a DirectInput game controller. The record outlives an
// unplugging: when a joystick of the same kind comes back it takes the
// record (and so the instance GUID) again.
struct Joystick {
  static constexpr int kMaxAxes = 8;
  static constexpr int kMaxPovs = 4;
  static constexpr int kMaxButtons = 128;

  GUID instance{};
  GUID product{};
  SDL_JoystickGUID sdlGuid{};
  SDL_JoystickID id = -1;
  SDL_Joystick* handle = nullptr;
  bool attached = false;
  std::string name;  // Windows-1252
  DWORD devType = 0;
  WORD usage = 0;
  int axes = 0;
  int povs = 0;
  int buttons = 0;
  std::array<int, kMaxAxes> axis{};  // SDL values, -32768..32767
  std::array<DWORD, kMaxPovs> pov{};
  std::array<BYTE, kMaxButtons> button{};
};

class InputDevice;

// The process-wide input state. Everything below `mutex` is guarded by it,
// and so are the devices' own data; the hub calls the devices with it held.
class Hub {
 public:
  static Hub& Get();

  // DirectInput objects and devices count as users: the first one
  // subscribes to the window layer's events and starts SDL's joysticks,
  // the last one stops both.
  void AddUser();
  void RemoveUser();
  // Hands every waiting event to the consumers (this layer among them) and
  // brings the controller list up to date. Call without holding `mutex`.
  void Pump();

  std::mutex mutex;
  void AddDevice(InputDevice* device);
  void RemoveDevice(InputDevice* device);
  const std::vector<InputDevice*>& Devices() const { return devices_; }
  const std::vector<std::shared_ptr<Joystick>>& Joysticks() const { return joysticks_; }
  std::shared_ptr<Joystick> FindJoystick(REFGUID instance) const;
  BYTE Key(int dik) const { return keys_[static_cast<size_t>(dik)]; }
  BYTE MouseButton(int button) const { return mouseButtons_[static_cast<size_t>(button)]; }
  // Whether a top-level window has the focus. The window layer turns the
  // focus events of a pump into activation only at its next message
  // retrieval; until then the focus loss the hub saw decides.
  bool HasFocus(HWND window);

 private:
  Hub() = default;
  void Start();
  void Stop();
  void OnEvent(const SDL_Event& event);
  void SyncJoysticks();
  void OpenJoystick(int deviceIndex);
  void DetachJoystick(Joystick& joystick);
  Joystick* JoystickById(SDL_JoystickID id);
  Stamp NextStamp(const SDL_Event& event);
  void OnMouse(const SDL_Event& event);
  void OnJoystickData(const SDL_Event& event);

  std::mutex lifeMutex_;  // taken before `mutex`
  int users_ = 0;
  int token_ = 0;
  bool joysticksUp_ = false;

  std::vector<InputDevice*> devices_;
  std::vector<std::shared_ptr<Joystick>> joysticks_;
  std::array<BYTE, 256> keys_{};
  std::array<BYTE, 8> mouseButtons_{};
  HWND focusLost_ = nullptr;
  bool havePointer_ = false;
  int pointerX_ = 0;
  int pointerY_ = 0;
  DWORD sequence_ = 0;
};

// What kind of input an object gives.
enum class ObjectClass { Key, RelAxis, AbsAxis, Button, Pov };

// One key, axis, button or POV of a device. Its native offset is where the
// predefined format of its device puts it.
struct DeviceObject {
  const GUID* guid;
  DWORD type;  // DIDFT_ type bits with the instance number
  ObjectClass cls;
  int index;  // key code, or the axis, button or POV number
  DWORD nativeOffset;
  std::string name;
};

// The properties of an absolute axis and the value last reported.
struct AxisSettings {
  LONG min = 0;
  LONG max = 65535;
  DWORD deadZone = 0;
  DWORD saturation = 10000;
  LONG last = 0;
};

class InputDevice final : public ZwinDiObject<IDirectInputDevice8A, IID_IDirectInputDevice8A> {
 public:
  // Made with the hub's mutex held, by a caller that counted it as a user
  // of the hub and adds it to the hub's devices; its release undoes both.
  InputDevice(Kind kind, const GUID& instance, std::shared_ptr<Joystick> joystick);

  HRESULT GetCapabilities(LPDIDEVCAPS caps) override;
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override;
  HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) override;
  HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, LPVOID data) override;
  HRESULT GetDeviceData(DWORD objectDataSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut,
                        DWORD flags) override;
  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
  HRESULT SetEventNotification(HANDLE event) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA object, DWORD obj, DWORD how) override;
  HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) override;
  HRESULT RunControlPanel(HWND owner, DWORD flags) override;
  HRESULT Initialize(HINSTANCE instance, DWORD version, REFGUID guid) override;
  HRESULT CreateEffect(REFGUID effect, LPCDIEFFECT params, LPDIRECTINPUTEFFECT* out,
                       LPUNKNOWN outer) override;
  HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA callback, LPVOID ref, DWORD type) override;
  HRESULT GetEffectInfo(LPDIEFFECTINFOA info, REFGUID effect) override;
  HRESULT GetForceFeedbackState(LPDWORD state) override;
  HRESULT SendForceFeedbackCommand(DWORD command) override;
  HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                   DWORD flags) override;
  HRESULT Escape(LPDIEFFESCAPE escape) override;
  HRESULT Poll() override;
  HRESULT SendDeviceData(DWORD objectDataSize, LPCDIDEVICEOBJECTDATA data, LPDWORD inOut,
                         DWORD flags) override;
  HRESULT EnumEffectsInFile(LPCSTR fileName, LPDIENUMEFFECTSINFILECALLBACK callback, LPVOID ref,
                            DWORD flags) override;
  HRESULT WriteEffectToFile(LPCSTR fileName, DWORD entries, LPDIFILEEFFECT effects,
                            DWORD flags) override;
  HRESULT BuildActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) override;
  HRESULT SetActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) override;
  HRESULT GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA header) override;

  // Called by the hub with its mutex held.
  Kind DeviceKind() const { return kind_; }
  const Joystick* Controller() const { return joystick_.get(); }
  bool HoldsExclusively() const { return acquired_ && (cooperation_ & DISCL_EXCLUSIVE) != 0; }
  void OnButton(ObjectClass cls, int index, BYTE value, const Stamp& stamp);
  void OnMouseMove(const LONG (&delta)[3], const Stamp& stamp);
  void OnJoystickAxis(int axis, const Stamp& stamp);
  void OnJoystickPov(int pov, const Stamp& stamp);
  void OnWindowDeactivated(HWND window);
  void OnUnplugged();

 private:
  ~InputDevice() override;

  int FindObject(ObjectClass cls, int index) const;
  HRESULT Locate(const DIPROPHEADER& header, int* object) const;
  void Append(int object, DWORD data, const Stamp& stamp);
  void Lose();
  HRESULT ReadFailure();
  void CheckForeground();
  bool WindowIsForeground() const;
  bool Attached() const { return kind_ != Kind::Joystick || joystick_->attached; }
  LONG AxisValue(int object) const;
  void FillObject(int object, DIDEVICEOBJECTINSTANCEA* out) const;
  void FillInstance(DIDEVICEINSTANCEA* out) const;
  HRESULT GetPropertyLocked(REFGUID property, LPDIPROPHEADER header);
  HRESULT SetPropertyLocked(REFGUID property, LPCDIPROPHEADER header);

  const Kind kind_;
  const GUID instance_;
  const std::shared_ptr<Joystick> joystick_;
  std::vector<DeviceObject> objects_;
  std::vector<AxisSettings> axes_;  // per object; used by absolute axes

  bool haveFormat_ = false;
  DWORD dataSize_ = 0;
  std::vector<int32_t> offsets_;  // per object: offset in the data format, -1 when not in it
  std::vector<DWORD> absentPovs_;  // POVs of the format the device lacks: read as centred
  DWORD axisMode_ = DIPROPAXISMODE_ABS;

  DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  HWND window_ = nullptr;
  bool acquired_ = false;
  bool lost_ = false;

  DWORD bufferSize_ = 0;
  std::deque<DIDEVICEOBJECTDATA_DX3> buffer_;
  bool overflow_ = false;
  LONG relative_[3] = {0, 0, 0};  // mouse movement since the last GetDeviceState
  LONG absolute_[3] = {0, 0, 0};  // mouse position in absolute axis mode
};

// Builds the object list of a device.
std::vector<DeviceObject> ObjectsOf(Kind kind, const Joystick* joystick);
// Fills a device instance record.
void FillDeviceInstance(Kind kind, const Joystick* joystick, DIDEVICEINSTANCEA* out);
// The largest buffer a device keeps (elements).
constexpr DWORD kMaxBufferSize = 1024;

IDirectInput8A* NewDirectInput();

}  // namespace zdin
