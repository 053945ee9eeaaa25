// The effect-file parser: a small effect with techniques for several
// platforms read by every entry point into the expected containers, stream
// declarators, vertex shaders with assembled FUNCTION blocks and their
// declarations, table and attribute passes, the attribute optimiser (a
// stand-in, and the scene library's own), the error messages, a malformed
// corpus and a truncation sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZAction.h"
#include "ZAttribute.h"
#include "ZCustomShader.h"
#include "ZEffectFileParser.h"
#include "ZOptimizeAttributesAction.h"
#include "ZFxTestSupport.h"
#include "ZFxUnit.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"
#include "ZuvLogCapture.h"
#include "win/d3dx8.h"

using namespace fxtest;

// Class id under which TOptimiser is registered below; the tests reach the class through
// TOptimiser::c_class rather than through this id.
inline constexpr CLSID CLSID_TOptimiser = ZuvGuid("F0100000-0000-4000-8000-000000000001");

// Stands in for the attribute optimiser: records what it is applied to.
std::vector<ZContainer*> c_optimised;

// An action whose PreApply only appends its container to c_optimised and returns S_OK. A test can
// then see which containers the parser hands to its optimiser, and in which order. c_optimised is
// global and is never cleared here, so each test clears it right before the parse it checks.
class TOptimiser final : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(TOptimiser)

  HRESULT PreApply(ZContainer* container) override {
    // The pointer is stored without taking a reference, so entries can be compared against the
    // shader's techniques only while that shader is still held.
    c_optimised.push_back(container);
    return S_OK;
  }

 private:
  // Construction and destruction are private, so instances come from c_class._CreateInstance and
  // end through Release, as the optimiser test does.
  TOptimiser() = default;
  ~TOptimiser() override = default;
};

// Registers TOptimiser in g_ZFxUnit, with ZAction as its base and CLSID_TOptimiser as its id.
ZUV_IMPLEMENT_ACTION_CLASS(TOptimiser, ZAction, CLSID_TOptimiser, g_ZFxUnit, nullptr)

namespace {

template <class T>
std::vector<T> Values(const ZMField<T>& field) {
  return std::vector<T>(field.begin(), field.end());
}

// Turns each ZString into a std::string through GetText, so fields compare by text rather than by
// object; an entry with empty text gives "".
std::vector<std::string> Strings(const ZMField<ZString>& field) {
  std::vector<std::string> out;
  for (const ZString& s : field) out.emplace_back(s.GetText());
  return out;
}

// Maps each shader to its FourCC in field order, so a comparison checks both which shaders were
// made and their order. Every entry is dereferenced, so every entry must be non-null.
std::vector<uint32_t> FourCCs(const ZMField<ZVertexShader*>& shaders) {
  std::vector<uint32_t> out;
  for (const ZVertexShader* s : shaders) out.push_back(s->GetFourCC());
  return out;
}
// The same mapping for techniques, whose order matters to the tests that index m_Techniques.
std::vector<uint32_t> FourCCs(const ZMField<ZTechnique*>& techniques) {
  std::vector<uint32_t> out;
  for (const ZTechnique* t : techniques) out.push_back(t->GetFourCC());
  return out;
}
// The same mapping for stream declarators, kept in field order.
std::vector<uint32_t> FourCCs(const ZMField<ZDataStreamDeclarator*>& declarators) {
  std::vector<uint32_t> out;
  for (const ZDataStreamDeclarator* d : declarators) out.push_back(d->GetFourCC());
  return out;
}

// The assembler's words for the sample's FUNCTION text.
struct Assembled {
  // Words of the constant-definition buffer; empty if the assembler returned none.
  std::vector<uint32_t> constants;
  // Shader code words, beginning with the version token.
  std::vector<uint32_t> code;
};
// Assembles kFunction with the D3DX assembler, so the expected words are not typed by hand; the
// length passed drops the array's terminating NUL. EXPECT is used instead of ASSERT because ASSERT
// cannot be used in a function that returns a value. On failure the vectors stay empty, and the
// caller's ASSERT_FALSE on code then stops the test.
Assembled AssembleSample() {
  ID3DXBuffer* constants = nullptr;
  ID3DXBuffer* code = nullptr;
  Assembled out;
  EXPECT_EQ(D3DXAssembleShader(kFunction, sizeof kFunction - 1, 0, &constants, &code, nullptr),
            S_OK);
  if (constants) {
    auto* words = static_cast<const uint32_t*>(constants->GetBufferPointer());
    // The byte size is divided by 4 to count 32-bit words; any remainder bytes would be dropped.
    out.constants.assign(words, words + constants->GetBufferSize() / 4);
    // Each buffer is released once its words are copied, since the vector holds its own copy from
    // here on.
    constants->Release();
  }
  if (code) {
    auto* words = static_cast<const uint32_t*>(code->GetBufferPointer());
    out.code.assign(words, words + code->GetBufferSize() / 4);
    code->Release();
  }
  return out;
}

// True when any single captured line contains the text; a message split across two lines is not
// found.
bool LogHas(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// For each import target, parses the same sample and compares the parameter names, declarators,
// vertex shaders and techniques it keeps against the table below.
TEST(ZEffectFileParser, EachEntryPointTakesItsOwnBlocks) {
  struct Case {
    Target target;
    std::vector<uint32_t> parameters;
    std::vector<uint32_t> declarators;
    std::vector<uint32_t> shaders;
    std::vector<uint32_t> techniques;
  };
  // The export keeps TIME twice while every other target lists it once, and only the export has no
  // TEMP declarator, no shaders and no techniques. Of these cases only D3D gets D3D1 besides OGL1,
  // and the PS2 and NGC imports take PS2V instead of VSH1.
  const Case kCases[] = {
      {Target::kExport, Codes({"TIME", "WAVE", "TIME"}), Codes({"VPOS", "SCOL"}), {}, {}},
      {Target::kD3D, Codes({"TIME", "WAVE"}), Codes({"VPOS", "SCOL", "TEMP"}), Codes({"VSH1"}),
       Codes({"D3D1", "OGL1"})},
      {Target::kOgl, Codes({"TIME", "WAVE"}), Codes({"VPOS", "SCOL", "TEMP"}), Codes({"VSH1"}),
       Codes({"OGL1"})},
      {Target::kPS2, Codes({"TIME", "WAVE"}), Codes({"VPOS", "SCOL", "TEMP"}), Codes({"PS2V"}),
       Codes({"OGL1"})},
      {Target::kNGC, Codes({"TIME", "WAVE"}), Codes({"VPOS", "SCOL", "TEMP"}), Codes({"PS2V"}),
       Codes({"OGL1"})},
  };
  for (const Case& c : kCases) {
    // Casts the target to int so that a failure names the case it came from.
    SCOPED_TRACE(static_cast<int>(c.target));
    Held<ZCustomShader> shader = Make<ZCustomShader>();
    ASSERT_EQ(ParseText(SampleEffect(), c.target, shader), S_OK);
    EXPECT_EQ(Values(shader->m_ParameterNames), c.parameters);
    // One value per kept name, all zero: three zeros for the export and two for the rest.
    EXPECT_EQ(Values(shader->m_ParameterValues), std::vector<uint32_t>(c.parameters.size(), 0));
    EXPECT_EQ(shader->GetLODSwitchFourCC(), Code("LODS"));
    EXPECT_EQ(FourCCs(shader->m_DataStreamDecl), c.declarators);
    EXPECT_EQ(FourCCs(shader->m_VertexShaders), c.shaders);
    EXPECT_EQ(FourCCs(shader->m_Techniques), c.techniques);
    // The parser lets go of the shader after a successful parse.
    EXPECT_EQ(shader->GetRefCount(), 1u);
  }
}

// Checks the three declarators that the Direct3D import reads from the sample.
TEST(ZEffectFileParser, StreamDeclaratorsDescribeTheirComponents) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText(SampleEffect(), Target::kD3D, shader), S_OK);
  ASSERT_EQ(shader->m_DataStreamDecl.GetCount(), 3u);

