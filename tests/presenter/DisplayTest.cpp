// The display: dirty rectangles, the display list, recomposition, the
// background, the zoom effects and their waiting scripts, the window
// geometry and fills, and a whole frame captured from the window.
#include <gtest/gtest.h>

#include <functional>

#include "CParamList.h"
#include "CRPCompressManager.h"
#include "CRPDisplay.h"
#include "CShadowTable.h"
#include "MediaTestSupport.h"
#include "PictureCodecs.h"
#include "PictureTestSupport.h"
#include "RPRect.h"
#include "RPTestSupport.h"
#include "StringTable.h"
#include "win/zwin_user.h"

// Rectangles compare and print in expectations (found by argument lookup:
// RECT lives in the global namespace).
static bool operator==(const RECT& a, const RECT& b) { return RectsEqual(a, b); }
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

std::vector<UINT>* g_windowMessages = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (g_windowMessages != nullptr) g_windowMessages->push_back(message);
  return DefWindowProcA(hwnd, message, w, l);
}

// A displayed object for the tests: a picture at a place, or nothing, that
// records the rectangles it is asked to draw.
class CTestItem : public CRPDisplayItem {
 public:
  CTestItem(std::string name, int32_t z, std::vector<std::string>* log = nullptr)
      : m_name(std::move(name)), m_z(z), m_log(log) {}
  int32_t GetZ() const override { return m_z; }
  const RECT* GetDisplayClip() const override { return m_hasClip ? &m_clip : nullptr; }
  void Draw(CDib* screen, const RECT& rect) override {
    if (m_log != nullptr) m_log->push_back(m_name);
    m_drawn.push_back(rect);
    if (!m_picture) return;
    RECT area = RectIntersection(RECT{m_x, m_y, m_x + m_picture->Width(), m_y + m_picture->Lines()}, rect);
    if (RectIsEmpty(area)) return;
    RECT source{area.left - m_x, area.top - m_y, area.right - m_x, area.bottom - m_y};
    m_picture->Blit(screen, area, source, 0);
  }
  void SetClip(RECT clip) {
    m_hasClip = true;
    m_clip = clip;
  }

  std::string m_name;
  int32_t m_z;
  std::vector<std::string>* m_log;
  bool m_hasClip = false;
  RECT m_clip{0, 0, 0, 0};
  std::vector<RECT> m_drawn;
  std::unique_ptr<CDib> m_picture;
  int32_t m_x = 0;
  int32_t m_y = 0;
};


