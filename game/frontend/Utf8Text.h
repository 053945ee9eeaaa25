// The UTF-8 routines of the game's text: decoding one character of a text
// for the text entity and the text check, and turning the 8-bit (Latin-1)
// language names of the start-up data into UTF-8.
//
// The game's texts use characters of one, two or three bytes (codes up to
// U+FFFF); a four-byte sequence is not a character of theirs.
//
// Changes from the plain design:
// - DecodeUtf8Char never reads past a terminating zero: a two- or
//   three-byte sequence cut off by the end of the text decodes to 0 (which
//   ends a text) instead of swallowing the terminator.
// - ConvertToUtf8 answers false (and logs a warning) when the text is too
//   long to convert, instead of passing the "String too long!!!" text off as
//   a converted one.
#pragma once

#include <cstdint>

#include "ZString.h"

// The longest text ConvertToUtf8 converts is one byte less than this.
inline constexpr uint32_t kConvertToUtf8Limit = 1024;

// The code of the character that starts the text, and its byte length:
// - a byte below 0x80 is itself (1);
// - a lead byte 110xxxxx gives ((b0 & 0x1F) << 6) | (b1 & 0x3F) (2);
// - a lead byte 1110xxxx gives ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) |
//   (b2 & 0x3F) (3);
// - any other byte gives 0 with length 4.
// Continuation bytes are taken without a test of their top bits. A sequence
// cut off by the terminating zero gives 0, its length the bytes before the
// zero.
uint16_t DecodeUtf8Char(const char* text, int* length);

// The byte length of the sequence a lead byte starts (1, 2 or 3), or 0 for
// a byte that starts none (a continuation byte or a four-byte lead).
int Utf8SequenceLength(uint8_t lead);

// Converts Latin-1 text to UTF-8 into out: bytes 0x80-0xFF become two
// bytes, 0xC0 | (b >> 6) and 0x80 | (b & 0x3F), the others are copied. A
// text of kConvertToUtf8Limit - 1 bytes or more is not converted: out
// becomes "String too long!!!", a warning is logged and the answer is false.
bool ConvertToUtf8(ZString* out, const char* text);
