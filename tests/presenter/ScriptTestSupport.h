// A fixture with the real script language: a registry with a script manager
// stand-in (so fatal errors reach the exit hook), the script services with
// their global table and built-ins, and a scripted double of the machine's
// services (registry, ini files, shortcuts, windows, clock).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Builtins.h"
#include "CExpression.h"
#include "CGenArray.h"
#include "CRPScriptServices.h"
#include "IRPSystemServices.h"
#include "ProgramSettings.h"
#include "RPStrings.h"
#include "RPTestSupport.h"
#include "ScriptVariables.h"

// Machine services for scripts: each call records its effect in a public field or answers from the
// public maps, which a test fills before it runs a script.
class CFakeSystemServices : public IRPSystemServices {
 public:
  int32_t SetWallpaper(const std::string& path) override {
    wallpapers.push_back(path);
    return wallpaperResult;
  }
  void SetScreenSaverActive(bool active) override { screenSaverActive = active; }
  void RefreshDesktopIcons() override { ++desktopRefreshes; }
  std::optional<std::string> ReadRegistryText(int32_t root, const std::vector<std::string>& keys,
                                              const std::string& valueName, uint32_t maxBytes) override {
    // The lookup goes through RegistryKey, so root, key path and value name match ignoring case,
    // and the stored text is cut to maxBytes.
    auto it = registry.find(RegistryKey(root, keys, valueName));
    if (it == registry.end()) return std::nullopt;
    return it->second.substr(0, maxBytes);
  }
  bool WriteRegistryText(int32_t root, const std::vector<std::string>& keys, const std::string& valueName,
                         const std::string& data) override {
    // The key path with an empty value name must have been added with AddKey, otherwise the write
    // fails and stores nothing.
    std::string path = RegistryKey(root, keys, "");
    if (!existingKeys.count(path)) return false;  // keys are opened, never created
    registry[RegistryKey(root, keys, valueName)] = data;
    return true;
  }
  std::string ReadIniText(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue) override {
    // Ini entries are keyed by file|section|key in lower case, and an absent entry gives
    // defaultValue.
    auto it = ini.find(AsciiLower(file + "|" + section + "|" + key));
    return it == ini.end() ? defaultValue : it->second;
  }
  bool WriteIniText(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) override {
    ini[AsciiLower(file + "|" + section + "|" + key)] = value;
    return true;
  }
  std::string WindowsFolder() override { return "C:\\WINDOWS"; }
  std::string SystemFolder() override { return "C:\\WINDOWS\\SYSTEM"; }
  std::string ProgramFolder() override { return "C:\\PROG"; }
  bool FindTopLevelWindow(const std::string& name) override { return windows.count(name) != 0; }
  bool CanCreateFilterGraph() override { return filterGraph; }
  std::optional<std::string> ReadShortcutTarget(const std::string& file) override {
    auto it = shortcuts.find(file);
    if (it == shortcuts.end()) return std::nullopt;
    return it->second;
  }
  // The clock stays at now until a test changes it.
  int64_t CurrentTime() override { return now; }

  // Builds root\key1\key2|value in lower case; AddKey passes an empty value name to mark the key
  // itself.
  static std::string RegistryKey(int32_t root, const std::vector<std::string>& keys, const std::string& value) {
    std::string path = std::to_string(root);
    for (const std::string& k : keys) path += "\\" + k;
    return AsciiLower(path + "|" + value);
  }
  void AddKey(int32_t root, const std::vector<std::string>& keys) { existingKeys.insert(RegistryKey(root, keys, "")); }

  std::vector<std::string> wallpapers;
  // The value SetWallpaper returns; the path is recorded in wallpapers whatever this value is.
  int32_t wallpaperResult = 1;
  bool screenSaverActive = false;
  int desktopRefreshes = 0;
  std::set<std::string> existingKeys;
  std::map<std::string, std::string> registry;
  std::map<std::string, std::string> ini;
  std::set<std::string> windows;
  bool filterGraph = false;
  std::map<std::string, std::string> shortcuts;
  int64_t now = 1700000000;
};

class CScriptTest : public ::testing::Test {
 public:
  // Points the static error, terminator and system-service hooks at this fixture's members, clears
  // strict names and settings, and registers the built-ins into the globals.
  CScriptTest() {
    CRPErrorManager::SetMessageSink(&m_sink);
    CRPErrorManager::SetTerminator(&m_terminator);
    SetSystemServices(&m_system);
    CGenArray::SetStrictNames(false);
    ProgramSettings() = CRPProgramSettings();
    auto* manager = new CRPObject();
    manager->m_kind = kKindScriptManager;
    manager->m_id = kIdScriptManager;
    m_registry.RegisterTopLevel(manager);
    RegisterBuiltins(m_services.Globals());
  }
  // Clears every static hook, because each one points at a member of this fixture that dies with
  // it, and resets names and settings for the next test.
  ~CScriptTest() override {
    CGenArray::SetStrictNames(false);
    ProgramSettings() = CRPProgramSettings();
    SetSystemServices(nullptr);
    CRPErrorManager::SetMessageSink(nullptr);
    CRPErrorManager::SetTerminator(nullptr);
  }

  CGenArray& Globals() { return m_services.Globals(); }
  // Int, Text, Ints and Texts insert globals directly, without running a script.
  void Int(const std::string& name, int32_t value) { Globals().Insert(CVarEntry::MakeInteger(name, value)); }
  void Text(const std::string& name, const std::string& text) { Globals().Insert(CVarEntry::MakeText(name, text)); }
  void Ints(const std::string& name, std::vector<int32_t> values) {
    Globals().Insert(CVarEntry::MakeIntArray(name, std::move(values)));
  }
  void Texts(const std::string& name, const std::vector<std::string>& texts) {
    Globals().Insert(CVarEntry::MakeTextArray(name, texts));
  }
  // group selects the instance in which the name is looked up; null reads the global.
  std::string TextOf(const std::string& name, CRPInstancGrp* group = nullptr) { return GetValTxt(name, group); }

  // Box texts with CR LF flattened to LF.
  std::vector<std::string> BoxTexts() const { return FlatBoxTexts(m_sink); }
  // Gives an empty text when no box was shown.
  std::string LastBox() const {
    auto texts = BoxTexts();
    return texts.empty() ? std::string() : texts.back();
  }
  std::string LastCaption() const { return m_sink.boxes.empty() ? std::string() : m_sink.boxes.back().caption; }
  // Forgets the boxes and exits so far, and allows the next quit.
  void ResetErrors() {
    m_sink.boxes.clear();
    m_terminator.exitCodes.clear();
    CRPErrorManager::SetTerminator(&m_terminator);
  }
  const std::vector<int32_t>& ExitCodes() const { return m_terminator.exitCodes; }

  CRecordingSink m_sink;
  CRecordingTerminator m_terminator;
  CFakeSystemServices m_system;
  CRPRegistry m_registry;
  CRPScriptServices m_services;
};
