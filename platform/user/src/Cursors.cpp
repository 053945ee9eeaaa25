// Cursors: the system cursors, cursors made from AND/XOR masks or read from
// cursor files, the current cursor and the show counter, the pointer's
// position and its confinement. Everything is kept as a record; SDL shows it
// when the SDL back end runs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "UserState.h"

namespace zwin {
namespace {

// Holds a cursor handle's image next to the SDL cursor made from it; `sdl` stays null when the SDL
// back end is not running or SDL could not make the cursor.
struct CursorRecord {
  ZwinCursorImage image;
  SDL_Cursor* sdl = nullptr;
};

// Handles are keys into `cursors`, starting at `next` and growing by 0x10 for each new cursor.
// `system` keeps one shared handle per system id. `everSet` tells GetCursor whether the arrow
// default still has to be chosen. The pointer is shown only while `showCount` is zero or more.
struct CursorState {
  std::map<uintptr_t, CursorRecord> cursors;
  std::map<int, HCURSOR> system;
  uintptr_t next = 0x00020010;
  HCURSOR current = nullptr;
  bool everSet = false;
  int showCount = 0;
  bool clipped = false;
  RECT clip{};
  HWND clipWindow = nullptr;
};

// Made on the heap and never destroyed, so the state stays usable even while other statics are
// torn down at exit.
CursorState& C() {
  static CursorState* state = new CursorState();
  return *state;
}

// SDL calls are made only when the SDL back end was chosen and its video is initialised, so that
// after ZwinShutdown stops video no cursor call reaches SDL.
bool SdlRunning() { return S().backend == ZwinBackend::Sdl && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Each record gets a fresh handle: with no cursor added yet the first handle is 0x00020010, and
// the next is 0x00020020.
HCURSOR AddCursor(CursorRecord record) {
  CursorState& c = C();
  HCURSOR h = reinterpret_cast<HCURSOR>(c.next);
  c.next += 0x10;
  c.cursors[reinterpret_cast<uintptr_t>(h)] = std::move(record);
  return h;
}

CursorRecord* Find(HCURSOR h) {
  auto it = C().cursors.find(reinterpret_cast<uintptr_t>(h));
  return it == C().cursors.end() ? nullptr : &it->second;
}

// Ids without a case of their own, including unknown ones, get SDL's arrow.
SDL_SystemCursor SdlSystemCursor(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32640:
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;  // arrow, up arrow, icon, help
  }
}

// LoadCursorA accepts only these ids; any other number gives a null handle instead of a new
// record.
bool KnownSystemCursor(int id) {
  static const int kIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                             32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// The first request for an id makes the record and caches its handle in `system`, so later
// requests and DestroyCursor see the same shared handle.
HCURSOR SystemCursor(int id) {
  CursorState& c = C();
  auto it = c.system.find(id);
  if (it != c.system.end()) return it->second;
  CursorRecord r;
  r.image.width = r.image.height = 32;
  r.image.system = true;
  r.image.systemId = id;
  if (SdlRunning()) r.sdl = SDL_CreateSystemCursor(SdlSystemCursor(id));  // NULL: no cursor support
  HCURSOR h = AddCursor(std::move(r));
  c.system[id] = h;
  return h;
}

// The record is stored even when SDL could not make a cursor, so the handle still works for
// GetCursor, SetCursor and ZwinGetCursorImage.
HCURSOR MakeCursor(ZwinCursorImage image) {
  CursorRecord r;
  if (SdlRunning()) {
    if (image.color) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height,
                                                                32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (surface) {
        r.sdl = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
        SDL_FreeSurface(surface);
      }
    } else {
      r.sdl = SDL_CreateCursor(image.data.data(), image.mask.data(), image.width, image.height, image.hotX,
                               image.hotY);
    }
  }
  r.image = std::move(image);
  return AddCursor(std::move(r));
}

// Little-endian reads, the byte order of the cursor file formats.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Bits are taken from the most significant end, so pixel 0 is bit 7 of byte 0.
bool Bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// One image of an icon or cursor directory (the layout of .CUR and .ICO).
bool ParseIconDirectory(const uint8_t* d, size_t n, ZwinCursorImage* out) {
  // The six-byte directory header plus one 16-byte entry make the 22-byte minimum; only the first
  // image in the directory is read.
  if (n < 22 || U16(d) != 0) return false;
  uint16_t type = U16(d + 2);
  if ((type != 1 && type != 2) || U16(d + 4) == 0) return false;
  const uint8_t* entry = d + 6;
  // Only cursor directories (type 2) carry a hot spot in the entry; icons get 0, 0.
  int hotX = type == 2 ? U16(entry + 4) : 0;
  int hotY = type == 2 ? U16(entry + 6) : 0;
  uint32_t size = U32(entry + 8), offset = U32(entry + 12);
  if (offset >= n || size > n - offset) return false;
  const uint8_t* img = d + offset;
  size_t len = size;
  if (len >= 8 && std::memcmp(img, "\x89PNG", 4) == 0) return false;  // PNG cursors are not read
  if (len < 40) return false;
  uint32_t headerSize = U32(img);
  if (headerSize < 40 || headerSize > len) return false;
  int32_t width = static_cast<int32_t>(U32(img + 4));
  int32_t height = static_cast<int32_t>(U32(img + 8));
  uint16_t bpp = U16(img + 14);
  uint32_t compression = U32(img + 16);
  uint32_t colorsUsed = U32(img + 32);
  // The bitmap height counts the XOR and the AND mask together, which is why it may reach 512
  // while only half of it is image rows.
  if (compression != 0 || width < 1 || width > 256 || height < 2 || height > 512) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  int rows = height / 2;
  // Palette entries take four bytes each; a `colorsUsed` of 0 means the full 2^bpp entries.
  uint32_t palette = bpp <= 8 ? (colorsUsed ? colorsUsed : (1u << bpp)) : 0;
  if (palette > 256) return false;
  // Rows are padded to four bytes. For a 32 x 32 one-bit image: xorStride 4, andStride 4, palette
  // 2, so need = 40 + 8 + 8 * 32 = 304 bytes.
  size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t need = headerSize + palette * 4 + (xorStride + andStride) * rows;
  if (need > len) return false;
  const uint8_t* pal = img + headerSize;
  const uint8_t* xorBits = pal + palette * 4;
  const uint8_t* andBits = xorBits + xorStride * rows;

  ZwinCursorImage image{};
  image.height = rows;
  image.hotX = std::clamp(hotX, 0, width - 1);
  // A hot spot outside the image is pulled onto its edge.
  image.hotY = std::clamp(hotY, 0, rows - 1);
  if (bpp == 1) {
    std::vector<uint8_t> xorCopy(xorBits, xorBits + xorStride * rows);
    // A palette whose first colour is the lighter one swaps the meaning of
    // the XOR bits.
    auto luma = [&](int i) { return pal[i * 4] + pal[i * 4 + 1] + pal[i * 4 + 2]; };
    // `luma` adds the blue, green and red bytes of a palette entry.
    if (palette >= 2 && luma(0) > luma(1)) {
      for (auto& b : xorCopy) b = static_cast<uint8_t>(~b);
    }
    ZwinCursorMasksToSdl(andBits, xorCopy.data(), width, rows, static_cast<int>(xorStride), true, &image.data,
                         &image.mask);
    // Matches the padded row width that ZwinCursorMasksToSdl produced.
    image.width = (width + 7) & ~7;
  } else {
    image.color = true;
    image.width = width;
    image.argb.resize(static_cast<size_t>(width) * rows);
    bool hasAlpha = false;
    // A 32-bit image whose alpha bytes are all zero is treated as having no alpha, and its AND
    // mask decides transparency instead.
    if (bpp == 32) {
      for (int y = 0; y < rows && !hasAlpha; ++y) {
        for (int x = 0; x < width; ++x) {
          if (xorBits[y * xorStride + x * 4 + 3] != 0) {
            hasAlpha = true;
            break;
          }
        }
      }
    }
    for (int y = 0; y < rows; ++y) {
      // Bitmap rows are stored bottom row first; y counts from the top of the output.
      const uint8_t* row = xorBits + (rows - 1 - y) * xorStride;
      const uint8_t* andRow = andBits + (rows - 1 - y) * andStride;
      for (int x = 0; x < width; ++x) {
        uint32_t b, g, r, a = 0xFF;
        if (bpp == 32 || bpp == 24) {
          const uint8_t* p = row + x * (bpp / 8);
          b = p[0];
          g = p[1];
          r = p[2];
          if (hasAlpha) a = p[3];
        } else {
          // At four bits the even pixel is in the high nibble.
          uint32_t index = bpp == 8 ? row[x] : (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
          // An index beyond the palette falls back to entry 0.
          if (index >= palette) index = 0;
          b = pal[index * 4];
          g = pal[index * 4 + 1];
          r = pal[index * 4 + 2];
        }
        if (!hasAlpha && Bit(andRow, x)) a = 0;  // screen shows through
        // Packed as 0xAARRGGBB, top row first, as ZwinCursorImage::argb expects.
        image.argb[static_cast<size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
  }
  *out = std::move(image);
  return true;
}

// The first frame of an animated cursor (RIFF "ACON", LIST "fram", "icon").
bool ParseAnimated(const uint8_t* d, size_t n, ZwinCursorImage* out) {
  // The chunk walk ends at the RIFF size plus its 8-byte header or at the file's end, whichever
  // comes first; it starts at 12, after "RIFF", the size and "ACON". The caller has already
  // checked that 12 bytes are there.
  size_t end = std::min(n, static_cast<size_t>(U32(d + 4)) + 8);
  size_t at = 12;
  while (at + 8 <= end) {
    uint32_t len = U32(d + at + 4);
    if (len > end - at - 8) return false;
    // Only the first "LIST" chunk of type "fram" is searched, and only its first "icon" chunk is
    // parsed.
    if (std::memcmp(d + at, "LIST", 4) == 0 && len >= 4 && std::memcmp(d + at + 8, "fram", 4) == 0) {
      size_t sub = at + 12, subEnd = at + 8 + len;
      while (sub + 8 <= subEnd) {
        uint32_t sublen = U32(d + sub + 4);
        if (sublen > subEnd - sub - 8) return false;
        if (std::memcmp(d + sub, "icon", 4) == 0) return ParseIconDirectory(d + sub + 8, sublen, out);
        // Chunks of odd length are followed by one pad byte.
        sub += 8 + sublen + (sublen & 1);
      }
      return false;
    }
    at += 8 + len + (len & 1);
  }
  return false;
}

bool ReadFile(const char* name, std::vector<uint8_t>* bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    // Names from the original platform may use backslashes.
    std::string unix = name;
    std::replace(unix.begin(), unix.end(), '\\', '/');
    in.open(unix, std::ios::binary);
    if (!in) return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // Empty files and files over 16 MiB are refused before anything is read.
  if (size <= 0 || size > (16 << 20)) return false;
  in.seekg(0);
  bytes->resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes->data()), size));
}

// A point covered by several visible top-level windows goes to the active one when it is among
// them, otherwise to the first in list order.
std::shared_ptr<Window> WindowAt(int x, int y) {
  std::shared_ptr<Window> found;
  for (auto& w : TopLevelWindows()) {
    if (!w->visible || w->destroying) continue;
    RECT c = ClientRectOnScreen(*w);
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
      if (!found || w->hwnd == S().active) found = w;
    }
  }
  return found;
}

}  // namespace

// With SDL running, the pointer is hidden while the show counter is negative or no cursor is
// current; a current cursor without an SDL cursor leaves SDL's cursor as it was.
void ApplyCursorToSdl() {
  if (!SdlRunning()) return;
  CursorState& c = C();
  CursorRecord* r = Find(c.current);
  if (r && r->sdl) SDL_SetCursor(r->sdl);
  SDL_ShowCursor(c.showCount >= 0 && c.current ? SDL_ENABLE : SDL_DISABLE);
}

// SDL cursors and the window's mouse rectangle are released while SDL may still run, then the
// whole state goes back to its start, including the handle counter and the show counter.
void ResetCursors() {
  CursorState& c = C();
  for (auto& e : c.cursors) {
    if (e.second.sdl && SdlRunning()) SDL_FreeCursor(e.second.sdl);
  }
  if (c.clipWindow) {
    if (auto w = FindWindowRecord(c.clipWindow)) {
      if (w->sdl) SDL_SetWindowMouseRect(w->sdl, nullptr);
    }
  }
  c = CursorState();
}

}  // namespace zwin

