// The input devices and their manager: the keyboard, the mouse and every game
// controller, read through DirectInput's buffered data once a frame. Each
// change is handed to callbacks registered for one key, button or axis of a
// device (a callback record), or for every change of a device.
//
// Device numbers: the keyboard is 0, the mouse 1, the n-th enumerated
// controller n + 2. Object indices: keyboard keys are DirectInput key codes
// (0-255); mouse buttons 0-7 and axes 0 (x), 1 (y), 2 (wheel); controller
// buttons 0-31, axes 0-7 (x, y, z, rx, ry, rz, slider 0, slider 1) and hats
// 0-3.
#pragma once

#include <cstdint>
#include <cstring>

#include "IZTypedObject.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZString;

inline constexpr IID IID_IZInputDevice = ZuvGuid("E460158F-8425-4DEA-BB7C-DF7C28E2B4EB");
inline constexpr IID IID_IZInputDeviceManager = ZuvGuid("CFD1EA55-A8E6-44CB-81B2-7B23AF0BFF0A");

inline constexpr CLSID CLSID_ZInputDevice = ZuvGuid("44C18B1F-9378-4F41-8EC4-426B8BD17AC0");
inline constexpr CLSID CLSID_ZKeyboardDeviceDx = ZuvGuid("D2ECE927-CDB0-4455-A5CE-F690FAC9F453");
inline constexpr CLSID CLSID_ZMouseDeviceDx = ZuvGuid("1CFDD8E2-80C8-429F-9BCD-BDFC66C71C99");
inline constexpr CLSID CLSID_ZJoystickDeviceDx = ZuvGuid("80699025-5511-4BBD-BEDD-911EF09A1A33");
inline constexpr CLSID CLSID_ZInputDeviceManager = ZuvGuid("DF0B6ECB-C560-49A4-88C9-68E4C520F2A2");
inline constexpr CLSID CLSID_ZInputDeviceManagerDx = ZuvGuid("6A560EEB-08AC-41E5-816F-9087ABF7A764");

enum ZInputDeviceTypeEnum : int32_t {
  kInputDeviceKeyboard = 0,
  kInputDeviceMouse = 1,
  kInputDeviceController = 2,
  // In a callback record: the device that receives it; for the manager: a
  // device number counted over all devices.
  kInputDeviceAny = 3
};

enum ZInputObjectKindEnum : int32_t {
  kInputObjectButton = 0,        // a key of the keyboard, a mouse or controller button
  kInputObjectAxis = 1,          // an absolute controller axis, -1.0 to 1.0
  kInputObjectRelativeAxis = 2,  // a mouse axis: the movement count
  kInputObjectHat = 3            // a controller hat: radians clockwise from north, -1.0 centred
};

// Which input a callback wants and, when it is called, the new value: for
// keys and buttons a bool in the first byte (1 pressed, 0 released), for
// mouse axes the signed movement, for controller axes and hats a float.
struct ZInputCallbackRecord {
  int32_t deviceType;
  int32_t objectKind;
  int32_t deviceNumber;
  int32_t objectIndex;
  uint32_t value;

  bool IsPressed() const { return (value & 0xFF) != 0; }
  int32_t GetMovement() const { return static_cast<int32_t>(value); }
  float GetPosition() const {
    float position;
    std::memcpy(&position, &value, sizeof(position));
    return position;
  }
  void SetPressed(bool pressed) { value = pressed ? 1u : 0u; }
  void SetMovement(int32_t movement) { value = static_cast<uint32_t>(movement); }
  void SetPosition(float position) { std::memcpy(&value, &position, sizeof(value)); }
};
static_assert(sizeof(ZInputCallbackRecord) == 20, "five 32-bit fields");

struct IZInputDevice;
// Called with the device that produced the input and the record; the result
// is ignored.
using ZInputCallback = void (*)(IZInputDevice* device, ZInputCallbackRecord* record);

// Read access to a device's state. Each call writes the element count (bytes
// for buttons) and returns the first element, or null when the list is
// empty. Button bytes are non-zero while pressed.
class ZInputDeviceState {
 public:
  virtual const uint8_t* GetButtons(int32_t* count) = 0;
  virtual const float* GetAxes(int32_t* count) = 0;
  virtual const int32_t* GetRelativeAxes(int32_t* count) = 0;
  virtual const float* GetHats(int32_t* count) = 0;

 protected:
  ~ZInputDeviceState() = default;
};

struct IZInputDevice : public IZTypedObject {
  // Reads the buffered changes, updates the state, calls the callbacks and
  // writes the state to *state when it is given.
  virtual HRESULT Poll(ZInputDeviceState** state) = 0;
  // A callback for the one input that the record names (device type 3 stands
  // for this device); the record is copied.
  virtual HRESULT RegisterCallback(ZInputCallback callback, const ZInputCallbackRecord* record) = 0;
  virtual HRESULT UnregisterCallback(ZInputCallback callback,
                                     const ZInputCallbackRecord* record) = 0;
  // A callback for every change of the device.
  virtual HRESULT RegisterDeviceCallback(ZInputCallback callback) = 0;
  virtual HRESULT UnregisterDeviceCallback(ZInputCallback callback) = 0;
  virtual ZInputDeviceState* GetState() = 0;
  virtual int32_t GetDeviceType() = 0;
  virtual bool IsConnected() = 0;
  // The name of an object (DirectInput's, else "Button 3", "Axis 0", "Diff 1"
  // or "POV 0").
  virtual HRESULT GetObjectName(int32_t objectKind, int32_t objectIndex, ZString* name) = 0;
  virtual HRESULT GetName(ZString* name) = 0;
  // Force feedback is not driven: both answer 0 for the DirectInput devices.
  virtual HRESULT StartFeedback() = 0;
  virtual HRESULT StopFeedback() = 0;

 protected:
  ~IZInputDevice() = default;
};

struct IZInputDeviceManager : public IZTypedObject {
  // Polls every connected device, after a periodic refresh; the last
  // failure, else 0.
  virtual HRESULT Poll() = 0;
  // Periodic false: every device's connection is tested now. Periodic true
  // (once a frame): one device is tested every 20 calls, in turn.
  virtual HRESULT RefreshDevices(bool periodic) = 0;
  // The active devices (null where a device is not connected), after a
  // periodic refresh; null when there are none.
  virtual IZInputDevice** GetDevices(int32_t* count) = 0;
  // Forwarded to the device that the record's type and number name.
  virtual HRESULT RegisterCallback(ZInputCallback callback, const ZInputCallbackRecord* record) = 0;
  virtual HRESULT UnregisterCallback(ZInputCallback callback,
                                     const ZInputCallbackRecord* record) = 0;
  // Device callbacks for the keyboard (0), the mouse (1), every controller
  // (2) or every device (3).
  virtual HRESULT RegisterCallbackByType(ZInputCallback callback, int32_t deviceType) = 0;
  virtual HRESULT UnregisterCallbackByType(ZInputCallback callback, int32_t deviceType) = 0;
  virtual HRESULT GetDeviceState(int32_t deviceType, int32_t deviceNumber,
                                 ZInputDeviceState** state) = 0;
  virtual HRESULT GetObjectName(int32_t deviceType, int32_t deviceNumber, int32_t objectKind,
                                int32_t objectIndex, ZString* name) = 0;
  virtual HRESULT GetDeviceName(int32_t deviceType, int32_t deviceNumber, ZString* name) = 0;

 protected:
  ~IZInputDeviceManager() = default;
};
