/*
 * A reference-counted string of up to kMaxLength bytes: the characters sit right after a header
 * holding the count, the capacity and the length, and one block may be shared by several strings.
 * Every change first checks whether the block is shared or too small. It then either edits in
 * place, or builds a new block and drops its reference to the old one. Empty strings use the
 * static empty representation, whose count never goes below one and which is never freed.
 */
#include "ZString.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "ZStringArena.h"
#include "ZuvFormat.h"
#include "ZuvLog.h"

constinit ZStringNullRep ZString::c_NullRep = {{1, 0, 1}, {0, 0}};
constinit const ZString ZString::Null{ZString::NullTag{}};

namespace {

// Text beyond the 16-bit length word is refused loudly.
void CheckLength(uint64_t length) {
  // The reported length is clamped to 32 bits for the fatal error.
  if (length > ZString::kMaxLength) {
    ZuvFatalErrorExit("ZString: text longer than 65534 characters",
                      static_cast<uint32_t>(length > 0xFFFFFFFFu ? 0xFFFFFFFFu : length));
  }
}

// The header sits immediately before the characters, so stepping back one header reaches it.
ZStringRep* RepOf(char* chars) { return reinterpret_cast<ZStringRep*>(chars) - 1; }

// A new representation of the given capacity holding a copy of n bytes.
char* NewRep(const char* text, uint32_t n, uint32_t capacity) {
  // Capacity counts the terminating zero, so callers ask for n + 1.
  auto* rep = static_cast<ZStringRep*>(ZStringAllocRepBlock(sizeof(ZStringRep) + capacity));
  rep->m_refCount = 1;
  rep->m_capacity = static_cast<uint16_t>(capacity);
  rep->m_length = static_cast<uint16_t>(n);
  if (n) std::memcpy(rep->Data(), text, n);
  rep->Data()[n] = 0;
  return rep->Data();
}

// Drops one reference of the representation behind `chars`.
void ReleaseChars(char* chars) {
  ZStringRep* rep = RepOf(chars);
  if (rep == &ZString::c_NullRep.rep) {
    if (rep->m_refCount > 1) --rep->m_refCount;
  } else if (--rep->m_refCount == 0) {
    ZStringRep::FreeRep(rep);
  }
}

uint32_t LengthOf(const char* text) { return text ? static_cast<uint32_t>(std::strlen(text)) : 0; }

}  // namespace

void ZStringRep::FreeRep(ZStringRep* rep) {
  if (!rep || rep == &ZString::c_NullRep.rep) return;
  ZStringFreeRepBlock(rep);
}

char* ZString::CopyAtLimit(char* chars) {
  ZStringRep* rep = RepOf(chars);
  if (rep == &c_NullRep.rep) return chars;  // the empty representation is shared uncounted
  // Copies into a block with room for exactly the text and its terminator.
  return NewRep(chars, rep->m_length, rep->m_length + 1u);
}

void ZString::AllocRep(uint32_t capacity) {
  auto* rep = static_cast<ZStringRep*>(ZStringAllocRepBlock(sizeof(ZStringRep) + capacity));
  rep->m_refCount = 1;
  rep->m_capacity = static_cast<uint16_t>(capacity);
  // The length and text are left to the caller, which sets both.
  m_pchData = rep->Data();
}

ZString::ZString(const char* text) : m_pchData(nullptr) {
  uint64_t n = text ? std::strlen(text) : 0;
  CheckLength(n);
  m_pchData = NewRep(text, static_cast<uint32_t>(n), static_cast<uint32_t>(n) + 1);
}

ZString::ZString(const char* text, int n) : m_pchData(nullptr) {
  // A null text gives an empty string whatever n says.
  uint32_t count = text ? static_cast<uint32_t>(n) : 0;
  CheckLength(count);
  m_pchData = NewRep(text, count, count + 1);
}

ZString::ZString(const char* text, int start, int n) : m_pchData(nullptr) {
  uint32_t count = text ? static_cast<uint32_t>(n) : 0;
  CheckLength(count);
  m_pchData = NewRep(text ? text + start : nullptr, count, count + 1);
}

ZString::ZString(int value) : m_pchData(nullptr) {
  char buffer[16];
  int n = std::snprintf(buffer, sizeof buffer, "%d", value);
  m_pchData = NewRep(buffer, static_cast<uint32_t>(n), static_cast<uint32_t>(n) + 1);
}

