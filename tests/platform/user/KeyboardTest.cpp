// SDL key and text events become the key messages of the original platform:
// virtual keys, set-1 scan codes, the lParam bits and the system-key rule.
#include <string>

#include "UserTestSupport.h"

namespace {

// Each test injects SDL events with ZwinInjectEvent and reads back the window messages they
// produce, either through Drain or a PeekMessageA loop. The parameterized KeyTranslation table
// replays a short list of Step presses, releases and repeats, and checks only the final step's
// message, virtual key and lParam. The other tests cover the key state that GetKeyState reads,
// routing to the active window, and MapVirtualKeyA in both directions. They also cover how text
// events become WM_CHAR or WM_SYSCHAR in Windows-1252, while control characters come from
// TranslateMessage.
struct Step {
  SDL_Scancode sc;
  char how;  // '+' down, '-' up, 'r' auto-repeat
  // Num lock is on unless a row passes KMOD_NONE; the keypad rows show this decides between
  // VK_NUMPAD7 and VK_HOME for the same scan code 0x47.
  Uint16 mod = KMOD_NUM;
  // Zero leaves the key code unset. The layout row passes 'q' on the A position and expects
  // virtual key 'Q' with scan code 0x1E still in lParam, so the letter follows the key code while
  // the scan code follows the position.
  SDL_Keycode sym = 0;
};

struct KeyCase {
  const char* name;
  std::vector<Step> steps;  // only the message of the last step is checked
  UINT message;
  WPARAM vk;
  // Compared as 32 bits: repeat count in the low word, scan code in bits 16 to 23, then the
  // extended, context (Alt down), previous-state and transition flags in bits 24, 29, 30 and 31.
  uint32_t lParam;
};

class KeyTranslation : public ScriptedTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTranslation, GivesTheMessageVirtualKeyAndKeyData) {
  const KeyCase& c = GetParam();
  HWND hwnd = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
  ASSERT_TRUE(hwnd);
  // Reassigned after each step, so it ends up holding only the final step's messages; earlier
  // steps only leave keys held.
  std::vector<MSG> last;
  for (const Step& s : c.steps) {
    // Both '+' and 'r' count as pressed, and only 'r' sets the repeat flag, which shows as bit 30
    // in 0x401E0001.
    ZwinInjectEvent(KeyEvent(s.sc, s.how != '-', s.how == 'r', s.mod, s.sym));
    last = Drain();
  }
  // A final step that gives no message, or more than one, fails here before any field is read.
  ASSERT_EQ(last.size(), 1u) << c.name;
  EXPECT_EQ(last[0].hwnd, hwnd);
  EXPECT_EQ(last[0].message, c.message) << c.name;
  EXPECT_EQ(last[0].wParam, c.vk) << c.name;
  // The cast drops any upper bits of a wider LPARAM, so the hex value printed on failure matches
  // the table's 32-bit form.
  EXPECT_EQ(static_cast<uint32_t>(last[0].lParam), c.lParam) << c.name << std::hex << " got 0x"
                                                              << static_cast<uint32_t>(last[0].lParam);
}

// Short names keep each table row on one line.
constexpr UINT KD = WM_KEYDOWN, KU = WM_KEYUP, SD = WM_SYSKEYDOWN, SU = WM_SYSKEYUP;

