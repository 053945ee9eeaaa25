// The draw action over the recording double: the shadow of states and
// textures within one Apply, the pass loop, a failing handler, the scene's
// lights placed by DrawGraph, skin shapes, the context, stream lookups,
// shader parameters, a reset device and a missing one.
#include <cstring>

#include "ZEngineObjectSupport.h"
#include "ZMatrix.h"
#include "ZLight.h"
#include "ZNode.h"
#include "ZRenderDrawSupport.h"
#include "ZScene.h"
#include "ZSkin.h"
#include "ZStateManager.h"

using testing::ElementsAre;

namespace rendertest {
namespace {

// Adds nothing to DrawTest; it only gives these tests their own suite name.
class DrawActionTest : public DrawTest {};

// Starts from the identity so that only the translation row differs.
ZMatrix4 Translation(float x, float y, float z) {
  ZMatrix4 m = ZMatrix4::Identity;
  m.SetTranslation(x, y, z);
  return m;
}

// Each successful QueryInterface adds a reference, so it is released at once to keep the count as
// it was. The same pointer for all three IIDs shows a single object behind every face.
TEST_F(DrawActionTest, TheActionAnswersEveryDrawActionInterfaceAsOneObject) {
  IZD3DDrawAction* face = draw.Get();
  for (const IID* iid : {&IID_IZD3DDrawAction, &IID_IZDrawAction, &IID_IZAction}) {
    void* out = nullptr;
    ASSERT_EQ(face->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(face));
    face->Release();
  }
  EXPECT_STREQ(draw->GetClass()->GetClassName(), "ZD3DDrawAction");
  EXPECT_EQ(draw->GetClass()->GetSuperClass(), &ZDrawAction::c_class);
  EXPECT_TRUE(draw->TestOption(0));
  EXPECT_NE(draw->GetStateManager(), nullptr);
}

// Within one Apply, a repeated value is not sent again. D3DRS_ZENABLE (7) goes out as 1 once and
// then as 0, and COLOROP (1) on stage 1 goes out as 2 once. The second Apply sends the same calls,
// so the shadow starts over with each Apply.
TEST_F(DrawActionTest, EqualSettingsReachTheDeviceOncePerApply) {
  // Render states through operations of type 1, stage states of type 3.
  ZTablePass* pass = g.StatePass({{D3DRS_ZENABLE, 1}, {D3DRS_ZENABLE, 1}, {D3DRS_ZENABLE, 0}});
  for (uint32_t value : {2u, 2u}) {
    pass->m_PassOpType.Append(3);
    pass->m_PassOpP1.Append(D3DTSS_COLOROP);
    pass->m_PassOpP2.Append(value);
    pass->m_PassOpIndex.Append(1);
  }
  for (int apply = 0; apply < 2; ++apply) {
    SCOPED_TRACE(apply);
    recorder.ClearCalls();
    ASSERT_EQ(draw->Apply(pass), S_OK);
    EXPECT_THAT(Calls("SetRenderState"), ElementsAre("SetRenderState(7, 1)", "SetRenderState(7, 0)"));
    EXPECT_THAT(Calls("SetTextureStageState"), ElementsAre("SetTextureStageState(1, 1, 2)"));
  }
  // Numbers beyond the shadow's room go to the device every time.
  recorder.ClearCalls();
  draw->SetRenderState(300, 1);
  draw->SetRenderState(300, 1);
  draw->SetTextureStageState(9, 1, 1);
  draw->SetTextureStageState(9, 1, 1);
  // Two equal calls each reach the device, so each name is recorded twice.
  EXPECT_EQ(Calls("SetRenderState").size(), 2u);
  EXPECT_EQ(Calls("SetTextureStageState").size(), 2u);
}

// The double names each object "#" plus its handle. PreApply empties the texture shadow. Of the
// five calls, only the three changes reach the device, and the stage-1 set after the next PreApply
// makes four.
TEST_F(DrawActionTest, ATextureIsSetOncePerStage) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  const std::string name = "#" + std::to_string(ZwinD3D8Handle(texture));
  ASSERT_EQ(draw->PreApply(nullptr), S_OK);
  recorder.ClearCalls();
  draw->SetTexture(0, texture);
  draw->SetTexture(0, texture);
  draw->SetTexture(1, texture);
  draw->SetTexture(257, texture);  // stage 1 again
  draw->SetTexture(0, nullptr);
  EXPECT_THAT(Calls("SetTexture"), ElementsAre("SetTexture(0, " + name + ")",
                                               "SetTexture(1, " + name + ")", "SetTexture(0, null)"));
  // The next Apply sets it again.
  ASSERT_EQ(draw->PreApply(nullptr), S_OK);
  draw->SetTexture(1, texture);
  EXPECT_EQ(Calls("SetTexture").size(), 4u);
  texture->Release();
}

// The shadow knows only what went through the action. After the device is changed directly to
// NONE, the action's repeated CW is skipped and the device stays at NONE. A new PreApply forgets
// the shadow, so CW reaches the device.
TEST_F(DrawActionTest, AStateSetStraightOnTheDeviceIsNotSentAgainWithinTheApply) {
  ASSERT_EQ(draw->PreApply(nullptr), S_OK);
  draw->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  draw->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  EXPECT_EQ(DeviceState().renderStates[D3DRS_CULLMODE], D3DCULL_NONE);
  ASSERT_EQ(draw->PreApply(nullptr), S_OK);
  draw->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  EXPECT_EQ(DeviceState().renderStates[D3DRS_CULLMODE], D3DCULL_CW);
}

// Each pass sets D3DRS_TEXTUREFACTOR (60) before its draw, so filtering to those calls shows the
// order of set, draw, set, draw. DrawPrimitiveUP(4, 1, data, 12) is a triangle list of 1 primitive
// with a 12-byte stride, three floats per vertex. passIndex ends at 3, one step for each pass.
TEST_F(DrawActionTest, AShapeIsDrawnOncePerPassOfItsTechnique) {
  ZTriangleSet* triangle = g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
  ZCustomShader* threePasses =
      g.Effect({g.StatePass({{D3DRS_TEXTUREFACTOR, 0}}), g.StatePass({{D3DRS_TEXTUREFACTOR, 1}}),
                g.StatePass({{D3DRS_TEXTUREFACTOR, 2}})});
  ASSERT_EQ(draw->Apply(g.Shape(threePasses, triangle)), S_OK);
  std::vector<std::string> seen;
  for (const std::string& call : CallsOf({"SetRenderState", "DrawPrimitiveUP"}))
    if (call.rfind("SetRenderState(60,", 0) == 0 || call.rfind("DrawPrimitiveUP", 0) == 0)
      seen.push_back(call);
  const std::string drawn = "DrawPrimitiveUP(4, 1, data, 12)";
  EXPECT_THAT(seen, ElementsAre("SetRenderState(60, 0)", drawn, "SetRenderState(60, 1)", drawn,
                                "SetRenderState(60, 2)", drawn));
  EXPECT_EQ(draw->State().passIndex, 3u);

  // A shader that asks for no further pass draws once.
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(g.Shape(g.Add<ZSimpleShader>(), triangle)), S_OK);
  EXPECT_EQ(Calls("DrawPrimitiveUP").size(), 1u);
}

