// The meshes built in code: the layered water of the three water
// resources, the divider between the two players' halves and the
// full-screen filter quads. Their shapes come from the shaded-geometry
// helper (effect files "UNOZ" and "FILTER"); their vertices are written
// through the renderer's geometry helper, wherever it keeps them.
#include <cmath>
#include <cstdio>

#include "IZResourceManager.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZGeomHelper.h"
#include "ZImage.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZUVShadedGeomHelper.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GameServices.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"
#include "app/ShiftDepth.h"
#include "app/VertexComponent.h"
#include "tasks/GameDataStore.h"

namespace {

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }

// Game units to scene units: the divider's top at 200 becomes 20, and a water depth of -256
// becomes z -25.6.
constexpr float kToScene = 0.1f;
// Set on every texture map LoadTextureMap makes and on the stage that SetGradient borrows.
constexpr uint32_t kDiffuseStage = 0x44494646;  // 'DIFF'
constexpr const char* kMeshEffect = "UNOZ";
constexpr const char* kFilterEffect = "FILTER";
// Loaded once per BuildWater call, and that one map is appended to all three layers' shaders.
constexpr const char* kWaterTexture = "ZEF\\w_temper.tga";

// --- Water ---
constexpr uint32_t kOnePlayerWater = 0x01020002;
// The left and right water get offsets of -180 and 180 game units and their own group names; any
// other id gets offset 0.
constexpr uint32_t kLeftWater = 0x01020003;
constexpr uint32_t kRightWater = 0x01020004;
// Game value: the depth of the front water layer (game units).
constexpr int kFrontWaterDepthValue = 7000011;
constexpr int kWaterLayers = 3;
constexpr int kWaterRows = 4;  // vertex rows of a layer
// Starting heights of the rows (scene units) and their texture v.
constexpr float kWaterStartY[kWaterRows] = {0.0f, -0.5f, -1.0f, -5.0f};
// Row 0 reads v near 1 and row 3 near 0, so the step from row 2 to row 3 covers most of the
// texture's height.
constexpr float kWaterV[kWaterRows] = {0.9921875f, 0.9140625f, 0.8828125f, 0.0078125f};
// Layers 0 and 1 go into bin 3. Layer 2, the front one whose depth is stored in the game data,
// goes into bin 24; the opaque and transparent bins are set alike.
constexpr uint8_t kWaterBins[kWaterLayers] = {3, 3, 24};

// --- Divider ---
constexpr int kDividerVertices = 24;
// Six quads of four vertices, each quad drawn as two triangles of three indices: 6 × 4 = 24 and 6
// × 6 = 36.
constexpr int kDividerIndices = 36;
// The layout the divider is built with: closed, over the play height.
constexpr float kDividerTop = 200.0f;
// Used once at build time with a gap of zero height at 0; SetDividerPositions later replaces all
// four edges.
constexpr float kDividerBottom = -200.0f;

// --- Screen filters ---
constexpr uint8_t kFilterBin = 29;
// Corners in strip order (-x,+y), (+x,+y), (-x,-y), (+x,-y) on a 64 by 48 plane at z 20, so
// indices 0 to 3 draw two triangles. These are scene units, copied without kToScene.
constexpr float kFilterCorners[4][3] = {
    {-32.0f, 24.0f, 20.0f}, {32.0f, 24.0f, 20.0f}, {-32.0f, -24.0f, 20.0f}, {32.0f, -24.0f, 20.0f}};

// Integer division: param1 640 gives 80 columns and param2 320 gives 20 rows. A param1 below 16
// leaves fewer than two columns and a param2 below 16 leaves no rows, which BuildWater and
// SetWaterHeights both refuse.
int WaterColumns(const ResourceDefinition& row) { return row.param1 / 8; }
int WaterRows(const ResourceDefinition& row) { return row.param2 / 16; }

