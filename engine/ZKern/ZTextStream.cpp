/*
 * Turns values into characters and sends them through one funnel, WriteText, which drops empty
 * writes and writes nothing without an output. 32-bit integers go through ToDigits in the stream's
 * radix and are left-padded to the width by WritePadded; 64-bit integers and pointers are
 * formatted with snprintf, and floating-point values through PrintF. PrintF formats into a
 * 1024-byte stack buffer and falls back to a single heap block for longer text. The radix, width
 * and precision are read from the packed flag words at each write.
 */
#include "ZTextStream.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HTML.h"
#include "IZStream.h"
#include "IZTypedObject.h"
#include "ZString.h"
#include "ZuvAddress.h"
#include "ZuvClass.h"

namespace {

// However narrow the text, LeftJustify writes at most this many blanks: width 100 with the text
// "ab" writes 32 blanks, not 98.
constexpr uint32_t kMaxJustifyBlanks = 32;
// Indexed by the remainder of each division, so these 36 digits cover every radix up to 36.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The digits of the value in the radix, at the end of the buffer; returns
// the first digit. 32 binary digits and a sign fit the buffer.
char* ToDigits(uint32_t value, uint32_t radix, bool negative, char (&buffer)[40]) {
  // Digits come out lowest first, so they fill the buffer backwards from its end; the do-while
  // writes "0" for zero.
  char* p = buffer + sizeof buffer;
  do {
    *--p = kDigits[value % radix];
    value /= radix;
  } while (value);
  if (negative) *--p = '-';
  return p;
}

// printf-style text into the small buffer, or into a heap block when it
// does not fit; `heap` is freed by the caller. Returns the text and its
// length in n.
char* FormatV(char* small, size_t size, char** heap, uint32_t* n, const char* format,
              va_list args) {
  *heap = nullptr;
  *n = 0;
  // vsnprintf consumes args, so a copy is kept for the second pass into the heap block.
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, size, format, args);
  char* text = small;
  if (length < 0) {
    length = 0;
  } else if (static_cast<size_t>(length) >= size) {
    *heap = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    // The first pass returned the full length (1500 for 1500 characters in a 1024-byte buffer), so
    // a block of length + 1 bytes takes the whole text on the second pass.
    if (*heap) {
      std::vsnprintf(*heap, static_cast<size_t>(length) + 1, format, again);
      text = *heap;
    } else {
      // Without memory, the truncated text is written: vsnprintf left size - 1 characters and a
      // terminator in the small buffer.
      length = static_cast<int>(size) - 1;  // what the small buffer holds
    }
  }
  va_end(again);
  *n = static_cast<uint32_t>(length);
  return text;
}

// An address as "0x" and hex digits at the width of a pointer.
int FormatAddress(char* buffer, size_t size, const void* p) {
  // Zero-filled to two hex digits per pointer byte: 16 digits for an 8-byte pointer.
  return std::snprintf(buffer, size, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)),
                       reinterpret_cast<uintptr_t>(p));
}

}  // namespace

// The length is held in a byte, so only the first 255 characters of longer text are written;
// blanks go negative when the text is wider than the width, and then none are written.
LeftJustify::LeftJustify(const char* t, int32_t width) : text(t ? t : "") {
  size_t n = std::strlen(text);
  length = static_cast<uint8_t>(n > 255 ? 255 : n);
  blanks = width - static_cast<int32_t>(length);
}

ZTextStream& ZTextStream::WriteText(const char* text, uint32_t n) {
  // The output's write result is ignored.
  if (m_pStream && n) m_pStream->Write(text, n, nullptr);
  return *this;
}

ZTextStream& ZTextStream::Write(const void* data, uint32_t n) {
  return data ? WriteText(static_cast<const char*>(data), n) : *this;
}

ZTextStream& ZTextStream::Repeat(uint32_t n, char c) {
  char piece[64];
  // Blanks go out at most 64 at a time from one stack piece: 150 gives writes of 64, 64 and 22.
  std::memset(piece, c, sizeof piece);
  while (n) {
    uint32_t count = n < sizeof piece ? n : static_cast<uint32_t>(sizeof piece);
    WriteText(piece, count);
    n -= count;
  }
  return *this;
}

ZTextStream& ZTextStream::PrintF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintF(format, args);
  va_end(args);
  return *this;
}

ZTextStream& ZTextStream::VPrintF(const char* format, va_list args) {
  if (!format) return *this;
  char small[1024];
  char* heap;
  uint32_t n;
  const char* text = FormatV(small, sizeof small, &heap, &n, format, args);
  WriteText(text, n);
  // heap stays null when the small buffer sufficed, and freeing null does nothing.
  std::free(heap);
  return *this;
}

ZTextStream& ZTextStream::WriteFourCc(uint32_t value) {
  char text[4];
  uint32_t n = 0;
  // Bytes are taken lowest first and the first zero byte ends the code: 0x00636261 writes "abc".
  for (; n < 4; ++n) {
    char c = static_cast<char>((value >> (8 * n)) & 0xFF);
    if (!c) break;
    text[n] = c;
  }
  return WriteText(text, n);
}

