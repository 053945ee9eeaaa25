// Resources on the OpenGL device: streams, index buffers, locks that change
// the next frame, every texture format, and validation.
#include <cstring>

#include "Formats.h"
#include "GlFixture.h"

namespace d3d8test {
namespace {

using D3D8Resources = GlDeviceTest;

// Locks the whole buffer (offset 0 and size 0 select all of it), copies `bytes` from `data` and
// unlocks, so the buffer must hold at least `bytes`.
template <class T>
void Fill(IDirect3DVertexBuffer8* vb, const T* data, size_t bytes) {
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, data, bytes);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
}

// Builds a 2 by 2 texture with one level from four texels packed row by row, `bytesPerTexel` bytes
// each. It returns nullptr if creation fails. Otherwise the caller owns the returned reference and
// must Release it.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, D3DFORMAT format, D3DPOOL pool, const void* texels,
                               UINT bytesPerTexel) {
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, format, pool, &texture), D3D_OK);
  if (!texture) return nullptr;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Rows are copied one at a time because the locked pitch can be wider than a packed row. With 4
  // bytes per texel, source rows start at bytes 0 and 8 and each row copies 8 bytes to pBits plus
  // row times Pitch.
  for (int row = 0; row < 2; ++row)
    std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch,
                static_cast<const BYTE*>(texels) + row * 2 * bytesPerTexel, 2 * bytesPerTexel);
  texture->UnlockRect(0);
  return texture;
}

// Positions come from stream 0, and colour plus texture coordinates from stream 1. Each expected
// pixel is its texel scaled by the vertex grey 0x80, so red 0xFFFF0000 reads back as 0xFF800000.
TEST_F(D3D8Resources, ATexturedVertexColouredQuadFromTwoStreamsAndAnIndexBuffer) {
  Open(Windowed());
  PixelSetup();
  // Stream 0 carries a FLOAT3 of 12 bytes, which is why stream 0 is bound with stride 12. Stream 1
  // carries a D3DCOLOR then a FLOAT2, in the same order as the fields of Second.
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_STREAM(1),
                               D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR),
                               D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()};
  DWORD shader = 0;
  ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &shader, 0), D3D_OK);
  // Corners at -0.5 and 15.5 cover a 16 by 16 pixel square, so each of the 2 by 2 texels spans an
  // 8 by 8 block of pixels.
  const float positions[4][3] = {{-0.5f, -0.5f, 0.5f}, {15.5f, -0.5f, 0.5f}, {-0.5f, 15.5f, 0.5f}, {15.5f, 15.5f, 0.5f}};
  struct Second {
    DWORD color;
    float u, v;
  };
  const Second second[4] = {{0xFF808080, 0, 0}, {0xFF808080, 1, 0}, {0xFF808080, 0, 1}, {0xFF808080, 1, 1}};
  // Two triangles share the edge from vertex 1 to vertex 2. The values are 16-bit to match
  // D3DFMT_INDEX16.
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  IDirect3DVertexBuffer8* vb0 = nullptr;
  IDirect3DVertexBuffer8* vb1 = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof(positions), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb0), D3D_OK);
  ASSERT_EQ(device->CreateVertexBuffer(sizeof(second), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb1), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(sizeof(indices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
            D3D_OK);
  Fill(vb0, positions, sizeof(positions));
  Fill(vb1, second, sizeof(second));
  BYTE* p = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, indices, sizeof(indices));
  ib->Unlock();
  const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IDirect3DTexture8* texture = MakeTexture(device, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texels, 4);
  ASSERT_TRUE(texture);

  device->SetVertexShader(shader);
  device->SetStreamSource(0, vb0, 12);
  device->SetStreamSource(1, vb1, sizeof(Second));
  device->SetIndices(ib, 0);
  device->SetTexture(0, texture);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  // The draw uses vertices 0 to 3 starting at index 0 and makes two triangles from the six
  // indices.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  const std::vector<DWORD> pixels = Pixels();
  // The pixel at row 4, column 4 sits in the top-left 8 by 8 block, which samples texel 0. Row 16
  // lies just outside the quad and keeps the clear colour.
  EXPECT_TRUE(Near(pixels[4 * kSize + 4], 0xFF800000));
  EXPECT_TRUE(Near(pixels[4 * kSize + 12], 0xFF008000));
  EXPECT_TRUE(Near(pixels[12 * kSize + 4], 0xFF000080));
  EXPECT_TRUE(Near(pixels[12 * kSize + 12], 0xFF808080));
  EXPECT_EQ(pixels[16 * kSize + 16], 0xFF000000u);
  vb0->Release();
  vb1->Release();
  ib->Release();
  texture->Release();
}

