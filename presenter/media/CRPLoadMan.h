// The load manager (id 16373): collects the objects that want to load their
// files while a script creates them, and loads them together once per tick
// in the order in which their files lie in the resource container, so that a
// CD-ROM is read front to back instead of seeking back and forth.
#pragma once

#include <cstdint>
#include <vector>

#include "CRPObject.h"

class CRPLoadMan : public CRPObject {
 public:
  static constexpr int32_t kMsgDisable = 228;  // loads happen at once
  static constexpr int32_t kMsgEnable = 229;   // loads wait for the next Update

  // Kind 31, the rectangle (0, 0, 0, 0), active, status 1, locked; queued mode.
  explicit CRPLoadMan(int16_t id = kIdLoadMan);
  ~CRPLoadMan() override;

  // Nothing for a null object. In immediate mode the object loads at once;
  // otherwise it waits for the next Update (once, however often it asks).
  void Request(CRPObject* object);
  // Loads every pending object, in container order when a container is open
  // and two or more wait, else in request order. Objects deleted since their
  // request are dropped; objects that ask while the pass runs wait for the
  // next one. Does nothing while a pass runs (a read's chunk callback may
  // come back here).
  void Update() override;
  // Due while objects wait to load.
  uint32_t MsUntilDue(uint32_t /*now*/) const override { return m_pending.empty() ? kNeverDue : 0; }
  // DISABLE and ENABLE; every other id is ignored.
  void ReceiveMessage(const CMessageRecord& msg) override;

  bool IsImmediate() const { return m_immediate; }
  size_t PendingCount() const { return m_pending.size(); }

 private:
  bool m_immediate = false;
  std::vector<CRPObjectRef> m_pending;  // weak: a killed object resolves to null
  bool m_busy = false;
};

// The tick's last step: Update of the load manager of the current registry,
// when it exists.
void UpdateLoadManager();
