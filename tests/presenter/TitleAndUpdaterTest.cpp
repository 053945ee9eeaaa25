// SETTITLE with the installation's ini file and the single instance, and the
// updater with its restart and patch checks, which take only files whose
// SHA-256 digest the allow-list names.
#include <signal.h>
#include <spawn.h>

#include <algorithm>

#include "CRPInstallIni.h"
#include "SystemTestSupport.h"

namespace {
using system_test::CGateLauncher;

// Lists Demo and Rival as installed but gives only Demo a section, so SETTITLE Demo reads English
// and C:\Prog\, while Rival passes the installed check with no settings of its own.
constexpr const char* kInstalled =
    "[INSTALLED PRODUCTS]\r\nDemo=1\r\nRival=1\r\n[Demo]\r\nLanguage=English\r\nDirectory=C:\\Prog\\\r\n";
// Appended after kInstalled, the QRD section marks the updater valid and gives C:\QRD\, which
// m_commands reports as its updater folder and which is the host folder m_base/C/QRD.
constexpr const char* kUpdater = "[QRD]\r\nValid=TRUE\r\nDirectory=C:\\QRD\\\r\n";

class CTitleTest : public CSystemCommandsTest {
 public:
  // The first token becomes the window title and the second names the product looked up in the ini
  // file.
  void SetTitle(const std::string& product) { Send("SETTITLE", CTokenList{"Demo presentation", product}); }
  // Clears the boxes, exit codes and destroy count gathered so far and puts m_terminator back as
  // the error manager's terminator, so each pass of a loop checks only what it caused.
  void ResetQuit() {
    m_sink.boxes.clear();
    m_terminator.exitCodes.clear();
    m_terminator.destroysPosted = 0;
    CRPErrorManager::SetTerminator(&m_terminator);
  }
  // Writes the allow-list with the digests of these sandbox files.
  void Allow(const std::vector<std::string>& files, mode_t mode = 0600) {
    // Each line is a digest, two blanks and the sandbox path; the default mode 0600 matters
    // because a list that others can write is not loaded.
    std::string text = "# digests of the files the updater may take\n";
    for (const std::string& file : files) text += CRPUpdaterAllowList::FileDigest(Host(file)) + "  " + file + "\n";
    Put("config/updater-sha256.txt", text, mode);
  }
};

// Each case lists Demo under INSTALLED PRODUCTS, once even without '='; they differ in line ends
// (CR alone, LF alone, CRLF), blanks and tabs around '=', a key before any section and a ';' line,
// and the last uses [demo], whose case does not match, so neither setting is found.
TEST(InstallIniTest, LinesAreReadByTheScriptLineRules) {
  struct Case {
    const char* text;
    const char* language;
    const char* directory;
  };
  const Case cases[] = {
      {"[INSTALLED PRODUCTS]\rDemo\r[Demo]\rLanguage = English\rDirectory=C:\\A B\\\r", "English", "C:\\A B\\"},
      {"[INSTALLED PRODUCTS]\nDemo=1\n[Demo]\nLanguage=French\n", "French", nullptr},
      {"Language=Dutch\r\n[INSTALLED PRODUCTS]\r\n  Demo = yes\r\n; [Demo]\r\n[Demo]\r\n\tLanguage =\tGerman  \r\n",
       "German", nullptr},
      {"[INSTALLED PRODUCTS]\r\nDemo=1\r\n[demo]\r\nLanguage=English\r\n", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    CRPInstallIni ini;
    ini.Parse(c.text);
    const CRPInstallIni::Product product = ini.Find("Demo");
    EXPECT_TRUE(product.listed) << c.text;
    EXPECT_EQ(product.language.value_or("-"), c.language ? c.language : "-") << c.text;
    EXPECT_EQ(product.directory.value_or("-"), c.directory ? c.directory : "-") << c.text;
  }
  CRPInstallIni ini;
  ini.Parse(std::string(3000, 'x') + "\n[QRD] \nValid=TRUE\t\nDirectory= C:\\Q  R\\ \n");
  EXPECT_TRUE(ini.UpdaterValid()) << "an over-long line is read as several; blanks at the ends go";
  EXPECT_EQ(ini.UpdaterFolder().value_or("-"), "C:\\Q R\\") << "one blank after '=' and runs of blanks cut";
  EXPECT_FALSE(ini.HasInstalledProducts());
}

// Three ways to fail the check: no ini file, a Demo section but no installed list, and a list
// without Demo; each must give one box with caption Erreur and exit code 1.
TEST_F(CTitleTest, SetTitleEndsTheProgramWhenTheProductIsNotInstalled) {
  const char* inis[] = {nullptr, "[Demo]\r\nLanguage=English\r\n", "[INSTALLED PRODUCTS]\r\nOther=1\r\n"};
  for (const char* ini : inis) {
    ResetQuit();
    std::filesystem::remove(Host("C/WINDOWS/Corvane/cvn.ini"));
    if (ini != nullptr) PutIni(ini);
    SetTitle("Demo");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Product not properly installed"}) << (ini ? ini : "no file");
    EXPECT_EQ(m_sink.boxes.at(0).caption, "Erreur");
    EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
  }
}

TEST_F(CTitleTest, SetTitleTakesTheProductsSettingsAndHoldsItsSingleInstance) {
  // SrcDataPath \media on drive C is the host folder m_base/C/media, made here before SETTITLE
  // makes it the current DOS directory.
  std::filesystem::create_directories(Host("C/media"));
  PutIni(std::string(kInstalled) + "SrcDataPath=\\media\r\n" + kUpdater);
  Text("QRDPathName", "kept");
  SetTitle("Demo");
  EXPECT_TRUE(m_sink.boxes.empty());
  EXPECT_TRUE(m_terminator.exitCodes.empty());
  EXPECT_EQ(ProgramSettings().language, "English");
  EXPECT_EQ(ProgramSettings().installFolder.value_or("-"), "C:\\Prog\\");
  EXPECT_EQ(TextOf("PathName"), "C:\\Prog\\");
  EXPECT_EQ(TextOf("QRDPathName"), "kept") << "an existing variable keeps its value";
  EXPECT_EQ(m_commands.UpdaterFolder().value_or("-"), "C:\\QRD\\");
  EXPECT_EQ(zwin::CurrentDosDirectory(), "C:\\media");
  char title[64] = {};
  GetWindowTextA(m_window, title, sizeof(title));
  EXPECT_STREQ(title, "Demo presentation");
  pid_t holder = 0;
  ASSERT_TRUE(zwin::ReadInstancePid("Demo", holder));
  EXPECT_EQ(holder, getpid());

  // The first SETTITLE took the Demo lock for this process, so repeating it posts no destroy.
  SetTitle("Demo");
  EXPECT_EQ(m_terminator.destroysPosted, 0) << "a second SETTITLE does not find its own instance";

  // Rival is listed in kInstalled, so it passes the install check and only the lock taken by rival
  // stops it.
  zwin::InstanceLock rival;
  ASSERT_TRUE(rival.TryAcquire("Rival"));
  SetTitle("Rival");
  EXPECT_EQ(m_terminator.destroysPosted, 1) << "another instance holds the product";
}

TEST_F(CTitleTest, DigestsAreSha256AndTheAllowListMustBeTheUsersOwn) {
  // The expected value is the lowercase hex SHA-256 of the three bytes abc; a missing file gives
  // an empty digest instead of failing.
  EXPECT_EQ(CRPUpdaterAllowList::FileDigest(Put("abc", "abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(CRPUpdaterAllowList::FileDigest(Host("missing")), "");
  Put("C/QRD/StartUp2.exe", "new updater");

  struct Case {
    const char* where;
    mode_t mode;
    bool loads;
  };
  const Case cases[] = {
      {"config/updater-sha256.txt", 0600, true},
      {"config/updater-sha256.txt", 0664, false},  // others could write it
      {"C/allow.txt", 0600, false},                // a script could write it
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Host("config/updater-sha256.txt"));
    const std::string digest = CRPUpdaterAllowList::FileDigest(Host("C/QRD/StartUp2.exe"));
    // The list holds a blank line, a '#' line, one digest entry and a malformed line; a Size of 1
    // shows that only the digest entry counts.
    CRPUpdaterAllowList::SetPath(Put(c.where, "\n# list\n" + digest + "  StartUp2.exe\nnot-a-digest\n", c.mode));
    CRPUpdaterAllowList list;
    EXPECT_EQ(list.Load(), c.loads) << c.where;
    EXPECT_EQ(list.Allows("C:\\QRD\\StartUp2.exe", true), c.loads) << c.where;
    EXPECT_EQ(list.Size(), c.loads ? 1u : 0u);
  }
  Put("config/updater-sha256.txt", CRPUpdaterAllowList::FileDigest(Host("C/QRD/StartUp2.exe")) + "\n", 0600);
  std::filesystem::create_symlink(Host("config/updater-sha256.txt"), Host("config/link.txt"));
  CRPUpdaterAllowList::SetPath(Host("config/link.txt"));
  EXPECT_FALSE(CRPUpdaterAllowList().Load()) << "a link is not the list";
}

// Starts a program that runs until the test ends it.
class CSleepingLauncher : public zwin::ProcessLauncher {
 public:
  // Spawns a real sleep of 30 seconds and hands its pid to ChildProcess::Adopt; m_pid is kept so
  // the test can probe and kill it, and a failed spawn sets error 2 and returns null.
  zwin::ChildProcessPtr Launch(const zwin::LaunchRequest&, DWORD& error) override {
    char name[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {name, seconds, nullptr};
    if (posix_spawn(&m_pid, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) {
      error = 2;
      return nullptr;
    }
    return zwin::ChildProcess::Adopt(m_pid);
  }
  pid_t m_pid = 0;
};

// Every file the checks may look at is made executable: startup, the old and new StartUp.exe, the
// new Demo2.exe and the patcher; each test removes those a check should not find.
class CUpdaterTest : public CTitleTest {
 public:
  CUpdaterTest() {
    Put("C/QRD/startup", "the updater", 0755);
    Put("C/QRD/StartUp.exe", "old updater", 0755);
    Put("C/QRD/StartUp2.exe", "new updater", 0755);
    Put("C/QRD/Demo/Demo2.exe", "new program", 0755);
    Put("C/Prog/patchexe.exe", "the patcher", 0755);
    PutIni(std::string(kInstalled) + kUpdater);
    m_commands.SetCommandLine("-FILE:run.rps -L:English");
  }
  std::vector<std::vector<std::string>> Argvs() {
    std::vector<std::vector<std::string>> argvs;
    for (const zwin::LaunchRequest& request : Launches()) argvs.push_back(request.argv);
    return argvs;
  }
  // The window handle in decimal, the argument each updater run gets after the product name.
  std::string WindowText() const { return std::to_string(reinterpret_cast<uintptr_t>(m_window)); }
};

// Two rounds: first with no list file at all, then with a list naming only StartUp.exe; neither
// may launch, rename or end the instance.
TEST_F(CUpdaterTest, WithoutAnAllowListNothingIsRenamedOrRun) {
  SetTitle("Demo");
  Send("INTERNETCON", std::nullopt);
  Allow({"C/QRD/StartUp.exe"});  // a list that names none of the files the checks look at
  SetTitle("Demo");
  Send("INTERNETCON", std::nullopt);
  EXPECT_TRUE(Launches().empty());
  EXPECT_EQ(Read("C/QRD/StartUp2.exe"), "new updater");
  EXPECT_EQ(Read("C/QRD/StartUp.exe"), "old updater");
  EXPECT_EQ(m_terminator.destroysPosted, 0);
}

TEST_F(CUpdaterTest, AnAllowListedUpdaterRunsWithItsArgumentsUntilItSaysItIsDone) {
  std::filesystem::remove(Host("C/QRD/StartUp2.exe"));
  std::filesystem::remove(Host("C/QRD/Demo/Demo2.exe"));
  Allow({"C/QRD/startup"});
  // m_log's first entry is checked to be a pause, sent to the objects before the updater starts.
  AddProbe("object", 20);
  SetTitle("Demo");
  Send("INTERNETCON", std::nullopt);
  EXPECT_EQ(Argvs(), (std::vector<std::vector<std::string>>{{Host("C/QRD/startup"), "Demo", WindowText(), "English"}}));
  ASSERT_FALSE(m_log.empty());
  EXPECT_EQ(m_log[0].id, kMsgPause) << "every object was paused first";

  // The updater still runs, but it has said it is done.
  CSleepingLauncher sleeping;
  // The done message is posted before INTERNETCON so the command finds it queued while sleep still
  // runs; signal 0 only tests that the pid is alive, and the recording launcher is restored before
  // the fixture clears it.
  zwin::SetLauncher(&sleeping);
  PostMessageA(m_window, zwin::kUpdaterDoneMessage, 0, 0);
  Send("INTERNETCON", std::nullopt);
  ASSERT_GT(sleeping.m_pid, 0);
  EXPECT_EQ(kill(sleeping.m_pid, 0), 0) << "the command did not wait for the updater's end";
  kill(sleeping.m_pid, SIGKILL);
  zwin::SetLauncher(&m_launcher);
}

// Only StartUp2.exe is allow-listed and startup and Demo2.exe are gone, so SETTITLE alone moves
// the new updater over StartUp.exe and runs it with the same four arguments.
TEST_F(CUpdaterTest, TheRestartCheckRenamesAnAllowListedUpdaterAndRunsIt) {
  std::filesystem::remove(Host("C/QRD/startup"));
  std::filesystem::remove(Host("C/QRD/Demo/Demo2.exe"));
  Allow({"C/QRD/StartUp2.exe"});
  SetTitle("Demo");
  EXPECT_FALSE(Exists("C/QRD/StartUp2.exe"));
  EXPECT_EQ(Read("C/QRD/StartUp.exe"), "new updater");
  EXPECT_EQ(Argvs(),
            (std::vector<std::vector<std::string>>{{Host("C/QRD/StartUp.exe"), "Demo", WindowText(), "English"}}));
}

TEST_F(CUpdaterTest, TheRestartCheckGivesUpOnAnOldUpdaterThatCannotBeDeleted) {
  std::filesystem::remove(Host("C/QRD/StartUp.exe"));
  // A folder with a file inside now stands where the old updater was, so deleting it fails; the
  // check must give up within five seconds, keeping StartUp2.exe and launching nothing.
  Put("C/QRD/StartUp.exe/busy", "a folder in the way");
  Allow({"C/QRD/StartUp2.exe"});
  const auto start = std::chrono::steady_clock::now();
  SetTitle("Demo");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(Read("C/QRD/StartUp2.exe"), "new updater");
  EXPECT_TRUE(Launches().empty());
}

TEST_F(CUpdaterTest, ThePatchCheckHandsThePatcherItsArgumentsAndEndsThisInstance) {
  Allow({"C/QRD/Demo/Demo2.exe"});
  SetTitle("Demo");
  EXPECT_TRUE(Launches().empty()) << "the patcher itself is not on the list";
  EXPECT_EQ(m_terminator.destroysPosted, 0);

  Allow({"C/QRD/Demo/Demo2.exe", "C/Prog/patchexe.exe"});
  SetTitle("Demo");
  EXPECT_EQ(Argvs(), (std::vector<std::vector<std::string>>{{Host("C/Prog/patchexe.exe"), "C:\\Prog\\Demo.exe",
                                                             "C:\\QRD\\Demo\\Demo2.exe", "-FILE:run.rps -L:English"}}));
  EXPECT_EQ(m_terminator.destroysPosted, 1);
  EXPECT_EQ(Read("C/QRD/StartUp2.exe"), "new updater") << "nothing more once the instance ends";
}

// startup becomes a link into C/elsewhere, whose content the list allows; the refusal shows as a
// line reaching the fixture's log sink.
TEST_F(CUpdaterTest, AnUpdaterThatLeadsOutOfItsFolderIsRefused) {
  std::filesystem::remove(Host("C/QRD/startup"));
  Put("C/elsewhere/tool", "the updater", 0755);
  std::filesystem::create_symlink(Host("C/elsewhere/tool"), Host("C/QRD/startup"));
  Allow({"C/elsewhere/tool"});
  SetTitle("Demo");
  Send("INTERNETCON", std::nullopt);
  EXPECT_TRUE(Launches().empty());
  EXPECT_TRUE(std::any_of(m_logs.begin(), m_logs.end(),
                          [](const std::string& line) { return line.find("outside its folder") != std::string::npos; }));
}
}  // namespace
