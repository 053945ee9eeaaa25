// The Direct3D shader-resolution action over the recording double, with
// effect files the tests write: its class and faces, technique validation
// (INVALIDATE, failed passes, table passes that need two device passes,
// line widths), vertex shaders made only when a pass names them, vertex and
// index buffers with their arguments and data, a second resolve that keeps
// the techniques and rebuilds the required streams, TEMP streams by mask,
// index buffers made again, the shader's attributes shared into its passes
// and a missing effect file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZD3DAttributeHandlers.h"
#include "ZD3DResolveZUVShadersAction.h"
#include "ZFxTestSupport.h"
#include "ZIndexSet.h"
#include "ZRenderDrawSupport.h"
#include "ZuvLogCapture.h"

namespace rendertest {
namespace {

using ::testing::ElementsAre;

// Codes as effect files pack them (first character in the high byte).
constexpr uint32_t EffectCode(const char (&text)[5]) { return fxtest::Code(text); }

// A stream declaration of positions, normals and texture coordinates, a
// scratch system stream and the vertex shader of the first.
const std::string kStreams =
    std::string(kEffectVertexStream) +
    "SYSTEMSTREAM TEMP {\n"
    "  FLOAT1 V(10)\n"
    "}\n"
    "VERTEXSHADER VSH1 {\n"
    "  STREAM VPOS\n"
    "}\n";

// Two attribute techniques: T001 with the first pass's lines invalidates
// T002.
std::string TwoTechniques(const std::string& firstPass) {
  return kStreams +
         "TECHNIQUE T001 LODVALID 0\n"
         "  INVALIDATE T002\n"
         "  PASS P001\n"
         "    VERTEXSHADER VSH1\n" +
         firstPass +
         "  END P001\n"
         "END T001\n"
         "TECHNIQUE T002 LODVALID 0\n"
         "  PASS P002\n"
         "    VERTEXSHADER VSH1\n"
         "    Z_CULLFACE kCullModeBack\n"
         "  END P002\n"
         "END T002\n"
         "ENDFILE\n";
}

ZuvPtr<ZD3DResolveZUVShadersAction> MakeResolveAction() {
  return CreateHeld<ZD3DResolveZUVShadersAction, IZD3DResolveZUVShadersAction>(
      CLSID_ZD3DResolveZUVShadersAction, IID_IZD3DResolveZUVShadersAction);
}

// The renderer's lines of the log (classes that initialise on first use
// log lines of their own).
std::vector<std::string> RenderLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.rfind("+ ZRender ", 0) == 0) lines.push_back(line);
  return lines;
}

std::vector<uint32_t> TechniqueCodes(const ZCustomShader* shader) {
  std::vector<uint32_t> codes;
  for (const ZTechnique* technique : shader->m_Techniques) codes.push_back(technique->GetFourCC());
  return codes;
}

std::vector<uint32_t> StreamCodes(const ZStreamSet* set) {
  std::vector<uint32_t> codes;
  for (const ZVertexStream* stream : set->m_VertexStreams) codes.push_back(stream->GetFourCC());
  for (const ZSystemStream* stream : set->m_SystemStreams) codes.push_back(stream->GetFourCC());
  return codes;
}

// The bytes a buffer of the double holds, read over a lock.
template <class Buffer>
std::vector<uint8_t> BufferBytes(ZwinHandle handle, REFIID iid, UINT length) {
  auto* buffer = ZwinD3D8ObjectAs<Buffer>(handle, iid);
  if (!buffer) return {};
  BYTE* data = nullptr;
  if (FAILED(buffer->Lock(0, 0, &data, 0))) return {};
  std::vector<uint8_t> bytes(data, data + length);
  buffer->Unlock();
  return bytes;
}

class ResolveTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    resolve = MakeResolveAction();
    ASSERT_TRUE(resolve);
    ASSERT_EQ(resolve->SetDevice(Device()), S_OK);
    ASSERT_EQ(resolve->SetDrawAction(static_cast<IZD3DDrawAction*>(draw.Get())), S_OK);
    ASSERT_EQ(resolve->SetEffectDirectory(ZString(folder.Prefix().c_str())), S_OK);
  }
  void TearDown() override {
    resolve.Release();
    DrawTest::TearDown();
  }

  // A custom shader named as the shaded-geometry helper names it.
  ZCustomShader* Shader(const std::string& effect) {
    auto* shader = g.Add<ZCustomShader>();
    shader->SetName(ZString(("C_" + effect + "_created").c_str()));
    return shader;
  }
  // A stream of the effect's VPOS layout (32 bytes a vertex) holding
  // `vertices` vertices numbered from 1.
  ZVertexStream* Positions(uint32_t vertices) {
    auto* stream = g.Add<ZVertexStream>();
    stream->SetFourCC(EffectCode("VPOS"));
    stream->SetStride(32);
    stream->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    stream->SetVertexCount(vertices);
    std::vector<float> values(vertices * 8);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i + 1);
    std::memcpy(stream->m_Data.Edit(vertices * 32, kZMFDiscard), values.data(), vertices * 32);
    Fill(stream->m_ComponentFourCC, {0u, 0u, 0u});
    Fill(stream->m_ComponentOffset, {uint8_t{0}, uint8_t{12}, uint8_t{24}});
    return stream;
  }
  // A shape of the effect: an indexed custom set over the streams.
  ZShape* Shape(ZCustomShader* shader, std::initializer_list<ZDataStream*> streams,
                std::initializer_list<uint16_t> indices) {
    auto* set = g.Add<ZIndexedCustomTriangleSet>();
    auto* streamSet = g.Add<ZStreamSet>();
    for (ZDataStream* stream : streams) {
      if (stream->GetClass()->IsKindOf(&ZVertexStream::c_class))
        streamSet->m_VertexStreams.Append(static_cast<ZVertexStream*>(stream));
      else
        streamSet->m_SystemStreams.Append(static_cast<ZSystemStream*>(stream));
    }
    set->SetStreamSet(streamSet);
    auto* index = g.Add<ZIndexSet>();
    Fill(index->m_Index, indices);
    set->SetIndexSet(index);
    set->SetPrimitiveCount(static_cast<uint32_t>(indices.size() / 3));
    return g.Shape(shader, set);
  }

  fxtest::TempFolder folder;
  ZuvPtr<ZD3DResolveZUVShadersAction> resolve;
};

