// The dispatch of the system commands, the array edits and variables, files
// and folders, shortcuts and the registry. Programs are in
// CRPSystemCommandsProcess.cpp, SETTITLE and the updater in
// CRPSystemCommandsTitle.cpp.
#include "CRPSystemCommands.h"

#include <algorithm>
#include <cstring>

#include "IRPSystemServices.h"
#include "ProgramSettings.h"
#include "RPMainWindow.h"
#include "RPStrings.h"
#include "ScriptVariables.h"

CRPSystemCommands::CRPSystemCommands()
    : m_waiting(std::make_shared<std::atomic<int32_t>>(0)),
      m_updaterDone(std::make_shared<std::atomic<bool>>(false)) {}

CRPSystemCommands::~CRPSystemCommands() = default;

// ---- Parameters ----------------------------------------------------------------------

std::string CRPSystemCommands::Text1(const CMessageRecord& msg, int index) {
  return msg.GetString1(index, msg.GetSenderGroup()).value_or(std::string());
}

std::string CRPSystemCommands::Text2(const CMessageRecord& msg, int index) {
  return msg.GetString2(index, msg.GetSenderGroup()).value_or(std::string());
}

void CRPSystemCommands::SetResult(const CMessageRecord& msg, const std::string& variable, const std::string& text) {
  if (!variable.empty()) SetValTxt(variable, msg.GetSenderGroup(), text);
}

namespace {
// A source file or folder named without a drive letter lies below the folder
// of the running program.
std::string FromProgramFolder(const std::string& path) {
  if (path.find(':') != std::string::npos) return path;
  std::string folder = SystemServices().ProgramFolder();
  return folder + (path.empty() || path[0] != '\\' ? "\\" : "") + path;
}

// Shows the busy cursor while a long file operation runs, and the cursor
// that was there before afterwards.
class CBusyCursor {
 public:
  CBusyCursor() : m_previous(SetCursor(LoadCursorA(nullptr, IDC_APPSTARTING))) {}
  ~CBusyCursor() { SetCursor(m_previous); }
  CBusyCursor(const CBusyCursor&) = delete;
  CBusyCursor& operator=(const CBusyCursor&) = delete;

 private:
  HCURSOR m_previous;
};

std::string SpecialFolderText(int csidl) {
  char path[MAX_PATH] = {};
  return SHGetSpecialFolderPathA(RPMainWindow(), path, csidl, FALSE) ? std::string(path) : std::string();
}
}  // namespace

// ---- Dispatch --------------------------------------------------------------------------

void CRPSystemCommands::HandleCommand(CScriptManager& manager, const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgDeleteAllGroups:
      // The group definitions are the manager's; the macros are the parser's.
      if (m_releaseMacros) m_releaseMacros();
      break;
    case kMsgRemoveVar: {
      std::string name = Text1(msg, 0);
      if (name.empty()) break;
      if (m_removeVariable) m_removeVariable(name);
      else m_removals.push_back(std::move(name));
      break;
    }
    case kMsgAddTailVar:
    case kMsgReplaceArray:
    case kMsgSetCharVar:
      HandleArrays(msg);
      break;
    case kMsgIntegerToString:
      HandleIntegerToString(msg);
      break;
    case kMsgSpawn:
      HandleSpawn(msg);
      break;
    case kMsgSpawnWait:
      HandleSpawnWait(msg);
      break;
    case kMsgCreateProcessWait:
      HandleCreateProcessWait(msg);
      break;
    case kMsgCreateProcess:
      HandleCreateProcess(msg);
      break;
    case kMsgShellExecute:
      HandleShellExecute(msg);
      break;
    case kMsgInternetCon:
      RunUpdater(manager, 0);
      break;
    case kMsgSetTitle:
      HandleSetTitle(manager, msg);
      break;
    case kMsgSetCdRom: {
      // Written without a text (no braces), the message changes nothing.
      const std::optional<std::string> drive =
          msg.m_param1.IsText() ? msg.GetString1(0, msg.GetSenderGroup()) : std::nullopt;
      if (drive && !drive->empty()) ProgramSettings().cdDrive = (*drive)[0];
      break;
    }
    case kMsgCopyFileToHd:
    case kMsgRemoveFile:
    case kMsgCopyDirFiles:
      HandleFiles(msg);
      break;
    case kMsgRemoveDir:
    case kMsgCreateDirectory:
    case kMsgChdir:
    case kMsgGetWindowsDir:
    case kMsgGetProgramsDir:
    case kMsgGetDesktopDir:
    case kMsgGetCurrentDir:
    case kMsgSearchExecutable:
    case kMsgChooseDirectory:
      HandleFolders(msg);
      break;
    case kMsgCreateShortcut:
      HandleShortcut(msg);
      break;
    case kMsgGetRegKeyValue:
    case kMsgSetRegKeyValue:
    case kMsgEraseRegKeyValue:
    case kMsgDeleteRegKey:
      HandleRegistry(msg);
      break;
    default:
      break;
  }
}

