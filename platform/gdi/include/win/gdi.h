// Painting services of the platform layer, as the system's code calls them:
// device contexts of windows, BeginPaint and EndPaint, solid brushes and
// FillRect, palettes, and device-independent bitmaps painted with
// SetDIBitsToDevice and StretchDIBits.
//
// The screen is always true colour here: palettes are plain data (the
// palette calls keep their entries and the palette-index colours use them),
// SIZEPALETTE is 0 and RC_PALETTE is not set. Painting draws into the
// window's framebuffer ("win/zwin_user.h"), which the SDL back end shows at
// the next pump of messages, at EndPaint, ReleaseDC or GdiFlush.
#pragma once

#include "win/types.h"
#include "win/user.h"

// ---- Colours ------------------------------------------------------------------

using COLORREF = DWORD;  // 0x00BBGGRR; 0x01000000 | index is a palette index
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- Bitmaps and palettes ----------------------------------------------------------

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom row first; negative: top row first
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// The header is followed by the colour table: RGBQUAD entries
// (DIB_RGB_COLORS) or 16-bit indices into the selected palette
// (DIB_PAL_COLORS); with BI_BITFIELDS three 32-bit masks come first.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;

// Variable length: palNumEntries entries follow.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// ---- Painting ------------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int DEFAULT_PALETTE = 15;

// GetDeviceCaps indices and answers.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int VREFRESH = 116;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// Raster operations and stretching modes.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// ---- Device contexts ---------------------------------------------------------------

// The client area of a window; NULL gives the screen, which can be asked
// about but shows nothing painted on it.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Takes the update rectangle (validating it), sends WM_ERASEBKGND when it
// asked for erasing, and gives a context clipped to it.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
int GetDeviceCaps(HDC dc, int index);
BOOL GdiFlush();

// ---- Objects ---------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int object);
// Stock objects are not deleted (TRUE all the same).
BOOL DeleteObject(HGDIOBJ object);
inline BOOL DeleteObject(HBRUSH brush) { return DeleteObject(reinterpret_cast<HGDIOBJ>(brush)); }
inline BOOL DeleteObject(HPALETTE palette) { return DeleteObject(reinterpret_cast<HGDIOBJ>(palette)); }
// Brushes only; returns the brush selected before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
inline HGDIOBJ SelectObject(HDC dc, HBRUSH brush) { return SelectObject(dc, reinterpret_cast<HGDIOBJ>(brush)); }
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// ---- Palettes (data only) ------------------------------------------------------------

// 1 to 1024 entries.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Returns the palette selected before (the default palette at first).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Nothing to map on a true-colour screen: 0 entries changed.
UINT RealizePalette(HDC dc);
// Changes only the entries flagged PC_RESERVED.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// With no entries given: the number of entries of the palette.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
// The system palette of a palette screen: the 10 first and 10 last static
// colours, black between them.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
BOOL UpdateColors(HDC dc);

// ---- Device-independent bitmaps ---------------------------------------------------------

// 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB or BI_BITFIELDS; run-length
// compressed bitmaps are refused (0). Source rows are counted from the
// bottom for bottom-up bitmaps; `bits` holds `lines` rows from `startScan`.
// Returns the number of lines given, 0 on a bad header.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT colorUse);
// Nearest-neighbour scaling; negative sizes mirror. SRCCOPY only.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetStretchBltMode(HDC dc, int mode);

// ---- This layer's own calls ---------------------------------------------------------------

// The 0x00RRGGBB value a colour paints with in this context (palette
// indices through its selected palette; out-of-range indices give entry 0).
uint32_t ZwinResolveColor(HDC dc, COLORREF color);
// Writes a window's framebuffer as an RGB PNG file. E_INVALIDARG for a
// window without one, E_FAIL when the file cannot be written.
HRESULT ZwinCaptureWindow(HWND hwnd, const char* path);
// Writes 0x00RRGGBB pixels (`pitch` pixels a row) as an RGB PNG file.
HRESULT ZwinWritePng(const char* path, const uint32_t* pixels, int width, int height, int pitch);
