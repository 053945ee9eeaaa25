// The application with its real renderer, made by class id as the game
// makes it, drawing on OpenGL: the debug text overlay lights its glyph's
// square and an empty frame draws nothing, the display toggle keeps the
// scene's objects and draws on, screenshots take the next free number and
// are the window's picture in both modes, and a renderer kind without
// classes fails start-up cleanly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "IZResourceManager.h"
#include "ZImage.h"
#include "ZWin32Storage.h"
#include "ZuvConfig.h"
#include "ZuvLogCapture.h"
#include "ZuvStorage.h"
#include "app/CreateByClassId.h"
#include "app/DebugTextOverlay.h"
#include "app/Zuv3dAppBase.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A folder that is removed with the object.
struct TempFolder {
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "grubs-gl-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  fs::path path;
};

class GameGlTest : public ::testing::Test {
 protected:
  // The engine's home for the whole program: "bin" is the build's bin
  // folder, as "ZUV/bin" is in the game's run folder.
  static void SetUpTestSuite() {
    c_home = new TempFolder;
    fs::create_directory_symlink(ZUV_BIN_FOLDER, c_home->path / "bin");
    ZuvSetConfigVar("HOME", ZString(c_home->path.string().c_str()));
  }
  static void TearDownTestSuite() {
    delete c_home;
    c_home = nullptr;
  }

  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Sdl);
    m_storage = ZuvGetDefaultStorage();
  }
  void TearDown() override {
    if (app) {
      app->Shutdown();
      app.reset();
    }
    ZuvSetDefaultStorage(m_storage);
    ZwinShutdown();
  }

  // A windowed Direct3D application of kWidth x kHeight, created.
  void Open() {
    app = std::make_unique<Zuv3dAppBase>();
    app->m_RendererKind = Zuv3dAppBase::kRendererDirect3D;
    app->m_FullScreen = 0;
    app->m_ScreenWidth = kWidth;
    app->m_ScreenHeight = kHeight;
    ASSERT_EQ(app->Create("GrubsHavocGlTest", nullptr, 0, 0), S_OK);
    ASSERT_TRUE(app->GetScreen() && app->GetWindow() && app->GetContext() && app->GetDrawAction());
  }

  // The frame the window showed last, 0xRRGGBB, top row first.
  std::vector<DWORD> LastFrame(UINT* width = nullptr, UINT* height = nullptr) {
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    EXPECT_EQ(ZwinD3D8ReadLastFrame(app->GetScreen()->GetDevice(), &pixels, &w, &h), D3D_OK);
    for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
  }

  static bool Near(DWORD pixel, DWORD expected, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) >
          tolerance)
        return false;
    return true;
  }

  std::unique_ptr<Zuv3dAppBase> app;
  static TempFolder* c_home;

 private:
  ZuvPtr<IZStorage> m_storage;
};

TempFolder* GameGlTest::c_home = nullptr;

// A 256 x 256 font bitmap in which only the cell of "A" (row 4, column 1)
// is opaque white.
ZuvPtr<ZImage> FontImage() {
  ZuvPtr<IZTypedObject> object = CreateByClassId<IZTypedObject>(CLSID_ZImage, IID_IZTypedObject);
  ZuvPtr<ZImage> image(static_cast<ZImage*>(ZuvContainerOf(object.Get())));
  image->SetFormat(kImageFormat_A8R8G8B8);
  image->SetWidth(256);
  image->SetHeight(256);
  EXPECT_EQ(image->Initialize(), S_OK);
  uint8_t* data = image->m_Data.EditInPlace();
  std::memset(data, 0, image->m_Data.GetCount());
  // Rows are stored bottom first: the cell's top row 64 is stored row 191.
  for (uint32_t y = 64; y < 80; ++y)
    for (uint32_t x = 16; x < 32; ++x) std::memset(data + (255 - y) * image->m_Strides[0] + 4 * x, 0xFF, 4);
  return image;
}

