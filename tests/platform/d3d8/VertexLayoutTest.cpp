/*
 * Checks the Direct3D 8 vertex layout code against hand-computed layouts. LayoutFromFvf turns a
 * flexible vertex format into stream-0 elements, a byte size and a pretransformed flag.
 * LayoutFromDeclaration walks a vertex shader declaration's tokens into elements over several
 * streams, plus constant register values. Both must refuse malformed input with
 * D3DERR_INVALIDCALL. VertexCountOf maps primitive counts to vertex counts, and ValidateStage
 * reports the first texture stage setting the combiner cannot express; each test builds its own
 * layout or state array, so nothing is shared between tests.
 */
#include <gtest/gtest.h>

#include "Combiner.h"
#include "VertexLayout.h"
#include "win/d3d8.h"

using namespace zwin_d3d8;

namespace {

// One flexible format with the stride, pretransformed flag and elements it must produce, listed in
// the order the format's bits lay them out.
struct FvfCase {
  DWORD fvf;
  DWORD size;
  bool pretransformed;
  std::vector<VertexElement> elements;  // stream 0
};

// Offsets accumulate in format order. In the NORMAL, PSIZE, TEX2 case the position takes 12 bytes,
// the normal 12 at offset 12 and the point size 4 at 24. Texture set 0, sized to one float, sits
// at 28 and set 1, sized to four floats, at 32, giving 48. In the blend case XYZB3 leaves two
// float weights after the position, and LASTBETA_UBYTE4 turns the third value into four byte
// indices at offset 20, so 24 bytes.
TEST(D3D8VertexLayout, FlexibleFormatsLayOutTheirElementsInOrder) {
  const std::vector<FvfCase> cases = {
      {D3DFVF_XYZ, 12, false, {{0, 0, D3DVSDT_FLOAT3, D3DVSDE_POSITION}}},
      {D3DFVF_XYZ | D3DFVF_TEX1, 20, false,
       {{0, 0, D3DVSDT_FLOAT3, D3DVSDE_POSITION}, {0, 12, D3DVSDT_FLOAT2, D3DVSDE_TEXCOORD0}}},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24, false,
       {{0, 0, D3DVSDT_FLOAT3, D3DVSDE_POSITION},
        {0, 12, D3DVSDT_D3DCOLOR, D3DVSDE_DIFFUSE},
        {0, 16, D3DVSDT_FLOAT2, D3DVSDE_TEXCOORD0}}},
      {D3DFVF_XYZRHW | D3DFVF_SPECULAR, 20, true,
       {{0, 0, D3DVSDT_FLOAT4, D3DVSDE_POSITION}, {0, 16, D3DVSDT_D3DCOLOR, D3DVSDE_SPECULAR}}},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1), 48,
       false,
       {{0, 0, D3DVSDT_FLOAT3, D3DVSDE_POSITION},
        {0, 12, D3DVSDT_FLOAT3, D3DVSDE_NORMAL},
        {0, 24, D3DVSDT_FLOAT1, D3DVSDE_PSIZE},
        {0, 28, D3DVSDT_FLOAT1, D3DVSDE_TEXCOORD0},
        {0, 32, D3DVSDT_FLOAT4, D3DVSDE_TEXCOORD1}}},
      // Three blend values, the last holding four indices.
      {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4, 24, false,
       {{0, 0, D3DVSDT_FLOAT3, D3DVSDE_POSITION},
        {0, 12, D3DVSDT_FLOAT2, D3DVSDE_BLENDWEIGHT},
        {0, 20, D3DVSDT_UBYTE4, D3DVSDE_BLENDINDICES}}},
  };
  for (const FvfCase& c : cases) {
    // Tags every failure inside the loop with the format in hex, since one test runs all the
    // cases.
    SCOPED_TRACE(testing::Message() << "fvf 0x" << std::hex << c.fvf);
    VertexLayout layout;
    ASSERT_EQ(LayoutFromFvf(c.fvf, &layout), D3D_OK);
    EXPECT_EQ(layout.streamBytes[0], c.size);
    EXPECT_EQ(layout.pretransformed, c.pretransformed);
    // Asserted rather than expected, so the element loop below never indexes past the shorter
    // list.
    ASSERT_EQ(layout.elements.size(), c.elements.size());
    for (size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_EQ(layout.elements[i].offset, c.elements[i].offset) << i;
      EXPECT_EQ(layout.elements[i].type, c.elements[i].type) << i;
      EXPECT_EQ(layout.elements[i].reg, c.elements[i].reg) << i;
    }
  }
}

