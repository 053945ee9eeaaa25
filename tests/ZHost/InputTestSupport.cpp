/*
 * Collects every callback call into one list shared by the whole test process, and renders each
 * recorded call as a short line of text for comparison. The input fixture clears that list around
 * each test, builds a DirectInput manager by class id over the double's devices, and reads the
 * active devices back through GetDevices.
 */
#include "InputTestSupport.h"

#include <cstdio>

std::vector<Seen>& SeenCalls() {
  // A function-local static, built on first use and shared by all three callbacks.
  static std::vector<Seen> calls;
  return calls;
}

void CallbackA(IZInputDevice* device, ZInputCallbackRecord* record) {
  SeenCalls().push_back(Seen{'a', device, *record});
}
void CallbackB(IZInputDevice* device, ZInputCallbackRecord* record) {
  SeenCalls().push_back(Seen{'b', device, *record});
}
void DeviceCallback(IZInputDevice* device, ZInputCallbackRecord* record) {
  SeenCalls().push_back(Seen{'d', device, *record});
}

std::string Text(const Seen& seen) {
  const ZInputCallbackRecord& r = seen.record;
  char text[96];
  // Only controller axes and hats print a float position; every other object prints its integer
  // movement.
  const bool real = (r.deviceType == kInputDeviceController &&
                     (r.objectKind == kInputObjectAxis || r.objectKind == kInputObjectHat));
  if (real) {
    std::snprintf(text, sizeof(text), "%c %d/%d/%d/%d = %.4f", seen.callback, r.deviceType,
                  r.objectKind, r.deviceNumber, r.objectIndex,
                  static_cast<double>(r.GetPosition()));
  } else {
    std::snprintf(text, sizeof(text), "%c %d/%d/%d/%d = %d", seen.callback, r.deviceType,
                  r.objectKind, r.deviceNumber, r.objectIndex, r.GetMovement());
  }
  return text;
}

std::vector<std::string> SeenTexts() {
  std::vector<std::string> out;
  for (const Seen& s : SeenCalls()) out.push_back(Text(s));
  return out;
}

ZInputCallbackRecord Record(int32_t type, int32_t kind, int32_t number, int32_t index) {
  return ZInputCallbackRecord{type, kind, number, index, 0};
}

void InputTest::MakeManager() {
  m_manager = Create<IZInputDeviceManager>(CLSID_ZInputDeviceManagerDx, IID_IZInputDeviceManager);
  ASSERT_TRUE(m_manager.Get());
  ASSERT_EQ(m_manager->GetClass(), &ZInputDeviceManagerDx::c_class);
}

ZInputDeviceManagerDx* InputTest::Dx() const {
  return static_cast<ZInputDeviceManagerDx*>(m_manager.Get());
}

std::vector<IZInputDevice*> InputTest::Active() {
  int32_t count = -1;
  IZInputDevice** devices = m_manager->GetDevices(&count);
  std::vector<IZInputDevice*> out;
  // The null check stops a null list from being read; the expectation then flags a count that
  // disagrees with it.
  for (int32_t i = 0; devices && i < count; ++i) out.push_back(devices[i]);
  EXPECT_EQ(static_cast<int32_t>(out.size()), count);
  return out;
}
