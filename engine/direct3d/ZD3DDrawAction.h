// ZD3DDrawAction: the draw pass of the scene graph on Direct3D 8
// (IZD3DDrawAction.h). It derives from the scene library's ZDrawAction and
// adds a shadow of every render state, stage state and stage texture it has
// set in the current Apply, the per-class handlers of its method table
// "ZD3DDrawAction_Methods" (shapes and skin shapes here; geometry in
// ZD3DGeometryHandlers.h, attributes in ZD3DAttributeHandlers.h, shaders,
// passes and textures in ZD3DShaderHandlers.h, screen text and sprites in
// ZD3DScreenTextHandlers.h, lights in ZD3DLightHandlers.h) and the pass
// loop that draws a shape once per pass of its technique.
//
// Names of the base it keeps: the pass code is the user value
// (SetUserValue), the global parameters are SetParameter and GetParameter
// (list 2), the shader parameters SetRenderParameter and GetRenderParameter
// (list 1, then the shape's table) and UpdateRenderParameter, the skinning
// record is the extension block.
//
// Every device call goes to the library's current device (the device of
// the context made current last, ZRenderInternal.h).
//
// Changes from the original behaviour:
// - without a current device, Apply answers E_FAIL at its pre-apply step
//   and draws nothing (the original calls a null device);
// - after the device was reset (g_ZD3DResetCount changed) or replaced, the
//   pre-apply step makes the state manager forget every current attribute
//   and texture stage: a reset device is back at its default states, and a
//   new one never had the old ones;
// - DrawGraph takes the game's scene (IZScene) and places its lights; any
//   other argument answers E_INVALIDARG; it leaves the view matrix and the
//   saved view as it found them, and switches off the light indices that
//   an earlier, longer list used;
// - the shadowed setters pass numbers beyond the shadow's room straight to
//   the device instead of writing past the shadow (effect files give them);
// - FindStreamComponent gives a vertex stream's locked buffer
//   (DataAPIPointer), as the Direct3D draw action's stream lookup does, and
//   makes a system stream's Data its own before handing it out: callers
//   write through it, and equal arrays are shared between containers.
#pragma once

#include <cstdint>
#include <vector>

#include "IZD3DApiResourceManager.h"
#include "IZD3DDrawAction.h"
#include "ZScnActionOperations.h"
#include "ZDrawAction.h"
#include "ZRenderApi.h"
#include "ZVector3.h"
#include "win/handles.h"

class ZD3DDrawAction;

// What the handlers share while a shape is drawn (the per-shape, geometry
// and shader state of the draw action). Reset for every shape except where
// a line says otherwise.
struct ZD3DDrawState {
  // The pass loop: the pass being drawn (from 0) and whether a handler
  // asked for another.
  uint32_t passIndex = 0;
  bool anotherPass = false;
  // The current vertex shader: its code and its stream list (whole streams
  // have component code 0).
  uint32_t vertexShaderCode = 0;
  const uint32_t* streamCodes = nullptr;
  const uint32_t* streamComponentCodes = nullptr;
  uint32_t streamCount = 0;
  // Geometry: positions (12 bytes each), 16-bit indices, the vertex count
  // of the last vertex stream bound, how many streams were bound and
  // whether an index set put its buffer on the device.
  const ZVector3* coords = nullptr;
  uint32_t coordCount = 0;
  const uint16_t* indices = nullptr;
  uint32_t indexCount = 0;
  uint32_t vertexCount = 0;
  uint32_t streamsBound = 0;
  bool indexBufferSet = false;
  // Shaders: the level of detail, whether a technique was chosen, the
  // texture stage being applied, and the image size of the texture map set
  // last (kept across shapes).
  uint32_t levelOfDetail = 0;
  bool techniqueChosen = false;
  uint32_t stageIndex = 0;
  uint32_t textureWidth = 0;
  uint32_t textureHeight = 0;
  // Lights: set while DrawGraph places them; the number the last list
  // placed (kept across shapes and frames).
  bool drawingList = false;
  uint32_t lightCount = 0;
  uint32_t lightsPlaced = 0;
};

class ZRENDER_API ZD3DDrawAction final : public ZDrawAction, public IZD3DDrawAction {
  ZUV_DECLARE_ACTION_CLASS(ZD3DDrawAction)

  // IZAction.
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override { return ZAction::Apply(container); }
  // Fetches the API resource manager, fills the shadows with 0xBAADF00D so
  // that every first setting reaches the device, and forgets the state
  // manager's current states after a reset. E_FAIL without a current
  // device.
  HRESULT PreApply(ZContainer* container) override;
  // Releases a texture the image handler made that no handler took. 0.
  HRESULT PostApply(ZContainer* container) override;

  // IZDrawAction: what this class changes.
  // Keeps the object's IZD3DContext; E_INVALIDARG (no context held) for
  // null or another object.
  HRESULT SetContext(IUnknown* context) override;
  HRESULT DrawGraph(IUnknown* graph) override;
  // The first system stream, then vertex stream, with the code; a vertex
  // stream's data is its locked buffer (null unless locked).
  HRESULT FindStreamComponent(uint32_t streamCode, uint32_t componentCode, void** data,
                              uint8_t* offset, uint32_t* stride) override;
  // The view matrix as the device's view transform; the device's result.
  HRESULT ApplyViewMatrix() override;
  // The map's texture made (when it has none on the current device) and
  // tied to it. 0; E_FAIL when no texture could be made.
  HRESULT PrepareTextureMap(ZTextureMap* map) override;

