/*
 * Reads a script text line by line. ReadRawLine cuts the next raw line, and ReadLine skips empty
 * and ';' lines and normalises the rest into the line buffer. The word, key, quote and character
 * readers then move a word position through that buffer. ReadKey matches a line's first word
 * against a fixed table and records where the value begins, so RewindToValue can read the value
 * again. The binary readers take bytes straight from the text where the last line ended, bypassing
 * the line buffer.
 */
#include "CScriptReader.h"

namespace {
struct KeyName {
  const char* word;
  ScriptKey key;
};

// Looked up by exact, case-sensitive match; a word that is not in the table is ScriptKey::Other.
constexpr KeyName kKeys[] = {
    {"name", ScriptKey::Name},       {"type", ScriptKey::Type},        {"pos", ScriptKey::Pos},
    {"width", ScriptKey::Width},     {"height", ScriptKey::Height},    {"param", ScriptKey::Param},
    {"message", ScriptKey::Message}, {"call", ScriptKey::Call},        {"operation", ScriptKey::Operation},
    {"test", ScriptKey::Test},       {"posX", ScriptKey::PosX},        {"posY", ScriptKey::PosY},
    {"wait", ScriptKey::Wait},       {"waitMS", ScriptKey::WaitMS},    {"waitC", ScriptKey::WaitC},
    {"switch", ScriptKey::Switch},   {"brk", ScriptKey::Brk},          {"DebugName", ScriptKey::DebugName},
    {"while", ScriptKey::While},
};

bool IsLineBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string CScriptReader::NormaliseLine(std::string_view raw) {
  size_t start = 0;
  while (start < raw.size() && (IsLineBlank(raw[start]) || raw[start] == '\r')) ++start;
  std::string line(raw.substr(start));

  // Section headers keep their '=' untouched; elsewhere 'key   =value' becomes 'key= value': the
  // '=' is glued to the key and exactly one blank follows it.
  if (!line.empty() && line[0] != '[') {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      size_t first = equals;
      while (first > 0 && IsLineBlank(line[first - 1])) --first;
      line.erase(first, equals - first);
      const size_t after = first + 1;
      if (after >= line.size() || !IsLineBlank(line[after])) line.insert(after, 1, ' ');
    }
  }

  // Runs of blanks outside double quotes keep their first character.
  std::string out;
  out.reserve(line.size());
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A '"' right after '[' is the letter of a string-list header, not an opening quote, so it
    // does not toggle quoting.
    if (c == '"' && !(i > 0 && line[i - 1] == '[')) quoted = !quoted;
    if (!quoted && IsScriptBlank(c) && !out.empty() && IsScriptBlank(out.back())) continue;
    out += c == '\r' ? ' ' : c;
  }
  return out;
}

