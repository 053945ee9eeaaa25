// The text-file reader: the encodings to UTF-8, fields and their ends, and
// the scans with their steps over fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// A text many windows long, in each encoding: short rows, then fields
// longer than the window (a field is read whole across the window's end),
// one of them ended by a tab that is the first character of a part read,
// one by a carriage return that is the last (its line feed comes with the
// next part), and a last row without a line end. Every field comes back as
// written (a long one cut at a ZString's length), the scans step as on a
// short text, and the text in memory stays within the window.
TEST_F(TextFileReaderTest, ATextOfAnySizeIsReadPartByPartInBoundedMemory) {
  struct Row {
    int id;
    std::string name;   // Latin-1
    std::string value;  // none: the name ends the row
    bool crlf;
  };
  // The file's bytes for a text of 8-bit characters: Latin-1 as it is, or
  // UTF-16 with its mark.
  enum Encoding { kLatin1, kUtf16Little, kUtf16Big };
  auto encode = [](const std::string& text, Encoding encoding) {
    if (encoding == kLatin1) return text;
    std::string bytes = encoding == kUtf16Big ? Bytes({0xFE, 0xFF}) : Bytes({0xFF, 0xFE});
    for (char c : text) bytes += encoding == kUtf16Big ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  auto utf8 = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      out += byte < 0x80 ? std::string(1, c) : Bytes({0xC0 | byte >> 6, 0x80 | (byte & 0x3F)});
    }
    return out;
  };
  for (Encoding encoding : {kLatin1, kUtf16Little, kUtf16Big}) {
    SCOPED_TRACE(encoding);
    const size_t start = encoding == kLatin1 ? 0 : 2;  // bytes before the text
    const size_t width = encoding == kLatin1 ? 1 : 2;  // bytes a character
    std::string text = "ID\tNAME\tVALUE\n";
    std::vector<Row> rows;
    auto add = [&](const Row& row) {
      rows.push_back(row);
      text += std::to_string(row.id) + "\t" + row.name;
      if (!row.value.empty()) text += "\t" + row.value;
      text += row.crlf ? "\r\n" : "\n";
    };
    auto shortRows = [&](int count) {
      for (int i = 0; i < count; ++i) {
        std::string name = "n" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x');
        if (i % 5 == 0) name += "\xE9";
        add({i, name, std::to_string(-3 * i), i % 3 == 0});
      }
    };
    // A field of more than the window, for a row of a one-digit id, whose
    // next character is the first of a part of the file read, or the last.
    auto longField = [&](char fill, bool endsAPart) {
      size_t length = TextFileReader::kWindowAhead + 5000;
      while ((start + width * (text.size() + 2 + length + (endsAPart ? 1 : 0))) % TextFileReader::kChunk != 0)
        ++length;
      return std::string(length, fill);
    };
    shortRows(9000);
    add({1, longField('A', false), "5", false});
    shortRows(3000);
    add({2, longField('B', true), "", true});
    text += "77\tlast";
    const std::string bytes = encode(text, encoding);

    OpenBytes(bytes);
    ZString field;
    while (reader.ReadField(&field) != '\n') {
    }
    size_t most = 0;
    for (const Row& row : rows) {
      int32_t id = -1;
      ASSERT_EQ(reader.ScanFields("%d\t", &id), 1) << row.id;
      ASSERT_EQ(id, row.id);
      ASSERT_EQ(reader.ReadField(&field), row.value.empty() ? '\n' : '\t') << row.id;
      ASSERT_EQ(std::string(field.GetText(), field.GetLength()), utf8(row.name).substr(0, ZString::kMaxLength));
      if (!row.value.empty()) {
        ASSERT_EQ(reader.ReadField(&field), '\n') << row.id;
        ASSERT_EQ(std::string(field.GetText()), row.value) << row.id;
      }
      most = std::max(most, std::strlen(reader.GetText()));
    }
    int32_t last = 0;
    EXPECT_EQ(reader.ScanFields("%d\t", &last), 1);
    EXPECT_EQ(last, 77);
    EXPECT_EQ(reader.ReadField(&field), 0);
    EXPECT_STREQ(field.GetText(), "last");
    EXPECT_EQ(reader.ReadField(&field), TextFileReader::kEnd);
    EXPECT_EQ(reader.GetSize(), bytes.size());
    EXPECT_EQ(reader.GetOffset(), utf8(text).size() + 1) << "the offset counts the whole text";
    EXPECT_LE(most, TextFileReader::kWindowAhead + 2 * size_t{TextFileReader::kChunk});
  }
}

}  // namespace
