/*
 * Holds one window's Direct3D object, device and window, and forwards scene, clear, viewport and
 * transform calls to the device. MakeCurrent publishes this context and its device in
 * g_ZD3DCurrentContext and g_ZD3DCurrentDevice, which the attribute handlers read. ReleaseCurrent
 * clears those globals, and so does the destructor of the current context. The clear colour, depth
 * and stencil are stored here and used only by Clear. Until Attach or SetInterfaces supplies a
 * device, calls that need one answer E_FAIL or do nothing.
 */
#include "ZD3DContext.h"

#include "ZRenderInternal.h"
#include "ZRenderUnit.h"

ZUV_IMPLEMENT_CLASS(ZD3DContext, ZD3DContext, CLSID_ZD3DContext, g_ZRenderUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZD3DContext)
  ZUV_INTERFACE_ENTRY(IZD3DContext)
ZUV_END_INTERFACE_MAP()

namespace {

// A colour component as a byte: times 255, truncated toward zero, low 8 bits
// (not clamped, so 1.5 gives 382 and the byte 0x7E).
// A value beyond the 32-bit range (or not a number) gives 0, as the
// processor's truncating conversion does.
uint32_t ColorByte(float component) {
  const float scaled = component * 255.0f;
  // The comparison is negated so that NaN fails it as well as out-of-range values.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

// About 1/255: GetClearColor maps a byte back into 0..1, with 255 giving 1.0 to float precision.
constexpr float kByteToFloat = 0.003921569f;

}  // namespace

ZD3DContext::ZD3DContext() = default;

ZD3DContext::~ZD3DContext() {
  // Only the current context clears the globals, so destroying any other context leaves the
  // current one in place.
  if (g_ZD3DCurrentContext == this) {
    g_ZD3DCurrentContext = nullptr;
    g_ZD3DCurrentDevice = nullptr;
  }
  m_window.Release();
  m_device.Release();
  m_direct3D.Release();
}

HRESULT ZD3DContext::Attach(IUnknown* window) {
  IZD3DWindow* d3dWindow = nullptr;
  if (!window ||
      FAILED(window->QueryInterface(IID_IZD3DWindow, reinterpret_cast<void**>(&d3dWindow))))
    return E_INVALIDARG;
  // The reference that QueryInterface added is taken over rather than added again.
  m_window.Attach(d3dWindow);
  // The screen comes without a reference. When there is none, the Direct3D object and the device
  // become null, and later device calls fail or do nothing.
  IZD3DScreen* screen = d3dWindow->GetScreen();
  m_direct3D = screen ? screen->GetDirect3D() : nullptr;
  m_device = screen ? screen->GetDevice() : nullptr;
  return S_OK;
}

HRESULT ZD3DContext::MakeCurrent() {
  g_ZD3DCurrentContext = this;
  // The handlers use this device until ReleaseCurrent or another context's MakeCurrent replaces
  // it.
  g_ZD3DCurrentDevice = m_device.Get();
  return S_OK;
}

HRESULT ZD3DContext::ReleaseCurrent() {
  g_ZD3DCurrentContext = nullptr;
  g_ZD3DCurrentDevice = nullptr;
  return S_OK;
}

HRESULT ZD3DContext::BeginScene() { return m_device ? m_device->BeginScene() : E_FAIL; }

HRESULT ZD3DContext::EndScene() { return m_device ? m_device->EndScene() : E_FAIL; }

HRESULT ZD3DContext::Clear(uint32_t flags) {
  // Flags other than target, depth and stencil are masked off. Without a device nothing is
  // cleared, yet the call still answers S_OK.
  if (m_device)
    m_device->Clear(0, nullptr, flags & (kZD3DClearTarget | kZD3DClearDepth | kZD3DClearStencil),
                    m_clearColor, m_clearDepth, m_clearStencil);
  return S_OK;
}

HRESULT ZD3DContext::SetClearColor(const float rgba[4]) {
  if (!rgba) return E_POINTER;
  // Packed as ARGB, so (1, 0, 0, 1) gives 0xFFFF0000.
  m_clearColor = ColorByte(rgba[3]) << 24 | ColorByte(rgba[0]) << 16 | ColorByte(rgba[1]) << 8 |
                 ColorByte(rgba[2]);
  return S_OK;
}

float* ZD3DContext::GetClearColor(float out[4]) {
  if (!out) return out;
  // Unpacks the ARGB bytes, which quantises to steps of 1/255. For example, 0.5 is stored as 127
  // and reads back as about 0.498.
  out[0] = static_cast<float>((m_clearColor >> 16) & 0xFF) * kByteToFloat;
  out[1] = static_cast<float>((m_clearColor >> 8) & 0xFF) * kByteToFloat;
  out[2] = static_cast<float>(m_clearColor & 0xFF) * kByteToFloat;
  out[3] = static_cast<float>(m_clearColor >> 24) * kByteToFloat;
  return out;
}

HRESULT ZD3DContext::SetClearDepth(float depth) {
  m_clearDepth = depth;
  return S_OK;
}

HRESULT ZD3DContext::SetClearStencil(uint32_t stencil) {
  m_clearStencil = stencil;
  return S_OK;
}

HRESULT ZD3DContext::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  if (!m_device) return E_FAIL;
  // The depth range stays as the device has it.
  m_device->GetViewport(&m_viewport);
  m_viewport.X = x;
  m_viewport.Y = y;
  m_viewport.Width = width;
  m_viewport.Height = height;
  return m_device->SetViewport(&m_viewport);
}

