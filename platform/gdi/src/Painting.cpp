// Painting into window framebuffers: device contexts, BeginPaint and
// EndPaint with erasing, FillRect, single pixels, and device-independent
// bitmaps copied or stretched into a context.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "GdiState.h"

namespace zgdi {
namespace {

// Bounds every bitmap side and destination extent, so the products of coordinates and sizes below
// stay far inside int64_t.
constexpr int64_t kMaxDibSide = 65536;

// Reads the pixels of a device-independent bitmap as 0x00RRGGBB.
class DibSource {
 public:
  // Checks the header and prepares reading. It needs a header of 40 to 1024 bytes, a positive
  // width, and a nonzero height (negative for rows stored top-down), both sides at most
  // kMaxDibSide. The bit count must be 1, 4, 8, 16, 24 or 32, with no compression except bit
  // fields at 16 or 32 bits. The bytes after the header must hold the masks and colour table it
  // reads.
  bool Open(const BITMAPINFO* info, UINT colorUse, HDC dc) {
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40 || h.biSize > 1024 || h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 ||
        std::llabs(h.biHeight) > kMaxDibSide) {
      return false;
    }
    bpp_ = h.biBitCount;
    if (bpp_ != 1 && bpp_ != 4 && bpp_ != 8 && bpp_ != 16 && bpp_ != 24 && bpp_ != 32) return false;
    bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && (bpp_ == 16 || bpp_ == 32))) return false;
    width = h.biWidth;
    height = static_cast<int>(std::llabs(h.biHeight));
    topDown = h.biHeight < 0;
    // Rows are padded to multiples of 4 bytes: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12
    // bytes.
    stride = ((static_cast<size_t>(width) * bpp_ + 31) / 32) * 4;
    const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    // The three masks are read just past the header; the colour-table pointer moves past them only
    // for a 40-byte header.
    if (bitfields) {
      uint32_t m[3];
      std::memcpy(m, table, sizeof(m));
      SetMasks(m[0], m[1], m[2]);
      if (h.biSize == 40) table += sizeof(m);
    } else if (bpp_ == 16) {
      // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8.
      SetMasks(0x7C00, 0x03E0, 0x001F);
    } else if (bpp_ == 32) {
      SetMasks(0x00FF0000, 0x0000FF00, 0x000000FF);
    }
    if (bpp_ <= 8) {
      // biClrUsed caps the table, with 0 meaning the full 1 << bpp: 4 bits with biClrUsed 0 give
      // 16 entries. The table is zeroed first, so pixel values past the used entries read as
      // black.
      uint32_t entries = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 1u << bpp_) : 1u << bpp_;
      std::fill(lut_, lut_ + 256, 0u);
      Palette palette;
      // With DIB_PAL_COLORS the table holds 16-bit indices into the context's selected palette, or
      // into the 20 static colours when the context or palette is unknown.
      if (colorUse == DIB_PAL_COLORS) {
        DeviceContext record;
        if (!FindDC(dc, &record) || !FindPalette(record.palette, &palette)) {
          palette.entries.assign(StaticColors(), StaticColors() + 20);
        }
      }
      for (uint32_t i = 0; i < entries; ++i) {
        if (colorUse == DIB_PAL_COLORS) {
          uint16_t index;
          std::memcpy(&index, table + i * 2, 2);
          // An index beyond the palette reads entry 0.
          if (index >= palette.entries.size()) index = 0;
          const PALETTEENTRY& e = palette.entries[index];
          lut_[i] = (static_cast<uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
        } else {
          const BYTE* q = table + i * 4;  // blue, green, red, reserved
          lut_[i] = (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
        }
      }
    }
    return true;
  }

  // `row` is one storage row, and x must lie below width. Sub-byte pixels come from the high bits
  // first: at 1 bit, x = 10 reads byte 1, bit 7 - 2 = 5; at 4 bits, an even x takes the high
  // nibble. 16-bit values are little-endian.
  uint32_t At(const BYTE* row, int x) const {
    switch (bpp_) {
      case 1: return lut_[(row[x >> 3] >> (7 - (x & 7))) & 1];
      case 4: return lut_[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
      case 8: return lut_[row[x]];
      case 24: return (static_cast<uint32_t>(row[x * 3 + 2]) << 16) | (row[x * 3 + 1] << 8) | row[x * 3];
      case 16: {
        uint32_t v = row[x * 2] | (row[x * 2 + 1] << 8);
        return Channels(v);
      }
      // 32 bits per pixel, the only count left after Open.
      default: {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return Channels(v);
      }
    }
  }

  int width = 0;
  int height = 0;
  bool topDown = false;
  size_t stride = 0;

 private:
  // A colour mask, split into the position of its lowest set bit and the mask shifted down to that
  // bit.
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
  };