using namespace zwin;

void ZwinCursorMasksToSdl(const uint8_t* andMask, const uint8_t* xorMask, int width, int height, int rowBytes,
                          bool bottomUp, std::vector<uint8_t>* data, std::vector<uint8_t>* mask) {
  data->clear();
  mask->clear();
  // Bad input leaves both vectors empty; rows must hold at least `width` bits.
  if (!andMask || !xorMask || width <= 0 || height <= 0 || rowBytes * 8 < width) return;
  int padded = (width + 7) & ~7;
  int outRow = padded / 8;
  data->assign(static_cast<size_t>(outRow) * height, 0);
  mask->assign(static_cast<size_t>(outRow) * height, 0);
  for (int y = 0; y < height; ++y) {
    // Output rows are always top row first, whichever order the input had.
    int src = bottomUp ? height - 1 - y : y;
    const uint8_t* a = andMask + static_cast<size_t>(src) * rowBytes;
    const uint8_t* x = xorMask + static_cast<size_t>(src) * rowBytes;
    for (int i = 0; i < width; ++i) {
      bool andBit = Bit(a, i), xorBit = Bit(x, i);
      uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
      size_t at = static_cast<size_t>(y) * outRow + (i >> 3);
      // Traced per pixel: AND 1 with XOR 0 gives mask 0 and data 0; AND 0 with XOR 0 gives mask 1
      // and data 1; AND 0 with XOR 1 gives mask 1 and data 0; AND 1 with XOR 1 gives mask 0 and
      // data 1.
      if (!andBit) (*mask)[at] |= bit;
      if (!(andBit ^ xorBit)) (*data)[at] |= bit;
    }
  }
}

