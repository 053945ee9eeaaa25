// The conversions from SDL input to DirectInput data: key codes and key
// names, mouse button order, hat positions and axis scaling.
#include <SDL.h>

#include <array>
#include <cmath>

#include "win/zwin_dinput.h"
#include "win/zwin_user.h"

namespace {

// Pairs an SDL scancode with the DirectInput key code it yields, overriding whatever the window
// layer's table gives.
struct ExtraKey {
  SDL_Scancode sdl;
  BYTE dik;
};

// Keys that have no virtual key in the window layer but a DirectInput code,
// and the two keys whose code differs from their scan code and extended bit:
// Num Lock is 0x45 (E0 45 on the original platform's keyboard messages) and
// Pause is 0xC5 (its E1 sequence).
constexpr ExtraKey kExtraKeys[] = {
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_SYSREQ, DIK_SYSRQ},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_STOP, DIK_STOP},
    {SDL_SCANCODE_MUTE, DIK_MUTE},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT},
    {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES},
    {SDL_SCANCODE_POWER, DIK_POWER},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP},
};

// SDL scancode -> key code, built once from the window layer's key table
// (set-1 scan code, 0x80 for the E0-prefixed keys) and the keys above.
const std::array<BYTE, SDL_NUM_SCANCODES>& KeyCodes() {
  // Built on first use and kept; a function-local static is initialised only once, even across
  // threads. Entries stay 0 for any scancode the window layer cannot translate.
  static const std::array<BYTE, SDL_NUM_SCANCODES> table = [] {
    std::array<BYTE, SDL_NUM_SCANCODES> t{};
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      ZwinKeyInfo key;
      // Bit 7 carries the extended flag, so only scan codes below 0x80 fit. Example: Enter on the
      // keypad is 0x1C extended, giving 0x1C | 0x80 = 0x9C ("Num Enter"); a right Ctrl 0x1D
      // extended gives 0x9D.
      if (ZwinKeyFromSdl(sc, 0, KMOD_NUM, &key) && key.scanCode != 0 && key.scanCode < 0x80) {
        t[sc] = static_cast<BYTE>(key.scanCode | (key.extended ? 0x80 : 0));
      }
    }
    // Applied after the loop, so these pairs overwrite any code it wrote. Both SDL mute scancodes
    // give the same DIK_MUTE.
    for (const ExtraKey& k : kExtraKeys) t[k.sdl] = k.dik;
    return t;
  }();
  return table;
}

// One entry of the name table; codes without an entry have no name.
struct KeyName {
  BYTE dik;
  const char* name;
};

// English key names, as a US keyboard labels them.
constexpr KeyName kKeyNames[] = {
    {0x01, "Esc"},          {0x02, "1"},            {0x03, "2"},
    {0x04, "3"},            {0x05, "4"},            {0x06, "5"},
    {0x07, "6"},            {0x08, "7"},            {0x09, "8"},
    {0x0A, "9"},            {0x0B, "0"},            {0x0C, "-"},
    {0x0D, "="},            {0x0E, "Backspace"},    {0x0F, "Tab"},
    {0x10, "Q"},            {0x11, "W"},            {0x12, "E"},
    {0x13, "R"},            {0x14, "T"},            {0x15, "Y"},
    {0x16, "U"},            {0x17, "I"},            {0x18, "O"},
    {0x19, "P"},            {0x1A, "["},            {0x1B, "]"},
    {0x1C, "Enter"},        {0x1D, "Ctrl"},         {0x1E, "A"},
    {0x1F, "S"},            {0x20, "D"},            {0x21, "F"},
    {0x22, "G"},            {0x23, "H"},            {0x24, "J"},
    {0x25, "K"},            {0x26, "L"},            {0x27, ";"},
    {0x28, "'"},            {0x29, "`"},            {0x2A, "Shift"},
    {0x2B, "\\"},           {0x2C, "Z"},            {0x2D, "X"},
    {0x2E, "C"},            {0x2F, "V"},            {0x30, "B"},
    {0x31, "N"},            {0x32, "M"},            {0x33, ","},
    {0x34, "."},            {0x35, "/"},            {0x36, "Right Shift"},
    {0x37, "Num *"},        {0x38, "Alt"},          {0x39, "Space"},
    {0x3A, "Caps Lock"},    {0x3B, "F1"},           {0x3C, "F2"},
    {0x3D, "F3"},           {0x3E, "F4"},           {0x3F, "F5"},
    {0x40, "F6"},           {0x41, "F7"},           {0x42, "F8"},
    {0x43, "F9"},           {0x44, "F10"},          {0x45, "Num Lock"},
    {0x46, "Scroll Lock"},  {0x47, "Num 7"},        {0x48, "Num 8"},
    {0x49, "Num 9"},        {0x4A, "Num -"},        {0x4B, "Num 4"},
    {0x4C, "Num 5"},        {0x4D, "Num 6"},        {0x4E, "Num +"},
    {0x4F, "Num 1"},        {0x50, "Num 2"},        {0x51, "Num 3"},
    {0x52, "Num 0"},        {0x53, "Num Del"},      {0x56, "OEM 102"},
    {0x57, "F11"},          {0x58, "F12"},          {0x64, "F13"},
    {0x65, "F14"},          {0x66, "F15"},          {0x67, "F16"},
    {0x68, "F17"},          {0x69, "F18"},          {0x6A, "F19"},
    {0x6B, "F20"},          {0x6C, "F21"},          {0x6D, "F22"},
    {0x6E, "F23"},          {0x70, "Kana"},         {0x73, "Ro"},
    {0x76, "F24"},          {0x79, "Convert"},      {0x7B, "No Convert"},
    {0x7D, "Yen"},          {0x8D, "Num ="},        {0x90, "Prev Track"},
    {0x95, "Stop"},         {0x99, "Next Track"},   {0x9C, "Num Enter"},
    {0x9D, "Right Ctrl"},   {0xA0, "Mute"},         {0xA1, "Calculator"},
    {0xA2, "Play/Pause"},   {0xA4, "Media Stop"},   {0xAE, "Volume Down"},
    {0xB0, "Volume Up"},    {0xB2, "Web Home"},     {0xB3, "Num ,"},
    {0xB5, "Num /"},        {0xB7, "Prnt Scrn"},    {0xB8, "Right Alt"},
    {0xC5, "Pause"},        {0xC7, "Home"},         {0xC8, "Up"},
    {0xC9, "Page Up"},      {0xCB, "Left"},         {0xCD, "Right"},
    {0xCF, "End"},          {0xD0, "Down"},         {0xD1, "Page Down"},
    {0xD2, "Insert"},       {0xD3, "Delete"},       {0xDB, "Left Windows"},
    {0xDC, "Right Windows"}, {0xDD, "Application"}, {0xDE, "Power"},
    {0xDF, "Sleep"},        {0xE5, "Web Search"},   {0xE6, "Web Favorites"},
    {0xE7, "Web Refresh"},  {0xE8, "Web Stop"},     {0xE9, "Web Forward"},
    {0xEA, "Web Back"},     {0xEB, "My Computer"},  {0xEC, "Mail"},
    {0xED, "Media Select"},
};

}  // namespace

