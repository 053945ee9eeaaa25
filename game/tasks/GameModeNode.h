// The statements of parsed game-mode programs (the GameModeNode family),
// allocated from the "GameModes" arena. A program is a list of named loops
// (LoopStatement); a loop's body, and the bodies of IF, WHILE and the
// responses, are lists of statements linked by their next node. Each side
// of the game runs its current loop with its own GameModeSideContext
// ("own") and the other side's ("enemy").
//
// The Game Logic Task's side of it: every frame Execute on each side's
// current loop (side 0 first); every message first to side 0's current
// loop's OnMessage, then side 1's; every counter change to the side's
// current loop's OnCounterUpdate; Reset on the current loop at the start of
// a round. Names are resolved once by Link, after which ReleaseTexts may
// free them.
//
// Each operation of a statement acts on that statement; the list walkers
// (ExecuteList and the others) carry an operation from node to node, so a
// long block never nests calls. A loop's Execute runs its body and never
// the loops after it; its Link, Reset and ReleaseTexts also go on to the
// loops after it. Responses are statements of a loop's own body: OnMessage
// and OnCounterUpdate do not enter the bodies of IF and WHILE.
//
// Changes from the plain design (the bounds each log one line per
// statement):
// - Counter updates go into the current loop's body only: a loop does not
//   pass them on to the loops after it and GOTOLOOP does not pass them to
//   its target, so ONCOUNTERUPDATE in a loop body works and no update can
//   circle between loops that jump to each other.
// - A WHILE stops after 10000 passes within one Execute; GOSUBLOOP (run or
//   offered a message) nests at most 32 deep; and one run of a program (a
//   frame, a message, a counter change, with what they nest) makes at most
//   100000 WHILE passes and GOSUBLOOP calls in all, so no script can hang
//   the game or overflow the stack. A SENDMESSAGE made while 16 script
//   sends are under way (a response that sends the message it responds to)
//   is skipped.
// - RANDOMISE with its bounds reversed swaps them (so an empty range gives
//   its lower bound); the range is computed in 64 bits.
// - READFROMBUFFER on a text buffer, or on a data buffer without entries,
//   reads 0.
// - SET, ADD, SUBTRACT and the counter sums wrap around in 32 bits instead
//   of overflowing.
// - A node list is deleted node by node, not by nested destructors.
#pragma once

#include <cstdint>

#include "ZString.h"
#include "tasks/GameModeArena.h"
#include "tasks/GameModeSideContext.h"
#include "tasks/Message.h"

class LoopStatement;
class ScriptBuffer;

// Comparison codes of a condition (bits 0-6); the BECOMES forms add the edge
// bit.
enum GameModeComparison : uint8_t {
  kCompareEqual = 0,
  kCompareNotEqual = 1,
  kCompareGreater = 2,
  kCompareGreaterOrEqual = 3,
  kCompareLess = 4,
  kCompareLessOrEqual = 5,
  kCompareEdge = 0x80,
};

// A number in a statement: a constant or one of the 26 variables.
struct GameModeOperand {
  int32_t value = 0;  // the constant, or the variable 0-25
  bool isVariable = false;
  bool isEnemy = false;  // the variable is the other side's

  int32_t Get(const GameModeSideContext& own, const GameModeSideContext& enemy) const {
    if (!isVariable) return value;
    return (isEnemy ? enemy : own).variables[value];
  }
};

// The test of IF and WHILE.
struct GameModeCondition : GameModeArenaObject {
  uint8_t comparison = kCompareEqual;  // bits 0-6 the code, bit 7 the edge bit
  uint8_t leftVariable = 0;
  int32_t rightValue = 0;
  bool rightIsVariable = false;
  bool leftIsEnemy = false;
  bool rightIsEnemy = false;
  // The sides (their masks) for which an edge condition was last true.
  uint8_t sideState = 0;

  // Without the edge bit the comparison; with it, true only in the run in
  // which the comparison becomes true for own's side.
  bool Test(const GameModeSideContext& own, const GameModeSideContext& enemy);
  void Reset(const GameModeSideContext& own) {
    sideState = static_cast<uint8_t>(sideState & ~own.sideMask);
  }
};

