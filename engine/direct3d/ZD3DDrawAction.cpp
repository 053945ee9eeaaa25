/*
 * Implements the Direct3D draw action: a scene traversal dispatches each container class to the
 * handler named in the method table at the end, and those handlers draw on the library's current
 * device. The action keeps shadow copies of render states, texture stage states and stage
 * textures, so the setters skip calls that would not change the device. PreApply refills these
 * shadows before each traversal, and marks every state manager attribute dirty when the device or
 * its reset count has changed. DrawGraph places the scene's lights before drawing, and
 * ZuvD3DDrawShape repeats a shape's dispatch once for each pass its handlers request.
 */
#include "ZD3DDrawAction.h"

#include <cstring>

#include "IZD3DContext.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZD3DApiResourceManager.h"
#include "ZD3DAttributeHandlers.h"
#include "ZD3DGeometryHandlers.h"
#include "ZD3DLightHandlers.h"
#include "ZD3DScreenTextHandlers.h"
#include "ZD3DShaderHandlers.h"
#include "ZDataStream.h"
#include "ZGeoSet.h"
#include "ZLight.h"
#include "ZScreenText.h"
#include "ZRenderInternal.h"
#include "ZRenderUnit.h"
#include "ZScene.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"
#include "ZStateManager.h"
#include "ZuvLog.h"
#include "win/zwin_d3d8.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZD3DDrawAction, ZDrawAction, CLSID_ZD3DDrawAction, g_ZRenderUnit, nullptr)
// Every action face of the object is the IZD3DDrawAction one.
ZUV_BEGIN_INTERFACE_MAP(ZD3DDrawAction)
  ZUV_INTERFACE_ENTRY(IZD3DDrawAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZDrawAction, IZD3DDrawAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZD3DDrawAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZD3DDrawAction)
ZUV_END_INTERFACE_MAP()

namespace {

// Every shadow slot holds this value after FillShadows, so the next set of any other value differs
// from it and reaches the device.
constexpr uint32_t kShadowSentinel = 0xBAADF00Du;

// A plain downcast that assumes the base is a ZD3DDrawAction, the action these handlers are
// registered for below.
ZD3DDrawAction* DrawActionOf(ZActionBase* base) { return static_cast<ZD3DDrawAction*>(base); }

// A linear search that returns the first stream with the FourCC, skipping null entries; null when
// none matches.
ZDataStream* FindStream(ZDataStream* const* streams, uint32_t count, uint32_t code) {
  for (uint32_t i = 0; i < count; ++i)
    if (streams[i] && streams[i]->GetFourCC() == code) return streams[i];
  return nullptr;
}

}  // namespace

ZD3DDrawAction::ZD3DDrawAction() {
  FillShadows();
  // If the state manager cannot be created, the action runs without one; PreApply checks
  // GetStateManager for null.
  if (ZStateManager* manager = ZStateManager::Create()) {
    SetStateManager(manager);
    manager->Init(this, static_cast<ZAction*>(this));
  }
}

ZD3DDrawAction::~ZD3DDrawAction() {
  // Drops any texture still held, and the resource manager reference that PreApply took.
  SetCreatedTexture(nullptr);
  if (m_pResources) m_pResources->Release();
  m_pResources = nullptr;
}

// Textures are marked unknown rather than compared with null, so the first SetTexture of each
// stage reaches the device even when the texture is null.
void ZD3DDrawAction::FillShadows() {
  for (uint32_t& value : m_renderStates) value = kShadowSentinel;
  for (auto& stage : m_stageStates)
    for (uint32_t& value : stage) value = kShadowSentinel;
  for (uint32_t i = 0; i < kStages; ++i) {
    m_textures[i] = nullptr;
    m_textureKnown[i] = false;
  }
}

