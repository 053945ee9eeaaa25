// The system commands against the platform's doubles and a sandbox:
// programs with literal argument vectors, the wait for a program with its
// own completion event, shell open and its failure texts, files and folders
// inside the drive roots, the registry, shortcuts, the folder chooser and the
// script's variables.
#include "Builtins.h"
#include "SystemTestSupport.h"

namespace {
using system_test::CGateLauncher;
using system_test::Eventually;

// Adds an executable script at C:\BIN\tool.exe to the base fixture, so the launch and search tests
// have a program the path lookups can find; m_tool keeps the host path that Put returns, which the
// expected argument vectors compare against.
class CSystemCommandsTestWithTool : public CSystemCommandsTest {
 public:
  CSystemCommandsTestWithTool() { m_tool = Put("C/BIN/tool.exe", "#!/bin/sh\n", 0755); }
  std::string m_tool;
};

// SPAWN splits its text at spaces, keeps double-quoted groups whole and turns \" into a quote, but
// $( ), ;, backticks and | stay plain argument text; the first word becomes the program's host
// path.
TEST_F(CSystemCommandsTestWithTool, SpawnRunsItsCommandLineAsALiteralArgumentVector) {
  Send("SPAWN", CTokenList{R"x(C:\BIN\tool.exe "a b" "c\"d" -x $(id);rm `ls` |more)x"});
  ASSERT_EQ(Launches().size(), 1u);
  const zwin::LaunchRequest request = Launches()[0];
  EXPECT_EQ(request.argv, (std::vector<std::string>{m_tool, "a b", "c\"d", "-x", "$(id);rm", "`ls`", "|more"}));
  // SPAWN's launch is not detached, unlike the CREATE_PROCESS launches in the next test.
  EXPECT_FALSE(request.detached);
  // The program has ended: the main loop does not wait for a focus change.
  EXPECT_TRUE(Eventually([&] { return !m_commands.IsWaitingForProcess(); }));

  // Empties the recorded launches so the checks below see only what the next sends start.
  m_launcher.Clear();
  // A program that does not exist is not launched at all.
  Send("SPAWN", CTokenList{R"(C:\BIN\missing.exe now)"});
  EXPECT_TRUE(Launches().empty());
  EXPECT_FALSE(m_commands.IsWaitingForProcess()) << "nothing started, nothing to wait for";
  Send("SPAWN", CTokenList{std::string(300, 'x')});
  EXPECT_TRUE(Launches().empty()) << "a command line longer than its buffer is refused, not cut";
}

// Unlike SPAWN, these commands never split at spaces, so "C:\My Apps\tool.exe" is one path and
// "tool.exe -x" names a file that does not exist.
TEST_F(CSystemCommandsTestWithTool, SpawnWaitAndCreateProcessTakeTheWholeTextAsTheProgram) {
  const std::string spaced = Put("C/My Apps/tool.exe", "", 0755);
  Send("SPAWN_WAIT", CTokenList{R"(C:\My Apps\tool.exe)"});
  Send("SPAWN_WAIT", CTokenList{R"(C:\BIN\tool.exe -x)"});  // no such program: the whole text is the path
  std::filesystem::create_directories(Host("C/WORK"));
  Send("CREATE_PROCESS", CTokenList{R"(C:\BIN\tool.exe)"});
  Send("CREATE_PROCESS", CTokenList{R"(C:\BIN\tool.exe)", R"(C:\WORK)"});
  // With no tokens, CREATE_PROCESS starts nothing.
  Send("CREATE_PROCESS", CTokenList{});

  // Three launches: the spaced SPAWN_WAIT and the two CREATE_PROCESS calls with a program; the
  // "-x" path and the empty token list add none.
  const auto launches = Launches();
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_EQ(launches[0].argv, std::vector<std::string>{spaced});
  EXPECT_FALSE(m_commands.IsWaitingForProcess()) << "SPAWN_WAIT returns once the program has ended";
  // CREATE_PROCESS: no arguments, detached, in the program's folder or the one given.
  EXPECT_EQ(launches[1].argv, std::vector<std::string>{m_tool});
  EXPECT_TRUE(launches[1].detached);
  // With no folder given, the working folder is the one holding the program.
  EXPECT_EQ(launches[1].workingDirectory, Host("C/BIN"));
  EXPECT_EQ(launches[2].workingDirectory, Host("C/WORK"));
}

// The launches here really run, so this checks the argument vector the started program sees rather
// than the recorded request.
TEST_F(CSystemCommandsTestWithTool, SpawnedProgramsReceiveTheirArgumentsLiterally) {
  // The real launcher: touch creates one file per argument it receives.
  zwin::SetLauncher(nullptr);
  zwin::SystemConfig::SetExecAllowed(1);
  // The x delimiter is needed because the text contains )" inside "$(touch pwned)", which would
  // end a plain R"( ) literal early.
  Send("SPAWN", CTokenList{R"x(touch -- "a b" "$(touch pwned)" ";x" "c\"d")x"});
  // Waits for touch to exit before looking for its files.
  EXPECT_TRUE(Eventually([&] { return !m_commands.IsWaitingForProcess(); }));
  // touch runs in the host folder behind C:, so each argument it got becomes a file of exactly
  // that name there.
  for (const char* name : {"a b", "$(touch pwned)", ";x", "c\"d"}) EXPECT_TRUE(Exists(std::string("C/") + name)) << name;
  EXPECT_FALSE(Exists("C/pwned")) << "no shell ever reads the command line";
}

// The gate holds the launched program running until Open is called, and Returned counts the times
// it has ended.
TEST_F(CSystemCommandsTestWithTool, CreateProcessWaitPumpsUntilTheProgramsOwnCompletionEvent) {
  CGateLauncher gate;
  zwin::SetLauncher(&gate);
  // The program "runs" until the window has handled WM_APP+5.
  system_test::g_onWindowMessage = [&gate](UINT message) {
    if (message == WM_APP + 5) gate.Open();
  };
  // Posted before WM_APP+5, yet it must still be queued afterwards: the wait loop dispatches the
  // window's messages but leaves this one for the main loop.
  PostMessageA(m_window, zwin::kHandOverScriptMessage, 0, 0);
  PostMessageA(m_window, WM_APP + 5, 0, 0);
  Send("CREATE_PROCESS_WAIT", CTokenList{R"(C:\BIN\tool.exe -v)"});

  // The wait returned only after handling WM_APP+5 opened the gate and the program ended.
  EXPECT_EQ(gate.Returned(), 1);
  EXPECT_EQ(m_windowMessages, std::vector<UINT>{WM_APP + 5}) << "the hand-over waits for the main loop";
  EXPECT_FALSE(m_commands.IsWaitingForProcess());
  // No close came in, so nothing asked for the window's destruction.
  EXPECT_EQ(m_terminator.destroysPosted, 0);
  const CDrained left = DrainMessages();
  EXPECT_EQ(left.messages, std::vector<UINT>{zwin::kHandOverScriptMessage});
  EXPECT_FALSE(left.quit) << "no quit was posted for the program's end";
  // Puts the recording launcher back for the rest of the fixture.
  zwin::SetLauncher(&m_launcher);
}

// Each pass interrupts a CREATE_PROCESS_WAIT whose program never ends by itself: once with
// WM_CLOSE, once with a quit carrying exit code 7.
TEST_F(CSystemCommandsTestWithTool, ACloseOrAQuitDuringTheWaitEndsItCleanly) {
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "window closed" : "quit posted");
    CRPErrorManager::SetTerminator(&m_terminator);  // clears the quit mark
    m_terminator.destroysPosted = 0;
    CGateLauncher gate;
    zwin::SetLauncher(&gate);
    // Posted before the send, so the wait loop finds it in the queue at once.
    if (close) PostMessageA(m_window, WM_CLOSE, 0, 0);
    else PostQuitMessage(7);
    Send("CREATE_PROCESS_WAIT", CTokenList{R"(C:\BIN\tool.exe)"});
    // The command has returned while the program still runs.
    EXPECT_EQ(gate.Returned(), 0);
    // A close during the wait is answered by one destroy request through the terminator; a quit
    // asks for none.
    EXPECT_EQ(m_terminator.destroysPosted, close ? 1 : 0);
    const CDrained left = DrainMessages();
    // The quit is posted again with its code 7, so the main loop still sees it; after a close no
    // quit is left.
    EXPECT_EQ(left.quit, close ? std::optional<WPARAM>() : std::optional<WPARAM>(7))
        << "a quit that was not the program's goes back to the main loop";
    // Lets the program end so no launch is left running into the next pass or the teardown.
    gate.Open();
    EXPECT_TRUE(Eventually([&] { return gate.Returned() == 1; }));
    zwin::SetLauncher(&m_launcher);
  }
}

// The document is named "-x.pdf" to check that a name starting with a dash reaches the opener as a
// plain argument after the opener's path.
TEST_F(CSystemCommandsTest, ShellExecuteOpensSafelyAndShowsTheFailureTextsOfTheLanguage) {
  const std::string opener = Put("opener", "", 0755);
  zwin::SetShellOpener(opener);
  const std::string document = Put("C/docs/-x.pdf", "%PDF");
  Send("SHELL_EXECUTE", CTokenList{R"(C:\docs\-x.pdf)"});
  ASSERT_EQ(Launches().size(), 1u);
  EXPECT_EQ(Launches()[0].argv, (std::vector<std::string>{opener, document})) << "one argument, never an option";
  EXPECT_TRUE(m_sink.boxes.empty());

  // Each case gives the text sent and the message box expected in each language: a missing file, a
  // missing folder, a path climbing above the drive root (same text as a missing folder), an
  // address with an unknown scheme (shown as an extension) and a web address the opener cannot
  // start.
  struct Case {
    const char* text;
    const char* french;
    const char* english;
  };
  const Case cases[] = {
      {R"(C:\docs\missing.pdf)", "Impossible d'ouvrir le fichier 'C:\\docs\\missing.pdf'",
       "Can't open the file 'C:\\docs\\missing.pdf'"},
      {R"(C:\nowhere\x.pdf)", "Le chemin 'C:\\nowhere\\x.pdf' n'a pas \xE9t\xE9 trouv\xE9.",
       "Path C:\\nowhere\\x.pdf not found"},
      {R"(C:\..\..\etc\passwd)", "Le chemin 'C:\\..\\..\\etc\\passwd' n'a pas \xE9t\xE9 trouv\xE9.",
       "Path C:\\..\\..\\etc\\passwd not found"},
      {"gopher://example.org/x", "Il n'y a pas d'application associ\xE9" "e aux fichiers portant l'extension "
       "'gopher://example.org/x'",
       "There is no associated application for\n the files with the 'gopher://example.org/x' extension"},
      {"http://example.org/", "Il n'y a pas de navigateur install\xE9 ou\ncelui-ci n'est pas d\xE9" "fini par "
       "d\xE9" "faut.", "There is no browser or it is not set for default use"},
  };
  m_launcher.failError = 2;  // the opener cannot be started: the address has no browser
  // The language is read from the program settings at each send, so switching it between passes
  // changes the texts.
  for (const char* language : {"French", "English"}) {
    ProgramSettings().language = language;
    for (const Case& c : cases) {
      m_sink.boxes.clear();
      Send("SHELL_EXECUTE", CTokenList{c.text});
      ASSERT_EQ(BoxTexts().size(), 1u) << c.text;
      EXPECT_EQ(BoxTexts()[0], std::string(language) == "French" ? c.french : c.english);
      // The caption is the same in both languages.
      EXPECT_EQ(m_sink.boxes[0].caption, "Attention");
    }
  }
}

TEST_F(CSystemCommandsTest, RegistryCommandsMakeTheRoundTrip) {
  Text("Result", "");
  Send("SET_REG_KEY_VALUE", CTokenList{"1", R"(Software\Corvane\Demo)", "Played", "yes"});
  // Key path and value name differ in case from the ones written, so the lookup matches regardless
  // of case.
  Send("GET_REG_KEY_VALUE", CTokenList{"1", R"(software\corvane\demo)", "PLAYED", "Result"});
  EXPECT_EQ(TextOf("Result"), "yes");
  // A missing value empties the result variable rather than leaving the old text.
  Send("GET_REG_KEY_VALUE", CTokenList{"1", R"(Software\Corvane\Demo)", "Missing", "Result"});
  EXPECT_EQ(TextOf("Result"), "");

  Send("SET_REG_KEY_VALUE", CTokenList{"7", "Software", "Bad", "root"});  // roots are 0 to 3
  Send("GET_REG_KEY_VALUE", CTokenList{"7", "Software", "Bad", "Result"});
  // The write under the invalid root stored nothing, so the read finds nothing.
  EXPECT_EQ(TextOf("Result"), "");

  // Written again so the erase below has a value to remove.
  Send("SET_REG_KEY_VALUE", CTokenList{"1", R"(Software\Corvane\Demo)", "Played", "yes"});
  Send("ERASE_REG_KEY_VALUE", CTokenList{"1", R"(Software\Corvane\Demo)", "Played"});
  Send("GET_REG_KEY_VALUE", CTokenList{"1", R"(Software\Corvane\Demo)", "Played", "Result"});
  EXPECT_EQ(TextOf("Result"), "");

  // No value name: the last of three components goes as a subkey of the two before.
  HKEY key = nullptr;
  Send("ERASE_REG_KEY_VALUE", CTokenList{"1", R"(Software\Corvane\Demo)", ""});
  // Demo is removed while its parent remains.
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, R"(Software\Corvane\Demo)", 0, KEY_READ, &key), 0);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, R"(Software\Corvane)", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
  // A key with subkeys is never deleted whole.
  Send("DELETE_REG_KEY", CTokenList{"1", "Software"});
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, R"(Software\Corvane)", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
  // With Demo gone the key has no subkeys, so this time it is deleted.
  Send("DELETE_REG_KEY", CTokenList{"1", R"(Software\Corvane)"});
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, R"(Software\Corvane)", 0, KEY_READ, &key), 0);
}

