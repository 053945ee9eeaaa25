// The action executor: starting runs, running and resuming them statement
// by statement, calls with their call stack, waits, and the update that
// resumes suspended runs once per tick.
#include <algorithm>
#include <set>

#include "CExpression.h"
#include "CParamList.h"
#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CRPRegistry.h"
#include "CScriptManager.h"
#include "GroupPaths.h"
#include "RPStrings.h"
#include "ScriptErrors.h"
#include "ScriptVariables.h"
#include "StringTable.h"
#include "ValueTypes.h"

namespace {
constexpr uint32_t kErrorBox = kMbOk | kMbIconExclamation;

// Checked at each statement and at the start of Run and Update, so nothing further executes once a
// quit is under way.
bool Quitting() { return CRPErrorManager::IsQuitting(); }

// A null group (a global run) yields no parameter block, and every caller then treats parameter
// lookups as missing.
const CParamBlock* ParametersOf(const CRPInstancGrp* group) {
  return group != nullptr ? group->CreationParameters().get() : nullptr;
}
}  // namespace

// ---- Starting runs ---------------------------------------------------------------------

std::shared_ptr<CRunNode> CScriptManager::MakeRun(int32_t number, int16_t contextId, CRPInstancGrp* contextGroup,
                                                  bool fromFinal) {
  // Numbers at or above kFirstGroupAction (0x4000) keep the caller's context; lower numbers are
  // forced into the manager's context with no group.
  if (number < kFirstGroupAction) {
    // Global actions always run for the manager, outside any group.
    contextId = kIdScriptManager;
    contextGroup = nullptr;
  }
  auto node = std::make_shared<CRunNode>();
  node->action = number;
  node->contextId = contextId;
  node->contextGroup = CRPObjectRef(contextGroup);
  node->hasGroup = contextGroup != nullptr;

  // A missing action still yields a node here: the missing action is reported later by Run, when
  // the node's position is -1 or -2.
  std::shared_ptr<CAction> action = FindAction(number, contextGroup);
  if (action && action->IsFinal()) {
    // One final action at a time: a second one starts only from within it.
    if (m_finalAction != -1 && !fromFinal) return nullptr;
    // This line is reached with a final action already set only when fromFinal is true. If that
    // running final action's number is above kFirstGroupAction, the start is refused with an error
    // box and a quit.
    if (m_finalAction > kFirstGroupAction) {
      CRPErrorManager::ShowMessage(kErrorBox, kStrFinalActionInGroup, kStrErreur);
      Quit(false);
      return nullptr;
    }
    // Pruning stays off until a KILLALLOBJECTS statement sets it back on after its flush; from
    // then on, each Update prunes toward the final action.
    m_finalAction = number;
    m_pruning = false;
    node->final = true;
  }
  // Every run is listed before it executes, so a kill issued during its own statements can find it
  // and mark it dead.
  m_running.push_back(node);
  return node;
}

void CScriptManager::ReportActionNotFound(int32_t number, CRPInstancGrp* group) {
  CGroupDefinition* definition = group != nullptr ? group->GetDefinition() : nullptr;
  const int32_t groupNumber = definition != nullptr ? definition->GetNumber() : 0;
  // The group number is 0 for a global action or a group without a definition.
  CRPErrorManager::ShowMessage(kErrorBox, kStrActionNotFound, kStrErreur, {number, groupNumber});
  Quit(false);
}

void CScriptManager::StartAction(int32_t number, int16_t senderId, CRPInstancGrp* senderGroup,
                                 std::shared_ptr<int16_t> blockCounter) {
  // The sender becomes the run's context, which MakeRun overrides for global actions.
  std::shared_ptr<CRunNode> node = MakeRun(number, senderId, senderGroup, false);
  if (!node) {
    // A refused run is done with its request at once.
    if (blockCounter && *blockCounter > 0) --*blockCounter;
    return;
  }
  node->blockCounter = std::move(blockCounter);
  // A top-level start never inherits the stack of an earlier run. After a suspension, the stack
  // stays as FileWait copied it into the wait record.
  m_callStack.clear();
  if (!Run(node)) m_callStack.clear();
}

