// The DirectInput device manager over the recording double: enumeration,
// device lookup, registrations by type, the periodic connection test that
// follows unplugged and replugged controllers, and its own end.
#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "ZInputDeviceManager.h"
#include "ZString.h"
#include "ZuvLogCapture.h"

namespace {

TEST_F(InputTest, MakesTheKeyboardTheMouseAndEveryControllerInEnumerationOrder) {
  m_double.AddController("First");
  m_double.AddController("Second");
  MakeManager();
  EXPECT_EQ(m_double.Log().Count("DirectInput8Create(0x800)"), 1u);
  EXPECT_EQ(m_double.Log().Count("dinput.EnumDevices(4, 0x0)"), 1u);
  // The keyboard and mouse plus the two enumerated controllers make four created devices, numbered
  // 0 to 3 in that order.
  ASSERT_EQ(Dx()->GetCreatedDeviceCount(), 4);
  ASSERT_EQ(Dx()->GetControllerInstances().size(), 2u);
  EXPECT_STREQ(Dx()->GetControllerInstances()[1].tszProductName, "Second");
  const ZuvClass* classes[] = {&ZKeyboardDeviceDx::c_class, &ZMouseDeviceDx::c_class,
                               &ZJoystickDeviceDx::c_class, &ZJoystickDeviceDx::c_class};
  const int32_t types[] = {kInputDeviceKeyboard, kInputDeviceMouse, kInputDeviceController,
                           kInputDeviceController};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Device(i)->GetClass(), classes[i]) << i;
    EXPECT_EQ(Device(i)->GetDeviceType(), types[i]) << i;
    EXPECT_EQ(static_cast<ZInputDeviceDx*>(Device(i))->GetDeviceNumber(), i);
    EXPECT_TRUE(Device(i)->IsConnected()) << i;
  }
  ZString name;
  EXPECT_EQ(Device(3)->GetName(&name), S_OK);
  EXPECT_STREQ(name.GetText(), "Second");
  // Right after construction the active list is the one set up there.
  EXPECT_EQ(Active(), (std::vector<IZInputDevice*>{Device(0), Device(1), Device(2), Device(3)}));
}

struct LookupCase {
  int32_t type;
  int32_t number;
  int device;  // -1: none
};

TEST_F(InputTest, FindsDevicesByTypeAndNumber) {
  m_double.AddController("First");
  m_double.AddController("Second");
  MakeManager();
  // A keyboard lookup finds device 0 even with number 7. Controllers are counted among themselves
  // from 0, so controller 2 does not exist. kInputDeviceAny indexes the whole list 0 to 3. Types 4
  // and -1 are not recognised.
  const LookupCase cases[] = {
      {kInputDeviceKeyboard, 0, 0}, {kInputDeviceKeyboard, 7, 0}, {kInputDeviceMouse, 1, 1},
      {kInputDeviceController, 0, 2}, {kInputDeviceController, 1, 3},
      {kInputDeviceController, 2, -1}, {kInputDeviceController, -1, -1},
      {kInputDeviceAny, 0, 0}, {kInputDeviceAny, 3, 3}, {kInputDeviceAny, 4, -1},
      {kInputDeviceAny, -2, -1}, {4, 0, -1}, {-1, 0, -1},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.number));
    // Seeded with a non-null value so the failure cases show that the call writes null.
    ZInputDeviceState* state = reinterpret_cast<ZInputDeviceState*>(0x1);
    const HRESULT hr = m_manager->GetDeviceState(c.type, c.number, &state);
    ZString name;
    // The record names the same type and number as the lookup, so the manager's registration is
    // expected to fail exactly where the lookup does.
    ZInputCallbackRecord record = Record(c.type, kInputObjectButton, c.number, 0);
    if (c.device < 0) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(state, nullptr);
      EXPECT_EQ(m_manager->GetDeviceName(c.type, c.number, &name), E_FAIL);
      EXPECT_EQ(m_manager->GetObjectName(c.type, c.number, 0, 0, &name), E_FAIL);
      EXPECT_EQ(m_manager->RegisterCallback(CallbackA, &record), E_FAIL);
      EXPECT_EQ(m_manager->UnregisterCallback(CallbackA, &record), E_FAIL);
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(state, Device(c.device)->GetState());
      EXPECT_EQ(m_manager->GetDeviceName(c.type, c.number, &name), S_OK);
    }
  }
}