// The registry store is kept in files below config/registry; these checks make sure script texts
// cannot add keys or write files outside it.
TEST_F(CSystemCommandsTest, RegistryTextsNeverChangeOtherKeysOrFiles) {
  Text("Result", "");
  // A value whose text looks like a key line of the store's file stays a value.
  const std::string data = "x\r\n[HKEY_LOCAL_MACHINE\\Evil]\r\n\"Run\"=\"sh\"";
  // The value holds CR/LF and a bracketed key line.
  Send("SET_REG_KEY_VALUE", CTokenList{"1", "Software", "Text", data});
  Send("GET_REG_KEY_VALUE", CTokenList{"1", "Software", "Text", "Result"});
  // It reads back byte for byte, and no HKEY_LOCAL_MACHINE\Evil key appears.
  EXPECT_EQ(TextOf("Result"), data);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Evil", 0, KEY_READ, &key), 0);

  // Malformed key paths are refused; ".." is only a key name, never a folder.
  for (const char* path : {"Soft\r\nware", R"(Software\\Twice)", R"(\Software)", ""})
    Send("SET_REG_KEY_VALUE", CTokenList{"1", path, "v", "x"});
  // A path of ".." parts must not create anything named "outside" anywhere in the sandbox except
  // the sandbox's own "outside" folder itself.
  Send("SET_REG_KEY_VALUE", CTokenList{"1", R"(..\..\..\outside)", "v", "x"});
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_base)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find("outside") == std::string::npos || entry.path() == Host("outside")) << entry.path();
  }
  // The malformed paths did not damage the existing Software key.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), 0);
  RegCloseKey(key);
  // Every file of the store is readable and writable by its owner only (mode 0600).
  for (const auto& entry : std::filesystem::directory_iterator(Host("config/registry"))) {
    struct stat info {};
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
  }
}

