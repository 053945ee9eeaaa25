// Action sections and their statements, and message lines.
#include "CMessageTable.h"
#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CScriptManager.h"
#include "CScriptParser.h"
#include "GroupPaths.h"
#include "RPStrings.h"
#include "StringTable.h"

namespace {
constexpr uint32_t kErrorBox = kMbOk | kMbIconExclamation;

// An optional sign, then one or more digits, and nothing else: "+12" passes, while "-", "" and
// "1a" do not.
bool IsDecimalWord(const std::string& word) {
  size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
  if (i >= word.size()) return false;
  for (; i < word.size(); ++i)
    if (word[i] < '0' || word[i] > '9') return false;
  return true;
}
}  // namespace

// "#k" goes through ParameterNumber with k; any other word, "#" alone included, is a plain
// decimal.
int32_t CScriptParser::StatementNumber(const std::string& word) {
  if (word.size() > 1 && word[0] == '#') return ParameterNumber(ReadDecimal(std::string_view(word).substr(1)));
  return ReadDecimal(word);
}

std::string CScriptParser::TextOrWord(const std::string& word) {
  return !word.empty() && word[0] == '"' ? m_reader.ReadQuotedText(word) : word;
}

// ---- Message lines ----------------------------------------------------------------------

std::unique_ptr<CActionStatement> CScriptParser::ParseMessage(const std::string& name) {
  const CInterpMessage* definition = MessageDefinitions().Find(name);
  if (definition == nullptr) {
    Fail("Message " + name + " does not exist", ScriptExit::Quit);
    return nullptr;
  }

  // The receiver, then the receiver group.
  std::string word;
  // THIS (-2) and FATHER (-3) take no group word. Every other receiver, a number included, must be
  // followed by one, or the message fails.
  m_reader.ReadWord(word);
  int32_t receiver = 0;
  bool groupFollows = true;
  if (word == "EVERYBODY") receiver = kReceiverEverybody;
  else if (word == "GROUP") receiver = kReceiverGroups;
  else if (word == "THIS") receiver = -2;
  else if (word == "FATHER") receiver = -3;
  else receiver = ReadDecimal(word);
  if (receiver == -2 || receiver == -3) groupFollows = false;

  CReceiverGroup group = CReceiverGroup::TopLevel();
  bool groupSet = false;
  std::optional<std::string> groupPath;
  if (groupFollows) {
    if (!m_reader.ReadWord(word)) {
      Fail("Missing group receiver of the message", ScriptExit::Quit);
      return nullptr;
    }
    groupSet = true;
    if (word == "EVERYGROUP") {
      group = CReceiverGroup::EveryGroup();
    } else if (word == "G") {
      groupSet = false;  // the running group, when the statement runs
    } else if (word == "N") {
      group = CReceiverGroup::TopLevel();
    } else if (word.rfind("EIG(", 0) == 0) {
      group = CReceiverGroup::Number(ReadDecimal(std::string_view(word).substr(4)));
      if (receiver != kReceiverGroups) receiver += kReceiverGroups;
    } else if (word.size() > 1 && word.back() == 'G') {
      groupPath = word.substr(0, word.size() - 1);
    } else {
      CRPInstancGrp* instance = nullptr;
      if (ResolveGroupPath(word, instance)) group = CReceiverGroup::Instance(instance);
      else groupPath = word;
    }
  }

  std::optional<std::string> filter;
  bool more = m_reader.ReadWord(word);
  // "?x" sets the filter to "x" and moves on to the next word.
  if (more && word[0] == '?') {
    filter = word.substr(1);
    more = m_reader.ReadWord(word);
  }

  CTokenList tokens;
  bool braces = false;
  // The first token may be joined to the brace, as in "{10". Words are read until one starts with
  // '}', one ends in '}', or the line ends. So "{1 2}" gives "1" and "2", while "{}" gives no
  // token.
  if (more && word[0] == '{') {
    braces = true;
    std::string next = word.substr(1);
    bool last = false;
    while (!last) {
      if (next.empty()) {
        if (!m_reader.ReadWord(next)) break;  // the line ends the list
      }
      if (next[0] == '}') break;
      std::string token;
      // An ampersand followed by a quoted text is one variable-reference token, but only for
      // messages that accept references.
      if (definition->AcceptsVarRefs() != 0 && next[0] == '&' && next.size() > 1 && next[1] == '"') {
        token = "&" + m_reader.ReadQuotedText(next.substr(1));
      } else if (next[0] == '"') {
        token = m_reader.ReadQuotedText(next);
      } else if (next[0] == '\'') {
        // "'c" gives the single character c; a lone quote gives a space.
        token = std::string(1, next.size() > 1 ? next[1] : ' ');
      } else {
        // Names, numbers and variable references ("&Name") alike: a closing
        // brace written against the word ends the list.
        token = next;
        if (token.size() > 1 && token.back() == '}') {
          token.pop_back();
          last = true;
        }
      }
      tokens.push_back(std::move(token));
      next.clear();
    }
    // Braces with nothing inside are fatal and show their own message box.
    if (tokens.empty()) {
      const std::string text = "Empty parameter list: " + name;
      CRPErrorManager::ShowMessage(kErrorBox, kStrPlain, kStrMessageError, {text});
      Stop(ScriptExit::Quit);
      return nullptr;
    }
  }

  // No token list is passed at all when no braces were written.
  std::unique_ptr<CActionStatement> statement = definition->BuildStatement(braces ? &tokens : nullptr);
  if (!statement) {
    Fail("Creation of message " + name + " failed", ScriptExit::Quit);
    return nullptr;
  }
  CMessageRecord& record = statement->Record();
  record.m_receiverId = static_cast<int16_t>(receiver);
  record.m_receiverGroup = group;
  record.m_filter = std::move(filter);
  // False for G, and for THIS or FATHER, which read no group word.
  statement->m_receiverGroupSet = groupSet;
  statement->m_groupPath = std::move(groupPath);
  return statement;
}

