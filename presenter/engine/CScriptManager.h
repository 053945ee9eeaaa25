// The script manager (object id 1): runs actions and the commands that act
// on runs, objects and groups. A run-action request (RUN_ACTION, 10) starts
// an action; its statements run in order until the action ends or a
// statement suspends it (a wait, a blocking message, a deferred assignment, a
// called action that is itself suspended). Suspended runs wait on the wait
// list and are resumed by Update, once per tick.
//
// Run nodes, waiting records and wait counters are shared: a run that a
// command removes while it is executing (a kill during the queue flush of a
// final action) is marked dead and stops at its next statement, and nothing
// is freed under a caller that still holds it.
//
// A group's kill kills each member it holds by reference, not by id: one without a name (no slot) stayed on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAction.h"
#include "CRPObject.h"

class CRPInstancGrp;
class CScriptManager;

// One running or suspended action.
struct CRunNode {
  int32_t action = -1;
  int16_t contextId = kIdScriptManager;  // the object the action runs for (0: the group itself)
  CRPObjectRef contextGroup;             // the group instance of the run; none for global actions
  bool hasGroup = false;
  // -1 started by a request, -2 called by a statement, else the 1-based
  // number of the next statement.
  int32_t position = -1;
  bool final = false;      // the run is the final action
  bool whileBody = false;  // started by a while statement: pauses once at its end
  bool dead = false;       // removed: runs no further statement
  std::weak_ptr<CAction> started;  // the action the run started with

  bool updateWaitActive = false;
  int32_t updatesCounted = 0;
  int32_t updatesToWait = 0;
  bool timeWaitActive = false;
  uint32_t timeWaitStart = 0;
  int32_t timeWaitDuration = 0;
  bool conditionWaitActive = false;
  std::string condition;

  // The counter of the blocking request that started the run.
  std::shared_ptr<int16_t> blockCounter;

  // The group instance of the run while it lives (null for a global run).
  CRPInstancGrp* Group() const;
};

using CCallStack = std::vector<std::shared_ptr<CRunNode>>;

// One suspended run and what it waits for.
struct CWaitRecord {
  std::shared_ptr<CRunNode> run;
  int16_t receiverId = kIdScriptManager;  // the receiver of the blocking message it waits on
  CReceiverGroup receiverGroup;
  CCallStack callStack;                   // restored when the run resumes
  std::shared_ptr<int16_t> counter;       // blocking messages, deferred assignments, while pauses
  bool removed = false;
};

// The commands of the script manager that reach the machine (programs,
// files, registry, title, ...). Every message the manager receives is offered
// to the installed handler after the manager's own handling.
class IRPSystemCommands {
 public:
  virtual ~IRPSystemCommands() = default;
  virtual void HandleCommand(CScriptManager& manager, const CMessageRecord& msg) = 0;
};

class CScriptManager : public CRPObject {
 public:
  static constexpr int32_t kMaxCallDepth = 150;
  // Ticks a flush runs at most before it reports a queue that never empties.
  static constexpr int32_t kMaxFlushTicks = 1000;

  // Id 1, kind 1, locked and active; the global action list holds action 0
  // (ACTIVATE from the script interpreter to the manager).
  CScriptManager();
  ~CScriptManager() override;

  // The manager of the current registry, or null.
  static CScriptManager* Current();

  void ReceiveMessage(const CMessageRecord& msg) override;
  // Resumes the suspended runs whose waits are over.
  void Update() override;
  // Due at the end of the first time wait; at every tick while a run waits
  // for updates, for a condition or for a blocking message whose receivers
  // are done. Runs waiting for receivers still at work leave it to them.
  uint32_t MsUntilDue(uint32_t now) const override;

  CActionList& Actions() { return m_actions; }
  // Empties the global action list and puts back action 0 (DELETEALLACTIONS).
  void ResetActions();
  // The action: numbers below 0x4000 in the global list, the others in the
  // action list of the group's definition.
  std::shared_ptr<CAction> FindAction(int32_t number, CRPInstancGrp* group) const;

  // Starts an action as a run-action request from the sender does; the
  // counter is that of a blocking request (or null).
  void StartAction(int32_t number, int16_t senderId, CRPInstancGrp* senderGroup,
                   std::shared_ptr<int16_t> blockCounter = nullptr);
  // Runs or resumes a run; true when it is suspended.
  bool Run(const std::shared_ptr<CRunNode>& node);

