// The engine log, and the fatal-error path.
//
// Each library has four log accessors of its own (info, console, warning,
// error), defined once per library by ZUV_IMPLEMENT_UNIT (ZUnit.h). They are
// hidden symbols, so every library reaches its own unit context and its
// lines carry its own unit name once the unit has initialised:
//
//   LogInfoStream() << "Initialising class " << name << "\n";
//   LogErrorStream().PrintF("Init failed! Error %d\n", hr);
//
// From ZuvInitialize to ZuvCleanup every info, warning and error line goes,
// time-stamped ("%7d | "), to the log file "ZUV_log.txt" in the working
// folder (through a 32 KiB buffer, so the file is written a block at a time
// and completely when the log closes or the process ends) and, switchable
// per channel with ZuvSetDebugOutEnableMask, to the debugger output; console
// lines go to standard output. The host program writes through
// g_GlobalApp_LogContext.
//
// Before the log is set up and after it is closed, every channel writes to
// standard error (the console channel to standard output), so logging is
// safe at any moment of the process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZKernApi.h"
#include "ZTextStream.h"
#include "win/types.h"

class ZLogStream;
class ZPrefixStream;

enum ZuvLogChannelEnum : int32_t {
  kZuvLogInfo = 0,
  kZuvLogConsole = 1,
  kZuvLogWarning = 2,
  kZuvLogError = 3,
  kZuvLogChannelCount = 4
};

// The four accessors of the library that calls them (see above).
ZTextStream& LogInfoStream();
ZTextStream& LogConsoleStream();
ZTextStream& LogWarningStream();
ZTextStream& LogErrorStream();

// The engine's log context: info "+ ", console "> ", warning "! ", error
// "* ". Null outside the log's lifetime; unit contexts write into it.
struct ZKERN_API ZLogContext {
  ZPrefixStream* info;
  ZPrefixStream* console;
  ZLogStream* warning;
  ZLogStream* error;

  // The channel's stream, or the standard-error stand-in while there is none.
  ZTextStream& Stream(ZuvLogChannelEnum channel);
};

// The host program's log context: info and console without a prefix,
// warning "***Warning : ", error "***Error   : ". Null outside the log's
// lifetime; the accessors below are safe at any time.
struct ZKERN_API ZAppLogContext {
  ZTextStream* info;
  ZTextStream* console;
  ZLogStream* warning;
  ZLogStream* error;

  ZTextStream& Stream(ZuvLogChannelEnum channel);
  ZTextStream& Info() { return Stream(kZuvLogInfo); }
  ZTextStream& Console() { return Stream(kZuvLogConsole); }
  ZTextStream& Warning() { return Stream(kZuvLogWarning); }
  ZTextStream& Error() { return Stream(kZuvLogError); }
};

ZKERN_API extern ZLogContext g_Global_LogContext;
ZKERN_API extern ZAppLogContext g_GlobalApp_LogContext;

// Debugger-output mask, 0x3F (all on) until changed. Each bit lets one
// channel reach the debugger output; the log file gets every line whatever
// the mask:
//   0x01 application info   0x02 application warning   0x04 application error
//   0x08 engine info        0x10 engine error          0x20 engine warning
// Applied at once while the log is open, else when it opens.
ZKERN_API void ZuvSetDebugOutEnableMask(uint32_t mask);
ZKERN_API uint32_t ZuvGetDebugOutEnableMask();
// True from log set-up (in ZuvInitialize) to its tear-down (in ZuvCleanup,
// or when the process ends without it).
ZKERN_API bool ZuvIsLogOpen();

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

// "ASSERT(expression) fail: line @ file" on the error channel; only logs.
ZKERN_API void ZuvAssertFail(const char* file, int line, const char* expression);
#define ZUV_ASSERT(expression) \
  ((expression) ? static_cast<void>(0) : ZuvAssertFail(__FILE__, __LINE__, #expression))
