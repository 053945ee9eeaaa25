// Direct3DCreate8 and the OpenGL factory: adapter 0 is SDL's display 0,
// its modes are SDL's, and devices are OpenGL contexts on the SDL windows
// behind the window handles (null devices, which draw nothing, while
// ZwinD3D8SetNullDevices is on). Also this layer's own calls that work on any
// device.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "DeviceCore.h"
#include "GlDevice.h"
#include "NullDevice.h"

#include "win/zwin_user.h"

// Defined once for the whole layer. OwnDevice queries IID_IDirect3DDevice8 to confirm that a
// registered object is a device before treating it as one.
const IID IID_IDirect3D8 = {0x1DD9E8DA, 0x1C77, 0x4D40, {0xB0, 0xCF, 0x98, 0xFE, 0xFD, 0xFF, 0x95, 0x12}};
const IID IID_IDirect3DDevice8 = {0x7385E5DF, 0x8FE8, 0x41D5, {0x86, 0xB6, 0xD7, 0xB4, 0x85, 0x47, 0xB6, 0xCF}};
const IID IID_IDirect3DResource8 = {0x1B36BB7B, 0x09B7, 0x410A, {0xB4, 0x45, 0x7D, 0x14, 0x30, 0xD7, 0xB3, 0x3F}};
const IID IID_IDirect3DBaseTexture8 = {0xB4211CFA, 0x51B9, 0x4A9F, {0xAB, 0x78, 0xDB, 0x99, 0xBB, 0xB6, 0x78, 0x8E}};
const IID IID_IDirect3DTexture8 = {0xE4CDD575, 0x2866, 0x4F01, {0xB1, 0x2E, 0x7E, 0xEC, 0xE1, 0xEC, 0x93, 0x58}};
const IID IID_IDirect3DSurface8 = {0xB96EEBCA, 0xB326, 0x4EA5, {0x88, 0x2F, 0x2F, 0xF5, 0xBA, 0xE0, 0x21, 0xDD}};
const IID IID_IDirect3DVertexBuffer8 = {0x8AEEEAC7, 0x05F9, 0x44D4, {0xB5, 0x91, 0x00, 0x0B, 0x0D, 0xF1, 0xCB, 0x95}};
const IID IID_IDirect3DIndexBuffer8 = {0x0E689C9A, 0x053D, 0x44A0, {0x9D, 0x92, 0xDB, 0x0E, 0x3D, 0x75, 0x0F, 0x86}};

namespace zwin_d3d8 {

namespace {

// Process-wide hooks read with load() at each use, so a setter called on another thread takes
// effect at the next Direct3DCreate8 or CreateDevice. A null resolver means DefaultResolver; a
// null recorder means the OpenGL factory.
std::atomic<ZwinD3D8WindowResolver> g_resolver{nullptr};
std::atomic<ZwinD3D8Recorder*> g_recorder{nullptr};
// While true, CreateDevice still runs every parameter check but builds a NullDevice instead of
// touching SDL windows. Devices already made keep their kind.
std::atomic<bool> g_nullDevices{false};

// The window layer's SDL window, made an OpenGL one when it is not.
SDL_Window* DefaultResolver(HWND hwnd) {
  // A null result from either call makes CreateDevice return D3DERR_NOTAVAILABLE.
  return ZwinIsOpenGLWindow(hwnd) ? ZwinGetSdlWindow(hwnd) : ZwinEnableOpenGL(hwnd);
}

// Only two 16-bit layouts have a Direct3D match. Every format of 24 or more bits, with or without
// alpha (ARGB8888 counts 32), reads as X8R8G8B8. Anything else is D3DFMT_UNKNOWN, which Modes
// drops and GetAdapterDisplayMode replaces.
D3DFORMAT FormatOfSdl(Uint32 format) {
  if (format == SDL_PIXELFORMAT_RGB565) return D3DFMT_R5G6B5;
  if (format == SDL_PIXELFORMAT_RGB555) return D3DFMT_X1R5G5B5;
  if (SDL_BITSPERPIXEL(format) >= 24) return D3DFMT_X8R8G8B8;
  return D3DFMT_UNKNOWN;
}

// The factory Direct3DCreate8 returns by default. Adapters are SDL displays, and each adapter
// query checks the index against GetAdapterCount, so an out-of-range index fails before it reaches
// SDL.
class GlDirect3D final : public Direct3DBase {
 public:
  // Failure to start SDL video is not fatal: m_video stays false, GetAdapterCount reports 0 and
  // every adapter call fails. The destructor only balances a start that succeeded.
  GlDirect3D() { m_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  ~GlDirect3D() override {
    if (m_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Every factory shares the one script from ZwinD3D8GlobalScript, so its injected failures and
  // its hardwareTnL setting apply to all of them.
  ZwinD3D8Script& Script() override { return *ZwinD3D8GlobalScript(); }

  UINT GetAdapterCount() override {
    if (!m_video) return 0;
    // A negative count (SDL's error) becomes 0 adapters.
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? static_cast<UINT>(count) : 0;
  }

  // SDL's modes of the display; when it reports none that can be used (the
  // offscreen driver), the desktop mode is the one mode.
  std::vector<D3DDISPLAYMODE> Modes(UINT adapter) {
    // Built afresh on each call, so GetAdapterModeCount and EnumAdapterModes agree only while
    // SDL's list stays the same. Their mode index is the position in this filtered list, not SDL's
    // mode index.
    std::vector<D3DDISPLAYMODE> modes;
    if (adapter >= GetAdapterCount()) return modes;
    const int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      // Modes SDL fails to return, or whose size is not positive, are skipped, as are formats
      // FormatOfSdl cannot name. A negative SDL refresh rate is reported as 0.
      if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
      const D3DFORMAT format = FormatOfSdl(mode.format);
      if (format == D3DFMT_UNKNOWN) continue;
      modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                       static_cast<UINT>(std::max(mode.refresh_rate, 0)), format});
    }
    D3DDISPLAYMODE desktop;
    // The fallback runs only when filtering left nothing, so a display with one usable mode never
    // gains the desktop mode as well.
    if (modes.empty() && SUCCEEDED(GetAdapterDisplayMode(adapter, &desktop))) modes.push_back(desktop);
    return modes;
  }

