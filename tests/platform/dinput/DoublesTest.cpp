// The recording double: what a caller of DirectInput sees and what a test
// scripts, run through the steps the input device manager takes.
#include <gtest/gtest.h>

#include <string>

#include "win/dinput_doubles.h"

namespace {

// Deleter that drops a COM reference instead of deleting, for use with unique_ptr.
struct Release {
  void operator()(IUnknown* object) const { object->Release(); }
};

// Calls DirectInput8Create for a version 0x0800 object. Which implementation answers depends on
// whether a ZwinDirectInputDouble is alive.
IDirectInput8A* Create() {
  LPVOID out = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
  return static_cast<IDirectInput8A*>(out);
}

TEST(Doubles, RecordsTheSetUpOfEveryDeviceAndAnswersWhatWasScripted) {
  // While double_ exists, DirectInput8Create and every object it hands out go through the double,
  // which logs each call.
  ZwinDirectInputDouble double_;
  ZwinFakeInputDevice& pad = double_.AddController("Pad", 6, 10, 1, true);
  // Script queues results for a named call. Here the mouse's SetDataFormat returns E_FAIL.
  double_.Log().Script("mouse.SetDataFormat", {E_FAIL});
  std::unique_ptr<IDirectInput8A, Release> input(Create());
  ASSERT_TRUE(input);
  EXPECT_EQ(double_.LiveDirectInputs(), 1);

  std::vector<GUID> controllers;
  auto collect = [](LPCDIDEVICEINSTANCEA d, LPVOID ref) -> BOOL {
    static_cast<std::vector<GUID>*>(ref)->push_back(d->guidInstance);
    return DIENUM_CONTINUE;
  };
  // The log shows raw values: DI8DEVCLASS_GAMECTRL is 4 and DIEDFL_ALLDEVICES is 0.
  ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, collect, &controllers, DIEDFL_ALLDEVICES), DI_OK);
  ASSERT_EQ(controllers.size(), 1u);
  EXPECT_EQ(controllers[0], pad.instance.guidInstance);

  const GUID* guids[] = {&GUID_SysKeyboard, &GUID_SysMouse, &controllers[0]};
  const LPCDIDATAFORMAT formats[] = {&c_dfDIKeyboard, &c_dfDIMouse2, &c_dfDIJoystick};
  std::vector<HRESULT> formatResults;
  // Keyboard, mouse and controller go through the same steps: create, set format, set a 50-record
  // buffer, set cooperative level. Each device is released at the end of its own iteration.
  for (int i = 0; i < 3; ++i) {
    LPDIRECTINPUTDEVICE8A raw = nullptr;
    ASSERT_EQ(input->CreateDevice(*guids[i], &raw, nullptr), DI_OK);
    std::unique_ptr<IDirectInputDevice8A, Release> device(raw);
    formatResults.push_back(device->SetDataFormat(formats[i]));
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 50};
    EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, i == 0 ? 0x15 : 0x16), DI_OK);
  }
  EXPECT_EQ(formatResults, (std::vector<HRESULT>{DI_OK, E_FAIL, DI_OK}));
  EXPECT_EQ(double_.Keyboard().format, &c_dfDIKeyboard);
  EXPECT_EQ(double_.Mouse().format, nullptr) << "a scripted failure has no effect";
  EXPECT_EQ(pad.bufferSize, 50u);
  EXPECT_EQ(pad.cooperativeLevel, 0x16u);
  // No controller objects remain after the loop has released them.
  EXPECT_EQ(pad.liveObjects, 0);
  // The call log keeps order and names each device; the controller is joystick1.
  const std::vector<std::string> want = {
      "DirectInput8Create(0x800)",
      "dinput.EnumDevices(4, 0x0)",
      "dinput.CreateDevice(keyboard)",
      "keyboard.SetDataFormat(c_dfDIKeyboard)",
      "keyboard.SetProperty(BUFFERSIZE, device 0, 50)",
      "keyboard.SetCooperativeLevel(0x15)",
      "dinput.CreateDevice(mouse)",
      "mouse.SetDataFormat(c_dfDIMouse2)",
      "mouse.SetProperty(BUFFERSIZE, device 0, 50)",
      "mouse.SetCooperativeLevel(0x16)",
      "dinput.CreateDevice(joystick1)",
      "joystick1.SetDataFormat(c_dfDIJoystick)",
      "joystick1.SetProperty(BUFFERSIZE, device 0, 50)",
      "joystick1.SetCooperativeLevel(0x16)",
  };
  EXPECT_EQ(double_.Log().Calls(), want);
  input.reset();
  EXPECT_EQ(double_.LiveDirectInputs(), 0);
}

