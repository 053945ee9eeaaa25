// Memory streams: reading, writing, seeking, growth in 16 KiB steps and the
// checks that keep writes inside the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StreamTestSupport.h"
#include "ZMemoryStream.h"
#include "ZuvMemory.h"
#include "ZuvPtr.h"

namespace {

// A new stream with one reference held by the pointer.
ZuvPtr<IZMemoryMappedStream> NewStream(bool temporary) {
  IZMemoryMappedStream* stream = ZuvCreateMemoryStream(temporary);
  EXPECT_NE(stream, nullptr);
  // AddRef here answers 0, so the stream comes back from the factory with no reference; this
  // AddRef and the Release below balance, leaving the pointer's reference as the only one.
  EXPECT_EQ(stream->AddRef(), 0u);  // handed out with no reference
  ZuvPtr<IZMemoryMappedStream> held(stream);
  // Drops the reference taken just above, so the stream goes away when the returned pointer does.
  stream->Release();
  return held;
}

// The tests rely on ZuvCreateMemoryStream returning a ZMemoryStream, whose GetCapacity, GetSize,
// GetPosition and SetOwner are not on the interface.
ZMemoryStream* AsClass(IZMemoryMappedStream* stream) { return static_cast<ZMemoryStream*>(stream); }

TEST(ZMemoryStream, ANewStreamIsEmpty) {
  for (bool temporary : {false, true}) {
    ZuvPtr<IZMemoryMappedStream> stream = NewStream(temporary);
    char buffer[4];
    // Sentinels of 9 show that Read and Seek write their outputs even when nothing is read or the
    // seek fails.
    uint32_t done = 9;
    uint32_t previous = 9;
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &done), S_OK);
    EXPECT_EQ(done, 0u);
    // A seek to 1 on an empty stream is past the size of 0, so it fails, yet it still reports the
    // previous position of 0.
    EXPECT_EQ(stream->Seek(1, kZuvSeekSet, &previous), kZuvSeekOutOfRange);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(stream->Seek(0, kZuvSeekEnd, &previous), S_OK);
    // A non-null pointer and a non-zero capacity make sure the null and zero checked below were
    // written by GetBuffer.
    ZStreamBuffer view = {reinterpret_cast<uint8_t*>(1), 9};
    EXPECT_EQ(stream->GetBuffer(&view), S_OK);
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(view.capacity, 0u);
    // Every field starts non-empty so that Stat must clear the name and the size itself.
    ZStreamStats stats = {9, "x", 0};
    EXPECT_EQ(stream->Stat(&stats), S_OK);
    EXPECT_EQ(stats.size, 0u);
    EXPECT_EQ(stats.name, nullptr);
    EXPECT_EQ(stats.kind, kZuvStatStream);
  }
}

// A stream on the heap grows its one block in place where the heap can, and
// the heap functions count it as one block of its capacity throughout.
TEST(ZMemoryStream, AGrowingHeapStreamIsOneCountedBlock) {
  // Taken before the inner scope, so the counts can be compared once the stream has been released
  // at its closing brace.
  const ZuvHeapStatistics before = ZuvGetHeapStatistics();
  {
    ZuvPtr<IZMemoryMappedStream> stream = NewStream(false);
    std::string expected;
    // 1200 writes of 1000 bytes make 1,200,000 bytes, forcing the buffer through many growths.
    for (int i = 0; i < 1200; ++i) {
      std::string piece(1000, static_cast<char>('A' + i % 26));
      ASSERT_EQ(stream->Write(piece.data(), 1000, nullptr), S_OK);
      expected += piece;
    }
    const ZuvHeapStatistics during = ZuvGetHeapStatistics();
    // Exactly one extra block means each growth replaced the buffer and left no old block behind.
    EXPECT_EQ(during.currentBlocks, before.currentBlocks + 1);  // the buffer
    EXPECT_GE(during.currentBytes, before.currentBytes + AsClass(stream)->GetCapacity());
    // Bytes counted for the stream lie between its capacity and 64 KiB above it.
    EXPECT_LT(during.currentBytes, before.currentBytes + AsClass(stream)->GetCapacity() + 65536);
    ASSERT_EQ(stream->Seek(0, kZuvSeekSet, nullptr), S_OK);
    EXPECT_EQ(ReadAll(stream, nullptr, 4096), expected);
  }
  // Both counts return to their starting values once the pointer has released the stream.
  EXPECT_EQ(ZuvGetHeapStatistics().currentBlocks, before.currentBlocks);
  EXPECT_EQ(ZuvGetHeapStatistics().currentBytes, before.currentBytes);
}

