// Turns SDL input into the keyboard and mouse messages of the original
// platform: virtual keys, set-1 scan codes and the lParam bits of key
// messages, the system-key rule, characters in Windows-1252, mouse messages
// in client coordinates with their key flags, and window events.
#include <cstring>

#include "UserState.h"

namespace zwin {
namespace {

// One physical key: vk is the generic key, sidedVk the left or right form for Shift, Ctrl and Alt
// and vk again elsewhere, scan the set-1 code for lParam bits 16 to 23, extended the bit-24 flag.
struct KeyRow {
  SDL_Scancode sdl;
  BYTE vk;
  BYTE sidedVk;
  BYTE scan;
  bool extended;
};

// Physical keys; letters and digits are filled in by KeyRowFor.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_F11, VK_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, VK_UP, 0x48, true},
    // Num Lock carries the extended bit and Pause does not, as on the
    // original platform.
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_F13, 0x7C, 0x7C, 0x64, false},
    {SDL_SCANCODE_F14, 0x7D, 0x7D, 0x65, false},
    {SDL_SCANCODE_F15, 0x7E, 0x7E, 0x66, false},
    {SDL_SCANCODE_F16, 0x7F, 0x7F, 0x67, false},
    {SDL_SCANCODE_F17, 0x80, 0x80, 0x68, false},
    {SDL_SCANCODE_F18, 0x81, 0x81, 0x69, false},
    {SDL_SCANCODE_F19, 0x82, 0x82, 0x6A, false},
    {SDL_SCANCODE_F20, 0x83, 0x83, 0x6B, false},
    {SDL_SCANCODE_F21, 0x84, 0x84, 0x6C, false},
    {SDL_SCANCODE_F22, 0x85, 0x85, 0x6D, false},
    {SDL_SCANCODE_F23, 0x86, 0x86, 0x6E, false},
    {SDL_SCANCODE_F24, 0x87, 0x87, 0x76, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, VK_LCONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, VK_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, VK_LMENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, VK_RCONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, VK_RMENU, 0x38, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, VK_RWIN, 0x5C, true},
};

// Set-1 codes of the letters A to Z and of the digits 1 to 0.
constexpr BYTE kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Letters and digits are computed, and every other key is found by linear search in kKeys; false
// for a key with no row, which TranslateKey then drops.
bool KeyRowFor(int sc, KeyRow* row) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    BYTE vk = static_cast<BYTE>('A' + (sc - SDL_SCANCODE_A));
    *row = KeyRow{static_cast<SDL_Scancode>(sc), vk, vk, kLetterScan[sc - SDL_SCANCODE_A], false};
    return true;
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    // SDL orders 1..9 then 0, as the keys stand; so does set 1 (0x02..0x0B).
    int n = sc - SDL_SCANCODE_1;
    // n = 9 is the 0 key, with vk '0' and scan 0x0B.
    BYTE vk = static_cast<BYTE>(n == 9 ? '0' : '1' + n);
    *row = KeyRow{static_cast<SDL_Scancode>(sc), vk, vk, static_cast<BYTE>(0x02 + n), false};
    return true;
  }
  for (const KeyRow& k : kKeys) {
    if (k.sdl == sc) {
      *row = k;
      return true;
    }
  }
  return false;
}

// Keypad keys while Num Lock is off.
BYTE KeypadNavigation(int sc) {
  // Used only while Num Lock is off; keypad 5 becomes VK_CLEAR, and 0 for any other key keeps the
  // row's own vk.
  switch (sc) {
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    default: return 0;
  }
}

// Code points 0x80-0x9F of Windows-1252 (0 where the code page has none).
constexpr uint16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence; 0xFFFFFFFF on a bad one (one byte consumed).
uint32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
  // The lead byte fixes the number of continuation bytes: 0xC0 to 0xDF one, 0xE0 to 0xEF two, 0xF0
  // to 0xF7 three; a stray continuation byte or 0xF8 and above fail. p moves past the sequence
  // only on success. Example: C3 A9: 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || c >= 0xF8 || end - p < extra) return 0xFFFFFFFFu;
  uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFFFFFFu;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Overlong forms fail against the smallest value for their length, so C0 80 is rejected;
  // surrogates and values past 0x10FFFF fail too.
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFFFFFFu;
  p += extra;
  return cp;
}

// Writes at most three bytes; its caller in this file passes only values below 0x10000.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Bit 0x80 of a key byte means down and bit 1 means toggled; SetKey changes only the down bit.
bool Down(BYTE vk) { return (S().keys[vk] & 0x80) != 0; }

