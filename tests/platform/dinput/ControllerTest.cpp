// Game controllers: an SDL virtual joystick enumerated as a controller with
// its ranges, POV and buttons, read buffered and immediately, unplugged and
// plugged back, through either back end of the window layer.
#include <cstring>
#include <string>

#include "InputTestSupport.h"

namespace {

// Fixture run once per back end of the window layer. It owns one SDL virtual joystick through
// pad_, which is null whenever no pad is plugged in.
class Controller : public InputTest, public ::testing::WithParamInterface<ZwinBackend> {
 protected:
  // The background-events hint is set before the joystick subsystem starts, so SDL delivers
  // joystick events to a window that never has the focus. Start then picks the back end. If the
  // layer reports a different back end afterwards, the test is skipped instead of running on the
  // wrong one.
  void SetUp() override {
    // Headless windows never have the focus; SDL must not drop the events.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    Start(GetParam());
    if (ZwinGetBackend() != GetParam()) GTEST_SKIP() << "SDL video is not available";
  }
  // The pad is closed and detached while SDL's joystick subsystem is still running, and the
  // subsystem is shut last, the reverse of SetUp.
  void TearDown() override {
    Unplug();
    InputTest::TearDown();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  // Six axes, twelve buttons and one hat.
  void PlugIn() {
    // Value-initialised, so every descriptor field not set below stays zero.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.name = "Test Pad";
    // SDL returns the new device index, or a negative number on failure.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
  }
  void Unplug() {
    // TearDown calls this even after a test has unplugged the pad itself, so a second call must do
    // nothing.
    if (!pad_) return;
    // The instance id is read before closing, because the handle cannot be used after
    // SDL_JoystickClose. Device indices are not fixed, so the loop below finds the virtual device
    // by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }

  // The controllers DirectInput lists under the pad's name.
  std::vector<DIDEVICEINSTANCEA> Pads(DWORD flags) {
    // Every game controller the layer enumerates is collected, then only those named "Test Pad"
    // are kept, so controllers of the machine running the test do not count. flags passes straight
    // to EnumDevices, for example DIEDFL_ATTACHEDONLY or DIEDFL_ALLDEVICES.
    std::vector<DIDEVICEINSTANCEA> all;
    // A lambda with no captures converts to the plain callback pointer EnumDevices takes. The
    // vector arrives through ref, and each instance is copied into it.
    auto collect = [](LPCDIDEVICEINSTANCEA d, LPVOID ref) -> BOOL {
      static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*d);
      return DIENUM_CONTINUE;
    };
    EXPECT_EQ(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, collect, &all, flags), DI_OK);
    std::vector<DIDEVICEINSTANCEA> pads;
    for (const auto& d : all) {
      if (std::string(d.tszInstanceName) == "Test Pad") pads.push_back(d);
    }
    return pads;
  }

  // Returns the first record at the given offset, or null. The pointer points into data, so it is
  // valid only while that vector is alive and unchanged.
  static const DIDEVICEOBJECTDATA* Find(const std::vector<DIDEVICEOBJECTDATA>& data,
                                        DWORD offset) {
    for (const auto& d : data) {
      if (d.dwOfs == offset) return &d;
    }
    return nullptr;
  }

