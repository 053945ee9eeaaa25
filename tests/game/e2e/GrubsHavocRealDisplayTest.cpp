// Both programs on a real display with nothing forced: an X server of the
// test's own (Xvfb), DISPLAY naming it, and no video driver
// (SDL_VIDEODRIVER) or window back end (ZWIN_BACKEND) asked for, as a
// person starts them. The missing-display rule must let this display
// through: the game plays to its frame limit and draws its front end, and
// Reelplay plays its showcase to its tick limit and draws its first screen
// full screen.
// Where Xvfb cannot start, the test is reported skipped.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "XvfbServer.h"

namespace e2e {
namespace {

size_t DistinctColours(const Capture& capture) {
  std::set<uint32_t> colours;
  for (int y = 0; y < capture.Height(); ++y)
    for (int x = 0; x < capture.Width(); ++x) {
      const Rgba c = capture.At(x, y);
      colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
    }
  return colours.size();
}

using RealDisplay = OnARealDisplay;

TEST_F(RealDisplay, BothProgramsRunOnADisplayThatIsThere) {
  const std::string display = "DISPLAY=" + m_server.Display();
  // The game, from its front end without the logos: 100 frames, the last
  // one captured.
  const RunResult game = RunAsAPerson({"/WIN", "/NOLOGO", "/NOSOUND"}, PersonsSettings(100));
  EXPECT_EQ(game.exitCode, 3) << game.errors;
  EXPECT_EQ(game.errors.find("there is no display"), std::string::npos) << game.errors;
  EXPECT_TRUE(Has(game.log, "Front End Task : building screen 15096") ||
              Has(game.log, "Front End Task : building screen 15000"));
  Capture frame;
  ASSERT_TRUE(frame.Load(CapturePath()));
  EXPECT_EQ(frame.Width(), 800);
  EXPECT_GT(DistinctColours(frame), 16u) << "a drawn front end, not one flat colour";

  // Reelplay with its showcase, from the showcase's own folder, 60 ticks of
  // its virtual clock.
  const fs::path showcase = m_dir / "showcase";
  fs::copy(REELPLAY_SHOWCASE_FOLDER, showcase, fs::copy_options::recursive);
  const fs::path picture = m_dir / "reelplay.png";
  const std::string d = m_dir.string();
  const std::vector<std::string> reelplayEnv = {display,
                                                "REELPLAY_CLOCK=virtual:20",
                                                "REELPLAY_MAX_TICKS=60",
                                                "REELPLAY_CAPTURE=" + picture.string(),
                                                "REELPLAY_ALLOW_EXEC=0",
                                                "REELPLAY_RUNTIME_DIR=" + d + "/rp-run",
                                                "REELPLAY_CONFIG_HOME=" + d + "/rp-config",
                                                "REELPLAY_DATA_HOME=" + d + "/rp-data",
                                                "ZWIN_DRIVE_C=" + d + "/rp-c",
                                                "SDL_AUDIODRIVER=dummy",
                                                "ALSOFT_DRIVERS=null"};
  const RunResult reelplay =
      RunProgramAt(REELPLAY_PROGRAM, showcase, {}, reelplayEnv, kPersonsUnset, m_dir / "reelplay-errors.txt", 240);
  EXPECT_EQ(reelplay.exitCode, 3) << reelplay.errors;
  EXPECT_EQ(reelplay.errors.find("there is no display"), std::string::npos) << reelplay.errors;
  // The showcase plays full screen: its 800 x 600 picture centred on the
  // 1024 x 768 screen, from (112, 84), between black bands.
  Capture screen;
  ASSERT_TRUE(screen.Load(picture));
  EXPECT_EQ(screen.Width(), 1024);
  EXPECT_TRUE(screen.Near(5, 5, Rgba{0, 0, 0}, 0)) << "the band";
  EXPECT_TRUE(screen.Near(112 + 5, 84 + 5, Rgba{0x0A, 0x14, 0x32}, 0)) << "the title band";
  EXPECT_TRUE(screen.Near(112 + 530, 84 + 375, Rgba{0x2E, 0x8B, 0x57}, 0)) << "the button";
}

}  // namespace
}  // namespace e2e
