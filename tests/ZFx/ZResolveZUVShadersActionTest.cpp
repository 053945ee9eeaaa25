// The shader-resolution action: its class, interface and settings, the
// stream-set handler's pruning, creation and TEMP streams by resolve mask,
// the data-stream handler's labels, clones (bytes and type conversions) and
// procedural methods, and a shape resolved through the default traversal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IZResourceManager.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStream.h"
#include "ZFxTestSupport.h"
#include "ZProceduralMethod.h"
#include "ZResolveZUVShadersAction.h"
#include "ZShape.h"
#include "ZTypeConverter.h"

using namespace fxtest;

namespace {

const char kEffect[] =
    "VERTEXSTREAM VPOS { FLOAT3 POSITION LABEL P000 FLOAT3 NORMAL LABEL N000\n"
    "                    FLOAT2 TEXCOORD0 PROCEDURAL Wave LABEL UV00 }\n"
    "SYSTEMSTREAM SRC1 { FLOAT3 V(1) LABEL PNT0 FLOAT3 V(2) LABEL PNT1 }\n"
    "SYSTEMSTREAM DST1 { FLOAT1 V(3) FLOAT3 V(4) CLONE SRC1 PNT1 D3DCOLOR V(5) CLONE SRC1 PNT0\n"
    "                    FLOAT1 V(6) CLONE SRC1 NONE FLOAT1 V(7) CLONE MISS PNT0\n"
    "                    FLOAT3 V(1) CLONE SRC1 PNT0 }\n"
    "SYSTEMSTREAM TEMP { FLOAT1 V(9) }\n"
    "SYSTEMSTREAM XTRA { FLOAT1 V(10) }\n"
    "ENDFILE";

// The action made by class id, held.
Held<ZResolveZUVShadersAction> MakeAction() {
  IUnknown* unknown = ZuvInternalCreateInstance(CLSID_ZResolveZUVShadersAction);
  EXPECT_NE(unknown, nullptr);
  IZResolveZUVShadersAction* resolve = nullptr;
  EXPECT_EQ(unknown->QueryInterface(IID_IZResolveZUVShadersAction,
                                    reinterpret_cast<void**>(&resolve)),
            S_OK);
  Held<ZResolveZUVShadersAction> held;
  held.Attach(static_cast<ZResolveZUVShadersAction*>(resolve));
  return held;
}

// The effect's declarators, read by the Direct3D import.
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shader = Make<ZCustomShader>();
    ASSERT_EQ(ParseText(kEffect, Target::kD3D, shader), S_OK);
    action = MakeAction();
    action->SetDeclarators(shader->m_DataStreamDecl.GetData(),
                           shader->m_DataStreamDecl.GetCount());
  }

  const ZDataStreamDeclarator* Declarator(const char (&code)[5]) const {
    return action->FindDeclarator(Code(code));
  }
  // A stream as the declarator describes it, held.
  Held<ZDataStream> Stream(const char (&code)[5], uint32_t vertices) const {
    return Held<ZDataStream>(ZuvCreateDeclaredStream(Declarator(code), vertices));
  }
  static void Add(ZStreamSet* set, ZDataStream* stream) {
    if (stream->GetContainerClass() == &ZVertexStream::c_class) {
      set->m_VertexStreams.Append(static_cast<ZVertexStream*>(stream));
    } else {
      set->m_SystemStreams.Append(static_cast<ZSystemStream*>(stream));
    }
  }
  void Require(std::initializer_list<const char*> codes) {
    action->ClearRequiredStreams();
    for (const char* c : codes) action->AddRequiredStream(CodeOf(c));
  }

  Held<ZCustomShader> shader;
  Held<ZResolveZUVShadersAction> action;
};

std::vector<uint32_t> StreamCodes(const ZStreamSet* set) {
  std::vector<uint32_t> out;
  for (const ZVertexStream* s : set->m_VertexStreams) out.push_back(s->GetFourCC());
  for (const ZSystemStream* s : set->m_SystemStreams) out.push_back(s->GetFourCC());
  return out;
}

// Each three floats become three bytes of a hundred times their value,
// and an opaque alpha.
HRESULT FloatsToBytes(const void* source, const ZFieldType*, void* destination, const ZFieldType*,
                      uint32_t count) {
  const auto* in = static_cast<const float*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  for (uint32_t e = 0; e < count; ++e) {
    for (uint32_t c = 0; c < 3; ++c) out[e * 4 + c] = static_cast<uint8_t>(in[e * 3 + c] * 100.0f);
    out[e * 4 + 3] = 255;
  }
  return S_OK;
}

}  // namespace

