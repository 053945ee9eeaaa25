// The keyboard: buffered key changes from the hub's events, the buffer's
// limits, acquisition and focus, and the immediate key state.
#include "InputTestSupport.h"

namespace {

using Keyboard = InputTest;

// The clock is set to 5000 before the press and moved on by 40 before the release, so the
// timestamps read back are exactly 5000 and 5040. The two SDL repeats add nothing, which is why
// one press gives exactly one element.
TEST_F(Keyboard, APushedKeyGivesOneBufferedElementWithItsCodeAndState) {
  auto keyboard = OpenKeyboard();
  ZwinSetClock(5000);
  InjectKey(SDL_SCANCODE_W, true);
  InjectKey(SDL_SCANCODE_W, true, true);  // SDL's repeat: DirectInput has none
  InjectKey(SDL_SCANCODE_W, true, true);
  HRESULT hr;
  auto down = Read(keyboard.get(), 50, &hr);
  EXPECT_EQ(hr, DI_OK);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].dwOfs, DWORD{DIK_W});
  EXPECT_EQ(down[0].dwData, 0x80u);
  EXPECT_EQ(down[0].dwTimeStamp, 5000u);

  BYTE keys[256];
  // GetDeviceState fills one byte per DIK code: 0x80 for a key held down, 0 for any other key, so
  // W reads 0x80 while E stays 0.
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_W], 0x80);
  EXPECT_EQ(keys[DIK_E], 0);

  ZwinAdvanceClock(40);
  InjectKey(SDL_SCANCODE_W, false);
  auto up = Read(keyboard.get());
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].dwOfs, DWORD{DIK_W});
  EXPECT_EQ(up[0].dwData, 0u);
  EXPECT_EQ(up[0].dwTimeStamp, 5040u);
  // DISEQUENCE_COMPARE_GREATER orders sequence numbers even across wrap-around. The release must
  // come after the press.
  EXPECT_TRUE(DISEQUENCE_COMPARE_GREATER(up[0].dwSequence, down[0].dwSequence));
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_W], 0);
  // The two reads above took both elements, so a third read finds the buffer empty.
  EXPECT_TRUE(Read(keyboard.get()).empty());
}

// All three changes arrive before any read and come back in the order they were injected, each
// with a higher sequence number. Afterwards the state shows the last change for each key: Escape
// is up again and Right Alt is still held.
TEST_F(Keyboard, PressAndReleaseWithinOneFrameComeInOrderAndLeaveTheKeyUp) {
  auto keyboard = OpenKeyboard();
  InjectKey(SDL_SCANCODE_RALT, true);
  InjectKey(SDL_SCANCODE_ESCAPE, true);
  InjectKey(SDL_SCANCODE_ESCAPE, false);
  auto data = Read(keyboard.get());
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].dwOfs, DWORD{DIK_RMENU});
  EXPECT_EQ(data[1].dwOfs, DWORD{DIK_ESCAPE});
  EXPECT_EQ(data[1].dwData, 0x80u);
  EXPECT_EQ(data[2].dwOfs, DWORD{DIK_ESCAPE});
  EXPECT_EQ(data[2].dwData, 0u);
  EXPECT_LT(data[0].dwSequence, data[1].dwSequence);
  EXPECT_LT(data[1].dwSequence, data[2].dwSequence);
  BYTE keys[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_ESCAPE], 0);
  EXPECT_EQ(keys[DIK_RMENU], 0x80);
}