bool ZwinGetCursorImage(HCURSOR cursor, ZwinCursorImage* image) {
  CursorRecord* r = Find(cursor);
  if (!r || !image) return false;
  *image = r->image;
  return true;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  EnsureStarted();
  // Only the system cursors are served: a module handle or a string name gives a null handle.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;  // no cursor resources here
  int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  if (!KnownSystemCursor(id)) return nullptr;
  return SystemCursor(id);
}

HCURSOR LoadCursorFromFileA(LPCSTR fileName) {
  EnsureStarted();
  if (!fileName) return nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadFile(fileName, &bytes)) return nullptr;
  ZwinCursorImage image;
  // A RIFF file of form "ACON" is read as an animated cursor; anything else is read as a cursor or
  // icon directory.
  bool ok = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                    std::memcmp(bytes.data() + 8, "ACON", 4) == 0
                ? ParseAnimated(bytes.data(), bytes.size(), &image)
                : ParseIconDirectory(bytes.data(), bytes.size(), &image);
  return ok ? MakeCursor(std::move(image)) : nullptr;
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  EnsureStarted();
  if (!andPlane || !xorPlane || width < 1 || width > 256 || height < 1 || height > 256) return nullptr;
  ZwinCursorImage image{};
  // Rows of the planes are padded to two bytes, so a width of 20 gives 4 bytes per row.
  int rowBytes = ((width + 15) / 16) * 2;
  ZwinCursorMasksToSdl(static_cast<const uint8_t*>(andPlane), static_cast<const uint8_t*>(xorPlane), width,
                       height, rowBytes, false, &image.data, &image.mask);
  image.width = (width + 7) & ~7;
  image.height = height;
  image.hotX = std::clamp(hotX, 0, width - 1);
  image.hotY = std::clamp(hotY, 0, height - 1);
  return MakeCursor(std::move(image));
}