class GameModeNode : public GameModeArenaObject {
 public:
  GameModeNode() = default;
  // Deletes the rest of the list too.
  virtual ~GameModeNode();
  GameModeNode(const GameModeNode&) = delete;
  GameModeNode& operator=(const GameModeNode&) = delete;

  virtual void Execute(GameModeSideContext& own, GameModeSideContext& enemy);
  // Resolves loop names: first in the program, then in the shared code.
  virtual void Link(LoopStatement* program, LoopStatement* shared);
  virtual void OnMessage(const Message& message, GameModeSideContext& own,
                         GameModeSideContext& enemy);
  virtual void OnCounterUpdate(int variable, GameModeSideContext& own,
                               GameModeSideContext& enemy);
  // Clears own's bits in the conditions.
  virtual void Reset(const GameModeSideContext& own);
  // Frees the names no longer needed after linking, adding length + 1 per
  // name to bytes.
  virtual void ReleaseTexts(int* bytes) = 0;

  GameModeNode* GetNext() const { return m_pNext; }
  // Takes ownership of the node as the next one.
  void SetNext(GameModeNode* next) { m_pNext = next; }

  // The operations over a whole list of statements.
  static void ExecuteList(GameModeNode* first, GameModeSideContext& own,
                          GameModeSideContext& enemy);
  static void LinkList(GameModeNode* first, LoopStatement* program, LoopStatement* shared);
  static void OnMessageList(GameModeNode* first, const Message& message,
                            GameModeSideContext& own, GameModeSideContext& enemy);
  static void OnCounterUpdateList(GameModeNode* first, int variable, GameModeSideContext& own,
                                  GameModeSideContext& enemy);
  static void ResetList(GameModeNode* first, const GameModeSideContext& own);
  static void ReleaseTextsList(GameModeNode* first, int* bytes);

  // Lets the next run that exceeds its budget log again (a mode's
  // activation, and the tests, call it).
  static void ResetRunBudgetReport();
  // Whether a program is running (a loop's Execute, OnMessage or
  // OnCounterUpdate is under way).
  static bool IsRunning();

 protected:
  GameModeNode* m_pNext = nullptr;  // owned
};

// A named loop of a program: its body runs once per frame while it is the
// side's current loop. Its next node is the program's next loop.
class LoopStatement : public GameModeNode {
 public:
  explicit LoopStatement(const ZString& name) : m_name(name) {}
  ~LoopStatement() override;

  // Resets own's parameter block for the loop, then runs the body.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  // This loop and the loops after it.
  void Link(LoopStatement* program, LoopStatement* shared) override;
  void OnMessage(const Message& message, GameModeSideContext& own,
                 GameModeSideContext& enemy) override;
  void OnCounterUpdate(int variable, GameModeSideContext& own,
                       GameModeSideContext& enemy) override;
  // This loop and the loops after it.
  void Reset(const GameModeSideContext& own) override;
  // This loop and the loops after it, stopping at a loop whose name is
  // already empty (a program shared by both sides is walked once).
  void ReleaseTexts(int* bytes) override;

  LoopStatement* GetNextLoop() const { return static_cast<LoopStatement*>(m_pNext); }
  const ZString& GetName() const { return m_name; }
  GameModeNode* GetBody() const { return m_pBody; }
  // Takes ownership of the body list.
  void SetBody(GameModeNode* body) { m_pBody = body; }
  // Appends a loop to the list this loop begins.
  void AppendLoop(LoopStatement* loop);
  // The first loop of the list with exactly this name, or null.
  static LoopStatement* Find(LoopStatement* list, const ZString& name);

 private:
  GameModeNode* m_pBody = nullptr;  // owned
  ZString m_name;
};

class IfStatement : public GameModeNode {
 public:
  // Takes ownership of the condition and the body.
  IfStatement(GameModeCondition* condition, GameModeNode* body)
      : m_pCondition(condition), m_pBody(body) {}
  ~IfStatement() override;
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void Link(LoopStatement* program, LoopStatement* shared) override;
  void Reset(const GameModeSideContext& own) override;
  void ReleaseTexts(int* bytes) override;
  GameModeCondition* GetCondition() const { return m_pCondition; }

