// The cursor object: the per-sender stack, the cache and its retry, showing
// and hiding, the pointer's position, animated cursors, and the program's own
// reader of cursor files with its checks.
#include <functional>
#include <map>

#include "CCursorFile.h"
#include "CRPCursor.h"
#include "CRPDisplay.h"
#include "MediaTestSupport.h"
#include "RPMainWindow.h"
#include "win/zwin_user.h"

namespace {
using media_test::Le16;
using media_test::Le32;
using media_test::AndOf;
using media_test::CursorFile;
using media_test::XorOf;

// Every fixture file here is 32 by 32 and uses the shared AND and XOR patterns, so only the hot
// spot varies; the default (3, 5) is what the disk-loading test recognises by its hotY of 5.
std::string StandardCursor(int hotX = 3, int hotY = 5) { return CursorFile(32, 32, hotX, hotY, AndOf, XorOf); }

// Reads one bit of a 1-bit image whose rows are padded to whole bytes, most significant bit first;
// for width 32 a row is 4 bytes, so (x 9, y 2) reads byte 4*2+1 = 9 at bit 7-1 = 6.
bool SdlBit(const std::vector<uint8_t>& bits, int width, int x, int y) {
  const size_t row = static_cast<size_t>((width + 7) / 8);
  return (bits[row * static_cast<size_t>(y) + static_cast<size_t>(x / 8)] >> (7 - (x % 8))) & 1;
}

// The window sits at (100, 50) on a 1024x768 scripted screen and becomes the main window; that
// origin is what the position test adds to the centring.
class CCursorTest : public CMediaTest {
 public:
  CCursorTest() {
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetScreenSize(1024, 768);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ScriptWindow";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "ScriptWindow", "Reelplay", WS_POPUP | WS_VISIBLE, 100, 50, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
    SetRPMainWindow(m_window);
    DisplayCentring() = CRPCentring{};
  }
  // The cursor object goes first so that, as the last one, it puts the start cursor back; the
  // loader is cleared so later tests read files by the default path, before the window and backend
  // are torn down.
  ~CCursorTest() override {
    m_cursor.reset();
    CRPCursor::SetLoader(nullptr);
    SetRPMainWindow(nullptr);
    DisplayCentring() = CRPCentring{};
    ZwinShutdown();
    ZwinSetScreenSize(0, 0);
  }

  // Made on first use, so a test can reset m_cursor to drop the last cursor object (emptying the
  // shared stack and cache) and get a fresh one on the next call.
  CRPCursor& Cursor() {
    if (!m_cursor) m_cursor = CRPCursor::CreateSystemObject();
    return *m_cursor;
  }
  // Builds a non-blocking record addressed to kIdCursor at top level and hands it straight to
  // ReceiveMessage, so the effect is visible at once without a tick of the message queue.
  void Send(int32_t id, int16_t sender, RPValue param1 = RPValue(), RPValue param2 = RPValue(),
            CRPInstancGrp* senderGroup = nullptr) {
    CMessageRecord record(id, sender, senderGroup, kIdCursor, CReceiverGroup::TopLevel(), false, std::move(param1),
                          std::move(param2));
    Cursor().ReceiveMessage(record);
  }
  // The group goes into the record as the sender's group, which makes the same sender id inside a
  // group count as a different sender.
  void Set(int16_t sender, const std::string& name, CRPInstancGrp* group = nullptr) {
    Send(CRPCursor::kMsgSetCursor, sender, RPValue::MakeText(name), RPValue(), group);
  }
  void Restore(int16_t sender, CRPInstancGrp* group = nullptr) {
    Send(CRPCursor::kMsgRestoreCursor, sender, RPValue(), RPValue(), group);
  }

  // The pointer the platform shows: a system cursor's name, "file" for one
  // made from a file, "none".
  static std::string Shown() {
    // Keys are the Win32 resource ids of those system cursors; a system cursor not listed reads as
    // "other".
    static const std::map<int, std::string> kNames = {{32512, "IDC_ARROW"}, {32514, "IDC_WAIT"},
                                                      {32515, "IDC_CROSS"}, {32513, "IDC_IBEAM"},
                                                      {32648, "IDC_NO"},    {32650, "IDC_APPSTARTING"}};
    HCURSOR cursor = ::GetCursor();
    ZwinCursorImage image;
    if (cursor == nullptr || !ZwinGetCursorImage(cursor, &image)) return "none";
    if (!image.system) return "file";
    auto it = kNames.find(image.systemId);
    return it == kNames.end() ? "other" : it->second;
  }
  // The result of ZwinGetCursorImage is ignored, so with no pointer shown this returns a
  // default-constructed image.
  static ZwinCursorImage ShownImage() {
    ZwinCursorImage image;
    ZwinGetCursorImage(::GetCursor(), &image);
    return image;
  }