// ---- Running ---------------------------------------------------------------------------

bool CScriptManager::Run(const std::shared_ptr<CRunNode>& node) {
  // Returning true tells a caller to stop, exactly as a suspension does.
  if (Quitting() || !node || node->dead) return true;
  CRPInstancGrp* group = node->Group();
  if (node->hasGroup && group == nullptr) {
    // The group instance the run worked in is gone.
    RemoveRun(node);
    return true;
  }
  std::shared_ptr<CAction> action = FindAction(node->action, group);
  // The position carries the start mode: -2 called, -1 requested, positive resumed. It is reset to
  // 1 below, so these flags must be read first.
  const bool called = node->position == -2;
  const bool topLevel = node->position == -1;
  if (called || topLevel) {
    if (!action) {
      ReportActionNotFound(node->action, group);
      RemoveRun(node);
      return true;
    }
    // Remembered so that a resumed run can tell whether its action was deleted or replaced while
    // it waited.
    node->started = action;
    node->position = 1;
  } else if (!action || action != node->started.lock()) {
    // The action was deleted (or replaced) while the run waited: the run and
    // the callers waiting for it are dropped.
    RemoveRun(node);
    for (const auto& caller : m_callStack) RemoveRun(caller);
    m_callStack.clear();
    return true;
  }
  // A called action continues its caller's run, so a filter the caller queued stays pending. A
  // start or a resume clears it, which lets a deferred assignment run when it executes again.
  if (!called) m_filterPending = false;

  // Statements run from the saved position; each is looked up again, since a
  // statement may change the action (a start-up section run meanwhile).
  while (true) {
    if (Quitting()) return true;
    // Positions are 1-based: statement n sits at index n-1, and a null statement means the run has
    // passed the end.
    std::shared_ptr<CStatement> statement = action->At(node->position - 1);
    if (!statement) break;
    const Step step = Execute(node, *statement);
    // The position is not advanced on a suspension. Each statement that wants to continue after
    // itself does so before filing its wait; a deferred assignment does not, so it executes again
    // on resume.
    if (node->dead || step == Step::Suspend) return true;
    ++node->position;
  }

  if (node->whileBody) {
    // The pause of a while loop: the body waits two updates before it ends
    // and its caller tests the condition again.
    node->whileBody = false;
    // Trace: the counter -1 is set to 0 by the first update and satisfied at the second. The run
    // resumes past its end, finds no statement, and ends; its caller is popped and rerun, and
    // because the while statement left the caller's position unchanged, the condition is tested
    // again.
    FileWait(node, std::make_shared<int16_t>(-1));
    return true;
  }
  // A final action leaves no callers behind to resume.
  if (node->final) m_callStack.clear();
  RemoveRun(node);
  // A called run that ends at once returns false, so CallAction pops its own call entry and its
  // caller goes on synchronously.
  if (called) return false;
  if (topLevel) {
    m_callStack.clear();
    return false;
  }
  // A resumed run that ends lets the caller waiting for it go on.
  if (m_callStack.empty()) return false;
  // The stack here is the one Update restored from the wait record. Each ending run resumes the
  // next caller down, in a chain of nested Run calls.
  std::shared_ptr<CRunNode> caller = m_callStack.back();
  m_callStack.pop_back();
  if (caller && !caller->dead) Run(caller);
  return false;
}

bool CScriptManager::PushCall(const std::shared_ptr<CRunNode>& node) {
  // A depth of 150 or more reports an overflow and quits. The false result makes CallAction return
  // Suspend, which halts the caller.
  if (static_cast<int32_t>(m_callStack.size()) >= kMaxCallDepth) {
    CRPErrorManager::ShowMessage(kErrorBox, kStrStackOverflow, kStrErreur);
    Quit(false);
    return false;
  }
  m_callStack.push_back(node);
  return true;
}

void CScriptManager::PopCall() {
  if (!m_callStack.empty()) m_callStack.pop_back();
}

