// The device over OpenGL: a compatibility-profile context on the window's
// SDL window. Drawing goes into a back buffer of its own (a framebuffer
// object of the back-buffer size, so that a full-screen back buffer of
// another size than the window works and pixels can be read back);
// Present copies it into a "last frame" buffer, which screenshots read,
// and scales that into the window: a windowed device's over the whole
// client area, as Direct3D does; a full-screen device's as large as the
// window allows with its own aspect, centred between black bands.
//
// Changes from the plain design:
// - Full screen keeps the back buffer's aspect with black bands instead of stretching it to the screen.
// - Presents with a swap interval of one wait out the rest of a refresh where the driver's swap does
//   not wait for the display (PresentPacer tells by how long the swap blocks; the frame's drawing is
//   finished before it), at the rate of the display the window is on now.
//
// Vertices and indices drawn from user memory (DrawPrimitiveUP,
// DrawIndexedPrimitiveUP) are streamed into one large buffer each, one draw
// after the other: re-specifying a scratch buffer for every such draw (and
// even mapping a part of a buffer for each) made a frame of many small draws
// several times slower. Where the context has buffer storage, the ring stays
// mapped for good and a draw costs a copy: its four sections get a fence
// when the writes leave them and are waited for before they are written
// again. Elsewhere each draw maps its part without waiting, and a draw that
// does not fit in what is left orphans the buffer and starts over.
//
// A fixed-function draw with one textured stage combines it in a fragment
// program of its own instead of the texture unit, and an untextured draw
// after it keeps that program, the texture and the sampler, choosing the
// diffuse colour by a per-vertex value: Mesa's software renderer stores
// about 33 KB of fragment state in its frame whenever a draw's fragment
// state differs from the draw before, so textured and untextured draws in
// turn (256 shapes) made 8 MB a frame, which glibc gave back to the system
// at the frame's end and faulted in again the next. For the same reason
// the texture stages go to the units only when they changed.
#pragma once

#include <map>
#include <string>

#include "Combiner.h"
#include "DeviceCore.h"
#include "PresentPacer.h"

