/*
 * Builds the render fixtures that the scene tests use and runs the renderer, the procedural
 * library and the game's scene actions by class id. The free helpers make transform groups, the
 * lit quads' material and texture, and procedural shapes with their shaders. PlugInRenderer owns
 * the plug-in home and every renderer object, and Open must succeed before EffectQuad,
 * GatherLights, Frame or ReadPixels are used. Frame runs the bound and cull passes, draws the
 * gathered lights' graph, then the draw list and the overlay, and presents. PixelX and PixelY map
 * camera-space points to pixels with the same frustum that Open gives the camera.
 */
#include "ZRenderScene.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "IZD3DGeomHelper.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZMatrix.h"
#include "ZRenderFixtures.h"
#include "ZuvConfig.h"
#include "win/zwin_d3d8.h"

namespace rendertest {

namespace {

// The folder of effect files inside the home.
std::string EffectFolder(const ZuvPlugInHome& home) { return home.Path() + "/ZEF/"; }

}  // namespace

// The child is placed under a group whose core matrix carries a uniform scale and a translation to
// `at`; the returned group holds the matrix and the child.
ZuvPtr<ZGroup> Placed(const ZVector3& at, float scale, ZNode* child) {
  ZuvPtr<ZMatrix> matrix = New<ZMatrix>();
  ZMatrix43 m;
  m.SetScale(scale, scale, scale);
  m.translation = at;
  matrix->SetMatrix(m);
  ZuvPtr<ZGroup> group = New<ZGroup>();
  group->SetCore(matrix.Get());
  group->m_Children.Append(child);
  return group;
}

// If QuarterImage fails, both members stay null, which the callers check. The diffuse is white and
// the ambient black, so a lit quad shows the texel and a quad with no light goes fully black.
LitQuadLook MakeLitQuadLook() {
  LitQuadLook look;
  ZuvPtr<ZImage> image = QuarterImage();
  if (!image) return look;
  look.material = New<ZMaterial>();
  look.material->SetDiffuse(ZColor4f(1, 1, 1, 1));
  look.material->SetAmbient(ZColor4f(0, 0, 0, 1));
  look.map = New<ZTextureMap>();
  look.map->SetTexture(image.Get());
  look.map->SetFourCC(kLitTexture);
  return look;
}

// Lighting is switched on only when an emissive colour is given. With black diffuse and ambient,
// the lit colour is the emissive alone whatever the lights are; without one, no material is added
// and the shape is drawn unlit.
ZuvPtr<ZSimpleShader> ProceduralShader(const ZColor4f* emissive, CullMode cull) {
  ZuvPtr<ZSimpleShader> shader = New<ZSimpleShader>();
  ZuvPtr<ZCullFace> culling = New<ZCullFace>();
  culling->SetCullMode(cull);
  shader->m_Attributes.Append(culling.Get());
  ZuvPtr<ZLightingEnable> lighting = New<ZLightingEnable>();
  lighting->SetEnable(emissive != nullptr);
  shader->m_Attributes.Append(lighting.Get());
  if (emissive) {
    ZuvPtr<ZMaterial> material = New<ZMaterial>();
    material->SetEmissive(*emissive);
    material->SetDiffuse(ZColor4f(0, 0, 0, 1));
    material->SetAmbient(ZColor4f(0, 0, 0, 1));
    shader->m_Attributes.Append(material.Get());
  }
  return shader;
}

// An empty pointer is returned if the class id creates nothing or the object has no container.
// Otherwise the container is taken as the shape's geometry.
ZuvPtr<ZShape> ProceduralShape(REFCLSID clsid, ZShader* shader) {
  ZuvPtr<IUnknown> object = ZuvCreateByClassId<IUnknown>(clsid, IID_IUnknown);
  ZContainer* geometry = object ? ZuvContainerOf(object.Get()) : nullptr;
  if (!geometry) return {};
  ZuvPtr<ZShape> shape = New<ZShape>();
  shape->SetShader(shader);
  shape->SetGeometry(static_cast<ZGeometry*>(geometry));
  return shape;
}

// The home is set up to hold both libraries, so one class database load finds the renderer and the
// procedural shapes; Open checks that it is ready.
PlugInRenderer::PlugInRenderer(const std::string& binFolder)
    : m_home(binFolder, {"ZRenderDLL.so", "ZProcDLL.so"}) {}

// Close runs here too, so every renderer object is released even when a test never calls it.
PlugInRenderer::~PlugInRenderer() { Close(); }

// Returns "" on success, or a short phrase naming the first step that failed, which a test's
// assertion prints. HOME is set before the first class-id request so the class database is read
// from this home.
std::string PlugInRenderer::Open(int width, int height) {
  if (!m_home.IsReady()) return "the home folder";
  std::error_code error;
  std::filesystem::create_directories(EffectFolder(m_home), error);
  if (error) return "the effect folder";
  if (FAILED(ZuvSetConfigVar("HOME", ZString(m_home.Path().c_str())))) return "HOME";
  m_width = width;
  m_height = height;

  // The renderer: the first request for the screen loads the plug-ins.
  m_screen = ZuvCreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
  m_window = ZuvCreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
  m_context = ZuvCreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
  if (!m_screen || !m_window || !m_context) return "the screen, window or context";
  if (FAILED(m_window->Create(m_screen.Get(), "scene", 0, 0, width, height, nullptr, false, false)))
    return "the window";
  if (FAILED(m_context->Attach(m_window.Get())) || FAILED(m_context->MakeCurrent()))
    return "the context";
  m_draw = ZuvCreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
  m_resolve = ZuvCreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                              IID_IZD3DResolveZUVShadersAction);
  m_helper = ZuvCreateByClassId<IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
  if (!m_draw || !m_resolve || !m_helper) return "the draw action, resolution action or helper";
  m_draw->SetContext(m_context.Get());
  m_resolve->SetDevice(m_screen->GetDevice());
  m_resolve->SetDrawAction(m_draw.Get());
  // This must be the same folder WriteEffect writes into, or the resolution action cannot find the
  // effect files.
  m_resolve->SetEffectDirectory(ZString(EffectFolder(m_home).c_str()));
  m_helper->SetDevice(m_screen->GetDevice());
  // The shaded-geometry helper in m_shapes needs both actions to build EffectQuad's shapes.
  m_shapes.SetResolveZUVShadersAction(m_resolve.Get());
  m_shapes.SetDrawAction(m_draw.Get());

