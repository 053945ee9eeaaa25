// Text streams, the string stream, HTML anchors, and reports written
// through them (arena statistics).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "HTML.h"
#include "IZTypedObject.h"
#include "StreamTestSupport.h"
#include "ZMemoryArena.h"
#include "ZMemoryManager.h"
#include "ZNullStream.h"
#include "ZString.h"
#include "ZStringStream.h"
#include "ZTextStream.h"
#include "ZuvAddress.h"

namespace {

// A text stream that formats into a string.
struct TextCapture {
  // Members are initialised in declaration order, so text must precede stream, which writes into
  // it, and stream must precede out.
  ZString text;
  ZStringStream stream{&text};
  ZTextStream out{&stream};
  // The length is passed so that embedded zeros survive.
  std::string Str() const { return std::string(text.GetText(), text.GetLength()); }
};

// Each call uses a fresh capture, so every write starts from the default radix, width and
// precision.
std::string Formatted(const std::function<void(ZTextStream&)>& write) {
  TextCapture capture;
  write(capture.out);
  return capture.Str();
}

std::string Address(const void* p) {
  char text[32];
  // Pointers are expected as "0x" followed by 16 zero-padded lowercase hex digits.
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

TEST(ZTextStream, IntegersFollowRadixAndWidth) {
  // Radix and width apply to values of 32 bits and less. Negatives in hex, octal or binary print
  // their 32 bits unsigned. A radix of 0 or 99 falls back to decimal. A width narrower than the
  // text does not cut it. int16_t -3 followed by uint8_t 200 prints "-3200".
  struct Case {
    uint32_t radix;
    uint32_t width;
    std::function<void(ZTextStream&)> write;
    const char* expected;
  } cases[] = {
      {10, 5, [](ZTextStream& s) { s << 42; }, "   42"},
      {10, 1, [](ZTextStream& s) { s << 42; }, "42"},
      {10, 6, [](ZTextStream& s) { s << -42; }, "   -42"},
      {10, 0, [](ZTextStream& s) { s << INT_MIN; }, "-2147483648"},
      {16, 0, [](ZTextStream& s) { s << 255; }, "ff"},
      {16, 0, [](ZTextStream& s) { s << -1; }, "ffffffff"},  // the 32 bits as unsigned
      {16, 10, [](ZTextStream& s) { s << 0xABCDu; }, "      abcd"},
      {10, 0, [](ZTextStream& s) { s << 4294967295u; }, "4294967295"},
      {2, 0, [](ZTextStream& s) { s << 5; }, "101"},
      {2, 0, [](ZTextStream& s) { s << UINT32_MAX; }, "11111111111111111111111111111111"},
      {8, 0, [](ZTextStream& s) { s << -1; }, "37777777777"},
      {36, 0, [](ZTextStream& s) { s << 35; }, "z"},
      {0, 0, [](ZTextStream& s) { s << -7; }, "-7"},   // no radix: decimal
      {99, 0, [](ZTextStream& s) { s << 12; }, "12"},
      {10, 0, [](ZTextStream& s) { s << static_cast<int16_t>(-3) << static_cast<uint8_t>(200); }, "-3200"},
      // 64-bit values: decimal, no padding, whatever the radix.
      {16, 20, [](ZTextStream& s) { s << int64_t{-5000000000}; }, "-5000000000"},
      {16, 20, [](ZTextStream& s) { s << UINT64_MAX; }, "18446744073709551615"},
      {16, 20, [](ZTextStream& s) { s << 7LL << ' ' << 8ULL << ' ' << size_t{9}; }, "7 8 9"},
  };
  // The failure message names the radix and width of the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(Formatted([&](ZTextStream& s) {
                s.SetRadix(c.radix);
                s.SetWidth(c.width);
                c.write(s);
              }),
              c.expected)
        << "radix " << c.radix << " width " << c.width;
  }
}

