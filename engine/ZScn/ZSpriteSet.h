// Sprite geometry: screen-facing sprites, one entry per sprite in six
// parallel arrays. Sprite i has FrameNumber[i], Position[i], Rotation[i],
// Size[i] (width, height), Color[i] and Enable[i] (0 off, other values on).
//
//   ZGeometry > ZSpriteSet, ZBillboardSpriteSet
#pragma once

#include "ZGeometry.h"

inline constexpr CLSID CLSID_ZSpriteSet = ZuvGuid("40EC7673-FB47-4B31-A3FC-F96EC0C4BBBA");
inline constexpr CLSID CLSID_ZBillboardSpriteSet = ZuvGuid("4985D553-9683-4548-AAC6-A3C71E896C68");

// The six per-sprite arrays as members of a sprite class.
#define ZSCN_SPRITE_ARRAYS              \
  ZMField<uint8_t> m_FrameNumber;       \
  ZMField<ZVector3> m_Position;         \
  ZMField<float> m_Rotation;            \
  ZMField<ZVector2> m_Size;             \
  ZMField<ZColor4ub> m_Color;           \
  ZMField<uint8_t> m_Enable;

// CurrentVBStride, IndexAPIHandle and CurrentMaxSpriteCount are the
// renderer's bookkeeping of the device buffers it made for the set (the
// vertex buffer itself is in the first renderer slot); they are archived
// like any other field.
class ZSCN_API ZSpriteSet : public ZGeometry {
  ZUV_DECLARE_CONTAINER(ZSpriteSet)
  ZUV_VALUE_ACCESSORS(uint32_t, CurrentVBStride)
  ZUV_VALUE_ACCESSORS(uint32_t, IndexAPIHandle)
  ZUV_VALUE_ACCESSORS(uint32_t, CurrentMaxSpriteCount)

 public:
  ZSCN_SPRITE_ARRAYS

  // Whether the set has something to draw: at least one sprite, and an
  // Enable array that is empty or holds a value other than 0.
  bool HasVisibleSprites() const;

 protected:
  explicit ZSpriteSet(uint16_t classIndex) : ZGeometry(classIndex) {}

  uint32_t m_CurrentVBStride = 0;
  uint32_t m_IndexAPIHandle = 0;
  uint32_t m_CurrentMaxSpriteCount = 0;
};

// The same six arrays without the renderer fields.
class ZSCN_API ZBillboardSpriteSet : public ZGeometry {
  ZUV_DECLARE_CONTAINER(ZBillboardSpriteSet)

 public:
  ZSCN_SPRITE_ARRAYS

 protected:
  explicit ZBillboardSpriteSet(uint16_t classIndex) : ZGeometry(classIndex) {}
};

#undef ZSCN_SPRITE_ARRAYS