  // The game's default render states: back faces culled, smooth shading,
  // solid fill.
  ZuvPtr<ZCullFace> culling(ZuvCreateContainer<ZCullFace>());
  culling->SetCullMode(kCullModeBack);
  ZuvPtr<ZShadeMode> shading(ZuvCreateContainer<ZShadeMode>());
  shading->SetShadeMode(kShadeModeSmooth);
  ZuvPtr<ZFillMode> fill(ZuvCreateContainer<ZFillMode>());
  fill->SetFillMode(kFillModeSolid);
  // Open stops at the first attribute the draw action refuses.
  for (ZAttribute* attribute : {static_cast<ZAttribute*>(culling.Get()), static_cast<ZAttribute*>(shading.Get()),
                                static_cast<ZAttribute*>(fill.Get())})
    if (FAILED(m_draw->AddDefaultAttribute(attribute))) return "the default attributes";

  // The game's camera and cull-sort action, the bound pass and the scene of
  // lights.
  m_camera = ZuvCreateByClassId<IZCamera>(CLSID_ZCamera, IID_IZCamera);
  m_cull = ZuvCreateByClassId<IZCullSortAction>(CLSID_ZCullSortAction, IID_IZCullSortAction);
  m_bound = ZuvCreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
  m_scene = ZuvCreateByClassId<IZScene>(CLSID_ZScene, IID_IZScene);
  m_gather = ZuvCreateByClassId<IZGatherSceneAction>(CLSID_ZGatherSceneAction, IID_IZGatherSceneAction);
  if (!m_camera || !m_cull || !m_bound || !m_scene || !m_gather) return "the camera or the scene actions";
  m_camera->SetPosition(ZVector3(0, 0, 0));
  m_camera->SetTarget(ZVector3(0, 0, -1));
  m_camera->SetUp(ZVector3(0, 1, 0));
  // The frustum spans plus or minus the half sizes at the near distance 1, which is the scale
  // PixelX and PixelY divide by.
  m_camera->SetProjectionParameters(
      ZFrustum(-kFrustumHalfWidth, kFrustumHalfWidth, -kFrustumHalfHeight, kFrustumHalfHeight, 1, 1000, false));
  m_cull->SetCamera(m_camera.Get());
  m_cull->ReserveDrawList(512);
  m_gather->SetScene(m_scene.Get());
  return "";
}

