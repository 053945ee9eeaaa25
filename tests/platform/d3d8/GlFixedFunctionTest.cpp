// The fixed-function pipeline read back in pixels: culling, depth, blending,
// alpha test, lighting and the texture-stage combiners.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "GlFixture.h"

namespace d3d8test {
namespace {

using D3D8FixedFunction = GlDeviceTest;

// Each case draws one screen-space triangle in a given winding under a given cull mode, then reads
// a pixel inside it to see whether it survived. The point (5, 5) is inside the triangle because 5
// + 5 < 40.
TEST_F(D3D8FixedFunction, CullModesRemoveTheWindingTheyName) {
  Open(Windowed());
  PixelSetup();
  struct Case {
    DWORD cull;
    bool clockwise;
    bool drawn;
  };
  // Read the table as: NONE keeps both windings, CW removes the clockwise triangle, and CCW
  // removes the counter-clockwise one.
  const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_NONE, false, true}, {D3DCULL_CW, true, false},
                        {D3DCULL_CW, false, true},  {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false}};
  for (const Case& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    // Clockwise on the screen: top left, top right, bottom left.
    ColorVertex v[3] = {{0, 0, 0.5f, 0xFFFFFFFF}, {40, 0, 0.5f, 0xFFFFFFFF}, {0, 40, 0.5f, 0xFFFFFFFF}};
    // Swapping the second and third vertices reverses the winding while covering the same pixels,
    // so only the cull decision can change the result.
    if (!c.clockwise) std::swap(v[1], v[2]);
    device->SetVertexShader(kColorFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ColorVertex)), D3D_OK);
    EXPECT_EQ(Pixel(5, 5), c.drawn ? 0xFFFFFFFFu : 0xFF000000u) << "cull " << c.cull << " clockwise " << c.clockwise;
  }
}

// Each case clears depth, draws a green reference quad at z 0.6, then draws a red quad under the
// tested compare function. The pixel shows which quad won. One case instead compares a single quad
// against a cleared depth below 1.
TEST_F(D3D8FixedFunction, DepthTestFollowsTheFunctionAndTheViewportRange) {
  Open(Windowed());
  PixelSetup();
  struct Case {
    DWORD zfunc;
    float minZ, maxZ;
    float clearZ;
    float nearZ;     // the second quad's z
    bool secondWins;
  };
  const Case cases[] = {
      {D3DCMP_LESSEQUAL, 0, 1, 1.0f, 0.4f, true},  {D3DCMP_LESSEQUAL, 0, 1, 1.0f, 0.8f, false},
      {D3DCMP_GREATER, 0, 1, 1.0f, 0.8f, true},    {D3DCMP_ALWAYS, 0, 1, 1.0f, 0.9f, true},
      {D3DCMP_NEVER, 0, 1, 1.0f, 0.1f, false},     {D3DCMP_EQUAL, 0, 1, 1.0f, 0.6f, true},
      // Range 0.5..1: the first quad (z 0.6) lands at depth 0.8, the second
      // (z 0.4) at 0.7 and wins; with range 0..0.5 the clear depth 0.25
      // hides both unless it is farther.
      {D3DCMP_LESSEQUAL, 0.5f, 1, 1.0f, 0.4f, true}, {D3DCMP_LESS, 0, 0.5f, 0.25f, 0.4f, true},
  };
  for (const Case& c : cases) {
    D3DVIEWPORT8 viewport{0, 0, kSize, kSize, c.minZ, c.maxZ};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    // The previous case leaves its own compare function set. Restoring LESSEQUAL makes the green
    // reference quad pass against a cleared depth of 1 every time. After NEVER, for example, it
    // would not draw at all.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, c.clearZ, 0);
    // Only the 0..0.5 range case clears below 1. Its quad is compared against the cleared depth
    // alone, with no reference quad.
    if (c.clearZ < 1.0f) {
      // Behind the cleared depth: only the second quad is tested below.
      device->SetRenderState(D3DRS_ZFUNC, c.zfunc);
      Quad(0, 0, 16, 16, c.nearZ, 0xFFFF0000);
      // The quad's window depth is minZ + z × (maxZ − minZ). For the one case here that is 0 + 0.4
      // × 0.5 = 0.2, which is less than the clear depth 0.25, so red is expected.
      const bool visible = c.minZ + c.nearZ * (c.maxZ - c.minZ) < c.clearZ;
      EXPECT_EQ(Pixel(8, 8), visible ? 0xFFFF0000u : 0xFF000000u) << "range " << c.maxZ;
      continue;
    }
    Quad(0, 0, 16, 16, 0.6f, 0xFF00FF00);
    device->SetRenderState(D3DRS_ZFUNC, c.zfunc);
    // EQUAL only passes when the depths match exactly. For that case the second quad reuses the
    // reference quad's z of 0.6 instead of the table's nearZ.
    Quad(0, 0, 16, 16, c.zfunc == D3DCMP_EQUAL ? 0.6f : c.nearZ, 0xFFFF0000);
    DWORD expected = c.secondWins ? 0xFFFF0000u : 0xFF00FF00u;
    // NEVER rejects every fragment, so green stays whatever the table says.
    if (c.zfunc == D3DCMP_NEVER) expected = 0xFF00FF00u;
    EXPECT_EQ(Pixel(8, 8), expected) << "zfunc " << c.zfunc << " range " << c.minZ;
  }
  // With ZENABLE off nothing is tested.
  D3DVIEWPORT8 viewport{0, 0, kSize, kSize, 0, 1};
  device->SetViewport(&viewport);
  // A clear depth of 0 would reject a quad at 0.9 under the LESS function left over from the last
  // case. The blue pixel can only appear if depth testing is really off.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Quad(0, 0, 16, 16, 0.9f, 0xFF0000FF);
  EXPECT_EQ(Pixel(8, 8), 0xFF0000FFu);
}

