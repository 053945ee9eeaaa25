// The mouse: relative motion, the wheel in steps of 120 and buttons in
// DirectInput's order, buffered and as immediate state.
#include <cstring>

#include "InputTestSupport.h"

namespace {

using Mouse = InputTest;

// Each event becomes buffered elements in order. A motion gives one element per nonzero axis,
// which is why the second motion adds only y. One wheel step is 120, so a flipped 2 gives -240.
// SDL's right, middle and X2 buttons land on DIMOFS_BUTTON1, BUTTON2 and BUTTON4.
TEST_F(Mouse, MotionWheelAndButtonsAsBufferedData) {
  auto mouse = OpenMouse();
  ZwinInjectEvent(Motion(10, 10, 3, -2));
  ZwinInjectEvent(Motion(10, 10, 0, 5));
  ZwinInjectEvent(Wheel(1));
  ZwinInjectEvent(Wheel(2, true));  // flipped: turned back
  ZwinInjectEvent(Button(SDL_BUTTON_RIGHT, true));
  ZwinInjectEvent(Button(SDL_BUTTON_MIDDLE, true));
  ZwinInjectEvent(Button(SDL_BUTTON_X2, true));
  ZwinInjectEvent(Button(SDL_BUTTON_RIGHT, false));
  auto data = Read(mouse.get());
  struct Want {
    DWORD offset;
    LONG value;
  };
  const Want want[] = {{DIMOFS_X, 3},          {DIMOFS_Y, -2},         {DIMOFS_Y, 5},
                       {DIMOFS_Z, 120},        {DIMOFS_Z, -240},       {DIMOFS_BUTTON1, 0x80},
                       {DIMOFS_BUTTON2, 0x80}, {DIMOFS_BUTTON4, 0x80}, {DIMOFS_BUTTON1, 0}};
  ASSERT_EQ(data.size(), std::size(want));
  for (size_t i = 0; i < data.size(); ++i) {
    EXPECT_EQ(data[i].dwOfs, want[i].offset) << i;
    // Motion and wheel values are signed but carried in a DWORD, so they are compared as LONG.
    EXPECT_EQ(static_cast<LONG>(data[i].dwData), want[i].value) << i;
  }
  // x and y from one motion event share a sequence number. The next event gets a new one.
  EXPECT_EQ(data[0].dwSequence, data[1].dwSequence) << "x and y of one motion go together";
  EXPECT_NE(data[1].dwSequence, data[2].dwSequence);
}

TEST_F(Mouse, EventsWithOnlyAPositionMoveByTheStepFromTheLastOne) {
  auto mouse = OpenMouse();
  // With no relative motion the step comes from the difference between positions: (104 - 100, 47 -
  // 50) gives 4 and -3. The first event has nothing to compare with, and the repeated position is
  // no movement, so only two elements are buffered.
  ZwinInjectEvent(Motion(100, 50, 0, 0));  // the first position: no step known yet
  ZwinInjectEvent(Motion(104, 47, 0, 0));
  ZwinInjectEvent(Motion(104, 47, 0, 0));
  auto data = Read(mouse.get());
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].dwOfs, DIMOFS_X);
  EXPECT_EQ(static_cast<LONG>(data[0].dwData), 4);
  EXPECT_EQ(data[1].dwOfs, DIMOFS_Y);
  EXPECT_EQ(static_cast<LONG>(data[1].dwData), -3);
}

// The state sums the motion since the last reading: x 7 + (-2) = 5, y 1 + 1 = 2, and one wheel
// step back is -120. Reading resets the axes to 0 but leaves the buttons as they are.
TEST_F(Mouse, TheStateHoldsTheMovementSinceTheLastReadingAndTheButtons) {
  auto mouse = OpenMouse();
  ZwinInjectEvent(Motion(0, 0, 7, 1));
  ZwinInjectEvent(Motion(0, 0, -2, 1));
  ZwinInjectEvent(Wheel(-1));
  ZwinInjectEvent(Button(SDL_BUTTON_LEFT, true));
  DIMOUSESTATE2 state;
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 5);
  EXPECT_EQ(state.lY, 2);
  EXPECT_EQ(state.lZ, -120);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0);
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.lZ, 0);
  EXPECT_EQ(state.rgbButtons[0], 0x80) << "buttons stay as they are";
}