// The map sits between two shapes. Its failure stops the list, so only the first shape draws and
// Apply returns the map's E_FAIL.
TEST_F(DrawActionTest, ANegativeHandlerResultEndsTheTraversalWithIt) {
  ZTriangleSet* triangle = g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
  auto* map = g.Add<ZTextureMap>();
  map->SetTexCoordIndex(3);  // not the stage it is applied at: E_FAIL
  auto* list = g.Add<ZDisplayList>();
  Fill<void*>(list->m_Children, {g.Shape(g.Add<ZSimpleShader>(), triangle), map,
                                 g.Shape(g.Add<ZSimpleShader>(), triangle)});
  EXPECT_EQ(draw->Apply(list), E_FAIL);
  EXPECT_EQ(Calls("DrawPrimitiveUP").size(), 1u);
}

// The first bone is a light under the path outer; the second is under outer then inner; the
// directional light has no path. DrawGraph must give each bone its world matrix from the scene. It
// must also leave the view matrices and the drawing-list flag as they were.
TEST_F(DrawActionTest, DrawGraphPlacesTheScenesLightsUnderTheirWorldMatrices) {
  ZuvPtr<ZScene> scene = CreateHeld<ZScene, IZScene>(CLSID_ZScene, IID_IZScene);
  ASSERT_TRUE(scene);
  auto* root = g.Add<ZGroup>();
  auto* outer = g.Add<ZMatrix>();
  ZMatrix43 m;
  outer->SetMatrix(m.SetTranslation(1, 2, 3));
  auto* inner = g.Add<ZMatrix>();
  inner->SetMatrix(m.SetTranslation(0, 0, 5));
  // Bones take the view matrix they are drawn under as their Transform.
  auto* first = g.Add<ZBone>();
  auto* second = g.Add<ZBone>();
  ZMatrix* paths[] = {outer, inner};
  ASSERT_EQ(scene->AddLight(first, root, paths, 1), S_OK);
  ASSERT_EQ(scene->AddLight(second, root, paths, 2), S_OK);
  ASSERT_EQ(scene->AddLight(g.Add<ZDirectionalLight>(), root, nullptr, 0), S_OK);

  // A saved view, and a later view that keeps it.
  const ZMatrix4 saved = Translation(7, 8, 9);
  draw->SetViewMatrix(&saved);
  draw->SaveViewMatrix();
  const ZMatrix43 later = ZMatrix43().SetTranslation(-1, -1, -1);
  draw->SetViewMatrix43(&later);
  const ZMatrix4 view = *draw->GetViewMatrix();
  ASSERT_EQ(draw->DrawGraph(static_cast<IZScene*>(scene.Get())), S_OK);
  for (ZBone* bone : {first, second}) {
    const ZMatrix43* world = nullptr;
    ASSERT_EQ(scene->GetLightWorldMatrix(bone, root, &world), S_OK);
    EXPECT_EQ(bone->GetTransform(), ZMatrix4(*world));
  }
  // The second bone's z translation is outer's 3 plus inner's 5, which is 8. It sits in row 3 of
  // the matrix.
  EXPECT_EQ(second->GetTransform().m[3][2], 8.0f);
  EXPECT_EQ(*draw->GetViewMatrix(), view);
  EXPECT_EQ(*draw->GetSavedViewMatrix(), saved);
  EXPECT_FALSE(draw->State().drawingList);

  // Only a scene can be drawn so.
  EXPECT_EQ(draw->DrawGraph(nullptr), E_INVALIDARG);
  EXPECT_EQ(draw->DrawGraph(first), E_INVALIDARG);
  EXPECT_EQ(draw->DrawGraph(static_cast<IZD3DContext*>(context.Get())), E_INVALIDARG);
}

