// "Sprite" objects: placement by the hot spot, pictures from resource files
// and single files (at once or through the load manager), drawing on the
// screen with white transparent, pixel-precise hit tests whose mask follows
// the picture, and the picture, colour and opacity messages.
#include <gtest/gtest.h>

#include "CParamList.h"
#include "CRPMultipleCompressedSprite.h"
#include "MediaTestSupport.h"
#include "SpriteTestSupport.h"

using namespace sprite_test;

namespace {

using S = CRPMultipleCompressedSprite;
// Colours are 0xRRGGBB, the form ScreenPixel returns, and the background reads as 0.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// A red picture of 20 x 10 with a white square of 4 x 4 at (2, 2).
Bytes RedWithHole() {
  return Png(20, 10, [](uint32_t x, uint32_t y) { return x >= 2 && x < 6 && y >= 2 && y < 6 ? 0xFFFFFFu : kRed; });
}

// Every test has the red picture with its hole, a 30 x 30 blue one, and an RLX entry WALK of 30 x
// 40 whose stored rect starts at (10, 20).
class CSpriteObjectTest : public CSpriteTest {
 public:
  CSpriteObjectTest() {
    PutFile("PICS/RED.PNG", RedWithHole());
    PutFile("PICS/BLUE.PNG", SolidPng(30, 30, kBlue));
    PutFile("SPR.RLX", media_test::SprtFile({{"WALK", Rlx({{10, 20, 40, 60}}, 30, 40, 10, 20)}}));
  }
  S* AddSprite(int16_t id, RECT rect, const std::function<void(S&)>& setup) { return Add<S>(id, rect, setup); }
  // A rect of all -1 means no position was given.
  S* AddSingle(int16_t id, const std::string& file, RECT rect = RECT{-1, -1, -1, -1},
               const std::function<void(S&)>& setup = {}) {
    return AddSprite(id, rect, [&](S& s) {
      s.m_fileName = file;
      if (setup) setup(s);
    });
  }
};

// Without a position an RLX sprite takes its stored rect and a PNG sits at its hot spot (0, 0);
// with one, the given point is the top-left and the size is the picture's, so (100, 100) and 30 x
// 40 give (130, 140).
TEST_F(CSpriteObjectTest, SpritesSitAtTheHotSpotWithoutAPosition) {
  const struct {
    const char* name;
    RECT given;
    const char* file;  // a single file, else the RLX entry
    RECT expected;
  } cases[] = {
      {"RLX without a position", {-1, -1, -1, -1}, nullptr, {10, 20, 40, 60}},
      {"RLX with a position", {100, 100, -1, -1}, nullptr, {100, 100, 130, 140}},
      {"PNG without a position", {-1, -1, -1, -1}, "Q:\\PICS\\RED.PNG", {0, 0, 20, 10}},
      {"PNG with a position", {300, 200, 0, 0}, "Q:\\PICS\\RED.PNG", {300, 200, 320, 210}},
  };
  int16_t id = 10;
  for (const auto& c : cases) {
    S* s = AddSprite(id++, c.given, [&](S& o) {
      if (c.file != nullptr) {
        o.m_fileName = c.file;
      } else {
        o.m_scriptResFile = "Q:\\SPR.RLX";
        o.m_scriptResName = "WALK";
      }
    });
    EXPECT_EQ(s->GetRect(), c.expected) << c.name;
    EXPECT_TRUE(s->IsRead()) << c.name;
  }
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CSpriteObjectTest, DisplayedSpritesDrawWithWhiteTransparent) {
  AddSingle(10, "Q:\\PICS\\RED.PNG", RECT{100, 50, 0, 0});
  // With -1 for both parameters the sprite is shown where its rect already is.
  Send(S::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  EXPECT_EQ(ScreenPixel(100, 50), kRed);
  EXPECT_EQ(ScreenPixel(119, 59), kRed);
  EXPECT_EQ(ScreenPixel(103, 53), 0u) << "the white hole shows the background";
  EXPECT_EQ(ScreenPixel(120, 50), 0u);
  // Alignment: centred on the position, the picture moves by half its size.
  Send(S::kMsgSetAlign, 10, RPValue(1 | 4));
  EXPECT_EQ(ScreenPixel(90, 45), kRed);
  EXPECT_EQ(ScreenPixel(110, 55), 0u);
  // DISPLAY_DEFAULT shows it at its hot spot (0, 0 for a PNG).
  Send(S::kMsgSetAlign, 10, RPValue(0));
  Send(S::kMsgDisplayDefault, 10);
  EXPECT_EQ(ScreenPixel(0, 0), kRed);
  EXPECT_EQ(ScreenPixel(100, 50), 0u);
}

// With immediate loading off, the sprite only records its load name; the load manager's Update
// reads the picture, and the values that depend on its size are worked out then.
TEST_F(CSpriteObjectTest, LoadsWaitForTheLoadManagerWhenItQueues) {
  SetImmediateLoading(false);
  S* s = AddSingle(10, "Q:\\PICS\\BLUE.PNG", RECT{5, 5, 5, 5}, [](S& o) {
    o.m_dropOffsetX = o.m_dropOffsetY = -2;
    o.m_align = 1;
  });
  EXPECT_FALSE(s->IsRead());
  EXPECT_STREQ(s->GetLoadName(), "Q:\\PICS\\BLUE.PNG");
  m_loadMan->Update();
  ASSERT_TRUE(s->IsRead());
  EXPECT_EQ(s->GetRect(), (RECT{5, 5, 35, 35}));
  // Align 1 gives an offset of half the 30-pixel width that arrived.
  EXPECT_EQ(s->m_offsetX, 15) << "the alignment follows the size that arrived";
  // The drop offsets given as -2 also end at 15.
  EXPECT_EQ(s->m_dropOffsetX, 15);
  EXPECT_EQ(s->m_dropOffsetY, 15);
  // A missing file leaves a sprite that draws nothing and is still a zone.
  S* missing = AddSingle(11, "Q:\\PICS\\NONE.PNG", RECT{400, 400, 410, 410}, [](S& o) { o.m_actions[S::kActDUI] = 7; });
  m_loadMan->Update();
  EXPECT_FALSE(missing->IsRead());
  EXPECT_EQ(missing->GetRect(), (RECT{400, 400, 410, 410}));
  Send(S::kMsgDisplay, 11, RPValue(-1), RPValue(-1));
  EXPECT_EQ(ScreenPixel(405, 405), 0u);
  Click(405, 405);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{7}));
}

