// A node of the game's message tree. The root is the GameRoot; every task is
// one of its children. Whoever sends or posts, the message goes to the root
// of the sender's tree, whose handler acts on it and passes it to all its
// children, so every message reaches every task.
//
// - SendMessage delivers at once: the root's HandleMessage runs with a record
//   on the stack and returns when every handler has returned. Answers come
//   back through data. Sends nest.
// - PostMessage takes a record from the one pool of 1000 and queues it in
//   the root; the world update delivers it at the start of the next frame.
//   A record posted while the queue is being delivered waits for the next
//   delivery. The record is free again when its delivery returns.
//
// A receiver without a parent is a root by itself: its posts wait in its own
// queue and move to its parent's queue, in order, when it is attached.
//
// Changes from the plain design:
// - A post finding all 1000 records waiting is refused with one warning line
//   ("*** Message pool full - message %d not posted") and the message is
//   lost: the search never waits (only a delivery frees records) and never
//   overwrites a waiting record.
// - A child removed while the children are being walked (a task deleted by a
//   handler) leaves an empty entry that the walk skips; the list closes up
//   when the outermost walk ends, so no walk skips or repeats a child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tasks/Message.h"

class MessageReceiver {
 public:
  static constexpr int kPoolSize = 1000;

  // Both create the pool if it does not exist yet. The constructor with a
  // parent stores it without becoming the parent's child.
  MessageReceiver();
  explicit MessageReceiver(MessageReceiver* parent);
  // Deletes the children, first child first.
  virtual ~MessageReceiver();
  MessageReceiver(const MessageReceiver&) = delete;
  MessageReceiver& operator=(const MessageReceiver&) = delete;

  // Default: passes the message to each child in list order.
  virtual void HandleMessage(Message* message);

  // Appends the child, then makes this receiver its parent.
  void AddChild(MessageReceiver* child);
  // Stores the parent and moves every message waiting here to the parent's
  // queue, in order.
  void SetParent(MessageReceiver* parent);
  MessageReceiver* GetParent() const { return m_pParent; }

  void SendMessage(int32_t id, int32_t param, void* data);
  // False when the pool was full and the message was dropped.
  bool PostMessage(int32_t id, int32_t param, void* data);
  // Appends a record to this receiver's own queue.
  void QueueMessage(Message* message);
  // Delivers the messages waiting at the moment of the call to this
  // receiver's HandleMessage, in order, freeing each record after its
  // delivery; messages queued meanwhile wait for the next call.
  void ProcessMessageQueue();
  size_t GetQueueLength() const { return m_queue.size(); }

  // The next free pool record from the cursor on (wrapping), marked in use;
  // the cursor stays on it. Null when all records are in use.
  static Message* AllocMessage();
  // The pool and its cursor, for diagnostics and tests.
  static Message* GetMessagePool();
  static int GetMessageCursor();

  // The children in list order; an entry may be null while a walk runs.
  size_t GetChildCount() const { return m_children.size(); }
  MessageReceiver* GetChild(size_t index) const {
    return index < m_children.size() ? m_children[index] : nullptr;
  }

 protected:
  // Holds the children list in place while it is walked by index: removals
  // empty their entry instead of closing the gap.
  class ChildWalk {
   public:
    explicit ChildWalk(MessageReceiver& owner) : m_owner(owner) { ++m_owner.m_walkDepth; }
    ~ChildWalk();
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

   private:
    MessageReceiver& m_owner;
  };

  // Takes the child out of the list without deleting it; false when it is
  // not a child.
  bool RemoveChild(MessageReceiver* child);
  // Takes every child out of the list, first to last, and hands them back.
  std::vector<MessageReceiver*> TakeChildren();

 private:
  MessageReceiver* Root();
  void CloseChildGaps();

  MessageReceiver* m_pParent = nullptr;
  std::vector<MessageReceiver*> m_children;
  std::vector<Message*> m_queue;
  int m_walkDepth = 0;
  bool m_hasChildGaps = false;
};