// ---- Variables and arrays ------------------------------------------------------------

void CRPSystemCommands::HandleArrays(const CMessageRecord& msg) {
  CRPInstancGrp* group = msg.GetSenderGroup();
  switch (msg.m_id) {
    case kMsgAddTailVar:
      AddTailArray(Text1(msg, 0), Text2(msg, 0), group);
      break;
    case kMsgReplaceArray:
      ReplaceArray(Text1(msg, 0), Text1(msg, 1), msg.GetLong1(2, group), ReadDecimal(Text1(msg, 3)), group);
      break;
    case kMsgSetCharVar:
      SetCharVar(Text1(msg, 0), msg.GetLong1(1, group), Text1(msg, 2), group);
      break;
    default:
      break;
  }
}

void CRPSystemCommands::HandleIntegerToString(const CMessageRecord& msg) {
  CRPInstancGrp* group = msg.GetSenderGroup();
  // Normally "&Count": the receiver reads the variable. A plain word is a
  // number or, failing that, the name of an integer variable.
  RPValue value = msg.GetValue1(0, group);
  int32_t number = value.AsInt();
  if (const std::string* text = value.AsText()) {
    if (!IsNumericName(*text, &number)) number = GetValInt(*text, group).AsInt();
  }
  SetResult(msg, Text2(msg, 0), std::to_string(number));
}

// ---- Files and folders -------------------------------------------------------------------

void CRPSystemCommands::HandleFiles(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgCopyFileToHd: {
      const std::string source = FromProgramFolder(Text1(msg, 0));
      const std::string target = Text1(msg, 1);
      bool copied = FitsPathBuffer(source) && FitsPathBuffer(target) &&
                    zwin::SafeCopyFile(source, target, false);
      if (copied) zwin::SafeSetAttributes(target, zwin::kAttributeArchive);
      SetResult(msg, Text1(msg, 2), copied ? "1" : "0");
      break;
    }
    case kMsgRemoveFile: {
      const std::string file = Text1(msg, 0);
      if (file.empty() || !FitsPathBuffer(file)) break;
      zwin::SafeSetAttributes(file, zwin::kAttributeArchive);
      zwin::SafeDeleteFile(file);
      break;
    }
    case kMsgCopyDirFiles: {
      const std::string target = Text1(msg, 0);
      const std::string source = FromProgramFolder(Text1(msg, 1));
      if (target.empty() || !FitsPathBuffer(target) || !FitsPathBuffer(source)) break;
      CBusyCursor busy;
      zwin::CopyDirectoryTree(target, source);
      break;
    }
    default:
      break;
  }
}

void CRPSystemCommands::HandleFolders(const CMessageRecord& msg) {
  const std::string first = Text1(msg, 0);
  switch (msg.m_id) {
    case kMsgRemoveDir:
      // Drive roots, the Windows folder and the folders that hold the
      // current one are refused; links are removed, never followed.
      if (!first.empty() && FitsPathBuffer(first)) {
        CBusyCursor busy;
        zwin::RemoveDirectoryTree(first);
      }
      break;
    case kMsgCreateDirectory:
      if (!first.empty() && FitsPathBuffer(first)) zwin::CreateDirectoryTree(first);
      break;
    case kMsgChdir:
      if (!first.empty() && FitsPathBuffer(first)) zwin::SetCurrentDosDirectory(first);
      break;
    case kMsgGetWindowsDir:
      SetResult(msg, first, SystemServices().WindowsFolder());
      break;
    case kMsgGetProgramsDir:
      SetResult(msg, first, SpecialFolderText(CSIDL_PROGRAMS));
      break;
    case kMsgGetDesktopDir:
      SetResult(msg, first, SpecialFolderText(CSIDL_DESKTOPDIRECTORY));
      break;
    case kMsgGetCurrentDir:
      SetResult(msg, first, zwin::CurrentDosDirectory());
      break;
    case kMsgSearchExecutable: {
      // Only the fixed drives of the drive map, without following links,
      // with a depth and an entry limit; the name must be a plain file name.
      std::string found;
      if (!first.empty() && FitsPathBuffer(first))
        found = zwin::SearchDrivesForFile(first, {DRIVE_FIXED, DRIVE_NO_ROOT_DIR}, kSearchDepth, kSearchEntries);
      SetResult(msg, Text1(msg, 1), found);
      break;
    }
    case kMsgChooseDirectory: {
      // The prompt is only ever a title; the initial folder goes through the
      // drive map, and so does the answer.
      const std::string chosen = zwin::ChooseFolder(first, Text1(msg, 2));
      SetResult(msg, Text1(msg, 1), chosen);
      break;
    }
    default:
      break;
  }
}

