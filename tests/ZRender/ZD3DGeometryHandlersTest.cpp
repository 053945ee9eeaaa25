// The geometry handlers over the recording double: the draw calls of the
// classic sets and the vertices each reads, counts beyond the data,
// processor skinning and its scratch array (and a skin loaded under its own
// bone), and custom sets drawn from vertex buffers: stream numbers, streams
// the vertex shader does not list, procedural methods that need the locked
// buffer, and sets without streams.
#include "ArenaBlocks.h"
#include "ZContainerLoops.h"
#include "ZD3DDeviceObjects.h"
#include "ZDataStreamDeclarator.h"
#include "ZRenderDrawSupport.h"
#include "ZSkin.h"
#include "ZuvLogCapture.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace rendertest {
namespace {

class GeometryTest : public DrawTest {
 protected:
  // The x of every vertex each draw read (positions are (i, 0, 0)).
  std::vector<std::vector<float>> DrawnX() {
    std::vector<std::vector<float>> result;
    for (const ZwinD3D8Recorder::Draw& d : recorder.Draws()) {
      result.emplace_back();
      for (const D3DVECTOR& v : d.positions) result.back().push_back(v.x);
    }
    return result;
  }
};

// Nine positions whose x is their index.
const std::initializer_list<ZVector3> kNine = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0},
                                               {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}};

template <class T>
std::function<ZGeoSet*(Containers&)> Plain(uint32_t primitives,
                                           std::vector<uint16_t> lengths = {}) {
  return [=](Containers& g) {
    T* set = g.GeoSet<T>(kNine, primitives);
    if constexpr (requires { set->m_StripLength; }) Fill(set->m_StripLength, lengths);
    if constexpr (requires { set->m_FanLength; }) Fill(set->m_FanLength, lengths);
    return set;
  };
}

template <class T>
std::function<ZGeoSet*(Containers&)> Indexed(uint32_t primitives,
                                             std::vector<uint16_t> indices,
                                             std::vector<uint16_t> lengths = {}) {
  return [=](Containers& g) {
    T* set = static_cast<T*>(Plain<T>(primitives, lengths)(g));
    auto* indexSet = g.Add<ZIndexSet>();
    Fill(indexSet->m_Index, indices);
    set->SetIndexSet(indexSet);
    return set;
  };
}