void CScriptManager::FileWait(const std::shared_ptr<CRunNode>& node, std::shared_ptr<int16_t> counter,
                              int16_t receiverId, CReceiverGroup receiverGroup) {
  auto record = std::make_shared<CWaitRecord>();
  record->run = node;
  record->receiverId = receiverId;
  record->receiverGroup = receiverGroup;
  // The snapshot of callers is what lets the run, when it ends after resuming, continue those
  // callers.
  record->callStack = m_callStack;
  record->counter = std::move(counter);
  (m_processingWaits ? m_newWaits : m_waitList).push_back(std::move(record));
}

int32_t CScriptManager::NumberValue(const CRunNode& node, int32_t stored) {
  // A plain number is returned as it is. A parameter reference reads the group's creation
  // parameter cell, and gives 0 when the group, the block or the cell is missing.
  if (!IsParameterNumber(stored)) return stored;
  const CParamBlock* parameters = ParametersOf(node.Group());
  const CParamCell* cell = parameters != nullptr ? parameters->GetAt(ParameterIndex(stored)) : nullptr;
  return cell != nullptr ? cell->GetNumber() : 0;
}

CScriptManager::Step CScriptManager::CallAction(const std::shared_ptr<CRunNode>& node, int32_t stored,
                                                CallMode mode) {
  // A while statement stays where it is, so that its condition is tested
  // again when the body has ended; the other calls go on after themselves.
  const int32_t step = mode == CallMode::While ? 0 : 1;
  // Advancing first means a caller resumed after a suspended call continues after this statement;
  // giveUp undoes it, since the Run loop then adds 1 itself.
  node->position += step;
  if (!PushCall(node)) return Step::Suspend;
  auto giveUp = [&] {
    PopCall();
    node->position -= step;
    return Step::Next;
  };
  const bool fromParameter = IsParameterNumber(stored);
  const int32_t number = NumberValue(*node, stored);
  // A parameter that resolves to 0 (for example, a missing cell) or a negative number calls
  // nothing, and execution goes on with the next statement.
  if (number <= 0) return giveUp();

  CRPInstancGrp* group = node->Group();
  int16_t contextId = node->contextId;
  CRPInstancGrp* contextGroup = group;
  // A Branch (switch or test) keeps the running group even for a parameter action.
  if (fromParameter && mode != CallMode::Branch && group != nullptr) {
    // An action the group instance received as a parameter belongs to the
    // group that made the instance: it runs there, for the instance.
    contextId = group->m_id;
    contextGroup = group->GetFather();
  }
  // Passing the caller's final flag lets a final action start another final action from within
  // itself.
  std::shared_ptr<CRunNode> child = MakeRun(number, contextId, contextGroup, node->final);
  if (!child) return giveUp();
  child->position = -2;
  child->whileBody = mode == CallMode::While;
  // The caller's entry stays on the call stack when the child suspends; the child's wait record
  // holds a copy of it.
  if (Run(child)) return Step::Suspend;
  return giveUp();
}

