// Interface, device and object-type GUIDs, and the predefined data formats
// of the keyboard, the mouse and the joystick.
#include <array>

#include "win/dinput.h"

// Defined extern so these namespace-scope consts get external linkage; a plain const here would
// stay private to this file.
extern const IID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2,
                                       {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
extern const IID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833,
                                             {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};

extern const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF,
                                   {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
extern const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF,
                                      {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
extern const GUID GUID_Joystick = {0x6F1D2B70, 0xD5A0, 0x11CF,
                                   {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The object-type GUIDs below differ only in their first field.
#define ZWIN_OBJECT_GUID(name, first)                   \
  extern const GUID name = {first, 0xC9F3, 0x11CF,      \
                            {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}}
ZWIN_OBJECT_GUID(GUID_XAxis, 0xA36D02E0);
ZWIN_OBJECT_GUID(GUID_YAxis, 0xA36D02E1);
ZWIN_OBJECT_GUID(GUID_ZAxis, 0xA36D02E2);
ZWIN_OBJECT_GUID(GUID_RxAxis, 0xA36D02F4);
ZWIN_OBJECT_GUID(GUID_RyAxis, 0xA36D02F5);
ZWIN_OBJECT_GUID(GUID_RzAxis, 0xA36D02E3);
ZWIN_OBJECT_GUID(GUID_Slider, 0xA36D02E4);
ZWIN_OBJECT_GUID(GUID_Button, 0xA36D02F0);
ZWIN_OBJECT_GUID(GUID_POV, 0xA36D02F2);
ZWIN_OBJECT_GUID(GUID_Unknown, 0xA36D02F3);
#undef ZWIN_OBJECT_GUID
extern const GUID GUID_Key = {0x55728220, 0xD33C, 0x11CF,
                              {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// DIDFT_ANYINSTANCE lets an entry match any instance of its object type on the device.
constexpr DWORD kAnyAxis = DIDFT_AXIS | DIDFT_ANYINSTANCE;
constexpr DWORD kAnyButton = DIDFT_BUTTON | DIDFT_ANYINSTANCE;
constexpr DWORD kAnyPov = DIDFT_POV | DIDFT_ANYINSTANCE;

// Every key code is an optional key object at its own offset.
constexpr std::array<DIOBJECTDATAFORMAT, 256> MakeKeyboard() {
  std::array<DIOBJECTDATAFORMAT, 256> objects{};
  for (DWORD i = 0; i < 256; ++i) {
    // Offset, instance and key code are all i, so byte i of the 256-byte state is key i; for
    // example, key code 30 lands at byte 30.
    objects[i] = DIOBJECTDATAFORMAT{&GUID_Key, i,
                                    DIDFT_BUTTON | DIDFT_OPTIONAL | DIDFT_MAKEINSTANCE(i), 0};
  }
  return objects;
}
// constinit makes the table built at compile time, so the data formats point at filled entries
// before any dynamic initializer can read them.
constinit std::array<DIOBJECTDATAFORMAT, 256> g_keyboardObjects = MakeKeyboard();

// x and y are required, the wheel and all but two buttons optional.
constinit DIOBJECTDATAFORMAT g_mouseObjects[] = {
    {&GUID_XAxis, DIMOFS_X, kAnyAxis, 0},
    {&GUID_YAxis, DIMOFS_Y, kAnyAxis, 0},
    {&GUID_ZAxis, DIMOFS_Z, kAnyAxis | DIDFT_OPTIONAL, 0},
    {nullptr, DIMOFS_BUTTON0, kAnyButton, 0},
    {nullptr, DIMOFS_BUTTON1, kAnyButton, 0},
    {nullptr, DIMOFS_BUTTON2, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, DIMOFS_BUTTON3, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, DIMOFS_BUTTON4, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, DIMOFS_BUTTON5, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, DIMOFS_BUTTON6, kAnyButton | DIDFT_OPTIONAL, 0},
    {nullptr, DIMOFS_BUTTON7, kAnyButton | DIDFT_OPTIONAL, 0},
};

// Every object of a joystick is optional.
constexpr std::array<DIOBJECTDATAFORMAT, 44> MakeJoystick() {
  // 8 axes, 4 POVs and 32 buttons make the 44 entries, the same count written into c_dfDIJoystick.
  std::array<DIOBJECTDATAFORMAT, 44> objects{};
  constexpr DWORD opt = DIDFT_OPTIONAL;
  // The eight axis slots follow the LONG fields at the start of DIJOYSTATE; both sliders share one
  // GUID and are told apart by offset.
  const GUID* axes[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                         &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
  size_t n = 0;
  for (DWORD i = 0; i < 8; ++i) {
    // The offset is 4 * i, so the first slider, i = 6, sits at byte 24.
    objects[n++] = DIOBJECTDATAFORMAT{axes[i], 4 * i, kAnyAxis | opt, DIDOI_ASPECTPOSITION};
  }
  for (DWORD i = 0; i < 4; ++i) {
    // POVs come after the eight axes, then the buttons, each placed by the DIJOFS macros rather
    // than by a running count.
    objects[n++] = DIOBJECTDATAFORMAT{&GUID_POV, DIJOFS_POV(i), kAnyPov | opt, 0};
  }
  for (DWORD i = 0; i < 32; ++i) {
    objects[n++] = DIOBJECTDATAFORMAT{nullptr, DIJOFS_BUTTON(i), kAnyButton | opt, 0};
  }
  return objects;
}
constinit std::array<DIOBJECTDATAFORMAT, 44> g_joystickObjects = MakeJoystick();

}  // namespace

// The keyboard state is 256 bytes with one object per byte; it has no axis objects for the
// axis-mode flag to act on.
extern const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT),
                                            DIDF_RELAXIS, 256, 256, g_keyboardObjects.data()};
// The object count comes from the array, 11 entries, and the data size from DIMOUSESTATE2.
extern const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT),
                                          DIDF_RELAXIS, sizeof(DIMOUSESTATE2),
                                          sizeof(g_mouseObjects) / sizeof(g_mouseObjects[0]),
                                          g_mouseObjects};
// Joystick axes are reported as absolute positions; 44 must stay equal to the size of
// g_joystickObjects.
extern const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT),
                                            DIDF_ABSAXIS, sizeof(DIJOYSTATE), 44,
                                            g_joystickObjects.data()};
