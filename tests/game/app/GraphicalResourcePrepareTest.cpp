// The preparation operations of the graphical resource manager: bundle
// entries made from single files (an image, a model archive, a 640 x 480
// picture), the frame table of a sprite sheet, failures, and entries
// prepared with the bundle-building switch on, saved and loaded back
// through the section loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "GraphicalResourceFixture.h"
#include "IZCompareGraphsAction.h"
#include "IZObjectStream.h"
#include "ModelWriter.h"
#include "Picture.h"
#include "ZContainerClass.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZFieldDescriptor.h"
#include "ZFieldType.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"

namespace grmtest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSheet = 0x02020001;    // 128 x 64, frames 32 x 32
constexpr uint32_t kUneven = 0x02020002;   // 100 x 70, frames 32 x 32
constexpr uint32_t kMissing = 0x02020003;  // no file
constexpr uint32_t kSpin = 0x01010004;     // a model with clips and a node
constexpr uint32_t kPlain = 0x01010005;    // a model without clips
constexpr uint32_t kPicture = 0x02020006;  // 640 x 480
constexpr uint32_t kSmallPicture = 0x02020007;

const ResourceDefinition kCatalogue[] = {
    {kResourceBitmap, kSheet, 32, 32, "Images\\sheet.tga"},
    {kResourceBitmap, kUneven, 32, 32, "Images\\uneven.tga"},
    {kResourceBitmap, kMissing, 32, 32, "Images\\missing.tga"},
    {kResourceGraph, kSpin, 0, 0, "Graphs\\spin.zuv"},
    {kResourceGraph, kPlain, 0, 0, "Graphs\\plain.zuv"},
    {kResourceFullScreen, kPicture, 640, 480, "Images\\picture.tga"},
    {kResourceFullScreen, kSmallPicture, 640, 480, "Images\\small.tga"},
    {kResourceEnd, 0, 0, 0, ""},
};
// The rows whose files exist: a section load finds every entry.
const ResourceDefinition kRoundTrip[] = {
    kCatalogue[0], kCatalogue[1], kCatalogue[3],
    kCatalogue[4], kCatalogue[5], {kResourceEnd, 0, 0, 0, ""},
};

// Strings compare by their representation: a graph read from an archive
// holds new ones. Each string field of the candidate whose text equals its
// counterpart's takes the counterpart's string, through every container
// field of the two graphs, so that only a real difference remains.
void ShareEqualNames(ZContainer* reference, ZContainer* candidate, std::set<ZContainer*>* seen) {
  if (!reference || !candidate || !seen->insert(candidate).second) return;
  const ZContainerClass* record = candidate->GetContainerClass();
  if (record != reference->GetContainerClass()) return;
  for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
    const ZFieldDescriptor* field = record->GetEnumField(i);
    if (!field || !field->IsPersisted()) continue;
    if (field->GetType() == &ZFieldType::c_StringType && !field->IsArray()) {
      const auto* a = static_cast<const ZString*>(field->ReadField(reference));
      const auto* b = static_cast<const ZString*>(field->ReadField(candidate));
      if (std::strcmp(a->GetText(), b->GetText()) == 0) field->CopyField(candidate, reference);
      continue;
    }
    if (field->GetType() != &ZFieldType::c_CtrType) continue;
    if (field->IsArray()) {
      uint32_t n = 0, m = 0;
      const auto* array = static_cast<const ZMFDescriptor*>(field);
      auto* const* b = static_cast<ZContainer* const*>(array->ReadField(candidate, &n));
      auto* const* a = static_cast<ZContainer* const*>(array->ReadField(reference, &m));
      for (uint32_t k = 0; k < std::min(n, m); ++k) ShareEqualNames(a[k], b[k], seen);
    } else {
      ShareEqualNames(*static_cast<ZContainer* const*>(field->ReadField(reference)),
                      *static_cast<ZContainer* const*>(field->ReadField(candidate)), seen);
    }
  }
}

void ShareEqualNames(ZContainer* reference, ZContainer* candidate) {
  std::set<ZContainer*> seen;
  ShareEqualNames(reference, candidate, &seen);
}

// Turns the bundle-building switch on for the scope.
struct Building {
  Building() { g_BuildingBundles = true; }
  ~Building() { g_BuildingBundles = false; }
};

