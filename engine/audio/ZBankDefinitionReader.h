// The text reader of the sound-bank builder: a bank-definition file read
// whole into memory, then taken apart the way the definitions have always
// been read: scanf-style formats ("%s", "%d", "%f", whitespace that matches
// any run of whitespace) and tab-separated fields.
//
// Windows line ends ("\r\n") count as one line end. Words and fields are
// bounded: a longer one is cut at kMaxLength characters (the rest of a word
// is read as the next word; the rest of a field is dropped).
#pragma once

#include <cstdint>
#include <string>

#include "ZString.h"
#include "win/types.h"

class ZBankDefinitionReader {
 public:
  static constexpr int kEnd = -1;
  static constexpr size_t kMaxLength = 1023;

  // The largest definition file read: a text of a few thousand lines; a
  // larger file is not one.
  static constexpr uint32_t kMaxFileBytes = 16u << 20;

  // Reads the file through the default storage: kZuvCannotOpenFile when it
  // cannot be opened, E_OUTOFMEMORY when it is larger than kMaxFileBytes
  // (nothing is allocated for it), or 0.
  HRESULT Open(const char* path);
  // The text as given (tests).
  void SetText(std::string text);

  // Reads like scanf: %s (a ZString*), %d (an int32_t*), %f (a float*);
  // whitespace in the format skips any run of whitespace, other characters
  // must match. Returns the number of values stored, or kEnd when the text
  // ended before the first one.
  int Scan(const char* format, ...);
  // A field: the characters up to a tab, a line end or the end of the text
  // (a byte 0xFF counts as the end). Returns the character that ended it:
  // '\t', '\n' or kEnd.
  int ReadField(ZString& field);
  // Skips the first line: up to `limit` characters, or through its line end.
  void SkipLine(size_t limit);

  bool AtEnd() const { return m_at >= m_text.size(); }

 private:
  int Peek() const { return AtEnd() ? kEnd : static_cast<unsigned char>(m_text[m_at]); }
  void SkipWhitespace();

  std::string m_text;
  size_t m_at = 0;
};