// The blend cases draw an 8 × 8 quad over a clear of 0x40000080 and compare the pixel within
// Near's tolerance. The alpha test part follows with blending turned off.
TEST_F(D3D8FixedFunction, BlendingAndAlphaTest) {
  Open(Windowed());
  PixelSetup();
  struct Case {
    DWORD src, dst, op;
    DWORD source;
    DWORD expected;  // over a clear of 0x40 alpha, blue 0x80
  };
  // Trace of the first case: the source alpha 0x80 is about 0.5. Red is 0xFF × 0.5 = 0x80, blue is
  // 0x80 × 0.5 = 0x40, and alpha is 0x80 × 0.5 + 0x40 × 0.5 = 0x60. Other cases: REVSUBTRACT gives
  // destination minus source, e.g. blue 0x80 − 0x10 = 0x70. MAX takes the larger value per
  // channel. DESTALPHA scales 0xFF by 0x40/255, giving 0x40 in every channel.
  const Case cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x80FF0000, 0x60800040},
      {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80FF0000, 0x60800040},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x20200000, 0x60200080},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x10000010, 0x30000070},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0x10FF0010, 0x40FF0080},
      // Destination alpha is kept by the back buffer.
      {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFFFFFFFF, 0x40404040},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0xFF0000FF, 0x40000080},
  };
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (const Case& c : cases) {
    // The clear runs before every case, so each blend starts from the same destination and no
    // result builds on the previous one.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40000080, 1.0f, 0);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    device->SetRenderState(D3DRS_BLENDOP, c.op);
    Quad(0, 0, 8, 8, 0.5f, c.source);
    EXPECT_TRUE(Near(Pixel(4, 4), c.expected)) << "src " << c.src << " dst " << c.dst << " op " << c.op;
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // With reference 0x80 and GREATER, alpha 0x80 fails and 0x81 passes. Fragments exactly at the
  // boundary are therefore discarded.
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  Quad(0, 0, 8, 8, 0.5f, 0x80FFFFFF);
  Quad(8, 0, 16, 8, 0.5f, 0x81FFFFFF);
  EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
  // Blending is off here, so the passing fragment is written as-is, including its own alpha of
  // 0x81.
  EXPECT_EQ(Pixel(12, 4), 0x81FFFFFFu);
}