CScriptManager::Step CScriptManager::Execute(const std::shared_ptr<CRunNode>& node, CStatement& statement) {
  CRPInstancGrp* group = node->Group();
  switch (statement.Kind()) {
    case StatementKind::Message:
      return ExecMessage(node, *statement.GetMessage());
    case StatementKind::Call:
      return CallAction(node, statement.m_number, CallMode::Call);
    case StatementKind::Operation:
      return ExecOperation(node, statement);
    case StatementKind::Test:
      return ExecTest(node, statement.m_test);
    case StatementKind::Wait:
      // With update waits off, a wait statement is skipped entirely.
      if (!m_updateWaits) return Step::Next;
      ++node->position;
      node->updateWaitActive = true;
      node->updatesCounted = 0;
      // The count is truncated to 16 bits: 70000 becomes 4464. Trace for 2: the first update sees
      // counted 0, the second sees 1, and the third sees 2 and resumes.
      node->updatesToWait = static_cast<int16_t>(NumberValue(*node, statement.m_number));
      FileWait(node, nullptr);
      return Step::Suspend;
    case StatementKind::WaitMS: {
      CRPRegistry* registry = CRPRegistry::Current();
      ++node->position;
      node->timeWaitActive = true;
      // Without a registry the start is 0.
      node->timeWaitStart = registry != nullptr ? registry->GetTickTime() : 0;
      node->timeWaitDuration = NumberValue(*node, statement.m_number);
      FileWait(node, nullptr);
      return Step::Suspend;
    }
    case StatementKind::WaitC:
      // A condition that is already true costs no suspension.
      if (EvaluateTruth(statement.m_text, group)) return Step::Next;
      ++node->position;
      node->conditionWaitActive = true;
      node->condition = statement.m_text;
      FileWait(node, nullptr);
      return Step::Suspend;
    case StatementKind::Switch: {
      const int32_t selector = Evaluate(statement.m_text, group);
      // With three actions, selectors 0 to 2 branch, while 3 or -1 go on with the next statement.
      if (selector < 0 || static_cast<size_t>(selector) >= statement.m_actions.size()) return Step::Next;
      return CallAction(node, statement.m_actions[static_cast<size_t>(selector)], CallMode::Branch);
    }
    case StatementKind::Append:
      ExecAppend(node, statement);
      return Step::Next;
    case StatementKind::While:
      if (!EvaluateTruth(statement.m_text, group)) return Step::Next;
      return CallAction(node, statement.m_number, CallMode::While);
    case StatementKind::Brk:
      // The expression is evaluated for its effects; its value is dropped.
      if (statement.m_expression) EvaluateValue(*statement.m_expression, group);
      return Step::Next;
  }
  return Step::Next;
}

// ---- Statements ------------------------------------------------------------------------

