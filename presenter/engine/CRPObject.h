// The base of every script-visible object: the system objects and every object
// a script creates. Objects never call each other for script work; they send
// message records that are delivered at the next tick (CRPRegistry).
//
// Moves keep the object's size, and an edge that would pass the 32-bit range
// stops at its limit (scripts may give any number), instead of overflowing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "CMessageRecord.h"
#include "RPIds.h"
#include "RPValue.h"

class CRPInstancGrp;

// The creation record of an object.
struct CObjectInit {
  int16_t id = -1;
  CRPInstancGrp* group = nullptr;
  int32_t left = -1;
  int32_t top = -1;
  int32_t right = -1;
  int32_t bottom = -1;
  uint8_t active = 1;
  uint8_t status = 1;
};

class CRPObject {
 public:
  // Id -1, no group, rectangle -1, active, status 1, everything else 0.
  CRPObject();
  explicit CRPObject(const CObjectInit& init);
  CRPObject(const CRPObject&) = delete;
  CRPObject& operator=(const CRPObject&) = delete;
  // Leaves every registry that refers to the object (lists, id and kind
  // tables, its group's member table, the handle table).
  virtual ~CRPObject();

  // The base handler (activation, status, position, variables, lock, shield,
  // suicide); derived classes handle their own ids first and pass the rest on.
  virtual void ReceiveMessage(const CMessageRecord& msg);
  // Called once after creation from parameters: flag 1 inside a group
  // definition, else 0; with 0 the saved active state takes the active one.
  virtual void Init(int32_t flag);
  virtual void Deactivate();
  virtual void Activate();
  virtual void SaveAndIce();
  virtual void Restore();
  // Once per tick for objects on the update list.
  virtual void Update() {}
  // How long from `now` (the clock's milliseconds) Update has nothing to do:
  // 0 when it has work at every tick, kNeverDue when only a message or input
  // can give it some. The main loop sleeps while no object is due; an object
  // that does not say is due at every tick.
  static constexpr uint32_t kNeverDue = UINT32_MAX;
  virtual uint32_t MsUntilDue(uint32_t /*now*/) const { return 0; }
  // A wait that has `remaining` milliseconds left, as MsUntilDue says it.
  static uint32_t DueIn(int64_t remaining) {
    return remaining <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(remaining, kNeverDue - 1));
  }
  virtual void Shield();
  virtual void Unshield();
  virtual void OnAppDeactivate() {}
  virtual void OnAppActivate() {}
  // The resource name of objects with data to load; null for none.
  virtual const char* GetLoadName() { return nullptr; }
  virtual int32_t Load() { return 0; }

  // Builds a record (no filter, no receivers yet) and queues it for the next
  // tick. A blocking record gets a fresh wait counter of -1, which is
  // returned; null for a record that does not block.
  static std::shared_ptr<int16_t> SendMsg(int32_t id, int16_t senderId, CRPInstancGrp* senderGroup,
                                          int16_t receiverId, CReceiverGroup receiverGroup,
                                          bool blocking, RPValue param1 = RPValue(),
                                          RPValue param2 = RPValue());
  // Appends a record to the message queue of the current registry.
  static void QueueMsg(std::unique_ptr<CMessageRecord> record);

  // Takes part in a blocking message: keeps its shared counter and counts it
  // up (-1 becomes 1). Nothing for a record that does not block.
  void Block(const CMessageRecord& msg);
  // Counts the kept counter down; at 0 it is forgotten.
  void Unblock();

  // The object's handle in the project's handle table (0 only when the table
  // is full); a handle kept after the object's deletion resolves to null.
  uint32_t Handle() const { return m_handle; }
  CRPObjectRef Ref() const { return CRPObjectRef(this); }
  static CRPObject* FromHandle(uint32_t handle);

  bool IsGroup() const { return m_kind == kKindGroup; }
  CRPInstancGrp* AsGroup();
  // The variable context of the object: itself for a group, else its group.
  CRPInstancGrp* VariableContext();

  // Moves the rectangle to (x, y), keeping width and height.
  void MoveTo(int32_t x, int32_t y);

  uint16_t m_kind = 0;
  int16_t m_id = -1;
  CRPInstancGrp* m_group = nullptr;  // the owning group; null at top level
  int32_t m_active = 1;
  int32_t m_savedActive = 0;
  int32_t m_left = -1;
  int32_t m_top = -1;
  int32_t m_right = -1;
  int32_t m_bottom = -1;
  int32_t m_status = 1;
  bool m_locked = false;        // survives the freeing of the object lists
  bool m_shielded = false;
  // A member that outlived its group (locked or shielded): it belongs to no
  // group and is no top-level object either, so top-level look-ups and
  // broadcasts pass it by and an object of the top level keeps its id.
  bool m_detached = false;
  bool m_onUpdateList = false;
  std::shared_ptr<int16_t> m_waitCounter;  // of the blocking message being worked on

 private:
  uint32_t m_handle = 0;
};

// The program-wide operations, on the current registry.
CRPObject* GetObjectById(int16_t id, CRPInstancGrp* group);
void AddToUpdateList(CRPObject* object);
void RemoveFromUpdateList(CRPObject* object);
void DeliverQueuedMessages();
