// The text-file reader: the encodings to UTF-8, fields and their ends, and
// the scans with their steps over fields.
#include <gtest/gtest.h>

#include <string>

#include "StreamTestSupport.h"
#include "ZuvMemory.h"
#include "tasks/TextFileReader.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

class TextFileReaderTest : public ::testing::Test {
 protected:
  // Opens a file of these bytes.
  void OpenBytes(const std::string& bytes) {
    ASSERT_EQ(reader.Open(folder.Write("text.txt", bytes).c_str(), kZuvModeRead), S_OK);
  }

  TempFolder folder;
  TextFileReader reader;
};

TEST_F(TextFileReaderTest, FilesAreReadAsUtf16WithAMarkAndAsLatin1Otherwise) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"only a little-endian mark", Bytes({0xFF, 0xFE}), ""},
      {"big-endian", Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0xE9}), Bytes({0x41, 0xC3, 0xA9})},
      {"little-endian", Bytes({0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20}),
       Bytes({0x41, 0xE2, 0x82, 0xAC})},
      {"a surrogate pair stays two units", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}),
       Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
      {"an odd size drops the last byte", Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), "A"},
      {"Latin-1", Bytes({0x63, 0x61, 0x66, 0xE9}), Bytes({0x63, 0x61, 0x66, 0xC3, 0xA9})},
      {"no mark: bytes 41 and E9", Bytes({0x41, 0xE9}), Bytes({0x41, 0xC3, 0xA9})},
      {"UTF-8 without a mark reads as Latin-1", Bytes({0xC3, 0xA9}),
       Bytes({0xC3, 0x83, 0xC2, 0xA9})},
      {"a mark later in the file is text", Bytes({0x41, 0xFF, 0xFE}),
       Bytes({0x41, 0xC3, 0xBF, 0xC3, 0xBE})},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    OpenBytes(c.bytes);
    EXPECT_EQ(std::string(reader.GetText()), c.utf8) << c.what;
    EXPECT_EQ(reader.GetSize(), c.bytes.size()) << c.what;
  }
}

TEST_F(TextFileReaderTest, TheConvertersRefuseWhatTheyCannotRead) {
  // Utf16ToUtf8 needs the mark; Latin1ToUtf8 stops at the first zero byte.
  const uint16_t noMark[] = {0x0041, 0x0042};
  EXPECT_EQ(Utf16ToUtf8(noMark, sizeof noMark), nullptr);
  EXPECT_EQ(Utf16ToUtf8(noMark, 1), nullptr);
  char* text = Latin1ToUtf8("a\xE9");
  EXPECT_STREQ(text, "a\xC3\xA9");
  ZuvFreeTemporary(text);
}

TEST_F(TextFileReaderTest, OpeningAMissingFileFailsAndLeavesTheReaderClosed) {
  EXPECT_TRUE(FAILED(reader.Open(folder.PathOf("missing.txt").c_str(), kZuvModeRead)));
  EXPECT_EQ(reader.GetText(), nullptr);
  ZString field;
  EXPECT_EQ(reader.ReadField(&field), TextFileReader::kEnd);
  EXPECT_EQ(reader.Close(), E_FAIL);
}

TEST_F(TextFileReaderTest, FieldsEndAtTabsLineFeedsAndCarriageReturns) {
  OpenBytes("ab\t\tc d\r\nlast\n\r\tx");
  struct Read {
    std::string field;
    int ended;
  } expected[] = {{"ab", '\t'}, {"", '\t'},  {"c d", '\n'}, {"last", '\n'},
                  {"", '\t'},   {"x", 0},    {"x", TextFileReader::kEnd}};
  ZString field;
  for (const Read& read : expected) {
    EXPECT_EQ(reader.ReadField(&field), read.ended) << read.field;
    EXPECT_EQ(std::string(field.GetText()), read.field);
  }
  // The end stays the end.
  EXPECT_EQ(reader.ReadField(&field), TextFileReader::kEnd);
}

TEST_F(TextFileReaderTest, AScanStepsOverOneFieldPerValue) {
  OpenBytes("12\tabc\r\n1.5\t-3\t7\n");
  int32_t id = 0;
  ZString field;
  EXPECT_EQ(reader.ScanFields("%d\t", &id), 1);
  EXPECT_EQ(id, 12);
  EXPECT_EQ(reader.ReadField(&field), '\n');
  EXPECT_STREQ(field.GetText(), "abc");

  float f = 0.0f;
  int32_t a = 0;
  int32_t b = 0;
  EXPECT_EQ(reader.ScanFields("%f\t%d\t%d\n", &f, &a, &b), 3);
  EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_EQ(a, -3);
  EXPECT_EQ(b, 7);
  // At the end: nothing is converted.
  EXPECT_EQ(reader.ScanFields("%d", &a), -1);
}

TEST_F(TextFileReaderTest, ALastLineWithoutALineEndGivesMinusOneAfterStoringItsValues) {
  OpenBytes("x\n5");
  ZString field;
  EXPECT_EQ(reader.ReadField(&field), '\n');
  int32_t value = 0;
  EXPECT_EQ(reader.ScanFields("%d\n", &value), -1);
  EXPECT_EQ(value, 5);
}

TEST_F(TextFileReaderTest, AScanThatConvertsNothingKeepsThePosition) {
  OpenBytes("abc\t1\n");
  int32_t value = 0;
  EXPECT_EQ(reader.ScanFields("%d\t", &value), -1);
  ZString field;
  EXPECT_EQ(reader.ReadField(&field), '\t');
  EXPECT_STREQ(field.GetText(), "abc");
  // A scan at a tab steps over nothing.
  OpenBytes("\t4\tz\n");
  EXPECT_EQ(reader.ScanFields("%d", &value), 1);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(reader.ReadField(&field), '\t');
  EXPECT_STREQ(field.GetText(), "");
}

}  // namespace
