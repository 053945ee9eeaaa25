// The game message record: an id, an in-use mark, an int param and a data
// slot. Sent messages live on the sender's stack for the send; posted ones
// are records of the one program-wide pool of MessageReceiver.
//
// The message never owns what data points to. Where an id carries a plain
// integer in the data slot (MessageIds.h lists them), the sender puts it
// with MessageDataFromInt and the receiver takes it with MessageDataToInt;
// such a value is never dereferenced.
#pragma once

#include <cstdint>

struct Message {
  int32_t id;
  int32_t inUse;  // 1 while queued or being delivered; 0 marks a free pool record
  int32_t param;
  void* data;
};

// An integer carried in the data slot itself.
inline void* MessageDataFromInt(int32_t value) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}
inline int32_t MessageDataToInt(const void* data) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}
