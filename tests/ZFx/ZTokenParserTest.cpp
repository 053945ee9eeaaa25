// The token parser: every token kind and its errors as a table of reads,
// longest and last-added keyword matches, indices, comments, codes in
// angle brackets, UndoGet, strings up to a delimiter and LogUpTo.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "ZFxTestSupport.h"
#include "ZTokenParser.h"

using namespace fxtest;

namespace {

class TParser final : public ZTokenParser {
 public:
  TParser() {
    InitMatchStrings();
    m_pTokenStartChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_</}";
  }
  void InitMatchStrings() override {
    AddMatchString("END", 1, 10, kTokenKindCode, false);
    AddMatchString("ENDFILE", 2, 11, kTokenKindKeyword, false);
    AddMatchString("PASS", 3, 12, kTokenKindCode, false);
    AddMatchString("COLOROP", 4, 13, kTokenKindKeyword, true);
    AddMatchString("D3DTA_ALPHAREPLICATE | D3DTA_CURRENT", 5, 0x21, kTokenKindKeyword, false);
    AddMatchString("INT", 6, 14, kTokenKindInteger, false);
    AddMatchString("TWIN", 7, 1, kTokenKindKeyword, false);
    AddMatchString("TWIN", 7, 2, kTokenKindKeyword, false);  // added last: wins
  }
  std::string Rest() const { return m_pReadPos; }
};

struct ReadCase {
  const char* text;
  uint32_t kind;
  HRESULT hr;
  uint32_t type;   // after the read (0: unchanged from Initialize)
  uint32_t value;
  bool code;
  const char* rest;  // the text left at the read position
};

const uint32_t kMinus42 = static_cast<uint32_t>(-42);

const ReadCase kReads[] = {
    // Keywords: any case, longest match, last added among equals.
    {"endfile", 0, S_OK, 2, 11, false, ""},
    {"End X", 0, S_OK, 1, 10, false, " X"},
    {"PASSX", 0, S_OK, 3, 12, false, "X"},
    {"TWIN", 0, S_OK, 7, 2, false, ""},
    {"  / a comment / PASS", 0, S_OK, 3, 12, false, ""},
    {"/one/ /two/PASS", 0, S_OK, 3, 12, false, ""},
    {"D3DTA_ALPHAREPLICATE | D3DTA_CURRENT", 0, S_OK, 5, 0x21, false, ""},
    {"COLOROP[1] X", 0, S_OK, 4, 13, false, "] X"},
    // Codes: in angle brackets where a keyword or number is expected,
    // bare where the kind asks for one.
    {"<ABCD> rest", 0, S_OK, 9, 0x41424344, true, " rest"},
    {"  ABCD", kTokenKindCode, S_OK, 9, 0x41424344, true, ""},
    {"<ABCD>", kTokenKindInteger, S_OK, 9, 0x41424344, true, ""},
    {"<ABCD>", kTokenKindFourNumbers, S_OK, 9, 0x41424344, true, ""},
    {"<ABCD>", kTokenKindBoolean, S_OK, 9, 0x41424344, true, ""},
    // Numbers.
    {"255 128 0 64", kTokenKindFourNumbers, S_OK, 3, 0xFF800040, false, ""},
    {"255.128,0/64x", kTokenKindFourNumbers, S_OK, 3, 0xFF800040, false, "x"},
    {"ff", kTokenKindHex, S_OK, 3, 0, false, "ff"},
    {"FF", kTokenKindHex, S_OK, 3, 255, false, ""},
    {"123456789A", kTokenKindHex, S_OK, 3, 0x12345678, false, "9A"},
    {"x = -42abc", kTokenKindInteger, S_OK, 4, kMinus42, false, "abc"},
    {"99999999999", kTokenKindInteger, S_OK, 4, 0x7FFFFFFF, false, ""},
    {" -1.5;", kTokenKindFloat, S_OK, 5, Bits(-1.5f), false, ";"},
    {"2", kTokenKindFloat, S_OK, 5, Bits(2.0f), false, ""},
    {"True", kTokenKindBoolean, S_OK, 2, 1, false, ""},
    {"FALSE,", kTokenKindBoolean, S_OK, 2, 0, false, ","},
    {"  q!", kTokenKindChar, S_OK, 10, 'q', true, "!"},
    // Failures leave the token as it was.
    {"NOPE", 0, E_FAIL, 0, 0, false, "NOPE"},
    {"", 0, E_FAIL, 0, 0, false, ""},
    {" \t\r\n ", 0, E_FAIL, 0, 0, false, ""},
    {"/ an open comment", 0, E_FAIL, 0, 0, false, nullptr},
    {"PAS", 0, E_FAIL, 0, 0, false, "PAS"},        // a keyword cut short
    {"D3DTA_ALPHAREPLICATE |  D3DTA_CURRENT", 0, E_FAIL, 0, 0, false, nullptr},
    {"COLOROP[1", 0, E_FAIL, 4, 13, false, nullptr},
    {"maybe", kTokenKindBoolean, E_FAIL, 0, 0, false, "maybe"},
    {"AB", kTokenKindCode, E_FAIL, 0, 0, false, nullptr},
    {"<AB", 0, E_FAIL, 0, 0, false, nullptr},
    {"abc", kTokenKindInteger, E_FAIL, 0, 0, false, ""},
    {"12 34", kTokenKindFourNumbers, E_FAIL, 0, 0, false, nullptr},
    {"   ", kTokenKindWord, E_FAIL, 0, 0, false, ""},
    {"!!!", kTokenKindChar, E_FAIL, 0, 0, false, ""},
};

}  // namespace

