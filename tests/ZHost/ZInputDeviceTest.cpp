// The DirectInput keyboard, mouse and controller devices, over the
// recording DirectInput double: set-up, buffered changes reaching the
// callbacks and the state, focus loss, names and refused registrations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "InputTestSupport.h"
#include "ZInputDevice.h"
#include "ZJoystickDeviceDx.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "ZuvTime.h"

namespace {

// A float pi, so the expected hat radians are computed in the same precision as the device's
// values.
constexpr float kPi = std::numbers::pi_v<float>;

TEST_F(InputTest, SetsUpEachDeviceWithItsFormatBufferAndCooperativeLevel) {
  m_double.AddController("Pad", 2, 12, 1, true);
  // Any distinct non-null value works; the test only checks that it reaches each device's
  // cooperative level.
  HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5150));
  ZuvSetMainHwnd(window);
  MakeManager();
  // Cleared right after construction, so later code runs without this main window.
  ZuvSetMainHwnd(nullptr);
  // Each device's set-up must appear as one unbroken run of calls in this order, ending with the
  // read of its initial state.
  const std::vector<std::string> keyboard = {
      "dinput.CreateDevice(keyboard)",
      "keyboard.SetDataFormat(c_dfDIKeyboard)",
      "keyboard.SetProperty(BUFFERSIZE, device 0, 50)",
      "keyboard.SetCooperativeLevel(0x15)",
      "keyboard.Acquire()",
      "keyboard.GetDeviceState(256)"};
  // Eight range queries at offsets 0 to 28, four bytes apart, one for each absolute axis of the
  // joystick format.
  const std::vector<std::string> joystick = {
      "dinput.CreateDevice(joystick1)",         "joystick1.GetCapabilities()",
      "joystick1.SetDataFormat(c_dfDIJoystick)", "joystick1.SetProperty(BUFFERSIZE, device 0, 50)",
      "joystick1.SetCooperativeLevel(0x16)",    "joystick1.GetProperty(RANGE, offset 0)",
      "joystick1.GetProperty(RANGE, offset 4)", "joystick1.GetProperty(RANGE, offset 8)",
      "joystick1.GetProperty(RANGE, offset 12)", "joystick1.GetProperty(RANGE, offset 16)",
      "joystick1.GetProperty(RANGE, offset 20)", "joystick1.GetProperty(RANGE, offset 24)",
      "joystick1.GetProperty(RANGE, offset 28)", "joystick1.Acquire()",
      "joystick1.GetDeviceState(80)"};
  const std::vector<std::string> calls = m_double.Log().Calls();
  // Returns the length calls starting at the first occurrence of first. When first is missing or
  // too few calls follow, it returns an empty vector, so the comparison fails.
  auto run = [&calls](const std::string& first, size_t length) {
    auto at = std::find(calls.begin(), calls.end(), first);
    if (static_cast<size_t>(calls.end() - at) < length) return std::vector<std::string>{};
    return std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(length));
  };
  EXPECT_EQ(run(keyboard[0], keyboard.size()), keyboard);
  EXPECT_EQ(run(joystick[0], joystick.size()), joystick);
  EXPECT_EQ(m_double.Log().Count("mouse.SetDataFormat(c_dfDIMouse2)"), 1u);
  EXPECT_EQ(m_double.Log().Count("mouse.SetCooperativeLevel(0x16)"), 1u);
  EXPECT_EQ(m_double.Keyboard().window, window);
  EXPECT_TRUE(m_double.Mouse().acquired);

  // The mouse's lists follow its capabilities; a controller has them all.
  int32_t count = -1;
  // The mouse state has 8 buttons and 3 relative axes but no absolute axes, so GetAxes gives null
  // and a count of zero.
  ZInputDeviceState* mouse = Device(1)->GetState();
  ASSERT_TRUE(mouse);
  EXPECT_TRUE(mouse->GetButtons(&count));
  EXPECT_EQ(count, 8);
  EXPECT_TRUE(mouse->GetRelativeAxes(&count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(mouse->GetAxes(&count), nullptr);
  EXPECT_EQ(count, 0);
  ZInputDeviceState* pad = Device(2)->GetState();
  const float* axes = pad->GetAxes(&count);
  ASSERT_EQ(count, 8);
  EXPECT_EQ(axes[0], -1.0f) << "0 at the bottom of the range 0..65535";
  EXPECT_EQ(axes[2], 0.0f) << "an axis without a range reads centred";
  const float* hats = pad->GetHats(&count);
  ASSERT_EQ(count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hats[i], -1.0f) << "centred hat " << i;
  EXPECT_EQ(pad->GetRelativeAxes(&count), nullptr);
  // A controller gets the 32 buttons of the joystick format.
  pad->GetButtons(&count);
  EXPECT_EQ(count, 32);
}

struct InitFailure {
  const char* method;
  const char* logged;
};

TEST_F(InputTest, AFailingSetUpStepIsLoggedAndLeavesTheDeviceInactive) {
  // Each case makes one set-up step of one device fail; the expected log line names that step and
  // shows the code in hex.
  const InitFailure cases[] = {
      {"keyboard.CreateDevice", "Error creating keyboard device : 0x80004005"},
      {"keyboard.SetDataFormat", "Error setting keyboard data format : 0x80004005"},
      {"mouse.SetProperty", "Error setting mouse buffer size : 0x80004005"},
      {"mouse.SetCooperativeLevel", "Error setting mouse cooperative level : 0x80004005"},
      {"joystick1.Acquire", "Error Acquiring joystick device : 0x80004005"},
      {"joystick1.GetDeviceState", "Error getting initial device state : 0x80004005"},
  };
  for (const InitFailure& c : cases) {
    SCOPED_TRACE(c.method);
    // A fresh double for each case keeps one case's script and devices from reaching the next.
    ZwinDirectInputDouble local;
    local.AddController("Pad");
    local.Log().Script(c.method, {E_FAIL});
    ZuvLogCapture log;
    ZuvPtr<IZInputDeviceManager> manager =
        Create<IZInputDeviceManager>(CLSID_ZInputDeviceManagerDx, IID_IZInputDeviceManager);
    ASSERT_TRUE(manager.Get());
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    int32_t count = 0;
    IZInputDevice** active = manager->GetDevices(&count);
    ASSERT_EQ(count, 3);
    // The failed device's slot comes from the method's prefix: keyboard is 0, mouse is 1, and
    // anything else is the controller at 2.
    const std::string device = std::string(c.method).substr(0, std::string(c.method).find('.'));
    const int failed = device == "keyboard" ? 0 : device == "mouse" ? 1 : 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(active[i] == nullptr, i == failed) << i;
    // Failed devices are still there for the whole-device registrations.
    EXPECT_EQ(static_cast<ZInputDeviceManagerDx*>(manager.Get())->GetCreatedDeviceCount(), 3);
  }
}

TEST_F(InputTest, AKeyPressedAndReleasedInOneFrameGivesBothChangesInOrder) {
  MakeManager();
  // Record a names any device type and the keyboard still accepts it; b names the keyboard itself.
  ZInputCallbackRecord a = Record(kInputDeviceAny, kInputObjectButton, 0, DIK_A);
  ZInputCallbackRecord b = Record(kInputDeviceKeyboard, kInputObjectButton, 0, DIK_B);
  ASSERT_EQ(Device(0)->RegisterCallback(CallbackA, &a), S_OK);
  ASSERT_EQ(Device(0)->RegisterCallback(CallbackB, &b), S_OK);
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceKeyboard), S_OK);
  // A press and a release of A in one frame give two changes, each reaching the per-key callback
  // before the device-wide one.
  m_double.Push(m_double.Keyboard(), DIK_A, 0x80);
  m_double.Push(m_double.Keyboard(), DIK_A, 0x00);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), (std::vector<std::string>{"a 0/0/0/30 = 1", "d 0/0/0/30 = 1",
                                                   "a 0/0/0/30 = 0", "d 0/0/0/30 = 0"}));
  for (const Seen& s : SeenCalls()) EXPECT_EQ(s.device, Device(0));
  ZInputDeviceState* state = nullptr;
  ASSERT_EQ(m_manager->GetDeviceState(kInputDeviceKeyboard, 0, &state), S_OK);
  int32_t count = 0;
  const uint8_t* keys = state->GetButtons(&count);
  ASSERT_EQ(count, 256);
  // After the release in the same frame, the state shows A up.
  EXPECT_EQ(keys[DIK_A], 0);

  // A key held stays down in the state; the poll hands the state out.
  SeenCalls().clear();
  m_double.Push(m_double.Keyboard(), DIK_RMENU, 0x80);
  ZInputDeviceState* polled = nullptr;
  // Polling the device directly hands out the same state object the manager gave. The earlier
  // pointer keys now shows the new press.
  EXPECT_EQ(Device(0)->Poll(&polled), S_OK);
  EXPECT_EQ(polled, state);
  EXPECT_NE(keys[DIK_RMENU], 0);
  EXPECT_EQ(SeenTexts(), std::vector<std::string>{"d 0/0/0/184 = 1"});
}

