// A fixture with the real script manager: the registry with the manager on
// its update list, the script language (global variables, expressions), the
// message table, and a manual clock. Actions are built in code from the
// message table, as the script parser builds them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CMessageTable.h"
#include "CRPInstancGrp.h"
#include "CRPScriptServices.h"
#include "CScriptManager.h"
#include "RPTestSupport.h"
#include "ScriptVariables.h"

class CExecutorTest : public ::testing::Test {
 public:
  CExecutorTest() {
    CRPErrorManager::SetMessageSink(&m_sink);
    CRPErrorManager::SetTerminator(&m_terminator);
    CGenArray::SetStrictNames(false);
    CRPInstancGrp::DefaultInitOnCall() = 1;
    RegisterMessageDefinitions(MessageDefinitions());
    m_manager = new CScriptManager();
    m_registry.RegisterTopLevel(m_manager);
    m_registry.AddToUpdateList(m_manager);
  }
  ~CExecutorTest() override {
    delete m_manager;
    CGenArray::SetStrictNames(false);
    CRPInstancGrp::DefaultInitOnCall() = 1;
    CRPErrorManager::SetMessageSink(nullptr);
    CRPErrorManager::SetTerminator(nullptr);
  }

  // A message statement as the parser makes it: the definition builds it
  // from the words (nullopt: written without braces), then the receiver.
  static std::shared_ptr<CStatement> Msg(const std::string& name, std::optional<CTokenList> tokens,
                                         int16_t receiverId, CReceiverGroup group = CReceiverGroup::TopLevel(),
                                         bool groupSet = true) {
    const CInterpMessage* definition = MessageDefinitions().Find(name);
    EXPECT_NE(definition, nullptr) << name;
    if (definition == nullptr) return nullptr;
    std::unique_ptr<CActionStatement> statement = definition->BuildStatement(tokens ? &*tokens : nullptr);
    EXPECT_TRUE(statement) << name;
    if (!statement) return nullptr;
    statement->Record().m_receiverId = receiverId;
    statement->Record().m_receiverGroup = group;
    statement->m_receiverGroupSet = groupSet;
    return CStatement::Message(std::move(statement));
  }
  static std::shared_ptr<CStatement> Op(const std::string& name, const std::string& value) {
    return CStatement::Operation(name, value);
  }

  // Adds an action to the global list, or to a group definition's list.
  std::shared_ptr<CAction> Define(int32_t number, const std::vector<std::shared_ptr<CStatement>>& statements,
                                  CGroupDefinition* definition = nullptr) {
    auto action = std::make_shared<CAction>(number);
    for (const auto& statement : statements) action->Append(statement);
    (definition != nullptr ? definition->m_actions : m_manager->Actions()).Append(action);
    return action;
  }

  // The run-action request of a zone or the interpreter: runs at the next tick.
  void Request(int32_t number, int16_t senderId = kIdInterpreter, CRPInstancGrp* senderGroup = nullptr) {
    CRPObject::SendMsg(kMsgRunAction, senderId, senderGroup, kIdScriptManager, CReceiverGroup::TopLevel(), false,
                       number);
  }

  // One tick of the main loop: the clock moves on, the queue is delivered,
  // the objects on the update list (the manager among them) are updated.
  void Tick(uint32_t advanceMs = 10) {
    ++m_ticks;
    m_now += advanceMs;
    m_registry.SetTickTime(m_now);
    m_registry.DeliverQueuedMessages();
    m_registry.UpdateObjects();
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }

  CGenArray& Globals() { return m_services.Globals(); }
  void Int(const std::string& name, int32_t value) { Globals().Insert(CVarEntry::MakeInteger(name, value)); }
  void Text(const std::string& name, const std::string& text) { Globals().Insert(CVarEntry::MakeText(name, text)); }
  int32_t IntOf(const std::string& name, CRPInstancGrp* group = nullptr) { return GetValInt(name, group).AsInt(); }
  std::string TextOf(const std::string& name, CRPInstancGrp* group = nullptr) { return GetValTxt(name, group); }

  // A top-level probe that records its deliveries with the tick number.
  CProbe* AddProbe(const std::string& name, int16_t id, bool active = true) {
    auto* probe = new CProbe(name, &m_log);
    probe->m_id = id;
    probe->m_active = probe->m_savedActive = active ? 1 : 0;
    probe->m_onReceive = [this, name](const CMessageRecord& msg) { m_arrivals.push_back({name, msg.m_id, m_ticks}); };
    m_registry.RegisterTopLevel(probe);
    return probe;
  }

  std::vector<std::string> BoxTexts() const { return FlatBoxTexts(m_sink); }

  struct CArrival {
    std::string receiver;
    int32_t id;
    int tick;
    bool operator==(const CArrival&) const = default;
  };

  std::vector<CDelivery> m_log;
  std::vector<CArrival> m_arrivals;
  int m_ticks = 0;
  uint32_t m_now = 1000;
  CRecordingSink m_sink;
  CRecordingTerminator m_terminator;
  CRPRegistry m_registry;
  CRPScriptServices m_services;
  CScriptManager* m_manager = nullptr;
};

inline std::ostream& operator<<(std::ostream& out, const CExecutorTest::CArrival& a) {
  return out << "{" << a.receiver << ", " << a.id << ", tick " << a.tick << "}";
}
