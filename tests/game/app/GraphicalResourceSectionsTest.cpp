// The graphical resource manager's catalogue and sections: the game's table,
// the lookup index, Init, section bundles loaded and released, damaged and
// missing bundles (loaded again and again without keeping memory), a model
// whose skin lies under its own bone and its instances, a full array arena,
// a bundle that does not fit asked for again only after an unload, and the
// builders of the bundle kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "../../ZBox/FullMFieldArena.h"
#include "ArenaBlocks.h"
#include "GraphicalResourceFixture.h"
#include "InFolder.h"
#include "ZContainerLoops.h"
#include "ZMField.h"
#include "ZMemoryArena.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"
#include "app/ZEFShadingEffects.h"

namespace grmtest {
namespace {

constexpr int kFatalExit = 999 & 0xFF;

ZuvPtr<IZGraphSet> NewGraphSet() {
  ZuvPtr<IZGraphSet> set;
  ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet, reinterpret_cast<void**>(&set));
  return set;
}

void Link(IZGraphSet* holder, const GUID& kind, IZTypedObject* held, const char* name) {
  ZString text(name);
  holder->Add(&kind, held, &text);
}

int CountRows(const ResourceDefinition* table) {
  int rows = 0;
  while (table[rows].type != kResourceEnd) ++rows;
  return rows;
}

TEST(ResourceCatalogueTest, HasItsRowsTypesAndUniqueIdsWithEveryCloneAfterItsOriginal) {
  ASSERT_EQ(CountRows(g_ResourceCatalogue), kResourceCatalogueRows);
  std::map<uint32_t, int> types;
  std::map<uint32_t, const ResourceDefinition*> byId;
  for (int row = 0; row < kResourceCatalogueRows; ++row) {
    const ResourceDefinition& definition = g_ResourceCatalogue[row];
    ++types[definition.type];
    EXPECT_TRUE(byId.emplace(definition.resourceId, &definition).second)
        << "id 0x" << std::hex << definition.resourceId << " twice";
  }
  EXPECT_EQ(types, (std::map<uint32_t, int>{{kResourceGraph, 94},
                                            {kResourceBitmap, 134},
                                            {kResourceWater, 3},
                                            {kResourceDivider, 1},
                                            {kResourceFullScreen, 6},
                                            {kResourceScreenFilter, 7},
                                            {kResourceNode, 1},
                                            {kResourceClone, 24}}));
  std::set<int> sections;
  for (const auto& [id, definition] : byId) {
    sections.insert(ResourceSection(id));
    if (definition->type != kResourceClone) continue;
    const uint32_t original = static_cast<uint32_t>(definition->param1);
    ASSERT_TRUE(byId.count(original)) << std::hex << id;
    const int from = ResourceSection(original);
    EXPECT_TRUE(from == 1 || from == 2 || (from == ResourceSection(id) && original < id))
        << std::hex << id << " of " << original;
    const uint32_t kind = byId[original]->type;
    EXPECT_TRUE(kind == kResourceBitmap || kind == kResourceFullScreen) << std::hex << id;
  }
  EXPECT_EQ(sections, (std::set<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13}));
}

// Section 3's entries with a group where its picture belongs: each load
// of the section leaves the picture out and keeps the bundle for its next
// try.
void AddSectionThreeWithAGroupForItsPicture(BundleBuilder& three) {
  three.Add(kGraphSetKindGeometryGraph, ZuvCreateContainer<ZGroup>(), "Images\\map.tga");
  three.AddModel("Graphs\\spin.zuv", MakeAnimatedModel(), MakeSpinClips());
  three.AddModel("Graphs\\hollow.zuv", nullptr, nullptr, false);
  three.AddBitmap("Images\\sky.tga", 64, 64);
}

class SectionsTest : public GraphicalResourceTest {};