// 60 changes go into a buffer of 50, so the last 10 are dropped and the oldest 50 are kept. The
// peek of 5 reports the overflow but takes nothing. The read of 20 reports the overflow too and
// clears it. The read of 100 then gets the remaining 30 with DI_OK.
TEST_F(Keyboard, AReadTakesAtMostWhatItAsksAndAFullBufferKeepsTheOldestAndReportsTheLoss) {
  auto keyboard = OpenKeyboard();
  // 60 changes: 30 keys pressed and released, into a buffer of 50.
  const SDL_Scancode keys[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C,
                               SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F};
  std::vector<std::pair<DWORD, DWORD>> sent;
  for (int round = 0; round < 5; ++round) {
    for (SDL_Scancode k : keys) {
      InjectKey(k, true);
      InjectKey(k, false);
      // Each pair records the DIK code and data expected for the press and the release, in the
      // order they were injected.
      sent.push_back({ZwinDikFromSdlScancode(k), 0x80});
      sent.push_back({ZwinDikFromSdlScancode(k), 0});
    }
  }
  HRESULT hr;
  auto peek = Read(keyboard.get(), 5, &hr, DIGDD_PEEK);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  EXPECT_EQ(peek.size(), 5u);
  auto first = Read(keyboard.get(), 20, &hr);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  auto rest = Read(keyboard.get(), 100, &hr);
  EXPECT_EQ(hr, DI_OK) << "the loss is reported once";
  ASSERT_EQ(first.size(), 20u);
  ASSERT_EQ(rest.size(), 30u);
  first.insert(first.end(), rest.begin(), rest.end());
  // The joined reads hold 20 + 30 = 50 elements, so only the first 50 entries of sent are
  // compared; the 10 dropped ones at the end never are.
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].dwOfs, sent[i].first) << i;
    EXPECT_EQ(first[i].dwData, sent[i].second) << i;
  }
  // A peek leaves its elements in place, so the fifth peeked element is the same one the first
  // real read took, with the same sequence number.
  EXPECT_EQ(peek[4].dwSequence, first[4].dwSequence);
  EXPECT_TRUE(Read(keyboard.get()).empty());
  // The immediate state saw every change.
  BYTE state[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
  // F's final release was among the 10 dropped from the buffer, yet the state shows F up.
  EXPECT_EQ(state[DIK_F], 0);
}

TEST_F(Keyboard, CountingAndFlushingWithoutABuffer) {
  auto keyboard = OpenKeyboard();
  for (int i = 0; i < 3; ++i) {
    InjectKey(SDL_SCANCODE_SPACE, true);
    InjectKey(SDL_SCANCODE_SPACE, false);
  }
  // n starts at the largest DWORD so that the count is not capped by the request. With a null data
  // pointer and DIGDD_PEEK the call only counts: 3 presses and 3 releases give 6.
  DWORD n = 0xFFFFFFFFu;
  ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, DIGDD_PEEK), DI_OK);
  EXPECT_EQ(n, 6u);
  n = 0xFFFFFFFFu;
  // Without DIGDD_PEEK the same null-pointer call removes the 6 counted elements, which is why the
  // following read is empty.
  ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, 0), DI_OK);
  EXPECT_EQ(n, 6u);
  EXPECT_TRUE(Read(keyboard.get()).empty());
  // The older 16-byte record without application data.
  InjectKey(SDL_SCANCODE_M, true);
  // On entry n holds the room in old, 4 records. On return it holds how many were written, 1.
  DIDEVICEOBJECTDATA_DX3 old[4];
  n = 4;
  ASSERT_EQ(keyboard->GetDeviceData(sizeof(old[0]), reinterpret_cast<LPDIDEVICEOBJECTDATA>(old),
                                    &n, 0),
            DI_OK);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(old[0].dwOfs, DWORD{DIK_M});
}

TEST_F(Keyboard, ReadsFailAfterFocusLossUntilReacquiredWithTheFocus) {
  auto keyboard = OpenKeyboard();
  InjectKey(SDL_SCANCODE_A, true);
  // Focus goes and comes back before the next read: the device is lost
  // all the same, and what was buffered with it.
  InjectFocus(window_, false);
  InjectFocus(window_, true);
  HRESULT hr;
  // The first read after the loss returns DIERR_INPUTLOST and leaves the device unacquired. From
  // then on reads, the state and Poll all return DIERR_NOTACQUIRED until Acquire.
  Read(keyboard.get(), 50, &hr);
  EXPECT_EQ(hr, DIERR_INPUTLOST);
  Read(keyboard.get(), 50, &hr);
  EXPECT_EQ(hr, DIERR_NOTACQUIRED);
  BYTE keys[256];
  EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(keyboard->Poll(), DIERR_NOTACQUIRED);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  // Reacquiring starts with an empty buffer, so the press of A made before the loss is gone.
  EXPECT_TRUE(Read(keyboard.get(), 50, &hr).empty());
  EXPECT_EQ(hr, DI_OK);

  // Without the focus a foreground device cannot be acquired.
  InjectFocus(window_, false);
  // While the window is inactive, Poll reports the loss and Acquire refuses this foreground device
  // with DIERR_OTHERAPPHASPRIO.
  EXPECT_EQ(keyboard->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
  // B goes down while the device is unacquired. It is not buffered, but the state read after
  // reacquiring still shows it.
  InjectKey(SDL_SCANCODE_B, true);
  InjectFocus(window_, true);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_B], 0x80) << "the state follows the keyboard while unacquired";
  EXPECT_TRUE(Read(keyboard.get()).empty()) << "but the buffer starts empty";

  // Another window taking the foreground takes the device too.
  HWND other = CreateWindowExA(0, "InputTest", "other", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8,
                               nullptr, nullptr, nullptr, nullptr);
  // The new visible popup becomes the foreground window, which counts as a focus loss for the
  // device acquired for window_.
  ASSERT_EQ(GetForegroundWindow(), other);
  Read(keyboard.get(), 50, &hr);
  EXPECT_EQ(hr, DIERR_INPUTLOST);
  // The popup is destroyed so that it does not outlive the test.
  DestroyWindow(other);
}