 protected:
  GameModeCondition* m_pCondition;
  GameModeNode* m_pBody;
};

class WhileStatement : public IfStatement {
 public:
  static constexpr int kMaxPasses = 10000;
  using IfStatement::IfStatement;
  // Runs the body while the condition holds, re-testing after each run.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;

 private:
  bool m_reported = false;
};

class GotoLoopStatement : public GameModeNode {
 public:
  explicit GotoLoopStatement(const ZString& name) : m_name(name) {}
  // Makes the target own's current loop (from the next frame on).
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void Link(LoopStatement* program, LoopStatement* shared) override;
  void ReleaseTexts(int* bytes) override;
  LoopStatement* GetTarget() const { return m_pTarget; }

 private:
  ZString m_name;
  LoopStatement* m_pTarget = nullptr;  // not owned
};

class GosubLoopStatement : public GameModeNode {
 public:
  static constexpr int kMaxDepth = 32;
  explicit GosubLoopStatement(const ZString& name) : m_name(name) {}
  // Runs the target loop now (its parameter reset and its body).
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void Link(LoopStatement* program, LoopStatement* shared) override;
  // Offers the message to the target loop's body.
  void OnMessage(const Message& message, GameModeSideContext& own,
                 GameModeSideContext& enemy) override;
  void ReleaseTexts(int* bytes) override;
  LoopStatement* GetTarget() const { return m_pTarget; }

 private:
  // Whether one more call may nest; logs the first refusal.
  bool Enter();
  ZString m_name;
  LoopStatement* m_pTarget = nullptr;  // not owned
  bool m_reported = false;
};

// SET: target = value. ADD and SUBTRACT share its members.
class SetStatement : public GameModeNode {
 public:
  SetStatement(uint8_t target, bool targetIsEnemy, const GameModeOperand& value)
      : m_target(target), m_targetIsEnemy(targetIsEnemy), m_value(value) {}
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 protected:
  int32_t& Target(GameModeSideContext& own, GameModeSideContext& enemy) const {
    return (m_targetIsEnemy ? enemy : own).variables[m_target];
  }
  uint8_t m_target;
  bool m_targetIsEnemy;
  GameModeOperand m_value;
};

class AddStatement : public SetStatement {
 public:
  using SetStatement::SetStatement;
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
};

class SubtractStatement : public SetStatement {
 public:
  using SetStatement::SetStatement;
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
};

class RandomiseStatement : public GameModeNode {
 public:
  RandomiseStatement(uint8_t target, bool targetIsEnemy, const GameModeOperand& low,
                     const GameModeOperand& high)
      : m_target(target), m_targetIsEnemy(targetIsEnemy), m_low(low), m_high(high) {}
  // target = low + rand() mod (high - low + 1).
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  uint8_t m_target;
  bool m_targetIsEnemy;
  GameModeOperand m_low;
  GameModeOperand m_high;
  bool m_reported = false;
};

class ConvertToTextStatement : public GameModeNode {
 public:
  ConvertToTextStatement(uint8_t variable, bool isEnemy) : m_variable(variable), m_isEnemy(isEnemy) {}
  // TEXT of own = the variable's decimal digits.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  uint8_t m_variable;
  bool m_isEnemy;
};

// A response: runs its body when its message reaches its side.
class OnMessageStatement : public GameModeNode {
 public:
  OnMessageStatement(int32_t messageId, GameModeNode* body) : m_messageId(messageId), m_pBody(body) {}
  ~OnMessageStatement() override;
  // For the message's id when own's side code equals its param, the param
  // is 2 or own's side code is 2.
  void OnMessage(const Message& message, GameModeSideContext& own,
                 GameModeSideContext& enemy) override;
  void Link(LoopStatement* program, LoopStatement* shared) override;
  void Reset(const GameModeSideContext& own) override;
  void ReleaseTexts(int* bytes) override;

 private:
  int32_t m_messageId;
  GameModeNode* m_pBody;
};