TEST(ZResolveZUVShadersAction, IsAnActionClassOfTheEffectsLibrary) {
  Held<ZResolveZUVShadersAction> action = MakeAction();
  EXPECT_STREQ(action->GetClass()->GetClassName(), "ZResolveZUVShadersAction");
  EXPECT_EQ(action->GetResolveMask(), 7u);
  EXPECT_STREQ(action->GetEffectDirectory().GetText(), "");
  EXPECT_EQ(action->GetContext(), nullptr);
  IZAction* base = nullptr;
  ASSERT_EQ(action->QueryInterface(IID_IZAction, reinterpret_cast<void**>(&base)), S_OK);
  base->Release();

  // Its rows, and the default traversal for everything else (the classes
  // take their indices as they initialise).
  Make<ZSystemStream>();
  Make<ZVertexStream>();
  Make<ZStreamSet>();
  Make<ZShape>();
  const ZActionMethod* table = action->GetActionClass()->GetMethodTable();
  EXPECT_EQ(table[ZSystemStream::c_class.GetClassIndex()], &ZuvResolveZUVShadersDataStream);
  EXPECT_EQ(table[ZVertexStream::c_class.GetClassIndex()], &ZuvResolveZUVShadersDataStream);
  EXPECT_EQ(table[ZStreamSet::c_class.GetClassIndex()], &ZuvResolveZUVShadersStreamSet);
  EXPECT_EQ(table[ZShape::c_class.GetClassIndex()],
            ZAction::c_class.GetMethodTable()[ZShape::c_class.GetClassIndex()]);

  // Option bits are taken modulo 32.
  EXPECT_TRUE(action->TestOption(32));
  EXPECT_EQ(action->SetOption(35, true), S_OK);
  EXPECT_TRUE(action->TestOption(3));
  EXPECT_EQ(action->SetOption(32, false), S_OK);
  EXPECT_FALSE(action->TestOption(0));

  // Settings hold references.
  Held<ZCustomShader> context = Make<ZCustomShader>();
  EXPECT_EQ(action->SetContext(static_cast<IZTypedObject*>(context.Get())), S_OK);
  EXPECT_EQ(context->GetRefCount(), 2u);
  EXPECT_EQ(action->SetAttributeOptimiser(static_cast<IZTypedObject*>(context.Get())), S_OK);
  EXPECT_EQ(context->GetRefCount(), 3u);
  EXPECT_EQ(action->SetContext(nullptr), S_OK);
  EXPECT_EQ(action->SetAttributeOptimiser(nullptr), S_OK);
  EXPECT_EQ(context->GetRefCount(), 1u);
  EXPECT_EQ(action->SetEffectDirectory(ZString("ZEF\\")), S_OK);
  EXPECT_STREQ(action->GetEffectDirectory().GetText(), "ZEF\\");
  EXPECT_EQ(action->SetResolveMask(31), S_OK);
  EXPECT_EQ(action->GetResolveMask(), 31u);
}

