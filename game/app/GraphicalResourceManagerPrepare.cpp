// The preparation operations: bundle entries made from the catalogue row's
// own file (a model archive, an image, a 640 x 480 picture) exactly as the
// section loader expects to find them. The game never calls them; the demo
// data's bundle builder runs them with g_BuildingBundles on and saves the
// sections' graph sets as the bundle files.
#include <cstdio>
#include <cstring>
#include <memory>

#include "IZResolveZUVShadersAction.h"
#include "IZResourceManager.h"
#include "IZuvmo.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStream.h"
#include "ZImageOperations.h"
#include "ZSimpleShader.h"
#include "ZToPalettedSkinningAction.h"
#include "ZUVShadedGeomHelper.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"

bool g_BuildingBundles = false;

namespace {

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }

// The model preparation scales larger textures down to this.
constexpr uint32_t kMaxModelTexture = 256;

// The full-screen picture: 4 x 3 tiles of 160 x 160 pixels, four vertices
// each, in one stream; positions in picture pixels centred on the picture,
// then scaled into the scene.
constexpr int kTileColumns = 4;
constexpr int kTileRows = 3;
constexpr int kTilePixels = 160;
constexpr int kPictureWidth = kTileColumns * kTilePixels;
constexpr int kPictureHeight = kTileRows * kTilePixels;
constexpr float kBackdropScaleX = 0.1f * 0.241f;
constexpr float kBackdropScaleY = 0.1f * 0.475f;
// The picture's outer edges reach this many picture pixels beyond it, the
// edge pixels stretched over them (the tiles clamp their texture). The game's
// backdrop fills the view to the pixel; the menus' (1.4 times as large, at
// 80 rather than 57 scene units from the camera) falls 0.78 of a pixel short
// of the level view's top and bottom, and the menus' view rises and falls
// with the focused item (the camera's height is -0.05 x the item's y, so up
// to 12 for an item on the screen) while it keeps looking at the centre:
// tilted so, the view reaches up to 93 picture pixels above or below the
// picture and, at its far corners, 52 beside it. There the clear colour
// showed: the top rows while the focus was high, a strip at the sides
// between the board and the sea while it was low, over the frames the
// camera took to follow.
constexpr float kBleedPixels = 96.0f;
constexpr const char* kBackdropEffect = "BACKDROP";

// The image through the engine's resource manager (cached by name), held;
// null after logging the line with the name when it cannot be loaded.
ZuvPtr<ZImage> LoadImage(const char* name, const char* failureLine) {
  ZuvPtr<ZImage> image;
  ZuvPtr<IZResourceManager> resources = EngineResourceManager();
  ZImage* loaded = nullptr;
  if (resources && name && SUCCEEDED(resources->LoadImage(name, &loaded)) && loaded) {
    image.Attach(loaded);
  } else {
    Info() << failureLine << (name ? name : "") << "\n";
  }
  return image;
}

// The n-th entry of the kind in a graph set, held; null when there is none.
ZuvPtr<IZTypedObject> FindByKind(IZGraphSet* set, const GUID& kind, int32_t n) {
  ZuvPtr<IZTypedObject> held;
  IZTypedObject* found = nullptr;
  if (n >= 0 && SUCCEEDED(set->FindByKind(&kind, static_cast<uint32_t>(n), &found)) && found)
    held.Attach(found);
  return held;
}

// Writes `count` floats into a component of every vertex `first` to
// `first + vertices - 1` of the stream set's stream that holds it; false
// when no stream holds the component within its stride and data.
bool WriteComponent(ZStreamSet* streams, uint32_t component, uint32_t first, uint32_t vertices,
                    const float* values, uint32_t count) {
  auto write = [&](ZDataStream* stream) {
    for (uint32_t k = 0; k < stream->m_ComponentFourCC.GetCount(); ++k) {
      if (stream->m_ComponentFourCC[k] != component || k >= stream->m_ComponentOffset.GetCount())
        continue;
      const size_t stride = stream->GetStride();
      const size_t offset = stream->m_ComponentOffset[k];
      const size_t bytes = sizeof(float) * count;
      if (offset + bytes > stride ||
          (size_t{first} + vertices) * stride > stream->m_Data.GetCount())
        return false;
      uint8_t* data = stream->m_Data.EditInPlace();
      for (uint32_t v = 0; v < vertices; ++v)
        std::memcpy(data + (first + v) * stride + offset, values + v * count, bytes);
      return true;
    }
    return false;
  };
  for (ZVertexStream* stream : streams->m_VertexStreams)
    if (stream && write(stream)) return true;
  for (ZSystemStream* stream : streams->m_SystemStreams)
    if (stream && write(stream)) return true;
  return false;
}