// The program's folder is D:\ for the relative sources of the copies.
class CProgramOnD : public CRPPlatformSystemServices {
 public:
  // Gives "D:" with no trailing backslash; relative sources are joined to it.
  std::string ProgramFolder() override { return "D:"; }
};

// A source is taken from the program folder when relative, from the program folder's drive when it
// starts with \, and as given when it has a drive; COPY_FILE_TO_HD writes "1" or "0" into the
// named variable.
TEST_F(CSystemCommandsTest, FileCopiesStayInsideTheDrivesAndTakeRelativeSourcesFromTheProgramFolder) {
  CProgramOnD services;
  // The services object lives on this stack frame, so it is unset again at the end of the test.
  SetSystemServices(&services);
  Put("D/data/a.txt", "alpha");
  Put("outside/secret.txt", "secret");
  std::filesystem::create_directories(Host("C/OUT"));
  Text("Copied", "");
  struct Case {
    const char* source;
    const char* target;
    const char* result;
  };
  const Case cases[] = {
      {R"(data\a.txt)", R"(C:\OUT\a.txt)", "1"},
      {R"(\data\a.txt)", R"(C:\OUT\b.txt)", "1"},
      {R"(D:\data\a.txt)", R"(C:\OUT\c.txt)", "1"},
      {R"(data\missing.txt)", R"(C:\OUT\d.txt)", "0"},
      {R"(..\..\outside\secret.txt)", R"(C:\OUT\e.txt)", "0"},
      {R"(data\a.txt)", R"(C:\..\..\outside\f.txt)", "0"},
  };
  for (const Case& c : cases) {
    Send("COPY_FILE_TO_HD", CTokenList{c.source, c.target, "Copied"});
    EXPECT_EQ(TextOf("Copied"), c.result) << c.source << " -> " << c.target;
  }
  EXPECT_EQ(Read("C/OUT/a.txt"), "alpha");
  EXPECT_EQ(Read("C/OUT/b.txt"), "alpha");
  // Refused copies leave no file behind, neither at the target in the drive nor outside it.
  EXPECT_FALSE(Exists("C/OUT/e.txt"));
  EXPECT_FALSE(Exists("outside/f.txt"));

  // COPY_DIR_FILES copies a tree into an existing folder and skips links.
  Put("D/tree/one.txt", "1");
  Put("D/tree/sub/two.txt", "2");
  // A link inside the tree that points outside the drives.
  std::filesystem::create_symlink(Host("outside"), Host("D/tree/escape"));
  std::filesystem::create_directories(Host("C/copy"));
  // The target folder comes first, the source second; "tree" is taken from the program folder on
  // D:.
  Send("COPY_DIR_FILES", CTokenList{R"(C:\copy)", "tree"});
  EXPECT_EQ(Read("C/copy/one.txt"), "1");
  EXPECT_EQ(Read("C/copy/sub/two.txt"), "2");
  // The link is skipped, not copied and not followed.
  EXPECT_FALSE(Exists("C/copy/escape"));
  SetSystemServices(nullptr);
}

