// One run-time message: who sends it, who receives it (receiver id and group,
// an optional filter expression), whether the sender waits for it, and its two
// parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RPValue.h"

class CRPInstancGrp;
class CRPRegistry;

// Flags of a record's parameters.
enum : uint8_t {
  kParam1IsVariable = 0x01,
  kParam1IsList = 0x02,
  kParam2IsVariable = 0x04,
  kParam2IsList = 0x08,
  kParamReaderGroup = 0x10,  // variables are read in the reader's group, not the sender's
};

// The receiver group of a record: the top level, every group, one group
// instance (a weak reference), or a number (a group-definition number or a kind
// code, used with receiver ids of 0x4000 and above).
class CReceiverGroup {
 public:
  enum class Kind : uint8_t { TopLevel, EveryGroup, Instance, Number };

  CReceiverGroup() = default;
  static CReceiverGroup TopLevel() { return CReceiverGroup(); }
  static CReceiverGroup EveryGroup();
  // A null instance is the top level.
  static CReceiverGroup Instance(const CRPInstancGrp* group);
  static CReceiverGroup Number(int32_t number);

  Kind GetKind() const { return m_kind; }
  // The instance while it lives; null when deleted or for another kind.
  CRPInstancGrp* GetInstance() const;
  int32_t GetNumber() const { return m_number; }
  // True when the group is this instance.
  bool Refers(const CRPObject* object) const;

 private:
  Kind m_kind = Kind::TopLevel;
  CRPObjectRef m_instance;
  int32_t m_number = 0;
};

class CMessageRecord {
 public:
  CMessageRecord() = default;
  CMessageRecord(int32_t id, int16_t senderId, const CRPInstancGrp* senderGroup, int16_t receiverId,
                 CReceiverGroup receiverGroup, bool blocking, RPValue param1 = RPValue(),
                 RPValue param2 = RPValue(), uint8_t flags = 0);
  CMessageRecord(int32_t id, int16_t senderId, const CRPInstancGrp* senderGroup, int16_t receiverId,
                 CReceiverGroup receiverGroup, bool blocking, RPValue param1, RPValue param2,
                 uint8_t flags, std::string filter);

  // A copy for sending again: the same parameters (lists are never changed
  // once built, so they are shared), filter, receivers and wait counter.
  // A receiver that re-queues the record it is handling queues a clone.
  std::unique_ptr<CMessageRecord> Clone() const;

  // Fills the receiver list by the receiver rules; a list that already has
  // entries is kept.
  void ResolveReceivers(CRPRegistry& registry);

  CRPInstancGrp* GetSenderGroup() const;
  bool HasFilter() const { return m_filter.has_value(); }

  // Parameter reads. Element index of a list parameter, or the parameter
  // itself for index 0 (any other index of such a parameter gives 0 or no
  // text). Variable names are read in the given group when the record has
  // kParamReaderGroup, else in the sender's group.
  int32_t GetListCount() const;
  RPValue GetValue1(int index, CRPInstancGrp* group) const;
  RPValue GetValue2(int index, CRPInstancGrp* group) const;
  int32_t GetLong1(int index, CRPInstancGrp* group) const { return GetValue1(index, group).AsInt(); }
  int32_t GetLong2(int index, CRPInstancGrp* group) const { return GetValue2(index, group).AsInt(); }
  std::optional<std::string> GetString1(int index, CRPInstancGrp* group) const;
  std::optional<std::string> GetString2(int index, CRPInstancGrp* group) const;

  uint8_t m_flags = 0;
  int32_t m_id = 0;
  int16_t m_senderId = 0;
  CRPObjectRef m_senderGroup;
  int16_t m_receiverId = 0;
  CReceiverGroup m_receiverGroup;
  bool m_blocking = false;
  std::shared_ptr<int16_t> m_waitCounter;  // shared by the sender's wait and the receivers
  RPValue m_param1;
  RPValue m_param2;
  std::optional<std::string> m_filter;
  std::vector<CRPObjectRef> m_receivers;

 private:
  RPValue ReadValue(const RPValue& param, bool isVariable, int index, CRPInstancGrp* group) const;
  std::optional<std::string> ReadText(const RPValue& param, bool isVariable, int index,
                                      CRPInstancGrp* group) const;
  CRPInstancGrp* ReadContext(CRPInstancGrp* group) const;
};