// A copy of the picture's tile (column, row from the top), or null when the
// picture does not hold it.
ZuvPtr<ZImage> CropTile(ZImage* picture, int column, int row) {
  const uint32_t texel = ZuvGetPackedTexelSize(picture->GetFormat());
  if (texel == 0 || picture->m_Strides.GetCount() == 0) return {};
  const uint32_t width = picture->GetWidth(), height = picture->GetHeight();
  const uint32_t x = static_cast<uint32_t>(column * kTilePixels);
  const uint32_t top = static_cast<uint32_t>(row * kTilePixels);
  if (x + kTilePixels > width || top + kTilePixels > height) return {};
  if (size_t{picture->m_Strides[0]} * height > picture->m_Data.GetCount()) return {};
  ZuvPtr<ZImage> tile = MakeContainer<ZImage>();
  tile->SetName(picture->GetName());
  tile->SetFormat(picture->GetFormat());
  tile->SetWidth(kTilePixels);
  tile->SetHeight(kTilePixels);
  tile->SetMipLevels(1);
  tile->SetFlags(picture->GetFlags());
  if (FAILED(tile->Initialize())) return {};
  // Rows are stored from the bottom: the tile ends at the stored row just
  // below the picture row `top`.
  if (FAILED(ZuvCropImage(picture->m_Data.GetData(), picture->m_Strides[0],
                          tile->m_Data.EditInPlace(), tile->m_Strides[0], x, height - top,
                          kTilePixels, kTilePixels, picture->GetFormat())))
    return {};
  return tile;
}

}  // namespace

IZGraphSet* GraphicalResourceManager::BuildingBundle(int section) {
  if (section < 0 || section > 255) return nullptr;
  if (m_bundles.size() <= static_cast<size_t>(section))
    m_bundles.resize(static_cast<size_t>(section) + 1);
  if (!m_bundles[section]) {
    m_bundles[section] = CreateByClassId<IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  }
  return m_bundles[section].Get();
}

bool GraphicalResourceManager::PrepareResource(uint32_t resourceId) {
  ResourceRecord* record = Record(resourceId);
  if (!record) return false;
  switch (record->type) {
    case kResourceGraph:
      return PrepareModel(record->catalogueRow, record);
    case kResourceBitmap:
      return PrepareBitmap(record->catalogueRow, record);
    case kResourceFullScreen:
      return PrepareBackdrop(record->catalogueRow, record);
    default:
      return false;
  }
}

