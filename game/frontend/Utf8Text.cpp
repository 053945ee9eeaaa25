/*
 * Decodes one UTF-8 character at a time and widens 8-bit (Latin-1) text to UTF-8. DecodeUtf8Char
 * sorts the lead byte with Utf8SequenceLength, then adds six bits from each continuation byte.
 */
#include "frontend/Utf8Text.h"

#include <cstring>
#include <vector>

#include "ZuvLog.h"

int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 0;
}

uint16_t DecodeUtf8Char(const char* text, int* length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int unused = 0;
  // When no length pointer is given, n refers to a local, so every path below can set it.
  int& n = length ? *length : unused;
  const uint8_t lead = bytes[0];
  const int count = Utf8SequenceLength(lead);
  if (count == 1) {
    n = 1;
    return lead;
  }
  if (count == 0) {
    // A continuation byte or a four-byte lead gives 0 with length 4, and no further bytes are
    // read.
    n = 4;
    return 0;
  }
  // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  uint32_t code = lead & (count == 2 ? 0x1F : 0x0F);
  for (int i = 1; i < count; ++i) {
    if (bytes[i] == 0) {
      // Cut off by the end of the text: the zero is not part of it.
      n = i;
      return 0;
    }
    code = (code << 6) | (bytes[i] & 0x3F);
  }
  n = count;
  return static_cast<uint16_t>(code);
}

bool ConvertToUtf8(ZString* out, const char* text) {
  if (!out) return false;
  const size_t length = text ? std::strlen(text) : 0;
  // A 1023-byte text (1023 + 1 = 1024) is already refused.
  if (length + 1 >= kConvertToUtf8Limit) {
    *out = "String too long!!!";
    g_GlobalApp_LogContext.Warning().PrintF(
        "Text of %u bytes is too long to convert to UTF-8\n", static_cast<unsigned>(length));
    return false;
  }
  // Every byte takes two at most.
  std::vector<char> converted(length * 2 + 1);
  size_t used = 0;
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x80) {
      // Example: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      converted[used++] = static_cast<char>(0xC0 | (byte >> 6));
      converted[used++] = static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      converted[used++] = static_cast<char>(byte);
    }
  }
  // Set gets the count of bytes written, not the buffer size.
  out->Set(converted.data(), static_cast<int>(used));
  return true;
}