// An X8R8G8B8 back buffer stores no alpha, yet DESTALPHA must still act as a factor of 1 rather
// than the cleared 0x40.
TEST_F(D3D8FixedFunction, ABackBufferWithoutAlphaBlendsWithDestinationAlphaOne) {
  D3DPRESENT_PARAMETERS pp = Windowed();
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  Open(pp);
  PixelSetup();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40000080, 1.0f, 0);
  // The 0x40 alpha given to Clear is not kept; the missing channel reads back as 0xFF.
  EXPECT_EQ(Pixel(0, 0), 0xFF000080u);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  Quad(0, 0, 8, 8, 0.5f, 0x20FFFFFF);
  // Source 0x20FFFFFF × destination alpha 1 gives white colour. The alpha reads back as 0xFF, not
  // 0x20, because the buffer has no alpha channel.
  EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu);
}

TEST_F(D3D8FixedFunction, StencilMarksAndMasksAndFogFades) {
  Open(Windowed());
  PixelSetup();
  // The stencil starts at 0xFF everywhere, so pixels outside both marking quads match neither
  // reference value used below.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0xFF);
  // Mark the left half with 1 (REPLACE), writing no colour.
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  // A colour write mask of 0 lets the marking quads change only the stencil, leaving the target
  // black.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  Quad(0, 0, 8, 16, 0.5f, 0xFFFFFFFF);
  // Increment with wrap turns the cleared 0xFF of the right half into 0.
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  Quad(8, 0, 16, 16, 0.5f, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // The marking quads wrote depth 0.5. ALWAYS keeps the masked quads at the same depth from being
  // judged by that, so only the stencil decides. It also lets the second fog quad replace the
  // first.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  Quad(0, 0, 16, 16, 0.5f, 0xFFFF0000);  // stencil 1: the left half
  device->SetRenderState(D3DRS_STENCILREF, 0);
  Quad(0, 0, 16, 16, 0.5f, 0xFF00FF00);  // stencil 0: the right half
  EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(12, 4), 0xFF00FF00u);
  // x 20 lies outside both marking quads, where the stencil is still 0xFF. Both EQUAL passes (ref
  // 1 and ref 0) reject it, so it stays black.
  EXPECT_EQ(Pixel(20, 4), 0xFF000000u);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);

  // Linear table fog from 0 to 1: a quad at depth 0.5 takes half the fog
  // colour.
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  float start = 0.0f, end = 1.0f;
  DWORD bits;
  // FOGSTART and FOGEND take a float, but SetRenderState takes a DWORD, so the float's bits are
  // copied into one unchanged.
  std::memcpy(&bits, &start, 4);
  device->SetRenderState(D3DRS_FOGSTART, bits);
  std::memcpy(&bits, &end, 4);
  device->SetRenderState(D3DRS_FOGEND, bits);
  Quad(0, 0, 8, 8, 0.5f, 0xFFFF0000);
  // The linear fog factor is (end − depth) / (end − start) = (1 − 0.5) / 1 = 0.5. Half of red 0xFF
  // plus half of fog blue 0xFF gives 0x80 red and 0x80 blue.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF800080));
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  // Passing this test shows that disabling fog alone restores the plain red, with nothing else
  // changed.
  Quad(0, 0, 8, 8, 0.5f, 0xFFFF0000);
  EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
}

// Builds a rotation about the Y axis in the row-vector layout of D3DMATRIX, where a point is
// multiplied as v × M. For a point (x, y, z) this gives x' = x·cos + z·sin and z' = −x·sin +
// z·cos.
D3DMATRIX RotationY(float angle) {
  D3DMATRIX m{};
  m._11 = std::cos(angle);
  m._13 = -std::sin(angle);
  m._22 = 1;
  m._31 = std::sin(angle);
  m._33 = std::cos(angle);
  m._44 = 1;
  return m;
}

