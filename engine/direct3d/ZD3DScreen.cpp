/*
 * Wraps the Direct3D 8 object for adapter 0. The constructor creates it, EnsureDirect3D creates it
 * again when it is absent, and the queries read the desktop size, enumerate the modes and find the
 * current one. GetDisplayModes rebuilds m_modes on every call and returns its storage as a plain
 * array; GetCurrentDisplayMode searches that list, so its answer is one of those slots. The device
 * is only stored, for others to fetch.
 */
#include "ZD3DScreen.h"

#include <type_traits>

#include "ZD3DDisplayMode.h"
#include "ZRenderInternal.h"
#include "ZRenderUnit.h"
#include "ZTextStream.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_CLASS(ZD3DScreen, ZD3DScreen, CLSID_ZD3DScreen, g_ZRenderUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZD3DScreen)
  ZUV_INTERFACE_ENTRY(IZD3DScreen)
  ZUV_INTERFACE_ENTRY_IID(IID_IZScreen, IZD3DScreen)
ZUV_END_INTERFACE_MAP()

// The mode list hands out its slots as the array of mode pointers.
static_assert(sizeof(ZuvPtr<IZD3DDisplayMode>) == sizeof(IZD3DDisplayMode*) &&
                  std::is_standard_layout_v<ZuvPtr<IZD3DDisplayMode>>,
              "a list slot is one mode pointer");

// Creation can fail and leave the pointer null; later calls try again through EnsureDirect3D.
ZD3DScreen::ZD3DScreen() { m_direct3D.Attach(ZD3DCreateDirect3D()); }

ZD3DScreen::~ZD3DScreen() {
  // The Direct3D object first, then the device, then the modes.
  m_direct3D.Release();
  m_device.Release();
  m_modes.ReleaseData();
}

bool ZD3DScreen::EnsureDirect3D() {
  if (!m_direct3D) m_direct3D.Attach(ZD3DCreateDirect3D());
  return m_direct3D.Get() != nullptr;
}

HRESULT ZD3DScreen::GetDesktopSize(uint32_t* width, uint32_t* height) {
  if (!EnsureDirect3D()) return E_FAIL;
  // A failing adapter is not reported: the size then reads 0 x 0.
  D3DDISPLAYMODE mode{};
  m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  if (width) *width = mode.Width;
  if (height) *height = mode.Height;
  return S_OK;
}

IZD3DDisplayMode** ZD3DScreen::GetDisplayModes(uint32_t* count) {
  uint32_t listed = 0;
  if (!EnsureDirect3D()) {
    m_modes.SetSize(0);
  } else {
    UINT reported = m_direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    // Clamped to the largest int32 because the list is sized with a signed count.
    if (reported > 0x7FFFFFFFu) reported = 0x7FFFFFFFu;
    m_modes.SetSize(static_cast<int32_t>(reported));
    // Every call makes new objects; a mode the adapter cannot read ends the
    // list there.
    for (; listed < reported; ++listed) {
      D3DDISPLAYMODE record{};
      if (FAILED(m_direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, listed, &record))) break;
      ZD3DDisplayMode* mode = ZD3DDisplayMode::Create(record);
      if (!mode) break;
      m_modes[static_cast<int32_t>(listed)] = mode;
    }
    // Shrinks the list to the modes actually made, so the count and the array agree.
    m_modes.SetSize(static_cast<int32_t>(listed));
  }
  if (count) *count = listed;
  // The static_assert above is what lets the slot array be read as an array of mode pointers.
  return reinterpret_cast<IZD3DDisplayMode**>(m_modes.GetData());
}

IZD3DDisplayMode* ZD3DScreen::GetCurrentDisplayMode() {
  uint32_t count = 0;
  IZD3DDisplayMode** modes = GetDisplayModes(&count);
  D3DDISPLAYMODE current{};
  // Only width, height, refresh rate and format are compared, and the first listed mode that
  // matches all four is returned.
  if (m_direct3D && SUCCEEDED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &current))) {
    for (uint32_t i = 0; i < count; ++i) {
      D3DDISPLAYMODE mode{};
      modes[i]->GetMode(&mode);
      if (mode.Width == current.Width && mode.Height == current.Height &&
          mode.RefreshRate == current.RefreshRate && mode.Format == current.Format)
        return modes[i];
    }
  }
  // Reached when the adapter's mode cannot be read or no listed mode matches it.
  LogInfoStream() << "Unable to find current display mode!\n";
  return nullptr;
}

HRESULT ZD3DScreen::SetDevice(IDirect3DDevice8* device) {
  m_device = device;
  return S_OK;
}