// The refused list covers the bare root, C: with and without a backslash, another drive's root,
// the WINDOWS folder and paths that climb above the drive root; none of them may remove anything.
TEST_F(CSystemCommandsTest, RemovalsRefuseRootsAndNeverFollowLinks) {
  Put("outside/keep.txt", "keep");
  Put("C/tree/a.txt", "a");
  Put("C/tree/sub/b.txt", "b");
  std::filesystem::create_symlink(Host("outside"), Host("C/tree/sub/link"));
  std::filesystem::create_symlink(Host("outside/keep.txt"), Host("C/filelink"));
  Put("C/WINDOWS/win.ini", "");
  const HCURSOR before = GetCursor();
  for (const char* refused : {"\\", "C:\\", "C:", "D:\\", R"(C:\WINDOWS)", R"(C:\tree\..\..)", R"(C:\..\outside)"})
    Send("REMOVE_DIR", CTokenList{refused});
  EXPECT_TRUE(Exists("C/tree/a.txt"));
  EXPECT_TRUE(Exists("C/WINDOWS/win.ini"));
  EXPECT_TRUE(Exists("outside/keep.txt"));

  // "TREE" removes the folder "tree", so the name is matched regardless of case; the link inside
  // it is removed without entering it.
  Send("REMOVE_DIR", CTokenList{R"(C:\TREE)"});
  EXPECT_FALSE(Exists("C/tree"));
  EXPECT_EQ(Read("outside/keep.txt"), "keep") << "the link went, not what it points to";
  EXPECT_EQ(GetCursor(), before) << "the busy cursor is taken back";

  // Removing a link to a file removes only the link.
  Send("REMOVE_FILE", CTokenList{R"(C:\filelink)"});
  EXPECT_FALSE(Exists("C/filelink"));
  EXPECT_EQ(Read("outside/keep.txt"), "keep");

  // Every missing folder along the path is created.
  Send("CREATE_DIRECTORY", CTokenList{R"(C:\made\deep\down)"});
  EXPECT_TRUE(std::filesystem::is_directory(Host("C/made/deep/down")));
  EXPECT_EQ(zwin::CurrentDosDirectory(), "C:\\") << "the current folder is the same afterwards";
}

