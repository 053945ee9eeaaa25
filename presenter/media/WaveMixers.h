// The software mixers of the sound output: each converts one voice's block
// from its sample format into the device's and either copies it into a ring
// block (the first voice of that block) or adds it to what the block holds.
//
// 8-bit samples are centred at 127 throughout (silence is 127). Results are
// clipped to the destination's range, so loud voices that add up beyond it
// clip instead of wrapping around.
#pragma once

#include <cstdint>

#include "win/winmm.h"

// A format's mixer index: (channels - 1) + 2 for 16-bit samples.
uint8_t MixerFormatIndex(uint16_t channels, uint16_t bits);
// The selector of the mixer from one format to another: source index x 16 +
// destination index.
uint8_t MixerSelector(const WAVEFORMATEX& source, const WAVEFORMATEX& destination);

// Mixes into dstBytes bytes of dst from as many source frames as the
// destination holds. fullLevel: unity gain without any multiplication;
// otherwise the left and right levels (0..128) scale the samples. add: add
// to the destination instead of overwriting it. Returns false for a selector
// that names no mixer (nothing is written).
bool MixBlock(uint8_t selector, bool fullLevel, bool add, uint8_t* dst, const uint8_t* src, uint32_t dstBytes,
              int32_t left, int32_t right);

// Silence in a format: 127 for 8-bit samples, 0 for 16-bit samples.
void FillSilence(uint8_t* dst, uint32_t bytes, uint16_t bits);
