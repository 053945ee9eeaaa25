// The log front end of every engine library, and the fatal-error path.
//
// Each library has four log accessors of its own (info, console, warning,
// error), defined once per library by ZUV_IMPLEMENT_UNIT (ZUnit.h). They are
// hidden symbols, so every library reaches its own unit context and its
// lines carry its own unit name once the unit has initialised:
//
//   LogInfoStream() << "Initialising class " << name << "\n";
//   LogErrorStream().PrintF("Init failed! Error %d\n", hr);
//
// Until the engine's log network is set up (and after it is closed), the
// channels write to the process's standard error (the console channel to
// standard output), so logging is safe at any moment of the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

class ZString;
class ZUnitContext;

enum ZuvLogChannelEnum : int32_t {
  kZuvLogInfo = 0,
  kZuvLogConsole = 1,
  kZuvLogWarning = 2,
  kZuvLogError = 3,
  kZuvLogChannelCount = 4
};

// One channel of a unit context: formats values and writes them, prefixing
// every line that starts with the channel's mark ("+ ", "> ", "! ", "* ")
// and, while the unit is initialised, with its name ("%-10s | ").
class ZKERN_API ZLogChannel {
 public:
  constexpr ZLogChannel(ZUnitContext* context, ZuvLogChannelEnum channel)
      : m_pContext(context), m_channel(channel) {}
  ZLogChannel(const ZLogChannel&) = delete;
  ZLogChannel& operator=(const ZLogChannel&) = delete;

  ZLogChannel& Write(const char* text, size_t length);
  ZLogChannel& operator<<(const char* text);
  ZLogChannel& operator<<(const ZString& text);
  ZLogChannel& operator<<(char c);
  ZLogChannel& operator<<(bool value);
  ZLogChannel& operator<<(int32_t value);
  ZLogChannel& operator<<(uint32_t value);
  ZLogChannel& operator<<(int64_t value);
  ZLogChannel& operator<<(uint64_t value);
  ZLogChannel& operator<<(double value);
  ZLogChannel& operator<<(const void* pointer);
  // printf-style text, formatted with a bound of 1023 characters.
  ZLogChannel& PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));

  ZuvLogChannelEnum GetChannel() const { return m_channel; }

 private:
  ZUnitContext* m_pContext;
  ZuvLogChannelEnum m_channel;
  bool m_atLineStart = true;
};

// The four accessors of the library that calls them (see above).
ZLogChannel& LogInfoStream();
ZLogChannel& LogConsoleStream();
ZLogChannel& LogWarningStream();
ZLogChannel& LogErrorStream();

// Fatal errors: "FATAL ERROR: %s (%08x)\n" on the error channel, then the
// handler if one is set (ZuvFatalError returns to its caller when the
// handler returns), else the process ends with exit code 999 (which a
// parent process sees as 999 & 0xFF = 231).
struct ZuvErrorDetails {
  const char* text;
  uint32_t code;
};
using ZuvFatalErrorHandler = void (*)(ZuvErrorDetails*);

ZKERN_API void ZuvSetFatalErrorHandler(ZuvFatalErrorHandler handler);
ZKERN_API void ZuvFatalError(const char* text, uint32_t code);
ZKERN_API void ZuvFatalError(ZuvErrorDetails* details);
// For conditions the engine cannot go on from (an exhausted arena, an
// oversized string): the fatal-error path, and the process ends even when a
// handler returns. Handlers are for reporting.
[[noreturn]] ZKERN_API void ZuvFatalErrorExit(const char* text, uint32_t code);
