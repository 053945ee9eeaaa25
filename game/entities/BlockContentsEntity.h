// A piece of block contents (entity type 1661, "Block contents"): the small
// coloured sprite that tumbles down from a popped land block and that a boat
// catches for its title-letter chains. Its contents index is the popped
// block's colour type - 1 (0 to 4); it can be caught once.
//
// This is the piece as its catchers see it (contents, catchable flag);
// starting it, its flight and its own collisions come with the land blocks,
// which complete this class and register it with the entity factory.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class BlockContentsEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1661;

  // Catchable, not started.
  BlockContentsEntity();
  ~BlockContentsEntity() override;
  const char* GetName() override;

  bool IsCatchable() const { return m_catchable != 0; }
  void ClearCatchable() { m_catchable = 0; }
  int GetContents() const { return m_contents; }

 protected:
  int32_t m_contents = 0;
  ZVector3 m_spin{0.0f, 0.0f, 0.0f};  // radians per second
  uint8_t m_catchable = 1;
};