ZString::ZString(double value) : m_pchData(nullptr) {
  // "%f" of a large value needs more than 300 characters: measure first.
  char small[32];
  // Short values such as 1.5, giving "1.500000", fit the 32-byte buffer and are copied from it.
  // Longer ones get a block of exactly n + 1 bytes and are formatted a second time into it.
  int n = std::snprintf(small, sizeof small, "%f", value);
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) < sizeof small) {
    m_pchData = NewRep(small, static_cast<uint32_t>(n), static_cast<uint32_t>(n) + 1);
    return;
  }
  CheckLength(static_cast<uint32_t>(n));
  AllocRep(static_cast<uint32_t>(n) + 1);
  std::snprintf(m_pchData, static_cast<size_t>(n) + 1, "%f", value);
  GetRep()->m_length = static_cast<uint16_t>(n);
}

void ZString::Assign(const char* text, uint32_t n) {
  if (!text) n = 0;
  CheckLength(n);
  ZStringRep* rep = GetRep();
  // In place only when the block is unshared and can hold n plus the terminator; for example,
  // capacity 6 takes at most 5 characters.
  if (IsShared() || rep->m_capacity < n + 1) {
    // Copy before letting go of the old representation: the text may lie
    // inside it.
    char* old = m_pchData;
    m_pchData = NewRep(text, n, n + 1);
    ReleaseChars(old);
    return;
  }
  // memmove, because the text may already lie inside this block, as with Left or Right of the
  // string itself.
  if (n) std::memmove(m_pchData, text, n);
  rep->m_length = static_cast<uint16_t>(n);
  m_pchData[n] = 0;
}

void ZString::Append(const char* text, uint32_t n) {
  if (!text || n == 0) return;
  uint32_t length = GetLength();
  CheckLength(uint64_t{length} + n);
  // For example, length 5 plus 3 more needs 9 bytes with the terminator.
  uint32_t needed = length + n + 1;
  ZStringRep* rep = GetRep();
  // A new block gets exactly the needed size, so the next longer append allocates again.
  if (IsShared() || rep->m_capacity < needed) {
    char* old = m_pchData;
    AllocRep(needed);
    std::memcpy(m_pchData, old, length);
    std::memcpy(m_pchData + length, text, n);  // text may lie in the old block: still alive
    // The old block goes only after both copies, because text may point into it.
    ReleaseChars(old);
  } else {
    // memmove, since text may lie inside this block's own characters.
    std::memmove(m_pchData + length, text, n);
  }
  GetRep()->m_length = static_cast<uint16_t>(length + n);
  m_pchData[length + n] = 0;
}

ZString& ZString::Set(const char* text) {
  // Null clears the string rather than assigning zero bytes.
  if (!text) {
    MakeEmpty();
    return *this;
  }
  Assign(text, LengthOf(text));
  return *this;
}

ZString& ZString::Set(const char* text, int n) {
  Assign(text, static_cast<uint32_t>(n));
  return *this;
}

bool ZString::TrySet(const char* text, uint32_t n) {
  // Fails for text beyond the limit or a null text with a nonzero count, leaving the string
  // unchanged.
  if (n > kMaxLength || (n && !text)) return false;
  // Always a fresh block, and an allocation failure returns false instead of ending the process.
  auto* rep = static_cast<ZStringRep*>(ZStringTryAllocRepBlock(sizeof(ZStringRep) + n + 1));
  if (!rep) return false;
  rep->m_refCount = 1;
  rep->m_capacity = static_cast<uint16_t>(n + 1);
  rep->m_length = static_cast<uint16_t>(n);
  if (n) std::memcpy(rep->Data(), text, n);
  rep->Data()[n] = 0;
  char* old = m_pchData;
  m_pchData = rep->Data();
  ReleaseChars(old);
  return true;
}

ZString& ZString::operator+=(const char* text) {
  Append(text, LengthOf(text));
  return *this;
}

ZString& ZString::operator+=(char c) {
  Append(&c, 1);
  return *this;
}

ZString& ZString::Extend(const char* text, uint32_t n) {
  Append(text, n);
  return *this;
}