TEST(ZMemoryStream, GrowsInStepsOf16KiBAndKeepsItsBytes) {
  struct Case {
    std::vector<uint32_t> writes;  // byte counts written one after the other
    uint32_t capacity;
  } cases[] = {
      {{1}, 16384},
      {{16383}, 16384},
      {{16384}, 32768},  // the capacity is always strictly above the size
      {{10000, 6384}, 16384},  // grows only when a write passes the capacity
      {{100, 200, 16000, 300, 20000}, 49152},
  };
  // A write grows the buffer only when it passes the capacity, and then to the next 16 KiB step
  // above the new size; in the last case the totals 100, 300, 16300, 16600 and 36600 give 16384,
  // 16384, 16384, 32768 and 49152.
  for (bool temporary : {false, true}) {
    for (const Case& c : cases) {
      ZuvPtr<IZMemoryMappedStream> stream = NewStream(temporary);
      std::string expected;
      for (uint32_t n : c.writes) {
        std::string piece(n, '\0');
        // The letter follows the absolute offset, so any byte lost or shifted while the buffer is
        // copied shows up in the read-back.
        for (uint32_t i = 0; i < n; ++i) piece[i] = static_cast<char>('a' + (expected.size() + i) % 26);
        uint32_t done = 0;
        ASSERT_EQ(stream->Write(piece.data(), n, &done), S_OK);
        EXPECT_EQ(done, n);
        expected += piece;
      }
      SCOPED_TRACE(testing::Message() << (temporary ? "temporary " : "heap ") << expected.size());
      EXPECT_EQ(AsClass(stream)->GetCapacity(), c.capacity);
      EXPECT_EQ(AsClass(stream)->GetSize(), expected.size());
      ASSERT_EQ(stream->Seek(0, kZuvSeekSet, nullptr), S_OK);
      EXPECT_EQ(ReadAll(stream, nullptr, 256), expected);
    }
  }
}

TEST(ZMemoryStream, SeekReportsThePreviousPositionAndStaysInside) {
  struct Case {
    int32_t offset;
    int32_t origin;
    HRESULT result;
    uint32_t position;  // after the seek, from position 5 of 10 bytes
  } cases[] = {
      {3, kZuvSeekSet, S_OK, 3},
      {10, kZuvSeekSet, S_OK, 10},
      {11, kZuvSeekSet, kZuvSeekOutOfRange, 5},
      {-1, kZuvSeekSet, kZuvSeekOutOfRange, 5},
      {2, kZuvSeekCurrent, S_OK, 7},
      {-5, kZuvSeekCurrent, S_OK, 0},
      {-6, kZuvSeekCurrent, kZuvSeekOutOfRange, 5},  // wraps above the size
      {-3, kZuvSeekEnd, S_OK, 7},
      {1, kZuvSeekEnd, kZuvSeekOutOfRange, 5},
      {0, 3, kZuvBadSeekOrigin, 5},
  };
  // Every case starts from a fresh stream of 10 bytes at position 5.
  for (const Case& c : cases) {
    ZuvPtr<IZMemoryMappedStream> stream = NewStream(false);
    stream->Write("0123456789", 10, nullptr);
    stream->Seek(5, kZuvSeekSet, nullptr);
    uint32_t previous = 99;
    EXPECT_EQ(stream->Seek(c.offset, c.origin, &previous), c.result) << c.offset << "," << c.origin;
    // The previous position is reported even when the seek fails, the bad origin included.
    EXPECT_EQ(previous, 5u);
    // A failed seek leaves the position at 5.
    EXPECT_EQ(AsClass(stream)->GetPosition(), c.position) << c.offset << "," << c.origin;
  }
}