// A 24-bit BMP whose pixel (x, y) is colour(x, y).
Bytes Bmp24(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  for (int32_t y = 0; y < height; ++y) {
    Bytes row;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t c = colour(x, y);
      row.insert(row.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
    s.rows.push_back(std::move(row));
  }
  return MakeBmp(s);
}

// Four quadrants: red, green above; blue, yellow below.
uint32_t Quadrants(int32_t x, int32_t y) {
  if (y < 300) return x < 400 ? 0xFF0000 : 0x00FF00;
  return x < 400 ? 0x0000FF : 0xFFFF00;
}

class DisplayTest : public CMediaTest {
 protected:
  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetScreenSize(1024, 768);
    g_windowMessages = &m_windowMessages;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "ScriptWindow";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "ScriptWindow", "Reelplay", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_window);
    DisplayCentring() = CRPCentring{};
    m_manager = AddProbe("manager", kIdScriptManager, true, kKindScriptManager);
    m_display = std::make_unique<CRPDisplay>(m_window);
    m_registry.RegisterTopLevel(m_display.get());
    m_registry.AddToUpdateList(m_display.get());
    m_display->SetMouseEnableHook([this](int32_t value) { m_mouse.push_back(value); });
    m_windowMessages.clear();
  }
  void TearDown() override {
    m_display.reset();
    g_windowMessages = nullptr;
    ZwinShutdown();
    ZwinSetScreenSize(0, 0);
  }

  // One tick of the program: messages, then the updates.
  void Tick(uint32_t advance = 0) {
    m_registry.SetTickTime(m_registry.GetTickTime() + advance);
    DeliverQueuedMessages();
    m_registry.UpdateObjects();
  }
  std::shared_ptr<int16_t> Send(int32_t id, RPValue p1 = RPValue(), RPValue p2 = RPValue(), bool blocking = false) {
    return CRPObject::SendMsg(id, 5, nullptr, kIdDisplay, CReceiverGroup::TopLevel(), blocking, std::move(p1),
                              std::move(p2));
  }
  static RPValue List(std::initializer_list<int32_t> values) {
    auto list = std::make_shared<CParamList>();
    for (int32_t v : values) list->m_values.emplace_back(v);
    list->m_count = static_cast<int16_t>(list->m_values.size());
    return RPValue::MakeList(list);
  }
  std::shared_ptr<int16_t> FadeIn(int32_t steps, int32_t duration, int32_t endAction = -2) {
    return Send(kMsgFadeToPalette, List({steps, duration, endAction}), RPValue(), endAction == -2);
  }
  std::shared_ptr<int16_t> FadeOut(int32_t steps, int32_t duration, int32_t endAction = -2) {
    return Send(kMsgFadeToRgb, List({0, 0, 0, steps, duration, endAction}), RPValue(), endAction == -2);
  }
  // Ticks until no effect runs (at least one tick, at most 300).
  int RunEffect(uint32_t advance) {
    int ticks = 0;
    do {
      Tick(advance);
      ++ticks;
    } while (m_display->CurrentStep() != 0 && ticks < 300);
    return ticks;
  }
  void SetBackground(const std::string& path) {
    Send(kMsgSetBackground, RPValue::MakeText(path));
    Tick();
  }
  uint32_t WindowPixel(int32_t x, int32_t y) const {
    ZwinFramebuffer fb{};
    EXPECT_TRUE(ZwinGetFramebuffer(m_window, &fb));
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return 0xDEADBEEF;
    return fb.pixels[static_cast<size_t>(y) * fb.pitch + x] & 0xFFFFFF;
  }
  // Writes a picture to drive Q: and returns its name as scripts give it.
  std::string PutPicture(const std::string& name, const Bytes& bytes) {
    Put(name, std::string(bytes.begin(), bytes.end()));
    return "Q:\\" + name;
  }
  size_t RunActions() const {
    size_t n = 0;
    for (const CDelivery& d : m_log) n += d.receiver == "manager" && d.id == kMsgRunAction;
    return n;
  }

  HWND m_window = nullptr;
  CProbe* m_manager = nullptr;
  std::unique_ptr<CRPDisplay> m_display;
  std::vector<int32_t> m_mouse;
  std::vector<UINT> m_windowMessages;
};

// ---- Dirty rectangles and the display list ------------------------------------------------

TEST_F(DisplayTest, DirtyRectangleCoverage) {
  struct Case {
    const char* name;
    std::vector<RECT> added;
    std::vector<RECT> queued;
  };
  const RECT a{10, 10, 50, 50}, inner{20, 20, 30, 30}, outer{0, 0, 100, 100}, apart{200, 0, 220, 20};
  const RECT overlapping{40, 40, 80, 80};
  const Case cases[] = {
      {"EqualOnce", {a, a}, {a}},
      {"InnerOfQueuedIsDropped", {a, inner}, {a}},
      {"OuterReplacesWhatItCovers", {inner, apart, a, outer}, {apart, outer}},
      {"OverlappingBothStay", {a, overlapping}, {a, overlapping}},
      {"OrderKept", {apart, a}, {apart, a}},
  };
  for (const Case& c : cases) {
    CRPDisplay display(m_window);
    for (const RECT& r : c.added) display.AddDirtyRect(r);
    EXPECT_EQ(display.DirtyRects(), c.queued) << c.name;
  }
}

TEST_F(DisplayTest, DisplayListByZKeepsTheOrderOfEqualZ) {
  CTestItem a("a", 5), b("b", 1), c("c", 5), d("d", 3);
  EXPECT_EQ(m_display->GetTopZ(), 1);
  for (CTestItem* item : {&a, &b, &c, &d, &a}) m_display->AddGraphical(item);
  EXPECT_EQ(m_display->DisplayList(), (std::vector<CRPDisplayItem*>{&b, &d, &a, &c}));
  EXPECT_EQ(m_display->FindGraphical(&a), 2);
  EXPECT_EQ(m_display->GetTopZ(), 5);
  m_display->RemoveGraphical(&d);
  m_display->RemoveGraphical(&d);
  EXPECT_EQ(m_display->FindGraphical(&d), -1);
  {
    CTestItem gone("gone", 9);
    m_display->AddGraphical(&gone);
  }
  // A destroyed item has left the list.
  EXPECT_EQ(m_display->DisplayList(), (std::vector<CRPDisplayItem*>{&b, &a, &c}));
  m_display->RemoveGraphical(&a);
  m_display->RemoveGraphical(&c);
  EXPECT_EQ(m_display->GetTopZ(), 1);  // one item: 1, whatever its z
}