TEST_F(InputTest, AtMostFiftyChangesAreReadAFrame) {
  MakeManager();
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceKeyboard), S_OK);
  // Sixty alternating Space changes: the first poll reads 50 and the next reads the remaining 10,
  // so the count of seen calls grows to 60.
  for (int i = 0; i < 60; ++i) m_double.Push(m_double.Keyboard(), DIK_SPACE, (i % 2) ? 0 : 0x80);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenCalls().size(), 50u);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenCalls().size(), 60u);
}

TEST_F(InputTest, MouseButtonsAndMovementsWithTheRecordOfAnyDeviceTakenAsTheMouse) {
  MakeManager();
  // Registered through the manager with any type and number 1, this record lands on the mouse
  // (device 1), for relative axis 1, which is Y.
  ZInputCallbackRecord y = Record(kInputDeviceAny, kInputObjectRelativeAxis, 1, 1);
  ZInputCallbackRecord right = Record(kInputDeviceMouse, kInputObjectButton, 1, 1);
  ASSERT_EQ(m_manager->RegisterCallback(CallbackA, &y), S_OK);  // found by the manager as device 1
  ASSERT_EQ(Device(1)->RegisterCallback(CallbackB, &right), S_OK);
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceMouse), S_OK);
  // The movement of -3 is carried in a DWORD, as DirectInput data is, and the state reads it back
  // as a signed -3.
  m_double.Push(m_double.Mouse(), DIMOFS_Y, static_cast<DWORD>(-3));
  m_double.Push(m_double.Mouse(), DIMOFS_BUTTON1, 0x80);
  // No per-object callback watches the wheel, so only the device-wide callback sees its change.
  m_double.Push(m_double.Mouse(), DIMOFS_Z, 120);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), (std::vector<std::string>{"a 1/2/1/1 = -3", "d 1/2/1/1 = -3",
                                                   "b 1/0/1/1 = 1", "d 1/0/1/1 = 1",
                                                   "d 1/2/1/2 = 120"}));
  int32_t count = 0;
  const int32_t* moves = Device(1)->GetState()->GetRelativeAxes(&count);
  ASSERT_EQ(count, 3);
  // After the poll, the relative axes hold X 0, Y -3 and wheel 120.
  EXPECT_EQ(moves[0], 0);
  EXPECT_EQ(moves[1], -3);
  EXPECT_EQ(moves[2], 120);
  EXPECT_EQ(Device(1)->GetState()->GetButtons(&count)[1], 1);
}