// With m_pDetection set, a hit needs a non-white pixel of the picture, not just a point inside its
// rect.
TEST_F(CSpriteObjectTest, PixelDetectionFollowsThePicture) {
  S* s = AddSingle(10, "Q:\\PICS\\RED.PNG", RECT{100, 100, 0, 0}, [](S& o) {
    o.m_pDetection = 1;
    o.m_actions[S::kActDUI] = 3;
  });
  ASSERT_TRUE(s->HasMask());
  Send(S::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  const struct {
    POINT p;
    bool hit;
  } points[] = {{{100, 100}, true}, {{103, 103}, false}, {{106, 103}, true}, {{119, 109}, true},
                {{120, 105}, false}, {{110, 110}, false}, {{99, 100}, false}};
  for (const auto& c : points) EXPECT_EQ(s->HitTest(c.p.x, c.p.y), c.hit) << c.p.x << ", " << c.p.y;
  Click(104, 104);
  Click(101, 101);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{3})) << "only the click on red runs the action";

  // Another picture, of another width: the mask is made again for it.
  PutFile("PICS/STRIPE.PNG", Png(7, 3, [](uint32_t x, uint32_t) { return x % 2 == 0 ? kBlue : 0xFFFFFFu; }));
  // The 7 x 3 stripe has blue on its even columns; since 100 is even, the parity of x decides, and
  // x 107 is past the picture.
  Send(S::kMsgSetFileName, 10, RPValue::MakeText("Q:\\PICS\\STRIPE.PNG"));
  EXPECT_EQ(s->GetRect(), (RECT{100, 100, 107, 103}));
  for (int32_t x = 100; x < 108; ++x) EXPECT_EQ(s->HitTest(x, 102), x < 107 && x % 2 == 0) << x;
}

