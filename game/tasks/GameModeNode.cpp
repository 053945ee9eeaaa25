/*
 * Runs the parsed game-mode programs: trees of statement nodes in which each list goes on through
 * m_pNext, and a program is a chain of loop statements. Execute runs a loop's body, OnMessage and
 * OnCounterUpdate carry an event down to the responses that match it, and Link resolves GOTOLOOP
 * and GOSUBLOOP names against the program's loops and then the shared code. Reset clears per-side
 * condition state, and ReleaseTexts frees names, which Link matches by, so it must come after
 * linking. File-wide counters bound each run: RunScope marks the outermost loop operation,
 * ChargeRunStep caps the WHILE passes and GOSUBLOOP calls made within it, and depth counters cap
 * nested calls and sends. Statements read and write both side contexts' variables and the own
 * side's parameter block, which SendMessage hands to the root.
 */
#include "tasks/GameModeNode.h"

#include <cstdio>
#include <utility>

#include "ZuvLog.h"
#include "app/GameServices.h"
#include "tasks/GameRoot.h"
#include "tasks/ScriptBuffer.h"
#include "win/kernel.h"

namespace {

// One run of a program: the outermost loop operation (a frame, a message, a
// counter change) and everything it nests, sends included.
constexpr int kMaxRunSteps = 100000;
// Count of open RunScopes; above 0 a program is running, which IsRunning reports so that deletions
// are deferred.
int c_runDepth = 0;
// Steps charged in the current run. They are cleared only when the outermost scope opens, so
// nested loop operations from sends and gosubs share one budget.
int c_runSteps = 0;
// Limits the budget warning to once per activated mode; ResetRunBudgetReport clears it.
bool c_runBudgetReported = false;
// GOSUBLOOP calls now in progress, checked against kMaxDepth.
int c_gosubDepth = 0;
// Script sends now in progress, checked against kMaxDepth.
int c_sendDepth = 0;

class RunScope {
 public:
  RunScope() {
    if (c_runDepth++ == 0) c_runSteps = 0;
  }
  ~RunScope() { --c_runDepth; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};

// Counts a WHILE pass or a GOSUBLOOP call; false once the run has made its
// share.
bool ChargeRunStep() {
  // Example: the 100000th step of a run is allowed; the 100001st and every later one in that run
  // are refused.
  if (++c_runSteps <= kMaxRunSteps) return true;
  if (!c_runBudgetReported) {
    c_runBudgetReported = true;
    g_GlobalApp_LogContext.Warning().PrintF(
        "Game mode program stopped after %d WHILE passes and GOSUBLOOP calls in one run\n",
        kMaxRunSteps);
  }
  return false;
}

// Keeps the low 32 bits of a 64-bit result, so script arithmetic wraps: 2147483647 + 1 gives
// -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Live and peak counts of SetParameterStatement objects, for the log line written when the last
// one is deleted.
int c_setParameterLive = 0;
int c_setParameterHighest = 0;

}  // namespace

// --- GameModeCondition -----------------------------------------------------------

bool GameModeCondition::Test(const GameModeSideContext& own, const GameModeSideContext& enemy) {
  // The left side is always a variable of the own or the enemy side; the right side is a variable
  // index or a constant.
  const int32_t left = (leftIsEnemy ? enemy : own).variables[leftVariable];
  const int32_t right =
      rightIsVariable ? (rightIsEnemy ? enemy : own).variables[rightValue] : rightValue;
  bool result = false;
  // The edge flag is masked off to pick the comparison, and kCompareEqual or any unknown code
  // tests equality.
  switch (comparison & ~kCompareEdge) {
    case kCompareNotEqual: result = left != right; break;
    case kCompareGreater: result = left > right; break;
    case kCompareGreaterOrEqual: result = left >= right; break;
    case kCompareLess: result = left < right; break;
    case kCompareLessOrEqual: result = left <= right; break;
    default: result = left == right; break;
  }
  if (!(comparison & kCompareEdge)) return result;
  // An edge comparison is true only on the pass that sets this side's bit in sideState. While the
  // bit is set it returns false, and a false comparison calls Reset(own). Each side has its own
  // bit.
  if (sideState & own.sideMask) {
    if (!result) Reset(own);
    return false;
  }
  if (result) sideState = static_cast<uint8_t>(sideState | own.sideMask);
  return result;
}

// --- GameModeNode ------------------------------------------------------------------

GameModeNode::~GameModeNode() {
  // The rest of the list, one node at a time.
  GameModeNode* next = m_pNext;
  // Each node's m_pNext is cleared before it is deleted, so its own destructor does not walk the
  // rest again. The list is freed in a loop instead of a recursion as deep as the list is long.
  m_pNext = nullptr;
  while (next) {
    GameModeNode* after = next->m_pNext;
    next->m_pNext = nullptr;
    delete next;
    next = after;
  }
}

// These defaults do nothing, so a node overrides only the operations it takes part in.
void GameModeNode::Execute(GameModeSideContext&, GameModeSideContext&) {}

void GameModeNode::Link(LoopStatement*, LoopStatement*) {}

void GameModeNode::OnMessage(const Message&, GameModeSideContext&, GameModeSideContext&) {}

void GameModeNode::OnCounterUpdate(int, GameModeSideContext&, GameModeSideContext&) {}

void GameModeNode::Reset(const GameModeSideContext&) {}

void GameModeNode::ExecuteList(GameModeNode* first, GameModeSideContext& own,
                               GameModeSideContext& enemy) {
  // Each list helper applies the operation to the node and to every node after it, in order.
  for (GameModeNode* node = first; node; node = node->m_pNext) node->Execute(own, enemy);
}

void GameModeNode::LinkList(GameModeNode* first, LoopStatement* program, LoopStatement* shared) {
  for (GameModeNode* node = first; node; node = node->m_pNext) node->Link(program, shared);
}

void GameModeNode::OnMessageList(GameModeNode* first, const Message& message,
                                 GameModeSideContext& own, GameModeSideContext& enemy) {
  for (GameModeNode* node = first; node; node = node->m_pNext) {
    node->OnMessage(message, own, enemy);
  }
}

void GameModeNode::OnCounterUpdateList(GameModeNode* first, int variable,
                                       GameModeSideContext& own, GameModeSideContext& enemy) {
  for (GameModeNode* node = first; node; node = node->m_pNext) {
    node->OnCounterUpdate(variable, own, enemy);
  }
}

void GameModeNode::ResetList(GameModeNode* first, const GameModeSideContext& own) {
  for (GameModeNode* node = first; node; node = node->m_pNext) node->Reset(own);
}

void GameModeNode::ReleaseTextsList(GameModeNode* first, int* bytes) {
  for (GameModeNode* node = first; node; node = node->m_pNext) node->ReleaseTexts(bytes);
}

void GameModeNode::ResetRunBudgetReport() { c_runBudgetReported = false; }

bool GameModeNode::IsRunning() { return c_runDepth > 0; }

// --- LoopStatement -----------------------------------------------------------------

LoopStatement::~LoopStatement() { delete m_pBody; }

void LoopStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  // Opens a run, so steps are counted from here when this is the outermost operation.
  RunScope run;
  // The side's parameter block is reset at the start of every pass of the body, including a
  // GOSUBLOOP into this loop.
  own.params.ResetForLoop(own.sideCode);
  ExecuteList(m_pBody, own, enemy);
}

