// When the objects of a presentation are next due, which lets the main loop
// sleep in between: timers, the executor's waits, input, held zones, fades.
#include <gtest/gtest.h>

#include "CRPTimer.h"
#include "ScriptFileTestSupport.h"

namespace {

class IdleLoopTest : public CScriptFileTest {
 public:
  uint32_t Due(uint32_t later = 0) const { return m_registry.MsUntilDue(m_now + later); }
  void Send(int32_t id, int16_t to) {
    CRPObject::SendMsg(id, kIdScriptManager, nullptr, to, CReceiverGroup::TopLevel(), false);
  }
};

constexpr uint32_t kNever = CRPObject::kNeverDue;

TEST_F(IdleLoopTest, TimersAndTheExecutorsWaitsSayWhenTheyAreNextDue) {
  ASSERT_TRUE(Load("[Variables]\nX= 0\n[Object t]\ntype= Timer\nname= 20\nDuration= 1000\nMode= TRUE\nAction= 5\n"
                   "[Action 5]\nname= 5\n[Action 6]\nname= 6\nwaitMS= 500\n[Action 7]\nname= 7\nwait= 2\n"
                   "[Action 8]\nname= 8\nwaitC= \"X>0\"\n"));
  EXPECT_EQ(Due(), kNever) << "a stopped timer and no waits";
  Send(kMsgActivate, 20);
  EXPECT_EQ(Due(), 0u) << "a queued message";
  Tick();
  auto* timer = dynamic_cast<CRPTimer*>(Object(20));
  ASSERT_NE(timer, nullptr);
  timer->Start();  // at this tick's time
  struct Step {
    uint32_t later;
    uint32_t due;
  };
  for (const Step& s : {Step{0, 1000}, Step{400, 600}, Step{999, 1}, Step{1000, 0}, Step{5000, 0}})
    EXPECT_EQ(Due(s.later), s.due) << s.later;
  Send(kMsgPause, 20);
  Tick();
  EXPECT_EQ(Due(), kNever) << "a paused timer";
  Send(kMsgResume, 20);
  Tick();

  // A time wait is due at its end, before the timer.
  m_manager->StartAction(6, kIdScriptManager, nullptr);
  EXPECT_EQ(Due(), 500u);
  EXPECT_EQ(Due(200), 300u);
  Ticks(50);
  EXPECT_EQ(m_manager->WaitingCount(), 0u);

  // Waits for updates and for conditions are due at every tick.
  for (int32_t action : {7, 8}) {
    SCOPED_TRACE(action);
    m_manager->StartAction(action, kIdScriptManager, nullptr);
    EXPECT_EQ(Due(), 0u);
    m_manager->DropWaitingStatements();
  }
  EXPECT_NE(Due(), 0u);

  // Input that waits to be handed out.
  m_system->OnKeyDown(32, 0);
  EXPECT_EQ(Due(), 0u);
  Tick();
  EXPECT_EQ(Due(), 0u) << "the key's message waits for the next tick";
  Tick();
  EXPECT_NE(Due(), 0u);
}

}  // namespace
