// Handles of the painting layer: device contexts, brushes, palettes and the
// stock objects; palette data, colour resolution and the device's answers.
#include <algorithm>
#include <climits>
#include <cstring>

#include "GdiState.h"

namespace zgdi {
namespace {

// Every device context, created brush and created palette, keyed by its handle value. Both
// counters only grow, in steps of 0x10, so a deleted handle is never issued again. Brushes and
// palettes draw from the one nextObject counter, so a handle value sits in at most one of the two
// maps.
struct Tables {
  std::map<uintptr_t, DeviceContext> dcs;
  std::map<uintptr_t, Brush> brushes;
  std::map<uintptr_t, Palette> palettes;
  uintptr_t nextDC = 0x00050010;
  uintptr_t nextObject = 0x00060010;
};

// Allocated once and never freed, so the tables outlive other static objects; every access below
// happens with Mutex() held.
Tables& T() {
  static Tables* tables = new Tables();
  return *tables;
}

// Stock objects have fixed handles below the created ones.
constexpr uintptr_t kStockBase = 0x00040000;
// Stock object n gets kStockBase + n * 0x10; for example, object 3 maps to 0x00040030.
uintptr_t StockHandle(int object) { return kStockBase + static_cast<uintptr_t>(object) * 0x10; }
// Accepts 32 slots, 0x00040000 up to 0x000401FF, which lie below both counters in Tables, so a
// stock handle can never equal a created one.
bool IsStock(uintptr_t h) { return h >= kStockBase && h < kStockBase + 0x10 * 32; }

// The 20 static colours: the entries of the default palette, the fallback for DIB_PAL_COLORS, and
// slots 0-9 and 246-255 of the system palette.
constexpr PALETTEENTRY kStatic[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// The index is computed before the range test; a value below kStockBase wraps around as unsigned,
// but IsStock rejects it first. Only stock indices up to NULL_BRUSH are brushes: the null brush is
// hollow with colour 0, and the others take their colour from kColors by index.
bool StockBrush(uintptr_t h, Brush* out) {
  static const COLORREF kColors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64), RGB(0, 0, 0)};
  int index = static_cast<int>((h - kStockBase) / 0x10);
  if (!IsStock(h) || index > NULL_BRUSH) return false;
  out->hollow = index == NULL_BRUSH;
  out->color = index == NULL_BRUSH ? 0 : kColors[index];
  return true;
}

// Packs as 0x00RRGGBB, the framebuffer's pixel layout; Xrgb(1, 2, 3) is 0x010203.
uint32_t Xrgb(BYTE r, BYTE g, BYTE b) { return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b; }

// Called with the mutex held.
std::vector<PALETTEENTRY>* PaletteEntries(uintptr_t h) {
  // A mutable copy of kStatic that stands for the default palette; SetPaletteEntries refuses it,
  // but AnimatePalette reaches it through this pointer.
  static std::vector<PALETTEENTRY> defaults(kStatic, kStatic + 20);
  if (h == StockHandle(DEFAULT_PALETTE)) return &defaults;
  auto it = T().palettes.find(h);
  // The returned pointer aims into the map, so it is good only while the lock is held and the
  // palette is not deleted.
  return it == T().palettes.end() ? nullptr : &it->second.entries;
}

}  // namespace

// One lock for all the tables; like the tables, it is never destroyed.
std::mutex& Mutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

const PALETTEENTRY* StaticColors() { return kStatic; }

// Copies the record out so the caller can read it after the lock is released; the copy does not
// follow later changes.
bool FindDC(HDC dc, DeviceContext* out) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = T().dcs.find(reinterpret_cast<uintptr_t>(dc));
  if (it == T().dcs.end()) return false;
  *out = it->second;
  return true;
}

// Stock brushes are computed, not stored, so they need no lock.
bool FindBrush(HGDIOBJ brush, Brush* out) {
  uintptr_t h = reinterpret_cast<uintptr_t>(brush);
  if (StockBrush(h, out)) return true;
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = T().brushes.find(h);
  if (it == T().brushes.end()) return false;
  *out = it->second;
  return true;
}

bool FindPalette(HPALETTE palette, Palette* out) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto* entries = PaletteEntries(reinterpret_cast<uintptr_t>(palette));
  if (!entries) return false;
  out->entries = *entries;
  return true;
}

// The brush and palette of `dc` are replaced: each new context starts with the default palette and
// the white stock brush. The first context gets 0x00050010, the next 0x00050020.
HDC AddDC(const DeviceContext& dc) {
  std::lock_guard<std::mutex> lock(Mutex());
  uintptr_t h = T().nextDC;
  T().nextDC += 0x10;
  DeviceContext record = dc;
  record.palette = reinterpret_cast<HPALETTE>(StockHandle(DEFAULT_PALETTE));
  record.brush = reinterpret_cast<HGDIOBJ>(StockHandle(WHITE_BRUSH));
  T().dcs[h] = record;
  return reinterpret_cast<HDC>(h);
}

