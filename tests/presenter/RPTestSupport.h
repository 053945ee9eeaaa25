// Test doubles for the presentation program: probe objects that record what
// reaches them, a recording message sink, an exit hook that records instead of
// ending the test program, and scripted variables and filters.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CRPObject.h"
#include "CRPRegistry.h"
#include "IRPMessageSink.h"
#include "IRPScriptServices.h"

// One delivery seen by a probe.
struct CDelivery {
  std::string receiver;
  int32_t id;
};

// An object that records every message it receives, then lets the base
// handler act on it. An optional reaction runs first.
class CProbe : public CRPObject {
 public:
  CProbe(std::string name, std::vector<CDelivery>* log, uint16_t kind = kKindZone)
      : m_name(std::move(name)), m_log(log) {
    m_kind = kind;
  }
  void ReceiveMessage(const CMessageRecord& msg) override {
    if (m_log != nullptr) m_log->push_back({m_name, msg.m_id});
    if (m_onReceive) m_onReceive(msg);
    CRPObject::ReceiveMessage(msg);
  }
  void Update() override { ++m_updates; }

  std::string m_name;
  std::vector<CDelivery>* m_log;
  std::function<void(const CMessageRecord&)> m_onReceive;
  int m_updates = 0;
};

// A group instance that records its messages like a probe.
class CProbeGroup : public CRPInstancGrp {
 public:
  CProbeGroup(std::string name, std::vector<CDelivery>* log, std::shared_ptr<CGroupDefinition> def)
      : CRPInstancGrp(std::move(def)), m_name(std::move(name)), m_log(log) {}
  void ReceiveMessage(const CMessageRecord& msg) override {
    if (m_log != nullptr) m_log->push_back({m_name, msg.m_id});
    CRPObject::ReceiveMessage(msg);
  }
  std::string m_name;
  std::vector<CDelivery>* m_log;
};

struct CShownBox {
  std::string text;
  std::string caption;
  uint32_t type;
};

class CRecordingSink : public IRPMessageSink {
 public:
  int32_t ShowBox(const std::string& text, const std::string& caption, uint32_t type) override {
    boxes.push_back({text, caption, type});
    return answer;
  }
  std::vector<CShownBox> boxes;
  int32_t answer = kIdOk;
};

// The texts of the boxes shown, with CR LF flattened to LF.
inline std::vector<std::string> FlatBoxTexts(const CRecordingSink& sink) {
  std::vector<std::string> texts;
  for (const CShownBox& box : sink.boxes) {
    std::string flat;
    for (char c : box.text)
      if (c != '\r') flat += c;
    texts.push_back(flat);
  }
  return texts;
}

class CRecordingTerminator : public IRPTerminator {
 public:
  void ReleaseCursorClip() override { ++clipReleases; }
  void ExitProcess(int32_t code) override { exitCodes.push_back(code); }
  void PostDestroy() override { ++destroysPosted; }
  int clipReleases = 0;
  int destroysPosted = 0;
  std::vector<int32_t> exitCodes;
};

// Variables in a map keyed by (context, name); filters answered by a callback.
class CFakeScriptServices : public IRPScriptServices {
 public:
  using Key = std::pair<const CRPInstancGrp*, std::string>;
  RPValue ReadVariable(const std::string& name, CRPInstancGrp* group) override {
    auto it = ints.find({group, name});
    return it == ints.end() ? RPValue() : RPValue(it->second);
  }
  std::optional<std::string> ReadVariableText(const std::string& name, CRPInstancGrp* group) override {
    auto it = texts.find({group, name});
    if (it != texts.end()) return it->second;
    return std::nullopt;
  }
  void SetValInt(const std::string& name, CRPInstancGrp* group, int32_t value) override {
    ints[{group, name}] = value;
  }
  void AssignVariable(const std::string& name, const std::string& value, CRPInstancGrp* group) override {
    texts[{group, name}] = value;
  }
  int32_t Evaluate(const std::string& expression, CRPInstancGrp* group) override {
    evaluations.push_back({group, expression});
    return filter ? filter(expression, group) : 0;
  }
  std::map<Key, int32_t> ints;
  std::map<Key, std::string> texts;
  std::vector<Key> evaluations;
  std::function<int32_t(const std::string&, CRPInstancGrp*)> filter;
};

// A fresh registry with the doubles installed, for one test.
class CPresenterTest : public ::testing::Test {
 public:
  CPresenterTest() {
    CRPErrorManager::SetMessageSink(&m_sink);
    CRPErrorManager::SetTerminator(&m_terminator);
    m_registry.SetScriptServices(&m_services);
  }
  ~CPresenterTest() override {
    CRPErrorManager::SetMessageSink(nullptr);
    CRPErrorManager::SetTerminator(nullptr);
  }

  // A top-level probe owned by the registry.
  CProbe* AddProbe(const std::string& name, int16_t id, bool active = true, uint16_t kind = kKindZone) {
    auto* probe = new CProbe(name, &m_log, kind);
    probe->m_id = id;
    probe->m_active = probe->m_savedActive = active ? 1 : 0;
    m_registry.RegisterTopLevel(probe);
    return probe;
  }
  // A group instance of the definition, registered at top level.
  CProbeGroup* AddGroup(const std::string& name, int16_t id, const std::shared_ptr<CGroupDefinition>& def,
                        bool active = true) {
    auto* group = new CProbeGroup(name, &m_log, def);
    group->m_id = id;
    group->m_active = group->m_savedActive = active ? 1 : 0;
    m_registry.RegisterTopLevel(group);
    return group;
  }
  // A probe registered as member id of the group.
  CProbe* AddMember(const std::string& name, CRPInstancGrp* group, int16_t id, bool active = true,
                    uint16_t kind = kKindZone) {
    auto* probe = new CProbe(name, &m_log, kind);
    probe->m_id = id;
    probe->m_active = probe->m_savedActive = active ? 1 : 0;
    m_registry.RegisterMember(probe, group);
    return probe;
  }
  std::shared_ptr<CGroupDefinition> AddDefinition(int32_t number) {
    auto def = std::make_shared<CGroupDefinition>(number);
    m_registry.AddGroupDefinition(def);
    return def;
  }
  std::vector<std::string> Receivers() const {
    std::vector<std::string> names;
    for (const CDelivery& d : m_log) names.push_back(d.receiver);
    return names;
  }
  static std::string NameOf(CRPObject* object) {
    if (auto* p = dynamic_cast<CProbe*>(object)) return p->m_name;
    if (auto* g = dynamic_cast<CProbeGroup*>(object)) return g->m_name;
    return object ? "?" : "(deleted)";
  }
  static std::vector<std::string> Names(const std::vector<CRPObjectRef>& refs) {
    std::vector<std::string> names;
    for (const CRPObjectRef& r : refs) names.push_back(NameOf(r.Get()));
    return names;
  }

  std::vector<CDelivery> m_log;
  CRecordingSink m_sink;
  CRecordingTerminator m_terminator;
  CFakeScriptServices m_services;
  CRPRegistry m_registry;
};
