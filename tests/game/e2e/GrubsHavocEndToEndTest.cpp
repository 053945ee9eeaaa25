// The real program, headless: started as a child process in a fresh copy of
// the run folder with SDL's offscreen driver, the virtual clock (20 ms a
// frame) and a frame limit. Each run is checked by its exit code, its log
// and the picture it captured at the end.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocRun.h"
#include "PngRead.h"

namespace e2e {
namespace {

TEST_F(GrubsHavocEndToEnd, TenFramesWindowedWithoutSoundEndAtTheLimit) {
  const RunResult run = Run({"/WIN", "/NOSOUND"}, Headless(10));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "---------------- Start log @ "), 1u);
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  for (const char* line : {"Command line options:", "  Windowed", "  No Sound", "End of Command Line Options",
                           "Grubs Havoc : Build 1.08 (PC Demo)", "NT based platform detected"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  EXPECT_TRUE(fs::exists(m_run / "ZUV" / "ZuvClsDb.dat"));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPng((m_dir / "frame.png").string(), &pixels, &width, &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // The engine's clock followed the virtual one: the last lines are at 200 ms.
  const std::string log = ReadFile(m_run / "ZUV_log.txt");
  EXPECT_NE(log.find("    200 | "), std::string::npos);
  EXPECT_EQ(log.find("    220 | "), std::string::npos);
}

// Runs that end otherwise, or log otherwise; each in a fresh run folder.
TEST_F(GrubsHavocEndToEnd, VariantsEndAndLogAsTheyShould) {
  const RunVariant variants[] = {
      {"the window closed at 100 ms", {"/WIN"}, "100 close\n", 50, 0, {"End of Command Line Options"}},
      {"Alt+Return toggles and the frames go on",
       {"/WIN"},
       "40 key down Left Alt\n60 key down Return\n80 key up Return\n100 key up Left Alt\n",
       20,
       3,
       {"Toggle"}},
      {"plain Escape does not end the game", {"/WIN"}, "40 key down Escape\n60 key up Escape\n", 10, 3, {}},
      {"Alt+Escape ends it", {"/WIN"}, "40 key down Left Alt\n60 key down Escape\n", 50, 0, {}},
      {"/W as the last word", {"/WIN", "/W"}, nullptr, 5, 3,
       {"***Error   : Missing value for command line option : /W"}},
      {"/OGL stays with Direct3D", {"/WIN", "/OGL"}, nullptr, 5, 3,
       {"  OpenGL renderer not available - running in Direct3D"}},
      {"an input script that cannot be read", {"/WIN"}, "10 jump\n", 5, 3,
       {"***Error   : *** Input script not loaded : "}},
  };
  for (const RunVariant& v : variants) {
    SCOPED_TRACE(v.what);
    const RunResult run = RunFresh(v, Headless(v.frames));
    EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(ReadPng((m_dir / "frame.png").string(), &pixels, &width, &height));
  }
}

TEST_F(GrubsHavocEndToEnd, ASecondRunStartsAFreshLogWhateverTheOldOnesCase) {
  Put(m_run / "zuv_LOG.TXT", "an old log in another case\n");
  RunResult run = Run({"/WIN"}, Headless(3, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_FALSE(fs::exists(m_run / "zuv_LOG.TXT"));
  run = Run({"/WIN", "/NOSOUND"}, Headless(3, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "---------------- Start log @ "), 1u);
  EXPECT_TRUE(Has(run.log, "  No Sound")) << "the second run's log";
}

// GRUBSHAVOC_SOUND_CAPTURE: the sound of every pass's 20 ms (441 frames of
// 22050 Hz stereo) in a WAV file, the same bytes on a second run; a file
// that cannot be written is logged and the run goes on.
TEST_F(GrubsHavocEndToEnd, TheSoundCaptureHoldsEveryPassTheSameOnEveryRun) {
  const fs::path wav = m_dir / "sound.wav";
  std::vector<std::string> env = Headless(10, false);
  env.push_back("GRUBSHAVOC_SOUND_CAPTURE=" + wav.string());
  RunResult run = Run({"/WIN"}, env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  const std::string first = ReadFile(wav);
  ASSERT_EQ(first.size(), 44u + 10 * 441 * 4);
  EXPECT_EQ(first.substr(0, 4), "RIFF");
  EXPECT_EQ(first.substr(36, 4), "data");
  fs::remove(wav);
  run = Run({"/WIN"}, env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(ReadFile(wav), first);

  env = Headless(3, false);
  env.push_back("GRUBSHAVOC_SOUND_CAPTURE=" + (m_dir / "missing" / "sound.wav").string());
  run = Run({"/WIN"}, env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "***Error   : *** Unable to write the sound capture : "), 1u);
}

TEST_F(GrubsHavocEndToEnd, WithoutTheRendererItEndsInOrderWithExitCode1) {
  // "ZUV/bin" without any library: the renderer cannot be found.
  fs::remove(m_run / "ZUV" / "bin");
  fs::create_directory(m_run / "ZUV" / "bin");
  RunResult run = Run({"/WIN"}, Headless(10));
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_TRUE(Has(run.log, "***Error   : *** Unable to create the renderer : ZD3DScreen"));
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  // Standard error names what is missing and where it was looked for.
  EXPECT_NE(run.errors.find("  the renderer plug-in ZRenderDLL.so in the plug-in folder ZUV/bin (looked for " +
                            fs::canonical(m_run).string() + "/ZUV/bin/ZRenderDLL.so)\n"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(fs::exists(m_dir / "frame.png"));
}

// Without a display the game stops at once with a message and exit code 1,
// before its log or window: as a person meets it (none of DISPLAY,
// WAYLAND_DISPLAY, SDL_VIDEODRIVER and ZWIN_BACKEND set, nothing forced),
// and with an X11 driver asked for and no X server to open.
TEST_F(GrubsHavocEndToEnd, WithoutADisplayItSaysSoAndEndsWithExitCode1) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    const char* why;
  };
  const Case cases[] = {
      {"nothing set", {"GRUBSHAVOC_MAX_FRAMES=10"}, "neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {"an X11 driver asked for", {"SDL_VIDEODRIVER=x11", "GRUBSHAVOC_MAX_FRAMES=10"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto begun = std::chrono::steady_clock::now();
    RunResult run = Run({"/WIN"}, c.settings, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "ZWIN_BACKEND"});
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(15));
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string("GrubsHavoc: there is no display to open the game's window on (") + c.why),
              std::string::npos)
        << run.errors;
    // What to do: the console's driver, or none for a run nobody watches.
    for (const char* advice : {"set SDL_VIDEODRIVER=kmsdrm", "set SDL_VIDEODRIVER=offscreen"})
      EXPECT_NE(run.errors.find(advice), std::string::npos) << run.errors;
    EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 0u);
  }
}

}  // namespace
}  // namespace e2e