TEST_F(ResolveTest, TheActionIsTheEffectsLibrarysActionOnADevice) {
  EXPECT_STREQ(resolve->GetClass()->GetClassName(), "ZD3DResolveZUVShadersAction");
  EXPECT_EQ(resolve->GetResolveMask(), 31u);
  EXPECT_TRUE(resolve->TestOption(0));
  EXPECT_FALSE(resolve->TestOption(1));

  // Every face is the one object.
  IUnknown* identity = nullptr;
  ASSERT_EQ(resolve->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (REFIID iid : {IID_IZD3DResolveZUVShadersAction, IID_IZResolveZUVShadersAction, IID_IZAction}) {
    IUnknown* face = nullptr;
    ASSERT_EQ(resolve->QueryInterface(iid, reinterpret_cast<void**>(&face)), S_OK);
    IUnknown* same = nullptr;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(same, identity);
    same->Release();
    face->Release();
  }
  identity->Release();

  // Its own rows, the effects library's stream handlers and the validate
  // handlers of the attributes.
  g.Add<ZCustomShader>();
  g.Add<ZSystemStream>();
  g.Add<ZStreamSet>();
  g.Add<ZLineWidth>();
  g.Add<ZCullFace>();
  const ZActionMethod* table = resolve->GetActionClass()->GetMethodTable();
  EXPECT_EQ(table[ZCustomShader::c_class.GetClassIndex()], &ZuvD3DResolveZUVShadersCustomShader);
  EXPECT_EQ(table[ZSystemStream::c_class.GetClassIndex()], &ZuvD3DResolveZUVShadersSystemStream);
  EXPECT_EQ(table[ZStreamSet::c_class.GetClassIndex()], &ZuvResolveZUVShadersStreamSet);
  EXPECT_EQ(table[ZLineWidth::c_class.GetClassIndex()], &ZuvD3DDrawLineWidth);
  EXPECT_EQ(table[ZCullFace::c_class.GetClassIndex()], &ZuvD3DValidateCullFace);

  // The device and the draw action are held.
  const ULONG device = RefCount(Device());
  ASSERT_EQ(resolve->SetDevice(nullptr), S_OK);
  EXPECT_EQ(RefCount(Device()), device - 1);
  const ULONG drawRefs = RefCount(static_cast<IZD3DDrawAction*>(draw.Get()));
  ASSERT_EQ(resolve->SetDrawAction(nullptr), S_OK);
  EXPECT_EQ(RefCount(static_cast<IZD3DDrawAction*>(draw.Get())), drawRefs - 1);
}

TEST_F(ResolveTest, AWorkingTechniqueRemovesWhatItInvalidatesAndAFailingOneLeavesIt) {
  struct Case {
    const char* name;
    std::string firstPass;
    std::vector<ZwinD3D8ValidateResult> validations;
    std::vector<uint32_t> kept;
    size_t validateCalls;
  };
  const Case kCases[] = {
      {"first works", "    Z_LIGHTINGENABLE true false false kNormalizeAlways 0 0 0 1\n",
       {{D3D_OK, 1}}, {EffectCode("T001")}, 1},
      {"first fails on the device", "    Z_LIGHTINGENABLE true false false kNormalizeAlways 0 0 0 1\n",
       {{D3DERR_CONFLICTINGRENDERSTATE, 0}, {D3D_OK, 1}}, {EffectCode("T002")}, 2},
      // A line width has no Direct3D state: its pass fails before the
      // device is asked.
      {"first has a line width", "    Z_LINEWIDTH 2.0\n", {{D3D_OK, 1}}, {EffectCode("T002")}, 1},
      {"both fail", "    Z_LINEWIDTH 2.0\n", {{D3DERR_TOOMANYOPERATIONS, 0}}, {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    folder.Write("INVA.zef", TwoTechniques(c.firstPass));
    ZCustomShader* shader = Shader("INVA");
    recorder.Script().validateResults.assign(c.validations.begin(), c.validations.end());
    recorder.ClearCalls();
    ZuvLogCapture log;
    ASSERT_EQ(resolve->Apply(shader), S_OK);
    EXPECT_EQ(TechniqueCodes(shader), c.kept);
    EXPECT_EQ(Calls("ValidateDevice").size(), c.validateCalls);
    // Each technique that went is named in the log.
    const size_t removed = 2 - c.kept.size();
    std::vector<std::string> lines = RenderLines(log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+ ZRender    | Removing invalid technique:"),
              static_cast<std::ptrdiff_t>(removed));
  }
}

TEST_F(ResolveTest, ATablePassThatNeedsTwoDevicePassesIsRemoved) {
  folder.Write("TWOP.zef", kStreams +
                           "D3DTECHNIQUE D001 LODVALID 0\n"
                           "  PASS P001\n"
                           "    ZENABLE D3DZB_TRUE\n"
                           "    COLOROP[1] D3DTOP_ADD\n"
                           "  END P001\n"
                           "END D001\n"
                           "ENDFILE\n");
  ZCustomShader* shader = Shader("TWOP");
  recorder.Script().validateResults.push_back({D3D_OK, 2});
  ZuvLogCapture log;
  ASSERT_EQ(resolve->Apply(shader), S_OK);
  EXPECT_TRUE(shader->m_Techniques.GetCount() == 0);
  // The pass's states went straight to the device before it was asked.
  EXPECT_THAT(CallsOf({"SetRenderState", "SetTextureStageState", "ValidateDevice"}),
              ElementsAre("SetRenderState(7, 1)", "SetTextureStageState(1, 1, 7)", "ValidateDevice()"));
  EXPECT_THAT(RenderLines(log), ElementsAre("+ ZRender    | Removing invalid technique:",
                                           "+ ZRender    | C_TWOP_created",
                                           "+ ZRender    | " + std::to_string(EffectCode("D001"))));
}

TEST_F(ResolveTest, OnlyTheVertexShadersThatPassesNameAreMade) {
  folder.Write("VSHS.zef", kStreams +
                           "VERTEXSHADER UNUS {\n"
                           "  STREAM VPOS\n"
                           "}\n"
                           "TECHNIQUE T001 LODVALID 0\n"
                           "  PASS P001\n"
                           "    VERTEXSHADER VSH1\n"
                           "  END P001\n"
                           "END T001\n"
                           "ENDFILE\n");
  ZCustomShader* shader = Shader("VSHS");
  ASSERT_EQ(resolve->Apply(shader), S_OK);
  ASSERT_EQ(shader->m_VertexShaders.GetCount(), 1u);
  const ZVertexShader* made = shader->m_VertexShaders[0];
  EXPECT_EQ(made->GetFourCC(), EffectCode("VSH1"));
  EXPECT_NE(made->GetAPIHandle(), 0u);
  EXPECT_EQ(Calls("CreateVertexShader").size(), 1u);
  // The validation set it on the device.
  EXPECT_EQ(DeviceState().vertexShader, made->GetAPIHandle());
  EXPECT_EQ(TechniqueCodes(shader), std::vector<uint32_t>{EffectCode("T001")});
}

TEST_F(ResolveTest, VertexAndIndexBuffersHoldTheStreamsAndTheIndices) {
  folder.Write("QUAD.zef", TwoTechniques(""));
  // The effect's name ends at the first underscore after "C_".
  ZCustomShader* shader = Shader("QUAD_LEFT");
  ZVertexStream* stream = Positions(3);
  ZShape* shape = Shape(shader, {stream}, {2, 1, 0});
  ASSERT_EQ(resolve->Apply(shape), S_OK);
  ASSERT_EQ(shader->m_Techniques.GetCount(), 1u);

  EXPECT_THAT(Calls("CreateVertexBuffer"),
              ElementsAre(testing::StartsWith("CreateVertexBuffer(96, 0x8, 0x112, 1) -> #")));
  EXPECT_THAT(Calls("CreateIndexBuffer"),
              ElementsAre(testing::StartsWith("CreateIndexBuffer(6, 0x8, 101, 1) -> #")));
  ASSERT_NE(stream->GetDataAPIHandle(), 0u);
  const std::vector<uint8_t> data(stream->m_Data.begin(), stream->m_Data.end());
  EXPECT_EQ(BufferBytes<IDirect3DVertexBuffer8>(stream->GetDataAPIHandle(), IID_IDirect3DVertexBuffer8, 96),
            data);
  auto* indices = static_cast<ZIndexedCustomTriangleSet*>(shape->GetGeometry())->GetIndexSet();
  const std::vector<uint8_t> expected = {2, 0, 1, 0, 0, 0};
  EXPECT_EQ(BufferBytes<IDirect3DIndexBuffer8>(indices->GetIndexAPIHandle(), IID_IDirect3DIndexBuffer8, 6),
            expected);
  // The stream took its labels from the effect.
  EXPECT_EQ((std::vector<uint32_t>(stream->m_ComponentFourCC.begin(), stream->m_ComponentFourCC.end())),
            (std::vector<uint32_t>{EffectCode("POS0"), EffectCode("NRM0"), EffectCode("UV00")}));

  // The shape draws from them.
  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_THAT(Calls("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive(4, 0, 3, 0, 1)"));
}

TEST_F(ResolveTest, ResolvingAgainKeepsTheTechniquesAndRebuildsTheRequiredStreams) {
  folder.Write("AGIN.zef", kStreams +
                           "TECHNIQUE T001 LODVALID 0\n"
                           "  USESTREAM XTRA\n"
                           "  PASS P001\n"
                           "    VERTEXSHADER VSH1\n"
                           "  END P001\n"
                           "END T001\n"
                           "ENDFILE\n");
  ZCustomShader* shader = Shader("AGIN");
  ASSERT_EQ(resolve->Apply(shader), S_OK);
  const std::vector<uint32_t> first = {kTempStreamFourCC, EffectCode("VPOS"), EffectCode("XTRA")};
  EXPECT_EQ(resolve->GetRequiredStreams(), first);

  // The file is gone and the technique asks for one more stream: the
  // second resolve reads nothing, validates nothing and starts the list
  // afresh.
  std::filesystem::remove(folder.PathOf("AGIN.zef"));
  shader->m_Techniques[0]->m_RequiredStreamFourCCs.Append(EffectCode("MORE"));
  resolve->AddRequiredStream(EffectCode("JUNK"));
  recorder.ClearCalls();
  ZuvLogCapture log;
  ASSERT_EQ(resolve->Apply(shader), S_OK);
  EXPECT_EQ(TechniqueCodes(shader), std::vector<uint32_t>{EffectCode("T001")});
  EXPECT_EQ(resolve->GetRequiredStreams(),
            (std::vector<uint32_t>{kTempStreamFourCC, EffectCode("VPOS"), EffectCode("XTRA"),
                                   EffectCode("MORE")}));
  EXPECT_EQ(resolve->GetDeclaratorCount(), 2u);
  EXPECT_TRUE(recorder.Calls().empty());
  EXPECT_TRUE(RenderLines(log).empty());
}

TEST_F(ResolveTest, ADeclaredTempStreamIsMadeUnlessTheMaskDropsIt) {
  folder.Write("TEMP.zef", TwoTechniques(""));
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> streams;
  };
  const Case kCases[] = {
      {kResolveLoadEffect | kResolveCreateStreams, {EffectCode("VPOS"), kTempStreamFourCC}},
      {kResolveLoadEffect | kResolveCreateStreams | kResolvePruneStreams,
       {EffectCode("VPOS"), kTempStreamFourCC}},
      {kResolveLoadEffect | kResolveCreateStreams | kResolveDropTempStreams, {EffectCode("VPOS")}},
      {kResolveLoadEffect, {EffectCode("VPOS")}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mask);
    ZShape* shape = Shape(Shader("TEMP"), {Positions(4)}, {0, 1, 2});
    ASSERT_EQ(resolve->SetResolveMask(c.mask), S_OK);
    ASSERT_EQ(resolve->Apply(shape), S_OK);
    const ZStreamSet* set = static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->GetStreamSet();
    EXPECT_EQ(StreamCodes(set), c.streams);
    if (set->m_SystemStreams.GetCount()) {
      // Made as declared, for the vertex stream's vertices.
      EXPECT_EQ(set->m_SystemStreams[0]->GetVertexCount(), 4u);
      EXPECT_EQ(set->m_SystemStreams[0]->m_Data.GetCount(), 16u);
    }
  }
}

TEST_F(ResolveTest, AnIndexSetResolvedTwiceLetsItsFirstBufferGo) {
  auto* indices = g.Add<ZIndexSet>();
  Fill(indices->m_Index, {uint16_t{0}, uint16_t{1}, uint16_t{2}});
  ASSERT_EQ(resolve->Apply(indices), S_OK);
  const ZwinHandle first = indices->GetIndexAPIHandle();
  ASSERT_NE(ZwinD3D8Object(first), nullptr);
  ASSERT_EQ(resolve->Apply(indices), S_OK);
  const ZwinHandle second = indices->GetIndexAPIHandle();
  EXPECT_NE(second, first);
  EXPECT_NE(ZwinD3D8Object(second), nullptr);
  EXPECT_EQ(ZwinD3D8Object(first), nullptr);
  EXPECT_EQ(Calls("Free").size(), 1u);

  // Without mask bit 16 the set keeps its buffer.
  ASSERT_EQ(resolve->SetResolveMask(kResolvePruneStreams), S_OK);
  ASSERT_EQ(resolve->Apply(indices), S_OK);
  EXPECT_EQ(indices->GetIndexAPIHandle(), second);
}

TEST_F(ResolveTest, AttributePassesReceiveTheShadersAttributesOfTheStatesTheyLack) {
  folder.Write("SHAR.zef", TwoTechniques("    Z_CULLFACE kCullModeFront\n"));
  ZCustomShader* shader = Shader("SHAR");
  auto* material = g.Add<ZMaterial>();
  auto* culling = g.Add<ZCullFace>();
  shader->m_Attributes.Append(material);
  shader->m_Attributes.Append(culling);
  recorder.Script().validateResults.push_back({D3D_OK, 1});
  ASSERT_EQ(resolve->Apply(shader), S_OK);
  ASSERT_EQ(TechniqueCodes(shader), std::vector<uint32_t>{EffectCode("T001")});
  const auto* pass = static_cast<const ZAttrPass*>(shader->m_Techniques[0]->m_Passes[0]);
  ASSERT_EQ(pass->m_Attributes.GetCount(), 2u);
  EXPECT_EQ(pass->m_Attributes[0]->GetClass(), &ZCullFace::c_class);
  EXPECT_NE(pass->m_Attributes[0], culling);  // its own
  EXPECT_EQ(pass->m_Attributes[1], material);
}

TEST_F(ResolveTest, AShaderWithoutItsEffectFileKeepsNothingAndDrawsNothing) {
  ZCustomShader* shader = Shader("GONE");
  ZVertexStream* stream = Positions(3);
  auto* scratch = g.Add<ZSystemStream>();
  scratch->SetFourCC(kTempStreamFourCC);
  ZShape* shape = Shape(shader, {stream, scratch}, {0, 1, 2});
  ASSERT_EQ(resolve->Apply(shape), S_OK);
  EXPECT_EQ(shader->m_Techniques.GetCount(), 0u);
  EXPECT_EQ(shader->m_DataStreamDecl.GetCount(), 0u);
  // Only TEMP was required, and TEMP streams go.
  EXPECT_TRUE(StreamCodes(static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->GetStreamSet()).empty());
  EXPECT_TRUE(Calls("ValidateDevice").empty());
  EXPECT_TRUE(Calls("CreateVertexShader").empty());

  recorder.ClearCalls();
  ASSERT_EQ(draw->Apply(shape), S_OK);
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
}

}  // namespace
}  // namespace rendertest
