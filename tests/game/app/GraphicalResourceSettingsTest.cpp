// Per-resource render settings (bins, depth write and test, bitmap offsets)
// and their re-application at every section load; clone resources of
// bitmaps and full-screen pictures.
#include <gtest/gtest.h>

#include "GraphicalResourceFixture.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"

namespace grmtest {
namespace {

class SettingsTest : public GraphicalResourceTest {
 protected:
  // A fatal failure in SetUp stops gtest from running the test body, so no test runs against a
  // manager that failed to start.
  void SetUp() override { ASSERT_TRUE(Start()); }

  // The shape of a bitmap resource (inside its bin selector, when wrapped).
  ZShape* ShapeOf(uint32_t bitmap) {
    // After SetBin wraps a bitmap, its spriteNode becomes a ZBinSelector and the shape sits in
    // that selector's chain. Any other node type gives null.
    ZContainer* node = RecordOf(bitmap).spriteNode;
    if (IsA<ZBinSelector>(node)) node = static_cast<ZBinSelector*>(node)->GetChain();
    return IsA<ZShape>(node) ? static_cast<ZShape*>(node) : nullptr;
  }
  // The attribute of the class in the bitmap's shader, or null.
  template <class T>
  T* AttributeOf(uint32_t bitmap) {
    // Each step can fail: no shape, no shader, or FindAttributeOfType returning -1. Each failure
    // yields null, so callers can ASSERT_NE before they dereference.
    ZShape* shape = ShapeOf(bitmap);
    auto* shader = shape ? static_cast<ZSimpleShader*>(shape->GetShader()) : nullptr;
    const int at = shader ? shader->FindAttributeOfType(&T::c_class) : -1;
    return at < 0 ? nullptr : static_cast<T*>(shader->m_Attributes[at]);
  }
  // The translation of the group that carries the bitmap's offset.
  ZVector3 OffsetOf(uint32_t bitmap) {
    // EXPECT rather than ASSERT, because this helper returns a value. When the core is not a
    // ZTransform, it returns (-1,-1,-1), so the callers' IsAlmostEqual checks fail instead of
    // crashing.
    auto* group = static_cast<ZGroup*>(RecordOf(bitmap).graph.Get());
    EXPECT_TRUE(IsA<ZGroup>(group));
    auto* transform = group ? static_cast<ZTransform*>(group->GetCore()) : nullptr;
    return IsA<ZTransform>(transform) ? transform->GetTranslate() : ZVector3(-1, -1, -1);
  }
  // Creates and deletes an instance of the section-3 bitmap: the section
  // ends unloaded.
  void CycleSectionThree() {
    // Create loads section 3 on demand, and deleting its only instance unloads it again. This
    // leaves the next Create to run a fresh load.
    manager->DeleteInstance(Create(kSky));
    ASSERT_FALSE(RecordOf(kSky).loaded);
  }
};

// A bin set on an unloaded bitmap is only stored: the record stays unloaded with no sprite node.
// The load done by Create applies it, and a single bin value sets both the opaque and transparent
// bins to 24.
TEST_F(SettingsTest, ABinSetBeforeTheSectionLoadsTakesEffectWhenItLoads) {
  ASSERT_FALSE(RecordOf(kSky).loaded);
  EXPECT_TRUE(manager->SetBin(kSky, 24));
  EXPECT_FALSE(RecordOf(kSky).loaded);
  EXPECT_EQ(RecordOf(kSky).spriteNode, nullptr);
  const int32_t sky = Create(kSky);
  auto* selector = static_cast<ZBinSelector*>(RecordOf(kSky).spriteNode.Get());
  ASSERT_TRUE(IsA<ZBinSelector>(selector));
  EXPECT_EQ(selector->GetOpaqueBin(), 24);
  EXPECT_EQ(selector->GetTransparentBin(), 24);
  EXPECT_TRUE(IsA<ZShape>(selector->GetChain()));
  // The selector stands in the offset group where the shape stood, and the
  // sprite items are those of the wrapped shape.
  auto* group = static_cast<ZGroup*>(RecordOf(kSky).graph.Get());
  ASSERT_EQ(group->m_Children.GetCount(), 1u);
  EXPECT_EQ(reinterpret_cast<ZContainer*>(group->m_Children[0]), selector);
  // The instance's sprite set is the wrapped shape's geometry, not anything on the selector.
  EXPECT_EQ(manager->GetInstance(sky)->spriteSet.Get(), ShapeOf(kSky)->GetGeometry());
  manager->DeleteInstance(sky);
}

// On a model, the selector wraps the whole graph. A second SetBin updates the same selector's bins
// instead of nesting a new one, so its chain stays the bare graph.
TEST_F(SettingsTest, SetBinTwiceOnAModelWrapsItOnce) {
  const int32_t before = Create(kModel);
  const ZContainer* bare = RecordOf(kModel).graph;
  EXPECT_TRUE(manager->SetBin(kModel, 20, 21));
  auto* selector = static_cast<ZBinSelector*>(RecordOf(kModel).graph.Get());
  ASSERT_TRUE(IsA<ZBinSelector>(selector));
  EXPECT_EQ(selector->GetChain(), bare);
  EXPECT_EQ(selector->GetOpaqueBin(), 20);
  EXPECT_EQ(selector->GetTransparentBin(), 21);
  // One bin argument overwrites both bins, here 20/21 becoming 30/30.
  EXPECT_TRUE(manager->SetBin(kModel, 30));
  EXPECT_EQ(RecordOf(kModel).graph.Get(), selector);
  EXPECT_EQ(selector->GetChain(), bare);
  EXPECT_EQ(selector->GetOpaqueBin(), 30);
  EXPECT_EQ(selector->GetTransparentBin(), 30);
  // Instances made before keep the bare graph; those made after hold the
  // selector.
  const int32_t after = Create(kModel);
  // Instances capture the record's graph when created, so rewrapping does not reach into existing
  // instances.
  EXPECT_EQ(reinterpret_cast<ZContainer*>(manager->GetInstance(before)->group->m_Children[0]),
            bare);
  EXPECT_EQ(reinterpret_cast<ZContainer*>(manager->GetInstance(after)->group->m_Children[0]),
            selector);
  // Bins of a type that has none: false, the bins kept.
  EXPECT_FALSE(manager->SetBin(kNode, 5));
  EXPECT_EQ(RecordOf(kNode).opaqueBin, 5);
}

TEST_F(SettingsTest, DepthStateReplacesTheBitmapsSharedAttributes) {
  // Depth settings swap in one of the manager's shared attributes instead of editing the bitmap's
  // own shader state.
  EXPECT_TRUE(manager->SetDepthWrite(kDot, true));
  auto* write = AttributeOf<ZZBufferWriteEnable>(kDot);
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write, manager->GetSharedAttribute(GraphicalResourceManager::kDepthWriteOn));
  // Both depth-write attributes switch writes off.
  EXPECT_FALSE(write->GetEnable());
  EXPECT_TRUE(manager->SetDepthWrite(kDot, false));
  EXPECT_FALSE(AttributeOf<ZZBufferWriteEnable>(kDot)->GetEnable());

