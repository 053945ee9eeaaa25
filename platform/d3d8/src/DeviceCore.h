// What the OpenGL device and the recording double share: the factory base,
// the resources with their system-memory copies, the device's states with
// Direct3D 8's defaults, argument checks, reference counting, scripted
// results and the call log.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VertexLayout.h"
#include "win/zwin_d3d8.h"

// The recorder's shared part: outlives the recorder while its factories and
// devices still write to it.
struct ZwinD3D8Recorder::State {
  std::mutex mutex;
  std::vector<std::string> calls;
  ZwinD3D8Script script;
  std::vector<D3DDISPLAYMODE> modes;
  D3DDISPLAYMODE desktop{};
  UINT frontWidth = 0;
  UINT frontHeight = 0;
  std::vector<DWORD> frontPixels;
  std::vector<ZwinD3D8Recorder::Draw> draws;
  void Add(std::string line);
};

namespace zwin_d3d8 {

using RecorderState = ZwinD3D8Recorder::State;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "#<handle>" of a device object, "null" for none.
std::string Name(IUnknown* object);

class DeviceCore;

// ---- Factories ---------------------------------------------------------------------

class Direct3DBase : public IDirect3D8 {
 public:
  Direct3DBase();
  virtual ~Direct3DBase();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  virtual ZwinD3D8Script& Script() = 0;
  // Null for the OpenGL factory.
  virtual RecorderState* Recorder() { return nullptr; }
  void Note(const std::string& line);

 protected:
  std::atomic<ULONG> m_refs{1};
};

// ---- Resources ------------------------------------------------------------------------

// Reference count, device link and handle of a device object. A resource
// keeps its device alive (see DeviceCore::ResourceCreated).
class ResourceCore {
 public:
  ResourceCore(DeviceCore* device, IUnknown* self);
  virtual ~ResourceCore();
  DeviceCore* Device() const { return m_device; }
  ZwinHandle Handle() const { return m_handle; }

 protected:
  ULONG AddRefCore() { return ++m_refs; }
  ULONG ReleaseCore();
  HRESULT GetDeviceCore(IDirect3DDevice8** device);