const char* WaterName(uint32_t resourceId) {
  switch (resourceId) {
    case kOnePlayerWater:
      return "Water Group Node - 1Player";
    case kLeftWater:
      return "Water Group Node - 2Player (Left)";
    case kRightWater:
      return "Water Group Node - 2Player (Right)";
    default:
      return "Water Group Node (Unrecognised)";
  }
}

// In game units. It is added to each column's x before ShiftDepth and taken off again after it.
float WaterOffset(uint32_t resourceId) {
  return resourceId == kLeftWater ? -180.0f : resourceId == kRightWater ? 180.0f : 0.0f;
}

// Null for a null shape or for a shader that is not a ZCustomShader, so callers test a single
// pointer.
ZCustomShader* CustomShaderOf(ZShape* shape) {
  ZShader* shader = shape ? shape->GetShader() : nullptr;
  return IsA<ZCustomShader>(shader) ? static_cast<ZCustomShader*>(shader) : nullptr;
}

// The shape of a container, through a bin selector.
ZShape* ShapeThrough(ZContainer* node) {
  // Unwraps one bin selector, the wrapping BuildWater gives each layer; anything that still isn't
  // a shape gives null.
  if (IsA<ZBinSelector>(node)) node = static_cast<ZBinSelector*>(node)->GetChain();
  return IsA<ZShape>(node) ? static_cast<ZShape*>(node) : nullptr;
}

// Writes the indices into the shape's index set through the geometry
// helper; false when it holds fewer.
template <class Fill>
bool WriteIndices(IZGeomHelper* helper, ZShape* shape, uint32_t count, Fill fill) {
  uint16_t* indices = nullptr;
  uint32_t held = 0;
  // Returns false without filling when there is no helper or the lock fails. The unlock below runs
  // after every successful lock, whether or not the indices fitted.
  if (!helper || FAILED(helper->LockIndices(shape, &indices, &held))) return false;
  const bool fits = indices && held >= count;
  if (fits) fill(indices);
  helper->UnlockIndices(shape);
  return fits;
}

// The heights of the divider's 24 vertices and the v of its two stretches
// for the edges p1 (top), p2 (gap top), p3 (gap bottom) and p4 (bottom),
// game units.
bool WriteDividerHeights(IZGeomHelper* helper, ZShape* shape, float width, float p1, float p2,
                         float p3, float p4) {
  // Writes only y of the positions and v of the two stretches; x, z, u and the caps' v come from
  // WriteDividerLayout. Returns false, writing nothing, when either component holds fewer than 24
  // vertices.
  VertexComponent positions(helper, shape, kComponentPositions);
  VertexComponent texCoords(helper, shape, kComponentTexCoords);
  if (!positions.Holds(kDividerVertices, 3) || !texCoords.Holds(kDividerVertices, 2)) return false;
  // Caps are width × 18 / 32 tall and the texture repeats once every width × 6: for width 20, cap
  // is 11.25 and tile is 120.
  const float cap = width * 18.0f * 0.03125f;
  const float tile = width * 6.0f;
  // One height per left/right pair, with vertex v taking heights[v / 2]. For width 20 and edges
  // 200, 0, 0, -200 the first six are 200, 188.75, 188.75, 11.25, 11.25, 0, mirrored below.
  const float heights[kDividerVertices / 2] = {p1, p1 - cap, p1 - cap, p2 + cap, p2 + cap, p2,
                                               p3, p3 - cap, p3 - cap, p4 + cap, p4 + cap, p4};
  for (uint32_t vertex = 0; vertex < kDividerVertices; ++vertex)
    positions.Set(vertex, 1, heights[vertex / 2] * kToScene);
  // The stretches repeat the texture once per tile; the lower one runs it
  // the other way (its v is negative).
  const float upper = tile > 0.0f ? ((p1 - cap) - (p2 + cap)) / tile : 0.0f;
  const float lower = tile > 0.0f ? ((p4 + cap) - (p3 - cap)) / tile : 0.0f;
  // Vertices 4 to 7 are the upper stretch (quad 1) and 16 to 19 the lower (quad 4); in both, the
  // pair next to the gap reads v 0.
  for (uint32_t vertex : {4u, 5u}) texCoords.Set(vertex, 1, upper);
  for (uint32_t vertex : {6u, 7u, 16u, 17u}) texCoords.Set(vertex, 1, 0.0f);
  for (uint32_t vertex : {18u, 19u}) texCoords.Set(vertex, 1, lower);
  return true;
}