  // Turning the check off installs an always-pass compare. Turning it back on installs
  // less-or-equal.
  EXPECT_TRUE(manager->SetDepthCheck(kDot, false));
  auto* test = AttributeOf<ZDepthTest>(kDot);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->GetCompareFunction(), kCompareFunctionAlways);
  EXPECT_TRUE(manager->SetDepthCheck(kDot, true));
  EXPECT_EQ(AttributeOf<ZDepthTest>(kDot)->GetCompareFunction(), kCompareFunctionLessEqual);
  EXPECT_TRUE(manager->GetSharedAttribute(GraphicalResourceManager::kDepthTestOn)->GetFlags() &
              kContainerFlagShared);

  // Not a bitmap: logged and false, the flag stored all the same.
  ZuvLogCapture log;
  // Three calls fail, but only two lines are expected. The kNode depth-check call adds no matching
  // line, while each kModel call logs its own setter's message.
  EXPECT_FALSE(manager->SetDepthCheck(kModel, false));
  EXPECT_FALSE(manager->SetDepthWrite(kModel, false));
  EXPECT_FALSE(manager->SetDepthCheck(kNode, false));
  EXPECT_EQ(FailureLines(log),
            (std::vector<std::string>{
                "*** Error - only bitmaps can have their depth check flag altered.",
                "*** Error - only bitmaps can have their depth write flag altered."}));
  EXPECT_EQ(RecordOf(kModel).depthCheck, 0);
  EXPECT_EQ(RecordOf(kModel).depthWrite, 0);
}

// Offsets are scaled down by ten: (10,20,30) gives (1,2,3), and (-40,0,5) gives (-4,0,0.5). The
// same group object is kept and only its transform changes.
TEST_F(SettingsTest, SetBitmapOffsetMovesOneGroupInSceneUnits) {
  const ZContainer* group = RecordOf(kDot).graph;
  EXPECT_TRUE(manager->SetBitmapOffset(kDot, ZVector3(10, 20, 30)));
  EXPECT_EQ(RecordOf(kDot).graph.Get(), group);
  EXPECT_TRUE(OffsetOf(kDot).IsAlmostEqual(ZVector3(1, 2, 3), 1e-6f));
  EXPECT_TRUE(manager->SetBitmapOffset(kDot, ZVector3(-40, 0, 5)));
  EXPECT_EQ(RecordOf(kDot).graph.Get(), group);
  EXPECT_TRUE(OffsetOf(kDot).IsAlmostEqual(ZVector3(-4, 0, 0.5f), 1e-6f));
  EXPECT_TRUE(UnderRoot(group));
  // Every item of the bitmap is in the group's one sprite set.
  const int32_t a = Create(kDot), b = Create(kDot);
  // Both instances hold the same sprite set, so an offset moves every item of the bitmap together.
  EXPECT_EQ(manager->GetInstance(a)->spriteSet, manager->GetInstance(b)->spriteSet);
  EXPECT_FALSE(manager->SetBitmapOffset(kModel, ZVector3(1, 1, 1)));
}

