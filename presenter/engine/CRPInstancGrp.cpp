/*
 * Group definitions record which live instances they have, and each instance builds its own
 * variables and member objects from its definition. Members are made at construction or on the
 * first message that reaches them (EnsureMembers), then kept two ways: in a slot table by id
 * (m_members) and in a reference list (m_linked) that also holds members without an id. Group
 * messages either act on the group alone or first make sure members exist and then pass
 * activation, icing, shielding and moves down through ForEachMember. On destruction the instance
 * leaves its definition and detaches every member still linked to it, so no survivor points at the
 * freed group.
 */
#include "CRPInstancGrp.h"

#include <algorithm>

#include "CRPObjectParam.h"
#include "CRPRegistry.h"
#include "CScriptManager.h"
#include "IRPScriptServices.h"
#include "RPNumbers.h"
#include "ScriptVariables.h"
#include "ValueTypes.h"

CGroupDefinition::CGroupDefinition(int32_t number) : m_number(number) {}

CGroupDefinition::~CGroupDefinition() = default;

void CGroupDefinition::AddInstance(CRPInstancGrp* instance) {
  if (instance == nullptr) return;
  // A second add of the same instance is ignored, so each instance is listed once and the single
  // erase in RemoveInstance is enough to drop it.
  if (std::find(m_instances.begin(), m_instances.end(), instance) == m_instances.end())
    m_instances.push_back(instance);
}

void CGroupDefinition::RemoveInstance(CRPInstancGrp* instance) {
  // Removing an instance that is not listed does nothing.
  auto it = std::find(m_instances.begin(), m_instances.end(), instance);
  if (it != m_instances.end()) m_instances.erase(it);
}

CRPInstancGrp::CRPInstancGrp(std::shared_ptr<CGroupDefinition> definition, bool prototype)
    : m_definition(std::move(definition)), m_prototype(prototype) {
  m_kind = kKindGroup;
  // The prototype copies the default as it is now; later changes to the default do not reach
  // prototypes that already exist.
  if (m_prototype) m_initOnCall = DefaultInitOnCall();
  // Prototypes never join the list, so Shield's walk over Instances and the destructor's
  // RemoveInstance only meet live instances.
  if (m_definition && !m_prototype) m_definition->AddInstance(this);
}

CRPInstancGrp::CRPInstancGrp(int16_t id, std::shared_ptr<CGroupDefinition> definition, int32_t x, int32_t y,
                             int32_t initOnCall, int32_t active, int32_t status,
                             std::shared_ptr<CParamBlock> parameters)
    : m_definition(std::move(definition)), m_parameters(std::move(parameters)) {
  m_kind = kKindGroup;
  m_id = id;
  // The saved state starts equal to the active state, so a Restore before any SaveAndIce keeps the
  // initial activity.
  m_active = m_savedActive = active;
  m_status = status;
  m_left = x;
  m_top = y;
  m_initOnCall = initOnCall;

  // Every instance built this way gets a variable table; the prototype constructor leaves it null.
  m_variables = std::make_unique<CGenArray>();
  if (m_definition && m_definition->m_declarations) {
    const CGenArray& declarations = *m_definition->m_declarations;
    // CopyVar is passed the creation parameters, which are null when the instance was given none.
    for (int32_t i = 0; i < declarations.GetCount(); ++i)
      m_variables->Insert(CopyVar(*declarations.GetEntry(i), m_parameters.get()));
  }
  // These three are inserted after the declarations; MoveGroup later rewrites POSGRPX and POSGRPY
  // by name.
  m_variables->Insert(CVarEntry::MakeInteger("THIS", RPValue::MakeObject(this)));
  m_variables->Insert(CVarEntry::MakeInteger("POSGRPX", x));
  m_variables->Insert(CVarEntry::MakeInteger("POSGRPY", y));

  // Any init-on-call other than 0 leaves member creation to EnsureMembers.
  if (m_initOnCall == 0) CreateMembers();
  if (m_definition) m_definition->AddInstance(this);
}