TEST_F(GeometryTest, ClassicSetsDrawTheirPrimitivesFromMemory) {
  struct Row {
    const char* what;
    std::function<ZGeoSet*(Containers&)> make;
    std::vector<std::string> calls;
    std::vector<std::vector<float>> vertices;
  };
  const std::string indexed = ", indices, 101, data, 12)";
  const Row rows[] = {
      {"strips of 4 and 5", Plain<ZTriangleStripSet>(2, {4, 5}),
       {"DrawPrimitiveUP(5, 2, data, 12)", "DrawPrimitiveUP(5, 3, data, 12)"},
       {{0, 1, 2, 3}, {4, 5, 6, 7, 8}}},
      {"a line strip of 3", Plain<ZLineStripSet>(1, {3}), {"DrawPrimitiveUP(3, 2, data, 12)"},
       {{0, 1, 2}}},
      {"a fan of 5", Plain<ZTriangleFanSet>(1, {5}), {"DrawPrimitiveUP(6, 3, data, 12)"},
       {{0, 1, 2, 3, 4}}},
      {"points", Plain<ZPointSet>(4), {"DrawPrimitiveUP(1, 4, data, 12)"}, {{0, 1, 2, 3}}},
      {"lines", Plain<ZLineSet>(2), {"DrawPrimitiveUP(2, 2, data, 12)"}, {{0, 1, 2, 3}}},
      {"triangles", Plain<ZTriangleSet>(2), {"DrawPrimitiveUP(4, 2, data, 12)"},
       {{0, 1, 2, 3, 4, 5}}},
      {"indexed triangles", Indexed<ZIndexedTriangleSet>(2, {2, 1, 0, 3, 4, 5}),
       {"DrawIndexedPrimitiveUP(4, 0, 9, 2" + indexed}, {{2, 1, 0, 3, 4, 5}}},
      {"indexed strips of 4 and 3", Indexed<ZIndexedTriangleStripSet>(2, {8, 7, 6, 5, 0, 1, 2}, {4, 3}),
       {"DrawIndexedPrimitiveUP(5, 0, 9, 2" + indexed, "DrawIndexedPrimitiveUP(5, 0, 9, 1" + indexed},
       {{8, 7, 6, 5}, {0, 1, 2}}},
      {"an indexed line strip", Indexed<ZIndexedLineStripSet>(1, {4, 2, 0}, {3}),
       {"DrawIndexedPrimitiveUP(3, 0, 9, 2" + indexed}, {{4, 2, 0}}},
      {"an indexed fan", Indexed<ZIndexedTriangleFanSet>(1, {0, 3, 2, 1}, {4}),
       {"DrawIndexedPrimitiveUP(6, 0, 9, 2" + indexed}, {{0, 3, 2, 1}}},
      {"indexed points", Indexed<ZIndexedPointSet>(3, {8, 0, 4}),
       {"DrawIndexedPrimitiveUP(1, 0, 9, 3" + indexed}, {{8, 0, 4}}},
      {"indexed lines", Indexed<ZIndexedLineSet>(1, {1, 7}),
       {"DrawIndexedPrimitiveUP(2, 0, 9, 1" + indexed}, {{1, 7}}},
      // Counts the data does not hold.
      {"triangles past the positions", Plain<ZTriangleSet>(4), {}, {}},
      {"indexed lines past the indices", Indexed<ZIndexedLineSet>(2, {1, 7, 2}), {}, {}},
      {"a strip past the positions", Plain<ZTriangleStripSet>(2, {4, 6}),
       {"DrawPrimitiveUP(5, 2, data, 12)"}, {{0, 1, 2, 3}}},
      {"more strips than lengths", Plain<ZTriangleStripSet>(3, {3}),
       {"DrawPrimitiveUP(5, 1, data, 12)"}, {{0, 1, 2}}},
      {"a strip too short", Plain<ZTriangleStripSet>(2, {2, 3}),
       {"DrawPrimitiveUP(5, 1, data, 12)"}, {{2, 3, 4}}},
  };
  ZuvLogCapture log;  // counts beyond the data are logged
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZShape* shape = g.Shape(g.Add<ZSimpleShader>(), row.make(g));
    recorder.ClearCalls();
    ASSERT_EQ(draw->Apply(shape), S_OK);
    EXPECT_THAT(CallsOf({"DrawPrimitiveUP", "DrawIndexedPrimitiveUP"}), ElementsAreArray(row.calls));
    EXPECT_THAT(DrawnX(), ElementsAreArray(row.vertices));
    if (!row.calls.empty()) {
      EXPECT_EQ(DeviceState().vertexShader, D3DFVF_XYZ);
    }
  }
}

TEST_F(GeometryTest, ASetWhosePositionsAreOfAnotherClassDrawsNothing) {
  ZTriangleSet* first = g.GeoSet<ZTriangleSet>(kNine, 1);
  auto* second = g.Add<ZTriangleSet>();
  second->SetCoordSet(g.Add<ZCoord4fSet>());
  second->SetPrimitiveCount(1);
  auto* list = g.Add<ZDisplayList>();
  Fill<void*>(list->m_Children, {g.Shape(g.Add<ZSimpleShader>(), first),
                                 g.Shape(g.Add<ZSimpleShader>(), second)});
  ASSERT_EQ(draw->Apply(list), S_OK);
  EXPECT_EQ(Calls("DrawPrimitiveUP").size(), 1u);
}

TEST_F(GeometryTest, SkinningGrowsTheScratchArrayAndNeverShrinksIt) {
  auto* bone = g.Add<ZBone>();
  ZMatrix4 moved = ZMatrix4::Identity;
  moved.SetTranslation(0, 5, 0);
  bone->SetTransform(moved);
  auto skinned = [&](uint32_t vertices, uint32_t weights) {
    auto* coords = g.Add<ZCoord3fSet>();
    coords->m_Coord.Edit(vertices);
    auto* weightSet = g.Add<ZWeightSet>();
    weightSet->SetWeightCount(1);
    float* w = weightSet->m_Weight.Edit(weights);
    for (uint32_t i = 0; i < weights; ++i) w[i] = 1;
    auto* set = g.Add<ZPointSet>();
    set->SetCoordSet(coords);
    set->SetWeightSet(weightSet);
    set->SetPrimitiveCount(vertices);
    auto* skin = g.Add<ZSkinShape>();
    skin->SetShader(g.Add<ZSimpleShader>());
    skin->SetGeometry(set);
    skin->m_Bones.Append(bone);
    return skin;
  };
  ASSERT_EQ(draw->Apply(skinned(500, 500)), S_OK);
  EXPECT_EQ(draw->GetSkinScratchSize(), 500u);
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(skinned(200, 200)), S_OK);
  EXPECT_EQ(draw->GetSkinScratchSize(), 500u);
  ASSERT_EQ(recorder.Draws().size(), 1u);
  EXPECT_EQ(recorder.Draws()[0].positions[199].y, 5.0f);

  // A weight short for the last vertex: not drawn.
  ZuvLogCapture log;
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(skinned(200, 199)), S_OK);
  EXPECT_TRUE(Calls("DrawPrimitiveUP").empty());
}

