#include "ZuvLog.h"
#include "ZuvLogFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "ZDebuggerStream.h"
#include "ZFile.h"
#include "ZLogBufferStream.h"
#include "ZMultiStream.h"
#include "ZPrefixStream.h"
#include "ZStdioStream.h"
#include "ZTimeStream.h"
#include "ZUnit.h"
#include "ZuvEngineInternal.h"
#include "ZuvLineWriter.h"

ZLogContext g_Global_LogContext = {nullptr, nullptr, nullptr, nullptr};
ZAppLogContext g_GlobalApp_LogContext = {nullptr, nullptr, nullptr, nullptr};

namespace {

// --- The stand-ins while no log exists -------------------------------------

// The part the two stand-ins share: not counted, write-only.
class ZStdStreamBase : public IZSequentialStream {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return ZuvSequentialQueryInterface(this, iid, out);
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void*, uint32_t, uint32_t* done) override {
    if (done) *done = 0;
    return E_NOTIMPL;
  }
};

// A standard stream of the process (error or output), flushed after every
// write so that lines show at once.
class ZStdFileStream final : public ZStdStreamBase {
 public:
  constexpr explicit ZStdFileStream(bool toStdout) : m_toStdout(toStdout) {}

  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override {
    std::FILE* file = m_toStdout ? stdout : stderr;
    size_t put = data ? std::fwrite(data, 1, n, file) : 0;
    std::fflush(file);
    if (done) *done = static_cast<uint32_t>(put);
    return put == n ? S_OK : E_FAIL;
  }

 private:
  bool m_toStdout;
};

// The stand-in of one channel while no log exists: lines with the
// channel's mark in front. Constant-initialised and never destroyed, so it
// serves from the first static initialiser to the last static destructor;
// it holds no string, because strings need the engine's arenas.
class ZStdLogStream final : public ZStdStreamBase {
 public:
  constexpr ZStdLogStream(const char* mark, IZSequentialStream* out)
      : m_text(this), m_pMark(mark), m_pOut(out) {}

  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override {
    return ZuvWritePrefixedLines(m_pOut, data, n, done, m_atLineStart, [this]() -> HRESULT {
      uint32_t length = static_cast<uint32_t>(std::strlen(m_pMark));
      return length ? m_pOut->Write(m_pMark, length, nullptr) : S_OK;
    });
  }

  ZTextStream& Text() { return m_text; }

 private:
  ZTextStream m_text;
  const char* m_pMark;
  IZSequentialStream* m_pOut;
  bool m_atLineStart = true;
};

constinit ZStdFileStream c_stderr(false);
constinit ZStdFileStream c_stdout(true);
constinit ZStdLogStream c_stdEngine[kZuvLogChannelCount] = {
    ZStdLogStream("+ ", &c_stderr), ZStdLogStream("> ", &c_stdout),
    ZStdLogStream("! ", &c_stderr), ZStdLogStream("* ", &c_stderr)};
constinit ZStdLogStream c_stdApp[kZuvLogChannelCount] = {
    ZStdLogStream("", &c_stderr), ZStdLogStream("", &c_stdout),
    ZStdLogStream("***Warning : ", &c_stderr), ZStdLogStream("***Error   : ", &c_stderr)};

// --- The network -----------------------------------------------------------

constexpr int kEngineSet = 0;
constexpr int kAppSet = 1;
constexpr int kChannelInfo = 0;
constexpr int kChannelWarning = 1;
constexpr int kChannelError = 2;
constexpr int kSinkFile = 0;
constexpr int kSinkDebugger = 1;

// The channels of one context: each writes to the file sink and, when its
// debugger flag is set, to the debugger sink.
struct SinkSet {
  ZMultiStream* channels[3];
  bool enabled[3][2];  // [channel][sink]
  IZSequentialStream* sinks[2];
};

struct LogNetwork {
  bool open;
  bool fileOpen;  // the buffer writes to ZUV_log.txt
  ZDebuggerStream* debugger;
  ZTimeStream* debuggerSink;
  ZStdioStream* standardOutput;
  ZLogBufferStream* buffer;
  ZTimeStream* fileSink;
  SinkSet sets[2];
};

LogNetwork c_log = {};
uint32_t c_debugOutMask = 0x3F;

// The mask's bits, in bit order.
struct MaskRow {
  int set;
  int channel;
};
constexpr MaskRow kMaskRows[6] = {{kAppSet, kChannelInfo},    {kAppSet, kChannelWarning},
                                  {kAppSet, kChannelError},   {kEngineSet, kChannelInfo},
                                  {kEngineSet, kChannelError}, {kEngineSet, kChannelWarning}};

void RebuildChannel(SinkSet& set, int channel) {
  ZMultiStream* stream = set.channels[channel];
  if (!stream) return;
  stream->RemoveAllStreams();
  for (int sink = kSinkFile; sink <= kSinkDebugger; ++sink) {
    if (set.enabled[channel][sink] && set.sinks[sink]) stream->AddStream(set.sinks[sink]);
  }
}

