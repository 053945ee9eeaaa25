// UTF-16 names of the DirectMusic interfaces and UTF-8 text of ours.
#pragma once

#include <string>

#include "win/types.h"

namespace zwin::dmusic {

// Converts at most `limit` units of a terminated UTF-16 string; unpaired
// surrogates become U+FFFD.
std::string Utf8FromUtf16(const WCHAR* text, size_t limit = 32768);
// Invalid UTF-8 becomes U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);
// Copies into a fixed array of `capacity` units, cut short and terminated.
void CopyName(const std::u16string& from, WCHAR* to, size_t capacity);

}  // namespace zwin::dmusic