void SetKey(BYTE vk, bool down) {
  BYTE& k = S().keys[vk];
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// Key state is updated before the message is built, so a modifier's own press already counts as
// held. wasDown comes from the sided key's state before the update or from SDL's repeat flag. With
// no target window the state still changes but nothing is posted.
void TranslateKey(const SDL_KeyboardEvent& e) {
  State& s = S();
  ZwinKeyInfo key;
  if (!ZwinKeyFromSdl(e.keysym.scancode, e.keysym.sym, e.keysym.mod, &key)) return;
  bool down = e.type == SDL_KEYDOWN;
  bool wasDown = Down(key.sidedVk) || e.repeat != 0;
  SetKey(key.sidedVk, down);
  if (key.sidedVk != key.vk) {
    // The generic key is down while either side is.
    static const BYTE kSides[][3] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                     {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                     {VK_MENU, VK_LMENU, VK_RMENU}};
    // Example: left Shift down, right Shift down, left Shift up: VK_SHIFT stays down until right
    // Shift is released.
    for (auto& side : kSides) {
      if (side[0] == key.vk) SetKey(key.vk, Down(side[1]) || Down(side[2]));
    }
  } else {
    SetKey(key.vk, down);
  }
  // The toggle bits of Caps Lock and Num Lock come from SDL's modifier state, and each key's down
  // bit is kept.
  s.keys[VK_CAPITAL] = static_cast<BYTE>((s.keys[VK_CAPITAL] & 0x80) | ((e.keysym.mod & KMOD_CAPS) ? 1 : 0));
  s.keys[VK_NUMLOCK] = static_cast<BYTE>((s.keys[VK_NUMLOCK] & 0x80) | ((e.keysym.mod & KMOD_NUM) ? 1 : 0));

  // Alt is read after the update, so pressing Alt posts WM_SYSKEYDOWN with bit 29 set, while
  // releasing the last Alt posts WM_SYSKEYUP with bit 29 clear.
  bool alt = Down(VK_MENU);
  // System keys: Alt itself, F10, and every key while Alt is held.
  bool system = key.vk == VK_MENU || key.vk == VK_F10 || alt;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Bits: 0 to 15 repeat count 1, 16 to 23 scan, 24 extended, 29 Alt, 30 previous state (set on
  // every key-up), 31 released. Example: the first Enter press gives 0x001C0001 and its release
  // 0xC01C0001.
  uint32_t lParam = 1u | (static_cast<uint32_t>(key.scanCode) << 16) | (key.extended ? 1u << 24 : 0u) |
                    (alt ? 1u << 29 : 0u) | ((wasDown || !down) ? 1u << 30 : 0u) |
                    (down ? 0u : 1u << 31);
  LPARAM lp = static_cast<LPARAM>(static_cast<int32_t>(lParam));
  // Kept so TranslateText can give its characters the lParam of the key that made them.
  if (down) s.lastKeyDown = lp;
  HWND target = ActiveOrNamedWindow(e.windowID);
  if (target) PostInput(target, message, key.vk, lp);
}

void TranslateText(const SDL_TextInputEvent& e) {
  State& s = S();
  HWND target = ActiveOrNamedWindow(e.windowID);
  if (!target) return;
  // Alt together with Ctrl gives plain WM_CHAR, so characters typed with Ctrl+Alt are not system
  // characters.
  bool alt = Down(VK_MENU) && !Down(VK_CONTROL);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text);
  // strnlen keeps the scan inside the fixed text buffer.
  const unsigned char* end = p + strnlen(e.text, sizeof(e.text));
  while (p < end) {
    uint32_t cp = DecodeUtf8(p, end);
    // A bad sequence or a code point outside Windows-1252 gives -1, which the next test drops
    // along with the control characters.
    int c = ZwinCodePointToWindows1252(cp);
    if (c < 0x20 || c == 0x7F) continue;  // control characters come from the keys
    PostInput(target, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c), s.lastKeyDown);
  }
}

// The messages for one button; xbutton goes in the high word of wParam and is 0 for the first
// three buttons.
struct ButtonMessages {
  UINT down, up, dblclk;
  WPARAM flag;
  WORD xbutton;
};

bool ButtonFor(Uint8 button, ButtonMessages* m) {
  switch (button) {
    case SDL_BUTTON_LEFT: *m = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, 0}; return true;
    case SDL_BUTTON_RIGHT: *m = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, 0}; return true;
    case SDL_BUTTON_MIDDLE: *m = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, 0}; return true;
    case SDL_BUTTON_X1: *m = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, MK_XBUTTON1, XBUTTON1}; return true;
    case SDL_BUTTON_X2: *m = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, MK_XBUTTON2, XBUTTON2}; return true;
    default: return false;
  }
}

