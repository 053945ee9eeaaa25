// Vertex shaders assembled from text and drawn by the Direct3D 8 layer on
// a real OpenGL context (offscreen SDL driver).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "win/d3dx8.h"

namespace {

using d3d8test::ColorVertex;
using d3d8test::kColorFvf;
using d3d8test::Near;

class D3DXGlShader : public d3d8test::GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    Open(Windowed());
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }

  // Assembles `text` and creates a shader reading position (v0) and diffuse
  // colour (v5) from stream 0, its `def` constants first in the declaration.
  DWORD Shader(const std::string& text) {
    ID3DXBuffer* constants = nullptr;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, &constants, &code, &errors);
    EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "") << text;
    if (FAILED(hr)) return 0;
    std::vector<DWORD> declaration(constants->GetBufferSize() / 4);
    if (!declaration.empty()) std::memcpy(declaration.data(), constants->GetBufferPointer(), declaration.size() * 4);
    for (DWORD token : {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_END()})
      declaration.push_back(token);
    DWORD handle = 0;
    EXPECT_EQ(device->CreateVertexShader(declaration.data(), static_cast<const DWORD*>(code->GetBufferPointer()),
                                         &handle, 0),
              D3D_OK)
        << ZwinD3D8LastShaderError() << "\n" << text;
    constants->Release();
    code->Release();
    return handle;
  }

  void Draw(DWORD shader, const ColorVertex* vertices, UINT triangles, D3DPRIMITIVETYPE type) {
    ASSERT_EQ(device->SetVertexShader(shader), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(type, triangles, vertices, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
  }

  // The whole viewport in clip space.
  void FullQuad(DWORD shader, DWORD color = 0xFFFFFFFF) {
    const ColorVertex quad[4] = {{-1, 1, 0.5f, color}, {1, 1, 0.5f, color}, {-1, -1, 0.5f, color}, {1, -1, 0.5f, color}};
    Draw(shader, quad, 2, D3DPT_TRIANGLESTRIP);
  }

  void Clear(DWORD color) { ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK); }
};

// Clip-space vertices drawn with identity transforms by the fixed function
// and by "mov oPos, v0 / mov oD0, v5" land on the same pixels with the same
// colours.
TEST_F(D3DXGlShader, APassThroughShaderDrawsTheFixedFunctionTriangle) {
  const ColorVertex triangle[3] = {
      {-0.83f, -0.71f, 0.25f, 0xFFFF0000}, {0.91f, -0.37f, 0.5f, 0xFF00FF00}, {-0.12f, 0.88f, 0.75f, 0xFF0000FF}};
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) device->SetTransform(t, &identity);

  Clear(0xFF000000);
  Draw(kColorFvf, triangle, 1, D3DPT_TRIANGLELIST);
  const std::vector<DWORD> fixed = Pixels();

  const DWORD shader = Shader("vs.1.1\nmov oPos, v0\nmov oD0, v5\n");
  ASSERT_NE(shader, 0u);
  Clear(0xFF000000);
  Draw(shader, triangle, 1, D3DPT_TRIANGLELIST);
  const std::vector<DWORD> programmed = Pixels();

  // The fixed function draws as before after the shader.
  Clear(0xFF000000);
  Draw(kColorFvf, triangle, 1, D3DPT_TRIANGLELIST);
  const std::vector<DWORD> again = Pixels();

  size_t covered = 0, differing = 0;
  for (size_t i = 0; i < fixed.size(); ++i) {
    if (fixed[i] != 0xFF000000) ++covered;
    if (programmed[i] != fixed[i] || again[i] != fixed[i]) ++differing;
  }
  EXPECT_GT(covered, fixed.size() / 4);
  EXPECT_LT(covered, fixed.size() * 3 / 4);
  EXPECT_EQ(differing, 0u);
}