class GraphicalResourcePrepareTest : public GraphicalResourceTest {
 protected:
  void SetUp() override {
    // The fixture's own bundles go: these tests make theirs.
    for (int section = 1; section <= 5; ++section) folder.RemoveBundle(section);
    const fs::path base = folder.Path();
    fs::create_directories(base / "Images");
    fs::create_directories(base / "ZEF");
    fs::copy_file(fs::path(GRUBSHAVOC_DATA_FOLDER) / "ZEF" / "BACKDROP.zef",
                  base / "ZEF" / "BACKDROP.zef");
    ASSERT_TRUE(Picture(8, 1, ::kWhite).SaveTga((base / "ZEF" / "Shader.tga").string()));
    ASSERT_TRUE(Picture(128, 64, ::kWhite).SaveTga((base / "Images" / "sheet.tga").string()));
    ASSERT_TRUE(Picture(100, 70, ::kWhite).SaveTga((base / "Images" / "uneven.tga").string()));
    // The picture's tiles in reading order, each in a colour of its own.
    Picture picture(640, 480);
    for (int tile = 0; tile < 12; ++tile)
      picture.FillRect((tile % 4) * 160, (tile / 4) * 160, 160, 160,
                       Rgba(static_cast<uint8_t>(20 * tile), 100, 200));
    ASSERT_TRUE(picture.SaveTga((base / "Images" / "picture.tga").string()));
    ASSERT_TRUE(Picture(320, 240, ::kWhite).SaveTga((base / "Images" / "small.tga").string()));
    ModelTable table;
    std::string error;
    ASSERT_TRUE(
        table.Parse("model Graphs\\spin.zuv box 1 1 1 1 0 0\n"
                    "  clip Spin 0.5 spin\n"
                    "  node Hand 0 1 0\n"
                    "model Graphs\\plain.zuv quad 1 1 1 0 1 0\n",
                    &error))
        << error;
    ASSERT_TRUE(WriteModels(table, folder.Path(), &error)) << error;
    // No bundle exists: Init starts the records and loads nothing.
    EXPECT_FALSE(Start(kCatalogue));
  }

  GraphicalResourceManager::ResourceRecord& Edit(uint32_t id) {
    return const_cast<GraphicalResourceManager::ResourceRecord&>(RecordOf(id));
  }

  static ZTexFont* FontOf(const ZContainer* node) {
    auto* shape = static_cast<const ZShape*>(node);
    return static_cast<ZTexFont*>(shape->GetShader());
  }
};

