// The recording double: a factory and devices without OpenGL that keep
// every state, give locks real memory, log one line per call and answer
// from their recorder's script.
#include <cstring>

#include "../src/DeviceCore.h"

namespace zwin_d3d8 {

namespace {

class RecordingDirect3D;

// Builds the device from the creation parameters, then resets every state. The device's own
// parameters are what CreateDevice hands back to the caller.
class RecordingDevice final : public DeviceCore {
 public:
  RecordingDevice(Direct3DBase* factory, HWND window, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters)
      : DeviceCore(factory, window, behavior, parameters) {
    ApplyParameters(m_parameters);
    ResetStates();
  }
  const D3DPRESENT_PARAMETERS& Parameters() const { return m_parameters; }

 private:
  // Fills the surface at 4 bytes per pixel from row y * pitch. Without recorded front pixels, each
  // pixel is a pattern: for example (3, 2) gives 0xFF030240. Otherwise pixels outside the recorded
  // width and height are opaque black.
  HRESULT OnFrontBuffer(Surface* surface, UINT width, UINT height) override {
    RecorderState* r = Recorder();
    for (UINT y = 0; y < height; ++y) {
      for (UINT x = 0; x < width; ++x) {
        DWORD pixel;
        if (r->frontPixels.empty())
          pixel = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40;
        else
          pixel = (x < r->frontWidth && y < r->frontHeight) ? r->frontPixels[y * r->frontWidth + x] : 0xFF000000u;
        std::memcpy(&surface->bits[static_cast<size_t>(y) * surface->pitch + x * 4], &pixel, 4);
      }
    }
    return D3D_OK;
  }
  // Records the position of every vertex the checked call draws.
  HRESULT OnDraw(const DrawCall& call) override {
    // The draw is recorded even when the layout has no FLOAT3 or FLOAT4 position; then its
    // position list is empty.
    ZwinD3D8Recorder::Draw draw{call.type, {}};
    const VertexLayout* layout = CurrentLayout();
    const VertexElement* position = layout ? layout->Find(D3DVSDE_POSITION) : nullptr;
    if (position && (position->type == D3DVSDT_FLOAT3 || position->type == D3DVSDT_FLOAT4)) {
      for (UINT i = 0; i < call.count; ++i) {
        // Indexed calls read their vertex number from the index data; others take the vertices in
        // order from 0.
        UINT vertex = call.indexed ? IndexAt(call, i) : i;
        const BYTE* bytes = nullptr;
        if (call.vertexData) {
          // User-pointer data is indexed from its own start, with no start or base vertex added.
          bytes = call.vertexData + static_cast<size_t>(vertex) * call.stride + position->offset;
        } else {
          const StreamBinding& stream = m_state.streams[position->stream];
          // Buffer draws add the base vertex index when indexed, or the start vertex otherwise.
          // For example, start vertex 10 and i = 2 read vertex 12 at 12 * stride + offset.
          vertex += call.indexed ? m_state.baseVertexIndex : call.startVertex;
          bytes = stream.buffer->store.bytes.data() + static_cast<size_t>(vertex) * stream.stride +
                  position->offset;
        }
        D3DVECTOR v;
        // Only the first three floats are copied, so the w of a FLOAT4 position is dropped.
        std::memcpy(&v, bytes, sizeof v);
        draw.positions.push_back(v);
      }
    }
    // The draw list is shared with the recorder's readers, which take the same mutex.
    std::lock_guard<std::mutex> lock(m_recorder->mutex);
    m_recorder->draws.push_back(std::move(draw));
    return D3D_OK;
  }
  // The i-th index of an indexed call, from its data or the index buffer.
  UINT IndexAt(const DrawCall& call, UINT i) const {
    // User-pointer calls read from the call's index data at index 0. Buffer calls start at
    // startIndex * indexSize bytes into the bound index buffer.
    const BYTE* data = call.vertexData ? static_cast<const BYTE*>(call.indexData)
                                       : m_state.indices->store.bytes.data() +
                                             static_cast<size_t>(call.startIndex) * call.indexSize;
    // An index size of 4 reads 32-bit indices; any other size reads 16-bit ones.
    if (call.indexSize == 4) {
      uint32_t v;
      std::memcpy(&v, data + i * 4, 4);
      return v;
    }
    uint16_t v;
    std::memcpy(&v, data + i * 2, 2);
    return v;
  }
  // Without a script every technique draws in one pass.
  HRESULT OwnValidation(DWORD* passes) override {
    *passes = 1;
    return D3D_OK;
  }
};

// Holds the recorder's state through a shared pointer, so the state stays alive as long as this
// factory does, even after the recorder goes away.
class RecordingDirect3D final : public Direct3DBase {
 public:
  explicit RecordingDirect3D(std::shared_ptr<RecorderState> state) : m_state(std::move(state)) {}