bool GraphicalResourceManager::PrepareModel(int32_t catalogueRow, ResourceRecord* record) {
  if (!record) return false;
  if (!m_customizeTextures) {
    m_customizeTextures = CreateByClassId<IZCustomizeTexturesAction>(CLSID_ZCustomizeTexturesAction,
                                                                     IID_IZCustomizeTexturesAction);
    if (m_customizeTextures) m_customizeTextures->SetMipMapMode(0);
  }
  if (m_customizeTextures) {
    m_customizeTextures->SetMaxWidth(kMaxModelTexture);
    m_customizeTextures->SetMaxHeight(kMaxModelTexture);
  }
  const ResourceDefinition& row = Row(catalogueRow);
  if (!row.fileName || !*row.fileName) return true;

  IZTypedObject* loaded = nullptr;
  if (FAILED(ZuvLoadObject(row.fileName, &loaded)) || !loaded) {
    Info() << "*** Failed to load graph : " << row.fileName << "\n";
    return false;
  }
  ZuvPtr<IZTypedObject> root;
  root.Attach(loaded);
  ZuvPtr<IZGraphSet> model;
  if (FAILED(root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&model))) || !model) {
    Info() << "*** File \"" << row.fileName << "\" does not contain a graph set.\n";
    return false;
  }
  ZuvPtr<IZTypedObject> geometry = FindByKind(model, kGraphSetKindGeometryGraph, row.param1);
  ZContainer* graph = ContainerOf(geometry);
  if (!graph) {
    Info() << "*** File \"" << row.fileName << "\" does not contain a geometry graph.\n";
    return false;
  }

  record->graph = graph;
  if (m_customizeTextures) m_customizeTextures->Apply(graph);
  if (m_updateTransparency) m_updateTransparency->Apply(graph);
  if (m_initTransparency) m_initTransparency->Apply(graph);
  if (ZuvPtr<IZToPalettedSkinningAction> skinning = CreateByClassId<IZToPalettedSkinningAction>(
          CLSID_ZToPalettedSkinningAction, IID_IZToPalettedSkinningAction)) {
    skinning->SetFlags(2);
    skinning->Apply(graph);
  }
  ShareAttributes(graph);

  ZuvPtr<IZTypedObject> clips = FindByKind(model, kGraphSetKindClipLibrary, row.param2);
  record->clipLibrary = ZAnimClipLibrary::FromObject(clips);
  if (!record->clipLibrary) {
    // A model that is never animated is baked and flattened into as few
    // shapes as it can be.
    if (!m_flatten)
      m_flatten = CreateByClassId<IZFlattenAction>(CLSID_ZFlattenAction, IID_IZFlattenAction);
    if (m_flatten) {
      m_flatten->SetFlags(kFlattenBakeTransforms);
      m_flatten->Apply(graph);
      m_flatten->SetFlags(kFlattenHierarchy);
      m_flatten->Apply(graph);
    }
    if (m_services && m_services->compileAction) m_services->compileAction->Apply(graph);
  }

  if (g_BuildingBundles) {
    IZGraphSet* bundle = BuildingBundle(ResourceSection(record->resourceId));
    if (!bundle) return false;
    const ZString name(row.fileName);
    bundle->Add(&kGraphSetKindGraphSet, model.Get(), &name);
  } else if (m_services && m_services->resolveAction) {
    m_services->resolveAction->Apply(graph);
  }
  return true;
}