// A skin shape placed under one of its own bones, as a model file may hold
// it, loads with that bone, is drawn moved by it, and gives every arena
// block back once let go of.
TEST_F(GeometryTest, ASkinUnderItsOwnBoneLoadsWithItsBoneAndDrawsMovedByIt) {
  Bytes bytes;
  {
    auto* model = g.Add<ZGroup>();
    auto* bone = g.Add<ZBone>();
    ZMatrix4 moved = ZMatrix4::Identity;
    moved.SetTranslation(0, 5, 0);
    bone->SetTransform(moved);
    auto* weights = g.Add<ZWeightSet>();
    weights->SetWeightCount(1);
    Fill(weights->m_Weight, {1.0f, 1.0f, 1.0f});
    auto* set = g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
    set->SetWeightSet(weights);
    auto* skin = g.Add<ZSkinShape>();
    skin->SetShader(g.Add<ZSimpleShader>());
    skin->SetGeometry(set);
    model->m_Children.Append(bone);
    bone->m_Children.Append(skin);
    skin->m_Bones.Append(bone);
    bytes = SaveArchive(model);
    skin->m_Bones.Clear();
    g.Clear();
  }
  // What a first load and a first draw leave for good: the resource manager
  // the first draw makes names a dynamic field, whose name stays in the
  // string arena (a test before this one in the process may have drawn).
  {
    Held<ZContainer> first = LoadArchive(bytes);
    ASSERT_TRUE(first);
    auto* bone = static_cast<ZInteriorNode*>(static_cast<ZInteriorNode*>(first.Get())->m_Children[0]);
    ASSERT_EQ(draw->Apply(static_cast<ZSkinShape*>(bone->m_Children[0])), S_OK);
    recorder.ClearCalls();
  }
  ZContainerLoops::Collect();
  const ArenaBlocks before;
  {
    ZuvLogCapture log;
    Held<ZContainer> model = LoadArchive(bytes);
    ASSERT_TRUE(model);
    auto* bone = static_cast<ZInteriorNode*>(model.Get())->m_Children[0];
    ASSERT_TRUE(bone && bone->GetClass()->IsKindOf(&ZBone::c_class));
    auto* skin = static_cast<ZSkinShape*>(static_cast<ZInteriorNode*>(bone)->m_Children[0]);
    ASSERT_TRUE(skin && skin->GetClass()->IsKindOf(&ZSkinShape::c_class));
    ASSERT_EQ(skin->m_Bones.GetCount(), 1u);
    EXPECT_EQ(skin->m_Bones[0], bone);

    ASSERT_EQ(draw->Apply(skin), S_OK);
    const std::vector<ZwinD3D8Recorder::Draw> draws = recorder.Draws();
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<D3DVECTOR>& drawn = draws[0].positions;
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_TRUE(NearVector(drawn[0], 0, 5, 0));
    EXPECT_TRUE(NearVector(drawn[1], 1, 5, 0));
    EXPECT_TRUE(NearVector(drawn[2], 0, 6, 0));
    for (const std::string& line : log.Lines()) {
      EXPECT_EQ(line.find("Damaged archive"), std::string::npos) << line;
      EXPECT_EQ(line.find("is missing"), std::string::npos) << line;
    }
  }
  ZContainerLoops::Collect();
  EXPECT_EQ(ArenaBlocks(), before);
}

// A procedural method that records its calls. Until it has data it answers
// `first`; with data it adds 100 to the x of every vertex and looks its
// component up through the draw action.
struct TMethod final : IZProceduralMethod {
  int refs = 0;
  HRESULT first = E_ACCESSDENIED;
  std::vector<void*> data;
  void* found = nullptr;
  uint32_t stream = 0, component = 0;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT Evaluate(IZDrawAction* action, ZProceduralComponent* record) override {
    data.push_back(record->data);
    if (!record->data) return first;
    for (uint32_t i = 0; i < record->vertexCount; ++i)
      reinterpret_cast<float*>(static_cast<uint8_t*>(record->data) + i * record->stride + record->offset)[0] += 100;
    action->FindStreamComponent(stream, component, &found, nullptr, nullptr);
    return S_OK;
  }
};