  // 0x03E0 gives shift 5 and max 0x1F; a zero mask keeps max 0, which Scale reads as a channel
  // that is always 0.
  static Channel Make(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    c.max = mask >> c.shift;
    return c;
  }

  void SetMasks(uint32_t r, uint32_t g, uint32_t b) {
    red_ = Make(r);
    green_ = Make(g);
    blue_ = Make(b);
  }

  static uint32_t Scale(uint32_t v, const Channel& c) {
    if (!c.max) return 0;
    // Stretches the field to 0-255 with rounding: a 5-bit value of 16 gives (4080 + 15) / 31 =
    // 132, and 31 gives 255.
    return (((v & c.mask) >> c.shift) * 255 + c.max / 2) / c.max;
  }

  uint32_t Channels(uint32_t v) const { return (Scale(v, red_) << 16) | (Scale(v, green_) << 8) | Scale(v, blue_); }

  int bpp_ = 0;
  uint32_t lut_[256] = {};
  Channel red_, green_, blue_;
};

// The pitch counts pixels, not bytes. Nothing is checked here; callers keep x and y inside the
// target's limit.
uint32_t* PixelAt(const Target& t, int x, int y) {
  return t.fb.pixels + static_cast<size_t>(y) * t.fb.pitch + x;
}

// Fills the whole client area; FillRect clips this to the context's limit, so inside BeginPaint
// only the update rectangle is erased.
BOOL EraseWithBrush(HWND hwnd, HDC dc, HBRUSH brush) {
  RECT client;
  if (!GetClientRect(hwnd, &client)) return FALSE;
  return FillRect(dc, &client, brush) ? TRUE : FALSE;
}

// DefWindowProc erases with the class brush through this layer.
struct RegisterEraser {
  // Runs during static initialization of this file, so the handler is registered without any
  // explicit call.
  RegisterEraser() { ZwinSetEraseHandler(&EraseWithBrush); }
} g_registerEraser;

}  // namespace

// Fails for a screen context (no window), an unknown context, or a window without a framebuffer.
// The limit is the framebuffer's bounds, narrowed to the clip of a BeginPaint context, and every
// drawing call confines its writes to it.
bool TargetOf(HDC dc, Target* target) {
  if (!FindDC(dc, &target->dc) || !target->dc.hwnd) return false;
  if (!ZwinGetFramebuffer(target->dc.hwnd, &target->fb) || !target->fb.pixels) return false;
  target->hwnd = target->dc.hwnd;
  target->limit = RECT{0, 0, target->fb.width, target->fb.height};
  if (target->dc.clipped) target->limit = Intersect(target->limit, target->dc.clip);
  return true;
}

// Only the part inside the limit is marked dirty, so callers may pass their whole unclipped
// destination.
void Touched(const Target& target, const RECT& rect) {
  RECT r = Intersect(rect, target.limit);
  if (!IsEmptyRect(r)) ZwinMarkDirty(target.hwnd, &r);
}

}  // namespace zgdi

using namespace zgdi;

// A null window gives a screen context with no framebuffer; FillRect and the bitmap calls report
// success on it without drawing.
HDC GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  DeviceContext d;
  d.hwnd = hwnd;
  return AddDC(d);
}

// Same as GetDC: the window's framebuffer, with no clip.
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

// The window is presented only when the context existed; `hwnd` is not compared with the context's
// window.
int ReleaseDC(HWND hwnd, HDC dc) {
  if (!RemoveDC(dc)) return 0;
  if (hwnd) ZwinPresent(hwnd);
  return 1;
}