// One directional light is checked in several setups: through changed view and world matrices, fed
// by a vertex colour, switched off, and finally with state re-sent unchanged or toggled between
// draws.
TEST_F(D3D8FixedFunction, ADirectionalLightLightsThroughTheViewInForceAtDrawTime) {
  Open(Windowed());
  PixelSetup();
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
  D3DMATERIAL8 material{};
  material.Diffuse = {1.0f, 0.5f, 1.0f, 1.0f};
  material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  device->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
  // 60 degrees off the normal (0, 0, -1) of the quad, which faces the eye.
  light.Direction = {std::sin(1.0471976f), 0.0f, std::cos(1.0471976f)};
  light.Range = 10000.0f;
  ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
  struct Lit {
    float x, y, z, nx, ny, nz;
  };
  // Draws the same 8 × 8 untransformed quad, facing −z, each time. Only the device state differs
  // between calls.
  auto draw = [&] {
    const Lit v[4] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1},
                      {7.5f, -0.5f, 0.5f, 0, 0, -1},
                      {-0.5f, 7.5f, 0.5f, 0, 0, -1},
                      {7.5f, 7.5f, 0.5f, 0, 0, -1}};
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Lit)), D3D_OK);
  };
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  draw();
  // ambient 0.25 + diffuse 0.5 x cos 60 x material: red/blue 0.5, green 0.375.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF806080));
  // Turn the camera by 90 degrees and the object back by the same: the
  // quad's eye-space normal is unchanged, but the light, set earlier in
  // world space, now comes from the side and only the ambient remains.
  const D3DMATRIX view = RotationY(1.5707964f - 1.0471976f), world = RotationY(-(1.5707964f - 1.0471976f));
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_WORLD, &world);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  draw();
  // Only the ambient is left: 0x40 × the white material ambient, in every channel.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF404040));
  // A vertex colour feeds the diffuse material (COLOR1) by default.
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  struct LitColor {
    float x, y, z, nx, ny, nz;
    DWORD color;
  };
  const LitColor v[4] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF00FF00},
                         {7.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF00FF00},
                         {-0.5f, 7.5f, 0.5f, 0, 0, -1, 0xFF00FF00},
                         {7.5f, 7.5f, 0.5f, 0, 0, -1, 0xFF00FF00}};
  // The FVF now includes a diffuse colour, read from the DWORD that follows the normal in
  // LitColor.
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColor)), D3D_OK);
  // Green vertex colour × light 0.5 × cos 60 gives 0.25, plus the 0.25 ambient, making green 0x80.
  // Red and blue get the ambient 0x40 alone.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF408040));
  // With the light off only the ambient is left.
  device->LightEnable(0, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColor)), D3D_OK);
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF404040));
  // State given again unchanged is skipped, so a light changed while it is
  // off, or a state set back and forth between draws, must still reach the
  // next draw: the light now shines head-on at full strength.
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
  // The enable is sent twice, along with the unchanged material and ambient. A skipped duplicate
  // must still not lose the light change made while it was off.
  device->LightEnable(0, TRUE);
  device->LightEnable(0, TRUE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColor)), D3D_OK);
  // Head-on, full-strength light gives green 1 + 0.25 ambient, which clamps to 0xFF. Red and blue
  // stay at the ambient 0x40.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF40FF40));
  device->SetRenderState(D3DRS_AMBIENT, 0);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColor)), D3D_OK);
  // With lighting off, the vertex colour passes through unlit, whatever the ambient is.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF00FF00));
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0x00404040);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitColor)), D3D_OK);
  // Lighting and ambient were switched away and back between draws. The result must match the lit
  // draw before, so both restored states reach this draw.
  EXPECT_TRUE(Near(Pixel(4, 4), 0xFF40FF40));
}

// ---- Texture-stage combiners on a 2 x 2 texture ----------------------------------------------

struct Rgba {
  // Colour channels as floats on a 0..1 scale, so the expected combiner results can be computed
  // before clamping.
  float r, g, b, a;
};

