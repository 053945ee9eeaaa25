// The one display of the presentation program. It owns the picture the
// window shows: a background image, a screen image into which the
// background and every displayed object are composed, and a work image that
// carries the zoom effects. Displayed objects never draw to the window: they
// enter the display list in z order and mark rectangles dirty; once a tick
// the display recomposes the dirty rectangles into the screen image and
// copies them to the window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDib.h"
#include "CRPObject.h"
#include "win/gdi.h"

// Script messages of the display.
enum : int32_t {
  kMsgSetBackground = 29,     // SETBACKGROUND file name
  kMsgSetGenVisible = 30,     // SET_GEN_VISIBLE flag
  kMsgSelectColor = 278,      // SELECTCOLOR text
  kMsgFadeToRgb = 279,        // FADETORGB (red, green, blue, steps, duration, end action)
  kMsgFadeToPalette = 280,    // FADETOPALETTE (steps, duration, end action)
  kMsgSetFadeSteps = 281,     // SET_FADE_STEPS n
  kMsgSetWindowSize = 283,    // SET_WINDOW_SIZE width, height
  kMsgFillBackground = 284,   // FILL_BACKGROUND colour text
  kMsgSetDisplayBkgMode = 285,  // SET_DISPLAY_BKG_MODE mode
};

// What the display list holds: the displayed graphical objects. An item
// leaves the display list when it is destroyed.
class CRPDisplayItem {
 public:
  CRPDisplayItem() = default;
  CRPDisplayItem(const CRPDisplayItem&) = delete;
  CRPDisplayItem& operator=(const CRPDisplayItem&) = delete;
  virtual ~CRPDisplayItem();

  virtual int32_t GetZ() const = 0;
  // The item's clipping rectangle, or null when it has none.
  virtual const RECT* GetDisplayClip() const { return nullptr; }
  // Draws the item's picture into the screen image, limited to the
  // rectangle (which may be all zero).
  virtual void Draw(CDib* screen, const RECT& rect) = 0;
};

// Where the picture stands in the window, in window pixels. The window
// procedure sets it when the window is activated or the display changes;
// the display sets it on SET_WINDOW_SIZE and SET_DISPLAY_BKG_MODE.
struct CRPCentring {
  int32_t x = 0;
  int32_t y = 0;
};
CRPCentring& DisplayCentring();

class CRPDisplay : public CRPObject {
 public:
  static constexpr int32_t kPictureWidth = 800;
  static constexpr int32_t kPictureHeight = 600;

  // Kind 35, id 16383 (0x3fff), locked and active; the program's display
  // until it is destroyed. Takes the main window's device context and makes
  // the three images, 800 x 600 x 24, black. A palette screen is refused:
  // 256 colours ends the program (exit code -1), fewer closes it.
  explicit CRPDisplay(HWND mainWindow);
  ~CRPDisplay() override;

  // The program's display, or null.
  static CRPDisplay* Get();

  // The display's script messages; every other message is ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;
  // Flushes the dirty rectangles, then runs an effect step when it is due.
  void Update() override;
  // Due while dirty rectangles wait to be painted, and at each step of a fade.
  uint32_t MsUntilDue(uint32_t now) const override;
  void OnAppDeactivate() override { m_inactive = true; }
  void OnAppActivate() override { m_inactive = false; }

  // Queues a rectangle of the screen image for recomposition and painting.
  // A rectangle inside a queued one is not queued; queued rectangles inside
  // the new one are dropped.
  void AddDirtyRect(const RECT& rect);
  // Inserts the item after every item of lower or equal z; nothing when it
  // is listed already.
  void AddGraphical(CRPDisplayItem* item);
  int32_t FindGraphical(const CRPDisplayItem* item) const;
  void RemoveGraphical(const CRPDisplayItem* item);
  // The z of the last item when two or more are listed; 1 otherwise.
  int32_t GetTopZ() const;
  // Recomposes one rectangle of the screen image: the background, then
  // each listed item in order, each limited to its clipping rectangle.
  void RedrawRect(const RECT& rect);
  // The background palette's entry nearest to the colour among entries 10
  // to 244; 0 without a background palette.
  int32_t NearestBackgroundColour(uint8_t red, uint8_t green, uint8_t blue) const;

