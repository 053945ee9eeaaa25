// The sound output on the manual back end: block sizes, voice slots, the ring
// of 16 blocks refilled from the block-done callback, mixing and clipping,
// starved voices, stopping, and suspending the device.
#include <gtest/gtest.h>

#include "WaveMixers.h"
#include "WaveTestSupport.h"

namespace {

using wave_test::Bytes16;
using wave_test::Samples16;

// A block for the voice whose every byte (8-bit voice) or sample (16-bit
// voice) holds the value.
std::unique_ptr<CSoundBlock> Filled(const CMixVoice& voice, int32_t value) {
  // The block takes the voice's own block size, so Enqueue accepts it; a block of any other size
  // is refused, as the block-size test shows.
  auto block = AllocSoundBlock(voice.GetBlockSize());
  if (voice.GetFormat().wBitsPerSample == 8) {
    // memset keeps only the low byte of value, so 8-bit callers pass 0..255, where 127 is the
    // silence level seen in the silence tests.
    std::memset(block->data, value, block->size);
  } else {
    // Each 16-bit sample takes two bytes, so block->size / 2 samples of the value, cast to
    // int16_t, fill the block exactly.
    const std::string bytes = Bytes16(std::vector<int16_t>(block->size / 2, static_cast<int16_t>(value)));
    std::memcpy(block->data, bytes.data(), block->size);
  }
  return block;
}

// A failed assertion returns from this helper on the first refused block, leaving the rest of that
// count unqueued.
void Queue(CMixVoice& voice, int32_t value, int count = 1) {
  for (int i = 0; i < count; ++i) {
    auto block = Filled(voice, value);
    ASSERT_TRUE(voice.Enqueue(block));
  }
}

bool AllSamples(const std::vector<uint8_t>& block, int32_t value) {
  for (int16_t s : Samples16(block))
    if (s != value) return false;
  // An empty block would pass the loop vacuously, so it counts as a mismatch; AllBytes keeps the
  // same guard.
  return !block.empty();
}

bool AllBytes(const std::vector<uint8_t>& block, uint8_t value) {
  return !block.empty() && std::all_of(block.begin(), block.end(), [&](uint8_t b) { return b == value; });
}

TEST_F(CSoundTest, BlockSizesFollowTheDeviceAndVoiceFormats) {
  struct DeviceCase {
    uint32_t rate;
    uint16_t bits, channels;
    uint32_t blockSize;
  };
  // Block size scales linearly with bytes per second: 22050 Hz 16-bit mono gives 4408, and
  // doubling the rate, sample width or channel count doubles it, so 44100 Hz 16-bit stereo gives 4
  // × 4408 = 17632.
  const DeviceCase devices[] = {
      {22050, 16, 1, 4408}, {22050, 16, 2, 8816}, {22050, 8, 1, 2204}, {11025, 16, 1, 2204}, {44100, 16, 2, 17632},
  };
  for (const DeviceCase& c : devices) {
    auto device = OpenDevice(c.rate, c.bits, c.channels);
    ASSERT_TRUE(device) << c.rate << "/" << c.bits << "/" << c.channels;
    EXPECT_EQ(device->GetBlockSize(), c.blockSize) << c.rate << "/" << c.bits << "/" << c.channels;
  }

  auto device = OpenDevice();
  struct VoiceCase {
    uint32_t rate;
    uint16_t bits, channels;
    uint32_t blockSize;  // 0: refused
  };
  // Voices get block sizes from their own format on the same scale, so 22050 Hz 8-bit stereo
  // matches 16-bit mono at 4408; a 44100 Hz voice and a 24-bit voice get no voice at all.
  const VoiceCase voices[] = {
      {22050, 8, 2, 4408}, {22050, 8, 1, 2204}, {22050, 16, 2, 8816}, {44100, 16, 1, 0}, {22050, 24, 1, 0},
  };
  for (const VoiceCase& c : voices) {
    CMixVoice* voice = device->CreateVoice(Format(c.rate, c.bits, c.channels));
    EXPECT_EQ(voice ? voice->GetBlockSize() : 0u, c.blockSize) << c.rate << "/" << c.bits << "/" << c.channels;
    if (voice) {
      // Two bytes short of the voice's size; the refused block must stay with the caller, which
      // the next check confirms by the pointer still being set.
      auto wrong = AllocSoundBlock(voice->GetBlockSize() - 2);
      EXPECT_FALSE(voice->Enqueue(wrong)) << "a block of another size is refused";
      EXPECT_TRUE(wrong);
      EXPECT_TRUE(device->DeleteVoice(voice));
    }
  }
}

TEST_F(CSoundTest, AFifthVoiceIsRefusedEvenWhileTheOthersAreIdle) {
  auto device = OpenDevice();
  CMixVoice* voices[4];
  for (auto& v : voices) {
    v = device->CreateVoice(Format(22050, 16, 1));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetState(), CMixVoice::kIdle);
  }
  // Four slots are all the device gives out; the fifth request fails although none of the four is
  // playing.
  EXPECT_EQ(device->CreateVoice(Format(22050, 16, 1)), nullptr);
  Queue(*voices[2], 5);
  EXPECT_FALSE(device->DeleteVoice(voices[2])) << "blocks still queued";
  EXPECT_TRUE(device->DeleteVoice(voices[1]));
  CMixVoice* again = device->CreateVoice(Format(22050, 16, 1));
  ASSERT_NE(again, nullptr);
  // Deleting voice 1 frees its slot, and the next voice created gets that slot.
  EXPECT_EQ(again->GetSlot(), 1);