TEST(ZResolveZUVShadersAction, RegisteredMethodsAreFoundByTheirFirstRegistration) {
  Held<ZResolveZUVShadersAction> action = MakeAction();
  IZProceduralMethod* first = nullptr;
  IZProceduralMethod* second = nullptr;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZProceduralMethod, IID_IZProceduralMethod,
                                          reinterpret_cast<void**>(&first)),
            S_OK);
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZProceduralMethod, IID_IZProceduralMethod,
                                          reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_EQ(first->Evaluate(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(action->RegisterMethod(ZString("Wave"), first), S_OK);
  EXPECT_EQ(action->RegisterMethod(ZString("Wave"), second), S_OK);
  EXPECT_EQ(action->RegisterMethod(ZString("Other"), second), S_OK);
  const ZMethodRegistry* registry = action->GetMethodRegistry();
  ASSERT_EQ(registry->m_Method.GetCount(), 3u);
  EXPECT_EQ(registry->m_Name.GetCount(), 3u);
  EXPECT_EQ(action->FindMethod(ZString("Wave")), first);
  EXPECT_EQ(action->FindMethod(ZString("Other")), second);
  EXPECT_EQ(action->FindMethod(ZString("wave")), nullptr);
  first->Release();
  second->Release();
}

TEST_F(ResolveTest, PruningKeepsAndResolvesTheRequiredStreams) {
  Held<ZStreamSet> set = Make<ZStreamSet>();
  Held<ZDataStream> vpos = Stream("VPOS", 3);
  Held<ZDataStream> src = Stream("SRC1", 3);
  Held<ZDataStream> extra = Stream("XTRA", 3);
  Add(set, vpos);
  Add(set, src);
  Add(set, extra);
  Require({"VPOS", "SRC1"});
  action->SetResolveMask(kResolvePruneStreams);
  ASSERT_EQ(action->Apply(set), S_OK);
  EXPECT_EQ(StreamCodes(set), Codes({"VPOS", "SRC1"}));
  EXPECT_EQ(vpos->GetResolvedDeclarator(), Declarator("VPOS"));
  EXPECT_EQ(src->GetResolvedDeclarator(), Declarator("SRC1"));
  EXPECT_EQ(extra->GetResolvedDeclarator(), nullptr);
  EXPECT_EQ(action->GetCurrentStreamSet(), nullptr);
  // With every stream required, every stream stays.
  Require({"VPOS", "SRC1", "VPOS"});
  ASSERT_EQ(action->Apply(set), S_OK);
  EXPECT_EQ(StreamCodes(set), Codes({"VPOS", "SRC1"}));
}

TEST_F(ResolveTest, MasksDecideWhatIsCreatedAndWhetherTempStreamsStay) {
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> streams;  // after the resolve
  };
  const Case kCases[] = {
      // Load and prune: nothing made, TEMP kept as a required stream.
      {kResolveLoadEffect | kResolvePruneStreams, Codes({"VPOS", "TEMP"})},
      // Create, drop TEMP, index buffers: the missing SRC1 made, TEMP gone.
      {kResolveCreateStreams | kResolveDropTempStreams | kResolveIndexBuffers,
       Codes({"VPOS", "SRC1"})},
      // Create without dropping: TEMP is not made again, it is there.
      {kResolveCreateStreams, Codes({"VPOS", "TEMP", "SRC1"})},
      // Nothing asked for.
      {0, Codes({"VPOS", "TEMP"})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mask);
    Held<ZStreamSet> set = Make<ZStreamSet>();
    Add(set, Stream("VPOS", 5));
    Add(set, Stream("TEMP", 5));
    Require({"TEMP", "VPOS", "SRC1"});
    action->SetResolveMask(c.mask);
    ASSERT_EQ(action->Apply(set), S_OK);
    EXPECT_EQ(StreamCodes(set), c.streams);
    for (const ZSystemStream* made : set->m_SystemStreams) {
      if (made->GetFourCC() != Code("SRC1")) continue;
      // Made as the declarator says, for the first vertex stream's vertices.
      EXPECT_EQ(made->GetVertexCount(), 5u);
      EXPECT_EQ(made->GetStride(), 24);
      EXPECT_EQ(made->m_Data.GetCount(), 5u * 24);
      EXPECT_EQ(made->GetResolvedDeclarator(), Declarator("SRC1"));
    }
  }
  // A TEMP stream is made when it is declared, required and not dropped.
  Held<ZStreamSet> set = Make<ZStreamSet>();
  Add(set, Stream("VPOS", 2));
  Require({"TEMP"});
  action->SetResolveMask(kResolveCreateStreams);
  ASSERT_EQ(action->Apply(set), S_OK);
  EXPECT_EQ(StreamCodes(set), Codes({"VPOS", "TEMP"}));
}

TEST_F(ResolveTest, StreamsTakeTheirLabelsAndProceduralMethods) {
  IZProceduralMethod* wave = nullptr;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZProceduralMethod, IID_IZProceduralMethod,
                                          reinterpret_cast<void**>(&wave)),
            S_OK);
  action->RegisterMethod(ZString("Wave"), wave);
  Held<ZStreamSet> set = Make<ZStreamSet>();
  Held<ZDataStream> vpos = Stream("VPOS", 2);
  vpos->m_ComponentFourCC.Edit(2);  // labels lost, one component short
  std::memset(vpos->m_ComponentFourCC.EditInPlace(), 0, 8);
  Add(set, vpos);
  Require({"VPOS"});
  action->SetResolveMask(kResolvePruneStreams);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(action->Apply(set), S_OK);
    EXPECT_EQ((std::vector<uint32_t>(vpos->m_ComponentFourCC.begin(),
                                     vpos->m_ComponentFourCC.end())),
              Codes({"P000", "N000"}));
    // Only the third component has a method; resolving again makes the
    // lists afresh.
    ASSERT_EQ(vpos->m_ComponentProc.GetCount(), 3u);
    EXPECT_EQ(vpos->m_ComponentProc[0], nullptr);
    EXPECT_EQ(vpos->m_ComponentProc[1], nullptr);
    EXPECT_EQ(vpos->m_ComponentProc[2], wave);
    EXPECT_EQ((std::vector<uint8_t>(vpos->m_ComponentProcOffset.begin(),
                                    vpos->m_ComponentProcOffset.end())),
              (std::vector<uint8_t>{0, 0, 24}));
  }
  // A method name nobody registered binds nothing.
  Held<ZResolveZUVShadersAction> bare = MakeAction();
  bare->SetDeclarators(shader->m_DataStreamDecl.GetData(), shader->m_DataStreamDecl.GetCount());
  bare->AddRequiredStream(Code("VPOS"));
  bare->SetResolveMask(kResolvePruneStreams);
  ASSERT_EQ(bare->Apply(set), S_OK);
  ASSERT_EQ(vpos->m_ComponentProc.GetCount(), 3u);
  EXPECT_EQ(vpos->m_ComponentProc[2], nullptr);
  EXPECT_EQ(vpos->m_ComponentProcOffset[2], 0);
  wave->Release();
}

