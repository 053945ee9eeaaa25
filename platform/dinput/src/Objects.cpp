// What each device consists of: its keys, axes, buttons and POVs with their
// object types, native offsets and names, and the device's description.
#include <cstdio>
#include <cstring>

#include "Input.h"
#include "win/zwin_dinput.h"

namespace zdin {

namespace {

// Forms labels such as "Button 3". Text longer than 31 characters is cut.
std::string Numbered(const char* word, int n) {
  char text[32];
  std::snprintf(text, sizeof(text), "%s %d", word, n);
  return text;
}

// Copies into the fixed MAX_PATH field, cutting longer names and always ending with a zero.
void CopyName(char (&to)[MAX_PATH], const std::string& from) {
  std::snprintf(to, sizeof(to), "%s", from.c_str());
}

}  // namespace

// Lists keys in code order for a keyboard. A mouse gets axes then buttons, a controller axes, then
// POVs, then buttons. A joystick must be given for Kind::Joystick.
std::vector<DeviceObject> ObjectsOf(Kind kind, const Joystick* joystick) {
  std::vector<DeviceObject> out;
  switch (kind) {
    case Kind::Keyboard:
      // The keys that SDL can report.
      for (int dik = 1; dik < 256; ++dik) {
        const char* name = ZwinDikName(static_cast<BYTE>(dik));
        if (*name == 0) continue;
        out.push_back({&GUID_Key, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(dik), ObjectClass::Key, dik,
                       static_cast<DWORD>(dik), name});
      }
      break;
    case Kind::Mouse: {
      static const GUID* const kAxes[3] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis};
      static const char* const kAxisNames[3] = {"X Axis", "Y Axis", "Wheel"};
      for (int i = 0; i < 3; ++i) {
        // The three relative axes sit one LONG apart, at 0, 4 and 8. The eight buttons follow from
        // DIMOFS_BUTTON0.
        out.push_back({kAxes[i], DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(i), ObjectClass::RelAxis, i,
                       static_cast<DWORD>(4 * i), kAxisNames[i]});
      }
      for (int i = 0; i < 8; ++i) {
        out.push_back({&GUID_Button, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i), ObjectClass::Button,
                       i, DIMOFS_BUTTON0 + i, Numbered("Button", i)});
      }
      break;
    }
    case Kind::Joystick: {
      static const GUID* const kAxes[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                           &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis,
                                           &GUID_Slider, &GUID_Slider};
      static const char* const kAxisNames[8] = {"X Axis",     "Y Axis",     "Z Axis",
                                                "X Rotation", "Y Rotation", "Z Rotation",
                                                "Slider",     "Dial"};
      // The axis count must not exceed the eight entries of these tables, the same limit as
      // Joystick::kMaxAxes. Slider and dial both report GUID_Slider, and each axis occupies the
      // LONG at 4 * i.
      for (int i = 0; i < joystick->axes; ++i) {
        out.push_back({kAxes[i], DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i), ObjectClass::AbsAxis, i,
                       static_cast<DWORD>(4 * i), kAxisNames[i]});
      }
      for (int i = 0; i < joystick->povs; ++i) {
        out.push_back({&GUID_POV, DIDFT_POV | DIDFT_MAKEINSTANCE(i), ObjectClass::Pov, i,
                       DIJOFS_POV(i), Numbered("POV", i)});
      }
      for (int i = 0; i < joystick->buttons; ++i) {
        out.push_back({&GUID_Button, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i), ObjectClass::Button,
                       i, DIJOFS_BUTTON(i), Numbered("Button", i)});
      }
      break;
    }
  }
  return out;
}

void FillDeviceInstance(Kind kind, const Joystick* joystick, DIDEVICEINSTANCEA* out) {
  // Zeroing first leaves every field this code does not set, such as the force-feedback driver
  // GUID, at zero.
  std::memset(out, 0, sizeof(*out));
  out->dwSize = sizeof(DIDEVICEINSTANCEA);
  // HID generic desktop page; the wUsage values below are that page's usages for keyboard (6) and
  // mouse (2).
  out->wUsagePage = 1;  // generic desktop
  switch (kind) {
    case Kind::Keyboard:
      out->guidInstance = GUID_SysKeyboard;
      out->guidProduct = GUID_SysKeyboard;
      // The device type goes in the low byte and the subtype in the byte above it.
      out->dwDevType = DI8DEVTYPE_KEYBOARD | (DI8DEVTYPEKEYBOARD_PCENH << 8);
      CopyName(out->tszInstanceName, "Keyboard");
      CopyName(out->tszProductName, "Keyboard");
      out->wUsage = 6;
      break;
    case Kind::Mouse:
      out->guidInstance = GUID_SysMouse;
      out->guidProduct = GUID_SysMouse;
      out->dwDevType = DI8DEVTYPE_MOUSE | (DI8DEVTYPEMOUSE_UNKNOWN << 8);
      CopyName(out->tszInstanceName, "Mouse");
      CopyName(out->tszProductName, "Mouse");
      out->wUsage = 2;
      break;
    case Kind::Joystick:
      // A controller reports the GUIDs, type, usage and name of its record, so a replugged
      // joystick that takes the record back keeps its instance GUID.
      out->guidInstance = joystick->instance;
      out->guidProduct = joystick->product;
      out->dwDevType = joystick->devType;
      CopyName(out->tszInstanceName, joystick->name);
      CopyName(out->tszProductName, joystick->name);
      out->wUsage = joystick->usage;
      break;
  }
}

}  // namespace zdin