TEST_F(InputTest, RegistersWholeDeviceCallbacksByType) {
  ZwinFakeInputDevice& first = m_double.AddController("First");
  ZwinFakeInputDevice& second = m_double.AddController("Second");
  // With Acquire failing, the second controller is left out of the active list (slot 3 is null)
  // but stays among the created devices.
  m_double.Log().Script("joystick2.Acquire", {E_FAIL});  // set-up fails: never polled
  MakeManager();
  ASSERT_EQ(Active()[3], nullptr);
  struct TypeCase {
    int32_t type;
    std::vector<std::string> seen;
  };
  // Each round pushes keyboard Escape, mouse button 0 and button 0 of both controllers. Only the
  // registered types report, and the second controller never does because it is not polled.
  const TypeCase cases[] = {
      {kInputDeviceKeyboard, {"d 0/0/0/1 = 1"}},
      {kInputDeviceMouse, {"d 1/0/1/0 = 1"}},
      {kInputDeviceController, {"d 2/0/2/0 = 1"}},
      {kInputDeviceAny, {"d 0/0/0/1 = 1", "d 1/0/1/0 = 1", "d 2/0/2/0 = 1"}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    SeenCalls().clear();
    ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, c.type), S_OK);
    m_double.Push(m_double.Keyboard(), DIK_ESCAPE, 0x80);
    m_double.Push(m_double.Mouse(), DIMOFS_BUTTON0, 0x80);
    m_double.Push(first, DIJOFS_BUTTON(0), 0x80);
    m_double.Push(second, DIJOFS_BUTTON(0), 0x80);
    EXPECT_EQ(m_manager->Poll(), S_OK);
    EXPECT_EQ(SeenTexts(), c.seen);
    // Unregistering at the end of each round keeps the registrations of one round from reaching
    // the next.
    ASSERT_EQ(m_manager->UnregisterCallbackByType(DeviceCallback, c.type), S_OK);
  }
  // Every device took it, the one that failed its set-up too.
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceAny), S_OK);
  // Taking the callback off device 3 by hand makes the later controller-wide unregistration only
  // partly succeed.
  EXPECT_EQ(Device(3)->UnregisterDeviceCallback(DeviceCallback), S_OK);

  ZuvLogCapture log;
  // Types 4 and -1 are rejected and each is logged; these are the first two captured lines.
  EXPECT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, 4), E_FAIL);
  EXPECT_EQ(m_manager->UnregisterCallbackByType(DeviceCallback, -1), E_FAIL);
  // Some devices lack it now: the failure is reported.
  EXPECT_EQ(m_manager->UnregisterCallbackByType(DeviceCallback, kInputDeviceController), E_FAIL);
  const auto lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "* ZHost      | Failed to register callback - unrecognised device type.");
  EXPECT_EQ(lines[1], "* ZHost      | Failed to unregister callback - unrecognised device type.");
}