BOOL DestroyCursor(HCURSOR cursor) {
  CursorState& c = C();
  CursorRecord* r = Find(cursor);
  if (!r) return FALSE;
  // System handles are shared through the cache in `system`, so destroying one only reports
  // success.
  if (r->image.system) return TRUE;  // shared cursors stay
  if (c.current == cursor) {
    c.current = nullptr;
    // The current cursor is switched to SDL's default before its SDL cursor is freed below, so
    // that SDL never keeps showing a freed cursor.
    if (SdlRunning()) SDL_SetCursor(SDL_GetDefaultCursor());
    ApplyCursorToSdl();
  }
  if (r->sdl && SdlRunning()) SDL_FreeCursor(r->sdl);
  c.cursors.erase(reinterpret_cast<uintptr_t>(cursor));
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  EnsureStarted();
  CursorState& c = C();
  // GetCursor also picks the arrow on the first call, so `previous` is the arrow even before
  // anything was set.
  HCURSOR previous = GetCursor();
  // A handle that is not a cursor leaves everything unchanged; a null handle is accepted and hides
  // the pointer.
  if (cursor && !Find(cursor)) return previous;
  c.current = cursor;
  c.everSet = true;
  ApplyCursorToSdl();
  return previous;
}

HCURSOR GetCursor() {
  EnsureStarted();
  CursorState& c = C();
  // Before anything was set the pointer is the arrow.
  if (!c.everSet) {
    c.current = SystemCursor(32512);
    c.everSet = true;
  }
  return c.current;
}