// Splits an A8R8G8B8 DWORD into four channels, each divided by 255. For example, 0x80 becomes
// about 0.502.
Rgba FromArgb(DWORD c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// Each channel is clamped to 0..1 before it is scaled and rounded. Results of sums and
// differences, such as 1.2 or −0.3, therefore become 0xFF or 0, and 0.5 rounds to 0x80.
DWORD ToArgb(Rgba c) {
  auto byte = [](float v) { return static_cast<DWORD>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The texels are listed row by row: index i sits at column i % 2 and row i / 2.
const DWORD kTexels[4] = {0xFF000000, 0x80FF8040, 0x40204080, 0xC0FFFFFF};
constexpr DWORD kDiffuse = 0x80C08040;
constexpr DWORD kFactor = 0x40406080;

// One stage-0 setting together with its expected result. The single arg0 value is used for both
// the colour and alpha argument 0. It matters only to MULTIPLYADD and LERP.
struct CombinerCase {
  const char* name;
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, arg0;
  // Expected from texture t, diffuse d, factor f (current is d at stage 0).
  std::function<Rgba(Rgba t, Rgba d, Rgba f)> expected;
};

// Applies op to each of the four channels, alpha included. Cases that want a different alpha wrap
// the result in Mix.
Rgba Each(Rgba x, Rgba y, const std::function<float(float, float)>& op) {
  return {op(x.r, y.r), op(x.g, y.g), op(x.b, y.b), op(x.a, y.a)};
}

// The color part from `rgb`, the alpha from `alpha`.
Rgba Mix(Rgba rgb, Rgba alpha) { return {rgb.r, rgb.g, rgb.b, alpha.a}; }

// A managed 2 x 2 A8R8G8B8 texture of the texels, row by row; null when it
// cannot be made.
IDirect3DTexture8* TwoByTwo(IDirect3DDevice8* device, const DWORD texels[4]) {
  IDirect3DTexture8* texture = nullptr;
  // The texture is created with one level, so only level 0 is locked and filled below.
  if (device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
    texture->Release();
    return nullptr;
  }
  // Rows advance by the locked Pitch rather than by 8 bytes, since the pitch can be wider than two
  // texels.
  for (int i = 0; i < 4; ++i)
    std::memcpy(static_cast<BYTE*>(locked.pBits) + (i / 2) * locked.Pitch + (i % 2) * 4, &texels[i], 4);
  texture->UnlockRect(0);
  return texture;
}

// Each case sets up stage 0 only, draws an 8 × 8 textured quad with the diffuse kDiffuse, and
// checks each texel's block against its expected formula. Two multi-stage and untextured checks
// follow.
TEST_F(D3D8FixedFunction, StageCombinersOnATwoByTwoTexture) {
  Open(Windowed());
  PixelSetup();
  IDirect3DTexture8* texture = TwoByTwo(device, kTexels);
  ASSERT_NE(texture, nullptr);
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);

  // These lambdas are captured by reference into the cases' expected functions, which are called
  // only inside this test.
  auto mul = [](float a, float b) { return a * b; };
  auto add = [](float a, float b) { return a + b; };
  const CombinerCase cases[] = {
      {"default: modulate, alpha from the texture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, [&](Rgba t, Rgba d, Rgba) { return Mix(Each(t, d, mul), t); }},
      {"modulate both", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DTA_CURRENT, [&](Rgba t, Rgba d, Rgba) { return Each(t, d, mul); }},
      {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, D3DTA_CURRENT, [](Rgba, Rgba d, Rgba) { return d; }},
      {"modulate 2x with factor", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TFACTOR,
       D3DTA_CURRENT, D3DTA_CURRENT,
       [&](Rgba t, Rgba, Rgba f) { return Mix(Each(Each(t, f, mul), {2, 2, 2, 2}, mul), f); }},
      {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT,
       [&](Rgba t, Rgba d, Rgba) { return Each(t, d, add); }},
      {"add signed", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
       D3DTA_CURRENT, D3DTA_CURRENT,
       [&](Rgba t, Rgba d, Rgba) { return Mix(Each(Each(t, d, add), {-.5f, -.5f, -.5f, -.5f}, add), d); }},
      {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTA_CURRENT, [](Rgba t, Rgba d, Rgba) { return Rgba{t.r - d.r, t.g - d.g, t.b - d.b, t.a - d.a}; }},
      {"blend by texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba f) {
         return Rgba{f.r * t.a + d.r * (1 - t.a), f.g * t.a + d.g * (1 - t.a), f.b * t.a + d.b * (1 - t.a), t.a};
       }},
      {"blend by diffuse alpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
       D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba f) {
         return Rgba{t.r * d.a + f.r * (1 - d.a), t.g * d.a + f.g * (1 - d.a), t.b * d.a + f.b * (1 - d.a), d.a};
       }},
      {"blend by factor alpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba f) {
         return Rgba{t.r * f.a + d.r * (1 - f.a), t.g * f.a + d.g * (1 - f.a), t.b * f.a + d.b * (1 - f.a), t.a};
       }},
      {"add smooth", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba) {
         return Rgba{t.r + d.r * (1 - t.r), t.g + d.g * (1 - t.g), t.b + d.b * (1 - t.b), t.a};
       }},
      {"texture alpha premultiplied", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba) {
         return Rgba{t.r + d.r * (1 - t.a), t.g + d.g * (1 - t.a), t.b + d.b * (1 - t.a), t.a};
       }},
      {"modulate alpha, add colour", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba) { return Rgba{t.r + t.a * d.r, t.g + t.a * d.g, t.b + t.a * d.b, t.a}; }},
      {"modulate inverse colour, add alpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba) {
         return Rgba{(1 - t.r) * d.r + t.a, (1 - t.g) * d.g + t.a, (1 - t.b) * d.b + t.a, t.a};
       }},
      {"multiply add", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MULTIPLYADD, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, D3DTA_TFACTOR,
       [&](Rgba t, Rgba d, Rgba f) { return Each(f, Each(t, d, mul), add); }},
      {"lerp", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
       [](Rgba t, Rgba d, Rgba f) {
         return Rgba{f.r * t.r + (1 - f.r) * d.r, f.g * t.g + (1 - f.g) * d.g, f.b * t.b + (1 - f.b) * d.b,
                     f.a * t.a + (1 - f.a) * d.a};
       }},
      {"complement and alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE,
       D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba, Rgba) { return Rgba{1 - t.a, 1 - t.a, 1 - t.a, 1 - t.a}; }},
      {"dot product", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_CURRENT, D3DTA_CURRENT,
       [](Rgba t, Rgba d, Rgba) {
         // DOTPRODUCT3 maps each channel from 0..1 to −1..1 before taking the dot product of the
         // three colour channels. The expected result puts this dot product into alpha as well,
         // even though the alpha op selects the texture.
         const float dot = 4 * ((t.r - .5f) * (d.r - .5f) + (t.g - .5f) * (d.g - .5f) + (t.b - .5f) * (d.b - .5f));
         return Rgba{dot, dot, dot, dot};
       }},
      {"disabled: diffuse only", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE,
       D3DTA_CURRENT, D3DTA_CURRENT, [](Rgba, Rgba d, Rgba) { return d; }},
  };
  for (const CombinerCase& c : cases) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    // MULTIPLYADD computes arg0 + arg1 × arg2, and LERP computes arg0 × arg1 + (1 − arg0) × arg2.
    // Both cases use the factor as arg0; for every other op it is not read.
    device->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, c.arg0);
    DWORD passes = 0;
    // Every combination must validate before its pixels are checked. The name identifies the
    // failing case.
    EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK) << c.name;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    TexturedQuad(0, 0, 8, 8, kDiffuse);
    const std::vector<DWORD> pixels = Pixels();
    for (int i = 0; i < 4; ++i) {
      // Texel i covers a 4 x 4 block; read its middle.
      const int x = (i % 2) * 4 + 2, y = (i / 2) * 4 + 2;
      // Worked example for "modulate 2x with factor", texel 1 (0x80FF8040): t = (1, 0.502, 0.251)
      // and f = (0.251, 0.376, 0.502). Then 2·t·f = (0.502, 0.378, 0.252), giving 0x80, 0x60,
      // 0x40. The alpha comes from f: 0x40.
      const DWORD expected = ToArgb(c.expected(FromArgb(kTexels[i]), FromArgb(kDiffuse), FromArgb(kFactor)));
      // A tolerance of 3 allows for rounding between the float formulas and the rendered bytes.
      EXPECT_TRUE(Near(pixels[y * kSize + x], expected, 3)) << c.name << ", texel " << i;
    }
  }

  // A second stage modulates the first one's result by the factor; a stage
  // without a texture that reads the texture passes its input through.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Stage 1 reads CURRENT, which is stage 0's output (the texture alone here), and multiplies it
  // by the factor.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Stage 1 has no texture bound, yet its alpha argument names the texture. The expectation relies
  // on it passing stage 0's alpha through.
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  TexturedQuad(0, 0, 8, 8, kDiffuse);
  const Rgba t1 = FromArgb(kTexels[1]), f = FromArgb(kFactor);
  // (6, 2) is the middle of texel 1's block: the texel's colour times the factor, keeping the
  // texel's own alpha.
  EXPECT_TRUE(Near(Pixel(6, 2), ToArgb({t1.r * f.r, t1.g * f.g, t1.b * f.b, t1.a}), 3));
  // Without a texture, stage 0's modulate passes the diffuse colour on.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Stage 0 modulates texture by diffuse, but its texture is unbound next. The expectation relies
  // on the result being the diffuse alone, alpha included.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTexture(0, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  TexturedQuad(0, 0, 8, 8, kDiffuse);
  EXPECT_TRUE(Near(Pixel(2, 2), kDiffuse, 1));
  texture->Release();
}