// A response: runs its body when a counter bound to its variable changes.
class OnCounterUpdateStatement : public GameModeNode {
 public:
  OnCounterUpdateStatement(uint8_t variable, GameModeNode* body) : m_variable(variable), m_pBody(body) {}
  ~OnCounterUpdateStatement() override;
  void OnCounterUpdate(int variable, GameModeSideContext& own,
                       GameModeSideContext& enemy) override;
  void Link(LoopStatement* program, LoopStatement* shared) override;
  void Reset(const GameModeSideContext& own) override;
  void ReleaseTexts(int* bytes) override;

 private:
  uint8_t m_variable;
  GameModeNode* m_pBody;
};

class StopMessageStatement : public GameModeNode {
 public:
  // Own's message-continue flag = 0.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}
};

class SendMessageStatement : public GameModeNode {
 public:
  // Script sends nest at most this deep.
  static constexpr int kMaxDepth = 16;
  explicit SendMessageStatement(int32_t messageId) : m_messageId(messageId) {}
  // Sends the message to the game root: param own's side code, data own's
  // parameter block.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  int32_t m_messageId;
  bool m_reported = false;
};

// SETPARAMETER: the base of the integer, vector and text forms. It counts
// its live instances; when the last goes it logs the highest count
// ("Max SetParameterStatement count = ").
class SetParameterStatement : public GameModeNode {
 public:
  explicit SetParameterStatement(int parameter);
  ~SetParameterStatement() override;
  void ReleaseTexts(int*) override {}
  int GetParameter() const { return m_parameter; }
  static int GetLiveCount();
  static int GetHighestCount();

 protected:
  int m_parameter;
  uint8_t m_flags = 0;  // bit i: value i is a variable
};

class SetIntParameterStatement : public SetParameterStatement {
 public:
  // A constant or a variable.
  SetIntParameterStatement(int parameter, const GameModeOperand& value);
  // BUFFERNAME: the buffer's handle (the buffer is its mode's).
  SetIntParameterStatement(int parameter, ScriptBuffer* buffer);
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;

 private:
  int32_t m_value;
  ScriptBuffer* m_pBuffer = nullptr;  // not owned
};

class SetVectorParameterStatement : public SetParameterStatement {
 public:
  // Four values: a constant float, or a variable (its number in the float)
  // where the flag's bit is set.
  SetVectorParameterStatement(int parameter, const float values[4], uint8_t variableFlags);
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;

 private:
  float m_values[4];
};

class SetTextParameterStatement : public SetParameterStatement {
 public:
  explicit SetTextParameterStatement(const ZString& text)
      : SetParameterStatement(0), m_text(text) {}
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;

 private:
  ZString m_text;
};

class ReadFromParameterStatement : public GameModeNode {
 public:
  ReadFromParameterStatement(int parameter, uint8_t variable)
      : m_parameter(parameter), m_variable(variable) {}
  // Own's variable = own's integer parameter.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  int m_parameter;
  uint8_t m_variable;
};

class BreakStatement : public GameModeNode {
 public:
  void ReleaseTexts(int*) override {}
};

class ReadFromBufferStatement : public GameModeNode {
 public:
  ReadFromBufferStatement(uint8_t variable, ScriptBuffer* buffer)
      : m_variable(variable), m_pBuffer(buffer) {}
  // Own's variable = the buffer's next entry.
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  uint8_t m_variable;
  ScriptBuffer* m_pBuffer;  // not owned
  bool m_reported = false;
};

class ResetBufferStatement : public GameModeNode {
 public:
  explicit ResetBufferStatement(ScriptBuffer* buffer) : m_pBuffer(buffer) {}
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  ScriptBuffer* m_pBuffer;  // not owned
};

class LogTextStatement : public GameModeNode {
 public:
  explicit LogTextStatement(const ZString& text) : m_text(text) {}
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  ZString m_text;
};

// LOGINT with a variable letter logs the letter's number (0-25).
class LogIntStatement : public GameModeNode {
 public:
  explicit LogIntStatement(int32_t number) : m_number(number) {}
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  int32_t m_number;
};

// LOGFLOAT with a variable letter logs the letter's number (0-25).
class LogFloatStatement : public GameModeNode {
 public:
  explicit LogFloatStatement(float number) : m_number(number) {}
  void Execute(GameModeSideContext& own, GameModeSideContext& enemy) override;
  void ReleaseTexts(int*) override {}

 private:
  float m_number;
};