// Refused inputs include no bits at all, elements with no position, a reserved bit, and a size
// given for texture set 2 while TEX1 declares only one set.
TEST(D3D8VertexLayout, BrokenFlexibleFormatsAreRefused) {
  for (DWORD fvf : {DWORD{0}, D3DFVF_NORMAL | D3DFVF_DIFFUSE, D3DFVF_XYZ | D3DFVF_RESERVED0, D3DFVF_XYZ | 0x900u,
                    D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(2)}) {
    VertexLayout layout;
    EXPECT_EQ(LayoutFromFvf(fvf, &layout), D3DERR_INVALIDCALL) << std::hex << fvf;
  }
}

TEST(D3D8VertexLayout, DeclarationsSpreadRegistersOverStreamsAndKeepConstants) {
  const float half = 0.5f;
  DWORD halfBits;
  // Constant data in a declaration is raw float bits, so 0.5 is copied into a DWORD rather than
  // converted.
  std::memcpy(&halfBits, &half, 4);
  const DWORD declaration[] = {
      D3DVSD_STREAM(0),
      D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
      D3DVSD_SKIP(1),
      D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
      D3DVSD_STREAM(1),
      D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR),
      D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
      D3DVSD_CONST(4, 1), halfBits, 0, 0, halfBits,
      D3DVSD_END(),
  };
  // Pins what the macros produce: the register number in the low bits, the data type from bit 16
  // and the token kind in the top bits. Here FLOAT3 is 2 and TEXCOORD0 is register 7 with type
  // FLOAT2 = 1.
  EXPECT_EQ(declaration[1], 0x40020000u);
  EXPECT_EQ(declaration[6], 0x40010007u);
  VertexLayout layout;
  size_t tokens = 0;
  ASSERT_EQ(LayoutFromDeclaration(declaration, &layout, &tokens), D3D_OK);
  // The reported count covers every word consumed, the END token and the constant's four data
  // words included, which is 12 here.
  EXPECT_EQ(tokens, std::size(declaration));
  // Stream 0 has the position FLOAT3 at 0, SKIP(1) moving past one DWORD to 16, and the normal
  // running to 28. Stream 1 restarts at 0: colour takes 4 bytes and TEXCOORD0 follows at 4 as two
  // floats, ending at 12.
  ASSERT_EQ(layout.elements.size(), 4u);
  EXPECT_EQ(layout.Find(D3DVSDE_NORMAL)->offset, 16u);  // after the skipped word
  EXPECT_EQ(layout.Find(D3DVSDE_DIFFUSE)->stream, 1u);
  EXPECT_EQ(layout.Find(D3DVSDE_TEXCOORD0)->offset, 4u);
  EXPECT_EQ(layout.streamBytes[0], 28u);
  EXPECT_EQ(layout.streamBytes[1], 12u);
  ASSERT_EQ(layout.constants.size(), 1u);
  EXPECT_EQ(layout.constants[0].index, 4u);
  EXPECT_EQ(layout.constants[0].value[0], 0.5f);
  EXPECT_EQ(layout.constants[0].value[3], 0.5f);
  // No blend weight or blend index register is declared, so blending is reported off.
  EXPECT_FALSE(layout.UsesBlending());
}

