// The screen over the Direct3D recording double: bits per pixel by format,
// the mode list rebuilt with new objects, the current mode matched on all
// four values, the desktop size, the device, and a machine without
// Direct3D.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZRenderTestSupport.h"
#include "ZuvLogCapture.h"

using testing::ElementsAre;

namespace rendertest {
namespace {

using ScreenTest = RecorderTest;

TEST_F(ScreenTest, BitsPerPixelFollowTheFormatAndUnknownFormatsAreLogged) {
  // Each row pairs a format with the bits per pixel its mode must report; the three rows of 0 are
  // the formats the screen does not size, and each of them logs one line carrying the format's
  // enum value: 21, 41 and 0, in list order.
  struct Row {
    D3DFORMAT format;
    uint8_t bits;
  };
  const Row rows[] = {
      {D3DFMT_R8G8B8, 24},   {D3DFMT_A8R8G8B8, 0},  {D3DFMT_X8R8G8B8, 32},
      {D3DFMT_R5G6B5, 16},   {D3DFMT_X1R5G5B5, 16}, {D3DFMT_A1R5G5B5, 16},
      {D3DFMT_A4R4G4B4, 16}, {D3DFMT_R3G3B2, 8},    {D3DFMT_A8, 8},
      {D3DFMT_A8R3G3B2, 16}, {D3DFMT_X4R4G4B4, 16}, {D3DFMT_P8, 0},
      {D3DFMT_UNKNOWN, 0},
  };
  // Every mode is 800 x 600 at 60 Hz, so only the format differs between them; modes[2], of
  // X8R8G8B8, is also given as the desktop mode.
  std::vector<D3DDISPLAYMODE> modes;
  for (const Row& row : rows) modes.push_back({800, 600, 60, row.format});
  recorder.SetDisplayModes(modes, modes[2]);
  ZuvPtr<ZD3DScreen> screen = MakeScreen();

  // Capture starts after the screen is made, so the three expected lines come from listing the
  // modes or reading them, and not from making the screen.
  ZuvLogCapture log;
  uint32_t count = 0;
  IZD3DDisplayMode** list = screen->GetDisplayModes(&count);
  // One mode object for each adapter mode, including those of unknown format.
  ASSERT_EQ(count, std::size(rows));
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(static_cast<int>(rows[i].format));
    EXPECT_EQ(list[i]->GetBitsPerPixel(), rows[i].bits);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(list[i]->GetMode(&mode), S_OK);
    EXPECT_EQ(mode.Format, rows[i].format);  // the mode stays in the list
  }
  EXPECT_THAT(log.Lines(), ElementsAre("+ ZRender    | Unknown display format! 21",
                                       "+ ZRender    | Unknown display format! 41",
                                       "+ ZRender    | Unknown display format! 0"));
}

TEST_F(ScreenTest, AModeReportsWhatTheAdapterListed) {
  // A single mode that is also the desktop mode.
  recorder.SetDisplayModes({{1280, 1024, 85, D3DFMT_R5G6B5}}, {1280, 1024, 85, D3DFMT_R5G6B5});
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  uint32_t count = 0;
  IZD3DDisplayMode* mode = screen->GetDisplayModes(&count)[0];
  ASSERT_EQ(count, 1u);
  uint32_t width = 0, height = 0;
  EXPECT_EQ(mode->GetSize(&width, &height), S_OK);
  EXPECT_EQ(width, 1280u);
  EXPECT_EQ(height, 1024u);
  // Null out-pointers are accepted: the call still succeeds and writes nothing.
  EXPECT_EQ(mode->GetSize(nullptr, nullptr), S_OK);
  EXPECT_EQ(mode->GetRefreshRate(), 85);
  EXPECT_EQ(mode->GetBitsPerPixel(), 16);
  EXPECT_EQ(mode->GetKind(), 3);
  D3DDISPLAYMODE record{};
  EXPECT_EQ(mode->GetMode(&record), S_OK);
  EXPECT_EQ(record.Width, 1280u);
  EXPECT_EQ(record.Height, 1024u);
  EXPECT_EQ(record.RefreshRate, 85u);
  // Both display-mode interface ids answer with the object itself.
  for (const IID* iid : {&IID_IZD3DDisplayMode, &IID_IZDisplayMode}) {
    void* out = nullptr;
    ASSERT_EQ(mode->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(mode));
    // The query added a reference to the mode, so each turn of the loop gives it back.
    mode->Release();
  }
}

TEST_F(ScreenTest, EveryListingMakesNewModesAndLetsTheOldOnesGo) {
  recorder.SetDisplayModes({{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}},
                           {640, 480, 60, D3DFMT_X8R8G8B8});
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  uint32_t first = 0, second = 0;
  // The second mode of the first listing gets a reference of the test's own, so it outlives the
  // next listing and its count can be read.
  IZD3DDisplayMode* kept = screen->GetDisplayModes(&first)[1];
  kept->AddRef();
  IZD3DDisplayMode** list = screen->GetDisplayModes(&second);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, first);
  // The same adapter list still gives a new object at index 1.
  EXPECT_NE(list[1], kept);
  // The list let its reference to the earlier object go.
  EXPECT_EQ(kept->Release(), 0u);

