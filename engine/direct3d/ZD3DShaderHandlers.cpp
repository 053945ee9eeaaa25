/*
 * The draw action's handlers for shaders, techniques, passes, images, texture stages and texture
 * maps. A custom shader publishes its parameters and its maps' texture handles as render
 * parameters, stores the level of detail, then dispatches techniques until one sets
 * techniqueChosen. That technique dispatches the pass at passIndex and raises anotherPass while
 * more passes follow. The pass records vertexShaderCode, and the custom shader dispatches the
 * vertex shader with that code when it changed. The shared ZD3DDrawState carries stageIndex, which
 * names the stage being applied for the texture-stage and texture-map handlers.
 */
#include "ZD3DShaderHandlers.h"

#include <algorithm>

#include "ZCustomShader.h"
#include "ZD3DDeviceObjects.h"
#include "ZD3DDrawAction.h"
#include "ZD3DImageTexture.h"
#include "ZExternalReference.h"
#include "ZRenderInternal.h"
#include "ZSimpleShader.h"
#include "ZStateManager.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"
#include "win/zwin_d3d8.h"

namespace {

// How many external references a map's Texture is followed through; a
// longer chain (or a loop) gives no image.
constexpr uint32_t kMaxReferenceHops = 8;

// Each handler here is dispatched by a ZD3DDrawAction; the cast is not checked.
ZD3DDrawAction* DrawActionOf(ZActionBase* base) { return static_cast<ZD3DDrawAction*>(base); }

// The entry of a value's table; 0 past its end.
template <size_t N>
uint32_t Lookup(const uint32_t (&table)[N], uint32_t value) {
  // A value past the table gives 0, e.g. Lookup(kFilter, 4) is 0 because kFilter has 4 entries.
  return value < N ? table[value] : 0;
}

// Indexed by a stage's address mode; 0 and 1 both give wrap, and 5 or more gives 0 through Lookup.
constexpr uint32_t kAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR,
                                 D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER};
// Indexed by a filter mode: 0 and 1 give D3DTEXF_NONE, 2 and 3 linear, anything higher 0.
constexpr uint32_t kFilter[] = {D3DTEXF_NONE, D3DTEXF_NONE, D3DTEXF_LINEAR, D3DTEXF_LINEAR};

// The state manager's attributes of a shader or pass, with no overrides.
void SetStates(ZD3DDrawAction* action, const ZMField<ZAttribute*>& attributes) {
  if (ZStateManager* manager = action->GetStateManager())
    manager->SetStates(attributes.GetData(), attributes.GetCount(), nullptr, 0);
}

// The stages of a shader, each at its index, or the default stage 0 when
// there are none. `pass` also sets the texture a stage's code names.
void ApplyStages(ZD3DDrawAction* action, const ZMField<ZTextureStage*>& stages, bool pass) {
  ZStateManager* manager = action->GetStateManager();
  ZD3DDrawState& state = action->State();
  // Without a state manager no stage is applied and stageIndex is left as it was.
  if (!manager) return;
  if (stages.GetCount() == 0) {
    state.stageIndex = 0;
    manager->ApplyDefaultTextureStage(0);
    return;
  }
  for (uint32_t k = 0; k < stages.GetCount(); ++k) {
    ZTextureStage* stage = stages[k];
    if (!stage) continue;
    // stageIndex is set before each stage is applied so that state written while applying it lands
    // on stage k; a null entry is skipped but keeps its number.
    state.stageIndex = k;
    // Only an attribute pass sets textures here, from the render parameter the stage's code names;
    // a code of 0 names none.
    if (pass && stage->GetFourCC()) {
      const int32_t handle = action->GetRenderParameter(stage->GetFourCC());
      action->SetTexture(k, ZD3DTextureOf(static_cast<ZwinHandle>(handle), g_ZD3DCurrentDevice));
    }
    manager->ApplyTextureStage(k, stage);
  }
  state.stageIndex = 0;
}

// The parameter values a pass sets, up to the shorter of its arrays.
void SetPassParameters(ZD3DDrawAction* action, ZPass* pass) {
  // E.g. three codes and two values set two parameters.
  const uint32_t n =
      std::min(pass->m_SetParameterFourCCs.GetCount(), pass->m_SetParameterValues.GetCount());
  for (uint32_t k = 0; k < n; ++k)
    action->UpdateRenderParameter(pass->m_SetParameterFourCCs[k],
                                  static_cast<int32_t>(pass->m_SetParameterValues[k]));
}

