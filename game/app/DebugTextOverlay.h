// DebugTextOverlay: developer text over the picture. Text written during a
// frame (Printf, or the stream GetTextStream makes, which the game keeps as
// g_DebugTextStream) collects in a memory buffer; at the end of the frame's
// scene Draw prints it line by line with a fixed bitmap font and empties the
// buffer, so whoever wants a line on screen writes it every frame.
//
// The font is an image of 16 x 16-pixel cells laid out in rows: for an
// image of W x H pixels there are (W / 16) x (H / 16) characters, and
// character k sits in row k / (W / 16) from the top, column k % (W / 16);
// its cell corner is (column x 16 / W, 1 - (row + 1) x 16 / H) in texture
// coordinates.
//
// Lines end at line ends, at zero bytes and at the end of the text. Each
// line that is not empty is printed at the current position with the line
// height as its size, in the overlay's colour; the position moves down one
// line height after every line, empty or not.
//
// Changes from the plain design:
// - Printf formats with a bounded call and cuts text at 1023 characters
//   (the plain design formats into 1024 bytes without a limit).
// - A frame with no text draws nothing (no draw of the empty shape).
// - An image narrower or lower than one cell gives a font of no characters
//   (the plain design divides by its column count, 0).
// - The stream GetTextStream sets up holds no reference to the buffer (a
//   text stream cannot own one); an overlay destroyed while the program's
//   stream still writes into it points that stream at nothing, so late
//   writes are dropped instead of reaching a freed buffer.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZColor.h"
#include "ZScreenText.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextStream.h"
#include "ZVector2.h"
#include "ZuvPtr.h"

struct IZDrawAction;

class DebugTextOverlay {
 public:
  static constexpr uint32_t kCellPixels = 16;
  static constexpr uint32_t kFormatBufferSize = 1024;

  DebugTextOverlay();
  ~DebugTextOverlay();
  DebugTextOverlay(const DebugTextOverlay&) = delete;
  DebugTextOverlay& operator=(const DebugTextOverlay&) = delete;

  // Builds the font from the image at `path` (through the resource
  // manager) and the shape that draws the text with it. False, with the
  // line "*** Failed to load debug font bitmap : <path>" in the error log,
  // when the image cannot be loaded: text is still collected and discarded.
  bool LoadFont(const char* path);
  // Appends the formatted text (at most 1023 characters) to the buffer.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Points `stream` at the buffer with the number formatting reset (width
  // 0, 6 decimals, decimal integers) and returns it.
  ZTextStream& GetTextStream(ZTextStream& stream);
  // Prints the buffer's lines into the screen text, draws the shape at
  // once with the draw action and empties the buffer and the text.
  void Draw(IZDrawAction* drawAction);
  // Empties the screen text and the buffer without drawing.
  void Clear();

  ZShape* GetShape() const { return m_Shape.Get(); }
  ZScreenText* GetText() const { return m_Text.Get(); }
  ZTexFont* GetFont() const;
  // The bytes written since the last Draw or Clear.
  uint32_t GetBufferedSize() const;
  const ZVector2& GetPosition() const { return m_Position; }
  void SetPosition(const ZVector2& position) { m_Position = position; }
  const ZColor4f& GetColor() const { return m_Color; }
  void SetColor(const ZColor4f& color) { m_Color = color; }
  uint16_t GetLineHeight() const { return m_LineHeight; }
  void SetLineHeight(uint16_t height) { m_LineHeight = height; }

  // Lays out the cells of a font bitmap of width x height pixels into the
  // font's CharCoords and CharSizes; the number of characters.
  static uint32_t LayOutFont(ZTexFont* font, uint32_t width, uint32_t height);
  // Prints the lines of `text` into the screen text from `position` on;
  // the number of items printed.
  static uint32_t PrintLines(ZScreenText* screenText, const char* text, uint32_t size, ZVector2 position,
                             uint16_t lineHeight, const ZColor4f& color);

 private:
  void EmptyBuffer();

  ZuvPtr<ZShape> m_Shape;
  ZuvPtr<ZScreenText> m_Text;
  ZuvPtr<IZMemoryMappedStream> m_Buffer;
  ZVector2 m_Position{0.0f, 0.0f};
  ZColor4f m_Color{1.0f, 0.0f, 0.5f, 0.5f};
  uint16_t m_LineHeight = 12;
};