  // A list that shrinks releases the modes it no longer has.
  recorder.SetDisplayModes({{640, 480, 60, D3DFMT_X8R8G8B8}}, {640, 480, 60, D3DFMT_X8R8G8B8});
  // list[1] belongs to the second listing; the test holds it before the adapter's list drops to
  // one mode.
  kept = list[1];
  kept->AddRef();
  screen->GetDisplayModes(&second);
  EXPECT_EQ(second, 1u);
  EXPECT_EQ(kept->Release(), 0u);
}

TEST_F(ScreenTest, TheCurrentModeMatchesSizeRefreshRateAndFormat) {
  // The second mode differs from the first only in refresh rate, and the third from the second
  // only in format.
  const std::vector<D3DDISPLAYMODE> modes = {{1024, 768, 60, D3DFMT_X8R8G8B8},
                                             {1024, 768, 75, D3DFMT_X8R8G8B8},
                                             {1024, 768, 75, D3DFMT_R5G6B5}};
  struct Row {
    D3DDISPLAYMODE desktop;
    int index;  // -1: none
  };
  // The last two desktops each differ from a listed mode in one value only (the refresh rate, then
  // the width), so a match on fewer than all four values would wrongly find a mode.
  const Row rows[] = {
      {{1024, 768, 60, D3DFMT_X8R8G8B8}, 0},
      {{1024, 768, 75, D3DFMT_X8R8G8B8}, 1},
      {{1024, 768, 75, D3DFMT_R5G6B5}, 2},
      {{1024, 768, 85, D3DFMT_X8R8G8B8}, -1},
      {{800, 768, 60, D3DFMT_X8R8G8B8}, -1},
  };
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    // The same screen is asked again after each change of desktop, so the current mode is looked
    // up on every call.
    recorder.SetDisplayModes(modes, row.desktop);
    ZuvLogCapture log;
    IZD3DDisplayMode* current = screen->GetCurrentDisplayMode();
    if (row.index < 0) {
      EXPECT_EQ(current, nullptr);
      EXPECT_THAT(log.Lines(), ElementsAre("+ ZRender    | Unable to find current display mode!"));
      continue;
    }
    ASSERT_NE(current, nullptr);
    D3DDISPLAYMODE mode{};
    current->GetMode(&mode);
    // Refresh rate and format together tell the three modes apart, so these two checks pin the
    // expected index.
    EXPECT_EQ(mode.RefreshRate, row.desktop.RefreshRate);
    EXPECT_EQ(mode.Format, row.desktop.Format);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_F(ScreenTest, TheDesktopSizeIsWrittenWhereAsked) {
  recorder.SetDisplayModes({{1024, 768, 60, D3DFMT_X8R8G8B8}}, {1152, 864, 60, D3DFMT_X8R8G8B8});
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  // 7 marks each output that a call leaves alone; the desktop, 1152 x 864, is not in the mode
  // list, so the size comes from the desktop mode itself.
  uint32_t width = 7, height = 7;
  EXPECT_EQ(screen->GetDesktopSize(nullptr, &height), S_OK);
  EXPECT_EQ(height, 864u);
  EXPECT_EQ(screen->GetDesktopSize(&width, nullptr), S_OK);
  EXPECT_EQ(width, 1152u);
  EXPECT_EQ(screen->GetDesktopSize(nullptr, nullptr), S_OK);
}

TEST_F(ScreenTest, TheDeviceIsNullUntilAWindowMakesItAndHeldWithAReference) {
  ZuvPtr<ZD3DScreen> made = MakeScreen();
  // A freshly made screen already has its Direct3D object but has no device.
  EXPECT_EQ(made->GetDevice(), nullptr);
  EXPECT_NE(made->GetDirect3D(), nullptr);

  // Open makes a window on the fixture's own screen, not on `made`.
  Open();
  IDirect3DDevice8* device = screen->GetDevice();
  ASSERT_NE(device, nullptr);
  // The screen's reference is the only one: the window dropped its own.
  EXPECT_EQ(RefCount(device), 1u);
  // Setting null drops the screen's reference and leaves it without a device.
  EXPECT_EQ(screen->SetDevice(nullptr), S_OK);
  EXPECT_EQ(screen->GetDevice(), nullptr);
}

TEST_F(ScreenTest, TheUnimplementedOperationsAnswerAsDocumented) {
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  uint32_t count = 0;
  IZD3DDisplayMode* mode = screen->GetDisplayModes(&count)[0];
  // Reserved accepts null and succeeds; the other operations answer E_NOTIMPL.
  EXPECT_EQ(screen->Reserved(nullptr), S_OK);
  EXPECT_EQ(screen->SelectDisplayMode(mode, 2), E_NOTIMPL);
  EXPECT_EQ(screen->RestoreDisplayMode(), E_NOTIMPL);
  EXPECT_EQ(screen->Reserved2(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(screen->Reserved3(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(screen->Reserved4(nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(screen->GetReservedValue(), 0u);
  EXPECT_EQ(screen->GetClass(), &ZD3DScreen::c_class);
  EXPECT_STREQ(screen->GetClass()->GetClassName(), "ZD3DScreen");
  // The generic screen id reaches the same object.
  void* out = nullptr;
  ASSERT_EQ(screen->QueryInterface(IID_IZScreen, &out), S_OK);
  EXPECT_EQ(out, static_cast<IZD3DScreen*>(screen.Get()));
  // Gives back the reference the query added.
  screen->Release();
}

// A machine without Direct3D: the screen has nothing to ask, and makes the
// object as soon as it can be had.
class NoDirect3DTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    // Every attempt to make Direct3D yields null until TearDown puts the default creator back by
    // passing null.
    ZD3DSetDirect3DCreator(&None);
  }
  void TearDown() override {
    ZD3DSetDirect3DCreator(nullptr);
    RecorderTest::TearDown();
  }
  static IDirect3D8* None(UINT) { return nullptr; }
};

TEST_F(NoDirect3DTest, TheScreenAnswersWithoutAnObject) {
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  EXPECT_EQ(screen->GetDirect3D(), nullptr);
  uint32_t width = 7, height = 7;
  // Without Direct3D the size fails and both outputs keep their 7.
  EXPECT_EQ(screen->GetDesktopSize(&width, &height), E_FAIL);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(height, 7u);
  uint32_t count = 9;
  // The count is reset to 0 even though it came in as 9.
  screen->GetDisplayModes(&count);
  EXPECT_EQ(count, 0u);

  ZuvLogCapture log;
  EXPECT_EQ(screen->GetCurrentDisplayMode(), nullptr);
  EXPECT_THAT(log.Lines(), ElementsAre("+ ZRender    | Unable to find current display mode!"));

  // Once Direct3D is there, the next operation that needs it makes it.
  ZD3DSetDirect3DCreator(nullptr);
  EXPECT_EQ(screen->GetDesktopSize(&width, &height), S_OK);
  // 1024 is the recording double's desktop width, since this test sets no modes.
  EXPECT_EQ(width, 1024u);
  EXPECT_NE(screen->GetDirect3D(), nullptr);
}

TEST_F(NoDirect3DTest, AWindowOnItFailsWithItsLogLine) {
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  ZuvPtr<ZD3DWindow> window = MakeWindow();
  ZuvLogCapture log;
  // Creating the window fails with E_FAIL, and the log line names that error.
  EXPECT_EQ(window->Create(screen.Get(), "none", 0, 0, 640, 480, nullptr, false, false), E_FAIL);
  EXPECT_THAT(log.Lines(), ElementsAre("+ ZRender    | Failed to create D3D device! Error: E_FAIL"));
  EXPECT_EQ(window->GetHwnd(), nullptr);
  // No top-level window of the class is left behind after the failure.
  EXPECT_EQ(FindWindowA("ZD3DWindow", nullptr), nullptr);
  EXPECT_EQ(window->GetScreen(), nullptr);
  // The failed window keeps no reference to the screen, so the test's own reference is the only
  // one.
  EXPECT_EQ(RefCount(screen.Get()), 1u);
}

}  // namespace
}  // namespace rendertest
