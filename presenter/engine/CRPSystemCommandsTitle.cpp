// SETTITLE with the installation's ini file and the single instance, and the
// product's updater with its restart and patch checks.
#include <chrono>
#include <clocale>
#include <thread>

#include "CDataFile.h"
#include "CGenArray.h"
#include "CRPErrorManager.h"
#include "CRPInstallIni.h"
#include "CRPSystemCommands.h"
#include "CRPUpdaterAllowList.h"
#include "ProgramSettings.h"
#include "RPMainWindow.h"
#include "RPStrings.h"
#include "ScriptVariables.h"
#include "StringTable.h"

namespace {
// SrcDataPath: a path on the CD-ROM drive becomes the current folder (a path
// with a drive of its own when the CD-ROM drive is the current one).
void EnterSourceDataPath(const std::string& value) {
  const char cd = AsciiToUpper(ProgramSettings().cdDrive);
  const std::string path = zwin::DriveMap::Get().CurrentDrive() == cd ? value : std::string(1, cd) + ":" + value;
  zwin::SetCurrentDosDirectory(path);
}

// Starts a program of the folder with the arguments. The program must lie
// inside the folder once every link is resolved, and be on the allow-list;
// a name without an extension is also tried with ".exe", as the platform's
// loader does.
zwin::ChildProcessPtr StartAllowedProgram(const CRPUpdaterAllowList& allowList, const std::string& folder,
                                          const std::string& name, const std::vector<std::string>& args) {
  std::string hostFolder;
  if (folder.empty() || !zwin::DriveMap::Get().Translate(folder, hostFolder)) return nullptr;
  const std::string prefix = folder.back() == '\\' ? folder : folder + "\\";
  for (const std::string& candidate : {prefix + name, prefix + name + ".exe"}) {
    std::string host;
    DWORD error = 0;
    if (!zwin::ResolveProgram(candidate, host, error)) continue;
    if (!CRPUpdaterAllowList::LiesInside(host, hostFolder)) {
      zwin::SystemConfig::Log("updater: program outside its folder refused: " + host);
      return nullptr;
    }
    if (!allowList.AllowsHost(host, false)) {
      zwin::SystemConfig::Log("updater: program not on the allow-list refused: " + host);
      return nullptr;
    }
    zwin::LaunchRequest request;
    request.argv.push_back(host);
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    return zwin::Launcher().Launch(request, error);
  }
  return nullptr;
}
}  // namespace

bool CRPSystemCommands::ReadInstallIni(const std::string& product, std::string& reason) {
  CRPInstallIni ini;
  if (!ini.Load()) {
    reason = "cannot read the installation's ini file: " + CDiskHandle::DescribeOpenFailure(CRPInstallIni::FilePath().c_str());
    return false;
  }
  if (!ini.HasInstalledProducts()) {
    reason = "the installation's ini file has no [INSTALLED PRODUCTS] section";
    return false;
  }
  const CRPInstallIni::Product found = ini.Find(product);
  if (!found.listed) {
    reason = "the product \"" + product + "\" is not listed under [INSTALLED PRODUCTS]";
    return false;
  }
  m_updaterValid = ini.UpdaterValid();
  m_updaterFolder = ini.UpdaterFolder();
  CRPProgramSettings& settings = ProgramSettings();
  if (found.language) settings.language = *found.language;
  if (found.directory) settings.installFolder = *found.directory;
  if (found.srcDataPath) EnterSourceDataPath(*found.srcDataPath);
  return true;
}