// The fixed parts of the divider: x, z, u and the caps' v, and the
// indices of its six quads.
bool WriteDividerLayout(IZGeomHelper* helper, ZShape* shape, float width) {
  {
    // The braces end both vertex components before the index set is locked below.
    VertexComponent positions(helper, shape, kComponentPositions);
    VertexComponent texCoords(helper, shape, kComponentTexCoords);
    if (!positions.Holds(kDividerVertices, 3) || !texCoords.Holds(kDividerVertices, 2))
      return false;
    // Vertices 4q to 4q + 3 are quad q: caps are quads 0, 2, 3 and 5.
    const float capV[kDividerVertices / 2] = {0.0f, 0.140625f, 0.0f, 0.0f, 0.859375f, 1.0f,
                                              0.0f, 0.140625f, 0.0f, 0.0f, 0.859375f, 1.0f};
    // Even vertices sit at +width/2 and odd ones at -width/2, so each pair spans the divider.
    // Quads 1 and 4 are the stretches; the rest are caps.
    for (uint32_t vertex = 0; vertex < kDividerVertices; ++vertex) {
      const bool even = vertex % 2 == 0;
      const uint32_t quad = vertex / 4;
      const bool stretch = quad == 1 || quad == 4;
      positions.Set(vertex, 0, (even ? width : -width) * 0.5f * kToScene);
      positions.Set(vertex, 2, 0.0f);
      // Stretches read u from 0.01 to 0.5 and caps from 0.5 to 1, so each uses its own half of the
      // texture. The capV entries for the stretch pairs (2, 3, 8, 9) are never read.
      texCoords.Set(vertex, 0, stretch ? (even ? 0.5f : 0.01f) : (even ? 1.0f : 0.5f));
      if (!stretch) texCoords.Set(vertex, 1, capV[vertex / 2]);
    }
  }
  // Quad q gives 4q, 4q+1, 4q+2 and 4q+2, 4q+1, 4q+3; for example, quad 1 gives 4, 5, 6, 6, 5, 7.
  // Six quads fill exactly 36 indices.
  return WriteIndices(helper, shape, kDividerIndices, [](uint16_t* indices) {
    // Two triangles a quad, both turning the same way.
    constexpr uint16_t kQuadOrder[6] = {0, 1, 2, 2, 1, 3};
    for (uint16_t quad = 0; quad < kDividerVertices / 4; ++quad)
      for (int k = 0; k < 6; ++k)
        indices[quad * 6 + k] = static_cast<uint16_t>(4 * quad + kQuadOrder[k]);
  });
}