struct ControllerCase {
  const char* name;
  DWORD offset;
  DWORD data;
  const char* seen;  // the device-wide callback's record
};

TEST_F(InputTest, ControllerAxesAreNormalisedAndHatsTurnedIntoRadians) {
  m_double.AddController("Pad");
  MakeManager();
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceController), S_OK);
  // The axis values fit (v - min) * 2 / (max - min) - 1 over 0..65535. So 32767 gives just under
  // zero, printed -0.0000, and 16384 on slider 1 (axis 7) gives about -0.5. Hats in hundredths of
  // a degree become v * 2π / 36000, so 9000 gives 1.5708. Both 0xFFFFFFFF and a low word of 0xFFFF
  // read as centred, -1.
  const ControllerCase cases[] = {
      {"x at the bottom", DIJOFS_X, 0, "d 2/1/2/0 = -1.0000"},
      {"x at the top", DIJOFS_X, 65535, "d 2/1/2/0 = 1.0000"},
      {"x in the middle", DIJOFS_X, 32767, "d 2/1/2/0 = -0.0000"},
      {"slider 1 a quarter up", DIJOFS_SLIDER(1), 16384, "d 2/1/2/7 = -0.5000"},
      {"first hat north", DIJOFS_POV(0), 0, "d 2/3/2/0 = 0.0000"},
      {"first hat east", DIJOFS_POV(0), 9000, "d 2/3/2/0 = 1.5708"},
      {"first hat south", DIJOFS_POV(0), 18000, "d 2/3/2/0 = 3.1416"},
      {"first hat west", DIJOFS_POV(0), 27000, "d 2/3/2/0 = 4.7124"},
      {"first hat centred", DIJOFS_POV(0), 0xFFFFFFFF, "d 2/3/2/0 = -1.0000"},
      {"first hat centred, low word", DIJOFS_POV(0), 0xFFFF, "d 2/3/2/0 = -1.0000"},
      {"last hat centred", DIJOFS_POV(3), 0xFFFFFFFF, "d 2/3/2/3 = -1.0000"},
      {"last hat south-west", DIJOFS_POV(3), 22500, "d 2/3/2/3 = 3.9270"},
      {"button 31", DIJOFS_BUTTON(31), 0x80, "d 2/0/2/31 = 1"},
  };
  for (const ControllerCase& c : cases) {
    SCOPED_TRACE(c.name);
    SeenCalls().clear();
    // The pad is found through the instance guid the manager enumerated, which ties the pushed
    // data to the device the manager made.
    m_double.Push(*m_double.Find(Dx()->GetControllerInstances()[0].guidInstance), c.offset, c.data);
    EXPECT_EQ(m_manager->Poll(), S_OK);
    EXPECT_EQ(SeenTexts(), std::vector<std::string>{c.seen});
  }
  int32_t count = 0;
  const float* hats = Device(2)->GetState()->GetHats(&count);
  EXPECT_FLOAT_EQ(hats[0], -1.0f);
  EXPECT_FLOAT_EQ(hats[3], 22500 * 2 * kPi / 36000);
  // HatToRadians is exact at 9000, where it gives π/2.
  EXPECT_EQ(ZJoystickDeviceDx::HatToRadians(9000), kPi / 2);
  // A tolerance is needed because 16384 does not map to exactly -0.5.
  EXPECT_NEAR(Device(2)->GetState()->GetAxes(&count)[7], -0.5f, 1e-4f);
}

