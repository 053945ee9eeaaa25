/*
 * Builds receiver-group descriptors and message records, works out which objects receive a record,
 * and reads its two parameters. A CReceiverGroup holds one of four kinds, made only through its
 * factories. ResolveReceivers switches on that kind and on the receiver id and walks the
 * registry's lists, group definitions or one group instance. Each candidate goes through a
 * CReceiverCollector, which applies the active-state and filter tests before appending it to
 * m_receivers. The Get*1/Get*2 readers pick an element of a parameter and, when it is flagged as a
 * variable name, read it through the current registry's script services.
 */
#include "CMessageRecord.h"

#include <string>

#include "CParamList.h"
#include "CRPInstancGrp.h"
#include "CRPObject.h"
#include "CRPRegistry.h"
#include "IRPScriptServices.h"

// Only m_kind changes; m_instance stays empty and m_number stays 0, so GetInstance gives null and
// GetNumber gives 0 for this kind.
CReceiverGroup CReceiverGroup::EveryGroup() {
  CReceiverGroup g;
  g.m_kind = Kind::EveryGroup;
  return g;
}

CReceiverGroup CReceiverGroup::Instance(const CRPInstancGrp* group) {
  CReceiverGroup g;
  if (group != nullptr) {
    g.m_kind = Kind::Instance;
    // The group is held through CRPObjectRef rather than a raw pointer, so GetInstance and Refers
    // test the stored reference and do not keep the raw pointer.
    g.m_instance = CRPObjectRef(group);
  }
  return g;
}

// Any int32 is accepted; ResolveReceivers decides whether it is read as a group-definition number
// or as a kind code, by comparing the receiver id and this number against kReceiverGroups.
CReceiverGroup CReceiverGroup::Number(int32_t number) {
  CReceiverGroup g;
  g.m_kind = Kind::Number;
  g.m_number = number;
  return g;
}

// Besides the kind check, the referenced object is passed through AsGroup, and a null from either
// Get or AsGroup gives null.
CRPInstancGrp* CReceiverGroup::GetInstance() const {
  if (m_kind != Kind::Instance) return nullptr;
  CRPObject* object = m_instance.Get();
  return object != nullptr ? object->AsGroup() : nullptr;
}

// Compares reference against reference, so it needs no live instance pointer; any kind other than
// Instance, or a null object, gives false.
bool CReceiverGroup::Refers(const CRPObject* object) const {
  return m_kind == Kind::Instance && object != nullptr && m_instance == CRPObjectRef(object);
}

// m_filter stays empty, so HasFilter is false and the collector lets every candidate pass the
// filter step. m_receivers starts empty, so the first ResolveReceivers call fills it.
// m_waitCounter starts null.
CMessageRecord::CMessageRecord(int32_t id, int16_t senderId, const CRPInstancGrp* senderGroup,
                               int16_t receiverId, CReceiverGroup receiverGroup, bool blocking,
                               RPValue param1, RPValue param2, uint8_t flags)
    : m_flags(flags),
      m_id(id),
      m_senderId(senderId),
      m_senderGroup(senderGroup),
      m_receiverId(receiverId),
      m_receiverGroup(receiverGroup),
      m_blocking(blocking),
      m_param1(std::move(param1)),
      m_param2(std::move(param2)) {}

CMessageRecord::CMessageRecord(int32_t id, int16_t senderId, const CRPInstancGrp* senderGroup,
                               int16_t receiverId, CReceiverGroup receiverGroup, bool blocking,
                               RPValue param1, RPValue param2, uint8_t flags, std::string filter)
    : CMessageRecord(id, senderId, senderGroup, receiverId, receiverGroup, blocking, std::move(param1),
                     std::move(param2), flags) {
  // Any string passed here makes HasFilter true, and every candidate offered during
  // ResolveReceivers then needs a nonzero Evaluate result.
  m_filter = std::move(filter);
}

std::unique_ptr<CMessageRecord> CMessageRecord::Clone() const {
  // Member-wise copy: m_receivers is copied, so a clone of a resolved record keeps its receivers
  // and ResolveReceivers returns at once on it. Copying the shared_ptr makes the clone share
  // m_waitCounter with the original.
  return std::make_unique<CMessageRecord>(*this);
}

CRPInstancGrp* CMessageRecord::GetSenderGroup() const {
  // The sender group is kept as a reference, so the group may be gone by now; null is returned
  // then, or when AsGroup gives null.
  CRPObject* object = m_senderGroup.Get();
  return object != nullptr ? object->AsGroup() : nullptr;
}

namespace {
// Collects the receivers of one record: each candidate must exist, be active
// unless the rule says otherwise, and satisfy the filter in its context.
class CReceiverCollector {
 public:
  CReceiverCollector(CMessageRecord& record, IRPScriptServices* services)
      : m_record(record), m_services(services) {
    // ACTIVATE and RESTORE are aimed at objects that are not active yet, so for them the m_active
    // test is off from the start. For every other id, inactive candidates are dropped.
    m_activeTest = record.m_id != kMsgActivate && record.m_id != kMsgRestore;
  }

