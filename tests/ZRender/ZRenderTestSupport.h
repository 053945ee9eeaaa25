// Helpers of the renderer's tests: the renderer's objects made by class id
// over the Direct3D recording double and the window layer's scripted back
// end, an event sink that records what the window procedure offers it, and
// a default window procedure that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "IZWin32EventMapper.h"
#include "ZD3DContext.h"
#include "ZD3DScreen.h"
#include "ZD3DWindow.h"
#include "ZEngineObjectSupport.h"
#include "ZRenderInternal.h"
#include "win/user.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace rendertest {

inline ZuvPtr<ZD3DScreen> MakeScreen() {
  return CreateHeld<ZD3DScreen, IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
}
inline ZuvPtr<ZD3DWindow> MakeWindow() {
  return CreateHeld<ZD3DWindow, IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
}
inline ZuvPtr<ZD3DContext> MakeContext() {
  return CreateHeld<ZD3DContext, IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
}

// The object's reference count, read by taking and giving back one.
inline ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Direct3D is the recorder's, windows are the scripted back end's records:
// nothing needs a display. Every test starts with a fresh recorder and
// window layer.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinD3D8InstallRecorder(&recorder);
  }
  void TearDown() override {
    ZwinD3D8InstallRecorder(nullptr);
    ZwinShutdown();
  }

  // A screen and a window created on it (windowed 640 x 480 at (0, 0)
  // unless told otherwise).
  void Open(bool fullScreen = false, bool software = false, int32_t width = 640,
            int32_t height = 480) {
    screen = MakeScreen();
    window = MakeWindow();
    ASSERT_TRUE(screen && window);
    ASSERT_EQ(window->Create(screen.Get(), "test", 0, 0, width, height, nullptr, fullScreen,
                             software),
              S_OK);
  }

  ZwinD3D8Recorder recorder;
  ZuvPtr<ZD3DScreen> screen;
  ZuvPtr<ZD3DWindow> window;
};

// Stands in for the host library's event mapper: records each message it is
// offered and answers `answer`. Counted like an engine object, but it lives
// on the test's stack, so the test can see the references taken.
class RecordingSink final : public IZWin32EventMapper {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IZWin32EventMapper) {
      *out = static_cast<IZWin32EventMapper*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  HRESULT SetTranslate(bool) override { return S_OK; }
  bool GetTranslate() override { return true; }
  int32_t Pump(IZEventDispatcher*) override { return 0; }
  int32_t HandleMessage(IZEventDispatcher* listener, void* window, HWND hwnd, UINT message,
                        WPARAM, LPARAM) override {
    offered.push_back(message);
    lastListener = listener;
    lastWindow = window;
    lastHwnd = hwnd;
    return answer;
  }
  ZuvClass* GetClass() override { return nullptr; }

  ULONG References() const { return m_refs; }

  int32_t answer = 0;
  std::vector<UINT> offered;
  IZEventDispatcher* lastListener = nullptr;
  void* lastWindow = nullptr;
  HWND lastHwnd = nullptr;

 private:
  std::atomic<ULONG> m_refs{1};  // the test's own
};

// Installed as the window procedure's default: records each message and
// hands it on to DefWindowProcA.
class DefaultProcRecorder {
 public:
  DefaultProcRecorder() {
    s_messages.clear();
    ZD3DSetDefaultWindowProc(&Record);
  }
  ~DefaultProcRecorder() { ZD3DSetDefaultWindowProc(nullptr); }
  DefaultProcRecorder(const DefaultProcRecorder&) = delete;
  DefaultProcRecorder& operator=(const DefaultProcRecorder&) = delete;

  bool Reached(UINT message) const {
    for (UINT m : s_messages)
      if (m == message) return true;
    return false;
  }
  void Clear() { s_messages.clear(); }

 private:
  static LRESULT Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    s_messages.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  static inline std::vector<UINT> s_messages;
};

}  // namespace rendertest
