// The media of the showcase as the build draws them: every file its
// container stores reads back through the container as the kind of file it
// is, and the cursor it lists as lying outside is a two-colour cursor on the
// disk beside it.
#include <filesystem>

#include <gtest/gtest.h>

#include "CCursorFile.h"
#include "CDib.h"
#include "PictureFile.h"
#include "PictureTestSupport.h"
#include "WaveTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace wave_test;

// Each test works on a copy of the showcase directory under m_root, so the loose files sit beside
// the container as the build lays them out.
class ShowcaseTest : public CSoundTest {
 public:
  ShowcaseTest() {
    // overwrite_existing lets the copy land on files already present in m_root instead of failing
    // on them.
    fs::copy(fs::path(ZUV_SHOWCASE_DIR), m_root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // From here on, every name the tests read goes through the file system opened on the showcase
    // container.
    InstallFileSystem(std::make_unique<CFileSystem>("Q:\\SHOWCASE.BIG", nullptr));
  }
};

TEST_F(ShowcaseTest, TheContainerHoldsEveryPictureAndTheSound) {
  // A pass-through file system would read loose files, and the checks below on stored pictures
  // would then prove nothing.
  ASSERT_FALSE(CurrentFileSystem().IsPassThrough());
  EXPECT_FALSE(ReadAll("Q:\\run.rps")->empty()) << "the script lies beside the container";
  struct Picture {
    const char* name;
    int32_t width, height;
    int32_t x, y;    // a pixel
    uint32_t colour;  // 0xRRGGBB
  };
  // Each entry gives the stored name, the size the picture must decode to, and one pixel with the
  // colour expected there.
  const Picture pictures[] = {
      {"PICS\\SCREEN1.PNG", 800, 600, 5, 5, 0x0A1432},   {"PICS\\SCREEN2.PNG", 800, 600, 5, 5, 0x2A0A3C},
      {"PICS\\BTNUP.PNG", 200, 70, 10, 10, 0x2E8B57},     {"PICS\\BTNDOWN.PNG", 200, 70, 10, 10, 0xF0C040},
      {"PICS\\LAMP.PNG", 120, 36, 2, 2, 0x32C850},        {"PICS\\GLOW.PNG", 200, 120, 10, 10, 0xF0C040},
      {"SPRITES\\BALL.PNG", 48, 48, 0, 0, 0xFFFFFF},      {"SPRITES\\SPIN0.PNG", 64, 64, 48, 10, 0xFFD23C},
      {"SPRITES\\SPIN1.PNG", 64, 64, 48, 50, 0xFFD23C},   {"SPRITES\\SPIN2.PNG", 64, 64, 12, 50, 0xFFD23C},
      {"SPRITES\\SPIN3.PNG", 64, 64, 12, 10, 0xFFD23C},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    std::optional<std::string> bytes = ReadAll(p.name);
    ASSERT_TRUE(bytes);
    // The picture must come from the container alone: the same relative path under the copied
    // directory does not exist.
    EXPECT_FALSE(fs::exists(fs::path(m_root) / p.name)) << "stored, not loose";
    CMemoryPictureFile file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    CDib picture;
    // Load reports success with 1; on any other result the failure message shows the decoder's
    // error text.
    ASSERT_EQ(picture.Load(file), 1) << picture.LastError();
    EXPECT_EQ(picture.Width(), p.width);
    EXPECT_EQ(picture.Lines(), p.height);
    EXPECT_EQ(PixelAt(picture, p.x, p.y), p.colour);
  }

  auto device = OpenDevice();
  CPlayWave chime("SOUNDS\\CHIME.WAV", device, 1.0f, true);
  ASSERT_TRUE(chime.IsValid());
  // 22050 times 2 times 380 / 1000 gives 16758 bytes of sound data.
  EXPECT_EQ(chime.GetDataSize(), 22050u * 2 * 380 / 1000) << "two tones and a rest, 380 ms";
  // None of the reads or loads above may have raised a message box.
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(ShowcaseTest, TheCursorLiesOutsideTheContainerOnTheDisk) {
  int32_t code = 0;
  // The bare name maps to the path on the disk with code -2, not to an entry of the container.
  EXPECT_EQ(CurrentFileSystem().MapName("HAND.CUR", code), std::optional<std::string>("D:\\HAND.CUR"));
  EXPECT_EQ(code, -2);
  // Asked for under the Q: prefix, the loose cursor still reads back through the file system.
  std::optional<std::string> bytes = ReadAll("Q:\\HAND.CUR");
  ASSERT_TRUE(bytes);
  CCursorMasks masks;
  ASSERT_EQ(CCursorFile::Read(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), masks),
            CCursorFile::Result::Ok);
  EXPECT_EQ(masks.width, 32);
  EXPECT_EQ(masks.height, 32);
  EXPECT_EQ(masks.hotX, 9);
  EXPECT_EQ(masks.hotY, 1);
}

}  // namespace