TEST_F(GameGlTest, DebugTextLightsItsGlyphAndAFrameWithoutTextDrawsNothing) {
  Open();
  ZuvPtr<IZResourceManager> resources =
      CreateByClassId<IZResourceManager>(CLSID_ZResourceManager, IID_IZResourceManager);
  ZuvPtr<ZImage> image = FontImage();
  ASSERT_EQ(resources->AddImage("ZEF\\gltestfont.tga", image.Get()), S_OK);
  auto overlay = std::make_unique<DebugTextOverlay>();
  ASSERT_TRUE(overlay->LoadFont("ZEF\\gltestfont.tga"));
  overlay->SetLineHeight(16);
  DebugTextOverlay* text = overlay.get();
  app->SetDebugText(std::move(overlay));

  // "A" at the top left, "A" two lines below (an empty line between).
  text->Printf("A\n\nA");
  app->Draw(0);
  UINT w = 0, h = 0;
  std::vector<DWORD> frame = LastFrame(&w, &h);
  ASSERT_EQ(w, static_cast<UINT>(kWidth));
  ASSERT_EQ(h, static_cast<UINT>(kHeight));
  // The glyph's texels as they are: the Direct3D renderer draws screen text
  // without the items' colours.
  const DWORD lit = 0xFFFFFF;
  EXPECT_TRUE(Near(frame[8 * kWidth + 8], lit)) << std::hex << frame[8 * kWidth + 8];
  EXPECT_TRUE(Near(frame[40 * kWidth + 8], lit)) << std::hex << frame[40 * kWidth + 8];
  EXPECT_EQ(frame[24 * kWidth + 8], 0u) << "the empty line";
  EXPECT_EQ(frame[8 * kWidth + 24], 0u) << "right of the glyph";
  EXPECT_EQ(frame[60 * kWidth + 8], 0u) << "below the last line";
  EXPECT_EQ(text->GetBufferedSize(), 0u);

  // The next frame has no text: nothing but the clear colour.
  app->Draw(0);
  frame = LastFrame();
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), static_cast<long>(frame.size()));

  // Hidden, the text is thrown away undrawn.
  app->SetDebugTextVisible(false);
  text->Printf("A");
  app->Draw(0);
  frame = LastFrame();
  EXPECT_EQ(frame[8 * kWidth + 8], 0u);
  EXPECT_EQ(text->GetBufferedSize(), 0u);
  app->SetDebugText(nullptr);
  resources->Collect();
}