  // Deletes a script object and everything that runs on its behalf; locked
  // and shielded objects are left alone. A group's death takes every member
  // it holds.
  void KillObject(int16_t id, CRPInstancGrp* group);
  // The same for an object known by reference: a group's member without a
  // name has no id to be found by.
  void KillObject(CRPObject* object);
  // Delivers what is still queued at once: the rest of the batch being
  // delivered, then whole ticks until the queue is empty (at most
  // kMaxFlushTicks, then an error box and the flush gives up).
  void Flush();
  // Ends the program: posts WM_DESTROY (post) or exits with code 1.
  static void Quit(bool post);

  // INTERPRET: no final action is in progress any more, and the suspended
  // runs are dropped.
  void ClearFinalAction();
  void DropWaitingStatements();
  // Ends every run at once, suspended or not, with its waiting records and
  // the call stack: none runs another statement. For a host that goes on
  // with the program after a script asked it to quit: the runs the quit
  // cut short stay on the running list, since the process would have ended.
  void DropAllRuns();
  // KILLCHILDS: the current call stack forgets the runs of the group.
  void ForgetCallsOf(const CRPInstancGrp* group);

  // The tick a flush runs; by default message delivery and object updates.
  void SetTickHandler(std::function<void()> tick) { m_tick = std::move(tick); }
  void SetSystemCommands(IRPSystemCommands* commands) { m_commands = commands; }

  // State, for the program and its tests.
  size_t RunningCount() const { return m_running.size(); }
  size_t WaitingCount() const { return m_waitList.size() + m_newWaits.size(); }
  const std::vector<std::shared_ptr<CRunNode>>& RunningNodes() const { return m_running; }
  size_t CallDepth() const { return m_callStack.size(); }
  int32_t FinalAction() const { return m_finalAction; }
  bool UpdateWaits() const { return m_updateWaits; }
  void SetUpdateWaits(bool on) { m_updateWaits = on; }
  bool FilterPending() const { return m_filterPending; }

 private:
  enum class Step { Next, Suspend };
  // How a called action takes its context.
  enum class CallMode { Call, Branch, While };

  std::shared_ptr<CRunNode> MakeRun(int32_t number, int16_t contextId, CRPInstancGrp* contextGroup,
                                    bool fromFinal);
  void ReportActionNotFound(int32_t number, CRPInstancGrp* group);
  void FileWait(const std::shared_ptr<CRunNode>& node, std::shared_ptr<int16_t> counter,
                int16_t receiverId = kIdScriptManager, CReceiverGroup receiverGroup = CReceiverGroup::TopLevel());
  // Takes the run off the running list and its waiting records off the wait
  // lists; it runs no further statement.
  void RemoveRun(const std::shared_ptr<CRunNode>& node);
  void RemoveRunsIf(const std::function<bool(const CRunNode&)>& predicate);
  void ReleaseBlockCounter(CRunNode& node);
  bool PushCall(const std::shared_ptr<CRunNode>& node);
  void PopCall();
  void RunTick();

  Step Execute(const std::shared_ptr<CRunNode>& node, CStatement& statement);
  Step ExecMessage(const std::shared_ptr<CRunNode>& node, const CActionStatement& statement);
  Step ExecOperation(const std::shared_ptr<CRunNode>& node, const CStatement& statement);
  Step ExecTest(const std::shared_ptr<CRunNode>& node, const CTestRecord& test);
  Step ExecWhile(const std::shared_ptr<CRunNode>& node, const CStatement& statement);
  void ExecAppend(const std::shared_ptr<CRunNode>& node, const CStatement& statement);
  // Runs an action as a call of the statement at the node's position:
  // Suspend when the called action is suspended.
  Step CallAction(const std::shared_ptr<CRunNode>& node, int32_t stored, CallMode mode);
  // The value of a stored number: itself, or the running group's creation
  // parameter.
  static int32_t NumberValue(const CRunNode& node, int32_t stored);
  void Prune();

  // The commands of the executor and of groups.
  void HandleKill(const CMessageRecord& msg);
  void HandleKillAllObjects();
  void HandleFlush(const CMessageRecord& msg);
  void HandleStopAction(const CMessageRecord& msg);
  void HandleGroupShield(const CMessageRecord& msg, bool shield);

  CActionList m_actions;
  std::vector<std::shared_ptr<CRunNode>> m_running;
  std::vector<std::shared_ptr<CWaitRecord>> m_waitList;
  std::vector<std::shared_ptr<CWaitRecord>> m_newWaits;  // filed while the wait list is processed
  std::vector<std::shared_ptr<CWaitRecord>> m_pass;      // the records the update is going through
  bool m_processingWaits = false;
  CCallStack m_callStack;
  bool m_filterPending = false;
  int32_t m_finalAction = -1;
  bool m_pruning = true;
  bool m_updateWaits = true;
  bool m_flushing = false;
  std::function<void()> m_tick;
  IRPSystemCommands* m_commands = nullptr;
};
