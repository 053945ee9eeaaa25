// The parse of one script text: sections of objects, actions, variables,
// group definitions, macros, includes and start-up messages, each read by
// the rules of the script format (CScriptReader reads the lines and words).
//
// Errors show the script-error box with the line number and the script's
// name. Errors the parse cannot go past end the program (or, under a test's
// exit hook, stop the parse): the parser then reports failure to its caller.
//
// In a message's parameter list a closing brace written against a variable
// reference ("{&Name}") ends the list as it does after any other word, so the
// name never takes the brace in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CAction.h"
#include "CRPObjectParam.h"
#include "CScriptReader.h"

class CActionStatement;
class CGenArray;
class CGroupDefinition;
class CParamBlock;
class CParamCell;
class CScriptInterpretor;

// The macro list of the "T" sections: names with their replacement texts,
// in definition order; the first definition of a name is the one used.
class CScriptMacros {
 public:
  void Define(std::string name, std::string text);
  const std::string* Find(const std::string& name) const;
  void Clear() { m_macros.clear(); }
  size_t Size() const { return m_macros.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> m_macros;
};
CScriptMacros& ScriptMacros();

// How a fatal parse error ends the program.
enum class ScriptExit {
  Now,   // at once, with a non-zero exit code
  Quit,  // through the quit of the script manager
};

class CScriptParser {
 public:
  // Nesting limits of lists written inside lists.
  static constexpr int kMaxListDepth = 16;
  // Group definitions written inside group definitions.
  static constexpr int kMaxGroupDepth = 16;
  // Elements a value list or a list field keeps at most.
  static constexpr int32_t kMaxListElements = CRPObjectParam::kMaxListElements;

  CScriptParser(CScriptReader& reader, CScriptInterpretor& interpreter);

  // Parses every section (up to an end section or the end of the text) into
  // the program's lists. False when a fatal error ended the parse.
  bool Parse();

  // Errors: the box " <message> at line <n> " above " Script Error: <name> ".
  void Warn(const std::string& message);
  void Fail(const std::string& message, ScriptExit how);
  // A fatal error whose box has been shown already.
  void Stop(ScriptExit how);
  bool Failed() const;

  CScriptReader& Reader() { return m_reader; }
  bool InGroup() const { return m_groupDepth > 0; }

  // The pieces of the format, public for the interpreter and the tests.
  std::unique_ptr<CActionStatement> ParseMessage(const std::string& name);
  // A text parameter list whose opening word has been read.
  std::shared_ptr<CParamBlock> ParseParameterList(int depth = 0);
  // A binary parameter list at the reader's binary position.
  std::shared_ptr<CParamBlock> ReadBinaryParameterList(int depth = 0);
  // A value list whose opening word ('[' and the type letter) is given.
  struct CValueList {
    char letter = 0;
    std::vector<int32_t> numbers;
    std::vector<std::string> texts;
  };
  CValueList ParseValueList(const std::string& opening);

 private:
  // Where a section's declarations go: the program's lists at the top level,
  // a group definition's own lists inside its body.
  struct CScope {
    CGroupDefinition* group = nullptr;
    CActionList* actions = nullptr;
    CGenArray* variables = nullptr;
  };

  // The sections from the current key on, until the end of the text or an
  // end section (true when an end section stopped them).
  bool ParseSections(CScope& scope);
  void NextKey();
  // Skips lines until a section header (the first significant line of a
  // script and the line after a group body must be one).
  void SkipToSection();
  void ParseObject(CScope& scope);
  void ParseAction(CScope& scope);
  void ParseVariables(CScope& scope);
  void ParseGroupDefinition();
  void ParseMacros();
  void ParseInclude();
  void ParseStartup();

  // Objects.
  void ParseField(CRPObjectParam& block, CParamField& field);
  void ParseListField(CRPObjectParam& block, CParamField& field, std::string word);
  bool ParseCoordinate(const std::string& word, int32_t& value, int16_t& slot);

  // Statements of actions.
  std::shared_ptr<CStatement> ParseStatement(ScriptKey key, const std::string& value);
  std::shared_ptr<CStatement> ParseTest(const std::string& first);
  std::shared_ptr<CStatement> ParseSwitch(const std::string& selector);
  // A number or "#k" (creation parameter k of the running group).
  static int32_t StatementNumber(const std::string& word);
  // A quoted text (completed over the line) or the word itself.
  std::string TextOrWord(const std::string& word);

  // Variables.
  void DeclareVariable(CGenArray& table, const std::string& name, const std::string& value);
  std::optional<CParamCell> ParseParameterWord(const std::string& word, int depth);

  CScriptReader& m_reader;
  CScriptInterpretor& m_interpreter;
  ScriptKey m_key = ScriptKey::End;
  std::string m_value;
  int m_groupDepth = 0;
  bool m_failed = false;
};