// The cases run in order and depend on each other: CHDIR sets the folder the next GET_CURRENT_DIR
// reports, and a CHDIR above the drive root is refused, so the folder stays C:\work.
TEST_F(CSystemCommandsTestWithTool, FolderQueriesFillTheirResultVariables) {
  Text("R", "unset");
  struct Case {
    const char* message;
    CTokenList tokens;
    std::string expected;
  };
  std::filesystem::create_directories(Host("C/work"));
  // Desktop and programs folders come back as host paths, not drive paths; SEARCH_EXECUTABLE finds
  // a bare name regardless of case in C:\BIN but gives an empty result for a name with a folder
  // part or for an unknown program.
  const Case cases[] = {
      {"GET_WINDOWS_DIR", {"R"}, "C:\\WINDOWS"},
      {"GET_CURRENT_DIR", {"R"}, "C:\\"},
      {"CHDIR", {R"(C:\work)"}, "C:\\work"},
      {"GET_CURRENT_DIR", {"R"}, "C:\\work"},
      {"CHDIR", {R"(C:\..\..\outside)"}, "C:\\work"},
      {"GET_CURRENT_DIR", {"R"}, "C:\\work"},
      {"GET_DESKTOP_DIR", {"R"}, Host("desktop")},
      {"GET_PROGRAMS_DIR", {"R"}, Host("programs")},
      {"SEARCH_EXECUTABLE", {"TOOL.EXE", "R"}, "C:\\BIN\\tool.exe"},
      {"SEARCH_EXECUTABLE", {R"(BIN\tool.exe)", "R"}, ""},
      {"SEARCH_EXECUTABLE", {"nothing.exe", "R"}, ""},
  };
  for (const Case& c : cases) {
    Send(c.message, c.tokens);
    // CHDIR has no result variable, so its effect is read from the current DOS folder instead.
    if (std::string(c.message) != "CHDIR") EXPECT_EQ(TextOf("R"), c.expected) << c.message << " " << c.tokens[0];
    else EXPECT_EQ(zwin::CurrentDosDirectory(), c.expected) << c.tokens[0];
  }

  // The folder chooser: the prompt is a title, the folders go through the drive map.
  m_chooser.answerOk = true;
  m_chooser.answer = Host("C/BIN");
  Send("CHOOSE_DIRECTORY", CTokenList{"<b>Pick</b> --help", "R", R"(C:\work)"});
  EXPECT_EQ(TextOf("R"), "C:\\BIN");
  ASSERT_EQ(m_chooser.prompts.size(), 1u);
  EXPECT_EQ(m_chooser.prompts[0], "<b>Pick</b> --help");
  // The initial folder C:\work reaches the chooser as its host path.
  EXPECT_EQ(m_chooser.initialFolders[0], Host("C/work"));
  m_chooser.answer = Host("outside");
  Send("CHOOSE_DIRECTORY", CTokenList{"Pick", "R", R"(C:\work)"});
  EXPECT_EQ(TextOf("R"), "") << "a folder outside the drives counts as a cancel";
  m_chooser.answerOk = false;
  Send("CHOOSE_DIRECTORY", CTokenList{"Pick", "R", R"(C:\work)"});
  EXPECT_EQ(TextOf("R"), "");
}