void CRPSystemCommands::HandleShortcut(const CMessageRecord& msg) {
  zwin::Shortcut shortcut;
  shortcut.target = Text1(msg, 0);
  const std::string file = Text1(msg, 1);
  shortcut.arguments = Text1(msg, 2);
  shortcut.workingDirectory = Text1(msg, 3);
  shortcut.icon = Text1(msg, 4);
  // A name without a drive is a plain file name placed on the desktop; a
  // relative path is refused, and line breaks never reach the file.
  if (file.empty() || !FitsPathBuffer(file)) return;
  zwin::SaveShortcut(file, shortcut);
}

// ---- The registry ------------------------------------------------------------------------

namespace {
HKEY RegistryRoot(int32_t root) {
  switch (root) {
    case 0: return HKEY_CLASSES_ROOT;
    case 1: return HKEY_CURRENT_USER;
    case 2: return HKEY_LOCAL_MACHINE;
    case 3: return HKEY_USERS;
    default: return nullptr;
  }
}

std::string ReadRegistryValue(HKEY root, const std::string& path, const std::string& name) {
  HKEY key = nullptr;
  if (root == nullptr || RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != 0) return std::string();
  char data[256] = {};
  DWORD size = 255;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data), &size);
  RegCloseKey(key);
  if (result != 0) return std::string();
  return std::string(data, strnlen(data, std::min<size_t>(size, 255)));
}

void WriteRegistryValue(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  char keyClass[] = "CSTRING";
  if (root == nullptr || RegCreateKeyExA(root, path.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                         nullptr, &key, &disposition) != 0)
    return;
  if (RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                     static_cast<DWORD>(text.size())) == 0)
    RegFlushKey(key);
  RegCloseKey(key);
}

void EraseRegistryValue(HKEY root, const std::string& path, const std::string& name) {
  if (root == nullptr) return;
  HKEY key = nullptr;
  if (!name.empty()) {
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != 0) return;
    if (RegDeleteValueA(key, name.c_str()) == 0) RegFlushKey(key);
    RegCloseKey(key);
    return;
  }
  // No value name: the last component of the path is deleted as a subkey of
  // the rest (of the root itself when there is no backslash). A key that
  // still has subkeys, and a root, are never deleted.
  const size_t cut = path.rfind('\\');
  const std::string parent = cut == std::string::npos ? std::string() : path.substr(0, cut);
  const std::string subkey = cut == std::string::npos ? path : path.substr(cut + 1);
  if (subkey.empty()) return;
  if (parent.empty()) {
    if (RegDeleteKeyA(root, subkey.c_str()) == 0) RegFlushKey(root);
    return;
  }
  if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS, &key) != 0) return;
  if (RegDeleteKeyA(key, subkey.c_str()) == 0) RegFlushKey(key);
  RegCloseKey(key);
}
}  // namespace

void CRPSystemCommands::HandleRegistry(const CMessageRecord& msg) {
  CRPInstancGrp* group = msg.GetSenderGroup();
  HKEY root = RegistryRoot(msg.GetLong1(0, group));
  const std::string path = Text1(msg, 1);
  switch (msg.m_id) {
    case kMsgGetRegKeyValue:
      SetResult(msg, Text1(msg, 3), ReadRegistryValue(root, path, Text1(msg, 2)));
      break;
    case kMsgSetRegKeyValue:
      WriteRegistryValue(root, path, Text1(msg, 2), Text1(msg, 3));
      break;
    case kMsgEraseRegKeyValue:
      if (!path.empty()) EraseRegistryValue(root, path, Text1(msg, 2));
      break;
    case kMsgDeleteRegKey:
      if (root != nullptr && !path.empty() && RegDeleteKeyA(root, path.c_str()) == 0) RegFlushKey(root);
      break;
    default:
      break;
  }
}
