// Key and Timer objects and the system object's dispatch of input: repeat,
// character keys, modifiers, releases, timers with pauses, UserControl, and
// mouse events offered to zones by z.
#include <gtest/gtest.h>

#include "CRPKey.h"
#include "CRPTimer.h"
#include "ScriptFileTestSupport.h"
#include "win/user.h"

namespace {

// Key data with a scan code in bits 16 to 23.
uint32_t KeyData(uint32_t scanCode) { return scanCode << 16 | 1; }

// Adds helpers that store input the way the window procedure would, then tick until the resulting
// message reaches its object and the started action has run.
class KeyTimerTest : public CScriptFileTest {
 public:
  // A script whose actions count in variables: 1 "Downs", 2 "Ups", 3 "Fired".
  void LoadCounters(const std::string& objects) {
    // Drops counters left by an earlier call in the same test, so each load declares them afresh
    // at zero.
    for (const char* name : {"Downs", "Ups", "Fired"}) Globals().Remove(name);
    ASSERT_TRUE(Load("[Variables]\nDowns= 0\nUps= 0\nFired= 0\n" + objects +
                     "[Action 1]\nname= 1\noperation= Downs \"Downs+1\"\n"
                     "[Action 2]\nname= 2\noperation= Ups \"Ups+1\"\n"
                     "[Action 3]\nname= 3\noperation= Fired \"Fired+1\"\n"));
    // Action 0 and one tick run before any event, so messages sent by the script's action 0, such
    // as TIMERON, are already handled.
    RunActionZero();
    Tick();
  }
  // An event stored as the window procedure stores it, then the ticks that
  // deliver it and run the action.
  void Key(bool down, uint8_t vk, uint32_t scan = 0x1E) {
    if (down) m_system->OnKeyDown(vk, KeyData(scan));
    else m_system->OnKeyUp(vk, KeyData(scan));
    // One tick is not enough: the stored event is handed out at a tick, and the key's message and
    // the action it starts follow at later ticks.
    Ticks(3);
  }
  void Char(uint8_t c, uint32_t scan = 0x1E) {
    m_system->OnCharacter(c, KeyData(scan));
    Ticks(3);
  }
};

TEST_F(KeyTimerTest, RepeatZeroRunsOncePerPressAndOneRunsOnEveryAutoRepeat) {
  for (int repeat : {0, 1}) {
    SCOPED_TRACE(repeat);
    m_manager->ResetActions();
    LoadCounters("[Object space]\ntype= Key\nname= " + std::to_string(20 + repeat) +
                 "\nKey= 32\nVirKey= TRUE\nRepeat= " + (repeat ? "TRUE" : "FALSE") + "\nactD= 1\nactU= 2\n");
    // Three key-downs without a key-up count as a key held down with auto-repeat. With Repeat
    // FALSE this gives 1 press plus 1 after the release, so 2. With TRUE each down counts: 3 + 1 =
    // 4.
    for (int i = 0; i < 3; ++i) Key(true, VK_SPACE);  // held: auto-repeat
    Key(false, VK_SPACE);
    Key(true, VK_SPACE);
    EXPECT_EQ(IntOf("Downs"), repeat ? 4 : 2);
    EXPECT_EQ(IntOf("Ups"), 1);
    // Empties the queue before deleting the key, so no pending message names it. Each round uses
    // its own id, 20 or 21.
    m_registry.ClearQueue();
    delete Object(static_cast<int16_t>(20 + repeat));
  }
}

TEST_F(KeyTimerTest, CharacterKeysIgnoreCaseAndAreReleasedByScanCode) {
  LoadCounters("[Object a]\ntype= Key\nname= 20\nKey= 'a\nactD= 1\nactU= 2\n"
               "[Object shifted b]\ntype= Key\nname= 21\nKey= 'b\nShift= 1\nactD= 3\n");
  // 'A' matches Key= 'a despite its case, and the key remembers scan code 0x1E for its release.
  Char('A', 0x1E);
  EXPECT_EQ(IntOf("Downs"), 1);
  // A key-up is matched by scan code, so 0x30 does not release the key pressed with 0x1E.
  Key(false, 'A', 0x30);
  EXPECT_EQ(IntOf("Ups"), 0) << "another key's scan code";
  Key(false, 'A', 0x1E);
  EXPECT_EQ(IntOf("Ups"), 1);

  // A key that needs Shift reacts to the key-down with Shift held, never to
  // the character.
  Char('B', 0x30);
  // The character 'B' alone must not fire a key that requires Shift.
  EXPECT_EQ(IntOf("Fired"), 0);
  KeyModifiers().shift = 1;
  Key(true, 'B', 0x30);
  EXPECT_EQ(IntOf("Fired"), 1);
  KeyModifiers().shift = 0;
  Key(true, 'B', 0x30);
  EXPECT_EQ(IntOf("Fired"), 1) << "Shift is up again";
}

TEST_F(KeyTimerTest, VirtualKeysFollowTheirModifierRequirements) {
  // Key 116 is VK_F5. Ctrl= 1 requires Ctrl down, and Alt= 0 requires Alt up.
  LoadCounters("[Object ctrl f5]\ntype= Key\nname= 20\nKey= 116\nVirKey= TRUE\nCtrl= 1\nAlt= 0\nactD= 1\n");
  Key(true, VK_F5);
  EXPECT_EQ(IntOf("Downs"), 0);
  KeyModifiers().control = 1;
  Key(true, VK_F5);
  EXPECT_EQ(IntOf("Downs"), 1);
  KeyModifiers().alt = 1;
  // Releases F5 first, so the following key-down is a new press and only the Alt rule can block
  // it.
  Key(false, VK_F5);
  Key(true, VK_F5);
  EXPECT_EQ(IntOf("Downs"), 1) << "Alt must be up";
}

TEST_F(KeyTimerTest, AKeyHeldWhileTheWindowWasInactiveIsNotLeftPressed) {
  LoadCounters("[Object space]\ntype= Key\nname= 20\nKey= 32\nVirKey= TRUE\nRepeat= FALSE\nactD= 1\n");
  Key(true, VK_SPACE);
  auto* key = dynamic_cast<CRPKey*>(Object(20));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->m_pressed, 1);
  // The key still counts as pressed here. Unless deactivation clears it, the next down would be
  // taken as a repeat and not counted.
  key->OnAppDeactivate();
  m_system->OnAppDeactivate();
  m_system->OnAppActivate();
  Key(true, VK_SPACE);
  EXPECT_EQ(IntOf("Downs"), 2);
}