// One water layer: four rows of N vertices at the layer's depth, carried
// there so that each column keeps its place on the screen; three strips
// between neighbouring rows.
bool WriteWaterLayer(IZGeomHelper* helper, ZShape* shape, int layer, int columns, float width,
                     float depth, float offset) {
  // BuildWater only gets here with at least 2 columns, so n - 1 below is never zero.
  const uint32_t n = static_cast<uint32_t>(columns);
  {
    VertexComponent positions(helper, shape, kComponentPositions);
    VertexComponent texCoords(helper, shape, kComponentTexCoords);
    // A layer needs 4n vertices, and vertex row × n + i is column i of that row.
    if (!positions.Holds(kWaterRows * n, 3) || !texCoords.Holds(kWaterRows * n, 2)) return false;
    // Each layer reads its own u: 0.75 for layer 0, 0.5 for layer 1 and 0.25 for layer 2.
    const float u = (1.5f - 0.5f * static_cast<float>(layer)) * 0.5f;
    for (uint32_t i = 0; i < n; ++i) {
      // Columns spread evenly over the width around the offset: with n 80 and width 640, column 0
      // is at offset - 320 and column 79 at offset + 320.
      ZVector3 point((static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f) * width + offset,
                     0.0f, 0.0f);
      ZVector3 scale(1.0f, 1.0f, 1.0f);
      ShiftDepth(&point, &scale, depth);
      // Taking the offset off after ShiftDepth makes the stored x relative to it, scaled to scene
      // units. y starts at the row's fixed height and z is the layer's depth.
      const float x = (point.x - offset) * kToScene;
      for (uint32_t row = 0; row < kWaterRows; ++row) {
        const uint32_t vertex = row * n + i;
        positions.Set(vertex, 0, x);
        positions.Set(vertex, 1, kWaterStartY[row]);
        positions.Set(vertex, 2, depth * kToScene);
        texCoords.Set(vertex, 0, u);
        texCoords.Set(vertex, 1, kWaterV[row]);
      }
    }
  }
  // Three strips of 2n indices, each zig-zagging between rows strip and strip + 1: with n 3 the
  // first is 0, 3, 1, 4, 2, 5. This matches the strip lengths BuildWater sets.
  return WriteIndices(helper, shape, 6 * n, [n](uint16_t* indices) {
    for (uint32_t strip = 0; strip < kWaterRows - 1; ++strip) {
      for (uint32_t i = 0; i < n; ++i) {
        indices[strip * 2 * n + 2 * i] = static_cast<uint16_t>(strip * n + i);
        indices[strip * 2 * n + 2 * i + 1] = static_cast<uint16_t>((strip + 1) * n + i);
      }
    }
  });
}

ZuvPtr<ZMaterial> MakeMaterial(const ZColor4f& diffuse, const ZColor4f& ambient,
                               const ZColor4f& specular, const ZColor4f& emissive, float power) {
  ZuvPtr<ZMaterial> material = MakeContainer<ZMaterial>();
  material->SetDiffuse(diffuse);
  material->SetAmbient(ambient);
  material->SetSpecular(specular);
  material->SetEmissive(emissive);
  material->SetPower(power);
  return material;
}

// Logs the failure and returns false, so the build methods can return its result directly.
bool BuildFailed(uint32_t resourceId) {
  Info().PrintF("*** Unable to build the mesh of resource 0x%.8x\n", resourceId);
  return false;
}

}  // namespace

// --- Building -------------------------------------------------------------------------

ZuvPtr<ZOglTextureMap> GraphicalResourceManager::LoadTextureMap(const char* file, uint32_t blend) {
  // A resource manager is created for each load. On any failure the miss is logged and an empty
  // pointer is returned, which callers test before use.
  ZuvPtr<IZResourceManager> resources =
      CreateByClassId<IZResourceManager>(CLSID_ZResourceManager, IID_IZResourceManager);
  ZImage* loaded = nullptr;
  if (!resources || FAILED(resources->LoadImage(file, &loaded)) || !loaded) {
    Info() << "*** Failed to load texture : " << file << "\n";
    return {};
  }
  ZuvPtr<ZImage> image;
  image.Attach(loaded);
  ZuvPtr<ZOglTextureMap> map = MakeContainer<ZOglTextureMap>();
  map->SetFourCC(kDiffuseStage);
  map->SetEnable(true);
  // Both axes clamp rather than wrap.
  map->SetAddressModeS(kAddressModeClamp);
  map->SetAddressModeT(kAddressModeClamp);
  map->SetBlend(static_cast<OglBlend>(blend));
  map->SetTexture(image);
  return map;
}