ZString& ZString::Left(const ZString& src, int n) {
  uint32_t length = src.GetLength();
  // n is clamped to 0..length: Left of "hello" with 3 gives "hel", with -1 empty, and with 9 the
  // whole text.
  uint32_t count = n < 0 ? 0 : (static_cast<uint32_t>(n) > length ? length : static_cast<uint32_t>(n));
  Assign(src.m_pchData, count);
  return *this;
}

ZString& ZString::Right(const ZString& src, int n) {
  uint32_t length = src.GetLength();
  uint32_t count = n < 0 ? 0 : (static_cast<uint32_t>(n) > length ? length : static_cast<uint32_t>(n));
  // Starts length - count in: Right of "hello" with 3 starts at 2 and gives "llo".
  Assign(src.m_pchData + (length - count), count);
  return *this;
}

ZString& ZString::Chop(uint32_t n) {
  uint32_t length = GetLength();
  // Keeps the first n characters: "hello" chopped to 2 is "he"; n at or past the length changes
  // nothing.
  if (n >= length) return *this;  // also leaves the empty representation alone
  // A shared block is copied first, only its first n bytes, so the other holders keep the full
  // text.
  if (IsShared()) {
    char* old = m_pchData;
    AllocRep(length + 1);
    std::memcpy(m_pchData, old, n);
    ReleaseChars(old);
  }
  GetRep()->m_length = static_cast<uint16_t>(n);
  m_pchData[n] = 0;
  return *this;
}

void ZString::MakeUnique() {
  // An empty string uses the empty representation and needs no copy.
  if (!IsShared() || IsEmpty()) return;
  char* old = m_pchData;
  m_pchData = NewRep(old, GetLength(), GetLength() + 1);
  ReleaseChars(old);
}

// Case mapping of the C locale: bytes 0x80-0xFF stay as they are.
void ZString::MapCase(char from, char to) {
  if (IsEmpty()) return;
  MakeUnique();
  for (uint32_t i = 0; i < GetLength(); ++i) {
    char c = m_pchData[i];
    // Only the 26 letters from `from` on are shifted; ToUpper maps 'q' to 'q' - 'a' + 'A' = 'Q'.
    if (c >= from && c <= from + 25) m_pchData[i] = static_cast<char>(c - from + to);
  }
}

ZString& ZString::ToLower() {
  MapCase('A', 'a');
  return *this;
}

ZString& ZString::ToUpper() {
  MapCase('a', 'A');
  return *this;
}

char16_t* ZString::ToUnicode(char16_t* buffer, uint32_t size) const {
  if (!buffer || size == 0) return buffer;
  uint32_t length = GetLength();
  // Leaves room for the terminator: length 5 into size 4 copies 3 characters, and into size 6 all
  // 5.
  uint32_t count = size <= length ? size - 1 : length;
  for (uint32_t i = 0; i < count; ++i) {
    // Bytes are sign-extended, whatever the platform's char is.
    int8_t byte = static_cast<int8_t>(m_pchData[i]);
    // So byte 0xE9 becomes 0xFFE9, not 0x00E9.
    buffer[i] = static_cast<char16_t>(static_cast<int16_t>(byte));
  }
  buffer[count] = 0;
  return buffer;
}

const char* ZString::FromUnicode(const char16_t* text) {
  uint64_t n = 0;
  if (text) {
    while (text[n] != 0) {
      ++n;
      // Checked per character, so an overlong text ends the process as soon as it passes the
      // limit.
      CheckLength(n);
    }
  }
  uint32_t count = static_cast<uint32_t>(n);
  // No copy of the old text is needed, because it is overwritten entirely.
  if (IsShared() || GetRep()->m_capacity < count + 1) {
    char* old = m_pchData;
    AllocRep(count + 1);
    ReleaseChars(old);
  }
  // Only the low byte of each character is kept: 0x0141 becomes 0x41.
  for (uint32_t i = 0; i < count; ++i) m_pchData[i] = static_cast<char>(text[i] & 0xFF);
  GetRep()->m_length = static_cast<uint16_t>(count);
  m_pchData[count] = 0;
  return m_pchData;
}

ZString& ZString::PrintF(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Formatted into a 1024-byte stack buffer and then assigned with the length ZuvVFormat returns.
  size_t n = ZuvVFormat(buffer, sizeof buffer, format, args);
  va_end(args);
  Assign(buffer, static_cast<uint32_t>(n));
  return *this;
}