// A point sprite spreads the whole texture over its square; a plain point
// takes the texel of its vertex's coordinates. The device gives the
// coordinate replacement to OpenGL only when the state changes, so the
// points are drawn on, off and on again, each after other draws.
TEST_F(D3D8FixedFunction, PointSpritesSpreadTheTextureWhenOnAndOnlyThen) {
  // 16 × 16 points with a four-colour texture, drawn with sprites on, off, on and on again. Each
  // point is followed by a small quad and two cull-mode changes, and all points are checked
  // together at the end.
  Open(Windowed());
  PixelSetup();
  const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirect3DTexture8* texture = TwoByTwo(device, texels);
  ASSERT_NE(texture, nullptr);
  device->SetTexture(0, texture);
  // POINTSIZE takes a float's bits in a DWORD, as the fog distances do.
  const float size = 16;
  DWORD sizeBits;
  std::memcpy(&sizeBits, &size, 4);
  device->SetRenderState(D3DRS_POINTSIZE, sizeBits);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);

  // Centres 32 pixels apart keep the 16-pixel squares from overlapping each other or the small
  // quad at 60..62.
  struct Step {
    bool sprites;
    int x, y;  // the point's centre
  } steps[] = {{true, 16, 16}, {false, 48, 16}, {true, 16, 48}, {true, 48, 48}};
  for (const Step& step : steps) {
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, step.sprites);
    // Other raster state set in between, as a state manager does.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The −0.5 offsets put the point's centre on the pixel grid. Its texture coordinate (0.25,
    // 0.25) lies in texel 0, which is the colour a plain point must show.
    const TexVertex point = {step.x - 0.5f, step.y - 0.5f, 0, 0xFFFFFFFF, 0.25f, 0.25f};
    device->SetVertexShader(kTexFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
    // An unrelated draw between points, so each next point must reapply its sprite state rather
    // than inherit the last draw's.
    Quad(60, 60, 62, 62, 0, 0xFF808080);
  }
  const std::vector<DWORD> pixels = Pixels();
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)]; };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "point at " << step.x << ", " << step.y);
    // Quadrants of the square, 4 pixels in from its centre.
    const DWORD seen[4] = {at(step.x - 4, step.y - 4), at(step.x + 3, step.y - 4), at(step.x - 4, step.y + 3),
                           at(step.x + 3, step.y + 3)};
    // Sampling 4 pixels into each quadrant of the square: a sprite shows texel i in quadrant i,
    // while a plain point shows texel 0 in all of them.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(seen[i], step.sprites ? texels[i] : texels[0])) << "quadrant " << i;
    // Ten pixels above the centre is outside a square that reaches 8 from it. That pixel must
    // equal the untouched corner pixel.
    EXPECT_EQ(at(step.x, step.y - 10), at(0, 0)) << "outside the square: the cleared background";
  }
  texture->Release();
}