int32_t& CRPInstancGrp::DefaultInitOnCall() {
  // A function-local static: one value for the whole program, 1 until someone writes through the
  // returned reference.
  static int32_t initOnCall = 1;
  return initOnCall;
}

void CRPInstancGrp::SetFather(CRPInstancGrp* father) {
  m_group = father;
  // A prototype has no variable table, so for it only m_group changes.
  if (m_variables) m_variables->Insert(CVarEntry::MakeInteger("FATHER", RPValue::MakeObject(father)));
}

void CRPInstancGrp::CreateMembers() {
  if (m_definition) {
    CRPRegistry* registry = CRPRegistry::Current();
    for (const auto& block : m_definition->m_memberBlocks) {
      // A block whose template id already holds a live member in the table is skipped, so a member
      // that survived KILLCHILDS keeps its slot and gets no twin.
      if (block && block->Template() && GetMember(block->Template()->m_id) != nullptr) continue;
      // Members are made at the group's position and with the group's creation parameters; a null
      // block or a failed creation is skipped.
      CRPObject* member = block ? block->CreateObject(m_left, m_top, m_parameters.get(), this) : nullptr;
      if (member == nullptr) continue;
      // Without a registry the member is linked and stored at its id directly.
      if (registry != nullptr) registry->RegisterMember(member, this);
      else SetMember(member->m_id, member);
    }
  }
  // Set even when there is no definition or every block failed, so EnsureMembers does not try
  // again until KillChilds clears it.
  m_membersCreated = true;
}

CRPInstancGrp::~CRPInstancGrp() {
  // Leaving the instance list first means a Shield spreading through the definition can no longer
  // reach this instance.
  if (m_definition) m_definition->RemoveInstance(this);
  // KillObject kills every member but a locked or shielded one, which
  // outlives the group: it is detached from the group and from the top
  // level, whose objects keep their ids.
  for (const CRPObjectRef& ref : m_linked) {
    CRPObject* member = ref.Get();
    // Only members that still name this group are detached; a dead member yields null, and one
    // that moved to another group keeps its new link.
    if (member != nullptr && member->m_group == this) {
      member->m_group = nullptr;
      member->m_detached = true;
    }
  }
  m_members.RemoveAll();
}

void CRPInstancGrp::SetMember(int16_t id, CRPObject* member) {
  if (member != nullptr) {
    member->m_group = this;
    const CRPObjectRef ref(member);
    // The duplicate check keeps an object stored under two ids to a single link.
    if (std::find(m_linked.begin(), m_linked.end(), ref) == m_linked.end()) m_linked.push_back(ref);
  }
  // Storing at an id replaces whatever that slot held; the old occupant stays in m_linked.
  if (id >= 0) m_members.SetAt(id, member);
}

void CRPInstancGrp::RemoveMember(const CRPObject* member) {
  // Every slot holding the object is cleared, not just the first one.
  for (int32_t i = 0; i < m_members.GetSize(); ++i)
    if (m_members.GetAt(i) == member) m_members.SetAt(i, nullptr);
  // Members that died meanwhile go too.
  std::erase_if(m_linked, [member](const CRPObjectRef& ref) {
    const CRPObject* linked = ref.Get();
    return linked == nullptr || linked == member;
  });
}

std::vector<CRPObjectRef> CRPInstancGrp::Members() const {
  std::vector<CRPObjectRef> members;
  for (const CRPObjectRef& ref : m_linked)
    if (const CRPObject* member = ref.Get(); member != nullptr && member->m_group == this) members.push_back(ref);
  return members;
}

// ---- Group messages ----------------------------------------------------------------

void CRPInstancGrp::EnsureMembers() {
  // Prototypes never make members. After KillChilds has cleared the flag, the next message that
  // reaches the members makes them again.
  if (!m_membersCreated && !m_prototype) CreateMembers();
}