  // IZDrawAction: the base's operations.
  IUnknown* GetContext() override { return ZDrawAction::GetContext(); }
  HRESULT Unsupported(void* argument) override { return ZDrawAction::Unsupported(argument); }
  ZMatrix4* GetViewMatrix() override { return ZDrawAction::GetViewMatrix(); }
  HRESULT SetViewMatrix(const ZMatrix4* matrix) override {
    return ZDrawAction::SetViewMatrix(matrix);
  }
  HRESULT SetFont(ZTexFont* font) override { return ZDrawAction::SetFont(font); }
  ZTexFont* GetFont() override { return ZDrawAction::GetFont(); }
  HRESULT AddDefaultAttribute(ZAttribute* attribute) override {
    return ZDrawAction::AddDefaultAttribute(attribute);
  }
  HRESULT RemoveDefaultAttribute(ZContainerClass* attributeClass) override {
    return ZDrawAction::RemoveDefaultAttribute(attributeClass);
  }
  ZAttribute* const* GetDefaultAttributes(uint32_t* count) override {
    return ZDrawAction::GetDefaultAttributes(count);
  }
  ZAttribute* const* GetAllDefaultAttributes(uint32_t* count) override {
    return ZDrawAction::GetAllDefaultAttributes(count);
  }
  HRESULT FindComponent(uint32_t componentCode, void** data, uint8_t* offset, uint32_t* stride,
                        uint32_t* streamCode) override {
    return ZDrawAction::FindComponent(componentCode, data, offset, stride, streamCode);
  }
  HRESULT SetUserValue(int32_t value) override { return ZDrawAction::SetUserValue(value); }
  int32_t GetUserValue() override { return ZDrawAction::GetUserValue(); }
  HRESULT SetParameter(uint32_t key, int32_t value) override {
    return ZDrawAction::SetParameter(key, value);
  }
  int32_t GetParameter(uint32_t key) override { return ZDrawAction::GetParameter(key); }
  HRESULT SetRenderParameter(uint32_t key, int32_t value) override {
    return ZDrawAction::SetRenderParameter(key, value);
  }
  int32_t GetRenderParameter(uint32_t key) override { return ZDrawAction::GetRenderParameter(key); }
  void* GetExtensionBlock() override { return ZDrawAction::GetExtensionBlock(); }
  HRESULT SaveViewMatrix() override { return ZDrawAction::SaveViewMatrix(); }
  const ZMatrix4* GetSavedViewMatrix() override { return ZDrawAction::GetSavedViewMatrix(); }
  HRESULT SetViewMatrix43(const ZMatrix43* matrix) override {
    return ZDrawAction::SetViewMatrix43(matrix);
  }
  HRESULT DirtyAttributes() override { return ZDrawAction::DirtyAttributes(); }
  HRESULT UpdateRenderParameter(uint32_t key, int32_t value) override {
    return ZDrawAction::UpdateRenderParameter(key, value);
  }

  // IZD3DDrawAction.
  HRESULT SetRenderState(uint32_t state, uint32_t value) override;
  HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture) override;
  HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;

  // What the handlers use.
  ZD3DDrawState& State() { return m_state; }
  ZDrawActionExtension& Skinning() { return m_extension; }
  // The state of a new shape: shader parameters, stream list, vertex
  // shader, pass index and geometry cleared.
  void ResetShapeState();
  // The scratch positions of processor skinning, grown to at least `count`
  // and never shrunk.
  ZVector3* SkinScratch(uint32_t count);
  uint32_t GetSkinScratchSize() const { return static_cast<uint32_t>(m_skinScratch.size()); }
  std::vector<const ZMatrix4*>& BoneMatrices() { return m_boneMatrices; }
  // The texture the image handler made last, which the first handler that
  // ties it takes (with its reference); Take leaves the slot empty.
  void SetCreatedTexture(IDirect3DTexture8* texture);
  IDirect3DTexture8* TakeCreatedTexture();
  IDirect3DTexture8* PeekCreatedTexture() const { return m_pCreatedTexture; }
  // The API resource manager the first Apply fetched (null before).
  IZD3DApiResourceManager* GetApiResourceManager() const { return m_pResources; }

 private:
  ZD3DDrawAction();
  ~ZD3DDrawAction() override;

  void FillShadows();

  static constexpr uint32_t kRenderStates = 256;
  static constexpr uint32_t kStages = 8;
  static constexpr uint32_t kStageStates = 32;

  uint32_t m_renderStates[kRenderStates];
  uint32_t m_stageStates[kStages][kStageStates];
  IDirect3DBaseTexture8* m_textures[kStages];
  bool m_textureKnown[kStages];

  IZD3DApiResourceManager* m_pResources = nullptr;  // one reference
  IDirect3DTexture8* m_pCreatedTexture = nullptr;   // one reference, until taken
  ZD3DDrawState m_state;
  std::vector<ZVector3> m_skinScratch;
  std::vector<const ZMatrix4*> m_boneMatrices;
  // The device and reset count the last Apply drew with.
  ZwinHandle m_lastDevice = 0;
  uint32_t m_lastResetCount = 0;
};

// The index of the code in a stream's component list, or -1.
ZRENDER_API int32_t ZD3DComponentIndex(const ZDataStream* stream, uint32_t componentCode);

// The shape handlers of "ZD3DDrawAction_Methods".
// Draws the shape once per pass: the view matrix to the device, the shape
// state reset, then the shader and the geometry (ZuvDrawShape) as long as a
// handler asks for another pass. A result other than 0 ends it.
ZRENDER_API HRESULT ZuvD3DDrawShape(ZActionBase* action, ZContainer* container);
// The same with the skin shape's Bones as the current bone palette, which
// is cleared afterwards (its count stays).
ZRENDER_API HRESULT ZuvD3DDrawSkinShape(ZActionBase* action, ZContainer* container);