  const ZDataStreamDeclarator* vpos = shader->m_DataStreamDecl[0];
  EXPECT_EQ(vpos->GetType(), 1u);
  EXPECT_EQ(vpos->GetFVF(), 0x112u);
  // Offsets grow by component size: position and normal take 12 bytes each (0, 12, 24). The stride
  // of 32 leaves 8 bytes for the UV component at 24.
  EXPECT_EQ(Values(vpos->m_ComponentOffset), (std::vector<uint8_t>{0, 12, 24}));
  EXPECT_EQ(vpos->GetStride(), 32);
  EXPECT_EQ(vpos->GetBoundsComponentOffset(), 0u);
  EXPECT_EQ(Values(vpos->m_Format),
            (std::vector<uint32_t>{0x40020000, 0x40020003, 0x40010007}));
  // Masks have one bit per component index: translation 1 is bit 0 (P000), and rotation 3 is bits
  // 0 and 1 (P000 and N000).
  EXPECT_EQ(vpos->GetComponentTranslationMask(), 1u);
  EXPECT_EQ(vpos->GetComponentRotationMask(), 3u);
  EXPECT_FALSE(vpos->GetPureVirtual());
  // Only the third component has a method, and no component has a source.
  EXPECT_EQ(Strings(vpos->m_Method), (std::vector<std::string>{"", "", "WaveUV"}));
  EXPECT_EQ(Strings(vpos->m_Source), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Values(vpos->m_ComponentFourCC), Codes({"P000", "N000", "UV00"}));

  // FROM keeps the source in lower case, but "Color" is no semantic.
  const ZDataStreamDeclarator* scol = shader->m_DataStreamDecl[1];
  EXPECT_EQ(scol->GetType(), 0u);
  EXPECT_EQ(Values(scol->m_ComponentOffset), (std::vector<uint8_t>{0, 4}));
  // A stride of 16 with offsets 0 and 4 leaves 12 bytes for the cloned second component.
  EXPECT_EQ(scol->GetStride(), 16);
  EXPECT_EQ(Values(scol->m_Format), (std::vector<uint32_t>{0x40040005, 0x40020009}));
  // The second component is a clone of VPOS's P000, so its FourCC below is 0, while its source
  // names the copied stream and component.
  EXPECT_EQ(Strings(scol->m_Source), (std::vector<std::string>{"color", "Z_CLONEVPOSP000"}));
  EXPECT_EQ(scol->GetComponentTranslationMask(), 0u);
  EXPECT_EQ(scol->GetComponentRotationMask(), 0u);
  EXPECT_FALSE(scol->GetPureVirtual());
  EXPECT_EQ(Values(scol->m_ComponentFourCC), (std::vector<uint32_t>{Code("C000"), 0}));

