// The message queue: delivery at the next tick, blocking counters, and
// receivers that send, re-queue, delete or flush while a batch is delivered.
#include "CParamList.h"
#include "RPTestSupport.h"

namespace {
using Strings = std::vector<std::string>;

// A message sent while a batch is delivered goes to the queue, not the batch: a's reply 101 waits
// one more tick.
TEST_F(CPresenterTest, MessageSentDuringDeliveryWaitsForTheNextTick) {
  CProbe* a = AddProbe("a", 1);
  AddProbe("b", 2);
  a->m_onReceive = [](const CMessageRecord& msg) {
    if (msg.m_id == 100)
      CRPObject::SendMsg(101, 1, nullptr, 2, CReceiverGroup::TopLevel(), false);
  };
  CRPObject::SendMsg(100, 0, nullptr, 1, CReceiverGroup::TopLevel(), false);
  EXPECT_TRUE(m_log.empty()) << "nothing is delivered before the tick";

  DeliverQueuedMessages();
  EXPECT_EQ(Receivers(), (Strings{"a"}));
  EXPECT_EQ(m_registry.QueuedCount(), 1u);

  DeliverQueuedMessages();
  EXPECT_EQ(Receivers(), (Strings{"a", "b"}));
  EXPECT_EQ(m_log[1].id, 101);
}

// A blocking send returns a counter starting at -1; with no receiver 77 it stays -1, and delivery
// drops the record's share, leaving the test's as the only one.
TEST_F(CPresenterTest, BlockingMessageWithoutReceiverLeavesItsCounterAtMinusOne) {
  std::shared_ptr<int16_t> counter =
      CRPObject::SendMsg(100, 1, nullptr, 77, CReceiverGroup::TopLevel(), true);
  ASSERT_TRUE(counter);
  EXPECT_EQ(*counter, -1);
  DeliverQueuedMessages();
  EXPECT_EQ(*counter, -1);
  EXPECT_EQ(counter.use_count(), 1) << "the delivered record let go of the counter";
  // A non-blocking send returns an empty pointer.
  EXPECT_FALSE(CRPObject::SendMsg(100, 1, nullptr, 77, CReceiverGroup::TopLevel(), false));
}

TEST_F(CPresenterTest, ReceiversShareTheWaitCounterEvenAfterTheirDeletion) {
  CProbe* a = AddProbe("a", 1);
  CProbe* b = AddProbe("b", 2);
  // Each probe blocks on the record it receives, taking a share of the same counter.
  for (CProbe* p : {a, b}) p->m_onReceive = [p](const CMessageRecord& msg) { p->Block(msg); };
  std::shared_ptr<int16_t> counter =
      CRPObject::SendMsg(100, 1, nullptr, kReceiverEverybody, CReceiverGroup::TopLevel(), true);
  DeliverQueuedMessages();
  EXPECT_EQ(*counter, 2) << "-1 becomes 1 on the first Block, 2 on the second";

  a->Unblock();
  EXPECT_EQ(*counter, 1);
  EXPECT_TRUE(a->m_waitCounter) << "kept until it reaches 0";
  delete b;  // the counter outlives a receiver that still holds it
  EXPECT_EQ(*counter, 1);
  a->Unblock();
  EXPECT_EQ(*counter, 0);
  EXPECT_FALSE(a->m_waitCounter);
  a->Unblock();  // nothing kept: nothing happens
  EXPECT_EQ(*counter, 0);
}

// Block acts only on a record sent as blocking; this one was not, so the probe keeps nothing and
// the counter is untouched.
TEST_F(CPresenterTest, BlockIgnoresARecordThatDoesNotBlock) {
  CProbe* a = AddProbe("a", 1);
  CMessageRecord record(100, 1, nullptr, 1, CReceiverGroup::TopLevel(), false);
  record.m_waitCounter = std::make_shared<int16_t>(-1);
  a->Block(record);
  EXPECT_FALSE(a->m_waitCounter);
  EXPECT_EQ(*record.m_waitCounter, -1);
}

// b is deleted while a handles the message; delivery skips it and still reaches c.
TEST_F(CPresenterTest, ReceiverDeletedByAnEarlierReceiverIsSkipped) {
  CProbe* a = AddProbe("a", 1);
  CProbe* b = AddProbe("b", 2);
  AddProbe("c", 3);
  a->m_onReceive = [b](const CMessageRecord&) { delete b; };
  CRPObject::SendMsg(100, 1, nullptr, kReceiverEverybody, CReceiverGroup::TopLevel(), false);
  DeliverQueuedMessages();
  EXPECT_EQ(Receivers(), (Strings{"a", "c"}));
}

// Clone copies the record with its list; after list.reset the clones alone keep the list alive.
// One delivery plus two re-queues gives 3, and the fourth tick finds nothing.
TEST_F(CPresenterTest, ReceiverRequeuesACopyOfTheRecordItHandles) {
  CProbe* a = AddProbe("a", 1);
  int seen = 0;
  a->m_onReceive = [&](const CMessageRecord& msg) {
    if (++seen < 3) CRPObject::QueueMsg(msg.Clone());
  };
  auto list = std::make_shared<CParamList>();
  list->m_count = 1;
  list->m_values = {RPValue(42)};
  CRPObject::SendMsg(100, 1, nullptr, 1, CReceiverGroup::TopLevel(), false, RPValue::MakeList(list));
  list.reset();
  for (int tick = 0; tick < 4; ++tick) DeliverQueuedMessages();
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(m_registry.QueuedCount(), 0u);
}

// The predicate removes 101 and 103 from the batch being delivered and 104 from the queue, 3 in
// all; a still gets 102.
TEST_F(CPresenterTest, RemovingQueuedMessagesAlsoDropsTheRestOfTheBatch) {
  CProbe* a = AddProbe("a", 1);
  AddProbe("b", 2);
  a->m_onReceive = [&](const CMessageRecord& msg) {
    if (msg.m_id != 100) return;
    CRPObject::SendMsg(104, 1, nullptr, 2, CReceiverGroup::TopLevel(), false);  // queued, not batched
    size_t n = m_registry.RemoveQueuedMessages([](const CMessageRecord& r) { return r.m_receiverId == 2; });
    EXPECT_EQ(n, 3u);
  };
  CRPObject::SendMsg(100, 1, nullptr, 1, CReceiverGroup::TopLevel(), false);
  CRPObject::SendMsg(101, 1, nullptr, 2, CReceiverGroup::TopLevel(), false);
  CRPObject::SendMsg(102, 1, nullptr, 1, CReceiverGroup::TopLevel(), false);
  CRPObject::SendMsg(103, 1, nullptr, 2, CReceiverGroup::TopLevel(), false);
  DeliverQueuedMessages();
  DeliverQueuedMessages();
  EXPECT_EQ(Receivers(), (Strings{"a", "a"}));
}

// Flushing inside a's handler delivers 101 from the batch, then 200 from the queue, so the log
// reads 100, 101, 200 and both are empty afterwards.
TEST_F(CPresenterTest, ReceiverThatFlushesDeliversTheRestOfTheBatchInOrder) {
  CProbe* a = AddProbe("a", 1);
  AddProbe("b", 2);
  a->m_onReceive = [&](const CMessageRecord& msg) {
    if (msg.m_id == 100) {
      CRPObject::SendMsg(200, 1, nullptr, 2, CReceiverGroup::TopLevel(), false);
      m_registry.DeliverRestOfBatch();
      m_registry.DeliverQueuedMessages();  // then whole ticks until the queue is empty
    }
  };
  CRPObject::SendMsg(100, 1, nullptr, 1, CReceiverGroup::TopLevel(), false);
  CRPObject::SendMsg(101, 1, nullptr, 2, CReceiverGroup::TopLevel(), false);
  DeliverQueuedMessages();
  ASSERT_EQ(m_log.size(), 3u);
  EXPECT_EQ(m_log[1].id, 101);
  EXPECT_EQ(m_log[2].id, 200);
  EXPECT_EQ(m_registry.QueuedCount() + m_registry.BatchCount(), 0u);
}

// An Update that deletes one later object and takes another off the list.
class CKiller : public CProbe {
 public:
  using CProbe::CProbe;
  // Counts its own update first, then deletes the victim and takes the other object off the update
  // list, both later in the walk.
  void Update() override {
    ++m_updates;
    delete m_victim;
    m_victim = nullptr;
    RemoveFromUpdateList(m_removed);
  }
  CRPObject* m_victim = nullptr;
  CRPObject* m_removed = nullptr;
};

TEST_F(CPresenterTest, UpdateSkipsObjectsDeletedOrRemovedDuringTheWalk) {
  auto* killer = new CKiller("k", &m_log);
  m_registry.RegisterTopLevel(killer);
  CProbe* a = AddProbe("a", 1);
  CProbe* b = AddProbe("b", 2);
  CProbe* c = AddProbe("c", 3);
  for (CRPObject* p : {static_cast<CRPObject*>(killer), static_cast<CRPObject*>(a), static_cast<CRPObject*>(b),
                       static_cast<CRPObject*>(c), static_cast<CRPObject*>(a)})
    AddToUpdateList(p);
  // a was added twice but is listed once: k, a, b, c.
  EXPECT_EQ(m_registry.UpdateList().GetCount(), 4u) << "an object joins the update list once";
  killer->m_victim = b;
  killer->m_removed = c;

  m_registry.UpdateObjects();  // k, a; b is deleted and c taken off before their turn
  EXPECT_EQ(killer->m_updates, 1);
  EXPECT_EQ(a->m_updates, 1);
  EXPECT_EQ(c->m_updates, 0);
  EXPECT_FALSE(c->m_onUpdateList);
  // b's deletion and c's removal leave k and a.
  EXPECT_EQ(m_registry.UpdateList().GetCount(), 2u);
}
}  // namespace