TEST_F(GraphicalResourcePrepareTest, ASheetGivesOneFrameEntryPerWholeFrameRowsFromTheTop) {
  ASSERT_TRUE(manager->PrepareResource(kSheet));
  const auto& sheet = RecordOf(kSheet);
  ASSERT_TRUE(IsA<ZShape>(sheet.spriteNode));
  auto* shape = static_cast<ZShape*>(sheet.spriteNode.Get());
  EXPECT_STREQ(shape->GetName().GetText(), "Images\\sheet.tga");
  EXPECT_TRUE(IsA<ZSpriteSet>(shape->GetGeometry()));
  EXPECT_EQ(shape->GetGeometry()->GetFlags() & 4, 4) << "marked until its first item";
  EXPECT_TRUE(UnderRoot(shape));
  EXPECT_FALSE(sheet.loaded) << "a preparation does not mark the record loaded";
  ZTexFont* font = FontOf(shape);
  ASSERT_TRUE(IsA<ZTexFont>(font));
  ASSERT_EQ(font->m_CharCoords.GetCount(), 8u);
  ASSERT_EQ(font->m_CharSizes.GetCount(), 8u);
  // Four frames a row; the top row of the picture is the upper half of the
  // texture (rows are stored from the bottom).
  for (uint32_t frame = 0; frame < 8; ++frame) {
    EXPECT_FLOAT_EQ(font->m_CharCoords[frame].x, 0.25f * (frame % 4)) << frame;
    EXPECT_FLOAT_EQ(font->m_CharCoords[frame].y, frame < 4 ? 0.5f : 0.0f) << frame;
    EXPECT_FLOAT_EQ(font->m_CharSizes[frame].x, 0.25f);
    EXPECT_FLOAT_EQ(font->m_CharSizes[frame].y, 0.5f);
  }
  ASSERT_EQ(font->m_TextureStages.GetCount(), 1u);
  auto* map = static_cast<ZOglTextureMap*>(font->m_TextureStages[0]);
  ASSERT_TRUE(IsA<ZOglTextureMap>(map));
  EXPECT_EQ(map->GetBlend(), kOglBlendModulate);
  EXPECT_EQ(map->GetAddressModeS(), kAddressModeClamp);
  EXPECT_EQ(map->GetAddressModeT(), kAddressModeClamp);
  EXPECT_TRUE(map->GetEnable());
  ASSERT_TRUE(IsA<ZImage>(map->GetTexture()));
  EXPECT_EQ(map->GetTexture()->GetWidth(), 128);
  const GraphicalResourceManager::SharedAttribute expected[] = {
      GraphicalResourceManager::kDepthTestOn, GraphicalResourceManager::kLightingOff,
      GraphicalResourceManager::kAlphaTest, GraphicalResourceManager::kAlphaBlend,
      GraphicalResourceManager::kNoCulling};
  ASSERT_EQ(font->m_Attributes.GetCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(font->m_Attributes[i], manager->GetSharedAttribute(expected[i])) << i;
  // Without the switch nothing is filed.
  EXPECT_EQ(manager->GetBundle(2), nullptr);
}

TEST_F(GraphicalResourcePrepareTest, AnUnevenSheetGivesTheWholeFramesOnly) {
  ASSERT_TRUE(manager->PrepareResource(kUneven));
  ZTexFont* font = FontOf(RecordOf(kUneven).spriteNode);
  // 100 / 32 = 3 across, 70 / 32 = 2 down, as the section loader counts.
  ASSERT_EQ(font->m_CharCoords.GetCount(), 6u);
  EXPECT_FLOAT_EQ(font->m_CharCoords[0].y, 38.0f / 70.0f);
  EXPECT_FLOAT_EQ(font->m_CharCoords[3].y, 6.0f / 70.0f);
  EXPECT_FLOAT_EQ(font->m_CharCoords[2].x, 64.0f / 100.0f);
  EXPECT_FLOAT_EQ(font->m_CharSizes[5].x, 32.0f / 100.0f);
  EXPECT_FLOAT_EQ(font->m_CharSizes[5].y, 32.0f / 70.0f);
}

TEST_F(GraphicalResourcePrepareTest, MissingFilesFailWithTheirLinesAndFileNothing) {
  Building building;
  {
    ZuvLogCapture log;
    EXPECT_FALSE(manager->PrepareResource(kMissing));
    EXPECT_TRUE(Logged(log, "*** Failed to load bitmap resource : Images\\missing.tga"))
        << log.Text();
  }
  fs::remove(fs::path(folder.Path()) / "Graphs" / "plain.zuv");
  {
    ZuvLogCapture log;
    EXPECT_FALSE(manager->PrepareResource(kPlain));
    EXPECT_TRUE(Logged(log, "*** Failed to load graph : Graphs\\plain.zuv")) << log.Text();
  }
  fs::remove(fs::path(folder.Path()) / "Images" / "picture.tga");
  EXPECT_FALSE(manager->PrepareResource(kPicture));
  EXPECT_EQ(manager->GetBundle(1), nullptr);
  EXPECT_EQ(manager->GetBundle(2), nullptr);
  // An id the catalogue lacks, and a type without a preparation.
  EXPECT_FALSE(manager->PrepareResource(kUnknown));
}

TEST_F(GraphicalResourcePrepareTest, AModelKeepsItsClipsAndNodesAndAPlainModelIsFlattened) {
  ASSERT_TRUE(manager->PrepareResource(kSpin));
  ASSERT_TRUE(manager->PrepareResource(kPlain));
  const auto& spin = RecordOf(kSpin);
  ASSERT_TRUE(spin.clipLibrary);
  EXPECT_EQ(spin.clipLibrary->GetClipCount(), 1u);
  EXPECT_EQ(render.compile->Applied().size(), 1u) << "only the model without clips is compiled";
  const auto& plain = RecordOf(kPlain);
  EXPECT_FALSE(plain.clipLibrary);
  ASSERT_TRUE(IsA<ZGroup>(plain.graph));
  // Body's group dissolved: the shape hangs under the root of the model.
  auto* root = static_cast<ZGroup*>(plain.graph.Get());
  ASSERT_EQ(root->m_Children.GetCount(), 1u);
  EXPECT_TRUE(IsA<ZShape>(reinterpret_cast<ZContainer*>(root->m_Children[0])));
  // The switch off: each graph went to the resolve action instead of a
  // bundle.
  EXPECT_EQ(manager->GetBundle(1), nullptr);
}

TEST_F(GraphicalResourcePrepareTest, APictureIsTwelveTilesOfOneStreamFiledPartlyBuilt) {
  Building building;
  ASSERT_TRUE(manager->PrepareResource(kPicture));
  const auto& picture = RecordOf(kPicture);
  ASSERT_TRUE(IsA<ZBinSelector>(picture.graph));
  auto* selector = static_cast<ZBinSelector*>(picture.graph.Get());
  EXPECT_EQ(selector->GetOpaqueBin(), 0);
  EXPECT_EQ(selector->GetTransparentBin(), 0);
  auto* group = static_cast<ZGroup*>(selector->GetChain());
  ASSERT_TRUE(IsA<ZGroup>(group));
  EXPECT_STREQ(group->GetName().GetText(), "Backdrop Group");
  ASSERT_EQ(group->m_Children.GetCount(), 12u);
  ZStreamSet* streams = nullptr;
  for (uint32_t tile = 0; tile < 12; ++tile) {
    auto* shape = reinterpret_cast<ZShape*>(group->m_Children[tile]);
    EXPECT_STREQ(shape->GetName().GetText(), ("Backdrop Mesh " + std::to_string(tile)).c_str());
    auto* strips = static_cast<ZIndexedCustomTriangleStripSet*>(shape->GetGeometry());
    ASSERT_TRUE(IsA<ZIndexedCustomTriangleStripSet>(strips));
    if (tile == 0) streams = strips->GetStreamSet();
    EXPECT_EQ(strips->GetStreamSet(), streams) << "one shared stream";
    EXPECT_EQ(strips->GetPrimitiveCount(), 1u);
    ASSERT_EQ(strips->m_StripLength.GetCount(), 1u);
    EXPECT_EQ(strips->m_StripLength[0], 4);
    const auto& index = strips->GetIndexSet()->m_Index;
    ASSERT_EQ(index.GetCount(), 4u);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(index[k], 4 * tile + k);
    // Its own cropped part of the picture: tile 5 is the second row's
    // second tile.
    auto* shader = static_cast<ZCustomShader*>(shape->GetShader());
    ASSERT_EQ(shader->m_TextureStages.GetCount(), 1u);
    auto* map = static_cast<ZOglTextureMap*>(shader->m_TextureStages[0]);
    EXPECT_EQ(map->GetBlend(), kOglBlendReplace);
    ZImage* image = map->GetTexture();
    ASSERT_TRUE(IsA<ZImage>(image));
    EXPECT_EQ(image->GetWidth(), 160);
    EXPECT_EQ(image->GetHeight(), 160);
    EXPECT_EQ(image->m_Data[0], 20 * tile) << "the tile's colour";
  }
  // Positions, centred and scaled, and texture coordinates: the first
  // tile's top left corner lies 96 pixels beyond the picture's corner on
  // both axes (as far as the menus' tilted view reaches), its texture
  // coordinates beyond the tile's in step (the clamped edge pixels fill the
  // margin); tile 5's top left corner, inside the picture, lies on the
  // tiles' grid.
  ASSERT_TRUE(streams && streams->m_VertexStreams.GetCount() == 1);
  ZVertexStream* stream = streams->m_VertexStreams[0];
  EXPECT_EQ(stream->GetVertexCount(), 48u);
  ASSERT_EQ(stream->GetStride(), 5 * sizeof(float)) << "position and texture coordinates";
  const float* first = reinterpret_cast<const float*>(stream->m_Data.GetData());
  const float corners[][5] = {{-416 * 0.1f * 0.241f, 336 * 0.1f * 0.475f, 0.0f, -96.0f / 160, 1 + 96.0f / 160},
                              {-160 * 0.1f * 0.241f, 80 * 0.1f * 0.475f, 0.0f, 0.0f, 1.0f}};
  for (int k = 0; k < 2; ++k) {
    const float* vertex = first + (k == 0 ? 0 : 4 * 5 * 5);
    for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(vertex[c], corners[k][c]) << "corner " << k << ", value " << c;
  }
  // Filed partly built under the file name.
  IZGraphSet* bundle = manager->GetBundle(2);
  ASSERT_NE(bundle, nullptr);
  IZTypedObject* filed = nullptr;
  ASSERT_EQ(bundle->FindByName(&kGraphSetKindGeometryGraph, "Images\\picture.tga", &filed), S_OK);
  EXPECT_EQ(filed, static_cast<IZTypedObject*>(selector));
  filed->Release();
  // A picture smaller than 640 x 480 still makes its tiles, some bare.
  ZuvLogCapture log;
  EXPECT_TRUE(manager->PrepareResource(kSmallPicture));
  EXPECT_TRUE(Logged(log, "is smaller than 640 x 480")) << log.Text();
}

TEST_F(GraphicalResourcePrepareTest, EntriesFiledWithTheSwitchOnLoadBackAsTheyWerePrepared) {
  manager->ReleaseAll();
  EXPECT_FALSE(Start(kRoundTrip));
  struct Prepared {
    uint32_t id;
    ZuvPtr<ZContainer> entry;
  };
  std::vector<Prepared> prepared;
  {
    Building building;
    for (uint32_t id : {kSheet, kUneven, kSpin, kPlain, kPicture}) {
      ASSERT_TRUE(manager->PrepareResource(id)) << std::hex << id;
      const auto& record = RecordOf(id);
      prepared.push_back({id, record.spriteNode ? record.spriteNode : record.graph});
    }
    for (int section : {1, 2}) {
      IZGraphSet* bundle = manager->GetBundle(section);
      ASSERT_NE(bundle, nullptr) << section;
      EXPECT_EQ(bundle->GetCount(), section == 1 ? 2u : 3u);
      folder.SaveBundle(section, bundle);
    }
  }
  manager->ReleaseAll();
  manager.reset();

  // Read back, every entry equals what was prepared.
  auto compare =
      CreateByClassId<IZCompareGraphsAction>(CLSID_ZCompareGraphsAction, IID_IZCompareGraphsAction);
  ASSERT_TRUE(compare);
  for (const Prepared& each : prepared) {
    const int section = ResourceSection(each.id);
    IZTypedObject* root = nullptr;
    ASSERT_EQ(
        ZuvLoadObject(folder.BundlePath(section).substr(folder.Path().size() + 1).c_str(), &root),
        S_OK);
    ZuvPtr<IZTypedObject> held;
    held.Attach(root);
    ZuvPtr<IZGraphSet> bundle;
    ASSERT_EQ(root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&bundle)), S_OK);
    const ResourceDefinition* row = &kCatalogue[0];
    while (row->resourceId != each.id) ++row;
    const bool model = row->type == kResourceGraph;
    IZTypedObject* found = nullptr;
    ASSERT_EQ(bundle->FindByName(model ? &kGraphSetKindGraphSet : &kGraphSetKindGeometryGraph,
                                 row->fileName, &found),
              S_OK)
        << row->fileName;
    ZuvPtr<IZTypedObject> entry;
    entry.Attach(found);
    if (model) {
      // The model's own graph set: its geometry graph (and clips).
      ZuvPtr<IZGraphSet> set;
      ASSERT_EQ(found->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set)), S_OK);
      IZTypedObject* graph = nullptr;
      ASSERT_EQ(set->FindByKind(&kGraphSetKindGeometryGraph, 0, &graph), S_OK);
      entry.Attach(graph);
      EXPECT_EQ(set->CountOfKind(&kGraphSetKindClipLibrary), each.id == kSpin ? 1u : 0u);
    }
    auto* loaded = static_cast<ZContainer*>(entry.Get());
    ShareEqualNames(each.entry, loaded);
    compare->SetReference(each.entry);
    EXPECT_EQ(compare->Apply(loaded), S_OK) << row->fileName;
  }
  compare->SetReference(nullptr);

  // And the section loader builds every record from them.
  ZuvLogCapture log;
  ASSERT_TRUE(Start(kRoundTrip)) << log.Text();
  EXPECT_TRUE(FailureLines(log).empty()) << log.Text();
  for (const Prepared& each : prepared)
    EXPECT_TRUE(RecordOf(each.id).loaded) << std::hex << each.id;
  EXPECT_EQ(RecordOf(kSheet).frameCount, 8);
  EXPECT_EQ(RecordOf(kUneven).frameCount, 6);
  EXPECT_TRUE(RecordOf(kSpin).clipLibrary);
  EXPECT_TRUE(IsA<ZBinSelector>(RecordOf(kPicture).graph));
}

}  // namespace
}  // namespace grmtest