  HWND m_window = nullptr;
  std::unique_ptr<CRPCursor> m_cursor;
};

TEST_F(CCursorTest, EachSenderGoesBackToWhatItsRequestReplaced) {
  auto definition = AddDefinition(1);
  CRPInstancGrp* group = AddGroup("group", 40, definition);
  struct Step {
    int16_t sender;
    bool inGroup;
    const char* set;  // null: restore
    const char* shown;
  };
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
  };
  const Scenario scenarios[] = {
      {"A waits, A restores", {{5, false, "IDC_WAIT", "IDC_WAIT"}, {5, false, nullptr, "IDC_ARROW"}}},
      {"A, B, A restores, B restores",
       {{5, false, "IDC_WAIT", "IDC_WAIT"},
        {6, false, "IDC_CROSS", "IDC_CROSS"},
        {5, false, nullptr, "IDC_CROSS"},
        {6, false, nullptr, "IDC_ARROW"}}},
      {"A, B, A again",
       {{5, false, "IDC_WAIT", "IDC_WAIT"},
        {6, false, "IDC_CROSS", "IDC_CROSS"},
        {5, false, "IDC_IBEAM", "IDC_IBEAM"},
        {5, false, nullptr, "IDC_CROSS"},
        {6, false, nullptr, "IDC_ARROW"}}},
      {"the same id in a group is another sender",
       {{5, false, "IDC_WAIT", "IDC_WAIT"},
        {5, true, "IDC_NO", "IDC_NO"},
        {5, false, nullptr, "IDC_NO"},
        {5, true, nullptr, "IDC_ARROW"}}},
      {"a name in another case is the current one",
       {{5, false, "IDC_WAIT", "IDC_WAIT"}, {6, false, "idc_wait", "IDC_WAIT"}, {6, false, nullptr, "IDC_WAIT"},
        {5, false, nullptr, "IDC_ARROW"}}},
      {"an unknown cursor changes nothing but is recorded",
       {{5, false, "Q:\\none.cur", "IDC_ARROW"}, {6, false, "IDC_WAIT", "IDC_WAIT"}, {5, false, nullptr, "IDC_WAIT"},
        {6, false, nullptr, "IDC_ARROW"}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // Each scenario starts from the arrow, so the first entry saves IDC_ARROW and restoring
    // everything must end on it.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    m_cursor.reset();  // the last cursor object: the stack and cache are emptied
    for (const Step& step : scenario.steps) {
      CRPInstancGrp* sender = step.inGroup ? group : nullptr;
      if (step.set != nullptr) Set(step.sender, step.set, sender);
      else Restore(step.sender, sender);
      EXPECT_EQ(Shown(), step.shown) << (step.set ? step.set : "restore") << " by " << step.sender;
    }
    // Every sender restored what it set, so no entry may be left behind.
    EXPECT_TRUE(CRPCursor::Stack().empty());
  }
}

// Three or more senders, as nested zones or buttons with cursors send them:
// a sender that has no entry gets a new one on top, and one whose entry lies
// below the top moves up (the entry above it takes over what it saved).
// Each scenario then restores every sender and ends on the arrow.
TEST_F(CCursorTest, ASenderWithoutAnEntryGetsOneOnTopAndAnOlderEntryMovesUp) {
  // Renders the shared stack oldest first as "sender:saved", cutting the first four characters, so
  // every saved name in these scenarios must start with "IDC_".
  auto stack = [] {
    std::string text;
    for (const CRPCursor::StackEntry& entry : CRPCursor::Stack())
      text += (text.empty() ? "" : " ") + std::to_string(entry.senderId) + ":" + entry.savedName.substr(4);
    return text;
  };
  struct Step {
    int16_t sender;
    const char* set;  // null: restore
    const char* shown;
    const char* stack;  // sender:saved name without "IDC_", oldest first
  };
  struct Scenario {
    const char* name;
    std::vector<Step> steps;
  };
  // The common opening: each new sender pushes an entry saving what was shown before it, e.g. 7
  // saves CROSS set by 6.
  const std::vector<Step> three = {{5, "IDC_WAIT", "IDC_WAIT", "5:ARROW"},
                                   {6, "IDC_CROSS", "IDC_CROSS", "5:ARROW 6:WAIT"},
                                   {7, "IDC_IBEAM", "IDC_IBEAM", "5:ARROW 6:WAIT 7:CROSS"}};
  // Copies the opening and appends one scenario's own steps.
  auto then = [&](std::vector<Step> more) {
    std::vector<Step> steps = three;
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  };
  // In "restored from the middle", 6 restoring under 7 and 8 leaves NO shown and hands 6's saved
  // WAIT to 7, so 7 later restores WAIT rather than CROSS.
  const Scenario scenarios[] = {
      {"three senders in turn",
       then({{7, nullptr, "IDC_CROSS", "5:ARROW 6:WAIT"},
             {6, nullptr, "IDC_WAIT", "5:ARROW"},
             {5, nullptr, "IDC_ARROW", ""}})},
      {"four senders in turn, restored from the middle",
       then({{8, "IDC_NO", "IDC_NO", "5:ARROW 6:WAIT 7:CROSS 8:IBEAM"},
             {6, nullptr, "IDC_NO", "5:ARROW 7:WAIT 8:IBEAM"},
             {8, nullptr, "IDC_IBEAM", "5:ARROW 7:WAIT"},
             {7, nullptr, "IDC_WAIT", "5:ARROW"},
             {5, nullptr, "IDC_ARROW", ""}})},
      {"the middle sender again",
       then({{6, "IDC_NO", "IDC_NO", "5:ARROW 7:WAIT 6:IBEAM"},
             {6, nullptr, "IDC_IBEAM", "5:ARROW 7:WAIT"},
             {7, nullptr, "IDC_WAIT", "5:ARROW"},
             {5, nullptr, "IDC_ARROW", ""}})},
      {"the oldest sender again",
       then({{5, "IDC_NO", "IDC_NO", "6:ARROW 7:CROSS 5:IBEAM"},
             {5, nullptr, "IDC_IBEAM", "6:ARROW 7:CROSS"},
             {7, nullptr, "IDC_CROSS", "6:ARROW"},
             {6, nullptr, "IDC_ARROW", ""}})},
      {"the top sender again keeps its entry",
       then({{7, "IDC_NO", "IDC_NO", "5:ARROW 6:WAIT 7:CROSS"},
             {7, nullptr, "IDC_CROSS", "5:ARROW 6:WAIT"},
             {6, nullptr, "IDC_WAIT", "5:ARROW"},
             {5, nullptr, "IDC_ARROW", ""}})},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    m_cursor.reset();  // the last cursor object: the stack and cache are emptied
    for (const Step& step : scenario.steps) {
      if (step.set != nullptr) Set(step.sender, step.set);
      else Restore(step.sender);
      const std::string what = std::string(step.set ? step.set : "restore") + " by " + std::to_string(step.sender);
      EXPECT_EQ(Shown(), step.shown) << what;
      EXPECT_EQ(stack(), step.stack) << what;
    }
  }
}

// The loader counts calls per name and can be made to fail once; every successful load returns the
// crosshair handle.
TEST_F(CCursorTest, TheCacheKeepsTheMostRecentlyUsedLastAndRetriesAFailedLoadOnce) {
  std::map<std::string, int> loads;
  bool failNext = false;
  // The second loader argument is ignored here.
  CRPCursor::SetLoader([&](const std::string& name, bool) -> HCURSOR {
    ++loads[name];
    if (failNext) {
      failNext = false;
      return nullptr;
    }
    return LoadCursorA(nullptr, IDC_CROSS);
  });
  CRPCursor& cursor = Cursor();
  EXPECT_NE(cursor.GetCursor("a.cur"), nullptr);
  EXPECT_NE(cursor.GetCursor("B.CUR"), nullptr);
  // The lookup ignores case, so "A.CUR" finds the "a.cur" entry without a load and moves it to the
  // end; the entry keeps the name it was first loaded under.
  EXPECT_NE(cursor.GetCursor("A.CUR"), nullptr);
  EXPECT_EQ(loads["A.CUR"], 0) << "another case hits the same entry";
  EXPECT_EQ(CRPCursor::CacheNames(), (std::vector<std::string>{"B.CUR", "a.cur"}));

  // The first load of c.cur fails, the oldest entry (B.CUR) is evicted and the load is tried once
  // more, which succeeds: two loads.
  failNext = true;
  EXPECT_NE(cursor.GetCursor("c.cur"), nullptr);
  EXPECT_EQ(loads["c.cur"], 2);
  EXPECT_EQ(CRPCursor::CacheNames(), (std::vector<std::string>{"a.cur", "c.cur"})) << "B.CUR was evicted";

  // A fresh object has an empty cache, so the failing load of d.cur has nothing to evict and
  // returns null after one call.
  m_cursor.reset();
  failNext = true;
  EXPECT_EQ(Cursor().GetCursor("d.cur"), nullptr) << "nothing to evict: no second try";
  EXPECT_EQ(loads["d.cur"], 1);
}

TEST_F(CCursorTest, ShowCursorCountsToTheThresholdAndSetPositionUsesScreenCoordinates) {
  Cursor();
  ShowCursor(TRUE);
  ShowCursor(TRUE);
  // Two TRUE calls raised the display count to 2; SHOW with 0 still takes it below zero, since the
  // next TRUE returns 0, i.e. it was -1.
  Send(CRPCursor::kMsgShowCursor, 5, RPValue(0));
  EXPECT_EQ(ShowCursor(TRUE), 0) << "hidden whatever the count was";
  for (int i = 0; i < 5; ++i) ShowCursor(FALSE);
  // Five FALSE calls take the count from 0 to -5; SHOW with 1 brings it to exactly 0, as the FALSE
  // that follows returns -1.
  Send(CRPCursor::kMsgShowCursor, 5, RPValue(1));
  EXPECT_EQ(ShowCursor(FALSE), -1) << "shown at a count of exactly 0";
  ShowCursor(TRUE);

  // The target is window origin + centring + script point: x 100+10+5 = 115, y 50+20+7 = 77.
  DisplayCentring() = CRPCentring{10, 20};
  Send(CRPCursor::kMsgSetPosition, 5, RPValue(5), RPValue(7));
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 100 + 10 + 5);
  EXPECT_EQ(point.y, 50 + 20 + 7);

  Set(5, "IDC_WAIT");
  // REMOVE hides the pointer without forgetting the current cursor, which RESUME shows again.
  Send(CRPCursor::kMsgRemoveCursor, 5);
  EXPECT_EQ(Shown(), "none");
  Send(CRPCursor::kMsgResume, 5);
  EXPECT_EQ(Shown(), "IDC_WAIT") << "RESUME shows the current cursor again";
}

// Runs the program's reader on cursor files of three sizes, builds a platform cursor from its
// masks and checks that each pixel's SDL mask and data bits match the AND and XOR patterns.
TEST(CursorFileTest, TheMasksOfATwoColourCursorBecomeTheSdlMasks) {
  ZwinSetBackend(ZwinBackend::Scripted);
  for (const int size : {32, 16, 8}) {
    SCOPED_TRACE(size);
    const std::string file = CursorFile(size, size, 3, 5, AndOf, XorOf);
    if (size == 32) {
      EXPECT_EQ(file.size(), 326u);
    }
    CCursorMasks masks;
    ASSERT_EQ(CCursorFile::Read(reinterpret_cast<const uint8_t*>(file.data()), file.size(), masks),
              CCursorFile::Result::Ok);
    HCURSOR cursor = CreateCursor(nullptr, masks.hotX, masks.hotY, masks.width, masks.height, masks.andMask.data(),
                                  masks.xorMask.data());
    ZwinCursorImage image;
    ASSERT_TRUE(ZwinGetCursorImage(cursor, &image));
    EXPECT_EQ(image.width, size);
    EXPECT_EQ(image.height, size);
    EXPECT_EQ(image.hotX, 3);
    EXPECT_EQ(image.hotY, 5);
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Shown where AND is clear; black for XOR clear, white for XOR set;
        // where AND is set, XOR set inverts the screen.
        const bool a = AndOf(x, y), b = XorOf(x, y);
        // Mismatches are counted rather than asserted per pixel, so one failing image reports a
        // single number.
        if (SdlBit(image.mask, image.width, x, y) != !a || SdlBit(image.data, image.width, x, y) != !(a ^ b)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    DestroyCursor(cursor);
  }
  // A plain TEST has no fixture teardown, so the scripted backend is shut down here.
  ZwinShutdown();
}

TEST(CursorFileTest, CountsOffsetsAndSizesAreCheckedAgainstTheFile) {
  const std::string good = StandardCursor();
  // Overwrites bytes of a copy of the good file; positions follow the cursor-file layout: a 6-byte
  // header, then a directory entry whose byte 0 is the width, byte 8 the image size and byte 12
  // the image offset, with the image starting at 22.
  auto with = [&](size_t at, const std::string& bytes) {
    std::string file = good;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  // 14 bytes into the image header is the bit count; 4 bits per pixel is a valid but unsupported
  // file, not a malformed one.
  std::string colour = with(22 + 14, Le16(4));
  struct Case {
    const char* name;
    std::string file;
    CCursorFile::Result result;
  };
  // With the 326-byte file and image at 22, size 305 ends at byte 327, past the end; 0xFFFFFFF0
  // plus 22 wraps in 32 bits to 6, which a check that adds before comparing would accept.
  const Case cases[] = {
      {"the fixture", good, CCursorFile::Result::Ok},
      {"empty", "", CCursorFile::Result::Malformed},
      {"no image", with(4, Le16(0)), CCursorFile::Result::Malformed},
      {"offset past the end", with(6 + 12, Le32(400)), CCursorFile::Result::Malformed},
      {"size past the end", with(6 + 8, Le32(305)), CCursorFile::Result::Malformed},
      {"size that wraps", with(6 + 8, Le32(0xFFFFFFF0u)), CCursorFile::Result::Malformed},
      {"width 0 (256)", with(6, std::string(1, '\0')), CCursorFile::Result::Malformed},
      {"masks larger than the image", with(6 + 8, Le32(200)), CCursorFile::Result::Malformed},
      {"truncated", good.substr(0, 200), CCursorFile::Result::Malformed},
      {"colours", colour, CCursorFile::Result::Unsupported},
  };
  for (const Case& c : cases) {
    CCursorMasks masks;
    EXPECT_EQ(CCursorFile::Read(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), masks), c.result)
        << c.name;
  }
}

TEST_F(CCursorTest, CursorFilesLoadFromTheDiskAndAnimatedSiblingsWhenAsked) {
  // The file goes under the test's drive in upper case while scripts name it in mixed case.
  Put("CURSORS/HAND.CUR", StandardCursor(3, 5));
  // The animated sibling: the same image with another hot spot, in an
  // animated cursor's first frame.
  const std::string frame = StandardCursor(1, 1);
  // The animated sibling is a RIFF "ACON" file whose "LIST" holds a "fram" list with one "icon"
  // chunk carrying the frame.
  const std::string list = "fram" + media_test::Chunk("icon", frame);
  const std::string body = "ACON" + media_test::Chunk("LIST", list);
  Put("CURSORS/HAND.ANI", "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body);

  Send(CRPCursor::kMsgLoadCursor, 5, RPValue::MakeText("Q:\\Cursors\\hand.cur"));
  EXPECT_EQ(Shown(), "file");
  EXPECT_EQ(ShownImage().hotY, 5) << "the program's own reader";
  EXPECT_EQ(CRPCursor::CurrentName(), "Q:\\Cursors\\hand.cur");
  // A path climbing out of the drive with ".." is refused and the current name stays as it was.
  Send(CRPCursor::kMsgLoadCursor, 6, RPValue::MakeText("Q:\\..\\..\\etc\\passwd"));
  EXPECT_EQ(CRPCursor::CurrentName(), "Q:\\Cursors\\hand.cur") << "nothing outside the drive";

  // Turning animated cursors on empties the cache and the stack; RESUME then reloads the current
  // name's .ANI sibling, recognised by its hot spot of 1.
  Send(CRPCursor::kMsgUseAnimatedCursor, 5, RPValue(1));
  EXPECT_TRUE(CRPCursor::CacheNames().empty());
  EXPECT_TRUE(CRPCursor::Stack().empty());
  Send(CRPCursor::kMsgResume, 5);
  EXPECT_EQ(ShownImage().hotY, 1) << "the animated sibling, read by the platform";
}

// ObjectCount counts live cursor objects across the program: one inside the param and the
// fixture's make 2.
TEST_F(CCursorTest, TheLastCursorObjectShowsTheStartCursorAgain) {
  SetCursor(LoadCursorA(nullptr, IDC_NO));
  auto script = std::make_unique<CRPCursorParam>(std::make_unique<CRPCursor>());
  Cursor();
  EXPECT_EQ(CRPCursor::ObjectCount(), 2);
  std::unique_ptr<CRPObject> made(script->CreateObject(0, 0, nullptr, nullptr));
  EXPECT_EQ(made->m_kind, kKindCursor);
  Set(5, "IDC_WAIT");
  made.reset();
  script.reset();
  // The cursor set through the fixture's object stays while that object lives; only the last
  // object's destruction brings back IDC_NO and empties the cache.
  EXPECT_EQ(Shown(), "IDC_WAIT");
  m_cursor.reset();
  EXPECT_EQ(Shown(), "IDC_NO");
  EXPECT_EQ(CRPCursor::ObjectCount(), 0);
  EXPECT_TRUE(CRPCursor::CacheNames().empty());
}
}  // namespace