// Bins set before loading, a depth check set during the on-demand load, and an offset set while
// loaded must all survive the unload. The loop reloads twice to show they are reapplied at each
// load, not only the first. For example, the offset (5,6,0) reappears as (0.5,0.6,0).
TEST_F(SettingsTest, EverySettingComesBackAfterAnUnloadAndReload) {
  ASSERT_TRUE(manager->SetBin(kSky, 24, 25));
  ASSERT_TRUE(manager->SetDepthCheck(kSky, false));  // loads section 3 on demand
  ASSERT_TRUE(manager->SetBitmapOffset(kSky, ZVector3(5, 6, 0)));
  ASSERT_TRUE(RecordOf(kSky).loaded);
  CycleSectionThree();
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    const int32_t sky = Create(kSky);
    auto* selector = static_cast<ZBinSelector*>(RecordOf(kSky).spriteNode.Get());
    ASSERT_TRUE(IsA<ZBinSelector>(selector));
    EXPECT_EQ(selector->GetOpaqueBin(), 24);
    EXPECT_EQ(selector->GetTransparentBin(), 25);
    ASSERT_NE(AttributeOf<ZDepthTest>(kSky), nullptr);
    EXPECT_EQ(AttributeOf<ZDepthTest>(kSky)->GetCompareFunction(), kCompareFunctionAlways);
    EXPECT_TRUE(OffsetOf(kSky).IsAlmostEqual(ZVector3(0.5f, 0.6f, 0), 1e-6f));
    manager->DeleteInstance(sky);
    // Deleting the only instance unloads section 3 again, so the next pass starts from an unloaded
    // record.
    ASSERT_FALSE(RecordOf(kSky).loaded);
  }
}

// Each setter names itself in its log line, and the lines come out in call order.
TEST_F(SettingsTest, UnknownIdsAreLoggedByEachSetter) {
  ZuvLogCapture log;
  EXPECT_FALSE(manager->SetBin(kUnknown, 3));
  EXPECT_FALSE(manager->SetDepthWrite(kUnknown, true));
  EXPECT_FALSE(manager->SetDepthCheck(kUnknown, true));
  EXPECT_FALSE(manager->SetBitmapOffset(kUnknown, ZVector3(1, 2, 3)));
  EXPECT_EQ(FailureLines(log),
            (std::vector<std::string>{
                "*** Error - unable to find resource index in 'SetBin'.",
                "*** Error - unable to find resource index in 'SetDepthWrite'.",
                "*** Error - unable to find resource index in 'SetDepthCheck'.",
                "*** Error - unable to find resource index in 'SetBitmapOffset'."}));
}

// --- Clones ---------------------------------------------------------------------------

using ClonesTest = SettingsTest;

// A bitmap clone is loaded as a bitmap with the original's frame count. Its shape is distinct and
// named with a "<clone>" suffix, and it shares the original's shader but has its own geometry.
TEST_F(ClonesTest, ABitmapCloneSharesTheImageAndKeepsItsOwnItems) {
  const auto& clone = RecordOf(kWhiteClone);
  ASSERT_TRUE(clone.loaded);
  EXPECT_EQ(clone.type, kResourceBitmap);
  EXPECT_TRUE(clone.isClone);
  EXPECT_EQ(clone.frameCount, RecordOf(kWhite).frameCount);
  ZShape* original = ShapeOf(kWhite);
  ZShape* copy = ShapeOf(kWhiteClone);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->GetShader(), original->GetShader());
  EXPECT_NE(copy->GetGeometry(), original->GetGeometry());
  EXPECT_EQ(std::string(copy->GetName()), "Images\\white.tga<clone>");
  EXPECT_TRUE(UnderRoot(clone.graph));

  // Instances of the original go into the original's sprite set. The clone's first instance takes
  // item 0 of the clone's own set.
  const int32_t a = Create(kWhite), b = Create(kWhite), c = Create(kWhiteClone);
  auto* copies = static_cast<ZSpriteSet*>(copy->GetGeometry());
  EXPECT_EQ(manager->GetInstance(c)->spriteSet.Get(), copies);
  EXPECT_EQ(manager->GetInstance(c)->item, 0);
  manager->DeleteInstance(a);
  manager->DeleteInstance(b);
  // Deleting the original's two instances leaves the clone's set with exactly its one enabled
  // item.
  ASSERT_EQ(copies->m_Enable.GetCount(), 1u);
  EXPECT_EQ(copies->m_Enable[0], 1);
}