TEST_F(KeyTimerTest, UserControlZeroBlocksEveryEvent) {
  LoadCounters("[Object space]\ntype= Key\nname= 20\nKey= 32\nVirKey= TRUE\nactD= 1\n");
  SetValInt("UserControl", nullptr, RPValue(0));
  Key(true, VK_SPACE);
  Char(' ');
  SetValInt("UserControl", nullptr, RPValue(1));
  // Ticks after input is back on show that events stored while it was off are not delivered late.
  Ticks(3);
  EXPECT_EQ(IntOf("Downs"), 0) << "events while input is off are dropped, not delivered later";
  Key(true, VK_SPACE);
  EXPECT_EQ(IntOf("Downs"), 1);
}

TEST_F(KeyTimerTest, OnceOnlyAndRepeatingTimers) {
  LoadCounters("[Object once]\ntype= Timer\nname= 30\nDuration= 1000\nAction= 1\n"
               "[Object again]\ntype= Timer\nname= 31\nDuration= 300\nMode= TRUE\nAction= 2\n"
               "[Object from script]\ntype= Timer\nname= 32\nDuration= 50\nAction= 3\n"
               "[Action 0]\nname= 0\nmessage= TIMERON 30 N\nmessage= TIMERON 31 N\n"
               "message= TIMERON 32 N { 200 TRUE }\n");
  // Zero-length ticks handle the TIMERON messages at one tick time, which becomes the common
  // start.
  Ticks(2, 0);  // the timers start at this tick time
  const uint32_t start = m_now;
  auto* once = dynamic_cast<CRPTimer*>(Object(30));
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->m_startTime, start);
  while (m_now < start + 990) Tick(10);
  EXPECT_EQ(IntOf("Downs"), 0);
  // Now 1020 ms after the start. The once-only timer has fired at 1000 ms and left the update
  // list. The 300 ms timer fired at 300, 600 and 900 ms. The 200 ms timer fired at 200, 400, 600,
  // 800 and 1000 ms.
  Ticks(3, 10);
  EXPECT_EQ(IntOf("Downs"), 1);
  EXPECT_FALSE(once->m_onUpdateList);
  EXPECT_EQ(IntOf("Ups"), 3) << "every 300 ms";
  EXPECT_EQ(IntOf("Fired"), 5) << "TIMERON's own duration and mode (200 ms, again)";
  // One more second shows that the once-only timer does not fire again.
  Ticks(100, 10);
  EXPECT_EQ(IntOf("Downs"), 1);
}