TEST_F(SectionsTest, FindResourceAgreesWithALinearSearchAndMissesGiveMinusOne) {
  // The game's catalogue without bundles: the records and their index are
  // built, sections 2 and 1 cannot load.
  folder.RemoveBundle(1);
  folder.RemoveBundle(2);
  EXPECT_FALSE(Start(g_ResourceCatalogue));
  ASSERT_EQ(manager->GetResourceCount(), kResourceCatalogueRows);
  for (int32_t i = 1; i < manager->GetResourceCount(); ++i)
    ASSERT_LT(manager->GetResource(i - 1)->resourceId, manager->GetResource(i)->resourceId);
  std::set<uint32_t> ids;
  for (int row = 0; row < kResourceCatalogueRows; ++row) {
    const uint32_t id = g_ResourceCatalogue[row].resourceId;
    ids.insert(id);
    int32_t linear = -1;
    for (int32_t i = 0; i < manager->GetResourceCount() && linear < 0; ++i)
      if (manager->GetResource(i)->resourceId == id) linear = i;
    int32_t found = -2;
    EXPECT_TRUE(manager->FindResource(id, &found));
    EXPECT_EQ(found, linear) << std::hex << id;
    EXPECT_EQ(manager->GetResource(found)->catalogueRow, row);
  }
  for (uint32_t id : {0u, 0x02010001u, 0x0104003cu, 0x0104004du, 0xFFFFFFFFu, 0x02020006u + 63u}) {
    if (ids.count(id)) continue;
    int32_t found = 7;
    EXPECT_FALSE(manager->FindResource(id, &found)) << std::hex << id;
    EXPECT_EQ(found, -1);
  }
}

TEST_F(SectionsTest, InitLoadsSectionTwoThenOneAndSetsUpTheShadingEffects) {
  ZuvLogCapture log;
  ASSERT_TRUE(Start());
  const std::vector<std::string> lines = log.Lines();
  auto at = [&](const std::string& text) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
  };
  EXPECT_LT(at("Loading Section : 2"), at("Loading Section : 1"));
  EXPECT_LT(at("Loading Section : 1"), lines.size());
  for (uint32_t id : {kDot, kModel, kWhite, kWhiteClone, kFilter, kNode})
    EXPECT_TRUE(RecordOf(id).loaded) << std::hex << id;
  for (uint32_t id : {kAnimated, kSky, kLater}) EXPECT_FALSE(RecordOf(id).loaded) << std::hex << id;

  // The shading effects, made by class id and registered by name.
  EXPECT_EQ(std::string(render.resolve->GetEffectDirectory()), "ZEF\\");
  EXPECT_EQ(render.resolve->FindMethod("SKINFUNC"),
            static_cast<IZProceduralMethod*>(manager->GetSkin()));
  EXPECT_EQ(render.resolve->FindMethod("NORMSKINFUNC"),
            static_cast<IZProceduralMethod*>(manager->GetNormSkin()));
  EXPECT_EQ(render.resolve->FindMethod("TOONCALC"),
            static_cast<IZProceduralMethod*>(manager->GetToonCalc()));
  EXPECT_EQ(render.resolve->FindMethod("MANUALSHADING"),
            static_cast<IZProceduralMethod*>(manager->GetManualShading()));
  EXPECT_EQ(render.draw->GetParameter(ZEFCode("CHAR")), 1);
  EXPECT_EQ(render.draw->GetParameter(kZEFToonTexture),
            static_cast<int32_t>(RecordingDrawAction::kTextureHandle));
  const std::vector<std::string> drawn = render.draw->Calls();
  EXPECT_EQ(drawn, (std::vector<std::string>{"PreApply", "PostApply", "PrepareTextureMap"}));
  auto* shading = static_cast<ZEFManualShading*>(manager->GetManualShading());
  EXPECT_EQ(shading->GetAmbientLevel(), 165);
  EXPECT_EQ(shading->GetFullLevel(), 255);
  EXPECT_TRUE(shading->GetLightDirection().IsAlmostEqual(
      ZVector3(-0.25f, 0.5f, 1.0f) * (1.0f / std::sqrt(1.3125f)), 1e-6f));
  // Without the shading texture file the start goes on.
  EXPECT_TRUE(Logged(log, "*** Failed to load shading texture : ZEF\\Shader.tga"));

  // A model without clips is compiled, every model resolved; the bitmaps'
  // shapes hang under the root in the groups that carry their offsets.
  const ZContainer* model = RecordOf(kModel).graph;
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(render.compile->Applied(), (std::vector<const ZContainer*>{model}));
  EXPECT_TRUE(render.resolve->WasApplied(model));
  for (uint32_t bitmap : {kDot, kWhite}) {
    const auto& record = RecordOf(bitmap);
    ASSERT_TRUE(IsA<ZGroup>(record.graph));
    EXPECT_TRUE(UnderRoot(record.graph));
    const auto& children = static_cast<ZGroup*>(record.graph.Get())->m_Children;
    ASSERT_EQ(children.GetCount(), 1u);
    EXPECT_EQ(reinterpret_cast<ZContainer*>(children[0]), record.spriteNode.Get());
  }
  EXPECT_EQ(RecordOf(kDot).frameCount, 8);
  EXPECT_EQ(RecordOf(kWhite).frameCount, 4);

  // Setting up again (a display made anew) registers the methods again.
  const size_t methods = render.resolve->MethodCount();
  manager->SetupShadingEffects();
  EXPECT_EQ(render.resolve->MethodCount(), methods + 4);
}

