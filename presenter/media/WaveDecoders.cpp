/*
 * Decodes two ADPCM code formats into 16-bit little-endian PCM, mono or interleaved stereo: 4-bit
 * codes packed two per byte, and 8-bit "Delta8" codes one per byte. Each code becomes a difference
 * built from the step size at the state's index. The difference is added to or subtracted from the
 * predictor, the result is clamped to 16 bits, and the index moves by a per-code amount. The
 * CAdpcmState the caller passes carries predictor and index from call to call, so the blocks of
 * one stream must be decoded in order with the same state. The Delta8 step and move tables are
 * computed once, on first use, by Tables().
 */
#include "WaveDecoders.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code; bit 8 is only the sign, so both halves are equal and the move
// depends on the magnitude bits alone.
constexpr int8_t kImaIndexMoves[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

void Put16(uint8_t* out, int16_t sample) {
  const auto u = static_cast<uint16_t>(sample);
  out[0] = static_cast<uint8_t>(u & 0xFF);
  out[1] = static_cast<uint8_t>(u >> 8);
}

// The step is read at the old index before the index moves. The difference is step/8, plus step
// for bit 4, step/2 for bit 2 and step/4 for bit 1. Example: index 0 (step 7), code 5: diff = 0 +
// 7 + 1 = 8, predictor rises by 8, and the index moves by kImaIndexMoves[5] = 4.
int16_t ImaSample(uint8_t code, CAdpcmState& state) {
  // Clamping the read too keeps an out-of-range index from a caller-supplied state inside the
  // 89-entry table.
  const int32_t step = kImaSteps[std::clamp<int32_t>(state.index, 0, 88)];
  state.index = static_cast<int16_t>(std::clamp<int32_t>(state.index + kImaIndexMoves[code & 15], 0, 88));
  int32_t diff = step >> 3;
  if (code & 4) diff += step;
  if (code & 2) diff += step >> 1;
  if (code & 1) diff += step >> 2;
  state.predictor = Clamp16((code & 8) ? state.predictor - diff : state.predictor + diff);
  return state.predictor;
}

struct Delta8Tables {
  std::vector<int32_t> steps;
  int32_t moves[kDelta8IndexCount] = {};

  // steps[i] is 127 plus a rounded curve that grows with i; at i = 0 the pow term is 1, so
  // steps[0] is exactly 127.
  Delta8Tables() : steps(kDelta8StepCount) {
    for (int32_t i = 0; i < kDelta8StepCount; ++i) {
      const double grown = std::pow(4733.181818181818, i * 0.000040064102564102564) - 1.0;
      steps[i] = 127 + static_cast<int32_t>(grown * 6.89745264532985 + 0.5);
    }
    // Each of the 128 magnitudes takes its move from steps[195 * (k + 1)], so kDelta8StepCount
    // must exceed 24960. A move is -1 when x < 0.5, otherwise an even number 2 * floor(x) + 2. The
    // high half copies the low half because bit 0x80 is only the sign.
    for (int32_t k = 0; k < 128; ++k) {
      const double x = (steps[195 * (k + 1)] - 7) * 64 * 0.00003051850947599719;
      moves[k] = x < 0.5 ? -1 : 2 * static_cast<int32_t>(x) + 2;
      moves[k + 128] = moves[k];
    }
  }
};

const Delta8Tables& Tables() {
  // A function-local static, so the tables are built on the first call from any decoder or
  // accessor.
  static const Delta8Tables tables;  // built once, thread-safe
  return tables;
}

// Bits 0x40 down to 0x01 each add the step halved once more, on top of a base of s/128. Example: s
// = 127, code 0x40: diff = 0 + 127 = 127, added because bit 0x80 is clear.
int16_t Delta8Sample(uint8_t code, CAdpcmState& state, const Delta8Tables& t) {
  const int32_t s = t.steps[std::clamp<int32_t>(state.index, 0, kDelta8StepCount - 1)];
  state.index = static_cast<int16_t>(std::clamp<int32_t>(state.index + t.moves[code], 0, kDelta8StepCount - 1));
  int32_t diff = s >> 7;
  if (code & 0x40) diff += s;
  if (code & 0x20) diff += s >> 1;
  if (code & 0x10) diff += s >> 2;
  if (code & 0x08) diff += s >> 3;
  if (code & 0x04) diff += s >> 4;
  if (code & 0x02) diff += s >> 5;
  if (code & 0x01) diff += s >> 6;
  state.predictor = Clamp16((code & 0x80) ? state.predictor - diff : state.predictor + diff);
  return state.predictor;
}

}  // namespace

// The high nibble of each byte is decoded first. source must hold (samples + 1) / 2 bytes and
// output 2 * samples bytes.
void DecodeImaMono(const uint8_t* source, uint8_t* output, size_t samples, CAdpcmState& state) {
  for (size_t i = 0; i < samples; ++i) {
    const uint8_t byte = source[i / 2];
    const uint8_t code = (i & 1) ? (byte & 15) : (byte >> 4);
    Put16(output + 2 * i, ImaSample(code, state));
  }
}

// Each byte pair holds one code per channel for two consecutive frames: the even frame takes the
// high nibbles, the odd frame the low ones. state[0] belongs to the first channel and state[1] to
// the second, and the output takes 4 bytes per frame.
void DecodeImaStereo(const uint8_t* source, uint8_t* output, size_t frames, CAdpcmState state[2]) {
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* pair = source + 2 * (f / 2);
    const bool low = (f & 1) != 0;
    for (int c = 0; c < 2; ++c) {
      const uint8_t code = low ? (pair[c] & 15) : (pair[c] >> 4);
      Put16(output + 4 * f + 2 * c, ImaSample(code, state[c]));
    }
  }
}

// One code per source byte and one 2-byte sample per code.
void DecodeDelta8Mono(const uint8_t* source, uint8_t* output, size_t samples, CAdpcmState& state) {
  const Delta8Tables& t = Tables();
  for (size_t i = 0; i < samples; ++i) Put16(output + 2 * i, Delta8Sample(source[i], state, t));
}

void DecodeDelta8Stereo(const uint8_t* source, uint8_t* output, size_t frames, CAdpcmState state[2]) {
  const Delta8Tables& t = Tables();
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < 2; ++c) Put16(output + 4 * f + 2 * c, Delta8Sample(source[2 * f + c], state[c], t));
}

// Builds the tables now rather than at the first decode or lookup.
void BuildDelta8Tables() { (void)Tables(); }

// at() throws std::out_of_range for an index outside 0..kDelta8StepCount - 1.
int32_t Delta8Step(int32_t index) { return Tables().steps.at(static_cast<size_t>(index)); }

// The code is masked to 0..255, so any value picks an entry of the 256-entry half-copied table.
int32_t Delta8IndexMove(int32_t code) { return Tables().moves[code & 0xFF]; }