TEST(ZTextStream, ManipulatorsAndModes) {
  // zhex and zdec change the radix for every later write.
  EXPECT_EQ(Formatted([](ZTextStream& s) { s << zhex << 255 << " " << zdec << 255; }), "ff 255");
  EXPECT_EQ(Formatted([](ZTextStream& s) { s << "a" << zendl << "b"; }), "a\nb");
  EXPECT_EQ(Formatted([](ZTextStream& s) {
              // In HTML mode zendl writes "<BR>" instead of a newline.
              s.SetHtmlMode(true);
              s << "a" << zendl << "b";
            }),
            "a<BR>b");
  TextCapture capture;
  // Defaults are radix 10, width 0 and precision 6.
  EXPECT_EQ(capture.out.GetRadix(), 10u);
  EXPECT_EQ(capture.out.GetWidth(), 0u);
  EXPECT_EQ(capture.out.GetPrecision(), 6u);
  EXPECT_FALSE(capture.out.IsHtmlMode());
  // Width keeps 300 & 0xFF = 44 and precision keeps 40 & 0x1F = 8. The radix is unchanged, so the
  // fields do not overlap.
  capture.out.SetWidth(300);  // 8 bits of width, 5 of precision
  capture.out.SetPrecision(40);
  EXPECT_EQ(capture.out.GetWidth(), 300u & 0xFF);
  EXPECT_EQ(capture.out.GetPrecision(), 40u & 0x1F);
  EXPECT_EQ(capture.out.GetRadix(), 10u);
}

TEST(ZTextStream, TextValuesAndFourCharacterCodes) {
  // Packs the first byte into the lowest bits, so WriteFourCc writes the low byte first.
  auto fourCc = [](const char* bytes) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
  };
  // WriteFourCc stops at the first zero byte. Booleans print as words, a null text prints nothing,
  // and Write with a length keeps an embedded zero. LeftJustify pads but never cuts, and a width
  // of 100 gives only 32 spaces after "x".
  struct Case {
    std::function<void(ZTextStream&)> write;
    std::string expected;
  } cases[] = {
      {[&](ZTextStream& s) { s.WriteFourCc(fourCc("CTNR")); }, "CTNR"},
      {[&](ZTextStream& s) { s.WriteFourCc(fourCc("C\0NR")); }, "C"},  // stops at a zero byte
      {[&](ZTextStream& s) { s.WriteFourCc(0); }, ""},
      {[](ZTextStream& s) { s << true << "," << false; }, "true,false"},
      {[](ZTextStream& s) { s << 'x' << static_cast<const char*>(nullptr) << "y"; }, "xy"},
      {[](ZTextStream& s) { s << ZString("a ZString"); }, "a ZString"},
      {[](ZTextStream& s) { s.Write("a\0b", 3); }, std::string("a\0b", 3)},
      {[](ZTextStream& s) { s.Repeat(3, '-').Repeat(0, '+'); }, "---"},
      {[](ZTextStream& s) { s.PrintF("%d-%s-%c", 7, "x", 'y'); }, "7-x-y"},
      {[](ZTextStream& s) { s << LeftJustify("abc", 6) << "|"; }, "abc   |"},
      {[](ZTextStream& s) { s << LeftJustify("abcdef", 3) << "|"; }, "abcdef|"},
      {[](ZTextStream& s) { s << LeftJustify("x", 100) << "|"; }, "x" + std::string(32, ' ') + "|"},
      {[](ZTextStream& s) { s << static_cast<const void*>(nullptr); }, Address(nullptr)},
      {[](ZTextStream& s) { s << reinterpret_cast<const void*>(uintptr_t{0x12345678abcd}); },
       "0x000012345678abcd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Formatted(c.write), c.expected);
}

TEST(ZTextStream, FloatingPointUsesWidthAndPrecisionWithoutLimit) {
  // Width pads on the left and precision sets the decimals. A precision of 0 prints 2.5 as "2", as
  // "%.0f" does.
  struct Case {
    uint32_t width;
    uint32_t precision;
    double value;
    const char* expected;
  } cases[] = {
      {0, 6, 1.5, "1.500000"},
      {10, 2, 1.5, "      1.50"},
      {0, 3, -0.25, "-0.250"},
      {0, 0, 2.5f, "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatted([&](ZTextStream& s) {
                s.SetWidth(c.width);
                s.SetPrecision(c.precision);
                s << c.value;
              }),
              c.expected);
  }
  // A float prints with the default precision of 6.
  EXPECT_EQ(Formatted([](ZTextStream& s) { s << 1.5f; }), "1.500000");
  // 1e300 needs over 300 characters; a long PrintF is written whole.
  std::string huge = Formatted([](ZTextStream& s) { s << 1e300; });
  // 1e300 has 301 integer digits, plus ".000000" for 7 more, giving 308.
  EXPECT_EQ(huge.size(), 301u + 7u);
  EXPECT_EQ(huge.substr(0, 2), "10");
  EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
  // 3000 characters pass the 1023 that ZString::PrintF keeps, yet the text stream writes all of
  // them.
  std::string longText(3000, 'q');
  EXPECT_EQ(Formatted([&](ZTextStream& s) { s.PrintF("<%s>", longText.c_str()); }), "<" + longText + ">");
}

