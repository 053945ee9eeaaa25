// The window over the Direct3D recording double and the window layer's
// scripted back end: the window and the presentation parameters Create
// makes, the device fallback, present and reset, the capture, the window
// procedure's routing and the sink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ZHostTestSupport.h"
#include "ZImage.h"
#include "ZRenderTestSupport.h"
#include "ZWin32EventMapper.h"
#include "ZuvConfig.h"
#include "ZuvLogCapture.h"
#include "ZuvPlugInHome.h"
#include "ZuvTime.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace rendertest {
namespace {

using WindowTest = RecorderTest;

TEST_F(WindowTest, CreateMakesTheWindowAndThePresentationParameters) {
  struct Row {
    bool fullScreen;
    DWORD style;
    DWORD exStyle;
    RECT rect;  // window rectangle on the screen
    const char* createDevice;
  };
  // Windowed: the rectangle of a 640 x 480 client area at (100, 50) with a
  // sizing frame (4) and a caption (19). Full screen: the screen, whatever
  // x and y; the back buffer is the size asked for.
  const Row rows[] = {
      {false, 0x96CF0000, 0, {96, 27, 744, 534},
       "CreateDevice(0, 1, 0x40, 0x0, format 22, count 0, swap 4, windowed 1, depth 1/80, "
       "interval 0x0)"},
      {true, 0x96080000, WS_EX_TOPMOST, {0, 0, 1024, 768},
       "CreateDevice(0, 1, 0x40, 640x480, format 23, count 1, swap 2, windowed 0, depth 1/80, "
       "interval 0x1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fullScreen);
    recorder.ClearCalls();
    ZuvPtr<ZD3DScreen> screen = MakeScreen();
    ZuvPtr<ZD3DWindow> window = MakeWindow();
    ASSERT_EQ(window->Create(screen.Get(), "Grubs", 100, 50, 640, 480, nullptr, row.fullScreen,
                             false),
              S_OK);
    HWND hwnd = window->GetHwnd();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), row.style);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)), row.exStyle);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, row.rect.left);
    EXPECT_EQ(rect.top, row.rect.top);
    EXPECT_EQ(rect.right, row.rect.right);
    EXPECT_EQ(rect.bottom, row.rect.bottom);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    char title[16] = {};
    GetWindowTextA(hwnd, title, sizeof(title));
    EXPECT_STREQ(title, "Grubs");
    EXPECT_THAT(recorder.CallsOf("CreateDevice"), ElementsAre(row.createDevice));
    const D3DPRESENT_PARAMETERS& pp = window->GetPresentParameters();
    EXPECT_EQ(pp.hDeviceWindow, hwnd);
    EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(pp.Flags, 0u);
    EXPECT_EQ(window->GetScreen(), static_cast<IZD3DScreen*>(screen.Get()));
    EXPECT_NE(screen->GetDevice(), nullptr);
  }
}

TEST_F(WindowTest, TheClientAreaIsExactlyTheSizeAskedFor) {
  const SIZE sizes[] = {{640, 480}, {320, 240}, {801, 599}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(size.cx);
    ZuvPtr<ZD3DScreen> screen = MakeScreen();
    ZuvPtr<ZD3DWindow> window = MakeWindow();
    ASSERT_EQ(window->Create(screen.Get(), "t", 10, 20, size.cx, size.cy, nullptr, false, false),
              S_OK);
    uint32_t width = 0, height = 0;
    EXPECT_EQ(window->GetClientSize(&width, &height), S_OK);
    EXPECT_EQ(width, static_cast<uint32_t>(size.cx));
    EXPECT_EQ(height, static_cast<uint32_t>(size.cy));
    POINT origin{0, 0};
    ClientToScreen(window->GetHwnd(), &origin);
    EXPECT_EQ(origin.x, 10);
    EXPECT_EQ(origin.y, 20);
  }
}