TEST(Doubles, DeliversQueuedDataStateRangesAndNamesAndLosesDevicesOnRequest) {
  ZwinDirectInputDouble double_;
  ZwinFakeInputDevice& pad = double_.AddController("Pad", 2, 4, 1, true);
  std::unique_ptr<IDirectInput8A, Release> input(Create());
  LPDIRECTINPUTDEVICE8A raw = nullptr;
  ASSERT_EQ(input->CreateDevice(pad.instance.guidInstance, &raw, nullptr), DI_OK);
  std::unique_ptr<IDirectInputDevice8A, Release> device(raw);
  EXPECT_EQ(pad.liveObjects, 1);

  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
  // This controller reports itself as polled as well as attached.
  EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED | DIDC_POLLEDDEVICE);
  EXPECT_EQ(caps.dwAxes, 2u);
  // Offset 4 is Y, the second of the pad's two axes, so its range is found. Offset 8 has no axis
  // behind it, so it is not found.
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 4, DIPH_BYOFFSET}, 0, 0};
  ASSERT_EQ(device->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMax, 65535);
  range.diph.dwObj = 8;
  EXPECT_EQ(device->GetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);
  // keyNames is keyed by object offset, and the name comes back in UTF-16.
  pad.keyNames[0] = "X Axis";
  DIPROPSTRING name{};
  name.diph = DIPROPHEADER{sizeof(DIPROPSTRING), sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET};
  ASSERT_EQ(device->GetProperty(DIPROP_KEYNAME, &name.diph), DI_OK);
  EXPECT_EQ(std::u16string(name.wsz), u"X Axis");

  DIDEVICEOBJECTDATA data[50];
  DWORD n = 50;
  // Reading before Acquire fails with DIERR_NOTACQUIRED.
  EXPECT_EQ(device->GetDeviceData(sizeof(data[0]), data, &n, 0), DIERR_NOTACQUIRED);
  ASSERT_EQ(device->Acquire(), DI_OK);
  // Sixty changes cycle through buttons 0..3, alternating press and release. overflow makes the
  // next read report DI_BUFFEROVERFLOW. The read takes the oldest 50 in order and leaves 10 in
  // pad.data.
  for (DWORD i = 0; i < 60; ++i) double_.Push(pad, DIJOFS_BUTTON(i % 4), i % 2 ? 0 : 0x80);
  pad.overflow = true;
  ASSERT_EQ(device->GetDeviceData(sizeof(data[0]), data, &n, 0), DI_BUFFEROVERFLOW);
  ASSERT_EQ(n, 50u);
  EXPECT_EQ(data[1].dwOfs, DIJOFS_BUTTON(1));
  EXPECT_LT(data[0].dwSequence, data[1].dwSequence);
  EXPECT_EQ(pad.data.size(), 10u);
  EXPECT_EQ(device->Poll(), DI_OK);
  EXPECT_EQ(pad.polls, 1);

  // lost makes reads fail with input lost. A disconnected pad refuses Acquire and reports not
  // attached.
  pad.lost = true;
  n = 50;
  EXPECT_EQ(device->GetDeviceData(sizeof(data[0]), data, &n, 0), DIERR_INPUTLOST);
  pad.connected = false;
  EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(input->GetDeviceStatus(pad.instance.guidInstance), DI_NOTATTACHED);
  pad.connected = true;
  // The scripted result answers the next Acquire only, and the call after it succeeds.
  double_.Log().Script("joystick1.Acquire", {DIERR_OTHERAPPHASPRIO});
  EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
  ASSERT_EQ(device->Acquire(), DI_OK);
  n = 50;
  ASSERT_EQ(device->GetDeviceData(sizeof(data[0]), data, &n, 0), DI_OK);
  // The 10 records left behind by the overflowing read.
  EXPECT_EQ(n, 10u);

  // pad.state is keyed by offset into DIJOYSTATE. A POV that was never set reads centred.
  pad.state[DIJOFS_BUTTON(2)] = 0x80;
  DIJOYSTATE state;
  ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[2], 0x80);
  EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
  // Four reads asked for 50 records, the failed ones included.
  EXPECT_EQ(double_.Log().Count("joystick1.GetDeviceData(50)"), 4u);
}

TEST(Doubles, CreationCanFailAndTheRealObjectComesBackAfterwards) {
  {
    ZwinDirectInputDouble double_;
    double_.Log().Script("keyboard.CreateDevice", {DIERR_NOTINITIALIZED});
    std::unique_ptr<IDirectInput8A, Release> input(Create());
    LPDIRECTINPUTDEVICE8A raw = nullptr;
    EXPECT_EQ(input->CreateDevice(GUID_SysKeyboard, &raw, nullptr), DIERR_NOTINITIALIZED);
    EXPECT_EQ(raw, nullptr);
    double_.Log().Script("DirectInput8Create", {E_OUTOFMEMORY});
    LPVOID out = reinterpret_cast<LPVOID>(1);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr),
              E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
  }
  LPVOID out = nullptr;
  // With the double gone, the real object answers again and refuses version 0x0700 as
  // DirectInputTest expects.
  ASSERT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr),
            DIERR_OLDDIRECTINPUTVERSION)
      << "the stand-in itself answers again";
}

}  // namespace