  std::atomic<ULONG> m_refs{1};
  DeviceCore* m_device;
  ZwinHandle m_handle;
};

// A vertex or index buffer: the bytes live in system memory; the OpenGL
// device keeps a buffer object and uploads the bytes when they changed.
struct BufferStore {
  std::vector<BYTE> bytes;
  DWORD usage = 0;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  UINT lockCount = 0;
  bool dirty = true;
  uint32_t glName = 0;
};

// What vertex and index buffers share: the bytes, their locks and the
// reference counting of the interface `I`.
template <class I>
class BufferCore : public I, public ResourceCore {
 public:
  BufferCore(DeviceCore* device, UINT length, DWORD usage, D3DPOOL pool);
  ~BufferCore() override;
  ULONG AddRef() override { return AddRefCore(); }
  ULONG Release() override { return ReleaseCore(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override { return GetDeviceCore(device); }
  // `size` 0 locks from `offset` to the end.
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;

  BufferStore store;
};

class VertexBuffer final : public BufferCore<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(DeviceCore* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  DWORD fvf;
};

class IndexBuffer final : public BufferCore<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(DeviceCore* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  UINT IndexSize() const { return format == D3DFMT_INDEX32 ? 4 : 2; }

  D3DFORMAT format;
};

struct TextureLevel {
  UINT width;
  UINT height;
  UINT pitch;
  std::vector<BYTE> bits;
  UINT lockCount = 0;
};

// Every pool keeps its levels in system memory; textures that are drawn
// also have an OpenGL texture, uploaded when the levels changed.
class Texture final : public IDirect3DTexture8, public ResourceCore {
 public:
  Texture(DeviceCore* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool);
  ~Texture() override;
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return AddRefCore(); }
  ULONG Release() override { return ReleaseCore(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override { return GetDeviceCore(device); }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  std::vector<TextureLevel> levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  bool dirty = true;
  uint32_t glName = 0;
};

class Surface final : public IDirect3DSurface8, public ResourceCore {
 public:
  Surface(DeviceCore* device, UINT width, UINT height, D3DFORMAT format);
  ~Surface() override;
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return AddRefCore(); }
  ULONG Release() override { return ReleaseCore(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override { return GetDeviceCore(device); }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  UINT width;
  UINT height;
  UINT pitch;
  D3DFORMAT format;
  std::vector<BYTE> bits;
  UINT lockCount = 0;
};

// ---- The device --------------------------------------------------------------------------

struct VertexShader {
  VertexLayout layout;
  std::vector<DWORD> declaration;
  std::vector<DWORD> function;  // empty: fixed function
  DWORD usage = 0;
  uint32_t glProgram = 0;
};

struct LightSlot {
  D3DLIGHT8 light;
  bool enabled = false;
};

struct StreamBinding {
  VertexBuffer* buffer = nullptr;
  UINT stride = 0;
};

constexpr DWORD kStages = 8;

struct DeviceState {
  DWORD rs[256];
  DWORD tss[kStages][32];
  Texture* textures[kStages];
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DVIEWPORT8 viewport;
  D3DMATERIAL8 material;
  std::map<DWORD, LightSlot> lights;
  StreamBinding streams[kMaxStreams];
  IndexBuffer* indices = nullptr;
  UINT baseVertexIndex = 0;
  DWORD vertexShader = 0;
  float shaderConstants[kMaxShaderConstants][4];
};

// Groups of state that the OpenGL device applies again when marked.
enum Dirty : uint32_t {
  kDirtyDepth = 1u << 0,
  kDirtyRaster = 1u << 1,  // cull, fill, shade, dither, line pattern, z bias, clip planes, points
  kDirtyBlend = 1u << 2,   // blending, alpha test, colour mask
  kDirtyFog = 1u << 3,
  kDirtyStencil = 1u << 4,
  kDirtyLighting = 1u << 5,  // light model, material, colour sources
  kDirtyLights = 1u << 6,
  kDirtyTransform = 1u << 7,
  kDirtyViewport = 1u << 8,
  kDirtyStages = 1u << 9,
  kDirtyAll = 0xFFFFFFFFu,
};

// One draw call after its arguments were checked. For the "UP" calls the
// data pointers are set and the vertex range is [firstVertex, firstVertex +
// vertexRange).
struct DrawCall {
  D3DPRIMITIVETYPE type;
  UINT count;        // vertices, or indices when indexed
  bool indexed = false;
  UINT startVertex = 0;  // DrawPrimitive
  UINT startIndex = 0;   // DrawIndexedPrimitive
  const BYTE* vertexData = nullptr;
  UINT stride = 0;
  UINT firstVertex = 0;
  UINT vertexRange = 0;
  const void* indexData = nullptr;
  UINT indexSize = 2;
};

class DeviceCore : public IDirect3DDevice8 {
 public:
  DeviceCore(Direct3DBase* factory, HWND window, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters);
  virtual ~DeviceCore();

  // Direct3D.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  HRESULT GetDirect3D(IDirect3D8** direct3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* destination) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD* passes) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                 const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
                                 UINT stride) override;
  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                             DWORD usage) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;

  // This layer's own calls.
  void GetStateView(ZwinD3D8StateView* view);
  void Lose(UINT checksBeforeReset);
  virtual HRESULT ReadBackBuffer(std::vector<DWORD>* pixels, UINT* width, UINT* height);
  virtual HRESULT ReadLastFrame(std::vector<DWORD>* pixels, UINT* width, UINT* height);

  // Resources.
  void ResourceCreated();
  void ResourceDestroyed();
  // Called by a resource's destructor for its OpenGL object.
  virtual void DeleteGlBuffer(uint32_t) {}
  virtual void DeleteGlTexture(uint32_t) {}

  RecorderState* Recorder() const { return m_recorder; }
  // A line of the call log. Callers form it only when Recording(): without
  // a recorder the formatting of every call's line (matrices, colours) cost
  // as much as the rest of a draw.
  void Note(const std::string& line) {
    if (m_recorder) m_recorder->Add(line);
  }
  bool Recording() const { return m_recorder != nullptr; }

 protected:
  // Sizes of the back buffer from the parameters (0: the window's client
  // area, which the OpenGL device measures).
  virtual void ClientSize(UINT* width, UINT* height);
  virtual HRESULT OnReset() { return D3D_OK; }
  virtual HRESULT OnPresent() { return D3D_OK; }
  virtual HRESULT OnClear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) { return D3D_OK; }
  virtual HRESULT OnDraw(const DrawCall&) { return D3D_OK; }
  virtual HRESULT OnFrontBuffer(Surface* surface, UINT desktopWidth, UINT desktopHeight);
  virtual HRESULT OnCreateShader(VertexShader*) { return D3D_OK; }
  virtual void OnDeleteShader(VertexShader*) {}
  virtual HRESULT OwnValidation(DWORD* passes);
  virtual bool HasDepthBuffer() const { return m_parameters.EnableAutoDepthStencil != 0; }
  virtual void FillCaps(D3DCAPS8* caps);
  // The OpenGL device releases its context after every resource is gone.
  virtual void Shutdown() {}

  void ResetStates();
  void MarkDirty(uint32_t bits) { m_dirty |= bits; }
  void ApplyParameters(const D3DPRESENT_PARAMETERS& parameters);
  const VertexLayout* CurrentLayout() const { return m_layout; }
  VertexShader* CurrentShader() const { return m_shader; }
  Texture* OwnTexture(IDirect3DBaseTexture8* texture);

  Direct3DBase* m_factory;
  RecorderState* m_recorder;
  ZwinD3D8Script& m_script;
  HWND m_window;
  DWORD m_behavior;
  D3DPRESENT_PARAMETERS m_parameters;
  UINT m_backWidth = 0;
  UINT m_backHeight = 0;
  DeviceState m_state{};
  uint32_t m_dirty = kDirtyAll;
  bool m_inScene = false;
  bool m_lost = false;
  UINT m_lostChecks = 0;

 private:
  void UnbindAll();
  void MaybeDestroy();
  HRESULT CheckStreams(UINT firstVertex, UINT vertexCount, UINT* available);
  HRESULT Draw(const DrawCall& call);
  void SetStreamZero(IDirect3DVertexBuffer8* buffer, UINT stride);
  void BindIndices(IndexBuffer* buffer, UINT base);

  std::atomic<ULONG> m_refs{1};
  UINT m_liveResources = 0;
  bool m_unbinding = false;
  bool m_destroyed = false;
  ZwinHandle m_handle;
  std::vector<std::unique_ptr<VertexShader>> m_shaders;
  std::map<DWORD, VertexLayout> m_fvfLayouts;
  const VertexLayout* m_layout = nullptr;
  VertexShader* m_shader = nullptr;
};

// Checks of the presentation parameters that creation and Reset share.
HRESULT CheckPresentParameters(const D3DPRESENT_PARAMETERS& parameters);
// The argument checks and scripted failure of CreateDevice; `window`
// receives the device window.
HRESULT CheckCreateDevice(Direct3DBase* factory, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                          D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device, HWND* window);
// Capabilities a factory reports before there is a device.
void FillFactoryCaps(D3DCAPS8* caps, bool hardwareTnL);
// The device behind an interface pointer when it is one of this layer's.
DeviceCore* OwnDevice(IDirect3DDevice8* device);

// Direct3D 8's default values of every render and texture-stage state.
void DefaultStates(DeviceState* state, bool depthBuffer, bool softwareProcessing);

// The identity matrix.
D3DMATRIX Identity();

}  // namespace zwin_d3d8