// Returns the rectangle last read or set by this object; the device is not queried.
HRESULT ZD3DContext::GetViewport(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) {
  if (x) *x = m_viewport.X;
  if (y) *y = m_viewport.Y;
  if (width) *width = m_viewport.Width;
  if (height) *height = m_viewport.Height;
  return S_OK;
}

HRESULT ZD3DContext::SetDepthRange(float minZ, float maxZ) {
  if (!m_device) return E_FAIL;
  // The same read-modify-write keeps the rectangle while the depth range changes.
  m_device->GetViewport(&m_viewport);
  m_viewport.MinZ = minZ;
  m_viewport.MaxZ = maxZ;
  return m_device->SetViewport(&m_viewport);
}

HRESULT ZD3DContext::GetDepthRange(float* minZ, float* maxZ) {
  if (!m_device) return E_FAIL;
  if (!minZ || !maxZ) return E_POINTER;
  // The outputs are written even when GetViewport fails, and its code is returned.
  HRESULT hr = m_device->GetViewport(&m_viewport);
  *minZ = m_viewport.MinZ;
  *maxZ = m_viewport.MaxZ;
  return hr;
}

HRESULT ZD3DContext::SetProjectionMatrix(const D3DMATRIX* matrix) {
  // SetTransform's result is discarded, so the call answers S_OK with or without a device.
  if (m_device) m_device->SetTransform(D3DTS_PROJECTION, matrix);
  return S_OK;
}

D3DMATRIX* ZD3DContext::GetProjectionMatrix(D3DMATRIX* out) {
  // Without a device, out is returned as it was passed in.
  if (m_device) m_device->GetTransform(D3DTS_PROJECTION, out);
  return out;
}

HRESULT ZD3DContext::SetViewMatrix(const D3DMATRIX* matrix) {
  if (m_device) m_device->SetTransform(D3DTS_VIEW, matrix);
  return S_OK;
}

D3DMATRIX* ZD3DContext::GetViewMatrix(D3DMATRIX* out) {
  if (m_device) m_device->GetTransform(D3DTS_VIEW, out);
  return out;
}

// Replaces all three interfaces but does not refresh g_ZD3DCurrentDevice. The current context must
// call MakeCurrent again to publish the new device.
HRESULT ZD3DContext::SetInterfaces(IDirect3D8* direct3D, IDirect3DDevice8* device,
                                   IZD3DWindow* window) {
  m_direct3D = direct3D;
  m_device = device;
  m_window = window;
  return S_OK;
}

bool ZD3DContext::HasHardwareTnL() {
  if (!m_device) return false;
  D3DCAPS8 caps{};
  // No device or failing caps read as no hardware transform and lighting.
  if (FAILED(m_device->GetDeviceCaps(&caps))) return false;
  return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
}
