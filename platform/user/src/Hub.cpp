// The event hub: starts the back end, takes every SDL event once and hands
// it to the consumers and to the message translation, keeps the scripted
// input and the manual clock, and waits for input without ever hanging a
// scripted run.
//
// Change from the plain design: a back end left to the first use with no display a person could
// see (none named and no driver asked for, or SDL falling back to offscreen) is a missing display.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "UserState.h"
#include "win/zwin_display.h"
#include "win/kernel.h"

namespace zwin {

namespace {

bool EnvEquals(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && Lower(v) == value;
}

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The rule for a back end left to the first use: a person who asked for no
// video driver (SDL_VIDEODRIVER) has a display only where DISPLAY or
// WAYLAND_DISPLAY names one. Without either, SDL would not fail: it would
// choose its offscreen driver, and the program would run where nobody sees
// it. False, with the reason, when there is none.
bool DisplayNamed(std::string* why) {
  if (EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
  *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

// SDL chose a driver that shows nothing (offscreen, dummy) although nobody
// asked for one: the display named could not be reached.
bool ShowsNothingUnasked(const State& s, std::string* why) {
  if (!s.headlessDriver || EnvSet("SDL_VIDEODRIVER")) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  *why = std::string("no display could be opened; SDL fell back to its ") + (driver ? driver : "") +
         " driver, which shows nothing";
  return true;
}

bool StartSdlVideo(State& s) {
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Window surfaces come from the driver's own framebuffer: a texture
  // framebuffer would make SDL build a renderer and remake the window.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "zwin: SDL video cannot start (%s); windows are not shown\n",
                   SDL_GetError());
      return false;
    }
    s.sdlVideo = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  s.headlessDriver =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  s.wakeEventType = SDL_RegisterEvents(1);
  // What the Direct3D stand-in needs of a window's pixel format; it may
  // change them before it makes its window.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  return true;
}

void StopSdlVideo(State& s) {
  if (s.sdlVideo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.sdlVideo = false;
  }
  s.headlessDriver = false;
  s.wakeEventType = 0;
}

void ReadScreenOverride(State& s) {
  const char* v = std::getenv("ZWIN_SCREEN");
  int w = 0, h = 0;
  if (v && std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
    s.screenWidth = w;
    s.screenHeight = h;
  }
}

void Start(State& s, ZwinBackend backend, bool automatic) {
  s.started = true;
  s.windowThread = std::this_thread::get_id();
  s.backend = backend;
  ReadScreenOverride(s);
  // Left to the first use, a back end that shows nothing is a missing
  // display: windows fall back to the scripted back end, and the program
  // can say so instead of running unseen.
  std::string why;
  if (backend == ZwinBackend::Sdl && automatic && !DisplayNamed(&why)) {
    s.backend = ZwinBackend::Scripted;
    s.displayMissing = true;
    s.displayError = why;
  } else if (backend == ZwinBackend::Sdl && !StartSdlVideo(s)) {
    s.backend = ZwinBackend::Scripted;
    s.displayMissing = automatic;
    s.displayError = SDL_GetError();
  } else if (backend == ZwinBackend::Sdl && automatic && ShowsNothingUnasked(s, &why)) {
    StopSdlVideo(s);
    s.backend = ZwinBackend::Scripted;
    s.displayMissing = true;
    s.displayError = why;
  }
  ScreenSize(&s.reportedWidth, &s.reportedHeight);
  if (s.backend == ZwinBackend::Scripted && automatic) {
    if (const char* script = std::getenv("ZWIN_INPUT")) {
      std::string error;
      if (!ZwinLoadInputScript(script, &error)) {
        std::fprintf(stderr, "zwin: %s\n", error.c_str());
      }
    }
  }
}

void StopAll(State& s) {
  if (!s.started) return;
  DestroyAllWindows();
  ResetCursors();
  ResetSystem();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.classes.clear();
    s.queue.clear();
    s.unmatched = 0;
    s.injected.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.consumers.clear();
    s.active = nullptr;
    std::memset(s.keys, 0, sizeof(s.keys));
    s.lastKeyDown = 0;
    s.cursor = POINT{0, 0};
    s.buttons = 0;
    s.screenWidth = s.screenHeight = 0;
    s.clock = 0;
    s.idleQuitDelay = 10000;
    s.started = false;
  }
  StopSdlVideo(s);
  s.displayMissing = false;
  s.displayError.clear();
}

// Hands one event to the consumers, then to the translation.
void Deliver(const SDL_Event& event) {
  State& s = S();
  if (s.wakeEventType != 0 && event.type == s.wakeEventType) return;
  // A copy, so that consumers may subscribe or unsubscribe while called.
  auto consumers = s.consumers;
  for (auto& entry : consumers) {
    bool still = std::any_of(s.consumers.begin(), s.consumers.end(),
                             [&](const auto& c) { return c.first == entry.first; });
    if (still) (*entry.second)(event);
  }
  TranslateEvent(event);
}

// Takes the injected events that are due.
bool TakeDueInjected(SDL_Event* event) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.injected.empty()) return false;
  const InjectedEvent& first = s.injected.front();
  // Events wait for their time on the back end's clock: the manual clock,
  // or the tick count under SDL (an input script timed on it).
  const DWORD now = s.backend == ZwinBackend::Scripted ? s.clock : GetTickCount();
  if (static_cast<int32_t>(first.due - now) > 0) return false;
  *event = first.event;
  s.injected.pop_front();
  return true;
}