TEST_F(DisplayTest, RecompositionDrawsTheBackgroundThenEachItemWithinItsClip) {
  std::vector<std::string> order;
  CTestItem low("low", 1, &order), high("high", 2, &order), clipped("clipped", 2, &order),
      degenerate("degenerate", 3, &order);
  low.m_picture = CreateDib(20, 20, 24);
  Fill24(*low.m_picture, 0x112233);
  high.m_picture = CreateDib(10, 10, 24);
  Fill24(*high.m_picture, 0x445566);
  SetPixel24(*high.m_picture, 0, 0, 0xFFFFFF);  // transparent
  high.m_x = high.m_y = 5;
  clipped.SetClip(RECT{0, 0, 8, 100});
  degenerate.SetClip(RECT{4, 4, 4, 4});  // no clipping
  for (CTestItem* item : {&degenerate, &clipped, &high, &low}) m_display->AddGraphical(item);
  Fill24(*m_display->Background(), 0x0000AA);

  m_display->RedrawRect(RECT{0, 0, 30, 30});
  // Equal z keeps the order of adding: clipped came before high.
  EXPECT_EQ(order, (std::vector<std::string>{"low", "clipped", "high", "degenerate"}));
  EXPECT_EQ(clipped.m_drawn.back(), (RECT{0, 0, 8, 30}));
  EXPECT_EQ(degenerate.m_drawn.back(), (RECT{0, 0, 30, 30}));
  const CDib& screen = *m_display->Screen();
  EXPECT_EQ(PixelAt(screen, 25, 25), 0x0000AAu);  // background
  EXPECT_EQ(PixelAt(screen, 2, 2), 0x112233u);    // low
  EXPECT_EQ(PixelAt(screen, 6, 6), 0x445566u);    // high over low
  EXPECT_EQ(PixelAt(screen, 5, 5), 0x112233u);    // high's white pixel lets low show
  // A clip outside the rectangle passes an empty one.
  clipped.SetClip(RECT{100, 100, 120, 120});
  m_display->RedrawRect(RECT{0, 0, 30, 30});
  EXPECT_EQ(clipped.m_drawn.back(), (RECT{0, 0, 0, 0}));
}

TEST_F(DisplayTest, FlushRecomposesThenPaintsAndWaitsWhileInactive) {
  CTestItem item("item", 1);
  item.m_picture = CreateDib(10, 10, 24);
  Fill24(*item.m_picture, 0x00FF00);
  item.m_x = item.m_y = 100;
  m_display->AddGraphical(&item);
  // Faded out (as at start-up): recomposed, nothing painted.
  m_display->AddDirtyRect(RECT{90, 90, 120, 120});
  Tick();
  EXPECT_TRUE(m_display->DirtyRects().empty());
  EXPECT_EQ(PixelAt(*m_display->Screen(), 105, 105), 0x00FF00u);
  EXPECT_EQ(WindowPixel(105, 105), 0u);

  FadeIn(1, 0);
  RunEffect(0);
  ASSERT_FALSE(m_display->IsFadedOut());
  EXPECT_EQ(WindowPixel(105, 105), 0x00FF00u);

  // Inactive: the rectangles wait, then are flushed after reactivation.
  item.m_x = 300;
  m_display->OnAppDeactivate();
  m_display->AddDirtyRect(RECT{90, 90, 120, 120});
  m_display->AddDirtyRect(RECT{290, 90, 320, 120});
  Tick();
  EXPECT_EQ(m_display->DirtyRects().size(), 2u);
  EXPECT_EQ(WindowPixel(105, 105), 0x00FF00u);
  EXPECT_EQ(m_display->MsUntilDue(m_registry.GetTickTime()), CRPObject::kNeverDue) << "nothing to do while inactive";
  m_display->OnAppActivate();
  EXPECT_EQ(m_display->MsUntilDue(m_registry.GetTickTime()), 0u) << "rectangles wait to be painted";
  Tick();
  EXPECT_TRUE(m_display->DirtyRects().empty());
  EXPECT_EQ(WindowPixel(105, 105), 0u);
  EXPECT_EQ(WindowPixel(305, 105), 0x00FF00u);
  // Parts outside the screen are left out.
  m_display->AddDirtyRect(RECT{-50, -50, 10, 10});
  m_display->AddDirtyRect(RECT{900, 0, 950, 10});
  Tick();
  EXPECT_TRUE(m_display->DirtyRects().empty());
}

