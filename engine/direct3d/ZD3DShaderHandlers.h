// The shader, pass and texture rows of "ZD3DDrawAction_Methods". A shape's
// shader is applied before its geometry: a simple shader applies its
// attributes and texture stages through the state manager; a custom shader
// (an effect) publishes its parameters and textures, picks the first
// technique valid at the level of detail, draws the technique's pass of the
// shape's pass loop (a table pass of raw states, or an attribute pass) and
// asks for another pass while the technique has more, then sets the vertex
// shader the pass names. The texture handlers turn images into textures on
// first use and set them on a stage.
//
// Textures and vertex shaders belong to the containers they were made for
// (ZD3DDeviceObjects.h): a map's texture is tied to the map and named by
// its ApiHandle, and parameters that carry textures hold such handles,
// which are looked up on the current device (a stale or foreign handle
// draws the stage untextured).
//
// Changes from the original behaviour:
// - the image handler keeps the texture it made in the draw action's
//   created-texture slot with one reference; the map handlers take it over
//   when they tie it, and a texture nobody took is released before the
//   next one is made and at the end of Apply (the original makes a texture
//   on every call and never releases it);
// - a map's texture, and a vertex shader, is made again when its tie is
//   missing or belongs to another device;
// - a map whose Texture holds an external reference (a stand-in for an
//   image of another file) is drawn with the reference's target, and
//   untextured while the reference is unresolved;
// - the custom-shader handler makes ParameterValues unshared before the
//   draw action writes texture handles into it: equal arrays are shared
//   between containers;
// - a vertex shader the device refuses leaves no stream list, so nothing is
//   drawn with whatever shader was set before;
// - array fields that are read in parallel (parameter names and values, the
//   operations of a table pass) are read up to the shortest of them.
//
// Kept as they are: Nearest filtering maps to D3DTEXF_NONE (point sampling
// on this platform); a texture stage sets COLOROP but no arguments and no
// alpha operation.
#pragma once

#include <algorithm>

#include "ZAction.h"
#include "ZRenderApi.h"
#include "ZTechnique.h"
#include "win/d3d8.h"

class ZD3DDrawAction;
class ZImage;
class ZTextureMap;

ZRENDER_API HRESULT ZuvD3DDrawSimpleShader(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawCustomShader(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawVertexShader(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawTechnique(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawTablePass(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawAttrPass(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawImage(ZActionBase* action, ZContainer* container);
// E_FAIL, after setting the index, when TexCoordIndex is not the number of
// the stage being applied.
ZRENDER_API HRESULT ZuvD3DDrawTextureStage(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawTextureMap(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DDrawOglTextureMap(ZActionBase* action, ZContainer* container);

// The image of a map's Texture: the image itself, or the target of the
// external reference that stands in for it (followed through references to
// references); null for an unresolved reference or anything else.
ZRENDER_API ZImage* ZD3DImageOfMap(ZTextureMap* map);
// The map's texture on the current device: the tied one, else its image
// made a texture through the method table and tied to the map. ApiHandle
// names it (0 when none could be made, and the result is null).
ZRENDER_API IDirect3DBaseTexture8* ZD3DTextureOfMap(ZD3DDrawAction* action, ZTextureMap* map);

// The fixed operations of a table pass in order, up to the shortest of its
// four arrays: renderState(state, value) for type 1 and
// stageState(stage, state, value) for type 3 (the low three bits of the
// type); other types do nothing.
template <class RenderState, class StageState>
void ZD3DForEachPassOperation(const ZTablePass* pass, RenderState renderState,
                              StageState stageState) {
  const uint32_t operations =
      std::min({pass->m_PassOpType.GetCount(), pass->m_PassOpP1.GetCount(),
                pass->m_PassOpP2.GetCount(), pass->m_PassOpIndex.GetCount()});
  for (uint32_t k = 0; k < operations; ++k) {
    switch (pass->m_PassOpType[k] & 7) {
      case 1:
        renderState(pass->m_PassOpP1[k], pass->m_PassOpP2[k]);
        break;
      case 3:
        stageState(pass->m_PassOpIndex[k], pass->m_PassOpP1[k], pass->m_PassOpP2[k]);
        break;
      default:
        break;
    }
  }
}
