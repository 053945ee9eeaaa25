/*
 * Loads a bank-definition file whole into memory, turns its "\r\n" line ends into "\n", and then
 * serves the text through one cursor, m_at. Scan, ReadField, SkipLine and SkipWhitespace all move
 * that cursor. Callers can mix scanf-style scans with tab-separated field reads because both start
 * from the same position. After Open the file is not read again, so every later call works only on
 * m_text.
 */
#include "ZBankDefinitionReader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <new>

#include "ZFile.h"

namespace {

// Matches the same six characters as isspace in the C locale, but does not depend on the current
// locale or on whether char is signed.
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

HRESULT ZBankDefinitionReader::Open(const char* path) {
  ZFile file;
  // A null path is reported like a file that cannot be opened.
  if (!path || FAILED(file.Open(path, kZuvModeRead))) return kZuvCannotOpenFile;
  ZStreamStats stats{};
  if (FAILED(file.Stat(&stats))) return kZuvCannotOpenFile;
  // The size is checked before anything is allocated, so an oversized file gets E_OUTOFMEMORY
  // without reserving memory for it.
  if (stats.size > kMaxFileBytes) return E_OUTOFMEMORY;
  std::string text;
  try {
    // A bad_alloc from resize is turned into E_OUTOFMEMORY so it does not escape through the
    // HRESULT interface.
    text.resize(stats.size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  uint32_t done = 0;
  // An empty file skips Read. A short read keeps only the bytes read: a size of 100 with done 60
  // leaves a text of 60 bytes.
  if (stats.size > 0 && FAILED(file.Read(text.data(), stats.size, &done))) return kZuvCannotOpenFile;
  text.resize(done);
  SetText(std::move(text));
  return 0;
}

void ZBankDefinitionReader::SetText(std::string text) {
  // The file was text: "\r\n" is one line end.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  m_text = std::move(out);
  // Rewinds the cursor so that reading starts at the beginning of the new text.
  m_at = 0;
}

void ZBankDefinitionReader::SkipWhitespace() {
  while (!AtEnd() && IsSpace(Peek())) ++m_at;
}

void ZBankDefinitionReader::SkipLine(size_t limit) {
  // limit caps the characters consumed even when no line end comes, and a limit of 0 skips
  // nothing. The '\n' itself is consumed, so the cursor ends at the start of the next line.
  for (size_t n = 0; n < limit && !AtEnd(); ++n)
    if (m_text[m_at++] == '\n') return;
}

int ZBankDefinitionReader::ReadField(ZString& field) {
  std::string text;
  int end = kEnd;
  while (!AtEnd()) {
    int c = Peek();
    ++m_at;
    // A 0xFF byte ends the whole text. The cursor jumps to the end, so later reads see AtEnd, and
    // this call returns kEnd.
    if (c == 0xFF) {
      m_at = m_text.size();
      break;
    }
    // The cursor has already moved past the terminator, so the next call starts on the following
    // field.
    if (c == '\t' || c == '\n') {
      end = c;
      break;
    }
    // Characters past kMaxLength are still consumed but dropped, so an overlong field never spills
    // into the next one.
    if (text.size() < kMaxLength) text += static_cast<char>(c);
  }
  field = text.c_str();
  return end;
}

int ZBankDefinitionReader::Scan(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int stored = 0;
  bool ended = false;
  for (const char* f = format; *f && !ended; ++f) {
    // A whitespace character in the format matches any run of whitespace in the text, including an
    // empty run.
    if (IsSpace(static_cast<unsigned char>(*f))) {
      SkipWhitespace();
      continue;
    }
    if (*f != '%') {
      // Running out of text at a literal counts as reaching the end, which can make the result
      // kEnd. A character that does not match only stops the scan.
      if (Peek() == kEnd) {
        ended = true;
        break;
      }
      if (Peek() != static_cast<unsigned char>(*f)) break;
      ++m_at;
      continue;
    }
    const char conversion = *++f;
    if (!conversion) break;
    // Every conversion skips leading whitespace first.
    SkipWhitespace();
    if (AtEnd()) {
      ended = true;
      break;
    }
    if (conversion == 's') {
      std::string word;
      while (!AtEnd() && !IsSpace(Peek()) && word.size() < kMaxLength) word += m_text[m_at++];
      *va_arg(args, ZString*) = word.c_str();
      ++stored;
    } else if (conversion == 'd') {
      // The sign and digits are checked by hand first, so "+" or "-x" stores nothing. The position
      // where the digits stop becomes the new cursor.
      size_t at = m_at;
      if (m_text[at] == '+' || m_text[at] == '-') ++at;
      if (at >= m_text.size() || !std::isdigit(static_cast<unsigned char>(m_text[at]))) break;
      while (at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[at]))) ++at;
      errno = 0;
      long long value = std::strtoll(m_text.c_str() + m_at, nullptr, 10);
      // Clamps to the int32_t range: "3000000000" gives INT32_MAX, and an ERANGE overflow keeps
      // its sign, so a huge negative number gives INT32_MIN.
      if (errno == ERANGE || value > INT32_MAX) value = value < 0 ? INT32_MIN : INT32_MAX;
      if (value < INT32_MIN) value = INT32_MIN;
      *va_arg(args, int32_t*) = static_cast<int32_t>(value);
      m_at = at;
      ++stored;
    } else if (conversion == 'f') {
      const char* start = m_text.c_str() + m_at;
      char* end = nullptr;
      float value = std::strtof(start, &end);
      // If strtof parses no characters, nothing is stored and the scan stops; values stored
      // earlier still count.
      if (end == start) break;
      *va_arg(args, float*) = value;
      m_at += static_cast<size_t>(end - start);
      ++stored;
    } else {
      break;
    }
  }
  va_end(args);
  // kEnd only when the text ran out before any value was stored. "%d %d" on "7" returns 1, and on
  // an empty text it returns kEnd.
  return ended && stored == 0 ? kEnd : stored;
}