// Worked example: "right alt" expects 0x21380001, which is repeat count 1, scan code 0x38, bit 24
// for an extended key and bit 29 because Alt is down, hence WM_SYSKEYDOWN. The rows show the
// system-key rule: Alt held turns any key into WM_SYSKEY* with bit 29 set, F10 alone is a system
// key without bit 29, Shift does not count, and a release after Alt has gone up is a plain
// WM_KEYUP (0xC01E0001).
INSTANTIATE_TEST_SUITE_P(
    Table, KeyTranslation,
    ::testing::Values(
        KeyCase{"letter down", {{SDL_SCANCODE_A, '+'}}, KD, 'A', 0x001E0001},
        KeyCase{"letter up", {{SDL_SCANCODE_A, '+'}, {SDL_SCANCODE_A, '-'}}, KU, 'A', 0xC01E0001},
        KeyCase{"letter repeat", {{SDL_SCANCODE_A, '+'}, {SDL_SCANCODE_A, 'r'}}, KD, 'A', 0x401E0001},
        KeyCase{"layout letter", {{SDL_SCANCODE_A, '+', KMOD_NUM, 'q'}}, KD, 'Q', 0x001E0001},
        KeyCase{"digit 1", {{SDL_SCANCODE_1, '+'}}, KD, '1', 0x00020001},
        KeyCase{"digit 0", {{SDL_SCANCODE_0, '+'}}, KD, '0', 0x000B0001},
        KeyCase{"return", {{SDL_SCANCODE_RETURN, '+'}}, KD, VK_RETURN, 0x001C0001},
        KeyCase{"keypad enter", {{SDL_SCANCODE_KP_ENTER, '+'}}, KD, VK_RETURN, 0x011C0001},
        KeyCase{"escape", {{SDL_SCANCODE_ESCAPE, '+'}}, KD, VK_ESCAPE, 0x00010001},
        KeyCase{"space", {{SDL_SCANCODE_SPACE, '+'}}, KD, VK_SPACE, 0x00390001},
        KeyCase{"tab", {{SDL_SCANCODE_TAB, '+'}}, KD, VK_TAB, 0x000F0001},
        KeyCase{"backspace", {{SDL_SCANCODE_BACKSPACE, '+'}}, KD, VK_BACK, 0x000E0001},
        KeyCase{"F1", {{SDL_SCANCODE_F1, '+'}}, KD, VK_F1, 0x003B0001},
        KeyCase{"F12", {{SDL_SCANCODE_F12, '+'}}, KD, VK_F12, 0x00580001},
        KeyCase{"F10 is a system key", {{SDL_SCANCODE_F10, '+'}}, SD, VK_F10, 0x00440001},
        KeyCase{"F10 up", {{SDL_SCANCODE_F10, '+'}, {SDL_SCANCODE_F10, '-'}}, SU, VK_F10, 0xC0440001},
        KeyCase{"left arrow", {{SDL_SCANCODE_LEFT, '+'}}, KD, VK_LEFT, 0x014B0001},
        KeyCase{"up arrow", {{SDL_SCANCODE_UP, '+'}}, KD, VK_UP, 0x01480001},
        KeyCase{"page down", {{SDL_SCANCODE_PAGEDOWN, '+'}}, KD, VK_NEXT, 0x01510001},
        KeyCase{"delete", {{SDL_SCANCODE_DELETE, '+'}}, KD, VK_DELETE, 0x01530001},
        KeyCase{"insert", {{SDL_SCANCODE_INSERT, '+'}}, KD, VK_INSERT, 0x01520001},
        KeyCase{"left shift", {{SDL_SCANCODE_LSHIFT, '+'}}, KD, VK_SHIFT, 0x002A0001},
        KeyCase{"right shift", {{SDL_SCANCODE_RSHIFT, '+'}}, KD, VK_SHIFT, 0x00360001},
        KeyCase{"left control", {{SDL_SCANCODE_LCTRL, '+'}}, KD, VK_CONTROL, 0x001D0001},
        KeyCase{"right control", {{SDL_SCANCODE_RCTRL, '+'}}, KD, VK_CONTROL, 0x011D0001},
        KeyCase{"left alt", {{SDL_SCANCODE_LALT, '+'}}, SD, VK_MENU, 0x20380001},
        KeyCase{"right alt", {{SDL_SCANCODE_RALT, '+'}}, SD, VK_MENU, 0x21380001},
        KeyCase{"alt up", {{SDL_SCANCODE_LALT, '+'}, {SDL_SCANCODE_LALT, '-'}}, SU, VK_MENU, 0xC0380001},
        KeyCase{"alt+return", {{SDL_SCANCODE_LALT, '+'}, {SDL_SCANCODE_RETURN, '+'}}, SD, VK_RETURN, 0x201C0001},
        KeyCase{"alt+F4", {{SDL_SCANCODE_RALT, '+'}, {SDL_SCANCODE_F4, '+'}}, SD, VK_F4, 0x203E0001},
        KeyCase{"alt+escape up", {{SDL_SCANCODE_LALT, '+'}, {SDL_SCANCODE_ESCAPE, '+'}, {SDL_SCANCODE_ESCAPE, '-'}},
                SU, VK_ESCAPE, 0xE0010001},
        KeyCase{"key up after alt went up",
                {{SDL_SCANCODE_LALT, '+'}, {SDL_SCANCODE_A, '+'}, {SDL_SCANCODE_LALT, '-'}, {SDL_SCANCODE_A, '-'}},
                KU, 'A', 0xC01E0001},
        KeyCase{"shift does not make a system key", {{SDL_SCANCODE_LSHIFT, '+'}, {SDL_SCANCODE_B, '+'}}, KD, 'B',
                0x00300001},
        KeyCase{"keypad 7, num lock on", {{SDL_SCANCODE_KP_7, '+'}}, KD, VK_NUMPAD7, 0x00470001},
        KeyCase{"keypad 7, num lock off", {{SDL_SCANCODE_KP_7, '+', KMOD_NONE}}, KD, VK_HOME, 0x00470001},
        KeyCase{"keypad 0", {{SDL_SCANCODE_KP_0, '+'}}, KD, VK_NUMPAD0, 0x00520001},
        KeyCase{"keypad period, num lock off", {{SDL_SCANCODE_KP_PERIOD, '+', KMOD_NONE}}, KD, VK_DELETE,
                0x00530001},
        KeyCase{"keypad multiply", {{SDL_SCANCODE_KP_MULTIPLY, '+'}}, KD, VK_MULTIPLY, 0x00370001},
        KeyCase{"keypad divide", {{SDL_SCANCODE_KP_DIVIDE, '+'}}, KD, VK_DIVIDE, 0x01350001},
        KeyCase{"num lock", {{SDL_SCANCODE_NUMLOCKCLEAR, '+'}}, KD, VK_NUMLOCK, 0x01450001},
        KeyCase{"pause", {{SDL_SCANCODE_PAUSE, '+'}}, KD, VK_PAUSE, 0x00450001},
        KeyCase{"semicolon", {{SDL_SCANCODE_SEMICOLON, '+'}}, KD, VK_OEM_1, 0x00270001},
        KeyCase{"equals", {{SDL_SCANCODE_EQUALS, '+'}}, KD, VK_OEM_PLUS, 0x000D0001},
        KeyCase{"comma", {{SDL_SCANCODE_COMMA, '+'}}, KD, VK_OEM_COMMA, 0x00330001},
        KeyCase{"minus", {{SDL_SCANCODE_MINUS, '+'}}, KD, VK_OEM_MINUS, 0x000C0001},
        KeyCase{"period", {{SDL_SCANCODE_PERIOD, '+'}}, KD, VK_OEM_PERIOD, 0x00340001},
        KeyCase{"slash", {{SDL_SCANCODE_SLASH, '+'}}, KD, VK_OEM_2, 0x00350001},
        KeyCase{"grave", {{SDL_SCANCODE_GRAVE, '+'}}, KD, VK_OEM_3, 0x00290001},
        KeyCase{"left bracket", {{SDL_SCANCODE_LEFTBRACKET, '+'}}, KD, VK_OEM_4, 0x001A0001},
        KeyCase{"backslash", {{SDL_SCANCODE_BACKSLASH, '+'}}, KD, VK_OEM_5, 0x002B0001},
        KeyCase{"right bracket", {{SDL_SCANCODE_RIGHTBRACKET, '+'}}, KD, VK_OEM_6, 0x001B0001},
        KeyCase{"apostrophe", {{SDL_SCANCODE_APOSTROPHE, '+'}}, KD, VK_OEM_7, 0x00280001},
        KeyCase{"key beside left shift", {{SDL_SCANCODE_NONUSBACKSLASH, '+'}}, KD, VK_OEM_102, 0x00560001}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) {
        // Test names may hold only letters, digits and underscores, so "alt+F4" becomes "alt_F4".
        // The cast keeps std::isalnum away from negative char values.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

using KeyState = ScriptedTest;

// The third event releases left Shift while right Shift stays down, so VK_SHIFT must reflect
// either side. That release's modifier mask, KMOD_NUM | KMOD_CAPS, is where the lock toggle bits
// come from.
TEST_F(KeyState, FollowsBothSidesOfAModifierAndTheLockToggles) {
  HWND hwnd = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
  ASSERT_TRUE(hwnd);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_LSHIFT, true));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_RSHIFT, true));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_LSHIFT, false, false, KMOD_NUM | KMOD_CAPS));
  Drain();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // the right one is still down
  EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
  EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
  // The low bit is the toggle state; a negative value (high bit set) is the pressed state.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
  // This release carries KMOD_NONE, and Caps Lock then reads untoggled, so the toggles follow the
  // mask of the latest key event rather than lock-key presses.
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_RSHIFT, false, false, KMOD_NONE));
  Drain();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

