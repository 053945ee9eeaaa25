// The reading state of one script text: lines read and normalised one at a
// time, the key of each line, its words, quoted texts, single characters, and
// the binary values that the binary script form places between two lines.
//
// Every load of a script (and every include, and the ini file) has a reader
// of its own, so a load that starts another load never reads from a text
// that is being freed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Key codes of ReadKey.
enum class ScriptKey : int32_t {
  Section = 0,
  Name = 1,
  Type = 2,
  Pos = 3,
  Width = 4,
  Height = 5,
  Param = 6,
  Message = 7,
  Call = 8,
  Operation = 9,
  Test = 10,
  Other = 11,
  End = 12,
  PosX = 13,
  PosY = 14,
  Wait = 15,
  WaitMS = 16,
  WaitC = 17,
  Switch = 18,
  Brk = 19,
  DebugName = 20,
  While = 21,
};

class CScriptReader {
 public:
  // A line holds at most this many characters; the rest is the next line.
  static constexpr size_t kMaxLineChars = 1023;

  explicit CScriptReader(std::string text) : m_text(std::move(text)) {}

  // Reads the next significant line into the line buffer: lines end at CR,
  // LF or CR LF; empty lines and lines that begin with ';' are skipped;
  // leading blanks go; in a line that does not begin with '[' the blanks
  // before the first '=' go and a blank follows it; outside double quotes
  // runs of blanks shrink to their first character. False at the end of the
  // text (the line buffer is then empty).
  bool ReadLine();
  // The key of the next significant line, and its value (the section name for
  // a header, the key word itself for ScriptKey::Other, the value word for the
  // other keys; "brk" leaves its optional word to the statement).
  ScriptKey ReadKey(std::string& value);
  // The next word of the line; false at the end of the line.
  bool ReadWord(std::string& word);
  // The next character of the line; nothing at the end of the line.
  std::optional<char> ReadChar();
  // Completes a word that begins with '"' into the text between the quotes
  // (a text may go on over lines ending in '\').
  std::string ReadQuotedText(const std::string& word);
  // The rest of the line from the word position (the position moves to the end).
  std::string RestOfLine();
  // Makes text the current line (macro replacement); the word position
  // returns to its start.
  void ReplaceLine(std::string text);
  // The word position returns to just after the key word.
  void RewindToValue() { m_wordPos = m_afterKey; }

  // Binary values that follow the current line in the text (the binary
  // form); false when the text ends first (nothing is consumed then).
  bool ReadU8(uint8_t& value);
  bool ReadU16(uint16_t& value);
  bool ReadU32(uint32_t& value);
  bool ReadBytes(uint32_t count, std::string& bytes);

  const std::string& Line() const { return m_line; }
  // The key word of the last ReadKey, without a trailing '='.
  const std::string& KeyWord() const { return m_keyWord; }
  int32_t LineNumber() const { return m_lineNumber; }
  bool AtEnd() const { return m_pos >= m_text.size(); }
  ScriptKey LastKey() const { return m_lastKey; }

  // Called before every line is read (the load timer's poll).
  void SetLineHook(std::function<void()> hook) { m_lineHook = std::move(hook); }

  // The normalisation of one raw line (for tests).
  static std::string NormaliseLine(std::string_view raw);

 private:
  // The next raw line; false at the end of the text.
  bool ReadRawLine(std::string& raw);

  std::string m_text;
  size_t m_pos = 0;
  int32_t m_lineNumber = 0;
  std::string m_line;
  size_t m_wordPos = 0;
  size_t m_afterKey = 0;
  std::string m_keyWord;
  ScriptKey m_lastKey = ScriptKey::End;
  std::function<void()> m_lineHook;
};

// True for blanks, tabs and carriage returns: the characters between words.
inline bool IsScriptBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
