// "Button" objects: the six modes over press, drag out and back, and
// release; keys by virtual code and by character with the release by scan
// code; the repeat; the set-up checks with their boxes; the rectangle state;
// the state messages; and states from a resource file.
#include <gtest/gtest.h>

#include "CRPButton.h"
#include "MediaTestSupport.h"
#include "SpriteTestSupport.h"

using namespace sprite_test;

namespace {

using B = CRPButton;
// Each state picture is one solid colour, indexed by state number, so a single screen pixel tells
// which state is drawn.
constexpr uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
// Distinct numbers for each action slot, so the list from TakeActions shows which slots ran and in
// what order.
constexpr int32_t kActDI = 1, kActUI = 2, kActDUI = 3, kActEnter = 4, kActExit = 5;

// Fixture that writes the four 20 by 20 state pictures before any test adds a button.
class CButtonTest : public CSpriteTest {
 public:
  CButtonTest() {
    for (int i = 0; i < 4; ++i) PutFile("BTN/S" + std::to_string(i) + ".PNG", SolidPng(20, 20, kColours[i]));
  }
  // A button at (100, 100) with the first `states` pictures, shown.
  B* AddButton(int16_t id, int32_t mode, const std::function<void(B&)>& setup = {}, int states = 4) {
    // The rectangle starts empty at (100, 100); its size comes from the pictures once the button
    // is shown, which gives (100, 100, 120, 120).
    B* b = Add<B>(id, RECT{100, 100, 100, 100}, [&](B& o) {
      o.m_mode = mode;
      // Names are given as Q: paths with backslashes, while the fixture stores the files as
      // BTN/S0.PNG and so on.
      for (int i = 0; i < states; ++i) o.m_stateNames.push_back("Q:\\BTN\\S" + std::to_string(i) + ".PNG");
      o.m_actions[B::kActDI] = kActDI;
      o.m_actions[B::kActUI] = kActUI;
      o.m_actions[B::kActDUI] = kActDUI;
      o.m_actions[B::kActMEnter] = kActEnter;
      o.m_actions[B::kActMExit] = kActExit;
      // The optional set-up runs after these defaults, so a test can override any of them,
      // including the action slots.
      if (setup) setup(o);
    });
    // Display with (-1, -1) leaves the button where it was created, as the later rectangle checks
    // show.
    Send(B::kMsgDisplay, id, RPValue(-1), RPValue(-1));
    return b;
  }
  // Key events as the window procedure stores them; the system object sends
  // them at the next tick and they arrive at the one after.
  void KeyDown(uint8_t vk, uint32_t scan) {
    // Packs the scan code into bits 16 to 23 and a repeat count of 1 into the low word, as in a
    // Windows keyboard message; the release tests rely on this scan code.
    m_system->OnKeyDown(vk, scan << 16 | 1);
    Tick();
    Tick();
  }
  void KeyUp(uint8_t vk, uint32_t scan) {
    m_system->OnKeyUp(vk, scan << 16 | 1);
    Tick();
    Tick();
  }
  void Character(uint8_t ch, uint32_t scan) {
    m_system->OnCharacter(ch, scan << 16 | 1);
    Tick();
    Tick();
  }
};

TEST_F(CButtonTest, ModesLeadFromStateToStateOverPressDragAndRelease) {
  // Events: i moves over the button, o away from it, d presses, u releases.
  const struct {
    const char* name;
    int32_t mode;
    const char* events;
    std::vector<int32_t> states;  // after each event
    std::vector<int32_t> actions;
  } cases[] = {
      {"push: click", 0, "iduo", {0, 1, 0, 0}, {kActEnter, kActDI, kActUI, kActDUI, kActExit}},
      // A drag out clears the zone's press: the release over the button is
      // no click.
      {"push: drag out and back", 0, "idoiuo", {0, 1, 0, 1, 0, 0},
       {kActEnter, kActDI, kActExit, kActEnter, kActUI, kActExit}},
      {"toggle: two clicks", 1, "iduduo", {0, 1, 1, 0, 0, 0},
       {kActEnter, kActDI, kActUI, kActDUI, kActDI, kActUI, kActDUI, kActExit}},
      {"toggle: a drag out restores", 1, "idudou", {0, 1, 1, 0, 1, 1},
       {kActEnter, kActDI, kActUI, kActDUI, kActDI, kActExit}},
      {"set by the script", 2, "idoiuo", {0, 0, 0, 0, 0, 0},
       {kActEnter, kActDI, kActExit, kActEnter, kActUI, kActExit}},
      {"push with highlight: click", 3, "iduo", {2, 1, 2, 0}, {kActEnter, kActDI, kActUI, kActDUI, kActExit}},
      {"push with highlight: drag out and back", 3, "idoiuo", {2, 1, 0, 1, 2, 0},
       {kActEnter, kActDI, kActExit, kActEnter, kActUI, kActExit}},
      {"toggle with pressed pictures: two clicks", 4, "iduduo", {0, 1, 2, 3, 0, 0},
       {kActEnter, kActDI, kActUI, kActDUI, kActDI, kActUI, kActDUI, kActExit}},
      {"toggle with pressed pictures: drag out and back", 4, "idoiuo", {0, 1, 0, 1, 2, 2},
       {kActEnter, kActDI, kActExit, kActEnter, kActUI, kActExit}},
      {"highlight", 5, "idoiuo", {1, 1, 0, 1, 1, 0}, {kActEnter, kActDI, kActExit, kActEnter, kActUI, kActExit}},
  };
  int16_t id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Parks the mouse away from the button before it is created, so creation gives no enter;
    // TakeActions below then clears anything already queued.
    Move(500, 500);
    B* b = AddButton(id, c.mode);
    ASSERT_EQ(b->GetRect(), (RECT{100, 100, 120, 120}));
    TakeActions();
    POINT mouse{500, 500};
    // Event i is checked against states[i]; for "iduo" in mode 0 the states run 0, 1, 0, 0 and the
    // actions are enter, DI, UI, DUI, exit.
    for (size_t i = 0; c.events[i] != '\0'; ++i) {
      switch (c.events[i]) {
        case 'i': Move(mouse.x = 110, mouse.y = 110); break;
        case 'o': Move(mouse.x = 300, mouse.y = 300); break;
        case 'd': Down(mouse.x, mouse.y); break;
        // Any letter other than i, o or d is taken as a release at the current mouse position.
        default: Up(mouse.x, mouse.y); break;
      }
      EXPECT_EQ(b->GetCurrentState(), c.states[i]) << "after event " << i;
      // Checks the drawn picture as well as the state number, so the two cannot drift apart.
      EXPECT_EQ(ScreenPixel(110, 110), kColours[c.states[i]]) << "after event " << i;
    }
    EXPECT_EQ(TakeActions(), c.actions);
    // No case may leave the button believing the mouse is still held.
    EXPECT_FALSE(b->IsMouseHeld());
    delete b;
    EXPECT_EQ(ScreenPixel(110, 110), 0u) << "a deleted button leaves nothing on the screen";
    // A fresh id for each case, so buttons from earlier cases are never reused.
    ++id;
  }
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CButtonTest, KeysPressByCodeOrCharacterAndReleaseByTheSameKey) {
  B* b = AddButton(10, 0, [](B& o) {
    o.m_keyCount = 2;
    // 'A' is matched as a character (flag 0) and 13 as a virtual key (flag 1); the steps show
    // character matching ignores case and a release only counts with the pressing key's scan code.
    o.m_keyCodes = {'A', 13};
    o.m_keyVirtual = {0, 1};
  });
  ASSERT_EQ(b->Keys().size(), 2u);
  TakeActions();
  const struct {
    const char* name;
    char kind;  // c character, d key down, u key up
    uint8_t code;
    uint32_t scan;
    int32_t state;
    std::vector<int32_t> actions;
  } steps[] = {
      {"character a", 'c', 'a', 0x1E, 1, {kActDI}},
      {"the keyboard's repeat", 'c', 'a', 0x1E, 1, {}},
      {"another key's release", 'u', 'A', 0x1F, 1, {}},
      {"the same key's release", 'u', 'A', 0x1E, 0, {kActUI, kActDUI}},
      {"character A", 'c', 'A', 0x1E, 1, {kActDI}},
      {"released", 'u', 'A', 0x1E, 0, {kActUI, kActDUI}},
      {"the virtual key", 'd', 13, 0x1C, 1, {kActDI}},
      {"its release", 'u', 13, 0x1C, 0, {kActUI, kActDUI}},
      {"A as a virtual key is no entry", 'd', 'A', 0x1E, 0, {}},
      {"a character the button does not have", 'c', 'b', 0x30, 0, {}},
  };
  for (const auto& s : steps) {
    // Each step sends one keyboard event, and the helpers run the two ticks before state and
    // actions are read.
    if (s.kind == 'c') Character(s.code, s.scan);
    else if (s.kind == 'd') KeyDown(s.code, s.scan);
    else KeyUp(s.code, s.scan);
    EXPECT_EQ(b->GetCurrentState(), s.state) << s.name;
    EXPECT_EQ(TakeActions(), s.actions) << s.name;
  }
}

