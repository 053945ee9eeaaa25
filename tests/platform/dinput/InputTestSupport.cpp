/*
 * Shared fixture and helpers for the DirectInput tests. Start picks a back end, sets a manual
 * clock of 1000, opens a visible 64x48 window that must be foreground, and creates a DirectInput 8
 * object in input_. TearDown releases that object before shutting the layer down. Ready runs the
 * device set-up steps in the order format, buffer, cooperative level, acquire. Read drains
 * buffered records into a vector. The remaining functions build SDL events for ZwinInjectEvent.
 */
#include "InputTestSupport.h"

void InputTest::Start(ZwinBackend backend) {
  ZwinSetBackend(backend);
  ZwinSetIdleQuitDelay(200);
  // Buffered records on the Scripted back end carry this clock, so the first ones read are stamped
  // 1000.
  ZwinSetClock(1000);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "InputTest";
  RegisterClassA(&wc);
  window_ = CreateWindowExA(0, "InputTest", "input", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  // The tests rely on this window being foreground.
  ASSERT_EQ(GetForegroundWindow(), window_);
  LPVOID out = nullptr;
  ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
  input_.reset(static_cast<IDirectInput8A*>(out));
}

void InputTest::TearDown() {
  // Released before ZwinShutdown so the object goes away while the layer still exists.
  input_.reset();
  ZwinShutdown();
}

// A failed CreateDevice is recorded as a test failure, and the ComPtr comes back empty.
ComPtr<IDirectInputDevice8A> InputTest::Create(REFGUID instance) {
  IDirectInputDevice8A* raw = nullptr;
  EXPECT_EQ(input_->CreateDevice(instance, &raw, nullptr), DI_OK);
  return ComPtr<IDirectInputDevice8A>(raw);
}

ComPtr<IDirectInputDevice8A> InputTest::Ready(REFGUID instance, LPCDIDATAFORMAT format,
                                              DWORD cooperation) {
  ComPtr<IDirectInputDevice8A> device = Create(instance);
  IDirectInputDevice8A* raw = device.get();
  // An empty device is returned as it is, so callers must check it with ASSERT_TRUE.
  if (!raw) return device;
  EXPECT_EQ(raw->SetDataFormat(format), DI_OK);
  SetBufferSize(raw, 50);
  EXPECT_EQ(raw->SetCooperativeLevel(window_, cooperation), DI_OK);
  EXPECT_EQ(raw->Acquire(), DI_OK);
  return device;
}

// Asks for up to count records and keeps the n actually returned. On failure the vector is emptied
// and the result is reported through hr when given.
std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice8A* device, DWORD count, HRESULT* hr,
                                     DWORD flags) {
  std::vector<DIDEVICEOBJECTDATA> data(count);
  DWORD n = count;
  HRESULT result = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data.data(), &n, flags);
  if (hr) *hr = result;
  data.resize(SUCCEEDED(result) ? n : 0);
  return data;
}

void SetBufferSize(IDirectInputDevice8A* device, DWORD size) {
  DIPROPDWORD p{};
  p.diph = DIPROPHEADER{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  p.dwData = size;
  EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
}

DIDEVCAPS Capabilities(IDirectInputDevice8A* device) {
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  EXPECT_EQ(device->GetCapabilities(&caps), DI_OK);
  return caps;
}

void InjectKey(SDL_Scancode scancode, bool down, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  // The key code is derived from the scancode, and NumLock is set as the modifier.
  e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(scancode);
  e.key.keysym.mod = KMOD_NUM;
  ZwinInjectEvent(e);
}

void InjectFocus(HWND window, bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // Focus events target the window through its SDL window id.
  e.window.windowID = ZwinGetWindowId(window);
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  ZwinInjectEvent(e);
}

SDL_Event Motion(int x, int y, int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

SDL_Event Wheel(int y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  // flipped marks the wheel event as reversed through SDL_MOUSEWHEEL_FLIPPED.
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  return e;
}
