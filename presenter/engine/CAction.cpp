/*
 * Builds action statements through static factories that fill only the fields their kind uses, and
 * holds them in numbered actions inside an action list. Each statement is returned as a shared
 * pointer so a running action can keep it alive. CAction tracks whether any statement sends
 * KILLALLOBJECTS, setting the flag on append and rescanning after truncation.
 * MakeActivateStatement builds the ACTIVATE message statement used as a default.
 */
#include "CAction.h"

#include "RPIds.h"

std::shared_ptr<CStatement> CStatement::Message(std::unique_ptr<CActionStatement> message) {
  // A null message gives a null statement, which CAction::Append then ignores.
  if (!message) return nullptr;
  // Plain new is used because the constructor is private, out of make_shared's reach.
  std::shared_ptr<CStatement> statement(new CStatement(StatementKind::Message));
  statement->m_message = std::move(message);
  return statement;
}

// Call, Wait and WaitMS share this helper and differ only in kind.
std::shared_ptr<CStatement> CStatement::WithNumber(StatementKind kind, int32_t number) {
  std::shared_ptr<CStatement> statement(new CStatement(kind));
  statement->m_number = number;
  return statement;
}

std::shared_ptr<CStatement> CStatement::WithTexts(StatementKind kind, std::string name, std::string text) {
  std::shared_ptr<CStatement> statement(new CStatement(kind));
  statement->m_name = std::move(name);
  statement->m_text = std::move(text);
  return statement;
}

std::shared_ptr<CStatement> CStatement::Call(int32_t action) { return WithNumber(StatementKind::Call, action); }

std::shared_ptr<CStatement> CStatement::Operation(std::string name, std::string value) {
  return WithTexts(StatementKind::Operation, std::move(name), std::move(value));
}

std::shared_ptr<CStatement> CStatement::Append(std::string name, std::string source) {
  return WithTexts(StatementKind::Append, std::move(name), std::move(source));
}

std::shared_ptr<CStatement> CStatement::Test(CTestRecord test) {
  std::shared_ptr<CStatement> statement(new CStatement(StatementKind::Test));
  statement->m_test = std::move(test);
  return statement;
}

std::shared_ptr<CStatement> CStatement::Wait(int32_t updates) { return WithNumber(StatementKind::Wait, updates); }

std::shared_ptr<CStatement> CStatement::WaitMS(int32_t milliseconds) {
  return WithNumber(StatementKind::WaitMS, milliseconds);
}

std::shared_ptr<CStatement> CStatement::WaitC(std::string condition) {
  // WaitC, Switch and While leave the name empty and keep their condition or selector in m_text.
  return WithTexts(StatementKind::WaitC, std::string(), std::move(condition));
}

std::shared_ptr<CStatement> CStatement::Switch(std::string selector, std::vector<int32_t> actions) {
  std::shared_ptr<CStatement> statement = WithTexts(StatementKind::Switch, std::string(), std::move(selector));
  statement->m_actions = std::move(actions);
  return statement;
}

std::shared_ptr<CStatement> CStatement::While(std::string condition, int32_t body) {
  std::shared_ptr<CStatement> statement = WithTexts(StatementKind::While, std::string(), std::move(condition));
  // The loop body's action number goes into m_number, and it may be a stored parameter number.
  statement->m_number = body;
  return statement;
}

std::shared_ptr<CStatement> CStatement::Brk(std::optional<std::string> expression) {
  std::shared_ptr<CStatement> statement(new CStatement(StatementKind::Brk));
  statement->m_expression = std::move(expression);
  return statement;
}

namespace {
bool SendsKillAllObjects(const CStatement& statement) {
  const CActionStatement* message = statement.GetMessage();
  // Only message statements can make an action final.
  return message != nullptr && message->Record().m_id == kMsgKillAllObjects;
}
}  // namespace

void CAction::Append(std::shared_ptr<CStatement> statement) {
  if (!statement) return;
  // Appending can set the flag but never clears it; only UpdateFinal resets it.
  m_final = m_final || SendsKillAllObjects(*statement);
  m_statements.push_back(std::move(statement));
}

std::shared_ptr<CStatement> CAction::At(int32_t index) const {
  // Outside the action the result is null rather than an error.
  if (index < 0 || index >= Count()) return nullptr;
  return m_statements[static_cast<size_t>(index)];
}

void CAction::Truncate(int32_t count) {
  // A negative count, or one not below the current size, leaves the action unchanged, so it never
  // grows.
  if (count < 0 || count >= Count()) return;
  m_statements.resize(static_cast<size_t>(count));
  UpdateFinal();
}

void CAction::UpdateFinal() {
  // Everything is rescanned because a removed statement may have been the only KILLALLOBJECTS
  // sender.
  m_final = false;
  for (const auto& statement : m_statements) m_final = m_final || SendsKillAllObjects(*statement);
}

std::shared_ptr<CAction> CActionList::Find(int32_t number) const {
  // The search is linear and returns the first match, so later actions with a duplicate number are
  // never found.
  for (const auto& action : m_actions)
    if (action->Number() == number) return action;
  return nullptr;
}

void CActionList::Append(std::shared_ptr<CAction> action) {
  if (action) m_actions.push_back(std::move(action));
}

std::shared_ptr<CStatement> MakeActivateStatement(int16_t senderId, int16_t receiverId) {
  auto record = std::make_unique<CMessageRecord>(kMsgActivate, senderId, nullptr, receiverId,
                                                 CReceiverGroup::TopLevel(), false);
  auto message = std::make_unique<CActionStatement>(std::move(record));
  // Marking the group as named makes the statement target the top level even when it runs inside a
  // group action.
  message->m_receiverGroupSet = true;
  return CStatement::Message(std::move(message));
}
