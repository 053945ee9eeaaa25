// The sections of a script and the parse's errors. Statements are in
// CScriptParserStatements.cpp, values, lists and variables in
// CScriptParserValues.cpp.
#include "CScriptParser.h"

#include "CMessageTable.h"
#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CRPObjectParam.h"
#include "CRPRegistry.h"
#include "CScriptInterpretor.h"
#include "CScriptManager.h"
#include "RPNumbers.h"
#include "RPStrings.h"
#include "ScriptErrors.h"
#include "ScriptVariables.h"
#include "StringTable.h"

namespace {
constexpr uint32_t kErrorBox = kMbOk | kMbIconExclamation;
}  // namespace

// ---- Macros --------------------------------------------------------------------------

void CScriptMacros::Define(std::string name, std::string text) {
  // No check for an existing name: a repeated name is stored again, but Find stops at the first
  // match and never returns the later text.
  m_macros.emplace_back(std::move(name), std::move(text));
}

const std::string* CScriptMacros::Find(const std::string& name) const {
  // The returned pointer refers into the vector. A later Define that grows it, or a Clear, leaves
  // the pointer dangling, so copy the text before defining more.
  for (const auto& [macroName, text] : m_macros)
    if (macroName == name) return &text;
  return nullptr;
}

CScriptMacros& ScriptMacros() {
  // One list, built on first use, is shared by every parser and every included script, and kept
  // until Clear is called.
  static CScriptMacros macros;
  return macros;
}

// ---- Errors --------------------------------------------------------------------------

CScriptParser::CScriptParser(CScriptReader& reader, CScriptInterpretor& interpreter)
    : m_reader(reader), m_interpreter(interpreter) {}

void CScriptParser::Warn(const std::string& message) {
  // Uses the reader's current line, so a warning given after reading ahead names the later line.
  // Warn only shows the box; the parse goes on.
  const std::string first = message + " at line " + std::to_string(m_reader.LineNumber());
  const std::string second = "Script Error: " + m_interpreter.ScriptName();
  CRPErrorManager::ShowMessage(kErrorBox, kStrTwoLines, kStrErreur, {first, second});
}

void CScriptParser::Fail(const std::string& message, ScriptExit how) {
  Warn(message);
  Stop(how);
}

void CScriptParser::Stop(ScriptExit how) {
  // Set before ending, so that when the exit call returns, as under a test's exit hook, the
  // section and line loops see Failed() and stop.
  m_failed = true;
  // A parse error is a failure: the program ends with a non-zero code.
  if (how == ScriptExit::Now) ExitAtOnce(1);
  else QuitApplication(0);
}

bool CScriptParser::Failed() const { return m_failed || CRPErrorManager::IsQuitting(); }

// ---- Sections --------------------------------------------------------------------------

void CScriptParser::NextKey() { m_key = m_reader.ReadKey(m_value); }

void CScriptParser::SkipToSection() {
  if (m_key == ScriptKey::Section || m_key == ScriptKey::End) return;
  Warn("Section header expected");
  while (m_key != ScriptKey::Section && m_key != ScriptKey::End) NextKey();
}

bool CScriptParser::Parse() {
  CScriptManager* manager = CScriptManager::Current();
  // The top scope has no group and takes the current manager's action list, which is null without
  // a manager, so new actions are then dropped. An end section and the end of the text both count
  // as success.
  CScope top{nullptr, manager != nullptr ? &manager->Actions() : nullptr, GlobalVariables()};
  NextKey();
  ParseSections(top);
  return !Failed();
}