// m4x4 with def rows scales x and y by one half and moves the quad by
// (0.27, 0.03) in clip space: it covers screen x 24.64 to 56.64 and y 15.04
// to 47.04, so pixels 25 to 56 and 16 to 47 (no edge through a centre).
TEST_F(D3DXGlShader, DefConstantsSwizzlesAndAMatrixMacroPlaceAndColour) {
  const DWORD shader = Shader(
      "vs.1.1\n"
      "def c0, 0.5, 0, 0, 0.27\n"
      "def c1, 0, 0.5, 0, 0.03\n"
      "def c2, 0, 0, 1, 0\n"
      "def c3, 0, 0, 0, 1\n"
      "def c4, 0.25, 0.5, 1.0, 0.75\n"
      "m4x4 oPos, v0, c0\n"
      "mov oD0, c4.zyxw\n");
  ASSERT_NE(shader, 0u);
  Clear(0xFF000000);
  FullQuad(shader);
  const DWORD colour = 0xBFFF8040;  // (1, 0.5, 0.25, 0.75)
  struct Probe {
    int x, y;
    DWORD expected;
  };
  const Probe probes[] = {{25, 16, colour}, {56, 47, colour}, {40, 30, colour}, {24, 30, 0xFF000000},
                          {57, 30, 0xFF000000}, {40, 15, 0xFF000000}, {40, 48, 0xFF000000}, {5, 5, 0xFF000000}};
  const std::vector<DWORD> pixels = Pixels();
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(pixels[static_cast<size_t>(p.y) * width + p.x], p.expected)) << p.x << ", " << p.y;
}

// Each shader computes a colour from its own constants; the whole viewport
// shows it.
TEST_F(D3DXGlShader, InstructionsComputeWhatDirect3DComputes) {
  struct Case {
    const char* body;
    DWORD expected;  // 0xAARRGGBB of (x, y, z, w) = (r, g, b, a)
  };
  const Case cases[] = {
      {"mov r0, c4\nadd oD0, r0.wzyx, -c4.x", 0x0080BF40},
      {"def c5, 2, 0, 0, 0\ndef c8, 0, 1, 0, 1\nmov a0.x, c5.x\nmov oD0, c[a0.x + 6]", 0xFF00FF00},
      {"def c5, 2.75, 0, 0, 0\ndef c72, 1, 0, 1, 1\nmov a0.x, c5.x\nmov oD0, c[a0.x + 70]", 0xFFFF00FF},
      {"def c10, 0, 1, 0, 0\ndef c11, 0, 0, 1, 0\ndef c12, 1, 0, 0, 0\nmov r1, c4\nm3x3 r0.xyz, r1, c10\n"
       "mov r0.w, c4.w\nmov oD0, r0",
       0xBF80FF40},
      {"def c13, 4, 0.25, 16, 2\nrcp oD0, c13.x", 0x40404040},
      {"def c13, 4, 0.25, 16, 2\nrsq oD0, c13.x", 0x80808080},
      {"def c13, 4, 0.25, 16, 2\nexp oD0, -c13.w", 0x40404040},
      {"def c14, 1.5, 0, 0, 0\nexpp oD0, c14.x", 0xFFFF80FF},
      {"def c13, 4, 0.25, 16, 2\ndef c15, 0.25, 0.5, 0, 0\nlog r0, c13.y\nmul oD0, r0, -c15.x", 0x80808080},
      {"def c13, 4, 0.25, 16, 2\ndef c15, 0.25, 0.5, 0, 0\nlogp r0, c13.z\nmul oD0, r0, c15.x", 0x40FF40FF},
      {"def c16, 0.5, 0.5, 0, 2\nlit oD0, c16", 0xFFFF8040},
      {"def c17, 0, 0.5, 0.5, 0\ndef c18, 0, 0.5, 0, 0.25\nmov r1, c18\ndst oD0, c17, r1", 0x40FF4080},
      {"def c19, 1.25, -0.25, 2.5, 3.75\nfrc oD0, c19", 0xBF40BF80},
      {"def c19, 1.25, -0.25, 2.5, 3.75\ndef c20, 2, 0, 2, 4\nmov r1, c19\nslt oD0, r1, c20", 0xFFFFFF00},
      {"def c19, 1.25, -0.25, 2.5, 3.75\ndef c20, 2, 0, 2, 4\nmov r1, c19\nsge oD0, r1, c20", 0x000000FF},
      {"mov r1, c4\nmin oD0, r1, c4.wzyx", 0x40408080},
      {"mov r1, c4\nmax oD0, r1, c4.wzyx", 0xBFBFFFFF},
      {"def c21, 1, 0, 0.5, 9\nmov r1, c4\ndp3 oD0, r1, c21", 0xBFBFBFBF},
      {"def c22, 0, 0, 0, 1\nmov r1, c4\ndp4 oD0, r1, c22", 0xBFBFBFBF},
      {"def c15, 0.25, 0.5, 0, 0\nmov r1, c4\nmad oD0, r1, c15.x, c15.y", 0xAF8F9FBF},
      {"mov r1, c4\nsub r0, r1, c4.y\nmul oD0, r0, -r0.x", 0x10000020},
      {"mov oD0, v5.zyxw", 0xFF804020},
  };
  for (const Case& c : cases) {
    const DWORD shader = Shader(std::string("vs.1.1\ndef c4, 0.25, 0.5, 1.0, 0.75\nmov oPos, v0\n") + c.body + "\n");
    if (!shader) continue;
    Clear(0x00123456);
    FullQuad(shader, 0xFF204080);
    EXPECT_TRUE(Near(Pixel(32, 32), c.expected)) << c.body;
  }
}

