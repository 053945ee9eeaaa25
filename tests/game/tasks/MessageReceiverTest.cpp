// Message delivery over the tree: sends, posts, the pool and attaching.
#include "GameTestSupport.h"
#include "ZuvLogCapture.h"

namespace {

// Fixture for delivery through a GameRoot; the journal lines it checks read as receiver name,
// message id and param, for example "root 90001 1", or as "<name> update" for a task's frame.
class MessageDeliveryTest : public GameTest {};

constexpr int kProbe = 90001;
constexpr int kEcho = 90002;

// A scenario: what the tasks do, then what the journal holds after that
// many frames.
struct DeliveryCase {
  const char* name;
  // Runs before the first frame, so any onMessage handler it installs is already in place when the
  // first post is delivered; it gets the fixture, task a, task b and the root.
  std::function<void(GameTest&, RecordingTask&, RecordingTask&, GameRoot&)> act;
  // Number of UpdateWorld(40) calls made after act.
  int frames;
  Journal expected;
};

TEST_F(MessageDeliveryTest, ScenariosDeliverInTheirOrder) {
  const DeliveryCase cases[] = {
      {"a post inside a posted message's handler arrives in the next update",
       [](GameTest&, RecordingTask& first, RecordingTask&, GameRoot& root) {
         // Frame 1 delivers param 1 to root, a and b, and a's handler posts param 2. That post is
         // not delivered in the same frame but at the start of frame 2. Frame 3 has nothing queued
         // and only updates.
         root.PostMessage(kProbe, 1, nullptr);
         first.onMessage = [&first](Message* m) {
           if (m->id == kProbe && m->param == 1) first.PostMessage(kProbe, 2, nullptr);
         };
       },
       3,
       {"root 90001 1", "a 90001 1", "b 90001 1", "a update", "b update", "root 90001 2",
        "a 90001 2", "b 90001 2", "a update", "b update", "a update", "b update"}},
      {"two posts arrive in order, each at the root before any task",
       [](GameTest&, RecordingTask&, RecordingTask& second, GameRoot&) {
         // Posted from b, yet each message is journalled at the root first and then a and b, and
         // both come before any task update.
         second.PostMessage(kProbe, 1, nullptr);
         second.PostMessage(kProbe, 2, nullptr);
       },
       2,
       {"root 90001 1", "a 90001 1", "b 90001 1", "root 90001 2", "a 90001 2", "b 90001 2",
        "a update", "b update", "a update", "b update"}},
      {"a nested send reaches the root and every task, the sender too, before it returns",
       [](GameTest&, RecordingTask& first, RecordingTask&, GameRoot& root) {
         // a's handler sends two kEcho messages while the kProbe delivery is still going. Each
         // send reaches root, a and b before it returns, so b sees kProbe 0 only after both
         // echoes.
         first.onMessage = [&first](Message* m) {
           if (m->id != kProbe) return;
           first.SendMessage(kEcho, 7, nullptr);
           first.SendMessage(kEcho, 8, nullptr);
         };
         root.PostMessage(kProbe, 0, nullptr);
       },
       2,
       {"root 90001 0", "a 90001 0", "root 90002 7", "a 90002 7", "b 90002 7", "root 90002 8",
        "a 90002 8", "b 90002 8", "b 90001 0", "a update", "b update", "a update", "b update"}},
  };
  for (const DeliveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the fixture so each case starts with a fresh root and an empty journal, which the
    // exact EXPECT_EQ on the journal needs.
    TearDown();
    SetUp();
    RecordingTask* first = AddTask("a");
    RecordingTask* second = AddTask("b");
    c.act(*this, *first, *second, *root);
    for (int frame = 0; frame < c.frames; ++frame) root->UpdateWorld(40);
    EXPECT_EQ(journal, c.expected);
  }
}

TEST_F(MessageDeliveryTest, AReceiverWithoutParentHandsItsPostsToItsParentWhenAttached) {
  AddTask("a");
  auto* late = new RecordingTask("late", &journal);
  late->PostMessage(kProbe, 1, nullptr);
  late->PostMessage(kProbe, 2, nullptr);
  // Without a parent the receiver keeps its posts in its own queue.
  EXPECT_EQ(late->GetQueueLength(), 2u);
  // Its sends reach only itself while it is a root.
  late->SendMessage(kEcho, 0, nullptr);
  // With no parent the send reaches only the sender itself.
  EXPECT_EQ(journal, Journal{"late 90002 0"});
  journal.clear();

  // Attaching hands both waiting posts to the root's queue: late goes from 2 to 0, and root goes
  // from 0 to 2.
  root->AddChild(late);
  EXPECT_EQ(late->GetQueueLength(), 0u);
  EXPECT_EQ(root->GetQueueLength(), 2u);
  root->UpdateWorld(40);
  EXPECT_EQ(LinesStartingWith(journal, "root"), (Journal{"root 90001 1", "root 90001 2"}));
  // The "late 9" prefix keeps the message lines and drops "late update".
  EXPECT_EQ(LinesStartingWith(journal, "late 9"), (Journal{"late 90001 1", "late 90001 2"}));
}

TEST_F(MessageDeliveryTest, AThousandPostsAndOneDeliveryFreeThePoolAndTheCursorRecordIsNext) {
  Message* pool = MessageReceiver::GetMessagePool();
  for (int i = 0; i < MessageReceiver::kPoolSize; ++i)
    ASSERT_TRUE(root->PostMessage(kProbe, i, nullptr));
  EXPECT_EQ(root->GetQueueLength(), 1000u);
  // The cursor as it stands after the 1000th allocation.
  const int cursor = MessageReceiver::GetMessageCursor();
  root->UpdateWorld(40);
  EXPECT_EQ(root->GetQueueLength(), 0u);
  for (int i = 0; i < MessageReceiver::kPoolSize; ++i) EXPECT_EQ(pool[i].inUse, 0) << i;
  // Every record was handed out once, so the cursor stayed on the last one,
  // which is now free and is taken next.
  root->PostMessage(kEcho, 0, nullptr);
  // After the frame freed every record the cursor has not moved, and the record under it is reused
  // for the kEcho post.
  EXPECT_EQ(MessageReceiver::GetMessageCursor(), cursor);
  EXPECT_EQ(pool[cursor].id, kEcho);
  EXPECT_EQ(pool[cursor].inUse, 1);
  Message* next = MessageReceiver::AllocMessage();
  ASSERT_NE(next, nullptr);
  // A direct allocation moves on to the next record and wraps modulo kPoolSize.
  EXPECT_EQ(next, &pool[(cursor + 1) % MessageReceiver::kPoolSize]);
  // Releases the record by hand so the test does not leave it held.
  next->inUse = 0;
}

TEST_F(MessageDeliveryTest, TheThousandAndFirstWaitingPostIsRefusedWithOneWarning) {
  for (int i = 0; i < MessageReceiver::kPoolSize; ++i)
    ASSERT_TRUE(root->PostMessage(kProbe, i, nullptr));
  {
    ZuvLogCapture log;
    // The 1001st post while all 1000 wait is refused: AllocMessage gives null and exactly one
    // warning with the id is logged.
    EXPECT_FALSE(root->PostMessage(kEcho, 5, nullptr));
    EXPECT_EQ(MessageReceiver::AllocMessage(), nullptr);
    EXPECT_EQ(log.Lines(),
              Journal{"***Warning : *** Message pool full - message 90002 not posted"});
  }
  // The refused post was never queued, so the frame delivers only the 1000 kProbe posts.
  EXPECT_EQ(root->GetQueueLength(), 1000u);
  root->UpdateWorld(40);
  EXPECT_TRUE(LinesStartingWith(journal, "root 90002").empty());
  EXPECT_EQ(LinesStartingWith(journal, "root 90001").size(), 1000u);
  // Once the frame has freed the pool, posting works again.
  EXPECT_TRUE(root->PostMessage(kEcho, 6, nullptr));
}

TEST_F(MessageDeliveryTest, AnUnownedIdPassesThroughAndARootDeletedWithPostsFreesTheirRecords) {
  AddTask("a");
  root->PostMessage(123456, 0, nullptr);
  root->UpdateWorld(40);
  // An id that no handler claims is still passed on to the child task.
  EXPECT_EQ(LinesStartingWith(journal, "a 123456"), Journal{"a 123456 0"});

  Message* pool = MessageReceiver::GetMessagePool();
  root->PostMessage(kProbe, 0, nullptr);
  // The cursor points at the record the post just took.
  Message* waiting = &pool[MessageReceiver::GetMessageCursor()];
  ASSERT_EQ(waiting->inUse, 1);
  // Deleting the root while its post still waits frees that record.
  TearDown();
  EXPECT_EQ(waiting->inUse, 0);
  // Rebuilds the fixture so the TearDown that gtest runs after the body has a root to remove.
  SetUp();
}

}  // namespace