template <class F>
void CRPInstancGrp::ForEachMember(F f) {
  // Members are reached through references: a handler may delete one.
  std::vector<CRPObjectRef> members;
  // The snapshot is taken first, so a member deleted by an earlier call is seen as a null
  // reference and skipped.
  for (int32_t i = 0; i < m_members.GetSize(); ++i)
    if (CRPObject* member = m_members.GetAt(i)) members.emplace_back(member);
  for (const CRPObjectRef& ref : members)
    if (CRPObject* member = ref.Get()) f(member);
}

void CRPInstancGrp::ReceiveMessage(const CMessageRecord& msg) {
  // DEACTIVATE, SAVEANDICE, RESTORE, SWITCHSTATUS and KILLCHILDS act without creating members.
  // ACTIVATE falls to the default case, which makes the members and then reaches the overridden
  // Activate through the base handler.
  switch (msg.m_id) {
    case kMsgDeactivate:
      Deactivate();
      return;
    case kMsgSaveAndIce:
      SaveAndIce();
      return;
    case kMsgRestore:
      Restore();
      return;
    case kMsgSwitchStatus:
      // Any nonzero status becomes 0, and 0 becomes 1.
      m_status = m_status == 0 ? 1 : 0;
      return;
    case kMsgSetPosition:
      EnsureMembers();
      // The coordinates are resolved in the enclosing group's context.
      MoveGroup(msg.GetLong1(0, m_group), static_cast<int16_t>(msg.GetLong2(0, m_group)));
      return;
    case kMsgSetVar: {
      EnsureMembers();
      // Unlike the base handler, the name and value are resolved and assigned in this group's own
      // context, not its father's.
      std::optional<std::string> name = msg.GetString1(0, this);
      std::optional<std::string> value = msg.GetString2(0, this);
      CRPRegistry* registry = CRPRegistry::Current();
      IRPScriptServices* services = registry != nullptr ? registry->GetScriptServices() : nullptr;
      if (services != nullptr && name && value) services->AssignVariable(*name, *value, this);
      return;
    }
    case kMsgStartGroup:
      EnsureMembers();
      RequestAction(kFirstGroupAction, msg);
      return;
    case kMsgExecAction: {
      // The action number is resolved in the sender's group. A number below 1, for example 0, is
      // ignored before any members are made.
      const int32_t number = msg.GetLong1(0, msg.GetSenderGroup());
      if (number < 1) return;
      EnsureMembers();
      RequestAction(number, msg);
      return;
    }
    case kMsgShield:
      EnsureMembers();
      Shield();
      return;
    case kMsgUnshield:
      EnsureMembers();
      Unshield();
      return;
    case kMsgKillChilds:
      KillChilds();
      return;
    // Input messages stop here: a group does not react to them and does not pass them to the base.
    case kMsgButtonDown:
    case kMsgButtonUp:
    case kMsgMouseMoved:
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgObjectDropped:
    case kMsgCharacter:
    case kMsgDeadCharacter:
      return;
    default:
      EnsureMembers();
      CRPObject::ReceiveMessage(msg);
      return;
  }
}

void CRPInstancGrp::MoveGroup(int32_t x, int32_t y) {
  // Example: left 10, top 5, right 50, bottom 25, moved to (30, 0): dx 20, dy -5, so the box
  // becomes 30,0 to 70,20 and each member moves by (20, -5).
  const int32_t dx = SaturatingSub(x, m_left);
  const int32_t dy = SaturatingSub(y, m_top);
  m_left = x;
  m_top = y;
  m_right = SaturatingAdd(m_right, dx);
  m_bottom = SaturatingAdd(m_bottom, dy);
  // The members move with the group at once, inactive ones too, so that a
  // member activated later is where the group put it.
  ForEachMember([&](CRPObject* member) {
    // Each member gets an absolute position message from the group, delivered at once rather than
    // queued.
    CMessageRecord move(kMsgSetPosition, 0, this, member->m_id, CReceiverGroup::Instance(this), false,
                        SaturatingAdd(member->m_left, dx), SaturatingAdd(member->m_top, dy));
    member->ReceiveMessage(move);
  });
  if (m_variables) {
    // The position variables are stored as strings of the new coordinates.
    m_variables->SetVal("POSGRPX", std::to_string(x), this);
    m_variables->SetVal("POSGRPY", std::to_string(y), this);
  }
}