  // The filter context is the candidate itself for a group, else its group.
  void Offer(CRPObject* candidate) { OfferIn(candidate, candidate ? candidate->VariableContext() : nullptr); }

  // Tests run cheapest first: null, then m_active, then the filter, which can run script code.
  // With a filter but no script services, accepted stays 0, so every candidate is rejected.
  void OfferIn(CRPObject* candidate, CRPInstancGrp* context) {
    if (candidate == nullptr) return;
    if (m_activeTest && candidate->m_active == 0) return;
    if (m_record.m_filter) {
      int32_t accepted = m_services ? m_services->Evaluate(*m_record.m_filter, context) : 0;
      if (accepted == 0) return;
    }
    // Candidates are appended in offer order with no duplicate check, so an object offered twice
    // appears twice.
    m_record.m_receivers.emplace_back(candidate);
  }

  // Used for the kReceiverEverybody broadcasts, where BroadcastList has already chosen the active
  // or the inactive list.
  void WithoutActiveTest() { m_activeTest = false; }

  // ACTIVATE and RESTORE look for their receivers among the inactive objects.
  const CObjectList& BroadcastList(CRPRegistry& registry) const {
    // Same id test as the constructor, so ACTIVATE and RESTORE broadcasts walk InactiveList and
    // every other broadcast walks ActiveList.
    bool wakes = m_record.m_id == kMsgActivate || m_record.m_id == kMsgRestore;
    return wakes ? registry.InactiveList() : registry.ActiveList();
  }

 private:
  CMessageRecord& m_record;
  IRPScriptServices* m_services;
  bool m_activeTest;
};

// A walk over a list that receivers may not change meanwhile but filters may
// (an expression can do little, yet it runs script code): work on references.
template <class F>
void ForEachIn(const CObjectList& list, F f) {
  // Snapshot copies the references before the loop, so a filter that changes the list does not
  // disturb the walk. A reference whose object is gone by then yields null and is skipped.
  for (const CRPObjectRef& ref : list.Snapshot())
    if (CRPObject* object = ref.Get()) f(object);
}
}  // namespace

void CMessageRecord::ResolveReceivers(CRPRegistry& registry) {
  // An empty result is not remembered: a record that found no receivers is resolved again on the
  // next call.
  if (!m_receivers.empty()) return;
  CReceiverCollector collect(*this, registry.GetScriptServices());
  // Widened to int32 so that the comparisons and the subtraction against kReceiverGroups below are
  // done in int32.
  const int32_t r = m_receiverId;

  switch (m_receiverGroup.GetKind()) {
    case CReceiverGroup::Kind::TopLevel:
      // Everybody at the top level means only objects with no group that are not detached. Grouped
      // objects are reached through the other kinds.
      if (r == kReceiverEverybody) {
        collect.WithoutActiveTest();
        ForEachIn(collect.BroadcastList(registry), [&](CRPObject* o) {
          if (o->m_group == nullptr && !o->m_detached) collect.Offer(o);
        });
      } else if (r != kReceiverNobody) {
        // Any other id except kReceiverNobody is looked up once, with a null group; a failed
        // lookup gives null and OfferIn ignores it.
        collect.Offer(registry.GetObjectById(static_cast<int16_t>(r), nullptr));
      }
      break;

    case CReceiverGroup::Kind::EveryGroup:
      if (r == kReceiverEverybody) {
        collect.WithoutActiveTest();
        // Every object of the chosen list, grouped or not, is offered in its own variable context.
        ForEachIn(collect.BroadcastList(registry), [&](CRPObject* o) { collect.Offer(o); });
      } else {
        // Receiver id r is read as a member slot: member r of every instance of every definition.
        // The instance vector is copied first, so a filter that adds or removes instances cannot
        // invalidate the loop.
        for (const auto& definition : registry.GroupDefinitions())
          for (CRPInstancGrp* instance : std::vector<CRPInstancGrp*>(definition->Instances()))
            collect.Offer(instance->GetMember(r));
      }
      break;

    case CReceiverGroup::Kind::Number: {
      const int32_t g = m_receiverGroup.GetNumber();
      // Example: with r = kReceiverGroups + 2 and g = 7, member 2 of each instance of definition 7
      // is offered. An unknown g gives no receivers.
      if (r > kReceiverGroups) {
        // Member r - 0x4000 of every instance of the definition numbered g.
        if (CGroupDefinition* definition = registry.FindGroupDefinition(g))
          for (CRPInstancGrp* instance : std::vector<CRPInstancGrp*>(definition->Instances()))
            collect.Offer(instance->GetMember(r - kReceiverGroups));
      } else if (r == kReceiverGroups && g > kReceiverGroups) {
        // Every instance of the definition; each is its own filter context.
        if (CGroupDefinition* definition = registry.FindGroupDefinition(g))
          for (CRPInstancGrp* instance : std::vector<CRPInstancGrp*>(definition->Instances()))
            collect.Offer(instance);
      } else if (r == kReceiverGroups) {
        // g is a kind code: every object of that kind, in its group's context.
        if (const CObjectList* list = registry.KindList(static_cast<uint16_t>(g)))
          ForEachIn(*list, [&](CRPObject* o) { collect.OfferIn(o, o->m_group); });
      }
      break;
    }

    case CReceiverGroup::Kind::Instance: {
      CRPInstancGrp* instance = m_receiverGroup.GetInstance();
      if (instance == nullptr) break;  // the group was deleted
      if (r == kReceiverEverybody) {
        // Members are gathered as references before any filter runs. A member deleted by an
        // earlier filter then shows up as null and OfferIn skips it.
        std::vector<CRPObjectRef> members;
        for (int32_t i = 0; i < instance->GetMemberSlots(); ++i)
          if (CRPObject* member = instance->GetMember(i)) members.emplace_back(member);
        for (const CRPObjectRef& ref : members) collect.Offer(ref.Get());
      } else {
        // An empty slot gives null, which OfferIn ignores.
        collect.Offer(instance->GetMember(r));
      }
      break;
    }
  }
}