void ExpectEveryRead(TParser& parser) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" kind " + std::to_string(c.kind));
    parser.Initialize(c.text);
    parser.SetNextTokenType(c.kind);
    EXPECT_EQ(parser.GetToken(), c.hr);
    EXPECT_EQ(parser.ThisTokenType(), c.type);
    EXPECT_EQ(parser.ThisToken(), c.value);
    EXPECT_EQ(parser.IsCodeToken(), c.code);
    if (c.rest) {
      EXPECT_EQ(parser.Rest(), c.rest);
    }
    EXPECT_GE(parser.m_pReadPos, parser.m_pText);
    EXPECT_LE(parser.m_pReadPos, parser.m_pTextEnd);
    // Every kind but the keyword kind hands the next read back to keywords.
    if (c.kind != 0 && c.hr == S_OK) {
      EXPECT_EQ(parser.m_NextKind, 0u);
    }
  }
}

TEST(ZTokenParser, ReadsEveryKindAndRefusesWhatItCannotRead) {
  TParser parser;
  ExpectEveryRead(parser);
}

// A parser reading another's keywords reads as the owner does; one that
// adds a keyword takes its own copy first, and the owner stays as it was.
TEST(ZTokenParser, SharedKeywordsReadAsTheOwnersDo) {
  TParser owner;
  {
    TParser reader, second;
    reader.ShareMatchStringsOf(owner);
    second.ShareMatchStringsOf(reader);  // the owner's list, not a copy of a copy
    EXPECT_EQ(second.m_pMatchStrings, owner.m_pMatchStrings);
    ExpectEveryRead(reader);
    ExpectEveryRead(second);
    second.AddMatchString("PASSWORD", 9, 99, kTokenKindKeyword, false);
    EXPECT_NE(second.m_pMatchStrings, owner.m_pMatchStrings);
    ExpectEveryRead(second);
    for (TParser* parser : {&second, &owner}) {
      parser->Initialize("password");
      ASSERT_EQ(parser->GetToken(), S_OK);
      EXPECT_EQ(parser->ThisTokenType(), parser == &second ? 9u : 3u);
    }
  }
  ExpectEveryRead(owner);
}

TEST(ZTokenParser, KeywordsForceTheKindOfTheNextReadAndCarryIndices) {
  TParser parser;
  parser.Initialize("PASS P001 COLOROP[3] INT -7 COLOROP end");
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.m_NextKind, uint32_t{kTokenKindCode});
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisTokenType(), uint32_t{kTokenTypeCode});
  EXPECT_EQ(parser.ThisToken(), Code("P001"));
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisIndexValue(), 3u);
  ASSERT_EQ(parser.GetToken(), S_OK);  // INT, after the "]"
  EXPECT_EQ(parser.ThisTokenType(), 6u);
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisToken(), static_cast<uint32_t>(-7));
  // A keyword without brackets keeps the last index.
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisIndexValue(), 3u);
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisTokenType(), 1u);
  // Nothing is left: the read fails and the token stays.
  parser.SetNextTokenType(kTokenKindKeyword);
  EXPECT_EQ(parser.GetToken(), E_FAIL);
  EXPECT_EQ(parser.ThisTokenType(), 1u);
  EXPECT_EQ(parser.ThisToken(), 10u);
}