class CustomSetTest : public GeometryTest {
 protected:
  const uint32_t kShaderCode = Code("VS01");
  const uint32_t kPositions = Code("POS0");
  const uint32_t kUv = Code("TEX0");

  // A shape of the set under an effect whose pass names the vertex shader
  // (none when null).
  ZShape* Draws(ZCustomTriangleSet* set, ZVertexShader* shader) {
    ZTablePass* pass = g.StatePass({});
    ZCustomShader* effect = g.Effect({pass});
    if (shader) {
      pass->SetVertexShaderFourCC(shader->GetFourCC());
      effect->m_VertexShaders.Append(shader);
    }
    return g.Shape(effect, set);
  }
  // Positions in stream 0, texture coordinates in stream 1.
  ZVertexShader* TwoStreams() {
    return g.VertexShader(kShaderCode, {kPositions, kUv}, {0, 0},
                          {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                           D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                           D3DVSD_END()});
  }
  ZVertexStream* Positions() { return g.Stream(kPositions, 12, {0, 0, 0, 1, 0, 0, 0, 1, 0}); }
  ZVertexStream* Uvs() { return g.Stream(kUv, 8, {0, 0, 1, 0, 0, 1}); }
  static std::string Name(uint32_t handle) { return "#" + std::to_string(handle); }
};

TEST_F(CustomSetTest, WholeStreamsAreBoundAtTheirPlaceInTheShadersList) {
  ZVertexStream* positions = Positions();
  ZVertexStream* uvs = Uvs();
  // A component entry between the two whole streams does not count.
  ZVertexShader* shader =
      g.VertexShader(kShaderCode, {kPositions, kPositions, kUv}, {0, Code("NRML"), 0},
                     {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                      D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()});
  ASSERT_EQ(draw->Apply(Draws(g.CustomSet({positions, uvs}, 1), shader)), S_OK);
  EXPECT_THAT(Calls("SetStreamSource"),
              ElementsAre("SetStreamSource(0, " + Name(positions->GetDataAPIHandle()) + ", 12)",
                          "SetStreamSource(1, " + Name(uvs->GetDataAPIHandle()) + ", 8)"));
  EXPECT_THAT(Calls("DrawPrimitive"), ElementsAre("DrawPrimitive(4, 0, 1)"));
  EXPECT_THAT(DrawnX(), ElementsAre(ElementsAre(0, 1, 0)));
  EXPECT_EQ(DeviceState().vertexShader, shader->GetAPIHandle());
  // The buffers were made from the streams' data and tied to them.
  EXPECT_NE(ZD3DTiedObject(positions, IID_IDirect3DVertexBuffer8, Device()), nullptr);
  EXPECT_EQ(Calls("CreateVertexBuffer").size(), 2u);
  EXPECT_THAT(Calls("CreateVertexBuffer")[0], testing::StartsWith("CreateVertexBuffer(36, 0x8, 0x0, 1)"));
}