void Insert(DWORD due, const SDL_Event& event) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    InjectedEvent e{due, s.injectOrder++, event};
    auto at = std::upper_bound(s.injected.begin(), s.injected.end(), e,
                               [](const InjectedEvent& a, const InjectedEvent& b) {
                                 return static_cast<int32_t>(a.due - b.due) < 0;
                               });
    s.injected.insert(at, e);
  }
  s.changed.notify_all();
  if (s.wakeEventType != 0) {
    SDL_Event wake{};
    wake.type = s.wakeEventType;
    SDL_PushEvent(&wake);
  }
}

// One parsed line of an input script.
bool ParseScriptLine(const std::string& line, DWORD* time, SDL_Event* event, std::string* why) {
  std::istringstream in(line);
  long long t = -1;
  std::string kind;
  if (!(in >> t) || t < 0 || t > 0xFFFFFFFFll || !(in >> kind)) {
    *why = "expected a time and an event";
    return false;
  }
  *time = static_cast<DWORD>(t);
  SDL_Event& e = *event;
  e = SDL_Event{};
  e.common.timestamp = static_cast<Uint32>(t);
  kind = Lower(kind.c_str());
  std::string rest;
  auto restOfLine = [&]() {
    std::getline(in, rest);
    size_t b = rest.find_first_not_of(" \t");
    rest = b == std::string::npos ? std::string() : rest.substr(b);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
  };
  if (kind == "key") {
    std::string how;
    in >> how;
    how = Lower(how.c_str());
    restOfLine();
    SDL_Scancode sc = SDL_GetScancodeFromName(rest.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN) {
      *why = "unknown key \"" + rest + "\"";
      return false;
    }
    if (how != "down" && how != "up" && how != "repeat") {
      *why = "key needs down, up or repeat";
      return false;
    }
    e.type = how == "up" ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.state = how == "up" ? SDL_RELEASED : SDL_PRESSED;
    e.key.repeat = how == "repeat" ? 1 : 0;
    e.key.keysym.scancode = sc;
    SDL_Keycode code = SDL_SCANCODE_TO_KEYCODE(sc);
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) code = 'a' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) code = '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) code = '0';
    e.key.keysym.sym = code;
    e.key.keysym.mod = KMOD_NUM;
    return true;
  }
  if (kind == "text") {
    restOfLine();
    if (rest.empty() || rest.size() >= sizeof(e.text.text)) {
      *why = "text needs 1 to 31 bytes";
      return false;
    }
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, rest.data(), rest.size());
    return true;
  }
  if (kind == "move") {
    int x, y;
    if (!(in >> x >> y)) {
      *why = "move needs x and y";
      return false;
    }
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return true;
  }
  if (kind == "button") {
    std::string how, which;
    int x, y, clicks = 1;
    if (!(in >> how >> which >> x >> y)) {
      *why = "button needs down|up, a button, x and y";
      return false;
    }
    in >> clicks;
    how = Lower(how.c_str());
    which = Lower(which.c_str());
    static const std::pair<const char*, Uint8> kButtons[] = {{"left", SDL_BUTTON_LEFT},
                                                             {"middle", SDL_BUTTON_MIDDLE},
                                                             {"right", SDL_BUTTON_RIGHT},
                                                             {"x1", SDL_BUTTON_X1},
                                                             {"x2", SDL_BUTTON_X2}};
    Uint8 button = 0;
    for (auto& b : kButtons) {
      if (which == b.first) button = b.second;
    }
    if (button == 0 || (how != "down" && how != "up") || clicks < 1 || clicks > 255) {
      *why = "bad button event";
      return false;
    }
    e.type = how == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = how == "down" ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    return true;
  }
  if (kind == "wheel") {
    int dx, dy;
    if (!(in >> dx >> dy)) {
      *why = "wheel needs dx and dy";
      return false;
    }
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return true;
  }
  if (kind == "focus" || kind == "close") {
    std::string how;
    in >> how;
    how = Lower(how.c_str());
    e.type = SDL_WINDOWEVENT;
    if (kind == "close") {
      e.window.event = SDL_WINDOWEVENT_CLOSE;
    } else if (how == "gained") {
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    } else if (how == "lost") {
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    } else {
      *why = "focus needs gained or lost";
      return false;
    }
    return true;
  }
  if (kind == "quit") {
    e.type = SDL_QUIT;
    return true;
  }
  *why = "unknown event \"" + kind + "\"";
  return false;
}

}  // namespace

