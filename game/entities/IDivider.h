// What the Game Logic Task asks of the divider between the two halves
// (entity type 1111): open it, close it, lock it shut or release it, and
// its status for MSG_GET_DIVIDER_STATUS. The divider class implements it
// beside BaseEntity, and so does the tests' stand-in divider; the task keeps
// the divider as an entity and reaches this view through DividerOf, which
// answers null for an entity of any other class.
//
// Rules every implementation keeps: Open starts opening only from closed
// (true when it did); Lock(true) closes an open or opening divider and holds
// it shut until Lock(false); the divider announces its removal
// (MSG_ENTITY_REMOVED).
#pragma once

#include "entities/BaseEntity.h"

struct DividerStatus;

class IDivider {
 public:
  virtual ~IDivider() = default;

  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual void Lock(bool lock) = 0;
  virtual void GetStatus(DividerStatus* status) const = 0;
};

// The view of an entity, or null (none, or another class).
inline IDivider* DividerOf(BaseEntity* entity) { return dynamic_cast<IDivider*>(entity); }