bool GraphicalResourceManager::BuildWater(ResourceRecord* record) {
  const ResourceDefinition& row = Row(record->catalogueRow);
  const int columns = WaterColumns(row);
  const int rows = WaterRows(row);
  // Four rows of vertices a layer, numbered with 16 bits.
  if (columns < 2 || rows < 1 || kWaterRows * columns > 0xFFFF || !m_shadedHelper)
    return BuildFailed(record->resourceId);
  const float width = static_cast<float>(row.param1);
  const float height = static_cast<float>(row.param2);
  const float offset = WaterOffset(record->resourceId);
  IZGeomHelper* helper = m_services ? m_services->geomHelper : nullptr;

  // Registers the front depth as a float value if the store lacks it, so that the SetFloat at the
  // last layer has an entry to write.
  if (g_GameDataStore) {
    int index = 0;
    if (!g_GameDataStore->FindIndex(kFrontWaterDepthValue, &index))
      g_GameDataStore->SetValue(GameDataStore::kKindFloat, kFrontWaterDepthValue, false, nullptr);
  }
  // If this load fails, the water is still built, just without a texture stage.
  ZuvPtr<ZOglTextureMap> texture = LoadTextureMap(kWaterTexture, kOglBlendModulate);
  ZuvPtr<ZGroup> group = MakeContainer<ZGroup>();
  group->SetName(ZString(WaterName(record->resourceId)));
  for (int layer = 0; layer < kWaterLayers; ++layer) {
    const ZColor4f white(1.0f, 1.0f, 1.0f, 1.0f);
    ZuvPtr<ZMaterial> material = MakeMaterial(white, white, white, white, 20.0f);
    // Each layer gets its own material and a strip-list shape sized for 4 × columns vertices and 6
    // × columns indices. Anything other than a custom shader over indexed strips aborts the whole
    // build.
    ZuvPtr<ZShape> shape(m_shadedHelper->CreateZUVShadedIndTriStripList(
        kMeshEffect, static_cast<unsigned>(kWaterRows * columns),
        static_cast<unsigned>(6 * columns), material));
    ZCustomShader* shader = CustomShaderOf(shape);
    if (!shader || !IsA<ZIndexedCustomTriangleStripSet>(shape->GetGeometry()))
      return BuildFailed(record->resourceId);
    shape->SetName(ZString("Water Mesh"));
    // Blended (transparency mode 1), the shape and its shader alike.
    shape->SetFlags((shape->GetFlags() & ~4u) | 2u);
    shader->SetFlags((shader->GetFlags() & ~4u) | 2u);
    if (texture) shader->m_TextureStages.Append(texture.Get());
    auto* strips = static_cast<ZIndexedCustomTriangleStripSet*>(shape->GetGeometry());
    // Three strips, one between each pair of neighbouring rows, each 2 × columns long to match
    // WriteWaterLayer's indices.
    strips->SetPrimitiveCount(kWaterRows - 1);
    uint16_t* lengths = strips->m_StripLength.Edit(kWaterRows - 1);
    for (int strip = 0; strip < kWaterRows - 1; ++strip)
      lengths[strip] = static_cast<uint16_t>(2 * columns);

    // Layers step forward by half the height, starting from -0.8 of it: with height 320 the depths
    // are -256, -96 and 64. The last layer's depth is published as the front water depth.
    const float depth = height * static_cast<float>(layer) * 0.5f - height * 0.8f;
    if (layer == kWaterLayers - 1 && g_GameDataStore)
      g_GameDataStore->SetFloat(kFrontWaterDepthValue, depth);
    WriteWaterLayer(helper, shape, layer, columns, width, depth, offset);

    ZuvPtr<ZBinSelector> selector = MakeContainer<ZBinSelector>();
    selector->SetOpaqueBin(kWaterBins[layer]);
    selector->SetTransparentBin(kWaterBins[layer]);
    selector->SetChain(shape);
    // Children are appended in layer order, so WaterLayer finds layer k at child index k.
    AppendChild(group, selector);
  }
  ShareAttributes(group);
  // The group becomes the resource's graph, and it is marked loaded only after all three layers
  // are built.
  record->graph = group.Get();
  record->loaded = 1;
  return true;
}