  UINT GetAdapterModeCount(UINT adapter) override { return static_cast<UINT>(Modes(adapter).size()); }

  // Each call rebuilds the list, so enumerating n modes costs n rebuilds. A null output or an
  // index at or past the count fails with D3DERR_INVALIDCALL.
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
    const std::vector<D3DDISPLAYMODE> modes = Modes(adapter);
    if (!displayMode || mode >= modes.size()) return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override {
    SDL_DisplayMode mode;
    if (!displayMode || adapter >= GetAdapterCount() ||
        SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &mode) != 0)
      return D3DERR_INVALIDCALL;
    D3DFORMAT format = FormatOfSdl(mode.format);
    // Unlike in Modes, an unnamed desktop format is not dropped but reported as X8R8G8B8, so this
    // call succeeds for any display SDL can describe.
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_X8R8G8B8;
    *displayMode = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                    static_cast<UINT>(std::max(mode.refresh_rate, 0)), format};
    return D3D_OK;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    // Only HAL and REF are accepted. Both get the same capabilities and differ only in the
    // DeviceType written below.
    if (!caps || adapter >= GetAdapterCount() || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
      return D3DERR_INVALIDCALL;
    FillFactoryCaps(caps, Script().hardwareTnL);
    caps->AdapterOrdinal = adapter;
    caps->DeviceType = type;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
    HWND window = nullptr;
    // CheckCreateDevice validates everything and picks the device window before either device kind
    // is made, so null and OpenGL devices reject the same input in the same way.
    HRESULT hr = CheckCreateDevice(this, adapter, type, focusWindow, behaviorFlags, parameters, device, &window);
    if (FAILED(hr)) return hr;
    if (g_nullDevices.load()) return NullDevice::Create(this, window, behaviorFlags, parameters, device);
    const ZwinD3D8WindowResolver resolver = g_resolver.load();
    SDL_Window* sdlWindow = resolver ? resolver(window) : DefaultResolver(window);
    // The device needs a window made for OpenGL: a resolver that returns a plain SDL window fails
    // here rather than at context creation.
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL)) return D3DERR_NOTAVAILABLE;
    return GlDevice::Create(this, sdlWindow, window, behaviorFlags, parameters, device);
  }

 private:
  bool m_video = false;
};

}  // namespace

// ---- Shared by both factories ----------------------------------------------------------------

void FillFactoryCaps(D3DCAPS8* caps, bool hardwareTnL) {
  *caps = D3DCAPS8{};
  // The zero-fill above leaves every capability not set here at 0. GetDeviceCaps overwrites this
  // device type with the one that was asked for.
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->DevCaps = hardwareTnL ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0;
  caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
  caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = kStages;
  caps->MaxActiveLights = 8;
  caps->MaxStreams = kMaxStreams;
  caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps->MaxVertexShaderConst = kMaxShaderConstants;
}