bool CScriptParser::ParseSections(CScope& scope) {
  while (!Failed()) {
    if (m_key == ScriptKey::End) return false;
    if (m_key != ScriptKey::Section) {
      SkipToSection();
      continue;
    }
    // The upper-cased first letter of the section name picks the parser, so "objects" and "O" both
    // go to ParseObject. An empty name gives '\0', which falls to the unknown case.
    const char kind = m_value.empty() ? '\0' : AsciiToUpper(m_value[0]);
    switch (kind) {
      case 'E':
        // The end section is left unread: ParseGroupDefinition steps past it after this call
        // returns.
        return true;
      case 'A':
        ParseAction(scope);
        break;
      case 'G':
        ParseGroupDefinition();
        break;
      case 'I':
        ParseInclude();
        break;
      case 'O':
        ParseObject(scope);
        break;
      case 'S':
        ParseStartup();
        break;
      case 'T':
        ParseMacros();
        break;
      case 'V':
        ParseVariables(scope);
        break;
      default:
        Warn("Unknown section [" + m_value + "]");
        // A do-while because the key is still the unknown header: a plain while would stop on it
        // at once, and the outer loop would dispatch it again forever.
        do NextKey();
        while (m_key != ScriptKey::Section && m_key != ScriptKey::End);
        break;
    }
  }
  return false;
}

void CScriptParser::ParseMacros() {
  for (NextKey(); m_key != ScriptKey::Section && m_key != ScriptKey::End && !Failed(); NextKey()) {
    const std::string name = m_reader.KeyWord();
    // Back to the value's start, whose characters up to, but not including, the first '#' become
    // the text. A line without '#' is fatal, though macros defined on earlier lines stay defined.
    m_reader.RewindToValue();
    std::string text;
    while (true) {
      std::optional<char> c = m_reader.ReadChar();
      if (!c) {
        Fail("Unexpected end of line", ScriptExit::Now);
        return;
      }
      if (*c == '#') break;
      text += *c;
    }
    ScriptMacros().Define(name, text);
  }
}

void CScriptParser::ParseInclude() {
  for (NextKey(); m_key != ScriptKey::Section && m_key != ScriptKey::End && !Failed(); NextKey()) {
    std::string name = m_reader.KeyWord();
    if (!name.empty() && name[0] == '"') {
      m_reader.RewindToValue();
      name = m_reader.ReadQuotedText(name);
    }
    // A failed include shows no box here; the flag ends this loop and makes Parse return false.
    if (!m_interpreter.IncludeScript(*this, name)) m_failed = true;
  }
}

void CScriptParser::ParseStartup() {
  CScriptManager* manager = CScriptManager::Current();
  std::shared_ptr<CAction> action0 = manager != nullptr ? manager->Actions().Find(0) : nullptr;
  if (!action0) {
    Fail("Action 0 missing", ScriptExit::Quit);
    return;
  }
  if (action0->Count() > 1) {
    CRPErrorManager::ShowMessage(kErrorBox, kStrActionZeroExists, kStrStartupSection);
    Stop(ScriptExit::Quit);
    return;
  }
  // Statements past this count are the start-up messages; the truncation at the end removes them
  // once they have run.
  const int32_t initial = action0->Count();
  for (NextKey(); m_key != ScriptKey::Section && m_key != ScriptKey::End && !Failed(); NextKey()) {
    std::string name = m_value;
    // For these keys the key word is the message name, and the reader goes back to the value,
    // where ParseMessage reads the receiver. For any other key the value itself is the name.
    if (m_key == ScriptKey::Other || m_key == ScriptKey::Brk) {
      name = m_reader.KeyWord();
      m_reader.RewindToValue();
    }
    std::unique_ptr<CActionStatement> statement = ParseMessage(name);
    if (!statement) return;
    action0->Append(CStatement::Message(std::move(statement)));
  }
  if (Failed()) return;
  // The start-up messages and what they cause run now, during the load.
  CRPRegistry* registry = CRPRegistry::Current();
  if (registry != nullptr) {
    // Post a run of action 0 to the script manager and deliver twice, so messages posted during
    // the first pass go out too. Whatever is still queued after that is dropped.
    registry->ClearQueue();
    CRPObject::SendMsg(kMsgRunAction, kIdInterpreter, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false,
                       RPValue(0));
    registry->DeliverQueuedMessages();
    registry->DeliverQueuedMessages();
    registry->ClearQueue();
  }
  action0->Truncate(initial);
}