// -1 means param1 is not a list, so callers can tell that case apart from a list with 0 elements.
int32_t CMessageRecord::GetListCount() const {
  const CParamList* list = m_param1.AsList();
  return list != nullptr ? list->m_count : -1;
}

CRPInstancGrp* CMessageRecord::ReadContext(CRPInstancGrp* group) const {
  // With kParamReaderGroup set, the group the caller passes is used, even when it is null;
  // otherwise the sender group, which is null once that group is gone.
  return (m_flags & kParamReaderGroup) ? group : GetSenderGroup();
}

namespace {
// The raw value of element index: a list's element (with its own variable
// bit), or the parameter itself for index 0. False when there is none.
bool SelectElement(const RPValue& param, int index, RPValue& raw, bool& isVariable) {
  // For a list, the list's own variable bit for that element replaces the record-level flag. It
  // returns true for any index, leaving range handling to GetAt.
  if (const CParamList* list = param.AsList()) {
    raw = list->GetAt(index);
    isVariable = list->IsVariable(index);
    return true;
  }
  // A plain parameter only answers index 0. For index 1, raw is still set but false is returned,
  // so the caller yields nothing.
  raw = param;
  return index == 0;
}

IRPScriptServices* CurrentServices() {
  // Uses the registry current at read time, not the one the record was resolved with.
  CRPRegistry* registry = CRPRegistry::Current();
  return registry ? registry->GetScriptServices() : nullptr;
}
}  // namespace

RPValue CMessageRecord::ReadValue(const RPValue& param, bool isVariable, int index,
                                  CRPInstancGrp* group) const {
  RPValue raw;
  // An index that selects nothing gives a default RPValue, so GetLong1 and GetLong2 give whatever
  // AsInt returns for it.
  if (!SelectElement(param, index, raw, isVariable)) return RPValue();
  // Only a text flagged as variable is looked up. Numbers, and texts not flagged as variables, are
  // returned as stored.
  if (!isVariable || !raw.IsText()) return raw;
  IRPScriptServices* services = CurrentServices();
  // With no current registry or no services, a variable read gives a default RPValue rather than
  // the name.
  return services ? services->ReadVariable(*raw.AsText(), ReadContext(group)) : RPValue();
}

std::optional<std::string> CMessageRecord::ReadText(const RPValue& param, bool isVariable, int index,
                                                    CRPInstancGrp* group) const {
  RPValue raw;
  if (!SelectElement(param, index, raw, isVariable)) return std::nullopt;
  const std::string* text = raw.AsText();
  if (text == nullptr) {
    // A number read as a text is its decimal form.
    if (raw.IsInt()) return std::to_string(raw.AsInt());
    return std::nullopt;
  }
  // A text not flagged as a variable is returned as the literal text.
  if (!isVariable) return *text;
  IRPScriptServices* services = CurrentServices();
  // A variable text is resolved in ReadContext(group). With no services the result is nullopt, not
  // the variable's name.
  return services ? services->ReadVariableText(*text, ReadContext(group)) : std::nullopt;
}

RPValue CMessageRecord::GetValue1(int index, CRPInstancGrp* group) const {
  // Only kParam1IsVariable is tested here; the list case is found from the value itself in
  // SelectElement.
  return ReadValue(m_param1, (m_flags & kParam1IsVariable) != 0, index, group);
}

RPValue CMessageRecord::GetValue2(int index, CRPInstancGrp* group) const {
  // Same path as GetValue1, for m_param2 with kParam2IsVariable.
  return ReadValue(m_param2, (m_flags & kParam2IsVariable) != 0, index, group);
}

std::optional<std::string> CMessageRecord::GetString1(int index, CRPInstancGrp* group) const {
  // Text counterpart of GetValue1: the same element choice and variable flag, but read through
  // ReadText.
  return ReadText(m_param1, (m_flags & kParam1IsVariable) != 0, index, group);
}

std::optional<std::string> CMessageRecord::GetString2(int index, CRPInstancGrp* group) const {
  // Text read of m_param2 under kParam2IsVariable.
  return ReadText(m_param2, (m_flags & kParam2IsVariable) != 0, index, group);
}