void LoopStatement::Link(LoopStatement* program, LoopStatement* shared) {
  // Covers this loop and every loop after it, so linking a program's first loop links the whole
  // program.
  for (LoopStatement* loop = this; loop; loop = loop->GetNextLoop()) {
    LinkList(loop->m_pBody, program, shared);
  }
}

void LoopStatement::OnMessage(const Message& message, GameModeSideContext& own,
                              GameModeSideContext& enemy) {
  // Messages and counter changes reach only this loop's body, not the loops chained after it.
  RunScope run;
  OnMessageList(m_pBody, message, own, enemy);
}

void LoopStatement::OnCounterUpdate(int variable, GameModeSideContext& own,
                                    GameModeSideContext& enemy) {
  RunScope run;
  OnCounterUpdateList(m_pBody, variable, own, enemy);
}

void LoopStatement::Reset(const GameModeSideContext& own) {
  // Like Link, Reset covers the whole chain.
  for (LoopStatement* loop = this; loop; loop = loop->GetNextLoop()) ResetList(loop->m_pBody, own);
}

void LoopStatement::ReleaseTexts(int* bytes) {
  // Stops at the first loop whose name is already empty, so releasing twice counts nothing twice.
  for (LoopStatement* loop = this; loop && !loop->m_name.IsEmpty(); loop = loop->GetNextLoop()) {
    // Counts the name's bytes plus one for its terminator.
    if (bytes) *bytes += static_cast<int>(loop->m_name.GetLength()) + 1;
    loop->m_name.MakeEmpty();
    ReleaseTextsList(loop->m_pBody, bytes);
  }
}