  device->Close();
  EXPECT_EQ(device->CreateVoice(Format(22050, 16, 1)), nullptr) << "a closed device makes no voice";
}

TEST_F(CSoundTest, TheRingIsPrimedThenRefilledOneBlockPerCallback) {
  auto device = OpenDevice();
  CMixVoice* voice = device->CreateVoice(Format(22050, 16, 1));
  ASSERT_NE(voice, nullptr);
  // Values 100..105 let each ring block be traced to the voice block mixed into it.
  for (int i = 0; i < 6; ++i) Queue(*voice, 100 + i);
  ASSERT_TRUE(device->PlayVoice(voice));
  // Four blocks mixed into ring blocks 0..3 and written.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(AllSamples(device->RingBlock(i), 100 + i)) << i;
  // Playing primes ring blocks 0..3 at once, so the next block to fill is 4 and two voice blocks
  // stay unmixed.
  EXPECT_EQ(device->GetFillIndex(), 4);
  EXPECT_EQ(voice->GetUnmixedCount(), 2u);

  // The driver returns ring block 0: the voice's first block is finished and
  // its fifth is mixed into ring block 4, which waits to be written.
  EXPECT_EQ(zwin::WaveOutAdvance(device->GetHandle(), 1), 1u);
  EXPECT_EQ(device->GetFinishedIndex(), 1);
  EXPECT_EQ(device->GetFillIndex(), 5);
  EXPECT_TRUE(AllSamples(device->RingBlock(4), 104));
  EXPECT_EQ(voice->GetFinishedCount(), 1u);
  // Taking the finished block writes the ready ring block to the driver.
  auto finished = voice->TakeFinished();
  ASSERT_TRUE(finished);
  EXPECT_EQ(Samples16(finished->data, 2)[0], 100);
  EXPECT_FALSE(finished->queued);
  EXPECT_EQ(finished->ringIndex, 0);
  // Only ring blocks 1..4 had been written by now, so four complete however many the advance
  // allows.
  EXPECT_EQ(zwin::WaveOutAdvance(device->GetHandle(), 10), 4u) << "ring blocks 1..4";

  // What the device played, in order: the six blocks, then silence while the
  // starved voice keeps the ring going.
  const std::vector<int16_t> played = CapturedSamples();
  // Five blocks of 2204 samples (4408 bytes at 16-bit mono) reach the capture; the first sample of
  // each gives 100..104 in queue order.
  ASSERT_EQ(played.size(), 5u * 2204);
  for (int b = 0; b < 5; ++b) EXPECT_EQ(played[b * 2204], 100 + b) << b;
}

