/*
 * Prefixes each line passed on to the one output stream it holds with the engine clock, formatted
 * by a settable printf format; reads go straight to that output. SetFormat stores only formats
 * that IsValidFormat passes, which is what lets Write hand the format to snprintf with a single
 * int argument.
 */
#include "ZTimeStream.h"

#include <cstdio>
#include <cstring>

#include "ZuvLineWriter.h"
#include "ZuvTime.h"

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

ZTimeStream::ZTimeStream(IZSequentialStream* out) : m_pOut(out), m_format("%7d | ") {
  if (m_pOut) m_pOut->AddRef();
}

ZTimeStream::~ZTimeStream() {
  if (m_pOut) m_pOut->Release();
}

HRESULT ZTimeStream::QueryInterface(REFIID iid, void** out) {
  return ZuvSequentialQueryInterface(this, iid, out);
}

HRESULT ZTimeStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  return ZuvForwardRead(m_pOut, buffer, n, done);
}

bool ZTimeStream::IsValidFormat(const char* format) {
  if (!format) return false;
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    // A doubled percent sign is a literal and takes no argument.
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (IsDigit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (IsDigit(*p)) ++p;
    }
    // After flags, width and precision, an integer conversion must follow; a trailing % or any
    // other conversion refuses the format.
    if (!*p || !std::strchr("diuoxX", *p)) return false;
    // A second integer conversion would read an argument that is never passed.
    if (++conversions > 1) return false;
  }
  return true;
}

HRESULT ZTimeStream::SetFormat(const ZString& format) {
  if (!IsValidFormat(format.GetText())) return E_INVALIDARG;
  m_format = format;
  return S_OK;
}

HRESULT ZTimeStream::Write(const void* data, uint32_t n, uint32_t* done) {
  return ZuvWritePrefixedLines(m_pOut, data, n, done, m_atLineStart, [this]() -> HRESULT {
    char stamp[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format was checked by SetFormat (or is the constant default).
    int length = std::snprintf(stamp, sizeof stamp, m_format.GetText(),
                               static_cast<int>(ZuvGetSystemTime()));
#pragma GCC diagnostic pop
    // snprintf returns the untruncated length, so a longer stamp is cut to the 127 characters the
    // buffer holds.
    if (length > static_cast<int>(sizeof stamp) - 1) length = sizeof stamp - 1;
    if (length <= 0) return S_OK;
    return m_pOut->Write(stamp, static_cast<uint32_t>(length), nullptr);
  });
}