HRESULT ZD3DDrawAction::PreApply(ZContainer*) {
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!device) return E_FAIL;
  // The manager is looked up only once. The reference that QueryInterface adds is kept until the
  // destructor.
  if (!m_pResources) {
    IUnknown* singleton = ZuvGetZuvmo()->GetSingleton(CLSID_ZD3DApiResourceManager);
    void* manager = nullptr;
    if (singleton && SUCCEEDED(singleton->QueryInterface(IID_IZD3DApiResourceManager, &manager)))
      m_pResources = static_cast<IZD3DApiResourceManager*>(manager);
  }
  m_state.drawingList = false;
  // Shadows are refilled on every traversal, so the first set of each state in a traversal always
  // reaches the device.
  FillShadows();
  // A reset device is back at Direct3D's defaults, and another device never
  // had what the state manager believes is set.
  const ZwinHandle deviceHandle = ZwinD3D8Handle(device);
  // A different device handle or a changed global reset count marks every attribute dirty and
  // every texture stage invalid, so the state manager sends them all again.
  if (deviceHandle != m_lastDevice || g_ZD3DResetCount != m_lastResetCount) {
    if (ZStateManager* manager = GetStateManager()) {
      manager->DirtyAllAttributes();
      for (uint32_t stage = 0; stage < manager->GetStageCount(); ++stage)
        manager->InvalidateTextureStage(stage);
    }
    m_lastDevice = deviceHandle;
    m_lastResetCount = g_ZD3DResetCount;
  }
  return S_OK;
}

HRESULT ZD3DDrawAction::PostApply(ZContainer*) {
  SetCreatedTexture(nullptr);
  return S_OK;
}

// The new context is queried before the old one is released, so passing the current context again
// keeps it alive. A null or non-context argument leaves no context and answers E_INVALIDARG.
HRESULT ZD3DDrawAction::SetContext(IUnknown* context) {
  void* held = nullptr;
  if (context && FAILED(context->QueryInterface(IID_IZD3DContext, &held))) held = nullptr;
  IUnknown* old = m_pContext;
  m_pContext = static_cast<IZD3DContext*>(held);
  if (old) old->Release();
  return m_pContext ? S_OK : E_INVALIDARG;
}

HRESULT ZD3DDrawAction::DrawGraph(IUnknown* graph) {
  void* asScene = nullptr;
  // The scene reference taken here is released at the end of DrawGraph.
  if (!graph || FAILED(graph->QueryInterface(IID_IZScene, &asScene))) return E_INVALIDARG;
  IZScene* scene = static_cast<IZScene*>(asScene);
  // The lights and their world matrices first: a handler may change the
  // scene's entries.
  struct Light {
    ZContainer* node;
    ZMatrix4 world;
  };
  std::vector<Light> lights;
  const uint32_t count = scene->GetLightCount();
  lights.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ZContainer* node = nullptr;
    ZContainer* root = nullptr;
    const ZMatrix43* world = nullptr;
    // A light whose entry or world matrix cannot be read is skipped and never dispatched.
    if (FAILED(scene->GetLight(i, &node, &root)) || !node ||
        FAILED(scene->GetLightWorldMatrix(node, root, &world)) || !world)
      continue;
    Light light{node, ZMatrix4::Identity};
    light.world = *world;
    lights.push_back(light);
  }
  // The view matrix and its saved copy are restored after the loop, because each light's world
  // matrix is set as the view while its handler runs.
  const ZMatrix4 view = m_viewMatrix;
  const ZMatrix4 savedView = m_savedView;
  const bool viewSaved = m_viewSaved;
  // lightCount starts at 0 and afterwards marks how many light indices this list used.
  m_state.drawingList = true;
  m_state.lightCount = 0;
  for (const Light& light : lights) {
    SetViewMatrix(&light.world);
    Dispatch(light.node);
  }
  m_state.drawingList = false;
  // Indices the last list used beyond this one's lights go dark.
  if (IDirect3DDevice8* device = g_ZD3DCurrentDevice) {
    // For example, if the previous list placed 5 lights and this one placed 3, indices 3 and 4 are
    // disabled.
    for (uint32_t index = m_state.lightCount; index < m_state.lightsPlaced; ++index)
      device->LightEnable(index, FALSE);
  }
  // This count is kept so the next DrawGraph knows how many indices to switch off.
  m_state.lightsPlaced = m_state.lightCount;
  m_viewMatrix = view;
  m_savedView = savedView;
  m_viewSaved = viewSaved;
  scene->Release();
  return S_OK;
}

