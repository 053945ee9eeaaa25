/*
 * Builds the reference-counted display mode objects that the screen hands out. Each one stores the
 * fields of the adapter's mode record and the bits per pixel of its format, and answers them back
 * through IZD3DDisplayMode and IZDisplayMode.
 */
#include "ZD3DDisplayMode.h"

#include <new>

#include "ZTextStream.h"
#include "ZuvLog.h"
#include "ZuvObject.h"

ZUV_BEGIN_INTERFACE_MAP(ZD3DDisplayMode)
  ZUV_INTERFACE_ENTRY(IZD3DDisplayMode)
  ZUV_INTERFACE_ENTRY_IID(IID_IZDisplayMode, IZD3DDisplayMode)
ZUV_END_INTERFACE_MAP()

ZD3DDisplayMode* ZD3DDisplayMode::Create(const D3DDISPLAYMODE& mode) {
  // The nothrow new gives null instead of throwing, and Create passes that null on. The caller's
  // first AddRef is what holds the new object.
  ZD3DDisplayMode* object = new (std::nothrow) ZD3DDisplayMode();
  if (!object) return nullptr;
  // Width, height and refresh rate are kept in 16 bits; a 1024 by 768 mode at 60 Hz, for example,
  // is stored unchanged.
  object->m_width = static_cast<uint16_t>(mode.Width);
  object->m_height = static_cast<uint16_t>(mode.Height);
  object->m_refreshRate = static_cast<uint16_t>(mode.RefreshRate);
  object->m_format = mode.Format;
  object->m_bitsPerPixel = BitsPerPixelOf(mode.Format);
  return object;
}

uint8_t ZD3DDisplayMode::BitsPerPixelOf(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
      return 24;
    case D3DFMT_X8R8G8B8:
      return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
      return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
      return 8;
    // Any format missing from the table, A8R8G8B8 among them, gives 0 after its number is logged.
    default:
      LogInfoStream() << "Unknown display format! " << static_cast<uint32_t>(format) << "\n";
      return 0;
  }
}

HRESULT ZD3DDisplayMode::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

// The destructor is private, so deleting at zero here is the only way the object is freed.
ULONG ZD3DDisplayMode::Release() {
  ULONG count = InternalRelease();
  if (count == 0) delete this;
  return count;
}

HRESULT ZD3DDisplayMode::GetSize(uint32_t* width, uint32_t* height) {
  // Either pointer may be null, and only the other one is filled.
  if (width) *width = m_width;
  if (height) *height = m_height;
  return S_OK;
}

HRESULT ZD3DDisplayMode::GetMode(D3DDISPLAYMODE* out) {
  if (!out) return E_POINTER;
  out->Width = m_width;
  out->Height = m_height;
  out->RefreshRate = m_refreshRate;
  out->Format = m_format;
  return S_OK;
}
