// The DirectInput object: creation, device enumeration and status, device
// creation.
#include <cstdio>
#include <string>

#include "InputTestSupport.h"

namespace {

using DirectInput = InputTest;

// Version 0x0800 is the only one accepted: lower versions are old and higher ones are beta. A
// wrong interface id, or any outer object for aggregation, fails.
TEST_F(DirectInput, CreationChecksVersionInterfaceAndAggregation) {
  struct Case {
    DWORD version;
    const IID* iid;
    bool outer;
    HRESULT want;
  };
  const Case cases[] = {
      {0x0800, &IID_IDirectInput8A, false, DI_OK},
      {0x0700, &IID_IDirectInput8A, false, DIERR_OLDDIRECTINPUTVERSION},
      {0x0900, &IID_IDirectInput8A, false, DIERR_BETADIRECTINPUTVERSION},
      {0x0800, &IID_IDirectInputDevice8A, false, DIERR_NOINTERFACE},
      {0x0800, &IID_IDirectInput8A, true, DIERR_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    // out starts non-null so the check below can see that a failed call writes null.
    LPVOID out = reinterpret_cast<LPVOID>(1);
    const HRESULT hr = DirectInput8Create(nullptr, c.version, *c.iid, &out,
                                          c.outer ? input_.get() : nullptr);
    EXPECT_EQ(hr, c.want) << std::hex << c.version;
    if (SUCCEEDED(hr)) {
      static_cast<IDirectInput8A*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  // A null output pointer is refused.
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr),
            DIERR_INVALIDPARAM);
  void* same = nullptr;
  // The object answers for its own interface with the same pointer. QueryInterface adds a
  // reference, which is released straight away.
  ASSERT_EQ(input_->QueryInterface(IID_IDirectInput8A, &same), S_OK);
  EXPECT_EQ(same, input_.get());
  static_cast<IDirectInput8A*>(same)->Release();
}

TEST_F(DirectInput, EnumerationFiltersByClassAndTypeAndStops) {
  // Only mice and keyboards are recorded, so controllers attached to the machine cannot change the
  // results. Once stopAfter names have been seen the callback returns DIENUM_STOP. With a limit of
  // 1 only the mouse appears, which shows both that the mouse is listed first and that enumeration
  // stops.
  auto names = [&](DWORD filter, DWORD flags, int stopAfter = 100) {
    struct Seen {
      std::vector<std::string> names;
      int stopAfter;
    } seen{{}, stopAfter};
    auto collect = [](LPCDIDEVICEINSTANCEA d, LPVOID ref) -> BOOL {
      auto* s = static_cast<Seen*>(ref);
      // Controllers of the machine running the test are left out.
      const DWORD type = GET_DIDEVICE_TYPE(d->dwDevType);
      if (type == DI8DEVTYPE_MOUSE || type == DI8DEVTYPE_KEYBOARD) s->names.push_back(d->tszInstanceName);
      return static_cast<int>(s->names.size()) < s->stopAfter ? DIENUM_CONTINUE : DIENUM_STOP;
    };
    EXPECT_EQ(input_->EnumDevices(filter, collect, &seen, flags), DI_OK) << filter;
    return seen.names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES), (Names{"Mouse", "Keyboard"}));
  EXPECT_EQ(names(DI8DEVCLASS_ALL, DIEDFL_ATTACHEDONLY, 1), (Names{"Mouse"}));
  EXPECT_EQ(names(DI8DEVCLASS_KEYBOARD, 0), (Names{"Keyboard"}));
  // A device type is accepted as a filter and selects the same keyboard as its class.
  EXPECT_EQ(names(DI8DEVTYPE_KEYBOARD, 0), (Names{"Keyboard"}));
  EXPECT_EQ(names(DI8DEVCLASS_POINTER, 0), (Names{"Mouse"}));
  // Empty because the callback skips controllers, whatever the machine has attached.
  EXPECT_EQ(names(DI8DEVCLASS_GAMECTRL, 0), Names{});
  EXPECT_EQ(names(DI8DEVCLASS_ALL, DIEDFL_FORCEFEEDBACK), Names{});
  auto none = [](LPCDIDEVICEINSTANCEA, LPVOID) -> BOOL { return DIENUM_CONTINUE; };
  // An unrecognised class value, a null callback and an unrecognised flag bit are each refused.
  EXPECT_EQ(input_->EnumDevices(7, none, nullptr, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(input_->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(input_->EnumDevices(DI8DEVCLASS_ALL, none, nullptr, 0x8), DIERR_INVALIDPARAM);
}

TEST_F(DirectInput, DeviceStatusAndCreation) {
  const GUID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(input_->GetDeviceStatus(GUID_SysKeyboard), DI_OK);
  EXPECT_EQ(input_->GetDeviceStatus(GUID_SysMouse), DI_OK);
  EXPECT_EQ(input_->GetDeviceStatus(unknown), DIERR_DEVICENOTREG);

  // device starts non-null so the failed call can be seen to null it.
  IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(1);
  EXPECT_EQ(input_->CreateDevice(unknown, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(input_->CreateDevice(GUID_SysMouse, nullptr, nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(input_->CreateDevice(GUID_SysMouse, &device, input_.get()), DIERR_NOAGGREGATION);
  ASSERT_EQ(input_->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
  // A device outlives the DirectInput object that made it.
  input_.reset();
  ASSERT_EQ(device->SetDataFormat(&c_dfDIMouse2), DI_OK);
  ASSERT_EQ(device->Acquire(), DI_OK);
  ZwinInjectEvent(Button(SDL_BUTTON_LEFT, true));
  DIMOUSESTATE2 state;
  ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  void* unknownInterface = nullptr;
  // A device does not hand out the DirectInput interface.
  EXPECT_EQ(device->QueryInterface(IID_IDirectInput8A, &unknownInterface), E_NOINTERFACE);
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(DirectInput, DataFormatsAreCheckedAndMayBeTheApplicationsOwn) {
  auto mouse = Create(GUID_SysMouse);
  ASSERT_TRUE(mouse);
  // The keyboard's format asks nothing the mouse has; every key is optional.
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  EXPECT_EQ(mouse->SetDataFormat(&c_dfDIJoystick), DI_OK) << "all joystick objects are optional";
  EXPECT_EQ(mouse->SetDataFormat(nullptr), DIERR_INVALIDPARAM);

  // An application's own format: the middle button first, then y.
  DIOBJECTDATAFORMAT objects[] = {
      {nullptr, 0, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(2), 0},
      {&GUID_YAxis, 4, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
  };
  DIDATAFORMAT own = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 8, 2, objects};
  ASSERT_EQ(mouse->SetDataFormat(&own), DI_OK);
  SetBufferSize(mouse.get(), 8);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  ZwinInjectEvent(Button(SDL_BUTTON_MIDDLE, true));
  // The X movement has no place in this format, so only two records come back, in the order
  // injected.
  ZwinInjectEvent(Motion(0, 0, 5, 6));
  auto data = Read(mouse.get());
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].dwOfs, 0u);
  EXPECT_EQ(data[0].dwData, 0x80u);
  EXPECT_EQ(data[1].dwOfs, 4u);
  EXPECT_EQ(data[1].dwData, 6u);
  // The state buffer is the format's 8 bytes, and byte 0 holds the middle button.
  BYTE state[8];
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), state), DI_OK);
  EXPECT_EQ(state[0], 0x80);
  ASSERT_EQ(mouse->Unacquire(), DI_OK);

  struct Case {
    DIOBJECTDATAFORMAT object;
    DWORD dataSize;
    const char* why;
  };
  // Each case is a single-object format that must be refused. why names the rule it breaks.
  const Case bad[] = {
      {{&GUID_RxAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}, 8, "a required object it lacks"},
      {{&GUID_XAxis, 6, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}, 12, "an axis off its 4-byte place"},
      {{&GUID_XAxis, 8, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}, 8, "past the end of the data"},
      {{nullptr, 0, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0}, 6, "a size not a multiple of 4"},
      {{nullptr, 0, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0}, 0, "no data"},
  };
  for (const Case& c : bad) {
    DIOBJECTDATAFORMAT object = c.object;
    DIDATAFORMAT format = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, c.dataSize, 1,
                           &object};
    EXPECT_EQ(mouse->SetDataFormat(&format), DIERR_INVALIDPARAM) << c.why;
  }
  // A count of three objects with a null object array is refused.
  DIDATAFORMAT noObjects = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 8, 3, nullptr};
  EXPECT_EQ(mouse->SetDataFormat(&noObjects), DIERR_INVALIDPARAM);
  DIDATAFORMAT oldRecord = c_dfDIMouse2;
  oldRecord.dwObjSize = 16;
  EXPECT_EQ(mouse->SetDataFormat(&oldRecord), DIERR_INVALIDPARAM);
}

}  // namespace

namespace {

// Script lines give a time, an event and its arguments, and lines starting with # are accepted.
// Events are delivered only once the manual clock reaches their time: at 1200 the keyboard has
// just the press from 1100, and the release at 1300 comes later. The drag from (10,10) to (16,7)
// gives relative records 6 and -3, and one wheel notch down reads -120.
TEST_F(DirectInput, AnInputScriptDrivesTheDevicesAtItsTimes) {
  // Written to the test temp directory and removed at the end.
  const std::string path = ::testing::TempDir() + "dinput_script.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("# a press, a drag and a turn of the wheel\n"
               "1100 key down Space\n"
               "1100 move 10 10\n"
               "1200 button down left 10 10\n"
               "1250 move 16 7\n"
               "1300 key up Space\n"
               "1300 wheel 0 -1\n",
               f);
    std::fclose(f);
  }
  std::string error;
  ASSERT_TRUE(ZwinLoadInputScript(path.c_str(), &error)) << error;
  auto keyboard = OpenKeyboard();
  auto mouse = OpenMouse();
  ZwinSetClock(1200);
  auto keys = Read(keyboard.get());
  ASSERT_EQ(keys.size(), 1u) << "only what is due";
  EXPECT_EQ(keys[0].dwTimeStamp, 1100u);
  ZwinSetClock(1300);
  keys = Read(keyboard.get());
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].dwData, 0u);
  auto moves = Read(mouse.get());
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0].dwOfs, DIMOFS_BUTTON0);
  EXPECT_EQ(moves[0].dwTimeStamp, 1200u);
  EXPECT_EQ(static_cast<LONG>(moves[1].dwData), 6);
  EXPECT_EQ(static_cast<LONG>(moves[2].dwData), -3);
  EXPECT_EQ(moves[1].dwTimeStamp, 1250u);
  EXPECT_EQ(moves[3].dwOfs, DIMOFS_Z);
  EXPECT_EQ(static_cast<LONG>(moves[3].dwData), -120);
  std::remove(path.c_str());
}

}  // namespace
