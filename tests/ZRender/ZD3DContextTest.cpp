// The context over the Direct3D recording double: clears, the clear colour's
// packing, the viewport and depth range, the transforms, the device's
// capability bit, the library's current context and device, and a context
// without a device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZRenderTestSupport.h"

using testing::ElementsAre;

namespace rendertest {
namespace {

// Each test gets a fresh context on top of the recorder fixture. TearDown releases the context
// before the base tear-down runs, so the context gives up its device and window references first.
class ContextTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    context = MakeContext();
    ASSERT_TRUE(context);
  }
  void TearDown() override {
    context.Release();
    RecorderTest::TearDown();
  }
  // Opens the base fixture's screen and window and attaches the context. It then forgets the
  // recorded calls, so a test's expectations see only the calls the test makes itself.
  void OpenAndAttach() {
    Open();
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    recorder.ClearCalls();
  }
  // Reads the viewport from the double's snapshot of the device rather than through the context,
  // so a test checks what actually reached Direct3D. EXPECT is used because an ASSERT cannot
  // return from a function that returns a value.
  D3DVIEWPORT8 DeviceViewport() {
    ZwinD3D8StateView state;
    EXPECT_TRUE(ZwinD3D8GetState(context->GetDevice(), &state));
    return state.viewport;
  }

  ZuvPtr<ZD3DContext> context;
};

// Attach accepts only a window. The screen and null both give E_INVALIDARG and leave the window
// and device empty. A successful attach takes a reference to the window's device. Attaching a
// second window gives back the first device's and the first window's references, so both counts
// drop to 1.
TEST_F(ContextTest, AttachTakesTheWindowsScreenObjects) {
  Open();
  EXPECT_EQ(context->Attach(screen.Get()), E_INVALIDARG);
  EXPECT_EQ(context->Attach(nullptr), E_INVALIDARG);
  EXPECT_EQ(context->GetWindow(), nullptr);
  EXPECT_EQ(context->GetDevice(), nullptr);

  ASSERT_EQ(context->Attach(window.Get()), S_OK);
  EXPECT_EQ(context->GetWindow(), static_cast<IZD3DWindow*>(window.Get()));
  EXPECT_EQ(context->GetDevice(), screen->GetDevice());
  EXPECT_EQ(context->GetDirect3D(), screen->GetDirect3D());
  EXPECT_EQ(RefCount(screen->GetDevice()), 2u);  // the screen and the context
  // A second window replaces the first, its device with it.
  ZuvPtr<ZD3DScreen> otherScreen = MakeScreen();
  ZuvPtr<ZD3DWindow> other = MakeWindow();
  ASSERT_EQ(other->Create(otherScreen.Get(), "2", 0, 0, 64, 48, nullptr, false, false), S_OK);
  ASSERT_EQ(context->Attach(other.Get()), S_OK);
  EXPECT_EQ(context->GetDevice(), otherScreen->GetDevice());
  EXPECT_EQ(RefCount(screen->GetDevice()), 1u);
  EXPECT_EQ(RefCount(window.Get()), 1u);
}

