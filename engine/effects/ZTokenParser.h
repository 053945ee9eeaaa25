// ZTokenParser: a small table-driven tokenizer for the engine's text
// formats (effect files, the game's mode scripts).
//
// A derived parser fills a keyword list (ZMatchString: text, token type,
// value, argument kind, flag) in its InitMatchStrings, which its own
// constructor calls, and then sets the characters at which a token may
// begin; every other character separates tokens. GetToken reads the next
// token, either as a keyword of the list or as the "kind" that the previous
// keyword (or the caller, SetNextTokenType) forces on the next read:
//
//   kind 2  boolean "true"/"false" (any case)        token type 2, value 1/0
//   kind 3  up to 8 upper-case hexadecimal digits    token type 3
//   kind 4  signed decimal integer                   token type 4
//   kind 5  decimal float                            token type 5, the float's bits
//   kind 6  four decimal numbers, any separators     token type 3, a << 24 | b << 16 | c << 8 | d
//   kind 8  word up to the next blank, tab or line   token type 8, ThisTokenString()
//   kind 9  four-character code, written bare        token type 9, first character high
//   kind 10 single character                         token type 10
//   other   keyword                                  the keyword's type and value
//
// Where a keyword or a number is expected, a code may also be written
// between "<" and ">" (token type 9; IsCodeToken() tells). Text between two
// "/" is a comment where a keyword is expected. A keyword followed directly
// by "[n]" carries the index n (ThisIndexValue).
//
// Keywords match in any case and as prefixes: the longest keyword that the
// text begins with wins, and between equally long ones the one added last.
// A keyword matches only when all of its characters are there: a text cut
// short never reads as a longer keyword, and no read goes past the end. A
// keyword read compares only the keywords that begin with the text's first
// letter (an index by first letter, made again whenever the list changed),
// not the whole list.
//
// Derived classes in other libraries set the data members of this class
// directly, so the members are public and their order is part of the
// interface. A word token's string belongs to the caller: it stays valid
// until the caller frees it with DeleteThisToken (or delete[]). On this
// platform the string is kept beside the 32-bit token value (which is 0 for
// words) instead of inside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZFxApi.h"
#include "ZString.h"
#include "win/types.h"

// The kinds a keyword may force on the read that follows it.
enum : uint32_t {
  kTokenKindKeyword = 0,
  kTokenKindBoolean = 2,
  kTokenKindHex = 3,
  kTokenKindInteger = 4,
  kTokenKindFloat = 5,
  kTokenKindFourNumbers = 6,
  kTokenKindWord = 8,
  kTokenKindCode = 9,
  kTokenKindChar = 10,
};

// The token types the tokenizer itself gives (keywords bring their own).
enum : uint32_t {
  kTokenTypeBoolean = 2,
  kTokenTypeHex = 3,
  kTokenTypeInteger = 4,
  kTokenTypeFloat = 5,
  kTokenTypeWord = 8,
  kTokenTypeCode = 9,
  kTokenTypeChar = 10,
};