TEST(ZTokenParser, UndoGetReReadsWithTheKindForcedNow) {
  TParser parser;
  parser.Initialize("INT 5");
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisTokenType(), 6u);
  parser.UndoGet();
  EXPECT_EQ(parser.Rest(), "INT 5");
  EXPECT_EQ(parser.ThisTokenType(), 6u);  // nothing else changed
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_EQ(parser.ThisTokenType(), uint32_t{kTokenTypeInteger});
  EXPECT_EQ(parser.ThisToken(), 5u);
}

TEST(ZTokenParser, WordsBelongToTheCaller) {
  TParser parser;
  parser.Initialize("  first\tsecond");
  parser.SetNextTokenType(kTokenKindWord);
  ASSERT_EQ(parser.GetToken(), S_OK);
  char* first = parser.ThisTokenString();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "first");
  EXPECT_EQ(parser.ThisToken(), 0u);
  // FlushToken forgets the word without freeing it.
  parser.FlushToken();
  EXPECT_EQ(parser.ThisTokenString(), nullptr);
  EXPECT_EQ(parser.ThisTokenType(), 0u);
  parser.SetNextTokenType(kTokenKindWord);
  ASSERT_EQ(parser.GetToken(), S_OK);
  EXPECT_STREQ(parser.ThisTokenString(), "second");
  parser.DeleteThisToken();
  EXPECT_EQ(parser.ThisTokenString(), nullptr);
  delete[] first;
}

TEST(ZTokenParser, StringsUpToADelimiter) {
  TParser parser;
  parser.Initialize("mov oPos, v0\nendFunction rest");
  ASSERT_EQ(parser.GetStringUpTo("ENDFUNCTION"), S_OK);
  EXPECT_EQ(parser.ThisTokenType(), uint32_t{kTokenTypeWord});
  EXPECT_STREQ(parser.ThisTokenString(), "mov oPos, v0\n");
  EXPECT_EQ(parser.Rest(), "endFunction rest");
  parser.DeleteThisToken();

  ASSERT_EQ(parser.GetStringUpToAndSkip("endfunction"), S_OK);
  EXPECT_STREQ(parser.ThisTokenString(), "");
  EXPECT_EQ(parser.Rest(), " rest");
  parser.DeleteThisToken();

  // A delimiter that never comes: nothing changes.
  EXPECT_EQ(parser.GetStringUpTo("missing"), E_FAIL);
  EXPECT_EQ(parser.GetStringUpToAndSkip("restless"), E_FAIL);
  EXPECT_EQ(parser.Rest(), " rest");
  EXPECT_EQ(parser.ThisTokenString(), nullptr);
}

TEST(ZTokenParser, InitializeStartsOver) {
  TParser parser;
  parser.Initialize("COLOROP[4]");
  ASSERT_EQ(parser.GetToken(), S_OK);
  parser.Initialize("PASS");
  EXPECT_EQ(parser.ThisTokenType(), 0u);
  EXPECT_EQ(parser.ThisToken(), 0u);
  EXPECT_EQ(parser.ThisIndexValue(), 0u);
  EXPECT_EQ(parser.m_NextKind, 0u);
  EXPECT_EQ(parser.Rest(), "PASS");
  // No text at all reads nothing.
  TParser empty;
  EXPECT_EQ(empty.GetToken(), E_FAIL);
  EXPECT_EQ(empty.GetStringUpTo("x"), E_FAIL);
}

TEST(ZTokenParser, LogUpToShowsWhereTheTextStoppedBeingUnderstood) {
  TempFolder folder;
  const std::string path = folder.Write("log.txt", "an older log that is replaced entirely");
  TParser parser;
  parser.Initialize("PASS ABCD NOPE more");
  ASSERT_EQ(parser.GetToken(), S_OK);
  ASSERT_EQ(parser.GetToken(), S_OK);
  ASSERT_EQ(parser.GetToken(), E_FAIL);
  ASSERT_EQ(parser.LogUpTo(ZString(path.c_str()), ZString("Unrecognised text found here!")),
            S_OK);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "PASS ABCD <<<<< Unrecognised text found here! >>>>>");
  // A file that cannot be made gives the open failure.
  EXPECT_LT(parser.LogUpTo(ZString(folder.PathOf("no/such/folder/log.txt").c_str()),
                           ZString("x")),
            0);
}