// ---- Actions -------------------------------------------------------------------------------

void CScriptParser::ParseAction(CScope& scope) {
  NextKey();
  if (m_key != ScriptKey::Name) {
    Fail("Name of the action not specified", ScriptExit::Now);
    return;
  }
  const int32_t number = ReadDecimal(m_value);
  std::shared_ptr<CAction> action;
  bool existing = false;
  // Action 0 comes from the script manager's list whatever the scope. If it exists and holds at
  // most one statement, the new lines are added to it; more than one statement is fatal.
  if (number == 0) {
    CScriptManager* manager = CScriptManager::Current();
    action = manager != nullptr ? manager->Actions().Find(0) : nullptr;
    if (action && action->Count() > 1) {
      CRPErrorManager::ShowMessage(kErrorBox, kStrActionZeroExists, kStrScriptError);
      Stop(ScriptExit::Quit);
      return;
    }
    existing = action != nullptr;
  } else if (number == kFirstGroupAction && scope.group != nullptr && scope.actions != nullptr) {
    // A group's start action written in its body adds to the start action
    // (as action 0 does), so that STARTGRP runs it.
    action = scope.actions->Find(kFirstGroupAction);
    existing = action != nullptr;
  }
  // Any other number starts a new action.
  if (!action) action = std::make_shared<CAction>(number);

  int32_t added = 0;
  for (NextKey(); m_key != ScriptKey::Section && m_key != ScriptKey::End && !Failed(); NextKey()) {
    std::shared_ptr<CStatement> statement = ParseStatement(m_key, m_value);
    // A null statement without a failure, such as a debug name or a warned unknown statement, is
    // skipped.
    if (Failed()) return;
    if (!statement) continue;
    action->Append(std::move(statement));
    ++added;
  }
  if (Failed()) return;
  // A new action with nothing in it gets an activate from the interpreter to the script manager.
  // An existing action is already listed, so it is not appended again; with no action list, a new
  // action is dropped.
  if (added == 0 && !existing) action->Append(MakeActivateStatement(kIdInterpreter, kIdScriptManager));
  if (!existing && scope.actions != nullptr) scope.actions->Append(std::move(action));
}