  const ZDataStreamDeclarator* temp = shader->m_DataStreamDecl[2];
  // TEMP is pure virtual yet still has one 4-byte component, so pure virtual is not the same as
  // empty.
  EXPECT_TRUE(temp->GetPureVirtual());
  EXPECT_EQ(temp->GetStride(), 4);
  EXPECT_EQ(Values(temp->m_Format), (std::vector<uint32_t>{0x4000000A}));
}

TEST(ZEffectFileParser, SemanticsFromSourcesSetTheMasks) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText("SYSTEMSTREAM S001 {\n"
                      "  FLOAT4 V(3) FROM position\n"
                      "  FLOAT3 V(4) FROM normal\n"
                      "  FLOAT3 V(5) FROM Position\n"
                      "  FLOAT3 V(6) PROCEDURAL Bend FROM normal\n"
                      "  SHORT4 V(7)\n"
                      "  UBYTE4 V(0)\n"
                      "}\n"
                      "SYSTEMSTREAM S002 END\n"
                      "ENDFILE",
                      Target::kD3D, shader),
            S_OK);
  ASSERT_EQ(shader->m_DataStreamDecl.GetCount(), 2u);
  const ZDataStreamDeclarator* s1 = shader->m_DataStreamDecl[0];
  // The offsets trace component sizes: FLOAT4 takes 16, the three FLOAT3 components take 12 each
  // (16, 28, 40), SHORT4 takes 8 (52) and UBYTE4 takes 4 (60). That gives the stride of 64.
  EXPECT_EQ(Values(s1->m_ComponentOffset), (std::vector<uint8_t>{0, 16, 28, 40, 52, 60}));
  EXPECT_EQ(s1->GetStride(), 64);
  // 60 is the offset of the UBYTE4 bound to V(0), not of the first component read FROM position.
  EXPECT_EQ(s1->GetBoundsComponentOffset(), 60u);
  // Translation 0x21 is bits 0 and 5, and rotation 0x2B is bits 0, 1, 3 and 5. Component 2, read
  // FROM Position, sets no bit even though its stored source below is in lower case.
  EXPECT_EQ(s1->GetComponentTranslationMask(), 0x21u);
  EXPECT_EQ(s1->GetComponentRotationMask(), 0x2Bu);
  // FROM after PROCEDURAL makes the component a real one again.
  EXPECT_FALSE(s1->GetPureVirtual());
  EXPECT_EQ(Strings(s1->m_Source)[2], "position");
  // A declarator without components is pure virtual.
  EXPECT_TRUE(shader->m_DataStreamDecl[1]->GetPureVirtual());
  // With no components there is nothing to add up, so the stride is 0.
  EXPECT_EQ(shader->m_DataStreamDecl[1]->GetStride(), 0);
}

TEST(ZEffectFileParser, VertexShadersAssembleTheirFunctionAndDeclareTheirStreams) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText(SampleEffect(), Target::kD3D, shader), S_OK);
  const ZVertexShader* vsh = shader->m_VertexShaders[0];
  // The stream list keeps SCOL twice: once with component C000 and target 5, and once with
  // neither.
  EXPECT_EQ(Values(vsh->m_StreamFourCCs), Codes({"VPOS", "SCOL", "SCOL"}));
  EXPECT_EQ(Values(vsh->m_StreamCompFourCCs), (std::vector<uint32_t>{0, Code("C000"), 0}));
  EXPECT_EQ(Values(vsh->m_StreamTargets), (std::vector<uint32_t>{0, 5, 0}));
  EXPECT_EQ(vsh->GetFlags(), 0x10u);

  const Assembled assembled = AssembleSample();
  ASSERT_FALSE(assembled.code.empty());
  EXPECT_EQ(assembled.code.front(), 0xFFFE0101u);  // vs.1.1
  // The FUNCTION block is stored as exactly the assembler's code words.
  EXPECT_EQ(Values(vsh->m_Function), assembled.code);
  // One def: the constant token of register 4, then its four floats.
  ASSERT_EQ(assembled.constants.size(), 5u);
  EXPECT_EQ(assembled.constants[0], 0x82000004u);
  // Index 2 is the second of the four floats that follow the constant token at index 0.
  EXPECT_EQ(assembled.constants[2], Bits(0.5f));

  // The declaration begins with the assembled constants. Then come one token per stream, numbered
  // by first appearance and each followed by that declarator's formats, and finally 0xFFFFFFFF.
  // SCOL is listed once although the shader names it twice, and the VPOS formats equal the
  // m_Format checked in the previous test.
  std::vector<uint32_t> declaration = assembled.constants;
  declaration.insert(declaration.end(),
                     {0x20000000, 0x40020000, 0x40020003, 0x40010007,  // stream 0: VPOS
                      0x20000001, 0x40040005, 0x40020009,              // stream 1: SCOL
                      0xFFFFFFFF});
  EXPECT_EQ(Values(vsh->m_Declaration), declaration);
}