// The window made last is active and gets the press. After SetActiveWindow, the release goes to a
// even though the press went to b, so routing is decided per event.
TEST_F(KeyState, KeysGoToTheActiveWindowAndNowhereWithoutOne) {
  HWND a = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
  HWND b = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 100, 0, 64, 64);
  ASSERT_EQ(GetActiveWindow(), b);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_X, true));
  auto got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, b);
  SetActiveWindow(a);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_X, false));
  got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, a);
  // Hiding both leaves no active window, and the key event after that yields no message at all.
  ShowWindow(a, SW_HIDE);
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_X, true));
  EXPECT_TRUE(Drain().empty());
}

// VK_SHIFT maps to the left scan code 0x2A and VK_RSHIFT to 0x36, but 0x36 maps back to plain
// VK_SHIFT, so side-specific keys do not round-trip. MAPVK_VK_TO_CHAR gives 0 for a key with no
// character, such as F1.
TEST(KeyMapping, MapVirtualKeyGoesBothWays) {
  EXPECT_EQ(MapVirtualKeyA('A', MAPVK_VK_TO_VSC), 0x1Eu);
  EXPECT_EQ(MapVirtualKeyA(VK_SHIFT, MAPVK_VK_TO_VSC), 0x2Au);
  EXPECT_EQ(MapVirtualKeyA(VK_RSHIFT, MAPVK_VK_TO_VSC), 0x36u);
  EXPECT_EQ(MapVirtualKeyA(VK_LEFT, MAPVK_VK_TO_VSC), 0x4Bu);
  EXPECT_EQ(MapVirtualKeyA(0x1C, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_RETURN));
  EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
  EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_CHAR), static_cast<UINT>('Q'));
  EXPECT_EQ(MapVirtualKeyA(VK_OEM_1, MAPVK_VK_TO_CHAR), static_cast<UINT>(';'));
  EXPECT_EQ(MapVirtualKeyA(VK_F1, MAPVK_VK_TO_CHAR), 0u);
}