bool GraphicalResourceManager::PrepareBitmap(int32_t catalogueRow, ResourceRecord* record) {
  if (!record) return false;
  const ResourceDefinition& row = Row(catalogueRow);
  ZuvPtr<ZImage> image = LoadImage(row.fileName, "*** Failed to load bitmap resource : ");
  if (!image) return false;

  // The shader: a texture font over the image, drawn with the bitmaps'
  // shared states.
  ZuvPtr<ZOglTextureMap> map = MakeContainer<ZOglTextureMap>();
  map->SetTexture(image);
  map->SetEnable(true);
  map->SetBlend(kOglBlendModulate);
  map->SetAddressModeS(kAddressModeClamp);
  map->SetAddressModeT(kAddressModeClamp);
  ZuvPtr<ZTexFont> font = MakeContainer<ZTexFont>();
  font->m_TextureStages.Append(map.Get());
  for (SharedAttribute which : {kDepthTestOn, kLightingOff, kAlphaTest, kAlphaBlend, kNoCulling})
    font->m_Attributes.Append(m_sharedAttributes[which].Get());

  // The geometry: an empty sprite set, marked until its first item.
  ZuvPtr<ZSpriteSet> sprites = MakeContainer<ZSpriteSet>();
  sprites->SetFlags(static_cast<uint8_t>(sprites->GetFlags() | 4));
  ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
  shape->SetName(ZString(row.fileName));
  shape->SetGeometry(sprites);
  shape->SetShader(font);

  // One character per frame: rows from the top of the picture, frames from
  // the left, as many as fit whole (whole counts, so that the table holds
  // exactly the frames the section loader counts). Texture rows run from
  // the bottom, so the top row of frames lies just below v = 1.
  const int32_t width = image->GetWidth(), height = image->GetHeight();
  if (row.param1 > 0 && row.param2 > 0 && width > 0 && height > 0) {
    const int32_t columns = width / row.param1, rows = height / row.param2;
    const ZVector2 size(static_cast<float>(row.param1) / static_cast<float>(width),
                        static_cast<float>(row.param2) / static_cast<float>(height));
    ZVector2* coords = font->m_CharCoords.Edit(static_cast<uint32_t>(columns * rows));
    ZVector2* sizes = font->m_CharSizes.Edit(static_cast<uint32_t>(columns * rows));
    for (int32_t r = 0; r < rows; ++r) {
      const float v =
          static_cast<float>(height - (r + 1) * row.param2) / static_cast<float>(height);
      for (int32_t c = 0; c < columns; ++c) {
        const float u = static_cast<float>(c * row.param1) / static_cast<float>(width);
        coords[r * columns + c] = ZVector2(u, v);
        sizes[r * columns + c] = size;
      }
    }
  }

  record->spriteNode = shape.Get();
  if (m_updateTransparency) m_updateTransparency->Apply(shape);
  if (m_initTransparency) m_initTransparency->Apply(shape);
  AppendChild(m_root, shape);
  if (g_BuildingBundles) {
    IZGraphSet* bundle = BuildingBundle(ResourceSection(record->resourceId));
    if (!bundle) return false;
    const ZString name(row.fileName);
    bundle->Add(&kGraphSetKindGeometryGraph, static_cast<ZContainer*>(shape.Get()), &name);
  }
  return true;
}