TEST(ZEffectFileParser, DeclarationsWithoutFunctionNameTheStreamsReadBefore) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText("SYSTEMSTREAM S001 { FLOAT3 POSITION FLOAT3 NORMAL }\n"
                      "VERTEXSTREAM S002 { D3DCOLOR DIFFUSE }\n"
                      "VERTEXSHADER VSH1 { STREAM S001 STREAM S002 STREAM S003 }\n"
                      "ENDFILE",
                      Target::kOgl, shader),
            S_OK);
  const ZVertexShader* vsh = shader->m_VertexShaders[0];
  EXPECT_TRUE(Values(vsh->m_Function).empty());
  // Without FUNCTION no constants come first. S001's two FLOAT3 components give the same formats
  // as VPOS's first two, and S002's D3DCOLOR gives the same format as SCOL's first. S003, which no
  // block declares, still gets its stream token 0x20000002, with no formats.
  EXPECT_EQ(Values(vsh->m_Declaration),
            (std::vector<uint32_t>{0x20000000, 0x40020000, 0x40020003, 0x20000001, 0x40040005,
                                   0x20000002, 0xFFFFFFFF}));
}

TEST(ZEffectFileParser, TablePassesHoldTheirOperationsAndParameters) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText(SampleEffect(), Target::kD3D, shader), S_OK);
  const ZTechnique* technique = shader->m_Techniques[0];
  EXPECT_EQ(technique->GetLODValid(), 1u);
  EXPECT_EQ(Values(technique->m_RequiredStreamFourCCs), Codes({"VPOS"}));
  EXPECT_TRUE(Values(technique->m_InvalidateOther).empty());  // not in table techniques
  ASSERT_EQ(technique->m_Passes.GetCount(), 1u);
  // ASSERT rather than EXPECT, because the static_cast below only holds when the class matches.
  ASSERT_EQ(technique->m_Passes[0]->GetContainerClass(), &ZTablePass::c_class);
  const auto* pass = static_cast<const ZTablePass*>(technique->m_Passes[0]);
  EXPECT_EQ(pass->GetFourCC(), Code("P001"));
  EXPECT_EQ(pass->GetVertexShaderFourCC(), Code("VSH1"));
  EXPECT_EQ(Values(pass->m_SetParameterFourCCs), Codes({"TIME"}));
  // The table pass sets TIME to WAVE; the attribute pass in the next test does the reverse.
  EXPECT_EQ(Values(pass->m_SetParameterValues), Codes({"WAVE"}));

  // Operations are parallel arrays with one entry each in type, P1, P2 and index: six of type 1 at
  // index 0, then three of type 3 at indices 1, 1 and 2.
  EXPECT_EQ(Values(pass->m_PassOpType), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 3, 3, 3}));
  EXPECT_EQ(Values(pass->m_PassOpP1),
            (std::vector<uint32_t>{7, 27, 24, 47, 36, 60, 1, 2, 19}));
  // P2 holds every value as a 32-bit word. Negative integers are stored in two's complement (-2 as
  // 0xFFFFFFFE) and floats as their bit patterns, as Bits(0.5f) and Bits(-0.5f) show.
  EXPECT_EQ(Values(pass->m_PassOpP2),
            (std::vector<uint32_t>{1, 1, 0x80, static_cast<uint32_t>(-2), Bits(0.5f),
                                   0xFF800040, 4, 0x12, Bits(-0.5f)}));
  EXPECT_EQ(Values(pass->m_PassOpIndex), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 1, 2}));
  // Values written as codes name parameters and textures.
  EXPECT_EQ(Values(pass->m_ParameterPassOpType), (std::vector<uint8_t>{1, 2, 3}));
  // The parameter operations form a second set of parallel arrays, kept apart from the literal
  // ones above, with the code in P2.
  EXPECT_EQ(Values(pass->m_ParameterPassOpP1), (std::vector<uint32_t>{19, 0, 21}));
  EXPECT_EQ(Values(pass->m_ParameterPassOpP2), Codes({"BLND", "TEX1", "ANIS"}));
  EXPECT_EQ(Values(pass->m_ParameterPassOpIndex), (std::vector<uint8_t>{0, 1, 1}));
}