bool GraphicalResourceManager::BuildDivider(ResourceRecord* record) {
  const ResourceDefinition& row = Row(record->catalogueRow);
  // The divider's width is param1 alone; param2 is not read here.
  if (!m_shadedHelper) return BuildFailed(record->resourceId);
  const float width = static_cast<float>(row.param1);
  ZuvPtr<ZMaterial> material =
      MakeMaterial(ZColor4f(1.0f, 1.0f, 1.0f, 1.0f), ZColor4f(1.0f, 1.0f, 1.0f, 1.0f),
                   ZColor4f(0.0f, 0.0f, 0.0f, 0.0f), ZColor4f(0.75f, 0.75f, 0.75f, 0.0f), 20.0f);
  material->SetFlags(material->GetFlags() | kContainerFlagShared);
  ZuvPtr<ZShape> shape(m_shadedHelper->CreateZUVShadedIndTriList(kMeshEffect, kDividerVertices,
                                                                 kDividerIndices, material));
  ZCustomShader* shader = CustomShaderOf(shape);
  if (!shader || !IsA<ZCustomTriangleSet>(shape->GetGeometry()))
    return BuildFailed(record->resourceId);
  shape->SetName(ZString("Divider Mesh"));
  static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->SetPrimitiveCount(kDividerIndices / 3);
  // Textured from the catalogue row's own file with decal blending; without that texture the
  // divider is still built, untextured.
  if (ZuvPtr<ZOglTextureMap> texture = LoadTextureMap(row.fileName, kOglBlendDecal))
    shader->m_TextureStages.Append(texture.Get());

  IZGeomHelper* helper = m_services ? m_services->geomHelper : nullptr;
  // Layout and heights write separate parts of the vertices (x, z, u and cap v, then y and stretch
  // v). The result is closed over the play height with the gap at 0.
  WriteDividerLayout(helper, shape, width);
  WriteDividerHeights(helper, shape, width, kDividerTop, 0.0f, 0.0f, kDividerBottom);

  // Here the shape itself is the graph, and each of the three actions that is present runs over it
  // before its attributes are shared.
  record->graph = shape.Get();
  if (m_updateTransparency) m_updateTransparency->Apply(shape);
  if (m_initTransparency) m_initTransparency->Apply(shape);
  if (m_verifyAction) m_verifyAction->Apply(shape);
  ShareAttributes(shape);
  record->loaded = 1;
  return true;
}

bool GraphicalResourceManager::BuildFilter(ResourceRecord* record) {
  // A helper of its own that also knows the draw action.
  ZUVShadedGeomHelper filters;
  if (m_services) {
    filters.SetResolveZUVShadersAction(m_services->resolveAction);
    filters.SetDrawAction(m_services->drawAction);
  }
  ZuvPtr<ZMaterial> material =
      MakeMaterial(ZColor4f(0.0f, 0.0f, 0.0f, 0.0f), ZColor4f(1.0f, 1.0f, 1.0f, 1.0f),
                   ZColor4f(0.0f, 0.0f, 0.0f, 0.0f), ZColor4f(1.0f, 1.0f, 1.0f, 1.0f), 0.0f);
  ZuvPtr<ZShape> shape(filters.CreateZUVShadedIndTriStripList(kFilterEffect, 4, 4, material));
  if (!shape || !IsA<ZIndexedCustomTriangleStripSet>(shape->GetGeometry()))
    return BuildFailed(record->resourceId);
  shape->SetName(ZString("Screen Filter Shape"));
  auto* strips = static_cast<ZIndexedCustomTriangleStripSet*>(shape->GetGeometry());
  // One strip of four indices: two triangles over the four corners.
  strips->SetPrimitiveCount(1);
  strips->m_StripLength.Edit(1)[0] = 4;

  IZGeomHelper* helper = m_services ? m_services->geomHelper : nullptr;
  {
    VertexComponent positions(helper, shape, kComponentPositions);
    VertexComponent colours(helper, shape, kComponentColours);
    for (uint32_t vertex = 0; vertex < 4; ++vertex) {
      for (uint32_t axis = 0; axis < 3; ++axis)
        positions.Set(vertex, axis, kFilterCorners[vertex][axis]);
      // Transparent black until the game gives it a colour.
      colours.SetWord(vertex, 0, 0);
    }
  }
  WriteIndices(helper, shape, 4, [](uint16_t* indices) {
    for (uint16_t i = 0; i < 4; ++i) indices[i] = i;
  });

  ZuvPtr<ZBinSelector> selector = MakeContainer<ZBinSelector>();
  selector->SetOpaqueBin(kFilterBin);
  selector->SetTransparentBin(kFilterBin);
  selector->SetChain(shape);
  // The graph is the bin selector, so the filter lands in bin 29 for both the opaque and
  // transparent passes.
  record->graph = selector.Get();
  record->loaded = 1;
  return true;
}

