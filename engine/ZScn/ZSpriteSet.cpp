/*
 * Registers the field tables of both sprite classes, sharing the six per-sprite array lines
 * through one macro, and decides whether a sprite set has anything to draw.
 */
#include "ZSpriteSet.h"

// The six per-sprite array lines of a sprite class's field table.
#define ZSCN_SPRITE_ARRAY_FIELDS                                  \
  ZUV_ARRAY_FIELD(2, FrameNumber, Uint8, m_FrameNumber, kScnField) \
  ZUV_ARRAY_FIELD(3, Position, Coord3f, m_Position, kScnField)     \
  ZUV_ARRAY_FIELD(4, Rotation, Float32, m_Rotation, kScnField)     \
  ZUV_ARRAY_FIELD(5, Size, Vector2f, m_Size, kScnField)            \
  ZUV_ARRAY_FIELD(6, Color, Color4ub, m_Color, kScnField)          \
  ZUV_ARRAY_FIELD(7, Enable, Uint8, m_Enable, kScnField)

ZSCN_BEGIN_CONTAINER(ZSpriteSet, ZGeometry, CLSID_ZSpriteSet)
  ZSCN_SPRITE_ARRAY_FIELDS
  ZUV_FIELD(8, CurrentVBStride, Uint32, m_CurrentVBStride, kScnField, 0u)
  ZUV_FIELD(9, IndexAPIHandle, Uint32, m_IndexAPIHandle, kScnField, 0u)
  ZUV_FIELD(10, CurrentMaxSpriteCount, Uint32, m_CurrentMaxSpriteCount, kScnField, 0u)
ZSCN_END_CONTAINER()

bool ZSpriteSet::HasVisibleSprites() const {
  // The sprite count is taken from FrameNumber alone, so with no frame numbers there is nothing to
  // draw.
  if (m_FrameNumber.GetCount() == 0) return false;
  // An empty Enable array leaves every sprite on, so the set counts as visible.
  if (m_Enable.GetCount() == 0) return true;
  for (uint8_t enable : m_Enable) {
    if (enable != 0) return true;
  }
  return false;
}

// The billboard set's table holds fields 2 to 7 only.
ZSCN_BEGIN_CONTAINER(ZBillboardSpriteSet, ZGeometry, CLSID_ZBillboardSpriteSet)
  ZSCN_SPRITE_ARRAY_FIELDS
ZSCN_END_CONTAINER()