// The first pass draws red, then rewrites the buffer's colours to green. The second pass draws the
// same buffer again and must show green.
TEST_F(D3D8Resources, ALockedAndRewrittenBufferChangesTheNextFrame) {
  Open(Windowed());
  PixelSetup();
  ColorVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 0xFFFF0000},
                         {7.5f, -0.5f, 0.5f, 0xFFFF0000},
                         {-0.5f, 7.5f, 0.5f, 0xFFFF0000},
                         {7.5f, 7.5f, 0.5f, 0xFFFF0000}};
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, kColorFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  Fill(vb, quad, sizeof(quad));
  device->SetVertexShader(kColorFvf);
  device->SetStreamSource(0, vb, sizeof(ColorVertex));
  // Each iteration's value is the colour expected from the buffer's contents at that point: red
  // first, then the green written at the end of the first pass.
  for (DWORD color : {0xFFFF0000u, 0xFF00FF00u}) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    device->EndScene();
    // (3,3) lies inside the quad, which spans pixels 0 to 7.
    EXPECT_EQ(Pixel(3, 3), color);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Rewrite the colours of the buffer in place.
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    for (int i = 0; i < 4; ++i) {
      const DWORD green = 0xFF00FF00;
      // Only the colour field of each vertex is overwritten; the positions stay as Fill wrote
      // them.
      std::memcpy(data + i * sizeof(ColorVertex) + offsetof(ColorVertex, color), &green, 4);
    }
    vb->Unlock();
  }
  vb->Release();
}

// `bytes` is the size of one texel. Only the first 4 times `bytes` entries of `texels` are used;
// with A8 that is four single bytes.
struct FormatCase {
  D3DFORMAT format;
  UINT bytes;
  BYTE texels[16];
};

TEST_F(D3D8Resources, EveryTextureFormatReadsBackAsItsTexels) {
  Open(Windowed());
  PixelSetup();
  const FormatCase cases[] = {
      {D3DFMT_A8R8G8B8, 4, {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0xC0, 0x00, 0xFF, 0x00, 0xFF, 1, 2, 3, 4}},
      {D3DFMT_X8R8G8B8, 4, {0x10, 0x20, 0x30, 0x00, 0xFF, 0x00, 0x80, 0x12, 0x00, 0xFF, 0x00, 0xFF, 1, 2, 3, 4}},
      {D3DFMT_R5G6B5, 2, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x55, 0xAA}},
      {D3DFMT_X1R5G5B5, 2, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x80, 0x55, 0x2A}},
      {D3DFMT_A1R5G5B5, 2, {0x00, 0x7C, 0xE0, 0x83, 0x1F, 0x80, 0x55, 0x2A}},
      {D3DFMT_A4R4G4B4, 2, {0x21, 0x43, 0x0F, 0xF0, 0xF0, 0x0F, 0xFF, 0x80}},
      {D3DFMT_X4R4G4B4, 2, {0x21, 0x43, 0x0F, 0xF0, 0xF0, 0x0F, 0xFF, 0x80}},
      {D3DFMT_A8, 1, {0x00, 0x40, 0x80, 0xFF}},
  };
  // SELECTARG1 with the default first argument (the texture) writes the texel unchanged, with no
  // modulation by the vertex colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    // The path the renderer takes: a system-memory copy into a default-pool
    // texture, which cannot be locked itself.
    IDirect3DTexture8* staging = MakeTexture(device, c.format, D3DPOOL_SYSTEMMEM, c.texels, c.bytes);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_DEFAULT, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    // A default-pool texture refuses to lock, so its contents can only come through UpdateTexture.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->UpdateTexture(staging, texture), D3D_OK);
    staging->Release();
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The 8 by 8 quad gives each texel a 4 by 4 block of pixels.
    TexturedQuad(0, 0, 8, 8, 0xFFFFFFFF);
    const std::vector<DWORD> pixels = Pixels();
    for (int i = 0; i < 4; ++i) {
      // ReadPixelArgb turns texel i's raw bytes into the ARGB value that the read-back is compared
      // against.
      const DWORD expected = zwin_d3d8::ReadPixelArgb(c.format, c.texels + i * c.bytes);
      // Texel i is at column i%2 and row i/2, and the sample point is the centre of its block. For
      // i = 3 that is row 6 and column 6. Near is given a tolerance of 1.
      EXPECT_TRUE(Near(pixels[((i / 2) * 4 + 2) * kSize + (i % 2) * 4 + 2], expected, 1)) << "texel " << i;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
  }
  // Formats that textures cannot have, and sizes past the limit.
  IDirect3DTexture8* texture = nullptr;
  // This checks three kinds of rejection: a depth format, a width of 8192, and a 4 by 4 texture
  // asking for 4 levels when its chain has only 3 (4, 2, 1).
  EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_D16, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(8192, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
  // Level 0 means the whole chain.
  ASSERT_EQ(device->CreateTexture(8, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  texture->Release();
}

TEST_F(D3D8Resources, MipLevelsAndSamplersFollowTheStageStates) {
  Open(Windowed());
  PixelSetup();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  // Level 0 is a red 2 by 2 image and level 1 a single blue texel, so the colour shows which level
  // was sampled.
  for (UINT level = 0; level < 2; ++level) {
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    const DWORD color = level == 0 ? 0xFFFF0000 : 0xFF0000FF;
    for (int y = 0; y < (level == 0 ? 2 : 1); ++y)
      for (int x = 0; x < (level == 0 ? 2 : 1); ++x)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
    texture->UnlockRect(level);
  }
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // A quad of one pixel shows the smaller level once mip-mapping is on.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // Mapping the 2 by 2 texture onto one pixel minifies it by 2. With MIPFILTER at NONE only level
  // 0 is read.
  TexturedQuad(0, 0, 1, 1, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  TexturedQuad(0, 0, 1, 1, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
  // Clamp against wrap: coordinates 0..2 repeat or stretch the edge.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  // The left column of the texture is red and the right column green, in both rows.
  const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00};
  IDirect3DTexture8* stripes = MakeTexture(device, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texels, 4);
  device->SetTexture(0, stripes);
  // u runs from 0 to 2 across 8 pixels. Pixel 4's centre gets u = 4.5 / 8 × 2 = 1.125. Wrap turns
  // this into 0.125, giving the red column; clamp holds it at 1, giving the green edge texel.
  const TexVertex wide[4] = {{-0.5f, -0.5f, 0, 0xFFFFFFFF, 0, 0},
                             {7.5f, -0.5f, 0, 0xFFFFFFFF, 2, 0},
                             {-0.5f, 3.5f, 0, 0xFFFFFFFF, 0, 1},
                             {7.5f, 3.5f, 0, 0xFFFFFFFF, 2, 1}};
  device->SetVertexShader(kTexFvf);
  for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP}) {
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wide, sizeof(TexVertex)), D3D_OK);
    EXPECT_EQ(Pixel(4, 1), address == D3DTADDRESS_WRAP ? 0xFFFF0000u : 0xFF00FF00u) << address;
  }
  stripes->Release();
  texture->Release();
}

