// ZD3DDisplayMode: one display mode of the adapter as the screen lists it.
// A plain reference-counted object without a class record: only the screen
// makes them, one new object per mode every time it lists the modes.
#pragma once

#include "IZD3DScreen.h"
#include "ZRenderApi.h"
#include "ZuvClass.h"

class ZRENDER_API ZD3DDisplayMode final : public ZuvObjectRootBase, public IZD3DDisplayMode {
 public:
  // A new mode (reference count 0) filled from the adapter's record, or
  // null when memory runs out. An unknown format logs its line.
  static ZD3DDisplayMode* Create(const D3DDISPLAYMODE& mode);

  // Bits per pixel of a Direct3D format; 0 with the line "Unknown display
  // format! " and the number for a format outside the table (A8R8G8B8 is
  // one of them: desktop modes are reported as X8R8G8B8).
  static uint8_t BitsPerPixelOf(D3DFORMAT format);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override;

  HRESULT GetSize(uint32_t* width, uint32_t* height) override;
  uint8_t GetBitsPerPixel() override { return m_bitsPerPixel; }
  uint16_t GetRefreshRate() override { return m_refreshRate; }
  int32_t GetKind() override { return 3; }
  HRESULT GetMode(D3DDISPLAYMODE* out) override;

  static const _ZUV_INTMAP_ENTRY* _GetEntries();

 private:
  ZD3DDisplayMode() = default;
  ~ZD3DDisplayMode() = default;

  uint16_t m_width = 0;
  uint16_t m_height = 0;
  uint16_t m_refreshRate = 0;
  uint8_t m_bitsPerPixel = 0;
  D3DFORMAT m_format = D3DFMT_UNKNOWN;
};