// Four characters packed with the first in the most significant byte.
constexpr uint32_t ZuvFourCC(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// One keyword of a parser's list.
class ZFX_API ZMatchString {
 public:
  // Copies the text (null counts as empty); next is null.
  ZMatchString(const char* text, uint32_t tokenType, uint32_t value, uint32_t argumentKind,
               bool flag);
  ~ZMatchString();
  ZMatchString(const ZMatchString&) = delete;
  ZMatchString& operator=(const ZMatchString&) = delete;

  // The keyword of the list that matches the start of the text, of which
  // `remaining` characters are left: the longest keyword whose characters
  // all equal the text's (ignoring case), the first met among equally long
  // ones; null when none does.
  static ZMatchString* FindMatch(ZMatchString* list, const char* text, unsigned int remaining);

  char* m_pText;            // owned copy (ZuvAlloc)
  uint32_t m_Value;         // what the token yields
  uint32_t m_TokenType;
  uint32_t m_ArgumentKind;  // the kind forced on the next read
  bool m_Flag;              // kept for the list's owner; never read here
  uint32_t m_Length;        // of the text
  ZMatchString* m_pNext;
};

class ZFX_API ZTokenParser {
 public:
  // An empty keyword list and no text; the token-start characters unset.
  ZTokenParser();
  // Frees the text copy, any word string still held and every keyword.
  virtual ~ZTokenParser();
  ZTokenParser(const ZTokenParser&) = delete;
  ZTokenParser& operator=(const ZTokenParser&) = delete;

  // Fills the keyword list (a derived parser calls it from its constructor).
  virtual void InitMatchStrings() = 0;

  // Puts a new keyword at the head of the list. A parser that reads another
  // parser's keywords first takes a copy of them.
  void AddMatchString(const char* text, uint32_t tokenType, uint32_t value,
                      uint32_t argumentKind, bool flag);

  // Reads with the keywords of the owner (and its index), which must outlive
  // this parser, instead of a list of its own, which is freed: a language's
  // keyword list is made once, not for every text parsed.
  void ShareMatchStringsOf(ZTokenParser& owner);

  // Frees the previous copy, copies the text (null counts as empty), reads
  // from its start and sets token type, next kind, token value and index
  // value to 0.
  void Initialize(const char* text);

  // Reads the next token: 0, or E_FAIL when no keyword matches, when a
  // boolean is neither "true" nor "false", when an index has no closing
  // bracket, or when no token is left before the end of the text. A failed
  // keyword read leaves the current token as it was.
  HRESULT GetToken();
  // Back to where the last GetToken began; nothing else changes, so the
  // re-read uses whatever kind is forced now.
  void UndoGet();

  uint32_t ThisTokenType() const { return m_TokenType; }
  uint32_t ThisToken() const { return m_TokenValue; }
  uint32_t ThisIndexValue() const { return m_IndexValue; }
  // The string of a word token (type 8), or null.
  char* ThisTokenString() const { return m_pTokenString; }
  // True when the current token is a four-character code or a character.
  bool IsCodeToken() const { return m_CodeFlag; }

  void SetNextTokenType(uint32_t kind) { m_NextKind = kind; }
  // Token value, next kind and token type to 0; a word string is not freed.
  void FlushToken();
  // Frees the word string of the current token; the value becomes 0.
  void DeleteThisToken();

  // From the read position, without skipping anything, up to the first
  // place where the delimiter matches (ignoring case): that text becomes a
  // word token and the read position stops at the delimiter. E_FAIL, with
  // nothing changed, when the delimiter does not occur.
  HRESULT GetStringUpTo(const char* delimiter);
  // The same, then the read position moves past the delimiter.
  HRESULT GetStringUpToAndSkip(const char* delimiter);

  // Writes the text from its start up to the read position, then
  // "<<<<< " message " >>>>>", to the named file (created or replaced).
  // Shows where a text stopped being understood. The open or write result.
  HRESULT LogUpTo(const ZString& fileName, const ZString& message);

  const char* m_pTokenStartChars;  // not owned
  char* m_pReadPos;
  char* m_pLastTokenStart;
  char* m_pText;     // owned copy (ZuvAlloc)
  char* m_pTextEnd;  // the copy's terminating zero
  uint32_t m_TokenType;
  uint32_t m_NextKind;
  uint32_t m_TokenValue;
  uint32_t m_IndexValue;
  bool m_CodeFlag;
  ZMatchString* m_pMatchStrings;  // the most recently added first
  char* m_pTokenString;           // the word of a word token (the caller's)

 private:
  // Moves to the first character of the set before the end of the text;
  // false (at the end) when there is none.
  bool SkipTo(const char* set);
  bool SkipToTokenStart() { return SkipTo(m_pTokenStartChars); }
  // The token's value, type and word string.
  void SetToken(uint32_t type, uint32_t value);
  // A word token: a new copy of the characters, which the caller owns.
  void SetWordToken(const char* start, size_t length);
  // Four characters from the read position as a code token.
  HRESULT ReadCodeHere();
  // At "<": the code after it and one more character (the ">").
  HRESULT ReadBracketedCode();
  HRESULT ReadKeyword();
  HRESULT ReadBoolean();
  HRESULT ReadHex();
  HRESULT ReadInteger();
  HRESULT ReadFloat();
  HRESULT ReadFourNumbers();
  HRESULT ReadWord();
  HRESULT ReadCode();
  HRESULT ReadChar();
  // ZMatchString::FindMatch over the keywords that can match the text (those
  // of its first letter's bucket, in list order).
  ZMatchString* FindKeyword(const char* text, unsigned int remaining);
  // Makes the index of the keyword list when it is out of date.
  void IndexKeywords();
  void FreeMatchStrings();

  // The keywords by the lower-case form of their first character, in list
  // order; made for the list whose head is m_pIndexedList.
  std::array<std::vector<ZMatchString*>, 256> m_keywordIndex;
  ZMatchString* m_pIndexedList = nullptr;
  bool m_keywordIndexStale = true;
  // The parser whose keywords and index this one reads, or null.
  ZTokenParser* m_pKeywordOwner = nullptr;
};
