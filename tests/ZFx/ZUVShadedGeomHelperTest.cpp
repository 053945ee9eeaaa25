// The shaded-geometry helper with the platform-neutral resolve action: the
// shader named after the effect with the caller's attribute, one stream per
// declaration of the effect file with room for the vertices asked for, the
// geometry class and index count of each creator, the resolve mask of the
// partial creators and of the completion, and a missing effect file.
#include <gtest/gtest.h>

#include <string>

#include "ZAttribute.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStream.h"
#include "ZFxTestSupport.h"
#include "ZNode.h"
#include "ZResolveZUVShadersAction.h"
#include "ZShape.h"
#include "ZUVShadedGeomHelper.h"

using namespace fxtest;

namespace {

const char kWater[] =
    "VERTEXSTREAM VPOS {\n"
    "  FVF D3DFVF_XYZ D3DFVF_TEX1 END\n"
    "  FLOAT3 POSITION LABEL POS0\n"
    "  FLOAT2 TEXCOORD0 LABEL UV00\n"
    "}\n"
    "SYSTEMSTREAM WAVE {\n"
    "  FLOAT1 V(9) LABEL HGT0\n"
    "}\n"
    "SYSTEMSTREAM VIRT {\n"
    "  FLOAT1 V(10) PROCEDURAL Scratch\n"
    "}\n"
    "TECHNIQUE T001 LODVALID 0\n"
    "  PASS P001\n"
    "  END P001\n"
    "END T001\n"
    "ENDFILE\n";

class ShadedGeomHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IZResolveZUVShadersAction* action = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZResolveZUVShadersAction,
                                            IID_IZResolveZUVShadersAction,
                                            reinterpret_cast<void**>(&action)),
              S_OK);
    resolve.Attach(action);
    resolve->SetEffectDirectory(ZString(folder.Prefix().c_str()));
    folder.Write("water.zef", kWater);
    ASSERT_EQ(helper.SetResolveZUVShadersAction(resolve.Get()), S_OK);
  }

  TempFolder folder;
  ZuvPtr<IZResolveZUVShadersAction> resolve;
  ZUVShadedGeomHelper helper;
};

TEST_F(ShadedGeomHelperTest, TheShapeHasTheEffectsShaderAndStreams) {
  Held<ZMaterial> material = Make<ZMaterial>();
  Held<ZShape> shape(helper.CreateZUVShadedIndTriList("water", 5, 9, material));
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->GetRefCount(), 1u);  // the test's: the helper keeps none

  auto* shader = static_cast<ZCustomShader*>(shape->GetShader());
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetName(), ZString("C_water_created"));
  ASSERT_EQ(shader->m_Attributes.GetCount(), 1u);
  EXPECT_EQ(shader->m_Attributes[0], material.Get());
  // The declarations went into the streams; the resolve action reads the
  // effect again for the rest.
  EXPECT_EQ(shader->m_DataStreamDecl.GetCount(), 0u);
  EXPECT_EQ(shader->m_Techniques.GetCount(), 0u);

  auto* set = static_cast<ZIndexedCustomTriangleSet*>(shape->GetGeometry());
  ASSERT_EQ(set->GetClass(), &ZIndexedCustomTriangleSet::c_class);
  EXPECT_EQ(set->GetIndexSet()->m_Index.GetCount(), 9u);
  const ZStreamSet* streams = set->GetStreamSet();
  // The pure virtual declaration makes no stream.
  ASSERT_EQ(streams->m_VertexStreams.GetCount(), 1u);
  ASSERT_EQ(streams->m_SystemStreams.GetCount(), 1u);
  const ZVertexStream* vertices = streams->m_VertexStreams[0];
  EXPECT_EQ(vertices->GetFourCC(), Code("VPOS"));
  EXPECT_EQ(vertices->GetStride(), 20);
  EXPECT_EQ(vertices->GetVertexCount(), 5u);
  EXPECT_EQ(vertices->m_Data.GetCount(), 100u);
  EXPECT_EQ(vertices->GetFVF(), 0x102u);  // D3DFVF_XYZ | D3DFVF_TEX1
  EXPECT_EQ((std::vector<uint32_t>(vertices->m_ComponentFourCC.begin(), vertices->m_ComponentFourCC.end())),
            Codes({"POS0", "UV00"}));
  const ZSystemStream* heights = streams->m_SystemStreams[0];
  EXPECT_EQ(heights->GetFourCC(), Code("WAVE"));
  EXPECT_EQ(heights->m_Data.GetCount(), 20u);

  // Without an attribute the shader has none.
  Held<ZShape> bare(helper.CreateZUVShadedTriList("water", 3, nullptr));
  ASSERT_TRUE(bare);
  EXPECT_EQ(static_cast<ZCustomShader*>(bare->GetShader())->m_Attributes.GetCount(), 0u);
}