void ApplyMask() {
  for (int bit = 0; bit < 6; ++bit) {
    SinkSet& set = c_log.sets[kMaskRows[bit].set];
    set.enabled[kMaskRows[bit].channel][kSinkDebugger] = (c_debugOutMask >> bit) & 1;
    RebuildChannel(set, kMaskRows[bit].channel);
  }
}

// The header and footer lines go to both sinks' streams directly, without
// time stamp or prefix. The time is UTC in asctime's form.
void WriteBanner(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  char when[64] = "?\n";
  if (gmtime_r(&now, &utc)) asctime_r(&utc, when);
  char line[160];
  int n = std::snprintf(line, sizeof line, format, when);
  if (n <= 0) return;
  if (n > static_cast<int>(sizeof line) - 1) n = sizeof line - 1;
  if (c_log.debugger) c_log.debugger->Write(line, static_cast<uint32_t>(n), nullptr);
  if (c_log.buffer) c_log.buffer->Write(line, static_cast<uint32_t>(n), nullptr);
}

template <class T>
T* WithLinePrefix(T* stream, const char* prefix) {
  if (stream) stream->SetLinePrefix(ZString(prefix));
  return stream;
}

void CreateContexts() {
  SinkSet& engine = c_log.sets[kEngineSet];
  SinkSet& app = c_log.sets[kAppSet];
  g_GlobalApp_LogContext.info = new (std::nothrow) ZTextStream(app.channels[kChannelInfo]);
  g_GlobalApp_LogContext.console = new (std::nothrow) ZTextStream(c_log.standardOutput);
  g_GlobalApp_LogContext.warning = WithLinePrefix(
      new (std::nothrow) ZLogStream(app.channels[kChannelWarning]), "***Warning : ");
  g_GlobalApp_LogContext.error = WithLinePrefix(
      new (std::nothrow) ZLogStream(app.channels[kChannelError]), "***Error   : ");
  g_Global_LogContext.info =
      WithLinePrefix(new (std::nothrow) ZPrefixStream(engine.channels[kChannelInfo]), "+ ");
  g_Global_LogContext.console =
      WithLinePrefix(new (std::nothrow) ZPrefixStream(c_log.standardOutput), "> ");
  g_Global_LogContext.warning =
      WithLinePrefix(new (std::nothrow) ZLogStream(engine.channels[kChannelWarning]), "! ");
  g_Global_LogContext.error =
      WithLinePrefix(new (std::nothrow) ZLogStream(engine.channels[kChannelError]), "* ");
}

void DeleteContexts() {
  ZLogContext& engine = g_Global_LogContext;
  ZAppLogContext& app = g_GlobalApp_LogContext;
  delete app.info;
  delete app.console;
  delete app.warning;
  delete app.error;
  delete engine.info;
  delete engine.console;
  delete engine.warning;
  delete engine.error;
  engine = {nullptr, nullptr, nullptr, nullptr};
  app = {nullptr, nullptr, nullptr, nullptr};
}

template <class T>
void ReleaseAndClear(T*& object) {
  T* released = object;
  object = nullptr;
  if (released) released->Release();
}

// A process that ends without ZuvCleanup (after a fatal error, say) still
// closes the log, so that the buffered lines reach the file. This file
// links after the stream classes, whose records must outlive the streams.
struct LogClose {
  LogClose() = default;
  LogClose(const LogClose&) = delete;
  LogClose& operator=(const LogClose&) = delete;
  ~LogClose() { ZuvLogTearDown(); }
} c_logClose;

ZuvFatalErrorHandler c_fatalErrorHandler = nullptr;
bool c_inFatalError = false;

}  // namespace

// --- Contexts --------------------------------------------------------------

ZTextStream& ZLogContext::Stream(ZuvLogChannelEnum channel) {
  if (channel < 0 || channel >= kZuvLogChannelCount) channel = kZuvLogError;
  ZPrefixStream* streams[kZuvLogChannelCount] = {info, console, warning, error};
  return streams[channel] ? streams[channel]->Text() : c_stdEngine[channel].Text();
}

ZTextStream& ZAppLogContext::Stream(ZuvLogChannelEnum channel) {
  if (channel < 0 || channel >= kZuvLogChannelCount) channel = kZuvLogError;
  switch (channel) {
    case kZuvLogInfo:
      if (info) return *info;
      break;
    case kZuvLogConsole:
      if (console) return *console;
      break;
    case kZuvLogWarning:
      if (warning) return warning->Text();
      break;
    default:
      if (error) return error->Text();
      break;
  }
  return c_stdApp[channel].Text();
}

// --- Set-up and tear-down --------------------------------------------------