// The helper's links to the actions are cleared first, then the actions are released before the
// context, the window and the screen they were set up with.
void PlugInRenderer::Close() {
  m_shapes.SetResolveZUVShadersAction(nullptr);
  m_shapes.SetDrawAction(nullptr);
  m_gather.Release();
  m_scene.Release();
  m_bound.Release();
  m_cull.Release();
  m_camera.Release();
  m_helper.Release();
  m_resolve.Release();
  m_draw.Release();
  m_context.Release();
  m_window.Release();
  m_screen.Release();
}

bool PlugInRenderer::WriteEffect(const std::string& name, const std::string& text) {
  // Opened in binary mode so the effect text is written byte for byte; the result of the flush
  // tells whether the write worked.
  std::ofstream file(EffectFolder(m_home) + name + ".zef", std::ios::binary);
  file << text;
  return static_cast<bool>(file.flush());
}

ZuvPtr<ZShape> PlugInRenderer::EffectQuad(const char* effect, const ZVector3 (&corners)[4], const ZVector3& normal,
                                   ZAttribute* material, ZTextureMap* map) {
  ZuvPtr<ZShape> shape(m_shapes.CreateZUVShadedIndTriList(effect, 4, 6, material));
  if (!shape || !m_helper) return nullptr;
  // Each component of the four vertices through the helper.
  auto write = [&](uint32_t component, auto&& value) {
    void* data = nullptr;
    uint8_t offset = 0;
    uint32_t stride = 0, count = 0;
    if (FAILED(m_helper->GetComponentData(shape.Get(), component, &data, &offset, &stride, &count))) return false;
    for (uint32_t vertex = 0; vertex < count && vertex < 4; ++vertex) {
      const auto element = value(vertex);
      std::memcpy(static_cast<uint8_t*>(data) + size_t{stride} * vertex + offset, &element, sizeof element);
    }
    return SUCCEEDED(m_helper->ReleaseComponentData(shape.Get(), component)) && count >= 4;
  };
  struct TexCoord {
    float u, v;
  };
  // The texture coordinates follow the vertex bits: vertex 0 gets (0,0), 1 gets (1,0), 2 gets
  // (0,1) and 3 gets (1,1). This matches corners given as lower left, lower right, upper left,
  // upper right.
  if (!write(kPositions, [&](uint32_t vertex) { return corners[vertex]; }) ||
      !write(kNormals, [&](uint32_t) { return normal; }) ||
      !write(kTexCoords, [](uint32_t vertex) { return TexCoord{float(vertex & 1), float(vertex >> 1)}; }))
    return nullptr;
  uint16_t* index = nullptr;
  uint32_t count = 0;
  if (FAILED(m_helper->LockIndices(shape.Get(), &index, &count)) || count < 6) return nullptr;
  // Two triangles share the edge from vertex 1 to vertex 2.
  const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(index, triangles, sizeof triangles);
  if (FAILED(m_helper->UnlockIndices(shape.Get()))) return nullptr;
  // The shaded-geometry helper leaves the count of primitives to its
  // caller.
  auto* set = static_cast<ZCustomTriangleSet*>(shape->GetGeometry());
  set->SetPrimitiveCount(2);
  // The map, when given, is appended as a texture stage of the quad's own shader.
  if (map) static_cast<ZCustomShader*>(shape->GetShader())->m_TextureStages.Append(map);
  return shape;
}