TEST_F(InputTest, PerObjectCallbacksOfAControllerGetTheirFloat) {
  ZwinFakeInputDevice& pad = m_double.AddController("Pad");
  // Offset 4 is Y in the joystick format and gets -100..100. Offset 8, which is Z, gets a range of
  // zero width.
  pad.ranges[4] = {-100, 100};
  pad.ranges[8] = {5, 5};  // a range without width
  MakeManager();
  // Axis records for Y and Z on controller 2. The hat record has any type but is registered
  // directly on device 2, for hat 1.
  ZInputCallbackRecord y = Record(kInputDeviceController, kInputObjectAxis, 2, 1);
  ZInputCallbackRecord z = Record(kInputDeviceController, kInputObjectAxis, 2, 2);
  ZInputCallbackRecord hat = Record(kInputDeviceAny, kInputObjectHat, 2, 1);
  ASSERT_EQ(Device(2)->RegisterCallback(CallbackA, &y), S_OK);
  ASSERT_EQ(Device(2)->RegisterCallback(CallbackA, &z), S_OK);
  ASSERT_EQ(Device(2)->RegisterCallback(CallbackB, &hat), S_OK);
  // Over Y's range, -100 gives -1 and 50 gives 0.5. Z's zero-width range gives 0. Hat 1 at 4500
  // gives π/4 = 0.7854. Hat 0 has no record and so reports nothing.
  m_double.Push(pad, DIJOFS_Y, static_cast<DWORD>(-100));
  m_double.Push(pad, DIJOFS_Y, 50);
  m_double.Push(pad, DIJOFS_Z, 5);
  m_double.Push(pad, DIJOFS_POV(1), 4500);
  m_double.Push(pad, DIJOFS_POV(0), 4500);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), (std::vector<std::string>{"a 2/1/2/1 = -1.0000", "a 2/1/2/1 = 0.5000",
                                                   "a 2/1/2/2 = 0.0000", "b 2/3/2/1 = 0.7854"}));
}

