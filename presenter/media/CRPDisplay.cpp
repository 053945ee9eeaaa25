/*
 * Implements the program's single display. It keeps a queue of dirty rectangles and a display list
 * sorted by z. On each Update it recomposes the queued rectangles into the screen image from the
 * background and the listed items, then paints them to the window at the centring offset. Fades
 * are zoom effects stepped by tick time: StartFade runs the first step and blocks the sending
 * script, Update runs one further step each time one is due, and EndEffect sends the end action
 * and releases the script. While faded out outside a palette effect, the window is painted from
 * the work image instead of the screen image. The text parsers at the end serve SELECTCOLOR and
 * FILL_BACKGROUND.
 */
#include "CRPDisplay.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "CRPErrorManager.h"
#include "CRPRegistry.h"
#include "CShadowTable.h"
#include "NameServices.h"
#include "RPRect.h"
#include "StringTable.h"

namespace {

// Set as the last step of the constructor and cleared only by the display that set it. Item
// destructors use it to leave the list, so items that outlive the display touch nothing.
CRPDisplay* g_display = nullptr;

// Without a registry the time reads as 0, so effect steps are timed from 0.
uint32_t TickTime() {
  CRPRegistry* registry = CRPRegistry::Current();
  return registry != nullptr ? registry->GetTickTime() : 0;
}

// -1 marks any non-hex character, which ends both readers below.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal number as the runtime's conversion reads it: spaces, a
// sign, an optional "0x", digits. The magnitude stops growing past 2^40, far
// beyond any 32-bit result.
int64_t ReadHex(const char* text) {
  const char* p = text;
  while (*p != 0 && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // "0x" is skipped only when a hex digit follows it. "0xg" reads the "0" and stops at the "x",
  // giving 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  int64_t value = 0;
  // The cap keeps a long string of digits from overflowing 64 bits.
  for (int d; (d = HexDigit(*p)) >= 0; ++p) value = std::min<int64_t>(value * 16 + d, int64_t{1} << 40);
  return negative ? -value : value;
}

}  // namespace

// Removing itself from the list keeps RedrawRect from calling Draw on a destroyed item.
CRPDisplayItem::~CRPDisplayItem() {
  if (g_display != nullptr) g_display->RemoveGraphical(this);
}

CRPCentring& DisplayCentring() {
  static CRPCentring centring;
  return centring;
}

CRPDisplay* CRPDisplay::Get() { return g_display; }

CRPDisplay::CRPDisplay(HWND mainWindow) : m_window(mainWindow) {
  m_kind = kKindDisplay;
  m_id = kIdDisplay;
  m_locked = true;
  m_active = m_savedActive = 1;
  m_windowWidth = GetSystemMetrics(SM_CXSCREEN);
  m_windowHeight = GetSystemMetrics(SM_CYSCREEN);
  m_dc = GetDC(m_window);

  // A non-palette screen reports a palette size of 0 and passes both checks.
  int paletteSize = GetDeviceCaps(m_dc, SIZEPALETTE);
  if (paletteSize == 256) {
    CRPErrorManager::ShowMessage(kMbOk, kStrNeed24Bits, kStrErreur);
    CRPErrorManager::Terminator().ExitProcess(-1);
  } else if (paletteSize >= 1 && paletteSize <= 255) {
    CRPErrorManager::ShowMessage(kMbOk, kStrNeed256Colors, kStrAttention);
    // The program is closed through the window rather than ended at once, so construction still
    // finishes.
    PostMessage(m_window, WM_DESTROY, 0, 0);
  }
  m_paletteMode = false;

  m_screen = CreateDib(kPictureWidth, kPictureHeight, 24);
  m_background = CreateDib(kPictureWidth, kPictureHeight, 24);
  // If the screen image could not be made, the screen rectangle stays all zero and FlushDirty
  // redraws and paints nothing.
  if (m_screen) m_screenRect = m_screen->Rect();
  m_work = CreateDib(kPictureWidth, kPictureHeight, 24);
  g_display = this;
}

CRPDisplay::~CRPDisplay() {
  if (g_display == this) g_display = nullptr;
  // The palette that was selected before the first background is put back, so our palette is no
  // longer selected in the context when it is deleted.
  if (m_palette != nullptr) {
    if (m_dc != nullptr) SelectPalette(m_dc, m_originalPalette, FALSE);
    DeleteObject(m_palette);
  }
  if (m_dc != nullptr) ReleaseDC(m_window, m_dc);
}

// ---- Dirty rectangles and the display list ------------------------------------------

void CRPDisplay::AddDirtyRect(const RECT& rect) {
  for (size_t i = 0; i < m_dirty.size();) {
    RECT common = RectIntersection(rect, m_dirty[i]);
    // The overlap equals the queued rectangle, so the queued one lies inside the new one. It is
    // erased, and i stays put because the next rectangle has moved into slot i. Example: queued
    // {0,0,10,10}, new {0,0,20,20}: the queued one goes and the new one is appended.
    if (RectsEqual(common, m_dirty[i])) {
      m_dirty.erase(m_dirty.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The new rectangle lies inside a queued one, so there is nothing to add. Partly overlapping
    // rectangles are both kept.
    if (RectsEqual(common, rect)) return;
    ++i;
  }
  m_dirty.push_back(rect);
}

void CRPDisplay::AddGraphical(CRPDisplayItem* item) {
  if (item == nullptr) return;
  int32_t z = item->GetZ();
  // The duplicate check covers only the items before the insertion point, because the scan stops
  // at the first item of greater z.
  for (auto it = m_displayList.begin(); it != m_displayList.end(); ++it) {
    if (*it == item) return;
    if ((*it)->GetZ() > z) {
      // Inserting before the first greater z puts the item after any items of equal z. The
      // iterator is invalid after this, hence the immediate return.
      m_displayList.insert(it, item);
      return;
    }
  }
  m_displayList.push_back(item);
}

int32_t CRPDisplay::FindGraphical(const CRPDisplayItem* item) const {
  auto it = std::find(m_displayList.begin(), m_displayList.end(), item);
  return it == m_displayList.end() ? -1 : static_cast<int32_t>(it - m_displayList.begin());
}

void CRPDisplay::RemoveGraphical(const CRPDisplayItem* item) {
  auto it = std::find(m_displayList.begin(), m_displayList.end(), item);
  if (it != m_displayList.end()) m_displayList.erase(it);
}

int32_t CRPDisplay::GetTopZ() const { return m_displayList.size() >= 2 ? m_displayList.back()->GetZ() : 1; }

void CRPDisplay::RedrawRect(const RECT& rect) {
  if (!m_screen) return;
  if (m_background) m_background->Blit(m_screen.get(), rect, rect, -1);
  // By index: an item that leaves the list while it draws is not visited twice.
  for (size_t i = 0; i < m_displayList.size(); ++i) {
    CRPDisplayItem* item = m_displayList[i];
    const RECT* clip = item->GetDisplayClip();
    // A clip whose right equals its left and whose bottom equals its top, such as all zero, means
    // no clip. The intersection with a real clip may be empty, which Draw accepts.
    bool clipped = clip != nullptr && (clip->right != clip->left || clip->bottom != clip->top);
    item->Draw(m_screen.get(), clipped ? RectIntersection(rect, *clip) : rect);
  }
}

void CRPDisplay::FlushDirty() {
  // While the program is inactive, the rectangles stay queued until a later flush.
  if (m_inactive || m_dirty.empty()) return;
  // Rectangles queued while these are drawn wait for the next flush.
  std::vector<RECT> dirty;
  dirty.swap(m_dirty);
  for (const RECT& r : dirty) {
    RECT inside = RectIntersection(r, m_screenRect);
    if (!RectIsEmpty(inside)) RedrawRect(inside);
  }
  // While the work image is shown, the screen image is kept up to date but not painted.
  if (ShowsWork()) return;
  for (const RECT& r : dirty) {
    RECT inside = RectIntersection(r, m_screenRect);
    if (!RectIsEmpty(inside)) PaintRect(inside);
  }
}

uint32_t CRPDisplay::MsUntilDue(uint32_t now) const {
  // Dirty rectangles are never due while the program is inactive. In that case only a running
  // effect makes the display due.
  if (!m_inactive && !m_dirty.empty()) return 0;
  if (m_step == 0) return kNeverDue;
  return now >= m_nextStepTime ? 0 : DueIn(int64_t{m_nextStepTime} - now);
}

void CRPDisplay::Update() {
  FlushDirty();
  // One step per Update. Because m_nextStepTime advances by a fixed amount, overdue steps become
  // due again at once and run on the following Updates.
  if (m_step != 0 && TickTime() >= m_nextStepTime) RunStep();
}

int32_t CRPDisplay::NearestBackgroundColour(uint8_t red, uint8_t green, uint8_t blue) const {
  if (!m_background) return 0;
  // Entries 10 through 244 are searched. A negative result is clamped to entry 0.
  int32_t index =
      NearestColour(m_background->PaletteEntries(), m_background->PaletteCount(), red, green, blue, 10, 245);
  return std::max(index, 0);
}

// ---- Painting ---------------------------------------------------------------------------

void CRPDisplay::PaintRect(const RECT& rect) {
  const CDib* source = ShowsWork() ? m_work.get() : m_screen.get();
  if (source == nullptr || m_dc == nullptr) return;
  RECT inside = RectIntersection(rect, source->Rect());
  if (RectIsEmpty(inside)) return;
  const CRPCentring& centring = DisplayCentring();
  // The source rectangle is painted at its own position shifted by the centring, so the picture
  // can stand in the middle of a larger window.
  source->PaintToDevice(m_dc, centring.x + inside.left, centring.y + inside.top, inside);
}

void CRPDisplay::RepaintAll() {
  if (!m_background) return;
  // PaintRect clips this to the source image, so a screen image of another size is still covered
  // correctly.
  PaintRect(RECT{0, 0, m_background->Width(), m_background->Lines()});
}

uint32_t CRPDisplay::RealizePalette() {
  if (m_palette == nullptr || m_dc == nullptr) return 0;
  SelectPalette(m_dc, m_palette, FALSE);
  return ::RealizePalette(m_dc);
}

RECT CRPDisplay::GetScreenRect() const { return m_screen ? m_screen->Rect() : RECT{0, 0, 0, 0}; }

// ---- The background -----------------------------------------------------------------------

void CRPDisplay::SetBackground(const char* name) {
  if (name == nullptr) return;
  std::string mapped = MapFileName(name);
  // The old background is released before the load is attempted. After a failure no background is
  // left, m_backgroundName still holds the old name, and the functions that need a background
  // check for null.
  m_background.reset();
  m_background = LoadDib(mapped.c_str());
  if (!m_background) {
    CRPErrorManager::ShowMessage(kMbOk, kStrBitmapNotFound, kStrErreur, {mapped});
    QuitApplication(0);
    return;
  }
  m_backgroundName = mapped;

  // The screen and work images are remade only when the size changes. The effect rectangle is cut
  // down so that it fits inside the new screen.
  if (!m_screen || m_screen->Width() != m_background->Width() || m_screen->Lines() != m_background->Lines()) {
    m_screen = CreateDib(m_background->Width(), m_background->Lines(), 24);
    m_work = CreateDib(m_background->Width(), m_background->Lines(), 24);
    m_screenRect = m_screen ? m_screen->Rect() : RECT{0, 0, 0, 0};
    m_effectRect = RectIntersection(m_effectRect, m_screenRect);
  }

  HPALETTE palette = CreateDibPalette(*m_background, true);
  if (palette != nullptr && m_dc != nullptr) {
    HPALETTE previous = SelectPalette(m_dc, palette, FALSE);
    // Only the first palette records what the context held before, so the destructor can restore
    // it.
    if (m_palette == nullptr) m_originalPalette = previous;
    if (m_palette != nullptr) DeleteObject(m_palette);
    m_palette = palette;
  } else if (palette != nullptr) {
    // Without a device context, the new palette has nowhere to be selected and is deleted.
    DeleteObject(palette);
  }

  // A running effect stops without its end action; the script that waits
  // for it is released.
  if (m_step != 0) {
    m_step = 0;
    Unblock();
  }

  if (m_dc != nullptr) ::RealizePalette(m_dc);
  if (m_background->HasPalette()) {
    ShadowTable().BuildShade(m_background->PaletteEntries(), m_background->PaletteCount());
  }

  // Only the background is copied into the screen here. The queued rectangle makes the next flush
  // draw the items over it and paint the result.
  RECT inside = RectIntersection(m_background->Rect(), m_screenRect);
  if (m_screen) m_background->Blit(m_screen.get(), inside, inside, -1);
  AddDirtyRect(inside);
}

// ---- Effects ----------------------------------------------------------------------------------

void CRPDisplay::SetMouseEnable(int32_t value) {
  // Without a hook, the mouse-enable changes are lost.
  if (m_mouseEnableHook) m_mouseEnableHook(value);
}

void CRPDisplay::StartFade(int32_t direction, int32_t steps, int32_t duration, int32_t endAction,
                           const CMessageRecord& msg) {
  // An effect that replaces a running one releases the script that waited
  // for the first.
  if (m_step != 0) Unblock();
  // No steps or a negative count make one step; a negative duration none.
  int32_t n = std::max(steps, 1);
  // A cap of 0 or less, the default, means 255. Example: 1000 steps are cut to 255, and a duration
  // of 1000 ms gives 1000 / 255 = 3 ms per step.
  n = std::min(n, m_maxSteps > 0 ? m_maxSteps : 255);
  m_steps = n;
  m_msPerStep = static_cast<uint32_t>(std::max(duration, 0) / n);
  m_endAction = endAction;
  m_direction = direction;
  m_paletteEffect = m_paletteMode;
  // The first step runs at once, and the next one is due m_msPerStep after now. Example: 10 steps
  // over 1000 ms gives steps every 100 ms.
  m_nextStepTime = TickTime();
  m_step = 1;
  // Set for zoom in too, so the window shows the work image while the effect runs.
  m_fadedOut = true;
  if (!m_paletteMode) m_effectRect = m_screenRect;
  RunStep();
  // The script is held after the first step and released by EndEffect, by a replacing effect or by
  // SetBackground.
  Block(msg);
}

void CRPDisplay::RunStep() {
  // With n steps, calls 1 to n draw and call n + 1 ends the effect. A single step ends one step
  // time after it starts.
  if (m_step > m_steps) {
    EndEffect();
    return;
  }
  // In palette mode the steps only take their time: this screen is never a
  // palette device, so there are no palette entries to change.
  if (!m_paletteEffect) ZoomStep();
  ++m_step;
  m_nextStepTime += m_msPerStep;
}

void CRPDisplay::ClearWork(const RECT& rect) {
  if (!m_work) return;
  RECT inside = RectIntersection(rect, m_work->Rect());
  for (int32_t y = inside.top; y < inside.bottom; ++y) {
    // Three bytes per pixel, and zero bytes are black.
    std::memset(m_work->Line(y) + 3 * inside.left, 0, static_cast<size_t>(3 * (inside.right - inside.left)));
  }
}

void CRPDisplay::ZoomStep() {
  const int64_t W = m_screenRect.right;
  const int64_t H = m_screenRect.bottom;
  const int64_t n = m_steps;
  // A zoom out counts s down from n, so its first step is full size.
  const int64_t s = m_direction == 1 ? m_step : n - m_step + 1;
  // The size grows with the square of s. Example: W 800, H 600, n 4, zoom in at step 2: w = 800 *
  // 4 / 16 = 200 and h = 150, at left 300 and top 225, centred.
  const int64_t w = W * s * s / (n * n);
  const int64_t h = H * s * s / (n * n);
  const int64_t left = (W - w) >> 1;
  const int64_t top = (H - h) >> 1;
  RECT next{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + w),
            static_cast<LONG>(top + h)};

  // A zoom out shrinks, so the previous rectangle is blackened before the smaller picture is
  // drawn. A zoom in always covers its previous rectangle.
  if (m_direction == 0) ClearWork(m_effectRect);
  bool sameSize = m_screen && m_work && m_work->Width() == W && m_work->Lines() == H;
  if (sameSize && w > 0 && h > 0) {
    // Nearest neighbour through one source column per destination column
    // and one source line per destination line. At full width (the last
    // step of a zoom in, the first of a zoom out) every column is its own
    // source column: the line is copied whole.
    std::vector<int64_t> columns(w == W ? 0 : static_cast<size_t>(w));
    // Destination column i reads source column i * W / w, rounded down, stored as a byte offset.
    // Example: W 800, w 200: column 1 reads source column 4, at offset 12.
    for (size_t i = 0; i < columns.size(); ++i) columns[i] = 3 * (static_cast<int64_t>(i) * W / w);
    for (int64_t j = 0; j < h; ++j) {
      int64_t sourceLine = H - 1 - ((H - 1) * h - j * H) / h;
      const uint8_t* in = m_screen->Line(static_cast<int32_t>(sourceLine));
      uint8_t* out = m_work->Line(static_cast<int32_t>(top + j)) + 3 * left;
      if (w == W) {
        std::memcpy(out, in, static_cast<size_t>(3 * w));
        continue;
      }
      for (int64_t i = 0; i < w; ++i) std::memcpy(out + 3 * i, in + columns[static_cast<size_t>(i)], 3);
    }
  }
  // A zoom out paints its larger previous rectangle, which covers both the new picture and the
  // blackened border around it.
  PaintRect(m_direction == 0 ? m_effectRect : next);
  m_effectRect = next;
}

void CRPDisplay::EndEffect() {
  // Cleared first, so MsUntilDue and Update treat the effect as over from here on.
  m_step = 0;
  // Only a positive end action is sent, as a run-action message to the script manager.
  if (m_endAction > 0) {
    SendMsg(kMsgRunAction, m_id, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false,
            RPValue(m_endAction));
  }
  Unblock();
  if (m_direction == 1) {
    m_fadedOut = false;
    // With m_fadedOut false, the window is painted from the screen image again.
    RepaintAll();
  } else if (!m_paletteEffect) {
    // A zoom out ends all black: the last small rectangle is blackened and painted, and the work
    // image stays on show.
    ClearWork(m_effectRect);
    PaintRect(m_effectRect);
  }
  if (m_direction == 1) SetMouseEnable(1);
}

// ---- Window geometry and fills -------------------------------------------------------------

void CRPDisplay::SetWindowSize(int32_t width, int32_t height) {
  int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // -1 in either dimension means the full screen.
  if (width == -1 || height == -1) {
    width = screenWidth;
    height = screenHeight;
  }
  m_windowWidth = width;
  m_windowHeight = height;
  // The window is centred on the screen. Example: a 1024 x 768 screen and an 800 x 600 window give
  // (112, 84).
  m_windowPosition = POINT{(screenWidth - width) / 2, (screenHeight - height) / 2};
  if (m_backgroundMode == 1) {
    // In mode 1 the 800 x 600 picture is centred within the window, and the window is moved. In
    // mode 0 the centring is 0 and the window is not moved. Other modes only record the size.
    DisplayCentring() = CRPCentring{(width - kPictureWidth) / 2, (height - kPictureHeight) / 2};
    MoveWindow(m_window, m_windowPosition.x, m_windowPosition.y, width, height, TRUE);
  } else if (m_backgroundMode == 0) {
    DisplayCentring() = CRPCentring{0, 0};
  }
}

void CRPDisplay::FillBackground(const char* text) {
  if (text == nullptr || m_dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(ParseFillColour(text));
  RECT all{0, 0, m_windowWidth, m_windowHeight};
  // The whole window area gets the colour, and RepaintAll then paints the picture back over its
  // part.
  FillRect(m_dc, &all, brush);
  DeleteObject(brush);
  RepaintAll();
}

void CRPDisplay::SetBackgroundMode(int32_t mode) {
  // The centring is recomputed only when the mode changes.
  if (mode != m_backgroundMode) {
    m_backgroundMode = mode;
    if (mode == 0) {
      DisplayCentring() = CRPCentring{0, 0};
    } else if (mode == 1) {
      DisplayCentring() =
          CRPCentring{(m_windowWidth - kPictureWidth) / 2, (m_windowHeight - kPictureHeight) / 2};
    }
  }
  // Sent even when the mode is unchanged, so the window procedure handles activation again.
  SendMessage(m_window, WM_ACTIVATE, WA_ACTIVE, 0);
}

// ---- Script messages ----------------------------------------------------------------------------

void CRPDisplay::ReceiveMessage(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgSetBackground: {
      std::optional<std::string> name = msg.GetString1(0, m_group);
      if (name) SetBackground(name->c_str());
      break;
    }
    case kMsgSetGenVisible:
      ShowWindow(m_window, msg.GetLong1(0, m_group) != 0 ? SW_SHOW : SW_HIDE);
      break;
    case kMsgSelectColor:
      if (m_paletteMode) {
        std::optional<std::string> text = msg.GetString1(0, m_group);
        // A missing text is parsed as empty, which clears every flag.
        ParseColourSelection(text ? text->c_str() : "", m_fadeSelection);
      }
      break;
    case kMsgFadeToRgb:
      SetMouseEnable(0);
      // The mouse is still disabled when the fade is skipped. The display starts faded out, so a
      // fade out before any fade in does nothing.
      if (m_fadedOut && !m_paletteMode) break;
      // Arguments 0 to 2, the colour, are not read. Arguments 3 to 5 are the steps, the duration
      // and the end action.
      StartFade(0, msg.GetLong1(3, m_group), msg.GetLong1(4, m_group), msg.GetLong1(5, m_group), msg);
      break;
    case kMsgFadeToPalette:
      SetMouseEnable(0);
      StartFade(1, msg.GetLong1(0, m_group), msg.GetLong1(1, m_group), msg.GetLong1(2, m_group), msg);
      break;
    case kMsgSetFadeSteps:
      // A value of 0 or less lifts the cap back to 255 at the next fade.
      m_maxSteps = msg.GetLong1(0, m_group);
      break;
    case kMsgSetWindowSize:
      // The width and height are the two values of argument 0.
      SetWindowSize(msg.GetLong1(0, m_group), msg.GetLong2(0, m_group));
      break;
    case kMsgFillBackground: {
      std::optional<std::string> text = msg.GetString1(0, m_group);
      if (text) FillBackground(text->c_str());
      break;
    }
    case kMsgSetDisplayBkgMode:
      SetBackgroundMode(msg.GetLong1(0, m_group));
      break;
    default:
      break;
  }
}

// ---- Texts of the messages ----------------------------------------------------------------------

void ParseColourSelection(const char* text, std::array<bool, 256>& flags) {
  flags.fill(false);
  if (text == nullptr) return;
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '-'; };
  int32_t last = 0;
  int32_t rangeStart = 0;
  bool inRange = false;
  const char* p = text;
  while (*p != 0) {
    if (*p == ' ' || *p == ',') {
      ++p;
      continue;
    }
    if (*p == '-') {
      // A range starts at the last number read, or at 0 when none came before. Example: "3-5,9"
      // marks 3, 4, 5 and 9, and "-4" marks 0 to 4.
      rangeStart = last;
      inRange = true;
      ++p;
      continue;
    }
    // A number as "%d" reads it: white space, an optional plus, digits.
    const char* q = p;
    while (*q != 0 && std::isspace(static_cast<unsigned char>(*q))) ++q;
    if (*q == '+') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      int32_t value = 0;
      // Capping at 256 stops overflow on long digit strings. The next line brings the value down
      // to 255.
      for (; std::isdigit(static_cast<unsigned char>(*q)); ++q) value = std::min(value * 10 + (*q - '0'), 256);
      value = std::min(value, 255);
      if (inRange) {
        // A reversed range marks nothing at its end. Example: "9-2" marks only 9.
        for (int32_t i = rangeStart; i <= value; ++i) flags[static_cast<size_t>(i)] = true;
        inRange = false;
      } else {
        flags[static_cast<size_t>(value)] = true;
      }
      last = value;
    }
    // On to the next space, comma or dash.
    p = q == p ? p + 1 : q;
    while (*p != 0 && !separator(*p)) ++p;
  }
}

COLORREF ParseFillColour(const char* text) {
  if (text == nullptr) return 0;
  int64_t value = ReadHex(text);
  // The check reads characters 2 and 3 of the raw text, with no leading spaces skipped.
  if (std::strlen(text) >= 4 && text[2] == '0' && text[3] == '0') {
    // A colour value, as an unsigned 32-bit number.
    return static_cast<COLORREF>(std::clamp<int64_t>(value, 0, 0xFFFFFFFF));
  }
  // A palette entry: the top byte of the number as a signed 32-bit value.
  int32_t number = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  // Example: "0x12345678" names palette entry 0x12. Numbers above INT32_MAX are clamped first, so
  // "0xFF000000" gives entry 0x7F, and "-1" gives entry 255.
  return PALETTEINDEX(static_cast<WORD>(static_cast<uint32_t>(number) >> 24));
}