TEST(ZEffectFileParser, AttributePassesHoldTheirAttributesAndStages) {
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText(SampleEffect(), Target::kOgl, shader), S_OK);
  const ZTechnique* technique = shader->m_Techniques[0];
  EXPECT_EQ(technique->GetLODValid(), 2u);
  EXPECT_EQ(Values(technique->m_RequiredStreamFourCCs), Codes({"SCOL"}));
  // Unlike the table technique, this attribute technique names D3D1 as the one it invalidates.
  EXPECT_EQ(Values(technique->m_InvalidateOther), Codes({"D3D1"}));
  ASSERT_EQ(technique->m_Passes[0]->GetContainerClass(), &ZAttrPass::c_class);
  const auto* pass = static_cast<const ZAttrPass*>(technique->m_Passes[0]);
  EXPECT_EQ(pass->GetVertexShaderFourCC(), Code("VSH1"));
  EXPECT_EQ(Values(pass->m_SetParameterFourCCs), Codes({"WAVE"}));
  EXPECT_EQ(Values(pass->m_SetParameterValues), Codes({"TIME"}));

  // The thirteen attribute classes, in the order the pass holds them; each cast below relies on
  // the class checked at the same index.
  const ZContainerClass* const kClasses[] = {
      &ZAlphaTest::c_class,   &ZStencilTest::c_class,    &ZDepthTest::c_class,
      &ZZBufferWriteEnable::c_class, &ZShadeMode::c_class, &ZCullFace::c_class,
      &ZFillMode::c_class,    &ZPointSize::c_class,      &ZLineWidth::c_class,
      &ZLineStipple::c_class, &ZLightingEnable::c_class, &ZFog::c_class,
      &ZBlendModeGL::c_class};
  ASSERT_EQ(pass->m_Attributes.GetCount(), std::size(kClasses));
  for (uint32_t i = 0; i < std::size(kClasses); ++i) {
    EXPECT_EQ(pass->m_Attributes[i]->GetContainerClass(), kClasses[i]) << i;
    // Dirty and shareable.
    EXPECT_EQ(pass->m_Attributes[i]->GetFlags(), kContainerFlagDirty | kContainerFlagShared);
  }
  // Returns the raw attribute pointer at index i; the pass keeps owning it.
  auto at = [&](uint32_t i) { return pass->m_Attributes[i]; };
  const auto* alpha = static_cast<const ZAlphaTest*>(at(0));
  EXPECT_TRUE(alpha->GetEnable());
  EXPECT_EQ(alpha->GetCompareFunction(), kCompareFunctionGreater);
  EXPECT_FLOAT_EQ(alpha->GetRefValue(), 0.5f);
  const auto* stencil = static_cast<const ZStencilTest*>(at(1));
  EXPECT_TRUE(stencil->GetEnable());
  EXPECT_EQ(stencil->GetCompareFunction(), kCompareFunctionEqual);
  EXPECT_EQ(stencil->GetFailOp(), kStencilOpReplace);
  EXPECT_EQ(stencil->GetDepthPassOp(), kStencilOpIncrClamp);
  EXPECT_EQ(stencil->GetDepthFailOp(), kStencilOpZero);
  EXPECT_EQ(stencil->GetRefValue(), 7);
  EXPECT_EQ(stencil->GetTestMask(), 0xF0);
  const auto* depth = static_cast<const ZDepthTest*>(at(2));
  EXPECT_FALSE(depth->GetEnable());
  EXPECT_EQ(depth->GetCompareFunction(), kCompareFunctionLess);
  EXPECT_FLOAT_EQ(depth->GetNearZ(), 0.1f);
  EXPECT_FLOAT_EQ(depth->GetFarZ(), 0.9f);
  EXPECT_FALSE(static_cast<const ZZBufferWriteEnable*>(at(3))->GetEnable());
  EXPECT_EQ(static_cast<const ZShadeMode*>(at(4))->GetShadeMode(), kShadeModeFlat);
  EXPECT_EQ(static_cast<const ZCullFace*>(at(5))->GetCullMode(), kCullModeFront);
  EXPECT_EQ(static_cast<const ZFillMode*>(at(6))->GetFillMode(), kFillModeWireFrame);
  EXPECT_FLOAT_EQ(static_cast<const ZPointSize*>(at(7))->GetPointSize(), 2.5f);
  EXPECT_FLOAT_EQ(static_cast<const ZLineWidth*>(at(8))->GetLineWidth(), 1.5f);
  const auto* stipple = static_cast<const ZLineStipple*>(at(9));
  EXPECT_EQ(stipple->GetRepeatFactor(), 3);
  EXPECT_EQ(stipple->GetPattern(), 0xF0F0);
  const auto* lighting = static_cast<const ZLightingEnable*>(at(10));
  EXPECT_TRUE(lighting->GetEnable());
  EXPECT_FALSE(lighting->GetTwoSided());
  EXPECT_TRUE(lighting->GetLocalViewer());
  EXPECT_EQ(lighting->GetNormalize(), kNormalizeAlways);
  // Only some channels are checked: green 0.2 and alpha 1 of the ambient colour.
  EXPECT_FLOAT_EQ(lighting->GetAmbientColor().g, 0.2f);
  EXPECT_FLOAT_EQ(lighting->GetAmbientColor().a, 1.0f);
  const auto* fog = static_cast<const ZFog*>(at(11));
  EXPECT_TRUE(fog->GetEnable());
  EXPECT_EQ(fog->GetMode(), kFogModeExp2);
  EXPECT_FLOAT_EQ(fog->GetColor().b, 0.75f);
  EXPECT_FLOAT_EQ(fog->GetStart(), 10.0f);
  EXPECT_FLOAT_EQ(fog->GetEnd(), 100.0f);
  EXPECT_FLOAT_EQ(fog->GetDensity(), 0.125f);
  const auto* blend = static_cast<const ZBlendModeGL*>(at(12));
  EXPECT_EQ(blend->GetSourceFactor(), kBlendFactorSrcAlpha);
  EXPECT_EQ(blend->GetDestFactor(), kBlendFactorOneMinusSrcAlpha);

  // Texture stages, without the attribute flags.
  ASSERT_EQ(pass->m_TextureStages.GetCount(), 2u);
  const ZTextureStage* stage = pass->m_TextureStages[0];
  EXPECT_EQ(stage->GetContainerClass(), &ZTextureStage::c_class);
  EXPECT_EQ(stage->GetFlags(), 0);
  EXPECT_TRUE(stage->GetEnable());
  EXPECT_EQ(stage->GetTexCoordIndex(), 1);
  EXPECT_EQ(stage->GetMaxMipMapLevel(), 4);
  EXPECT_FLOAT_EQ(stage->GetMaxAnisotropy(), 8.0f);
  EXPECT_EQ(stage->GetAddressModeS(), kAddressModeClamp);
  EXPECT_EQ(stage->GetAddressModeT(), kAddressModeMirror);
  EXPECT_EQ(stage->GetMagFilter(), kFilterModeLinear);
  EXPECT_EQ(stage->GetMinFilter(), kFilterModeNearest);
  EXPECT_EQ(stage->GetMipFilter(), kFilterModeNone);
  EXPECT_EQ(stage->GetFourCC(), Code("TEX1"));
  // The second stage is the OpenGL subclass: disabled, with its own blend mode and blend colour.
  const auto* ogl = static_cast<const ZOglTextureStage*>(pass->m_TextureStages[1]);
  EXPECT_EQ(ogl->GetContainerClass(), &ZOglTextureStage::c_class);
  EXPECT_FALSE(ogl->GetEnable());
  EXPECT_EQ(ogl->GetFourCC(), Code("TEX2"));
  EXPECT_EQ(ogl->GetBlend(), kOglBlendDecal);
  EXPECT_FLOAT_EQ(ogl->GetBlendColor().r, 0.0f);
  EXPECT_FLOAT_EQ(ogl->GetBlendColor().a, 0.75f);
}

