// Script lines: normalisation, line ends, keys and their values, quoted
// texts over several lines, and the binary values between lines.
#include <gtest/gtest.h>

#include "CScriptReader.h"

namespace {

struct NormaliseCase {
  const char* raw;
  const char* line;
};

// Blanks around = become "= ", runs of blanks fold to one, and leading blanks and tabs go; blanks
// inside a quoted text stay, but not after [" and not inside braces.
TEST(ScriptReaderTest, LineNormalisation) {
  const NormaliseCase cases[] = {
      {"name = 10", "name= 10"},
      {"name=10", "name= 10"},
      {"name= 10", "name= 10"},
      {"  \t name\t=  10", "name= 10"},
      {"text= \"two  blanks\"  and   more", "text= \"two  blanks\" and more"},
      {"[Object  two  blanks]", "[Object two blanks]"},
      {"list= [\"  a  b\"", "list= [\" a b\""},
      {"message=SETVAR 1 N {a  b}", "message= SETVAR 1 N {a b}"},
      {"SETTITLE 1 N { \"x\" }", "SETTITLE 1 N { \"x\" }"},
      {"  ;not a comment", ";not a comment"},
  };
  for (const NormaliseCase& c : cases) EXPECT_EQ(CScriptReader::NormaliseLine(c.raw), c.line) << c.raw;
}

TEST(ScriptReaderTest, CrLfAndCrCrLfLineEndsAllRead) {
  for (const char* end : {"\r", "\n", "\r\n"}) {
    const std::string e(end);
    // Each line-end style gives the same keys, and the indented ;kept is not treated as a comment
    // and comes back as Other.
    CScriptReader reader("; comment" + e + e + "[Section]" + e + "  ;kept" + e + "name= 5" + e);
    std::string value;
    EXPECT_EQ(reader.ReadKey(value), ScriptKey::Section);
    EXPECT_EQ(value, "Section");
    EXPECT_EQ(reader.LineNumber(), 3) << "comment and empty lines count";
    EXPECT_EQ(reader.ReadKey(value), ScriptKey::Other);
    EXPECT_EQ(value, ";kept");
    EXPECT_EQ(reader.ReadKey(value), ScriptKey::Name);
    EXPECT_EQ(value, "5");
    EXPECT_EQ(reader.ReadKey(value), ScriptKey::End);
  }
}

TEST(ScriptReaderTest, KeysAndTheirValues) {
  // posX 12 needs no =, width : 30 accepts a colon and waitMS= =40 skips the second =; Name with a
  // capital is not the name key and reads as Other.
  CScriptReader reader(
      "type= Timer\nposX 12\nwidth : 30\nwaitMS= =40\nDuration= 5000\nbrk \"note\"\nwhile= x 3\nName= 2\n");
  struct Expected {
    ScriptKey key;
    const char* value;
    const char* keyWord;
  };
  const Expected expected[] = {
      {ScriptKey::Type, "Timer", "type"},   {ScriptKey::PosX, "12", "posX"},
      {ScriptKey::Width, "30", "width"},    {ScriptKey::WaitMS, "40", "waitMS"},
      {ScriptKey::Other, "Duration", "Duration"}, {ScriptKey::Brk, "", "brk"},
      {ScriptKey::While, "x", "while"},     {ScriptKey::Other, "Name", "Name"},
  };
  std::string value;
  for (const Expected& e : expected) {
    EXPECT_EQ(reader.ReadKey(value), e.key) << e.keyWord;
    EXPECT_EQ(value, e.value) << e.keyWord;
    EXPECT_EQ(reader.KeyWord(), e.keyWord);
    if (e.key == ScriptKey::Other || e.key == ScriptKey::Brk) {
      // The statement reads what follows the key itself.
      std::string word;
      reader.ReadWord(word);
      EXPECT_FALSE(word.empty());
    }
  }
}

TEST(ScriptReaderTest, QuotedTextsGoOnOverLinesEndingInABackslash) {
  // A backslash at the end of a line inside quotes joins the next line without its leading blanks,
  // giving cutgoes on; an unclosed quote ends at the end of its line.
  CScriptReader reader("a= \"one  two\" \"x y\" \"cut\\\n  goes on\" \"open to the end\n");
  std::string value;
  reader.ReadKey(value);
  reader.RewindToValue();
  std::string word;
  ASSERT_TRUE(reader.ReadWord(word));
  EXPECT_EQ(reader.ReadQuotedText(word), "one  two");
  ASSERT_TRUE(reader.ReadWord(word));
  EXPECT_EQ(reader.ReadQuotedText(word), "x y");
  ASSERT_TRUE(reader.ReadWord(word));
  EXPECT_EQ(reader.ReadQuotedText(word), "cutgoes on");
  ASSERT_TRUE(reader.ReadWord(word));
  EXPECT_EQ(reader.ReadQuotedText(word), "open to the end");
}

TEST(ScriptReaderTest, LongLinesAreCutAndBinaryReadsStayInsideTheText) {
  // 1500 characters come back as one line of kMaxLineChars and a second line with the rest.
  CScriptReader reader(std::string(1500, 'x') + "\n");
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.Line().size(), CScriptReader::kMaxLineChars);
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.Line().size(), 1500 - CScriptReader::kMaxLineChars);

  // The binary reads start right after the line p and its CR LF.
  CScriptReader binary(std::string("p\r\n\x02\x00\x05", 6));
  ASSERT_TRUE(binary.ReadLine());
  uint16_t count = 0;
  EXPECT_TRUE(binary.ReadU16(count));
  EXPECT_EQ(count, 2);
  uint32_t value = 0;
  // A read that does not fit fails and consumes nothing, so the last byte is still there for
  // ReadU8; ReadBytes with a huge count fails in the same way.
  EXPECT_FALSE(binary.ReadU32(value)) << "one byte is left";
  std::string bytes;
  EXPECT_FALSE(binary.ReadBytes(0xFFFFFFFFu, bytes));
  uint8_t last = 0;
  EXPECT_TRUE(binary.ReadU8(last));
  EXPECT_EQ(last, 5);
}

}  // namespace
