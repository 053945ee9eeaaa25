// The render services of the game's tests: a record of the four render
// objects (RenderServices) filled with stand-ins that work without a
// display, for the graphical resource manager and the shading effects.
//
// - RecordingCompileAction: records the containers it is applied to (it
//   keeps no reference to them, as the renderer's compile action keeps
//   none) and changes nothing.
// - RecordingResolveAction: the shader-resolution action's face; records
//   each Apply with the mask in force, holds the methods registered with it
//   (a reference each, the first of a name is the one found, as the real
//   registry), the effect folder, the resolve mask and the attribute
//   optimiser.
// - RecordingDrawAction: a draw action on the scene library's base, so that
//   parameters, the view and its saved copy, the stream lists and the
//   skinning record behave as the renderer's; it records PreApply,
//   PostApply, Apply, PrepareTextureMap (which gives the map a texture
//   handle, kTextureHandle, as the renderer makes one) and each
//   ApplyViewMatrix. The tests set the stream lists and the skinning record
//   as the draw handlers do.
// - MemoryGeomHelper: the geometry helper's rules over the data in memory
//   (the renderer's helper locks device buffers): a component is served
//   from the first system stream that holds it, else from the first vertex
//   stream, whose Data it "locks" (its Locked field counts nested locks,
//   DataAPIPointer points at Data meanwhile); ReleaseComponentData
//   unlocks what GetComponentData locked, an unlock without a lock is
//   E_FAIL; LockIndices gives the index set's Index array. It counts the
//   locks still open, so a test can see that every lock was given back.
// - ViewportContext: a Direct3D context that only keeps a viewport (the
//   toon effect moves it); every other operation answers E_NOTIMPL or
//   nothing.
//
//   RenderServicesDouble render;
//   manager.Init(root, &render.services, nullptr);
//   EXPECT_EQ(render.resolve->Applied().size(), 3u);
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "IZD3DContext.h"
#include "IZProceduralMethod.h"
#include "IZResolveZUVShadersAction.h"
#include "ZAction.h"
#include "ZDrawAction.h"
#include "ZGeomHelper.h"
#include "ZScnActionOperations.h"
#include "ZuvPtr.h"
#include "app/RenderServices.h"

class RecordingCompileAction final : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(RecordingCompileAction)

 public:
  HRESULT Apply(ZContainer* container) override {
    m_applied.push_back(container);
    return S_OK;
  }
  const std::vector<const ZContainer*>& Applied() const { return m_applied; }

 private:
  RecordingCompileAction() = default;
  ~RecordingCompileAction() override = default;

  std::vector<const ZContainer*> m_applied;
};

class RecordingResolveAction final : public ZAction, public IZResolveZUVShadersAction {
  ZUV_DECLARE_ACTION_CLASS(RecordingResolveAction)
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()

 public:
  struct Application {
    const ZContainer* container;  // not held
    uint32_t mask;
  };

  HRESULT Apply(ZContainer* container) override {
    m_applied.push_back({container, m_mask});
    return S_OK;
  }
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }
  HRESULT SetContext(IUnknown* context) override {
    m_context = context;
    return S_OK;
  }
  IUnknown* GetContext() override { return m_context.Get(); }
  HRESULT SetResourceManager(IZResourceManager*) override { return S_OK; }
  HRESULT RegisterMethod(const ZString& name, IZProceduralMethod* method) override {
    m_methods.emplace_back(std::string(name), ZuvPtr<IZProceduralMethod>(method));
    return S_OK;
  }
  HRESULT SetEffectDirectory(const ZString& directory) override {
    m_directory = directory;
    return S_OK;
  }
  ZString GetEffectDirectory() override { return m_directory; }
  HRESULT SetResolveMask(uint32_t mask) override {
    m_mask = mask;
    return S_OK;
  }
  uint32_t GetResolveMask() override { return m_mask; }
  HRESULT SetAttributeOptimiser(IUnknown* optimiser) override {
    m_optimiser = optimiser;
    return S_OK;
  }

  const std::vector<Application>& Applied() const { return m_applied; }
  // Whether the container was applied to (with any mask).
  bool WasApplied(const ZContainer* container) const;
  // The first method registered under the name, or null.
  IZProceduralMethod* FindMethod(const std::string& name) const;
  size_t MethodCount() const { return m_methods.size(); }

 private:
  RecordingResolveAction() = default;
  ~RecordingResolveAction() override = default;

  std::vector<Application> m_applied;
  std::vector<std::pair<std::string, ZuvPtr<IZProceduralMethod>>> m_methods;
  ZString m_directory;
  uint32_t m_mask = 31;
  ZuvPtr<IUnknown> m_context;
  ZuvPtr<IUnknown> m_optimiser;
};

class RecordingDrawAction final : public ZDrawAction {
  ZUV_DECLARE_ACTION_CLASS(RecordingDrawAction)

 public:
  static constexpr uint32_t kTextureHandle = 0x7E57;