TEST_F(ShadedGeomHelperTest, EachCreatorMakesItsGeometry) {
  struct Case {
    const char* name;
    ZShape* (ZUVShadedGeomHelper::*indexed)(const char*, unsigned, unsigned, ZAttribute*);
    ZShape* (ZUVShadedGeomHelper::*plain)(const char*, unsigned, ZAttribute*);
    ZContainerClass* geometry;
    uint32_t streams;  // left after the resolve
  };
  // The partial creators resolve with mask 10, whose pruning removes every
  // stream here: the platform-neutral action requires none.
  const Case kCases[] = {
      {"indexed list", &ZUVShadedGeomHelper::CreateZUVShadedIndTriList, nullptr,
       &ZIndexedCustomTriangleSet::c_class, 2},
      {"indexed strips", &ZUVShadedGeomHelper::CreateZUVShadedIndTriStripList, nullptr,
       &ZIndexedCustomTriangleStripSet::c_class, 2},
      {"partial list", &ZUVShadedGeomHelper::CreatePartialZUVShadedIndTriList, nullptr,
       &ZIndexedCustomTriangleSet::c_class, 0},
      {"partial strips", &ZUVShadedGeomHelper::CreatePartialZUVShadedIndTriStripList, nullptr,
       &ZIndexedCustomTriangleStripSet::c_class, 0},
      {"list", nullptr, &ZUVShadedGeomHelper::CreateZUVShadedTriList, &ZCustomTriangleSet::c_class, 2},
      {"strips", nullptr, &ZUVShadedGeomHelper::CreateZUVShadedTriStripList,
       &ZCustomTriangleStripSet::c_class, 2},
  };
  ASSERT_EQ(resolve->SetResolveMask(3), S_OK);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Held<ZShape> shape(c.indexed ? (helper.*c.indexed)("water", 4, 6, nullptr)
                                 : (helper.*c.plain)("water", 4, nullptr));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetGeometry()->GetClass(), c.geometry);
    const ZStreamSet* streams = static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->GetStreamSet();
    EXPECT_EQ(streams->m_VertexStreams.GetCount() + streams->m_SystemStreams.GetCount(), c.streams);
    // The partial creators put the mask back.
    EXPECT_EQ(resolve->GetResolveMask(), 3u);
  }
  Held<ZGroup> group = Make<ZGroup>();
  EXPECT_EQ(helper.CompletePartialGeometry(group), S_OK);
  EXPECT_EQ(resolve->GetResolveMask(), 3u);
}

TEST_F(ShadedGeomHelperTest, AMissingEffectGivesAShapeWithoutStreams) {
  Held<ZShape> shape(helper.CreateZUVShadedIndTriList("nowhere", 4, 6, nullptr));
  ASSERT_TRUE(shape);
  const ZStreamSet* streams = static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->GetStreamSet();
  EXPECT_EQ(streams->m_VertexStreams.GetCount() + streams->m_SystemStreams.GetCount(), 0u);
  // Without a resolve action nothing is made.
  ZUVShadedGeomHelper unset;
  EXPECT_EQ(unset.CreateZUVShadedTriList("water", 4, nullptr), nullptr);
  EXPECT_EQ(unset.CompletePartialGeometry(nullptr), E_FAIL);
}

}  // namespace