TEST_F(GameGlTest, TheDisplayToggleKeepsTheSceneAndDrawsOnTheNewDevice) {
  Open();
  ZContainer* root = app->GetRoot();
  IZCamera* camera = app->GetCamera();
  IZCullSortAction* cull = app->GetCullSortAction();
  IZD3DScreen* screen = app->GetScreen();
  ASSERT_TRUE(root && camera && cull);
  ZuvLogCapture log;
  EXPECT_EQ(app->SetFullScreen(true), S_OK);
  EXPECT_EQ(app->m_FullScreen, 1);
  EXPECT_NE(app->GetScreen(), screen) << "a new renderer";
  EXPECT_TRUE(app->GetScreen() && app->GetWindow() && app->GetContext() && app->GetDrawAction());
  EXPECT_EQ(app->GetRoot(), root);
  EXPECT_EQ(app->GetCamera(), camera);
  EXPECT_EQ(app->GetCullSortAction(), cull);
  app->Draw(0);
  EXPECT_FALSE(LastFrame().empty());
  EXPECT_EQ(app->SetFullScreen(false), S_OK);
  app->Draw(0);
  UINT w = 0, h = 0;
  LastFrame(&w, &h);
  EXPECT_EQ(w, static_cast<UINT>(kWidth));
  EXPECT_EQ(app->GetRoot(), root);
  // No mode of kWidth x kHeight: mode 0 was chosen, and said so.
  bool said = false;
  for (const std::string& line : log.Lines()) said = said || line.find("using mode 0") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(GameGlTest, ScreenshotsTakeTheNextFreeNumber) {
  Open();
  app->Draw(0);
  TempFolder folder;
  ZuvPtr<IZStorage> storage(ZWin32Storage::Create(folder.path.string().c_str()));
  ScreenshotCounter() = 0;
  EXPECT_EQ(app->SaveScreenshot(nullptr, storage), S_OK);
  EXPECT_EQ(app->SaveScreenshot(nullptr, storage), S_OK);
  std::ofstream(folder.path / "Screen002.bmp") << "taken";
  EXPECT_EQ(app->SaveScreenshot(nullptr, storage), S_OK);
  EXPECT_EQ(app->SaveScreenshot("shot.bmp", storage), S_OK);
  for (const char* name : {"Screen000.bmp", "Screen001.bmp", "Screen003.bmp", "shot.bmp"}) {
    std::ifstream in(folder.path / name, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM") << name;
  }
  EXPECT_FALSE(fs::exists(folder.path / "Screen004.bmp"));
}

// The width and height of a BMP file; 0 x 0 when it cannot be read.
std::pair<int32_t, int32_t> BmpSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char header[26] = {};
  if (!in.read(header, sizeof header) || header[0] != 'B' || header[1] != 'M') return {0, 0};
  int32_t width = 0, height = 0;
  std::memcpy(&width, header + 18, 4);
  std::memcpy(&height, header + 22, 4);
  return {width, height};
}

bool Logged(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A screenshot is the window's picture at the window's size, in a window
// and in full screen (where the screen shows the back buffer scaled with
// its aspect kept);
// the log says what was written, or why nothing was.
TEST_F(GameGlTest, AScreenshotIsTheWindowsPictureInBothModesAndTheLogSaysWhatBecameOfIt) {
  Open();
  TempFolder folder;
  ZuvPtr<IZStorage> storage(ZWin32Storage::Create(folder.path.string().c_str()));
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
    if (fullScreen) {
      ASSERT_EQ(app->SetFullScreen(true), S_OK);
    }
    app->Draw(0);
    const std::string name = fullScreen ? "full.bmp" : "window.bmp";
    ZuvLogCapture log;
    EXPECT_EQ(app->SaveScreenshot(name.c_str(), storage), S_OK);
    EXPECT_EQ(BmpSize(folder.path / name), std::make_pair(kWidth, kHeight));
    EXPECT_TRUE(Logged(log, "Screenshot saved : " + name + " (160 x 120)"));
  }

  // A folder that cannot take the file (a file stands in its place).
  std::ofstream(folder.path / "taken") << "a file";
  ZuvPtr<IZStorage> blocked(ZWin32Storage::Create((folder.path / "taken").string().c_str()));
  ASSERT_TRUE(blocked);
  ZuvLogCapture log;
  EXPECT_TRUE(FAILED(app->SaveScreenshot("shot.bmp", blocked)));
  EXPECT_TRUE(Logged(log, "*** Unable to save the screenshot shot.bmp : the file cannot be made"));
  // No window to take the picture of.
  Zuv3dAppBase bare;
  EXPECT_EQ(bare.SaveScreenshot(nullptr, storage), E_FAIL);
  EXPECT_TRUE(Logged(log, "*** Unable to save the screenshot : there is no window"));
  EXPECT_FALSE(fs::exists(folder.path / "Screen000.bmp"));
}

TEST_F(GameGlTest, ARendererWithoutClassesFailsStartUpWithItsLine) {
  app = std::make_unique<Zuv3dAppBase>();
  app->m_RendererKind = Zuv3dAppBase::kRendererSecond;
  ZuvLogCapture log;
  EXPECT_EQ(app->Create("GrubsHavocGlTest", nullptr, 0, 0), E_FAIL);
  EXPECT_NE(app->GetRendererFailure(), nullptr);
  EXPECT_EQ(app->GetRoot(), nullptr) << "no game initialisation";
  bool said = false;
  for (const std::string& line : log.Lines())
    said = said || line.rfind("***Error   : *** Unable to create the renderer : ", 0) == 0;
  EXPECT_TRUE(said);
}

}  // namespace