bool IsTextureMap(ZContainer* container) {
  return container && container->GetClass()->IsKindOf(&ZTextureMap::c_class);
}

}  // namespace

ZImage* ZD3DImageOfMap(ZTextureMap* map) {
  ZContainer* texture = map ? map->GetTexture() : nullptr;
  // hops runs 0 to 8, so the image may be the map's Texture itself or the target reached after up
  // to 8 resolved references; a ninth reference gives null.
  for (uint32_t hops = 0; texture && hops <= kMaxReferenceHops; ++hops) {
    if (texture->GetClass()->IsKindOf(&ZImage::c_class)) return static_cast<ZImage*>(texture);
    if (!texture->GetClass()->IsKindOf(&ZExternalReference::c_class)) return nullptr;
    texture = static_cast<ZExternalReference*>(texture)->GetResolvedTarget();
  }
  return nullptr;
}

IDirect3DBaseTexture8* ZD3DTextureOfMap(ZD3DDrawAction* action, ZTextureMap* map) {
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!action || !map || !device) return nullptr;
  auto* texture = static_cast<IDirect3DBaseTexture8*>(
      ZD3DTiedObject(map, IID_IDirect3DBaseTexture8, device));
  // The image is looked up only when no texture is tied to the map for this device.
  ZImage* image = texture ? nullptr : ZD3DImageOfMap(map);
  if (image) {
    // Dispatching the image runs its method-table row; ZuvD3DDrawImage leaves the new texture in
    // the created-texture slot, which TakeCreatedTexture empties.
    action->Dispatch(image);
    IDirect3DTexture8* made = action->TakeCreatedTexture();
    // The texture is used only when the tie succeeds; otherwise the result stays null.
    if (made && ZD3DTie(map, made)) texture = made;
  }
  // ApiHandle is rewritten on every call, so it always names the texture returned, or none.
  map->SetApiHandle(ZwinD3D8Handle(texture));
  return texture;
}

HRESULT ZuvD3DDrawSimpleShader(ZActionBase* base, ZContainer* container) {
  auto* shader = static_cast<ZSimpleShader*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  action->State().stageIndex = 0;
  SetStates(action, shader->m_Attributes);
  ApplyStages(action, shader->m_TextureStages, false);
  return S_OK;
}

HRESULT ZuvD3DDrawCustomShader(ZActionBase* base, ZContainer* container) {
  auto* shader = static_cast<ZCustomShader*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  ZD3DDrawState& state = action->State();
  state.stageIndex = 0;
  SetStates(action, shader->m_Attributes);

  // The shader's parameters become the shape's table. The draw action
  // writes into the values, so they are made this shader's own first.
  const uint32_t parameters =
      std::min(shader->m_ParameterNames.GetCount(), shader->m_ParameterValues.GetCount());
  if (parameters) {
    // The values are reinterpreted as int32_t, and the draw action keeps pointers into them as the
    // shape's parameter table.
    auto* values = reinterpret_cast<int32_t*>(shader->m_ParameterValues.EditInPlace());
    action->SetShapeParameters(parameters, shader->m_ParameterNames.GetData(), values);
  } else {
    // An empty table replaces the previous shape's parameters.
    action->SetShapeParameters(0, nullptr, nullptr);
  }

  // Texture maps publish their textures under their codes.
  for (uint32_t k = 0; k < shader->m_TextureStages.GetCount(); ++k) {
    ZTextureStage* stage = shader->m_TextureStages[k];
    if (!IsTextureMap(stage)) continue;
    auto* map = static_cast<ZTextureMap*>(stage);
    // The texture is made or found before the handle is read, so the published handle is the
    // current one, 0 when none exists.
    ZD3DTextureOfMap(action, map);
    if (map->GetFourCC())
      action->UpdateRenderParameter(map->GetFourCC(), static_cast<int32_t>(map->GetApiHandle()));
  }

  // The technique handler compares this against each technique's LODValid.
  state.levelOfDetail = static_cast<uint32_t>(action->GetParameter(shader->GetLODSwitchFourCC()));
  // Kept so a pass that changes vertexShaderCode can be detected below.
  const uint32_t vertexShader = state.vertexShaderCode;
  state.techniqueChosen = false;
  // E.g. level 1 with techniques of LODValid 3 then 1: the first returns without choosing, the
  // second is chosen and the loop stops.
  for (uint32_t i = 0; i < shader->m_Techniques.GetCount() && !state.techniqueChosen; ++i)
    base->Dispatch(shader->m_Techniques[i]);

  // An unchanged code dispatches no vertex shader.
  if (state.vertexShaderCode != vertexShader) {
    for (uint32_t i = 0; i < shader->m_VertexShaders.GetCount(); ++i) {
      ZVertexShader* candidate = shader->m_VertexShaders[i];
      // The first vertex shader with the pass's code is dispatched; if none matches, nothing is.
      if (candidate && candidate->GetFourCC() == state.vertexShaderCode) {
        base->Dispatch(candidate);
        break;
      }
    }
  }
  return S_OK;
}