TEST(ZTextStream, RepeatWritesInPiecesAndANullOutputIsSafe) {
  // RecordingStream keeps the bytes written and counts the Write calls.
  RecordingStream recording;
  ZTextStream text(&recording);
  text.Repeat(150, '-');
  EXPECT_EQ(recording.written, std::string(150, '-'));
  EXPECT_EQ(recording.writes, 3);  // 64 + 64 + 22

  // With no output stream, every write does nothing and still returns the stream, so the chain
  // below runs to its end.
  ZTextStream nowhere;
  nowhere << "text" << 42 << 1.5 << zendl << LeftJustify("a", 4);
  nowhere.PrintF("%s", "x").Repeat(100, ' ').WriteFourCc(0x41424344);
  EXPECT_EQ(nowhere.GetOutStream(), nullptr);
}

// An object that answers IZTypedObject with the null stream's record.
class TypedThing final : public IZTypedObject {
 public:
  // Answers IUnknown and IZTypedObject and counts each reference it hands out.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IZTypedObject) {
      *out = static_cast<IZTypedObject*>(this);
      ++refs;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // AddRef returns the count before the increment and Release the count after, so refs alone shows
  // whether every reference was given back.
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  // Returns ZNullStream's class record, so the HTML link names that class.
  ZuvClass* GetClass() override { return &ZNullStream::c_class; }
  HRESULT Write(IZObjectOutputStream*) override { return E_NOTIMPL; }
  HRESULT Read(IZObjectInputStream*) override { return E_NOTIMPL; }
  int refs = 0;
};

TEST(ZTextStream, ObjectsBecomeLinksInHtmlMode) {
  TypedThing thing;
  RecordingStream untyped;
  IUnknown* object = &thing;
  std::string address = Address(object);
  // Formats one pointer with HTML mode on or off.
  auto write = [](IUnknown* p, bool html) {
    return Formatted([&](ZTextStream& s) {
      s.SetHtmlMode(html);
      s << p;
    });
  };
  EXPECT_EQ(write(object, false), address);
  // In HTML mode a typed object becomes an anchor to /ClassName/address.html, titled with its
  // class.
  EXPECT_EQ(write(object, true), "<A href=\"/ZNullStream/" + address + ".html\" title=\"Instance of ZNullStream\">" +
                                     address + "</A>");
  // A count of 0 shows every reference taken while building the link was released.
  EXPECT_EQ(thing.refs, 0);
  // Objects that give no class link, a null pointer and an unreadable one print only their
  // address.
  EXPECT_EQ(write(&untyped, true), Address(&untyped));
  EXPECT_EQ(write(nullptr, true), Address(nullptr));
  IUnknown* bad = reinterpret_cast<IUnknown*>(uintptr_t{0x10});
  EXPECT_EQ(write(bad, true), Address(bad));  // not readable: no call through it

  // A null title leaves the title attribute out.
  EXPECT_EQ(Formatted([](ZTextStream& s) { s << HTML::Anchor{"text", "/t.html", nullptr}; }),
            "<A href=\"/t.html\">text</A>");
}

