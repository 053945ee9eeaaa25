// Whether the engine log reaches its file "ZUV_log.txt" in the working
// folder (ZuvLog.h describes the log).
//
// Changes from the plain design:
// - The log file is opened after the log's channels are built, not before,
//   so that a file that cannot be opened is logged in the log (its buffer
//   and the debugger output) instead of as a raw engine line on standard
//   error; ZuvIsLogFileOpen tells the program, which tells the person.
#pragma once

#include "ZKernApi.h"

// True while the log is open and writes to "ZUV_log.txt": false before the
// log is set up, after it is closed, and when the file could not be opened
// in the working folder (a read-only folder, a folder of that name), so
// that the lines stay in the log's 32 KiB buffer and on the debugger output.
ZKERN_API bool ZuvIsLogFileOpen();