// This setter and the two below do nothing for an unknown context.
void SetDCPalette(HDC dc, HPALETTE palette) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = T().dcs.find(reinterpret_cast<uintptr_t>(dc));
  if (it != T().dcs.end()) it->second.palette = palette;
}

void SetDCBrush(HDC dc, HGDIOBJ brush) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = T().dcs.find(reinterpret_cast<uintptr_t>(dc));
  if (it != T().dcs.end()) it->second.brush = brush;
}

void SetDCStretchMode(HDC dc, int mode) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = T().dcs.find(reinterpret_cast<uintptr_t>(dc));
  if (it != T().dcs.end()) it->second.stretchMode = mode;
}

// True only when the context existed, so a second release of the same handle returns false.
bool RemoveDC(HDC dc) {
  std::lock_guard<std::mutex> lock(Mutex());
  return T().dcs.erase(reinterpret_cast<uintptr_t>(dc)) != 0;
}

// Lists each non-null window with at least one open context once, in order of context handle.
std::vector<HWND> DCWindows() {
  std::lock_guard<std::mutex> lock(Mutex());
  std::vector<HWND> out;
  for (auto& e : T().dcs) {
    if (e.second.hwnd && std::find(out.begin(), out.end(), e.second.hwnd) == out.end()) out.push_back(e.second.hwnd);
  }
  return out;
}

// An empty overlap is returned as all zeros: {0,0,10,10} and {20,20,30,30} give {20,20,10,10},
// which is empty, so the result is {0,0,0,0}.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (IsEmptyRect(r)) return RECT{0, 0, 0, 0};
  return r;
}

// Right and bottom are exclusive, so a rectangle of zero width or height is empty, as is an
// inverted one.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace zgdi

using namespace zgdi;

// A high byte of 0x01 marks a palette index in the low 16 bits. With any other high byte, that
// byte is ignored and the colour is taken from its red, green and blue bytes. FindDC runs before
// the lock is taken because it locks the same non-recursive mutex itself.
uint32_t ZwinResolveColor(HDC dc, COLORREF color) {
  switch (color >> 24) {
    case 0x01: {
      DeviceContext record;
      HPALETTE palette = FindDC(dc, &record) ? record.palette : nullptr;
      std::lock_guard<std::mutex> lock(Mutex());
      // An unknown context or palette falls back to the default palette, and an out-of-range index
      // falls back to entry 0. For example, 0x01000005 with the default palette gives kStatic[5],
      // {128,0,128}, so 0x800080.
      auto* entries = PaletteEntries(reinterpret_cast<uintptr_t>(palette));
      if (!entries) entries = PaletteEntries(StockHandle(DEFAULT_PALETTE));
      size_t index = color & 0xFFFF;
      if (index >= entries->size()) index = 0;
      const PALETTEENTRY& e = (*entries)[index];
      return Xrgb(e.peRed, e.peGreen, e.peBlue);
    }
    default:
      return Xrgb(GetRValue(color), GetGValue(color), GetBValue(color));
  }
}

// Cannot fail. The colour is stored as given and resolved only when painting, so a palette-index
// colour follows whatever palette is selected then.
HBRUSH CreateSolidBrush(COLORREF color) {
  std::lock_guard<std::mutex> lock(Mutex());
  uintptr_t h = T().nextObject;
  T().nextObject += 0x10;
  T().brushes[h] = Brush{color, false};
  return reinterpret_cast<HBRUSH>(h);
}

// Only the brushes from WHITE_BRUSH to NULL_BRUSH and DEFAULT_PALETTE exist; any other number
// gives null.
HGDIOBJ GetStockObject(int object) {
  if ((object >= WHITE_BRUSH && object <= NULL_BRUSH) || object == DEFAULT_PALETTE) {
    return reinterpret_cast<HGDIOBJ>(StockHandle(object));
  }
  return nullptr;
}

// Stock objects are never removed but report success. A created handle lives in at most one map,
// so the sum of the two erase counts is 1 when it was deleted and 0 when it was unknown.
BOOL DeleteObject(HGDIOBJ object) {
  uintptr_t h = reinterpret_cast<uintptr_t>(object);
  if (IsStock(h)) return TRUE;
  std::lock_guard<std::mutex> lock(Mutex());
  return (T().brushes.erase(h) + T().palettes.erase(h)) != 0 ? TRUE : FALSE;
}

