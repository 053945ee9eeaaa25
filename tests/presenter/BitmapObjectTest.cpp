// "Bitmap" objects and multiple-copy display: one shared image per file
// name (whatever its letter case), images that outlive the object that
// loaded them while others draw them, copies displayed and erased at
// positions, drop offsets at the picture's centre, file changes, deferred
// loads that keep the alignment, and a missing file that leaves a working
// zone.
#include <gtest/gtest.h>

#include "CBitmapCache.h"
#include "CRPLoadMan.h"
#include "CRPMultipleSprite.h"
#include "PictureTestSupport.h"
#include "ValueTypes.h"
#include "ZoneTestSupport.h"

namespace {
using B = CRPMultipleSprite;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
}  // namespace

class CBitmapTest : public CZoneTest {
 public:
  CBitmapTest() {
    UseDisplay();
    PutPicture("PICS\\RED.BMP", SolidBmp(20, 10, kRed));
    PutPicture("PICS\\BLUE.BMP", SolidBmp(30, 30, kBlue));
  }
  B* AddBitmap(int16_t id, const std::string& file, const std::function<void(B&)>& setup = {}) {
    return Add<B>(id, RECT{0, 0, 0, 0}, [&](B& b) {
      b.m_fileName = file;
      if (setup) setup(b);
    });
  }
  // The screen image after the queued rectangles are recomposed.
  uint32_t ScreenPixel(int32_t x, int32_t y) {
    m_display->FlushDirty();
    return PixelAt(*m_display->Screen(), x, y);
  }
  std::vector<RECT> TakeDirty() {
    std::vector<RECT> dirty = m_display->DirtyRects();
    m_display->FlushDirty();
    return dirty;
  }
  int TotalOpens() const {
    int n = 0;
    for (const auto& [name, count] : m_opens) n += count;
    return n;
  }
};

TEST_F(CBitmapTest, SameFileInAnotherCaseLoadsOnceAndOutlivesItsLoader) {
  B* first = AddBitmap(10, "PICS\\RED.BMP");
  B* second = AddBitmap(11, "pics\\red.bmp");
  EXPECT_EQ(TotalOpens(), 1);
  ASSERT_TRUE(first->IsReady());
  ASSERT_TRUE(second->IsReady());
  EXPECT_EQ(first->Image(), second->Image());
  EXPECT_TRUE(first->IsOwner());
  EXPECT_FALSE(second->IsOwner());
  EXPECT_EQ(second->GetRect(), (RECT{0, 0, 20, 10}));

  // The loader goes; the other one still draws the shared picture.
  Send(B::kMsgDisplay, 11, RPValue(300), RPValue(200));
  delete first;
  EXPECT_EQ(ScreenPixel(305, 205), kRed);
  EXPECT_EQ(CBitmapCache::Get().LiveCount(), 1u);
  // A third object finds it in the cache.
  B* third = AddBitmap(12, "Pics\\Red.bmp");
  EXPECT_EQ(TotalOpens(), 1);
  EXPECT_EQ(third->Image(), second->Image());
  delete second;
  delete third;
  EXPECT_EQ(CBitmapCache::Get().LiveCount(), 0u);
}