TEST_F(DisplayTest, ImagesPaintTheirPartOfARectangleAtItsPlace) {
  HDC dc = GetDC(m_window);
  for (int32_t height : {4, -4}) {
    std::unique_ptr<CDib> image = CreateDib(4, height, 24);
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 4; ++x) SetPixel24(*image, x, y, 0x101010u * static_cast<uint32_t>(1 + x + 4 * y));
    }
    // The rectangle reaches past the image's top-left corner: the inside
    // part lands where it stands in the rectangle.
    image->PaintToDevice(dc, 10, 20, RECT{-2, -1, 3, 2});
    EXPECT_EQ(WindowPixel(12, 21), 0x101010u) << height;
    EXPECT_EQ(WindowPixel(14, 22), 0x707070u) << height;  // image pixel (2, 1)
    EXPECT_EQ(WindowPixel(11, 21), 0u) << height;
    EXPECT_EQ(WindowPixel(15, 21), 0u) << height;  // column 3 lies outside the rectangle
    EXPECT_EQ(WindowPixel(12, 23), 0u) << height;
    image->PaintToDevice(dc, 100, 100, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(WindowPixel(100, 100), 0u) << height;
    Fill24(*image, 0);
    image->PaintToDevice(dc, 10, 20, RECT{-2, -1, 3, 2});
  }
  ReleaseDC(m_window, dc);
}

// ---- The background -----------------------------------------------------------------------

