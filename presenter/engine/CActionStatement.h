// A send statement of an action: the message record that is copied and
// queued each time the statement runs, and what the copy takes from the
// running action's context (creation parameters of the group instance, the
// receiver group written as a path).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CMessageRecord.h"

// Where a message parameter takes (parts of) its value from the creation
// parameters of the group instance in which the statement runs. The flag
// word's low four bits are the packing kind, its bits 0x10, 0x20, 0x40 and
// 0x80 the parts taken; the index word names the cell of each part (see
// ApplyParameterPacking). Nothing is taken while no part bit is set.
struct CParamDescriptor {
  static constexpr uint32_t kPartLow = 0x10;   // kind 0: the whole parameter; kind 1: bits 0-15
  static constexpr uint32_t kPartHigh = 0x40;  // kind 1: bits 16-31
  static constexpr uint32_t kKindHalves = 1;   // two 16-bit halves

  uint32_t flags = 0;
  uint32_t index = 0;

  bool IsSet() const { return (flags & 0xF0) != 0; }
  // The whole parameter from creation parameter n.
  void SetWhole(int32_t n) {
    flags = kPartLow;
    index = static_cast<uint32_t>(n) & 0xFFFFFF;
  }
  // One 16-bit half (low or high) from creation parameter n.
  void SetHalf(bool high, int32_t n) {
    flags = (flags & ~0x0Fu) | kKindHalves | (high ? kPartHigh : kPartLow);
    const uint32_t cell = static_cast<uint32_t>(n) & 0xFFF;
    index = high ? (index & ~0xFFFu) | cell : (index & ~(0xFFFu << 12)) | (cell << 12);
  }
};

class CActionStatement {
 public:
  explicit CActionStatement(std::unique_ptr<CMessageRecord> record) : m_record(std::move(record)) {}

  // The record every run of the statement copies.
  CMessageRecord& Record() { return *m_record; }
  const CMessageRecord& Record() const { return *m_record; }

  CParamDescriptor m_param1Ref;
  CParamDescriptor m_param2Ref;

  // Whether the script named the receiver group. An unnamed group (the group
  // word "G") is the running group in a group action and the top level in a
  // global action.
  bool m_receiverGroupSet = false;
  // A receiver group written as a path that is resolved each time the
  // statement runs, relative to the sender's group; the statement is skipped
  // when the path names no group then.
  std::optional<std::string> m_groupPath;

 private:
  std::unique_ptr<CMessageRecord> m_record;
};