// Only the low three flag bits reach the device. For example, 8 & 7 gives 0 and 0xFFFFFFF2 & 7
// gives 2. Until they are set, the colour is 0, the depth is 1 and the stencil is 0.
TEST_F(ContextTest, ClearSendsTheTargetDepthAndStencilBitsOnly) {
  OpenAndAttach();
  struct Row {
    uint32_t flags;
    const char* call;
  };
  const Row rows[] = {
      {3, "Clear(0, null, 3, 0x00000000, 1, 0)"},
      {8, "Clear(0, null, 0, 0x00000000, 1, 0)"},
      {7, "Clear(0, null, 7, 0x00000000, 1, 0)"},
      {0xFFFFFFF2, "Clear(0, null, 2, 0x00000000, 1, 0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    recorder.ClearCalls();
    EXPECT_EQ(context->Clear(row.flags), S_OK);
    EXPECT_THAT(recorder.Calls(), ElementsAre(row.call));
  }
  // The stored values go with it.
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  context->SetClearColor(orange);
  context->SetClearDepth(0.25f);
  context->SetClearStencil(9);
  EXPECT_EQ(context->GetClearDepth(), 0.25f);
  EXPECT_EQ(context->GetClearStencil(), 9u);
  recorder.ClearCalls();
  EXPECT_EQ(context->Clear(1), S_OK);
  // Orange packs to ARGB 0xFFFF7F00: alpha 1 gives 0xFF, red 1 gives 0xFF, green 0.5 × 255 = 127.5
  // truncates to 0x7F, and blue gives 0.
  EXPECT_THAT(recorder.Calls(), ElementsAre("Clear(0, null, 1, 0xffff7f00, 0.25, 9)"));
}

// Each channel becomes value × 255, truncated and kept modulo 256 rather than clamped, and reads
// back as byte / 255. For example, red 1.5 gives 382.5, then 382, then 382 − 256 = 126 = 0x7E,
// which reads back as 0.494118. Red −0.5 gives −127, then 129 = 0x81, which reads back as
// 0.505882. GetClearColor returns the array it was given.
TEST_F(ContextTest, TheClearColourIsPackedIntoBytesWithoutClamping) {
  struct Row {
    float rgba[4];
    D3DCOLOR stored;
    float back[4];
  };
  const Row rows[] = {
      {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00, {1.0f, 0.498039f, 0.0f, 1.0f}},
      {{1.5f, 0.0f, 0.0f, 1.0f}, 0xFF7E0000, {0.494118f, 0.0f, 0.0f, 1.0f}},
      {{0.0f, 0.0f, 1.0f, 0.0f}, 0x000000FF, {0.0f, 0.0f, 1.0f, 0.0f}},
      {{-0.5f, 0.2f, 0.3f, 0.4f}, 0x6681334C, {0.505882f, 0.2f, 0.298039f, 0.4f}},
      {{1e12f, 0.0f, 0.0f, 1.0f}, 0xFF000000, {0.0f, 0.0f, 0.0f, 1.0f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    EXPECT_EQ(context->SetClearColor(row.rgba), S_OK);
    EXPECT_EQ(context->GetClearColorValue(), row.stored);
    float out[4] = {};
    EXPECT_EQ(context->GetClearColor(out), out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], row.back[i], 1e-5f) << i;
  }
}

// Before any attach, the viewport reports 0, 0, 640, 480 and accepts null outputs. SetViewport
// keeps the depth range set earlier, so the device shows MinZ 0 and MaxZ 0.5. GetDepthRange needs
// both pointers and returns E_POINTER if either is null.
TEST_F(ContextTest, TheViewportStartsAt640By480AndSetViewportKeepsTheDepthRange) {
  uint32_t x = 9, y = 9, width = 0, height = 0;
  EXPECT_EQ(context->GetViewport(&x, &y, &width, &height), S_OK);
  EXPECT_EQ(x, 0u);
  EXPECT_EQ(y, 0u);
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
  EXPECT_EQ(context->GetViewport(nullptr, nullptr, nullptr, nullptr), S_OK);

  OpenAndAttach();
  ASSERT_EQ(context->SetDepthRange(0.0f, 0.5f), S_OK);
  ASSERT_EQ(context->SetViewport(10, 20, 320, 240), S_OK);
  const D3DVIEWPORT8 device = DeviceViewport();
  EXPECT_EQ(device.X, 10u);
  EXPECT_EQ(device.Y, 20u);
  EXPECT_EQ(device.Width, 320u);
  EXPECT_EQ(device.Height, 240u);
  EXPECT_EQ(device.MinZ, 0.0f);
  EXPECT_EQ(device.MaxZ, 0.5f);
  float minZ = 1, maxZ = 1;
  EXPECT_EQ(context->GetDepthRange(&minZ, &maxZ), S_OK);
  EXPECT_EQ(minZ, 0.0f);
  EXPECT_EQ(maxZ, 0.5f);
  EXPECT_EQ(context->GetDepthRange(&minZ, nullptr), E_POINTER);
  EXPECT_EQ(context->GetViewport(&x, &y, &width, &height), S_OK);
  EXPECT_EQ(width, 320u);
  // The device's refusal comes back: the back buffer is 640 x 480.
  EXPECT_EQ(context->SetViewport(0, 0, 800, 600), D3DERR_INVALIDCALL);
}

// The projection holds i + 0.5 and the view holds −i, laid out row by row. The getters read back
// from the device: GetTransform(3) asks for D3DTS_PROJECTION and GetTransform(2) asks for
// D3DTS_VIEW, in that order.
TEST_F(ContextTest, TransformsGoToTheDeviceUnchanged) {
  OpenAndAttach();
  D3DMATRIX projection{};
  D3DMATRIX view{};
  for (int i = 0; i < 16; ++i) {
    projection.m[i / 4][i % 4] = static_cast<float>(i) + 0.5f;
    view.m[i / 4][i % 4] = -static_cast<float>(i);
  }
  EXPECT_EQ(context->SetProjectionMatrix(&projection), S_OK);
  EXPECT_EQ(context->SetViewMatrix(&view), S_OK);
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(context->GetDevice(), &state));
  EXPECT_EQ(std::memcmp(&state.projection, &projection, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(std::memcmp(&state.view, &view, sizeof(D3DMATRIX)), 0);
  D3DMATRIX out{};
  EXPECT_EQ(context->GetProjectionMatrix(&out), &out);
  EXPECT_EQ(std::memcmp(&out, &projection, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(context->GetViewMatrix(&out), &out);
  EXPECT_EQ(std::memcmp(&out, &view, sizeof(D3DMATRIX)), 0);
  EXPECT_THAT(recorder.CallsOf("GetTransform"), ElementsAre("GetTransform(3)", "GetTransform(2)"));
}

// The context adds no scene bookkeeping of its own. An EndScene before any BeginScene, and a
// second BeginScene, both fail inside the device.
TEST_F(ContextTest, ScenesPassTheDevicesResults) {
  OpenAndAttach();
  EXPECT_EQ(context->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(context->BeginScene(), S_OK);
  EXPECT_EQ(context->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(context->EndScene(), S_OK);
}

// HasHardwareTnL follows the double's scripted capability. It does not depend on the software flag
// passed to Open, which picks how the device processes vertices.
TEST_F(ContextTest, HardwareTransformAndLightingFollowsTheDevice) {
  for (bool hardware : {true, false}) {
    SCOPED_TRACE(hardware);
    recorder.Script().hardwareTnL = hardware;
    // Whatever vertex processing the device was made with.
    for (bool software : {false, true}) {
      Open(false, software);
      ASSERT_EQ(context->Attach(window.Get()), S_OK);
      EXPECT_EQ(context->HasHardwareTnL(), hardware);
    }
  }
}

// MakeCurrent publishes raw pointers in the two globals. Clearing happens when a context is
// released, but only if that context is the current one.
TEST_F(ContextTest, MakeCurrentPublishesTheContextAndItsDevice) {
  OpenAndAttach();
  ASSERT_EQ(context->MakeCurrent(), S_OK);
  EXPECT_EQ(g_ZD3DCurrentContext, context.Get());
  EXPECT_EQ(g_ZD3DCurrentDevice, screen->GetDevice());
  // No references are taken.
  EXPECT_EQ(RefCount(context.Get()), 1u);
  EXPECT_EQ(context->ReleaseCurrent(), S_OK);
  EXPECT_EQ(g_ZD3DCurrentContext, nullptr);
  EXPECT_EQ(g_ZD3DCurrentDevice, nullptr);

  // Releasing another context leaves the current one; releasing the current
  // one clears both.
  ZuvPtr<ZD3DContext> other = MakeContext();
  context->MakeCurrent();
  other.Release();
  EXPECT_EQ(g_ZD3DCurrentContext, context.Get());
  context.Release();
  EXPECT_EQ(g_ZD3DCurrentContext, nullptr);
  EXPECT_EQ(g_ZD3DCurrentDevice, nullptr);
}

// SetInterfaces takes a reference to each object, bringing the device and window counts to 2.
// Passing null for all three gives those references back.
TEST_F(ContextTest, SetInterfacesReplacesAllThreeReferences) {
  Open();
  IDirect3DDevice8* device = screen->GetDevice();
  EXPECT_EQ(context->SetInterfaces(screen->GetDirect3D(), device, window.Get()), S_OK);
  EXPECT_EQ(context->GetDevice(), device);
  EXPECT_EQ(context->GetDirect3D(), screen->GetDirect3D());
  EXPECT_EQ(context->GetWindow(), static_cast<IZD3DWindow*>(window.Get()));
  EXPECT_EQ(RefCount(device), 2u);
  EXPECT_EQ(RefCount(window.Get()), 2u);
  EXPECT_EQ(context->SetInterfaces(nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(RefCount(device), 1u);
  EXPECT_EQ(RefCount(window.Get()), 1u);
  EXPECT_EQ(context->GetDevice(), nullptr);
}

// Both vertex-processing modes are scripted to fail, so the local window's Create returns E_FAIL,
// and the context attached to it has no device. The local screen and window hide the fixture's
// ones.
TEST_F(ContextTest, WithoutADeviceNothingReachesDirect3D) {
  // Attached to a window whose Create failed, as before any Attach.
  recorder.Script().failCreateBehaviors =
      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  ZuvPtr<ZD3DScreen> screen = MakeScreen();
  ZuvPtr<ZD3DWindow> window = MakeWindow();
  EXPECT_EQ(window->Create(screen.Get(), "t", 0, 0, 64, 48, nullptr, false, false), E_FAIL);
  ZuvPtr<ZD3DContext> attached = MakeContext();
  ASSERT_EQ(attached->Attach(window.Get()), S_OK);
  // Both the unattached fixture context and the attached one behave alike. Scene and depth calls
  // fail. Clear succeeds without reaching the device. GetViewport still reports the default 640.
  // The transforms are kept in the context, so _11 comes back as 3.
  for (ZD3DContext* c : {context.Get(), attached.Get()}) {
    EXPECT_EQ(c->GetDevice(), nullptr);
    EXPECT_EQ(c->BeginScene(), E_FAIL);
    EXPECT_EQ(c->EndScene(), E_FAIL);
    EXPECT_EQ(c->Clear(7), S_OK);
    EXPECT_EQ(c->SetViewport(0, 0, 10, 10), E_FAIL);
    EXPECT_EQ(c->SetDepthRange(0.0f, 0.5f), E_FAIL);
    float minZ = 7, maxZ = 7;
    EXPECT_EQ(c->GetDepthRange(&minZ, &maxZ), E_FAIL);
    EXPECT_EQ(minZ, 7.0f);
    uint32_t width = 0;
    EXPECT_EQ(c->GetViewport(nullptr, nullptr, &width, nullptr), S_OK);
    EXPECT_EQ(width, 640u);
    D3DMATRIX matrix{};
    matrix._11 = 3;
    EXPECT_EQ(c->SetProjectionMatrix(&matrix), S_OK);
    EXPECT_EQ(c->SetViewMatrix(&matrix), S_OK);
    EXPECT_EQ(c->GetProjectionMatrix(&matrix), &matrix);
    EXPECT_EQ(c->GetViewMatrix(&matrix), &matrix);
    EXPECT_EQ(matrix._11, 3.0f);
    EXPECT_FALSE(c->HasHardwareTnL());
    EXPECT_FALSE(c->Reserved());
    EXPECT_EQ(c->MakeCurrent(), S_OK);
    EXPECT_EQ(g_ZD3DCurrentDevice, nullptr);
    c->ReleaseCurrent();
  }
  EXPECT_TRUE(recorder.CallsOf("Clear").empty());
  EXPECT_TRUE(recorder.CallsOf("SetTransform").empty());
  EXPECT_EQ(context->GetClass(), &ZD3DContext::c_class);
}

}  // namespace
}  // namespace rendertest