int ShowCursor(BOOL show) {
  EnsureStarted();
  CursorState& c = C();
  // Forces the arrow default first: with no current cursor, ApplyCursorToSdl would hide the
  // pointer even at a count of zero.
  GetCursor();
  c.showCount += show ? 1 : -1;
  ApplyCursorToSdl();
  return c.showCount;
}

BOOL SetCursorPos(int x, int y) {
  EnsureStarted();
  State& s = S();
  CursorState& c = C();
  int sw, sh;
  ScreenSize(&sw, &sh);
  // The point is clamped to the screen first, then to the clip rectangle; an empty clip rectangle
  // still keeps its left and top edge.
  x = std::clamp(x, 0, std::max(0, sw - 1));
  y = std::clamp(y, 0, std::max(0, sh - 1));
  if (c.clipped) {
    x = std::clamp(x, static_cast<int>(c.clip.left), std::max<int>(c.clip.left, c.clip.right - 1));
    y = std::clamp(y, static_cast<int>(c.clip.top), std::max<int>(c.clip.top, c.clip.bottom - 1));
  }
  auto w = WindowAt(x, y);
  if (!w) {
    // SDL moves the pointer only inside a window: the nearest point of the
    // active window's client area.
    w = FindWindowRecord(s.active);
    if (w) {
      RECT cr = ClientRectOnScreen(*w);
      x = std::clamp(x, static_cast<int>(cr.left), std::max<int>(cr.left, cr.right - 1));
      y = std::clamp(y, static_cast<int>(cr.top), std::max<int>(cr.top, cr.bottom - 1));
    }
  }
  // The stored position is in screen coordinates, while the SDL warp and the injected motion below
  // use the window's client coordinates.
  s.cursor = POINT{x, y};
  if (!w) return TRUE;
  RECT cr = ClientRectOnScreen(*w);
  if (w->sdl && SdlRunning()) {
    SDL_WarpMouseInWindow(w->sdl, x - cr.left, y - cr.top);
  } else {
    // As SDL does, moving the pointer reports a motion.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = w->windowId;
    e.motion.x = x - cr.left;
    e.motion.y = y - cr.top;
    ZwinInjectEvent(e);
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  EnsureStarted();
  *point = S().cursor;
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  EnsureStarted();
  CursorState& c = C();
  // Whatever window held the previous clip loses its SDL mouse rectangle before a new one is set
  // or clipping ends.
  if (c.clipWindow) {
    if (auto old = FindWindowRecord(c.clipWindow)) {
      if (old->sdl && SdlRunning()) SDL_SetWindowMouseRect(old->sdl, nullptr);
    }
    c.clipWindow = nullptr;
  }
  if (!rect) {
    c.clipped = false;
    return TRUE;
  }
  int sw, sh;
  ScreenSize(&sw, &sh);
  RECT r{std::clamp(static_cast<int>(rect->left), 0, sw), std::clamp(static_cast<int>(rect->top), 0, sh),
         std::clamp(static_cast<int>(rect->right), 0, sw), std::clamp(static_cast<int>(rect->bottom), 0, sh)};
  // A rectangle turned round by the clamping collapses to zero width or height instead of being
  // rejected.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  c.clipped = true;
  c.clip = r;
  // The SDL rectangle goes to the window under the clip's centre, or to the active window, and is
  // at least 1 x 1 even for an empty clip.
  auto w = WindowAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (!w) w = FindWindowRecord(S().active);
  if (w) {
    c.clipWindow = w->hwnd;
    if (w->sdl && SdlRunning()) {
      RECT cr = ClientRectOnScreen(*w);
      SDL_Rect rel{r.left - cr.left, r.top - cr.top, std::max(1, static_cast<int>(r.right - r.left)),
                   std::max(1, static_cast<int>(r.bottom - r.top))};
      SDL_SetWindowMouseRect(w->sdl, &rel);
    }
  }
  POINT p = S().cursor;
  // The same one-pixel minimum applies here; a pointer outside the clip is moved back inside it
  // through SetCursorPos.
  if (p.x < r.left || p.y < r.top || p.x >= std::max(r.right, r.left + 1) ||
      p.y >= std::max(r.bottom, r.top + 1)) {
    SetCursorPos(p.x, p.y);
  }
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  EnsureStarted();
  CursorState& c = C();
  if (c.clipped) {
    *rect = c.clip;
  } else {
    int sw, sh;
    ScreenSize(&sw, &sh);
    *rect = RECT{0, 0, sw, sh};
  }
  return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }  // icons are not shown by this layer
BOOL DestroyIcon(HICON) { return TRUE; }