State& S() {
  static State* state = new State();  // lives to the end of the process
  return *state;
}

std::string Lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void EnsureStarted() {
  State& s = S();
  if (s.started) return;
  if (EnvEquals("ZWIN_BACKEND", "scripted") || EnvEquals("ZWIN_BACKEND", "headless")) {
    Start(s, ZwinBackend::Scripted, true);
  } else {
    Start(s, ZwinBackend::Sdl, true);
  }
}

bool OnWindowThread() {
  State& s = S();
  return !s.started || s.windowThread == std::this_thread::get_id();
}

DWORD Now() {
  State& s = S();
  if (s.backend == ZwinBackend::Scripted) {
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.clock;
  }
  return GetTickCount();
}

namespace {
// Hands an event that a wait took out of SDL's queue on, as a pump would.
void DeliverWaited(State& s, const SDL_Event& event) {
  bool was = s.pumping;
  s.pumping = true;
  Deliver(event);
  s.pumping = was;
}
}  // namespace

// Waits until something may have arrived since the last failed retrieval.
// With `quitWhenIdle` (GetMessage) a scripted run that has nothing more to
// deliver gets WM_QUIT. False when a scripted wait ran out with nothing.
bool WaitForInput(bool quitWhenIdle) {
  State& s = S();
  PresentDirty();
  if (s.backend == ZwinBackend::Sdl) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) DeliverWaited(s, event);
    return true;
  }
  std::unique_lock<std::mutex> lock(s.mutex);
  auto arrived = [&] { return s.queue.size() != s.unmatched || s.quitPosted; };
  if (arrived()) return true;
  if (!s.injected.empty()) {
    // Nothing to do until the next scripted event: time jumps to it.
    if (static_cast<int32_t>(s.injected.front().due - s.clock) > 0) s.clock = s.injected.front().due;
    return true;
  }
  auto ready = [&] { return arrived() || !s.injected.empty(); };
  if (s.idleQuitDelay == 0) {
    s.changed.wait(lock, ready);
    return true;
  }
  if (s.changed.wait_for(lock, std::chrono::milliseconds(s.idleQuitDelay), ready)) return true;
  if (quitWhenIdle) {
    std::fprintf(stderr, "zwin: scripted input has ended; quitting\n");
    s.quitPosted = true;
    s.quitCode = 0;
  }
  return false;
}

bool WaitForInputFor(DWORD milliseconds) {
  State& s = S();
  PresentDirty();
  // SDL's headless drivers have no events of their own to wait for (SDL
  // would poll for them every millisecond): only injected events and posts
  // can come, and both wake the condition below.
  if (s.backend == ZwinBackend::Sdl && !s.headlessDriver) {
    SDL_Event event;
    const bool got = milliseconds == INFINITE
                         ? SDL_WaitEvent(&event) != 0
                         : SDL_WaitEventTimeout(&event, static_cast<int>(std::min<DWORD>(milliseconds, INT32_MAX))) != 0;
    if (got) DeliverWaited(s, event);
    return got;
  }
  std::unique_lock<std::mutex> lock(s.mutex);
  auto arrived = [&] {
    return s.queue.size() != s.unmatched || s.quitPosted || (s.backend == ZwinBackend::Sdl && !s.injected.empty());
  };
  DWORD wait = milliseconds;
  if (s.backend == ZwinBackend::Scripted && !s.injected.empty()) {
    // The scripted clock follows the program's clock: the next event is due
    // that much later.
    const auto dueIn = static_cast<int32_t>(s.injected.front().due - s.clock);
    wait = std::min<DWORD>(wait, dueIn > 0 ? static_cast<DWORD>(dueIn) : 0);
  }
  if (arrived()) return true;
  if (wait == INFINITE) {
    s.changed.wait(lock, arrived);
    return true;
  }
  // Woken early for a scripted event: true, so that the caller's clock moves
  // on to it.
  return s.changed.wait_for(lock, std::chrono::milliseconds(wait), arrived) || wait < milliseconds;
}

