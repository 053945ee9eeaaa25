// The commands that start programs and open documents, and the message pump
// that runs while the program waits for one.
#include <system_error>
#include <thread>

#include "CRPErrorManager.h"
#include "CRPSystemCommands.h"
#include "ProgramSettings.h"
#include "RPMainWindow.h"
#include "StringTable.h"

namespace {
void PostProgramEnded(HWND window) { PostMessageA(window, CRPSystemCommands::kProgramEndedMessage, 0, 0); }
}  // namespace

void CRPSystemCommands::WatchChild(const zwin::ChildProcessPtr& child, bool endsWait) {
  std::shared_ptr<std::atomic<int32_t>> waiting = endsWait ? m_waiting : nullptr;
  HWND window = RPMainWindow();
  try {
    // The watcher keeps only shared state: it may outlive the commands.
    std::thread([child, waiting, window] {
      child->Wait(INFINITE);
      if (waiting) waiting->store(0);
      PostProgramEnded(window);
    }).detach();
  } catch (const std::system_error&) {
    // Without a watcher the flag still ends when the window is activated.
  }
}

bool CRPSystemCommands::PumpMessagesUntil(const std::function<bool()>& done) {
  std::vector<MSG> handOvers;
  bool finished = true;
  for (;;) {
    // Nothing is dispatched once the shutdown has begun: the main loop runs
    // it after the command has returned.
    if (CRPErrorManager::IsQuitting()) {
      finished = false;
      break;
    }
    if (done()) break;
    MSG msg{};
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Not ours: the main loop must see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      finished = false;
      break;
    }
    if (msg.message == kProgramEndedMessage) continue;
    if (msg.message == zwin::kUpdaterDoneMessage) {
      OnUpdaterDone();
      continue;
    }
    if (msg.message == zwin::kHandOverScriptMessage) {
      // A script is never loaded from inside a command.
      handOvers.push_back(msg);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  for (const MSG& msg : handOvers) PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return finished;
}

void CRPSystemCommands::HandleSpawn(const CMessageRecord& msg) {
  const std::string commandLine = Text1(msg, 0);
  m_waiting->store(1);
  DWORD error = 0;
  zwin::ChildProcessPtr child;
  // Split into an argument vector by the runtime's rules; no shell.
  if (FitsPathBuffer(commandLine)) child = zwin::StartCommandLine(commandLine, std::string_view(), false, error);
  if (child) WatchChild(child, true);
  else m_waiting->store(0);  // nothing runs that could end the wait
}

void CRPSystemCommands::HandleSpawnWait(const CMessageRecord& msg) {
  const std::string path = Text1(msg, 0);
  m_waiting->store(1);
  // The whole text is the program's path: it is the only argument.
  zwin::LaunchRequest request;
  std::string host;
  DWORD error = 0;
  if (FitsPathBuffer(path) && zwin::ResolveProgram(path, host, error)) {
    request.argv.push_back(host);
    if (zwin::ChildProcessPtr child = zwin::Launcher().Launch(request, error)) child->Wait(INFINITE);
  }
  m_waiting->store(0);  // the program has ended
}

void CRPSystemCommands::HandleCreateProcessWait(const CMessageRecord& msg) {
  if (CRPErrorManager::IsQuitting()) return;
  const std::string commandLine = Text1(msg, 0);
  if (!FitsPathBuffer(commandLine)) return;
  m_waiting->store(1);
  HWND window = RPMainWindow();
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int32_t>> waiting = m_waiting;
  zwin::ProcessWaiter waiter;
  // The worker starts the program, waits for it and posts the program's own
  // completion event; a quit is never taken for it.
  const bool started = waiter.Start(commandLine, [done, waiting, window](bool, uint32_t) {
    done->store(true);
    waiting->store(0);
    PostProgramEnded(window);
  });
  if (!started) {
    m_waiting->store(0);
    CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrPlain, kStrErreur, {"Error creating thread"});
    return;
  }
  const bool finished = PumpMessagesUntil([&done] { return done->load(); });
  // A wait cut short by the shutdown leaves the worker behind: it no longer
  // reports to anyone.
  waiter.Cancel();
  if (finished && window != nullptr) SetForegroundWindow(window);
}

void CRPSystemCommands::HandleCreateProcess(const CMessageRecord& msg) {
  const int32_t count = msg.GetListCount();
  if (count == 0) return;
  const std::string program = Text1(msg, 0);
  std::string folder;
  if (count >= 2) {
    folder = Text1(msg, 1);
  } else {
    const size_t cut = program.rfind('\\');
    if (cut != std::string::npos) folder = program.substr(0, cut);
  }
  if (program.empty() || !FitsPathBuffer(program) || !FitsPathBuffer(folder)) return;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // No command line: the program is its only argument.
  if (CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, DETACHED_PROCESS | NORMAL_PRIORITY_CLASS,
                     nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
}

void CRPSystemCommands::HandleShellExecute(const CMessageRecord& msg) {
  const std::string text = Text1(msg, 0);
  if (!FitsPathBuffer(text)) return;
  // Addresses of the allowed schemes and files inside the drive roots go to
  // the opener as one argument; executables are opened as documents.
  const HINSTANCE result = ShellExecuteA(RPMainWindow(), "open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  const intptr_t code = reinterpret_cast<intptr_t>(result);
  if (code > 32) return;
  const bool french = ProgramSettings().language == "French";
  uint32_t textId = 0;
  if (text.compare(0, 5, "http:") == 0) textId = french ? kStrNoBrowserFrench : kStrNoBrowser;
  else if (code == SE_ERR_FNF) textId = french ? kStrCantOpenFileFrench : kStrCantOpenFile;
  else if (code == SE_ERR_PNF) textId = french ? kStrPathNotFoundFrench : kStrPathNotFound;
  else if (code == SE_ERR_NOASSOC) textId = french ? kStrNoAssociatedAppFrench : kStrNoAssociatedApp;
  if (textId != 0) CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, textId, kStrAttention, {text});
}