TEST(D3D8VertexLayout, BrokenDeclarationsAreRefused) {
  const std::vector<std::vector<DWORD>> cases = {
      {D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()},                       // no stream
      {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, 9), D3DVSD_END()},                  // unknown type
      {D3DVSD_STREAM(0), D3DVSD_REG(17, D3DVSDT_FLOAT3), D3DVSD_END()},                   // unknown register
      {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()},
      {D3DVSD_STREAM_TESS(), D3DVSD_TESSUV(7), D3DVSD_END()},                              // tessellator
      {D3DVSD_STREAM(0), D3DVSD_CONST(95, 2), 0, 0, 0, 0, 0, 0, 0, 0, D3DVSD_END()},      // beyond c95
      {D3DVSD_STREAM(0), D3DVSD_CONST(0, 1), 0, D3DVSD_END()},                             // cut short
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    VertexLayout layout;
    EXPECT_EQ(LayoutFromDeclaration(cases[i].data(), &layout, nullptr), D3DERR_INVALIDCALL) << i;
  }
  // No end token within the limit: refused without reading further.
  std::vector<DWORD> endless(kMaxDeclarationTokens + 8, D3DVSD_NOP());
  VertexLayout layout;
  EXPECT_EQ(LayoutFromDeclaration(endless.data(), &layout, nullptr), D3DERR_INVALIDCALL);
}

// Counts follow from topology: lists need n, 2n or 3n vertices, a line strip n+1, triangle strips
// and fans n+2. An unknown type gives 0.
TEST(D3D8VertexLayout, PrimitiveCountsGiveVertexCounts) {
  EXPECT_EQ(VertexCountOf(D3DPT_POINTLIST, 5), 5u);
  EXPECT_EQ(VertexCountOf(D3DPT_LINELIST, 5), 10u);
  EXPECT_EQ(VertexCountOf(D3DPT_LINESTRIP, 2), 3u);
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLELIST, 2), 6u);
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLESTRIP, 3), 5u);
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLEFAN, 3), 5u);
  EXPECT_EQ(VertexCountOf(static_cast<D3DPRIMITIVETYPE>(7), 3), 0u);
}

// One texture stage's colour and alpha settings and the HRESULT ValidateStage must return for
// them; alpha argument 2 and both ARG0 slots are fixed by the loop.
struct StageCase {
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, resultArg;
  HRESULT expected;
};

// BUMPENVMAP and PREMODULATE have no combiner form, SPECULAR and TEMP are refused as arguments,
// and TEMP as the result target is reported as a colour argument fault.
TEST(D3D8StageValidation, OperationsWithoutACombinerAreReported) {
  const std::vector<StageCase> cases = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3D_OK},
      {D3DTOP_LERP, D3DTA_TEXTURE | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE, D3DTA_TFACTOR, D3DTOP_ADD,
       D3DTA_DIFFUSE, D3DTA_CURRENT, D3D_OK},
      {D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DERR_UNSUPPORTEDCOLOROPERATION},
      {D3DTOP_PREMODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DERR_UNSUPPORTEDCOLOROPERATION},
      {D3DTOP_MODULATE, D3DTA_SPECULAR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DERR_UNSUPPORTEDCOLORARG},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEMP, D3DTA_CURRENT,
       D3DERR_UNSUPPORTEDALPHAARG},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE,
       D3DTA_CURRENT, D3DERR_UNSUPPORTEDALPHAOPERATION},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TEMP,
       D3DERR_UNSUPPORTEDCOLORARG},
      // An argument the operation does not read is not looked at.
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_SPECULAR, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3D_OK},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Indexed by D3DTSS_ values; every state not set below stays zero.
    DWORD states[32] = {};
    states[D3DTSS_COLOROP] = cases[i].colorOp;
    states[D3DTSS_COLORARG1] = cases[i].colorArg1;
    states[D3DTSS_COLORARG2] = cases[i].colorArg2;
    states[D3DTSS_ALPHAOP] = cases[i].alphaOp;
    states[D3DTSS_ALPHAARG1] = cases[i].alphaArg1;
    states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // LERP in the second case reads a third operand from COLORARG0, so both ARG0 slots get
    // CURRENT, an argument the combiner accepts.
    states[D3DTSS_COLORARG0] = states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    states[D3DTSS_RESULTARG] = cases[i].resultArg;
    EXPECT_EQ(ValidateStage(states), cases[i].expected) << i;
  }
}

}  // namespace