TEST_F(InputTest, ARecordOfAKindTheDeviceLacksIsRefusedAndReadingGoesOn) {
  m_double.AddController("Pad");
  MakeManager();
  struct KindCase {
    int device;
    int32_t kind;
    const char* logged;
  };
  // Keyboards take no axes or hats, mice take no absolute axes and controllers take no relative
  // axes. Each refusal returns E_INVALIDARG and logs the device's name.
  const KindCase cases[] = {
      {0, kInputObjectAxis, "Failed to register keyboard callback - wrong object kind specified."},
      {0, kInputObjectHat, "Failed to register keyboard callback - wrong object kind specified."},
      {1, kInputObjectAxis, "Failed to register mouse callback - wrong object kind specified."},
      {2, kInputObjectRelativeAxis,
       "Failed to register joystick callback - wrong object kind specified."},
  };
  for (const KindCase& c : cases) {
    ZuvLogCapture log;
    ZInputCallbackRecord record = Record(kInputDeviceAny, c.kind, c.device, 0);
    EXPECT_EQ(Device(c.device)->RegisterCallback(CallbackA, &record), E_INVALIDARG);
    EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
  }
  ZInputCallbackRecord key = Record(kInputDeviceKeyboard, kInputObjectButton, 0, 0);
  ASSERT_EQ(Device(0)->RegisterCallback(CallbackB, &key), S_OK);
  // Key code 0 is a valid button index. Its press and release reach b, so reading goes on after
  // the refusals.
  m_double.Push(m_double.Keyboard(), 0, 0x80);
  m_double.Push(m_double.Keyboard(), 0, 0);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), (std::vector<std::string>{"b 0/0/0/0 = 1", "b 0/0/0/0 = 0"}));
}

TEST_F(InputTest, RegistrationsNamingAnotherDeviceOrNothingRegisteredFail) {
  MakeManager();
  ZuvLogCapture log;
  ZInputCallbackRecord pad = Record(kInputDeviceController, kInputObjectButton, 0, 0);
  // A controller record on the keyboard is the wrong device, and unregistering something never
  // registered is not found. The null callback and null record give E_POINTER without a log line,
  // so exactly four lines are expected.
  EXPECT_EQ(Device(0)->RegisterCallback(CallbackA, &pad), E_FAIL);
  EXPECT_EQ(Device(1)->UnregisterCallback(CallbackA, &pad), E_FAIL);
  ZInputCallbackRecord key = Record(kInputDeviceKeyboard, kInputObjectButton, 0, DIK_Q);
  EXPECT_EQ(Device(0)->UnregisterCallback(CallbackA, &key), E_FAIL);
  EXPECT_EQ(Device(0)->UnregisterDeviceCallback(DeviceCallback), E_FAIL);
  EXPECT_EQ(Device(0)->RegisterCallback(nullptr, &key), E_POINTER);
  EXPECT_EQ(Device(0)->RegisterCallback(CallbackA, nullptr), E_POINTER);
  const std::vector<std::string> want = {
      "* ZHost      | Failed to register keyboard callback - wrong device specified.",
      "* ZHost      | Failed to unregister mouse callback - wrong device specified.",
      "* ZHost      | Failed to unregister callback - callback not found.",
      "* ZHost      | Failed to unregister callback - callback not found."};
  EXPECT_EQ(log.Lines(), want);

  // The same pair twice: one unregistration takes one of them away.
  ASSERT_EQ(Device(0)->RegisterCallback(CallbackA, &key), S_OK);
  ASSERT_EQ(Device(0)->RegisterCallback(CallbackA, &key), S_OK);
  ZInputCallbackRecord asAny = Record(kInputDeviceAny, kInputObjectButton, 0, DIK_Q);
  EXPECT_EQ(Device(0)->UnregisterCallback(CallbackA, &asAny), S_OK);
  m_double.Push(m_double.Keyboard(), DIK_Q, 0x80);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), std::vector<std::string>{"a 0/0/0/16 = 1"});
}

