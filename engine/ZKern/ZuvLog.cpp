#include "ZuvLog.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ZString.h"
#include "ZUnit.h"
#include "ZuvEngineInternal.h"
#include "ZuvFormat.h"

namespace {

// The mark every line of a channel starts with.
const char* const kChannelMarks[kZuvLogChannelCount] = {"+ ", "> ", "! ", "* "};

ZuvFatalErrorHandler c_fatalErrorHandler = nullptr;
bool c_inFatalError = false;

void Emit(ZuvLogChannelEnum channel, const char* text, size_t length) {
  if (length == 0) return;
  std::FILE* out = channel == kZuvLogConsole ? stdout : stderr;
  std::fwrite(text, 1, length, out);
  if (out == stdout) std::fflush(out);
}

}  // namespace

ZLogChannel& ZLogChannel::Write(const char* text, size_t length) {
  if (!text) return *this;
  while (length > 0) {
    const char* newline = static_cast<const char*>(std::memchr(text, '\n', length));
    size_t chunk = newline ? static_cast<size_t>(newline - text) + 1 : length;
    if (m_atLineStart) {
      char prefix[64];
      const ZUnit* unit = m_pContext ? m_pContext->GetActiveUnit() : nullptr;
      int n = unit ? std::snprintf(prefix, sizeof prefix, "%s%-10s | ", kChannelMarks[m_channel],
                                   unit->GetName())
                   : std::snprintf(prefix, sizeof prefix, "%s", kChannelMarks[m_channel]);
      if (n > static_cast<int>(sizeof prefix) - 1) n = sizeof prefix - 1;
      Emit(m_channel, prefix, n > 0 ? static_cast<size_t>(n) : 0);
      m_atLineStart = false;
    }
    Emit(m_channel, text, chunk);
    if (text[chunk - 1] == '\n') m_atLineStart = true;
    text += chunk;
    length -= chunk;
  }
  return *this;
}

ZLogChannel& ZLogChannel::operator<<(const char* text) {
  return text ? Write(text, std::strlen(text)) : *this;
}

ZLogChannel& ZLogChannel::operator<<(const ZString& text) {
  return Write(text.GetText(), text.GetLength());
}

ZLogChannel& ZLogChannel::operator<<(char c) { return Write(&c, 1); }

ZLogChannel& ZLogChannel::operator<<(bool value) { return *this << (value ? "true" : "false"); }

ZLogChannel& ZLogChannel::operator<<(int32_t value) { return PrintF("%" PRId32, value); }

ZLogChannel& ZLogChannel::operator<<(uint32_t value) { return PrintF("%" PRIu32, value); }

ZLogChannel& ZLogChannel::operator<<(int64_t value) { return PrintF("%" PRId64, value); }

ZLogChannel& ZLogChannel::operator<<(uint64_t value) { return PrintF("%" PRIu64, value); }

ZLogChannel& ZLogChannel::operator<<(double value) { return PrintF("%f", value); }

ZLogChannel& ZLogChannel::operator<<(const void* pointer) { return PrintF("%p", pointer); }

ZLogChannel& ZLogChannel::PrintF(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  size_t n = ZuvVFormat(buffer, sizeof buffer, format, args);
  va_end(args);
  return Write(buffer, n);
}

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

// The channels write to the standard streams; the log file and the
// debugger output join them here once they exist.
void ZuvLogSetUp() {}

void ZuvLogTearDown() {}
