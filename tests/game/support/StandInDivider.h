// A stand-in for the divider (entity type 1111; the mechanism is
// StandInEntities.h), labelled "divider": it records "Open", "Close",
// "Lock 1" / "Lock 0" and "GetStatus", and keeps the rules of IDivider.h:
// Open starts only from closed (true when it did), Lock(true) holds it shut
// until Lock(false), and it announces its removal. GetStatus keeps the
// record it was given and writes nothing into it.
#pragma once

#include "StandInEntities.h"
#include "entities/IDivider.h"

class StandInDivider : public StandInEntity, public IDivider {
 public:
  static constexpr int kTypeId = 1111;

  StandInDivider() { label = "divider"; }

  bool AnnounceRemoval() override { return true; }
  bool Open() override {
    Record("Open");
    if (m_open || m_locked) return false;
    m_open = true;
    return true;
  }
  void Close() override {
    Record("Close");
    m_open = false;
  }
  void Lock(bool lock) override {
    Record(lock ? "Lock 1" : "Lock 0");
    m_locked = lock;
    if (lock) m_open = false;
  }
  void GetStatus(DividerStatus* status) const override {
    const_cast<StandInDivider*>(this)->Record("GetStatus");
    lastStatus = status;
  }

  bool IsOpen() const { return m_open; }
  bool IsLocked() const { return m_locked; }
  mutable DividerStatus* lastStatus = nullptr;

 private:
  bool m_open = false;
  bool m_locked = false;
};
