/*
 * Loads and parses the engine's script files. LoadFirstScript, LoadScript and Interpret all end in
 * LoadMappedScript. It moves to the install folder, reads the text, drops the names queued by
 * REMOVEVAR, and parses with a line hook that keeps sounds updated. Afterwards it republishes
 * "ScriptName" and sends any INTERPRET that arrived during the load. The parser calls back into
 * CreateObjectOfType, CreateGroupPrototype, RegisterParsedObject and IncludeScript. Includes load
 * in a temporary interpreter that shares the load chain, so cycles and depth are checked across
 * all nesting. Interpret restores the previous script's name and variable when the new one cannot
 * be opened.
 */
#include "CScriptInterpretor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "CDataFile.h"
#include "CFileSystem.h"
#include "CGenArray.h"
#include "CInterpRPObject.h"
#include "CRPBigFile.h"
#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CRPObjectParam.h"
#include "CRPRegistry.h"
#include "CRPSystem.h"
#include "CScriptManager.h"
#include "CScriptParser.h"
#include "NameServices.h"
#include "ProgramSettings.h"
#include "RPStrings.h"
#include "ScriptVariables.h"
#include "StringTable.h"
#include "ValueTypes.h"
#include "win/drives.h"
#include "win/winmm.h"

namespace {
constexpr int32_t kMsgUseBinaryScripts = 265;  // USERPB
constexpr uint32_t kErrorBox = kMbOk | kMbIconExclamation;

// The name a script is opened under: mapped, and ending in 'b' for binary
// scripts. The first script, "run.rps" in any case and in any folder, keeps
// its name.
std::string MapScriptName(const std::string& name, bool binary) {
  std::string mapped = MapFileName(name);
  // Backslash, slash and colon all end a folder part, so "C:RUN.RPS" yields the file name
  // "RUN.RPS".
  const size_t slash = mapped.find_last_of("\\/:");
  const std::string_view file = slash == std::string::npos ? std::string_view(mapped)
                                                           : std::string_view(mapped).substr(slash + 1);
  // Only the last character is replaced: "intro.rps" becomes "intro.rpb", while "RUN.RPS" in any
  // case keeps its name.
  if (binary && !mapped.empty() && !EqualsNoCase(file, "run.rps")) mapped.back() = 'b';
  return mapped;
}
}  // namespace

CScriptInterpretor::CScriptInterpretor(bool main) : m_main(main) {
  m_kind = kKindInterpreter;
  // Only the main interpreter takes the fixed id and lock; a temporary one for includes keeps the
  // defaults.
  if (main) {
    m_id = kIdInterpreter;
    m_locked = true;
  }
  m_active = m_savedActive = 1;
}

CScriptInterpretor::~CScriptInterpretor() = default;

CScriptInterpretor* CScriptInterpretor::Current() {
  CRPRegistry* registry = CRPRegistry::Current();
  CRPObject* object = registry != nullptr ? registry->GetObjectById(kIdInterpreter, nullptr) : nullptr;
  // The kind is checked before the cast, so another kind of object holding the id yields null.
  return object != nullptr && object->m_kind == kKindInterpreter ? dynamic_cast<CScriptInterpretor*>(object)
                                                                  : nullptr;
}

void CScriptInterpretor::ReceiveMessage(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgInterpret:
      // When parameter 1 cannot be read as text, nothing is loaded.
      if (std::optional<std::string> name = msg.GetString1(0, msg.GetSenderGroup())) Interpret(*name);
      break;
    case kMsgUseBinaryScripts:
      m_binary = true;
      break;
    default:
      break;
  }
}

void CScriptInterpretor::RemoveScriptVariableLater(const std::string& name) { m_removals.push_back(name); }

std::optional<std::string> CScriptInterpretor::ReadScriptFile(const std::string& name, bool hostPath,
                                                              std::string& reason) {
  std::unique_ptr<CDataFile> file;
  if (hostPath) {
    file = std::make_unique<CDataFile>();
    // A failed attach drops the file, so the shared failure path below reports the host open
    // failure.
    if (!file->Attach(CDiskHandle::OpenHostRead(name), 0, -1)) file.reset();
  } else {
    file = CurrentFileSystem().OpenFile(name.c_str());
  }
  if (!file) {
    reason = hostPath ? CDiskHandle::DescribeHostOpenFailure(name) : CDiskHandle::DescribeOpenFailure(name.c_str());
    return std::nullopt;
  }
  // Checked before the buffer is allocated, so an oversized script costs no memory.
  if (file->GetLength() > kMaxScriptBytes) {
    reason = "unreadable (larger than " + std::to_string(kMaxScriptBytes) + " bytes)";
    return std::nullopt;
  }
  std::string text(file->GetLength(), '\0');
  size_t done = 0;
  // Read may return fewer bytes than asked; the loop repeats until the buffer is full or a read
  // returns 0, and resize trims a short file.
  while (done < text.size()) {
    const uint32_t got = file->Read(text.data() + done, static_cast<uint32_t>(text.size() - done));
    if (got == 0) break;
    done += got;
  }
  text.resize(done);
  return text;
}