HRESULT ZuvD3DDrawVertexShader(ZActionBase* base, ZContainer* container) {
  auto* shader = static_cast<ZVertexShader*>(container);
  ZD3DDrawState& state = DrawActionOf(base)->State();
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  const DWORD number = device ? ZD3DVertexShaderOf(shader, device) : 0;
  // A refused shader clears the stream list, so later geometry has no streams to draw with.
  if (!number) {
    state.streamCodes = state.streamComponentCodes = nullptr;
    state.streamCount = 0;
    return S_OK;
  }
  state.streamCodes = shader->m_StreamFourCCs.GetData();
  state.streamComponentCodes = shader->m_StreamCompFourCCs.GetData();
  // The two code arrays are paired, so the count is the shorter of them.
  state.streamCount =
      std::min(shader->m_StreamFourCCs.GetCount(), shader->m_StreamCompFourCCs.GetCount());
  device->SetVertexShader(number);
  return S_OK;
}

HRESULT ZuvD3DDrawTechnique(ZActionBase* base, ZContainer* container) {
  auto* technique = static_cast<ZTechnique*>(container);
  ZD3DDrawState& state = DrawActionOf(base)->State();
  // Below LODValid the technique is not chosen, and the custom shader goes on to the next one.
  if (state.levelOfDetail < technique->GetLODValid()) return S_OK;
  state.techniqueChosen = true;
  const uint32_t passes = technique->m_Passes.GetCount();
  // A passIndex beyond the technique's passes still chooses it but draws no pass.
  if (state.passIndex < passes) {
    base->Dispatch(technique->m_Passes[state.passIndex]);
    // E.g. 3 passes: passIndex 1 sets anotherPass (3 > 2), passIndex 2 does not; it is never
    // cleared here.
    if (passes > state.passIndex + 1) state.anotherPass = true;
  }
  return S_OK;
}

HRESULT ZuvD3DDrawTablePass(ZActionBase* base, ZContainer* container) {
  auto* pass = static_cast<ZTablePass*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  action->SetUserValue(static_cast<int32_t>(pass->GetFourCC()));

  // Fixed operations run first, so parameter operations on the same states override them.
  ZD3DForEachPassOperation(
      pass, [action](uint32_t state, uint32_t value) { action->SetRenderState(state, value); },
      [action](uint32_t stage, uint32_t state, uint32_t value) {
        action->SetTextureStageState(stage, state, value);
      });

  const uint32_t parameterOperations = std::min(
      {pass->m_ParameterPassOpType.GetCount(), pass->m_ParameterPassOpP1.GetCount(),
       pass->m_ParameterPassOpP2.GetCount(), pass->m_ParameterPassOpIndex.GetCount()});
  for (uint32_t k = 0; k < parameterOperations; ++k) {
    // The value is read from the parameter named by P2 for every operation, whatever its type.
    const int32_t value = action->GetRenderParameter(pass->m_ParameterPassOpP2[k]);
    const uint32_t stage = pass->m_ParameterPassOpIndex[k];
    // Unlike the fixed operations, the whole type is compared, not its low three bits.
    switch (pass->m_ParameterPassOpType[k]) {
      case 1:
        action->SetRenderState(pass->m_ParameterPassOpP1[k], static_cast<uint32_t>(value));
        break;
      case 2:
        // The parameter holds a texture handle, looked up on the current device.
        action->SetTexture(stage, ZD3DTextureOf(static_cast<ZwinHandle>(value), g_ZD3DCurrentDevice));
        break;
      case 3:
        action->SetTextureStageState(stage, pass->m_ParameterPassOpP1[k], static_cast<uint32_t>(value));
        break;
      default:
        break;
    }
  }

  // Read by the custom shader after its techniques run.
  action->State().vertexShaderCode = pass->GetVertexShaderFourCC();
  SetPassParameters(action, pass);
  // The raw states may differ from what the state manager believes.
  action->DirtyAttributes();
  return S_OK;
}