// Binning a clone wraps only the clone's shape inside the clone's group. The original's sprite
// node stays its bare shape.
TEST_F(ClonesTest, SetBinOnABitmapCloneWrapsTheClonesShapeInItsGroup) {
  ZShape* copy = ShapeOf(kWhiteClone);
  ZShape* original = ShapeOf(kWhite);
  ASSERT_TRUE(manager->SetBin(kWhiteClone, 7));
  auto* selector = static_cast<ZBinSelector*>(RecordOf(kWhiteClone).spriteNode.Get());
  ASSERT_TRUE(IsA<ZBinSelector>(selector));
  EXPECT_EQ(selector->GetChain(), copy);
  auto* group = static_cast<ZGroup*>(RecordOf(kWhiteClone).graph.Get());
  EXPECT_EQ(reinterpret_cast<ZContainer*>(group->m_Children[0]), selector);
  EXPECT_EQ(RecordOf(kWhite).spriteNode.Get(), original);
}

// Section 4 is saved with nothing in it, so the clone's original is not loaded when section 4
// loads. Creation fails, the handle keeps -1, and the record stays a clone type.
TEST_F(ClonesTest, ACloneOfAnUnloadedOriginalFailsWithItsMessage) {
  BundleBuilder four;
  four.Save(folder, 4);
  ZuvLogCapture log;
  int32_t handle = -1;
  EXPECT_FALSE(manager->CreateInstance(kOrphanClone, &handle));
  EXPECT_EQ(handle, -1);
  EXPECT_TRUE(Logged(log, "*** ERROR - attempting to clone an unloaded resource!"));
  EXPECT_TRUE(Logged(log, "*** Unable to create instance - section 4 could not be loaded"));
  EXPECT_EQ(RecordOf(kOrphanClone).type, kResourceClone);
  // Once the original is there, the next try builds it.
  manager->LoadSection(5);
  EXPECT_TRUE(manager->CreateInstance(kOrphanClone, &handle));
  EXPECT_EQ(RecordOf(kOrphanClone).type, kResourceBitmap);
}

// A full-screen picture clone gets its own selector with the source's opaque bin. It also gets
// three new shapes, each sharing the source shape's geometry and shader and carrying flags 6.
TEST_F(ClonesTest, APictureCloneIsRebuiltAfterAnUnload) {
  const int32_t picture = Create(kPictureClone);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    const auto& clone = RecordOf(kPictureClone);
    ASSERT_TRUE(clone.loaded);
    EXPECT_EQ(clone.type, kResourceFullScreen);
    auto* selector = static_cast<ZBinSelector*>(clone.graph.Get());
    auto* source = static_cast<ZBinSelector*>(RecordOf(kPicture).graph.Get());
    ASSERT_TRUE(IsA<ZBinSelector>(selector));
    EXPECT_NE(selector, source);
    EXPECT_EQ(selector->GetOpaqueBin(), source->GetOpaqueBin());
    const auto& copies = static_cast<ZGroup*>(selector->GetChain())->m_Children;
    const auto& shapes = static_cast<ZGroup*>(source->GetChain())->m_Children;
    ASSERT_EQ(copies.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      auto* copy = reinterpret_cast<ZShape*>(copies[i]);
      auto* shape = reinterpret_cast<ZShape*>(shapes[i]);
      EXPECT_NE(copy, shape);
      EXPECT_EQ(copy->GetGeometry(), shape->GetGeometry());
      EXPECT_EQ(copy->GetShader(), shape->GetShader());
      EXPECT_EQ(copy->GetFlags(), 6u);
    }
    // The picture completes its partly built shapes when it loads.
    EXPECT_TRUE(render.resolve->WasApplied(source->GetChain()));
    // Only on the first pass: deleting the instance unloads the clone and reverts its record to a
    // clone type. A further create-and-delete confirms it ends unloaded. Loading section 3 must
    // then rebuild the clone for the second pass.
    if (load == 0) {
      manager->DeleteInstance(picture);
      EXPECT_EQ(RecordOf(kPictureClone).type, kResourceClone);
      EXPECT_FALSE(RecordOf(kPictureClone).loaded);
      manager->DeleteInstance(Create(kPictureClone));
      ASSERT_FALSE(RecordOf(kPictureClone).loaded);
      manager->LoadSection(3);
    }
  }
}

}  // namespace
}  // namespace grmtest