// The window a mouse event belongs to, and the cursor's screen position.
HWND MouseTarget(uint32_t windowId, int x, int y) {
  // SDL gives client coordinates; the shared cursor becomes the client origin plus the offset,
  // updated only when the target has a window record.
  State& s = S();
  HWND target = ActiveOrNamedWindow(windowId);
  if (auto w = FindWindowRecord(target)) {
    RECT client = ClientRectOnScreen(*w);
    s.cursor = POINT{client.left + x, client.top + y};
  }
  return target;
}

void TranslateMouse(const SDL_Event& e) {
  State& s = S();
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      HWND target = MouseTarget(e.motion.windowID, e.motion.x, e.motion.y);
      if (target) PostInput(target, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      ButtonMessages m;
      if (!ButtonFor(e.button.button, &m)) break;
      HWND target = MouseTarget(e.button.windowID, e.button.x, e.button.y);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Button and key state change before the message, so its MK flags include the pressed button
      // on a press and leave out the released one on a release.
      s.buttons = down ? (s.buttons | m.flag) : (s.buttons & ~m.flag);
      // Indexed by SDL button number 1 to 5; ButtonFor has already rejected any other.
      static const BYTE kVk[] = {0, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_XBUTTON1, VK_XBUTTON2};
      SetKey(kVk[e.button.button], down);
      if (!target) break;
      UINT message = down ? m.down : m.up;
      auto w = FindWindowRecord(target);
      // Double clicks only for classes that ask for them; a third click is a
      // plain press again.
      if (down && e.button.clicks >= 2 && e.button.clicks % 2 == 0 && w && w->cls &&
          (w->cls->style & CS_DBLCLKS)) {
        // Counts 2, 4 and 6 give the double-click message.
        message = m.dblclk;
      }
      WPARAM wParam = MouseKeyFlags() | (static_cast<WPARAM>(m.xbutton) << 16);
      PostInput(target, message, wParam, MAKELPARAM(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      HWND target = ActiveOrNamedWindow(e.wheel.windowID);
      if (!target) break;
      // Each notch is WHEEL_DELTA, negated for a flipped wheel; the delta sits in the high word of
      // wParam, so -120 is stored as 0xFF88. The wheel does not move the shared cursor.
      int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      LPARAM at = MAKELPARAM(s.cursor.x, s.cursor.y);  // screen coordinates
      if (e.wheel.y != 0) {
        int delta = e.wheel.y * flip * WHEEL_DELTA;
        PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), delta), at);
      }
      if (e.wheel.x != 0) {
        int delta = e.wheel.x * flip * WHEEL_DELTA;
        PostInput(target, WM_MOUSEHWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), delta), at);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Only the buttons, Shift and Ctrl are reported, as of the last translated event.
WPARAM MouseKeyFlags() {
  State& s = S();
  WPARAM flags = s.buttons;
  if (Down(VK_SHIFT)) flags |= MK_SHIFT;
  if (Down(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

// Input becomes queued messages at once; display changes and quit requests become actions, so they
// run in Retrieve after the input already queued. SDL_QUIT sends SC_CLOSE to each top-level
// window, which DefWindowProcA turns into WM_CLOSE and destruction unless the program handles it.
void TranslateEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key);
      break;
    case SDL_TEXTINPUT:
      TranslateText(event.text);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      TranslateMouse(event);
      break;
    case SDL_WINDOWEVENT:
      OnSdlWindowEvent(event.window);
      break;
    case SDL_DISPLAYEVENT:
      PostAction([] { OnDisplayChanged(); });
      break;
    case SDL_QUIT:
      // A signal or the session asks the program to end: every top-level
      // window is asked to close, as its close box would.
      PostAction([] {
        for (auto& w : TopLevelWindows()) {
          if (!w->destroying) SendMessageA(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
      });
      break;
    default:
      break;
  }
}

}  // namespace zwin

using namespace zwin;

bool ZwinKeyFromSdl(int sdlScancode, int sdlKeycode, uint16_t mod, ZwinKeyInfo* info) {
  KeyRow row;
  if (!info || !KeyRowFor(sdlScancode, &row)) return false;
  BYTE vk = row.vk;
  BYTE sided = row.sidedVk;
  // With Num Lock off, keypad digits and the period become navigation keys but keep their own scan
  // code and extended bit, so keypad 7 is VK_HOME with scan 0x47 and not extended, unlike the
  // dedicated Home key. A non-keypad key whose keycode is a letter takes that letter's vk wherever
  // it sits; the scan stays the physical key's.
  if (!(mod & KMOD_NUM)) {
    if (BYTE nav = KeypadNavigation(sdlScancode)) vk = sided = nav;
  }
  // Letters follow the layout, as virtual keys do.
  bool keypad = sdlScancode >= SDL_SCANCODE_KP_DIVIDE && sdlScancode <= SDL_SCANCODE_KP_PERIOD;
  if (!keypad && sdlKeycode >= 'a' && sdlKeycode <= 'z') {
    vk = sided = static_cast<BYTE>(sdlKeycode - 'a' + 'A');
  }
  *info = ZwinKeyInfo{vk, sided, row.scan, row.extended};
  return true;
}

int ZwinCodePointToWindows1252(uint32_t cp) {
  // ASCII and 0xA0 to 0xFF are the same in Unicode and Windows-1252; 0x80 to 0x9F come from the
  // table, so U+20AC gives 0x80; any other code point gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (k1252High[i] != 0 && k1252High[i] == cp) return 0x80 + i;
  }
  return -1;
}