HRESULT PlugInRenderer::GatherLights(ZNode* root) {
  if (!m_gather) return E_FAIL;
  return m_gather->Apply(root);
}

HRESULT PlugInRenderer::Frame(ZNode* root, ZContainer* overlay, const float clear[4]) {
  if (!m_draw) return E_FAIL;
  // The bound pass runs before the list is reset and culled afresh for this frame. A cull failure
  // returns before BeginScene, so no scene is left open.
  m_bound->Apply(root);
  m_cull->Reset();
  HRESULT result = m_cull->Apply(root);
  if (FAILED(result)) return result;
  ZDisplayList* list = m_cull->GetDrawList();
  m_context->SetClearColor(clear);
  if (FAILED(result = m_context->BeginScene())) return result;
  m_context->Clear(3);
  D3DMATRIX projection;
  std::memcpy(&projection, m_camera->GetProjectionMatrix(), sizeof projection);
  m_context->SetProjectionMatrix(&projection);
  m_draw->SetViewMatrix(m_camera->GetViewMatrix());
  // The scene's graph is drawn first, so the gathered lights are set before the draw list's
  // shapes. The first failure is kept while later steps still run, so EndScene always pairs with
  // BeginScene. Present's own result is ignored.
  HRESULT first = m_draw->DrawGraph(m_scene.Get());
  result = m_draw->Apply(list);
  if (SUCCEEDED(first)) first = result;
  if (overlay) {
    result = m_draw->Apply(overlay);
    if (SUCCEEDED(first)) first = result;
  }
  result = m_context->EndScene();
  if (SUCCEEDED(first)) first = result;
  m_window->Present();
  return first;
}

// Draws only the clear colour, with none of the draw actions.
HRESULT PlugInRenderer::BareFrame(const float clear[4]) {
  if (!m_context) return E_FAIL;
  m_context->SetClearColor(clear);
  HRESULT result = m_context->BeginScene();
  if (FAILED(result)) return result;
  m_context->Clear(3);
  result = m_context->EndScene();
  m_window->Present();
  return result;
}

HRESULT PlugInRenderer::ReadPixels(std::vector<DWORD>* pixels) const {
  if (!m_screen) return E_FAIL;
  UINT width = 0, height = 0;
  HRESULT result = ZwinD3D8ReadBackBuffer(m_screen->GetDevice(), pixels, &width, &height);
  // Fails when the back buffer is not the size given to Open, even though `pixels` has already
  // been filled.
  if (SUCCEEDED(result) && (static_cast<int>(width) != m_width || static_cast<int>(height) != m_height))
    return E_FAIL;
  return result;
}

int PlugInRenderer::PixelX(const ZVector3& point) const {
  // The camera looks down -z, so x / -z is the point's position at distance 1. Dividing by the
  // half width maps the frustum to -1..1, and then to 0..width. For example, a point on the axis
  // lands at 160 / 2 = 80. The result is truncated toward zero.
  return static_cast<int>((point.x / -point.z / kFrustumHalfWidth + 1) * m_width / 2);
}

int PlugInRenderer::PixelY(const ZVector3& point) const {
  // The sign is flipped because pixel rows count from the top, so y = 0 gives 120 / 2 = 60 and
  // points higher up give smaller rows.
  return static_cast<int>((1 - point.y / -point.z / kFrustumHalfHeight) * m_height / 2);
}

}  // namespace rendertest