bool CScriptInterpretor::IsHostPath(const std::string& name) {
  // Examples: "C:\GAME\RUN.RPS" and "GAME\RUN.RPS" are DOS names, while "/tmp/run.rps" and
  // "run.rps" are host paths; an empty name is neither.
  const bool drive = name.size() >= 2 && name[1] == ':';
  return !name.empty() && !drive && name.find('\\') == std::string::npos;
}

bool CScriptInterpretor::LoadScript(const std::string& name) {
  return LoadMappedScript(MapScriptName(name, m_binary), false);
}

bool CScriptInterpretor::LoadFirstScript(const std::string& name) {
  if (!IsHostPath(name)) return LoadScript(name);
  std::string path = name;
  const size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  // path cannot be empty here because IsHostPath rejects empty names; only the part after the last
  // '/' is compared with "run.rps".
  if (m_binary && !EqualsNoCase(file, "run.rps")) path.back() = 'b';
  // A relative name that is not there keeps its DOS meaning where the
  // current folder lies on a drive (names are matched there without regard
  // to case).
  struct stat st {};
  std::string translated;
  // A relative host path that exists, or whose mapped DOS form (converted from CP1252) has no
  // drive, is opened as a host path below.
  if (path[0] != '/' && stat(path.c_str(), &st) != 0 &&
      zwin::DriveMap::Get().Translate(Cp1252ToUtf8(MapScriptName(name, m_binary)), translated))
    return LoadScript(name);
  return LoadMappedScript(path, true);
}

bool CScriptInterpretor::LoadMappedScript(const std::string& mapped, bool hostPath) {
  CGenArray* globals = GlobalVariables();
  // Set before the read, which is why Interpret must put the old name back when the open fails.
  m_scriptName = mapped;
  // The script is read from the install folder; a script that cannot be
  // opened leaves the current folder where it was.
  char before[4096];
  // A folder name longer than the buffer makes getcwd fail; known is then false and no return is
  // tried on failure.
  const bool known = getcwd(before, sizeof before) != nullptr;
  if (const auto& folder = ProgramSettings().installFolder) zwin::SetCurrentDosDirectory(*folder);
  std::string reason;
  std::optional<std::string> text = ReadScriptFile(mapped, hostPath, reason);
  m_fatal = false;
  if (!text) {
    // The folder is restored only on failure; a loaded script leaves the install folder current.
    if (known && chdir(before) != 0) CRPErrorManager::ReportFile(mapped, "cannot go back to the current folder");
    CRPErrorManager::ShowMessage(kErrorBox, kStrOpeningScriptError, kStrScriptError, {mapped});
    CRPErrorManager::ReportFile(mapped, "cannot open the script: " + reason);
    return false;
  }
  // The variables REMOVEVAR named leave with the script they belonged to,
  // once the next one is read; a script that cannot be opened keeps them.
  if (globals != nullptr)
    for (const std::string& removed : m_removals) globals->Remove(removed);
  m_removals.clear();

  // An include's LoadScript finds m_loadChain already set to its creator's chain; a main load uses
  // its own.
  if (m_loadChain == nullptr) m_loadChain = &m_ownChain;
  m_loadChain->push_back(mapped);
  m_loading = true;
  CRPRegistry* registry = CRPRegistry::Current();
  // The sound timer runs only for the main interpreter and only with more than three objects on
  // the update list.
  if (m_main && registry != nullptr && registry->UpdateList().GetCount() > 3) {
    m_timerRunning = true;
    m_timerLast = timeGetTime();
  }
  CScriptReader reader(std::move(*text));
  // The hook looks up the main interpreter, so lines parsed inside an include still drive the main
  // load's timer while it is loading.
  reader.SetLineHook([this] {
    if (CScriptInterpretor* main = Current(); main != nullptr && main->m_loading) main->PollLoadTimer();
  });
  CScriptParser parser(reader, *this);
  const bool parsed = parser.Parse();
  // An open failure returns false with m_fatal false, while a parse error sets m_fatal; Interpret
  // and IncludeScript rely on that difference.
  m_fatal = !parsed;
  m_timerRunning = false;
  m_loading = false;
  // Pops the name pushed above, so the chain length always equals the current nesting depth.
  m_loadChain->pop_back();

  if (m_main && globals != nullptr) {
    // Removed before the insert so the global table holds a single "ScriptName" entry.
    globals->Remove("ScriptName");
    globals->Insert(CVarEntry::MakeText("ScriptName", m_scriptName));
  }
  if (m_deferredInterpret) {
    // An INTERPRET sent by the start-up section runs once this load is over.
    std::string next = std::move(*m_deferredInterpret);
    m_deferredInterpret.reset();
    // Sent as a message to itself, so it runs only after m_loading is false rather than nested
    // inside this load.
    SendMsg(kMsgInterpret, kIdInterpreter, nullptr, kIdInterpreter, CReceiverGroup::TopLevel(), false,
            RPValue::MakeText(std::move(next)));
  }
  return parsed;
}

