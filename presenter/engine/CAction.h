// Actions: numbered lists of statements that send messages, call other
// actions, assign variables, test, branch, loop and wait. Global actions are
// numbered below 0x4000; a group definition's actions from 0x4000 on (0x4000
// is its start action) and run in the context of a group instance.
//
// Actions and their statements are shared: a run keeps the action and the
// statement it executes alive, so that a script that deletes its actions
// (DELETEALLACTIONS) or loads another one meanwhile frees nothing under it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CActionStatement.h"

constexpr int32_t kFirstGroupAction = 0x4000;

// A number written "#n" in an action (a called action, a count of updates or
// milliseconds, a loop body) is stored as -(n + 1): the value of creation
// parameter n of the running group instance when the statement runs.
constexpr int32_t ParameterNumber(int32_t n) { return -(n + 1); }
constexpr bool IsParameterNumber(int32_t stored) { return stored < 0; }
constexpr int32_t ParameterIndex(int32_t stored) { return -stored - 1; }

enum class StatementKind : int32_t {
  Message = 0,
  Call = 1,
  Operation = 2,
  Test = 3,
  Wait = 4,
  WaitMS = 5,
  WaitC = 6,
  Switch = 7,
  Append = 8,
  While = 9,
  Brk = 10,
};

enum class TestType : int16_t {
  Expression = 0,   // the expression's value
  ObjectState = 1,  // the status of an object
  TextNoCase = 2,   // two texts compared without regard to case
  TextExact = 3,    // two texts compared exactly
};

struct CTestRecord {
  // Where the object of an object-state test is looked up.
  enum class Group : uint8_t { Running, TopLevel, Instance };

  TestType type = TestType::Expression;
  std::string first;   // the expression, or the first variable name
  std::string second;  // the second variable name or text
  int16_t objectId = 0;
  Group group = Group::Running;
  CRPObjectRef instance;  // Group::Instance: the group the script named
  // Actions run as calls; 0 is none, stored parameter numbers allowed.
  int32_t thenAction = 0;
  int32_t elseAction = 0;
};

class CStatement {
 public:
  static std::shared_ptr<CStatement> Message(std::unique_ptr<CActionStatement> message);
  static std::shared_ptr<CStatement> Call(int32_t action);
  // name = value text; the value is an expression for integers and goes
  // through the text rule for texts.
  static std::shared_ptr<CStatement> Operation(std::string name, std::string value);
  // name + source: appends the source variable's text to a text variable.
  static std::shared_ptr<CStatement> Append(std::string name, std::string source);
  static std::shared_ptr<CStatement> Test(CTestRecord test);
  static std::shared_ptr<CStatement> Wait(int32_t updates);
  static std::shared_ptr<CStatement> WaitMS(int32_t milliseconds);
  static std::shared_ptr<CStatement> WaitC(std::string condition);
  static std::shared_ptr<CStatement> Switch(std::string selector, std::vector<int32_t> actions);
  static std::shared_ptr<CStatement> While(std::string condition, int32_t body);
  static std::shared_ptr<CStatement> Brk(std::optional<std::string> expression = std::nullopt);

  StatementKind Kind() const { return m_kind; }
  // The send statement of a message; null for the other kinds.
  const CActionStatement* GetMessage() const { return m_message.get(); }
  CActionStatement* GetMessage() { return m_message.get(); }

  int32_t m_number = 0;       // call, wait, waitMS, while body
  std::string m_name;         // operation and append target
  std::string m_text;         // operation value, append source, conditions, switch selector
  std::optional<std::string> m_expression;  // brk
  CTestRecord m_test;
  std::vector<int32_t> m_actions;  // switch entries

 private:
  explicit CStatement(StatementKind kind) : m_kind(kind) {}
  static std::shared_ptr<CStatement> WithNumber(StatementKind kind, int32_t number);
  static std::shared_ptr<CStatement> WithTexts(StatementKind kind, std::string name, std::string text);

  StatementKind m_kind;
  std::unique_ptr<CActionStatement> m_message;
};

class CAction {
 public:
  explicit CAction(int32_t number) : m_number(number) {}

  int32_t Number() const { return m_number; }
  // True when the action sends KILLALLOBJECTS: it is then a final action.
  bool IsFinal() const { return m_final; }

  void Append(std::shared_ptr<CStatement> statement);
  int32_t Count() const { return static_cast<int32_t>(m_statements.size()); }
  // The statement at index (0-based), or null outside the action.
  std::shared_ptr<CStatement> At(int32_t index) const;
  // Keeps the first count statements (the start-up section removes what it
  // appended to action 0).
  void Truncate(int32_t count);

 private:
  void UpdateFinal();

  int32_t m_number;
  bool m_final = false;
  std::vector<std::shared_ptr<CStatement>> m_statements;
};

class CActionList {
 public:
  // The first action with that number, or null.
  std::shared_ptr<CAction> Find(int32_t number) const;
  void Append(std::shared_ptr<CAction> action);
  void Clear() { m_actions.clear(); }
  size_t Size() const { return m_actions.size(); }
  const std::vector<std::shared_ptr<CAction>>& Actions() const { return m_actions; }

 private:
  std::vector<std::shared_ptr<CAction>> m_actions;
};

// A message statement sending ACTIVATE from sender to receiver at the top
// level: the one statement of action 0 at start and of an action written
// without statements.
std::shared_ptr<CStatement> MakeActivateStatement(int16_t senderId, int16_t receiverId);