TEST_F(InputTest, ALostDeviceIsAcquiredOnceAPoll) {
  MakeManager();
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceKeyboard), S_OK);
  ZwinFakeInputDevice& keyboard = m_double.Keyboard();
  // The lost flag makes the first read fail. Within the same poll the device acquires once and
  // reads again, as the three logged calls show.
  keyboard.lost = true;
  m_double.Push(keyboard, DIK_W, 0x80);
  m_double.Log().Clear();
  EXPECT_EQ(Device(0)->Poll(nullptr), S_OK);
  EXPECT_EQ(m_double.Log().Calls(),
            (std::vector<std::string>{"keyboard.GetDeviceData(50)", "keyboard.Acquire()",
                                      "keyboard.GetDeviceData(50)"}));
  EXPECT_EQ(SeenTexts(), std::vector<std::string>{"d 0/0/0/17 = 1"});

  // Another program has the keyboard: the poll fails and the next one reads.
  SeenCalls().clear();
  keyboard.lost = true;
  m_double.Push(keyboard, DIK_W, 0);
  // The re-acquire is refused, so this poll returns that code and reports nothing. The W release
  // stays buffered and the manager's next poll delivers it.
  m_double.Log().Script("keyboard.Acquire", {DIERR_OTHERAPPHASPRIO});
  EXPECT_EQ(Device(0)->Poll(nullptr), DIERR_OTHERAPPHASPRIO);
  EXPECT_TRUE(SeenCalls().empty());
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), std::vector<std::string>{"d 0/0/0/17 = 0"});
}

// The display toggle destroys the main window and makes another: each
// device is bound to the new one before its next read, and what changed
// while it was not read reaches the callbacks.
TEST_F(InputTest, EveryDeviceFollowsANewMainWindowAndReportsWhatChangedMeanwhile) {
  ZwinFakeInputDevice& pad = m_double.AddController("Pad");
  HWND first = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5150));
  HWND second = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5160));
  ZuvSetMainHwnd(first);
  MakeManager();
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceAny), S_OK);
  // A and Left Alt held, the pad's first button down, as the game saw them.
  m_double.Push(m_double.Keyboard(), DIK_A, 0x80);
  m_double.Push(m_double.Keyboard(), DIK_LMENU, 0x80);
  m_double.Push(pad, DIJOFS_BUTTON(0), 0x80);
  ASSERT_EQ(m_manager->Poll(), S_OK);
  SeenCalls().clear();

  // The window goes; meanwhile A and Alt were let go, B pressed, the pad's
  // button released and its x axis pushed to the top.
  ZuvSetMainHwnd(second);
  // Only the double's immediate state is rewritten and nothing is pushed. The changes reported
  // below have to come from the fresh state read after rebinding.
  m_double.Keyboard().state.assign(256, 0);
  m_double.Keyboard().state[DIK_B] = 0x80;
  pad.state.assign(sizeof(DIJOYSTATE), 0);
  DIJOYSTATE joystick{};
  joystick.lX = 65535;
  for (DWORD& pov : joystick.rgdwPOV) pov = 0xFFFFFFFF;  // centred, as before
  std::memcpy(pad.state.data(), &joystick, sizeof joystick);
  // The pad's other axes read as they did at start-up.
  const float* axes = Device(2)->GetState()->GetAxes(nullptr);
  for (int axis = 1; axis < 8; ++axis) ASSERT_EQ(axes[axis], -1.0f) << axis;
  m_double.Log().Clear();
  EXPECT_EQ(m_manager->Poll(), S_OK);
  ZuvSetMainHwnd(nullptr);
  for (const char* device : {"keyboard", "mouse", "joystick1"}) {
    const std::string name(device);
    // The cooperative level and the state size in bytes that each device's set-up used.
    const std::string level = name == "keyboard" ? "0x15" : "0x16";
    const std::string state = name == "keyboard" ? "256" : name == "mouse" ? "20" : "80";
    std::vector<std::string> calls = m_double.Log().CallsWith(name + ".");
    ASSERT_GE(calls.size(), 4u) << name;
    // Only each device's first four calls are compared: release, bind to the new window, acquire,
    // then read the whole state.
    calls.resize(4);
    EXPECT_EQ(calls, (std::vector<std::string>{name + ".Unacquire()", name + ".SetCooperativeLevel(" + level + ")",
                                               name + ".Acquire()", name + ".GetDeviceState(" + state + ")"}));
  }
  EXPECT_EQ(m_double.Keyboard().window, second);
  EXPECT_EQ(m_double.Mouse().window, second);
  EXPECT_EQ(pad.window, second);
  EXPECT_TRUE(m_double.Keyboard().acquired && m_double.Mouse().acquired && pad.acquired);
  // Changes arrive in device order: keyboard A (30) up, B (48) down and Left Alt (56) up, then the
  // pad's button 0 up and X at 1.0. The mouse, unchanged, adds nothing.
  EXPECT_EQ(SeenTexts(), (std::vector<std::string>{"d 0/0/0/30 = 0", "d 0/0/0/48 = 1", "d 0/0/0/56 = 0",
                                                   "d 2/0/2/0 = 0", "d 2/1/2/0 = 1.0000"}));
  const uint8_t* keys = Device(0)->GetState()->GetButtons(nullptr);
  EXPECT_EQ(keys[DIK_A], 0);
  EXPECT_NE(keys[DIK_B], 0);

  // Once bound, the devices stay with the window until it changes again.
  m_double.Log().Clear();
  // Setting the same window again causes no rebind.
  ZuvSetMainHwnd(second);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(m_double.Log().Count("keyboard.SetCooperativeLevel(0x15)"), 0u);

  // A window the device cannot be bound to is logged once, not every frame.
  HWND third = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5170));
  ZuvSetMainHwnd(third);
  // Binding the keyboard to the third window fails. The two polls show it is neither retried nor
  // logged again, while the pad still binds to that window.
  m_double.Log().Script("keyboard.SetCooperativeLevel", {E_FAIL});
  ZuvLogCapture log;
  m_manager->Poll();
  m_manager->Poll();
  ZuvSetMainHwnd(nullptr);
  EXPECT_EQ(m_double.Log().Count("keyboard.SetCooperativeLevel(0x15)"), 1u);
  size_t said = 0;
  // Counts every occurrence of the error text in the captured log.
  for (size_t at = log.Text().find("Error setting keyboard cooperative level"); at != std::string::npos;
       at = log.Text().find("Error setting keyboard cooperative level", at + 1))
    ++said;
  EXPECT_EQ(said, 1u);
  EXPECT_EQ(pad.window, third);
}

