// This layer's own calls beside Direct3D 8: how a device finds the SDL
// window of its window handle, the 32-bit handles of device objects,
// scripted results (for the OpenGL devices and for the recording double),
// the recording double itself, a read-back of the back buffer, a view of a
// device's states, and the plug-in point for vs.1.x vertex-shader
// functions.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "win/d3d8.h"
#include "win/handles.h"

struct SDL_Window;

// ---- The window of a device ---------------------------------------------------

// Finds the SDL window behind a window handle; the device makes an OpenGL
// context on it. The default asks the window layer (an OpenGL window, made
// one when it is not). Null goes back to the default.
using ZwinD3D8WindowResolver = SDL_Window* (*)(HWND hwnd);
void ZwinD3D8SetWindowResolver(ZwinD3D8WindowResolver resolver);

// While on, the OpenGL factory's CreateDevice makes devices that draw
// nothing: they check every call and keep every resource and state as an
// OpenGL device does, but make no OpenGL context and leave the window as it
// is, so that no GL library is loaded. Their back buffer and last frame
// cannot be read (E_NOTIMPL) and their front buffer reads black. For a
// program that runs without drawing (with ZwinSetOpenGLWindows(false));
// off at start; devices made before a change keep their kind.
void ZwinD3D8SetNullDevices(bool on);
bool ZwinD3D8NullDevices();

// ---- Handles of device objects ---------------------------------------------------

// Every device object (device, textures, surfaces, vertex and index buffers)
// has a handle in the process-wide handle table under this tag from its
// creation to its destruction, so that 32-bit scene fields can keep it.
constexpr uint32_t kZwinHandleTypeD3D8 = 0x7A0D3D08;
// 0 for null or an object of another kind.
ZwinHandle ZwinD3D8Handle(IUnknown* object);
// The object of a handle without a new reference; null when stale.
IUnknown* ZwinD3D8Object(ZwinHandle handle);
template <class T>
T* ZwinD3D8ObjectAs(ZwinHandle handle, REFIID iid) {
  IUnknown* object = ZwinD3D8Object(handle);
  void* result = nullptr;
  if (!object || object->QueryInterface(iid, &result) < 0) return nullptr;
  static_cast<IUnknown*>(result)->Release();  // the table's object outlives this call
  return static_cast<T*>(result);
}

// ---- Scripted results ---------------------------------------------------------------

struct ZwinD3D8ValidateResult {
  HRESULT result;
  DWORD passes;
};

// What a factory and its devices answer instead of the real outcome. The
// OpenGL factories read ZwinD3D8GlobalScript(); a recorder has its own.
struct ZwinD3D8Script {
  // CreateDevice with any of these behaviour flags fails with createFailure
  // (D3DCREATE_HARDWARE_VERTEXPROCESSING makes the hardware attempt fail).
  DWORD failCreateBehaviors = 0;
  HRESULT createFailure = D3DERR_NOTAVAILABLE;
  // CreateTexture refuses these formats with D3DERR_INVALIDCALL.
  std::set<D3DFORMAT> refusedFormats;
  // Reported in DevCaps as D3DDEVCAPS_HWTRANSFORMANDLIGHT.
  bool hardwareTnL = true;
  // Each ValidateDevice takes the first entry; when none is left the device
  // answers itself.
  std::deque<ZwinD3D8ValidateResult> validateResults;
  // The device is lost at the Present that makes this count reach 0 (0:
  // never); that Present returns D3DERR_DEVICELOST.
  UINT losePresentCountdown = 0;
  // While lost: this many TestCooperativeLevel calls answer
  // D3DERR_DEVICELOST before they answer D3DERR_DEVICENOTRESET; Reset
  // succeeds only then.
  UINT lostChecksBeforeReset = 0;
};
ZwinD3D8Script* ZwinD3D8GlobalScript();
// Loses a device now, as the script's countdown would.
HRESULT ZwinD3D8LoseDevice(IDirect3DDevice8* device, UINT checksBeforeReset);

// ---- The recording double -------------------------------------------------------------

// Direct3D without OpenGL: factories and devices that keep every state, own
// real memory for locks, answer from a script and write one line per call,
// for example "SetRenderState(22, 2)", "SetTexture(0, #h)" with the
// object's handle h (or "null"), "Clear(0, null, 3, 0xffff7f00, 1, 0)".
// Factory calls are recorded as well ("CreateDevice(0, 1, 0x40, ...)").
class ZwinD3D8Recorder {
 public:
  ZwinD3D8Recorder();
  ~ZwinD3D8Recorder();
  ZwinD3D8Recorder(const ZwinD3D8Recorder&) = delete;
  ZwinD3D8Recorder& operator=(const ZwinD3D8Recorder&) = delete;

  // A new factory (one reference) whose devices record here.
  IDirect3D8* CreateDirect3D();

  ZwinD3D8Script& Script();
  // The adapter's modes and its current (desktop) mode; by default one
  // mode, 1024 x 768 X8R8G8B8 at 60 Hz, which is also the desktop.
  void SetDisplayModes(const std::vector<D3DDISPLAYMODE>& modes, const D3DDISPLAYMODE& desktop);
  // What GetFrontBuffer copies (A8R8G8B8 pixels, top row first); by default
  // pixel (x, y) is 0xFF000000 | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40.
  void SetFrontBuffer(UINT width, UINT height, const std::vector<DWORD>& pixels);