// ---- Characters ---------------------------------------------------------------

using Characters = ScriptedTest;

// Each code point of a text event becomes one WM_CHAR carrying its Windows-1252 byte, é as 0xE9
// and € as 0x80, and a code point with no byte yields nothing. The five messages are the press,
// three characters and the release.
TEST_F(Characters, TextInputGivesWindows1252CharactersWithTheLastKeyData) {
  HWND hwnd = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
  ASSERT_TRUE(hwnd);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_E, true));
  ZwinInjectEvent(TextEvent("\xC3\xA9"));         // é
  ZwinInjectEvent(TextEvent("\xE2\x82\xAC" "a"));  // € then a
  ZwinInjectEvent(TextEvent("\xE6\x97\xA5"));      // no such character: dropped
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_E, false));
  auto got = Drain();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, WM_KEYDOWN);
  LPARAM keyData = got[0].lParam;
  struct Want {
    UINT message;
    WPARAM c;
  } want[] = {{WM_CHAR, 0xE9}, {WM_CHAR, 0x80}, {WM_CHAR, 'a'}, {WM_KEYUP, 'E'}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i + 1].message, want[i].message) << i;
    EXPECT_EQ(got[i + 1].wParam, want[i].c) << i;
  }
  // Indices 1 to 3 reuse the lParam of the E press, since an SDL text event carries no scan code
  // of its own.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(got[i].lParam, keyData) << "scan code of the press";
}

TEST_F(Characters, TextWhileAltIsHeldIsASystemCharacter) {
  HWND hwnd = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
  ASSERT_TRUE(hwnd);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_LALT, true));
  ZwinInjectEvent(TextEvent("x"));
  auto got = Drain();
  // got[0] is the Alt press itself; text arriving while Alt is down turns into WM_SYSCHAR.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].message, WM_SYSCHAR);
  EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('x'));
}

