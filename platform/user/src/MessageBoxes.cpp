// Message boxes: the buttons and answers of each box type, and the back
// ends that show them (SDL), record them (tests) or log them (no display).
// A run without a display is never held by a box.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "UserState.h"

namespace zwin {
namespace {

// Not owned here; while set by ZwinSetMessageBoxSink, MessageBoxA hands every box to it before any
// choice between log and SDL is made.
IZwinMessageBoxSink* g_sink = nullptr;

// Parallel arrays: ids[i] and names[i] describe one button, and only the first count entries are
// used, the rest being 0 and nullptr.
struct BoxButtons {
  int ids[3];
  const char* names[3];
  int count;
};

// Only the type bits count; any type not listed, MB_OK among them, gets the single OK button.
BoxButtons ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, {"OK", "Cancel", nullptr}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, 3};
    case MB_YESNO: return {{IDYES, IDNO, 0}, {"Yes", "No", nullptr}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, {"Retry", "Cancel", nullptr}, 2};
    default: return {{IDOK, 0, 0}, {"OK", nullptr, nullptr}, 1};
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

// Only "accept", in any letter case, accepts; an unset or other value declines.
ZwinMessageBoxPolicy EnvironmentPolicy() {
  const char* v = std::getenv("ZWIN_MSGBOX_ANSWER");
  return v && Lower(v) == "accept" ? ZwinMessageBoxPolicy::Accept : ZwinMessageBoxPolicy::Decline;
}

std::string EnvironmentLogPath() {
  const char* v = std::getenv("ZWIN_MSGBOX_LOG");
  return v ? v : "";
}

// The SDL box; falls back to the log when SDL cannot show one.
class SdlMessageBoxes : public IZwinMessageBoxSink {
 public:
  int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    BoxButtons b = ButtonsOf(type);
    SDL_MessageBoxButtonData buttons[3];
    // A default index past the buttons, such as 2 on a Yes/No box, falls back to the first button.
    int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (defaultIndex >= b.count) defaultIndex = 0;
    for (int i = 0; i < b.count; ++i) {
      Uint32 flags = 0;
      if (i == defaultIndex) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      // Escape answers Cancel or No, or the only button of a one-button box.
      if (b.ids[i] == IDCANCEL || b.ids[i] == IDNO || b.count == 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      buttons[i] = SDL_MessageBoxButtonData{flags, b.ids[i], b.names[i]};
    }
    UINT icon = type & MB_ICONMASK;
    Uint32 flags = icon == MB_ICONERROR         ? SDL_MESSAGEBOX_ERROR
                   : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{flags, ZwinGetSdlWindow(owner), caption.c_str(), text.c_str(), b.count, buttons,
                            nullptr};
    int pressed = -1;
    // A non-zero result means SDL could not show the box, so the log back end answers by the
    // environment's policy instead.
    if (SDL_ShowMessageBox(&data, &pressed) == 0) {
      // Closed without a button: the box's declining answer.
      return pressed != -1 ? pressed : ZwinMessageBoxAnswer(type, ZwinMessageBoxPolicy::Decline);
    }
    ZwinLogMessageBoxes log(EnvironmentPolicy(), EnvironmentLogPath());
    return log.Show(owner, text, caption, type);
  }
};

// The order decides: ZWIN_MSGBOX=log always logs, a non-SDL back end logs even when "sdl" is asked
// for, "sdl" then forces the SDL box, and otherwise a headless driver or a non-empty CI logs.
bool UseLog() {
  const char* choice = std::getenv("ZWIN_MSGBOX");
  if (choice && Lower(choice) == "log") return true;
  if (ZwinGetBackend() != ZwinBackend::Sdl) return true;
  if (choice && Lower(choice) == "sdl") return false;
  const char* ci = std::getenv("CI");
  return ZwinIsHeadless() || (ci && *ci);
}

}  // namespace
}  // namespace zwin

using namespace zwin;

// For example, an Abort/Retry/Ignore box accepts with IDRETRY and declines with IDABORT; a plain
// OK box answers IDOK under both policies.
int ZwinMessageBoxAnswer(UINT type, ZwinMessageBoxPolicy policy) {
  bool accept = policy == ZwinMessageBoxPolicy::Accept;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return accept ? IDOK : IDCANCEL;
    case MB_ABORTRETRYIGNORE: return accept ? IDRETRY : IDABORT;
    case MB_YESNOCANCEL: return accept ? IDYES : IDCANCEL;
    case MB_YESNO: return accept ? IDYES : IDNO;
    case MB_RETRYCANCEL: return accept ? IDRETRY : IDCANCEL;
    default: return IDOK;
  }
}

// Queued answers are used in order, one per box; once they run out, the fallback policy answers.
// Every box is recorded with the answer it got.
int ZwinRecordingMessageBoxes::Show(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  int answer = ZwinMessageBoxAnswer(type, fallback_);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  records_.push_back(ZwinMessageBoxRecord{owner, text, caption, type, answer});
  return answer;
}

int ZwinLogMessageBoxes::Show(HWND, const std::string& text, const std::string& caption, UINT type) {
  int answer = ZwinMessageBoxAnswer(type, policy_);
  std::string oneLine;
  // Line breaks are flattened so each box is one log line: "a\r\nb" becomes "a | b".
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      oneLine += " | ";
    } else {
      oneLine += c;
    }
  }
  // The log file is opened for appending and closed on each box; if it cannot be opened, the line
  // goes to stderr.
  FILE* out = path_.empty() ? stderr : std::fopen(path_.c_str(), "a");
  if (!out) out = stderr;
  std::fprintf(out, "MessageBox [%s] %s -> %s\n", caption.c_str(), oneLine.c_str(), AnswerName(answer));
  if (out != stderr) std::fclose(out);
  return answer;
}

void ZwinSetMessageBoxSink(IZwinMessageBoxSink* sink) { g_sink = sink; }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  EnsureStarted();
  std::string t = ZwinAnsiToUtf8(text ? text : "");
  std::string c = ZwinAnsiToUtf8(caption ? caption : "Error");
  // A sink set by a test comes first, then the log, then the SDL box.
  if (g_sink) return g_sink->Show(owner, t, c, type);
  if (UseLog()) return ZwinLogMessageBoxes(EnvironmentPolicy(), EnvironmentLogPath()).Show(owner, t, c, type);
  return SdlMessageBoxes().Show(owner, t, c, type);
}
