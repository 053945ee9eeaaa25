// The log's streams, its debugger-output mask, the log manager, fatal errors,
// assertions, the address check and stack dumps, with the engine running.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IZuvmo.h"
#include "StreamTestSupport.h"
#include "ZDebuggerStream.h"
#include "ZLogBufferStream.h"
#include "ZLogManager.h"
#include "ZPrefixStream.h"
#include "ZString.h"
#include "ZStringStream.h"
#include "ZTimeStream.h"
#include "ZuvAddress.h"
#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "ZuvPtr.h"
#include "ZuvStackDump.h"

namespace {

// True for a non-empty string made only of digits and uppercase hex letters.
bool IsUpperHex(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// "name", "name+0x0000001A" (8 digits or more) or "0x" and 16 digits.
bool IsDumpLine(const std::string& line) {
  // A bare address line is exactly 18 characters, "0x" and 16 digits, as in "0x0000000000000010".
  if (line.rfind("0x", 0) == 0 && line.size() == 18) return IsUpperHex(line.substr(2));
  size_t plus = line.rfind("+0x");
  if (plus == std::string::npos) return !line.empty();
  // An offset needs a name before "+0x" and 8 or more hex digits after it: for "f+0x0000001A",
  // plus is 1 and the size 12 meets 1 + 3 + 8.
  return plus > 0 && line.size() >= plus + 3 + 8 && IsUpperHex(line.substr(plus + 3));
}

// Writes the whole string, checks every byte was taken and returns the text for chaining.
std::string Text(IZSequentialStream* stream, const std::string& text) {
  uint32_t done = 0;
  EXPECT_EQ(stream->Write(text.data(), static_cast<uint32_t>(text.size()), &done), S_OK);
  EXPECT_EQ(done, text.size());
  return text;
}

// The prefix goes out only at the start of each line, however the line is split across writes.
TEST(ZPrefixStream, PrefixesEveryLineOnceAcrossWrites) {
  RecordingStream out;
  {
    ZPrefixStream prefix(&out);
    EXPECT_EQ(out.refs, 1);  // one reference to its output
    prefix.SetLinePrefix(ZString("> "));
    Text(&prefix, "one\ntwo\n");
    EXPECT_EQ(out.written, "> one\n> two\n");
    // A partial line gets the prefix once; its continuation none.
    Text(&prefix, "t");
    Text(&prefix, "hree\n");
    // An empty write adds no prefix and no bytes.
    Text(&prefix, "");
    // Text() gives a text-stream view of the prefix stream, with the same line handling.
    prefix.Text() << "four " << 4 << "\n";
    EXPECT_EQ(out.written, "> one\n> two\n> three\n> four 4\n");
  }
  // Leaving the scope destroyed the prefix stream, which gave up its reference to the output.
  EXPECT_EQ(out.refs, 0);

  // An error of the output comes back at once.
  RecordingStream failing(E_FAIL);
  // The write count is set to zero on failure even though it held 7 before.
  ZLogStream log(&failing);
  uint32_t done = 7;
  EXPECT_EQ(log.Write("x\n", 2, &done), E_FAIL);
  EXPECT_EQ(done, 0u);
}

// "sec" and "ond" form one line, so it is stamped once, when "sec" starts it.
TEST(ZTimeStream, StampsEachLineAndTakesOnlyAnIntegerFormat) {
  RecordingStream out;
  ZTimeStream stamps(&out);
  Text(&stamps, "first\nsec");
  Text(&stamps, "ond\n");
  // "%7d | " of the milliseconds, for each line as it starts.
  std::vector<std::string> lines = ZuvSplitLines(out.written);
  ASSERT_EQ(lines.size(), 2u) << out.written;
  // The default "%7d | " gives a 7-character number and the 3 characters " | ", 10 in all.
  EXPECT_EQ(ZuvLogCapture::StampLength(lines[0]), 10u) << lines[0];
  EXPECT_EQ(lines[0].substr(10), "first");
  EXPECT_EQ(ZuvLogCapture::StampLength(lines[1]), 10u) << lines[1];
  EXPECT_EQ(lines[1].substr(10), "second");

  // A format is valid with at most one integer conversion (d, X or u, with flags and width) plus
  // literal "%%"; strings, two conversions, %n, length modifiers, a lone % and floats are refused.
  struct Case {
    const char* format;
    bool valid;
  } formats[] = {{"%7d | ", true},  {"[%08X] ", true}, {"%-5u%%", true},  {"plain ", true},
                 {"%s", false},     {"%d %d", false},  {"%n", false},     {"%ld", false},
                 {"%", false},      {"%.3f", false}};
  for (const Case& c : formats) {
    EXPECT_EQ(ZTimeStream::IsValidFormat(c.format), c.valid) << c.format;
    EXPECT_EQ(stamps.SetFormat(ZString(c.format)), c.valid ? S_OK : E_INVALIDARG) << c.format;
  }
  EXPECT_STREQ(stamps.GetFormat().GetText(), "plain ");  // the last valid one
}

// 600 characters go out as 255, 255 and 90, the last piece holding the rest.
TEST(ZDebuggerStream, SendsLongTextIn255CharacterPieces) {
  ZuvLogCapture capture;
  ZuvPtr<ZDebuggerStream> debugger(ZDebuggerStream::Create());
  std::string text(600, 'x');
  Text(debugger, text);
  ASSERT_EQ(capture.Pieces().size(), 3u);
  EXPECT_EQ(capture.Pieces()[0].size(), 255u);
  EXPECT_EQ(capture.Pieces()[1].size(), 255u);
  EXPECT_EQ(capture.Pieces()[2].size(), 90u);
  EXPECT_EQ(capture.Text(), text);

  // Terminated text goes out in one piece; nothing for no text.
  capture.Clear();
  // 300 characters plus their terminator are 301 bytes; all 301 count as written, yet the piece
  // holds only the 300 characters.
  std::string terminated(300, 'y');
  uint32_t done = 0;
  EXPECT_EQ(debugger->Write(terminated.c_str(), 301, &done), S_OK);
  EXPECT_EQ(done, 301u);
  // An empty write sends no piece, so the capture holds exactly one.
  Text(debugger, "");
  EXPECT_EQ(capture.Pieces(), std::vector<std::string>{terminated});
}

TEST(ZLogBufferStream, WritesWholeBuffersAndTheRestWhenReleased) {
  RecordingStream target;
  // The test takes the first reference itself and releases it below, so Release is what flushes.
  ZLogBufferStream* buffer = ZLogBufferStream::Create();
  buffer->AddRef();
  buffer->SetTarget(&target);
  // SetTarget takes a reference on the target.
  EXPECT_EQ(target.refs, 1);
  std::string block(32768, 'b');
  // 32768 bytes fill a whole buffer, so they reach the target in one write and nothing remains for
  // Release.
  Text(buffer, block);
  EXPECT_EQ(target.writes, 1);
  EXPECT_EQ(target.written, block);
  buffer->Release();  // nothing left to write
  EXPECT_EQ(target.writes, 1);
  EXPECT_EQ(target.refs, 0);

  // A partial buffer reaches the target as the buffer goes.
  RecordingStream late;
  // With 16 bytes, the 24-byte write hands over the first 16 when the buffer fills; the other 8
  // wait for Release.
  buffer = ZLogBufferStream::Create(16);
  buffer->AddRef();
  buffer->SetTarget(&late);
  Text(buffer, std::string(20, 'a') + "tail");
  EXPECT_EQ(late.written, std::string(16, 'a'));
  buffer->Release();
  EXPECT_EQ(late.written, std::string(20, 'a') + "tail");
}

// With write-through on, pending bytes wait only until a write holds a line end.
TEST(ZLogBufferStream, WriteThroughPassesEveryCompleteLineAtOnce) {
  RecordingStream target;
  ZuvPtr<ZLogBufferStream> buffer(ZLogBufferStream::Create(16));
  buffer->SetTarget(&target);
  buffer->SetWriteThrough(true);
  ASSERT_TRUE(buffer->IsWriteThrough());
  // A line start waits for its end; a write that ends a line (or holds one)
  // passes everything pending, across the buffer's wrap.
  Text(buffer, "   12 | ");
  EXPECT_EQ(target.written, "");
  // This write holds a newline, so all pending bytes go, "second" included, though no newline
  // follows it.
  Text(buffer, "first line\nsecond");
  EXPECT_EQ(target.written, "   12 | first line\nsecond");
  Text(buffer, " ends\n");
  EXPECT_EQ(target.written, "   12 | first line\nsecond ends\n");
  // Off again: whole buffers only (the 32nd byte ends the second one).
  buffer->SetWriteThrough(false);
  Text(buffer, "x\n");
  EXPECT_EQ(target.written, "   12 | first line\nsecond ends\nx");
  buffer->Flush();
  EXPECT_EQ(target.written, "   12 | first line\nsecond ends\nx\n");
}

// Without a target, the newest 8 of 10 bytes are kept: "0123456789" leaves "23456789".
TEST(ZLogBufferStream, KeepsTheNewestBytesWithoutTargetAndLosesNoneWhenResized) {
  ZuvPtr<ZLogBufferStream> buffer(ZLogBufferStream::Create(8));
  Text(buffer, "0123456789");
  std::vector<uint8_t> held = buffer->GetContents();
  EXPECT_EQ(std::string(held.begin(), held.end()), "23456789");
  // Growing keeps the bytes in their order.
  EXPECT_EQ(buffer->SetBufferSize(16), S_OK);
  Text(buffer, "ab");
  held = buffer->GetContents();
  EXPECT_EQ(std::string(held.begin(), held.end()), "23456789ab");

  // Shrinking first hands the target what it has not received.
  RecordingStream target;
  buffer->SetTarget(&target);
  // Shrinking to 4 first hands the target all 10 bytes it has not yet received.
  EXPECT_EQ(buffer->SetBufferSize(4), S_OK);
  EXPECT_EQ(target.written, "23456789ab");
  // "cdef" fills the 4-byte buffer and is passed on; "g" stays held.
  Text(buffer, "cdefg");
  EXPECT_EQ(target.written, "23456789abcdef");
  // Clearing the target releases the reference SetTarget took.
  buffer->SetTarget(nullptr);
  EXPECT_EQ(target.refs, 0);

  // These sizes are refused, and Create with the refused size 100 returns nullptr.
  for (uint32_t size : {0u, 3u, 48u}) EXPECT_EQ(buffer->SetBufferSize(size), E_INVALIDARG) << size;
  EXPECT_EQ(ZLogBufferStream::Create(100), nullptr);
  void* out = nullptr;
  // The buffer also answers IID_IZLogBuffer; the reference QueryInterface added is released at
  // once.
  ASSERT_EQ(buffer->QueryInterface(IID_IZLogBuffer, &out), S_OK);
  static_cast<IZLogBuffer*>(out)->Release();
}

// One line on each channel of both contexts.
void WriteSixLines() {
  // Writes one line to each channel of both contexts, app then engine, so the mask tests can
  // expect a fixed set of lines.
  g_GlobalApp_LogContext.Info() << "app info\n";
  g_GlobalApp_LogContext.Warning() << "app warning\n";
  g_GlobalApp_LogContext.Error() << "app error\n";
  g_Global_LogContext.Stream(kZuvLogInfo) << "engine info\n";
  g_Global_LogContext.Stream(kZuvLogError) << "engine error\n";
  g_Global_LogContext.Stream(kZuvLogWarning) << "engine warning\n";
}

TEST(ZuvLog, TheMaskSwitchesEachChannelsDebuggerOutput) {
  ASSERT_TRUE(ZuvIsLogOpen());
  // The six lines in mask-bit order, as the debugger output shows them.
  const std::vector<std::string> lines = {"app info",       "***Warning : app warning",
                                          "***Error   : app error", "+ engine info",
                                          "* engine error", "! engine warning"};
  // 0x3F shows all six lines, 0 none, and 0x10 (bit 4) only the fifth, engine error; one case per
  // single bit follows.
  struct Case {
    uint32_t mask;
    std::vector<std::string> shown;
  } cases[] = {{0x3F, lines}, {0, {}}, {0x10, {"* engine error"}}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (uint32_t bit = 0; bit < 6; ++bit) all.push_back({1u << bit, {lines[bit]}});
  for (const Case& c : all) {
    ZuvSetDebugOutEnableMask(c.mask);
    EXPECT_EQ(ZuvGetDebugOutEnableMask(), c.mask);
    ZuvLogCapture capture;
    WriteSixLines();
    EXPECT_EQ(capture.Lines(), c.shown) << "mask " << c.mask;
  }
  // Puts all six channels back on for later tests.
  ZuvSetDebugOutEnableMask(0x3F);
}

// The manager has 16 slots, all empty until a stream is created in one.
TEST(ZLogManager, SixteenSlotsOfInMemoryLogs) {
  IZLogManager* logs = ZLogManager::GetManager();
  ASSERT_NE(logs, nullptr);
  EXPECT_EQ(static_cast<IUnknown*>(logs), ZuvGetZuvmo()->GetSingleton(CLSID_ZLogManager));
  EXPECT_EQ(logs->GetCount(), 16u);
  EXPECT_EQ(logs->GetStream(3), nullptr);

  IZStream* stream = nullptr;
  ASSERT_EQ(logs->CreateStream(3, "net", &stream), S_OK);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(logs->GetStream(3), stream);
  EXPECT_STREQ(static_cast<ZLogManager*>(logs)->GetName(3), "net");
  Text(stream, "kept in memory\n");
  // Each slot's stream is a log buffer without target, so it keeps in memory what was written.
  std::vector<uint8_t> held = static_cast<ZLogBufferStream*>(stream)->GetContents();
  EXPECT_EQ(std::string(held.begin(), held.end()), "kept in memory\n");
  // Releases the caller's reference; the manager still holds the stream for its slot.
  stream->Release();

  // A taken slot, or one past the last.
  IZStream* other = reinterpret_cast<IZStream*>(&other);
  EXPECT_EQ(logs->CreateStream(3, "again", &other), E_FAIL);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(logs->CreateStream(16, "past", &other), E_FAIL);
  EXPECT_EQ(logs->GetStream(16), nullptr);
  void* publisher = nullptr;
  ASSERT_EQ(logs->QueryInterface(IID_IZPublisher, &publisher), S_OK);
  // The manager also publishes, with publisher info 1, but fails every request.
  EXPECT_EQ(static_cast<IZPublisher*>(publisher)->GetPublisherInfo()->value, 1u);
  EXPECT_EQ(static_cast<IZPublisher*>(publisher)->HandleRequest("x", nullptr), E_FAIL);
  static_cast<IZPublisher*>(publisher)->Release();
}

TEST(ZuvLogDeathTest, AFatalErrorEndsTheProcessWith999) {
  // The thread-safe style runs the death test in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An exit status keeps only the low 8 bits, so 999 shows as 999 & 0xFF; the log line gives the
  // code 42 as hexadecimal 0000002a.
  EXPECT_EXIT(ZuvFatalError("the sky fell", 42), ::testing::ExitedWithCode(999 & 0xFF),
              "\\* ZKern      \\| FATAL ERROR: the sky fell \\(0000002a\\)");
}

TEST(ZuvLog, AFatalErrorHandlerReportsAndReturns) {
  // Static so the capture-less lambda can store into it.
  static std::string c_seen;
  // With a handler set the process goes on: the handler gets the text and code, and the FATAL
  // ERROR line is still logged.
  ZuvSetFatalErrorHandler([](ZuvErrorDetails* details) {
    c_seen = std::string(details->text) + "/" + std::to_string(details->code);
  });
  ZuvLogCapture capture;
  ZuvFatalError("recoverable", 7);
  ZuvSetFatalErrorHandler(nullptr);
  EXPECT_EQ(c_seen, "recoverable/7");
  EXPECT_EQ(capture.Lines(),
            std::vector<std::string>{"* ZKern      | FATAL ERROR: recoverable (00000007)"});
}

TEST(ZuvLog, AnAssertionOnlyLogs) {
  ZuvLogCapture capture;
  int value = 0;
  // The line number is taken on the same line as the assertion, so it matches the number the
  // assertion logs.
  const int line = __LINE__; ZUV_ASSERT(value > 0);
  // A holding assertion logs nothing, so only one line is expected.
  ZUV_ASSERT(value == 0);
  std::vector<std::string> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string("* ZKern      | ASSERT(value > 0) fail: ") +
                          std::to_string(line) + " @ " + __FILE__);
}

// Three pages: writable, read-only and inaccessible, so ranges can cross from one protection to
// the next.
TEST(ZuvIsValidAddress, RangesAcrossMappings) {
  long pageSize = sysconf(_SC_PAGESIZE);
  auto* pages = static_cast<char*>(
      mmap(nullptr, 3 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  mprotect(pages + pageSize, pageSize, PROT_READ);
  mprotect(pages + 2 * pageSize, pageSize, PROT_NONE);
  struct Case {
    const void* p;
    uint32_t size;
    bool forWrite;
    bool valid;
  } cases[] = {
      {pages, 16, true, true},
      {pages + pageSize, 16, false, true},              // read-only: readable
      {pages + pageSize, 16, true, false},              // but not writable
      {pages + pageSize - 8, 16, true, false},          // writable, then read-only
      {pages + pageSize - 8, 16, false, true},          // readable across both
      {pages + 2 * pageSize - 8, 16, false, false},     // runs into an inaccessible page
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZuvIsValidAddress(c.p, c.size, c.forWrite), c.valid)
        << static_cast<const void*>(c.p) << " " << c.size << " " << c.forWrite;
  // Unmaps all three pages the test mapped.
  munmap(pages, 3 * pageSize);
}

// A known function prints its demangled name and signature; an unknown address prints as "0x" and
// 16 digits.
TEST(ZuvStackDump, NamesFunctionsAndPrintsAddressesAtFullWidth) {
  ZString text;
  ZStringStream out(&text);
  ZTextStream stream(&out);
  EXPECT_EQ(ZuvDumpFunctionAddress(stream, reinterpret_cast<void*>(&ZuvWalkStack)), S_OK);
  EXPECT_EQ(ZuvDumpFunctionAddress(stream, reinterpret_cast<void*>(0x10)), S_OK);
  EXPECT_EQ(std::string(text.GetText()),
            "ZuvWalkStack(ZTextStream&)\n0x0000000000000010\n");

  // Empties the text so the snapshot dump is checked alone.
  text = "";
  StackSnapshot snapshot{};
  EXPECT_EQ(ZuvStackSnapshot(&snapshot), S_OK);
  EXPECT_GT(snapshot.count, 0u);
  EXPECT_LE(snapshot.count, StackSnapshot::kMaxAddresses);
  EXPECT_EQ(ZuvDumpSnapshot(&snapshot, stream), S_OK);
  std::string dump = text.GetText();
  size_t lines = 0;
  for (char c : dump) lines += c == '\n';
  // The dump writes one line per captured address.
  EXPECT_EQ(lines, snapshot.count) << dump;
  // Each line a name (with its offset), a module and offset, or an address.
  for (const std::string& line : ZuvSplitLines(dump)) EXPECT_TRUE(IsDumpLine(line)) << line;
  // The test runner's frames are exported, demangled.
  EXPECT_NE(dump.find("testing::"), std::string::npos) << dump;

  text = "";
  EXPECT_EQ(ZuvWalkStack(stream), S_OK);
  EXPECT_FALSE(std::string(text.GetText()).empty());
  // A null snapshot gives E_POINTER.
  EXPECT_EQ(ZuvStackSnapshot(nullptr), E_POINTER);
}

}  // namespace