// Collects the pending update rectangle; with none pending the clip is empty, so all drawing
// through this context is discarded. WM_ERASEBKGND is sent after the context exists so the handler
// can paint through it, and fErase stays TRUE when the handler returns zero.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint || !IsWindow(hwnd)) return nullptr;
  RECT update;
  BOOL erase = FALSE;
  BOOL had = ZwinTakeUpdateRect(hwnd, &update, &erase);
  DeviceContext d;
  d.hwnd = hwnd;
  d.clipped = true;
  d.clip = had ? update : RECT{0, 0, 0, 0};
  HDC dc = AddDC(d);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = d.clip;
  if (erase) paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// Presents the window even when `paint` is null.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint) RemoveDC(paint->hdc);
  ZwinPresent(hwnd);
  return TRUE;
}

// Presents each window that has an open context, once.
BOOL GdiFlush() {
  for (HWND w : DCWindows()) ZwinPresent(w);
  return TRUE;
}

// A hollow brush succeeds without drawing; a screen context succeeds with no effect, and a window
// that has gone away fails. Colours resolve against the context's palette. For example,
// {-5,0,10,2} on a 100 by 100 framebuffer clips to {0,0,10,2}, which is 20 pixels.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Brush b;
  DeviceContext record;
  if (!rect || !FindDC(dc, &record) || !FindBrush(reinterpret_cast<HGDIOBJ>(brush), &b)) return 0;
  if (b.hollow) return 1;
  Target t;
  if (!TargetOf(dc, &t)) return record.hwnd ? 0 : 1;  // a gone window, or the screen
  uint32_t color = ZwinResolveColor(dc, b.color);
  RECT r = Intersect(*rect, t.limit);
  for (int y = r.top; y < r.bottom; ++y) std::fill(PixelAt(t, r.left, y), PixelAt(t, r.right, y), color);
  Touched(t, r);
  return 1;
}

// Points outside the limit, including outside a paint clip, give CLR_INVALID; the stored
// 0x00RRGGBB is turned back into a COLORREF.
COLORREF GetPixel(HDC dc, int x, int y) {
  Target t;
  if (!TargetOf(dc, &t) || x < t.limit.left || x >= t.limit.right || y < t.limit.top || y >= t.limit.bottom) {
    return CLR_INVALID;
  }
  uint32_t p = *PixelAt(t, x, y);
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

// Returns the colour actually stored, so a palette index comes back as its RGB value.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Target t;
  if (!TargetOf(dc, &t) || x < t.limit.left || x >= t.limit.right || y < t.limit.top || y >= t.limit.bottom) {
    return CLR_INVALID;
  }
  uint32_t p = ZwinResolveColor(dc, color);
  *PixelAt(t, x, y) = p;
  Touched(t, RECT{x, y, x + 1, y + 1});
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT colorUse) {
  DibSource src;
  DeviceContext record;
  if (!bits || lines == 0 || !FindDC(dc, &record) || !src.Open(info, colorUse, dc)) return 0;
  Target t;
  if (!TargetOf(dc, &t)) return record.hwnd ? 0 : static_cast<int>(lines);
  // Only the rows the bitmap has can be read from `bits`.
  int64_t available = startScan < static_cast<UINT>(src.height)
                          ? std::min<int64_t>(lines, static_cast<int64_t>(src.height) - startScan)
                          : 0;
  int64_t w = std::min<int64_t>(width, kMaxDibSide), h = std::min<int64_t>(height, kMaxDibSide);
  // jFirst and jEnd keep destination rows inside the limit. iFirst and iEnd do the same for
  // columns and also keep source columns between 0 and width: xDest = -3 with a limit starting at
  // 0 makes iFirst 3.
  int64_t jFirst = std::max<int64_t>(0, t.limit.top - static_cast<int64_t>(yDest));
  int64_t jEnd = std::min<int64_t>(h, t.limit.bottom - static_cast<int64_t>(yDest));
  int64_t iFirst = std::max<int64_t>({0, t.limit.left - static_cast<int64_t>(xDest), -static_cast<int64_t>(xSrc)});
  int64_t iEnd = std::min<int64_t>({w, t.limit.right - static_cast<int64_t>(xDest), src.width - static_cast<int64_t>(xSrc)});
  const BYTE* base = static_cast<const BYTE*>(bits);
  for (int64_t j = jFirst; j < jEnd; ++j) {
    // Bottom-up storage puts the last destination row on storage row ySrc: with h = 4, j = 3 reads
    // ySrc and j = 0 reads ySrc + 3.
    int64_t s = src.topDown ? ySrc + j : ySrc + (h - 1 - j);  // storage row
    // Rows outside the supplied band or the bitmap are left untouched.
    if (s < startScan || s - startScan >= available || s >= src.height) continue;
    const BYTE* row = base + static_cast<size_t>(s - startScan) * src.stride;
    uint32_t* out = PixelAt(t, 0, static_cast<int>(yDest + j));
    for (int64_t i = iFirst; i < iEnd; ++i) out[xDest + i] = src.At(row, static_cast<int>(xSrc + i));
  }
  // The whole destination is passed; Touched clips it.
  Touched(t, RECT{xDest, yDest, static_cast<LONG>(xDest + w), static_cast<LONG>(yDest + h)});
  return static_cast<int>(lines);
}