void WakeWindowThread() {
  State& s = S();
  s.changed.notify_all();
  if (s.wakeEventType != 0 && !OnWindowThread()) {
    SDL_Event wake{};
    wake.type = s.wakeEventType;
    SDL_PushEvent(&wake);
  }
}

}  // namespace zwin

using namespace zwin;

void ZwinSetBackend(ZwinBackend backend) {
  State& s = S();
  StopAll(s);
  Start(s, backend, false);
}

ZwinBackend ZwinGetBackend() {
  EnsureStarted();
  return S().backend;
}

bool ZwinIsHeadless() {
  EnsureStarted();
  State& s = S();
  return s.backend == ZwinBackend::Scripted || s.headlessDriver;
}

bool ZwinDisplayMissing(std::string* why) {
  EnsureStarted();
  State& s = S();
  if (s.displayMissing && why) *why = s.displayError;
  return s.displayMissing;
}

void ZwinShutdown() { StopAll(S()); }

int ZwinSubscribeEvents(ZwinEventConsumer consumer) {
  EnsureStarted();
  State& s = S();
  int token = s.nextConsumer++;
  s.consumers.emplace_back(token, std::make_shared<ZwinEventConsumer>(std::move(consumer)));
  return token;
}

void ZwinUnsubscribeEvents(int token) {
  State& s = S();
  s.consumers.erase(std::remove_if(s.consumers.begin(), s.consumers.end(),
                                   [&](const auto& c) { return c.first == token; }),
                    s.consumers.end());
}

void ZwinPumpEvents() {
  EnsureStarted();
  State& s = S();
  if (s.pumping || !OnWindowThread()) return;
  s.pumping = true;
  SDL_Event event;
  while (TakeDueInjected(&event)) Deliver(event);
  if (s.backend == ZwinBackend::Sdl) {
    while (SDL_PollEvent(&event)) Deliver(event);
  }
  s.pumping = false;
}

void ZwinInjectEvent(const SDL_Event& event) {
  EnsureStarted();
  Insert(Now(), event);
}

void ZwinInjectEventAt(DWORD time, const SDL_Event& event) {
  EnsureStarted();
  Insert(time, event);
}

bool ZwinLoadInputScript(const char* path, std::string* error, DWORD baseTime) {
  std::ifstream in(path ? path : "");
  if (!in) {
    if (error) *error = std::string("cannot open input script \"") + (path ? path : "") + "\"";
    return false;
  }
  std::vector<std::pair<DWORD, SDL_Event>> events;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == '#') continue;
    DWORD time;
    SDL_Event event;
    std::string why;
    if (!ParseScriptLine(line.substr(b), &time, &event, &why)) {
      if (error) *error = std::string(path) + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    events.emplace_back(time, event);
  }
  EnsureStarted();
  for (auto& e : events) Insert(baseTime + e.first, e.second);
  return true;
}

DWORD ZwinGetClock() {
  EnsureStarted();
  return Now();
}

void ZwinSetClock(DWORD time) {
  EnsureStarted();
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clock = time;
  }
  s.changed.notify_all();
}

void ZwinAdvanceClock(DWORD milliseconds) {
  EnsureStarted();
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clock += milliseconds;
  }
  s.changed.notify_all();
}

void ZwinSetIdleQuitDelay(DWORD milliseconds) {
  EnsureStarted();
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.idleQuitDelay = milliseconds;
}

void ZwinSetScreenSize(int width, int height) {
  EnsureStarted();
  State& s = S();
  if (width <= 0 || height <= 0) {
    s.screenWidth = s.screenHeight = 0;
    ReadScreenOverride(s);
  } else {
    s.screenWidth = width;
    s.screenHeight = height;
  }
}