  const std::vector<std::string>& Calls() const;
  // The lines of one method, in order ("SetRenderState" gives its lines).
  std::vector<std::string> CallsOf(const std::string& method) const;
  // What each draw call that passed its checks read: its primitive type and
  // the position (the first three floats of the position register) of
  // every vertex it drew, in the order drawn, through the indices for
  // indexed draws.
  struct Draw {
    D3DPRIMITIVETYPE type;
    std::vector<D3DVECTOR> positions;
  };
  std::vector<Draw> Draws() const;
  // Forgets the calls and the draws.
  void ClearCalls();

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

// While a recorder is installed, Direct3DCreate8 hands out its factories;
// null goes back to OpenGL. The recorder must stay installed no longer than
// it lives.
void ZwinD3D8InstallRecorder(ZwinD3D8Recorder* recorder);

// ---- Inspecting a device -------------------------------------------------------------------

struct ZwinD3D8LightSlot {
  DWORD index;
  D3DLIGHT8 light;
  bool enabled;
};

struct ZwinD3D8StateView {
  DWORD renderStates[256];
  DWORD stageStates[8][32];
  IDirect3DBaseTexture8* textures[8];
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DVIEWPORT8 viewport;
  D3DMATERIAL8 material;
  DWORD vertexShader;
  IDirect3DVertexBuffer8* streams[16];
  UINT strides[16];
  IDirect3DIndexBuffer8* indices;
  UINT baseVertexIndex;
  std::vector<ZwinD3D8LightSlot> lights;  // by index
  bool inScene;
  bool lost;
};
// False for an object that is not a device of this layer.
bool ZwinD3D8GetState(IDirect3DDevice8* device, ZwinD3D8StateView* state);

// The bytes of one level of a texture of this layer, of any pool (rows top
// first, `pitch` bytes apart). D3DERR_INVALIDCALL for another object or a
// level it does not have.
HRESULT ZwinD3D8ReadTexture(IDirect3DTexture8* texture, UINT level, std::vector<BYTE>* bytes,
                            UINT* pitch);

// The back buffer as drawn so far: 0xAARRGGBB, top row first. E_NOTIMPL on
// the recording double.
HRESULT ZwinD3D8ReadBackBuffer(IDirect3DDevice8* device, std::vector<DWORD>* pixels, UINT* width,
                               UINT* height);
// The frame the last Present showed, back-buffer sized: 0xAARRGGBB, top row
// first (a capture of what the window shows at the end of a run).
// D3DERR_INVALIDCALL before the first Present; E_NOTIMPL on the recording
// double.
HRESULT ZwinD3D8ReadLastFrame(IDirect3DDevice8* device, std::vector<DWORD>* pixels, UINT* width,
                              UINT* height);

// ---- Full screen -----------------------------------------------------------------------------

// Where a full-screen device shows its back buffer (pictureWidth x
// pictureHeight) in a window of the size given: as large as the window
// allows with the picture's own aspect, centred, with black bands on the
// other two sides (the display's mode is never changed, so a full-screen
// window has the screen's size). Window coordinates, top-left origin; the
// whole window when the aspects agree or a size is 0. Screenshots map
// through the same rectangle.
RECT ZwinD3D8PictureRect(UINT pictureWidth, UINT pictureHeight, UINT windowWidth, UINT windowHeight);

// ---- Presents and the display's rate ----------------------------------------------------

// How a device finds the display its window is on and that display's
// refresh rate (0 when unknown): SDL's window display index and current
// display mode by default. A device reads the rate when it is made or
// reset, and again at a present after its window moved to another display.
// Null members go back to the defaults (tests give their own displays).
struct ZwinD3D8DisplayQuery {
  int (*displayOf)(SDL_Window* window);
  int (*refreshRateOf)(int displayIndex);
};
void ZwinD3D8SetDisplayQuery(const ZwinD3D8DisplayQuery& query);
// The display rate a device's presents keep to, in hertz as the display
// states it (60 where it is unknown); 0 when its presents are not paced (IMMEDIATE, vblank_mode=0) or
// for a device that is not an OpenGL device of this layer.
int ZwinD3D8PresentRateHz(IDirect3DDevice8* device);

// ---- vs.1.x functions -----------------------------------------------------------------------

// A vertex shader created with a function is drawn by an ARB vertex program
// that a translator writes from the function's tokens (from the version
// token up to and including the end token 0x0000FFFF). In the program,
// input register v<n> is vertex.attrib[n] and constant c<n> is
// program.env[n] (n < 96); the declaration's D3DVSD_CONST values are loaded
// there when the shader is set. The clip-space position must be written
// through ZwinD3D8ArbPositionFixup, which uses program.env[96]. Without a
// translator, CreateVertexShader with a function fails (D3DERR_INVALIDCALL).
using ZwinD3D8ShaderTranslator = HRESULT (*)(const DWORD* function, size_t tokenCount,
                                             std::string* program, std::string* error);
void ZwinD3D8SetShaderTranslator(ZwinD3D8ShaderTranslator translator);
constexpr UINT kZwinD3D8FixupConstant = 96;
// Program lines that turn a Direct3D clip-space position held in the
// temporary `temp` into result.position (half-pixel offset and depth range
// as the fixed-function path does them).
std::string ZwinD3D8ArbPositionFixup(const char* temp);
// The translator's or the program compiler's message for the last failed
// CreateVertexShader.
std::string ZwinD3D8LastShaderError();