TEST_F(ResolveTest, ClonesCopyOrConvertTheirSourceComponents) {
  const ZFieldType* from = &ZMathFieldType::c_Coord3fType;
  const ZFieldType* to = &ZMathFieldType::c_Color4ubType;
  IZTypeConverter* converter = ZTypeConverter::GetInstance();
  ZTypeConverterFunc previous = converter->RegisterConverter(from, to, &FloatsToBytes);

  // The source: two vertices of two FLOAT3 components.
  Held<ZDataStream> src = Stream("SRC1", 2);
  const float kSource[2][6] = {{0.1f, 0.2f, 0.3f, 1.0f, 2.0f, 3.0f},
                               {0.4f, 0.5f, 0.6f, 4.0f, 5.0f, 6.0f}};
  std::memcpy(src->m_Data.EditInPlace(), kSource, sizeof kSource);
  // The destination: three vertices, filled with a marker.
  Held<ZDataStream> dst = Stream("DST1", 3);
  ASSERT_EQ(dst->GetStride(), 40);
  std::memset(dst->m_Data.EditInPlace(), 0xAB, dst->m_Data.GetCount());

  Held<ZStreamSet> set = Make<ZStreamSet>();
  Add(set, src);
  Add(set, dst);
  Require({"SRC1", "DST1"});
  action->SetResolveMask(kResolvePruneStreams);
  ASSERT_EQ(action->Apply(set), S_OK);
  converter->RegisterConverter(from, to, previous);

  const uint8_t* out = dst->m_Data.GetData();
  for (uint32_t v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    const uint8_t* vertex = out + v * 40;
    EXPECT_EQ(vertex[0], 0xAB);  // FLOAT1 of its own
    if (v < 2) {
      // FLOAT3 from FLOAT3 (another register): the three floats.
      float copied[3];
      std::memcpy(copied, vertex + 4, sizeof copied);
      EXPECT_FLOAT_EQ(copied[0], kSource[v][3]);
      EXPECT_FLOAT_EQ(copied[2], kSource[v][5]);
      // D3DCOLOR from FLOAT3, through the converter.
      EXPECT_EQ(vertex[16], static_cast<uint8_t>(kSource[v][0] * 100.0f));
      EXPECT_EQ(vertex[18], static_cast<uint8_t>(kSource[v][2] * 100.0f));
      EXPECT_EQ(vertex[19], 255);
      // The same token byte for byte.
      float same[3];
      std::memcpy(same, vertex + 28, sizeof same);
      EXPECT_FLOAT_EQ(same[1], kSource[v][1]);
    } else {
      // The source has no third vertex: nothing is read past its data.
      EXPECT_EQ(vertex[4], 0xAB);
      EXPECT_EQ(vertex[16], 0xAB);
    }
    // A missing source component or stream leaves the component as it is.
    EXPECT_EQ(vertex[20], 0xAB);
    EXPECT_EQ(vertex[24], 0xAB);
  }
}

TEST_F(ResolveTest, ShapesAreResolvedThroughTheDefaultTraversal) {
  Held<ZShape> shape = Make<ZShape>();
  Held<ZCustomTriangleSet> geometry = Make<ZCustomTriangleSet>();
  Held<ZStreamSet> set = Make<ZStreamSet>();
  Add(set, Stream("VPOS", 4));
  Add(set, Stream("XTRA", 4));
  geometry->SetStreamSet(set);
  shape->SetShader(Make<ZCustomShader>());
  shape->SetGeometry(geometry);
  Require({"VPOS", "SRC1"});
  action->SetResolveMask(kResolvePruneStreams | kResolveCreateStreams);
  ASSERT_EQ(action->Apply(shape), S_OK);
  EXPECT_EQ(StreamCodes(set), Codes({"VPOS", "SRC1"}));
  EXPECT_EQ(set->m_VertexStreams[0]->GetResolvedDeclarator(), Declarator("VPOS"));
  // PreApply found the resource manager.
  EXPECT_NE(action->GetResourceManager(), nullptr);
}