// Untextured draws between textured ones, as a scene of textured quads
// and plain shapes draws them (the texture stays set, stage 0 is turned
// off): each draw, lit or not, gives exactly the pixels it gives alone.
TEST_F(D3D8FixedFunction, UntexturedDrawsBetweenTexturedOnesKeepTheirColours) {
  // The six quads sit side by side without overlap. Each is first drawn alone after a clear, then
  // all are drawn interleaved, and every pixel must be the same both ways.
  Open(Windowed());
  PixelSetup();
  IDirect3DTexture8* texture = TwoByTwo(device, kTexels);
  ASSERT_NE(texture, nullptr);
  device->SetTexture(0, texture);
  D3DMATERIAL8 material{};
  // A black diffuse material with an emissive colour makes a lit draw's result depend only on the
  // emissive, whatever its vertex colour.
  material.Diffuse = {0, 0, 0, 1};
  material.Emissive = {1, 0.6f, 0.2f, 1};
  device->SetMaterial(&material);

  // The quads start at 0, 8, 16, 24, 32 and 40, so the six 8-pixel-wide quads cover 0..48 with no
  // overlap.
  struct Draw {
    int x;  // left edge of the 8 x 8 quad
    bool textured, lit;
    DWORD color;
  } draws[] = {{8, false, false, 0xFF20A060}, {24, false, true, 0xFF808080}, {40, false, false, kDiffuse},
               {0, true, false, kDiffuse},    {16, true, true, kDiffuse},    {32, true, false, 0xFFFFFFFF}};
  // Lighting and the stage-0 op are set on every draw. The texture stays bound even for untextured
  // draws, which use the op DISABLE instead.
  auto draw = [&](const Draw& d) {
    device->SetRenderState(D3DRS_LIGHTING, d.lit);
    device->SetTextureStageState(0, D3DTSS_COLOROP, d.textured ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    if (d.textured) {
      TexturedQuad(d.x, 0, d.x + 8, 8, d.color);
    } else {
      Quad(d.x, 0, d.x + 8, 8, 0, d.color);
    }
  };
  // Alone: the untextured draws first, before any textured one.
  DWORD alone[std::size(draws)];
  // This loop runs in table order, so the untextured draws are measured before any textured draw
  // has happened.
  for (size_t i = 0; i < std::size(draws); ++i) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    draw(draws[i]);
    alone[i] = Pixel(draws[i].x + 2, 2);
  }
  EXPECT_EQ(alone[0], 0xFF20A060u) << "the vertex colour";
  // Emissive 1, 0.6, 0.2 × 255 gives 0xFF, 0x99, 0x33.
  EXPECT_TRUE(Near(alone[1], 0xFFFF9933, 1)) << "the material's emissive colour";
  EXPECT_EQ(alone[2], kDiffuse);

  // In turn: textured, untextured, textured lit, untextured lit, ...
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // This order alternates textured and untextured draws, and lit and unlit ones, so each draw
  // follows a state unlike its own.
  for (size_t i : {3, 0, 4, 1, 5, 2}) draw(draws[i]);
  // Each quad is read at the same pixel as when drawn alone. Any state leaking from the draw
  // before would change it.
  for (size_t i = 0; i < std::size(draws); ++i)
    EXPECT_EQ(Pixel(draws[i].x + 2, 2), alone[i]) << "the draw at x " << draws[i].x;
  texture->Release();
}

}  // namespace
}  // namespace d3d8test