// Each of the three vertices has weight 1 on the one bone, and the bone moves x by 10. The same
// triangle is then drawn as a plain shape. The skin's positions must be exactly 10 to the right,
// and the plain draw must show the original x of 1 for vertex 1.
TEST_F(DrawActionTest, ASkinShapeDrawsWithItsBonesAndTheNextShapeWithout) {
  auto* weights = g.Add<ZWeightSet>();
  weights->SetWeightCount(1);
  Fill(weights->m_Weight, {1.0f, 1.0f, 1.0f});
  ZTriangleSet* triangle = g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
  triangle->SetWeightSet(weights);
  auto* bone = g.Add<ZBone>();
  bone->SetTransform(Translation(10, 0, 0));
  auto* skin = g.Add<ZSkinShape>();
  skin->SetShader(g.Add<ZSimpleShader>());
  skin->SetGeometry(triangle);
  skin->m_Bones.Append(bone);
  auto* list = g.Add<ZDisplayList>();
  Fill<void*>(list->m_Children, {skin, g.Shape(g.Add<ZSimpleShader>(), triangle)});
  ASSERT_EQ(draw->Apply(list), S_OK);

  const std::vector<ZwinD3D8Recorder::Draw> draws = recorder.Draws();
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_EQ(draws[0].positions.size(), 3u);
  ASSERT_EQ(draws[1].positions.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[0].positions[i].x, draws[1].positions[i].x + 10);
    EXPECT_EQ(draws[0].positions[i].y, draws[1].positions[i].y);
  }
  EXPECT_EQ(draws[1].positions[1].x, 1.0f);
  // After the skin shape, the bone pointer is cleared while the count is left at 1.
  EXPECT_EQ(draw->Skinning().bones, nullptr);
  EXPECT_EQ(draw->Skinning().boneCount, 1u);
}