TEST(ZEffectFileParser, ConsoleImportsTakeTheFirstAttributeTechniqueWhicheverComesFirst) {
  const std::string text =
      "PS2TECHNIQUE PS21 LODVALID 0 PASS P001 Z_SHADEMODE kShadeModeFlat END P001 END PS21\n"
      "TECHNIQUE OGL1 LODVALID 0 PASS P002 END P002 END OGL1\n"
      "PS2TECHNIQUE PS22 LODVALID 0 END PS22\n"
      "ENDFILE";
  // The PS2 and NGC imports keep only PS21; they take neither the OGL1 technique after it nor the
  // later PS22.
  for (Target target : {Target::kPS2, Target::kNGC}) {
    Held<ZCustomShader> shader = Make<ZCustomShader>();
    ASSERT_EQ(ParseText(text, target, shader), S_OK);
    EXPECT_EQ(FourCCs(shader->m_Techniques), Codes({"PS21"}));
  }
  // A technique skipped by the Direct3D import is passed over up to the END
  // that repeats its code, whatever else says END before it.
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ASSERT_EQ(ParseText(text, Target::kD3D, shader), S_OK);
  // Both PS2 techniques are skipped, which leaves OGL1 alone.
  EXPECT_EQ(FourCCs(shader->m_Techniques), Codes({"OGL1"}));
}

TEST(ZEffectFileParser, AttributeTechniquesGoThroughTheOptimiser) {
  ZEffectFileParser parser;
  // The instance is made through the class object. The test adds a reference of its own and drops
  // it at the end, after Initialize(nullptr) has let go of the optimiser.
  IUnknown* unknown = TOptimiser::c_class._CreateInstance();
  ASSERT_NE(unknown, nullptr);
  unknown->AddRef();
  ASSERT_EQ(parser.Initialize(unknown), S_OK);
  EXPECT_NE(parser.GetAttributeOptimiser(), nullptr);

  TempFolder folder;
  // ParseWith reads from a path, so the sample is written to a temporary file first.
  const std::string path = folder.Write("sample.zef", SampleEffect());
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  c_optimised.clear();
  ASSERT_EQ(ParseWith(parser, path, Target::kD3D, shader), S_OK);
  // The attribute technique, once complete; not the table technique.
  ASSERT_EQ(c_optimised.size(), 1u);
  // The Direct3D import keeps D3D1 and then OGL1, so index 1 is the attribute technique. The pass
  // count of one shows that the optimiser runs after the pass was added.
  EXPECT_EQ(c_optimised[0], shader->m_Techniques[1]);
  EXPECT_EQ(static_cast<ZTechnique*>(c_optimised[0])->m_Passes.GetCount(), 1u);

  // An object that is no action is refused and the optimiser kept.
  Held<ZCustomShader> notAnAction = Make<ZCustomShader>();
  // The cast passes a ZCustomShader through the typed-object interface; the parser rejects it with
  // E_NOINTERFACE and keeps the optimiser it already had.
  EXPECT_EQ(parser.Initialize(static_cast<IZTypedObject*>(notAnAction.Get())), E_NOINTERFACE);
  EXPECT_NE(parser.GetAttributeOptimiser(), nullptr);
  // Without one the techniques are left as they are.
  EXPECT_EQ(parser.Initialize(nullptr), S_OK);
  EXPECT_EQ(parser.GetAttributeOptimiser(), nullptr);
  c_optimised.clear();
  Held<ZCustomShader> plain = Make<ZCustomShader>();
  ASSERT_EQ(ParseWith(parser, path, Target::kOgl, plain), S_OK);
  // With no optimiser, the OpenGL import's attribute technique leads to no PreApply call.
  EXPECT_TRUE(c_optimised.empty());
  unknown->Release();
}