void LoopStatement::AppendLoop(LoopStatement* loop) {
  // Walks to the last loop, so each append costs the length of the chain.
  LoopStatement* last = this;
  while (last->GetNextLoop()) last = last->GetNextLoop();
  last->SetNext(loop);
}

LoopStatement* LoopStatement::Find(LoopStatement* list, const ZString& name) {
  for (LoopStatement* loop = list; loop; loop = loop->GetNextLoop()) {
    // The first loop of the name wins.
    if (loop->m_name == name) return loop;
  }
  return nullptr;
}

// --- IfStatement, WhileStatement -----------------------------------------------

IfStatement::~IfStatement() {
  delete m_pCondition;
  delete m_pBody;
}

void IfStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  // The body runs once when the condition holds; with an edge condition that is once per rise.
  if (m_pCondition->Test(own, enemy)) ExecuteList(m_pBody, own, enemy);
}

void IfStatement::Link(LoopStatement* program, LoopStatement* shared) {
  LinkList(m_pBody, program, shared);
}

void IfStatement::Reset(const GameModeSideContext& own) {
  // Both the condition's per-side state and the body's are reset.
  m_pCondition->Reset(own);
  ResetList(m_pBody, own);
}

void IfStatement::ReleaseTexts(int* bytes) { ReleaseTextsList(m_pBody, bytes); }

void WhileStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  // Two limits apply: kMaxPasses per execution of this statement, and the run budget shared with
  // other statements. The condition is tested before the pass count, so the body runs at most
  // kMaxPasses times.
  for (int passes = 0; m_pCondition->Test(own, enemy); ++passes) {
    if (passes == kMaxPasses) {
      // This warning is written at most once per statement.
      if (!m_reported) {
        m_reported = true;
        g_GlobalApp_LogContext.Warning().PrintF("WHILE stopped after %d passes in one frame\n",
                                                kMaxPasses);
      }
      return;
    }
    if (!ChargeRunStep()) return;
    ExecuteList(m_pBody, own, enemy);
  }
}

// --- Jumps -----------------------------------------------------------------------

namespace {

LoopStatement* FindJumpTarget(LoopStatement* program, LoopStatement* shared, const ZString& name) {
  // The program's own loops come first; shared code is searched only when the program has no loop
  // of that name.
  LoopStatement* target = LoopStatement::Find(program, name);
  return target ? target : LoopStatement::Find(shared, name);
}

void ReleaseName(ZString& name, int* bytes) {
  // An empty name counts nothing; any other counts its length plus one.
  if (name.IsEmpty()) return;
  if (bytes) *bytes += static_cast<int>(name.GetLength()) + 1;
  name.MakeEmpty();
}

// A GOSUBLOOP call in progress.
class GosubScope {
 public:
  GosubScope() { ++c_gosubDepth; }
  ~GosubScope() { --c_gosubDepth; }
  GosubScope(const GosubScope&) = delete;
  GosubScope& operator=(const GosubScope&) = delete;
};

}  // namespace

void GotoLoopStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  // Only changes the loop the side runs next; an unresolved name does nothing.
  if (m_pTarget) own.currentLoop = m_pTarget;
}

void GotoLoopStatement::Link(LoopStatement* program, LoopStatement* shared) {
  m_pTarget = FindJumpTarget(program, shared, m_name);
}

void GotoLoopStatement::ReleaseTexts(int* bytes) { ReleaseName(m_name, bytes); }

bool GosubLoopStatement::Enter() {
  // The depth is checked before the step is charged, so a call skipped for depth uses no budget.
  if (c_gosubDepth >= kMaxDepth) {
    if (!m_reported) {
      m_reported = true;
      g_GlobalApp_LogContext.Warning().PrintF("GOSUBLOOP nested more than %d deep - call skipped\n",
                                              kMaxDepth);
    }
    return false;
  }
  return ChargeRunStep();
}

void GosubLoopStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  // GosubScope counts the depth only while the target runs, and unwinds on return.
  if (!m_pTarget || !Enter()) return;
  GosubScope call;
  // The target's Execute opens its own RunScope and resets the parameter block, as at any loop's
  // start.
  m_pTarget->Execute(own, enemy);
}