  HRESULT Apply(ZContainer*) override {
    m_calls.push_back("Apply");
    return S_OK;
  }
  HRESULT PreApply(ZContainer*) override {
    m_calls.push_back("PreApply");
    return S_OK;
  }
  HRESULT PostApply(ZContainer*) override {
    m_calls.push_back("PostApply");
    return S_OK;
  }
  HRESULT PrepareTextureMap(ZTextureMap* map) override;
  HRESULT ApplyViewMatrix() override {
    ++m_viewApplications;
    return S_OK;
  }

  // The skinning record the draw handlers fill for a skin shape.
  ZDrawActionExtension& Skinning() { return m_extension; }
  const std::vector<std::string>& Calls() const { return m_calls; }
  int ViewApplications() const { return m_viewApplications; }

 private:
  RecordingDrawAction() = default;
  ~RecordingDrawAction() override = default;

  std::vector<std::string> m_calls;
  int m_viewApplications = 0;
};

// A context that keeps a viewport and nothing else; reference counted like
// the renderer's objects (the last Release deletes it).
class ViewportContext final : public IZD3DContext {
 public:
  static ViewportContext* Create() { return new ViewportContext(); }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override;

  HRESULT SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override {
    m_viewport = {x, y, width, height};
    ++m_viewportChanges;
    return S_OK;
  }
  HRESULT GetViewport(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) override;
  std::array<uint32_t, 4> Viewport() const { return m_viewport; }
  int ViewportChanges() const { return m_viewportChanges; }

  HRESULT Attach(IUnknown*) override { return E_NOTIMPL; }
  HRESULT MakeCurrent() override { return E_NOTIMPL; }
  HRESULT ReleaseCurrent() override { return E_NOTIMPL; }
  IZD3DWindow* GetWindow() override { return nullptr; }
  HRESULT BeginScene() override { return E_NOTIMPL; }
  HRESULT EndScene() override { return E_NOTIMPL; }
  bool Reserved() override { return false; }
  HRESULT Clear(uint32_t) override { return S_OK; }
  HRESULT SetClearColor(const float*) override { return S_OK; }
  float* GetClearColor(float out[4]) override { return out; }
  HRESULT SetClearDepth(float) override { return S_OK; }
  float GetClearDepth() override { return 1.0f; }
  HRESULT SetClearStencil(uint32_t) override { return S_OK; }
  uint32_t GetClearStencil() override { return 0; }
  HRESULT SetDepthRange(float, float) override { return E_NOTIMPL; }
  HRESULT GetDepthRange(float*, float*) override { return E_NOTIMPL; }
  HRESULT SetProjectionMatrix(const D3DMATRIX*) override { return S_OK; }
  D3DMATRIX* GetProjectionMatrix(D3DMATRIX* out) override { return out; }
  HRESULT SetViewMatrix(const D3DMATRIX*) override { return S_OK; }
  D3DMATRIX* GetViewMatrix(D3DMATRIX* out) override { return out; }
  HRESULT SetInterfaces(IDirect3D8*, IDirect3DDevice8*, IZD3DWindow*) override {
    return E_NOTIMPL;
  }
  IDirect3D8* GetDirect3D() override { return nullptr; }
  IDirect3DDevice8* GetDevice() override { return nullptr; }
  bool HasHardwareTnL() override { return false; }
  ZuvClass* GetClass() override { return nullptr; }

 private:
  ViewportContext() = default;
  ~ViewportContext() = default;

  int m_refs = 0;
  std::array<uint32_t, 4> m_viewport{0, 0, 64, 64};
  int m_viewportChanges = 0;
};

class MemoryGeomHelper final : public IZGeomHelper {
 public:
  static MemoryGeomHelper* Create() { return new MemoryGeomHelper(); }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override;

  HRESULT GetComponentData(ZShape* shape, uint32_t component, void** data, uint8_t* offset,
                           uint32_t* stride, uint32_t* count) override;
  HRESULT ReleaseComponentData(ZShape* shape, uint32_t component) override;
  HRESULT UnlockStream(ZVertexStream* stream) override;
  HRESULT LockStream(ZVertexStream* stream) override;
  HRESULT UnlockIndices(ZShape* shape) override;
  HRESULT LockIndices(ZShape* shape, uint16_t** indices, uint32_t* count) override;
  HRESULT GetIndices(ZShape* shape, uint16_t** indices, uint32_t* count) override;
  HRESULT SetDevice(IDirect3DDevice8*) override { return S_OK; }
  ZuvClass* GetClass() override { return nullptr; }

  // Stream and index locks taken and not given back.
  int OpenLocks() const { return m_openStreamLocks + m_openIndexLocks; }

 private:
  MemoryGeomHelper() = default;
  ~MemoryGeomHelper() = default;

  int m_refs = 0;
  int m_openStreamLocks = 0;
  int m_openIndexLocks = 0;
};

// The four objects and the record that holds them.
struct RenderServicesDouble {
  RenderServicesDouble();
  ~RenderServicesDouble();
  RenderServicesDouble(const RenderServicesDouble&) = delete;
  RenderServicesDouble& operator=(const RenderServicesDouble&) = delete;

  ZuvPtr<RecordingCompileAction> compile;
  ZuvPtr<RecordingResolveAction> resolve;
  ZuvPtr<RecordingDrawAction> draw;
  ZuvPtr<MemoryGeomHelper> geometry;
  RenderServices services;
};