  ZwinD3D8Script& Script() override { return m_state->script; }
  RecorderState* Recorder() override { return m_state.get(); }

  UINT GetAdapterCount() override {
    Note("GetAdapterCount()");
    return 1;
  }
  UINT GetAdapterModeCount(UINT adapter) override {
    Note(Format("GetAdapterModeCount(%u)", adapter));
    // Only adapter 0 exists; every other adapter reports no modes.
    return adapter == 0 ? static_cast<UINT>(m_state->modes.size()) : 0;
  }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
    Note(Format("EnumAdapterModes(%u, %u)", adapter, mode));
    if (adapter != 0 || !displayMode || mode >= m_state->modes.size()) return D3DERR_INVALIDCALL;
    *displayMode = m_state->modes[mode];
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
    Note(Format("GetAdapterDisplayMode(%u)", adapter));
    if (adapter != 0 || !displayMode) return D3DERR_INVALIDCALL;
    *displayMode = m_state->desktop;
    return D3D_OK;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    Note(Format("GetDeviceCaps(%u, %u)", adapter, static_cast<unsigned>(type)));
    if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
    FillFactoryCaps(caps, m_state->script.hardwareTnL);
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
    HWND window = nullptr;
    // The shared check validates the arguments and chooses the window; any failure it reports is
    // returned unchanged, and no device is made.
    const HRESULT hr = CheckCreateDevice(this, adapter, type, focusWindow, behaviorFlags, parameters, device, &window);
    if (FAILED(hr)) return hr;
    RecordingDevice* recording = new RecordingDevice(this, window, behaviorFlags, *parameters);
    *parameters = recording->Parameters();
    *device = recording;
    return D3D_OK;
  }

 private:
  std::shared_ptr<RecorderState> m_state;
};

}  // namespace

}  // namespace zwin_d3d8

using namespace zwin_d3d8;

ZwinD3D8Recorder::ZwinD3D8Recorder() : m_state(std::make_shared<State>()) {
  // The default desktop is 1024 x 768 at 60 Hz, and it is also the only mode listed.
  m_state->desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
  m_state->modes = {m_state->desktop};
}

ZwinD3D8Recorder::~ZwinD3D8Recorder() = default;

IDirect3D8* ZwinD3D8Recorder::CreateDirect3D() { return new RecordingDirect3D(m_state); }

ZwinD3D8Script& ZwinD3D8Recorder::Script() { return m_state->script; }

void ZwinD3D8Recorder::SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes, const D3DDISPLAYMODE& desktop) {
  m_state->modes = modes;
  m_state->desktop = desktop;
}

void ZwinD3D8Recorder::SetFrontBuffer(UINT width, UINT height, const std::vector<DWORD>& pixels) {
  // Pixel data whose count is not width * height is ignored, and the previous front buffer stays.
  if (pixels.size() != static_cast<size_t>(width) * height) return;
  m_state->frontWidth = width;
  m_state->frontHeight = height;
  m_state->frontPixels = pixels;
}

const std::vector<std::string>& ZwinD3D8Recorder::Calls() const { return m_state->calls; }

std::vector<std::string> ZwinD3D8Recorder::CallsOf(const std::string& method) const {
  std::vector<std::string> result;
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // A call matches only when the method name is followed directly by '('. So "SetTexture" does not
  // pick up "SetTextureStageState(...)".
  for (const std::string& call : m_state->calls)
    if (call.compare(0, method.size(), method) == 0 && call.size() > method.size() && call[method.size()] == '(')
      result.push_back(call);
  return result;
}

std::vector<ZwinD3D8Recorder::Draw> ZwinD3D8Recorder::Draws() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Returns a copy taken under the lock.
  return m_state->draws;
}

void ZwinD3D8Recorder::ClearCalls() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Clears both the call log and the recorded draws.
  m_state->calls.clear();
  m_state->draws.clear();
}