TEST_F(SectionsTest, SectionOneAfterTwoReleasesBundleTwoButKeepsItsResources) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(manager->GetBundle(2), nullptr);
  EXPECT_NE(manager->GetBundle(1), nullptr);
  EXPECT_TRUE(RecordOf(kWhite).loaded);
  EXPECT_TRUE(manager->CreateInstance(kWhite, nullptr));

  // Unloading and loading the section again reads its file again.
  manager->UnloadSection(2);
  EXPECT_FALSE(RecordOf(kWhite).loaded);
  EXPECT_FALSE(UnderRoot(RecordOf(kWhite).spriteNode));
  folder.RemoveBundle(2);
  ZuvLogCapture log;
  EXPECT_FALSE(manager->LoadSection(2));
  EXPECT_TRUE(Logged(log, "Failed to load resource section bundle: 2"));
  EXPECT_FALSE(RecordOf(kWhite).loaded);
}

TEST_F(SectionsTest, AMissingBundleLeavesItsSectionUnloadedAndCreateInstanceFails) {
  ASSERT_TRUE(Start());
  folder.RemoveBundle(3);
  ZuvLogCapture log;
  int32_t handle = 1234;
  EXPECT_FALSE(manager->CreateInstance(kAnimated, &handle));
  EXPECT_EQ(handle, 1234);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Loading section on demand : 3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed to load resource section bundle: 3"),
            lines.end());
  EXPECT_EQ(FailureLines(log), (std::vector<std::string>{
                                   "*** Unable to create instance - section 3 could not be "
                                   "loaded ( 0x01030001 )"}));
  EXPECT_TRUE(manager->IsSectionEmpty(3));
  {
    // The bundle is not read again this run, and each resource says once
    // that it cannot be made: asked for every frame, they would flood the
    // log. Nothing else is logged, not even the engine's failed open.
    ZuvLogCapture again;
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_FALSE(manager->CreateInstance(kAnimated, &handle));
      EXPECT_FALSE(manager->CreateInstance(kHollow, &handle));
      EXPECT_FALSE(manager->CreateInstance(kUnknown, &handle));
      EXPECT_FALSE(manager->LoadSection(3));
    }
    EXPECT_EQ(again.Lines(), (std::vector<std::string>{
                                 "*** Unable to create instance - section 3 could not be loaded ( 0x01030002 )",
                                 "*** Unable to create instance - resource not found ( 0x02020777 )"}));
  }
  // Without section 2, Init fails and does not go on to section 1.
  GraphicalResourceManager second(kTestCatalogue);
  folder.RemoveBundle(2);
  auto secondRoot = ZuvPtr<ZGroup>(ZuvCreateContainer<ZGroup>());
  EXPECT_FALSE(second.Init(secondRoot, &render.services, nullptr));
  EXPECT_FALSE(second.FindRecord(kDot)->loaded);
}

// A bundle of play that is not there is named on standard error with where
// it was looked for, once a run: at start-up for those missing then, else
// when its section is first asked for, whether missing or damaged.
TEST_F(SectionsTest, ABundleOfPlayThatCannotBeReadIsNamedOnStandardErrorOnce) {
  InFolder here(folder.Path());
  const std::string where = std::filesystem::current_path().string() + "/demo/bundles/";
  auto line = [&](const char* name, const char* why) {
    return std::string("GrubsHavoc: the bundle demo/bundles/") + name + " " + why + " (looked for " + where + name +
           "); the game goes on without what it holds.\n";
  };
  // The test catalogue's section 4 has no bundle; section 3's goes too.
  folder.RemoveBundle(3);
  ZuvLogCapture log;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Start());
  manager->ReportMissingBundles();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            line("Bundle03.zuv", "is missing") + line("Bundle04.zuv", "is missing"));
  EXPECT_TRUE(Logged(log, "GrubsHavoc: the bundle demo/bundles/Bundle03.zuv is missing (looked for " + where));

  // Asked for during play, they are not named again; a bundle that is
  // there but cannot be read is named when its section is first asked for.
  folder.WriteFile("demo/bundles/Bundle05.zuv", "not an object archive");
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(manager->CreateInstance(kAnimated, nullptr));
    EXPECT_FALSE(manager->CreateInstance(kOrphanClone, nullptr));
    EXPECT_FALSE(manager->CreateInstance(kLater, nullptr));
    manager->ReportMissingBundles();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line("Bundle05.zuv", "could not be read"));
}

