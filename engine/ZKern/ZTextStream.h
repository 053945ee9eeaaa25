// ZTextStream: the formatting front end of the engine. Every log line,
// statistics report and debug page is produced by writing values into a
// text stream, which turns them into characters and writes them to an
// IZSequentialStream:
//
//   ZTextStream text(stream);
//   text << "size " << 42 << zendl << zhex << 255 << zdec;   // "size 42\nff"
//
// A plain value object: it holds no reference to its output stream (whoever
// builds one keeps the stream alive), and write results of the output are
// ignored. The radix, width, precision and HTML mode apply to everything
// written after they change.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

class ZString;
struct IZSequentialStream;

// Text followed by blanks up to a column: {blanks to add, text length, text}.
struct ZKERN_API LeftJustify {
  // The text padded to `width` characters (at most 32 blanks are written).
  LeftJustify(const char* text, int32_t width);

  int32_t blanks;
  uint8_t length;
  const char* text;
};

class ZKERN_API ZTextStream {
 public:
  static constexpr uint32_t kRadixMask = 0x7F;
  static constexpr uint32_t kModeHtml = 1;
  static constexpr uint32_t kWidthMask = 0xFF;
  static constexpr uint32_t kPrecisionShift = 8;
  static constexpr uint32_t kPrecisionMask = 0x1F;

  constexpr explicit ZTextStream(IZSequentialStream* out = nullptr) : m_pStream(out) {}

  void SetOutStream(IZSequentialStream* out) { m_pStream = out; }
  IZSequentialStream* GetOutStream() const { return m_pStream; }

  // The radix of integers (2 to 36; anything else prints in decimal).
  uint32_t GetRadix() const { return m_numberFlags & kRadixMask; }
  void SetRadix(uint32_t radix) { m_numberFlags = (m_numberFlags & ~kRadixMask) | (radix & kRadixMask); }
  // The field width of 32-bit integers and floating-point numbers (0-255).
  uint32_t GetWidth() const { return m_format & kWidthMask; }
  void SetWidth(uint32_t width) { m_format = (m_format & ~kWidthMask) | (width & kWidthMask); }
  // The digits after the point of floating-point numbers (0-31).
  uint32_t GetPrecision() const { return (m_format >> kPrecisionShift) & kPrecisionMask; }
  void SetPrecision(uint32_t precision) {
    m_format = (m_format & ~(kPrecisionMask << kPrecisionShift)) |
               ((precision & kPrecisionMask) << kPrecisionShift);
  }
  // In HTML mode zendl writes "<BR>" and objects become links to their
  // instance pages.
  bool IsHtmlMode() const { return (m_modeFlags & kModeHtml) != 0; }
  void SetHtmlMode(bool on) { m_modeFlags = on ? (m_modeFlags | kModeHtml) : (m_modeFlags & ~kModeHtml); }

  // The bytes as they are.
  ZTextStream& Write(const void* data, uint32_t n);
  // n copies of c.
  ZTextStream& Repeat(uint32_t n, char c);
  // printf-style text (formatted in full, however long).
  ZTextStream& PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  ZTextStream& VPrintF(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
  // The value's four bytes as characters, lowest first, up to a zero byte.
  ZTextStream& WriteFourCc(uint32_t value);

  ZTextStream& operator<<(ZTextStream& (*manipulator)(ZTextStream&)) { return manipulator(*this); }
  ZTextStream& operator<<(const ZString& text);
  ZTextStream& operator<<(bool value);
  ZTextStream& operator<<(char c);
  // 32-bit integers: in decimal with a sign; in any other radix the 32 bits
  // as unsigned (-1 after zhex is ffffffff); padded on the left with blanks
  // to the width.
  ZTextStream& operator<<(int value);
  ZTextStream& operator<<(unsigned int value);
  // 64-bit integers: decimal, no padding, whatever the radix.
  ZTextStream& operator<<(long value);
  ZTextStream& operator<<(unsigned long value);
  ZTextStream& operator<<(long long value);
  ZTextStream& operator<<(unsigned long long value);
  // Null writes nothing.
  ZTextStream& operator<<(const char* text);
  // "0x" and the address in hex digits at full width.
  ZTextStream& operator<<(const void* pointer);
  // "%*.*f" with the width and the precision.
  ZTextStream& operator<<(float value);
  ZTextStream& operator<<(double value);
  // In HTML mode a readable object that answers IZTypedObject becomes a
  // link to its instance page; otherwise the address as for pointers.
  ZTextStream& operator<<(IUnknown* object);
  // The text, then the blanks.
  ZTextStream& operator<<(const LeftJustify& justify);

 private:
  ZTextStream& WriteText(const char* text, uint32_t n);
  // Writes the digits, padded to the width.
  ZTextStream& WritePadded(const char* text, uint32_t n);
  ZTextStream& WriteUnsigned32(uint32_t value, bool negative);

  IZSequentialStream* m_pStream;
  uint32_t m_numberFlags = 10;
  uint32_t m_modeFlags = 0;
  uint32_t m_format = 6u << kPrecisionShift;
};

// "\n", or "<BR>" in HTML mode.
ZKERN_API ZTextStream& zendl(ZTextStream& stream);
// Integers in hexadecimal from now on.
ZKERN_API ZTextStream& zhex(ZTextStream& stream);
// Integers in decimal from now on.
ZKERN_API ZTextStream& zdec(ZTextStream& stream);