TEST(ZMemoryStream, ReadsWhatThereIsAndWritesOverTheMiddle) {
  ZuvPtr<IZMemoryMappedStream> stream = NewStream(true);
  stream->Write("0123456789", 10, nullptr);
  stream->Seek(8, kZuvSeekSet, nullptr);
  char buffer[8] = {};
  uint32_t done = 0;
  // Position 8 of 10 leaves 2 bytes; a short read still answers S_OK, and at the end it answers
  // S_OK with 0 bytes.
  EXPECT_EQ(stream->Read(buffer, 5, &done), S_OK);
  EXPECT_EQ(std::string(buffer, done), "89");
  EXPECT_EQ(stream->Read(buffer, 5, &done), S_OK);
  EXPECT_EQ(done, 0u);

  stream->Seek(3, kZuvSeekSet, nullptr);
  stream->Write("ab", 2, &done);  // inside the data: overwrites, size stays
  stream->Seek(9, kZuvSeekSet, nullptr);
  // Bytes 9 to 11 extend the size from 10 to 12.
  stream->Write("XYZ", 3, &done);  // across the end: grows
  ZStreamBuffer view{};
  ASSERT_EQ(stream->GetBuffer(&view), S_OK);
  // The view's capacity is the buffer's, so the length of the data comes from GetSize.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(view.data), AsClass(stream)->GetSize()), "012ab5678XYZ");

  EXPECT_EQ(stream->SetSize(4), S_OK);  // shrinking keeps the capacity
  // 16384 is the step reached by the first write of 10 bytes.
  EXPECT_EQ(AsClass(stream)->GetCapacity(), 16384u);
  ZStreamStats stats{};
  stream->Stat(&stats);
  EXPECT_EQ(stats.size, 4u);
}

TEST(ZMemoryStream, RefusesWhatWouldRunPastFourGigabytes) {
  ZuvPtr<IZMemoryMappedStream> stream = NewStream(false);
  stream->Write("0123456789", 10, nullptr);
  stream->Seek(4, kZuvSeekSet, nullptr);
  char small[4] = {};
  uint32_t done = 7;
  // position + n wraps in 32 bits: nothing may be written.
  EXPECT_EQ(stream->Write(small, 0xFFFFFFFFu, &done), E_OUTOFMEMORY);
  EXPECT_EQ(done, 0u);
  // 4 + 0xFFFFFFFD = 0x100000001, which wraps to 1 in 32 bits, so this write is refused as well.
  EXPECT_EQ(stream->Write(small, 0xFFFFFFFDu, &done), E_OUTOFMEMORY);
  // A size whose 16 KiB step does not fit 32 bits.
  EXPECT_EQ(stream->SetSize(0xFFFFF000u), E_OUTOFMEMORY);
  // Every refusal leaves size, capacity and position unchanged, and the data reads back whole.
  EXPECT_EQ(AsClass(stream)->GetSize(), 10u);
  EXPECT_EQ(AsClass(stream)->GetCapacity(), 16384u);
  EXPECT_EQ(AsClass(stream)->GetPosition(), 4u);
  stream->Seek(0, kZuvSeekSet, nullptr);
  EXPECT_EQ(ReadAll(stream), "0123456789");
}

TEST(ZMemoryStream, MadeFromDataHoldsACopyAndItsOwner) {
  uint8_t data[] = {1, 2, 3, 4, 5};
  IZMemoryMappedStream* stream = ZuvCreateMemoryStream(data, sizeof data);
  ASSERT_NE(stream, nullptr);
  // As with NewStream, the stream comes with no reference, so the test takes one.
  stream->AddRef();
  // Changing the source after creation does not reach the stream: the read below still returns 1
  // to 5.
  data[0] = 9;
  RecordingStream owner;
  // Setting the owner takes one reference on it, which the stream gives back when it is destroyed.
  AsClass(stream)->SetOwner(&owner);
  EXPECT_EQ(owner.refs, 1);
  uint8_t read[8] = {};
  uint32_t done = 0;
  EXPECT_EQ(stream->Read(read, sizeof read, &done), S_OK);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(std::vector<uint8_t>(read, read + done), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  IZStream* asStream = nullptr;
  // QueryInterface adds a reference, released at once, so the Release below brings the count to 0.
  ASSERT_EQ(stream->QueryInterface(IID_IZStream, reinterpret_cast<void**>(&asStream)), S_OK);
  asStream->Release();
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(owner.refs, 0);  // released with the stream

  // No data and a length of 0 still give a stream, which is empty.
  IZMemoryMappedStream* empty = ZuvCreateMemoryStream(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  empty->AddRef();
  EXPECT_EQ(AsClass(empty)->GetSize(), 0u);
  empty->Release();
}

}  // namespace