bool GraphicalResourceManager::PrepareBackdrop(int32_t catalogueRow, ResourceRecord* record) {
  if (!record) return false;
  const ResourceDefinition& row = Row(catalogueRow);
  ZuvPtr<ZImage> picture = LoadImage(row.fileName, "*** Failed to load picture : ");
  if (!picture) return false;

  // The shapes are made with the manager's helper (it holds the resolve
  // action, which reads the effect); without Init a helper of the moment.
  ZUVShadedGeomHelper* helper = m_shadedHelper.get();
  std::unique_ptr<ZUVShadedGeomHelper> own;
  if (!helper) {
    own = std::make_unique<ZUVShadedGeomHelper>();
    if (m_services) own->SetResolveZUVShadersAction(m_services->resolveAction);
    helper = own.get();
  }

  ZuvPtr<ZMaterial> material = MakeContainer<ZMaterial>();
  material->SetAmbient(ZColor4f(1, 1, 1, 1));
  material->SetEmissive(ZColor4f(1, 1, 1, 1));
  material->SetDiffuse(ZColor4f(0, 0, 0, 0));
  material->SetSpecular(ZColor4f(0, 0, 0, 0));
  material->SetPower(0.0f);

  ZuvPtr<ZGroup> group = MakeContainer<ZGroup>();
  group->SetName(ZString("Backdrop Group"));
  constexpr int kTiles = kTileColumns * kTileRows;
  ZuvPtr<ZStreamSet> streams;
  bool missingTiles = false;
  for (int tile = 0; tile < kTiles; ++tile) {
    // The first shape holds the 48 vertices of all tiles; the others draw
    // from its streams.
    ZuvPtr<ZShape> shape(helper->CreatePartialZUVShadedIndTriStripList(
        kBackdropEffect, tile == 0 ? 4 * kTiles : 4, 4, material));
    if (!shape) {
      Info() << "*** Unable to build the picture \"" << row.fileName << "\" (no effect \""
             << kBackdropEffect << "\")\n";
      return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Backdrop Mesh %d", tile);
    shape->SetName(ZString(name));
    auto* geometry = static_cast<ZIndexedCustomTriangleStripSet*>(shape->GetGeometry());
    if (tile == 0) streams = geometry->GetStreamSet();
    geometry->SetStreamSet(streams);
    geometry->SetPrimitiveCount(1);
    geometry->m_StripLength.Edit(1)[0] = 4;
    if (ZIndexSet* indices = geometry->GetIndexSet()) {
      uint16_t* index = indices->m_Index.Edit(4);
      for (int k = 0; k < 4; ++k) index[k] = static_cast<uint16_t>(4 * tile + k);
    }

    // Tiles in reading order from the top left; each quad as one strip:
    // top left, bottom left, top right, bottom right.
    // A tile on the picture's edge reaches out by the bleed there, its
    // texture coordinates out beyond 0 or 1 in step.
    const int column = tile % kTileColumns, rowFromTop = tile / kTileColumns;
    const float bleedLeft = column == 0 ? kBleedPixels : 0.0f;
    const float bleedRight = column == kTileColumns - 1 ? kBleedPixels : 0.0f;
    const float bleedTop = rowFromTop == 0 ? kBleedPixels : 0.0f;
    const float bleedBottom = rowFromTop == kTileRows - 1 ? kBleedPixels : 0.0f;
    const float left = static_cast<float>(column * kTilePixels - kPictureWidth / 2) - bleedLeft;
    const float top = static_cast<float>(kPictureHeight / 2 - rowFromTop * kTilePixels) + bleedTop;
    const float right = left + bleedLeft + kTilePixels + bleedRight;
    const float bottom = top - bleedTop - kTilePixels - bleedBottom;
    const float positions[12] = {left * kBackdropScaleX,  top * kBackdropScaleY,    0.0f,
                                 left * kBackdropScaleX,  bottom * kBackdropScaleY, 0.0f,
                                 right * kBackdropScaleX, top * kBackdropScaleY,    0.0f,
                                 right * kBackdropScaleX, bottom * kBackdropScaleY, 0.0f};
    // Texture rows run from the bottom of the tile.
    const float u0 = -bleedLeft / kTilePixels, u1 = 1.0f + bleedRight / kTilePixels;
    const float v0 = -bleedBottom / kTilePixels, v1 = 1.0f + bleedTop / kTilePixels;
    const float texCoords[8] = {u0, v1, u0, v0, u1, v1, u1, v0};
    WriteComponent(streams, ZEFCode("POSN"), static_cast<uint32_t>(4 * tile), 4, positions, 3);
    WriteComponent(streams, ZEFCode("TEX0"), static_cast<uint32_t>(4 * tile), 4, texCoords, 2);

    ZuvPtr<ZImage> part = CropTile(picture, column, rowFromTop);
    if (!part) missingTiles = true;
    ZuvPtr<ZOglTextureMap> map = MakeContainer<ZOglTextureMap>();
    if (part) map->SetTexture(part);
    map->SetFourCC(ZEFCode("DIFF"));
    map->SetEnable(true);
    map->SetAddressModeS(kAddressModeClamp);
    map->SetAddressModeT(kAddressModeClamp);
    map->SetBlend(kOglBlendReplace);
    if (auto* shader = static_cast<ZCustomShader*>(shape->GetShader()))
      shader->m_TextureStages.Append(map.Get());
    AppendChild(group, shape);
  }
  if (missingTiles)
    Info() << "*** Picture \"" << row.fileName << "\" is smaller than " << kPictureWidth << " x "
           << kPictureHeight << "\n";

  ZuvPtr<ZBinSelector> selector = MakeContainer<ZBinSelector>();
  selector->SetOpaqueBin(0);
  selector->SetTransparentBin(0);
  selector->SetChain(group);
  record->graph = selector.Get();
  if (g_BuildingBundles) {
    IZGraphSet* bundle = BuildingBundle(ResourceSection(record->resourceId));
    if (!bundle) return false;
    const ZString name(row.fileName);
    bundle->Add(&kGraphSetKindGeometryGraph, static_cast<ZContainer*>(selector.Get()), &name);
  } else {
    helper->CompletePartialGeometry(group);
  }
  if (ZuvPtr<IZResourceManager> resources = EngineResourceManager()) resources->Collect();
  return true;
}
