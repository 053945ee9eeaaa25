// The conversions from SDL input to DirectInput data: key codes, key names,
// mouse button order, hat positions and axis scaling.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>

#include "win/dinput.h"
#include "win/zwin_dinput.h"

namespace {

// DirectInput key codes are set-one scan codes, with extended keys placed 0x80 higher. Left Alt is
// 0x38 and Right Alt is 184 (0xB8). The Up arrow is 200 (0xC8).
TEST(Conversion, SdlScancodesGiveSetOneKeyCodesWithExtendedKeysAbove0x80) {
  struct Case {
    SDL_Scancode sdl;
    BYTE dik;
  };
  // The keys bound by default are checked against bare numbers, so a wrong DIK_ constant cannot
  // hide a wrong mapping.
  const Case cases[] = {
      // The keys the game binds by default.
      {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_W, 17},       {SDL_SCANCODE_E, 18},
      {SDL_SCANCODE_R, 19},           {SDL_SCANCODE_T, 20},       {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_F, 33},           {SDL_SCANCODE_G, 34},       {SDL_SCANCODE_C, 46},
      {SDL_SCANCODE_M, 50},           {SDL_SCANCODE_SPACE, 57},   {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_RALT, 184},       {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_DOWN, 208},
      // Digits, extended keys and the keys whose code is not their scan code.
      {SDL_SCANCODE_1, DIK_1},        {SDL_SCANCODE_0, DIK_0},    {SDL_SCANCODE_A, DIK_A},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
      {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},     {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
      {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK}, {SDL_SCANCODE_PAUSE, DIK_PAUSE},
      {SDL_SCANCODE_LGUI, DIK_LWIN},  {SDL_SCANCODE_APPLICATION, DIK_APPS},
      {SDL_SCANCODE_DELETE, DIK_DELETE},        {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
      {SDL_SCANCODE_F11, DIK_F11},    {SDL_SCANCODE_F13, DIK_F13},
      {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
      {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
      {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
      // Keys DirectInput has no code for.
      {SDL_SCANCODE_UNKNOWN, 0},      {SDL_SCANCODE_KP_00, 0},    {SDL_SCANCODE_LANG1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZwinDikFromSdlScancode(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
  }
  // Values outside SDL's scancode range, below zero or at SDL_NUM_SCANCODES, give 0.
  EXPECT_EQ(ZwinDikFromSdlScancode(-1), 0);
  EXPECT_EQ(ZwinDikFromSdlScancode(SDL_NUM_SCANCODES), 0);
}

// Walks every SDL scancode, counts how many scancodes reach each key code, and requires a name for
// each code reached.
TEST(Conversion, EveryKeyCodeSdlGivesHasANameAndComesFromOneKeyOnly) {
  // Keys that share a code on purpose: the same key under two SDL names.
  const std::map<BYTE, int> shared = {{DIK_BACKSLASH, 2}, {DIK_MUTE, 2}, {DIK_SYSRQ, 2}};
  std::map<BYTE, int> uses;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const BYTE dik = ZwinDikFromSdlScancode(sc);
    // Zero means DirectInput has no code for the key, so it is neither counted nor named.
    if (dik == 0) continue;
    ++uses[dik];
    EXPECT_STRNE(ZwinDikName(dik), "") << "key code " << int(dik) << " of "
                                       << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
  }
  // More than 100 distinct codes must appear, so a table that has come out almost empty cannot
  // pass the uniqueness check.
  EXPECT_GT(uses.size(), 100u);
  for (const auto& [dik, count] : uses) {
    auto s = shared.find(dik);
    // A code not listed in shared must come from exactly one scancode.
    EXPECT_EQ(count, s == shared.end() ? 1 : s->second) << "key code " << int(dik);
  }
}

// Left Alt and Left Ctrl carry the plain names, while the right-hand keys get a "Right" prefix.
// Codes without a key name return an empty string, which EXPECT_STREQ tells apart from null.
TEST(Conversion, KeyNames) {
  const std::pair<BYTE, const char*> cases[] = {
      {DIK_ESCAPE, "Esc"},        {DIK_W, "W"},           {DIK_SPACE, "Space"},
      {DIK_RMENU, "Right Alt"},   {DIK_LMENU, "Alt"},     {DIK_NUMPAD0, "Num 0"},
      {DIK_UP, "Up"},             {DIK_RETURN, "Enter"},  {DIK_NUMPADENTER, "Num Enter"},
      {DIK_F12, "F12"},           {DIK_LCONTROL, "Ctrl"}, {0x00, ""},
      {0x54, ""},                 {0xFF, ""},
  };
  for (const auto& [dik, name] : cases) EXPECT_STREQ(ZwinDikName(dik), name) << int(dik);
}

// SDL numbers its buttons left 1, middle 2, right 3, while DirectInput orders them left, right,
// middle from 0. Buttons past X2 map to the SDL number minus one, so 6 gives 5 and 8 gives 7.
// Button 0 and button 9 fall outside the eight DirectInput buttons and give -1.
TEST(Conversion, MouseButtonsInDirectInputOrder) {
  const std::pair<int, int> cases[] = {
      {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3},
      {SDL_BUTTON_X2, 4},   {6, 5},                {8, 7},                 {0, -1},
      {9, -1},
  };
  for (const auto& [sdl, di] : cases) EXPECT_EQ(ZwinDiMouseButtonFromSdl(sdl), di) << sdl;
}

// The eight directions sit 4500 apart. Centred, and the impossible combination of up with down,
// both read 0xFFFFFFFF.
TEST(Conversion, HatsArePovsInHundredthsOfADegreeClockwiseFromNorth) {
  const std::pair<uint8_t, DWORD> cases[] = {
      {SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0},         {SDL_HAT_RIGHTUP, 4500},
      {SDL_HAT_RIGHT, 9000},           {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500},       {SDL_HAT_LEFT, 27000},   {SDL_HAT_LEFTUP, 31500},
      {SDL_HAT_UP | SDL_HAT_DOWN, 0xFFFFFFFFu},
  };
  for (const auto& [hat, pov] : cases) EXPECT_EQ(ZwinPovFromSdlHat(hat), pov) << int(hat);
}

// Worked cases in -1000..1000. 16384 is half the positive half range, so it reads 500. With
// saturation 5000 that same point is already full scale, so it reads 1000. With dead zone 5000,
// 24576 lies halfway between 16384 and 32768, so it reads 500.
TEST(Conversion, AxesScaleToTheRangeWithDeadZoneAndSaturation) {
  struct Case {
    int sdl;
    LONG min, max;
    DWORD deadZone, saturation;
    LONG want;
  };
  const Case cases[] = {
      // The default range is SDL's value moved up by 32768.
      {-32768, 0, 65535, 0, 10000, 0},
      {0, 0, 65535, 0, 10000, 32768},
      {32767, 0, 65535, 0, 10000, 65535},
      {-1, 0, 65535, 0, 10000, 32767},
      {-32768, -1000, 1000, 0, 10000, -1000},
      {32767, -1000, 1000, 0, 10000, 1000},
      {0, -1000, 1000, 0, 10000, 0},
      {40000, -1000, 1000, 0, 10000, 1000},  // out of SDL's range: clamped
      // A quarter of the half range is dead; the outer fifth is saturated.
      {6000, -1000, 1000, 2500, 10000, 0},
      {-6000, -1000, 1000, 2500, 10000, 0},
      {29000, -1000, 1000, 0, 8000, 1000},
      {-29000, -1000, 1000, 0, 8000, -1000},
      {16384, -1000, 1000, 0, 10000, 500},
      {16384, -1000, 1000, 0, 5000, 1000},
      {24576, -1000, 1000, 5000, 10000, 500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZwinScaleAxis(c.sdl, c.min, c.max, c.deadZone, c.saturation), c.want)
        << c.sdl << " in " << c.min << ".." << c.max << " dz " << c.deadZone << " sat "
        << c.saturation;
  }
}

// DIJOYSTATE holds six axes and two sliders (32 bytes), then four POVs (16 bytes), so the buttons
// start at byte 48 and 32 of them make 80 bytes. In the object list, index 8 is the first POV
// after the eight axes. Index 43 is button 31, after 8 axes, 4 POVs and 31 buttons.
TEST(Conversion, PredefinedFormatsHaveTheirSizesAndOffsets) {
  EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);
  EXPECT_EQ(c_dfDIKeyboard.dwNumObjs, 256u);
  EXPECT_EQ(c_dfDIKeyboard.rgodf[DIK_RMENU].dwOfs, DWORD{DIK_RMENU});
  EXPECT_EQ(c_dfDIMouse2.dwDataSize, 20u);
  EXPECT_EQ(c_dfDIMouse2.rgodf[2].dwOfs, DIMOFS_Z);
  EXPECT_EQ(c_dfDIMouse2.rgodf[10].dwOfs, DIMOFS_BUTTON7);
  EXPECT_EQ(c_dfDIJoystick.dwDataSize, 80u);
  EXPECT_EQ(c_dfDIJoystick.dwFlags, DIDF_ABSAXIS);
  EXPECT_EQ(c_dfDIJoystick.rgodf[8].dwOfs, DIJOFS_POV(0));
  EXPECT_EQ(c_dfDIJoystick.rgodf[43].dwOfs, DIJOFS_BUTTON(31));
  EXPECT_EQ(offsetof(DIJOYSTATE, rgbButtons), 48u);
}

}  // namespace