void CScriptParser::ParseGroupDefinition() {
  CRPRegistry* registry = CRPRegistry::Current();
  NextKey();
  if (m_key != ScriptKey::Name) {
    Fail("First: name of the group needed", ScriptExit::Now);
    return;
  }
  const int32_t number = ReadDecimal(m_value);
  if (registry != nullptr && registry->FindGroupDefinition(number) != nullptr) {
    // A number defined before keeps its first definition: this body, up to
    // and including its end section, is skipped.
    do NextKey();
    while (m_key != ScriptKey::End &&
           !(m_key == ScriptKey::Section && !m_value.empty() && AsciiToUpper(m_value[0]) == 'E'));
    if (m_key != ScriptKey::End) NextKey();
    SkipToSection();
    return;
  }
  NextKey();
  if (m_key != ScriptKey::Param) {
    Fail("Second: number of params needed", ScriptExit::Now);
    return;
  }
  if (m_groupDepth >= kMaxGroupDepth) {
    Fail("Group definitions nested too deep", ScriptExit::Now);
    return;
  }
  auto definition = std::make_shared<CGroupDefinition>(number);
  definition->m_paramCount = static_cast<int16_t>(ReadDecimal(m_value));
  // The start action opens with an ACTIVATE sent to the group itself (-2, as THIS in
  // ParseMessage). If that message is undefined or cannot be built, the start action stays empty.
  auto start = std::make_shared<CAction>(kFirstGroupAction);
  if (const CInterpMessage* activate = MessageDefinitions().Find("ACTIVATE")) {
    if (std::unique_ptr<CActionStatement> statement = activate->BuildStatement(nullptr)) {
      statement->Record().m_receiverId = -2;  // THIS
      start->Append(CStatement::Message(std::move(statement)));
    }
  }
  definition->m_actions.Append(std::move(start));
  auto declarations = std::make_unique<CGenArray>();
  // Actions and variables of the body go to the definition's own list and this fresh table, not to
  // the caller's scope.
  CScope inner{definition.get(), &definition->m_actions, declarations.get()};

  NextKey();
  if (m_key == ScriptKey::DebugName) NextKey();
  ++m_groupDepth;
  const bool ended = ParseSections(inner);
  --m_groupDepth;
  if (Failed()) return;
  if (declarations->GetCount() > 0) definition->m_declarations = std::move(declarations);
  if (registry != nullptr) registry->AddGroupDefinition(definition);
  // When the text ended inside the body there is nothing to skip; after an end section the next
  // line must be a header.
  if (ended) {
    NextKey();
    SkipToSection();
  }
}

// ---- Objects ---------------------------------------------------------------------------

bool CScriptParser::ParseCoordinate(const std::string& word, int32_t& value, int16_t& slot) {
  // "#k" links the coordinate to creation parameter k: the slot is k and the value 0, so "#3"
  // gives slot 3. Any other word, "#" alone included, is read as a decimal and leaves the slot as
  // it was.
  if (word.size() > 1 && word[0] == '#') {
    slot = static_cast<int16_t>(ReadDecimal(std::string_view(word).substr(1)));
    value = 0;
    return true;
  }
  value = ReadDecimal(word);
  return true;
}