TEST_F(InputTest, AnUnpluggedControllerLeavesTheActiveListWithinTwentyPollsADevice) {
  ZwinFakeInputDevice& pad = m_double.AddController("Pad");
  MakeManager();
  const int devices = Dx()->GetCreatedDeviceCount();
  ASSERT_EQ(devices, 3);
  pad.connected = false;
  int polls = 0;
  // The bound of 20 * devices + 1 lets the checks below tell a timely removal from one that never
  // happens.
  while (Active()[2] != nullptr && polls < 20 * devices + 1) {
    m_manager->Poll();
    ++polls;
  }
  EXPECT_EQ(Active()[2], nullptr);
  // The connection test does not run every poll: removal is expected after more than 20 polls but
  // at most 20 * 3 = 60 here.
  EXPECT_GT(polls, 20);
  EXPECT_LE(polls, 20 * devices);
  EXPECT_NE(Active()[0], nullptr);

  // Plugged back: found again, and the next poll acquires it and reads.
  pad.connected = true;
  // Marked as not acquired, so the read after it is found again has to acquire it first.
  pad.acquired = false;
  polls = 0;
  while (Active()[2] == nullptr && polls < 20 * devices + 1) {
    m_manager->Poll();
    ++polls;
  }
  EXPECT_EQ(Active()[2], Device(2));
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceController), S_OK);
  m_double.Push(pad, DIJOFS_BUTTON(5), 0x80);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(SeenTexts(), std::vector<std::string>{"d 2/0/2/5 = 1"});

  // A refresh that is not periodic tests every device at once.
  pad.connected = false;
  // The argument false asks for a full refresh that tests every device at once, so a single call
  // drops the pad.
  EXPECT_EQ(m_manager->RefreshDevices(false), S_OK);
  int32_t count = 0;
  EXPECT_EQ(m_manager->GetDevices(&count)[2], nullptr);
}

TEST_F(InputTest, PollReturnsTheLastFailureAndPollsTheOthers) {
  ZwinFakeInputDevice& pad = m_double.AddController("Pad");
  MakeManager();
  ASSERT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceController), S_OK);
  // The keyboard's read fails and its re-acquire gives DIERR_NOTACQUIRED. Poll returns that code
  // while the controller is still polled and reports its button.
  m_double.Log().Script("keyboard.GetDeviceData", {E_FAIL});
  m_double.Log().Script("keyboard.Acquire", {DIERR_NOTACQUIRED});
  m_double.Push(pad, DIJOFS_BUTTON(1), 0x80);
  EXPECT_EQ(m_manager->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(SeenTexts(), std::vector<std::string>{"d 2/0/2/1 = 1"});
}

void ReleaseManager(IZInputDevice*, ZInputCallbackRecord*);
// Holds the manager for the callback to release. It is cleared after the first call, so the second
// pushed key's callback does nothing.
IZInputDeviceManager* g_releasedInCallback = nullptr;
void ReleaseManager(IZInputDevice*, ZInputCallbackRecord*) {
  if (g_releasedInCallback) g_releasedInCallback->Release();
  g_releasedInCallback = nullptr;
}

TEST_F(InputTest, ACallbackMayDropTheLastReferenceToTheManager) {
  MakeManager();
  ASSERT_EQ(m_manager->RegisterCallbackByType(ReleaseManager, kInputDeviceKeyboard), S_OK);
  m_double.Push(m_double.Keyboard(), DIK_1, 0x80);
  m_double.Push(m_double.Keyboard(), DIK_2, 0x80);
  // Detach hands the fixture's only reference to the callback, so the release inside the first
  // callback drops the manager while its Poll is still running.
  IZInputDeviceManager* manager = m_manager.Detach();
  g_releasedInCallback = manager;
  EXPECT_EQ(manager->Poll(), S_OK);
  EXPECT_EQ(g_releasedInCallback, nullptr);
  // Once Poll returns, no DirectInput object and no keyboard device object remain alive.
  EXPECT_EQ(m_double.LiveDirectInputs(), 0);
  EXPECT_EQ(m_double.Keyboard().liveObjects, 0);
}

