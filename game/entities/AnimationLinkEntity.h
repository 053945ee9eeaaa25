// Ties an entity to a node of an animated model (entity type 1669,
// "Animation Link Entity"), so that texts and sprites ride along with an
// animation: the credits, the screen wipes and the tournament intro hang
// their texts and sprites on nodes of their animated scenes with it. Its own
// instance is an empty locator hung under the node; each frame it reads the
// locator's world transform and gives the follower the position (plus the
// link's own position and the offset), the turn about the view axis taken
// from the node's x axis (0 to 2 pi) and, for a text entity that asks for
// it, the node's scale. No collision.
//
// Changes from the plain design:
// - Unlink also deletes the locator it detaches (the design only dropped
//   its handle, leaving an instance that nothing releases).
// - The follower is kept by its entity handle (EntityRef): a follower
//   deleted before the link is no longer moved.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

// The arc cosine of x (-1 to 1) from the engine's fast polynomial: 0 to pi.
float ArcCos(float x);

class AnimationLinkEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1669;
  static constexpr uint32_t kLocatorResource = 0x3020001;

  AnimationLinkEntity();
  // Detaches the locator (the base deletes it).
  ~AnimationLinkEntity() override;
  // Moves the follower to the node (the time is not read).
  void Update(int ms) override;
  const char* GetName() override;

  // Follows node nodeName of the host instance with the follower, at the
  // offset; applyScale also passes the node's scale to a text follower. The
  // follower is in place when the call returns.
  void Attach(int32_t hostInstance, const char* nodeName, BaseEntity* follower,
              const ZVector3& offset, bool applyScale);
  // Lets go: the locator is detached and deleted, the follower stays where
  // it is and the link does nothing more.
  void Unlink();

  BaseEntity* GetFollower() const { return m_follower.Get(); }
  int32_t GetHostInstance() const { return m_hostInstance; }

 private:
  EntityRef m_follower;
  int32_t m_hostInstance = -1;
  ZVector3 m_offset{0.0f, 0.0f, 0.0f};
  uint8_t m_applyScale = 0;
};
