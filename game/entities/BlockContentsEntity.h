// A piece of block contents (entity type 1661, "Block contents"): the small
// coloured sprite that tumbles down from a popped land block and that a boat
// catches for its title-letter chains. Its contents index is the popped
// block's colour type - 1 (0 to 4); it can be caught once.
//
// Start throws it from the block (the level's block-contents sprite, frame =
// contents, a light gravity of 100, a random sideways drift and spin); it
// dies in the water (with a small splash), when a boat or character touches
// it (the boat reads its contents and clears the catchable flag first or
// after, by the collision pass's order), or below y -320.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"

class BlockContentsEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1661;
  static constexpr float kRadius = 10.0f;
  static constexpr uint16_t kCollidesWith = 0x0421;  // water, boats, off-screen bounds

  // Catchable, not started.
  BlockContentsEntity();
  ~BlockContentsEntity() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  void Start(float x, float y, float z, int contents);

  bool IsCatchable() const { return m_catchable != 0; }
  void ClearCatchable() { m_catchable = 0; }
  int GetContents() const { return m_contents; }
  const ZVector3& GetSpin() const { return m_spin; }

 protected:
  int32_t m_contents = 0;
  ZVector3 m_spin{0.0f, 0.0f, 0.0f};  // radians per second
  uint8_t m_catchable = 1;
};
