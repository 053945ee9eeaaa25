// An X server of the test's own: Xvfb on a display number it chooses itself
// (-displayfd, so two tests never race for one), for the tests that run the
// programs on a real display with nothing forced; and the fixture of those
// tests, which runs the game as a person starts it on that display.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "GrubsHavocRun.h"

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

// What a person's environment leaves to the programs: no video driver
// (SDL_VIDEODRIVER), window back end (ZWIN_BACKEND), Wayland display or
// Mesa wait setting.
extern const std::vector<std::string> kPersonsUnset;

// A test of the game on a display of its own (1024 x 768), started in
// SetUp; where Xvfb cannot start, the test is reported skipped.
class OnARealDisplay : public GrubsHavocEndToEnd {
 protected:
  void SetUp() override;
  // Headless's settings (the virtual clock, the frame limit, the capture)
  // without the forced driver, and DISPLAY naming the server.
  std::vector<std::string> PersonsSettings(int frames, bool capture = true) const;
  // Runs the game with those and the person's environment otherwise.
  RunResult RunAsAPerson(const std::vector<std::string>& args, std::vector<std::string> settings) {
    return Run(args, settings, kPersonsUnset);
  }

  XvfbServer m_server;
};

}  // namespace e2e