std::string ZwinAnsiToUtf8(const char* text) {
  // A string that is valid UTF-8 throughout, pure ASCII included, is returned unchanged; otherwise
  // every byte is taken as Windows-1252 and re-encoded, even in parts that were valid UTF-8. Bytes
  // the code page leaves undefined pass through as the same code point. Example: "caf" then 0xE9
  // ends in a lead byte with no continuation, so the string is converted and 0xE9 becomes C3 A9.
  // Null gives an empty string.
  if (!text) return std::string();
  size_t n = std::strlen(text);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + n;
  bool valid = true;
  for (const unsigned char* q = p; q < end;) {
    if (DecodeUtf8(q, end) == 0xFFFFFFFFu) {
      valid = false;
      break;
    }
  }
  if (valid) return std::string(text, n);
  std::string out;
  out.reserve(n * 2);
  for (; p < end; ++p) {
    uint32_t cp = *p;
    if (cp >= 0x80 && cp < 0xA0 && k1252High[cp - 0x80] != 0) cp = k1252High[cp - 0x80];
    AppendUtf8(out, cp);
  }
  return out;
}

SHORT GetKeyState(int virtualKey) {
  // A key that is down reads as a negative SHORT through bit 0x8000, with the toggle in bit 0. No
  // events are pumped, so the state is that of the last translated event. Out-of-range keys give
  // 0.
  if (virtualKey < 0 || virtualKey > 255) return 0;
  BYTE k = S().keys[virtualKey];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int virtualKey) {
  // Pumps events first so the state is current; the toggle state is not reported.
  ZwinPumpEvents();
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return static_cast<SHORT>((S().keys[virtualKey] & 0x80) ? 0x8000 : 0);
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  switch (mapType) {
    // Scans in SDL scancode order and prefers a non-extended row: VK_CONTROL gives 0x1D from left
    // Ctrl. VK_HOME has only an extended row, because the keypad rows carry VK_NUMPAD7, so the
    // second pass gives 0x47.
    case MAPVK_VK_TO_VSC:
      for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        KeyRow row;
        if (KeyRowFor(sc, &row) && !row.extended && (row.vk == code || row.sidedVk == code)) {
          return row.scan;
        }
      }
      for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        KeyRow row;
        if (KeyRowFor(sc, &row) && (row.vk == code || row.sidedVk == code)) return row.scan;
      }
      return 0;
    case MAPVK_VSC_TO_VK:
      // Only non-extended rows count, so 0x45 gives VK_PAUSE rather than VK_NUMLOCK, and 0x47
      // gives VK_NUMPAD7.
      for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        KeyRow row;
        if (KeyRowFor(sc, &row) && !row.extended && row.scan == code) return row.vk;
      }
      return 0;
    case MAPVK_VK_TO_CHAR: {
      // Digits and letters map to themselves, letters in upper case; keys with no entry give 0.
      if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
      static const std::pair<BYTE, char> kChars[] = {
          {VK_SPACE, ' '},      {VK_RETURN, '\r'},    {VK_BACK, '\b'},      {VK_TAB, '\t'},
          {VK_ESCAPE, 0x1B},    {VK_OEM_1, ';'},      {VK_OEM_PLUS, '='},   {VK_OEM_COMMA, ','},
          {VK_OEM_MINUS, '-'},  {VK_OEM_PERIOD, '.'}, {VK_OEM_2, '/'},      {VK_OEM_3, '`'},
          {VK_OEM_4, '['},      {VK_OEM_5, '\\'},     {VK_OEM_6, ']'},      {VK_OEM_7, '\''},
          {VK_MULTIPLY, '*'},   {VK_ADD, '+'},        {VK_SUBTRACT, '-'},   {VK_DECIMAL, '.'},
          {VK_DIVIDE, '/'}};
      for (auto& c : kChars) {
        if (c.first == code) return static_cast<UINT>(c.second);
      }
      if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) return '0' + (code - VK_NUMPAD0);
      return 0;
    }
    default:
      return 0;
  }
}