// The shortcut "Game.lnk" is stored as desktop/Game.desktop, and LoadShortcut reads it back with
// DOS paths and the arguments unchanged.
TEST_F(CSystemCommandsTestWithTool, ShortcutsArePlainNamesOnTheDesktop) {
  std::filesystem::create_directories(Host("C/work"));
  Send("CREATE_SHORTCUT",
       CTokenList{R"(C:\BIN\tool.exe)", "Game.lnk", R"(-x "y z" 100%)", R"(C:\work)", R"(C:\BIN\tool.ico)"});
  ASSERT_TRUE(Exists("desktop/Game.desktop"));
  zwin::Shortcut shortcut;
  ASSERT_TRUE(zwin::LoadShortcut("Game.lnk", shortcut));
  EXPECT_EQ(shortcut.target, "C:\\BIN\\tool.exe");
  EXPECT_EQ(shortcut.arguments, R"(-x "y z" 100%)");
  EXPECT_EQ(shortcut.workingDirectory, "C:\\work");

  // Names that climb out, name a subfolder, hold CR/LF or are ".." are refused.
  const char* refused[] = {R"(..\..\config\autostart\evil.lnk)", R"(sub\evil.lnk)", "Ev\r\nil.lnk", ".."};
  for (const char* name : refused) Send("CREATE_SHORTCUT", CTokenList{R"(C:\BIN\tool.exe)", name, "", "", ""});
  // Arguments holding a newline refuse the whole shortcut as well, which the count of one below
  // bears out.
  Send("CREATE_SHORTCUT", CTokenList{R"(C:\BIN\tool.exe)", "Evil.lnk", "x\nExec=sh", "", ""});
  int shortcuts = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_base))
    if (entry.path().extension() == ".desktop") ++shortcuts;
  EXPECT_EQ(shortcuts, 1);
}