namespace zwin_d3d8 {

class GlDevice final : public DeviceCore {
 public:
  // Makes the context; on failure nothing is left behind.
  static HRESULT Create(Direct3DBase* factory, SDL_Window* window, HWND hwnd, DWORD behavior,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

  HRESULT ReadBackBuffer(std::vector<DWORD>* pixels, UINT* width, UINT* height) override;
  HRESULT ReadLastFrame(std::vector<DWORD>* pixels, UINT* width, UINT* height) override;

  // Whether devices made from now on may map their stream rings for good
  // where the context allows it (tests turn it off to run the other way).
  static bool s_useBufferStorage;
  // The display rate the presents keep to, as stated (0: not paced).
  int PresentRateHz() const;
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
  // Whether the presentation interval asks for a swap per refresh (every
  // interval but IMMEDIATE).
  bool SwapIntervalOne() const;
  // The swap interval of the presentation interval, and the pacer's
  // period from the display the window is on.
  void ApplySwapInterval();
  // The pacer's period from the display the window is on now (again at a
  // present after the window moved to another display).
  void ConfigurePacer();
  // Where the last frame shows in a window of the size (client
  // coordinates, top-left origin).
  RECT PictureRect(int windowWidth, int windowHeight) const;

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
  // Whether the texture stages are as ApplyStages last gave them to the
  // units: giving them again, even unchanged, makes Mesa rebind the
  // textures and samplers, and llvmpipe store new fragment state.
  bool StagesAsApplied() const;
  // The fog and the colour sum that fixed-function drawing applies now.
  StageFog FogOf(bool enabled) const;
  bool ColorSumOf(bool enabled) const;
  // Binds the stage program of a draw with one textured stage, keeps it for
  // an untextured draw, or turns it off; before ApplyStages, which it tells
  // whether the texture units are to stay as they are.
  // `transformed`: the draw goes through the fixed-function vertex stage.
  bool KeepStages(bool program, bool transformed) const;
  void ApplyStageProgram(bool program, bool transformed, bool keep);
  void UploadTexture(Texture* texture);
  void UploadBuffer(BufferStore& store, unsigned target);
  // Binds the vertex arrays of the draw; returns how many vertices into
  // the buffers vertex 0 of the draw lies (user-memory draws: where their
  // vertices went in the stream ring).
  int BindArrays(const DrawCall& call, bool program);
  // Enables the given client arrays (kArray* bits) and generic attribute
  // arrays (bit per register) and disables the others, changing only what
  // differs from the last draw: arrays switched off after every draw and
  // on again for the next made the driver set up its vertex input anew for
  // every draw.
  void EnableArrays(uint32_t arrays, uint32_t attributes);
  void ReadPixels(unsigned framebuffer, std::vector<DWORD>* pixels);

  // A buffer that user-memory draws stream into.
  static constexpr size_t kRingSections = 4;
  struct StreamRing {
    unsigned name = 0;
    size_t capacity = 0;        // bytes of storage given to the buffer
    size_t offset = 0;          // where the next draw's data may start
    unsigned char* mapped = nullptr;  // the storage, when mapped for good
    size_t pendingFrom = 0;     // written since the last fence: [pendingFrom, offset)
    void* fences[kRingSections] = {};  // GLsync of each section's last writes
  };
  // Copies bytes into the ring bound to target (left bound) at a multiple
  // of `align` and returns that offset.
  size_t StreamPut(StreamRing& ring, unsigned target, const void* data, size_t bytes, size_t align);
  // New storage of the capacity for the ring, bound to target.
  void StreamStorage(StreamRing& ring, unsigned target, size_t capacity);
  // Fences the sections of the writes since the last fence.
  void StreamFence(StreamRing& ring);
  // Waits until the draws that read [from, to) of a mapped ring are done.
  void StreamWait(StreamRing& ring, size_t from, size_t to);
  // Gives up the buffer and its fences.
  void StreamRelease(StreamRing& ring);

  uint32_t m_windowId;
  void* m_context = nullptr;
  PresentPacer m_pacer;
  // The display whose rate the pacer keeps to (-1: none known).
  int m_pacedDisplay = -1;
  unsigned m_backFramebuffer = 0;
  unsigned m_backColor = 0;
  unsigned m_backDepth = 0;
  unsigned m_lastFramebuffer = 0;
  unsigned m_lastColor = 0;
  bool m_haveLastFrame = false;
  unsigned m_samplers[kStages] = {};
  unsigned m_white = 0;
  StreamRing m_streamVertices;
  StreamRing m_streamIndices;
  int m_maxTextureSize = 0;
  int m_activeStages = 0;
  // What the last applied transform was for.
  bool m_appliedPretransformed = false;
  bool m_appliedProgram = false;
  // The projection matrix given to OpenGL for transformed drawing, which
  // is loaded again only when it differs.
  float m_loadedProjection[16] = {};
  bool m_projectionLoaded = false;
  // The client arrays (kArray* bits) and generic attribute arrays enabled
  // now.
  static constexpr uint32_t kArrayVertex = 1, kArrayNormal = 2, kArrayColor = 4, kArraySecondary = 8;
  static constexpr int kArrayTexCoordShift = 8;
  static constexpr uint32_t kArrayTexCoord0 = 1u << kArrayTexCoordShift;  // << stage
  uint32_t m_enabledArrays = 0;
  uint32_t m_enabledAttributes = 0;
  // Point-sprite coordinate replacement as last given to every texture
  // unit (-1: not yet).
  int m_appliedSpriteCoords = -1;
  // The stage program bound and enabled (0: the texture units combine),
  // with the fog and colour sum it was made for; programs by their text.
  unsigned m_stageProgram = 0;
  StageFog m_stageProgramFog = StageFog::None;
  bool m_stageProgramSum = false;
  float m_stageProgramFactor[4] = {};
  std::map<std::string, unsigned> m_stagePrograms;
  // The stage of the last stage program looked up and its program (0: the
  // program was rejected), compared bytewise (the key is zeroed first).
  struct StageKey {
    StageCombiners combiners;
    int fog;
    int sum;
  };
  StageKey m_lastStageKey;
  unsigned m_lastStageName = 0;
  bool m_lastStageKeyValid = false;
  bool m_stageProgramsUsable = false;
  struct AppliedStages {
    DWORD tss[kStages][32];
    Texture* textures[kStages];
    unsigned names[kStages];
    DWORD factor;
    int activeStages;
    bool valid = false;
  };
  AppliedStages m_appliedStages;
  // The texture units were left as the textured draw before set them.
  bool m_stagesKept = false;
  bool m_gl = false;
  bool m_persistent = false;  // rings are mapped for good
};

}  // namespace zwin_d3d8
