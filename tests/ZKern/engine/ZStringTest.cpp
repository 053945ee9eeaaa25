/*
 * Checks ZString, a reference-counted string whose text lives in a ZStringRep holding a capacity
 * and a reference count. Every empty string points at the static null representation c_NullRep.
 * Copies and assignments share one representation until a write. A write then makes a private
 * block sized to the new text plus its terminator, unless this string holds the only reference and
 * its block is already large enough. Further tests cover unsigned byte comparison, number
 * formatting, case mapping, 16-bit conversion, the reference-count ceiling and the fatal exit for
 * text over kMaxLength.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZString.h"

namespace {

// Gives the address of the shared empty representation, so tests can compare GetRep pointers
// against it.
const ZStringRep* NullRep() { return &ZString::c_NullRep.rep; }

TEST(ZString, EmptyStringsShareTheNullRepresentation) {
  ZString a;
  EXPECT_EQ(a.GetRep(), NullRep());
  EXPECT_EQ(ZString::Null.GetRep(), NullRep());
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_STREQ(a, "");
  ZString b(a);
  EXPECT_EQ(b.GetRep(), NullRep());
  // Set(nullptr) on a string already using the null representation leaves it there, while the
  // constructor below allocates instead.
  b.Set(nullptr);
  EXPECT_EQ(b.GetRep(), NullRep());
  // A null text makes an empty representation of its own.
  ZString c(static_cast<const char*>(nullptr));
  EXPECT_NE(c.GetRep(), NullRep());
  EXPECT_TRUE(c.IsEmpty());
  // A capacity of 1 is room for the terminator alone.
  EXPECT_EQ(c.GetRep()->m_capacity, 1);
  c.MakeEmpty();
  EXPECT_EQ(c.GetRep(), NullRep());
}

TEST(ZString, CopiesShareAndWritesCopyWithExactCapacity) {
  ZString a("hello");
  // Capacity counts the terminator: five characters plus one gives 6.
  EXPECT_EQ(a.GetRep()->m_capacity, 6);
  ZString b(a);
  EXPECT_EQ(b.GetRep(), a.GetRep());
  EXPECT_EQ(a.GetRep()->m_refCount, 2);
  // b shares a's block, so the append copies into a new block of exactly 11 + 1 = 12 bytes and
  // drops one reference from a's block.
  b += " world";
  EXPECT_STREQ(a, "hello");
  EXPECT_STREQ(b, "hello world");
  EXPECT_EQ(b.GetRep()->m_capacity, 12);
  EXPECT_EQ(a.GetRep()->m_refCount, 1);
  // Assignment shares; assigning a string to itself keeps it.
  b = a;
  EXPECT_EQ(b.GetRep(), a.GetRep());
  // Self-assignment keeps the text and leaves the count at 2, held by a and b.
  b = b;
  EXPECT_STREQ(b, "hello");
  EXPECT_EQ(a.GetRep()->m_refCount, 2);
}

TEST(ZString, AnUnsharedBlockThatIsLargeEnoughIsReused) {
  ZString s("abcdefgh");
  const ZStringRep* rep = s.GetRep();
  // s holds its block alone, so Chop cuts in place and the capacity stays at 9 from "abcdefgh".
  s.Chop(3);
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(s.GetRep(), rep);
  s += "xyz";
  EXPECT_STREQ(s, "abcxyz");
  EXPECT_EQ(s.GetRep(), rep);
  // Six characters plus the terminator fit the nine-byte block, so no new block is made.
  EXPECT_EQ(s.GetRep()->m_capacity, 9);
  s.Set("12345678");
  EXPECT_EQ(s.GetRep(), rep);
  // Eight characters, '9' and the terminator need 10 bytes, so a new block of capacity 10 replaces
  // the old one.
  s += '9';  // one more than the block holds
  EXPECT_NE(s.GetRep(), rep);
  EXPECT_EQ(s.GetRep()->m_capacity, 10);
  // Chop of a shared string makes a private copy.
  ZString t("shared");
  ZString u(t);
  u.Chop(2);
  EXPECT_STREQ(u, "sh");
  EXPECT_STREQ(t, "shared");
  // A capacity of 7 is "shared" plus the terminator, so the private copy is sized for the whole
  // text before the cut, not for the two characters kept.
  EXPECT_EQ(u.GetRep()->m_capacity, 7);
  u.Chop(10);  // beyond the length: nothing happens
  EXPECT_STREQ(u, "sh");
}

TEST(ZString, AppendingAStringToItselfReadsItBeforeLettingGo) {
  ZString s("abc");
  // The source is s's own text, so it must be read before s's block is replaced.
  s += s;
  EXPECT_STREQ(s, "abcabc");
  // The source points into s's own text: two characters from offset 1 give "bc".
  s.Extend(s.GetText() + 1, 2);
  EXPECT_STREQ(s, "abcabcbc");
  ZString t("xyz");
  t.Left(t, 2);
  EXPECT_STREQ(t, "xy");
  t.Set("longer text");
  t.Right(t, 4);
  EXPECT_STREQ(t, "text");
}

TEST(ZString, LeftRightAndSubstrings) {
  ZString src("abcdef");
  ZString s;
  EXPECT_STREQ(s.Left(src, 2), "ab");
  EXPECT_STREQ(s.Right(src, 3), "def");
  // A count past the length yields the whole source.
  EXPECT_STREQ(s.Right(src, 99), "abcdef");
  ZString empty;
  empty.Left(src, 0);
  EXPECT_TRUE(empty.IsEmpty());
  // A zero-length Left makes its own empty block of capacity 1 rather than using the null
  // representation.
  EXPECT_NE(empty.GetRep(), NullRep());
  EXPECT_EQ(empty.GetRep()->m_capacity, 1);
  ZString right;
  right.Right(src, 0);
  EXPECT_EQ(right.GetRep()->m_capacity, 1);
  EXPECT_STREQ(ZString("abcdef", 3), "abc");
  // Start 2 and count 3 of "abcdef" give "cde".
  EXPECT_STREQ(ZString("abcdef", 2, 3), "cde");
  ZString withZero("a\0b", 3);
  // The length comes from the count, so the embedded zero is kept.
  EXPECT_EQ(withZero.GetLength(), 3u);
}

TEST(ZString, ComparesUnsignedBytes) {
  ZString a("a");
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"a", 0}, {"b", -1}, {"\x80", -1}, {"", 1}, {"ab", -1}, {nullptr, 1}};
  for (const Case& c : cases) EXPECT_EQ(a.Compare(c.text), c.expected) << (c.text ? c.text : "null");
  EXPECT_EQ(ZString("\x80").Compare("a"), 1);
  EXPECT_TRUE(ZString("x") == "x");
  EXPECT_TRUE(ZString("x") == ZString("x"));
  EXPECT_TRUE(ZString("a") < ZString("\xff"));
}

TEST(ZString, NumbersAndFormatting) {
  EXPECT_STREQ(ZString(1.5), "1.500000");
  EXPECT_STREQ(ZString(-12), "-12");
  EXPECT_STREQ(ZString(0), "0");
  // Large values are formatted in full.
  char expected[400];
  // The expected text comes from snprintf with "%f". The length check shows none of the 300-odd
  // digits are cut.
  std::snprintf(expected, sizeof expected, "%f", 1e300);
  EXPECT_STREQ(ZString(1e300), expected);
  EXPECT_EQ(ZString(1e300).GetLength(), std::strlen(expected));

  ZString s;
  EXPECT_STREQ(s.PrintF("%d-%s", 7, "x"), "7-x");
  std::string longText(2000, 'y');
  s.PrintF("%s", longText.c_str());
  // PrintF keeps at most 1023 of the 2000 characters.
  EXPECT_EQ(s.GetLength(), 1023u);
}

TEST(ZString, Case) {
  ZString a("MiXeD \xC4");
  ZString b(a);
  // b shares a's block, so ToLower copies before changing case, and byte 0xC4 is left as it is.
  b.ToLower();
  EXPECT_STREQ(b, "mixed \xC4");
  EXPECT_STREQ(a, "MiXeD \xC4");
  b.ToUpper();
  EXPECT_STREQ(b, "MIXED \xC4");
  ZString empty;
  empty.ToUpper();
  // Changing case on an empty string keeps the null representation.
  EXPECT_EQ(empty.GetRep(), NullRep());
}

TEST(ZString, Unicode) {
  ZString s("ab\x80");
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'?');
  // Room for one unit holds only the terminator, so buffer[1] is untouched.
  s.ToUnicode(buffer, 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], u'?');
  s.ToUnicode(buffer, 8);
  EXPECT_EQ(buffer[0], u'a');
  EXPECT_EQ(buffer[1], u'b');
  EXPECT_EQ(buffer[2], 0xFF80);  // bytes are sign-extended
  EXPECT_EQ(buffer[3], 0);
  // A size of 3 holds two characters and the terminator, so the third character is dropped.
  s.ToUnicode(buffer, 3);
  EXPECT_EQ(buffer[1], u'b');
  EXPECT_EQ(buffer[2], 0);
  buffer[0] = u'?';
  s.ToUnicode(buffer, 0);  // nothing written
  EXPECT_EQ(buffer[0], u'?');

  ZString t;
  // Only the low byte of each unit is kept: 0x0141 becomes 0x41, 'A'.
  EXPECT_STREQ(t.FromUnicode(u"wide\u0141"), "wideA");
  EXPECT_STREQ(t.FromUnicode(nullptr), "");
}

TEST(ZString, ARepresentationAtItsCountLimitIsCopiedNotShared) {
  ZString s("limit");
  // kMaxRefCount - 1 copies plus s itself bring the count to kMaxRefCount.
  std::vector<ZString> holders(ZString::kMaxRefCount - 1, s);
  EXPECT_EQ(s.GetRep()->m_refCount, ZString::kMaxRefCount);
  ZString extra(s);
  // At the ceiling, copying makes a separate block instead of raising the count.
  EXPECT_NE(extra.GetRep(), s.GetRep());
  EXPECT_STREQ(extra, "limit");
  ZString assigned;
  assigned = s;
  EXPECT_NE(assigned.GetRep(), s.GetRep());
  EXPECT_EQ(s.GetRep()->m_refCount, ZString::kMaxRefCount);
}

TEST(ZString, TheNullRepresentationIsNeverFreed) {
  uint16_t before = ZString::c_NullRep.rep.m_refCount;
  {
    // 70000 empty strings pass the count's ceiling, so the null representation's count stays
    // clamped at kMaxRefCount.
    std::vector<ZString> many(70000);
    EXPECT_EQ(ZString::c_NullRep.rep.m_refCount, ZString::kMaxRefCount);
    ZString one;
    EXPECT_EQ(one.GetRep(), NullRep());
  }
  // After those strings are destroyed the count has dropped but not to zero, so the static block
  // stays in use.
  EXPECT_GE(ZString::c_NullRep.rep.m_refCount, 1);
  EXPECT_LE(ZString::c_NullRep.rep.m_refCount, before);
  ZString after;
  EXPECT_EQ(after.GetRep(), NullRep());
  EXPECT_STREQ(after, "");
}

TEST(ZStringDeathTest, TextLongerThanTheLengthWordIsFatal) {
  // kMaxLength characters are accepted. Appending one more on a copy exits with code 999 & 0xFF =
  // 231 and the fatal message.
  std::string longest(ZString::kMaxLength, 'z');
  ZString ok(longest.c_str());
  EXPECT_EQ(ok.GetLength(), ZString::kMaxLength);
  EXPECT_EXIT(
      {
        ZString tooLong(ok);
        tooLong += "!";
      },
      ::testing::ExitedWithCode(999 & 0xFF), "FATAL ERROR: ZString: text longer than 65534 characters");
}

}  // namespace