// Without Initialize the parser makes the scene library's optimiser, which
// shares equal marked attributes: two parses of one file hold the same
// attribute instances.
TEST(ZEffectFileParser, TheSceneLibrarysOptimiserSharesEqualAttributes) {
  // The capture starts before the parser is made, so any message logged while constructing it is
  // seen.
  ZuvLogCapture log;
  ZEffectFileParser parser;
  ASSERT_NE(parser.GetAttributeOptimiser(), nullptr);
  EXPECT_EQ(parser.GetAttributeOptimiser()->GetClass(), &ZOptimizeAttributesAction::c_class);
  // The capture must not contain "is not available", so no such message was logged while the
  // optimiser was made.
  EXPECT_EQ(log.Text().find("is not available"), std::string::npos);

  TempFolder folder;
  const std::string path = folder.Write("sample.zef", SampleEffect());
  Held<ZCustomShader> first = Make<ZCustomShader>();
  Held<ZCustomShader> second = Make<ZCustomShader>();
  ASSERT_EQ(ParseWith(parser, path, Target::kOgl, first), S_OK);
  ASSERT_EQ(ParseWith(parser, path, Target::kOgl, second), S_OK);
  const auto* one = static_cast<const ZAttrPass*>(first->m_Techniques[0]->m_Passes[0]);
  const auto* two = static_cast<const ZAttrPass*>(second->m_Techniques[0]->m_Passes[0]);
  ASSERT_EQ(one->m_Attributes.GetCount(), two->m_Attributes.GetCount());
  ASSERT_GT(one->m_Attributes.GetCount(), 0u);
  // The check is pointer equality, not equal values: each attribute of the second parse is the
  // very instance held by the first.
  for (uint32_t i = 0; i < one->m_Attributes.GetCount(); ++i)
    EXPECT_EQ(one->m_Attributes[i], two->m_Attributes[i]) << i;
}

TEST(ZEffectFileParser, ReportsWhatItCannotRead) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text fails at a different point: an unknown word after a parameter, a technique closed
  // under another name, a pass closed under another name, and the same with } in place of END
  // inside a Direct3D technique.
  const Case kCases[] = {
      {"PARAMETER ABCD NOPE ENDFILE", "Error parsing Effect File, (Reference 1)"},
      {"TECHNIQUE T001 LODVALID 0 END T002 ENDFILE", "END <name> does not match TECHNIQUE <name>"},
      {"TECHNIQUE T001 LODVALID 0 PASS P001 END P002 END T001 ENDFILE",
       "END <name> does not match PASS <name>"},
      {"D3DTECHNIQUE T001 LODVALID 0 PASS P001 } P002 } T001 ENDFILE",
       "END <name> does not match PASS <name>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    ZuvLogCapture log;
    Held<ZCustomShader> shader = Make<ZCustomShader>();
    // Every case returns E_FAIL under the Direct3D import, and the log must hold the matching
    // message.
    EXPECT_EQ(ParseText(c.text, Target::kD3D, shader), E_FAIL);
    EXPECT_TRUE(LogHas(log, c.message)) << log.Text();
  }
  // What was made before the failure stays in the shader.
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  // kCases[2] fails at END P002, after technique T001 and pass P001 were already added.
  EXPECT_EQ(ParseText(kCases[2].text, Target::kD3D, shader), E_FAIL);
  ASSERT_EQ(shader->m_Techniques.GetCount(), 1u);
  EXPECT_EQ(shader->m_Techniques[0]->m_Passes.GetCount(), 1u);
}

TEST(ZEffectFileParser, FailuresOfTheFileAndTheAssemblerEndTheParse) {
  TempFolder folder;
  Held<ZCustomShader> shader = Make<ZCustomShader>();
  ZEffectFileParser parser;
  // A missing file: the open result, the shader untouched.
  HRESULT hr = ParseWith(parser, folder.PathOf("missing.zef"), Target::kD3D, shader);
  // Any failing HRESULT is accepted, since the result of opening the file is passed through.
  EXPECT_LT(hr, 0);
  EXPECT_EQ(shader->m_DataStreamDecl.GetCount(), 0u);
  // A failed open leaves the shader with only the test's own reference.
  EXPECT_EQ(shader->GetRefCount(), 1u);
  // An assembler error: its result; the vertex shader stays listed.
  const std::string path = folder.Write(
      "bad.zef", "VERTEXSHADER VSH1 { FUNCTION vs.1.1\n bogus r0 ENDFUNCTION } ENDFILE");
  // The assembler's own result comes back unchanged, not E_FAIL.
  EXPECT_EQ(ParseWith(parser, path, Target::kD3D, shader), D3DXERR_INVALIDDATA);
  EXPECT_EQ(shader->m_VertexShaders.GetCount(), 1u);
  // After a failure the parser holds the shader until its next parse.
  EXPECT_EQ(shader->GetRefCount(), 2u);
  const std::string good = folder.Write("good.zef", "ENDFILE");
  Held<ZCustomShader> other = Make<ZCustomShader>();
  // Parsing another file, even into another shader, releases the reference kept from the failed
  // parse.
  EXPECT_EQ(ParseWith(parser, good, Target::kD3D, other), S_OK);
  EXPECT_EQ(shader->GetRefCount(), 1u);
  // A null path or a null shader is refused with E_INVALIDARG.
  EXPECT_EQ(parser.ParseEffectFileForExport(nullptr, other), E_INVALIDARG);
  EXPECT_EQ(parser.ParseEffectFileForExport(good.c_str(), nullptr), E_INVALIDARG);
}