// With repeat on, a mouse hold of nine 50 ms ticks (450 ms) gives three runs of action 7 between
// DI and DUI, and the release gives DUI with no UI.
TEST_F(CButtonTest, RepeatRunsActDEveryDelayWhileHeld) {
  B* b = AddButton(10, 0, [](B& o) {
    o.m_repeat = 1;
    o.m_delay = 200;
    o.m_actD = 7;
    o.m_keyCount = 1;
    o.m_keyCodes = {32};
    o.m_keyVirtual = {1};
  });
  Move(110, 110);
  TakeActions();
  Down(110, 110);
  for (int i = 0; i < 9; ++i) Tick(50);
  Up(110, 110);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{kActDI, 7, 7, 7, kActDUI}));
  EXPECT_EQ(b->GetCurrentState(), 0);
  // A further 1000 ms after the release must add nothing.
  for (int i = 0; i < 20; ++i) Tick(50);
  EXPECT_TRUE(TakeActions().empty()) << "the release ends the repeat";
  // Held keys of a repeating button press again with each key-down.
  KeyDown(32, 0x39);
  KeyDown(32, 0x39);
  KeyUp(32, 0x39);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{7, 7, 7}));
}

TEST_F(CButtonTest, SetUpChecksTheModeAndTheStateNumbers) {
  const struct {
    const char* name;
    int32_t mode, nbStates, stateNumber, rectState;
    int names;
    std::vector<std::string> boxes;
    int32_t made, current;
    RECT rect;
  } cases[] = {
      {"bad mode", 7, 0, 0, 1, 4, {"Bad Button mode..."}, 2, 0, {100, 100, 120, 120}},
      {"missing states", 4, 2, 0, 1, 4, {"Missing Button states..."}, 2, 0, {100, 100, 120, 120}},
      {"StateNumber equal to the count", 0, 2, 2, 1, 4, {"StateNumber is out of range.."}, 0, 0,
       {100, 100, 100, 100}},
      {"NbStates left to mode 4", 4, 0, 3, 1, 4, {}, 4, 3, {100, 100, 120, 120}},
      {"fewer names than states", 0, 4, 1, 1, 2, {}, 2, 1, {100, 100, 120, 120}},
      {"a rectangle state beyond the states", 0, 0, 0, 5, 2, {}, 2, 0, {100, 100, 120, 120}},
  };
  int16_t id = 10;
  for (const auto& c : cases) {
    m_sink.boxes.clear();
    // The last argument is how many picture names are given, which may be fewer than the state
    // count asked for.
    B* b = AddButton(id++, c.mode, [&](B& o) {
      o.m_stateCount = c.nbStates;
      o.m_currentState = c.stateNumber;
      o.m_rectState = c.rectState;
    }, c.names);
    // Each case expects at most one box; the caption is checked only when a box is expected.
    EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
    EXPECT_EQ(b->GetStateCount(), c.made) << c.name;
    EXPECT_EQ(b->GetCurrentState(), c.current) << c.name;
    EXPECT_EQ(b->GetRect(), c.rect) << c.name;
    if (!c.boxes.empty()) {
      EXPECT_EQ(m_sink.boxes.front().caption, "Button Error") << c.name;
    }
    // Events never lead to a state that was not made.
    Move(110, 110);
    Down(110, 110);
    Up(110, 110);
    Move(300, 300);
    // std::max keeps the bound at 1 when no states were made, so the current state must then be 0.
    EXPECT_LT(b->GetCurrentState(), std::max(c.made, 1)) << c.name;
    delete b;
  }
  // With two states of mode 4, the release that would show state 2 shows
  // the last state made instead.
  B* b = AddButton(30, 4, [](B& o) { o.m_stateCount = 2; }, 2);
  Move(110, 110);
  Down(110, 110);
  Up(110, 110);
  EXPECT_EQ(b->GetCurrentState(), 1);
}

