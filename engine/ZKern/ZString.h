// ZString: the engine's 8-bit, zero-terminated, reference-counted string with
// copy-on-write. A ZString is one pointer, to the characters of a
// representation whose 6-byte header {count, length, capacity} sits right in
// front of them. Representations come from the "ZString" memory arena;
// every empty string shares the static representation c_NullRep, which is
// never freed.
//
// Limits of the 16-bit header: at most 65534 characters (longer text is a
// fatal error, never a corrupted length); a representation shared 65535
// times is copied rather than shared again. Strings are not shared between
// threads (counts are plain 16-bit arithmetic).
//
// Departure: TrySet, for text read from files, answers false when the arena
// is full instead of ending the process as every other member does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZKernApi.h"

struct ZStringRep {
  uint16_t m_refCount;
  uint16_t m_length;    // characters, terminator excluded
  uint16_t m_capacity;  // bytes for characters including the terminator

  char* Data() { return reinterpret_cast<char*>(this + 1); }
  // Returns a representation block to the "ZString" arena (never c_NullRep).
  ZKERN_API static void FreeRep(ZStringRep* rep);
};
static_assert(sizeof(ZStringRep) == 6, "the string header is three 16-bit words");

// The shared empty representation: a header and one zero byte.
struct ZStringNullRep {
  ZStringRep rep;
  char text[2];
};

class ZKERN_API ZString {
 public:
  static constexpr uint32_t kMaxLength = 65534;
  static constexpr uint16_t kMaxRefCount = 0xFFFF;

  ZString() noexcept : m_pchData(c_NullRep.text) { ShareNull(); }
  ZString(const ZString& other) : m_pchData(Share(other.m_pchData)) {}
  ~ZString() { Release(); }

  // A copy of the text in a new representation of capacity length + 1;
  // null gives a new empty representation.
  ZString(const char* text);  // NOLINT: text converts to ZString
  // The first n bytes of text, terminated.
  ZString(const char* text, int n);
  // n bytes of text beginning at start.
  ZString(const char* text, int start, int n);
  // Decimal text of the integer.
  explicit ZString(int value);
  // The value formatted with "%f".
  explicit ZString(double value);

  ZString& operator=(const ZString& other) {
    char* shared = Share(other.m_pchData);  // raise the other's count first
    Release();
    m_pchData = shared;
    return *this;
  }
  ZString& operator=(const char* text) { return Set(text); }

  // Exchanges the two strings' representations, counts unchanged: how a
  // holder hands its string on without sharing it again (a representation
  // at the count limit would be copied).
  void Swap(ZString& other) noexcept {
    char* chars = m_pchData;
    m_pchData = other.m_pchData;
    other.m_pchData = chars;
  }

  // Drops this string's reference; the string is then empty.
  void Release() {
    ZStringRep* rep = GetRep();
    if (rep == &c_NullRep.rep) {
      if (rep->m_refCount > 1) --rep->m_refCount;
    } else if (--rep->m_refCount == 0) {
      ZStringRep::FreeRep(rep);
    }
    m_pchData = c_NullRep.text;
  }

  ZStringRep* GetRep() const { return reinterpret_cast<ZStringRep*>(m_pchData) - 1; }
  bool IsEmpty() const { return GetRep()->m_length == 0; }
  uint32_t GetLength() const { return GetRep()->m_length; }
  operator const char*() const { return m_pchData; }
  const char* GetText() const { return m_pchData; }

  // Byte-wise comparison as unsigned bytes: -1, 0 or 1. Null compares as "".
  int Compare(const char* text) const {
    int r = std::strcmp(m_pchData, text ? text : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  bool operator==(const char* text) const { return Compare(text) == 0; }
  bool operator==(const ZString& other) const {
    return m_pchData == other.m_pchData || Compare(other.m_pchData) == 0;
  }
  bool operator<(const ZString& other) const { return Compare(other.m_pchData) < 0; }

  void MakeEmpty() {
    Release();
    ShareNull();
  }

  // Null gives the shared empty string.
  ZString& Set(const char* text);
  // Copy-on-write assignment of n bytes and a terminator.
  ZString& Set(const char* text, int n);
  // n bytes of text and a terminator in a new representation; false, with
  // the string as it was, when the "ZString" arena cannot give it or n is
  // above kMaxLength (for text whose size comes from a file).
  bool TrySet(const char* text, uint32_t n);
  ZString& operator+=(const char* text);
  ZString& operator+=(char c);
  // This string becomes the first (last) n characters of src.
  ZString& Left(const ZString& src, int n);
  ZString& Right(const ZString& src, int n);
  // Appends n bytes (not necessarily terminated in the source).
  ZString& Extend(const char* text, uint32_t n);
  // Truncates to n characters (n above the length keeps the string).
  ZString& Chop(uint32_t n);
  ZString& ToLower();
  ZString& ToUpper();
  // Widens into a buffer of `size` 16-bit units, sign-extending each byte,
  // and terminates; size 0 writes nothing. Returns the buffer.
  char16_t* ToUnicode(char16_t* buffer, uint32_t size) const;
  // Sets the string from the low bytes of a zero-terminated 16-bit string.
  const char* FromUnicode(const char16_t* text);
  // printf-style text (at most 1023 characters) assigned to the string.
  ZString& PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));

  static ZStringNullRep c_NullRep;
  static const ZString Null;

 private:
  struct NullTag {};
  // The constant empty string: points at c_NullRep without counting, so it
  // is ready before any static initialiser runs.
  constexpr explicit ZString(NullTag) : m_pchData(c_NullRep.text) {}

  void ShareNull() {
    m_pchData = c_NullRep.text;
    if (c_NullRep.rep.m_refCount < kMaxRefCount) ++c_NullRep.rep.m_refCount;
  }
  // The characters to point at for a new holder of `chars`: shared with a
  // count, or (at the count limit) a fresh copy.
  static char* Share(char* chars) {
    ZStringRep* rep = reinterpret_cast<ZStringRep*>(chars) - 1;
    if (rep->m_refCount < kMaxRefCount) {
      ++rep->m_refCount;
      return chars;
    }
    return CopyAtLimit(chars);
  }
  static char* CopyAtLimit(char* chars);

  bool IsShared() const {
    const ZStringRep* rep = GetRep();
    return rep->m_refCount > 1 || rep == &c_NullRep.rep;
  }
  // Points the string at a new representation of capacity n (count 1,
  // length left to the caller). The old representation is not released.
  void AllocRep(uint32_t capacity);
  // Replaces the contents with n bytes (copy-on-write rule).
  void Assign(const char* text, uint32_t n);
  // Appends n bytes (append rule).
  void Append(const char* text, uint32_t n);
  // Makes the representation private (capacity length + 1 when shared).
  void MakeUnique();
  // Maps the 26 letters from `from` on to those from `to` on.
  void MapCase(char from, char to);

  char* m_pchData;
};

static_assert(sizeof(ZString) == sizeof(void*), "a ZString is one pointer");