BYTE ZwinDikFromSdlScancode(int sdlScancode) {
  // Scancode 0 and anything out of range give 0, the same value as a scancode with no DirectInput
  // code.
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return KeyCodes()[static_cast<size_t>(sdlScancode)];
}

const char* ZwinDikName(BYTE dik) {
  // Every code starts as the empty string, so callers can skip unnamed codes by testing the first
  // character, as ObjectsOf does. Entries are filled once on the first call.
  static const std::array<const char*, 256> names = [] {
    std::array<const char*, 256> n{};
    n.fill("");
    for (const KeyName& k : kKeyNames) n[k.dik] = k.name;
    return n;
  }();
  return names[dik];
}

int ZwinDiMouseButtonFromSdl(int sdlButton) {
  // SDL counts left, middle, right, X1, X2; DirectInput left, right, middle.
  static constexpr int kOrder[] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
  if (sdlButton < 1 || sdlButton > 8) return -1;
  return kOrder[sdlButton];
}

// Returns hundredths of a degree clockwise from up, such as 9000 for right. Centred and any
// combination not listed give all bits set, which DirectInput reads as a centred POV.
DWORD ZwinPovFromSdlHat(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// Dead zone and saturation are in hundredths of a percent, 0 to 10000, and larger values are
// clamped. span is 64-bit so that max - min cannot overflow a LONG.
LONG ZwinScaleAxis(int sdlValue, LONG min, LONG max, DWORD deadZone, DWORD saturation) {
  if (sdlValue < -32768) sdlValue = -32768;
  if (sdlValue > 32767) sdlValue = 32767;
  if (deadZone > 10000) deadZone = 10000;
  if (saturation > 10000) saturation = 10000;
  const int64_t span = static_cast<int64_t>(max) - min;
  if (deadZone == 0 && saturation == 10000) {
    // Exact and symmetric: the SDL range end to end onto the range.
    const int64_t step = static_cast<int64_t>(sdlValue) + 32768;
    // step runs from 0 to 65535, and adding 32767 before the division rounds to the nearest value.
    // With 0..65535: -32768 gives 0, 32767 gives 65535, and 0 gives 32768.
    return static_cast<LONG>(min + (step * span + 32767) / 65535);
  }
  // Around the centre: nothing inside the dead zone, the range's end from
  // the saturation point on, linear in between.
  double c = (static_cast<double>(sdlValue) + 32768.0) / 65535.0 * 2.0 - 1.0;
  const double dz = deadZone / 10000.0;
  const double sat = saturation / 10000.0;
  const double a = std::fabs(c);
  double scaled;
  if (a <= dz) {
    scaled = 0.0;
  } else if (a >= sat || sat <= dz) {
    scaled = 1.0;
  } else {
    // Example: a dead zone of 2000 (0.2), a saturation of 9000 (0.9) and c = 0.55 give (0.55 -
    // 0.2) / 0.7 = 0.5. With 0..65535, (0.5 + 1) / 2 * 65535 rounds to 49151.
    scaled = (a - dz) / (sat - dz);
  }
  c = c < 0 ? -scaled : scaled;
  // llround rounds halves away from zero. Because the sign is restored before shifting to 0..1, a
  // centred input lands on the middle of the range.
  return static_cast<LONG>(min + std::llround((c + 1.0) / 2.0 * static_cast<double>(span)));
}
