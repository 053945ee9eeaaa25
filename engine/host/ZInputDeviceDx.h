// ZInputDeviceDx: what the DirectInput keyboard, mouse and controller share:
// set-up (Init), the buffered read of up to 50 changes a frame with one
// re-acquire after focus loss, the state lists, the callbacks and the
// names. Each device class says what its data format's offsets mean.
//
// Not a class of its own: the three device classes below it each have their
// record.
//
// Change from the plain design: a device follows the engine's main window.
// The display toggle makes a new window (and destroys the old one), so a
// device bound once in Init would stay with a window that is gone and never
// be acquired again; Poll binds it to the new main window first
// (BindToWindow), and what changed while it was not read reaches the
// callbacks as changes.
#pragma once

#include <utility>
#include <vector>

#include "ZHostApi.h"
#include "ZInputDevice.h"
#include "win/dinput.h"

class ZHOST_API ZInputDeviceDx : public ZInputDevice, public ZInputDeviceState {
 public:
  static constexpr DWORD kBufferSize = 50;

  // Creates the DirectInput device and sets it up: capabilities, data
  // format, buffer size, cooperative level with the engine's main window,
  // axis ranges, acquisition and the initial state. A failing step is
  // logged on the error stream and its result returned.
  virtual HRESULT Init(IDirectInput8* dinput, int32_t deviceNumber, const GUID* instance);

  // Binds the device to the window first when the engine's main window is
  // not the one it was bound to (the display was made anew).
  HRESULT Poll(ZInputDeviceState** state) override;
  HRESULT RegisterCallback(ZInputCallback callback, const ZInputCallbackRecord* record) override;
  HRESULT UnregisterCallback(ZInputCallback callback, const ZInputCallbackRecord* record) override;
  HRESULT RegisterDeviceCallback(ZInputCallback callback) override;
  HRESULT UnregisterDeviceCallback(ZInputCallback callback) override;
  ZInputDeviceState* GetState() override { return this; }
  int32_t GetDeviceType() override { return Type(); }
  bool IsConnected() override;
  HRESULT GetObjectName(int32_t objectKind, int32_t objectIndex, ZString* name) override;
  HRESULT GetName(ZString* name) override;
  HRESULT StartFeedback() override { return S_OK; }
  HRESULT StopFeedback() override { return S_OK; }

  const uint8_t* GetButtons(int32_t* count) override { return ListOf(m_buttons, count); }
  const float* GetAxes(int32_t* count) override { return ListOf(m_axes, count); }
  const int32_t* GetRelativeAxes(int32_t* count) override { return ListOf(m_relativeAxes, count); }
  const float* GetHats(int32_t* count) override { return ListOf(m_hats, count); }

  int32_t GetDeviceNumber() const { return m_deviceNumber; }
  IDirectInputDevice8* GetDirectInputDevice() const { return m_pDevice; }

  // Binds the device to another window: unacquires it, sets its cooperative
  // level with the window (a failure is logged as in Init and returned),
  // acquires it and reads its state afresh. Every button, axis and hat that
  // changed while the device was not read is reported to the callbacks as a
  // change, so that no key stays pressed (or unpressed) for the game. A
  // failed acquisition is not reported: Poll tries again, as after a focus
  // loss. One attempt for each window: the window is kept even when the
  // cooperative level fails.
  HRESULT BindToWindow(HWND window);
  // The window of the device's cooperative level (null before Init).
  HWND GetWindow() const { return m_window; }

 protected:
  // One change read from the buffer, as the callbacks see it.
  struct Change {
    int32_t kind;
    int32_t index;
    uint32_t value;
  };

  ZInputDeviceDx() = default;
  ~ZInputDeviceDx() override;

  virtual int32_t Type() const = 0;
  // "keyboard", "mouse" or "joystick", for the log lines of Init.
  virtual const char* Word() const = 0;
  virtual const DIDATAFORMAT* Format() const = 0;
  virtual DWORD StateSize() const = 0;
  virtual DWORD CooperativeLevel() const = 0;
  // Init's steps of one kind of device: sizing the state lists from the
  // capabilities, reading the axis ranges, taking the first state.
  virtual void ReadCapabilities() {}
  virtual void ReadRanges() {}
  virtual void StoreInitialState(const uint8_t* data) = 0;
  // Before the buffered read (a controller that must be polled).
  virtual void BeforeRead() {}
  // Updates the state from one buffered change and describes it; false for
  // an offset that is no object of the data format.
  virtual bool Apply(DWORD offset, DWORD data, Change* change) = 0;
  // Whether per-object callbacks of this kind can ever match.
  virtual bool AllowsKind(int32_t kind) const = 0;
  // The data-format offset of an object; false when the device has none.
  virtual bool ObjectOffset(int32_t kind, int32_t index, DWORD* offset) const = 0;

  template <class T>
  static void Store(std::vector<T>& list, DWORD index, T value) {
    if (index < list.size()) list[index] = value;
  }

  IDirectInput8* m_pDirectInput = nullptr;  // with a reference
  IDirectInputDevice8* m_pDevice = nullptr;  // with a reference, once created
  HWND m_window = nullptr;                   // the cooperative level's window
  GUID m_instance{};
  int32_t m_deviceNumber = 0;
  std::vector<uint8_t> m_buttons;
  std::vector<float> m_axes;
  std::vector<int32_t> m_relativeAxes;
  std::vector<float> m_hats;

 private:
  struct ObjectCallback {
    ZInputCallback callback;
    ZInputCallbackRecord record;
  };

  template <class T>
  static const T* ListOf(const std::vector<T>& list, int32_t* count) {
    if (count) *count = static_cast<int32_t>(list.size());
    return list.empty() ? nullptr : list.data();
  }
  // The record's device type made this device's; false (logged) when it
  // names another kind of device.
  bool TakeDeviceType(ZInputCallbackRecord* record, const char* verb);
  void Deliver(const Change& change);

  DIDEVICEOBJECTDATA m_buffer[kBufferSize] = {};
  std::vector<ObjectCallback> m_objectCallbacks;
  std::vector<ZInputCallback> m_deviceCallbacks;
};