bool CScriptReader::ReadRawLine(std::string& raw) {
  if (m_pos >= m_text.size()) return false;
  const size_t start = m_pos;
  // A line longer than kMaxLineChars is cut; m_pos stops with no line end consumed, so the
  // remainder comes back as the next line.
  while (m_pos < m_text.size() && m_text[m_pos] != '\r' && m_text[m_pos] != '\n' &&
         m_pos - start < kMaxLineChars)
    ++m_pos;
  raw.assign(m_text, start, m_pos - start);
  if (m_pos < m_text.size()) {
    // CR LF counts as one ending and a lone CR or LF as one each, so CR CR makes an empty line
    // between them.
    if (m_text[m_pos] == '\r') {
      ++m_pos;
      if (m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
    } else if (m_text[m_pos] == '\n') {
      ++m_pos;
    }
  }
  ++m_lineNumber;
  return true;
}

bool CScriptReader::ReadLine() {
  std::string raw;
  while (true) {
    // The hook runs before each raw line, including the skipped ones.
    if (m_lineHook) m_lineHook();
    if (!ReadRawLine(raw)) {
      // Clearing the buffer makes later ReadWord and ReadChar calls report the end of the line.
      m_line.clear();
      m_wordPos = m_afterKey = 0;
      return false;
    }
    if (raw.empty() || raw[0] == ';') continue;
    std::string line = NormaliseLine(raw);
    if (line.empty()) continue;
    m_line = std::move(line);
    m_wordPos = m_afterKey = 0;
    return true;
  }
}

bool CScriptReader::ReadWord(std::string& word) {
  word.clear();
  while (m_wordPos < m_line.size() && IsScriptBlank(m_line[m_wordPos])) ++m_wordPos;
  if (m_wordPos >= m_line.size()) return false;
  const size_t start = m_wordPos;
  while (m_wordPos < m_line.size() && !IsScriptBlank(m_line[m_wordPos])) ++m_wordPos;
  word.assign(m_line, start, m_wordPos - start);
  return true;
}

std::optional<char> CScriptReader::ReadChar() {
  if (m_wordPos >= m_line.size()) return std::nullopt;
  return m_line[m_wordPos++];
}

ScriptKey CScriptReader::ReadKey(std::string& value) {
  value.clear();
  m_keyWord.clear();
  if (!ReadLine()) return m_lastKey = ScriptKey::End;
  if (m_line[0] == '[') {
    // '[name]' gives 'name': the last character is dropped whatever it is. The word position moves
    // to the end, so nothing more is read from a header.
    if (m_line.size() >= 2) value.assign(m_line, 1, m_line.size() - 2);
    m_wordPos = m_afterKey = m_line.size();
    return m_lastKey = ScriptKey::Section;
  }
  std::string word;
  ReadWord(word);
  // The '=' that NormaliseLine glued to the key is removed before the table lookup.
  const bool withEquals = !word.empty() && word.back() == '=';
  if (withEquals) word.pop_back();
  m_keyWord = word;
  m_afterKey = m_wordPos;
  ScriptKey key = ScriptKey::Other;
  for (const KeyName& k : kKeys)
    if (word == k.word) key = k.key;
  m_lastKey = key;
  // For an unknown key the value is the key word itself, and the position stays right after it.
  if (key == ScriptKey::Other) {
    value = word;
    return key;
  }
  if (key == ScriptKey::Brk) return key;
  ReadWord(value);
  // "key : value" and the like: a one-character word stands between.
  if (!withEquals && value.size() == 1) ReadWord(value);
  if (!value.empty() && value[0] == '=') value.erase(0, 1);
  return key;
}

std::string CScriptReader::ReadQuotedText(const std::string& word) {
  // A whole quoted word such as '"ab"' gives 'ab' at once.
  if (word.size() > 1 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  std::string text = word.empty() || word[0] != '"' ? word : word.substr(1);
  const size_t inner = text.find('"');
  // A quote inside the word ends the text there: '"ab"c' gives 'ab'.
  if (inner != std::string::npos) return text.substr(0, inner);
  // Otherwise the characters after the word are taken one at a time, blanks included, up to the
  // closing quote. For example, the line '"a b" c' gives 'a b' and leaves the position before '
  // c'.
  while (true) {
    if (m_wordPos >= m_line.size()) {
      // At the end of a line, a trailing '\' is removed and the text goes on in the next line;
      // without it the text ends unclosed.
      if (!text.empty() && text.back() == '\\') {
        text.pop_back();
        if (!ReadLine()) break;
        continue;
      }
      break;
    }
    const char c = m_line[m_wordPos++];
    if (c == '"') break;
    text += c;
  }
  return text;
}

std::string CScriptReader::RestOfLine() {
  std::string rest = m_wordPos < m_line.size() ? m_line.substr(m_wordPos) : std::string();
  m_wordPos = m_line.size();
  return rest;
}

void CScriptReader::ReplaceLine(std::string text) {
  m_line = NormaliseLine(text);
  m_wordPos = m_afterKey = 0;
}

bool CScriptReader::ReadBytes(uint32_t count, std::string& bytes) {
  // The first test guards the subtraction, and comparing count with what remains keeps m_pos +
  // count from overflowing.
  if (m_pos > m_text.size() || count > m_text.size() - m_pos) return false;
  bytes.assign(m_text, m_pos, count);
  m_pos += count;
  return true;
}

bool CScriptReader::ReadU8(uint8_t& value) {
  std::string b;
  if (!ReadBytes(1, b)) return false;
  value = static_cast<uint8_t>(b[0]);
  return true;
}

bool CScriptReader::ReadU16(uint16_t& value) {
  std::string b;
  if (!ReadBytes(2, b)) return false;
  // Little-endian: the first byte is the low one, so the bytes 34 12 give 0x1234.
  value = static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
  return true;
}

bool CScriptReader::ReadU32(uint32_t& value) {
  std::string b;
  if (!ReadBytes(4, b)) return false;
  value = 0;
  // The bytes are combined from the last to the first, so the first one ends lowest: 78 56 34 12
  // gives 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
  return true;
}