CScriptManager::Step CScriptManager::ExecMessage(const std::shared_ptr<CRunNode>& node,
                                                 const CActionStatement& statement) {
  const CMessageRecord& pattern = statement.Record();
  if (pattern.m_id == kMsgKillAllObjects) {
    // What is still queued is delivered before everything is killed; the
    // final action's call stack survives the runs this resumes.
    CCallStack saved = m_callStack;
    m_pruning = false;
    Flush();
    m_pruning = true;
    m_callStack = std::move(saved);
    // The flush may have killed this very run; Suspend stops it without further effect.
    if (node->dead || Quitting()) return Step::Suspend;
  }
  CRPRegistry* registry = CRPRegistry::Current();
  if (registry == nullptr) return Step::Next;
  // A message addressed to a numbered group that has no definition in the registry is dropped
  // without error.
  if (pattern.m_receiverGroup.GetKind() == CReceiverGroup::Kind::Number &&
      pattern.m_receiverGroup.GetNumber() > kReceiverGroups && pattern.m_receiverId >= kReceiverGroups &&
      registry->FindGroupDefinition(pattern.m_receiverGroup.GetNumber()) == nullptr)
    return Step::Next;

  CRPInstancGrp* group = node->Group();
  const CParamBlock* parameters = ParametersOf(group);
  // The statement keeps its pattern unchanged; only the queued clone is resolved against the
  // creation parameters.
  std::unique_ptr<CMessageRecord> record = pattern.Clone();
  record->m_receivers.clear();
  for (RPValue* parameter : {&record->m_param1, &record->m_param2}) {
    if (const CParamList* list = parameter->AsList()) {
      *parameter = RPValue::MakeList(CParamList::CopyResolved(*list, parameters));
    } else if (const CRPPayload* payload = parameter->AsPayload()) {
      if (auto resolved = payload->ResolveReferences(parameters)) *parameter = RPValue::MakePayload(resolved);
    }
  }
  // Makes later assignments in this run wait until the filter has been delivered.
  if (record->HasFilter()) m_filterPending = true;

  bool groupSet = statement.m_receiverGroupSet;
  if (record->m_receiverId == -2 || record->m_receiverId == -3) {
    // THIS and FATHER: the running group, or the group its "FATHER" holds.
    CRPInstancGrp* target = group;
    if (record->m_receiverId == -3) {
      CVarEntry* father = group != nullptr ? LookupEntry("FATHER", group) : nullptr;
      CRPObject* object = father != nullptr ? father->Value().AsObject() : nullptr;
      target = object != nullptr ? object->AsGroup() : nullptr;
    }
    if (target != nullptr) {
      record->m_receiverId = target->m_id;
      record->m_receiverGroup = CReceiverGroup::Instance(target->GetFather());
    } else {
      record->m_receiverId = kReceiverNobody;
      record->m_receiverGroup = CReceiverGroup::TopLevel();
    }
    // Marking the receiver group as set keeps the defaults below from overriding it.
    groupSet = true;
  }
  record->m_senderId = node->contextId;
  record->m_senderGroup = CRPObjectRef(group);
  if (statement.m_groupPath) {
    CRPInstancGrp* resolved = nullptr;
    // A group path that does not resolve drops the message and the run goes on.
    if (!ResolveGroupPath(CompleteGroupPath(*statement.m_groupPath, group), resolved)) return Step::Next;
    record->m_receiverGroup = CReceiverGroup::Instance(resolved);
    groupSet = true;
  }
  // Only group actions pack parameters. Each descriptor that is set may turn a parameter's
  // variable flag on or off.
  if (node->action >= kFirstGroupAction) {
    auto pack = [&](RPValue& parameter, uint8_t variableFlag, const CParamDescriptor& descriptor) {
      if (!descriptor.IsSet()) return;
      bool isVariable = (record->m_flags & variableFlag) != 0;
      ApplyParameterPacking(parameter, isVariable, descriptor.flags, descriptor.index, parameters);
      record->m_flags = isVariable ? (record->m_flags | variableFlag) : (record->m_flags & ~variableFlag);
    };
    pack(record->m_param1, kParam1IsVariable, statement.m_param1Ref);
    pack(record->m_param2, kParam2IsVariable, statement.m_param2Ref);
    if (!groupSet) record->m_receiverGroup = CReceiverGroup::Instance(group);
  } else if (!groupSet) {
    record->m_receiverGroup = CReceiverGroup::TopLevel();
  }

  std::shared_ptr<int16_t> counter;
  record->m_waitCounter.reset();
  if (record->m_blocking) {
    // The counter is shared between the queued message and the wait record; it starts at -1.
    counter = std::make_shared<int16_t>(-1);
    record->m_waitCounter = counter;
  }
  const int16_t receiverId = record->m_receiverId;
  const CReceiverGroup receiverGroup = record->m_receiverGroup;
  registry->QueueMsg(std::move(record));
  if (!counter) return Step::Next;
  // Advanced before filing, so that the resumed run continues after the message.
  ++node->position;
  FileWait(node, std::move(counter), receiverId, receiverGroup);
  return Step::Suspend;
}

CScriptManager::Step CScriptManager::ExecOperation(const std::shared_ptr<CRunNode>& node,
                                                   const CStatement& statement) {
  // No advance here: the run resumes on this same assignment, which then executes once the resume
  // has cleared the flag.
  if (m_filterPending) {
    // A filter queued by this run is evaluated at the next delivery; the
    // assignment waits until then so that the filter sees the old value.
    FileWait(node, std::make_shared<int16_t>(-1));
    return Step::Suspend;
  }
  CRPInstancGrp* group = node->Group();
  std::string name = statement.m_name;
  // "#3" is replaced with the text of creation parameter cell 3; a lone "#", or a cell without
  // text, keeps the name as written.
  if (name.size() > 1 && name[0] == '#') {
    const CParamBlock* parameters = ParametersOf(group);
    const CParamCell* cell = parameters != nullptr ? parameters->GetAt(ReadDecimal(std::string_view(name).substr(1)))
                                                   : nullptr;
    if (cell != nullptr && cell->GetText() != nullptr) name = *cell->GetText();
  }
  int32_t index = -1;
  CGenArray* table = LookupVar(name, group, index);
  CVarEntry* entry = table != nullptr ? table->GetEntry(index) : nullptr;
  // An undefined variable shows an error and exits the process with code 1.
  if (entry == nullptr) {
    WarnUndefined(name);
    CRPErrorManager::ShowMessage(kErrorBox, kStrVariableNotFound, kStrErreur, {name});
    ExitAtOnce(1);
    return Step::Next;
  }
  if (entry->Kind() == VarKind::Text || entry->Kind() == VarKind::TextArray) {
    // A text takes the text of the variable the value names (the text rule
    // of the assignment); a value that names a number changes nothing.
    if (CVarEntry* source = LookupEntry(statement.m_text, group)) {
      const VarKind kind = source->Kind();
      if (kind == VarKind::Integer || kind == VarKind::IntArray || kind == VarKind::Builtin) return Step::Next;
    }
  }
  table->SetVal(name, statement.m_text, group);
  return Step::Next;
}

