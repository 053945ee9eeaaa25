/*
 * Implements the tokenizer: Initialize copies the text, and each GetToken reads either a keyword
 * or the typed value that m_NextKind forces. A keyword read sets m_NextKind to the keyword's
 * argument kind, and a typed read sets it back to keyword, so keywords and their arguments
 * alternate. Keywords live in a singly linked list indexed by the lower-case first byte, and the
 * index is rebuilt lazily when the list changes. A parser may read another parser's list and index
 * instead of its own, and it copies that list before adding to it.
 */
#include "ZTokenParser.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IZStream.h"
#include "ZFile.h"
#include "ZuvMemory.h"

namespace {

// Only A to Z change; every other byte, including those above 127, passes through, so matching
// does not depend on the C locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the first n characters of a and b are equal ignoring (ASCII) case.
bool EqualNoCase(const char* a, const char* b, size_t n) {
  // Reads n bytes of both strings without looking for a terminator, so callers make sure n
  // characters are left in each.
  for (size_t i = 0; i < n; ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// A terminating zero never belongs to a set.
bool InSet(const char* set, char c) { return set && c != '\0' && std::strchr(set, c) != nullptr; }

// Always terminated; zero length gives a one-byte empty string. The copy is freed with ZuvFree.
char* CopyText(const char* text, size_t length) {
  char* copy = static_cast<char*>(ZuvAlloc(length + 1));
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// kBlanks alone ends a word token. kHexDigits is upper-case only, so a lower-case letter ends a
// hex token.
const char kBlanks[] = " \r\n\t";
const char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// --- ZMatchString ---------------------------------------------------------------

ZMatchString::ZMatchString(const char* text, uint32_t tokenType, uint32_t value,
                           uint32_t argumentKind, bool flag)
    : m_pText(nullptr),
      m_Value(value),
      m_TokenType(tokenType),
      m_ArgumentKind(argumentKind),
      m_Flag(flag),
      m_Length(0),
      m_pNext(nullptr) {
  // Null gives length 0, an empty keyword that FindMatch and the index both skip.
  size_t length = text ? std::strlen(text) : 0;
  m_pText = CopyText(text ? text : "", length);
  m_Length = static_cast<uint32_t>(length);
}

ZMatchString::~ZMatchString() { ZuvFree(m_pText); }

ZMatchString* ZMatchString::FindMatch(ZMatchString* list, const char* text,
                                      unsigned int remaining) {
  // The list is newest first and a later candidate must be strictly longer, so among equally long
  // keywords the newest wins. For example, with "f" and "float" listed and the text "FLOAT4" (6
  // left), "float" is returned with length 5.
  ZMatchString* best = nullptr;
  if (!text) return nullptr;
  for (ZMatchString* match = list; match; match = match->m_pNext) {
    // An empty keyword would match everywhere and never move on.
    if (match->m_Length == 0 || match->m_Length > remaining) continue;
    if (best && match->m_Length <= best->m_Length) continue;
    if (EqualNoCase(match->m_pText, text, match->m_Length)) best = match;
  }
  return best;
}

// --- ZTokenParser: lifetime --------------------------------------------------------

ZTokenParser::ZTokenParser()
    : m_pTokenStartChars(nullptr),
      m_pReadPos(nullptr),
      m_pLastTokenStart(nullptr),
      m_pText(nullptr),
      m_pTextEnd(nullptr),
      m_TokenType(0),
      m_NextKind(0),
      m_TokenValue(0),
      m_IndexValue(0),
      m_CodeFlag(false),
      m_pMatchStrings(nullptr),
      m_pTokenString(nullptr) {}

// Keywords are deleted only when the list is this parser's own; a shared one is just let go.
ZTokenParser::~ZTokenParser() {
  ZuvFree(m_pText);
  FreeMatchStrings();
}

void ZTokenParser::FreeMatchStrings() {
  // The shared list belongs to the owner: it is detached without deleting any node, so the loop
  // below finds nothing to free.
  if (m_pKeywordOwner) {
    m_pKeywordOwner = nullptr;
    m_pMatchStrings = nullptr;
  }
  while (m_pMatchStrings) {
    ZMatchString* next = m_pMatchStrings->m_pNext;
    delete m_pMatchStrings;
    m_pMatchStrings = next;
  }
  // Stale makes the next FindKeyword rebuild the index.
  m_keywordIndexStale = true;
}

void ZTokenParser::ShareMatchStringsOf(ZTokenParser& owner) {
  // Sharing a parser that itself shares points at its owner, so sharing is always one level deep
  // and the owner's index is the one read.
  ZTokenParser& source = owner.m_pKeywordOwner ? *owner.m_pKeywordOwner : owner;
  // Without this, the parser would free its own list and then point at the freed nodes.
  if (&source == this) return;
  FreeMatchStrings();
  // Indexed now, so that parsers sharing it only ever read the index.
  source.IndexKeywords();
  m_pKeywordOwner = &source;
  m_pMatchStrings = source.m_pMatchStrings;
}

void ZTokenParser::AddMatchString(const char* text, uint32_t tokenType, uint32_t value,
                                  uint32_t argumentKind, bool flag) {
  // Copy on write. The nodes are re-added from tail to head, each onto the head, so shared A, B, C
  // becomes own A, B, C before the new keyword goes in front.
  if (m_pKeywordOwner) {
    // A list of its own, in the shared list's order.
    std::vector<const ZMatchString*> shared;
    for (const ZMatchString* match = m_pMatchStrings; match; match = match->m_pNext) shared.push_back(match);
    m_pKeywordOwner = nullptr;
    m_pMatchStrings = nullptr;
    for (auto it = shared.rbegin(); it != shared.rend(); ++it)
      AddMatchString((*it)->m_pText, (*it)->m_TokenType, (*it)->m_Value, (*it)->m_ArgumentKind, (*it)->m_Flag);
  }
  auto* match = new ZMatchString(text, tokenType, value, argumentKind, flag);
  match->m_pNext = m_pMatchStrings;
  m_pMatchStrings = match;
  m_keywordIndexStale = true;
}

void ZTokenParser::IndexKeywords() {
  // The head comparison also catches a list head that a derived class set directly through the
  // public member.
  if (!m_keywordIndexStale && m_pIndexedList == m_pMatchStrings) return;
  for (std::vector<ZMatchString*>& bucket : m_keywordIndex) bucket.clear();
  for (ZMatchString* match = m_pMatchStrings; match; match = match->m_pNext) {
    // An empty keyword never matches.
    if (match->m_Length == 0) continue;
    // The byte goes through unsigned char, so characters above 127 use buckets 128 to 255 and
    // never a negative index.
    m_keywordIndex[static_cast<unsigned char>(LowerAscii(match->m_pText[0]))].push_back(match);
  }
  m_pIndexedList = m_pMatchStrings;
  m_keywordIndexStale = false;
}

ZMatchString* ZTokenParser::FindKeyword(const char* text, unsigned int remaining) {
  // Zero remaining fails before text[0] is read.
  if (!text || remaining == 0) return nullptr;
  ZTokenParser& indexed = m_pKeywordOwner ? *m_pKeywordOwner : *this;
  indexed.IndexKeywords();
  ZMatchString* best = nullptr;
  // Buckets keep list order, so the tie rule is the same as FindMatch's; "F" and "f" share a
  // bucket.
  for (ZMatchString* match : indexed.m_keywordIndex[static_cast<unsigned char>(LowerAscii(text[0]))]) {
    if (match->m_Length > remaining || (best && match->m_Length <= best->m_Length)) continue;
    if (EqualNoCase(match->m_pText, text, match->m_Length)) best = match;
  }
  return best;
}

// The token-start characters and the keyword list stay as they are. A held word string is dropped
// without being freed, because the caller owns it.
void ZTokenParser::Initialize(const char* text) {
  ZuvFree(m_pText);
  size_t length = text ? std::strlen(text) : 0;
  m_pText = CopyText(text ? text : "", length);
  m_pTextEnd = m_pText + length;
  m_pReadPos = m_pText;
  m_pLastTokenStart = m_pText;
  m_TokenType = 0;
  m_NextKind = 0;
  m_TokenValue = 0;
  m_IndexValue = 0;
  m_CodeFlag = false;
  m_pTokenString = nullptr;
}

// --- ZTokenParser: reading ----------------------------------------------------------

bool ZTokenParser::SkipTo(const char* set) {
  while (m_pReadPos < m_pTextEnd && !InSet(set, *m_pReadPos)) ++m_pReadPos;
  // On failure the read position rests at the end, on the copy's terminating zero.
  return m_pReadPos < m_pTextEnd;
}

void ZTokenParser::SetToken(uint32_t type, uint32_t value) {
  m_TokenType = type;
  m_TokenValue = value;
  m_pTokenString = nullptr;
}

HRESULT ZTokenParser::GetToken() {
  // Recorded before any skipping, so UndoGet also re-skips separators and comments.
  m_pLastTokenStart = m_pReadPos;
  m_CodeFlag = false;
  if (!m_pText) return E_FAIL;

  const uint32_t kind = m_NextKind;
  // Kinds 0, 1, 7 and above 10 read a keyword. ReadKeyword sets the next kind itself from the
  // keyword it matches and leaves it unchanged on failure.
  if (kind == kTokenKindKeyword || kind == 1 || kind == 7 || kind > kTokenKindChar)
    return ReadKeyword();

  HRESULT hr = E_FAIL;
  switch (kind) {
    case kTokenKindBoolean: hr = ReadBoolean(); break;
    case kTokenKindHex: hr = ReadHex(); break;
    case kTokenKindInteger: hr = ReadInteger(); break;
    case kTokenKindFloat: hr = ReadFloat(); break;
    case kTokenKindFourNumbers: hr = ReadFourNumbers(); break;
    case kTokenKindWord: hr = ReadWord(); break;
    case kTokenKindCode: hr = ReadCode(); break;
    case kTokenKindChar: hr = ReadChar(); break;
    default: hr = ReadKeyword(); break;
  }
  // After a typed read, even a failed one, the next read expects a keyword.
  m_NextKind = kTokenKindKeyword;
  return hr;
}

void ZTokenParser::SetWordToken(const char* start, size_t length) {
  // Allocated with new[], which DeleteThisToken's delete[] matches. A string held before is
  // overwritten, not freed.
  char* word = new char[length + 1];
  std::memcpy(word, start, length);
  word[length] = '\0';
  SetToken(kTokenTypeWord, 0);
  m_pTokenString = word;
}

HRESULT ZTokenParser::ReadCodeHere() {
  if (m_pTextEnd - m_pReadPos < 4) return E_FAIL;
  const auto* c = reinterpret_cast<const unsigned char*>(m_pReadPos);
  // The first character goes in the high byte, as in ZuvFourCC: "abcd" gives 0x61626364.
  SetToken(kTokenTypeCode, (static_cast<uint32_t>(c[0]) << 24) |
                               (static_cast<uint32_t>(c[1]) << 16) |
                               (static_cast<uint32_t>(c[2]) << 8) | c[3]);
  m_pReadPos += 4;
  m_CodeFlag = true;
  return S_OK;
}

HRESULT ZTokenParser::ReadBracketedCode() {
  ++m_pReadPos;  // the "<"
  if (!SkipToTokenStart() || FAILED(ReadCodeHere())) return E_FAIL;
  if (m_pReadPos < m_pTextEnd) ++m_pReadPos;  // the ">"
  return S_OK;
}

HRESULT ZTokenParser::ReadKeyword() {
  if (!SkipToTokenStart()) return E_FAIL;
  // Comments: from a "/" to the next one.
  while (*m_pReadPos == '/') {
    char* close = static_cast<char*>(
        std::memchr(m_pReadPos + 1, '/', static_cast<size_t>(m_pTextEnd - m_pReadPos - 1)));
    if (!close) return E_FAIL;
    m_pReadPos = close + 1;
    if (!SkipToTokenStart()) return E_FAIL;
  }
  // A "<" is checked before the keyword lookup, so it always starts a bracketed code.
  if (*m_pReadPos == '<') return ReadBracketedCode();

  ZMatchString* match = FindKeyword(m_pReadPos, static_cast<unsigned int>(m_pTextEnd - m_pReadPos));
  if (!match) return E_FAIL;
  m_pReadPos += match->m_Length;
  SetToken(match->m_TokenType, match->m_Value);
  m_NextKind = match->m_ArgumentKind;

  if (m_pReadPos < m_pTextEnd && *m_pReadPos == '[') {
    char* close = static_cast<char*>(
        std::memchr(m_pReadPos + 1, ']', static_cast<size_t>(m_pTextEnd - m_pReadPos - 1)));
    if (!close) return E_FAIL;
    // strtol reads from just after "[", giving 0 when no number is there. A keyword without
    // brackets leaves the earlier index value in place.
    m_IndexValue = static_cast<uint32_t>(std::strtol(m_pReadPos + 1, nullptr, 10));
    m_pReadPos = close;  // "]" is no token start: the next read passes it
  }
  return S_OK;
}

HRESULT ZTokenParser::ReadBoolean() {
  if (!SkipToTokenStart()) return E_FAIL;
  if (*m_pReadPos == '<') return ReadBracketedCode();
  const ptrdiff_t left = m_pTextEnd - m_pReadPos;
  // A prefix match: "trueish" reads as true and leaves "ish" for the next read.
  if (left >= 4 && EqualNoCase(m_pReadPos, "true", 4)) {
    SetToken(kTokenTypeBoolean, 1);
    m_pReadPos += 4;
    return S_OK;
  }
  if (left >= 5 && EqualNoCase(m_pReadPos, "false", 5)) {
    SetToken(kTokenTypeBoolean, 0);
    m_pReadPos += 5;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT ZTokenParser::ReadHex() {
  if (!SkipToTokenStart()) return E_FAIL;
  if (*m_pReadPos == '<') return ReadBracketedCode();
  uint32_t value = 0;
  // At most 8 digits, so the value fits 32 bits: "1F" gives 31. With no digit at all, the result
  // is still success with value 0.
  for (int i = 0; i < 8 && InSet(kHexDigits, *m_pReadPos); ++i, ++m_pReadPos) {
    const char c = *m_pReadPos;
    value = (value << 4) + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  SetToken(kTokenTypeHex, value);
  return S_OK;
}

HRESULT ZTokenParser::ReadInteger() {
  // Skips any characters that cannot begin a number, letters included, without using the
  // token-start set.
  if (!SkipTo("-1234567890<")) return E_FAIL;
  if (*m_pReadPos == '<') return ReadBracketedCode();
  // The standard conversion, held to the 32-bit range.
  long long value = std::strtoll(m_pReadPos, nullptr, 10);
  // "5000000000" gives 2147483647.
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  SetToken(kTokenTypeInteger, static_cast<uint32_t>(static_cast<int32_t>(value)));
  while (InSet("-1234567890", *m_pReadPos)) ++m_pReadPos;
  return S_OK;
}

HRESULT ZTokenParser::ReadFloat() {
  if (!SkipTo("-1234567890.<")) return E_FAIL;
  if (*m_pReadPos == '<') return ReadBracketedCode();
  double wide = std::strtod(m_pReadPos, nullptr);
  // Values beyond the single-precision range become infinities.
  float value;
  if (wide > FLT_MAX) {
    value = HUGE_VALF;
  } else if (wide < -FLT_MAX) {
    value = -HUGE_VALF;
  } else {
    value = static_cast<float>(wide);
  }
  uint32_t bits;
  // The float's bit pattern is kept unchanged: 1.0 gives 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  SetToken(kTokenTypeFloat, bits);
  while (InSet("-1234567890.", *m_pReadPos)) ++m_pReadPos;
  return S_OK;
}

HRESULT ZTokenParser::ReadFourNumbers() {
  const char kDigits[] = "0123456789";
  if (!SkipTo("0123456789<")) return E_FAIL;
  if (*m_pReadPos == '<') return ReadBracketedCode();
  uint32_t value = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // Passes the previous number's digits, then any separator, up to the next digit.
    if (shift != 24) {
      while (InSet(kDigits, *m_pReadPos)) ++m_pReadPos;
      if (!SkipTo(kDigits)) return E_FAIL;
    }
    unsigned long long number = std::strtoull(m_pReadPos, nullptr, 10);
    value |= static_cast<uint32_t>(number) << shift;
  }
  while (InSet(kDigits, *m_pReadPos)) ++m_pReadPos;
  SetToken(kTokenTypeHex, value);
  return S_OK;
}

HRESULT ZTokenParser::ReadWord() {
  while (InSet(kBlanks, *m_pReadPos)) ++m_pReadPos;
  if (m_pReadPos >= m_pTextEnd) return E_FAIL;
  char* start = m_pReadPos;
  while (m_pReadPos < m_pTextEnd && !InSet(kBlanks, *m_pReadPos)) ++m_pReadPos;
  SetWordToken(start, static_cast<size_t>(m_pReadPos - start));
  return S_OK;
}

HRESULT ZTokenParser::ReadCode() {
  if (!SkipToTokenStart()) return E_FAIL;
  return ReadCodeHere();
}

HRESULT ZTokenParser::ReadChar() {
  if (!SkipToTokenStart()) return E_FAIL;
  // Whatever token-start character comes next, taken as one byte.
  SetToken(kTokenTypeChar, static_cast<unsigned char>(*m_pReadPos));
  ++m_pReadPos;
  m_CodeFlag = true;
  return S_OK;
}

// Token type, value and next kind stay as they are.
void ZTokenParser::UndoGet() { m_pReadPos = m_pLastTokenStart; }

void ZTokenParser::FlushToken() {
  m_TokenValue = 0;
  m_NextKind = 0;
  m_TokenType = 0;
  m_pTokenString = nullptr;
}

void ZTokenParser::DeleteThisToken() {
  // Matches the new[] of SetWordToken; valid only while the caller has not freed the string
  // already.
  delete[] m_pTokenString;
  m_pTokenString = nullptr;
  m_TokenValue = 0;
}

HRESULT ZTokenParser::GetStringUpTo(const char* delimiter) {
  if (!m_pText || !delimiter) return E_FAIL;
  const size_t length = std::strlen(delimiter);
  const size_t left = static_cast<size_t>(m_pTextEnd - m_pReadPos);
  // A delimiter longer than the rest of the text fails here. An empty delimiter matches at the
  // read position and gives an empty word.
  if (length > left) return E_FAIL;
  // With "abc END" left and the delimiter "end", the word is "abc " and the read position stops at
  // "E".
  for (char* at = m_pReadPos; at + length <= m_pTextEnd; ++at) {
    if (!EqualNoCase(at, delimiter, length)) continue;
    SetWordToken(m_pReadPos, static_cast<size_t>(at - m_pReadPos));
    m_NextKind = kTokenKindKeyword;
    m_pReadPos = at;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT ZTokenParser::GetStringUpToAndSkip(const char* delimiter) {
  HRESULT hr = GetStringUpTo(delimiter);
  if (FAILED(hr)) return hr;
  // Applied only after a match, so a failure leaves the position where it was.
  m_pReadPos += std::strlen(delimiter);
  return S_OK;
}

HRESULT ZTokenParser::LogUpTo(const ZString& fileName, const ZString& message) {
  ZFile file;
  // Mode 6: write, creating or replacing the file.
  HRESULT hr = file.Open(fileName.GetText(), kZuvModeWrite | kZuvModeFlag4);
  if (FAILED(hr)) return hr;
  uint32_t done = 0;
  // The number of characters already read. Without text, only the marker is written.
  const uint32_t before =
      m_pText ? static_cast<uint32_t>((m_pReadPos ? m_pReadPos : m_pText) - m_pText) : 0;
  if (before) hr = file.Write(m_pText, before, &done);
  if (SUCCEEDED(hr)) {
    std::string marker = std::string("<<<<< ") + message.GetText() + " >>>>>";
    hr = file.Write(marker.data(), static_cast<uint32_t>(marker.size()), &done);
  }
  file.Close();
  // The result of Close is not checked; the first failing open or write is returned.
  return FAILED(hr) ? hr : S_OK;
}
