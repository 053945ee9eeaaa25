// The script interpreter (id 16382): finds, reads and parses script files,
// makes the objects they declare through the factories of their types and
// files them, keeps sound playing while a long script loads, and loads
// another script on INTERPRET. Includes use a temporary interpreter.
//
// A script that cannot be opened also gets one line on standard error with
// its name and the reason, and the first script may be given as a path of
// this system (the person who runs the program names it, not a script).
// An INTERPRET that cannot open its script changes nothing else (action 0 is not run again; two such doubled runs).
// A script that cannot be opened keeps the removal list and the current folder (REMOVEVAR's variables wait for a script that loads).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CRPObject.h"

class CGroupDefinition;
class CRPObjectParam;
class CScriptParser;

class CScriptInterpretor : public CRPObject {
 public:
  // Include sections nest at most this deep.
  static constexpr int kMaxIncludeDepth = 16;
  // A script file larger than this is refused.
  static constexpr uint32_t kMaxScriptBytes = 64u << 20;
  // The load timer's period (ms).
  static constexpr uint32_t kLoadTimerPeriod = 62;

  // The main interpreter: kind 9, id 16382, locked and active. A temporary
  // one (main false) has no id and takes the binary flag of its creator.
  explicit CScriptInterpretor(bool main = true);
  ~CScriptInterpretor() override;

  // The main interpreter of the current registry, or null.
  static CScriptInterpretor* Current();

  // INTERPRET and INTERPRETFROMVAR load the script named by parameter 1;
  // USERPB sets the binary flag; other messages are ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;

  // Loads and parses a script: the name is mapped (authoring path, long/short
  // table) and, with the binary flag, ends in 'b' (not "run.rps"); the file
  // is opened through the current file system; once it is read the names of
  // the removal list leave the global variables, and it is parsed. A file
  // that cannot be opened shows "Opening script error: %s" and the current
  // script stays in force with its variables. False when the script was not loaded or a fatal
  // error ended its parse.
  bool LoadScript(const std::string& name);
  // The first script as the command line names it: a name with a drive
  // letter or a backslash is a DOS name (LoadScript); any other name is a
  // path of this system, absolute or from the current folder, opened as it
  // stands (with the binary flag it ends in 'b' as a DOS name does); a
  // relative one that is not there is then looked for as a DOS name.
  bool LoadFirstScript(const std::string& name);
  // True for a name that the command line gives as a path of this system.
  static bool IsHostPath(const std::string& name);
  // INTERPRET: "ScriptName" goes, the script loads, the input state is
  // reset, no final action is in progress, the waiting statements are
  // dropped, and action 0 is requested. A script that cannot be opened
  // leaves all that as it was, after its box. An INTERPRET that arrives
  // while a script loads (from its start-up section) waits until the load
  // is over.
  void Interpret(const std::string& name);
  // REMOVEVAR: the global variable goes when the next script is loaded.
  void RemoveScriptVariableLater(const std::string& name);

  // The parameter block of a new object of the type; nothing (after the
  // fatal "Unknown Object %s") for a type without a factory.
  std::unique_ptr<CRPObjectParam> CreateObjectOfType(CScriptParser& parser, const std::string& typeName);
  // The block of a group instance of the definition: a prototype (id 0,
  // active, status 1, at (0, 0)); nothing after "Group unknown".
  std::unique_ptr<CRPObjectParam> CreateGroupPrototype(CScriptParser& parser, int32_t number);
  // Files a parsed object: inside a group definition its block joins the
  // definition's members; at the top level the object joins the program's
  // lists, unless its id is taken (the first object keeps the id and the new
  // one is dropped before it is initialised). False after a fatal error.
  bool RegisterParsedObject(CScriptParser& parser, std::unique_ptr<CRPObjectParam> block, CGroupDefinition* group);
  // An include: a temporary interpreter loads the script at once. A script
  // that includes itself (directly or not) or nests too deep is refused with
  // a box. False after a fatal error in the included script.
  bool IncludeScript(CScriptParser& parser, const std::string& name);

  bool IsMain() const { return m_main; }
  bool IsBinary() const { return m_binary; }
  void SetBinary(bool binary) { m_binary = binary; }
  bool IsLoading() const { return m_loading; }
  // True when a fatal error ended the last parse.
  bool HadFatalError() const { return m_fatal; }
  // The name of the script last loaded (after the name mapping).
  const std::string& ScriptName() const { return m_scriptName; }
  const std::vector<std::string>& RemovalList() const { return m_removals; }

  // The load timer: while a main load runs with more than three objects on
  // the update list, the sound objects on it are updated every 62 ms (the
  // parse polls between lines).
  bool LoadTimerRunning() const { return m_timerRunning; }
  void PollLoadTimer();
  int32_t LoadTimerUpdates() const { return m_timerUpdates; }

 private:
  // The text of the script, or nothing and why it cannot be read.
  std::optional<std::string> ReadScriptFile(const std::string& name, bool hostPath, std::string& reason);
  bool LoadMappedScript(const std::string& mapped, bool hostPath);

  bool m_main;
  bool m_binary = false;
  bool m_loading = false;
  bool m_fatal = false;
  std::string m_scriptName;
  std::vector<std::string> m_removals;
  std::optional<std::string> m_deferredInterpret;
  // The scripts being loaded, outermost first (shared with the temporary
  // interpreters of includes).
  std::vector<std::string>* m_loadChain = nullptr;
  std::vector<std::string> m_ownChain;
  bool m_timerRunning = false;
  uint32_t m_timerLast = 0;
  int32_t m_timerUpdates = 0;
};