ZTextStream& ZTextStream::WritePadded(const char* text, uint32_t n) {
  uint32_t width = GetWidth();
  // Blanks go before the digits, so at width 5 the value 42 gives three blanks then "42"; text at
  // or over the width goes out unpadded.
  if (n < width) Repeat(width - n, ' ');
  return WriteText(text, n);
}

ZTextStream& ZTextStream::WriteUnsigned32(uint32_t value, bool negative) {
  uint32_t radix = GetRadix();
  // A radix of 0 or 1 would divide by zero or never finish, and one above 36 would index past
  // kDigits, so these print in decimal.
  if (radix < 2 || radix > 36) radix = 10;
  char buffer[40];
  char* digits = ToDigits(value, radix, negative, buffer);
  return WritePadded(digits, static_cast<uint32_t>(buffer + sizeof buffer - digits));
}

ZTextStream& ZTextStream::operator<<(const ZString& text) {
  return WriteText(text.GetText(), text.GetLength());
}

ZTextStream& ZTextStream::operator<<(bool value) { return *this << (value ? "true" : "false"); }

ZTextStream& ZTextStream::operator<<(char c) { return WriteText(&c, 1); }

ZTextStream& ZTextStream::operator<<(int value) {
  uint32_t radix = GetRadix();
  // A sign is shown only in decimal, including the fallback for bad radixes; in any other radix
  // the bits go out unsigned, so -1 in radix 16 is ffffffff.
  if (value < 0 && (radix == 10 || radix < 2 || radix > 36)) {
    // The magnitude of INT32_MIN fits 32 unsigned bits.
    return WriteUnsigned32(0u - static_cast<uint32_t>(value), true);
  }
  return WriteUnsigned32(static_cast<uint32_t>(value), false);
}

ZTextStream& ZTextStream::operator<<(unsigned int value) { return WriteUnsigned32(value, false); }

ZTextStream& ZTextStream::operator<<(long value) { return *this << static_cast<long long>(value); }

ZTextStream& ZTextStream::operator<<(unsigned long value) {
  return *this << static_cast<unsigned long long>(value);
}

ZTextStream& ZTextStream::operator<<(long long value) {
  char text[32];
  // 32 bytes hold the 19 digits and sign of any 64-bit value.
  int n = std::snprintf(text, sizeof text, "%lld", value);
  return WriteText(text, n > 0 ? static_cast<uint32_t>(n) : 0);
}

ZTextStream& ZTextStream::operator<<(unsigned long long value) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%llu", value);
  return WriteText(text, n > 0 ? static_cast<uint32_t>(n) : 0);
}

ZTextStream& ZTextStream::operator<<(const char* text) {
  return text ? WriteText(text, static_cast<uint32_t>(std::strlen(text))) : *this;
}

ZTextStream& ZTextStream::operator<<(const void* pointer) {
  char text[32];
  int n = FormatAddress(text, sizeof text, pointer);
  return WriteText(text, n > 0 ? static_cast<uint32_t>(n) : 0);
}

ZTextStream& ZTextStream::operator<<(float value) { return *this << static_cast<double>(value); }

ZTextStream& ZTextStream::operator<<(double value) {
  // Width and precision are passed as the * arguments; a new stream has precision 6 and width 0.
  return PrintF("%*.*f", static_cast<int>(GetWidth()), static_cast<int>(GetPrecision()), value);
}

ZTextStream& ZTextStream::operator<<(IUnknown* object) {
  // Outside HTML mode, or when the pointer cannot be read, the object is never queried and only
  // its address is written.
  if (!IsHtmlMode() || !ZuvIsValidAddress(object, sizeof(void*), false)) {
    return *this << static_cast<const void*>(object);
  }
  IZTypedObject* typed = nullptr;
  if (FAILED(object->QueryInterface(IID_IZTypedObject, reinterpret_cast<void**>(&typed))) ||
      !typed) {
    return *this << static_cast<const void*>(object);
  }
  ZuvClass* record = typed->GetClass();
  const char* className = record ? record->GetClassName() : "";
  // Drops the reference QueryInterface added.
  typed->Release();
  char address[32];
  FormatAddress(address, sizeof address, object);
  char target[320];
  // The link target is /class/address.html, such as /Foo/0x0000000012345678.html for class Foo.
  std::snprintf(target, sizeof target, "/%s/%s.html", className, address);
  char title[288];
  std::snprintf(title, sizeof title, "Instance of %s", className);
  return *this << HTML::Anchor{address, target, title};
}

ZTextStream& ZTextStream::operator<<(const LeftJustify& justify) {
  WriteText(justify.text, justify.length);
  if (justify.blanks > 0) {
    Repeat(justify.blanks > static_cast<int32_t>(kMaxJustifyBlanks) ? kMaxJustifyBlanks
                                                                     : static_cast<uint32_t>(justify.blanks),
           ' ');
  }
  return *this;
}

ZTextStream& zendl(ZTextStream& stream) {
  // Picks the line break by mode at each call, so a stream switched to HTML mid-way breaks lines
  // with <BR> from then on.
  return stream.IsHtmlMode() ? stream << "<BR>" : stream << "\n";
}

ZTextStream& zhex(ZTextStream& stream) {
  stream.SetRadix(16);
  return stream;
}

ZTextStream& zdec(ZTextStream& stream) {
  stream.SetRadix(10);
  return stream;
}
