// The screen-text and sprite rows of "ZD3DDrawAction_Methods". Both draw
// with the draw action's current font (the ZTexFont made current by the
// font handler when the font is the shape's shader, which also sets the
// font's texture on stage 0): a character's or a frame's rectangle of the
// texture is CharCoords (u, v) and CharSizes (w, h) of its code.
//
// Screen text: item i of Text, Position (pixels from the viewport's top
// left) and FontSize is drawn under an orthographic projection of the
// viewport, one quad of 20-byte vertices (position, one texture
// coordinate) per glyph; every glyph is s x s pixels and the pen advances
// by s (a space only advances it). The projection and view transforms are
// restored afterwards.
//
// Sprite sets: sprite k is frame FrameNumber[k] at Position[k], Size times
// the frame's size in texels, turned by Rotation[k], in Color (one entry
// for all or one per sprite), unless Enable[k] is 0. The set keeps a
// vertex buffer and an index buffer (6 indices per sprite) with room for
// 10 sprites more than it had when they were made; they are made again
// when the count outgrows them or the vertex layout changes, and kept
// when the count shrinks. The vertices are written every frame.
//
// Changes from the original behaviour:
// - the text handler sets culling off and lighting off through the draw
//   action's shadow, so that a later shape of the same pass whose culling
//   or lighting attribute asks for the value the shadow held still gets it
//   on the device (the original sets them behind the shadow's back);
// - without a current font nothing is drawn, and a character or frame
//   beyond the font's tables is not drawn (the pen still advances); text
//   items and sprites read only as far as their arrays go;
// - the sprite set's two buffers are held by one object tied to the set
//   (ZD3DDeviceObjects.h), so they go with the set and are made again
//   after ReleaseAllResources or on another device; a set draws at most
//   16374 sprites, so that its room stays within 16-bit indices;
// - per-sprite arrays shorter than FrameNumber: Rotation, Size and Color
//   fall back to no rotation, (1, 1) and the first colour, Enable to on; a
//   sprite without a Position is not drawn.
//
// Kept as they are: the glyph size ignores the glyph's rectangle, one draw
// call per glyph from user memory, the buffers' growth.
#pragma once

#include "ZAction.h"
#include "ZRenderApi.h"

ZRENDER_API HRESULT ZuvD3DDrawScreenText(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawSpriteSet(ZActionBase* action, ZContainer* container);
