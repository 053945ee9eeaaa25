// A fixture for the system commands: the real script manager with the
// system commands installed, and a machine sandbox in a temporary folder:
// drive C: (fixed) and D: (CD-ROM) are folders of it, and so are the
// configuration, data and runtime folders, the registry, the desktop and the
// programs folder. Programs are recorded by the launcher double (or a test's
// own launcher), the folder chooser is scripted, and the user layer runs
// its scripted back end with one window.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CRPSystemCommands.h"
#include "CRPUpdaterAllowList.h"
#include "ExecutorTestSupport.h"
#include "IRPSystemServices.h"
#include "ProgramSettings.h"
#include "RPMainWindow.h"
#include "win/system.h"
#include "win/zwin_user.h"

namespace system_test {
// Window messages the test window counts, what it does on one of them, and
// the quit it makes of a close.
inline std::vector<UINT>* g_windowMessages = nullptr;
inline std::function<void(UINT)> g_onWindowMessage;

inline LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_windowMessages != nullptr && message >= WM_USER) g_windowMessages->push_back(message);
  if (g_onWindowMessage) g_onWindowMessage(message);
  if (message == WM_CLOSE) {
    QuitApplication(1);  // the deferred quit: WM_DESTROY is posted
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Waits (at most five seconds) until the condition holds.
template <class Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// A launcher whose programs start only once the test opens the gate: the
// worker that starts one blocks until then, so a test can act while a
// started program "runs".
class CGateLauncher : public zwin::ProcessLauncher {
 public:
  zwin::ChildProcessPtr Launch(const zwin::LaunchRequest& request, DWORD&) override {
    std::unique_lock<std::mutex> lock(m_lock);
    m_requests.push_back(request);
    m_changed.wait(lock, [this] { return m_open; });
    ++m_returned;
    return zwin::ChildProcess::Finished(0);
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  int Returned() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_returned;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<zwin::LaunchRequest> m_requests;
  bool m_open = false;
  int m_returned = 0;
};
}  // namespace system_test

class CSystemCommandsTest : public CExecutorTest {
 public:
  CSystemCommandsTest() {
    char pattern[] = "/tmp/reelplay-system-XXXXXX";
    m_base = mkdtemp(pattern);
    char cwd[4096] = {};
    m_savedCwd = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    for (const char* folder : {"C", "D", "config", "data", "run", "desktop", "programs", "outside"})
      std::filesystem::create_directories(m_base + "/" + folder);
    chmod((m_base + "/run").c_str(), 0700);
    zwin::SystemConfig::SetConfigRoot(m_base + "/config");
    zwin::SystemConfig::SetDataRoot(m_base + "/data");
    zwin::SystemConfig::SetRuntimeRoot(m_base + "/run");
    zwin::SystemConfig::SetLogSink([this](const std::string& line) { m_logs.push_back(line); });
    zwin::RegistryStore::Get().SetFolder(m_base + "/config/registry");
    zwin::DriveMap& drives = zwin::DriveMap::Get();
    drives.Clear();
    drives.Set('C', m_base + "/C", DRIVE_FIXED);
    drives.Set('D', m_base + "/D", DRIVE_CDROM);
    if (chdir((m_base + "/C").c_str()) != 0) ADD_FAILURE() << "no sandbox";
    zwin::SetSpecialFolder(CSIDL_DESKTOPDIRECTORY, m_base + "/desktop");
    zwin::SetSpecialFolder(CSIDL_PROGRAMS, m_base + "/programs");
    zwin::SetLauncher(&m_launcher);
    zwin::SetChooser(&m_chooser);
    SetSystemServices(nullptr);
    ProgramSettings() = CRPProgramSettings();
    CRPUpdaterAllowList::SetPath(m_base + "/config/updater-sha256.txt");

    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetIdleQuitDelay(200);
    system_test::g_windowMessages = &m_windowMessages;
    WNDCLASSA wc{};
    wc.lpfnWndProc = system_test::TestWindowProc;
    wc.lpszClassName = "ScriptWindow";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "ScriptWindow", "Reelplay", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
    SetRPMainWindow(m_window);
    m_manager->SetSystemCommands(&m_commands);
  }
  ~CSystemCommandsTest() override {
    m_manager->SetSystemCommands(nullptr);
    SetRPMainWindow(nullptr);
    system_test::g_windowMessages = nullptr;
    system_test::g_onWindowMessage = nullptr;
    ZwinShutdown();
    zwin::ReleaseSingleInstance();
    zwin::SetLauncher(nullptr);
    zwin::SetChooser(nullptr);
    zwin::SetSpecialFolder(CSIDL_DESKTOPDIRECTORY, "");
    zwin::SetSpecialFolder(CSIDL_PROGRAMS, "");
    CRPUpdaterAllowList::SetPath("");
    ProgramSettings() = CRPProgramSettings();
    if (chdir(m_savedCwd.c_str()) != 0) ADD_FAILURE() << "the working folder is gone";
    zwin::DriveMap::Get().Reset();
    zwin::RegistryStore::Get().SetFolder("");
    zwin::SystemConfig::Reset();
    std::filesystem::remove_all(m_base);
  }

  // Delivers a message of the script language to the script manager, as the
  // parser builds it from the words between braces.
  void Send(const std::string& name, std::optional<CTokenList> tokens, int16_t senderId = 5) {
    const CInterpMessage* definition = MessageDefinitions().Find(name);
    ASSERT_NE(definition, nullptr) << name;
    std::unique_ptr<CActionStatement> statement = definition->BuildStatement(tokens ? &*tokens : nullptr);
    ASSERT_TRUE(statement) << name;
    std::unique_ptr<CMessageRecord> record = statement->Record().Clone();
    record->m_senderId = senderId;
    record->m_receiverId = kIdScriptManager;
    m_manager->ReceiveMessage(*record);
  }

  // A file of the sandbox, its folders made; returns its host path.
  std::string Put(const std::string& relative, const std::string& bytes, mode_t mode = 0644) {
    const std::filesystem::path path = std::filesystem::path(m_base) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    chmod(path.c_str(), mode);
    return path.string();
  }
  std::string Host(const std::string& relative) const { return m_base + "/" + relative; }
  bool Exists(const std::string& relative) const {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(Host(relative), error));
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The installation's ini file in the emulated Windows folder.
  void PutIni(const std::string& text) { Put("C/WINDOWS/Corvane/cvn.ini", text); }

  std::vector<zwin::LaunchRequest> Launches() { return m_launcher.Requests(); }

  // Takes what is queued (a main loop's pass): every message is dispatched
  // except a quit, whose exit code is returned.
  struct CDrained {
    std::vector<UINT> messages;
    std::optional<WPARAM> quit;
  };
  CDrained DrainMessages() {
    CDrained drained;
    MSG msg{};
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (msg.message == WM_QUIT) {
        drained.quit = msg.wParam;
        continue;
      }
      if (msg.message != WM_PAINT && msg.message != CRPSystemCommands::kProgramEndedMessage)
        drained.messages.push_back(msg.message);
      DispatchMessageA(&msg);
    }
    return drained;
  }

  std::string m_base;
  std::string m_savedCwd;
  std::vector<std::string> m_logs;
  std::vector<UINT> m_windowMessages;
  zwin::RecordingLauncher m_launcher;
  zwin::ScriptedFolderChooser m_chooser;
  CRPSystemCommands m_commands;
  HWND m_window = nullptr;
};