HRESULT ZD3DDrawAction::FindStreamComponent(uint32_t streamCode, uint32_t componentCode,
                                            void** data, uint8_t* offset, uint32_t* stride) {
  ZDataStream* stream = FindStream(m_pStreamsA, m_streamCountA, streamCode);
  // This is set when the first list has no match, so only a stream found in the second list can
  // give its API data pointer below.
  const bool vertexStream = !stream;
  if (!stream) stream = FindStream(m_pStreamsB, m_streamCountB, streamCode);
  if (!stream) return E_FAIL;
  const int32_t index = ZD3DComponentIndex(stream, componentCode);
  if (index < 0) return E_FAIL;
  if (data) {
    // A ZVertexStream from the second list gives its API data pointer; any other stream gives its
    // own data, or null when that data is empty.
    if (vertexStream && stream->GetClass()->IsKindOf(&ZVertexStream::c_class))
      *data = static_cast<ZVertexStream*>(stream)->GetDataAPIPointer();
    else
      *data = stream->m_Data.GetCount() ? stream->m_Data.EditInPlace() : nullptr;
  }
  const ZMField<uint8_t>& offsets = stream->m_ComponentOffset;
  // An index past the offset list gives offset 0; for example, with offsets {0, 12} and index 2
  // the offset is 0.
  if (offset) *offset = static_cast<uint32_t>(index) < offsets.GetCount() ? offsets[index] : 0;
  if (stride) *stride = stream->GetStride();
  return S_OK;
}

HRESULT ZD3DDrawAction::ApplyViewMatrix() {
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!device) return E_FAIL;
  D3DMATRIX matrix;
  // The byte copy relies on the two types sharing one layout, but the assert checks only their
  // size.
  static_assert(sizeof(matrix) == sizeof(m_viewMatrix), "both are 16 floats");
  std::memcpy(&matrix, &m_viewMatrix, sizeof matrix);
  return device->SetTransform(D3DTS_VIEW, &matrix);
}

HRESULT ZD3DDrawAction::PrepareTextureMap(ZTextureMap* map) {
  return ZD3DTextureOfMap(this, map) ? S_OK : E_FAIL;
}

HRESULT ZD3DDrawAction::SetRenderState(uint32_t state, uint32_t value) {
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  // Without a device nothing is sent and the shadow is left as it is. S_OK is answered in every
  // case, and the device's own result is not passed on.
  if (!device) return S_OK;
  // States at or past kRenderStates have no shadow, so they always reach the device.
  if (state < kRenderStates) {
    if (m_renderStates[state] == value) return S_OK;
    m_renderStates[state] = value;
  }
  device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
  return S_OK;
}

HRESULT ZD3DDrawAction::SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture) {
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!device) return S_OK;
  // Only the low 8 bits choose the stage; 0x103, for example, becomes 3.
  stage &= 0xFF;
  if (stage < kStages) {
    // A stage already set to the same texture since FillShadows is skipped. Stages past kStages
    // are always sent.
    if (m_textureKnown[stage] && m_textures[stage] == texture) return S_OK;
    m_textures[stage] = texture;
    m_textureKnown[stage] = true;
  }
  device->SetTexture(stage, texture);
  return S_OK;
}

HRESULT ZD3DDrawAction::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  if (!device) return S_OK;
  stage &= 0xFF;
  // Only stage and type pairs in range are shadowed; all others go to the device every time.
  if (stage < kStages && type < kStageStates) {
    if (m_stageStates[stage][type] == value) return S_OK;
    m_stageStates[stage][type] = value;
  }
  device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
  return S_OK;
}

// Clears every per-shape field so that the passes of one shape start from nothing the previous
// shape left behind.
void ZD3DDrawAction::ResetShapeState() {
  SetShapeParameters(0, nullptr, nullptr);
  m_state.vertexShaderCode = 0;
  m_state.streamCodes = nullptr;
  m_state.streamComponentCodes = nullptr;
  m_state.streamCount = 0;
  m_state.passIndex = 0;
  m_state.anotherPass = false;
  m_state.coords = nullptr;
  m_state.coordCount = 0;
  m_state.indices = nullptr;
  m_state.indexCount = 0;
  m_state.vertexCount = 0;
  m_state.streamsBound = 0;
  m_state.indexBufferSet = false;
  m_state.stageIndex = 0;
}