TEST_F(WindowTest, TheDeviceFallsBackToSoftwareVertexProcessing) {
  struct Row {
    const char* name;
    bool software;
    DWORD failing;
    std::vector<std::string> behaviours;
    HRESULT result;
  };
  const Row rows[] = {
      {"hardware", false, 0, {"0x40"}, S_OK},
      {"hardware fails", false, D3DCREATE_HARDWARE_VERTEXPROCESSING, {"0x40", "0x20"}, S_OK},
      {"software asked for", true, 0, {"0x20"}, S_OK},
      {"software asked for and failing", true, D3DCREATE_SOFTWARE_VERTEXPROCESSING, {"0x20"}, E_FAIL},
      {"both fail", false, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
       {"0x40", "0x20"}, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    recorder.ClearCalls();
    recorder.Script().failCreateBehaviors = row.failing;
    ZuvSetMainHwnd(nullptr);
    ZuvPtr<ZD3DScreen> screen = MakeScreen();
    ZuvPtr<ZD3DWindow> window = MakeWindow();
    ZuvLogCapture log;
    EXPECT_EQ(window->Create(screen.Get(), "t", 0, 0, 640, 480, nullptr, false, row.software),
              row.result);
    std::vector<std::string> behaviours;
    for (const std::string& call : recorder.CallsOf("CreateDevice"))
      behaviours.push_back(call.substr(call.find("0x"), 4));
    EXPECT_EQ(behaviours, row.behaviours);
    if (SUCCEEDED(row.result)) {
      EXPECT_NE(screen->GetDevice(), nullptr);
      EXPECT_EQ(ZuvGetMainHwnd(), window->GetHwnd());
      EXPECT_TRUE(log.Lines().empty());
      continue;
    }
    // The window is gone, the screen let go, and the log names the result.
    EXPECT_EQ(window->GetHwnd(), nullptr);
    EXPECT_EQ(FindWindowA("ZD3DWindow", nullptr), nullptr);
    EXPECT_EQ(window->GetScreen(), nullptr);
    EXPECT_EQ(RefCount(screen.Get()), 1u);
    EXPECT_EQ(screen->GetDevice(), nullptr);
    EXPECT_EQ(ZuvGetMainHwnd(), nullptr);
    EXPECT_THAT(log.Lines(),
                ElementsAre("+ ZRender    | Failed to create D3D device! Error: D3DERR_NOTAVAILABLE"));
  }
}

TEST_F(WindowTest, AScreenOfAnotherKindCreatesNothing) {
  ZuvPtr<ZD3DWindow> window = MakeWindow();
  ZuvPtr<ZD3DContext> notAScreen = MakeContext();
  EXPECT_EQ(window->Create(notAScreen.Get(), "t", 0, 0, 640, 480, nullptr, false, false),
            E_INVALIDARG);
  EXPECT_EQ(window->Create(nullptr, "t", 0, 0, 640, 480, nullptr, false, false), E_INVALIDARG);
  EXPECT_EQ(window->GetHwnd(), nullptr);
  EXPECT_EQ(FindWindowA("ZD3DWindow", nullptr), nullptr);
  EXPECT_TRUE(recorder.CallsOf("CreateDevice").empty());
}

TEST_F(WindowTest, AWindowThatCannotBeMadeFailsQuietly) {
  // The window layer makes windows only on its window thread.
  Open();
  ZuvPtr<ZD3DWindow> other = MakeWindow();
  recorder.ClearCalls();
  ZuvLogCapture log;
  HRESULT hr = S_OK;
  std::thread([&] {
    hr = other->Create(screen.Get(), "t", 0, 0, 64, 48, nullptr, false, false);
  }).join();
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(other->GetHwnd(), nullptr);
  EXPECT_EQ(other->GetScreen(), nullptr);
  EXPECT_EQ(RefCount(screen.Get()), 2u);  // the test and the first window
  EXPECT_TRUE(recorder.CallsOf("CreateDevice").empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(WindowTest, PresentResetsALostDeviceOnceItCanBeReset) {
  struct Row {
    const char* name;
    UINT checksBeforeReset;
    int presents;
    std::vector<std::string> calls;
    uint32_t resets;
  };
  const std::string reset = "Reset(640x480, 22, windowed=1)";
  const Row rows[] = {
      {"resettable at once", 0, 2,
       {"Present()", "TestCooperativeLevel()", reset, "Present()"}, 1},
      {"not yet resettable", 1, 1, {"Present()", "TestCooperativeLevel()"}, 0},
      {"resettable at the next present", 1, 3,
       {"Present()", "TestCooperativeLevel()", "Present()", "TestCooperativeLevel()", reset,
        "Present()"},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Open();
    recorder.Script().losePresentCountdown = 1;
    recorder.Script().lostChecksBeforeReset = row.checksBeforeReset;
    recorder.ClearCalls();
    const uint32_t resetsBefore = g_ZD3DResetCount;
    for (int i = 0; i < row.presents; ++i) EXPECT_EQ(window->Present(), S_OK);
    EXPECT_EQ(recorder.Calls(), row.calls);
    EXPECT_EQ(g_ZD3DResetCount - resetsBefore, row.resets);
  }
}

TEST_F(WindowTest, PresentWithoutADeviceDoesNothing) {
  ZuvPtr<ZD3DWindow> window = MakeWindow();
  EXPECT_EQ(window->Present(), S_OK);
  Open(false, false);
  screen->SetDevice(nullptr);
  recorder.ClearCalls();
  EXPECT_EQ(window->Present(), S_OK);
  EXPECT_TRUE(recorder.Calls().empty());
}

// The capture is the window's picture: the client area's part of the
// desktop that Direct3D copies, at the window's own size, bottom row first,
// three bytes red, green, blue. The double's desktop pixel (x, y) is red
// x & 0xFF, green y & 0xFF, blue 0x40.
struct CaptureRow {
  const char* name;
  bool fullScreen;
  int32_t x, y, width, height;
  std::vector<std::vector<uint8_t>> rows;  // image rows, bottom first
};

TEST_F(WindowTest, TheCaptureIsTheWindowsPictureAtItsOwnSizeBottomRowFirstInRedGreenBlue) {
  const CaptureRow cases[] = {
      // A 3 x 2 client area at (5, 7): screen rows 8 and 7, columns 5 to 7.
      {"a window", false, 5, 7, 3, 2,
       {{5, 8, 0x40, 6, 8, 0x40, 7, 8, 0x40}, {5, 7, 0x40, 6, 7, 0x40, 7, 7, 0x40}}},
      // A 3 x 2 back buffer on the 1024 x 768 screen, shown 1024 x 683 with
      // its aspect from row 42: the first screen pixel that shows each of
      // its pixels, (0 | 342 | 683, 42 | 384).
      {"full screen", true, 5, 7, 3, 2,
       {{0, 0x80, 0x40, 0x56, 0x80, 0x40, 0xAB, 0x80, 0x40}, {0, 0x2A, 0x40, 0x56, 0x2A, 0x40, 0xAB, 0x2A, 0x40}}},
  };
  for (const CaptureRow& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.ClearCalls();
    ZuvPtr<ZD3DScreen> screen = MakeScreen();
    ZuvPtr<ZD3DWindow> window = MakeWindow();
    ASSERT_EQ(window->Create(screen.Get(), "t", c.x, c.y, c.width, c.height, nullptr, c.fullScreen, false), S_OK);
    ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
    // The rectangle is not used.
    ASSERT_EQ(window->GetFrontBuffer(0, 0, 640, 480, image.Get(), 0, 0), S_OK);
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
    EXPECT_EQ(image->GetMipLevels(), 1);
    EXPECT_EQ(image->GetFormat(), kImageFormat_R8G8B8);
    const uint32_t stride = image->m_Strides[0];
    const uint8_t* data = image->m_Data.GetData();
    for (uint32_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(std::vector<uint8_t>(data + r * stride, data + r * stride + 3 * c.width), c.rows[r]) << "row " << r;
    // The desktop was copied, read only and given back.
    EXPECT_THAT(recorder.CallsOf("CreateImageSurface"), ElementsAre(testing::HasSubstr("1024, 768, 21")));
    EXPECT_THAT(recorder.CallsOf("LockRect"), ElementsAre(testing::EndsWith("null, 0x10)")));
    EXPECT_EQ(recorder.CallsOf("Free").size(), 1u);
  }
}

// A window partly off the desktop: what lies outside is black.
TEST_F(WindowTest, TheCaptureOfAWindowPartlyOffTheDesktopIsBlackThere) {
  recorder.SetDisplayModes({{3, 2, 60, D3DFMT_X8R8G8B8}}, {3, 2, 60, D3DFMT_X8R8G8B8});
  recorder.SetFrontBuffer(3, 2, {0xFF102030, 0xFF405060, 0xFF708090,  //
                                 0xFFA0B0C0, 0xFFD0E0F0, 0x80010203});
  Open(false, false, 2, 3);  // a 2 x 3 client area at (0, 0)
  ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
  ASSERT_EQ(window->GetFrontBuffer(0, 0, 0, 0, image.Get(), 0, 0), S_OK);
  ASSERT_EQ(image->GetWidth(), 2);
  ASSERT_EQ(image->GetHeight(), 3);
  const uint32_t stride = image->m_Strides[0];
  const uint8_t* data = image->m_Data.GetData();
  auto row = [&](uint32_t r) { return std::vector<uint8_t>(data + r * stride, data + r * stride + 6); };
  EXPECT_THAT(row(0), ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_THAT(row(1), ElementsAre(0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0));
  EXPECT_THAT(row(2), ElementsAre(0x10, 0x20, 0x30, 0x40, 0x50, 0x60));
}

TEST_F(WindowTest, TheCaptureFailsWithoutADeviceOrAnImage) {
  ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
  ZuvPtr<ZD3DWindow> bare = MakeWindow();
  EXPECT_EQ(bare->GetFrontBuffer(0, 0, 0, 0, image.Get(), 0, 0), E_FAIL);
  Open();
  EXPECT_EQ(window->GetFrontBuffer(0, 0, 0, 0, nullptr, 0, 0), E_POINTER);
  EXPECT_EQ(image->GetWidth(), 0);
}

TEST_F(WindowTest, TheMainWindowIsSetByCreateAndClearedWhenTheWindowGoes) {
  ZuvSetMainHwnd(nullptr);
  Open();
  HWND hwnd = window->GetHwnd();
  EXPECT_EQ(ZuvGetMainHwnd(), hwnd);
  EXPECT_EQ(ZD3DWindow::FromHwnd(hwnd), window.Get());
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  window.Release();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(ZuvGetMainHwnd(), nullptr);
  EXPECT_EQ(ZD3DWindow::FromHwnd(hwnd), nullptr);
  // Destroying the window posted the quit message.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // The device lives on in the screen.
  EXPECT_NE(screen->GetDevice(), nullptr);
}

TEST_F(WindowTest, ReleasingAWindowThatIsNotTheMainOneLeavesTheMainWindow) {
  Open();
  HWND main = window->GetHwnd();
  ZuvPtr<ZD3DWindow> second = MakeWindow();
  ASSERT_EQ(second->Create(screen.Get(), "2", 0, 0, 64, 48, nullptr, false, false), S_OK);
  EXPECT_EQ(ZuvGetMainHwnd(), second->GetHwnd());
  ZuvSetMainHwnd(main);
  second.Release();
  EXPECT_EQ(ZuvGetMainHwnd(), main);
}

TEST_F(WindowTest, SizeAndPositionMoveTheWindow) {
  ZuvPtr<ZD3DWindow> none = MakeWindow();
  int32_t x = 5, y = 5;
  uint32_t width = 0;
  EXPECT_EQ(none->SetSize(10, 10), E_FAIL);
  EXPECT_EQ(none->SetPosition(10, 10), E_FAIL);
  EXPECT_EQ(none->GetPosition(&x, &y), E_FAIL);
  EXPECT_EQ(none->GetClientSize(&width, nullptr), E_FAIL);
  EXPECT_EQ(x, 5);

  Open();
  EXPECT_EQ(window->SetPosition(30, 40), S_OK);
  EXPECT_EQ(window->GetPosition(&x, nullptr), S_OK);
  EXPECT_EQ(window->GetPosition(nullptr, &y), S_OK);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  // The size is the window's, frame included.
  EXPECT_EQ(window->SetSize(208, 123), S_OK);
  uint32_t height = 0;
  EXPECT_EQ(window->GetClientSize(&width, &height), S_OK);
  EXPECT_EQ(width, 200u);
  EXPECT_EQ(height, 96u);
  EXPECT_EQ(window->GetPosition(&x, &y), S_OK);
  EXPECT_EQ(x, 30);
}

TEST_F(WindowTest, UserDataAndTheUnimplementedSlots) {
  ZuvPtr<ZD3DWindow> window = MakeWindow();
  uint32_t a = 9, b = 9;
  EXPECT_EQ(window->GetUserData(&a, &b), S_OK);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(window->SetUserData(7, 0xFFFFFFFF), S_OK);
  EXPECT_EQ(window->GetUserData(&a, nullptr), S_OK);
  EXPECT_EQ(window->GetUserData(nullptr, &b), S_OK);
  EXPECT_EQ(a, 7u);
  EXPECT_EQ(b, 0xFFFFFFFFu);
  EXPECT_EQ(window->Reserved(nullptr), S_OK);
  EXPECT_EQ(window->Reserved2(), E_NOTIMPL);
  EXPECT_EQ(window->GetClass(), &ZD3DWindow::c_class);
  for (const IID* iid : {&IID_IZWindow, &IID_IZWindow2}) {
    void* out = nullptr;
    ASSERT_EQ(window->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<IZD3DWindow*>(window.Get()));
    window->Release();
  }
}

// The window procedure of a window at (100, 100): messages sent to it, with
// a recording sink (or none) and the default procedure recorded.
class WindowProcTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    screen = MakeScreen();
    window = MakeWindow();
    ASSERT_EQ(window->Create(screen.Get(), "proc", 100, 100, 320, 240, nullptr, false, false),
              S_OK);
    hwnd = window->GetHwnd();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  void TearDown() override {
    window.Release();
    RecorderTest::TearDown();
  }

  // Screen points on the caption and on its system-menu icon.
  LPARAM CaptionPoint() const { return MAKELPARAM(100 + 150, 100 - 10); }
  LPARAM IconPoint() const { return MAKELPARAM(100 + 3, 100 - 10); }

  HWND hwnd = nullptr;
};

TEST_F(WindowProcTest, MessagesGoToTheSinkFirstAndOnToTheDefault) {
  // The points are where the window layer says they are.
  EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, CaptionPoint()), HTCAPTION);
  EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, IconPoint()), HTSYSMENU);

  struct Row {
    const char* name;
    bool sink;
    int32_t answer;
    UINT message;
    LPARAM lParam;
    LRESULT result;
    std::vector<UINT> offered;
    bool reachesDefault;
  };
  const Row rows[] = {
      {"handled by the sink", true, 1, WM_KEYDOWN, 0, 0, {WM_KEYDOWN}, false},
      {"not handled by the sink", true, 0, WM_KEYDOWN, 0, 0, {WM_KEYDOWN}, true},
      {"the default's answer comes back", true, 0, WM_NCHITTEST, IconPoint(), HTSYSMENU,
       {WM_NCHITTEST}, true},
      {"no sink", false, 0, WM_NCHITTEST, CaptionPoint(), HTCAPTION, {}, true},
      {"right click on the caption", true, 0, WM_NCRBUTTONUP, CaptionPoint(), 0, {WM_NCHITTEST},
       false},
      {"right click on the icon", true, 0, WM_NCRBUTTONUP, IconPoint(), 0, {WM_NCHITTEST}, true},
      {"command", true, 1, WM_COMMAND, 0, 0, {}, true},
      {"activation", true, 1, WM_ACTIVATEAPP, 0, 0, {}, false},
      {"paint", true, 1, WM_PAINT, 0, 0, {}, false},
  };
  RecordingSink sink;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.sink) {
      ASSERT_EQ(window->SetEventSink(&sink), S_OK);
    } else {
      EXPECT_EQ(window->SetEventSink(nullptr), E_INVALIDARG);
    }
    sink.answer = row.answer;
    sink.offered.clear();
    DefaultProcRecorder defaults;
    EXPECT_EQ(SendMessageA(hwnd, row.message, 0, row.lParam), row.result);
    EXPECT_EQ(sink.offered, row.offered);
    EXPECT_EQ(defaults.Reached(row.message), row.reachesDefault);
  }
  EXPECT_EQ(window->SetEventSink(nullptr), E_INVALIDARG);
  EXPECT_EQ(sink.References(), 1u);
}

