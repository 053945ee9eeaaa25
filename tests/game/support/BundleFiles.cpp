/*
 * Builds section bundle files and their supporting data inside a temporary folder, which is the
 * engine's default storage while a GameDataFolder lives. GameDataFolder swaps the default storage
 * in its constructor and puts the old one back in its destructor. It must therefore outlive every
 * Save and every engine read of those bundles. BundleBuilder gathers named entries into one root
 * graph set made through the engine's class factory. AddModel, AddBitmap and AddPicture each build
 * an object tree and file it through Add, and Save hands the root set to SaveBundle. MakeSpinClips
 * and MakeAnimatedModel make a clip library and a matching "Body" node to pass to AddModel.
 */
#include "BundleFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "IZObjectStream.h"
#include "IZuvmo.h"
#include "Picture.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"
#include "ZTextureStage.h"
#include "ZWin32Storage.h"
#include "app/EngineObjects.h"

// --- The folder -----------------------------------------------------------------------

GameDataFolder::GameDataFolder() {
  // The bundles folder is made up front, so a later SaveBundle has somewhere to write.
  std::filesystem::create_directories(m_folder.PathOf("demo/bundles"));
  // The old storage is held so the destructor can restore it. Until then, the temporary folder is
  // the root for the engine's default storage.
  m_previous = ZuvGetDefaultStorage();
  ZuvSetDefaultStorage(ZWin32Storage::Create(m_folder.Path().c_str()));
}

// Restores the storage captured by the constructor, so code after this folder sees the earlier
// root again.
GameDataFolder::~GameDataFolder() { ZuvSetDefaultStorage(m_previous); }

std::string GameDataFolder::BundlePath(int section) const {
  char name[40];
  // Zero-padded to two digits: section 2 gives "demo/bundles/Bundle02.zuv". Section 100 or more
  // widens to three digits.
  std::snprintf(name, sizeof name, "demo/bundles/Bundle%02d.zuv", section);
  return m_folder.PathOf(name);
}

// The result of std::remove is dropped, so removing a bundle that does not exist is not reported.
void GameDataFolder::RemoveBundle(int section) const { std::remove(BundlePath(section).c_str()); }

void GameDataFolder::SaveBundle(int section, IZTypedObject* root) const {
  char name[40];
  // The relative form of BundlePath's name, given to the engine's save call. ASSERT_EQ fails the
  // test and returns from this void function on any result other than S_OK.
  std::snprintf(name, sizeof name, "demo/bundles/Bundle%02d.zuv", section);
  ASSERT_EQ(ZuvSaveObject(name, root), S_OK);
}

void GameDataFolder::WriteMeshEffects() const {
  // The vertex stream and shader text that both effect files begin with. The two files differ only
  // in the extra state lines of their pass.
  const std::string stream =
      "VERTEXSTREAM VPOS {\n"
      "  FVF D3DFVF_XYZ D3DFVF_DIFFUSE D3DFVF_TEX1 END\n"
      "  FLOAT3 POSITION LABEL OUTP\n"
      "  D3DCOLOR DIFFUSE LABEL OUTD\n"
      "  FLOAT2 TEXCOORD0 LABEL OUTT\n"
      "}\n"
      "VERTEXSHADER VSHD {\n"
      "  STREAM VPOS\n"
      "}\n";
  // Puts one pass's extra state lines after the fixed lighting-off and cull-off lines, then closes
  // the pass, the technique and the file.
  auto technique = [](const char* states) {
    return std::string("TECHNIQUE T001 LODVALID 0\n"
                       "  PASS P001\n"
                       "    VERTEXSHADER VSHD\n"
                       "    Z_LIGHTINGENABLE false false false kNormalizeNever 0 0 0 1\n"
                       "    Z_CULLFACE kCullModeOff\n") +
           states +
           "  END P001\n"
           "END T001\n"
           "ENDFILE\n";
  };
  // UNOZ gets no extra state. FILTER adds alpha blending with source alpha and one minus source
  // alpha.
  WriteFile("ZEF/UNOZ.zef", stream + technique(""));
  WriteFile("ZEF/FILTER.zef",
            stream + technique("    Z_BLENDMODEGL kBlendFactorSrcAlpha kBlendFactorOneMinusSrcAlpha\n"));
}

// Splits 0xAARRGGBB into the red, green, blue and alpha order that Rgba takes. For example,
// 0x80FF0000 gives red 0xFF, green 0, blue 0 and alpha 0x80.
void GameDataFolder::WriteTga(const std::string& relative, uint16_t width, uint16_t height,
                              uint32_t argb) const {
  // The demo data's TGA writer: 32 bits, uncompressed.
  const Picture picture(width, height,
                        Rgba(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                             static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)));
  const std::vector<uint8_t> bytes = picture.TgaBytes();
  // The bytes go through a std::string built from the iterator range, which keeps any zero bytes
  // in the image data.
  WriteFile(relative, std::string(bytes.begin(), bytes.end()));
}

// --- The bundle -----------------------------------------------------------------------

BundleBuilder::BundleBuilder() {
  IZGraphSet* set = nullptr;
  // Attach adopts the pointer CreateInstance returned, rather than taking it through assignment as
  // the geometry graph is below.
  ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet, reinterpret_cast<void**>(&set));
  m_set.Attach(static_cast<ZGraphSet*>(set));
}

