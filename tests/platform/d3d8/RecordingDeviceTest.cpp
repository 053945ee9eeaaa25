/*
 * Tests a scripted, recording Direct3D 8 device. The fixture installs a ZwinD3D8Recorder before
 * Direct3DCreate8 is called, so the object and device it returns record each call as a text line.
 * The recorder's Script() makes creation fail, devices get lost, validation answer, or texture
 * formats be refused. ZwinD3D8GetState, recorder.Draws() and the read-back helpers then show the
 * state and vertices the calls left behind. Create() clears the recorded calls once the device
 * exists, so each test sees only its own calls after that point.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "win/zwin_d3d8.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// An arbitrary non-null handle with no window behind it. The recording device accepts it, and
// Create() checks that the device takes a 640 x 480 client area from it.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150)); }

// The back-buffer size is left at zero, so a windowed device takes its size from the client area.
// A full-screen device given these parameters is refused, as CreationArgumentsAreChecked shows.
D3DPRESENT_PARAMETERS Windowed() {
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.hDeviceWindow = FakeWindow();
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  return pp;
}

// A recorder installed for Direct3DCreate8, as the renderer's tests use it.
class D3D8Recording : public testing::Test {
 protected:
  // The recorder is installed before any Direct3DCreate8 call, so every object a test makes goes
  // through it.
  void SetUp() override { ZwinD3D8InstallRecorder(&recorder); }
  // The device is released before the object that made it, and both while the recorder is still
  // installed. Tests that store their objects in d3d and device leave the release to this method.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    ZwinD3D8InstallRecorder(nullptr);
  }
  // Each creation is checked against the fixed 640 x 480 area. ClearCalls at the end drops the
  // CreateDevice line, so a test's Calls() start with its own work.
  void Create(DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS pp = Windowed();
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), behavior, &pp, &device), D3D_OK);
    // The back buffer size is written back (the client area: 640 x 480).
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    // The count is written back as 1 where Windowed() left it at 0.
    EXPECT_EQ(pp.BackBufferCount, 1u);
    recorder.ClearCalls();
  }

  ZwinD3D8Recorder recorder;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

// Any version but 220 gives no object. The object has exactly one adapter, which is why adapter 1
// is refused further down.
TEST_F(D3D8Recording, OnlyTheSdkVersionOfTheRendererGivesAnObject) {
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  IDirect3D8* object = Direct3DCreate8(220);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetAdapterCount(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

// failCreateBehaviors refuses every creation whose behavior flags include hardware vertex
// processing, and returns NOTAVAILABLE. A caller can then fall back to software processing.
TEST_F(D3D8Recording, TheHardwareDeviceCanBeMadeToFailSoThatSoftwareIsTried) {
  recorder.Script().failCreateBehaviors = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = Windowed();
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
            D3D_OK);
  // The refused creation is recorded as well, so two lines are expected. They carry the behavior
  // flags in hex: 0x40 for hardware, 0x20 for software.
  const auto creations = recorder.CallsOf("CreateDevice");
  ASSERT_EQ(creations.size(), 2u);
  EXPECT_THAT(creations[0], HasSubstr("CreateDevice(0, 1, 0x40,"));
  EXPECT_THAT(creations[1], HasSubstr("CreateDevice(0, 1, 0x20,"));
  // The D16 depth format is recorded by its enum value, 80.
  EXPECT_THAT(creations[1], HasSubstr("windowed 1, depth 1/80"));
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(device, &state));
  // A device created for software vertex processing starts with this render state set to 1.
  EXPECT_EQ(state.renderStates[D3DRS_SOFTWAREVERTEXPROCESSING], 1u);
}

// Each call below breaks one rule, and each is refused with INVALIDCALL. The broken rules are, in
// order: a second adapter, neither processing flag, both processing flags, no window at all, a
// colour format as depth format, and full screen with a zero-sized back buffer.
TEST_F(D3D8Recording, CreationArgumentsAreChecked) {
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = Windowed();
  IDirect3DDevice8* none = nullptr;
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &none),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), 0, &pp, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(),
                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &none),
            D3DERR_INVALIDCALL);
  pp.hDeviceWindow = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &none),
            D3DERR_INVALIDCALL);
  pp = Windowed();
  pp.AutoDepthStencilFormat = D3DFMT_A8R8G8B8;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &none),
            D3DERR_INVALIDCALL);
  pp = Windowed();
  pp.Windowed = FALSE;  // full screen needs a back-buffer size
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &none),
            D3DERR_INVALIDCALL);
  // A refused creation never writes the out pointer.
  EXPECT_EQ(none, nullptr);
}

// losePresentCountdown = 2 makes the second Present report the device as lost.
// lostChecksBeforeReset keeps the device reporting lost for a scripted number of checks before it
// can be reset.
TEST_F(D3D8Recording, ALostDeviceIsResetOnlyOnceItCanBe) {
  recorder.Script().losePresentCountdown = 2;
  recorder.Script().lostChecksBeforeReset = 2;
  Create();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // While lost, drawing calls succeed and do nothing; presents stay lost.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp = Windowed();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // A Reset tried too early fails but is still recorded, so the Reset list at the end has two
  // identical lines.
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Reset puts every state back to its default.
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(device, &state));
  // Lighting was set to FALSE before the loss, and the successful Reset restored its default of
  // TRUE.
  EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 1u);
  // Both lines show the format as 22, the value of D3DFMT_X8R8G8B8.
  EXPECT_THAT(recorder.CallsOf("Reset"), ElementsAre("Reset(0x0, 22, windowed=1)", "Reset(0x0, 22, windowed=1)"));
}

// validateResults is consumed in order as pairs of result and pass count. Once it is used up,
// every further call answers D3D_OK with one pass.
TEST_F(D3D8Recording, ValidationAnswersFromTheScriptThenInOnePass) {
  recorder.Script().validateResults = {{D3D_OK, 2}, {D3DERR_UNSUPPORTEDCOLOROPERATION, 0}};
  Create();
  DWORD passes = 99;
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 2u);
  // The second scripted answer is a failure, and only the result is checked.
  EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(device->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
}

// Formats listed in refusedFormats are refused at texture creation, so the caller must try its
// next choice.
TEST_F(D3D8Recording, RefusedTextureFormatsLeaveTheSecondChoice) {
  recorder.Script().refusedFormats = {D3DFMT_A8R8G8B8};
  Create();
  // The pointer starts as a dummy non-null value, which proves that a refusal writes null to it.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  EXPECT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture), D3D_OK);
  // Each created object gets a nonzero handle. ZwinD3D8ObjectAs turns the handle back into the
  // interface it was made as.
  const ZwinHandle handle = ZwinD3D8Handle(texture);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(ZwinD3D8ObjectAs<IDirect3DTexture8>(handle, IID_IDirect3DTexture8), texture);
  // A refused call is recorded with its failing HRESULT in hex, and a successful one with the
  // object's handle after #. Formats appear as enum values: 21 is A8R8G8B8 and 23 is R5G6B5.
  EXPECT_THAT(recorder.Calls(),
              ElementsAre("CreateTexture(64, 64, 1, 0x0, 21, 0) -> 0x8876086c",
                          "CreateTexture(64, 64, 1, 0x0, 23, 0) -> #" + std::to_string(handle)));
  texture->Release();
  // The last Release frees the object. Its handle then resolves to null, and a Free line is
  // recorded for it.
  EXPECT_EQ(ZwinD3D8Object(handle), nullptr);
  EXPECT_THAT(recorder.CallsOf("Free"), ElementsAre("Free(#" + std::to_string(handle) + ")"));
}

TEST_F(D3D8Recording, StatesStartAtDirect3DDefaults) {
  Create();
  ZwinD3D8StateView s;
  ASSERT_TRUE(ZwinD3D8GetState(device, &s));
  const std::pair<D3DRENDERSTATETYPE, DWORD> expected[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},        {D3DRS_ZWRITEENABLE, TRUE},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_CULLMODE, D3DCULL_CCW},      {D3DRS_LIGHTING, TRUE},            {D3DRS_AMBIENT, 0},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},     {D3DRS_DESTBLEND, D3DBLEND_ZERO},  {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_COLORVERTEX, TRUE},          {D3DRS_DIFFUSEMATERIALSOURCE, 1},  {D3DRS_SPECULARMATERIALSOURCE, 2},
      {D3DRS_AMBIENTMATERIALSOURCE, 0},   {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_COLORWRITEENABLE, 0xF},      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_POINTSIZE, 0x3F800000},      {D3DRS_FOGEND, 0x3F800000},        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
  };
  // POINTSIZE and FOGEND are float states, so they are stored as the bit pattern of 1.0f, which is
  // 0x3F800000.
  for (const auto& [state, value] : expected) EXPECT_EQ(s.renderStates[state], value) << state;
  EXPECT_EQ(s.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(s.stageStates[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(s.stageStates[0][D3DTSS_COLORARG1], D3DTA_TEXTURE);
  EXPECT_EQ(s.stageStates[0][D3DTSS_COLORARG2], D3DTA_CURRENT);
  // Stages 1 to 7 start disabled, and each takes its own stage number as its texture coordinate
  // index.
  for (DWORD stage = 1; stage < 8; ++stage) {
    EXPECT_EQ(s.stageStates[stage][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(s.stageStates[stage][D3DTSS_TEXCOORDINDEX], stage);
  }
  // The default viewport covers the whole 640 x 480 back buffer, with a depth range ending at 1.
  EXPECT_EQ(s.viewport.Width, 640u);
  EXPECT_EQ(s.viewport.Height, 480u);
  EXPECT_EQ(s.viewport.MaxZ, 1.0f);
}

TEST_F(D3D8Recording, CallsAreRecordedWithTheirArgumentsAndObjects) {
  Create();
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(60, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb), D3D_OK);
  const std::string h = "#" + std::to_string(ZwinD3D8Handle(vb));
  // The calls are cleared again so that the buffer's creation is left out of the expected list.
  recorder.ClearCalls();
  D3DVIEWPORT8 viewport{0, 0, 320, 240, 0.0f, 0.5f};
  device->SetViewport(&viewport);
  device->BeginScene();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF7F00, 1.0f, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(D3DFVF_XYZ);
  device->SetStreamSource(0, vb, 12);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  device->EndScene();
  // Enums are recorded as numbers: cull mode 22 set to 2 (clockwise), COLOROP 1 set to DISABLE 1,
  // FVF XYZ as 0x2, and TRIANGLELIST as 4. The bound buffer appears as its handle.
  EXPECT_THAT(recorder.Calls(),
              ElementsAre("SetViewport(0, 0, 320, 240, 0, 0.5)", "BeginScene()", "Clear(0, null, 3, 0xffff7f00, 1, 0)",
                          "SetRenderState(22, 2)", "SetTextureStageState(0, 1, 1)", "SetVertexShader(0x2)",
                          "SetStreamSource(0, " + h + ", 12)", "DrawPrimitive(4, 0, 1)", "EndScene()"));
  // Write-only buffers read back through a lock.
  BYTE* data = nullptr;
  // A Lock with offset and size both 0 locks the whole 60 bytes.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  std::memset(data, 0xAB, 60);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // This lock covers bytes 48 to 59, so data[11] is the buffer's last byte.
  ASSERT_EQ(vb->Lock(48, 12, &data, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(data[11], 0xAB);
  vb->Unlock();
  // A second Unlock without a Lock in between is refused.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  // 48 + 13 = 61 runs past the 60-byte buffer.
  EXPECT_EQ(vb->Lock(48, 13, &data, 0), D3DERR_INVALIDCALL);
  // The device holds the bound buffer; releasing the device frees both.
  EXPECT_EQ(vb->Release(), 1u);
}

TEST_F(D3D8Recording, DrawsOutsideTheBoundDataAreRefused) {
  Create();
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  // The vertex buffer holds four 12-byte XYZ vertices, and the index buffer holds six 16-bit
  // indices.
  ASSERT_EQ(device->CreateVertexBuffer(4 * 12, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  // No vertex format yet.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  device->SetVertexShader(D3DFVF_XYZ);
  // No stream bound.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  device->SetStreamSource(0, vb, 12);
  // A strip of 2 triangles from vertex 0 reads vertices 0 to 3, which fits exactly.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  // A list triangle from vertex 2 would read vertices 2 to 4, one past the buffer.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);
  // A count this large makes the vertex total overflow, and it must be refused rather than
  // wrapping round to a small number.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x40000000), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);  // no indices
  BYTE* data = nullptr;
  ib->Lock(0, 0, &data, 0);
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 4};  // 4 is past the buffer's 4 vertices
  std::memcpy(data, indices, sizeof(indices));
  ib->Unlock();
  device->SetIndices(ib, 0);
  // One triangle reads indices 0 to 2, which name vertices 0, 1 and 2. A second triangle would
  // reach index value 4.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // Start 3 with 2 triangles would need indices 3 to 8 of only 6.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);  // past the indices
  device->SetIndices(ib, 2);  // base vertex moves index 2 to vertex 4
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3DERR_INVALIDCALL);
  // User-memory indices must stay inside the vertex range given.
  const float vertices[4][3] = {};
  // The first triangle's indices 0, 1 and 2 lie within the range 0 to 3. With the range given as 1
  // to 3, index 0 falls outside it.
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, indices, D3DFMT_INDEX16, vertices, 12), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 1, 3, 1, indices, D3DFMT_INDEX16, vertices, 12),
            D3DERR_INVALIDCALL);
  // The user-memory calls leave stream 0 and the indices unset.
  ZwinD3D8StateView state;
  ZwinD3D8GetState(device, &state);
  // Drawing from user memory must leave no stream or index buffer bound.
  EXPECT_EQ(state.streams[0], nullptr);
  EXPECT_EQ(state.indices, nullptr);
  // Viewports must fit in the 640 x 480 back buffer.
  D3DVIEWPORT8 viewport{0xFFFFFFFFu, 0, 640, 480, 0, 1};
  EXPECT_EQ(device->SetViewport(&viewport), D3DERR_INVALIDCALL);
  viewport = {1, 0, 640, 480, 0, 1};
  EXPECT_EQ(device->SetViewport(&viewport), D3DERR_INVALIDCALL);
  vb->Release();
  ib->Release();
}

// The first list gives the adapter's modes and the second the current desktop mode, which
// GetFrontBuffer copies into.
TEST_F(D3D8Recording, TheFrontBufferCopyIsDesktopSized) {
  recorder.SetDisplayModes({{800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 75, D3DFMT_X8R8G8B8}},
                           {1024, 768, 75, D3DFMT_X8R8G8B8});
  Create();
  EXPECT_EQ(d3d->GetAdapterModeCount(0), 2u);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->EnumAdapterModes(0, 0, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  // Only modes 0 and 1 exist.
  EXPECT_EQ(d3d->EnumAdapterModes(0, 2, &mode), D3DERR_INVALIDCALL);
  IDirect3DSurface8* small = nullptr;
  ASSERT_EQ(device->CreateImageSurface(640, 480, D3DFMT_A8R8G8B8, &small), D3D_OK);
  // The surface must be desktop-sized, 1024 x 768. A 640 x 480 one is refused.
  EXPECT_EQ(device->GetFrontBuffer(small), D3DERR_INVALIDCALL);
  small->Release();
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  // The front buffer is set to 2 x 1 pixels. GetFrontBuffer copies them to the top-left corner and
  // fills the rest of the surface with opaque black, as pixels[2] shows.
  recorder.SetFrontBuffer(2, 1, {0xFF112233, 0xFF445566});
  ASSERT_EQ(device->GetFrontBuffer(surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  DWORD pixels[3];
  std::memcpy(pixels, locked.pBits, sizeof(pixels));
  EXPECT_EQ(pixels[0], 0xFF112233u);
  EXPECT_EQ(pixels[1], 0xFF445566u);
  EXPECT_EQ(pixels[2], 0xFF000000u);
  EXPECT_EQ(locked.Pitch, 1024 * 4);
  surface->UnlockRect();
  surface->Release();
}

// Shaders made from declarations get odd handles, while FVF codes such as D3DFVF_XYZ (0x2) are
// even. SetVertexShader can therefore tell the two apart.
TEST_F(D3D8Recording, VertexShadersFromDeclarationsHaveOddHandles) {
  Create();
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()};
  DWORD first = 0, second = 0;
  ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &first, D3DUSAGE_SOFTWAREPROCESSING), D3D_OK);
  ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &second, 0), D3D_OK);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first & 1, 1u);
  EXPECT_EQ(second & 1, 1u);
  EXPECT_NE(first, second);
  EXPECT_EQ(device->SetVertexShader(first), D3D_OK);
  // second + 2 is odd but was never issued, so it is refused like 0.
  EXPECT_EQ(device->SetVertexShader(second + 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetVertexShader(0), D3DERR_INVALIDCALL);
  // The declaration is recorded as raw tokens, the missing function as null, and the usage flags
  // in hex.
  EXPECT_THAT(recorder.CallsOf("CreateVertexShader")[0],
              testing::StrEq("CreateVertexShader([0x20000000 0x40020000 0xffffffff], null, 0x10)"));
}

TEST_F(D3D8Recording, ADeletedVertexShaderLeavesItsHandleInvalid) {
  Create();
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()};
  DWORD first = 0, second = 0;
  ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &first, 0), D3D_OK);
  ASSERT_EQ(device->SetVertexShader(first), D3D_OK);
  EXPECT_EQ(device->DeleteVertexShader(first), D3D_OK);
  // The current shader went with it, and its handle is never given again.
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(device, &state));
  // Deleting the shader that was current sets the current shader to 0.
  EXPECT_EQ(state.vertexShader, 0u);
  EXPECT_EQ(device->SetVertexShader(first), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DeleteVertexShader(first), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &second, 0), D3D_OK);
  EXPECT_NE(second, first);
  // Zero, an FVF code and a handle never issued are all refused by Delete as well.
  for (DWORD bad : {DWORD{0}, DWORD{D3DFVF_XYZ}, second + 2})
    EXPECT_EQ(device->DeleteVertexShader(bad), D3DERR_INVALIDCALL) << bad;
  EXPECT_EQ(device->SetVertexShader(second), D3D_OK);
  // The first handle issued on this device is 0x1.
  EXPECT_THAT(recorder.CallsOf("DeleteVertexShader")[0], testing::StrEq("DeleteVertexShader(0x1)"));
}

TEST_F(D3D8Recording, DrawsRecordTheVerticesTheyRead) {
  Create();
  // Three positions, drawn from memory, from a buffer and through indices.
  const float positions[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ), D3D_OK);
  // Starting at positions + 3 skips vertex 0, so the draw reads vertices 1 to 3.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, positions + 3, 12), D3D_OK);
  const uint16_t indices[] = {3, 0, 1};
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, indices, D3DFMT_INDEX16,
                                           positions, 12),
            D3D_OK);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof positions, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, positions, sizeof positions);
  vb->Unlock();
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  std::memcpy(data, indices, 6);
  ib->Unlock();
  device->SetStreamSource(0, vb, 12);
  device->SetIndices(ib, 0);
  // One line from vertex 2 reads vertices 2 and 3.
  ASSERT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 2, 1), D3D_OK);
  // Two points from index 1 read indices[1] and indices[2], which are vertices 0 and 1.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_POINTLIST, 0, 4, 1, 2), D3D_OK);
  // A refused draw records nothing.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3DERR_INVALIDCALL);

  auto xs = [](const ZwinD3D8Recorder::Draw& draw) {
    std::vector<float> result;
    for (const D3DVECTOR& v : draw.positions) result.push_back(v.x + v.y + v.z);
    return result;
  };
  const std::vector<ZwinD3D8Recorder::Draw> draws = recorder.Draws();
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
  EXPECT_THAT(xs(draws[0]), ElementsAre(1, 2, 3));
  EXPECT_THAT(xs(draws[1]), ElementsAre(3, 0, 1));
  EXPECT_EQ(draws[2].type, D3DPT_LINELIST);
  EXPECT_THAT(xs(draws[2]), ElementsAre(2, 3));
  EXPECT_THAT(xs(draws[3]), ElementsAre(0, 1));
  // ClearCalls empties the recorded draws along with the call lines.
  recorder.ClearCalls();
  EXPECT_TRUE(recorder.Draws().empty());
  ib->Release();
  vb->Release();
}

TEST_F(D3D8Recording, TexturesOfEveryPoolCanBeReadBack) {
  Create();
  IDirect3DTexture8* staging = nullptr;
  IDirect3DTexture8* texture = nullptr;
  // Both textures have two levels. Level 1 of a 2 x 2 texture is 1 x 1, which is one 4-byte pixel.
  ASSERT_EQ(device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
  ASSERT_EQ(device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(staging->LockRect(1, &locked, nullptr, 0), D3D_OK);
  const DWORD pixel = 0x11223344;
  std::memcpy(locked.pBits, &pixel, 4);
  staging->UnlockRect(1);
  // UpdateTexture copies the system-memory levels into the default-pool texture, which has no lock
  // of its own to check. ZwinD3D8ReadTexture reads it instead.
  ASSERT_EQ(device->UpdateTexture(staging, texture), D3D_OK);
  std::vector<BYTE> bytes;
  UINT pitch = 0;
  ASSERT_EQ(ZwinD3D8ReadTexture(texture, 1, &bytes, &pitch), D3D_OK);
  ASSERT_GE(bytes.size(), 4u);
  DWORD read = 0;
  std::memcpy(&read, bytes.data(), 4);
  EXPECT_EQ(read, pixel);
  // The pitch of the 1 x 1 level is one pixel of 4 bytes.
  EXPECT_EQ(pitch, 4u);
  // Level 2 does not exist, and a null texture is refused too.
  EXPECT_EQ(ZwinD3D8ReadTexture(texture, 2, &bytes, &pitch), D3DERR_INVALIDCALL);
  EXPECT_EQ(ZwinD3D8ReadTexture(nullptr, 0, &bytes, &pitch), D3DERR_INVALIDCALL);
  texture->Release();
  staging->Release();
}

}  // namespace
