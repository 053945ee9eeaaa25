/*
 * MixBlock is implemented by instantiating Mix for every pair of the four sample formats in each
 * of four forms, 64 functions in all. One is picked at run time from the selector MixerSelector
 * builds and from the fullLevel and add flags. Mix reads each source frame as signed values
 * (Sample) and turns them into output channel values relative to silence (Values). Store then
 * writes those values clipped, either replacing the destination or adding to it. Source and
 * destination advance one frame at a time with no rate conversion, and the frame count comes from
 * the destination size.
 */
#include "WaveMixers.h"

#include <algorithm>
#include <cstring>

namespace {

// A source sample as a signed value: an 8-bit byte minus 127, or the 16-bit
// little-endian sample.
template <int Bits>
int32_t Sample(const uint8_t* p) {
  // Subtracting 127 makes silence 0: byte 0 becomes -127 and byte 255 becomes 128.
  if constexpr (Bits == 8) {
    return static_cast<int32_t>(p[0]) - 127;
  } else {
    // Assembles the little-endian bytes and reinterprets them as signed through int16_t.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
}

// The value of each output channel for one source frame, relative to the
// destination's silence. l and r are the source channels (r = l for mono).
template <int SB, int SC, int DB, int DC, bool Full>
void Values(int32_t l, int32_t r, int32_t L, int32_t R, int32_t out[2]) {
  // Templated on everything, so each instantiation keeps only the one branch that applies to its
  // formats.
  if constexpr (Full) {
    // Unity gain: widths change by shifting, stereo folds to mono by halving
    // the sum, mono is copied to both channels.
    auto widen = [](int32_t v) {
      if constexpr (SB == DB) return v;
      else if constexpr (SB == 8) return v << 8;
      else return v >> 8;
    };
    if constexpr (SC == 2 && DC == 1) {
      // Folding stereo to mono across widths shifts the sum once: (l + r) << 7 equals the average
      // shifted up by 8, and (l + r) >> 9 equals the average shifted down by 8.
      if constexpr (SB == 8 && DB == 16) out[0] = (l + r) << 7;
      else if constexpr (SB == 16 && DB == 8) out[0] = (l + r) >> 9;
      else out[0] = (l + r) >> 1;
    } else {
      out[0] = widen(l);
      out[1] = widen(SC == 2 ? r : l);
    }
  } else if constexpr (DC == 1) {
    // Levels arrive clamped to 0..128, and 128 acts as unity. Example 8 to 8 bits: l = 100, L =
    // 128 gives (100 * 256) >> 8 = 100. From 8 to 16 bits, l * 256 is l << 8. For 16-bit sources,
    // L * l >> 7 gives l, and >> 15 gives l >> 8. A mono destination from a mono source uses L
    // only.
    if constexpr (SC == 1) {
      if constexpr (SB == 8 && DB == 8) out[0] = (l * 2 * L) >> 8;
      else if constexpr (SB == 8) out[0] = l * 2 * L;
      else if constexpr (DB == 8) out[0] = (L * l) >> 15;
      else out[0] = (L * l) >> 7;
    } else {
      // Both levels at 128 from 8 to 8 bits give (128 * (l + r)) >> 8, which is the average of the
      // two channels.
      if constexpr (SB == 8 && DB == 8) out[0] = (L * l + R * r) >> 8;
      else if constexpr (SB == 8) out[0] = L * l + R * r;
      else if constexpr (DB == 8) out[0] = (L * l + R * r) >> 16;
      else out[0] = (L * l + R * r) >> 8;
    }
  } else {
    // A mono source feeds its single value to the right channel, scaled by R.
    const int32_t right = SC == 2 ? r : l;
    if constexpr (SB == 8 && DB == 8) {
      if constexpr (SC == 1) {
        out[0] = (l * 2 * L) >> 8;
        out[1] = (right * 2 * R) >> 8;
      } else {
        // L * l >> 7 gives the same gain as the mono case's l * 2 * L >> 8.
        out[0] = (L * l) >> 7;
        out[1] = (R * right) >> 7;
      }
    } else if constexpr (SB == 8) {
      out[0] = l * 2 * L;
      out[1] = right * 2 * R;
    } else if constexpr (DB == 8) {
      out[0] = (L * l) >> 15;
      out[1] = (R * right) >> 15;
    } else {
      out[0] = (L * l) >> 7;
      out[1] = (R * right) >> 7;
    }
  }
}

template <int DB, bool Add>
void Store(uint8_t* p, int32_t value) {
  if constexpr (DB == 8) {
    // When copying, the value is placed on the 127 silence. When adding, the stored byte already
    // carries that bias, so only the relative value is added. The sum is clamped to 0..255 either
    // way.
    const int32_t base = Add ? static_cast<int32_t>(p[0]) : 127;
    p[0] = static_cast<uint8_t>(std::clamp(base + value, 0, 255));
  } else {
    // 16-bit samples are centred at 0, so a copy starts from 0 and an add starts from the stored
    // sample. The sum is clipped to the int16 range before being written little-endian.
    const int32_t base = Add ? Sample<16>(p) : 0;
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(base + value, -32768, 32767)));
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
}

template <int SB, int SC, int DB, int DC, bool Full, bool Add>
void Mix(uint8_t* dst, const uint8_t* src, uint32_t dstBytes, int32_t L, int32_t R) {
  // src must hold frames * srcFrame bytes. A trailing part of dstBytes smaller than one
  // destination frame is left untouched.
  constexpr uint32_t srcFrame = SB / 8 * SC;
  constexpr uint32_t dstSample = DB / 8;
  constexpr uint32_t dstFrame = dstSample * DC;
  const uint32_t frames = dstBytes / dstFrame;
  for (uint32_t f = 0; f < frames; ++f) {
    const uint8_t* s = src + f * srcFrame;
    const int32_t l = Sample<SB>(s);
    const int32_t r = SC == 2 ? Sample<SB>(s + SB / 8) : l;
    int32_t out[2] = {0, 0};
    Values<SB, SC, DB, DC, Full>(l, r, L, R, out);
    uint8_t* d = dst + f * dstFrame;
    Store<DB, Add>(d, out[0]);
    // A stereo destination takes its second value one sample width further on.
    if constexpr (DC == 2) Store<DB, Add>(d + dstSample, out[1]);
  }
}

using MixFunction = void (*)(uint8_t*, const uint8_t*, uint32_t, int32_t, int32_t);

// The four forms (level copy, level add, full copy, full add) of one
// conversion.
template <int SB, int SC, int DB, int DC>
constexpr MixFunction kForms[4] = {&Mix<SB, SC, DB, DC, false, false>, &Mix<SB, SC, DB, DC, false, true>,
                                   &Mix<SB, SC, DB, DC, true, false>, &Mix<SB, SC, DB, DC, true, true>};

// Format index i is (channels - 1) + 2 for 16 bits: 0 8-bit mono, 1 8-bit
// stereo, 2 16-bit mono, 3 16-bit stereo.
template <int Index>
constexpr int kBits = Index >= 2 ? 16 : 8;
// Example: index 3 is 16 bits ((3 >= 2)) with 2 channels ((3 & 1) + 1).
template <int Index>
constexpr int kChannels = (Index & 1) + 1;

template <int S, int D>
MixFunction Pick(int form) {
  // form indexes kForms in the order level copy, level add, full copy, full add, matching how
  // MixBlock computes it.
  return kForms<kBits<S>, kChannels<S>, kBits<D>, kChannels<D>>[form];
}

template <int S>
MixFunction PickDestination(int destination, int form) {
  switch (destination) {
    case 0: return Pick<S, 0>(form);
    case 1: return Pick<S, 1>(form);
    case 2: return Pick<S, 2>(form);
    case 3: return Pick<S, 3>(form);
    // A destination index above 3 yields no mixer, and MixBlock then returns false.
    default: return nullptr;
  }
}

}  // namespace