// The fixture's draw action already holds the context. SetContext(nullptr) returns E_INVALIDARG
// yet still empties the context and gives up its reference, leaving held − 1. A window is refused
// the same way. Setting the context again restores the count.
TEST_F(DrawActionTest, TheContextMustBeADirect3DContext) {
  IZD3DContext* face = context.Get();
  const ULONG held = RefCount(face);
  EXPECT_EQ(draw->GetContext(), static_cast<IUnknown*>(face));
  EXPECT_EQ(draw->SetContext(nullptr), E_INVALIDARG);
  EXPECT_EQ(draw->GetContext(), nullptr);
  EXPECT_EQ(RefCount(face), held - 1);
  EXPECT_EQ(draw->SetContext(static_cast<IZD3DWindow*>(window.Get())), E_INVALIDARG);
  EXPECT_EQ(draw->GetContext(), nullptr);
  EXPECT_EQ(draw->SetContext(face), S_OK);
  EXPECT_EQ(RefCount(face), held);
}

// The stream is found by its FourCC in either list, and then the component within it. A vertex
// stream answers with its locked API pointer, and a system stream with its own m_Data. The offset
// and stride come from the stream: 4 and 8 for VTX0's uv, 12 and 24 for SYS0's normal. A component
// missing from the stream, or an unknown stream, gives E_FAIL.
TEST_F(DrawActionTest, AVertexStreamsComponentIsFoundInItsLockedBuffer) {
  const uint32_t position = Code("POS0"), normal = Code("NRM0"), uv = Code("TEX0");
  auto* system = g.Add<ZSystemStream>();
  system->SetFourCC(Code("SYS0"));
  system->SetStride(24);
  Fill(system->m_ComponentFourCC, {position, normal});
  Fill(system->m_ComponentOffset, {uint8_t{0}, uint8_t{12}});
  system->m_Data.Edit(48);
  auto* vertices = g.Add<ZVertexStream>();
  vertices->SetFourCC(Code("VTX0"));
  vertices->SetStride(8);
  Fill(vertices->m_ComponentFourCC, {uv});
  Fill(vertices->m_ComponentOffset, {uint8_t{4}});
  vertices->m_Data.Edit(16);
  float locked[4] = {};
  vertices->SetDataAPIPointer(locked);
  ZDataStream* systemList[] = {system};
  ZDataStream* vertexList[] = {vertices};
  draw->SetStreamLists(systemList, 1, vertexList, 1);

  void* data = nullptr;
  uint8_t offset = 0;
  uint32_t stride = 0;
  ASSERT_EQ(draw->FindStreamComponent(Code("VTX0"), uv, &data, &offset, &stride), S_OK);
  EXPECT_EQ(data, static_cast<void*>(locked));
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(stride, 8u);
  ASSERT_EQ(draw->FindStreamComponent(Code("SYS0"), normal, &data, &offset, &stride), S_OK);
  EXPECT_EQ(data, static_cast<const void*>(system->m_Data.GetData()));
  EXPECT_EQ(offset, 12);
  EXPECT_EQ(stride, 24u);
  EXPECT_EQ(draw->FindStreamComponent(Code("VTX0"), normal, &data, &offset, &stride), E_FAIL);
  EXPECT_EQ(draw->FindStreamComponent(Code("NONE"), uv, &data, &offset, &stride), E_FAIL);
  // Not locked: no data.
  vertices->SetDataAPIPointer(nullptr);
  // Null offset and stride outputs are accepted. An unlocked vertex stream still succeeds, with
  // null data.
  ASSERT_EQ(draw->FindStreamComponent(Code("VTX0"), uv, &data, nullptr, nullptr), S_OK);
  EXPECT_EQ(data, nullptr);
}