  // For the window procedure.
  void PaintRect(const RECT& rect);
  void RepaintAll();
  uint32_t RealizePalette();
  RECT GetScreenRect() const;
  // True while the screen is a palette device (the window procedure keeps it
  // up to date on display changes).
  void SetPaletteMode(bool paletteMode) { m_paletteMode = paletteMode; }

  // Loads a new background (SETBACKGROUND). A background that cannot be
  // loaded shows "Unable to find Bitmap : %s" and ends the program.
  void SetBackground(const char* name);
  // Runs at Update when rectangles are queued.
  void FlushDirty();

  // The system object's mouse-enable copy of the variable UserControl,
  // cleared when an effect starts and set when a zoom in ends.
  void SetMouseEnableHook(std::function<void(int32_t)> hook) { m_mouseEnableHook = std::move(hook); }

  // State, for the window procedure and for tests.
  CDib* Background() const { return m_background.get(); }
  CDib* Screen() const { return m_screen.get(); }
  CDib* Work() const { return m_work.get(); }
  const std::string& BackgroundName() const { return m_backgroundName; }
  const std::vector<RECT>& DirtyRects() const { return m_dirty; }
  const std::vector<CRPDisplayItem*>& DisplayList() const { return m_displayList; }
  bool IsFadedOut() const { return m_fadedOut; }
  int32_t CurrentStep() const { return m_step; }
  int32_t StepCount() const { return m_steps; }
  uint32_t MsPerStep() const { return m_msPerStep; }
  const RECT& EffectRect() const { return m_effectRect; }
  const std::array<bool, 256>& FadeSelection() const { return m_fadeSelection; }
  int32_t WindowWidth() const { return m_windowWidth; }
  int32_t WindowHeight() const { return m_windowHeight; }
  POINT WindowPosition() const { return m_windowPosition; }
  int32_t BackgroundMode() const { return m_backgroundMode; }
  HPALETTE Palette() const { return m_palette; }

 private:
  // The window shows the work image while faded out outside a palette effect.
  bool ShowsWork() const { return m_fadedOut && !m_paletteEffect; }
  void StartFade(int32_t direction, int32_t steps, int32_t duration, int32_t endAction, const CMessageRecord& msg);
  void RunStep();
  void ZoomStep();
  void EndEffect();
  void ClearWork(const RECT& rect);
  void SetWindowSize(int32_t width, int32_t height);
  void FillBackground(const char* text);
  void SetBackgroundMode(int32_t mode);
  void SetMouseEnable(int32_t value);

  HWND m_window;
  HDC m_dc = nullptr;
  HPALETTE m_originalPalette = nullptr;
  bool m_inactive = false;
  std::string m_backgroundName;
  std::vector<RECT> m_dirty;
  std::vector<CRPDisplayItem*> m_displayList;
  std::unique_ptr<CDib> m_background;
  std::unique_ptr<CDib> m_screen;
  std::unique_ptr<CDib> m_work;
  HPALETTE m_palette = nullptr;
  RECT m_screenRect{0, 0, 0, 0};
  bool m_paletteMode = false;
  std::array<bool, 256> m_fadeSelection{};
  // Effects.
  int32_t m_step = 0;  // 0 while no effect runs
  int32_t m_steps = 0;
  int32_t m_endAction = 0;
  uint32_t m_msPerStep = 0;
  uint32_t m_nextStepTime = 0;
  int32_t m_direction = 0;  // 0 out (towards a colour), 1 in (towards the picture)
  bool m_paletteEffect = false;
  RECT m_effectRect{0, 0, 0, 0};
  bool m_fadedOut = true;
  int32_t m_maxSteps = -1;
  // Window geometry.
  int32_t m_backgroundMode = 1;
  POINT m_windowPosition{0, 0};
  int32_t m_windowWidth = 0;
  int32_t m_windowHeight = 0;
  std::function<void(int32_t)> m_mouseEnableHook;
};

// SELECTCOLOR: clears the flags, then marks the entries the text lists:
// numbers separated by spaces or commas (above 255 counting as 255), and
// ranges "a-b" (a leading dash starts at 0).
void ParseColourSelection(const char* text, std::array<bool, 256>& flags);
// FILL_BACKGROUND: "0x00bbggrr" (characters 2 and 3 both "0") is that colour;
// any other hexadecimal number names the palette entry of its top byte.
COLORREF ParseFillColour(const char* text);