void CScriptInterpretor::Interpret(const std::string& name) {
  if (m_loading) {
    // A second INTERPRET during the same load replaces the first; only the last one runs.
    m_deferredInterpret = name;
    return;
  }
  // A script that cannot be opened leaves the current one in force as it
  // is: its name, its waits and its final action stay, and its action 0 is
  // not run again (an action 0 that INTERPRETs a missing name would run for
  // ever, two such INTERPRETs doubling the runs each time).
  CGenArray* globals = GlobalVariables();
  // Both the interpreter's name and the global variable's text are saved before the variable is
  // removed, so they can be put back.
  const std::string loaded = m_scriptName;
  std::optional<std::string> current;  // the current script's "ScriptName"
  if (globals != nullptr) {
    const CVarEntry* entry = globals->GetEntry(globals->Find("ScriptName"));
    if (entry != nullptr && entry->Kind() == VarKind::Text && entry->Text()) current = *entry->Text();
    globals->Remove("ScriptName");
  }
  // Only an open failure restores the old state; a fatal parse error still goes on to reset input
  // and request action 0.
  if (!LoadScript(name) && !m_fatal) {
    m_scriptName = loaded;
    if (globals != nullptr && current) globals->Insert(CVarEntry::MakeText("ScriptName", *current));
    return;
  }
  if (CRPSystem* system = CRPSystem::Current()) system->ResetInput();
  if (CScriptManager* manager = CScriptManager::Current()) {
    manager->ClearFinalAction();
    manager->DropWaitingStatements();
  }
  SendMsg(kMsgRunAction, kIdInterpreter, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false, RPValue(0));
}

void CScriptInterpretor::PollLoadTimer() {
  if (!m_timerRunning) return;
  const uint32_t now = timeGetTime();
  // Unsigned subtraction survives the millisecond counter wrapping: last 0xFFFFFFF0 and now 5 give
  // 21, below the 62 ms period.
  if (now - m_timerLast < kLoadTimerPeriod) return;
  // The time is taken even when the chunk callback is running, so the period restarts rather than
  // updating at once afterwards.
  m_timerLast = now;
  // The chunked reader updates the sounds itself while it runs.
  if (IsChunkCallbackRunning()) return;
  ++m_timerUpdates;
  if (CRPRegistry* registry = CRPRegistry::Current()) {
    for (const CRPObjectRef& ref : registry->UpdateList().Snapshot()) {
      CRPObject* object = ref.Get();
      // Only objects of the PlayWave kind are updated; others on the list wait for the normal
      // update.
      if (object != nullptr && object->m_kind == kKindPlayWave) object->Update();
    }
  }
}

// ---- Objects of the script -----------------------------------------------------------------

std::unique_ptr<CRPObjectParam> CScriptInterpretor::CreateObjectOfType(CScriptParser& parser,
                                                                      const std::string& typeName) {
  CInterpRPObject* factory = ObjectFactories().Find(typeName);
  if (factory == nullptr) {
    // An unknown type ends the parse at once.
    parser.Fail("Unknown Object " + typeName, ScriptExit::Now);
    return nullptr;
  }
  return factory->CreateParamBlock();
}