TEST_F(DisplayTest, BackgroundOfAnotherSizeRecreatesTheImages) {
  std::string path = PutPicture("SMALL.BMP", Bmp24(640, 480, [](int32_t x, int32_t) { return x < 320 ? 0x336699u : 0x996633u; }));
  FadeIn(10, 1000);
  Tick();
  ASSERT_NE(m_display->CurrentStep(), 0);
  m_display->SetBackground(path.c_str());
  EXPECT_EQ(m_display->BackgroundName(), path);
  EXPECT_EQ(m_display->GetScreenRect(), (RECT{0, 0, 640, 480}));
  EXPECT_EQ(m_display->Work()->Rect(), (RECT{0, 0, 640, 480}));
  EXPECT_EQ(m_display->Screen()->BitCount(), 24);
  EXPECT_EQ(PixelAt(*m_display->Screen(), 10, 10), 0x336699u);
  EXPECT_EQ(PixelAt(*m_display->Screen(), 630, 470), 0x996633u);
  // The new background stopped the effect; the whole picture waits to be drawn.
  EXPECT_EQ(m_display->CurrentStep(), 0);
  EXPECT_EQ(m_display->DirtyRects(), (std::vector<RECT>{RECT{0, 0, 640, 480}}));
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(DisplayTest, MissingBackgroundShowsItsNameAndEndsTheProgram) {
  std::string path = "Q:\\NONE.BMP";
  SetBackground(path);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(m_sink.boxes[0].text, "Unable to find Bitmap : " + path);
  EXPECT_EQ(m_sink.boxes[0].caption, "Erreur");
  EXPECT_EQ(m_terminator.exitCodes, (std::vector<int32_t>{1}));
  EXPECT_EQ(m_display->Background(), nullptr);
  // Without a background the display goes on harmlessly.
  m_display->RepaintAll();
  m_display->AddDirtyRect(RECT{0, 0, 10, 10});
  FadeIn(2, 0);
  RunEffect(0);
  EXPECT_FALSE(m_display->IsFadedOut());
  EXPECT_EQ(m_display->NearestBackgroundColour(1, 2, 3), 0);
}

TEST_F(DisplayTest, PaletteBackgroundReachesTheWindowAndTheShadingTable) {
  CShadowTable saved = ShadowTable();
  CRPCompressManager compress;
  m_registry.RegisterTopLevel(&compress);
  CRPObject::SendMsg(kMsgShadowTableGrey, 5, nullptr, kIdCompressManager, CReceiverGroup::TopLevel(), false,
                     RPValue(0), RPValue(50));
  Tick();

  BmpSpec s;
  s.width = 800;
  s.height = 600;
  s.bits = 8;
  for (uint32_t i = 0; i < 256; ++i) s.palette.push_back(i << 16 | ((i * 7) & 0xFF) << 8 | (255 - i));
  s.palette[5] = 0x0A141E;
  s.rows.assign(600, Bytes(800, 40));
  SetBackground(PutPicture("INDEXED.BMP", MakeBmp(s)));
  ASSERT_TRUE(m_display->Background());
  ASSERT_TRUE(m_display->Palette());
  EXPECT_EQ(PixelAt(*m_display->Screen(), 400, 300), 40u << 16 | 24u << 8 | 215u);  // entry 40

  // The shade remap now holds, for each entry, the entry nearest to its half.
  const PALETTEENTRY* p = m_display->Background()->PaletteEntries();
  for (int e : {10, 100, 245}) {
    int32_t expected = NearestColour(p, 256, p[e].peRed / 2, p[e].peGreen / 2, p[e].peBlue / 2, 10, 245);
    EXPECT_EQ(ShadowTable().ShadeRemap()[static_cast<size_t>(e)], expected) << e;
  }
  EXPECT_EQ(m_display->NearestBackgroundColour(p[20].peRed, p[20].peGreen, p[20].peBlue), 20);
  EXPECT_EQ(m_display->NearestBackgroundColour(0x0A, 0x14, 0x1E), NearestColour(p, 256, 10, 20, 30, 10, 245));

  // A fill with a palette-index colour uses the background's palette.
  Send(kMsgSetWindowSize, RPValue(-1), RPValue(-1));
  Send(kMsgFillBackground, RPValue::MakeText("0x05000000"));
  Tick();
  EXPECT_EQ(WindowPixel(0, 0), 0x0A141Eu);
  EXPECT_EQ(WindowPixel(1023, 767), 0x0A141Eu);
  EXPECT_EQ(WindowPixel(512, 384), 0u);  // the picture, still faded out
  Send(kMsgFillBackground, RPValue::MakeText("0x00ff0000"));
  Tick();
  EXPECT_EQ(WindowPixel(5, 5), 0x0000FFu);  // blue
  ShadowTable() = saved;
}

// ---- Effects ----------------------------------------------------------------------------------

TEST_F(DisplayTest, ZoomInStepsEndActionAndRelease) {
  SetBackground(PutPicture("QUADRANTS.BMP", Bmp24(800, 600, Quadrants)));
  std::shared_ptr<int16_t> wait = Send(kMsgFadeToPalette, List({4, 400, 7}), RPValue(), true);
  Tick();
  // The first step runs at once and the sender waits.
  EXPECT_EQ(m_mouse, (std::vector<int32_t>{0}));
  EXPECT_EQ(*wait, 1);
  EXPECT_EQ(m_display->StepCount(), 4);
  EXPECT_EQ(m_display->MsPerStep(), 100u);
  EXPECT_EQ(m_display->CurrentStep(), 2);
  // Step 1 of 4: a sixteenth of the width and height, centred.
  EXPECT_EQ(m_display->EffectRect(), (RECT{375, 281, 425, 318}));
  EXPECT_EQ(WindowPixel(376, 282), 0xFF0000u);
  EXPECT_EQ(WindowPixel(424, 317), 0xFFFF00u);
  EXPECT_EQ(WindowPixel(374, 300), 0u);
  EXPECT_EQ(WindowPixel(100, 100), 0u);

  Tick(99);
  EXPECT_EQ(m_display->CurrentStep(), 2);  // not yet due
  Tick(1);
  EXPECT_EQ(m_display->CurrentStep(), 3);
  // Step 2 of 4: a quarter of the width and height.
  EXPECT_EQ(m_display->EffectRect(), (RECT{300, 225, 500, 375}));
  EXPECT_EQ(WindowPixel(301, 226), 0xFF0000u);
  EXPECT_EQ(WindowPixel(499, 226), 0x00FF00u);
  EXPECT_EQ(WindowPixel(301, 374), 0x0000FFu);
  EXPECT_EQ(WindowPixel(499, 374), 0xFFFF00u);
  Tick(100);
  Tick(100);
  EXPECT_EQ(m_display->EffectRect(), (RECT{0, 0, 800, 600}));
  // Step 4 of 4: the whole picture, its corners where they belong.
  EXPECT_EQ(WindowPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(WindowPixel(799, 0), 0x00FF00u);
  EXPECT_EQ(WindowPixel(0, 599), 0x0000FFu);
  EXPECT_EQ(WindowPixel(799, 599), 0xFFFF00u);
  EXPECT_EQ(*wait, 1);
  EXPECT_EQ(RunActions(), 0u);
  Tick(100);
  EXPECT_EQ(m_display->CurrentStep(), 0);
  EXPECT_EQ(*wait, 0);
  EXPECT_FALSE(m_display->IsFadedOut());
  EXPECT_EQ(m_mouse, (std::vector<int32_t>{0, 1}));
  Tick();
  EXPECT_EQ(RunActions(), 1u);
  EXPECT_EQ(m_log.back().id, kMsgRunAction);
  EXPECT_EQ(WindowPixel(0, 0), 0xFF0000u);
  EXPECT_EQ(WindowPixel(799, 599), 0xFFFF00u);
}

TEST_F(DisplayTest, StepCountsAndStepTimes) {
  struct Case {
    int32_t steps, duration, maximum;
    int32_t count;
    uint32_t msPerStep;
  };
  const Case cases[] = {
      {0, 100, 0, 1, 100},       {1000, 2550, 0, 255, 10}, {1000, 1000, 10, 10, 100},
      {5, 1000, 10, 5, 200},     {-3, 100, 0, 1, 100},     {4, -100, 0, 4, 0},
      {300, 300, -5, 255, 1},
  };
  for (const Case& c : cases) {
    Send(kMsgSetFadeSteps, RPValue(c.maximum));
    FadeIn(c.steps, c.duration, 0);
    Tick();
    EXPECT_EQ(m_display->StepCount(), c.count) << c.steps << " " << c.maximum;
    EXPECT_EQ(m_display->MsPerStep(), c.msPerStep) << c.steps << " " << c.maximum;
    // The next step is due one step's time on.
    const uint32_t now = m_registry.GetTickTime();
    if (m_display->CurrentStep() != 0 && m_display->DirtyRects().empty()) {
      EXPECT_EQ(m_display->MsUntilDue(now), c.msPerStep) << c.steps << " " << c.maximum;
      EXPECT_EQ(m_display->MsUntilDue(now + c.msPerStep), 0u);
    }
    RunEffect(c.msPerStep);
  }
  EXPECT_EQ(m_display->MsUntilDue(m_registry.GetTickTime()), CRPObject::kNeverDue);
  // Zoom steps 1 to n, then the end at the next due tick.
  Send(kMsgSetFadeSteps, RPValue(0));
  FadeIn(1000, 0, 0);
  EXPECT_EQ(RunEffect(0), 256 - 2 + 1);
}

TEST_F(DisplayTest, DurationZeroRunsAStepEachTick) {
  FadeIn(3, 0, 0);
  Tick();
  EXPECT_EQ(m_display->CurrentStep(), 3);  // the first step at once, one more at the update
  Tick();
  EXPECT_EQ(m_display->CurrentStep(), 4);
  Tick();
  EXPECT_EQ(m_display->CurrentStep(), 0);
}

TEST_F(DisplayTest, FadeToColourRefusedWhileFadedOutThenZoomsOutToBlack) {
  SetBackground(PutPicture("QUADRANTS.BMP", Bmp24(800, 600, Quadrants)));
  std::shared_ptr<int16_t> refused = FadeOut(5, 0);
  Tick();
  EXPECT_EQ(*refused, -1);  // nobody took part: the sender does not wait
  EXPECT_EQ(m_display->CurrentStep(), 0);
  EXPECT_EQ(m_mouse, (std::vector<int32_t>{0}));

  FadeIn(2, 0, 0);
  RunEffect(0);
  ASSERT_FALSE(m_display->IsFadedOut());
  ASSERT_EQ(WindowPixel(10, 10), 0xFF0000u);

  std::shared_ptr<int16_t> wait = FadeOut(2, 0);
  Tick();
  EXPECT_EQ(*wait, 1);
  EXPECT_TRUE(m_display->IsFadedOut());
  // With no duration the first two steps ran in that tick. Step 2 of 2
  // going out: a quarter of the width and height, the rest black.
  EXPECT_EQ(m_display->EffectRect(), (RECT{300, 225, 500, 375}));
  EXPECT_EQ(WindowPixel(10, 10), 0u);
  EXPECT_EQ(WindowPixel(301, 226), 0xFF0000u);
  EXPECT_EQ(WindowPixel(499, 374), 0xFFFF00u);
  Tick();
  EXPECT_EQ(*wait, 0);
  EXPECT_TRUE(m_display->IsFadedOut());
  EXPECT_EQ(WindowPixel(301, 226), 0u);
  EXPECT_EQ(WindowPixel(400, 300), 0u);
  // Dirty rectangles are recomposed, not painted, while faded out.
  m_display->AddDirtyRect(RECT{0, 0, 800, 600});
  Tick();
  EXPECT_EQ(WindowPixel(10, 10), 0u);
  EXPECT_EQ(m_mouse, (std::vector<int32_t>{0, 0, 1, 0}));
}

TEST_F(DisplayTest, WaitingScriptsAreReleasedWhenTheirEffectIsCutShort) {
  std::string path = PutPicture("QUADRANTS.BMP", Bmp24(800, 600, Quadrants));
  std::shared_ptr<int16_t> first = FadeIn(10, 1000);
  Tick();
  ASSERT_EQ(*first, 1);
  // A second effect replaces the first: the first sender goes on.
  std::shared_ptr<int16_t> second = FadeIn(10, 1000);
  Tick();
  EXPECT_EQ(*first, 0);
  EXPECT_EQ(*second, 1);
  // A new background stops the effect without its end action.
  SetBackground(path);
  EXPECT_EQ(*second, 0);
  EXPECT_EQ(m_display->CurrentStep(), 0);
  Tick(5000);
  EXPECT_EQ(RunActions(), 0u);
}

// ---- Window geometry and texts ----------------------------------------------------------------

TEST_F(DisplayTest, WindowSizeVisibilityAndCentring) {
  struct Step {
    int32_t message;
    int32_t a, b;
    int32_t width, height;  // the window size kept
    POINT centring;
    RECT client;  // the window's client rectangle afterwards
  };
  const Step steps[] = {
      {kMsgSetWindowSize, -1, 480, 1024, 768, {112, 84}, {0, 0, 1024, 768}},
      {kMsgSetWindowSize, 900, 700, 900, 700, {50, 50}, {0, 0, 900, 700}},
      {kMsgSetWindowSize, 799, 599, 799, 599, {0, 0}, {0, 0, 799, 599}},  // halves round towards zero
      {kMsgSetDisplayBkgMode, 0, 0, 799, 599, {0, 0}, {0, 0, 799, 599}},
      {kMsgSetWindowSize, 1000, 700, 1000, 700, {0, 0}, {0, 0, 799, 599}},  // mode 0: not moved
      {kMsgSetDisplayBkgMode, 1, 0, 1000, 700, {100, 50}, {0, 0, 799, 599}},
  };
  for (const Step& s : steps) {
    Send(s.message, RPValue(s.a), RPValue(s.b));
    Tick();
    EXPECT_EQ(m_display->WindowWidth(), s.width);
    EXPECT_EQ(m_display->WindowHeight(), s.height);
    EXPECT_EQ(DisplayCentring().x, s.centring.x);
    EXPECT_EQ(DisplayCentring().y, s.centring.y);
    RECT client{};
    GetClientRect(m_window, &client);
    EXPECT_EQ(client, s.client);
  }
  EXPECT_EQ(m_display->WindowPosition().x, 12);
  EXPECT_EQ(m_display->WindowPosition().y, 34);
  EXPECT_EQ(std::count(m_windowMessages.begin(), m_windowMessages.end(), WM_ACTIVATE), 2);

  Send(kMsgSetGenVisible, RPValue(0));
  Tick();
  EXPECT_FALSE(IsWindowVisible(m_window));
  Send(kMsgSetGenVisible, RPValue(1));
  Tick();
  EXPECT_TRUE(IsWindowVisible(m_window));
}

TEST(DisplayTextTest, ColourSelection) {
  struct Case {
    const char* text;
    std::vector<int> marked;
  };
  const Case cases[] = {
      {"1-5 300", {1, 2, 3, 4, 5, 255}},
      {"-3", {0, 1, 2, 3}},
      {"7,9  11", {7, 9, 11}},
      {"250-", {250}},
      {"4-2", {4}},  // a range that runs backwards marks nothing more
      {"2-4-6", {2, 3, 4, 5, 6}},
      {"12abc,x,13", {12, 13}},
      {"+8 99999999999", {8, 255}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::array<bool, 256> flags;
    flags.fill(true);
    ParseColourSelection(c.text, flags);
    std::vector<int> marked;
    for (int i = 0; i < 256; ++i) {
      if (flags[static_cast<size_t>(i)]) marked.push_back(i);
    }
    EXPECT_EQ(marked, c.marked) << c.text;
  }
}

TEST(DisplayTextTest, FillColour) {
  struct Case {
    const char* text;
    COLORREF colour;
  };
  const Case cases[] = {
      {"0x00ff0000", 0x00FF0000},  // blue, as a colour value
      {"0x00102030", 0x00102030},
      {"0x05000000", PALETTEINDEX(5)},
      {"0x7F123456", PALETTEINDEX(0x7F)},
      {"0xFF000000", PALETTEINDEX(0x7F)},  // past the largest 32-bit value
      {"12", PALETTEINDEX(0)},
      {"0x0", PALETTEINDEX(0)},
      {"", PALETTEINDEX(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFillColour(c.text), c.colour) << c.text;
}

TEST_F(DisplayTest, ColourSelectionOnlyInPaletteMode) {
  Send(kMsgSelectColor, RPValue::MakeText("1-3"));
  Tick();
  EXPECT_FALSE(m_display->FadeSelection()[2]);
  m_display->SetPaletteMode(true);
  Send(kMsgSelectColor, RPValue::MakeText("1-3"));
  Tick();
  EXPECT_TRUE(m_display->FadeSelection()[2]);
  // A palette effect takes its time and releases its sender without zooming.
  std::shared_ptr<int16_t> wait = FadeOut(2, 200);
  Tick();
  EXPECT_EQ(*wait, 1);
  RunEffect(100);
  EXPECT_EQ(*wait, 0);
  EXPECT_EQ(m_display->EffectRect(), (RECT{0, 0, 0, 0}));
}

// ---- The whole frame -------------------------------------------------------------------------

TEST_F(DisplayTest, FrameCapturedFromTheWindow) {
  // A background and a picture with a transparent pixel, centred in a
  // window larger than the picture and filled around it.
  PutPicture("ART/BACK.BMP", Bmp24(800, 600, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(0x000080 | (x / 4) << 16 | (y / 4) << 8);
  }));
  const std::string background = "q:\\art\\back.bmp";  // as the script wrote it
  PngSpec png;
  png.width = 2;
  png.height = 2;
  png.colourType = 6;
  png.rows = {Bytes{255, 0, 0, 255, 0, 0, 0, 0}, Bytes{0, 255, 0, 255, 10, 20, 30, 255}};
  CTestItem picture("picture", 1);
  picture.m_picture = LoadDib(PutPicture("FACE.PNG", MakePng(png)).c_str());
  ASSERT_TRUE(picture.m_picture);
  picture.m_x = 100;
  picture.m_y = 50;

  Send(kMsgSetWindowSize, RPValue(-1), RPValue(-1));
  Send(kMsgFillBackground, RPValue::MakeText("0x00204060"));
  Send(kMsgSetBackground, RPValue::MakeText(background));
  Tick();
  m_display->AddGraphical(&picture);
  m_display->AddDirtyRect(RECT{100, 50, 102, 52});
  FadeIn(3, 30, 4);
  RunEffect(10);
  Tick();
  ASSERT_FALSE(m_display->IsFadedOut());

  std::string capture = m_root + "/FRAME.PNG";
  ASSERT_EQ(ZwinCaptureWindow(m_window, capture.c_str()), S_OK);
  std::unique_ptr<CDib> frame = LoadDib("Q:\\frame.png");
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->Width(), 1024);
  ASSERT_EQ(frame->Lines(), 768);
  const int32_t cx = 112, cy = 84;
  EXPECT_EQ(PixelAt(*frame, 0, 0), 0x604020u);                 // the fill around the picture
  EXPECT_EQ(PixelAt(*frame, cx - 1, cy + 10), 0x604020u);
  EXPECT_EQ(PixelAt(*frame, cx, cy), 0x000080u);               // the background's corner
  EXPECT_EQ(PixelAt(*frame, cx + 799, cy + 599), 0xC79580u);   // and the opposite one
  EXPECT_EQ(PixelAt(*frame, cx + 40, cy + 20), 0x0A0580u);
  EXPECT_EQ(PixelAt(*frame, cx + 100, cy + 50), 0xFF0000u);    // the picture
  EXPECT_EQ(PixelAt(*frame, cx + 101, cy + 50), 0x190C80u);    // its transparent pixel: background
  EXPECT_EQ(PixelAt(*frame, cx + 100, cy + 51), 0x00FF00u);
  EXPECT_EQ(PixelAt(*frame, cx + 101, cy + 51), 0x0A141Eu);
  EXPECT_EQ(PixelAt(*frame, cx + 102, cy + 51), 0x190C80u);
  EXPECT_EQ(RunActions(), 1u);
}

}  // namespace
