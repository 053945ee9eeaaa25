// Input scripts (the platform layer's scripted input, ZWIN_INPUT): the input
// is a script loaded into a fresh scripted window layer with one window,
// whose events are then delivered as a program's message loop delivers
// them: the clock runs to the end and every message is taken and
// dispatched (key, character, mouse, focus, close and quit messages), at
// most a bounded number of them.
#include <string>

#include "FuzzSupport.h"
#include "win/user.h"
#include "win/zwin_user.h"

namespace {

constexpr int kMaxMessages = 20000;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ValidateRect(window, nullptr);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = zuvfuzz::WriteFile("input.txt", data, size);
  ZwinSetBackend(ZwinBackend::Scripted);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &Procedure;
  windowClass.lpszClassName = "FuzzInput";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "FuzzInput", "input", WS_POPUP | WS_VISIBLE, 0, 0, 32, 24,
                                nullptr, nullptr, nullptr, nullptr);
  std::string error;
  if (window && ZwinLoadInputScript(path.c_str(), &error, 0)) {
    ZwinSetClock(0xFFFFFFFFu);
    MSG message;
    for (int taken = 0; taken < kMaxMessages && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++taken) {
      if (message.message == WM_QUIT) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  ZwinShutdown();
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"session.txt",
           "# a short session\n10 key down Left Alt\n20 key down F4\n25 key repeat F4\n"
           "26 key up Left Alt\n30 move 4 5\n40 button down left 4 5 2\n41 button up x2 4 5\n"
           "50 wheel 0 -1\n60 text \xC3\xA9t\xC3\xA9\n65 focus lost\n66 focus gained\n70 close\n"},
          {"quit.txt", "  0 key down Return\r\n\t5 key up Return\r\n100 quit\r\n"},
          {"broken.txt", "10 key down A\n10 move 1\n"}};
}
