// The real Reelplay program, run headless as a child process: scripted
// input, a manual clock, message boxes to a file, program launches off. The
// demo script of the project is one of the runs. Later parts of the program
// add their cases here.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "CDib.h"
#include "PictureFile.h"
#include "PictureTestSupport.h"
#include "SpriteTestSupport.h"
#include "WaveTestSupport.h"
#include "win/registry.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path BinFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct RunResult {
  int exitCode = -1;  // -1: killed after the time limit
  std::string boxes;
  std::string errors;
};

class ReelplayEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/reelplay-e2e-XXXXXX";
    m_dir = mkdtemp(pattern);
    fs::create_directories(m_dir / "cd");
    fs::create_directories(m_dir / "c" / "WINDOWS" / "Corvane");
  }
  void TearDown() override { fs::remove_all(m_dir); }

  void Put(const fs::path& relative, const std::string& text) {
    fs::create_directories((m_dir / relative).parent_path());
    std::ofstream(m_dir / relative, std::ios::binary) << text;
  }

  // The environment of a headless, deterministic run (virtualMs 0: the real clock).
  std::vector<std::string> Environment(uint32_t virtualMs) const {
    std::vector<std::string> env;
    const auto unset = [this](const std::string& entry) {
      const std::string name = entry.substr(0, entry.find('='));
      return std::find(m_unset.begin(), m_unset.end(), name) != m_unset.end();
    };
    for (char** e = environ; *e != nullptr; ++e)
      if (!unset(*e)) env.emplace_back(*e);
    const std::string d = m_dir.string();
    for (std::string v : {"ZWIN_BACKEND=scripted", "ZWIN_MSGBOX=log", "ZWIN_SCREEN=800x600", "REELPLAY_ALLOW_EXEC=0"})
      if (!unset(v)) env.push_back(v);
    env.push_back("ZWIN_MSGBOX_LOG=" + d + "/boxes.txt");
    env.push_back("ZWIN_DRIVE_D=" + d + "/cd");
    env.push_back("ZWIN_DRIVE_C=" + d + "/c");
    env.push_back("REELPLAY_RUNTIME_DIR=" + d + "/run");
    env.push_back("REELPLAY_CONFIG_HOME=" + d + "/config");
    env.push_back("REELPLAY_DATA_HOME=" + d + "/data");
    env.push_back("REELPLAY_HANDOVER_SHM=/reelplay-e2e-" + std::to_string(getpid()) + "-" + m_dir.filename().string());
    env.push_back("REELPLAY_CAPTURE=" + d + "/frame.png");
    if (m_captureSound) env.push_back("REELPLAY_SOUND_CAPTURE=" + d + "/sound.wav");
    if (fs::exists(m_dir / "input.txt")) env.push_back("ZWIN_INPUT=" + d + "/input.txt");
    if (virtualMs != 0) {
      env.push_back("REELPLAY_CLOCK=virtual:" + std::to_string(virtualMs));
      env.push_back("REELPLAY_MAX_TICKS=" + std::to_string(m_maxTicks));
    }
    env.insert(env.end(), m_extraEnv.begin(), m_extraEnv.end());
    return env;
  }

  // Starts a program of the build folder (argument vector, no shell).
  pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
              const fs::path& errors, const fs::path& folder = {}) {
    std::vector<std::string> argv{(BinFolder() / program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvp;
    for (std::string& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp;
    for (std::string& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argvp[0], &actions, nullptr, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  static int Wait(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  RunResult Run(const std::vector<std::string>& args, uint32_t virtualMs = 20, const fs::path& folder = {},
                int timeLimitSeconds = 240) {
    RunResult result;
    const pid_t pid = Spawn("Reelplay", args, Environment(virtualMs), m_dir / "errors.txt", folder);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return result;
    result.exitCode = Wait(pid, timeLimitSeconds);
    result.boxes = ReadFile(m_dir / "boxes.txt");
    result.errors = ReadFile(m_dir / "errors.txt");
    return result;
  }

  // A copy of the showcase the build made, in the folder of drive D:.
  void CopyShowcase() {
    const fs::path showcase = ZUV_SHOWCASE_DIR;
    ASSERT_TRUE(fs::exists(showcase / "run.rps")) << showcase;
    fs::copy(showcase, m_dir / "cd", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  // The window's picture that the run's end wrote.
  void Capture(CDib& frame) {
    const std::string png = ReadFile(m_dir / "frame.png");
    CMemoryPictureFile file(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_EQ(frame.Load(file), 1) << frame.LastError();
  }

  fs::path m_dir;
  bool m_captureSound = false;
  uint64_t m_maxTicks = 20000;
  // Variables left out of the run's environment (the test's own and the
  // headless ones above), and settings added after them.
  std::vector<std::string> m_unset;
  std::vector<std::string> m_extraEnv;
};

// A 24-bit BMP of one colour (0xRRGGBB).
std::string SolidBmp(int32_t width, int32_t height, uint32_t colour) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.rows.assign(static_cast<size_t>(height), Bytes());
  for (Bytes& row : spec.rows)
    for (int32_t x = 0; x < width; ++x)
      row.insert(row.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour >> 16)});
  const Bytes bmp = MakeBmp(spec);
  return std::string(bmp.begin(), bmp.end());
}

// The PNG's size from its header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                                 static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
  };
  return {be32(16), be32(20)};
}

struct EndToEndCase {
  const char* name;
  const char* script;  // nullptr: the project's demo script
  const char* input;
  int exitCode;
  const char* box;  // a text the box log holds; nullptr: no box at all
};

TEST_F(ReelplayEndToEndTest, ScriptsRunToTheirEnd) {
  const EndToEndCase cases[] = {
      {"the demo: a key, timers, variables and actions", nullptr,
       "500 key down Space\n600 key up Space\n900 key down Space\n950 key repeat Space\n1000 key up Space\n"
       "1500 key down Escape\n1600 key up Escape\n",
       0, "MessageBox [Reelplay demo] Space bar presses: 2"},
      {"the demo's own end after 20 seconds", nullptr, "", 0, "Space bar presses: 0"},
      {"a parse error", "[Object o]\r\ntype= Nothing\r\n", "", 1, "Unknown Object Nothing at line 2"},
      {"a script that never ends stops at the tick limit", "[Variables]\r\nX= 1\r\n", "", 3, nullptr},
      // Nothing to play: the program ends as a failure after its box.
      {"a script that cannot be opened", nullptr, "", 1, "Opening script error: D:\\missing.rps"},
  };
  const fs::path demo = fs::path(ZUV_SOURCE_DIR) / "presenter" / "demo" / "demo.rps";
  ASSERT_FALSE(ReadFile(demo).empty()) << demo;
  for (const EndToEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(m_dir / "boxes.txt");
    fs::remove(m_dir / "frame.png");
    fs::remove(m_dir / "input.txt");
    if (*c.input != '\0') Put("input.txt", c.input);
    std::string file = "D:\\run.rps";
    if (c.script != nullptr) Put("cd/run.rps", c.script);
    else if (std::string(c.name).find("opened") != std::string::npos) file = "D:\\missing.rps";
    else Put("cd/run.rps", ReadFile(demo));
    const RunResult result = Run({"-FILE:" + file});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
    if (c.box != nullptr) EXPECT_NE(result.boxes.find(c.box), std::string::npos) << result.boxes;
    else EXPECT_EQ(result.boxes, "");
    if (c.exitCode != 1) {
      // The orderly end wrote the window's picture.
      EXPECT_EQ(PngSize(ReadFile(m_dir / "frame.png")), (std::pair<uint32_t, uint32_t>{800, 600}));
    }
  }
}

TEST_F(ReelplayEndToEndTest, WhatAScriptWritesStaysInTheRegistry) {
  Put("cd/run.rps",
      "[Variables]\r\nPresses= 0\r\n"
      "[Object return]\r\ntype= Key\r\nname= 20\r\nKey= 13\r\nVirKey= TRUE\r\nactD= 3\r\n"
      "[Object timer]\r\ntype= Timer\r\nname= 12\r\nDuration= 2000\r\nAction= 4\r\n"
      "[Action 0]\r\nname= 0\r\nmessage= TIMERON 12 N\r\n"
      "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"Played\" \"yes\" }\r\n"
      "[Action 3]\r\nname= 3\r\noperation= Presses \"Presses+1\"\r\n"
      "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"Presses\" &Presses }\r\n"
      "[Action 4]\r\nname= 4\r\nmessage= EXIT 1 N\r\n");
  Put("input.txt", "300 key down Return\n350 key up Return\n700 key down Return\n750 key up Return\n");
  const RunResult result = Run({"-FILE:D:\\run.rps"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.boxes, "");

  zwin::RegistryStore& store = zwin::RegistryStore::Get();
  store.SetFolder((m_dir / "config" / "registry").string());
  zwin::RegistryStore::Value value;
  ASSERT_EQ(store.QueryValue(1, "Software\\Corvane\\Demo", "Played", value), 0);
  EXPECT_EQ(value.data, "yes");
  ASSERT_EQ(store.QueryValue(1, "Software\\Corvane\\Demo", "Presses", value), 0);
  EXPECT_EQ(value.data, "2");
  store.SetFolder("");
}

TEST_F(ReelplayEndToEndTest, AScriptHandedOverByAnotherProcessRuns) {
  Put("c/WINDOWS/Corvane/cvn.ini", "[INSTALLED PRODUCTS]\r\nDemo=1\r\n[Demo]\r\nLanguage=English\r\n");
  Put("cd/run.rps",
      "[Object fallback]\r\ntype= Timer\r\nname= 5\r\nDuration= 60000\r\nAction= 9\r\n"
      "[Startup]\r\nSETTITLE 1 N { \"Demo presentation\" \"Demo\" }\r\nTIMERON 5 N\r\n"
      "[Action 9]\r\nname= 9\r\nmessage= EXIT 1 N\r\n");
  Put("cd/second.rps", "[Variables]\r\nReport= \"handed over\"\r\nCaption= \"Demo\"\r\n"
                       "[Action 0]\r\nname= 0\r\nbrk= \"MessageBox(Report,Caption,2)\"\r\nmessage= EXIT 1 N\r\n");
  const std::vector<std::string> env = Environment(0);
  const pid_t pid = Spawn("Reelplay", {"-FILE:D:\\run.rps"}, env, m_dir / "errors.txt");
  ASSERT_GT(pid, 0);
  // The first instance holds its lock once SETTITLE has run.
  const fs::path lock = m_dir / "run" / "DemoEXE.lock";
  for (int i = 0; i < 1500 && !fs::exists(lock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(lock)) << ReadFile(m_dir / "errors.txt");
  const pid_t sender = Spawn("reelplay-send", {"--product", "Demo", "D:\\second.rps"}, env, m_dir / "sender.txt");
  ASSERT_GT(sender, 0);
  EXPECT_EQ(Wait(sender, 60), 0) << ReadFile(m_dir / "sender.txt");
  EXPECT_EQ(Wait(pid, 120), 0) << ReadFile(m_dir / "errors.txt");
  const std::string boxes = ReadFile(m_dir / "boxes.txt");
  EXPECT_NE(boxes.find("MessageBox [Demo] handed over"), std::string::npos) << boxes;
}

TEST_F(ReelplayEndToEndTest, ClicksRunTheActionsOfTheZonesHit) {
  // A green picture of 40 x 20 beside a zone of 50 x 50.
  Put("cd/PICS/GREEN.BMP", SolidBmp(40, 20, 0x00C000));
  Put("cd/run.rps",
      "[Variables]\r\nClicks= 0\r\n"
      "[Object zone]\r\ntype= Zone\r\nname= 10\r\npos= 100 100\r\nwidth= 50\r\nheight= 50\r\nactDUI= 3\r\n"
      "[Object picture]\r\ntype= Bitmap\r\nname= 11\r\npos= 300 100\r\nfilename= \"D:\\PICS\\GREEN.BMP\"\r\n"
      "actDUI= 4\r\n"
      "[Action 0]\r\nname= 0\r\nmessage= FADETOPALETTE 16383 N { 1 0 0 }\r\nmessage= DISPLAY 11 N { -1 -1 }\r\n"
      "[Action 3]\r\nname= 3\r\noperation= Clicks \"Clicks+1\"\r\n"
      "[Action 4]\r\nname= 4\r\n"
      "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"Clicks\" &Clicks }\r\n"
      "message= EXIT 1 N\r\n");
  // A click in the zone, one beside it, then one on the picture, which ends the run.
  Put("input.txt",
      "500 move 120 130\n520 button down left 120 130\n540 button up left 120 130\n"
      "700 button down left 160 130\n720 button up left 160 130\n"
      "900 move 320 110\n920 button down left 320 110\n940 button up left 320 110\n");
  const RunResult result = Run({"-FILE:D:\\run.rps"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.boxes, "");

  zwin::RegistryStore& store = zwin::RegistryStore::Get();
  store.SetFolder((m_dir / "config" / "registry").string());
  zwin::RegistryStore::Value value;
  EXPECT_EQ(store.QueryValue(1, "Software\\Corvane\\Demo", "Clicks", value), 0);
  EXPECT_EQ(value.data, "1");
  store.SetFolder("");

  // The picture shows where the script put it.
  CDib frame;
  Capture(frame);
  EXPECT_EQ(PixelAt(frame, 310, 110), 0x00C000u);
  EXPECT_EQ(PixelAt(frame, 290, 110), 0u);
}

TEST_F(ReelplayEndToEndTest, AFullPresentationShowsPlaysAndAnswersItsUser) {
  using sprite_test::AsString;
  using sprite_test::Png;
  using sprite_test::SolidPng;
  constexpr uint32_t kNavy = 0x000040, kRed = 0xFF0000, kGreen = 0x00C000, kYellow = 0xFFFF00;
  Put("cd/PICS/BACK.PNG", AsString(SolidPng(800, 600, kNavy)));
  // A red sprite of 40 x 20 with a white (transparent) square in its middle.
  Put("cd/PICS/LOGO.PNG",
      AsString(Png(40, 20, [](uint32_t x, uint32_t y) { return x >= 15 && x < 25 && y >= 5 && y < 15 ? 0xFFFFFFu : kRed; })));
  Put("cd/PICS/UP.PNG", AsString(SolidPng(60, 30, kGreen)));
  Put("cd/PICS/DOWN.PNG", AsString(SolidPng(60, 30, kYellow)));
  const std::vector<int16_t> beep = wave_test::Ramp(3000, -12000, 7);
  Put("cd/SOUNDS/BEEP.WAV", wave_test::WaveFile(wave_test::Pcm(1, 22050, 16), wave_test::Bytes16(beep)));
  const std::string mark = "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" ";
  Put("cd/run.rps",
      "[Variables]\r\nClicks= 0\r\nSpriteClicks= 0\r\n"
      // The device opens before the sound object is made, which loads the
      // sound for it.
      "[Startup]\r\nOPENDEVICE 16381 N { 22050 16 1 }\r\n"
      "[Object beep]\r\ntype= Wave\r\nname= 3\r\nfilename= \"D:\\SOUNDS\\BEEP.WAV\"\r\nmemory= TRUE\r\n"
      "[Object zone]\r\ntype= Zone\r\nname= 10\r\npos= 100 100\r\nwidth= 50\r\nheight= 50\r\nactDUI= 3\r\n"
      "[Object logo]\r\ntype= Sprite\r\nname= 11\r\npos= 300 100\r\nfilename= \"D:\\PICS\\LOGO.PNG\"\r\n"
      "pDetection= TRUE\r\nactDUI= 4\r\n"
      "[Object ok]\r\ntype= Button\r\nname= 12\r\npos= 500 300\r\nMode= 0\r\n"
      "State= \"D:\\PICS\\UP.PNG\" \"D:\\PICS\\DOWN.PNG\"\r\nactDUI= 5\r\n"
      "[Object end]\r\ntype= Timer\r\nname= 13\r\nDuration= 4000\r\nAction= 6\r\n"
      "[Action 0]\r\nname= 0\r\nmessage= SETBACKGROUND 16383 N { \"D:\\PICS\\BACK.PNG\" }\r\n"
      "message= FADETOPALETTE 16383 N { 1 0 0 }\r\nmessage= DISPLAY 11 N { -1 -1 }\r\nmessage= DISPLAY 12 N { -1 -1 }\r\n"
      "message= START 3 N { FALSE }\r\nmessage= TIMERON 13 N\r\n"
      "[Action 3]\r\nname= 3\r\noperation= Clicks \"Clicks+1\"\r\n"
      "[Action 4]\r\nname= 4\r\noperation= SpriteClicks \"SpriteClicks+1\"\r\n" +
          mark + "\"Sprite\" &SpriteClicks }\r\n"
          "[Action 5]\r\nname= 5\r\n" +
          mark + "\"Button\" \"clicked\" }\r\n"
                 "[Action 6]\r\nname= 6\r\n" +
          mark + "\"Clicks\" &Clicks }\r\nmessage= EXIT 1 N\r\n");
  // The zone, the sprite's transparent middle (no click), its red edge, and
  // the button; the timer then ends the run.
  Put("input.txt",
      "500 move 120 130\n520 button down left 120 130\n540 button up left 120 130\n"
      "700 move 320 110\n720 button down left 320 110\n740 button up left 320 110\n"
      "900 move 305 105\n920 button down left 305 105\n940 button up left 305 105\n"
      "1100 move 520 310\n1120 button down left 520 310\n1140 button up left 520 310\n");
  m_captureSound = true;
  const RunResult result = Run({"-FILE:D:\\run.rps"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.boxes, "");

  zwin::RegistryStore& store = zwin::RegistryStore::Get();
  store.SetFolder((m_dir / "config" / "registry").string());
  const struct {
    const char* name;
    const char* value;
  } marks[] = {{"Clicks", "1"}, {"Sprite", "1"}, {"Button", "clicked"}};
  for (const auto& m : marks) {
    zwin::RegistryStore::Value value;
    EXPECT_EQ(store.QueryValue(1, "Software\\Corvane\\Demo", m.name, value), 0) << m.name;
    EXPECT_EQ(value.data, m.value) << m.name;
  }
  store.SetFolder("");

  // The frame: the background, the sprite with its transparent middle, the
  // button back in its first state after the click.
  CDib frame;
  Capture(frame);
  EXPECT_EQ(PixelAt(frame, 10, 10), kNavy);
  EXPECT_EQ(PixelAt(frame, 302, 102), kRed);
  EXPECT_EQ(PixelAt(frame, 320, 110), kNavy);
  EXPECT_EQ(PixelAt(frame, 341, 110), kNavy);
  EXPECT_EQ(PixelAt(frame, 530, 320), kGreen);

  // The sound: the beep's samples, played whole, from the start of the capture.
  const std::vector<int16_t> played = wave_test::Samples16(wave_test::CapturedData((m_dir / "sound.wav").string()));
  const auto found = std::search(played.begin(), played.end(), beep.begin(), beep.end());
  ASSERT_NE(found, played.end()) << "the beep was played whole (" << played.size() << " samples captured)";
  EXPECT_TRUE(std::all_of(played.begin(), found, [](int16_t s) { return s == 0; }));
}

// Numbers at the ends of the 32-bit range in every place a script gives one
// (positions, sizes, lists, clips, times, volumes, fades) never overflow a
// sum: the sanitizer build stops a run that does. The run ends by its own
// timer with exit code 0.
TEST_F(ReelplayEndToEndTest, NumbersAtTheEndsOfTheRangeNeverOverflow) {
  using sprite_test::AsString;
  using sprite_test::SolidPng;
  Put("cd/S.PNG", AsString(SolidPng(30, 20, 0xFF0000)));
  Put("cd/P.BMP", SolidBmp(8, 4, 0x0000FF));
  Put("cd/B.WAV", wave_test::WaveFile(wave_test::Pcm(1, 22050, 16), wave_test::Bytes16(wave_test::Ramp(3000, 0, 5))));
  const std::string max = "2147483647", min = "-2147483648";
  auto msg = [](const std::string& name, const std::string& to, const std::string& words) {
    return "message= " + name + " " + to + " N { " + words + " }\r\n";
  };
  std::string script =
      "[Variables]\r\nW= 0\r\nX= 0\r\nY= 0\r\nBig= " + max + "\r\nArr[3]= [AL " + max + "\r\n"
      "[Startup]\r\nOPENDEVICE 16381 N { 22050 16 1 }\r\n"
      "[Object zone]\r\ntype= Zone\r\nname= 10\r\npos= " + max + " " + min + "\r\nwidth= " + max + "\r\nheight= " + max +
      "\r\nNbClickRect= 2\r\nClickRectX= " + max + ", " + min + "}\r\nClickRectY= " + min + ", 0}\r\nClickRectW= " + max +
      ", " + max + "}\r\nClickRectH= " + max + ", " + max + "}\r\nDelay= " + min + "\r\nactMDR= 3\r\nz= " + max + "\r\n"
      "[Object pic]\r\ntype= Bitmap\r\nname= 11\r\npos= " + min + " " + max + "\r\nfilename= \"D:\\P.BMP\"\r\n"
      "DispRectClip= " + min + ", " + min + ", " + max + ", " + max + "}\r\n"
      "[Object spr]\r\ntype= Sprite\r\nname= 12\r\npos= 2147483000 2147483000\r\nfilename= \"D:\\S.PNG\"\r\n"
      "pDetection= TRUE\r\nactDUI= 3\r\n"
      "[Object btn]\r\ntype= Button\r\nname= 13\r\npos= -2147483600 5\r\nMode= 0\r\n"
      "State= \"D:\\S.PNG\" \"D:\\S.PNG\"\r\nDelay= " + max + "\r\n"
      "[Object slow]\r\ntype= Timer\r\nname= 14\r\nDuration= " + max + "\r\nMode= TRUE\r\nAction= 3\r\n"
      "[Object odd]\r\ntype= Timer\r\nname= 15\r\nDuration= " + min + "\r\nAction= 3\r\n"
      "[Object snd]\r\ntype= Wave\r\nname= 16\r\nfilename= \"D:\\B.WAV\"\r\nmemory= TRUE\r\n"
      "[Object end]\r\ntype= Timer\r\nname= 17\r\nDuration= 3000\r\nAction= 9\r\n"
      "[Group far]\r\nname= 16390\r\nparam= 1\r\n[Object member]\r\ntype= Zone\r\nname= 1\r\npos= " + max + " #0\r\n"
      "width= " + max + "\r\nheight= #0\r\nNbClickRect= 1\r\nClickRectX= @#0 5\r\n[End]\r\n"
      "[Object far]\r\ntype= GROUP 16390\r\nname= 18\r\npos= " + max + " " + max + "\r\nparam= { " + max + "L }\r\n"
      "[Action 0]\r\nname= 0\r\n" +
      msg("SETPOSITION", "11", max + " " + max) + msg("SETPOSITION", "12", min + " " + min) +
      msg("SETPOSGROUP", "10", max + " " + max) + msg("DISPLAY", "11", max + " " + min) + msg("DISPLAY", "12", "-1 -1") +
      msg("DISPLAY", "13", "-1 -1") + msg("SETWIDTH", "11", max) + msg("SETHEIGHT", "12", min) +
      msg("SET_Z", "12", max) + msg("SET_OFFSET", "12", max + " " + min) +
      msg("SET_CUT_RECT", "12", min + " " + min + " " + max + " " + max) +
      msg("SET_DISP_RECT_CLIP", "11", max + " " + max + " " + min + " " + min) +
      msg("SET_DRAG_RECT", "12", min + " " + min + " " + max + " " + max) + msg("SET_DRAGDROP", "12", "TRUE") +
      msg("SET_MOVEABLE", "12", "TRUE") + msg("FOLLOWMOUSEON", "12", max + " " + max) +
      msg("SET_INIPOS", "12", max + " " + min) + "message= DISPLAY_INI 12 N\r\n" +
      msg("SETVOLUME", "16381", max) + msg("SETVOLUME", "16", min) + msg("SETPAN", "16", max) +
      msg("FADESOUND", "16381", max + " " + min + " " + max) + msg("START", "16", "FALSE") +
      "message= TIMERON 14 N\r\nmessage= TIMERON 15 N\r\nmessage= TIMERON 17 N\r\n" +
      msg("SET_FADE_STEPS", "16383", max) + msg("FADETORGB", "16383", max + " " + min + " 255 " + max + " " + max + " 0") +
      msg("SHADOW_TABLE_GREY", "16374", max + " " + min) + msg("SET_ACTIONS_REPEAT", "13", max + " " + min) +
      msg("SET_STATE", "13", max) + msg("SET_ALIGN", "12", "32767") + msg("WIDTHINVAR", "11", "W") +
      msg("HEIGHTINVAR", "12", "W") + msg("POSINVARS", "12", "X Y") + msg("SETPOSITION", "10", "&Big &Big") + msg("SETPOSITION", "16378", max + " " + max) + msg("SETPOSITION", "18", min + " " + min) +
      msg("SETPOSGROUP", "18", max + " " + max) +
      msg("SET_ACTIONS_CLICK", "12", max + " " + min + " " + max + " " + min) +
      "operation= W \"Big+Big\"\r\noperation= W \"Arr[2]*Big\"\r\n"
      "[Action 3]\r\nname= 3\r\nwaitMS= " + max + "\r\nwait= " + max + "\r\n"
      "[Action 9]\r\nname= 9\r\nmessage= EXIT 1 N\r\n";
  Put("cd/run.rps", script);
  Put("input.txt",
      "300 move 799 599\n320 button down left 799 599\n400 move 0 0\n420 button up left 0 0\n"
      "500 move 400 300\n520 button down left 400 300\n540 button up left 400 300\n");
  m_captureSound = true;
  const RunResult result = Run({"-FILE:D:\\run.rps"});
  EXPECT_EQ(result.exitCode, 0) << result.errors << result.boxes;
  EXPECT_EQ(result.errors.find("runtime error"), std::string::npos) << result.errors;
}

// The first script may be named by a path of this system: absolute, or
// relative to a current folder that lies on no drive. A script that cannot
// be opened shows its box and one line on standard error says why.
TEST_F(ReelplayEndToEndTest, TheFirstScriptMayBeAPathOfThisSystem) {
  Put("show/run.rps", "[Action 0]\r\nname= 0\r\nmessage= EXIT 1 N\r\n");
  const std::string show = (m_dir / "show").string();
  struct Case {
    const char* name;
    std::string file;
    fs::path folder;
    int exitCode;
    std::string line;  // the line on standard error; empty: none
  };
  const Case cases[] = {
      {"an absolute path", show + "/run.rps", {}, 0, ""},
      {"a relative path outside every drive", "show/run.rps", m_dir, 0, ""},
      {"a missing absolute path", show + "/missing.rps", {}, 1,
       "Reelplay: " + show + "/missing.rps: cannot open the script: not found (" + show + "/missing.rps)"},
      {"a DOS name that climbs out of its drive", "D:\\..\\show\\run.rps", {}, 1,
       "Reelplay: D:\\..\\show\\run.rps: cannot open the script: outside the drive roots"},
      {"a DOS name of a missing file", "D:\\nothing.rps", {}, 1,
       "Reelplay: D:\\nothing.rps: cannot open the script: not found (" + (m_dir / "cd").string() + "/nothing.rps)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(m_dir / "boxes.txt");
    const RunResult result = Run({"-FILE:" + c.file}, 20, c.folder);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
    if (c.line.empty()) {
      EXPECT_EQ(result.errors.find("Reelplay: "), std::string::npos) << result.errors;
      EXPECT_EQ(result.boxes, "");
    } else {
      EXPECT_NE(result.errors.find(c.line + "\n"), std::string::npos) << result.errors;
      EXPECT_NE(result.boxes.find("Opening script error: " + c.file), std::string::npos) << result.boxes;
    }
  }
}

// The showcase as run.sh starts it: no argument, its own folder the current
// one. Its first screen shows the title band, the title and the button.
TEST_F(ReelplayEndToEndTest, TheShowcaseStartsAsRunShStartsIt) {
  CopyShowcase();
  m_maxTicks = 60;
  const RunResult result = Run({}, 20, m_dir / "cd");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  EXPECT_EQ(result.boxes, "");
  EXPECT_EQ(result.errors.find("Reelplay: "), result.errors.find("Reelplay: stopped after")) << result.errors;
  CDib frame;
  Capture(frame);
  EXPECT_EQ(PixelAt(frame, 5, 5), 0x0A1432u) << "the title band";
  EXPECT_EQ(PixelAt(frame, 200, 22), 0xF0F0F0u) << "the title's first letter";
  EXPECT_EQ(PixelAt(frame, 530, 375), 0x2E8B57u) << "the button, up";
  EXPECT_EQ(PixelAt(frame, 600, 480), 0x202830u) << "the lamp's place, dark";
}

// The showcase with scripted input, twice: once with input that stops before
// the click on the button (the run ends at its tick limit), once with all of
// it: the click lights the lamp and plays the chime, Space shows the second
// screen and Escape ends the program with exit code 0.
TEST_F(ReelplayEndToEndTest, TheShowcaseAnswersAClickAKeyAndEscape) {
  CopyShowcase();
  const std::string beforeClick = "600 move 150 400\n900 move 600 390\n";
  const std::string rest =
      "1000 button down left 600 390\n1100 button up left 600 390\n"
      "1400 key down Space\n1450 key up Space\n2600 key down Escape\n2650 key up Escape\n";
  struct Case {
    const char* name;
    std::string input;
    int exitCode;
    uint32_t band, lamp;
    bool sound;
  };
  const Case cases[] = {
      {"input that stops before the click", beforeClick, 3, 0x0A1432, 0x202830, false},
      {"the whole input", beforeClick + rest, 0, 0x2A0A3C, 0x32C850, true},
  };
  m_captureSound = true;
  m_maxTicks = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(m_dir / "frame.png");
    fs::remove(m_dir / "sound.wav");
    Put("input.txt", c.input);
    const RunResult result = Run({}, 20, m_dir / "cd");
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
    EXPECT_EQ(result.boxes, "");
    CDib frame;
    Capture(frame);
    EXPECT_EQ(PixelAt(frame, 5, 5), c.band) << "the screen's title band";
    EXPECT_EQ(PixelAt(frame, 565, 475), c.lamp) << "the lamp";
    EXPECT_EQ(PixelAt(frame, 530, 375), 0x2E8B57u) << "the button, up again";
    const std::vector<int16_t> played = wave_test::Samples16(wave_test::CapturedData((m_dir / "sound.wav").string()));
    const bool sounded = std::any_of(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    EXPECT_EQ(sounded, c.sound) << played.size() << " samples captured";
  }
}

// The showcase on a machine without a sound device: no dummy driver and no
// capture, so the program meets the system's sound output as it is (where
// this machine has a sound card, a driver that does not exist stands in
// for none). It plays silently to its tick limit: the button's click shows
// the lamp and starts the chime, no box asks about the sound card, and
// standard error says once, in the program's name, that sound plays
// silently.
TEST_F(ReelplayEndToEndTest, WithoutASoundDeviceTheShowcasePlaysSilently) {
  CopyShowcase();
  m_unset = {"SDL_AUDIODRIVER", "ALSOFT_DRIVERS", "AUDIODEV"};
  std::error_code noCards;
  if (fs::exists("/dev/snd", noCards)) m_extraEnv = {"SDL_AUDIODRIVER=no-such-driver"};
  m_maxTicks = 100;
  Put("input.txt", "600 move 150 400\n900 move 600 390\n1000 button down left 600 390\n1100 button up left 600 390\n");
  const RunResult result = Run({}, 20, m_dir / "cd");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  EXPECT_EQ(result.boxes, "");
  // The line names the program, as its other lines on standard error do.
  const size_t notice = result.errors.find("Reelplay: no sound device (");
  ASSERT_NE(notice, std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("Reelplay: no sound device (", notice + 1), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("zwin: no sound device"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("sound plays silently\n", notice), std::string::npos) << result.errors;
  CDib frame;
  Capture(frame);
  EXPECT_EQ(PixelAt(frame, 565, 475), 0x32C850u) << "the lamp, lit by the click";
}

// Without a script there is nothing to play: the box, then exit code 1 at
// once, not an empty screen waiting to be closed.
TEST_F(ReelplayEndToEndTest, AFolderWithoutItsScriptEndsAfterTheMessage) {
  fs::create_directories(m_dir / "empty");
  const auto begun = std::chrono::steady_clock::now();
  const RunResult result = Run({}, 20, m_dir / "empty", 60);
  EXPECT_EQ(result.exitCode, 1) << result.errors;
  EXPECT_NE(result.boxes.find("Opening script error: run.rps"), std::string::npos) << result.boxes;
  EXPECT_NE(result.errors.find("Reelplay: run.rps: cannot open the script: not found"), std::string::npos)
      << result.errors;
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
}

// The script's own file of a fault, as the fuzz campaign found it: the
// regression input of the script fuzz target.
std::string Regression(const std::string& name) {
  return ReadFile(fs::path(ZUV_SOURCE_DIR) / "tests" / "fuzz" / "regressions" / "rpscript" / name);
}

// A group that holds a picture without a name, a named picture and a locked
// button is shown whole with DISPLAY EVERYBODY EVERYGROUP; its kill erases
// both pictures (the one without a name stayed on screen) and leaves the
// locked button, as locking does. The next script's own repeating timer
// with the button's id is then killed by its KILL at once: the button that
// outlived its group does not stand in for it.
TEST_F(ReelplayEndToEndTest, AGroupsKillErasesEveryPictureItHeldAndItsLockedMemberStandsForNoOther) {
  using sprite_test::AsString;
  using sprite_test::SolidPng;
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00C000, kBlue = 0x0000FF;
  Put("cd/RED.BMP", SolidBmp(40, 20, kRed));
  Put("cd/GREEN.BMP", SolidBmp(40, 20, kGreen));
  Put("cd/UP.PNG", AsString(SolidPng(60, 30, kBlue)));
  Put("cd/DOWN.PNG", AsString(SolidPng(60, 30, kBlue)));
  Put("cd/LATER.RPS",
      "[Variables]\r\nFired= 0\r\nAtKill= 0\r\n"
      "[Object clock]\r\ntype= Timer\r\nname= 3\r\nDuration= 100\r\nMode= TRUE\r\nAction= 5\r\n"
      "[Action 0]\r\nname= 0\r\nmessage= TIMERON 3 N\r\nwaitMS= 550\r\nmessage= KILL 1 N { 3 }\r\n"
      "waitMS= 100\r\noperation= AtKill \"Fired\"\r\nwaitMS= 1000\r\n"
      "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"AtKill\" &AtKill }\r\n"
      "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"AtEnd\" &Fired }\r\n"
      "message= EXIT 1 N\r\n"
      "[Action 5]\r\nname= 5\r\noperation= Fired \"Fired+1\"\r\n");
  const std::string group =
      "[Group pictures]\r\nname= 16385\r\nparam= 0\r\n"
      "[Object nameless]\r\ntype= Bitmap\r\npos= 100 100\r\nfilename= \"D:\\RED.BMP\"\r\n"
      "[Object named]\r\ntype= Bitmap\r\nname= 2\r\npos= 300 100\r\nfilename= \"D:\\GREEN.BMP\"\r\n"
      "[Object keep]\r\ntype= Button\r\nname= 3\r\npos= 500 300\r\nMode= 0\r\n"
      "State= \"D:\\UP.PNG\" \"D:\\DOWN.PNG\"\r\n[End of the group]\r\n"
      "[Object pictures]\r\ntype= GROUP 16385\r\nname= 12\r\npos= 0 0\r\nInitOnCall= FALSE\r\n";
  struct Case {
    const char* name;
    bool kill;
  };
  m_maxTicks = 400;
  for (const Case& c : {Case{"the group lives", false}, Case{"the group killed", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove(m_dir / "frame.png");
    fs::remove_all(m_dir / "config");
    Put("cd/run.rps", group + "[Action 0]\r\nname= 0\r\nmessage= FADETOPALETTE 16383 N { 1 0 0 }\r\n"
                              "message= DISPLAY EVERYBODY EVERYGROUP { -1 -1 }\r\nmessage= LOCK 3 12\r\n"
                              "waitMS= 200\r\n" +
                              std::string(c.kill ? "message= KILL 1 N { 12 }\r\n" : "") +
                              "waitMS= 200\r\nmessage= DELETEALLACTIONS 1 N\r\n"
                              "message= INTERPRET 16382 N { \"D:\\LATER.RPS\" }\r\n");
    const RunResult result = Run({"-FILE:D:\\run.rps"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.boxes, "");
    CDib frame;
    Capture(frame);
    EXPECT_EQ(PixelAt(frame, 110, 110), c.kill ? 0u : kRed) << "the picture without a name";
    EXPECT_EQ(PixelAt(frame, 310, 110), c.kill ? 0u : kGreen) << "the named picture";
    EXPECT_EQ(PixelAt(frame, 520, 310), kBlue) << "the locked button";

    zwin::RegistryStore& store = zwin::RegistryStore::Get();
    store.SetFolder((m_dir / "config" / "registry").string());
    zwin::RegistryStore::Value atKill, atEnd;
    EXPECT_EQ(store.QueryValue(1, "Software\\Corvane\\Demo", "AtKill", atKill), 0);
    EXPECT_EQ(store.QueryValue(1, "Software\\Corvane\\Demo", "AtEnd", atEnd), 0);
    store.SetFolder("");
    EXPECT_NE(atKill.data, "0") << "the timer fired before its kill";
    EXPECT_EQ(atEnd.data, atKill.data) << "and not after it";
  }
}

// Three zones with a cursor, one over another, and the pointer moved over
// them (the fuzz campaign's input, with the showcase's hand cursor beside
// it): the program plays to its tick limit (it wrote past the cursor stack
// at the third zone).
TEST_F(ReelplayEndToEndTest, ThreeZonesWithACursorUnderThePointerPlayToTheEnd) {
  fs::copy_file(fs::path(ZUV_SHOWCASE_DIR) / "HAND.CUR", m_dir / "cd" / "HAND.CUR");
  const std::string script = Regression("rpscript-three-cursors.rps");
  ASSERT_NE(script.find("cursor= \"HAND.CUR\""), std::string::npos) << script;
  Put("cd/run.rps", script);
  m_maxTicks = 60;
  const RunResult result = Run({}, 20, m_dir / "cd");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  EXPECT_EQ(result.boxes, "");
  EXPECT_EQ(result.errors.find("Reelplay: "), result.errors.find("Reelplay: stopped after")) << result.errors;
}

// An action 0 that INTERPRETs a script that cannot be opened, once or twice
// (a misspelt name): one box for each, and the presentation plays on to its
// tick limit. The INTERPRETs ran action 0 again, the runs doubling every
// second tick with two of them.
TEST_F(ReelplayEndToEndTest, AnInterpretOfAMissingScriptShowsOneBoxAndPlaysOn) {
  const std::string twice = Regression("rpscript-interpret-missing-twice.rps");
  const std::string interpret = "message= INTERPRET 16382 N { \"Q:\\MISSING.RPS\" }\n";
  ASSERT_NE(twice.find(interpret + interpret), std::string::npos) << twice;
  const std::string once = twice.substr(0, twice.find(interpret) + interpret.size());
  m_maxTicks = 60;
  for (const auto& [count, script] : {std::pair<size_t, std::string>{1, once}, {2, twice}}) {
    SCOPED_TRACE(count);
    fs::remove(m_dir / "boxes.txt");
    Put("cd/run.rps", script);
    const auto begun = std::chrono::steady_clock::now();
    const RunResult result = Run({"-FILE:D:\\run.rps"}, 20, {}, 120);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(60));
    EXPECT_EQ(result.exitCode, 3) << result.errors;
    size_t boxes = 0;
    for (size_t at = result.boxes.find("Opening script error: Q:\\MISSING.RPS"); at != std::string::npos;
         at = result.boxes.find("Opening script error: Q:\\MISSING.RPS", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, count) << result.boxes;
    EXPECT_NE(result.errors.find("Reelplay: stopped after"), std::string::npos) << result.errors;
  }
}

// REMOVEVAR "Kept" and then an INTERPRET of a script that cannot be opened:
// the current script stays in force with its variable, so the action that
// writes "Kept" afterwards finds it, and the presentation ends as the same
// script without the INTERPRET does (it lost "Kept" and ended with 1 on a
// "Variable Kept not found" box).
TEST_F(ReelplayEndToEndTest, AFailedInterpretKeepsTheVariablesRemoveVarQueued) {
  const std::string script = Regression("rpscript-removevar-then-missing-interpret.rps");
  const std::string interpret = "message= INTERPRET 16382 N { \"Q:\\MISSING.RPS\" }\r\n";
  const size_t at = script.find(interpret);
  ASSERT_NE(at, std::string::npos) << script;
  const std::string without = script.substr(0, at) + script.substr(at + interpret.size());
  m_maxTicks = 400;
  for (const auto& [interpreted, text] : {std::pair<bool, std::string>{true, script}, {false, without}}) {
    SCOPED_TRACE(interpreted ? "with the INTERPRET" : "without it");
    fs::remove(m_dir / "boxes.txt");
    fs::remove_all(m_dir / "config");
    Put("cd/run.rps", text);
    const RunResult result = Run({"-FILE:D:\\run.rps"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.boxes.find("Variable Kept not found"), std::string::npos) << result.boxes;
    EXPECT_EQ(result.boxes.find("Opening script error: Q:\\MISSING.RPS") != std::string::npos, interpreted)
        << result.boxes;
    zwin::RegistryStore& store = zwin::RegistryStore::Get();
    store.SetFolder((m_dir / "config" / "registry").string());
    zwin::RegistryStore::Value kept, done;
    EXPECT_EQ(store.QueryValue(1, "Software\\Demo", "Kept", kept), 0);
    EXPECT_EQ(store.QueryValue(1, "Software\\Demo", "Done", done), 0);
    store.SetFolder("");
    EXPECT_EQ(kept.data, "5");
    EXPECT_EQ(done.data, "yes");
  }
}

// A first script that makes nothing leaves the window black: one line on
// standard error names the script and says so, and the program goes on (to
// its tick limit here) with the window black. A script with anything that
// can show or do something (a start-up message, an object, an action) gets
// no such line.
TEST_F(ReelplayEndToEndTest, AScriptWithNothingToShowIsNamedOnStandardError) {
  Put("cd/PICS/BLUE.BMP", SolidBmp(800, 600, 0x0000C0));
  struct Case {
    const char* name;
    const char* script;
    bool nothing;
    uint32_t centre;  // the window's centre at the end
  };
  const Case cases[] = {
      {"an empty file", "", true, 0},
      {"comments, blank lines and variables", "; the first screen\r\n\r\n[Variables]\r\nX= 1\r\n", true, 0},
      {"a start-up section that shows a picture",
       "[Startup]\r\nSETBACKGROUND 16383 N { \"D:\\PICS\\BLUE.BMP\" }\r\nFADETOPALETTE 16383 N { 1 0 0 }\r\n", false,
       0x0000C0},
      {"a timer", "[Object t]\r\ntype= Timer\r\nname= 5\r\nDuration= 100000\r\nAction= 3\r\n", false, 0},
      {"an action", "[Variables]\r\nX= 1\r\n[Action 0]\r\nname= 0\r\noperation= X \"X+1\"\r\n", false, 0},
  };
  m_maxTicks = 30;
  const std::string line = "Reelplay: D:\\run.rps: the script has nothing to show";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(m_dir / "frame.png");
    Put("cd/run.rps", c.script);
    const RunResult result = Run({"-FILE:D:\\run.rps"});
    EXPECT_EQ(result.exitCode, 3) << result.errors;
    EXPECT_EQ(result.boxes, "");
    const size_t at = result.errors.find(line);
    EXPECT_EQ(at != std::string::npos, c.nothing) << result.errors;
    if (c.nothing) {
      EXPECT_NE(result.errors.find("the window stays black\n", at), std::string::npos) << result.errors;
      EXPECT_EQ(result.errors.find(line, at + 1), std::string::npos) << "said once: " << result.errors;
    }
    CDib frame;
    Capture(frame);
    EXPECT_EQ(PixelAt(frame, 400, 300), c.centre);
    EXPECT_EQ(PixelAt(frame, 5, 5), c.centre);
  }
}

// Without a display the program says so at once and ends with exit code 1,
// before any window or script. First as a person meets it: in the
// showcase's folder with none of DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER
// and ZWIN_BACKEND set and nothing forced (SDL by itself would choose its
// offscreen driver and the program would wait unseen for ever); then with
// an X11 driver asked for and no X server to open.
TEST_F(ReelplayEndToEndTest, WithoutADisplayItSaysSoAndEnds) {
  CopyShowcase();
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    const char* why;
  };
  const Case cases[] = {
      {"nothing set", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {"an X11 driver asked for", {"SDL_VIDEODRIVER=x11"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_unset = {"ZWIN_BACKEND", "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    m_extraEnv = c.settings;
    const auto begun = std::chrono::steady_clock::now();
    const RunResult result = Run({}, 0, m_dir / "cd", 30);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(15));
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    EXPECT_NE(result.errors.find(std::string("Reelplay: there is no display to show the presentation on (") + c.why),
              std::string::npos)
        << result.errors;
    for (const char* advice : {"set SDL_VIDEODRIVER=kmsdrm", "set SDL_VIDEODRIVER=offscreen"})
      EXPECT_NE(result.errors.find(advice), std::string::npos) << result.errors;
    EXPECT_EQ(result.boxes, "");
    EXPECT_FALSE(fs::exists(m_dir / "frame.png"));
  }
}

// Full screen on a screen larger than the picture (1280 x 1024): the 800 x
// 600 picture shows unscaled at the centre, from (240, 212), with black
// bands all round, and the mouse is mapped through the bands: a click on
// the button where it shows lights the lamp.
TEST_F(ReelplayEndToEndTest, OnALargerScreenThePictureIsCentredBetweenBandsAndTheMouseFollowsIt) {
  CopyShowcase();
  m_unset = {"ZWIN_SCREEN"};
  m_extraEnv = {"ZWIN_SCREEN=1280x1024"};
  m_maxTicks = 100;
  constexpr int kLeft = 240, kTop = 212;
  Put("input.txt", "600 move 390 612\n900 move 840 602\n1000 button down left 840 602\n"
                   "1100 button up left 840 602\n");
  const RunResult result = Run({}, 20, m_dir / "cd");
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  EXPECT_EQ(result.boxes, "");
  EXPECT_EQ(PngSize(ReadFile(m_dir / "frame.png")), (std::pair<uint32_t, uint32_t>{1280, 1024}));
  CDib frame;
  Capture(frame);
  int lit = 0;
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1280; ++x)
      if (x < kLeft || x >= kLeft + 800 || y < kTop || y >= kTop + 600) lit += PixelAt(frame, x, y) != 0;
  EXPECT_EQ(lit, 0) << "band pixels that are not black";
  EXPECT_EQ(PixelAt(frame, kLeft, kTop), 0x0A1432u) << "the title band's corner";
  EXPECT_EQ(PixelAt(frame, kLeft + 799, kTop), 0x0A1432u) << "the title band's other corner";
  EXPECT_EQ(PixelAt(frame, kLeft + 200, kTop + 22), 0xF0F0F0u) << "the title's first letter";
  EXPECT_EQ(PixelAt(frame, kLeft + 530, kTop + 375), 0x2E8B57u) << "the button";
  EXPECT_EQ(PixelAt(frame, kLeft + 565, kTop + 475), 0x32C850u) << "the lamp, lit by the click";
}

}  // namespace