TEST_F(CSoundTest, TwoLoudVoicesClipInsteadOfWrapping) {
  struct Case {
    uint16_t bits;
    int32_t a, b;
    int32_t expected;
  };
  // 8-bit samples are unsigned around 127: 10 + 10 gives -117 - 117 + 127 = -107, clipped to 0,
  // and 250 + 250 gives 123 + 123 + 127 = 373, clipped to 255; 16-bit sums saturate at 32767 and
  // -32768.
  const Case cases[] = {
      {16, 20000, 20000, 32767},
      {16, -20000, -20000, -32768},
      {16, 1000, -300, 700},
      {8, 250, 250, 255},
      {8, 10, 10, 0},
      {8, 150, 140, 163},  // 127 + 23 + 13
  };
  for (const Case& c : cases) {
    auto device = OpenDevice(22050, c.bits, 1);
    CMixVoice* first = device->CreateVoice(Format(22050, c.bits, 1));
    CMixVoice* second = device->CreateVoice(Format(22050, c.bits, 1));
    Queue(*first, c.a, 6);
    Queue(*second, c.b, 6);
    ASSERT_TRUE(device->PlayVoice(first));
    ASSERT_TRUE(device->PlayVoice(second)) << "joins the playing voice";
    EXPECT_EQ(device->GetPlayingCount(), 2);
    // The check reads ring block 4, mixed when the driver returns block 0, rather than the primed
    // blocks 0..3.
    zwin::WaveOutAdvance(device->GetHandle(), 1);
    // Ring block 4 holds both voices at full level.
    const std::vector<uint8_t> mixed = device->RingBlock(4);
    if (c.bits == 16) EXPECT_TRUE(AllSamples(mixed, c.expected)) << c.a << " + " << c.b << " -> " << Samples16(mixed)[0];
    else EXPECT_TRUE(AllBytes(mixed, static_cast<uint8_t>(c.expected))) << c.a << " + " << c.b << " -> " << int(mixed[0]);
  }
}

TEST_F(CSoundTest, UntouchedRingBlocksGoOutAsSilence) {
  for (uint16_t bits : {8, 16}) {
    auto device = OpenDevice(22050, bits, 1);
    CMixVoice* voice = device->CreateVoice(Format(22050, bits, 1));
    Queue(*voice, bits == 8 ? 200 : 1234, 2);
    ASSERT_TRUE(device->PlayVoice(voice));
    for (int ring : {2, 3}) {
      const std::vector<uint8_t> block = device->RingBlock(ring);
      // With two blocks queued, priming fills ring blocks 0 and 1 only; 2 and 3 carry silence, 127
      // for 8-bit and 0 for 16-bit.
      if (bits == 8) EXPECT_TRUE(AllBytes(block, 127)) << ring;
      else EXPECT_TRUE(AllSamples(block, 0)) << ring;
    }
    // A voice whose volume word is 0 mixes nothing: its ring block is silent.
    voice->SetVolume(0);
    // Six blocks keep the voice from starving, so the silence in ring block 4 must come from the
    // zero volume rather than an empty queue.
    Queue(*voice, bits == 8 ? 200 : 1234, 6);
    zwin::WaveOutAdvance(device->GetHandle(), 1);
    if (bits == 8) EXPECT_TRUE(AllBytes(device->RingBlock(4), 127));
    else EXPECT_TRUE(AllSamples(device->RingBlock(4), 0));
  }
}

TEST_F(CSoundTest, AStarvedVoiceResumesAfterMoreThanFiveBlocksAreQueued) {
  auto device = OpenDevice();
  CMixVoice* voice = device->CreateVoice(Format(22050, 16, 1));
  // Four blocks are exactly what priming consumes, leaving nothing to mix.
  Queue(*voice, 1, 4);
  ASSERT_TRUE(device->PlayVoice(voice));
  EXPECT_FALSE(voice->HasMixCursor()) << "all four blocks went into the primed ring";
  zwin::WaveOutAdvance(device->GetHandle(), 1);
  EXPECT_TRUE(AllSamples(device->RingBlock(4), 0)) << "the starved voice leaves silence";
  // Five new blocks still leave no mix cursor; the one queued next brings the count to six and the
  // cursor returns.
  Queue(*voice, 7, 5);
  EXPECT_FALSE(voice->HasMixCursor()) << "five blocks are not enough";
  zwin::WaveOutAdvance(device->GetHandle(), 1);
  EXPECT_TRUE(AllSamples(device->RingBlock(5), 0));
  Queue(*voice, 8);
  EXPECT_TRUE(voice->HasMixCursor());
  zwin::WaveOutAdvance(device->GetHandle(), 1);
  EXPECT_TRUE(AllSamples(device->RingBlock(6), 7)) << "mixing resumes with the first unmixed block";
}