HRESULT ZuvD3DDrawAttrPass(ZActionBase* base, ZContainer* container) {
  auto* pass = static_cast<ZAttrPass*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  action->SetUserValue(static_cast<int32_t>(pass->GetFourCC()));
  action->State().stageIndex = 0;
  SetStates(action, pass->m_Attributes);
  // true: stages that carry a code get their texture from that render parameter.
  ApplyStages(action, pass->m_TextureStages, true);
  action->State().vertexShaderCode = pass->GetVertexShaderFourCC();
  SetPassParameters(action, pass);
  return S_OK;
}

HRESULT ZuvD3DDrawImage(ZActionBase* base, ZContainer* container) {
  ZD3DDrawAction* action = DrawActionOf(base);
  // A texture made before that no handler took goes first.
  action->SetCreatedTexture(nullptr);
  // The texture stays in the slot until a map handler takes it.
  action->SetCreatedTexture(
      ZD3DCreateImageTexture(static_cast<ZImage*>(container), g_ZD3DCurrentDevice));
  return S_OK;
}

HRESULT ZuvD3DDrawTextureStage(ZActionBase* base, ZContainer* container) {
  auto* stage = static_cast<ZTextureStage*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  const uint32_t s = action->State().stageIndex;
  // TEXCOORDINDEX is written before the check, e.g. stage 1 with TexCoordIndex 0 sets index 0 and
  // returns E_FAIL with nothing else set.
  action->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, stage->GetTexCoordIndex());
  if (stage->GetTexCoordIndex() != s) return E_FAIL;
  if (!stage->GetEnable()) {
    // A disabled stage changes only COLOROP; its address and filter states stay as they were.
    action->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
    return S_OK;
  }
  action->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
  action->SetTextureStageState(s, D3DTSS_ADDRESSU, Lookup(kAddress, stage->GetAddressModeS()));
  action->SetTextureStageState(s, D3DTSS_ADDRESSV, Lookup(kAddress, stage->GetAddressModeT()));
  action->SetTextureStageState(s, D3DTSS_MAGFILTER, Lookup(kFilter, stage->GetMagFilter()));
  action->SetTextureStageState(s, D3DTSS_MINFILTER, Lookup(kFilter, stage->GetMinFilter()));
  action->SetTextureStageState(s, D3DTSS_MIPFILTER, Lookup(kFilter, stage->GetMipFilter()));
  return S_OK;
}

HRESULT ZuvD3DDrawTextureMap(ZActionBase* base, ZContainer* container) {
  auto* map = static_cast<ZTextureMap*>(container);
  ZD3DDrawAction* action = DrawActionOf(base);
  IDirect3DBaseTexture8* texture = ZD3DTextureOfMap(action, map);
  // A map with a code is only published for passes to set; no stage state is applied.
  if (map->GetFourCC()) {
    // Passes set it on a stage.
    action->UpdateRenderParameter(map->GetFourCC(), static_cast<int32_t>(map->GetApiHandle()));
    return S_OK;
  }
  ZD3DDrawState& state = action->State();
  // The size comes from the image even when no texture could be made.
  if (ZImage* image = ZD3DImageOfMap(map)) {
    state.textureWidth = image->GetWidth();
    state.textureHeight = image->GetHeight();
  }
  action->SetTexture(state.stageIndex, texture);
  const HRESULT hr = ZuvD3DDrawTextureStage(base, container);
  // E_FAIL from the stage handler is passed on; any success becomes S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZuvD3DDrawOglTextureMap(ZActionBase* base, ZContainer* container) {
  // Handled exactly as a texture map.
  return ZuvD3DDrawTextureMap(base, container);
}