TEST_F(CSpriteObjectTest, SetFileNameChangesThePictureOrNothing) {
  S* s = AddSingle(10, "Q:\\PICS\\RED.PNG", RECT{100, 100, 0, 0});
  Send(S::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  TakeDirty();
  // An empty name and "#" both keep the picture and mark nothing dirty.
  for (const char* same : {"", "#"}) {
    Send(S::kMsgSetFileName, 10, RPValue::MakeText(same));
    EXPECT_EQ(s->m_fileName, "Q:\\PICS\\RED.PNG") << same;
    EXPECT_TRUE(TakeDirty().empty()) << same;
  }
  // In place while loads happen at once: the old and the new area repaint.
  Send(S::kMsgSetFileName, 10, RPValue::MakeText("Q:\\PICS\\BLUE.PNG"));
  EXPECT_EQ(s->GetRect(), (RECT{100, 100, 130, 130}));
  EXPECT_EQ(ScreenPixel(125, 125), kBlue);
  EXPECT_TRUE(s->IsDisplayed());
  // From a variable; a picture that cannot be loaded erases the sprite.
  Int("Next", 0);
  SetValTxt("Next", nullptr, "Q:\\PICS\\NONE.PNG");
  // Delivered straight to the object so that the flag marks param1 as the variable holding the
  // file name.
  CMessageRecord fromVar(S::kMsgSetFileNameFromVar, 5, nullptr, 10, CReceiverGroup::TopLevel(), false,
                         RPValue::MakeText("Next"), RPValue(), kParam1IsVariable);
  s->ReceiveMessage(fromVar);
  EXPECT_FALSE(s->IsDisplayed());
  EXPECT_EQ(ScreenPixel(125, 125), 0u);
}

// FILTER takes the opacity from the first value and the slopes as percentages: 100 gives a
// horizontal slope of 1.0, 10 and 25 give 0.1 and 0.25, and an empty list keeps the values set
// before it.
TEST_F(CSpriteObjectTest, FilterSetsOpacityAndSlopes) {
  S* s = AddSingle(10, "Q:\\PICS\\BLUE.PNG", RECT{0, 0, 0, 0});
  const struct {
    std::vector<int32_t> values;
    int32_t opacity;
    double horizontal, vertical;
  } cases[] = {
      {{50}, 50, 0.0, 0.0},
      {{50, 7, 100}, 50, 1.0, 0.0},
      {{40, 7, 10, 25}, 40, 0.1, 0.25},
      {{}, 40, 0.1, 0.25},
  };
  for (const auto& c : cases) {
    auto list = std::make_shared<CParamList>();
    for (int32_t v : c.values) list->m_values.emplace_back(v);
    list->m_count = static_cast<int16_t>(c.values.size());
    CRPObject::SendMsg(S::kMsgFilter, 5, nullptr, 10, CReceiverGroup::TopLevel(), false, RPValue::MakeList(list));
    Tick();
    EXPECT_EQ(s->GetOpacity(), c.opacity) << c.values.size();
    EXPECT_DOUBLE_EQ(s->GetHorizontalSlope(), c.horizontal) << c.values.size();
    EXPECT_DOUBLE_EQ(s->GetVerticalSlope(), c.vertical) << c.values.size();
  }
  // A displayed sprite repaints with its new opacity.
  Send(S::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  Send(S::kMsgFilter, 10, List({50, 0, 0, 0}));
  // Blue at 50 % opacity over the black background gives 0x7F in the blue byte.
  EXPECT_EQ(ScreenPixel(10, 10), 0x00007Fu);
}

TEST_F(CSpriteObjectTest, PictureNamesGoToVariablesAndComeFromThem) {
  S* s = AddSingle(10, "Q:\\PICS\\RED.PNG", RECT{0, 0, 0, 0});
  Int("Name", 0);
  Send(S::kMsgGetFileName, 10, RPValue::MakeText("Name"));
  EXPECT_EQ(GetValTxt("Name", nullptr), "Q:\\PICS\\RED.PNG");

  // SET_RESFILE_RESNAME names two variables: the resource file and entry.
  Int("File", 0);
  SetValTxt("File", nullptr, "Q:\\SPR.RLX");
  SetValTxt("Name", nullptr, "WALK");
  Send(S::kMsgSetResFileResName, 10, RPValue::MakeText("File"), RPValue::MakeText("Name"));
  EXPECT_EQ(s->GetPictureKind(), CCompressedSprite::kPictureRlx);
  EXPECT_EQ(s->GetWidth(), 30);
  EXPECT_EQ(s->GetHotSpot().x, 10);
  Send(S::kMsgGetFileName, 10, RPValue::MakeText("Name"));
  EXPECT_EQ(GetValTxt("Name", nullptr), "Q:\\SPR.RLX");
  // A missing variable or a "#" name changes nothing.
  SetValTxt("File", nullptr, "#");
  Send(S::kMsgSetResFileResName, 10, RPValue::MakeText("File"), RPValue::MakeText("Name"));
  Send(S::kMsgSetResFileResName, 10, RPValue::MakeText("Nowhere"), RPValue::MakeText("Name"));
  EXPECT_EQ(s->GetPictureKind(), CCompressedSprite::kPictureRlx);
}

// SET_FILE_POS_Z is ignored while loads wait for the load manager; with loads at once it changes
// picture, position and z together.
TEST_F(CSpriteObjectTest, FileMessagesWithPlaceActOnlyWhileLoadsHappenAtOnce) {
  S* s = AddSingle(10, "Q:\\PICS\\RED.PNG", RECT{100, 100, 0, 0});
  auto filePosZ = [&](const char* name, int32_t x, int32_t y, int32_t z) {
    auto list = std::make_shared<CParamList>();
    list->m_values = {RPValue::MakeText(name), RPValue(x), RPValue(y), RPValue(z)};
    list->m_count = 4;
    Send(S::kMsgSetFilePosZ, 10, RPValue::MakeList(list));
  };
  SetImmediateLoading(false);
  filePosZ("Q:\\PICS\\BLUE.PNG", 200, 200, 3);
  EXPECT_EQ(s->GetWidth(), 20) << "ignored while loads wait";
  SetImmediateLoading(true);
  filePosZ("Q:\\PICS\\BLUE.PNG", 200, 200, 3);
  EXPECT_EQ(s->GetRect(), (RECT{200, 200, 230, 230}));
  EXPECT_EQ(s->GetZ(), 3);
  EXPECT_EQ(ScreenPixel(210, 210), kBlue);
  filePosZ("Q:\\PICS\\RED.PNG", -2, 0, -1);
  EXPECT_EQ(s->GetRect(), (RECT{100, 100, 120, 110})) << "-2: the initial position";
  EXPECT_EQ(ScreenPixel(210, 210), 0u);

  // Align 2 gives an offset of the whole width, 30, so the blue picture is drawn to the left of x
  // 100 and covers (75, 105).
  Send(S::kMsgSetFileAlign, 10, RPValue::MakeText("Q:\\PICS\\BLUE.PNG"), RPValue(2));
  EXPECT_EQ(s->m_offsetX, 30);
  EXPECT_EQ(ScreenPixel(75, 105), kBlue);
}

}  // namespace