void CRPInstancGrp::RequestAction(int32_t number, const CMessageRecord& request) {
  // Only a blocking request shares its counter. A counter at -1 (never raised) becomes 1,
  // otherwise it goes up by one, for example 2 becomes 3, so the requester also waits for the
  // queued action.
  std::shared_ptr<int16_t> counter = request.m_blocking ? request.m_waitCounter : nullptr;
  if (counter) *counter = *counter == -1 ? 1 : static_cast<int16_t>(*counter + 1);
  auto record = std::make_unique<CMessageRecord>(kMsgRunAction, 0, this, kIdScriptManager, CReceiverGroup::TopLevel(),
                                                 true, RPValue(number));
  record->m_waitCounter = std::move(counter);
  QueueMsg(std::move(record));
}

void CRPInstancGrp::KillChilds() {
  CScriptManager* manager = CScriptManager::Current();
  // Pending script calls of the group are dropped before its members die.
  if (manager != nullptr) manager->ForgetCallsOf(this);
  // The members made from the definition's member list, by reference: one
  // without a name has no id to be found by.
  for (const CRPObjectRef& ref : Members()) {
    CRPObject* member = ref.Get();
    // Whether a member dies is left to KillObject. Without a manager the group deletes the member
    // itself, except locked or shielded ones.
    if (manager != nullptr) manager->KillObject(member);
    else if (member != nullptr && !member->m_locked && !member->m_shielded) delete member;
  }
  // Cleared so that EnsureMembers rebuilds the members, while CreateMembers leaves survivors in
  // place.
  m_membersCreated = false;
}

void CRPInstancGrp::Activate() {
  CRPObject::Activate();
  // Members are restored to their saved state, not forced active, so a member that was inactive
  // before the group was iced stays inactive.
  ForEachMember([](CRPObject* member) { member->Restore(); });
}

void CRPInstancGrp::Deactivate() {
  CRPObject::Deactivate();
  ForEachMember([](CRPObject* member) {
    // Inactive members are skipped, so their saved state is not overwritten with 0.
    if (member->m_active != 0) member->SaveAndIce();
  });
}

void CRPInstancGrp::SaveAndIce() {
  CRPObject::SaveAndIce();
  ForEachMember([](CRPObject* member) {
    if (member->m_active != 0) member->SaveAndIce();
  });
}

void CRPInstancGrp::Restore() {
  const bool wasActive = m_active != 0;
  CRPObject::Restore();
  // Members are restored only when the group itself goes from inactive to active; an already
  // active group, or one whose saved state was 0, leaves them alone.
  if (wasActive || m_active == 0) return;
  ForEachMember([](CRPObject* member) { member->Restore(); });
}

void CRPInstancGrp::Shield() {
  // The early return ends the recursion: when the definition shields every instance, this one is
  // already shielded.
  if (m_shielded) return;
  m_shielded = true;
  if (m_definition && !m_definition->m_shielded) {
    // Shielding one instance shields its definition with every instance.
    m_definition->m_shielded = true;
    // The definition's flag is set before the loop, so the nested calls do not start the walk
    // again. The loop runs over a copy of the list.
    for (CRPInstancGrp* instance : std::vector<CRPInstancGrp*>(m_definition->Instances())) instance->Shield();
  }
  ForEachMember([](CRPObject* member) { member->Shield(); });
}

void CRPInstancGrp::Unshield() {
  // Only this instance and its members are unshielded. The definition stays shielded, so a later
  // Shield of any instance no longer spreads to the others.
  if (!m_shielded) return;
  m_shielded = false;
  ForEachMember([](CRPObject* member) { member->Unshield(); });
}