void CRPSystemCommands::HandleSetTitle(CScriptManager& manager, const CMessageRecord& msg) {
  const std::string title = Text1(msg, 0);
  m_product = Text2(msg, 0);
  CRPProgramSettings& settings = ProgramSettings();
  settings.windowTitle = title;
  if (HWND window = RPMainWindow()) SetWindowTextA(window, Cp1252ToUtf8(title).c_str());

  if (std::string reason; !ReadInstallIni(m_product, reason)) {
    CRPErrorManager::ShowMessage(kMbOk | kMbIconStop, kStrNotInstalled, kStrErreur);
    CRPErrorManager::ReportFile(CRPInstallIni::FilePath(), reason);
    CScriptManager::Quit(false);
    return;
  }
  if (m_updaterValid) {
    PatchCheck();
    RestartCheck(manager, 0);
  }
  std::setlocale(LC_ALL, settings.language.c_str());
  // Asking again for the product this process holds succeeds: a second
  // SETTITLE never finds its own instance.
  if (!zwin::AcquireSingleInstance(m_product)) CScriptManager::Quit(true);
  if (!settings.installFolder) settings.installFolder = std::string();
  if (CGenArray* globals = GlobalVariables()) {
    globals->Insert(CVarEntry::MakeText("PathName", *settings.installFolder));
    globals->Insert(CVarEntry::MakeText("QRDPathName", m_updaterFolder.value_or(std::string())));
  }
}

void CRPSystemCommands::RunUpdater(CScriptManager& manager, int depth) {
  // The restart check runs the updater again once it has renamed the new
  // one; a few rounds at most.
  if (!m_updaterFolder || m_updaterFolder->empty() || depth > 2 || CRPErrorManager::IsQuitting()) return;
  CRPObject::SendMsg(kMsgPause, kIdScriptManager, nullptr, kReceiverEverybody, CReceiverGroup::TopLevel(), false);
  manager.Flush();
  m_updaterDone->store(false);

  CRPUpdaterAllowList allowList;
  allowList.Load();
  const std::string window = std::to_string(reinterpret_cast<uintptr_t>(RPMainWindow()));
  zwin::ChildProcessPtr updater = StartAllowedProgram(allowList, *m_updaterFolder, "startup",
                                                      {m_product, window, ProgramSettings().language});
  if (updater) {
    WatchChild(updater, false);
    if (!PumpMessagesUntil([&] { return m_updaterDone->load() || updater->Ended(); })) return;
  }
  RestartCheck(manager, depth);
  PatchCheck();
}

void CRPSystemCommands::RestartCheck(CScriptManager& manager, int depth) {
  if (!m_updaterFolder || m_updaterFolder->empty() || CRPErrorManager::IsQuitting()) return;
  const std::string& folder = *m_updaterFolder;
  const std::string fresh = folder + "StartUp2.exe";
  const std::string current = folder + "StartUp.exe";
  // No signature check exists here: only a file on the allow-list counts as
  // valid, and without the list nothing is renamed.
  CRPUpdaterAllowList allowList;
  if (!allowList.Load() || !allowList.Allows(fresh, true)) return;
  for (int attempt = 0; attempt < kDeleteTries; ++attempt) {
    if (zwin::SafeGetAttributes(current) == zwin::kInvalidAttributes || zwin::SafeDeleteFile(current)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kDeleteRetryMs));
  }
  if (zwin::SafeGetAttributes(current) != zwin::kInvalidAttributes) {
    zwin::SystemConfig::Log("updater: the old updater cannot be deleted: " + current);
    return;
  }
  if (!zwin::SafeMoveFile(fresh, current)) return;
  RunUpdater(manager, depth + 1);
}

void CRPSystemCommands::PatchCheck() {
  if (!m_updaterFolder || m_updaterFolder->empty() || CRPErrorManager::IsQuitting()) return;
  const std::string fresh = *m_updaterFolder + m_product + "\\" + m_product + "2.exe";
  CRPUpdaterAllowList allowList;
  if (!allowList.Load() || !allowList.Allows(fresh, true)) return;
  const std::string install = ProgramSettings().installFolder.value_or(std::string());
  // The patch program replaces this program's file by the new one and starts
  // it with this program's command line: three arguments, never one string.
  zwin::ChildProcessPtr patch =
      StartAllowedProgram(allowList, install, "patchexe", {install + m_product + ".exe", fresh, m_commandLine});
  if (patch) CScriptManager::Quit(true);
}