TEST_F(CBitmapTest, MultipleModeDisplaysAndErasesCopiesAtPositions) {
  B* b = AddBitmap(10, "PICS\\RED.BMP", [](B& o) { o.m_multiple = 1; });
  TakeDirty();
  struct Step {
    const char* name;
    int32_t id, x, y;
    int32_t copies;
    std::vector<RECT> dirty;
  };
  const Step steps[] = {
      {"DisplayAt10", B::kMsgDisplay, 10, 10, 1, {{10, 10, 30, 20}}},
      {"DisplayAt10Again", B::kMsgDisplay, 10, 10, 1, {}},
      {"DisplayAt50", B::kMsgDisplay, 50, 10, 2, {{50, 10, 70, 20}}},
      {"EraseAt10", B::kMsgErase, 10, 10, 1, {{10, 10, 30, 20}}},
      {"EraseAtNone", B::kMsgErase, 10, 10, 1, {}},
      {"DisplayAt200", B::kMsgDisplay, 200, 100, 2, {{200, 100, 220, 110}}},
      {"EraseAll", B::kMsgErase, -1, -1, 0, {{50, 10, 70, 20}, {200, 100, 220, 110}}},
  };
  for (const Step& s : steps) {
    Send(s.id, 10, RPValue(s.x), RPValue(s.y));
    EXPECT_EQ(b->GetCopyCount(), s.copies) << s.name;
    EXPECT_EQ(TakeDirty(), s.dirty) << s.name;
  }
  EXPECT_FALSE(b->IsDisplayed());
  EXPECT_EQ(m_display->FindGraphical(b), -1);
  // The object's own place is unchanged by its copies.
  EXPECT_EQ(b->GetRect(), (RECT{0, 0, 20, 10}));

  // Copies draw; later ones cover earlier ones; DISPLAY without a position
  // adds one at the object's own place.
  Send(B::kMsgDisplay, 10, RPValue(100), RPValue(100));
  Send(B::kMsgDisplay, 10, RPValue(400), RPValue(300));
  Send(B::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  EXPECT_EQ(b->GetCopyCount(), 3);
  EXPECT_EQ(ScreenPixel(105, 105), kRed);
  EXPECT_EQ(ScreenPixel(419, 309), kRed);
  EXPECT_EQ(ScreenPixel(5, 5), kRed);
  EXPECT_EQ(ScreenPixel(250, 250), 0u);
  // Copies are not dragged and give no hover.
  b->m_moveable = 1;
  Move(105, 105);
  Down(105, 105);
  Move(150, 150);
  Up(150, 150);
  EXPECT_EQ(b->GetCopyRect(0), (RECT{100, 100, 120, 110}));
}

TEST_F(CBitmapTest, DropOffsetsOfMinusTwoBecomeThePictureCentre) {
  PutPicture("ODD.BMP", SolidBmp(21, 11, kRed));
  struct Case {
    int32_t x, y;
    POINT expected;
  };
  const Case cases[] = {{-2, -2, {10, 5}}, {-2, 3, {-2, 3}}, {-1, -1, {-1, -1}}};
  int16_t id = 10;
  for (const Case& c : cases) {
    B* b = AddBitmap(id++, "ODD.BMP", [&](B& o) {
      o.m_dropOffsetX = c.x;
      o.m_dropOffsetY = c.y;
    });
    EXPECT_EQ(b->m_dropOffsetX, c.expected.x) << c.x << ", " << c.y;
    EXPECT_EQ(b->m_dropOffsetY, c.expected.y) << c.x << ", " << c.y;
  }
}

TEST_F(CBitmapTest, SetFileNameChangesThePictureInPlace) {
  B* b = AddBitmap(10, "PICS\\RED.BMP");
  Send(B::kMsgDisplay, 10, RPValue(100), RPValue(100));
  TakeDirty();
  const std::shared_ptr<CDib> red = b->Image();
  // Exactly the current name, an empty name and "#" change nothing.
  for (const char* same : {"PICS\\RED.BMP", "", "#"}) {
    Send(B::kMsgSetFileName, 10, RPValue::MakeText(same));
    EXPECT_EQ(b->Image(), red) << same;
    EXPECT_TRUE(TakeDirty().empty()) << same;
  }
  EXPECT_EQ(TotalOpens(), 1);
  // Another letter case is a change that finds the same picture.
  B* keeper = AddBitmap(11, "PICS\\RED.BMP");
  Send(B::kMsgSetFileName, 10, RPValue::MakeText("pics\\RED.bmp"));
  EXPECT_EQ(b->m_fileName, "pics\\RED.bmp");
  EXPECT_EQ(b->Image(), red);
  EXPECT_EQ(TotalOpens(), 1);
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{100, 100, 120, 110}}));

  // A new picture of another size shows in place: the bounding box of both.
  Int("Next", 0);
  SetValTxt("Next", nullptr, "PICS\\BLUE.BMP");
  CRPObject::QueueMsg(std::make_unique<CMessageRecord>(B::kMsgSetFileNameFromVar, 5, nullptr, 10,
                                                       CReceiverGroup::TopLevel(), false, RPValue::MakeText("Next"),
                                                       RPValue(), kParam1IsVariable));
  Tick();
  ASSERT_TRUE(b->IsReady());
  EXPECT_TRUE(b->IsDisplayed());
  EXPECT_EQ(b->GetRect(), (RECT{100, 100, 130, 130}));
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{100, 100, 130, 130}}));
  EXPECT_EQ(ScreenPixel(125, 125), kBlue);
  (void)keeper;
}