void GosubLoopStatement::OnMessage(const Message& message, GameModeSideContext& own,
                                   GameModeSideContext& enemy) {
  if (!m_pTarget || !Enter()) return;
  GosubScope call;
  // Delivers the message to the target loop's body only.
  m_pTarget->OnMessage(message, own, enemy);
}

void GosubLoopStatement::Link(LoopStatement* program, LoopStatement* shared) {
  m_pTarget = FindJumpTarget(program, shared, m_name);
}

void GosubLoopStatement::ReleaseTexts(int* bytes) { ReleaseName(m_name, bytes); }

// --- Variables ---------------------------------------------------------------------

void SetStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  Target(own, enemy) = m_value.Get(own, enemy);
}

void AddStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  int32_t& target = Target(own, enemy);
  // Summed in 64 bits, then wrapped to 32.
  target = Wrap(int64_t{target} + m_value.Get(own, enemy));
}

void SubtractStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  int32_t& target = Target(own, enemy);
  target = Wrap(int64_t{target} - m_value.Get(own, enemy));
}

void RandomiseStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  int64_t low = m_low.Get(own, enemy);
  int64_t high = m_high.Get(own, enemy);
  // Reversed bounds are swapped: RANDOMISE from 10 to 3 picks from 3 to 10.
  if (high < low) {
    if (!m_reported) {
      m_reported = true;
      g_GlobalApp_LogContext.Warning().PrintF(
          "RANDOMISE from %lld to %lld has its bounds reversed - they are swapped\n",
          static_cast<long long>(low), static_cast<long long>(high));
    }
    std::swap(low, high);
  }
  // The range counts both bounds, so 3 to 10 gives 8 values, and the result is low plus
  // zwin_rand() modulo that.
  const int64_t range = high - low + 1;
  (m_targetIsEnemy ? enemy : own).variables[m_target] =
      static_cast<int32_t>(low + zwin_rand() % range);
}

void ConvertToTextStatement::Execute(GameModeSideContext& own, GameModeSideContext& enemy) {
  char digits[16];
  // 16 bytes hold any int32 in decimal with its sign and terminator. The text always goes to the
  // own side's parameter block, even for an enemy variable.
  std::snprintf(digits, sizeof digits, "%d", (m_isEnemy ? enemy : own).variables[m_variable]);
  own.params.text = digits;
}

// --- Responses ---------------------------------------------------------------------

OnMessageStatement::~OnMessageStatement() { delete m_pBody; }

void OnMessageStatement::OnMessage(const Message& message, GameModeSideContext& own,
                                   GameModeSideContext& enemy) {
  if (message.id != m_messageId) return;
  // The message's param must equal this side's code, or one of the two must be 2. For example, a
  // message with param 0 reaches side 0's responses, and side 1's only when its code is 2.
  if (own.sideCode == message.param || message.param == 2 || own.sideCode == 2) {
    ExecuteList(m_pBody, own, enemy);
  }
}

void OnMessageStatement::Link(LoopStatement* program, LoopStatement* shared) {
  LinkList(m_pBody, program, shared);
}

void OnMessageStatement::Reset(const GameModeSideContext& own) { ResetList(m_pBody, own); }

void OnMessageStatement::ReleaseTexts(int* bytes) { ReleaseTextsList(m_pBody, bytes); }

OnCounterUpdateStatement::~OnCounterUpdateStatement() { delete m_pBody; }

void OnCounterUpdateStatement::OnCounterUpdate(int variable, GameModeSideContext& own,
                                               GameModeSideContext& enemy) {
  // The body runs only for the variable this response names.
  if (variable == m_variable) ExecuteList(m_pBody, own, enemy);
}

void OnCounterUpdateStatement::Link(LoopStatement* program, LoopStatement* shared) {
  LinkList(m_pBody, program, shared);
}

void OnCounterUpdateStatement::Reset(const GameModeSideContext& own) { ResetList(m_pBody, own); }

void OnCounterUpdateStatement::ReleaseTexts(int* bytes) { ReleaseTextsList(m_pBody, bytes); }

// --- Messages and parameters -------------------------------------------------------

void StopMessageStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  own.messageContinue = 0;
}

void SendMessageStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  if (!g_GameRoot) return;
  // A response that sends a message it responds to would send it again
  // inside its own send, without end.
  if (c_sendDepth >= kMaxDepth) {
    if (!m_reported) {
      m_reported = true;
      g_GlobalApp_LogContext.Warning().PrintF(
          "SENDMESSAGE %d sent from within %d script sends - send skipped\n", m_messageId,
          kMaxDepth);
    }
    return;
  }
  ++c_sendDepth;
  // The side code goes as the param and the own parameter block as the data, so receivers read
  // what the parameter statements set.
  g_GameRoot->SendMessage(m_messageId, own.sideCode, &own.params);
  --c_sendDepth;
}

SetParameterStatement::SetParameterStatement(int parameter) : m_parameter(parameter) {
  if (++c_setParameterLive > c_setParameterHighest) c_setParameterHighest = c_setParameterLive;
}

SetParameterStatement::~SetParameterStatement() {
  // When the last one is deleted, the peak count is logged.
  if (--c_setParameterLive == 0) {
    g_GlobalApp_LogContext.Info() << "Max SetParameterStatement count = " << c_setParameterHighest
                                  << "\n";
  }
}

int SetParameterStatement::GetLiveCount() { return c_setParameterLive; }

int SetParameterStatement::GetHighestCount() { return c_setParameterHighest; }

SetIntParameterStatement::SetIntParameterStatement(int parameter, const GameModeOperand& value)
    : SetParameterStatement(parameter), m_value(value.value) {
  if (value.isVariable) m_flags = 1;
}

SetIntParameterStatement::SetIntParameterStatement(int parameter, ScriptBuffer* buffer)
    : SetParameterStatement(parameter), m_value(0), m_pBuffer(buffer) {}

void SetIntParameterStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  int32_t value = m_value;
  // Sources in order: a buffer's handle, then a variable when flag bit 0 is set (m_value is then
  // its index), else the constant.
  if (m_pBuffer) {
    value = m_pBuffer->GetHandle();
  } else if (m_flags & 1) {
    value = own.variables[m_value];
  }
  own.params.ints[m_parameter] = value;
}

SetVectorParameterStatement::SetVectorParameterStatement(int parameter, const float values[4],
                                                         uint8_t variableFlags)
    : SetParameterStatement(parameter) {
  for (int i = 0; i < 4; ++i) m_values[i] = values[i];
  m_flags = variableFlags;
}

void SetVectorParameterStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  float v[4];
  // Bit i of m_flags marks component i as a variable index stored as a float. For example, flags 2
  // reads component 1 from variables[int(m_values[1])] and keeps the other three as constants.
  for (int i = 0; i < 4; ++i) {
    v[i] = (m_flags & (1 << i)) ? static_cast<float>(own.variables[static_cast<int>(m_values[i])])
                                : m_values[i];
  }
  own.params.vectors[m_parameter].Set(v[0], v[1], v[2], v[3]);
}

void SetTextParameterStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  own.params.text = m_text;
}

void ReadFromParameterStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  own.variables[m_variable] = own.params.ints[m_parameter];
}

// --- Buffers and the log -------------------------------------------------------

void ReadFromBufferStatement::Execute(GameModeSideContext& own, GameModeSideContext&) {
  int32_t value = 0;
  // AsDataBuffer gives null for a text buffer. That case and a failed ReadNext both store 0, with
  // one warning per statement.
  DataBuffer* data = m_pBuffer->AsDataBuffer();
  if (!data || !data->ReadNext(&value)) {
    value = 0;
    if (!m_reported) {
      m_reported = true;
      g_GlobalApp_LogContext.Warning() << (data ? "READFROMBUFFER of a data buffer without entries"
                                                : "READFROMBUFFER of a text buffer")
                                       << " reads 0\n";
    }
  }
  own.variables[m_variable] = value;
}

void ResetBufferStatement::Execute(GameModeSideContext&, GameModeSideContext&) {
  m_pBuffer->ResetReadPosition();
}

void LogTextStatement::Execute(GameModeSideContext&, GameModeSideContext&) {
  g_GlobalApp_LogContext.Info() << m_text << "\n";
}

void LogIntStatement::Execute(GameModeSideContext&, GameModeSideContext&) {
  g_GlobalApp_LogContext.Info() << m_number << "\n";
}

void LogFloatStatement::Execute(GameModeSideContext&, GameModeSideContext&) {
  g_GlobalApp_LogContext.Info().PrintF("%f\n", static_cast<double>(m_number));
}