TEST_F(InputTest, APolledControllerIsPolledBeforeItsDataIsRead) {
  // This controller is made as one that needs polling, so its Poll call comes before its buffered
  // read.
  m_double.AddController("Stick", 8, 32, 4, true);
  MakeManager();
  auto* pad = static_cast<ZJoystickDeviceDx*>(Device(2));
  EXPECT_TRUE(pad->IsPolledDevice());
  m_double.Log().Clear();
  EXPECT_EQ(m_manager->Poll(), S_OK);
  const auto calls = m_double.Log().CallsWith("joystick1.");
  EXPECT_EQ(calls, (std::vector<std::string>{"joystick1.Poll()", "joystick1.GetDeviceData(50)"}));
}

struct NameCase {
  int device;
  int32_t kind;
  int32_t index;
  const char* name;
  HRESULT result;
};

TEST_F(InputTest, ObjectNamesComeFromDirectInputOrAreMadeFromKindAndIndex) {
  ZwinFakeInputDevice& pad = m_double.AddController("Pad");
  // The double gives names for these three controller offsets only; every other object has none.
  pad.keyNames[DIJOFS_X] = "X Axis";
  pad.keyNames[DIJOFS_BUTTON(3)] = "Trigger";
  pad.keyNames[DIJOFS_POV(2)] = "Hat 3";
  MakeManager();
  // A name from DirectInput gives S_OK. Otherwise the name is made from the kind and index
  // (Button, Axis, Diff or POV) with DIERR_OBJECTNOTFOUND. The unknown kind 4 gives E_FAIL and
  // clears the old text.
  const NameCase cases[] = {
      {0, kInputObjectButton, DIK_ESCAPE, "Esc", S_OK},
      {0, kInputObjectButton, DIK_RMENU, "Right Alt", S_OK},
      {0, kInputObjectButton, 0x84, "Button 132", DIERR_OBJECTNOTFOUND},  // a code without a key
      {0, kInputObjectAxis, 0, "Axis 0", DIERR_OBJECTNOTFOUND},
      {0, kInputObjectButton, 256, "Button 256", DIERR_OBJECTNOTFOUND},
      {1, kInputObjectRelativeAxis, 1, "Diff 1", DIERR_OBJECTNOTFOUND},
      {1, kInputObjectButton, 8, "Button 8", DIERR_OBJECTNOTFOUND},
      {2, kInputObjectAxis, 0, "X Axis", S_OK},
      {2, kInputObjectButton, 3, "Trigger", S_OK},
      {2, kInputObjectHat, 2, "Hat 3", S_OK},
      {2, kInputObjectHat, 1, "POV 1", DIERR_OBJECTNOTFOUND},
      {2, kInputObjectAxis, 9, "Axis 9", DIERR_OBJECTNOTFOUND},
      {2, kInputObjectButton, -1, "Button -1", DIERR_OBJECTNOTFOUND},
      {2, 4, 0, "", E_FAIL},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.device) + " " + std::to_string(c.kind) + " " +
                 std::to_string(c.index));
    ZString name("old");
    EXPECT_EQ(Device(c.device)->GetObjectName(c.kind, c.index, &name), c.result);
    EXPECT_STREQ(name.GetText(), c.name);
  }
  // Objects outside a kind's own range are not asked for: their offset
  // would name another object of the format (axis 9 would be hat 1): only
  // the four in range were asked for.
  EXPECT_EQ(m_double.Log().Count("joystick1.GetProperty(KEYNAME"), 4u);
  // The mouse's relative axis 1 is asked for at offset 4.
  EXPECT_EQ(m_double.Log().Count("mouse.GetProperty(KEYNAME, offset 4)"), 1u);

  ZString name;
  EXPECT_EQ(Device(2)->GetName(&name), S_OK);
  EXPECT_STREQ(name.GetText(), "Pad");
  EXPECT_EQ(m_manager->GetDeviceName(kInputDeviceKeyboard, 0, &name), S_OK);
  EXPECT_STREQ(name.GetText(), "Keyboard");
  // A failing GetDeviceInfo makes GetName return its code.
  m_double.Log().Script("mouse.GetDeviceInfo", {DIERR_INPUTLOST});
  EXPECT_EQ(Device(1)->GetName(&name), DIERR_INPUTLOST);
}

