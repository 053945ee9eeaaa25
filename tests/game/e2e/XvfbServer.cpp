/*
 * Starts a private Xvfb server for the display tests and gives them its display name. Start opens
 * a close-on-exec pipe, spawns Xvfb with the pipe's write end copied onto descriptor 3 and its
 * output sent to /dev/null, then reads digits from the pipe until a line end, a non-digit or the
 * deadline. The destructor terminates and reaps the process. OnARealDisplay starts the server
 * after the base fixture's SetUp, and PersonsSettings points the headless settings at that server.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace e2e {

XvfbServer::~XvfbServer() {
  // m_pid stays -1 when Start was never called or the spawn failed, so no process is signalled;
  // waitpid reaps the child so it does not linger after the test.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

bool XvfbServer::Start(int width, int height, std::string* why, int timeoutSeconds) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of Xvfb; only the copy made onto descriptor 3 survives the
  // exec, because a descriptor made by dup2 does not carry close-on-exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe";
    return false;
  }
  // The server writes its display number to descriptor 3.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, read returns 0 once Xvfb closes or exits, ending the loop
  // early instead of waiting out the deadline.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    m_pid = -1;
    *why = "Xvfb cannot be started";
    return false;
  }
  // The number and a line end, once the server listens.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // The 100 ms poll limit means the deadline is checked at least that often; a timeout or a poll
    // error simply loops.
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    // For the output "99\n", number becomes "99" and the display ":99"; any other character ends
    // the reading with what was gathered.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    number += c;
  }
  close(fds[0]);
  // m_pid is still set here, so the destructor stops a server that never named its display.
  if (number.empty()) {
    *why = "Xvfb did not say its display number";
    return false;
  }
  m_display = ":" + number;
  return true;
}

const std::vector<std::string> kPersonsUnset = {"SDL_VIDEODRIVER", "ZWIN_BACKEND", "WAYLAND_DISPLAY", "vblank_mode"};

void OnARealDisplay::SetUp() {
  GrubsHavocEndToEnd::SetUp();
  std::string why;
  // GTEST_SKIP in SetUp reports the test as skipped, and its body does not run.
  if (!m_server.Start(1024, 768, &why)) GTEST_SKIP() << why;
}

std::vector<std::string> OnARealDisplay::PersonsSettings(int frames, bool capture) const {
  std::vector<std::string> settings = Headless(frames, capture);
  // Every "SDL_VIDEODRIVER=" entry is removed so the program chooses its own driver; DISPLAY then
  // names this server.
  std::erase_if(settings, [](const std::string& s) { return s.rfind("SDL_VIDEODRIVER=", 0) == 0; });
  settings.push_back("DISPLAY=" + m_server.Display());
  return settings;
}

}  // namespace e2e
