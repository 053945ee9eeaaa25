// A fixture with the script engine as the program builds it: the registry
// with the system object, the script manager and the main interpreter, the
// global variables, the message table and the object factories, and a drive
// Q: in a temporary folder for script files. Boxes and exits are recorded.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CFileSystem.h"
#include "CInterpRPObject.h"
#include "CMessageTable.h"
#include "CRPInstancGrp.h"
#include "CRPScriptServices.h"
#include "CRPSystem.h"
#include "CScriptInterpretor.h"
#include "CScriptManager.h"
#include "CScriptParser.h"
#include "NameServices.h"
#include "ProgramSettings.h"
#include "RPTestSupport.h"
#include "ScriptVariables.h"
#include "win/drives.h"

class CScriptFileTest : public ::testing::Test {
 public:
  CScriptFileTest() {
    CRPErrorManager::SetMessageSink(&m_sink);
    CRPErrorManager::SetTerminator(&m_terminator);
    CGenArray::SetStrictNames(false);
    CRPInstancGrp::DefaultInitOnCall() = 1;
    char pattern[] = "/tmp/reelplay-script-XXXXXX";
    m_base = mkdtemp(pattern);
    std::filesystem::create_directories(m_base + "/Q");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', m_base + "/Q", DRIVE_FIXED);
    ResetFileSystems();
    RegisterMessageDefinitions(MessageDefinitions());
    RegisterObjectFactories(ObjectFactories());
    m_system = new CRPSystem();
    m_manager = new CScriptManager();
    m_interpreter = new CScriptInterpretor(true);
    for (CRPObject* object : {static_cast<CRPObject*>(m_system), static_cast<CRPObject*>(m_manager),
                              static_cast<CRPObject*>(m_interpreter)})
      m_registry.RegisterTopLevel(object);
    m_registry.AddToUpdateList(m_system);
    m_registry.AddToUpdateList(m_manager);
    Globals().Insert(CVarEntry::MakeInteger("UserControl", 1));
  }
  ~CScriptFileTest() override {
    m_registry.ClearQueue();
    delete m_interpreter;
    delete m_manager;
    delete m_system;
    ScriptMacros().Clear();
    KeyModifiers() = CRPKeyModifiers();
    CGenArray::SetStrictNames(false);
    CRPInstancGrp::DefaultInitOnCall() = 1;
    ResetFileSystems();
    ProgramSettings() = CRPProgramSettings();
    NameSettings() = CRPNameSettings();
    zwin::DriveMap::Get().Clear();
    std::filesystem::remove_all(m_base);
    CRPErrorManager::SetMessageSink(nullptr);
    CRPErrorManager::SetTerminator(nullptr);
  }

  // Writes a file on drive Q: and returns its name as scripts give it.
  std::string Put(const std::string& name, const std::string& bytes) {
    std::ofstream(m_base + "/Q/" + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return "Q:\\" + name;
  }
  // Loads a script text written to Q:\test.rps; true when it parsed.
  bool Load(const std::string& text, const std::string& name = "test.rps") {
    return m_interpreter->LoadScript(Put(name, text));
  }

  // One tick of the program at the manual time.
  void Tick(uint32_t advanceMs = 10) {
    m_now += advanceMs;
    m_registry.SetTickTime(m_now);
    m_registry.DeliverQueuedMessages();
    m_registry.UpdateObjects();
  }
  void Ticks(int count, uint32_t advanceMs = 10) {
    for (int i = 0; i < count; ++i) Tick(advanceMs);
  }
  // Runs action 0 as the start-up does.
  void RunActionZero() {
    CRPObject::SendMsg(kMsgRunAction, kIdInterpreter, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false,
                       RPValue(0));
  }

  CGenArray& Globals() { return m_services.Globals(); }
  int32_t IntOf(const std::string& name) { return GetValInt(name, nullptr).AsInt(); }
  std::string TextOf(const std::string& name) { return GetValTxt(name, nullptr); }
  CRPObject* Object(int16_t id) { return m_registry.GetObjectById(id, nullptr); }
  std::vector<std::string> BoxTexts() const { return FlatBoxTexts(m_sink); }
  const std::vector<int32_t>& ExitCodes() const { return m_terminator.exitCodes; }

  std::string m_base;
  uint32_t m_now = 1000;
  CRecordingSink m_sink;
  CRecordingTerminator m_terminator;
  CRPRegistry m_registry;
  CRPScriptServices m_services;
  CRPSystem* m_system = nullptr;
  CScriptManager* m_manager = nullptr;
  CScriptInterpretor* m_interpreter = nullptr;
};