// --- The divider ----------------------------------------------------------------------

bool GraphicalResourceManager::SetDividerPositions(int32_t handle, float top, float gapTop,
                                                   float gapBottom, float bottom) {
  // Works only on a live divider instance; any other type returns false.
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst setting divider positions.\n");
  if (!slot || TypeOf(slot) != kResourceDivider) return false;
  // Uses the same param1 width as BuildDivider, so the caps and tile keep the size the layout was
  // built for. Returns WriteDividerHeights' result.
  return WriteDividerHeights(m_services ? m_services->geomHelper : nullptr, FirstShape(slot),
                             static_cast<float>(Row(slot->catalogueRow).param1), top, gapTop,
                             gapBottom, bottom);
}

// --- The water ------------------------------------------------------------------------

ZShape* GraphicalResourceManager::WaterLayer(const InstanceRecord* slot, int layer) {
  // Expects the instance group's first child to be the water group, whose children are the
  // per-layer bin selectors BuildWater appends; any other structure gives null.
  if (!slot->group || slot->group->m_Children.GetCount() == 0) return nullptr;
  auto* water = reinterpret_cast<ZContainer*>(slot->group->m_Children[0]);
  if (!IsA<ZInteriorNode>(water)) return nullptr;
  const auto& layers = static_cast<ZInteriorNode*>(water)->m_Children;
  // The cast turns a negative layer into a huge value, so it fails this check too.
  if (static_cast<uint32_t>(layer) >= layers.GetCount()) return nullptr;
  return ShapeThrough(reinterpret_cast<ZContainer*>(layers[layer]));
}

bool GraphicalResourceManager::GetWaterDimensions(int32_t handle, uint16_t* columns,
                                                  uint16_t* rows) {
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst querying water dimensions.\n");
  if (!slot || TypeOf(slot) != kResourceWater) return false;
  const ResourceDefinition& row = Row(slot->catalogueRow);
  // Both outputs are optional, and the counts are truncated to 16 bits.
  if (columns) *columns = static_cast<uint16_t>(WaterColumns(row));
  if (rows) *rows = static_cast<uint16_t>(WaterRows(row));
  return true;
}

bool GraphicalResourceManager::GetPhysicalWaterDimensions(int32_t handle, float* width,
                                                          float* depth) {
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst querying physical water dimensions.\n");
  if (!slot || TypeOf(slot) != kResourceWater) return false;
  const ResourceDefinition& row = Row(slot->catalogueRow);
  // The raw catalogue values in game units: param1 is the width and param2 the extent BuildWater
  // derives the layer depths from.
  if (width) *width = static_cast<float>(row.param1);
  if (depth) *depth = static_cast<float>(row.param2);
  return true;
}

