// Helpers of the input device tests: the DirectInput double behind a
// manager made by class id, and callbacks that record what they receive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZInputDevice.h"
#include "ZHostTestSupport.h"
#include "ZInputDeviceManagerDx.h"
#include "ZJoystickDeviceDx.h"
#include "ZKeyboardDeviceDx.h"
#include "ZMouseDeviceDx.h"
#include "win/dinput_doubles.h"

// One callback call: which callback, the device and a copy of the record.
struct Seen {
  char callback;  // 'a', 'b' (per-object) or 'd' (device-wide)
  IZInputDevice* device;
  ZInputCallbackRecord record;
};

std::vector<Seen>& SeenCalls();
void CallbackA(IZInputDevice* device, ZInputCallbackRecord* record);
void CallbackB(IZInputDevice* device, ZInputCallbackRecord* record);
void DeviceCallback(IZInputDevice* device, ZInputCallbackRecord* record);

// "d 0/0/0/30 = 1": callback, type/kind/number/index and the value (an
// integer, or a float for axes and hats).
std::string Text(const Seen& seen);
std::vector<std::string> SeenTexts();

ZInputCallbackRecord Record(int32_t type, int32_t kind, int32_t number, int32_t index);

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { SeenCalls().clear(); }
  void TearDown() override { SeenCalls().clear(); }

  // The manager over the double's devices as they are set up now.
  void MakeManager();
  ZInputDeviceManagerDx* Dx() const;
  IZInputDevice* Device(int32_t index) const { return Dx()->GetCreatedDevice(index); }
  // The active list, as GetDevices gives it (which counts as a periodic
  // refresh).
  std::vector<IZInputDevice*> Active();

  ZwinDirectInputDouble m_double;  // outlives the manager
  ZuvPtr<IZInputDeviceManager> m_manager;
};