TEST_F(SectionsTest, DamagedEntriesAreLoggedAndTheirRecordsStayUnloaded) {
  struct Case {
    const char* label;
    std::function<void(BundleBuilder&)> write;
    uint32_t resource;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"bitmap that is a group",
       [](BundleBuilder& b) {
         b.AddModel("Graphs\\ball.zuv");
         b.Add(kGraphSetKindGeometryGraph, ZuvCreateContainer<ZGroup>(), "Images\\white.tga");
       },
       kWhite, "*** Bundle entry 'Images\\white.tga' of section 2 is not a bitmap shape"},
      {"bitmap without a sprite set",
       [](BundleBuilder& b) {
         b.AddModel("Graphs\\ball.zuv");
         b.Add(kGraphSetKindGeometryGraph, ZuvCreateContainer<ZShape>(), "Images\\white.tga");
       },
       kWhite, "*** Bundle entry 'Images\\white.tga' of section 2 is not a bitmap shape"},
      {"model that is a group",
       [](BundleBuilder& b) {
         b.Add(kGraphSetKindGraphSet, ZuvCreateContainer<ZGroup>(), "Graphs\\ball.zuv");
         b.AddBitmap("Images\\white.tga", 64, 64);
       },
       kModel, "*** Bundle entry 'Graphs\\ball.zuv' of section 2 is not a graph set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BundleBuilder two;
    c.write(two);
    two.Save(folder, 2);
    ZuvLogCapture log;
    EXPECT_FALSE(Start());
    EXPECT_TRUE(Logged(log, c.line));
    EXPECT_FALSE(RecordOf(c.resource).loaded);
    int32_t handle = -1;
    EXPECT_FALSE(manager->CreateInstance(c.resource, &handle));
    EXPECT_EQ(handle, -1);
    manager.reset();
  }
  // A picture that is not a bin selector, in a section loaded on demand.
  WriteBundles();
  BundleBuilder damaged;
  damaged.Add(kGraphSetKindGeometryGraph, ZuvCreateContainer<ZGroup>(), "Images\\map.tga");
  damaged.AddModel("Graphs\\spin.zuv");
  damaged.AddModel("Graphs\\hollow.zuv");
  damaged.AddBitmap("Images\\sky.tga", 64, 64);
  damaged.Save(folder, 3);
  ASSERT_TRUE(Start());
  ZuvLogCapture log;
  EXPECT_FALSE(manager->LoadSection(3));
  EXPECT_TRUE(Logged(log, "*** Bundle entry 'Images\\map.tga' of section 3 is not a picture"));
  EXPECT_FALSE(RecordOf(kPicture).loaded);
  EXPECT_TRUE(RecordOf(kSky).loaded);
  // The picture's clone cannot be built from it.
  EXPECT_TRUE(Logged(log, "*** ERROR - attempting to clone an unloaded resource!"));
  EXPECT_EQ(RecordOf(kPictureClone).type, kResourceClone);
}

