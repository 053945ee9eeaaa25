// The device over OpenGL: a compatibility-profile context on the window's
// SDL window. Drawing goes into a back buffer of its own (a framebuffer
// object of the back-buffer size, so that a full-screen back buffer of
// another size than the window works and pixels can be read back);
// Present copies it into a "last frame" buffer, which screenshots read,
// and scales that into the window.
#pragma once

#include <string>

#include "DeviceCore.h"

namespace zwin_d3d8 {

class GlDevice final : public DeviceCore {
 public:
  // Makes the context; on failure nothing is left behind.
  static HRESULT Create(Direct3DBase* factory, SDL_Window* window, HWND hwnd, DWORD behavior,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

  HRESULT ReadBackBuffer(std::vector<DWORD>* pixels, UINT* width, UINT* height) override;
  void DeleteGlBuffer(uint32_t name) override;
  void DeleteGlTexture(uint32_t name) override;

 private:
  GlDevice(Direct3DBase* factory, SDL_Window* window, HWND hwnd, DWORD behavior,
           const D3DPRESENT_PARAMETERS& parameters);
  ~GlDevice() override;
  bool StartGl();
  bool CreateTargets();
  void DeleteTargets();
  // False when the context cannot be made current (its window is gone).
  bool MakeCurrent();
  bool BackBufferHasAlpha() const;

  void ClientSize(UINT* width, UINT* height) override;
  HRESULT OnReset() override;
  HRESULT OnPresent() override;
  HRESULT OnClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT OnDraw(const DrawCall& call) override;
  HRESULT OnFrontBuffer(Surface* surface, UINT desktopWidth, UINT desktopHeight) override;
  HRESULT OnCreateShader(VertexShader* shader) override;
  void OnDeleteShader(VertexShader* shader) override;
  void FillCaps(D3DCAPS8* caps) override;
  void Shutdown() override;

  // Fixed-function state, applied before a draw for the groups marked dirty.
  void ApplyState(bool pretransformed, bool program);
  void ApplyDepth();
  void ApplyRaster();
  void ApplyBlend();
  void ApplyFog(bool enabled);
  void ApplyStencil();
  void ApplyLighting(bool enabled);
  void ApplyLights();
  void ApplyTransform(bool pretransformed);
  void ApplyViewport();
  void ApplyStages();
  void UploadTexture(Texture* texture);
  void UploadBuffer(BufferStore& store, unsigned target);
  void BindArrays(const DrawCall& call, bool program);
  void UnbindArrays(bool program);
  void ReadPixels(unsigned framebuffer, std::vector<DWORD>* pixels);

  uint32_t m_windowId;
  void* m_context = nullptr;
  unsigned m_backFramebuffer = 0;
  unsigned m_backColor = 0;
  unsigned m_backDepth = 0;
  unsigned m_lastFramebuffer = 0;
  unsigned m_lastColor = 0;
  bool m_haveLastFrame = false;
  unsigned m_samplers[kStages] = {};
  unsigned m_white = 0;
  unsigned m_scratchVertices = 0;
  unsigned m_scratchIndices = 0;
  int m_maxTextureSize = 0;
  int m_activeStages = 0;
  // What the last applied transform was for.
  bool m_appliedPretransformed = false;
  bool m_appliedProgram = false;
  bool m_gl = false;
};

}  // namespace zwin_d3d8
