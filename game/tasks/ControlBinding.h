// One input change and the control binding that turns it into a message.
// The store keeps a binding as a raw 36-byte game value of the control-
// binding kind, and the Input Task matches bindings against input events
// field by field.
#pragma once

#include <cstdint>

struct InputEvent {
  int32_t deviceType;    // 0 keyboard, 2 game controller
  int32_t objectKind;    // 0 key or button, 1 axis
  int32_t deviceNumber;  // 0 for the keyboard; the n-th controller is n + 2
  int32_t action;        // 1 press, 2 release
  int32_t objectIndex;   // key code, button or axis index; bit 31: the axis's negative direction

  bool operator==(const InputEvent&) const = default;
};

struct ControlBinding {
  int32_t messageId;  // posted when the input happens
  int32_t owner;      // player index 0-3, or another group (the front end uses 12 and 15)
  int32_t param;      // param of the posted message
  int32_t data;       // data of the posted message
  InputEvent input;   // the change that triggers it

  bool operator==(const ControlBinding&) const = default;
};

static_assert(sizeof(InputEvent) == 20, "an input event is five 32-bit words");
static_assert(sizeof(ControlBinding) == 36, "a control binding is nine 32-bit words");