// Constants set by the caller reach the program; SetVertexShader loads the
// declaration's constants over them, and a later SetVertexShaderConstant
// overrides those until the shader is set again.
TEST_F(D3DXGlShader, SetVertexShaderConstantFeedsTheProgram) {
  const DWORD shader = Shader("vs.1.1\ndef c5, 0, 1, 0, 1\nm4x4 oPos, v0, c0\nmov r0, c4\nadd oD0, r0, c5\n");
  ASSERT_NE(shader, 0u);
  const float matrix[4][4] = {{0.5f, 0, 0, 0.27f}, {0, 0.5f, 0, 0.03f}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const float red[4] = {1, 0, 0, 0};
  const float blue[4] = {0, 0, 1, 1};
  ASSERT_EQ(device->SetVertexShaderConstant(0, matrix, 4), D3D_OK);
  ASSERT_EQ(device->SetVertexShaderConstant(4, red, 1), D3D_OK);

  struct Step {
    bool setShaderAgain;
    const float* c5;  // set after the shader, or null
    DWORD expected;
  };
  const Step steps[] = {{true, nullptr, 0xFFFFFF00}, {false, blue, 0xFFFF00FF}, {true, nullptr, 0xFFFFFF00}};
  for (const Step& step : steps) {
    if (step.setShaderAgain) {
      ASSERT_EQ(device->SetVertexShader(shader), D3D_OK);
    }
    if (step.c5) {
      ASSERT_EQ(device->SetVertexShaderConstant(5, step.c5, 1), D3D_OK);
    }
    Clear(0xFF000000);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    const ColorVertex quad[4] = {{-1, 1, 0.5f, 0}, {1, 1, 0.5f, 0}, {-1, -1, 0.5f, 0}, {1, -1, 0.5f, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<DWORD> pixels = Pixels();
    EXPECT_TRUE(Near(pixels[30 * width + 40], step.expected));
    EXPECT_TRUE(Near(pixels[30 * width + 10], 0xFF000000));
  }

  EXPECT_EQ(device->SetVertexShaderConstant(95, red, 1), D3D_OK);
  EXPECT_EQ(device->SetVertexShaderConstant(95, matrix, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetVertexShaderConstant(96, red, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetVertexShaderConstant(0, nullptr, 1), D3DERR_INVALIDCALL);
}

TEST_F(D3DXGlShader, AFunctionTheTranslatorRefusesFailsCreation) {
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  const DWORD function[] = {0xFFFE0101, 0x1, 0x900F0000, 0x90E40000, 0x0000FFFF};
  DWORD handle = 0;
  EXPECT_EQ(device->CreateVertexShader(declaration, function, &handle, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(ZwinD3D8LastShaderError(), "token 2: register type 1 number 0 cannot be written");
}

}  // namespace