void CScriptManager::ExecAppend(const std::shared_ptr<CRunNode>& node, const CStatement& statement) {
  CRPInstancGrp* group = node->Group();
  CVarEntry* first = FindVarEntry(statement.m_name, group);
  // Both names must name existing variables, or nothing happens.
  if (first == nullptr || FindVarEntry(statement.m_text, group) == nullptr) return;
  // A text array qualifies only when the name refers to an element, so whole arrays are never
  // appended to.
  const bool text = first->Kind() == VarKind::Text ||
                    (first->Kind() == VarKind::TextArray && IsElementRef(statement.m_name));
  if (!text) return;
  // For example, "ab" followed by "cd" gives "abcd".
  SetValTxt(statement.m_name, group, GetValTxt(statement.m_name, group) + GetValTxt(statement.m_text, group));
}

CScriptManager::Step CScriptManager::ExecTest(const std::shared_ptr<CRunNode>& node, const CTestRecord& test) {
  CRPInstancGrp* group = node->Group();
  bool truth = false;
  switch (test.type) {
    case TestType::Expression:
      truth = EvaluateTruth(test.first, group);
      break;
    case TestType::ObjectState: {
      CRPRegistry* registry = CRPRegistry::Current();
      bool groupFound = true;
      CRPInstancGrp* where = nullptr;
      if (test.group == CTestRecord::Group::Running) {
        where = group;
      } else if (test.group == CTestRecord::Group::Instance) {
        CRPObject* object = test.instance.Get();
        where = object != nullptr ? object->AsGroup() : nullptr;
        // A test on an instance that no longer exists finds no object: it shows the error box and
        // the test is false.
        groupFound = where != nullptr;
      }
      CRPObject* object = groupFound && registry != nullptr ? registry->FindObject(test.objectId, where) : nullptr;
      if (object == nullptr) CRPErrorManager::ShowMessage(kErrorBox, kStrObjectNotFound, kStrErreur);
      // The test is true when the object is found and its status is nonzero.
      truth = object != nullptr && object->m_status != 0;
      break;
    }
    case TestType::TextNoCase:
    case TestType::TextExact:
      // The truth is CmpString's result being nonzero; only TextExact passes true as the last
      // argument.
      truth = CmpString(test.first, test.second, group, test.type == TestType::TextExact) != 0;
      break;
  }
  const int32_t branch = truth ? test.thenAction : test.elseAction;
  // A zero branch number means no action for that outcome.
  if (branch == 0) return Step::Next;
  return CallAction(node, branch, CallMode::Branch);
}

// ---- Update ----------------------------------------------------------------------------