ZVector3* ZD3DDrawAction::SkinScratch(uint32_t count) {
  // The storage only grows, and a larger request may move it, so a pointer from an earlier call
  // must not be used afterwards.
  if (m_skinScratch.size() < count) m_skinScratch.resize(count);
  return m_skinScratch.data();
}

// Takes over the caller's reference. The old texture is released only after the new one is stored,
// and passing null just releases the current one.
void ZD3DDrawAction::SetCreatedTexture(IDirect3DTexture8* texture) {
  IDirect3DTexture8* old = m_pCreatedTexture;
  m_pCreatedTexture = texture;
  if (old) old->Release();
}

IDirect3DTexture8* ZD3DDrawAction::TakeCreatedTexture() {
  // The reference passes to the caller, so neither PostApply nor the destructor releases this
  // texture any more.
  IDirect3DTexture8* texture = m_pCreatedTexture;
  m_pCreatedTexture = nullptr;
  return texture;
}

// Returns the position of the first matching component FourCC, or -1 when there is none; the
// stream must not be null.
int32_t ZD3DComponentIndex(const ZDataStream* stream, uint32_t componentCode) {
  for (uint32_t i = 0; i < stream->m_ComponentFourCC.GetCount(); ++i)
    if (stream->m_ComponentFourCC[i] == componentCode) return static_cast<int32_t>(i);
  return -1;
}

// --- Shapes ---------------------------------------------------------------------

HRESULT ZuvD3DDrawShape(ZActionBase* base, ZContainer* container) {
  ZD3DDrawAction* action = DrawActionOf(base);
  // The view is set on the device, and the per-shape state cleared, before the first pass.
  action->ApplyViewMatrix();
  action->ResetShapeState();
  ZD3DDrawState& state = action->State();
  // Each pass dispatches the shape again, with passIndex counting from 0. A handler sets
  // anotherPass to ask for one more pass, and any result other than S_OK ends the loop with that
  // result.
  for (;;) {
    state.anotherPass = false;
    const HRESULT hr = ZuvDrawShape(base, container);
    if (hr != S_OK) return hr;
    ++state.passIndex;
    if (!state.anotherPass) return S_OK;
  }
}

HRESULT ZuvD3DDrawSkinShape(ZActionBase* base, ZContainer* container) {
  ZDrawActionExtension& skinning = DrawActionOf(base)->Skinning();
  auto* shape = static_cast<ZSkinShape*>(container);
  // The bones point into the shape's field only for this draw and are cleared afterwards, so a
  // later plain shape draws without them.
  skinning.bones = shape->m_Bones.GetData();
  skinning.boneCount = shape->m_Bones.GetCount();
  const HRESULT hr = ZuvD3DDrawShape(base, container);
  skinning.bones = nullptr;
  return hr;
}

// --- The method table -----------------------------------------------------------