// The variables live in the global table and the commands resolve every name there.
TEST_F(CSystemCommandsTest, VariableAndArrayCommandsWorkInTheSendersContext) {
  Globals().Insert(CVarEntry::MakeIntArray("A", {1, 2}));
  Globals().Insert(CVarEntry::MakeIntArray("B", {3}));
  Globals().Insert(CVarEntry::MakeIntArray("Target", {0, 9, 0, 0}));
  Globals().Insert(CVarEntry::MakeIntArray("Source", {5, 6, 7, 8, 9, 10}));
  Text("Word", "cat");
  Int("N", 42);
  Text("S", "");
  // B's items are appended to A: {1, 2} becomes {1, 2, 3}.
  Send("ADD_TAIL_VAR", CTokenList{"A", "B"});
  EXPECT_EQ(*Globals().GetEntry(Globals().Find("A"))->Ints(), (std::vector<int32_t>{1, 2, 3}));
  // Target stays four items long, with Source's 6 and 7 in its last two places.
  Send("REPLACE_ARRAY", CTokenList{"Target", "Source", "1", "9"});
  EXPECT_EQ(*Globals().GetEntry(Globals().Find("Target"))->Ints(), (std::vector<int32_t>{0, 9, 6, 7}));
  Send("REPLACE_ARRAY", CTokenList{"Target", "Source", "-1", "0"});
  EXPECT_EQ(*Globals().GetEntry(Globals().Find("Target"))->Ints(), (std::vector<int32_t>{0, 9, 6, 7}))
      << "nothing is written before the array";
  // Index 0 replaces the first character: "cat" becomes "bat".
  Send("SETCHAR_VAR", CTokenList{"Word", "0", "b"});
  EXPECT_EQ(TextOf("Word"), "bat");
  // "&N" and "N" both give the value of N, and a literal number gives itself.
  for (const auto& [value, expected] : {std::pair{"&N", "42"}, {"N", "42"}, {"-7", "-7"}}) {
    Send("INTEGER_TO_STRING", CTokenList{value, "S"});
    EXPECT_EQ(TextOf("S"), expected) << value;
  }

  // The drive letter is taken from the first character of "E:".
  Send("SETCDROM", CTokenList{"E:"});
  EXPECT_EQ(ProgramSettings().cdDrive, 'E');
  // With no tokens the drive setting stays as it was.
  Send("SETCDROM", std::nullopt);
  EXPECT_EQ(ProgramSettings().cdDrive, 'E');

  // Before a removal callback is set, names are kept as pending removals.
  Send("REMOVEVAR", CTokenList{"Old"});
  EXPECT_EQ(m_commands.PendingRemovals(), std::vector<std::string>{"Old"});
  std::vector<std::string> removed;
  // Once set, each removal goes straight to the callback.
  m_commands.SetVariableRemoval([&](const std::string& name) { removed.push_back(name); });
  Send("REMOVEVAR", CTokenList{"Older"});
  EXPECT_EQ(removed, std::vector<std::string>{"Older"});
  int released = 0;
  // DELETEALLGROUPS calls the macro release once.
  m_commands.SetMacroRelease([&] { ++released; });
  Send("DELETEALLGROUPS", std::nullopt);
  EXPECT_EQ(released, 1);
}
}  // namespace

namespace {
// ScreenSaver writes its argument into SYSTEM.INI; a text holding CR/LF and a section line must
// not add lines of its own.
TEST_F(CSystemCommandsTest, IniTextsFromScriptsNeverBreakALine) {
  // Registers the built-in functions so Evaluate can resolve ScreenSaver and TestScreenSaver.
  RegisterBuiltins(Globals());
  Text("Saver", "C:\\saver.scr");
  Text("Evil", "C:\\x.scr\r\n[boot]\r\nshell=evil.exe");
  EXPECT_EQ(m_services.Evaluate("ScreenSaver(Saver)", nullptr), 0);
  EXPECT_EQ(m_services.Evaluate("ScreenSaver(Evil)", nullptr), 0);
  const std::string ini = Read("C/WINDOWS/SYSTEM.INI");
  EXPECT_NE(ini.find("SCRNSAVE.EXE=C:\\saver.scr"), std::string::npos) << ini;
  // No part of the CR/LF text reaches the file.
  EXPECT_EQ(ini.find("evil"), std::string::npos) << ini;
  // The saver written earlier is reported as the current one.
  EXPECT_EQ(m_services.Evaluate("TestScreenSaver(Saver)", nullptr), 1);
}
}  // namespace