HRESULT CheckCreateDevice(Direct3DBase* factory, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                          D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device, HWND* window) {
  // Every call is noted first, before validation, so a recording also shows rejected calls. A null
  // parameter block is noted without its fields.
  if (parameters)
    factory->Note(Format("CreateDevice(%u, %u, 0x%x, %ux%u, format %u, count %u, swap %u, windowed %d, depth %d/%u, "
                         "interval 0x%x)",
                         adapter, static_cast<unsigned>(type), behavior, parameters->BackBufferWidth,
                         parameters->BackBufferHeight, static_cast<unsigned>(parameters->BackBufferFormat),
                         parameters->BackBufferCount, static_cast<unsigned>(parameters->SwapEffect),
                         parameters->Windowed, parameters->EnableAutoDepthStencil,
                         static_cast<unsigned>(parameters->AutoDepthStencilFormat),
                         parameters->FullScreen_PresentationInterval));
  else
    factory->Note(Format("CreateDevice(%u, %u, 0x%x, null)", adapter, static_cast<unsigned>(type), behavior));
  // Both pointers are checked before *device is cleared, so every later failure leaves the
  // caller's pointer null.
  if (!device || !parameters) return D3DERR_INVALIDCALL;
  *device = nullptr;
  // Exactly one of the three vertex-processing flags must be set. None at all, or two together
  // such as SOFTWARE | HARDWARE, fails with D3DERR_INVALIDCALL, as does an adapter at or past
  // GetAdapterCount.
  const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING);
  if (adapter >= factory->GetAdapterCount() ||
      (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
       processing != D3DCREATE_MIXED_VERTEXPROCESSING))
    return D3DERR_INVALIDCALL;
  // A device type other than HAL or REF gives NOTAVAILABLE rather than INVALIDCALL, and is reached
  // only once the adapter and flags have passed.
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
  ZwinD3D8Script& script = factory->Script();
  // Scripted failure: any behavior bit that is also in failCreateBehaviors returns the script's
  // chosen result. It comes after the real checks, so only otherwise acceptable calls fail this
  // way.
  if (behavior & script.failCreateBehaviors) return script.createFailure;
  *window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
  // hDeviceWindow wins over the focus window; with neither there is nothing to draw to.
  if (!*window) return D3DERR_INVALIDCALL;
  // The last check. *window is already filled even when it fails.
  return CheckPresentParameters(*parameters);
}

void Direct3DBase::Note(const std::string& line) {
  // Lines are dropped when no recorder state is attached.
  if (RecorderState* recorder = Recorder()) recorder->Add(line);
}

// Returns a borrowed pointer or null. The object must be non-null, registered in the handle table
// as a D3D8 object, and answer QueryInterface for the device interface.
DeviceCore* OwnDevice(IDirect3DDevice8* device) {
  void* asDevice = nullptr;
  if (!device || !ZwinHandleFind(static_cast<IUnknown*>(device), kZwinHandleTypeD3D8) ||
      FAILED(device->QueryInterface(IID_IDirect3DDevice8, &asDevice)))
    return nullptr;
  // QueryInterface added a reference; dropping it leaves the count as the caller had it, so the
  // caller does not own the result.
  device->Release();
  return static_cast<DeviceCore*>(device);
}

}  // namespace zwin_d3d8

using namespace zwin_d3d8;

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // A mismatched SDK version yields no factory at all. With a recorder installed, its factory
  // replaces the OpenGL one.
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  if (ZwinD3D8Recorder* recorder = g_recorder.load()) return recorder->CreateDirect3D();
  // Made even when SDL video cannot start; such a factory then reports no adapters.
  return new GlDirect3D();
}

void ZwinD3D8InstallRecorder(ZwinD3D8Recorder* recorder) { g_recorder = recorder; }

// Passing null restores DefaultResolver for later devices.
void ZwinD3D8SetWindowResolver(ZwinD3D8WindowResolver resolver) { g_resolver = resolver; }

// Read at each CreateDevice, so it only affects devices made afterwards.
void ZwinD3D8SetNullDevices(bool on) { g_nullDevices = on; }

bool ZwinD3D8NullDevices() { return g_nullDevices.load(); }

ZwinD3D8Script* ZwinD3D8GlobalScript() {
  // Constructed on first use and shared for the rest of the process.
  static ZwinD3D8Script script;
  return &script;
}