void CScriptManager::Update() {
  // Update does not re-enter itself, so a flush running ticks from a resumed run does not restart
  // this pass.
  if (Quitting() || m_processingWaits || m_waitList.empty()) return;
  CRPRegistry* registry = CRPRegistry::Current();
  const uint32_t now = registry != nullptr ? registry->GetTickTime() : 0;

  // Runs suspended during this pass wait on the second list until the next.
  m_processingWaits = true;
  // The swap leaves m_waitList empty; records not resumed are put back at the end.
  m_pass.swap(m_waitList);
  std::vector<std::shared_ptr<CWaitRecord>> kept;
  // By index: a resumed run may file records (on the second list) and mark
  // records of this pass removed, but never changes this list.
  for (size_t i = 0; i < m_pass.size(); ++i) {
    const std::shared_ptr<CWaitRecord> record = m_pass[i];
    if (record->removed || record->run->dead) continue;
    CRunNode& node = *record->run;
    bool satisfied = true;
    // Only one wait kind is checked, in this order: updates, time, condition, counter. A record
    // with none of them and a null counter is resumed at once.
    if (node.updateWaitActive) {
      satisfied = node.updatesCounted >= node.updatesToWait;
      ++node.updatesCounted;
    } else if (node.timeWaitActive) {
      // The unsigned difference survives wraparound: a start of 0xFFFFFF00 and a now of 0x100 give
      // 512 elapsed. A zero or negative duration is satisfied at the first pass.
      const auto elapsed = static_cast<int64_t>(static_cast<uint32_t>(now - node.timeWaitStart));
      satisfied = elapsed >= node.timeWaitDuration;
    } else if (node.conditionWaitActive) {
      satisfied = EvaluateTruth(node.condition, node.Group());
    } else if (record->counter) {
      // -1 (no receiver took the message) counts as done one update later.
      satisfied = *record->counter == 0;
      // Any other nonzero value waits until code outside this pass brings it to 0.
      if (*record->counter == -1) *record->counter = 0;
    }
    if (!satisfied) {
      kept.push_back(record);
      continue;
    }
    // The wait flags are cleared before running, so the next wait statement starts from a clean
    // node.
    node.updateWaitActive = node.timeWaitActive = node.conditionWaitActive = false;
    node.condition.clear();
    record->removed = true;
    record->counter.reset();
    // Restoring the stack lets the run, when it ends, resume the callers that were waiting for it.
    m_callStack = record->callStack;
    Run(record->run);
  }
  m_pass.clear();
  m_processingWaits = false;
  // Records kept from this pass come before those filed during it, and records marked removed or
  // dead in the meantime are dropped.
  for (const auto& record : kept)
    if (!record->removed && !record->run->dead) m_waitList.push_back(record);
  for (const auto& record : m_newWaits)
    if (!record->removed && !record->run->dead) m_waitList.push_back(record);
  m_newWaits.clear();
  // Prune runs each update only once a final action exists and its kill-all has turned pruning
  // back on.
  if (m_finalAction != -1 && m_pruning) Prune();
}

uint32_t CScriptManager::MsUntilDue(uint32_t now) const {
  // Records filed during an update pass mean the next update is due now.
  if (Quitting() || !m_newWaits.empty()) return 0;
  uint32_t due = kNeverDue;
  for (const auto& record : m_waitList) {
    if (record->removed || record->run->dead) continue;
    const CRunNode& node = *record->run;
    // Update and condition waits need a check at every tick, so the result is due now.
    if (node.updateWaitActive || node.conditionWaitActive) return 0;
    if (node.timeWaitActive) {
      // Remaining time is the duration minus the elapsed time: 500 ms waited for 200 gives 300.
      // The earliest of these wins.
      due = std::min(due, DueIn(int64_t{node.timeWaitDuration} - static_cast<uint32_t>(now - node.timeWaitStart)));
    } else if (!record->counter || *record->counter <= 0) {
      return 0;
    }
  }
  return due;
}

void CScriptManager::Prune() {
  // Once the final action has killed everything, only the final action and
  // the runs it waits for (those whose call stack holds it) go on.
  std::set<const CRunNode*> keep;
  // Final runs are kept whether or not they are waiting.
  for (const auto& node : m_running)
    if (node->final) keep.insert(node.get());
  for (const auto& record : m_waitList) {
    const bool forFinal = record->run->final ||
                          std::any_of(record->callStack.begin(), record->callStack.end(),
                                      [](const auto& caller) { return caller && caller->final; });
    if (!forFinal) continue;
    keep.insert(record->run.get());
    // Every caller of a kept waiting run is kept too, so that the chain of resumes stays whole.
    for (const auto& caller : record->callStack) keep.insert(caller.get());
  }
  // Every run not collected above is removed.
  RemoveRunsIf([&keep](const CRunNode& node) { return keep.count(&node) == 0; });
}
