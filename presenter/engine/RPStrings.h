// Memory and text helpers used across the presentation program, and the one
// case-insensitive comparison every table and lookup uses.
//
// Script and table texts are Windows-1252 bytes. Case folding is ASCII only,
// so every lookup folds the same way whatever the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Heap helpers. MemFree returns 1, or 0 for a null block; MemRealloc of a
// null block stays null.
void* MemAlloc(size_t bytes);
int32_t MemFree(void* block);
void* MemRealloc(void* block, size_t bytes);

// 0 for a null or empty text.
int32_t StrLength(const char* text);
// A heap copy (free it with MemFree); null for null.
char* StrDup(const char* text);

// -1, 0 or 1 by unsigned bytes. Two null texts are equal; a null text against
// a non-null one gives 1 whichever side it is on, so this is not an order:
// never sort with it, use it for equality only.
int32_t StrCompare(const char* a, const char* b);
// The same rules, comparing ASCII letters without regard to case.
int32_t StrCompareNoCase(const char* a, const char* b);

inline char AsciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// A total order on texts without regard to ASCII case: negative, 0 or positive.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// The signed decimal number a script text starts with, as the runtime's atoi
// reads it: leading blanks and tabs, an optional sign, the digits; what
// follows is ignored, a text without digits reads 0. A number beyond the
// 32-bit range reads as the largest or smallest 32-bit value.
int32_t ReadDecimal(std::string_view text);

// Windows-1252 bytes to UTF-8, for text handed to Linux (logs, file names,
// titles, boxes). Bytes the code page leaves undefined become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text);