// Wraps the name in a ZString for the set's Add. The kind GUID decides what sort of entry it is
// filed as.
void BundleBuilder::Add(const GUID& kind, IZTypedObject* object, const char* name) {
  const ZString text(name);
  m_set->Add(&kind, object, &text);
}

ZGraphSet* BundleBuilder::AddModel(const char* name, ZContainer* geometry,
                                   ZAnimClipLibrary* clips, bool withGeometry) {
  IZGraphSet* made = nullptr;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet, reinterpret_cast<void**>(&made));
  ZuvPtr<ZGraphSet> model;
  model.Attach(static_cast<ZGraphSet*>(made));
  ZuvPtr<ZContainer> graph = geometry;
  // A graph the caller gives always wins. Otherwise an empty group is made only when withGeometry
  // is true. So AddModel(name, nullptr, clips, false) files a set that holds only the clips.
  if (!graph && withGeometry) {
    ZuvPtr<ZGroup> group = MakeContainer<ZGroup>();
    group->SetName(ZString("Model"));
    graph = group.Get();
  }
  const ZString graphName("Model"), clipsName("Clips");
  if (graph) model->Add(&kGraphSetKindGeometryGraph, graph, &graphName);
  if (clips) model->Add(&kGraphSetKindClipLibrary, clips, &clipsName);
  // The inner entries use the fixed names "Model" and "Clips". The model set itself is filed into
  // the bundle under the caller's name.
  Add(kGraphSetKindGraphSet, static_cast<IZGraphSet*>(model.Get()), name);
  return model;
}

ZShape* BundleBuilder::AddBitmap(const char* name, uint16_t imageWidth, uint16_t imageHeight) {
  ZuvPtr<ZImage> image = MakeContainer<ZImage>();
  image->SetFormat(kImageFormat_A8R8G8B8);
  image->SetWidth(imageWidth);
  image->SetHeight(imageHeight);
  // Initialize is called only after the format, width and height are set.
  image->Initialize();
  ZuvPtr<ZOglTextureMap> map = MakeContainer<ZOglTextureMap>();
  map->SetTexture(image);
  map->SetEnable(true);
  ZuvPtr<ZTexFont> font = MakeContainer<ZTexFont>();
  font->m_TextureStages.Append(map.Get());
  ZuvPtr<ZSpriteSet> sprites = MakeContainer<ZSpriteSet>();
  sprites->SetFlags(4);
  ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
  shape->SetName(ZString(name));
  shape->SetGeometry(sprites);
  shape->SetShader(font);
  Add(kGraphSetKindGeometryGraph, shape.Get(), name);
  return shape;
}

ZBinSelector* BundleBuilder::AddPicture(const char* name, int shapes) {
  ZuvPtr<ZGroup> chain = MakeContainer<ZGroup>();
  chain->SetName(ZString("Backdrop Group"));
  // shapes may be zero, which gives an empty chain. Each shape gets its own triangle set and
  // shader, so none are shared.
  for (int i = 0; i < shapes; ++i) {
    ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
    shape->SetGeometry(MakeContainer<ZTriangleSet>());
    shape->SetShader(MakeContainer<ZSimpleShader>());
    shape->SetFlags(6u | 1u);
    chain->m_Children.Append(shape.Get());
  }
  ZuvPtr<ZBinSelector> selector = MakeContainer<ZBinSelector>();
  selector->SetOpaqueBin(0);
  selector->SetTransparentBin(0);
  selector->SetChain(chain);
  Add(kGraphSetKindGeometryGraph, selector.Get(), name);
  return selector;
}

// Nothing is cleared afterwards, so the same builder can add more entries and be saved again, for
// example as another section.
void BundleBuilder::Save(const GameDataFolder& folder, int section) const {
  folder.SaveBundle(section, static_cast<IZGraphSet*>(m_set.Get()));
}

// --- Animated models ------------------------------------------------------------------

ZuvPtr<ZAnimClipLibrary> MakeSpinClips() {
  IZAnimClipLibrary* made = nullptr;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZAnimClipLibrary, IID_IZAnimClipLibrary,
                                reinterpret_cast<void**>(&made));
  ZuvPtr<ZAnimClipLibrary> library;
  library.Attach(static_cast<ZAnimClipLibrary*>(made));
  library->SetName(ZString("model"));
  library->SetChannelCount(1);
  ZAnimChannel* channel = library->GetChannel(0);
  channel->nodePath = "Body";
  channel->fieldIndex = 3;  // the transform's Rotate
  channel->component = 2;
  channel->useCore = 1;
  ZAnimClipInfo info;
  info.name = "spin";
  info.length = 1.0f;
  ZAnimCurve* curves = nullptr;
  // AddClip hands back the new clip's curve storage through curves. With one channel, index 0 is
  // the curve written here. If it hands back null, the clip is left without the spin keys.
  library->AddClip(info, &curves);
  ZAnimCurve spin;
  spin.animated = 1;
  spin.keys = {ZAnimKey{0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
               ZAnimKey{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}};
  if (curves) curves[0] = spin;
  return library;
}

ZuvPtr<ZGroup> MakeAnimatedModel() {
  ZuvPtr<ZGroup> model = MakeContainer<ZGroup>();
  model->SetName(ZString("Model"));
  ZuvPtr<ZGroup> body = MakeContainer<ZGroup>();
  body->SetName(ZString("Body"));
  // This transform core is the node the spin channel targets. Its name "Body" must match nodePath
  // in MakeSpinClips.
  body->SetCore(MakeContainer<ZTransform>());
  model->m_Children.Append(body.Get());
  return model;
}