TEST_F(WindowProcTest, TheSinkIsToldTheWindowAndTheHandle) {
  RecordingSink sink;
  ASSERT_EQ(window->SetEventSink(&sink), S_OK);
  EXPECT_EQ(sink.References(), 2u);
  EXPECT_EQ(window->GetEventSink(), static_cast<IZWin32EventMapper*>(&sink));
  SendMessageA(hwnd, WM_USER + 7, 1, 2);
  EXPECT_EQ(sink.lastListener, nullptr);
  EXPECT_EQ(sink.lastWindow, static_cast<void*>(static_cast<IZD3DWindow*>(window.Get())));
  EXPECT_EQ(sink.lastHwnd, hwnd);
  // The window's release gives its reference back.
  window.Release();
  EXPECT_EQ(sink.References(), 1u);
}

TEST_F(WindowProcTest, DestroyPostsTheQuitMessage) {
  RecordingSink sink;
  ASSERT_EQ(window->SetEventSink(&sink), S_OK);
  EXPECT_EQ(SendMessageA(hwnd, WM_DESTROY, 0, 0), 0);
  EXPECT_TRUE(sink.offered.empty());
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  window->SetEventSink(nullptr);
}

TEST_F(WindowProcTest, ASinkWithoutTheMapperInterfaceIsRefused) {
  RecordingSink sink;
  ASSERT_EQ(window->SetEventSink(&sink), S_OK);
  // A foreign object drops the sink held before.
  EXPECT_EQ(window->SetEventSink(screen.Get()), E_INVALIDARG);
  EXPECT_EQ(window->GetEventSink(), nullptr);
  EXPECT_EQ(sink.References(), 1u);
  DefaultProcRecorder defaults;
  SendMessageA(hwnd, WM_KEYDOWN, 0x41, 0);
  EXPECT_TRUE(sink.offered.empty());
  EXPECT_TRUE(defaults.Reached(WM_KEYDOWN));
}