void CScriptParser::ParseObject(CScope& scope) {
  NextKey();
  if (m_key != ScriptKey::Type) {
    Fail("Object type not specified", ScriptExit::Now);
    return;
  }
  std::string typeName = m_value;
  // A "#name" type is a macro: its text replaces the line and its first word becomes the type. An
  // undefined macro leaves "#name" as the type name passed to the interpreter.
  if (!typeName.empty() && typeName[0] == '#') {
    if (const std::string* text = ScriptMacros().Find(typeName.substr(1))) {
      m_reader.ReplaceLine(*text);
      m_reader.ReadWord(typeName);
    }
  }
  std::unique_ptr<CRPObjectParam> block;
  if (typeName == "GROUP") {
    std::string number;
    m_reader.ReadWord(number);
    block = m_interpreter.CreateGroupPrototype(*this, ReadDecimal(number));
  } else {
    block = m_interpreter.CreateObjectOfType(*this, typeName);
  }
  // With no block the key is still the type, so ParseSections skips the section's lines with a
  // single warning.
  if (!block) return;
  CRPObject& object = *block->Template();
  auto* groupBlock = dynamic_cast<CRPInstancGrpParam*>(block.get());

  // The rectangle is set once the section is read.
  std::optional<int32_t> x, y;
  std::optional<int32_t> width, height;
  for (NextKey(); m_key != ScriptKey::Section && m_key != ScriptKey::End && !Failed(); NextKey()) {
    int32_t value = 0;
    switch (m_key) {
      case ScriptKey::Name:
        object.m_id = static_cast<int16_t>(ReadDecimal(m_value));
        break;
      case ScriptKey::Pos: {
        ParseCoordinate(m_value, value, block->m_xSlot);
        x = value;
        std::string second;
        m_reader.ReadWord(second);
        ParseCoordinate(second, value, block->m_ySlot);
        y = value;
        break;
      }
      case ScriptKey::PosX:
        ParseCoordinate(m_value, value, block->m_xSlot);
        x = value;
        break;
      case ScriptKey::PosY:
        ParseCoordinate(m_value, value, block->m_ySlot);
        y = value;
        break;
      case ScriptKey::Width:
        ParseCoordinate(m_value, value, block->m_widthSlot);
        width = value;
        break;
      case ScriptKey::Height:
        ParseCoordinate(m_value, value, block->m_heightSlot);
        height = value;
        break;
      case ScriptKey::Param: {
        // "#k" makes the group's parameter list creation parameter k; on other blocks the word is
        // ignored.
        if (m_value.size() > 1 && m_value[0] == '#') {
          if (groupBlock != nullptr)
            groupBlock->m_parameterListSlot = static_cast<int16_t>(ReadDecimal(std::string_view(m_value).substr(1)));
          break;
        }
        std::shared_ptr<CParamBlock> parameters;
        if (m_interpreter.IsBinary()) {
          parameters = ReadBinaryParameterList();
        } else {
          // A value of just "{" is the opening word and has already been read. Otherwise, as with
          // a brace joined to a word, the value is read again from its start.
          if (m_value != "{") m_reader.RewindToValue();
          parameters = ParseParameterList();
        }
        if (Failed()) return;
        if (groupBlock != nullptr && groupBlock->TemplateGroup() != nullptr)
          groupBlock->TemplateGroup()->SetCreationParameters(std::move(parameters));
        break;
      }
      case ScriptKey::DebugName:
        break;
      default: {
        const std::string key = m_reader.KeyWord();
        CParamField* field = block->FindField(key);
        if (field == nullptr) {
          Warn("Field " + key + " not found");
          break;
        }
        m_reader.RewindToValue();
        ParseField(*block, *field);
        break;
      }
    }
  }
  if (Failed()) return;

  if (x) object.m_left = *x;
  if (y) object.m_top = *y;
  // The sums saturate, so an overflowing sum is clamped. With x 10 and width 30, left is 10 and
  // right 40. Width alone sets right to 30 and leaves left unchanged; x alone makes right equal
  // left.
  if (x || width) object.m_right = SaturatingAdd(x.value_or(0), width.value_or(0));
  if (y || height) object.m_bottom = SaturatingAdd(y.value_or(0), height.value_or(0));
  // The block is registered with the enclosing group definition, which is null at the top level. A
  // refusal fails the parse without a box here.
  if (!m_interpreter.RegisterParsedObject(*this, std::move(block), scope.group)) m_failed = true;
}