TEST_F(D3D8Resources, ValidationReportsWhatTheCombinersCannotDo) {
  Open(Windowed());
  // A case sets either a render state (when renderState is true) or a texture-stage state on
  // `stage`, and states the result ValidateDevice must give.
  struct Case {
    DWORD stage;
    DWORD state;
    DWORD value;
    bool renderState;
    HRESULT expected;
  };
  // The stage-1 argument case passes because stage 1's COLOROP keeps its default of disable. Once
  // COLOROP on stage 1 is set to an unsupported operation, it is checked and rejected.
  const Case cases[] = {
      {0, D3DTSS_COLOROP, D3DTOP_MODULATE2X, false, D3D_OK},
      {0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP, false, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {0, D3DTSS_COLORARG2, D3DTA_SPECULAR, false, D3DERR_UNSUPPORTEDCOLORARG},
      {0, D3DTSS_MINFILTER, D3DTEXF_GAUSSIANCUBIC, false, D3DERR_UNSUPPORTEDTEXTUREFILTER},
      // A disabled stage ends what is looked at.
      {1, D3DTSS_COLORARG1, D3DTA_TEMP, false, D3D_OK},
      {1, D3DTSS_COLOROP, D3DTOP_PREMODULATE, false, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {0, D3DRS_WRAP0, D3DWRAP_U, true, D3DERR_CONFLICTINGRENDERSTATE},
  };
  for (const Case& c : cases) {
    D3DPRESENT_PARAMETERS pp = Windowed();
    // Each case resets the device first and then applies only its own single setting.
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    if (c.renderState)
      device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(c.state), c.value);
    else
      device->SetTextureStageState(c.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(c.state), c.value);
    // The pass count starts at 7 so the check can see it overwritten: 1 on success, 0 on any
    // failure.
    DWORD passes = 7;
    EXPECT_EQ(device->ValidateDevice(&passes), c.expected) << c.stage << "/" << c.state << " = " << c.value;
    EXPECT_EQ(passes, c.expected == D3D_OK ? 1u : 0u);
  }
  // The script can answer instead.
  ZwinD3D8GlobalScript()->validateResults.push_back({D3D_OK, 2});
  // The pair queued on the script supplies both the result and the pass count of 2, in place of
  // the device's own check.
  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 2u);
}

}  // namespace
}  // namespace d3d8test