TEST_F(WindowProcTest, TheHostLibrarysEventMapperTurnsMessagesIntoEvents) {
  // The mapper is made by class id with the engine's home at a folder whose
  // "bin" holds the host library, whatever folder and home the test runs
  // with (the class database of another home may not list it).
  ZuvPlugInHome home(ZUV_BIN_FOLDER, {"ZHostDLL.so"});
  ASSERT_TRUE(home.IsReady());
  struct HomeScope {
    ZString previous = ZuvGetHome();
    ~HomeScope() { ZuvSetConfigVar("HOME", previous); }
  } scope;
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  ZuvPtr<IZWin32EventMapper> mapper =
      Create<IZWin32EventMapper>(CLSID_ZWin32EventMapper, IID_IZWin32EventMapper);
  ASSERT_TRUE(mapper);
  ASSERT_EQ(window->SetEventSink(mapper.Get()), S_OK);
  DefaultProcRecorder defaults;
  // A key the mapper handles answers 0 without the default procedure; a
  // message it leaves alone goes on to it.
  EXPECT_EQ(SendMessageA(hwnd, WM_KEYDOWN, 0x41, 0x001E0001), 0);
  EXPECT_FALSE(defaults.Reached(WM_KEYDOWN));
  SendMessageA(hwnd, WM_USER + 7, 0, 0);
  EXPECT_TRUE(defaults.Reached(WM_USER + 7));

  RecordingDispatcher dispatcher;
  mapper->Pump(&dispatcher);
  ASSERT_FALSE(dispatcher.Events().empty());
  EXPECT_EQ(Describe(dispatcher.Events()[0]), "key 0x41 down mods 0x00");
  EXPECT_EQ(dispatcher.Events()[0]->GetWindow(),
            static_cast<void*>(static_cast<IZD3DWindow*>(window.Get())));
  window->SetEventSink(nullptr);
}