// Example: 2 channels of 16 bits gives 1 + 2 = 3. Any bit depth other than 16 counts as 8-bit.
uint8_t MixerFormatIndex(uint16_t channels, uint16_t bits) {
  return static_cast<uint8_t>((channels - 1) + (bits == 16 ? 2 : 0));
}

// Example: an 8-bit mono voice (index 0) into a 16-bit stereo device (index 3) gives selector 0 *
// 16 + 3 = 3.
uint8_t MixerSelector(const WAVEFORMATEX& source, const WAVEFORMATEX& destination) {
  return static_cast<uint8_t>(MixerFormatIndex(source.nChannels, source.wBitsPerSample) * 16 +
                              MixerFormatIndex(destination.nChannels, destination.wBitsPerSample));
}

bool MixBlock(uint8_t selector, bool fullLevel, bool add, uint8_t* dst, const uint8_t* src, uint32_t dstBytes,
              int32_t left, int32_t right) {
  const int form = (fullLevel ? 2 : 0) + (add ? 1 : 0);
  // The low nibble names the destination and the high nibble the source. Either nibble above 3
  // leaves mix null.
  const int destination = selector & 15;
  MixFunction mix = nullptr;
  switch (selector >> 4) {
    case 0: mix = PickDestination<0>(destination, form); break;
    case 1: mix = PickDestination<1>(destination, form); break;
    case 2: mix = PickDestination<2>(destination, form); break;
    case 3: mix = PickDestination<3>(destination, form); break;
    default: break;
  }
  if (mix == nullptr) return false;
  // The levels are clamped to 0..128 because the level formulas treat 128 as unity gain.
  mix(dst, src, dstBytes, std::clamp(left, 0, 128), std::clamp(right, 0, 128));
  return true;
}

void FillSilence(uint8_t* dst, uint32_t bytes, uint16_t bits) { std::memset(dst, bits == 8 ? 127 : 0, bytes); }