TEST_F(CustomSetTest, AStreamTheShaderDoesNotListIsNotBoundAndItsMethodsDoNotRun) {
  TMethod method;
  ZVertexStream* normals = g.Stream(Code("NRM0"), 12, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  normals->m_ComponentProc.Append(&method);
  ASSERT_EQ(draw->Apply(Draws(g.CustomSet({Positions(), Uvs(), normals}, 1), TwoStreams())), S_OK);
  EXPECT_EQ(Calls("SetStreamSource").size(), 2u);
  EXPECT_TRUE(method.data.empty());
  EXPECT_EQ(normals->GetDataAPIHandle(), 0u);
  EXPECT_EQ(Calls("DrawPrimitive").size(), 1u);
  normals->m_ComponentProc.Clear();
}

TEST_F(CustomSetTest, AMethodThatNeedsTheDataGetsTheLockedBuffer) {
  TMethod method;
  method.stream = kPositions;
  method.component = Code("XYZ0");
  ZVertexStream* positions = Positions();
  Fill(positions->m_ComponentFourCC, {method.component});
  Fill(positions->m_ComponentOffset, {uint8_t{0}});
  positions->m_ComponentProc.Append(&method);
  Fill(positions->m_ComponentProcOffset, {uint8_t{0}});
  auto* declarator = g.Add<ZDataStreamDeclarator>();
  Fill(declarator->m_Format, {uint32_t{kStreamDataTypeFloat3} << 16});
  positions->SetResolvedDeclarator(declarator);

  // The buffers made first, as the resolve action makes them.
  ZVertexStream* uvs = Uvs();
  ASSERT_NE(ZD3DMakeVertexBuffer(positions, Device()), nullptr);
  ASSERT_NE(ZD3DMakeVertexBuffer(uvs, Device()), nullptr);
  recorder.ClearCalls();

  ASSERT_EQ(draw->Apply(Draws(g.CustomSet({positions, uvs}, 1), TwoStreams())), S_OK);
  ASSERT_EQ(method.data.size(), 2u);
  EXPECT_EQ(method.data[0], nullptr);
  ASSERT_NE(method.data[1], nullptr);
  EXPECT_EQ(method.found, method.data[1]);
  // Locked and unlocked within the stream's handler, before the draw.
  const std::string buffer = Name(positions->GetDataAPIHandle());
  EXPECT_THAT(CallsOf({"Lock", "Unlock", "DrawPrimitive"}),
              ElementsAre("Lock(" + buffer + ", 0, 36, 0x0)", "Unlock(" + buffer + ")",
                          "DrawPrimitive(4, 0, 1)"));
  EXPECT_EQ(positions->GetLocked(), 0);
  EXPECT_EQ(positions->GetDataAPIPointer(), nullptr);
  EXPECT_THAT(DrawnX(), ElementsAre(ElementsAre(100, 101, 100)));
  positions->m_ComponentProc.Clear();
}

TEST_F(CustomSetTest, ASetDrawsOnlyWhenTheVertexShaderBoundItsStreams) {
  // The pass names no vertex shader: no stream list.
  ASSERT_EQ(draw->Apply(Draws(g.CustomSet({Positions(), Uvs()}, 1), nullptr)), S_OK);
  EXPECT_TRUE(Calls("SetStreamSource").empty());
  EXPECT_TRUE(Calls("DrawPrimitive").empty());
  // A shader the device refuses (its declaration names no register it
  // knows) leaves no stream list either.
  ZVertexShader* refused = g.VertexShader(kShaderCode, {kPositions}, {0},
                                          {D3DVSD_STREAM(0), D3DVSD_REG(31, D3DVSDT_FLOAT3), D3DVSD_END()});
  ASSERT_EQ(draw->Apply(Draws(g.CustomSet({Positions()}, 1), refused)), S_OK);
  EXPECT_EQ(refused->GetAPIHandle(), 0u);
  EXPECT_TRUE(Calls("DrawPrimitive").empty());
}

TEST_F(CustomSetTest, IndexedSetsDrawThroughTheirIndexBuffer) {
  ZVertexStream* positions = Positions();
  auto* indices = g.Add<ZIndexSet>();
  Fill(indices->m_Index, {uint16_t{2}, uint16_t{1}, uint16_t{0}, uint16_t{0}, uint16_t{1}, uint16_t{2}});
  auto* list = g.Add<ZIndexedCustomTriangleSet>();
  list->SetStreamSet(g.CustomSet({positions}, 0)->GetStreamSet());
  list->SetIndexSet(indices);
  list->SetPrimitiveCount(2);
  auto* strips = g.Add<ZIndexedCustomTriangleStripSet>();
  strips->SetStreamSet(list->GetStreamSet());
  strips->SetIndexSet(indices);
  Fill(strips->m_StripLength, {uint16_t{3}, uint16_t{3}});
  strips->SetPrimitiveCount(2);
  ZVertexShader* shader = g.VertexShader(kShaderCode, {kPositions}, {0},
                                         {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()});
  ASSERT_EQ(draw->Apply(Draws(list, shader)), S_OK);
  ASSERT_EQ(draw->Apply(Draws(strips, shader)), S_OK);
  // The index buffer is made on first use and then kept.
  EXPECT_EQ(Calls("CreateIndexBuffer").size(), 1u);
  EXPECT_NE(indices->GetIndexAPIHandle(), 0u);
  EXPECT_THAT(Calls("DrawIndexedPrimitive"),
              ElementsAre("DrawIndexedPrimitive(4, 0, 3, 0, 2)", "DrawIndexedPrimitive(5, 0, 3, 0, 1)",
                          "DrawIndexedPrimitive(5, 0, 3, 3, 1)"));
  EXPECT_THAT(DrawnX(), ElementsAre(ElementsAre(0, 1, 0, 0, 1, 0), ElementsAre(0, 1, 0),
                                    ElementsAre(0, 1, 0)));
}

}  // namespace
}  // namespace rendertest