// Only SRCCOPY is supported, and every extent must be nonzero; a negative width or height mirrors
// that axis. Returns the source height on success and for a screen context.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DibSource src;
  DeviceContext record;
  if (!bits || rop != SRCCOPY || destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0 ||
      !FindDC(dc, &record) || !src.Open(info, usage, dc)) {
    return 0;
  }
  int64_t dw = std::min<int64_t>(std::llabs(destWidth), kMaxDibSide);
  int64_t dh = std::min<int64_t>(std::llabs(destHeight), kMaxDibSide);
  int64_t sw = std::llabs(srcWidth), sh = std::llabs(srcHeight);
  Target t;
  if (!TargetOf(dc, &t)) return record.hwnd ? 0 : static_cast<int>(sh);
  // The left edge, whatever the sign: xDest 10 with destWidth -4 gives 6. The same holds for the
  // other three edges.
  int64_t dx0 = std::min<int64_t>(xDest, static_cast<int64_t>(xDest) + destWidth);
  int64_t dy0 = std::min<int64_t>(yDest, static_cast<int64_t>(yDest) + destHeight);
  int64_t sx0 = std::min<int64_t>(xSrc, static_cast<int64_t>(xSrc) + srcWidth);
  int64_t sy0 = std::min<int64_t>(ySrc, static_cast<int64_t>(ySrc) + srcHeight);
  // Mirroring happens when exactly one of the two extents is negative; two negatives cancel.
  bool flipX = (destWidth < 0) != (srcWidth < 0);
  bool flipY = (destHeight < 0) != (srcHeight < 0);
  const BYTE* base = static_cast<const BYTE*>(bits);
  for (int64_t j = 0; j < dh; ++j) {
    int64_t y = dy0 + j;
    if (y < t.limit.top || y >= t.limit.bottom) continue;
    // Nearest neighbour at pixel centres: sh 2 and dh 4 give v = 0, 0, 1, 1 for j = 0 to 3. The
    // products stay below 2^48 because dh is capped and sh fits in 31 bits.
    int64_t v = (2 * j + 1) * sh / (2 * dh);
    if (flipY) v = sh - 1 - v;
    // Maps to the storage row as in SetDIBitsToDevice; rows or columns that fall outside the
    // bitmap are skipped.
    int64_t s = src.topDown ? sy0 + v : sy0 + sh - 1 - v;
    if (s < 0 || s >= src.height) continue;
    const BYTE* row = base + static_cast<size_t>(s) * src.stride;
    uint32_t* out = PixelAt(t, 0, static_cast<int>(y));
    for (int64_t i = 0; i < dw; ++i) {
      int64_t x = dx0 + i;
      if (x < t.limit.left || x >= t.limit.right) continue;
      int64_t u = (2 * i + 1) * sw / (2 * dw);
      if (flipX) u = sw - 1 - u;
      int64_t sx = sx0 + u;
      if (sx < 0 || sx >= src.width) continue;
      out[x] = src.At(row, static_cast<int>(sx));
    }
  }
  // The full destination, which Touched clips.
  Touched(t, RECT{static_cast<LONG>(dx0), static_cast<LONG>(dy0), static_cast<LONG>(dx0 + dw),
                  static_cast<LONG>(dy0 + dh)});
  return static_cast<int>(sh);
}