TEST_F(CSoundTest, LevelsFollowTheStereoVolumeWord) {
  struct Case {
    uint32_t word;
    int32_t left, right, mode;
  };
  // The high word sets the left level and the low word the right: 65535 gives 128, 32767 gives 62
  // and 13107 gives 25. The mode reads back the word as a signed 32-bit value, so 0xFFFFFFFF shows
  // as -1.
  const Case cases[] = {
      {0xFFFFFFFFu, 128, 128, -1},
      {0, 0, 0, 0},
      {(32767u << 16) | 65535u, 62, 128, static_cast<int32_t>((32767u << 16) | 65535u)},
      {(65535u << 16) | 13107u, 128, 25, static_cast<int32_t>((65535u << 16) | 13107u)},
  };
  auto device = OpenDevice();
  CMixVoice* voice = device->CreateVoice(Format(22050, 16, 1));
  for (const Case& c : cases) {
    voice->SetVolume(c.word);
    EXPECT_EQ(voice->GetLeftLevel(), c.left) << std::hex << c.word;
    EXPECT_EQ(voice->GetRightLevel(), c.right) << std::hex << c.word;
    EXPECT_EQ(voice->GetVolumeMode(), c.mode) << std::hex << c.word;
  }
}

// One frame through a mixer: source bytes in, destination bytes out.
TEST(WaveMixerTest, MixersConvertAndScaleAsTheirTableSays) {
  // full ignores left and right and mixes at full scale, which is why those rows pass 0 yet get
  // full output; add mixes onto before instead of replacing it, so 8-bit 137 onto 130 gives 130 +
  // (137 - 127) = 140.
  struct Case {
    const char* name;
    uint8_t selector;
    bool full, add;
    int32_t left, right;
    std::vector<uint8_t> source;
    std::vector<uint8_t> before;  // the destination before mixing
    std::vector<uint8_t> after;
  };
  auto le = [](std::initializer_list<int16_t> samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
      out.push_back(static_cast<uint8_t>(s & 0xFF));
      // Splits each sample into little-endian bytes; the cast to uint16_t before the shift keeps a
      // negative sample's high byte right, so -300 becomes 0xD4, 0xFE.
      out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return out;
  };
  // The selector's high nibble names the source format and the low nibble the destination: 0 is
  // 8-bit mono, 1 8-bit stereo, 2 16-bit mono, 3 16-bit stereo. Level 128 is full scale and 64
  // halves, so 1000 gives 500. 8-bit becomes 16-bit by (byte - 127) × 256, so 137 gives 2560, and
  // goes back by sample / 256 + 127, so 12800 gives 177. Stereo to mono averages: (1000 + 3000) /
  // 2 = 2000, and 1001 with 3000 also gives 2000.
  const Case cases[] = {
      {"16m>16m half", 0x22, false, false, 64, 64, le({1000}), le({0}), le({500})},
      {"16m>16s", 0x23, false, false, 128, 64, le({-1000}), le({0, 0}), le({-1000, -500})},
      {"16s>16m", 0x32, false, false, 128, 128, le({1000, 3000}), le({0}), le({2000})},
      {"16m>8m", 0x20, false, false, 128, 128, le({12800}), {0}, {177}},
      {"8m>16m", 0x02, false, false, 128, 128, {137}, le({0}), le({2560})},
      {"8s>8s", 0x11, false, false, 64, 128, {147, 107}, {0, 0}, {137, 107}},
      {"8s>8m", 0x10, false, false, 128, 128, {147, 137}, {0}, {142}},
      {"16s>8m", 0x30, false, false, 128, 128, le({12800, 12800}), {0}, {177}},
      {"8m>16s", 0x03, false, false, 64, 128, {137}, le({0, 0}), le({1280, 2560})},
      {"16m>16m add", 0x22, false, true, 128, 128, le({1000}), le({-300}), le({700})},
      {"8m>8m add", 0x00, false, true, 128, 128, {137}, {130}, {140}},
      {"full 8m>16s", 0x03, true, false, 0, 0, {137}, le({0, 0}), le({2560, 2560})},
      {"full 16s>8m", 0x30, true, false, 0, 0, le({12800, 12800}), {0}, {177}},
      {"full 8s>16m", 0x12, true, false, 0, 0, {147, 137}, le({0}), le({3840})},
      {"full 16s>16m", 0x32, true, false, 0, 0, le({1001, 3000}), le({0}), le({2000})},
      {"full 16m>16m add clips", 0x22, true, true, 0, 0, le({10000}), le({30000}), le({32767})},
      {"full 8m>8m add", 0x00, true, true, 0, 0, {137}, {130}, {140}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> dst = c.before;
    // The count is the destination's byte length; the 16s>16m row reads four source bytes to write
    // two.
    ASSERT_TRUE(MixBlock(c.selector, c.full, c.add, dst.data(), c.source.data(), static_cast<uint32_t>(dst.size()),
                         c.left, c.right))
        << c.name;
    EXPECT_EQ(dst, c.after) << c.name;
  }
  uint8_t byte = 0;
  // Nibble 4 names none of the four formats, so MixBlock reports failure.
  EXPECT_FALSE(MixBlock(0x44, true, false, &byte, &byte, 1, 128, 128)) << "no such format";
}

TEST_F(CSoundTest, AStoppedVoiceEndsOnceItsMixedBlocksAreOut) {
  auto device = OpenDevice();
  CMixVoice* voice = device->CreateVoice(Format(22050, 16, 1));
  // Eight blocks: four go into the primed ring, and the other four are never mixed once the stop
  // is requested.
  Queue(*voice, 3, 8);
  ASSERT_TRUE(device->PlayVoice(voice));
  device->StopVoice(voice);
  EXPECT_EQ(voice->GetState(), CMixVoice::kStopRequested);
  int rounds = 0;
  // Finished blocks are taken before each advance, since taking one writes the next ready ring
  // block; the 20-round cap ends the loop if the voice never returns to idle.
  while (voice->GetState() != CMixVoice::kIdle && rounds < 20) {
    while (voice->TakeFinished()) {
    }
    zwin::WaveOutAdvance(device->GetHandle(), 1);
    ++rounds;
  }
  EXPECT_EQ(rounds, 4) << "the four primed blocks play out, nothing more is mixed";
  EXPECT_EQ(voice->GetQueuedCount(), 0u);
  int back = 0;
  while (voice->TakeFinished()) ++back;
  EXPECT_EQ(back, 5) << "the last played block and the four never mixed";
  EXPECT_EQ(device->GetPlayingCount(), 0);
  EXPECT_TRUE(device->DeleteVoice(voice));
}

TEST_F(CSoundTest, SuspendKeepsTheVoicesAndResumeGoesOnWhereMixingStopped) {
  auto device = OpenDevice();
  CMixVoice* voice = device->CreateVoice(Format(22050, 16, 1));
  for (int i = 0; i < 10; ++i) Queue(*voice, 10 + i);
  ASSERT_TRUE(device->PlayVoice(voice));
  zwin::WaveOutAdvance(device->GetHandle(), 1);  // block 4 mixed, not yet written

  device->Suspend();
  EXPECT_EQ(device->GetState(), CWaveOutDevice::kSuspended);
  EXPECT_EQ(device->GetHandle(), nullptr);
  EXPECT_EQ(voice->GetState(), CMixVoice::kPlaying);
  // The five mixed blocks, values 10..14, are dropped with the ring, leaving 15..19 queued.
  EXPECT_EQ(voice->GetQueuedCount(), 5u) << "the five mixed blocks went with the ring";

  // Resume reports 1 and primes the ring again from the first unmixed block, so ring blocks 0..3
  // hold 15..18.
  ASSERT_EQ(device->Resume(), 1);
  EXPECT_EQ(device->GetState(), CWaveOutDevice::kOpen);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(AllSamples(device->RingBlock(i), 15 + i)) << i;

  device->Close();
  EXPECT_EQ(voice->GetState(), CMixVoice::kIdle) << "nothing plays on a closed device";
  EXPECT_EQ(voice->GetQueuedCount(), 0u);
  // After Close, Resume returns 0, unlike the 1 it returned after Suspend.
  EXPECT_EQ(device->Resume(), 0);
}

}  // namespace