// Damaged bundles of a section of play whose graph sets or groups hold
// each other in a loop (and whose picture is a group, so that each load
// fails): the root that lists itself, a loop of 400 sets through the root,
// the root held by a set behind 300 other entries, a group that is its own
// child. Each is read at every load of its section and let go at every
// unload: loads one after another keep nothing in the arenas (each kept its
// whole bundle, until the string arena ran out and ended the game).
TEST_F(SectionsTest, ADamagedBundleLoadedAgainAndAgainKeepsNothingInTheArenas) {
  const struct Case {
    const char* label;
    // Adds the loop to the bundle's root set; the sets and groups it made
    // are returned, for the loop to be broken once written.
    std::function<void(IZGraphSet* root, std::vector<ZuvPtr<IZGraphSet>>& sets,
                       std::vector<ZuvPtr<ZGroup>>& groups)>
        damage;
    const char* line;  // the reader's line on the reference left out
    int loads;
  } cases[] = {
      {"the root lists itself",
       [](IZGraphSet* root, auto&, auto&) { Link(root, kGraphSetKindGraphSet, root, "Bundle03"); },
       "(ZGraphSet) holds itself: 1 reference left out", 2000},
      {"a loop of 400 sets through the root",
       [](IZGraphSet* root, auto& sets, auto&) {
         IZGraphSet* at = root;
         for (int i = 0; i < 399; ++i) {
           sets.push_back(NewGraphSet());
           Link(at, kGraphSetKindGraphSet, sets.back(), "next");
           at = sets.back();
         }
         Link(at, kGraphSetKindGraphSet, root, "root");
       },
       "(ZGraphSet), which holds it in turn: 1 reference left out", 300},
      {"the root held by a set behind 300 entries",
       [](IZGraphSet* root, auto& sets, auto& groups) {
         for (int i = 0; i < 300; ++i) {
           groups.push_back(MakeContainer<ZGroup>());
           Link(root, kGraphSetKindGeometryGraph, groups.back(), "pad");
         }
         sets.push_back(NewGraphSet());
         Link(root, kGraphSetKindGraphSet, sets.back(), "late");
         Link(sets.back(), kGraphSetKindGraphSet, root, "root");
       },
       "(ZGraphSet), which holds it in turn: 1 reference left out", 300},
      {"a group that is its own child",
       [](IZGraphSet* root, auto&, auto& groups) {
         groups.push_back(MakeContainer<ZGroup>());
         groups.back()->m_Children.Append(groups.back());
         Link(root, kGraphSetKindGeometryGraph, groups.back(), "loop");
       },
       "(ZGroup) holds itself: 1 reference left out", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      BundleBuilder three;
      AddSectionThreeWithAGroupForItsPicture(three);
      const uint32_t whole = three.Set()->GetCount();
      std::vector<ZuvPtr<IZGraphSet>> sets;
      std::vector<ZuvPtr<ZGroup>> groups;
      c.damage(three.Set(), sets, groups);
      three.Save(folder, 3);
      // The loop written, broken here.
      while (three.Set()->GetCount() > whole) three.Set()->RemoveAt(whole);
      for (ZuvPtr<IZGraphSet>& set : sets)
        while (set->GetCount()) set->RemoveAt(0);
      for (ZuvPtr<ZGroup>& group : groups) group->m_Children.Clear();
    }
    manager.reset();
    ASSERT_TRUE(Start());

    auto loadAndUnload = [&] {
      int32_t handle = -1;
      ASSERT_TRUE(manager->CreateInstance(kSky, &handle));
      EXPECT_FALSE(RecordOf(kPicture).loaded);
      manager->DeleteInstance(handle);  // the section's last instance: it unloads
      ASSERT_EQ(manager->GetBundle(3), nullptr);
    };
    {
      ZuvLogCapture log;
      loadAndUnload();  // what a first load leaves for good (shared attributes, reports)
      EXPECT_TRUE(Logged(log, "*** Bundle entry 'Images\\map.tga' of section 3 is not a picture"));
      EXPECT_TRUE(Logged(log, c.line));
    }
    const ArenaBlocks before;
    for (int load = 0; load < c.loads; ++load) {
      loadAndUnload();
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

// A section of play whose animated model holds a skin shape under one of
// its own bones (a model that draws as it is; the load keeps it whole): each
// instance is a deep copy of it. Instances made and deleted, and the section
// loaded and unloaded again and again, keep nothing in the arenas.
TEST_F(SectionsTest, AModelWithASkinUnderItsOwnBoneAndItsInstancesKeepNothingInTheArenas) {
  WriteBundles();
  {
    ZuvPtr<ZGroup> spin = MakeAnimatedModel();
    auto* body = static_cast<ZGroup*>(spin->m_Children[0]);
    ZuvPtr<ZBone> bone = MakeContainer<ZBone>();
    ZuvPtr<ZSkinShape> skin = MakeContainer<ZSkinShape>();
    body->m_Children.Append(bone.Get());
    bone->m_Children.Append(skin.Get());
    skin->m_Bones.Append(bone.Get());
    WriteModelBundles(nullptr, spin);
    skin->m_Bones.Clear();
  }
  ASSERT_TRUE(Start());
  auto useAndUnload = [&] {
    const int32_t first = Create(kAnimated);
    const int32_t second = Create(kAnimated);
    manager->DeleteInstance(first);
    manager->DeleteInstance(second);  // the section's last instance: it unloads
    ASSERT_EQ(manager->GetBundle(3), nullptr);
  };
  {
    ZuvLogCapture log;
    useAndUnload();  // what a first load leaves for good
    EXPECT_FALSE(Logged(log, "Damaged archive"));
  }
  const ArenaBlocks before;
  for (int load = 0; load < 100; ++load) {
    useAndUnload();
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(ArenaBlocks(), before);
}

// A bundle whose objects the container arena cannot hold now fails its
// section's load with a line (and the reader's, naming the arena), keeping
// nothing; asked for again once there is room, the section loads.
TEST_F(SectionsTest, ABundleTheArenasCannotHoldNowIsReadAgainOnceThereIsRoom) {
  BundleBuilder three;
  three.AddModel("Graphs\\spin.zuv", MakeAnimatedModel(), MakeSpinClips());
  three.AddModel("Graphs\\hollow.zuv", nullptr, nullptr, false);
  three.AddBitmap("Images\\sky.tga", 64, 64);
  three.AddPicture("Images\\map.tga", 3);
  three.Save(folder, 3);
  ASSERT_TRUE(Start());
  // Loops that wait for their collection would be collected when the full
  // arena refuses the load.
  ZContainerLoops::Collect();
  const ArenaBlocks before;
  {
    FullArena full("ZContainer");
    ASSERT_TRUE(full.Ready());
    ZuvLogCapture log;
    EXPECT_FALSE(manager->LoadSection(3));
    EXPECT_EQ(FailureLines(log), (std::vector<std::string>{
                                     "*** Section 3 not loaded - its bundle does not fit the arenas"}));
    EXPECT_TRUE(Logged(log, "refused: the 'ZContainer' arena is full"));
    EXPECT_EQ(manager->GetBundle(3), nullptr);
    EXPECT_FALSE(RecordOf(kSky).loaded);
  }
  EXPECT_EQ(ArenaBlocks(), before);
  EXPECT_TRUE(manager->LoadSection(3));
  EXPECT_TRUE(RecordOf(kSky).loaded);
  EXPECT_TRUE(RecordOf(kPicture).loaded);
}

// A section load whose compaction finds no room in the array arena for a
// block's copy fails, its bundle let go, rather than ending the program;
// with room again the section loads.
TEST_F(SectionsTest, ALoadWhoseCompactionFindsTheArrayArenaFullFailsAndLoadsOnceThereIsRoom) {
  BundleBuilder three;  // the picture is a group: the first load leaves it out
  AddSectionThreeWithAGroupForItsPicture(three);
  three.Save(folder, 3);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(manager->LoadSection(3));
  ASSERT_NE(manager->GetBundle(3), nullptr);  // kept for the picture's next try
  ASSERT_TRUE(RecordOf(kSky).loaded);
  {
    FullMFieldArena full;
    ASSERT_TRUE(full.Ready());
    ZuvLogCapture log;
    EXPECT_FALSE(manager->LoadSection(3));
    EXPECT_EQ(FailureLines(log),
              (std::vector<std::string>{"*** Section 3 not loaded - the MField arena is full"}));
    EXPECT_TRUE(Logged(log, "Compacting MF arena: no room for the copy of a block of"));
    EXPECT_EQ(manager->GetBundle(3), nullptr);
    EXPECT_FALSE(RecordOf(kPicture).loaded);
    EXPECT_TRUE(RecordOf(kSky).loaded);  // a resource built before stays
  }
  WriteBundles();
  EXPECT_TRUE(manager->LoadSection(3));
  EXPECT_TRUE(RecordOf(kPicture).loaded);
  EXPECT_TRUE(RecordOf(kPictureClone).loaded);
}

// A section whose load failed for want of arena room (its objects refused
// at the read, or the array arena full at the compaction after it) is named
// on standard error once and is not read again at each request, as a frame
// asks for its resources over and over: only once a section has been
// unloaded, giving room back, does a request load it.
TEST_F(SectionsTest, ABundleThatDoesNotFitIsNamedOnceAndReadOnRequestOnlyAfterAnUnload) {
  InFolder here(folder.Path());
  const std::string named =
      "GrubsHavoc: the bundle demo/bundles/Bundle03.zuv does not fit in the game's memory (read from " +
      std::filesystem::current_path().string() +
      "/demo/bundles/Bundle03.zuv); the game goes on without what it holds.\n";
  const struct Case {
    const char* label;
    bool arrayArena;  // else the container arena refuses the bundle's objects
    uint32_t asked;   // a resource of section 3 that is not loaded
    const char* line;
  } cases[] = {
      {"objects the container arena refuses", false, kSky,
       "*** Section 3 not loaded - its bundle does not fit the arenas"},
      {"the array arena full at the compaction", true, kPicture,
       "*** Section 3 not loaded - the MField arena is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    manager.reset();
    WriteBundles();
    if (c.arrayArena) {
      // The picture is a group: the first load keeps the bundle for it.
      BundleBuilder three;
      AddSectionThreeWithAGroupForItsPicture(three);
      three.Save(folder, 3);
    }
    ASSERT_TRUE(Start());
    if (c.arrayArena) {
      EXPECT_FALSE(manager->LoadSection(3));
      ASSERT_NE(manager->GetBundle(3), nullptr);
      WriteBundles();  // the picture as it should be, for the load that works
    }
    {
      std::unique_ptr<FullArena> objects;
      std::unique_ptr<FullMFieldArena> arrays;
      if (c.arrayArena) {
        arrays = std::make_unique<FullMFieldArena>();
        ASSERT_TRUE(arrays->Ready());
      } else {
        objects = std::make_unique<FullArena>("ZContainer");
        ASSERT_TRUE(objects->Ready());
      }
      ZuvLogCapture log;
      testing::internal::CaptureStderr();
      for (int frame = 0; frame < 3; ++frame) {
        int32_t handle = -1;
        EXPECT_FALSE(manager->CreateInstance(c.asked, &handle));
        EXPECT_FALSE(manager->SetDepthWrite(c.asked, false));
        EXPECT_EQ(handle, -1);
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), named);
      size_t asked = 0, reads = 0;
      for (const std::string& line : log.Lines()) {
        asked += line == "Loading section on demand : 3";
        reads += line.find("refused") != std::string::npos ||
                 line.find("Compacting MF arena: no room") != std::string::npos;
      }
      EXPECT_EQ(asked, 1u);
      EXPECT_EQ(reads, 1u);
      EXPECT_TRUE(Logged(log, c.line));
      EXPECT_EQ(manager->GetBundle(3), nullptr);
    }
    // The room the test took is back, but the manager gave none back: a
    // request still does not read the bundle.
    {
      ZuvLogCapture log;
      EXPECT_FALSE(manager->CreateInstance(c.asked, nullptr));
      EXPECT_FALSE(Logged(log, "Loading section on demand : 3"));
    }
    // Section 5 goes with its last instance; the next request loads 3,
    // and the bundle is not named again.
    testing::internal::CaptureStderr();
    manager->DeleteInstance(Create(kLater));
    EXPECT_EQ(manager->GetBundle(5), nullptr);
    const int32_t made = Create(c.asked);
    EXPECT_TRUE(RecordOf(kPicture).loaded);
    EXPECT_TRUE(RecordOf(kSky).loaded);
    manager->DeleteInstance(made);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("GrubsHavoc: the bundle"), std::string::npos) << errors;
  }
}

// A bundle whose root holds a set of 100,000 entries of one name loads
// with a few copies of the name (a copy for every entry past 65535 filled
// the string arena and ended the game at start-up), and gives every block
// back when its section unloads.
TEST_F(SectionsTest, ABundleWithASetOfOneHundredThousandNamesAlikeLoadsAndKeepsNothing) {
  {
    BundleBuilder three;
    AddSectionThree(three, MakeAnimatedModel());
    ZuvPtr<IZGraphSet> alike = NewGraphSet();
    ZString name("alike");
    for (int i = 0; i < 100000; ++i) {
      if (i % 60000 == 0) name = ZString("alike");  // a new text before the count limit
      alike->Add(&kGraphSetKindGeometryGraph, nullptr, &name);
    }
    Link(three.Set(), kGraphSetKindGraphSet, alike, "alike");
    three.Save(folder, 3);
  }
  ASSERT_TRUE(Start());
  auto load = [&] {
    int32_t handle = -1;
    EXPECT_TRUE(manager->CreateInstance(kSky, &handle));
    EXPECT_TRUE(RecordOf(kPicture).loaded);
    return handle;
  };
  manager->DeleteInstance(load());  // what a first load leaves for good
  const ArenaBlocks before;
  const int32_t handle = load();
  EXPECT_LE(UseOf(ArenaNamed("ZString")).blocks, before.strings.blocks + 100);
  manager->DeleteInstance(handle);  // the section's last instance: it unloads
  EXPECT_EQ(manager->GetBundle(3), nullptr);
  EXPECT_EQ(ArenaBlocks(), before);
}

TEST_F(SectionsTest, AModelWithoutGeometryLoadsWithoutAGraphAndFrameSizesOfZeroGiveNoFrames) {
  const ResourceDefinition table[] = {
      {kResourceGraph, kHollow, 0, 0, "Graphs\\hollow.zuv"},
      {kResourceBitmap, kSky, 0, 16, "Images\\sky.tga"},
      {kResourceGraph, kAnimated, 4, 0, "Graphs\\spin.zuv"},  // no 5th geometry graph
      {kResourceEnd, 0, 0, 0, ""},
  };
  ASSERT_TRUE(Start(table));  // sections 1 and 2 hold nothing of this table
  ZuvLogCapture log;
  EXPECT_TRUE(manager->LoadSection(3));
  EXPECT_EQ(FailureLines(log),
            (std::vector<std::string>{
                "*** File \"Graphs\\spin.zuv\" does not contain a geometry graph.",
                "*** File \"Graphs\\hollow.zuv\" does not contain a geometry graph."}));
  EXPECT_TRUE(RecordOf(kHollow).loaded);
  EXPECT_EQ(RecordOf(kHollow).graph, nullptr);
  EXPECT_EQ(RecordOf(kSky).frameCount, 0);
  // Its instances get a group without a child.
  const int32_t handle = Create(kHollow);
  const auto* slot = manager->GetInstance(handle);
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(slot->group, nullptr);
  EXPECT_EQ(slot->group->m_Children.GetCount(), 0u);
}

TEST_F(SectionsTest, AnUnknownTypeEndsTheLoadWithFalse) {
  const ResourceDefinition table[] = {
      {kResourceNode, 0x03060001, 0, 0, ""},
      {9, 0x03060002, 0, 0, ""},
      {kResourceNode, 0x03060003, 0, 0, ""},
      {kResourceEnd, 0, 0, 0, ""},
  };
  BundleBuilder six;
  six.Save(folder, 6);
  ASSERT_TRUE(Start(table));
  ZuvLogCapture log;
  EXPECT_FALSE(manager->LoadSection(6));
  EXPECT_EQ(FailureLines(log), (std::vector<std::string>{"*** Unrecoginsed resource type found."}));
  EXPECT_TRUE(manager->FindRecord(0x03060001)->loaded);
  EXPECT_FALSE(manager->FindRecord(0x03060003)->loaded);
}

TEST_F(SectionsTest, SectionsZeroAndTwoFiftyFiveAreNeverCountedNorUnloaded) {
  const ResourceDefinition table[] = {
      {kResourceNode, 0x03000001, 0, 0, ""},
      {kResourceNode, 0x03FF0001, 0, 0, ""},
      {kResourceEnd, 0, 0, 0, ""},
  };
  BundleBuilder empty;
  empty.Save(folder, 0);
  empty.Save(folder, 255);
  ASSERT_TRUE(Start(table));
  for (int section : {0, 255}) {
    manager->SetSectionAutoUnload(section, true);
    const uint32_t id = section == 0 ? 0x03000001u : 0x03FF0001u;
    const int32_t handle = Create(id);
    EXPECT_TRUE(manager->IsSectionEmpty(section));
    EXPECT_EQ(manager->GetLiveCount(section), 0);
    manager->DeleteInstance(handle);
    EXPECT_TRUE(RecordOf(id).loaded) << section;
  }
}

using SectionsDeathTest = SectionsTest;

TEST_F(SectionsDeathTest, ANameMissingFromABundleEndsTheProgram) {
  BundleBuilder three;
  three.AddModel("Graphs\\hollow.zuv");
  three.Save(folder, 3);
  ASSERT_TRUE(Start());
  EXPECT_EXIT(manager->LoadSection(3), ::testing::ExitedWithCode(kFatalExit),
              "FATAL ERROR: Failed to find 'Graphs.spin\\.zuv' in bundle 3 \\(00000000\\)");
}

TEST_F(SectionsDeathTest, ABundleWhoseRootIsNotAGraphSetEndsTheProgram) {
  ASSERT_TRUE(Start());
  ZuvPtr<ZGroup> group(ZuvCreateContainer<ZGroup>());
  folder.SaveBundle(3, group.Get());
  EXPECT_EXIT(manager->LoadSection(3), ::testing::ExitedWithCode(kFatalExit),
              "FATAL ERROR: Invalid resource section bundle: \\(00000003\\)");
}

}  // namespace
}  // namespace grmtest