TEST_F(Mouse, AbsoluteAxisModeReportsTheSumOfTheMovement) {
  auto mouse = Create(GUID_SysMouse);
  ASSERT_TRUE(mouse);
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse2), DI_OK);
  SetBufferSize(mouse.get(), 16);
  // The axis mode is set before Acquire, because it cannot change while the device is acquired.
  DIPROPDWORD mode{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, DIPROPAXISMODE_ABS};
  ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  ZwinInjectEvent(Motion(0, 0, 3, 0));
  ZwinInjectEvent(Motion(0, 0, 4, 0));
  auto data = Read(mouse.get());
  ASSERT_EQ(data.size(), 2u);
  // In absolute mode each x element holds the running total, 3 and then 3 + 4 = 7. Two state reads
  // both give 7, because the total is not reset by reading.
  EXPECT_EQ(static_cast<LONG>(data[1].dwData), 7);
  DIMOUSESTATE2 state;
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
  ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 7);
  mode.dwData = DIPROPAXISMODE_REL;
  EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DIERR_ACQUIRED);
}

TEST_F(Mouse, CapabilitiesObjectsAndProperties) {
  auto mouse = OpenMouse();
  DIDEVCAPS caps = Capabilities(mouse.get());
  EXPECT_EQ(caps.dwAxes, 3u);
  EXPECT_EQ(caps.dwButtons, 8u);
  EXPECT_EQ(caps.dwPOVs, 0u);
  EXPECT_EQ(caps.dwFlags & DIDC_POLLEDDEVICE, 0u);
  EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_MOUSE);
  // The older, shorter record is filled as far as it goes.
  DIDEVCAPS old;
  // Filling with 0xAB shows whether the call wrote past the 24-byte record: the force-feedback
  // field must keep the fill.
  std::memset(&old, 0xAB, sizeof(old));
  old.dwSize = 24;
  ASSERT_EQ(mouse->GetCapabilities(&old), DI_OK);
  EXPECT_EQ(old.dwButtons, 8u);
  EXPECT_EQ(old.dwFFSamplePeriod, 0xABABABABu);
  // A size of 40 matches neither accepted record length and is refused.
  caps.dwSize = 40;
  EXPECT_EQ(mouse->GetCapabilities(&caps), DIERR_INVALIDPARAM);

  DIDEVICEOBJECTINSTANCEA object{};
  object.dwSize = sizeof(object);
  ASSERT_EQ(mouse->GetObjectInfo(&object, DIMOFS_Z, DIPH_BYOFFSET), DI_OK);
  EXPECT_EQ(object.guidType, GUID_ZAxis);
  EXPECT_STREQ(object.tszName, "Wheel");
  EXPECT_EQ(DIDFT_GETTYPE(object.dwType), DIDFT_RELAXIS);
  ASSERT_EQ(mouse->GetObjectInfo(&object, DIMOFS_BUTTON2, DIPH_BYOFFSET), DI_OK);
  EXPECT_STREQ(object.tszName, "Button 2");
  // No mouse object sits at offset 20.
  EXPECT_EQ(mouse->GetObjectInfo(&object, 20, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);

  DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIMOFS_Z, DIPH_BYOFFSET}, 0};
  // The wheel's granularity is 120, the same step the wheel events above are scaled by.
  ASSERT_EQ(mouse->GetProperty(DIPROP_GRANULARITY, &p.diph), DI_OK);
  EXPECT_EQ(p.dwData, 120u);
  p.diph = DIPROPHEADER{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  ASSERT_EQ(mouse->GetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
  // OpenMouse set a buffer of 50, and the axis mode is relative unless set otherwise.
  EXPECT_EQ(p.dwData, 50u);
  ASSERT_EQ(mouse->GetProperty(DIPROP_AXISMODE, &p.diph), DI_OK);
  EXPECT_EQ(p.dwData, DIPROPAXISMODE_REL);
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIMOFS_X, DIPH_BYOFFSET}, 0, 0};
  EXPECT_EQ(mouse->GetProperty(DIPROP_RANGE, &range.diph), DIERR_UNSUPPORTED)
      << "relative axes have no range";
}

}  // namespace