bool GraphicalResourceManager::SetWaterHeights(int32_t handle, const float* heights, uint32_t count,
                                               float offset) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting heights.\n");
  if (!slot || TypeOf(slot) != kResourceWater) return false;
  const ResourceDefinition& row = Row(slot->catalogueRow);
  const int columns = WaterColumns(row);
  const int rows = WaterRows(row);
  // The grid is derived just as BuildWater derives it.
  if (columns < 2 || rows < 1) return false;
  const uint32_t n = static_cast<uint32_t>(columns);
  const uint32_t cells = n * static_cast<uint32_t>(rows);
  // Heights are rows × columns values, row after row, each row n long. Fewer values, or a null
  // array, are logged and refused.
  if (!heights || count < cells) {
    Info().PrintF("*** Water heights refused - %u values for a grid of %d x %d\n",
                  heights ? count : 0u, columns, rows);
    return false;
  }
  IZGeomHelper* helper = m_services ? m_services->geomHelper : nullptr;
  for (int layer = 0; layer < kWaterLayers; ++layer) {
    VertexComponent positions(helper, WaterLayer(slot, layer), kComponentPositions);
    // A layer whose shape is missing or too small is skipped, not treated as a failure.
    if (!positions.Holds(kWaterRows * n, 3)) continue;
    // Layers follow rows 0, (R - 1) / 2 and R - 1 of the grid.
    const float* h = heights + static_cast<uint32_t>(((rows - 1) * layer) / 2) * n;
    for (uint32_t i = 0; i < n; ++i) {
      // How steep the surface is here: the front edge drops that much
      // further, so that slopes show their face.
      float slope;
      // Edge columns use a one-sided difference doubled; the rest use the central difference over
      // two columns; both are floored at 0.2. Neighbours at 3 and 5 give max(5 - 3 + 1, 0.2) = 3.
      if (i == 0)
        slope = 2.0f * std::fmax(h[1] - h[0] + 0.5f, 0.1f);
      else if (i == n - 1)
        slope = 2.0f * std::fmax(h[i] - h[i - 1] + 0.5f, 0.1f);
      else
        slope = std::fmax(h[i + 1] - h[i - 1] + 1.0f, 0.2f);
      const float top = offset + h[i];
      // Rows hang from the surface: 5 below it, then slope + 5 below it, and the last 1000 below
      // the offset. With offset 0, height 10 and slope 3 this gives 10, 5, 2, -1000 before
      // scaling.
      const float y[kWaterRows] = {top, top - 5.0f, top - (slope + 5.0f), offset - 1000.0f};
      // Only y changes; x and z stay as BuildWater wrote them.
      for (uint32_t r = 0; r < kWaterRows; ++r) positions.Set(r * n + i, 1, y[r] * kToScene);
    }
  }
  return true;
}

bool GraphicalResourceManager::SetGradient(int32_t handle, uint32_t bitmapId) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst setting gradient.\n");
  if (!slot || TypeOf(slot) != kResourceWater) return false;
  int32_t position = -1;
  // The bitmap is found by id and loaded on demand if needed; its record is then read again to
  // check that it loaded as a bitmap.
  if (!FindResource(bitmapId, &position)) {
    Info().PrintF("*** Unable to set gradient - resource not found ( 0x%.8x )\n", bitmapId);
    return false;
  }
  if (!m_resources[position].loaded) LoadOnDemand(bitmapId);
  const ResourceRecord& bitmap = m_resources[position];
  if (!bitmap.loaded || bitmap.type != kResourceBitmap) return false;
  ZShape* shape = ShapeOf(&bitmap);
  ZShader* shader = shape ? shape->GetShader() : nullptr;
  if (!IsA<ZSimpleShader>(shader)) return false;
  const auto& stages = static_cast<ZSimpleShader*>(shader)->m_TextureStages;
  // Only the first stage of the bitmap's simple shader is used.
  ZTextureStage* stage = stages.GetCount() ? stages[0] : nullptr;
  if (!stage) return false;
  // The bitmap's own stage, shared by the three layers: each reads its own
  // column of the gradient.
  stage->SetFourCC(kDiffuseStage);
  // Each layer's stages are emptied, dropping whatever they held, such as BuildWater's water
  // texture, and replaced by this one stage. Layers without a custom shader are skipped, and the
  // call still returns true.
  for (int layer = 0; layer < kWaterLayers; ++layer) {
    ZCustomShader* layerShader = CustomShaderOf(WaterLayer(slot, layer));
    if (!layerShader) continue;
    auto& layerStages = layerShader->m_TextureStages;
    layerStages.Remove(0, layerStages.GetCount());
    layerStages.Append(stage);
  }
  return true;
}
