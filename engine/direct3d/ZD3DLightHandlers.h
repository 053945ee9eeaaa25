// The light rows of "ZD3DDrawAction_Methods". Lights are placed only while
// the draw action draws the game's scene (DrawGraph), each under its world
// matrix as the view matrix, and each takes the next light index from 0.
// A light gets its colours with alpha 1 and the range 10000 (its Range
// field, Enable and Scoped are not used); a point or spot light its
// attenuations. Direct3D transforms lights by the view matrix in force when
// a shape is drawn, which is the shape's world-view matrix.
//
// Changes from the original behaviour:
// - directions (directional and spot lights) are turned by the rotation
//   part of the matrix only; the original adds the translation as for a
//   position, which turns a direction towards wherever the light stands;
// - spot lights get a cone (the original leaves it zero, so that a spot
//   lights nothing), from the light's fields, which hold degrees:
//   ZD3dSpotLight Theta = Inner, Phi = Outer, Falloff = Falloff;
//   ZOglSpotLight Phi = 2 x Cutoff, Theta = Phi, Falloff = Exponent; a plain
//   ZSpotLight the half-space in front, Theta = Phi = 180 degrees;
// - DrawGraph switches off the indices that an earlier, longer list of
//   lights used (ZD3DDrawAction.h), so a light taken out of the scene stops
//   lighting.
#pragma once

#include "ZAction.h"
#include "ZRenderApi.h"

ZRENDER_API HRESULT ZuvD3DDrawDirectionalLight(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawPointLight(ZActionBase* action, ZContainer* container);
// Both spot-light classes.
ZRENDER_API HRESULT ZuvD3DDrawSpotLight(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawOglSpotLight(ZActionBase* action, ZContainer* container);