ZwinHandle ZwinD3D8Handle(IUnknown* object) {
  // A null object gives 0 without a table lookup.
  return object ? ZwinHandleFind(object, kZwinHandleTypeD3D8) : 0;
}

IUnknown* ZwinD3D8Object(ZwinHandle handle) {
  return static_cast<IUnknown*>(ZwinHandleLookup(handle, kZwinHandleTypeD3D8));
}

// Accepts only devices OwnDevice accepts. The count goes on to Lose unchanged.
HRESULT ZwinD3D8LoseDevice(IDirect3DDevice8* device, UINT checksBeforeReset) {
  DeviceCore* own = OwnDevice(device);
  if (!own) return D3DERR_INVALIDCALL;
  own->Lose(checksBeforeReset);
  return D3D_OK;
}

bool ZwinD3D8GetState(IDirect3DDevice8* device, ZwinD3D8StateView* state) {
  DeviceCore* own = OwnDevice(device);
  if (!own || !state) return false;
  own->GetStateView(state);
  return true;
}

HRESULT ZwinD3D8ReadTexture(IDirect3DTexture8* texture, UINT level, std::vector<BYTE>* bytes, UINT* pitch) {
  // The type check comes before the cast, so only an object reporting D3DRTYPE_TEXTURE is read as
  // a Texture.
  if (!texture || !bytes || !ZwinHandleFind(static_cast<IUnknown*>(texture), kZwinHandleTypeD3D8) ||
      texture->GetType() != D3DRTYPE_TEXTURE)
    return D3DERR_INVALIDCALL;
  const Texture* own = static_cast<const Texture*>(texture);
  if (level >= own->levels.size()) return D3DERR_INVALIDCALL;
  *bytes = own->levels[level].bits;
  if (pitch) *pitch = own->levels[level].pitch;
  return D3D_OK;
}

HRESULT ZwinD3D8ReadBackBuffer(IDirect3DDevice8* device, std::vector<DWORD>* pixels, UINT* width, UINT* height) {
  DeviceCore* own = OwnDevice(device);
  if (!own) return D3DERR_INVALIDCALL;
  return own->ReadBackBuffer(pixels, width, height);
}

HRESULT ZwinD3D8ReadLastFrame(IDirect3DDevice8* device, std::vector<DWORD>* pixels, UINT* width, UINT* height) {
  DeviceCore* own = OwnDevice(device);
  if (!own) return D3DERR_INVALIDCALL;
  return own->ReadLastFrame(pixels, width, height);
}

// Letterboxing: returns the largest centred rectangle with the picture's aspect ratio that fits in
// the window. Products run in 64 bits, so UINT sizes cannot overflow the comparisons.
RECT ZwinD3D8PictureRect(UINT pictureWidth, UINT pictureHeight, UINT windowWidth, UINT windowHeight) {
  const int64_t pw = pictureWidth, ph = pictureHeight, ww = windowWidth, wh = windowHeight;
  RECT whole{0, 0, static_cast<LONG>(ww), static_cast<LONG>(wh)};
  // A zero size on either side, or equal ratios compared by cross-multiplying, gives the whole
  // window.
  if (pw == 0 || ph == 0 || ww == 0 || wh == 0 || ww * ph == wh * pw) return whole;
  if (ww * ph > wh * pw) {
    // A wider window: bands left and right.
    const int64_t w = std::clamp<int64_t>((pw * wh + ph / 2) / ph, 1, ww);
    // The width above is rounded to nearest and kept within 1..ww. Example: 640 x 480 in 1920 x
    // 1080 gives w = (691200 + 240) / 480 = 1440 and left = 240, so the rectangle is 240, 0, 1680,
    // 1080.
    const int64_t left = (ww - w) / 2;
    return RECT{static_cast<LONG>(left), 0, static_cast<LONG>(left + w), static_cast<LONG>(wh)};
  }
  // A taller window: bands above and below.
  const int64_t h = std::clamp<int64_t>((ph * ww + pw / 2) / pw, 1, wh);
  // The height above is rounded the same way. Example: 640 x 480 in 800 x 800 gives h = (384000 +
  // 320) / 640 = 600 and top = 100, so the rectangle is 0, 100, 800, 700.
  const int64_t top = (wh - h) / 2;
  return RECT{0, static_cast<LONG>(top), static_cast<LONG>(ww), static_cast<LONG>(top + h)};
}