TEST_F(CButtonTest, TheRectangleStateGivesTheAreaWhateverStateShows) {
  // A 40 by 30 picture whose top-left 20 by 10 corner is white and the rest green.
  PutFile("BTN/BIG.PNG", Png(40, 30, [](uint32_t x, uint32_t y) { return x < 20 && y < 10 ? 0xFFFFFFu : 0x00FF00u; }));
  B* b = Add<B>(10, RECT{100, 100, 100, 100}, [](B& o) {
    o.m_stateNames = {"Q:\\BTN\\S0.PNG", "Q:\\BTN\\BIG.PNG"};
    o.m_actions[B::kActDUI] = kActDUI;
  });
  Send(B::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  EXPECT_EQ(b->GetCurrentState(), 0);
  // The rectangle takes BIG's size although state 0, 20 by 20, is the one shown, so (135, 125)
  // hits the button but shows no picture.
  EXPECT_EQ(b->GetRect(), (RECT{100, 100, 140, 130}));
  EXPECT_TRUE(b->HitTest(135, 125));
  EXPECT_EQ(ScreenPixel(135, 125), 0u) << "state 0 shows, smaller";
  // With pixel-precise detection the rectangle state's picture decides.
  B* precise = Add<B>(11, RECT{300, 100, 300, 100}, [](B& o) {
    o.m_stateNames = {"Q:\\BTN\\S0.PNG", "Q:\\BTN\\BIG.PNG"};
    // With pixel-precise detection white pixels are no hit: (305, 105) falls in the white corner,
    // (325, 105) in green and (341, 125) past the 40-pixel width.
    o.m_pDetection = 1;
  });
  Send(B::kMsgDisplay, 11, RPValue(-1), RPValue(-1));
  EXPECT_FALSE(precise->HitTest(305, 105)) << "white in the rectangle state's picture";
  EXPECT_TRUE(precise->HitTest(325, 105));
  EXPECT_TRUE(precise->HitTest(335, 125));
  EXPECT_FALSE(precise->HitTest(341, 125));
}

TEST_F(CButtonTest, StateMessagesSetAndReadTheStateAndItsPicture) {
  // Mode 2 leaves the state to the script, so only the messages below change it.
  B* b = AddButton(10, 2);
  TakeActions();
  // Starts the variable at -1, so a read that stores nothing would show.
  Int("Current", -1);
  const struct {
    int32_t set;
    int32_t expected;
  } steps[] = {{1, 1}, {2, 1}, {-1, 1}, {0, 0}};
  // Setting 2 or -1 leaves state 1 in place; only 1 and 0 take effect here.
  for (const auto& s : steps) {
    Send(B::kMsgSetState, 10, RPValue(s.set));
    Send(B::kMsgGetState, 10, RPValue::MakeText("Current"));
    EXPECT_EQ(IntOf("Current"), s.expected) << s.set;
    EXPECT_EQ(ScreenPixel(110, 110), kColours[s.expected]) << s.set;
  }
  EXPECT_TRUE(TakeActions().empty()) << "SET_STATE runs no action";

  Int("Name", 0);
  // Naming state 0 anew loads that picture at once, so the screen shows colour 3 without a
  // redisplay.
  Send(B::kMsgSetStateName, 10, RPValue(0), RPValue::MakeText("Q:\\BTN\\S3.PNG"));
  EXPECT_EQ(ScreenPixel(110, 110), kColours[3]);
  Send(B::kMsgGetStateName, 10, RPValue(0), RPValue::MakeText("Name"));
  EXPECT_EQ(GetValTxt("Name", nullptr), "Q:\\BTN\\S3.PNG");
  Send(B::kMsgGetStateName, 10, RPValue(1), RPValue::MakeText("Name"));
  // An unchanged name reads back in lower case, while the name set for state 0 keeps its case.
  EXPECT_EQ(GetValTxt("Name", nullptr), "q:\\btn\\s1.png");
  // An index with no state leaves the variable as it was.
  Send(B::kMsgGetStateName, 10, RPValue(7), RPValue::MakeText("Name"));
  EXPECT_EQ(GetValTxt("Name", nullptr), "q:\\btn\\s1.png") << "no state 7";

  // ERASE at the position hides the button; DISPLAY at another moves every state.
  Send(B::kMsgErase, 10, RPValue(100), RPValue(100));
  EXPECT_FALSE(b->IsDisplayed());
  EXPECT_EQ(ScreenPixel(110, 110), 0u);
  Send(B::kMsgDisplay, 10, RPValue(400), RPValue(300));
  EXPECT_EQ(b->GetRect(), (RECT{400, 300, 420, 320}));
  EXPECT_EQ(ScreenPixel(410, 310), kColours[3]);
  // A state set after the move is drawn at the new position.
  Send(B::kMsgSetState, 10, RPValue(1));
  EXPECT_EQ(ScreenPixel(410, 310), kColours[1]);
}

TEST_F(CButtonTest, TheButtonCursorShowsWhileTheMouseIsOverIt) {
  std::vector<CDelivery> log;
  // A probe registered as the top-level cursor object, logging every message it receives.
  auto* cursor = new CProbe("cursor", &log, kKindCursor);
  cursor->m_id = kIdCursor;
  m_registry.RegisterTopLevel(cursor);
  B* b = AddButton(10, 0, [](B& o) { o.m_cursor = "HAND.CUR"; });
  // Returns the ids logged so far and clears the log, so each check sees only new messages.
  auto ids = [&log] {
    std::vector<int32_t> v;
    for (const CDelivery& d : log) v.push_back(d.id);
    log.clear();
    return v;
  };
  Move(110, 110);
  // A second move inside the button sends no second load: one load and one restore in all.
  Move(112, 112);
  Move(300, 300);
  Tick();
  EXPECT_EQ(ids(), (std::vector<int32_t>{B::kMsgLoadCursor, B::kMsgRestoreCursor}));
  // A button deleted while the mouse is over it gives the cursor back.
  Move(110, 110);
  EXPECT_TRUE(b->IsHovering());
  // Deleting while hovering must still send the restore at the next tick.
  delete b;
  Tick();
  EXPECT_EQ(ids(), (std::vector<int32_t>{B::kMsgLoadCursor, B::kMsgRestoreCursor}));
}

TEST_F(CButtonTest, StatesComeFromTheResourceFileByName) {
  // A resource file holding two pictures under the entries UP and DOWN.
  PutFile("BTN.PNG", media_test::SprtFile({{"UP", AsString(SolidPng(16, 8, kColours[0]))},
                                            {"DOWN", AsString(SolidPng(16, 8, kColours[2]))}}));
  B* b = Add<B>(10, RECT{50, 60, 50, 60}, [](B& o) {
    o.m_resFile = "Q:\\BTN.PNG";
    // "Up" still finds the entry UP, so names are matched regardless of case.
    o.m_stateNames = {"Up", "DOWN"};
  });
  Send(B::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  ASSERT_EQ(b->GetStateCount(), 2);
  // State 1 is read at display, not first at the press.
  EXPECT_TRUE(b->GetState(1)->IsRead());
  EXPECT_EQ(ScreenPixel(55, 65), kColours[0]);
  // A full click first, then a second press, which must show state 1's blue DOWN picture.
  Click(55, 65);
  Down(55, 65);
  EXPECT_EQ(ScreenPixel(55, 65), kColours[2]);
  EXPECT_TRUE(m_sink.boxes.empty());
}

}  // namespace
