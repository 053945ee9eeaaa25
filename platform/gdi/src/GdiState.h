// The objects of the painting layer: device contexts, brushes and palettes,
// each under its own handle, and the colour rules they share.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "win/gdi.h"
#include "win/zwin_user.h"

namespace zgdi {

struct Brush {
  COLORREF color = 0;
  bool hollow = false;
};

struct Palette {
  std::vector<PALETTEENTRY> entries;
};

struct DeviceContext {
  HWND hwnd = nullptr;  // NULL: the screen
  HPALETTE palette = nullptr;
  HGDIOBJ brush = nullptr;
  bool clipped = false;  // a paint context draws inside its update rectangle
  RECT clip{};
  int stretchMode = BLACKONWHITE;
};

// The tables, guarded by one mutex; DC lookups copy the record out.
std::mutex& Mutex();
bool FindDC(HDC dc, DeviceContext* out);
bool FindBrush(HGDIOBJ brush, Brush* out);
bool FindPalette(HPALETTE palette, Palette* out);
HDC AddDC(const DeviceContext& dc);
void SetDCPalette(HDC dc, HPALETTE palette);
void SetDCBrush(HDC dc, HGDIOBJ brush);
void SetDCStretchMode(HDC dc, int mode);
bool RemoveDC(HDC dc);
// The windows that have a device context.
std::vector<HWND> DCWindows();

// The 20 static colours of the default palette.
const PALETTEENTRY* StaticColors();

// A window's framebuffer and the part of it a context may draw on (client
// coordinates), or false for the screen or a gone window.
struct Target {
  HWND hwnd;
  ZwinFramebuffer fb;
  RECT limit;  // inside the framebuffer and the clip
  DeviceContext dc;
};
bool TargetOf(HDC dc, Target* target);
void Touched(const Target& target, const RECT& rect);

RECT Intersect(const RECT& a, const RECT& b);
bool IsEmptyRect(const RECT& r);

}  // namespace zgdi