TEST(ZEffectFileParser, MalformedFilesFailWithoutHarm) {
  // 33 components of 4 bytes each: the last offset is only 32 × 4 = 128, so this case is about the
  // number of components, not their size.
  std::string manyComponents = "SYSTEMSTREAM S001 {";
  for (int i = 0; i < 33; ++i) manyComponents += " FLOAT1 V(0)";
  manyComponents += " } ENDFILE";
  // 17 FLOAT4 components: the seventeenth would start at 16 × 16 = 256, past what the 8-bit
  // offsets seen above can hold.
  std::string wideComponents = "SYSTEMSTREAM S001 {";
  for (int i = 0; i < 17; ++i) wideComponents += " FLOAT4 V(0)";
  wideComponents += " } ENDFILE";
  // Texts cut off inside a block, unknown words, stage indices out of range such as [300] and
  // [256], an unclosed bracket and raw bytes. The explicit length 22 (9 for PARAMETER, a space, 4
  // for ABCD, the NUL, 7 for ENDFILE) keeps the NUL inside the text.
  const std::string kCorpus[] = {
      "",
      "   \n\t ",
      "PARAMETER",
      "PARAMETER AB",
      "NOTAKEYWORD ENDFILE",
      "/ an unterminated comment ENDFILE",
      "VERTEXSTREAM VS01 FLOAT3",
      "VERTEXSTREAM VS01 FLOAT3 NOPE END ENDFILE",
      "VERTEXSTREAM VS01 FLOAT3 POSITION PASS END ENDFILE",
      "VERTEXSTREAM VS01 FVF D3DFVF_XYZ FLOAT3 END ENDFILE",
      "VERTEXSTREAM VS01 FLOAT3 POSITION PROCEDURAL",
      "VERTEXSTREAM VS01 FLOAT3 POSITION CLONE VPOS",
      manyComponents,
      wideComponents,
      "VERTEXSHADER VSH1 STREAM",
      "VERTEXSHADER VSH1 { ST_POSITION VPOS",
      "VERTEXSHADER VSH1 { FUNCTION vs.1.1 mov oPos, v0 }",
      "VERTEXSHADER VSH1 { BOGUS } ENDFILE",
      "VERTEXSHADER VSH1 { PASS } ENDFILE",
      "D3DTECHNIQUE T001 PASS P001 END P001 END T001 ENDFILE",
      "D3DTECHNIQUE T001 LODVALID x ENDFILE",
      "D3DTECHNIQUE T001 LODVALID 1 PASS P001 ZENABLE",
      "D3DTECHNIQUE T001 LODVALID 1 PASS P001 Z_ALPHATEST true END P001 END T001 ENDFILE",
      "D3DTECHNIQUE T001 LODVALID 1 PASS P001 COLOROP[300] D3DTOP_ADD END P001 END T001 ENDFILE",
      "D3DTECHNIQUE T001 LODVALID 1 PASS P001 SETTEXTURE[256] TEX1 END P001 END T001 ENDFILE",
      "D3DTECHNIQUE T001 LODVALID 1 PASS P001 COLOROP[1 D3DTOP_ADD END P001 END T001 ENDFILE",
      "TECHNIQUE T001 LODVALID 1 PASS P001 Z_ALPHATEST maybe",
      "TECHNIQUE T001 LODVALID 1 PASS P001 Z_FOG true kFogModeExp 1 1 1",
      "TECHNIQUE T001 LODVALID 1 PASS P001 END P001",
      "TECHNIQUE T001 LODVALID 1 END T001",
      "PS2TECHNIQUE T001 LODVALID 1 END T002 ENDFILE",
      "PS2VERTEXSHADER PS21 { STREAM VPOS ENDFILE",
      std::string("PARAMETER ABCD\0ENDFILE", 22),
      "\x01\x02\xFF\xFE<<<<////}}}}ENDFILE",
      "<ABC",
      "LODSWITCH",
      "SETPARAMETER AB",
  };
  const Target kTargets[] = {Target::kExport, Target::kD3D, Target::kOgl, Target::kPS2,
                             Target::kNGC};
  for (const std::string& text : kCorpus) {
    SCOPED_TRACE(text);
    for (Target target : kTargets) {
      Held<ZCustomShader> shader = Make<ZCustomShader>();
      // For targets other than Direct3D the result is not checked; those parses only have to
      // return.
      const HRESULT hr = ParseText(text, target, shader);
      // The Direct3D import reads every block of these texts.
      if (target == Target::kD3D) {
        EXPECT_LT(hr, 0);
      }
    }
  }
}

TEST(ZEffectFileParser, EveryTruncationOfAFileFails) {
  // Every prefix of the sample, from empty to whole, is written to the same file and parsed by one
  // parser. This also exercises releasing the shader held after each failure.
  const std::string text = SampleEffect();
  TempFolder folder;
  ZEffectFileParser parser;
  const Target kTargets[] = {Target::kExport, Target::kD3D, Target::kOgl, Target::kPS2,
                             Target::kNGC};
  for (size_t length = 0; length <= text.size(); ++length) {
    const std::string path = folder.Write("cut.zef", text.substr(0, length));
    // Every length for the Direct3D import, a spread of them for the others.
    for (Target target : kTargets) {
      // The other targets run only at lengths 0, 13, 26 and so on, and at the full length.
      if (target != Target::kD3D && length % 13 != 0 && length != text.size()) continue;
      Held<ZCustomShader> shader = Make<ZCustomShader>();
      const HRESULT hr = ParseWith(parser, path, target, shader);
      // Only the full text succeeds, so even the prefix that lacks only the last character must
      // fail.
      if (length == text.size()) {
        EXPECT_EQ(hr, S_OK) << static_cast<int>(target);
      } else {
        EXPECT_LT(hr, 0) << "length " << length << " target " << static_cast<int>(target);
      }
    }
  }
}