TEST_F(CBitmapTest, DeferredLoadsKeepTheAlignmentAndFileChangesErase) {
  auto* loadMan = new CRPLoadMan();
  m_registry.RegisterTopLevel(loadMan);
  B* b = AddBitmap(10, "PICS\\BLUE.BMP", [](B& o) {
    o.m_left = o.m_right = 400;
    o.m_top = o.m_bottom = 300;
    o.m_align = CRPGraphicalObject::kAlignCentreX | CRPGraphicalObject::kAlignCentreY;
  });
  EXPECT_FALSE(b->IsReady());
  EXPECT_EQ(TotalOpens(), 0);
  UpdateLoadManager();
  ASSERT_TRUE(b->IsReady());
  // Centred on (400, 300) with the picture's size, as if it had been known.
  EXPECT_EQ(b->ShownArea(), (RECT{385, 285, 415, 315}));
  EXPECT_TRUE(b->HitTest(386, 286));

  // With deferred loads a file change erases the object until it is shown again.
  Send(B::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  TakeDirty();
  Send(B::kMsgSetFileName, 10, RPValue::MakeText("PICS\\RED.BMP"));
  EXPECT_FALSE(b->IsDisplayed());
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{385, 285, 415, 315}}));
  UpdateLoadManager();
  EXPECT_EQ(b->ShownArea(), (RECT{390, 295, 410, 305}));
  delete loadMan;
}

TEST_F(CBitmapTest, MissingFileDrawsNothingAndStillRunsZoneActions) {
  B* b = Add<B>(10, RECT{100, 100, 150, 150}, [](B& o) {
    o.m_fileName = "NONE.BMP";
    o.m_actions[CRPZone::kActDUI] = 9;
  });
  EXPECT_FALSE(b->IsReady());
  Send(B::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  EXPECT_EQ(ScreenPixel(120, 120), 0u);
  Click(120, 120);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{9}));
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CBitmapTest, WhiteIsTransparentAndTheClipLimitsTheDrawing) {
  PutPicture("SPOT.BMP", SolidBmp(10, 10, kRed, [](int32_t x, int32_t, uint32_t c) { return x < 2 ? 0xFFFFFF : c; }));
  AddBitmap(9, "PICS\\BLUE.BMP");
  B* spot = AddBitmap(10, "SPOT.BMP", [](B& o) {
    o.m_z = 5;
    o.m_dispRectClip = {0, 0, 800, 105};
  });
  Send(B::kMsgDisplay, 9, RPValue(100), RPValue(100));
  Send(B::kMsgDisplay, 10, RPValue(100), RPValue(100));
  EXPECT_EQ(ScreenPixel(100, 100), kBlue);  // white lets the picture below show
  EXPECT_EQ(ScreenPixel(105, 102), kRed);
  EXPECT_EQ(ScreenPixel(105, 107), kBlue);  // below the clip
  // PAUSE stops the owner drawing; RESUME starts it again.
  Send(kMsgPause, 10);
  EXPECT_FALSE(spot->IsReady());
  m_display->AddDirtyRect(RECT{100, 100, 110, 110});
  EXPECT_EQ(ScreenPixel(105, 102), kBlue);
  Send(kMsgResume, 10);
  m_display->AddDirtyRect(RECT{100, 100, 110, 110});
  EXPECT_EQ(ScreenPixel(105, 102), kRed);
}

TEST_F(CBitmapTest, BitmapFactoryTakesItsFileFromAGroupParameter) {
  auto factory = std::make_unique<CInterpRPMultipleSprite>();
  EXPECT_EQ(factory->TypeName(), "Bitmap");
  std::unique_ptr<CRPObjectParam> block = factory->CreateParamBlock();
  for (const char* key : {"filename", "multiple", "transColor", "dragdrop", "UseZoneBehaviour", "actDUI", "z"})
    EXPECT_NE(block->FindField(key), nullptr) << key;
  CParamField* file = block->FindField("filename");
  *file->indexSlot = 0;
  block->FindField("multiple")->target.SetNumber(1);
  block->Template()->m_id = 10;
  auto parameters = std::make_shared<CParamBlock>();
  parameters->m_cells.push_back(CParamCell::Text(kTypeString, "PICS\\BLUE.BMP"));
  CRPObject* made = block->CreateObject(50, 60, parameters.get(), nullptr);
  m_registry.RegisterTopLevel(made);
  auto* b = dynamic_cast<B*>(made);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_kind, kKindMultipleSprite);
  EXPECT_TRUE(b->IsMultiple());
  EXPECT_TRUE(b->IsReady());
  EXPECT_EQ(b->m_transColor, 0x1000000);
}