// TranslateMessage makes WM_CHAR for Return, Escape, Backspace, Tab and Ctrl+letter (Ctrl+A gives
// 0x01, Ctrl+Z gives 0x1A). The expected down, char, up order shows the character is queued ahead
// of the release that is already waiting. Printable keys and Ctrl+Alt+letter give no character,
// leaving only the press and the release.
TEST_F(Characters, TranslateMessageGivesTheControlCharactersRightAfterTheirKey) {
  HWND hwnd = MakeWindow("Keys", 0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 64);
  ASSERT_TRUE(hwnd);
  struct Case {
    std::vector<SDL_Scancode> held;
    SDL_Scancode key;
    int character;  // -1: none
  } cases[] = {
      {{}, SDL_SCANCODE_RETURN, 0x0D},        {{}, SDL_SCANCODE_ESCAPE, 0x1B},
      {{}, SDL_SCANCODE_BACKSPACE, 0x08},     {{}, SDL_SCANCODE_TAB, 0x09},
      {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_A, 0x01}, {{SDL_SCANCODE_LCTRL}, SDL_SCANCODE_Z, 0x1A},
      {{}, SDL_SCANCODE_A, -1},  // printable characters come from text input
      {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, SDL_SCANCODE_A, -1},
  };
  // Held keys are pressed and their messages drained first, so the order holds only this case's
  // key.
  for (const Case& c : cases) {
    for (auto h : c.held) ZwinInjectEvent(KeyEvent(h, true));
    Drain();
    ZwinInjectEvent(KeyEvent(c.key, true));
    ZwinInjectEvent(KeyEvent(c.key, false));
    std::vector<UINT> order;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      order.push_back(msg.message);
      TranslateMessage(&msg);
      // A visible window may get WM_PAINT; validating it stops the loop from receiving it again,
      // and it is taken back out of the order.
      if (msg.message == WM_PAINT) {
        ValidateRect(msg.hwnd, nullptr);
        order.pop_back();
      } else if (msg.message == WM_CHAR) {
        // In a -1 case, any WM_CHAR fails here, since no wParam equals -1.
        EXPECT_EQ(static_cast<int>(msg.wParam), c.character) << c.key;
      }
    }
    if (c.character >= 0) {
      EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP})) << c.key;
    } else {
      EXPECT_EQ(order.size(), 2u) << c.key;
    }
    // Released again so the next case starts with no modifier down.
    for (auto h : c.held) ZwinInjectEvent(KeyEvent(h, false));
    Drain();
  }
}

// 'A', 0xE9 and 0xFF map to the same byte, while some higher code points land in 0x80 to 0x9F
// (0x20AC to 0x80, 0x2122 to 0x99, 0x0178 to 0x9F). A result of -1 means no byte, even for 0x85,
// which is below 0x100.
TEST(Windows1252, CodePointsAndAnsiText) {
  struct {
    uint32_t cp;
    int byte;
  } rows[] = {{'A', 'A'}, {0xE9, 0xE9}, {0xFF, 0xFF}, {0x20AC, 0x80}, {0x2122, 0x99},
              {0x0178, 0x9F}, {0x85, -1}, {0x65E5, -1}, {0x1F600, -1}};
  for (auto& r : rows) {
    EXPECT_EQ(ZwinCodePointToWindows1252(r.cp), r.byte) << std::hex << r.cp;
  }
  // Each high byte becomes its UTF-8 form: 0xE8 as two bytes, and 0x80 as the three bytes of €.
  EXPECT_EQ(ZwinAnsiToUtf8("Probl\xE8me"), "Probl\xC3\xA8me");
  EXPECT_EQ(ZwinAnsiToUtf8("\x80 5"), "\xE2\x82\xAC 5");
  // Input that already decodes as UTF-8 is returned unchanged rather than re-encoded byte by byte.
  EXPECT_EQ(ZwinAnsiToUtf8("d\xC3\xA9j\xC3\xA0"), "d\xC3\xA9j\xC3\xA0");  // already UTF-8
  // A null pointer gives an empty string.
  EXPECT_EQ(ZwinAnsiToUtf8(nullptr), "");
}

}  // namespace
