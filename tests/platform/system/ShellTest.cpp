/*
 * Exercises the layer's shell emulation: opening documents and links, finding executables, the
 * Windows and system folders, special folders taken from XDG settings, the folder chooser,
 * desktop-entry Exec quoting, and shortcuts saved as desktop entries. The fixture builds on
 * SystemTest's temporary tree and drive map. It sends every launch to a RecordingLauncher, so the
 * tests read the argument vector instead of starting programs. It also points the desktop and
 * programs special folders into the tree. TearDown clears those settings before SystemTest removes
 * the tree, so no later test sees folders that no longer exist.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "SystemTestSupport.h"
#include "win/system.h"

namespace {

class ShellTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    zwin::SetLauncher(&recorder_);
    // The opener has to be a program that can be found, as the end of the first test shows: a
    // missing opener turns every open into SE_ERR_NOASSOC.
    zwin::SetShellOpener("/usr/bin/true");
    MakeDir(Host("desktop"));
    MakeDir(Host("programs"));
    zwin::SetSpecialFolder(CSIDL_DESKTOPDIRECTORY, Host("desktop"));
    zwin::SetSpecialFolder(CSIDL_PROGRAMS, Host("programs"));
  }
  void TearDown() override {
    // Cleared before the base TearDown, because the base TearDown deletes the folders these
    // settings name.
    zwin::SetShellOpener("");
    zwin::SetSpecialFolder(CSIDL_DESKTOPDIRECTORY, "");
    zwin::SetSpecialFolder(CSIDL_PROGRAMS, "");
    SystemTest::TearDown();
  }
  zwin::RecordingLauncher recorder_;
};

// Each case states the return value and the single argument the opener receives after the opener
// path. A null argument means the request is refused before anything starts. 42 is the success
// value, above 32 like a real instance handle. URL schemes are matched in any case and passed on
// unchanged, shell characters included. DOS paths are matched case-insensitively to the file on
// disk. Relative paths resolve against the current folder, which SetUp puts on drive D. "-rf"
// becomes a full host path, so the opener never receives a leading dash.
TEST_F(ShellTest, OpenDecidesTheResultBeforeStarting) {
  MakeDir(Host("d/Docs"));
  WriteFile(Host("d/Docs/Read Me.txt"), "x");
  WriteFile(Host("d/-rf"), "x");
  struct Case {
    const char* text;
    int result;
    const char* argument;  // what the opener gets; null: not started
  };
  const std::string readMe = Host("d/Docs/Read Me.txt");
  const std::string dashed = Host("d/-rf");
  // "D:\..\..\etc\passwd" expects SE_ERR_PNF: ".." does not climb above a drive root. "Q:" is not
  // in the drive map, so it gives the same result.
  const Case cases[] = {
      {"http://example.com/a?b=1&c=$(id)", 42, "http://example.com/a?b=1&c=$(id)"},
      {"HTTPS://example.com", 42, "HTTPS://example.com"},
      {"mailto:someone@example.com", 42, "mailto:someone@example.com"},
      {"javascript:alert(1)", SE_ERR_NOASSOC, nullptr},
      {"gopher://old", SE_ERR_NOASSOC, nullptr},
      {"D:\\docs\\READ ME.TXT", 42, readMe.c_str()},
      {"docs\\read me.txt", 42, readMe.c_str()},
      {"-rf", 42, dashed.c_str()},
      {"D:\\docs\\missing.txt", SE_ERR_FNF, nullptr},
      {"D:\\nofolder\\missing.txt", SE_ERR_PNF, nullptr},
      {"D:\\..\\..\\etc\\passwd", SE_ERR_PNF, nullptr},
      {"Q:\\x.txt", SE_ERR_PNF, nullptr},
      {"", SE_ERR_FNF, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the request count belongs to this one call only.
    recorder_.Clear();
    EXPECT_EQ(zwin::ShellOpen(c.text), c.result) << c.text;
    auto requests = recorder_.Requests();
    if (!c.argument) {
      EXPECT_TRUE(requests.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(requests.size(), 1u) << c.text;
    EXPECT_EQ(requests[0].argv, (std::vector<std::string>{"/usr/bin/true", c.argument})) << c.text;
  }
  // Only the "open" verb; the result is a handle value above 32 on success.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", "http://x", nullptr, nullptr, 1)),
            SE_ERR_NOASSOC);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "http://x", nullptr, nullptr, 1)), 42);
  // A null verb is treated like "open".
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "http://x", nullptr, nullptr, 1)), 42);
  zwin::SetShellOpener("no-such-opener-program");
  EXPECT_EQ(zwin::ShellOpen("http://x"), SE_ERR_NOASSOC);
}

// Matching is case-insensitive within the one given folder. On success the result holds the DOS
// path in its on-disk case, here "C:\App\Setup.exe". On failure the result is emptied. A name
// containing "..", or one that names a folder, gives SE_ERR_FNF. A folder that climbs above the
// drive root gives SE_ERR_PNF.
TEST_F(ShellTest, FindExecutableLooksInOneFolder) {
  MakeDir(Host("c/App"));
  WriteFile(Host("c/App/Setup.exe"), "x");
  char result[MAX_PATH];
  EXPECT_GT(reinterpret_cast<intptr_t>(FindExecutableA("SETUP.EXE", "C:\\app", result)), 32);
  EXPECT_STREQ(result, "C:\\App\\Setup.exe");
  EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("other.exe", "C:\\app", result)), SE_ERR_FNF);
  EXPECT_STREQ(result, "");
  EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("..\\x", "C:\\app", result)), SE_ERR_FNF);
  EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("App", "C:\\", result)), SE_ERR_FNF);  // a folder
  EXPECT_EQ(reinterpret_cast<intptr_t>(FindExecutableA("x", "C:\\..\\..", result)), SE_ERR_PNF);
}

TEST_F(ShellTest, WindowsAndSystemFoldersAreEmulated) {
  char buf[MAX_PATH];
  // 10 is the length of "C:\WINDOWS" without its terminator. The system folder adds "\SYSTEM",
  // giving 17. With a 5-byte buffer the call returns 11, the length plus the terminator.
  EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 10u);
  EXPECT_STREQ(buf, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 17u);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(GetWindowsDirectoryA(buf, 5), 11u);  // too small: the size needed
  EXPECT_TRUE(Exists(Host("c/WINDOWS/SYSTEM")));
  // The Windows folder follows the configured DOS path through the drive map: "D:\Win" maps to the
  // host folder d/Win.
  zwin::SystemConfig::SetWindowsDirectory("D:\\Win");
  EXPECT_EQ(zwin::WindowsFolderHost(), Host("d/Win"));
}

TEST_F(ShellTest, SpecialFoldersFollowXdg) {
  // The fixture's overrides are cleared, so the lookup falls through to the XDG files and
  // environment set up below.
  zwin::SetSpecialFolder(CSIDL_DESKTOPDIRECTORY, "");
  zwin::SetSpecialFolder(CSIDL_PROGRAMS, "");
  std::string home = Host("home");
  MakeDir(home);
  MakeDir(home + "/.config");
  MakeDir(home + "/Schreibtisch");
  MakeDir(home + "/share");
  MakeDir(home + "/share/applications");
  // $HOME inside the quoted value is expanded to the HOME set below. The programs folder comes
  // from $XDG_DATA_HOME/applications instead.
  WriteFile(home + "/.config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  // HOME is saved so that it can be put back at the end, where XDG_DATA_HOME is also removed
  // again.
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
  char path[MAX_PATH];
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_EQ(std::string(path), home + "/Schreibtisch");
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE));
  EXPECT_EQ(std::string(path), home + "/share/applications");
  // Without the user-dirs entry, ~/Desktop; when that is missing too, nothing.
  WriteFile(home + "/.config/user-dirs.dirs", "");
  // With the entry gone, the fallback is ~/Desktop, which does not exist yet. The call therefore
  // fails and leaves an empty path. Once the folder is made, CSIDL_DESKTOP resolves to it.
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_STREQ(path, "");
  MakeDir(home + "/Desktop");
  EXPECT_EQ(zwin::SpecialFolder(CSIDL_DESKTOP), home + "/Desktop");
  setenv("HOME", savedHome.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
}

TEST_F(ShellTest, FolderChooserIsInjectedAndSpeaksDos) {
  MakeDir(Host("c/Games"));
  zwin::ScriptedFolderChooser chooser;
  chooser.answerOk = true;
  chooser.answer = Host("c/Games");
  zwin::SetChooser(&chooser);
  // The DOS start folder is handed to the chooser as a host path. The host answer comes back as a
  // DOS path in on-disk case. The prompt reaches the chooser unchanged, markup and leading dashes
  // included.
  EXPECT_EQ(zwin::ChooseFolder("<b>Choose</b> --help", "c:\\games"), "C:\\Games");
  ASSERT_EQ(chooser.prompts.size(), 1u);
  EXPECT_EQ(chooser.prompts[0], "<b>Choose</b> --help");
  EXPECT_EQ(chooser.initialFolders[0], Host("c/Games"));
  chooser.answer = Host("outside");  // on no drive: a cancel
  EXPECT_EQ(zwin::ChooseFolder("x", "C:\\"), "");
  chooser.answerOk = false;
  EXPECT_EQ(zwin::ChooseFolder("x", "C:\\"), "");

  // The real chooser never waits for a person while launches are off.
  zwin::SetChooser(nullptr);
  // With launches off and no chooser injected, the existing start folder is returned unchanged,
  // and a missing one gives "".
  zwin::SystemConfig::SetExecAllowed(0);
  EXPECT_EQ(zwin::ChooseFolder("x", "C:\\Games"), "C:\\Games");
  EXPECT_EQ(zwin::ChooseFolder("x", "C:\\Nothing"), "");
}

TEST_F(ShellTest, DialogChooserRunsZenityWithAnArgumentVector) {
  // A stand-in zenity records its arguments, one per line, and answers a folder.
  MakeDir(Host("tools"));
  MakeDir(Host("c/Picked"));
  // The script appends each argument it gets to args.txt, one per line. It then prints the host
  // path of c/Picked, which ChooseFolder must turn into "C:\Picked".
  WriteFile(Host("tools/zenity"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + Host("args.txt") +
                                      "\"; done\necho \"" + Host("c/Picked") + "\"\n");
  chmod(Host("tools/zenity").c_str(), 0755);
  std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  const char* savedDisplay = getenv("DISPLAY");
  std::string display = savedDisplay ? savedDisplay : "";
  // Prepending the tools folder makes this script the zenity found first. DISPLAY is set so that
  // the dialog is attempted at all. Both variables are restored right after the call.
  setenv("PATH", (Host("tools") + ":" + savedPath).c_str(), 1);
  setenv("DISPLAY", ":99", 1);
  MakeDir(Host("c/Start"));
  EXPECT_EQ(zwin::ChooseFolder("--help <i>x</i>", "C:\\start"), "C:\\Picked");
  setenv("PATH", savedPath.c_str(), 1);
  if (savedDisplay) setenv("DISPLAY", display.c_str(), 1);
  else unsetenv("DISPLAY");
  std::string args;
  ASSERT_TRUE(ReadFile(Host("args.txt"), args));
  // The prompt stays inside --title=, so its "--help" is never read as an option. The start folder
  // is passed as a host path with a trailing slash.
  EXPECT_EQ(args, "--file-selection\n--directory\n--title=--help <i>x</i>\n--filename=" + Host("c/Start") + "/\n");
}

// The quoting follows these rules. A plain argument stays as it is. An empty argument, or one with
// spaces or other special characters, is wrapped in double quotes. "%" is doubled even outside
// quotes. Inside quotes, double quote, "$", backtick and backslash each get a backslash. Every
// case must split back into exactly the one original argument.
TEST(ShortcutExec, QuotesByTheDesktopEntryRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"100%", "100%%"},
      {"a\"b", "\"a\\\"b\""},
      {"$HOME", "\"\\$HOME\""},
      {"`id`", "\"\\`id\\`\""},
      {"C:\\dir", "\"C:\\\\dir\""},
      {"50% off", "\"50%% off\""},
      {"a;b", "\"a;b\""},
  };
  for (const auto& [arg, quoted] : cases) {
    EXPECT_EQ(zwin::QuoteExecArgument(arg), quoted) << arg;
    std::vector<std::string> back;
    ASSERT_TRUE(zwin::SplitExecLine(zwin::QuoteExecArgument(arg), back));
    EXPECT_EQ(back, std::vector<std::string>{arg});
  }
  std::vector<std::string> args;
  // An unclosed quote makes the line fail to split.
  EXPECT_FALSE(zwin::SplitExecLine("prog \"open", args));
  EXPECT_TRUE(zwin::SplitExecLine("prog %f x", args));  // field codes of other writers name nothing
  EXPECT_EQ(args, (std::vector<std::string>{"prog", "x"}));
}

TEST_F(ShellTest, ShortcutsRoundTripAndRefuseInjection) {
  MakeDir(Host("c/My Game"));
  WriteFile(Host("c/My Game/game"), "x");
  zwin::Shortcut s;
  s.target = "C:\\My Game\\game";
  // The arguments mix quoting, "%", a shell variable and a backslash, to cover each escape rule at
  // once.
  s.arguments = R"(-level "two words" 100% $HOME back\slash)";
  s.workingDirectory = "C:\\My Game";
  s.icon = "C:\\My Game\\game";
  ASSERT_TRUE(zwin::SaveShortcut("Play It.lnk", s));
  std::string text;
  ASSERT_TRUE(ReadFile(Host("desktop/Play It.desktop"), text));
  // The target becomes its quoted host path. Backslashes appear doubled once more because the
  // key's value is string-escaped on top of the Exec quoting. For example, back\slash becomes
  // "back\\\\slash" in the file text.
  EXPECT_NE(text.find("Exec=\"" + Host("c/My Game/game") + "\" -level \"two words\" 100%% \"\\\\$HOME\" "
                      "\"back\\\\\\\\slash\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Name=Play It\n"), std::string::npos);
  EXPECT_NE(text.find("Path=" + Host("c/My Game") + "\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(Host("desktop/Play It.desktop").c_str(), &st), 0);
  // The entry is written with mode 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  zwin::Shortcut back;
  ASSERT_TRUE(zwin::LoadShortcut("Play It.lnk", back));
  EXPECT_EQ(back.target, "C:\\My Game\\game");
  // The arguments are compared after splitting, because the loaded text may quote differently from
  // the saved text while still naming the same arguments.
  EXPECT_EQ(zwin::SplitCommandLine("x " + back.arguments), zwin::SplitCommandLine("x " + s.arguments));
  EXPECT_EQ(back.workingDirectory, "C:\\My Game");

  // A line break in any field would add lines to the file.
  for (std::string zwin::Shortcut::*field :
       {&zwin::Shortcut::target, &zwin::Shortcut::arguments, &zwin::Shortcut::workingDirectory,
        &zwin::Shortcut::icon}) {
    zwin::Shortcut bad = s;
    bad.*field += "\nExec=evil";
    EXPECT_FALSE(zwin::SaveShortcut("bad.lnk", bad));
  }
  EXPECT_FALSE(Exists(Host("desktop/bad.desktop")));
  zwin::Shortcut outside = s;
  // A target that climbs above the drive root is refused as well.
  outside.target = "C:\\..\\..\\bin\\sh";
  EXPECT_FALSE(zwin::SaveShortcut("out.lnk", outside));
}

// A bare name lands in the desktop folder, and ".lnk" in any case becomes ".desktop". A name
// without ".lnk" keeps its name. Full host paths are accepted only inside the desktop or programs
// folder, with either separator. A DOS path on a mapped drive is also accepted. Names with
// subfolders, "..", a line break or no text at all are refused, as are paths outside those places.
TEST_F(ShellTest, ShortcutNamesStayInTheirFolders) {
  std::string host;
  const std::pair<std::string, std::string> accepted[] = {
      {"Game.lnk", Host("desktop/Game.desktop")},
      {"Game.LNK", Host("desktop/Game.desktop")},
      {"Readme", Host("desktop/Readme")},
      {Host("desktop") + "\\Game.lnk", Host("desktop/Game.desktop")},
      {Host("programs") + "/Game.lnk", Host("programs/Game.desktop")},
      {"C:\\Links\\Game.lnk", Host("c/Links/Game.desktop")},
  };
  for (const auto& [name, expected] : accepted) {
    EXPECT_TRUE(zwin::ShortcutLocation(name, host)) << name;
    EXPECT_EQ(host, expected) << name;
  }
  const std::string refused[] = {
      "..\\..\\.config\\autostart\\x.lnk",
      "sub\\x.lnk",
      "..",
      Host("desktop") + "/../outside/x.lnk",
      Host("outside") + "/x.lnk",
      "C:\\..\\..\\x.lnk",
      "line\nbreak.lnk",
      "",
  };
  for (const std::string& name : refused) EXPECT_FALSE(zwin::ShortcutLocation(name, host)) << name;
}

}  // namespace