  SDL_Joystick* pad_ = nullptr;
};

TEST_P(Controller, EnumeratesWithItsRangesPovAndButtonsAndLeavesWhenUnplugged) {
  PlugIn();
  auto pads = Pads(DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(pads.size(), 1u);
  const DIDEVICEINSTANCEA pad = pads[0];
  EXPECT_EQ(pad.dwSize, sizeof(DIDEVICEINSTANCEA));
  EXPECT_EQ(GET_DIDEVICE_TYPE(pad.dwDevType), DI8DEVTYPE_GAMEPAD);
  EXPECT_STREQ(pad.tszProductName, "Test Pad");
  EXPECT_EQ(input_->GetDeviceStatus(pad.guidInstance), DI_OK);

  // Ready creates the device, sets c_dfDIJoystick, a 50-record buffer and cooperative level 0x16,
  // then acquires it.
  auto device = Ready(pad.guidInstance, &c_dfDIJoystick, 0x16);
  ASSERT_TRUE(device);
  DIDEVCAPS caps = Capabilities(device.get());
  EXPECT_EQ(caps.dwAxes, 6u);
  EXPECT_EQ(caps.dwButtons, 12u);
  EXPECT_EQ(caps.dwPOVs, 1u);
  EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED) << "attached, not polled";
  // Offsets 0, 4, …, 28 are lX..lRz followed by the two rglSlider entries of DIJOYSTATE. The pad's
  // six axes fill the first six; the sliders have no object behind them.
  for (DWORD axis = 0; axis < 8; ++axis) {
    // lMin and lMax start at 1, so a successful call must overwrite both to give 0 and 65535.
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 4 * axis, DIPH_BYOFFSET}, 1, 1};
    const HRESULT hr = device->GetProperty(DIPROP_RANGE, &range.diph);
    if (axis < 6) {
      EXPECT_EQ(hr, DI_OK) << axis;
      EXPECT_EQ(range.lMin, 0) << axis;
      EXPECT_EQ(range.lMax, 65535) << axis;
    } else {
      EXPECT_EQ(hr, DIERR_OBJECTNOTFOUND) << "the pad has no sliders";
    }
  }
  DIPROPSTRING name{};
  name.diph = DIPROPHEADER{sizeof(DIPROPSTRING), sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET};
  ASSERT_EQ(device->GetProperty(DIPROP_KEYNAME, &name.diph), DI_OK);
  EXPECT_EQ(std::u16string(name.wsz), u"Y Axis");

  // With the default range 0..65535, SDL's 32767 becomes 65535 and -32768 becomes 0. A pressed
  // button reads 0x80. The right hat is 9000 hundredths of a degree clockwise from north.
  SDL_JoystickSetVirtualAxis(pad_, 0, 32767);
  SDL_JoystickSetVirtualAxis(pad_, 1, -32768);
  SDL_JoystickSetVirtualButton(pad_, 3, 1);
  SDL_JoystickSetVirtualHat(pad_, 0, SDL_HAT_RIGHT);
  auto data = Read(device.get());
  const DIDEVICEOBJECTDATA* x = Find(data, DIJOFS_X);
  const DIDEVICEOBJECTDATA* y = Find(data, DIJOFS_Y);
  const DIDEVICEOBJECTDATA* button = Find(data, DIJOFS_BUTTON(3));
  const DIDEVICEOBJECTDATA* pov = Find(data, DIJOFS_POV(0));
  ASSERT_TRUE(x && y && button && pov) << data.size() << " elements";
  EXPECT_EQ(x->dwData, 65535u);
  EXPECT_EQ(y->dwData, 0u);
  EXPECT_EQ(button->dwData, 0x80u);
  EXPECT_EQ(pov->dwData, 9000u);
  // Exactly four records, so nothing that was left untouched produced a change.
  EXPECT_EQ(data.size(), 4u);
  if (GetParam() == ZwinBackend::Scripted) {
    // Start set the manual clock to 1000, so the Scripted back end stamps records with that time.
    EXPECT_EQ(x->dwTimeStamp, 1000u) << "the manual clock";
  }
  EXPECT_NE(x->dwSequence, button->dwSequence) << "one number per change";

  DIJOYSTATE state;
  ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 65535);
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.rgdwPOV[0], 9000u);
  EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu) << "POVs the pad lacks read as centred";
  EXPECT_EQ(state.rgbButtons[3], 0x80);
  EXPECT_EQ(state.rgbButtons[4], 0);
  EXPECT_EQ(state.rglSlider[0], 0);

  // A new range applies to the state at once, without a buffered change.
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1000, 1000};
  ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 1000);
  EXPECT_EQ(state.lY, -1000);
  SDL_JoystickSetVirtualHat(pad_, 0, SDL_HAT_CENTERED);
  SDL_JoystickSetVirtualButton(pad_, 3, 0);
  // Only the hat and button changes are buffered. The range change added no record.
  data = Read(device.get());
  ASSERT_EQ(data.size(), 2u);
  ASSERT_TRUE(Find(data, DIJOFS_POV(0)) && Find(data, DIJOFS_BUTTON(3)));
  EXPECT_EQ(Find(data, DIJOFS_POV(0))->dwData, 0xFFFFFFFFu);
  EXPECT_EQ(Find(data, DIJOFS_BUTTON(3))->dwData, 0u);

  // Unplugged: it leaves the device status and the attached list, and the
  // device is lost until it comes back.
  Unplug();
  EXPECT_EQ(input_->GetDeviceStatus(pad.guidInstance), DI_NOTATTACHED);
  EXPECT_TRUE(Pads(DIEDFL_ATTACHEDONLY).empty());
  EXPECT_EQ(Pads(DIEDFL_ALLDEVICES).size(), 1u) << "still known as an installed device";
  HRESULT hr;
  // A failed read leaves Read's result empty, so only hr is checked.
  Read(device.get(), 50, &hr);
  EXPECT_EQ(hr, DIERR_INPUTLOST);
  EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(Capabilities(device.get()).dwFlags & DIDC_ATTACHED, 0u);

  // The same name comes back under the same guidInstance. That is why the old device object can be
  // acquired again.
  PlugIn();
  EXPECT_EQ(input_->GetDeviceStatus(pad.guidInstance), DI_OK) << "same instance again";
  ASSERT_EQ(device->Acquire(), DI_OK);
  SDL_JoystickSetVirtualAxis(pad_, 0, -32768);
  data = Read(device.get());
  ASSERT_TRUE(Find(data, DIJOFS_X));
  // Buffered axis values are signed numbers stored in a DWORD. -32768 maps to -1000 only if the
  // -1000..1000 range set before the unplug survived it.
  EXPECT_EQ(static_cast<LONG>(Find(data, DIJOFS_X)->dwData), -1000) << "the range stayed";
}