TEST(ZuvIsValidAddress, ProbesTheProcessMappings) {
  int onStack = 0;
  static const char c_text[] = "constant";
  // Stack memory is readable and writable, while the constant and the function's code are readable
  // only. A range running past the top of the address space is rejected.
  struct Case {
    const void* p;
    uint32_t size;
    bool read;
    bool write;
  } cases[] = {
      {nullptr, 8, false, false},
      {reinterpret_cast<const void*>(uintptr_t{0x10}), 8, false, false},
      {&onStack, sizeof onStack, true, true},
      {c_text, sizeof c_text, true, false},
      {reinterpret_cast<const void*>(&ZuvIsValidAddress), 8, true, false},
      {reinterpret_cast<const void*>(UINTPTR_MAX - 3), 8, false, false},  // wraps
  };
  for (const Case& c : cases) {
    // The third argument selects a write check instead of a read check.
    EXPECT_EQ(ZuvIsValidAddress(c.p, c.size, false), c.read) << c.p;
    EXPECT_EQ(ZuvIsValidAddress(c.p, c.size, true), c.write) << c.p;
  }
}

TEST(ZStringStream, WritesCutTheStringAtThePosition) {
  ZString text("abcdef");
  ZStringStream stream(&text);
  uint32_t previous = 9;
  uint32_t done = 0;
  EXPECT_EQ(stream.Seek(2, kZuvSeekSet, &previous), S_OK);
  EXPECT_EQ(previous, 0u);
  // Writing at position 2 drops everything after the written bytes, so "ef" is lost and the text
  // is "abXY".
  EXPECT_EQ(stream.Write("XY", 2, &done), S_OK);
  EXPECT_EQ(done, 2u);
  EXPECT_STREQ(text.GetText(), "abXY");
  EXPECT_EQ(stream.Seek(0, kZuvSeekSet, &previous), S_OK);
  // The position before this seek was 2 + 2 written bytes = 4.
  EXPECT_EQ(previous, 4u);
  EXPECT_EQ(ReadAll(&stream), "abXY");

  ZStreamStats stats{};
  EXPECT_EQ(stream.Stat(&stats), S_OK);
  EXPECT_EQ(stats.size, 4u);
  EXPECT_STREQ(stats.name, "ZStringStream");

  EXPECT_EQ(stream.SetSize(9), E_NOTIMPL);  // growing is not supported
  EXPECT_EQ(stream.SetSize(1), S_OK);
  EXPECT_STREQ(text.GetText(), "a");
  EXPECT_EQ(stream.Write("z", 1, &done), S_OK);  // the position moved back with the cut
  EXPECT_STREQ(text.GetText(), "az");

  // Longer than the longest string: refused, nothing changed.
  std::string tooLong(ZString::kMaxLength, 'x');
  // Position 1 plus kMaxLength bytes exceeds the longest string, so the write fails before any
  // byte is stored.
  EXPECT_EQ(stream.Write(tooLong.data(), ZString::kMaxLength, &done), E_FAIL);
  EXPECT_EQ(done, 0u);
  EXPECT_STREQ(text.GetText(), "az");

  // Built on the stack: references never delete it.
  IZStream* asStream = nullptr;
  // QueryInterface adds a reference. Release reports 0 but leaves the stack object alive, as the
  // write below shows.
  ASSERT_EQ(stream.QueryInterface(IID_IZSequentialStream, reinterpret_cast<void**>(&asStream)), S_OK);
  EXPECT_EQ(asStream->Release(), 0u);
  EXPECT_EQ(stream.Write("!", 1, &done), S_OK);
  EXPECT_STREQ(text.GetText(), "az!");
}