TEST_F(Keyboard, BackgroundDevicesKeepReadingWithoutTheFocus) {
  auto keyboard = Create(GUID_SysKeyboard);
  ASSERT_TRUE(keyboard);
  ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  // Buffering must be set up before Acquire; a buffer of 8 is enough for the single press read
  // below.
  SetBufferSize(keyboard.get(), 8);
  // Without SetCooperativeLevel a device is non-exclusive and in the background.
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  // Losing the focus leaves a background device acquired, so the press that follows is buffered
  // and read with DI_OK.
  InjectFocus(window_, false);
  InjectKey(SDL_SCANCODE_T, true);
  HRESULT hr;
  auto data = Read(keyboard.get(), 50, &hr);
  EXPECT_EQ(hr, DI_OK);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].dwOfs, DWORD{DIK_T});
}

TEST_F(Keyboard, AcquisitionRules) {
  auto keyboard = Create(GUID_SysKeyboard);
  ASSERT_TRUE(keyboard);
  BYTE keys[256];
  // Acquire needs a data format first. Before acquisition GetDeviceState answers DIERR_NOTACQUIRED
  // rather than a parameter error.
  EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
  EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(keyboard->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  // Unacquire on a device never acquired, and a second Acquire, both return DI_NOEFFECT rather
  // than failing.
  EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT) << "no device needs polling";

  DWORD n = 10;
  DIDEVICEOBJECTDATA data[10];
  // This device was never given a buffer size, so buffered reads fail with DIERR_NOTBUFFERED. An
  // element size of 20 and a state size of 255 instead of 256 are both rejected as invalid.
  EXPECT_EQ(keyboard->GetDeviceData(sizeof(data[0]), data, &n, 0), DIERR_NOTBUFFERED);
  EXPECT_EQ(keyboard->GetDeviceData(20, data, &n, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
  // While the device is acquired its data format and buffer size cannot change; both calls return
  // DIERR_ACQUIRED.
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  // Object 0 with DIPH_DEVICE addresses the device as a whole, which is how the buffer size is
  // set.
  DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 50};
  EXPECT_EQ(keyboard->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DIERR_ACQUIRED);

  // A second keyboard object cannot hold the keyboard exclusively as well,
  // but may share it.
  IDirectInputDevice8A* second = nullptr;
  ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &second, nullptr), DI_OK);
  ComPtr<IDirectInputDevice8A> other(second);
  ASSERT_EQ(other->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(other->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  // The first keyboard object holds the keyboard exclusively, so an exclusive Acquire here fails.
  // After switching this object to non-exclusive it can acquire.
  EXPECT_EQ(other->Acquire(), DIERR_OTHERAPPHASPRIO);
  ASSERT_EQ(other->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  EXPECT_EQ(other->Acquire(), DI_OK);

  // Unacquire returns DI_OK because the device was acquired. Afterwards the state reports
  // DIERR_NOTACQUIRED, not DIERR_INPUTLOST.
  EXPECT_EQ(keyboard->Unacquire(), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED)
      << "giving a device up is not losing it";
}

TEST_F(Keyboard, CooperativeLevels) {
  auto keyboard = Create(GUID_SysKeyboard);
  ASSERT_TRUE(keyboard);
  HWND child = CreateWindowExA(0, "InputTest", "child", WS_CHILD | WS_VISIBLE, 0, 0, 8, 8, window_,
                               nullptr, nullptr, nullptr);
  struct Case {
    HWND window;
    DWORD flags;
    HRESULT want;
  };
  // A null window is accepted only for background use. A child window and a handle that is not a
  // window give E_HANDLE. Both or neither of exclusive and non-exclusive, both foreground and
  // background, or 0x100 added to 0x16 give DIERR_INVALIDPARAM. Exclusive background use is
  // DIERR_UNSUPPORTED.
  const Case cases[] = {
      {window_, 0x15, DI_OK},  // exclusive, foreground, no Windows key
      {window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
      {nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
      {nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
      {child, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
      {reinterpret_cast<HWND>(0x1234), 0x16, E_HANDLE},
      {window_, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {window_, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
      {window_, DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_EXCLUSIVE, DIERR_INVALIDPARAM},
      {window_, 0x16 | 0x100, DIERR_INVALIDPARAM},
      {window_, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    // std::hex makes a failing case print its flags in hexadecimal so it can be found in the
    // table.
    EXPECT_EQ(keyboard->SetCooperativeLevel(c.window, c.flags), c.want) << std::hex << c.flags;
  }
}

TEST_F(Keyboard, CapabilitiesObjectsAndKeyNames) {
  auto keyboard = OpenKeyboard();
  DIDEVCAPS caps = Capabilities(keyboard.get());
  EXPECT_EQ(caps.dwFlags, DIDC_ATTACHED);
  EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_KEYBOARD);
  EXPECT_EQ(caps.dwAxes, 0u);
  // Every key is counted as a button, so there are more than 100. Enumerating all objects must
  // visit exactly dwButtons of them.
  EXPECT_GT(caps.dwButtons, 100u);

  struct Seen {
    int count = 0;
    bool haveEscape = false;
  } seen;
  // The callback counts each object it is given and checks only the Escape entry's name, type GUID
  // and instance number. Returning DIENUM_CONTINUE asks for the whole list.
  auto collect = [](LPCDIDEVICEOBJECTINSTANCEA o, LPVOID ref) -> BOOL {
    auto* s = static_cast<Seen*>(ref);
    ++s->count;
    if (o->dwOfs == DIK_ESCAPE) {
      s->haveEscape = std::string(o->tszName) == "Esc" && o->guidType == GUID_Key &&
                      DIDFT_GETINSTANCE(o->dwType) == DIK_ESCAPE;
    }
    return DIENUM_CONTINUE;
  };
  ASSERT_EQ(keyboard->EnumObjects(collect, &seen, DIDFT_ALL), DI_OK);
  EXPECT_EQ(static_cast<DWORD>(seen.count), caps.dwButtons);
  EXPECT_TRUE(seen.haveEscape);
  Seen axes;
  // Asking only for axes visits nothing, as the keyboard reports none.
  ASSERT_EQ(keyboard->EnumObjects(collect, &axes, DIDFT_AXIS), DI_OK);
  EXPECT_EQ(axes.count, 0);

  struct Case {
    DWORD obj;
    DWORD how;
    HRESULT want;
    std::u16string name;
  };
  const Case cases[] = {
      {DIK_ESCAPE, DIPH_BYOFFSET, DI_OK, u"Esc"},
      {DIK_RMENU, DIPH_BYOFFSET, DI_OK, u"Right Alt"},
      {DIK_NUMPAD0, DIPH_BYOFFSET, DI_OK, u"Num 0"},
      {DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(DIK_UP), DIPH_BYID, DI_OK, u"Up"},
      {0x54, DIPH_BYOFFSET, DIERR_OBJECTNOTFOUND, u""},  // no key has this code
      {0, DIPH_DEVICE, DIERR_INVALIDPARAM, u""},
  };
  for (const Case& c : cases) {
    // The record is zeroed so that a failed call leaves an empty name to compare with u"".
    DIPROPSTRING name{};
    name.diph = DIPROPHEADER{sizeof(DIPROPSTRING), sizeof(DIPROPHEADER), c.obj, c.how};
    EXPECT_EQ(keyboard->GetProperty(DIPROP_KEYNAME, &name.diph), c.want) << c.obj;
    EXPECT_EQ(std::u16string(name.wsz), c.name) << c.obj;
  }
  DIPROPSTRING name{};
  name.diph = DIPROPHEADER{sizeof(DIPROPSTRING), sizeof(DIPROPHEADER), DIK_A, DIPH_BYOFFSET};
  // Key names can only be read; setting one returns DIERR_READONLY.
  EXPECT_EQ(keyboard->SetProperty(DIPROP_KEYNAME, &name.diph), DIERR_READONLY);

  DIDEVICEINSTANCEA info{};
  // GetDeviceInfo needs dwSize set to the full record before the call.
  info.dwSize = sizeof(info);
  ASSERT_EQ(keyboard->GetDeviceInfo(&info), DI_OK);
  EXPECT_EQ(info.guidInstance, GUID_SysKeyboard);
  EXPECT_STREQ(info.tszInstanceName, "Keyboard");
}

}  // namespace