TEST_F(WindowProcTest, AttachHwndBindsAnExistingWindow) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &ZD3DWindow::WindowProc;
  wc.lpszClassName = "ZRenderTestOwn";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND own = CreateWindowExA(0, "ZRenderTestOwn", "own", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(own);

  ZuvPtr<ZD3DWindow> attached = MakeWindow();
  // Without a Direct3D screen the handle is kept but not mapped.
  EXPECT_EQ(attached->AttachHwnd(nullptr, own), E_INVALIDARG);
  EXPECT_EQ(attached->GetHwnd(), own);
  EXPECT_EQ(ZD3DWindow::FromHwnd(own), nullptr);
  ZuvPtr<ZD3DContext> notAScreen = MakeContext();
  EXPECT_EQ(attached->AttachHwnd(notAScreen.Get(), own), E_INVALIDARG);
  EXPECT_EQ(attached->GetScreen(), nullptr);

  EXPECT_EQ(attached->AttachHwnd(screen.Get(), own), S_OK);
  EXPECT_EQ(attached->GetScreen(), static_cast<IZD3DScreen*>(screen.Get()));
  EXPECT_EQ(ZD3DWindow::FromHwnd(own), attached.Get());
  EXPECT_EQ(RefCount(screen.Get()), 3u);  // the test, the window and the attached window
  // Its messages now reach its sink; no device was made for it.
  RecordingSink sink;
  ASSERT_EQ(attached->SetEventSink(&sink), S_OK);
  SendMessageA(own, WM_USER + 1, 0, 0);
  EXPECT_EQ(sink.offered, std::vector<UINT>{WM_USER + 1});
  EXPECT_EQ(recorder.CallsOf("CreateDevice").size(), 1u);

  // Bound to a second window, the first keeps its entry; the release
  // destroys the window bound last and takes out every entry of the object.
  HWND later = CreateWindowExA(0, "ZRenderTestOwn", "later", WS_POPUP, 0, 0, 64, 48, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(later);
  EXPECT_EQ(attached->AttachHwnd(screen.Get(), later), S_OK);
  attached.Release();
  EXPECT_FALSE(IsWindow(later));
  EXPECT_TRUE(IsWindow(own));
  EXPECT_EQ(ZD3DWindow::FromHwnd(later), nullptr);
  EXPECT_EQ(ZD3DWindow::FromHwnd(own), nullptr);
  EXPECT_EQ(sink.References(), 1u);
  sink.offered.clear();
  EXPECT_EQ(SendMessageA(own, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT);
  EXPECT_TRUE(sink.offered.empty());
  DestroyWindow(own);
}

}  // namespace
}  // namespace rendertest