std::shared_ptr<CStatement> CScriptParser::ParseStatement(ScriptKey key, const std::string& value) {
  std::string word;
  switch (key) {
    case ScriptKey::Message: {
      std::unique_ptr<CActionStatement> message = ParseMessage(value);
      return message ? CStatement::Message(std::move(message)) : nullptr;
    }
    case ScriptKey::Call:
      return CStatement::Call(StatementNumber(value));
    case ScriptKey::Operation: {
      // A "+" word before the operand makes this an append rather than an operation. Either way
      // the operand may be a quoted text.
      m_reader.ReadWord(word);
      if (word == "+") {
        m_reader.ReadWord(word);
        return CStatement::Append(value, TextOrWord(word));
      }
      return CStatement::Operation(value, TextOrWord(word));
    }
    case ScriptKey::Test:
      return ParseTest(value);
    case ScriptKey::Wait:
      return CStatement::Wait(StatementNumber(value));
    case ScriptKey::WaitMS:
      return CStatement::WaitMS(StatementNumber(value));
    case ScriptKey::WaitC:
      return CStatement::WaitC(TextOrWord(value));
    case ScriptKey::Switch:
      return ParseSwitch(value);
    case ScriptKey::Brk:
      if (m_reader.ReadWord(word)) return CStatement::Brk(TextOrWord(word));
      return CStatement::Brk();
    case ScriptKey::While: {
      // The value is the condition, and the next word is the action number.
      const std::string condition = TextOrWord(value);
      m_reader.ReadWord(word);
      return CStatement::While(condition, StatementNumber(word));
    }
    case ScriptKey::DebugName:
      return nullptr;
    default:
      // Only a warning: the line is skipped and the action goes on.
      Warn("Unknown statement " + m_reader.KeyWord());
      return nullptr;
  }
}

std::shared_ptr<CStatement> CScriptParser::ParseTest(const std::string& first) {
  CTestRecord test;
  std::string word;
  // A leading number means an object status test, a quoted first word means an expression, and
  // anything else is a case-insensitive text comparison.
  if (IsDecimalWord(first)) {
    // An object of a group: its status is tested.
    test.type = TestType::ObjectState;
    test.objectId = static_cast<int16_t>(ReadDecimal(first));
    m_reader.ReadWord(word);
    // G, "?" or no word means the running group. Any word starting with N means the top level.
    // Anything else is an instance resolved now and left unset if it cannot be resolved.
    if (word == "G" || word == "?" || word.empty()) {
      test.group = CTestRecord::Group::Running;
    } else if (word == "N" || word[0] == 'N') {
      test.group = CTestRecord::Group::TopLevel;
    } else {
      test.group = CTestRecord::Group::Instance;
      CRPInstancGrp* instance = nullptr;
      if (ResolveGroupPath(word, instance)) test.instance = CRPObjectRef(instance);
    }
    // A "?" group word is already the branch marker, so nothing more is read.
    if (word != "?") m_reader.ReadWord(word);
  } else if (!first.empty() && first[0] == '"') {
    test.type = TestType::Expression;
    test.first = m_reader.ReadQuotedText(first);
    m_reader.ReadWord(word);
  } else {
    test.type = TestType::TextNoCase;
    test.first = first;
    m_reader.ReadWord(word);
    // The second text is required.
    if (word == "?" || word.empty()) {
      Fail("2nd string missing in test", ScriptExit::Quit);
      return nullptr;
    }
    test.second = TextOrWord(word);
    m_reader.ReadWord(word);
    if (word == "STRICT") {
      test.type = TestType::TextExact;
      m_reader.ReadWord(word);
    }
  }
  // "? then : else"; a ':' right after the '?' leaves the true branch empty.
  if (word == "?") m_reader.ReadWord(word);
  // "? 5 : 7" gives then 5 and else 7, "? : 7" gives only else, and "? 5" gives only then. A ':'
  // with no word after it sets no else.
  if (word != ":") {
    test.thenAction = StatementNumber(word);
    m_reader.ReadWord(word);
  }
  if (word == ":" && m_reader.ReadWord(word)) test.elseAction = StatementNumber(word);
  return CStatement::Test(std::move(test));
}

std::shared_ptr<CStatement> CScriptParser::ParseSwitch(const std::string& selector) {
  std::vector<int32_t> actions;
  std::string word;
  // The opening word is only checked for '['; elements follow as separate words, so "[ 3 4 5]"
  // gives 3, 4 and 5.
  if (m_reader.ReadWord(word) && word[0] == '[') {
    while (m_reader.ReadWord(word)) {
      if (word[0] == ']') break;
      // A backslash continues the list on the next line.
      if (word[0] == '\\') {
        if (!m_reader.ReadLine()) break;
        continue;
      }
      bool last = word.size() > 1 && word.back() == ']';
      if (last) word.pop_back();
      // Elements past kMaxListElements are still read but dropped.
      if (static_cast<int32_t>(actions.size()) < kMaxListElements) actions.push_back(StatementNumber(word));
      if (last) break;
    }
  } else {
    // A missing list only warns; the switch is still built, with no actions.
    Warn("Unknown type of parameter in list");
  }
  return CStatement::Switch(selector, std::move(actions));
}