// The base device class returns E_NOTIMPL for every operation and nulls Poll's output. It reports
// type kInputDeviceAny, has no state and is not connected.
TEST(ZInputDevice, TheBaseDeviceReadsNothing) {
  ZuvPtr<IZInputDevice> device = Create<IZInputDevice>(CLSID_ZInputDevice, IID_IZInputDevice);
  ASSERT_TRUE(device.Get());
  EXPECT_EQ(device->GetClass(), &ZInputDevice::c_class);
  EXPECT_TRUE(Answers(device, IID_IZTypedObject));
  ZInputDeviceState* state = reinterpret_cast<ZInputDeviceState*>(0x1);
  EXPECT_EQ(device->Poll(&state), E_NOTIMPL);
  EXPECT_EQ(state, nullptr);
  ZInputCallbackRecord record = Record(kInputDeviceAny, kInputObjectButton, 0, 0);
  EXPECT_EQ(device->RegisterCallback(CallbackA, &record), E_NOTIMPL);
  EXPECT_EQ(device->UnregisterCallback(CallbackA, &record), E_NOTIMPL);
  EXPECT_EQ(device->RegisterDeviceCallback(CallbackA), E_NOTIMPL);
  EXPECT_EQ(device->UnregisterDeviceCallback(CallbackA), E_NOTIMPL);
  EXPECT_EQ(device->GetState(), nullptr);
  EXPECT_EQ(device->GetDeviceType(), kInputDeviceAny);
  EXPECT_FALSE(device->IsConnected());
  ZString name;
  EXPECT_EQ(device->GetObjectName(0, 0, &name), E_NOTIMPL);
  EXPECT_EQ(device->GetName(&name), E_NOTIMPL);
  EXPECT_EQ(device->StartFeedback(), E_NOTIMPL);
  EXPECT_EQ(device->StopFeedback(), E_NOTIMPL);
  EXPECT_EQ(device->Write(nullptr), E_NOTIMPL);
}

}  // namespace