ZUV_BEGIN_ACTION_METHODS(ZD3DDrawAction, CLSID_ZD3DDrawAction)
  // Shapes.
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvD3DDrawShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkinShape, ZuvD3DDrawSkinShape, 1)
  // Geometry.
  ZUV_ACTION_METHOD(CLSID_ZGeoSet, ZuvD3DDrawGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedGeoSet, ZuvD3DDrawIndexedGeoSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexSet, ZuvD3DDrawIndexSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCoord3fSet, ZuvD3DDrawCoord3fSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4fSet, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZColor4ubSet, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZTexCoord2fSet, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZNormal3fSet, ZuvActionContinue, 1)
  ZUV_ACTION_METHOD(CLSID_ZStreamSet, ZuvD3DDrawStreamSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexStream, ZuvD3DDrawVertexStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZWeightSet, ZuvD3DDrawWeightSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleSet, ZuvD3DDrawTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomTriangleSet, ZuvD3DDrawCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleStripSet, ZuvD3DDrawTriangleStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZTriangleFanSet, ZuvD3DDrawTriangleFanSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZPointSet, ZuvD3DDrawPointSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineSet, ZuvD3DDrawLineSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineStripSet, ZuvD3DDrawLineStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleSet, ZuvD3DDrawIndexedTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedCustomTriangleSet, ZuvD3DDrawIndexedCustomTriangleSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedCustomTriangleStripSet, ZuvD3DDrawIndexedCustomTriangleStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleFanSet, ZuvD3DDrawIndexedTriangleFanSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedTriangleStripSet, ZuvD3DDrawIndexedTriangleStripSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedPointSet, ZuvD3DDrawIndexedPointSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedLineSet, ZuvD3DDrawIndexedLineSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZIndexedLineStripSet, ZuvD3DDrawIndexedLineStripSet, 1)
  // Render attributes.
  ZUV_ACTION_METHOD(CLSID_ZShadeMode, ZuvD3DDrawShadeMode, 1)
  ZUV_ACTION_METHOD(CLSID_ZCullFace, ZuvD3DDrawCullFace, 1)
  ZUV_ACTION_METHOD(CLSID_ZFillMode, ZuvD3DDrawFillMode, 1)
  ZUV_ACTION_METHOD(CLSID_ZPointSize, ZuvD3DDrawPointSize, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineWidth, ZuvD3DDrawLineWidth, 1)
  ZUV_ACTION_METHOD(CLSID_ZLineStipple, ZuvD3DDrawLineStipple, 1)
  ZUV_ACTION_METHOD(CLSID_ZMaterial, ZuvD3DDrawMaterial, 1)
  ZUV_ACTION_METHOD(CLSID_ZAlphaTest, ZuvD3DDrawAlphaTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZStencilTest, ZuvD3DDrawStencilTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZDepthTest, ZuvD3DDrawDepthTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZZBufferWriteEnable, ZuvD3DDrawZBufferWriteEnable, 1)
  ZUV_ACTION_METHOD(CLSID_ZLightingEnable, ZuvD3DDrawLightingEnable, 1)
  ZUV_ACTION_METHOD(CLSID_ZBlendModeGL, ZuvD3DDrawBlendModeGL, 1)
  // Shaders, passes and textures.
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvD3DDrawSimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, ZuvD3DDrawCustomShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZVertexShader, ZuvD3DDrawVertexShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZTechnique, ZuvD3DDrawTechnique, 1)
  ZUV_ACTION_METHOD(CLSID_ZTablePass, ZuvD3DDrawTablePass, 1)
  ZUV_ACTION_METHOD(CLSID_ZAttrPass, ZuvD3DDrawAttrPass, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, ZuvD3DDrawImage, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureStage, ZuvD3DDrawTextureStage, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureMap, ZuvD3DDrawTextureMap, 1)
  ZUV_ACTION_METHOD(CLSID_ZOglTextureMap, ZuvD3DDrawOglTextureMap, 1)
  // Fonts, screen text, sprites and lights.
  ZUV_ACTION_METHOD(CLSID_ZTexFont, ZuvDrawTexFont, 1)
  ZUV_ACTION_METHOD(CLSID_ZScreenText, ZuvD3DDrawScreenText, 1)
  ZUV_ACTION_METHOD(CLSID_ZSpriteSet, ZuvD3DDrawSpriteSet, 1)
  ZUV_ACTION_METHOD(CLSID_ZDirectionalLight, ZuvD3DDrawDirectionalLight, 1)
  ZUV_ACTION_METHOD(CLSID_ZPointLight, ZuvD3DDrawPointLight, 1)
  ZUV_ACTION_METHOD(CLSID_ZSpotLight, ZuvD3DDrawSpotLight, 1)
  ZUV_ACTION_METHOD(CLSID_ZOglSpotLight, ZuvD3DDrawOglSpotLight, 1)
ZUV_END_ACTION_METHODS(ZD3DDrawAction)