// Only brushes can be selected; a palette or an unknown object returns null and changes nothing.
// On success the previous brush is returned.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext record;
  Brush brush;
  if (!FindDC(dc, &record) || !FindBrush(object, &brush)) return nullptr;
  SetDCBrush(dc, object);
  return record.brush;
}

// The context is not consulted: every context reports a 32-bit, 96-dpi raster display without a
// hardware palette, sized by the system metrics. Unlisted indices give 0.
int GetDeviceCaps(HDC, int index) {
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    default: return 0;
  }
}

// From 1 to 1024 entries are accepted, else null. The entries are copied, so the caller's
// LOGPALETTE may be freed afterwards.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 1024) return nullptr;
  std::lock_guard<std::mutex> lock(Mutex());
  uintptr_t h = T().nextObject;
  T().nextObject += 0x10;
  T().palettes[h].entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return reinterpret_cast<HPALETTE>(h);
}

// The third argument is ignored. Any palette FindPalette knows can be selected, the default one
// included; the previous palette is returned.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  DeviceContext record;
  Palette p;
  if (!FindDC(dc, &record) || !FindPalette(palette, &p)) return nullptr;
  SetDCPalette(dc, palette);
  return record.palette;
}

// Nothing is mapped, so no entries are ever reported as changed.
UINT RealizePalette(HDC) { return 0; }

// The count is clamped to the palette's end: 16 entries, start 10 and count 20 give n = 6. Only
// entries whose current flags hold PC_RESERVED take the new value, and TRUE is returned even when
// none did.
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto* e = PaletteEntries(reinterpret_cast<uintptr_t>(palette));
  if (!e || !entries || start >= e->size()) return FALSE;
  UINT n = std::min<UINT>(count, static_cast<UINT>(e->size()) - start);
  for (UINT i = 0; i < n; ++i) {
    if ((*e)[start + i].peFlags & PC_RESERVED) (*e)[start + i] = entries[i];
  }
  return TRUE;
}

// The default palette cannot change. Returns how many entries were copied, with the same clamping
// as AnimatePalette.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  if (reinterpret_cast<uintptr_t>(palette) == StockHandle(DEFAULT_PALETTE)) return 0;
  std::lock_guard<std::mutex> lock(Mutex());
  auto* e = PaletteEntries(reinterpret_cast<uintptr_t>(palette));
  if (!e || !entries || start >= e->size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(e->size()) - start);
  std::copy(entries, entries + n, e->begin() + start);
  return n;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto* e = PaletteEntries(reinterpret_cast<uintptr_t>(palette));
  if (!e) return 0;
  // A null buffer asks for the number of entries.
  if (!entries) return static_cast<UINT>(e->size());
  if (start >= e->size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(e->size()) - start);
  std::copy(e->begin() + start, e->begin() + start + n, entries);
  return n;
}

// Returns CLR_INVALID for an unknown palette. A palette-index colour is clamped to the last entry:
// index 300 on 256 entries gives 255.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto* e = PaletteEntries(reinterpret_cast<uintptr_t>(palette));
  if (!e) return CLR_INVALID;
  if ((color >> 24) == 0x01) return std::min<UINT>(color & 0xFFFF, static_cast<UINT>(e->size()) - 1);
  // Otherwise picks the nearest entry by squared distance over red, green and blue. The distance
  // is at most 3 * 255 * 255 = 195075, so int cannot overflow, and on a tie the lower index wins.
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int bestDistance = INT_MAX;
  for (size_t i = 0; i < e->size(); ++i) {
    int dr = (*e)[i].peRed - r, dg = (*e)[i].peGreen - g, db = (*e)[i].peBlue - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

// A fixed 256-slot system palette, whatever the context; a null buffer asks for its size.
UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, LPPALETTEENTRY entries) {
  if (!entries) return 256;
  if (start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < n; ++i) {
    UINT index = start + i;
    PALETTEENTRY e{0, 0, 0, 0};
    if (index < 10) e = kStatic[index];
    // Slots 246-255 take the last ten static colours (246 - 236 = 10, 255 - 236 = 19); the slots
    // between stay black.
    if (index >= 246) e = kStatic[index - 236];
    entries[i] = e;
  }
  return n;
}

// Nothing is redrawn; success is reported.
BOOL UpdateColors(HDC) { return TRUE; }

// Returns 0 and changes nothing for an unknown context or a mode outside BLACKONWHITE to HALFTONE;
// otherwise returns the mode that was set before.
int SetStretchBltMode(HDC dc, int mode) {
  DeviceContext record;
  if (!FindDC(dc, &record) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  SetDCStretchMode(dc, mode);
  return record.stretchMode;
}
