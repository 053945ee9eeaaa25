// A recording double of the DirectInput interfaces, for tests of the code
// that calls them. While a ZwinDirectInputDouble exists, DirectInput8Create
// makes a fake DirectInput object that offers the devices the test set up:
// the keyboard and the mouse from the start, and the controllers the test
// adds. Every call is recorded as a line in a ZwinCallLog (shared with the
// other doubles, "win/dsound_doubles.h") and answers what the test scripted.
//
// Lines look like "<object>.<Method>(<arguments>)"; the DirectInput object is
// "dinput", devices go by their names ("keyboard", "mouse", "joystick1",
// ...). Examples: "DirectInput8Create(0x800)", "dinput.EnumDevices(4, 0x0)",
// "dinput.CreateDevice(joystick1)", "keyboard.SetDataFormat(c_dfDIKeyboard)",
// "keyboard.SetProperty(BUFFERSIZE, device 0, 50)",
// "joystick1.GetProperty(RANGE, offset 4)", "mouse.SetCooperativeLevel(0x16)",
// "keyboard.GetDeviceData(50)". Scripts are keyed "DirectInput8Create",
// "dinput.<Method>" and "<device>.<Method>"; CreateDevice answers the script
// of "dinput.CreateDevice", then that of "<device>.CreateDevice". A scripted
// failure is returned without any other effect.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/dinput.h"
#include "win/dsound_doubles.h"

// One device the fake DirectInput offers: what it reports and what it
// delivers, and what the caller set up on it.
struct ZwinFakeInputDevice {
  std::string name;
  DIDEVICEINSTANCEA instance{};
  DIDEVCAPS caps{};
  bool connected = true;  // GetDeviceStatus DI_OK, else DI_NOTATTACHED; Acquire fails unplugged
  // DIPROP_RANGE by offset (controllers: 0..65535 for the offsets of their
  // axes); DIPROP_KEYNAME by offset (the keyboard: the stand-in's key
  // names). An offset missing answers DIERR_OBJECTNOTFOUND.
  std::map<DWORD, std::pair<LONG, LONG>> ranges;
  std::map<DWORD, std::string> keyNames;
  std::vector<BYTE> state;                // GetDeviceState copies it, zero-filled to the size
  std::deque<DIDEVICEOBJECTDATA> data;    // GetDeviceData hands these out in order
  bool lost = false;                      // reads fail with DIERR_INPUTLOST until Acquire
  bool overflow = false;                  // the next GetDeviceData answers DI_BUFFEROVERFLOW

  // Set by the caller.
  LPCDIDATAFORMAT format = nullptr;
  DWORD bufferSize = 0;
  HWND window = nullptr;
  DWORD cooperativeLevel = 0;
  bool acquired = false;
  int polls = 0;
  int liveObjects = 0;  // device objects made for it and not yet released
};

class ZwinDirectInputDouble {
 public:
  explicit ZwinDirectInputDouble(std::shared_ptr<ZwinCallLog> log = nullptr);
  ~ZwinDirectInputDouble();
  ZwinDirectInputDouble(const ZwinDirectInputDouble&) = delete;
  ZwinDirectInputDouble& operator=(const ZwinDirectInputDouble&) = delete;

  ZwinCallLog& Log() { return *log_; }
  const std::shared_ptr<ZwinCallLog>& SharedLog() const { return log_; }

  // A keyboard of 256 keys and a mouse of 3 axes and 8 buttons.
  ZwinFakeInputDevice& Keyboard();
  ZwinFakeInputDevice& Mouse();
  // A game controller ("joystick1", "joystick2", ...) named `productName`,
  // with `axes` axes of range 0..65535 at offsets 0, 4, ...; enumerated in
  // the order added.
  ZwinFakeInputDevice& AddController(const std::string& productName, DWORD axes = 8,
                                     DWORD buttons = 32, DWORD povs = 4, bool polled = false);
  ZwinFakeInputDevice* Find(REFGUID instance);
  // Queues one buffered change of a device; time stamps (10 ms apart) and
  // sequence numbers count up over all devices.
  void Push(ZwinFakeInputDevice& device, DWORD offset, DWORD value);
  // DirectInput objects made and not yet released.
  int LiveDirectInputs() const;

  struct State;

 private:
  std::shared_ptr<ZwinCallLog> log_;
  std::shared_ptr<State> state_;
};
