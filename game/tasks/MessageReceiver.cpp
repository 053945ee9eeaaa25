/*
 * Implements the message tree: a send climbs to the root and runs its HandleMessage at once on a
 * record held on the stack. A post takes a record from a static pool of kPoolSize entries,
 * searched in a circle from a shared cursor, and appends it to the root's queue until
 * ProcessMessageQueue delivers and frees it. The default HandleMessage passes each message to the
 * children under a ChildWalk guard. The guard counts nested walks so that RemoveChild and
 * TakeChildren null entries instead of erasing them; the outermost guard's destructor then closes
 * the gaps. The pool and the cursor are shared by every receiver.
 */
#include "tasks/MessageReceiver.h"

#include <algorithm>

#include "ZuvLog.h"

namespace {
// The program-wide pool of posted messages: zeroed, that is all free, before
// the first receiver exists.
Message c_pool[MessageReceiver::kPoolSize] = {};
// Where the next pool search begins. It stays on the record last handed out, so the next search
// checks that record first and moves past it while it is in use.
int c_cursor = 0;
}  // namespace

MessageReceiver::MessageReceiver() = default;

MessageReceiver::MessageReceiver(MessageReceiver* parent) : m_pParent(parent) {}

// Queued records are freed without being delivered. Each child is erased from the list before it
// is deleted, so the list never holds a deleted pointer.
MessageReceiver::~MessageReceiver() {
  // Records still waiting here go back to the pool.
  for (Message* message : m_queue) message->inUse = 0;
  m_queue.clear();
  while (!m_children.empty()) {
    MessageReceiver* child = m_children.front();
    m_children.erase(m_children.begin());
    delete child;
  }
}

void MessageReceiver::HandleMessage(Message* message) {
  // A handler that removes a child only nulls its entry, so index i keeps naming the same child.
  // The size is read again on every step, so children appended during the walk are reached too.
  ChildWalk walk(*this);
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (MessageReceiver* child = m_children[i]) child->HandleMessage(message);
  }
}

void MessageReceiver::AddChild(MessageReceiver* child) {
  m_children.push_back(child);
  child->SetParent(this);
}

void MessageReceiver::SetParent(MessageReceiver* parent) {
  m_pParent = parent;
  if (!parent || parent == this) return;
  // Posts made while unattached were queued here because Root() was this receiver. They keep their
  // order behind the messages already waiting at the parent.
  parent->m_queue.insert(parent->m_queue.end(), m_queue.begin(), m_queue.end());
  m_queue.clear();
}

MessageReceiver* MessageReceiver::Root() {
  MessageReceiver* root = this;
  while (root->m_pParent) root = root->m_pParent;
  return root;
}

void MessageReceiver::SendMessage(int32_t id, int32_t param, void* data) {
  if (m_pParent) {
    m_pParent->SendMessage(id, param, data);
    return;
  }
  // No pool record is used. The record lives in this call and is gone once every handler returns,
  // so a handler cannot keep the pointer.
  Message message{id, 1, param, data};
  HandleMessage(&message);
}

bool MessageReceiver::PostMessage(int32_t id, int32_t param, void* data) {
  Message* message = AllocMessage();
  if (!message) {
    g_GlobalApp_LogContext.Warning().PrintF("*** Message pool full - message %d not posted\n", id);
    return false;
  }
  message->id = id;
  message->inUse = 1;
  message->param = param;
  message->data = data;
  Root()->QueueMessage(message);
  return true;
}

void MessageReceiver::QueueMessage(Message* message) { m_queue.push_back(message); }

void MessageReceiver::ProcessMessageQueue() {
  // The count is fixed before delivery starts. Records queued by handlers land beyond it and wait
  // for the next call, and only the delivered front part of the queue is erased.
  const size_t count = m_queue.size();
  for (size_t i = 0; i < count; ++i) {
    Message* message = m_queue[i];
    HandleMessage(message);
    message->inUse = 0;
  }
  m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
}

Message* MessageReceiver::AllocMessage() {
  // At most one full lap. With cursor 998, records 998 and 999 in use and record 0 free, steps 0
  // and 1 move the cursor to 0 and step 2 returns record 0.
  for (int step = 0; step < kPoolSize; ++step) {
    Message& message = c_pool[c_cursor];
    if (!message.inUse) {
      message.inUse = 1;
      return &message;
    }
    c_cursor = (c_cursor + 1) % kPoolSize;
  }
  return nullptr;
}

Message* MessageReceiver::GetMessagePool() { return c_pool; }

int MessageReceiver::GetMessageCursor() { return c_cursor; }

MessageReceiver::ChildWalk::~ChildWalk() {
  // Only the outermost walk compacts the list, because removing entries while an outer loop still
  // runs would shift its indices.
  if (--m_owner.m_walkDepth == 0 && m_owner.m_hasChildGaps) m_owner.CloseChildGaps();
}

void MessageReceiver::CloseChildGaps() {
  m_children.erase(std::remove(m_children.begin(), m_children.end(), nullptr), m_children.end());
  m_hasChildGaps = false;
}

bool MessageReceiver::RemoveChild(MessageReceiver* child) {
  auto found = std::find(m_children.begin(), m_children.end(), child);
  // A null argument is refused, even though gaps in the list hold null entries.
  if (!child || found == m_children.end()) return false;
  if (m_walkDepth > 0) {
    *found = nullptr;
    m_hasChildGaps = true;
  } else {
    m_children.erase(found);
  }
  return true;
}

std::vector<MessageReceiver*> MessageReceiver::TakeChildren() {
  std::vector<MessageReceiver*> taken;
  for (MessageReceiver*& child : m_children) {
    if (child) taken.push_back(child);
    child = nullptr;
  }
  if (m_walkDepth > 0) {
    // During a walk every entry is now null, so the list is marked for compaction unless it was
    // already empty.
    m_hasChildGaps = !m_children.empty();
  } else {
    m_children.clear();
  }
  return taken;
}