TEST(ZStringStream, SeekTargetsStayInsideTheText) {
  // Starting at position 2 of "abcdef", only targets from 0 to 6 are accepted. A rejected seek
  // returns kZuvSeekOutOfRange and keeps the position.
  struct Case {
    int32_t offset;
    int32_t origin;
    HRESULT result;
    const char* rest;  // what a read then gives, from position 2 of "abcdef"
  } cases[] = {
      {4, kZuvSeekSet, S_OK, "ef"},
      {6, kZuvSeekSet, S_OK, ""},
      {7, kZuvSeekSet, kZuvSeekOutOfRange, "cdef"},
      {-1, kZuvSeekSet, kZuvSeekOutOfRange, "cdef"},
      {1, kZuvSeekCurrent, S_OK, "def"},
      {-3, kZuvSeekCurrent, kZuvSeekOutOfRange, "cdef"},
      {-1, kZuvSeekEnd, S_OK, "f"},
      {1, kZuvSeekEnd, kZuvSeekOutOfRange, "cdef"},
      {0, 9, S_OK, "cdef"},  // an unknown origin keeps the position
  };
  for (const Case& c : cases) {
    ZString text("abcdef");
    ZStringStream stream(&text);
    stream.Seek(2, kZuvSeekSet, nullptr);
    uint32_t previous = 99;
    EXPECT_EQ(stream.Seek(c.offset, c.origin, &previous), c.result) << c.offset << "," << c.origin;
    // The previous position is reported even when the seek fails.
    EXPECT_EQ(previous, 2u);
    EXPECT_EQ(ReadAll(&stream), c.rest) << c.offset << "," << c.origin;
  }
  // With no string attached, both Read and Write fail.
  ZStringStream unattached;
  uint32_t done = 0;
  char buffer[4];
  EXPECT_EQ(unattached.Read(buffer, 4, &done), E_FAIL);
  EXPECT_EQ(unattached.Write("a", 1, &done), E_FAIL);
}

TEST(ZTextStream, ArenaStatisticsGoThroughAStream) {
  ZMemoryArena arena("StreamStats", 16);
  // The arena's capacity is 65536, which the reports below print.
  ASSERT_EQ(arena.Initialize(65536u), S_OK);
  void* block = arena.Alloc(100);

  TextCapture shortForm;
  arena.PrintStats(&shortForm.stream, true);
  // rfind(..., 0) == 0 checks for a prefix.
  EXPECT_EQ(shortForm.Str().rfind("Capacity:  65536, Used: ", 0), 0u) << shortForm.Str();
  EXPECT_NE(shortForm.Str().find("('StreamStats')\n  Busy : "), std::string::npos);

  TextCapture all;
  ZMemoryManager::DumpStats(&all.stream, false);
  std::string report = all.Str();
  EXPECT_EQ(report.rfind("----------- Memory Manager Statistics ---", 0), 0u) << report;
  // The full dump has one headed section for each arena, found by its slot index.
  std::string slot = std::to_string(arena.GetArenaIndex());
  EXPECT_NE(report.find("---- Arena " + slot + " statistics:\nMemory arena stats: ('StreamStats')\n"),
            std::string::npos)
      << report;

  TextCapture brief;
  ZMemoryManager::DumpStats(&brief.stream, true);
  EXPECT_EQ(brief.Str().rfind("---- Memory Manager -- Arena count: ", 0), 0u);
  // The brief dump gives one "# index:" line for each arena.
  EXPECT_NE(brief.Str().find("# " + slot + ": Capacity:  65536"), std::string::npos) << brief.Str();

  arena.Free(block);
  TextCapture closed;
  ZMemoryArena unopened("NeverOpened", 16);
  unopened.PrintStats(&closed.stream, false);
  // An arena never initialised prints nothing.
  EXPECT_EQ(closed.Str(), "");
}

}  // namespace
