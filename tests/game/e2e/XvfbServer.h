// An X server of the test's own: Xvfb on a display number it chooses itself
// (-displayfd, so two tests never race for one), for the tests that run the
// programs on a real display with nothing forced.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // Stops the server.
  ~XvfbServer();

  // Starts Xvfb with one screen of the size and waits (at most
  // `timeoutSeconds`) until it says its display number. False, with the
  // reason, when it cannot start.
  bool Start(int width, int height, std::string* why, int timeoutSeconds = 20);
  // ":N" once started.
  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

}  // namespace e2e