TEST_F(InputTest, TheManagerReleasesItsDevicesAndDirectInputAtItsEnd) {
  ZwinFakeInputDevice& pad = m_double.AddController("Pad");
  MakeManager();
  EXPECT_EQ(m_double.LiveDirectInputs(), 1);
  EXPECT_EQ(pad.liveObjects, 1);
  EXPECT_TRUE(pad.acquired);
  // Taken before the release so the drop by exactly one keyboard instance can be checked.
  const uint32_t keyboards = ZKeyboardDeviceDx::c_class.GetInstanceCount();
  m_manager.Release();
  EXPECT_EQ(m_double.LiveDirectInputs(), 0);
  EXPECT_EQ(pad.liveObjects, 0);
  EXPECT_EQ(m_double.Keyboard().liveObjects, 0);
  EXPECT_FALSE(pad.acquired);
  EXPECT_FALSE(m_double.Keyboard().acquired);
  EXPECT_EQ(ZKeyboardDeviceDx::c_class.GetInstanceCount(), keyboards - 1);
}

TEST_F(InputTest, WithoutDirectInputTheManagerHasNoDevices) {
  // Creation fails with the scripted code, and the log line below reports it in hex.
  m_double.Log().Script("DirectInput8Create", {DIERR_OLDDIRECTINPUTVERSION});
  ZuvLogCapture log;
  MakeManager();
  EXPECT_NE(log.Text().find("Error creating DirectInput : 0x8007047e"), std::string::npos)
      << log.Text();
  EXPECT_EQ(Dx()->GetCreatedDeviceCount(), 0);
  // Seeded with -1 so the test shows that GetDevices writes zero.
  int32_t count = -1;
  EXPECT_EQ(m_manager->GetDevices(&count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(m_manager->Poll(), S_OK);
  EXPECT_EQ(m_manager->RefreshDevices(false), S_OK);
  // With no devices, a type-wide registration still succeeds while a state lookup fails.
  EXPECT_EQ(m_manager->RegisterCallbackByType(DeviceCallback, kInputDeviceKeyboard), S_OK);
  ZInputDeviceState* state = nullptr;
  EXPECT_EQ(m_manager->GetDeviceState(kInputDeviceKeyboard, 0, &state), E_FAIL);
}

// The plain manager class, made by its own class id, answers the typed-object interface but not
// the device interface. Poll succeeds and GetDevices gives none, while every other method returns
// E_NOTIMPL.
TEST(ZInputDeviceManager, TheBaseManagerHasNoDevices) {
  ZuvPtr<IZInputDeviceManager> manager =
      Create<IZInputDeviceManager>(CLSID_ZInputDeviceManager, IID_IZInputDeviceManager);
  ASSERT_TRUE(manager.Get());
  EXPECT_EQ(manager->GetClass(), &ZInputDeviceManager::c_class);
  EXPECT_TRUE(Answers(manager, IID_IZTypedObject));
  EXPECT_FALSE(Answers(manager, IID_IZInputDevice));
  EXPECT_EQ(manager->Poll(), S_OK);
  int32_t count = -1;
  EXPECT_EQ(manager->GetDevices(&count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(manager->RefreshDevices(true), E_NOTIMPL);
  ZInputCallbackRecord record = Record(0, 0, 0, 0);
  EXPECT_EQ(manager->RegisterCallback(CallbackA, &record), E_NOTIMPL);
  EXPECT_EQ(manager->UnregisterCallback(CallbackA, &record), E_NOTIMPL);
  EXPECT_EQ(manager->RegisterCallbackByType(CallbackA, 0), E_NOTIMPL);
  EXPECT_EQ(manager->UnregisterCallbackByType(CallbackA, 0), E_NOTIMPL);
  // Seeded non-null to show that even the E_NOTIMPL path writes null.
  ZInputDeviceState* state = reinterpret_cast<ZInputDeviceState*>(0x1);
  EXPECT_EQ(manager->GetDeviceState(0, 0, &state), E_NOTIMPL);
  EXPECT_EQ(state, nullptr);
  ZString name;
  EXPECT_EQ(manager->GetObjectName(0, 0, 0, 0, &name), E_NOTIMPL);
  EXPECT_EQ(manager->GetDeviceName(0, 0, &name), E_NOTIMPL);
  EXPECT_EQ(manager->Read(nullptr), E_NOTIMPL);
}

}  // namespace