void ZuvLogSetUp() {
  if (c_log.open) return;
  c_log.debugger = ZDebuggerStream::Create();
  if (c_log.debugger) c_log.debugger->AddRef();
  c_log.debuggerSink = new (std::nothrow) ZTimeStream(c_log.debugger);
  c_log.standardOutput = ZStdioStream::FromHandle(stdout);
  if (c_log.standardOutput) c_log.standardOutput->AddRef();
  c_log.buffer = ZLogBufferStream::Create(ZLogBufferStream::kDefaultSize);
  if (c_log.buffer) c_log.buffer->AddRef();
  c_log.fileSink = new (std::nothrow) ZTimeStream(c_log.buffer);

  for (SinkSet& set : c_log.sets) {
    set.sinks[kSinkFile] = c_log.fileSink;
    set.sinks[kSinkDebugger] = c_log.debuggerSink;
    for (int channel = 0; channel < 3; ++channel) {
      set.channels[channel] = ZuvClassAccess::New<ZMultiStream>();
      if (set.channels[channel]) set.channels[channel]->AddRef();
      set.enabled[channel][kSinkFile] = true;
      set.enabled[channel][kSinkDebugger] = false;
      RebuildChannel(set, channel);
    }
  }
  CreateContexts();
  c_log.open = true;
  ApplyMask();

  // An existing log is extended. A file that cannot be opened leaves the
  // buffer without a target: the lines still reach the debugger output.
  // The file is opened once the channels exist, so that the line of a
  // failed open is one of the log's own (in the buffer and on the debugger
  // output) rather than a raw line on standard error (ZuvLogFile.h). Each
  // line reaches the file as it is written (the buffer and the file write
  // through), so a process that is killed keeps what it logged.
  {
    ZFile file;
    if (c_log.buffer && SUCCEEDED(file.Open("ZUV_log.txt", kZuvModeWrite | kZuvModeAppend))) {
      if (auto* stdio = dynamic_cast<ZStdioStream*>(file.GetStream())) stdio->SetWriteThrough(true);
      c_log.buffer->SetTarget(file.GetStream());
      c_log.buffer->SetWriteThrough(true);
      c_log.fileOpen = true;
    }
  }
  WriteBanner("---------------- Start log @ %s");
}

void ZuvLogTearDown() {
  if (!c_log.open) return;
  // Units that are still initialised let go of their streams into the
  // engine context first.
  for (ZUnit* unit = ZAutoInitManager::GetFirstUnit(); unit; unit = unit->GetNext()) {
    if (unit->GetContext()) unit->GetContext()->ReleaseStreams();
  }
  WriteBanner("---------------- End log @ %s\n\n");
  DeleteContexts();
  for (SinkSet& set : c_log.sets) {
    for (ZMultiStream*& channel : set.channels) ReleaseAndClear(channel);
    set.sinks[kSinkFile] = nullptr;
    set.sinks[kSinkDebugger] = nullptr;
  }
  delete c_log.fileSink;
  delete c_log.debuggerSink;
  c_log.fileSink = nullptr;
  c_log.debuggerSink = nullptr;
  // The buffer writes what the file has not received as it goes.
  ReleaseAndClear(c_log.buffer);
  ReleaseAndClear(c_log.standardOutput);
  ReleaseAndClear(c_log.debugger);
  c_log.open = false;
  c_log.fileOpen = false;
}

void ZuvSetDebugOutEnableMask(uint32_t mask) {
  c_debugOutMask = mask;
  if (c_log.open) ApplyMask();
}

uint32_t ZuvGetDebugOutEnableMask() { return c_debugOutMask; }

bool ZuvIsLogOpen() { return c_log.open; }

bool ZuvIsLogFileOpen() { return c_log.open && c_log.fileOpen; }

// --- Fatal errors and assertions -------------------------------------------

void ZuvSetFatalErrorHandler(ZuvFatalErrorHandler handler) { c_fatalErrorHandler = handler; }

void ZuvFatalError(const char* text, uint32_t code) {
  ZuvErrorDetails details = {text, code};
  ZuvFatalError(&details);
}

void ZuvFatalError(ZuvErrorDetails* details) {
  const char* text = details && details->text ? details->text : "";
  uint32_t code = details ? details->code : 0;
  if (c_inFatalError) {
    // A fatal error while the process is already ending from one (in a
    // static destructor, say): end at once.
    std::fprintf(stderr, "FATAL ERROR: %s (%08x)\n", text, code);
    _exit(999);
  }
  LogErrorStream().PrintF("FATAL ERROR: %s (%08x)\n", text, code);
  if (c_fatalErrorHandler) {
    c_fatalErrorHandler(details);
    return;
  }
  c_inFatalError = true;
  std::exit(999);
}

void ZuvFatalErrorExit(const char* text, uint32_t code) {
  ZuvFatalError(text, code);
  c_inFatalError = true;
  std::exit(999);
}

void ZuvAssertFail(const char* file, int line, const char* expression) {
  LogErrorStream() << "ASSERT(" << (expression ? expression : "") << ") fail: " << line << " @ "
                   << (file ? file : "") << "\n";
}