std::unique_ptr<CRPObjectParam> CScriptInterpretor::CreateGroupPrototype(CScriptParser& parser, int32_t number) {
  CRPRegistry* registry = CRPRegistry::Current();
  std::shared_ptr<CGroupDefinition> definition;
  if (registry != nullptr)
    for (const auto& d : registry->GroupDefinitions())
      if (d->GetNumber() == number) definition = d;
  if (!definition) {
    parser.Fail("Group unknown", ScriptExit::Now);
    return nullptr;
  }
  auto prototype = std::make_unique<CRPInstancGrp>(definition, true);
  prototype->m_id = 0;
  prototype->m_active = prototype->m_savedActive = 1;
  prototype->m_status = 1;
  prototype->m_left = prototype->m_top = 0;
  return std::make_unique<CRPInstancGrpParam>(-1, std::move(prototype));
}

bool CScriptInterpretor::RegisterParsedObject(CScriptParser& parser, std::unique_ptr<CRPObjectParam> block,
                                              CGroupDefinition* group) {
  CRPObject* object = block ? block->Template() : nullptr;
  // A block without a template files nothing, and the parse goes on.
  if (object == nullptr) return true;
  auto* groupBlock = dynamic_cast<CRPInstancGrpParam*>(block.get());
  CRPInstancGrp* prototype = groupBlock != nullptr ? groupBlock->TemplateGroup() : nullptr;
  // Called only where prototype is non-null. A mismatch shows a box and stops the parse with Quit;
  // a missing block or definition counts as matching.
  auto parameterCountWrong = [&](const CParamBlock* parameters) {
    CGroupDefinition* definition = prototype->GetDefinition();
    if (parameters == nullptr || definition == nullptr || parameters->GetCount() == definition->m_paramCount)
      return false;
    CRPErrorManager::ShowMessage(kErrorBox, kStrNbParametersError, kStrErreur);
    parser.Stop(ScriptExit::Quit);
    return true;
  };

  if (group != nullptr) {
    if (prototype != nullptr && parameterCountWrong(prototype->CreationParameters().get())) return false;
    // Members of a group definition are initialised with 1 and kept as blocks in the definition;
    // top-level objects get 0 below.
    object->Init(1);
    group->m_memberBlocks.push_back(std::move(block));
    return true;
  }

  CRPRegistry* registry = CRPRegistry::Current();
  if (registry == nullptr) return true;
  // A top-level id that is taken keeps its first object; the new one is
  // dropped before it joins any list.
  if (registry->GetObjectById(object->m_id, nullptr) != nullptr) return true;

  if (prototype != nullptr) {
    std::shared_ptr<CGroupDefinition> definition = prototype->DefinitionRef();
    std::shared_ptr<CParamBlock> parameters = prototype->CreationParameters();
    // A definition that declares parameters but receives none is a fatal error.
    if (definition && definition->m_paramCount > 0 && !parameters) {
      parser.Fail("List of parameters missing", ScriptExit::Now);
      return false;
    }
    if (parameterCountWrong(parameters.get())) return false;
    // A fresh instance is built from the prototype's fields and parameters; the prototype itself
    // stays in the block and goes with it.
    auto* instance = new CRPInstancGrp(prototype->m_id, definition, prototype->m_left, prototype->m_top,
                                       prototype->m_initOnCall, prototype->m_active, prototype->m_status,
                                       std::move(parameters));
    registry->RegisterTopLevel(instance);
    return true;
  }

  object->Init(0);
  // The template is taken out of the block and handed to the registry as a raw pointer.
  registry->RegisterTopLevel(block->TakeTemplate().release());
  return true;
}

bool CScriptInterpretor::IncludeScript(CScriptParser& parser, const std::string& name) {
  // Inside a load, m_loadChain is the chain of the whole nest, so depth and cycles count every
  // level.
  std::vector<std::string>* chain = m_loadChain != nullptr ? m_loadChain : &m_ownChain;
  const std::string mapped = MapScriptName(name, m_binary);
  // The chain holds the outer script plus the open includes: with 16 entries, a further include is
  // refused with a warning.
  if (static_cast<int>(chain->size()) >= kMaxIncludeDepth) {
    parser.Warn("Includes nested too deep: " + name);
    return true;
  }
  // Compared by mapped name without regard to case, so "A.RPS" and "a.rps" count as the same
  // script.
  if (std::any_of(chain->begin(), chain->end(), [&](const std::string& s) { return EqualsNoCase(s, mapped); })) {
    parser.Warn("Script " + name + " includes itself");
    return true;
  }
  CScriptInterpretor include(false);
  include.m_binary = m_binary;
  include.m_loadChain = chain;
  // A failed open returns false but leaves m_fatal false, so only a fatal parse error in the
  // include stops the outer parse.
  include.LoadScript(name);
  // An included file that cannot be opened has shown its box and the parse
  // goes on; a fatal error in it ends this parse too.
  return !include.m_fatal;
}