// The shape's table is searched before list 1. Key b is in both, so only the table changes, to 99,
// and the list keeps 20. Key c is only in the list. Key d is in neither, gives E_FAIL and is not
// added, so it reads 0. Each row rebuilds the table and the list values first.
TEST_F(DrawActionTest, UpdateRenderParameterChangesOnlyWhatExists) {
  const uint32_t a = Code("AAAA"), b = Code("BBBB"), c = Code("CCCC"), d = Code("DDDD");
  struct Row {
    uint32_t key;
    HRESULT result;
    int32_t tableA, tableB, listB, listC;
  };
  const Row rows[] = {
      {a, S_OK, 99, 2, 20, 30},      // the shape's table
      {b, S_OK, 1, 99, 20, 30},      // the table before list 1
      {c, S_OK, 1, 2, 20, 99},       // list 1
      {d, E_FAIL, 1, 2, 20, 30},     // neither: nothing added
  };
  IZD3DDrawAction* face = draw.Get();
  // The table is the caller's values array, so an update is seen directly in values[0] and
  // values[1].
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const uint32_t keys[] = {a, b};
    int32_t values[] = {1, 2};
    draw->SetShapeParameters(2, keys, values);
    face->SetRenderParameter(b, 20);
    face->SetRenderParameter(c, 30);
    EXPECT_EQ(face->UpdateRenderParameter(row.key, 99), row.result);
    EXPECT_EQ(values[0], row.tableA);
    EXPECT_EQ(values[1], row.tableB);
    draw->SetShapeParameters(0, nullptr, nullptr);
    EXPECT_EQ(face->GetRenderParameter(b), row.listB);
    EXPECT_EQ(face->GetRenderParameter(c), row.listC);
    EXPECT_EQ(face->GetRenderParameter(d), 0);
  }
}

// Culling the front face is sent as D3DRS_CULLMODE (22) = D3DCULL_CCW (3). On the second Apply the
// state manager already has both the cull state and the stage states, so neither goes out.
TEST_F(DrawActionTest, AfterADeviceResetEveryStateIsSentAgain) {
  auto* cull = g.Add<ZCullFace>();
  cull->SetCullMode(kCullModeFront);
  auto* shader = g.Add<ZSimpleShader>();
  shader->m_Attributes.Append(cull);
  shader->m_TextureStages.Append(g.Add<ZTextureStage>());
  ZShape* shape = g.Shape(shader, g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1));
  const std::string culling = "SetRenderState(22, 3)";
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_THAT(Calls("SetRenderState"), testing::Contains(culling));
  EXPECT_FALSE(Calls("SetTextureStageState").empty());

  // The state manager knows both are set.
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_THAT(Calls("SetRenderState"), testing::Not(testing::Contains(culling)));
  EXPECT_TRUE(Calls("SetTextureStageState").empty());

  // Losing the device and presenting triggers one reset, counted in g_ZD3DResetCount. After that,
  // every state goes to the device again.
  const uint32_t resets = g_ZD3DResetCount;
  ASSERT_EQ(ZwinD3D8LoseDevice(Device(), 0), D3D_OK);
  window->Present();
  ASSERT_EQ(g_ZD3DResetCount, resets + 1);
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_THAT(Calls("SetRenderState"), testing::Contains(culling));
  EXPECT_FALSE(Calls("SetTextureStageState").empty());
  EXPECT_EQ(DeviceState().renderStates[D3DRS_CULLMODE], D3DCULL_CCW);
}

// With no current device, Apply fails before any Direct3D call. Making the context current again
// draws the shape once.
TEST_F(DrawActionTest, WithoutACurrentDeviceApplyFailsAndDrawsNothing) {
  ZShape* shape = g.Shape(g.Add<ZSimpleShader>(),
                          g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1));
  ASSERT_EQ(context->ReleaseCurrent(), S_OK);
  EXPECT_EQ(draw->Apply(shape), E_FAIL);
  EXPECT_TRUE(recorder.Calls().empty());
  ASSERT_EQ(context->MakeCurrent(), S_OK);
  EXPECT_EQ(draw->Apply(shape), S_OK);
  EXPECT_EQ(Calls("DrawPrimitiveUP").size(), 1u);
}

}  // namespace
}  // namespace rendertest