TEST_F(KeyTimerTest, APauseDelaysATimerByItsLengthAlsoFromTickTimeZero) {
  // Origin 0 checks that a start at tick time zero is delayed just like one at 5000.
  for (uint32_t origin : {5000u, 0u}) {
    SCOPED_TRACE(origin);
    m_registry.ClearQueue();
    auto* timer = new CRPTimer();
    timer->m_id = 40;
    timer->m_duration = 1000;
    timer->m_action = 1;
    m_registry.RegisterTopLevel(timer);
    Globals().Remove("Downs");
    ASSERT_TRUE(Load("[Variables]\nDowns= 0\n[Action 1]\nname= 1\noperation= Downs \"Downs+1\"\n"));
    m_now = origin;
    m_registry.SetTickTime(m_now);
    timer->Start();
    // A 500 ms pause moves the firing from 1000 to 1500 ms after the start. Nothing fires by 1490
    // ms, and it fires within the next three 10 ms ticks.
    timer->OnAppDeactivate();  // paused at the start
    Ticks(50, 10);             // 500 ms in the background
    timer->OnAppActivate();
    while (m_now < origin + 1490) Tick(10);
    EXPECT_EQ(IntOf("Downs"), 0);
    Ticks(3, 10);
    EXPECT_EQ(IntOf("Downs"), 1);
    delete timer;
    m_manager->ResetActions();
  }
}

// A zone for the dispatch: hit inside its rectangle, records its events.
class CTestZone : public CRPObject, public IRPZone {
 public:
  CTestZone(int16_t id, int32_t z, RECT rect, std::vector<std::string>* log) : m_z(z), m_log(log) {
    m_id = id;
    m_kind = kKindZone;
    m_left = rect.left;
    m_top = rect.top;
    m_right = rect.right;
    m_bottom = rect.bottom;
  }
  int32_t GetZ() const override { return m_z; }
  // The rectangle is half-open, so (50,50) lies in the high zone and (100,100) lies outside the
  // low one.
  bool HitTest(int32_t x, int32_t y) override { return x >= m_left && x < m_right && y >= m_top && y < m_bottom; }
  void ReceiveMessage(const CMessageRecord& msg) override {
    // Each entry logs the zone id, the message id and the message's first long value, which is the
    // x coordinate here.
    m_log->push_back(std::to_string(m_id) + ":" + std::to_string(msg.m_id) + "@" + std::to_string(msg.GetLong1(0, nullptr)));
  }
  int32_t m_z;
  std::vector<std::string>* m_log;
};

TEST_F(KeyTimerTest, MouseEventsReachTheTopmostZoneHitOnceAndTheAllEventZonesEveryTime) {
  std::vector<std::string> log;
  auto* low = new CTestZone(50, 1, RECT{0, 0, 100, 100}, &log);
  auto* high = new CTestZone(51, 5, RECT{50, 50, 150, 150}, &log);
  // The empty rectangle never hits. This zone is added with false, to the list that is offered
  // every event.
  auto* all = new CTestZone(52, 0, RECT{0, 0, 0, 0}, &log);
  for (CTestZone* z : {low, high, all}) m_registry.RegisterTopLevel(z);
  m_system->AddZone(low, true);
  m_system->AddZone(high, true);
  // A second add of the same zone is ignored. The list runs from highest z down, so high is at
  // index 0.
  m_system->AddZone(low, true);  // at most once
  m_system->AddZone(all, false);
  EXPECT_EQ(m_system->FindZone(high, true), 0);
  EXPECT_EQ(m_system->FindZone(low, true), 1);
  EXPECT_EQ(m_system->ZoneList(true).size(), 2u);

  m_system->OnMouseMoved(60, 60);
  m_system->OnButtonDown(60, 60);
  Tick();
  Tick();  // nothing is delivered twice
  // Both hit zones contain (60,60), but only the topmost, high, gets the move and the button-down.
  // The all-events zone gets each event first.
  EXPECT_EQ(log, (std::vector<std::string>{"52:7@60", "52:5@60", "51:7@60", "51:5@60"}));

  log.clear();
  high->m_active = 0;
  m_system->OnButtonUp(20, 20);
  Tick();
  // (20,20) lies only inside the low zone.
  EXPECT_EQ(log, (std::vector<std::string>{"52:6@20", "50:6@20"}));

  // The object that has the mouse follows it over another zone.
  log.clear();
  high->m_active = 1;
  m_system->SetCapture(low);
  m_system->OnMouseMoved(120, 120);
  Tick();
  // Low is not under (120,120) but gets the move because it holds the capture. High, which is hit,
  // also gets it.
  EXPECT_EQ(log, (std::vector<std::string>{"52:7@120", "50:7@120", "51:7@120"}));
  m_system->ReleaseCapture();

  // A zone deleted without leaving the list is skipped, and dropped from it.
  log.clear();
  delete high;
  m_system->OnMouseMoved(60, 60);
  Tick();
  // The deleted zone gets nothing, and the hit-tested list shrinks to one.
  EXPECT_EQ(log, (std::vector<std::string>{"52:7@60", "50:7@60"}));
  EXPECT_EQ(m_system->ZoneList(true).size(), 1u);
}

}  // namespace
