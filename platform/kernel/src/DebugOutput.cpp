// Debugger output. Nothing reads a debugger channel here, so the text goes
// to standard error, but only while a debugger is attached or
// ZWIN_DEBUG_OUTPUT=1 asks for it: otherwise every log line would be printed
// twice on the console.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "win/kernel.h"

namespace {
struct Hook {
  ZwinDebugOutputHook function = nullptr;
  void* context = nullptr;
};

std::mutex& HookMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
Hook c_hook;

bool TracerAttached() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return false;
  char line[256];
  bool attached = false;
  while (std::fgets(line, sizeof(line), status)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      attached = std::atoi(line + 10) != 0;
      break;
    }
  }
  std::fclose(status);
  return attached;
}

int64_t NowMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A debugger can attach at any time; the answer is refreshed at most once a
// second, so that busy logging does not read /proc for every line.
bool DebuggerAttachedCached() {
  static std::atomic<int64_t> checkedAt{-1000000};
  static std::atomic<bool> attached{false};
  int64_t now = NowMilliseconds();
  if (now - checkedAt.load(std::memory_order_relaxed) >= 1000) {
    attached.store(TracerAttached(), std::memory_order_relaxed);
    checkedAt.store(now, std::memory_order_relaxed);
  }
  return attached.load(std::memory_order_relaxed);
}

bool SwitchedOn() {
  const char* value = std::getenv("ZWIN_DEBUG_OUTPUT");
  return value && std::strcmp(value, "1") == 0;
}
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  Hook hook;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    hook = c_hook;
  }
  if (hook.function) {
    hook.function(text, hook.context);
    return;
  }
  if (SwitchedOn() || DebuggerAttachedCached()) {
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
}

void ZwinSetDebugOutputHook(ZwinDebugOutputHook hook, void* context) {
  std::lock_guard<std::mutex> lock(HookMutex());
  c_hook.function = hook;
  c_hook.context = context;
}

BOOL IsDebuggerPresent() { return TracerAttached() ? TRUE : FALSE; }