TEST_P(Controller, DeadZoneAndSaturationShapeTheAxis) {
  PlugIn();
  auto pads = Pads(DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(pads.size(), 1u);
  auto device = Ready(pads[0].guidInstance, &c_dfDIJoystick, 0x16);
  ASSERT_TRUE(device);
  // Dead zone and saturation are given in ten-thousandths of the half range. 2000 leaves the inner
  // 20% dead, and 9000 saturates beyond 90%.
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, -100, 100};
  ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, 2000};
  ASSERT_EQ(device->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
  zone.dwData = 9000;
  ASSERT_EQ(device->SetProperty(DIPROP_SATURATION, &zone.diph), DI_OK);
  // 10001 is above the 10000 maximum and is refused. The dead zone read back afterwards is still
  // 2000.
  zone.dwData = 10001;
  EXPECT_EQ(device->SetProperty(DIPROP_SATURATION, &zone.diph), DIERR_INVALIDPARAM);
  ASSERT_EQ(device->GetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
  EXPECT_EQ(zone.dwData, 2000u);
  // A range whose minimum equals its maximum is refused.
  range.lMin = 5;
  range.lMax = 5;
  EXPECT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DIERR_INVALIDPARAM);

  // The dead zone ends at about 6554 (20% of 32768), so ±5000 reads 0. 31000 is past 90% of full
  // scale, so it reads the full 100. -32768 reads -100.
  const std::pair<Sint16, LONG> cases[] = {{5000, 0}, {-5000, 0}, {31000, 100}, {-32768, -100}};
  for (const auto& [value, want] : cases) {
    SDL_JoystickSetVirtualAxis(pad_, 0, value);
    DIJOYSTATE state;
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, want) << value;
  }
  // Movement inside the dead zone changes nothing that is buffered.
  SDL_JoystickSetVirtualAxis(pad_, 0, 0);
  // Draining the buffer at 0 sets the baseline. 3000 is still inside the dead zone, so the scaled
  // value stays 0 and no X record appears.
  Read(device.get());
  SDL_JoystickSetVirtualAxis(pad_, 0, 3000);
  EXPECT_EQ(Find(Read(device.get()), DIJOFS_X), nullptr);
}

// The name generator gives each run a readable suffix, "Sdl" or "Scripted", instead of a parameter
// index.
INSTANTIATE_TEST_SUITE_P(Backends, Controller,
                         ::testing::Values(ZwinBackend::Scripted, ZwinBackend::Sdl),
                         [](const auto& info) {
                           return info.param == ZwinBackend::Sdl ? "Sdl" : "Scripted";
                         });

}  // namespace
