/*
 * Draws a DeviceCore's state with an OpenGL compatibility context on an SDL window. Drawing goes
 * into an offscreen back-buffer framebuffer; OnPresent copies it to a last-frame framebuffer and
 * blits that into the window, letterboxed when full screen. OnDraw runs ApplyState, which turns
 * DeviceCore's dirty bits into fixed-function state or a cached ARB fragment program for one-stage
 * draws. It then runs BindArrays, which streams user-pointer data through ring buffers fenced per
 * section. Mirrors of OpenGL state (applied stages, the loaded projection, enabled arrays, sprite
 * coordinates) let unchanged state be skipped, so code that changes OpenGL state behind them must
 * mark it dirty. Most entry points call MakeCurrent first and skip their OpenGL work when it
 * fails.
 */
#include "GlDevice.h"

// Must come before the includes. It makes glext.h declare the newer entry points called directly
// here (samplers, framebuffers, sync objects), while the ARB program calls and glBufferStorage are
// looked up at run time.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Combiner.h"
#include "Formats.h"
#include "ShaderHooks.h"

namespace zwin_d3d8 {

namespace {

// Display hooks set by ZwinD3D8SetDisplayQuery; null means SDL's own answers. The display hook is
// asked at each present, the rate hook at each pacer configuration.
std::atomic<int (*)(SDL_Window*)> g_displayOf{nullptr};
std::atomic<int (*)(int)> g_refreshRateOf{nullptr};

// The display the window is on, -1 when unknown.
int DisplayOf(SDL_Window* window) {
  if (const auto query = g_displayOf.load()) return query(window);
  return SDL_GetWindowDisplayIndex(window);
}

// The refresh rate of a display, 0 when unknown.
int RefreshRateOf(int display) {
  if (const auto query = g_refreshRateOf.load()) return query(display);
  SDL_DisplayMode mode;
  return SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

// The ARB vertex-program entry points are not exported by every OpenGL
// library: they are looked up through SDL once a context exists.
struct ProgramFunctions {
  PFNGLGENPROGRAMSARBPROC gen = nullptr;
  PFNGLDELETEPROGRAMSARBPROC remove = nullptr;
  PFNGLBINDPROGRAMARBPROC bind = nullptr;
  PFNGLPROGRAMSTRINGARBPROC string = nullptr;
  PFNGLPROGRAMENVPARAMETER4FVARBPROC env = nullptr;
  // All five entry points must be found or StartGl refuses the context. The pointers are stored
  // process-wide and loaded again by each StartGl.
  bool Load() {
    gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glGenProgramsARB"));
    remove = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(SDL_GL_GetProcAddress("glDeleteProgramsARB"));
    bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(SDL_GL_GetProcAddress("glBindProgramARB"));
    string = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(SDL_GL_GetProcAddress("glProgramStringARB"));
    env = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FVARBPROC>(SDL_GL_GetProcAddress("glProgramEnvParameter4fvARB"));
    return gen && remove && bind && string && env;
  }
  // A program of the target made from its text and left bound; 0 when
  // OpenGL rejects it (GL_PROGRAM_ERROR_STRING_ARB says why).
  GLuint Make(GLenum target, const std::string& text) {
    // Clears errors left by earlier calls, so the check below sees only this compile's.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    gen(1, &name);
    // The new program stays bound after return, replacing whatever the target had bound.
    bind(target, name);
    string(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    // Accepted only with no OpenGL error and an error position of -1. Otherwise the name is freed
    // and 0 returned, and the error string stays readable.
    if (glGetError() == GL_NO_ERROR && position == -1) return name;
    remove(1, &name);
    return 0;
  }
};
// Shared by every GlDevice.
ProgramFunctions g_program;
// Immutable buffer storage (OpenGL 4.4), looked up the same way.
PFNGLBUFFERSTORAGEPROC g_bufferStorage = nullptr;

// Render and stage states hold floats as bit patterns in a DWORD; memcpy reads them back without
// aliasing a float through a DWORD pointer.
float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Converts Direct3D's 0xAARRGGBB to OpenGL's RGBA order in 0..1. Example: 0x80FF0000 gives 1, 0,
// 0, 128/255.
void ToColor(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

GLenum CompareFunc(DWORD cmp) {
  // D3DCMP_NEVER .. ALWAYS are 1 .. 8 in the order of GL_NEVER .. GL_ALWAYS.
  if (cmp < D3DCMP_NEVER || cmp > D3DCMP_ALWAYS) return GL_ALWAYS;
  // Example: D3DCMP_LESS, which is 2, gives GL_NEVER + 1, which is GL_LESS. Values outside 1..8
  // compare as always.
  return GL_NEVER + (cmp - D3DCMP_NEVER);
}

// ApplyBlend rewrites D3DBLEND_BOTHSRCALPHA and BOTHINVSRCALPHA before calling here. Any other
// unknown factor is GL_ONE.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// Direct3D's saturating INCRSAT and DECRSAT map to OpenGL's clamping GL_INCR and GL_DECR, and its
// wrapping INCR and DECR to the _WRAP ops. KEEP and unknown values keep.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// Triangle fans and any unknown type draw as GL_TRIANGLE_FAN.
GLenum Primitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

// WRAP and any unknown mode repeat.
GLenum AddressMode(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

// BGRA with the _REV packed types reads each pixel as one native word in Direct3D's ARGB bit
// order, so stored bytes need no conversion. Formats without alpha get an RGB internal format, so
// their alpha samples as 1. The default branch takes L8 and any format not listed.
GlFormat TextureFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DFMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_X1R5G5B5: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A1R5G5B5: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DFMT_A4R4G4B4: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_X4R4G4B4: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_A8: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
    default: return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};  // L8
  }
}

GLenum CombineOpOf(CombineOp op) {
  switch (op) {
    case CombineOp::Replace: return GL_REPLACE;
    case CombineOp::Modulate: return GL_MODULATE;
    case CombineOp::Add: return GL_ADD;
    case CombineOp::AddSigned: return GL_ADD_SIGNED;
    case CombineOp::Subtract: return GL_SUBTRACT;
    case CombineOp::Interpolate: return GL_INTERPOLATE;
    case CombineOp::Dot3Rgba: return GL_DOT3_RGBA;
    // Needs GL_ATI_texture_env_combine3, which StartGl requires.
    case CombineOp::ModulateAdd: return GL_MODULATE_ADD_ATI;
  }
  return GL_MODULATE;
}

GLenum SourceOf(CombineSource source) {
  switch (source) {
    case CombineSource::Primary: return GL_PRIMARY_COLOR;
    case CombineSource::Previous: return GL_PREVIOUS;
    case CombineSource::Texture: return GL_TEXTURE;
    case CombineSource::Constant: return GL_CONSTANT;
  }
  return GL_PREVIOUS;
}

GLenum OperandOf(CombineOperand operand) {
  switch (operand) {
    case CombineOperand::Color: return GL_SRC_COLOR;
    case CombineOperand::OneMinusColor: return GL_ONE_MINUS_SRC_COLOR;
    case CombineOperand::Alpha: return GL_SRC_ALPHA;
    case CombineOperand::OneMinusAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_SRC_COLOR;
}

// Programs one half (RGB or alpha) of the active unit's combiner: its function, three sources with
// operands, and its scale. The caller must already have selected the unit and set GL_COMBINE. The
// bool alpha indexes the tables: 0 for RGB, 1 for alpha.
void SetCombiner(const Combiner& c, bool alpha) {
  static const GLenum kSources[2][3] = {{GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                        {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA}};
  static const GLenum kOperands[2][3] = {{GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                         {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, static_cast<GLint>(CombineOpOf(c.op)));
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, kSources[alpha][i], static_cast<GLint>(SourceOf(c.args[i].source)));
    glTexEnvi(GL_TEXTURE_ENV, kOperands[alpha][i], static_cast<GLint>(OperandOf(c.args[i].operand)));
  }
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, c.scale);
}

// Direct3D samples pixels at integer coordinates, OpenGL at half-integers:
// geometry moves half a pixel right and down. An edge through pixel
// centres then falls on OpenGL's, where Direct3D covers a centre on a left
// or top edge and not on a right or bottom one. OpenGL's rule (window y
// upwards) agrees for left and right edges but takes bottom edges instead
// of top ones, so the geometry stays this fraction of a pixel higher: a
// centre on a top edge falls inside, one on a bottom edge outside, and
// every other centre stays on its side (positions are snapped to 1/256 of
// a pixel).
constexpr float kTopEdgeBias = 1.0f / 64;

// The clip-space y shift of the half pixel down, less the bias.
float PixelShiftY(float height) { return (-1.0f + 2 * kTopEdgeBias) / height; }

// Direct3D clip space to OpenGL's: the pixel shift, and z from [0, w] to
// [-w, w]. Column-major.
void ClipFixup(float width, float height, float out[16]) {
  // Column-major, so the last four values are the translation column: x gains w / width, y gains w
  // times PixelShiftY, and z becomes 2z - w. Example: for a 640 x 480 viewport, x moves 1/640 in
  // NDC, which is half of a 2/640 pixel, and y moves down by half a pixel less 1/64.
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1.0f / width, PixelShiftY(height), -1, 1};
  std::memcpy(out, m, sizeof(m));
}

// out = a b for column-major 4 x 4 matrices, each sum taken in the order
// that OpenGL's glMultMatrixf takes it, so that a product loaded whole is
// the matrix that loading a and multiplying by b left.
void MultiplyMatrices(const float* a, const float* b, float* out) {
  // The product goes through p, so out may be a or b. Each element sums a's row (a[row], a[4 +
  // row], a[8 + row], a[12 + row]) against b's column.
  float p[16];
  for (int row = 0; row < 4; ++row) {
    const float a0 = a[row], a1 = a[4 + row], a2 = a[8 + row], a3 = a[12 + row];
    for (int column = 0; column < 4; ++column) {
      const float* bc = b + column * 4;
      p[column * 4 + row] = a0 * bc[0] + a1 * bc[1] + a2 * bc[2] + a3 * bc[3];
    }
  }
  std::memcpy(out, p, sizeof p);
}

bool IsColor(DWORD type) { return type == D3DVSDT_D3DCOLOR; }

// Size and type for the array-pointer calls. D3DCOLOR uses size GL_BGRA (from
// GL_EXT_vertex_array_bgra, required by StartGl), so its bytes are read in Direct3D's B, G, R, A
// memory order and normalized to 0..1. UBYTE4 stays unnormalized, and any type not listed reads as
// four shorts.
void ArrayFormat(DWORD type, GLint* size, GLenum* glType, GLboolean* normalized) {
  *normalized = GL_FALSE;
  switch (type) {
    case D3DVSDT_FLOAT1: *size = 1, *glType = GL_FLOAT; break;
    case D3DVSDT_FLOAT2: *size = 2, *glType = GL_FLOAT; break;
    case D3DVSDT_FLOAT3: *size = 3, *glType = GL_FLOAT; break;
    case D3DVSDT_FLOAT4: *size = 4, *glType = GL_FLOAT; break;
    case D3DVSDT_D3DCOLOR: *size = GL_BGRA, *glType = GL_UNSIGNED_BYTE, *normalized = GL_TRUE; break;
    case D3DVSDT_UBYTE4: *size = 4, *glType = GL_UNSIGNED_BYTE; break;
    case D3DVSDT_SHORT2: *size = 2, *glType = GL_SHORT; break;
    default: *size = 4, *glType = GL_SHORT; break;
  }
}

// Byte offsets into the bound buffer, passed where OpenGL takes a pointer.
const GLvoid* Offset(size_t bytes) { return reinterpret_cast<const GLvoid*>(bytes); }

}  // namespace

// ---- Creation and the context ----------------------------------------------------------

bool GlDevice::s_useBufferStorage = true;

// The window is kept by SDL ID, not by pointer. Each use looks it up again, so a window destroyed
// under the device gives null and that step is skipped.
GlDevice::GlDevice(Direct3DBase* factory, SDL_Window* window, HWND hwnd, DWORD behavior,
                   const D3DPRESENT_PARAMETERS& parameters)
    : DeviceCore(factory, hwnd, behavior, parameters), m_windowId(SDL_GetWindowID(window)) {}

GlDevice::~GlDevice() = default;

HRESULT GlDevice::Create(Direct3DBase* factory, SDL_Window* window, HWND hwnd, DWORD behavior,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
  // These attributes apply to the next SDL_GL_CreateContext, so they are set right before it.
  // Sharing is off, so nothing is shared with a context that is current on this thread.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return D3DERR_NOTAVAILABLE;
  // The device owns the context from here on: any later failure goes through Release, which
  // deletes it.
  GlDevice* gl = new GlDevice(factory, window, hwnd, behavior, *parameters);
  gl->m_context = context;
  if (!gl->StartGl()) {
    gl->Release();  // deletes the context too
    return D3DERR_NOTAVAILABLE;
  }
  *parameters = gl->m_parameters;
  *device = gl;
  return D3D_OK;
}

// Cheap when this context and window are already current: it then returns m_gl, so a device whose
// OpenGL start failed keeps failing without any SDL calls. A failed switch clears m_gl; a
// successful one returns true.
bool GlDevice::MakeCurrent() {
  if (!m_context) return false;
  SDL_Window* window = SDL_GetWindowFromID(m_windowId);
  if (SDL_GL_GetCurrentContext() == m_context && SDL_GL_GetCurrentWindow() == window) return m_gl;
  if (SDL_GL_MakeCurrent(window, m_context) != 0) return m_gl = false;
  return true;
}

bool GlDevice::StartGl() {
  // A new context starts at OpenGL's defaults, so the mirrors of applied state are reset to force
  // their next writes.
  m_gl = true;
  m_appliedSpriteCoords = -1;
  m_projectionLoaded = false;
  m_enabledArrays = m_enabledAttributes = 0;
  if (!MakeCurrent()) return false;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // The version string starts with major.minor; e.g. "4.6 (Compatibility Profile) Mesa" gives 46.
  // Below 33 (3.3, which brings the sampler objects used here) the device is refused.
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 33) return m_gl = false;
  // Each of these is used unconditionally: combine3 for ModulateAdd, BGRA arrays for D3DCOLOR
  // vertex data, and vertex programs for translated shaders.
  for (const char* extension : {"GL_ATI_texture_env_combine3", "GL_EXT_vertex_array_bgra", "GL_ARB_vertex_program"})
    if (!SDL_GL_ExtensionSupported(extension)) return m_gl = false;
  if (!g_program.Load()) return m_gl = false;
  // Optional: without it, ApplyStageProgram never builds a stage program.
  m_stageProgramsUsable = SDL_GL_ExtensionSupported("GL_ARB_fragment_program");
  // Read for FillCaps.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  // Needs the context current, as it is here.
  ApplySwapInterval();

  // One sampler object per stage. Bound to a unit, a sampler overrides the texture's own filtering
  // and addressing, so ApplyStages sets these per stage without touching textures.
  glGenSamplers(kStages, m_samplers);
  g_bufferStorage = reinterpret_cast<PFNGLBUFFERSTORAGEPROC>(SDL_GL_GetProcAddress("glBufferStorage"));
  // Persistently mapped rings are used only when s_useBufferStorage allows them, the entry point
  // exists, and the context is 4.4 or has GL_ARB_buffer_storage. StreamStorage may still turn them
  // off.
  m_persistent = s_useBufferStorage && g_bufferStorage && (major * 10 + minor >= 44 || SDL_GL_ExtensionSupported("GL_ARB_buffer_storage"));
  // A 1 x 1 white texture bound to stages that have no texture. MAX_LEVEL 0 keeps it complete
  // under any mipmapped filter the stage's sampler uses.
  glGenTextures(1, &m_white);
  const GLubyte white[4] = {255, 255, 255, 255};
  glBindTexture(GL_TEXTURE_2D, m_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

  // Settings that never change.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glFrontFace(GL_CCW);
  glHint(GL_FOG_HINT, GL_NICEST);
  // Fog reads the fragment's depth; BindArrays never binds a fog coordinate array.
  glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
  // Readbacks are packed without row padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  ApplyParameters(m_parameters);
  // A target that is incomplete or left an OpenGL error fails the start, so ResetStates only runs
  // on a working device.
  if (!CreateTargets()) return m_gl = false;
  ResetStates();
  return true;
}

// Every interval other than IMMEDIATE, including the default and TWO or more, becomes a swap
// interval of 1.
bool GlDevice::SwapIntervalOne() const {
  return m_parameters.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
}

void GlDevice::ApplySwapInterval() {
  SDL_GL_SetSwapInterval(SwapIntervalOne() ? 1 : 0);
  // Pacing follows the interval, so the pacer is reconfigured whenever the interval is set.
  ConfigurePacer();
}

void GlDevice::ConfigurePacer() {
  // Whether the driver takes the interval or not, the pacer holds back the
  // presents of a swap that does not wait for the display; but where Mesa
  // is told never to wait for the display (vblank_mode=0, as benchmarks of
  // the renderer run), neither does the pacer, which stands in for that
  // wait.
  const char* vblankMode = std::getenv("vblank_mode");
  // Example: interval ONE with vblank_mode unset or "1" is paced; vblank_mode=0 or interval
  // IMMEDIATE is not.
  const bool paced = SwapIntervalOne() && !(vblankMode && std::strcmp(vblankMode, "0") == 0);
  int refreshHz = 0;
  // Stored so that OnPresent can tell when the window moves to another display. -1, and a rate of
  // 0, stand for unknown.
  m_pacedDisplay = -1;
  if (SDL_Window* window = SDL_GetWindowFromID(m_windowId)) {
    m_pacedDisplay = DisplayOf(window);
    if (m_pacedDisplay >= 0) refreshHz = RefreshRateOf(m_pacedDisplay);
  }
  m_pacer.Configure(paced, refreshHz);
}

int GlDevice::PresentRateHz() const {
  // 0 while unpaced; otherwise the refresh rate the pacer was configured with.
  if (!m_pacer.Paced()) return 0;
  return m_pacer.RefreshHz();
}

RECT GlDevice::PictureRect(int windowWidth, int windowHeight) const {
  // Windowed pictures fill the whole drawable; full-screen ones are letterboxed to the back
  // buffer's aspect ratio. Negative sizes count as 0, which gives an empty rectangle.
  const UINT w = static_cast<UINT>(std::max(windowWidth, 0)), h = static_cast<UINT>(std::max(windowHeight, 0));
  if (m_parameters.Windowed) return RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  return ZwinD3D8PictureRect(m_backWidth, m_backHeight, w, h);
}

bool GlDevice::BackBufferHasAlpha() const {
  const D3DFORMAT f = m_parameters.BackBufferFormat;
  // Only these three formats keep alpha. The others draw with alpha held at 1 (see ApplyBlend and
  // OnClear).
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4;
}

void GlDevice::ClientSize(UINT* width, UINT* height) {
  int w = 0, h = 0;
  // Drawable pixels, which may exceed the window size on high-density displays. A missing window
  // or an empty drawable still reports 1 x 1.
  if (SDL_Window* window = SDL_GetWindowFromID(m_windowId)) SDL_GL_GetDrawableSize(window, &w, &h);
  *width = static_cast<UINT>(std::max(w, 1));
  *height = static_cast<UINT>(std::max(h, 1));
}

bool GlDevice::CreateTargets() {
  // The old targets are deleted first, so OnReset can call this to resize.
  DeleteTargets();
  const GLsizei w = static_cast<GLsizei>(m_backWidth), h = static_cast<GLsizei>(m_backHeight);
  // A framebuffer with an 8-bit RGBA colour buffer, left bound.
  auto colorTarget = [w, h](unsigned* framebuffer, unsigned* color) {
    glGenFramebuffers(1, framebuffer);
    glGenRenderbuffers(1, color);
    glBindRenderbuffer(GL_RENDERBUFFER, *color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *color);
  };
  // The back buffer is RGBA8 whatever back-buffer format was asked for.
  colorTarget(&m_backFramebuffer, &m_backColor);
  // The depth renderbuffer is made only when HasDepthBuffer says so. Without it, ApplyDepth and
  // ApplyStencil leave their tests off.
  if (HasDepthBuffer()) {
    // Direct3D asked for 16 bits; 24 with stencil is what every GL has.
    glGenRenderbuffers(1, &m_backDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_backDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_backDepth);
  }
  // Checked now, while the back framebuffer is still bound, before the last-frame target takes its
  // place.
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  colorTarget(&m_lastFramebuffer, &m_lastColor);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // No frame yet: ReadLastFrame fails and OnFrontBuffer shows black until the next OnPresent.
  m_haveLastFrame = false;

  glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
  // A back buffer without alpha starts with alpha 1, as Direct3D reads it.
  glClearColor(0, 0, 0, BackBufferHasAlpha() ? 0.0f : 1.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | (m_backDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
  // Also fails on an OpenGL error left by the storage calls above, such as a size past the
  // driver's limits.
  return complete && glGetError() == GL_NO_ERROR;
}

void GlDevice::DeleteTargets() {
  // Unbinds first so no deleted name stays bound. Every name is zeroed, so a second call deletes
  // nothing.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (unsigned* fb : {&m_backFramebuffer, &m_lastFramebuffer})
    if (*fb) glDeleteFramebuffers(1, fb), *fb = 0;
  for (unsigned* rb : {&m_backColor, &m_backDepth, &m_lastColor})
    if (*rb) glDeleteRenderbuffers(1, rb), *rb = 0;
}

void GlDevice::Shutdown() {
  // OpenGL objects can only be deleted with the context current; otherwise only the context itself
  // is deleted.
  if (MakeCurrent()) {
    DeleteTargets();
    glDeleteSamplers(kStages, m_samplers);
    StreamRelease(m_streamVertices);
    StreamRelease(m_streamIndices);
    glDeleteTextures(1, &m_white);
    for (auto& [text, name] : m_stagePrograms)
      if (name) g_program.remove(1, &name);
    // The program cache and the last-key shortcut are cleared together, so no name outlives the
    // context.
    m_stagePrograms.clear();
    m_lastStageKeyValid = false;
    // The context is released from the thread before it is deleted.
    SDL_GL_MakeCurrent(SDL_GetWindowFromID(m_windowId), nullptr);
  }
  if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
  m_context = nullptr;
}

void GlDevice::DeleteGlBuffer(uint32_t name) {
  // Skipped when the context cannot be made current.
  if (MakeCurrent()) glDeleteBuffers(1, &name);
}

void GlDevice::DeleteGlTexture(uint32_t name) {
  // A later glGenTextures may return this name again, so the applied-stage record, which compares
  // names, is invalidated even when there is no context.
  if (MakeCurrent()) glDeleteTextures(1, &name);
  // The units that held it now hold none.
  m_appliedStages.valid = false;
}

void GlDevice::FillCaps(D3DCAPS8* caps) {
  DeviceCore::FillCaps(caps);
  // Only narrows the limit, and only once StartGl has read a positive GL_MAX_TEXTURE_SIZE.
  if (m_maxTextureSize > 0)
    caps->MaxTextureWidth = caps->MaxTextureHeight =
        std::min(caps->MaxTextureWidth, static_cast<DWORD>(m_maxTextureSize));
}

HRESULT GlDevice::OnReset() {
  // Without the context, a reset succeeds and changes nothing. Otherwise the swap interval is
  // applied again and the targets are rebuilt at the current back-buffer size.
  if (!MakeCurrent()) return D3D_OK;
  ApplySwapInterval();
  return CreateTargets() ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// ---- Frames ---------------------------------------------------------------------------------------

HRESULT GlDevice::OnPresent() {
  if (!MakeCurrent()) return D3D_OK;
  const GLint w = static_cast<GLint>(m_backWidth), h = static_cast<GLint>(m_backHeight);
  // The back buffer is first copied to the last-frame target at full size. ReadLastFrame and
  // OnFrontBuffer read that copy and the window is drawn from it, so the back buffer itself stays
  // as drawn.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_lastFramebuffer);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  m_haveLastFrame = true;
  // Without a window, the frame is still kept but nothing is shown or swapped.
  if (SDL_Window* window = SDL_GetWindowFromID(m_windowId)) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const RECT to = PictureRect(dw, dh);
    // Example: a 640 x 480 full-screen picture on a 1920 x 1080 drawable gives to = 240, 0, 1680,
    // 1080 and a linear-filtered 1440 x 1080 blit. A picture shown at 1:1 is copied with nearest
    // filtering.
    const GLint tw = to.right - to.left, th = to.bottom - to.top;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_lastFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only when the picture leaves part of the drawable uncovered.
    if (tw != dw || th != dh) {
      // The bands around the picture: a clear honours the write mask that
      // the device's state left (a blit does not).
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // The next draw restores the colour mask that was forced open here.
      MarkDirty(kDirtyBlend);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // OpenGL's rows run bottom up.
    glBlitFramebuffer(0, 0, w, h, to.left, dh - to.bottom, to.right, dh - to.top, GL_COLOR_BUFFER_BIT,
                      (tw == w && th == h) ? GL_NEAREST : GL_LINEAR);
    // The pacer tells a driver that waits for the display from one that
    // runs ahead by how long the swap call blocks, so the frame is drawn
    // to the end first: a software renderer (Mesa's llvmpipe) draws it in
    // the swap otherwise, some milliseconds that would read as waiting.
    if (m_pacer.Paced()) glFinish();
    // BeforeSwap and AfterSwap bracket the swap so the pacer can time it. A display change is
    // picked up between them.
    m_pacer.BeforeSwap();
    SDL_GL_SwapWindow(window);
    // A window moved to another display presents at that display's rate
    // (the display SDL's SDL_WINDOWEVENT_DISPLAY_CHANGED reports, read
    // where the rate is used).
    if (DisplayOf(window) != m_pacedDisplay) ConfigurePacer();
    m_pacer.AfterSwap();
  }
  // Draws, clears and readbacks expect the back framebuffer bound again.
  glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
  return D3D_OK;
}

HRESULT GlDevice::OnClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // Without the context, the clear is skipped and reported as done.
  if (!MakeCurrent()) return D3D_OK;
  glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
  // Direct3D clears whatever the write masks say; OpenGL honours them.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // The next draw restores the application's masks.
  MarkDirty(kDirtyBlend | kDirtyDepth | kDirtyStencil);
  float c[4];
  ToColor(color, c);
  // A back buffer without alpha reads as opaque.
  glClearColor(c[0], c[1], c[2], BackBufferHasAlpha() ? c[3] : 1.0f);
  // Depth is clamped to 0..1. Stencil keeps its low 8 bits, the width of the depth-stencil
  // buffer's stencil.
  glClearDepth(std::clamp(z, 0.0f, 1.0f));
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  const GLbitfield mask = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                          ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                          ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
  // Only inside the viewport, and inside each rectangle when there are any.
  const D3DVIEWPORT8& v = m_state.viewport;
  // The viewport in render-target pixels, top-down like the rectangles.
  const LONG vx1 = static_cast<LONG>(v.X), vy1 = static_cast<LONG>(v.Y);
  const LONG vx2 = vx1 + static_cast<LONG>(v.Width), vy2 = vy1 + static_cast<LONG>(v.Height);
  glEnable(GL_SCISSOR_TEST);
  auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max(x1, vx1), y1 = std::max(y1, vy1), x2 = std::min(x2, vx2), y2 = std::min(y2, vy2);
    if (x1 >= x2 || y1 >= y2) return;
    // OpenGL's scissor runs bottom up. Example: back height 480 with y 10..110 gives scissor y 370
    // and height 100. A rectangle that falls outside the viewport is clipped to nothing and
    // skipped.
    glScissor(x1, static_cast<GLint>(m_backHeight) - y2, x2 - x1, y2 - y1);
    glClear(mask);
  };
  // With no rectangles, the whole viewport is cleared.
  if (count == 0) {
    clearRect(vx1, vy1, vx2, vy2);
  } else {
    for (DWORD i = 0; i < count; ++i) clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  // Drawing runs with scissoring off.
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

// Reads the whole back-buffer size. BGRA with 8_8_8_8_REV yields native 0xAARRGGBB words, and the
// rows are then reversed to run top down. Afterwards the back framebuffer is bound again for both
// reading and drawing.
void GlDevice::ReadPixels(unsigned framebuffer, std::vector<DWORD>* pixels) {
  const size_t w = m_backWidth, h = m_backHeight;
  std::vector<DWORD> rows(w * h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               rows.data());
  glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
  // OpenGL rows run bottom up.
  pixels->resize(w * h);
  for (size_t y = 0; y < h; ++y) std::memcpy(&(*pixels)[y * w], &rows[(h - 1 - y) * w], w * 4);
}

HRESULT GlDevice::ReadBackBuffer(std::vector<DWORD>* pixels, UINT* width, UINT* height) {
  // Null outputs fail before the context is needed. A context that cannot be made current reads as
  // a lost device.
  if (!pixels || !width || !height) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  ReadPixels(m_backFramebuffer, pixels);
  *width = m_backWidth;
  *height = m_backHeight;
  return D3D_OK;
}

HRESULT GlDevice::ReadLastFrame(std::vector<DWORD>* pixels, UINT* width, UINT* height) {
  // Fails until a frame has been presented since creation or since the last reset.
  if (!pixels || !width || !height || !m_haveLastFrame) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  ReadPixels(m_lastFramebuffer, pixels);
  *width = m_backWidth;
  *height = m_backHeight;
  return D3D_OK;
}

// The last presented frame at the window's place on a black desktop: the
// front buffer itself reads black once the frame was swapped.
HRESULT GlDevice::OnFrontBuffer(Surface* surface, UINT desktopWidth, UINT desktopHeight) {
  // The whole surface is zeroed, then its desktop area is set to opaque black. The surface must
  // hold at least desktopWidth x desktopHeight pixels of 4 bytes at its pitch.
  std::fill(surface->bits.begin(), surface->bits.end(), 0);
  for (UINT y = 0; y < desktopHeight; ++y)
    for (UINT x = 0; x < desktopWidth; ++x) {
      const DWORD black = 0xFF000000u;
      std::memcpy(&surface->bits[static_cast<size_t>(y) * surface->pitch + x * 4], &black, 4);
    }
  SDL_Window* window = SDL_GetWindowFromID(m_windowId);
  // A missing frame, window or context leaves the black desktop and still succeeds.
  if (!m_haveLastFrame || !window || !MakeCurrent()) return D3D_OK;
  std::vector<DWORD> frame;
  ReadPixels(m_lastFramebuffer, &frame);
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_GL_GetDrawableSize(window, &ww, &wh);
  // Shown scaled to where Present puts it (nearest pixel); the bands of a
  // full-screen picture stay black.
  const RECT to = PictureRect(ww, wh);
  // The picture's size in drawable pixels; each of its pixels takes the nearest source pixel.
  const int pw = to.right - to.left, ph = to.bottom - to.top;
  for (int y = 0; y < ph; ++y) {
    const long dy = static_cast<long>(wy) + to.top + y;
    if (dy < 0 || dy >= static_cast<long>(desktopHeight)) continue;
    // Example: a 480-row frame shown 1080 rows high reads row y * 480 / 1080, so row 1079 reads
    // row 479. Rows and columns that fall off the desktop are skipped.
    const size_t sy = static_cast<size_t>(y) * m_backHeight / static_cast<size_t>(ph);
    for (int x = 0; x < pw; ++x) {
      const long dx = static_cast<long>(wx) + to.left + x;
      if (dx < 0 || dx >= static_cast<long>(desktopWidth)) continue;
      const size_t sx = static_cast<size_t>(x) * m_backWidth / static_cast<size_t>(pw);
      // Made opaque, since the desktop has no alpha.
      const DWORD pixel = frame[sy * m_backWidth + sx] | 0xFF000000u;
      std::memcpy(&surface->bits[static_cast<size_t>(dy) * surface->pitch + static_cast<size_t>(dx) * 4], &pixel, 4);
    }
  }
  return D3D_OK;
}

// ---- Vertex programs ------------------------------------------------------------------------------

HRESULT GlDevice::OnCreateShader(VertexShader* shader) {
  // A shader without a function gets no program, so OnDraw draws with the fixed-function pipeline.
  if (shader->function.empty()) return D3D_OK;
  std::string program, error;
  // Translation errors are returned as they come, before the context is needed.
  HRESULT hr = TranslateFunction(shader->function, &program, &error);
  if (FAILED(hr)) return hr;
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  shader->glProgram = g_program.Make(GL_VERTEX_PROGRAM_ARB, program);
  if (!shader->glProgram) {
    const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    // The driver's own message goes to SetShaderError, and the shader is left without a program.
    SetShaderError(std::string("vertex program: ") + (message ? message : "rejected"));
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

void GlDevice::OnDeleteShader(VertexShader* shader) {
  if (shader->glProgram && MakeCurrent()) g_program.remove(1, &shader->glProgram);
  // Zeroed even without the context, so a later OnDraw sees no program.
  shader->glProgram = 0;
}

// ---- State ----------------------------------------------------------------------------------------

void GlDevice::ApplyDepth() {
  const DWORD* rs = m_state.rs;
  // Any ZENABLE value except FALSE enables the test, but only with a depth buffer. The write mask
  // is set either way.
  if (m_backDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

void GlDevice::ApplyRaster() {
  const DWORD* rs = m_state.rs;
  // The pipeline never flips y, so screen winding is the same in both:
  // Direct3D's clockwise triangles are OpenGL's back faces.
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    default:
      glDisable(GL_CULL_FACE);
  }
  const DWORD fill = rs[D3DRS_FILLMODE];
  // Point, wireframe, or solid for every other value.
  glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  // Flat shading takes the first vertex's colour, as in Direct3D.
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  rs[D3DRS_DITHERENABLE] ? glEnable(GL_DITHER) : glDisable(GL_DITHER);
  rs[D3DRS_EDGEANTIALIAS] ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
  // The low 16 bits are the repeat factor, clamped to OpenGL's 256, and the high 16 bits are the
  // pattern. A repeat of 0 turns stippling off.
  const DWORD pattern = rs[D3DRS_LINEPATTERN];
  if (pattern & 0xFFFF) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(static_cast<GLint>(std::min<DWORD>(pattern & 0xFFFF, 256)), static_cast<GLushort>(pattern >> 16));
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
  const float bias = static_cast<float>(rs[D3DRS_ZBIAS] & 0xFF);
  if (bias != 0) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(0.0f, -bias);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
  }
  // Bits 0..5 switch user clip planes 0..5.
  for (int i = 0; i < 6; ++i)
    (rs[D3DRS_CLIPPLANEENABLE] >> i & 1) ? glEnable(GL_CLIP_PLANE0 + i) : glDisable(GL_CLIP_PLANE0 + i);
  // The size is clamped to 1..64; the minimum is only kept at 0 or more.
  glPointSize(std::clamp(AsFloat(rs[D3DRS_POINTSIZE]), 1.0f, 64.0f));
  glPointParameterf(GL_POINT_SIZE_MIN, std::max(AsFloat(rs[D3DRS_POINTSIZE_MIN]), 0.0f));
  glPointParameterf(GL_POINT_SIZE_MAX, std::clamp(AsFloat(rs[D3DRS_POINTSIZE_MAX]), 1.0f, 64.0f));
  if (rs[D3DRS_POINTSCALEENABLE]) {
    const float scale[3] = {AsFloat(rs[D3DRS_POINTSCALE_A]), AsFloat(rs[D3DRS_POINTSCALE_B]),
                            AsFloat(rs[D3DRS_POINTSCALE_C])};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, scale);
  } else {
    // Constant attenuation 1 with no distance terms leaves point sizes as given.
    const float none[3] = {1, 0, 0};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, none);
  }
  const int sprites = rs[D3DRS_POINTSPRITEENABLE] ? 1 : 0;
  sprites ? glEnable(GL_POINT_SPRITE) : glDisable(GL_POINT_SPRITE);
  // Only when it changes: Mesa takes every glTexEnv of the coordinate
  // replacement as new fragment state, for which llvmpipe stores 33 KB in
  // its frame at the next draw (a frame of 256 draws took 90 ms).
  if (sprites != m_appliedSpriteCoords) {
    for (GLenum unit = 0; unit < kStages; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, sprites ? GL_TRUE : GL_FALSE);
    }
    // Unit 0 is left active, as every loop over units here leaves it.
    glActiveTexture(GL_TEXTURE0);
    m_appliedSpriteCoords = sprites;
  }
}

void GlDevice::ApplyBlend() {
  const DWORD* rs = m_state.rs;
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    // The BOTH modes set both factors and ignore DESTBLEND.
    if (src == D3DBLEND_BOTHSRCALPHA) src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA) src = D3DBLEND_INVSRCALPHA, dst = D3DBLEND_SRCALPHA;
    glBlendFunc(BlendFactor(src), BlendFactor(dst));
    // Indexed by D3DBLENDOP: ADD 1, SUBTRACT 2, REVSUBTRACT 3, MIN 4, MAX 5. Entry 0, and any
    // value past MAX, add.
    static const GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    const DWORD op = rs[D3DRS_BLENDOP];
    glBlendEquation(op <= D3DBLENDOP_MAX ? kOps[op] : GL_FUNC_ADD);
  } else {
    glDisable(GL_BLEND);
  }
  if (rs[D3DRS_ALPHATESTENABLE]) {
    glEnable(GL_ALPHA_TEST);
    // The reference keeps its low 8 bits, scaled to 0..1, so 128 becomes 128/255.
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), (rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
  const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  // Formats without alpha keep it at 1, so destination alpha blends read 1
  // as in Direct3D.
  glColorMask(mask & D3DCOLORWRITEENABLE_RED ? GL_TRUE : GL_FALSE, mask & D3DCOLORWRITEENABLE_GREEN ? GL_TRUE : GL_FALSE,
              mask & D3DCOLORWRITEENABLE_BLUE ? GL_TRUE : GL_FALSE,
              (mask & D3DCOLORWRITEENABLE_ALPHA) && BackBufferHasAlpha() ? GL_TRUE : GL_FALSE);
}

StageFog GlDevice::FogOf(bool enabled) const {
  const DWORD* rs = m_state.rs;
  // Table (pixel) fog wins over vertex fog.
  const DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  // Example: table mode NONE with vertex mode LINEAR gives Linear. Modes past LINEAR, fog turned
  // off, or a draw that is pretransformed or uses a vertex program give None.
  if (!enabled || !rs[D3DRS_FOGENABLE] || mode == D3DFOG_NONE || mode > D3DFOG_LINEAR) return StageFog::None;
  return mode == D3DFOG_EXP ? StageFog::Exp : mode == D3DFOG_EXP2 ? StageFog::Exp2 : StageFog::Linear;
}

void GlDevice::ApplyFog(bool enabled) {
  const DWORD* rs = m_state.rs;
  const StageFog fog = FogOf(enabled);
  if (fog == StageFog::None) {
    glDisable(GL_FOG);
    return;
  }
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, fog == StageFog::Exp ? GL_EXP : fog == StageFog::Exp2 ? GL_EXP2 : GL_LINEAR);
  // Start, end and density are floats stored as bits.
  glFogf(GL_FOG_START, AsFloat(rs[D3DRS_FOGSTART]));
  glFogf(GL_FOG_END, AsFloat(rs[D3DRS_FOGEND]));
  glFogf(GL_FOG_DENSITY, AsFloat(rs[D3DRS_FOGDENSITY]));
  float color[4];
  ToColor(rs[D3DRS_FOGCOLOR], color);
  glFogfv(GL_FOG_COLOR, color);
}

void GlDevice::ApplyStencil() {
  const DWORD* rs = m_state.rs;
  // The stencil test needs the depth-stencil buffer. The reference and both masks use their low 8
  // bits.
  rs[D3DRS_STENCILENABLE] && m_backDepth ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
  glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                rs[D3DRS_STENCILMASK] & 0xFF);
  glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
  glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
}

bool GlDevice::ColorSumOf(bool enabled) const {
  // Lit drawing adds the lights' specular colour (separate specular);
  // unlit drawing the vertices' when specular is on.
  if (enabled && m_state.rs[D3DRS_LIGHTING]) return true;
  const VertexLayout* layout = CurrentLayout();
  return m_state.rs[D3DRS_SPECULARENABLE] && layout && layout->Find(D3DVSDE_SPECULAR);
}

void GlDevice::ApplyLighting(bool enabled) {
  const DWORD* rs = m_state.rs;
  const VertexLayout* layout = CurrentLayout();
  const bool hasDiffuse = layout && layout->Find(D3DVSDE_DIFFUSE);
  const bool hasSpecular = layout && layout->Find(D3DVSDE_SPECULAR);
  const bool specular = rs[D3DRS_SPECULARENABLE] != 0;
  const bool lighting = enabled && rs[D3DRS_LIGHTING];
  // Without lighting the specular colour of the vertices is added after
  // texturing when specular is on; with lighting the light's is.
  (!lighting && specular && hasSpecular) ? glEnable(GL_COLOR_SUM) : glDisable(GL_COLOR_SUM);
  // Colour material is switched off here, and switched on again below only when a material source
  // takes the vertex colour.
  glDisable(GL_COLOR_MATERIAL);
  if (!lighting) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  float ambient[4];
  ToColor(rs[D3DRS_AMBIENT], ambient);
  // Ambient light and material are reapplied whenever lighting is dirty or the kind of draw
  // changes.
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
  rs[D3DRS_NORMALIZENORMALS] ? glEnable(GL_NORMALIZE) : glDisable(GL_NORMALIZE);
  const D3DMATERIAL8& m = m_state.material;
  const float black[4] = {0, 0, 0, 0};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
  // Turning specular off blacks out the specular material, so lit highlights vanish too.
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &m.Specular.r : black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
  // Shininess is clamped to OpenGL's 0..128.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
  // OpenGL tracks one material colour (or ambient and diffuse together)
  // from the vertex's first colour.
  if (!rs[D3DRS_COLORVERTEX] || !hasDiffuse) return;
  const bool d = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
  const bool a = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
  const bool e = rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
  const bool s = specular && rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1;
  GLenum mode = 0;
  // Only one source is tracked, chosen in this order. Example: diffuse and emissive both from
  // COLOR1 give GL_DIFFUSE only. Sources that name COLOR2 are never tracked.
  if (d && a) mode = GL_AMBIENT_AND_DIFFUSE;
  else if (d) mode = GL_DIFFUSE;
  else if (a) mode = GL_AMBIENT;
  else if (e) mode = GL_EMISSION;
  else if (s) mode = GL_SPECULAR;
  if (mode) {
    glColorMaterial(GL_FRONT_AND_BACK, mode);
    glEnable(GL_COLOR_MATERIAL);
  }
  (void)hasSpecular;
}

// Lights are given in world space: positions and directions go through the
// view matrix in force when they are applied.
void GlDevice::ApplyLights() {
  // The view matrix is loaded so OpenGL takes positions and directions to eye space as they are
  // set. ApplyState then runs ApplyTransform, which loads the real modelview.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&m_state.view.m[0][0]);
  GLenum next = GL_LIGHT0;
  // Enabled lights take GL_LIGHT0..7 in the container's order; any after the eighth are ignored.
  for (const auto& [index, slot] : m_state.lights) {
    if (!slot.enabled || next > GL_LIGHT7) continue;
    const D3DLIGHT8& l = slot.light;
    const GLenum light = next++;
    glEnable(light);
    glLightfv(light, GL_DIFFUSE, &l.Diffuse.r);
    glLightfv(light, GL_SPECULAR, &l.Specular.r);
    glLightfv(light, GL_AMBIENT, &l.Ambient.r);
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // OpenGL's directional light is a position at infinity pointing toward the light, hence the
      // negated direction.
      const float position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_SPOT_CUTOFF, 180);
      glLightf(light, GL_CONSTANT_ATTENUATION, 1);
      glLightf(light, GL_LINEAR_ATTENUATION, 0);
      glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
      continue;
    }
    const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
    glLightfv(light, GL_POSITION, position);
    float a0 = std::max(l.Attenuation0, 0.0f), a1 = std::max(l.Attenuation1, 0.0f), a2 = std::max(l.Attenuation2, 0.0f);
    // All-zero attenuation would divide by zero in 1 / (a0 + a1 d + a2 d^2), so it becomes
    // constant 1. Negative factors count as 0.
    if (a0 == 0 && a1 == 0 && a2 == 0) a0 = 1;
    glLightf(light, GL_CONSTANT_ATTENUATION, a0);
    glLightf(light, GL_LINEAR_ATTENUATION, a1);
    glLightf(light, GL_QUADRATIC_ATTENUATION, a2);
    if (l.Type == D3DLIGHT_SPOT) {
      const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
      glLightfv(light, GL_SPOT_DIRECTION, direction);
      // The outer cone (Phi, the whole angle) is the cut-off; the falloff
      // becomes the exponent.
      const float cutoff = std::clamp(l.Phi * 0.5f * 57.2957795f, 0.0f, 90.0f);
      // Phi is the whole cone in radians; half of it in degrees, kept to 0..90, is OpenGL's
      // cut-off. Example: Phi = pi/2 gives 45.
      glLightf(light, GL_SPOT_CUTOFF, cutoff);
      // Falloff becomes the exponent, clamped to OpenGL's 0..128.
      glLightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
    } else {
      glLightf(light, GL_SPOT_CUTOFF, 180);
    }
  }
  // Units not taken above are switched off.
  for (; next <= GL_LIGHT7; ++next) glDisable(next);
}

void GlDevice::ApplyViewport() {
  const D3DVIEWPORT8& v = m_state.viewport;
  // OpenGL's viewport origin is bottom left. Example: back height 480, Y 100 and height 200 give y
  // 180.
  glViewport(static_cast<GLint>(v.X), static_cast<GLint>(m_backHeight - v.Y - v.Height), static_cast<GLsizei>(v.Width),
             static_cast<GLsizei>(v.Height));
  glDepthRange(v.MinZ, v.MaxZ);
}

void GlDevice::ApplyTransform(bool pretransformed) {
  const D3DVIEWPORT8& v = m_state.viewport;
  const float w = static_cast<float>(v.Width), h = static_cast<float>(v.Height);
  glMatrixMode(GL_PROJECTION);
  // For pretransformed vertices, x runs from X to X + w, y runs down from Y, and z maps 0..1 to
  // -1..1. Example: with viewport 0, 0, 640 x 480, a vertex at 0, 0 lands 0.5 pixels from the left
  // and 479.5 + 1/64 pixels from the bottom: the top-left pixel's centre, raised by the bias.
  if (pretransformed) {
    // Screen positions in pixels of the render target, pixel centres at
    // integers; w is taken as 1.
    const float m[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 2, 0,
                         2 * (0.5f - static_cast<float>(v.X)) / w - 1,
                         2 * (static_cast<float>(v.Y) + h - 0.5f + kTopEdgeBias) / h - 1, -1, 1};
    glLoadMatrixf(m);
    // The cached projection is no longer the one loaded.
    m_projectionLoaded = false;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return;
  }
  // Direct3D's row-vector matrices are OpenGL's column-major ones as they
  // are stored. The products are made here, as glMultMatrixf makes them,
  // and loaded whole: OpenGL then sees the projection unchanged from draw
  // to draw when only the world matrix moves, instead of a new projection
  // and modelview for every draw.
  float fix[16], projection[16], modelview[16];
  ClipFixup(w, h, fix);
  MultiplyMatrices(fix, &m_state.projection.m[0][0], projection);
  // Reloaded only when the product differs bytewise from the last one loaded.
  if (!m_projectionLoaded || std::memcmp(projection, m_loadedProjection, sizeof projection) != 0) {
    glLoadMatrixf(projection);
    std::memcpy(m_loadedProjection, projection, sizeof projection);
    m_projectionLoaded = true;
  }
  glMatrixMode(GL_MODELVIEW);
  // View times world in OpenGL's column-major terms, which is Direct3D's world times view for row
  // vectors.
  MultiplyMatrices(&m_state.view.m[0][0], &m_state.world.m[0][0], modelview);
  glLoadMatrixf(modelview);
}

void GlDevice::UploadTexture(Texture* texture) {
  // Binds to the active unit, so the caller must have selected it. Every level is uploaded whole
  // again, not just its changed parts.
  if (!texture->glName) glGenTextures(1, &texture->glName);
  glBindTexture(GL_TEXTURE_2D, texture->glName);
  const GlFormat f = TextureFormat(texture->format);
  const UINT bytes = BytesPerPixel(texture->format);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t level = 0; level < texture->levels.size(); ++level) {
    const TextureLevel& l = texture->levels[level];
    // Row length in pixels comes from the stored pitch. Example: R5G6B5 at width 3 has pitch 8, so
    // each row is 4 pixels long.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / bytes));
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), f.internal, static_cast<GLsizei>(l.width),
                 static_cast<GLsizei>(l.height), 0, f.format, f.type, l.bits.data());
  }
  // Unpack state goes back to OpenGL's defaults.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // MAX_LEVEL is the last stored level, so a chain shorter than full is still complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->levels.size() - 1));
  texture->dirty = false;
}

void GlDevice::ApplyStages() {
  float factor[4];
  ToColor(m_state.rs[D3DRS_TEXTUREFACTOR], factor);
  bool active = true;
  m_activeStages = 0;
  for (DWORD stage = 0; stage < kStages; ++stage) {
    const DWORD* t = m_state.tss[stage];
    glActiveTexture(GL_TEXTURE0 + stage);
    // A disabled stage ends the cascade: it and every later one are off.
    active = active && t[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (!active) {
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glDisable(GL_TEXTURE_GEN_R);
      // Unit and sampler off. Later units are walked too, so none stays on from an earlier draw.
      glBindSampler(stage, 0);
      continue;
    }
    ++m_activeStages;
    Texture* texture = m_state.textures[stage];
    // Uploaded when rewritten or never uploaded before; a stage with no texture samples the white
    // one.
    if (texture && (texture->dirty || !texture->glName)) UploadTexture(texture);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->glName : m_white);
    glEnable(GL_TEXTURE_2D);

    const GLuint sampler = m_samplers[stage];
    glBindSampler(stage, sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(t[D3DTSS_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(t[D3DTSS_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(t[D3DTSS_ADDRESSW])));
    float border[4];
    ToColor(t[D3DTSS_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // LINEAR and above filter linearly; POINT and NONE take the nearest texel. A MIPFILTER of NONE
    // keeps a non-mipmapped minification filter. Example: MINFILTER LINEAR with MIPFILTER POINT
    // gives GL_LINEAR_MIPMAP_NEAREST.
    const bool magLinear = t[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool minLinear = t[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    if (t[D3DTSS_MIPFILTER] == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (t[D3DTSS_MIPFILTER] >= D3DTEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    const bool anisotropic = t[D3DTSS_MAGFILTER] == D3DTEXF_ANISOTROPIC || t[D3DTSS_MINFILTER] == D3DTEXF_ANISOTROPIC;
    // Anisotropy applies only when either filter asks for it, clamped to 1..16.
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        anisotropic ? std::clamp(static_cast<float>(t[D3DTSS_MAXANISOTROPY]), 1.0f, 16.0f) : 1.0f);
    // MAXMIPLEVEL, the most detailed level to use, becomes the minimum LOD: 2 keeps sampling at
    // level 2 or smaller levels.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(t[D3DTSS_MAXMIPLEVEL]));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(t[D3DTSS_MIPMAPLODBIAS]));

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // MapStage turns the stage's ops and arguments into the two combiners, and is told whether a
    // texture is bound.
    const StageCombiners combiners = MapStage(t, texture != nullptr);
    SetCombiner(combiners.color, false);
    SetCombiner(combiners.alpha, true);
    // TEXTUREFACTOR is the combiners' constant source.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);

    // Generated coordinates in camera space. The eye planes are given
    // under an identity modelview, so they stay the identity.
    const DWORD generate = t[D3DTSS_TEXCOORDINDEX] & 0xFFFF0000u;
    GLint mode = 0;
    if (generate == D3DTSS_TCI_CAMERASPACENORMAL) mode = GL_NORMAL_MAP;
    if (generate == D3DTSS_TCI_CAMERASPACEPOSITION) mode = GL_EYE_LINEAR;
    if (generate == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) mode = GL_REFLECTION_MAP;
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const GLenum enables[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    if (mode == GL_EYE_LINEAR) {
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
      const float planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
      for (int i = 0; i < 3; ++i) glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
      glPopMatrix();
    }
    for (int i = 0; i < 3; ++i) {
      if (mode) {
        glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
        glEnable(enables[i]);
      } else {
        glDisable(enables[i]);
      }
    }
  }
  glActiveTexture(GL_TEXTURE0);
  AppliedStages& a = m_appliedStages;
  // The record that StagesAsApplied compares against: stage states, texture pointers and names,
  // the factor, and the active count.
  std::memcpy(a.tss, m_state.tss, sizeof a.tss);
  for (DWORD stage = 0; stage < kStages; ++stage) {
    a.textures[stage] = m_state.textures[stage];
    a.names[stage] = m_state.textures[stage] ? m_state.textures[stage]->glName : 0;
  }
  a.factor = m_state.rs[D3DRS_TEXTUREFACTOR];
  a.activeStages = m_activeStages;
  a.valid = true;
}

bool GlDevice::StagesAsApplied() const {
  const AppliedStages& a = m_appliedStages;
  // A difference in any byte of any stage's states, in the factor, in a texture pointer or in a
  // texture's name means the stages must be applied again.
  if (!a.valid || a.factor != m_state.rs[D3DRS_TEXTUREFACTOR] || std::memcmp(a.tss, m_state.tss, sizeof a.tss) != 0)
    return false;
  for (DWORD stage = 0; stage < kStages; ++stage) {
    const Texture* texture = m_state.textures[stage];
    if (a.textures[stage] != texture || a.names[stage] != (texture ? texture->glName : 0)) return false;
  }
  return true;
}

void GlDevice::ApplyState(bool pretransformed, bool program) {
  const uint32_t dirty = m_dirty;
  // The dirty bits are taken and cleared at once.
  m_dirty = 0;
  // When everything is dirty, the applied-stage record is also discarded, so stages are rewritten
  // even where they compare equal.
  if (dirty == kDirtyAll) m_appliedStages.valid = false;
  if (dirty & kDirtyDepth) ApplyDepth();
  if (dirty & kDirtyRaster) ApplyRaster();
  if (dirty & kDirtyBlend) ApplyBlend();
  if (dirty & kDirtyStencil) ApplyStencil();
  // Switching between pretransformed, fixed-function and vertex-program draws changes whether fog
  // and lighting apply and which matrices load, so those steps run again.
  const bool kindChanged = pretransformed != m_appliedPretransformed || program != m_appliedProgram;
  if ((dirty & kDirtyFog) || kindChanged) ApplyFog(!pretransformed && !program);
  if ((dirty & kDirtyLighting) || kindChanged) ApplyLighting(!pretransformed && !program);
  if (dirty & kDirtyViewport) ApplyViewport();
  // Lights go to OpenGL in eye space: only a new view or new lights move
  // them, not a new world matrix (which comes with nearly every draw).
  if (dirty & kDirtyLights) ApplyLights();
  // Runs after ApplyLights, which leaves the view matrix loaded, so the transform is reloaded
  // whenever lights were applied.
  if ((dirty & (kDirtyLights | kDirtyTransform | kDirtyViewport)) || kindChanged) ApplyTransform(pretransformed);
  const bool transformed = !pretransformed && !program;
  // Keeping leaves the texture units as they are and draws with the bound stage program; no
  // coordinate arrays are bound then.
  const bool keep = KeepStages(program, transformed);
  if (keep) {
    m_activeStages = 0;
  } else if (((dirty & kDirtyStages) || m_stagesKept) && !StagesAsApplied()) {
    ApplyStages();
  } else {
    m_activeStages = m_appliedStages.activeStages;
    // Managed textures rewritten since they were set.
    for (int stage = 0; stage < m_activeStages; ++stage) {
      Texture* texture = m_state.textures[stage];
      if (texture && texture->dirty) {
        glActiveTexture(GL_TEXTURE0 + stage);
        UploadTexture(texture);
      }
    }
    glActiveTexture(GL_TEXTURE0);
  }
  // Remembered so that the draw after a kept one checks the stages again.
  m_stagesKept = keep;
  ApplyStageProgram(program, transformed, keep);
  m_appliedPretransformed = pretransformed;
  m_appliedProgram = program;
}

// Point sprites replace every unit's coordinates, set 7's too: they keep
// to the texture units.
bool GlDevice::KeepStages(bool program, bool transformed) const {
  // Every condition must hold. The stage program must still be bound and built for the same fog
  // and colour sum, since both are part of its text.
  return !program && m_stageProgram && !m_state.rs[D3DRS_POINTSPRITEENABLE] &&
         m_state.tss[0][D3DTSS_COLOROP] == D3DTOP_DISABLE &&
         FogOf(transformed) == m_stageProgramFog && ColorSumOf(transformed) == m_stageProgramSum;
}

void GlDevice::ApplyStageProgram(bool program, bool transformed, bool keep) {
  // The choice per vertex: coordinate set 7 is read by no texture unit
  // while a stage program draws.
  if (keep) {
    glMultiTexCoord4f(GL_TEXTURE7, 1, 0, 0, 0);
    return;
  }
  const DWORD* t = m_state.tss[0];
  // One textured stage, no vertex program, no sprites, and fragment programs available; anything
  // else goes to the texture units.
  const bool oneStage = m_stageProgramsUsable && !program && !m_state.rs[D3DRS_POINTSPRITEENABLE] &&
                        m_state.textures[0] && t[D3DTSS_COLOROP] != D3DTOP_DISABLE &&
                        m_state.tss[1][D3DTSS_COLOROP] == D3DTOP_DISABLE;
  unsigned name = 0;
  const StageFog fog = FogOf(transformed);
  const bool sum = ColorSumOf(transformed);
  if (oneStage) {
    // The program's text is written only for a stage other than the last
    // one's: most textured draws repeat the stage of the draw before.
    StageKey key;
    // Zeroed whole so padding bytes compare equal in the memcmp below.
    std::memset(&key, 0, sizeof key);
    key.combiners = MapStage(t, true);
    key.fog = static_cast<int>(fog);
    key.sum = sum ? 1 : 0;
    if (m_lastStageKeyValid && std::memcmp(&key, &m_lastStageKey, sizeof key) == 0) {
      name = m_lastStageName;
    } else {
      const std::string text = StageProgram(key.combiners, fog, sum);
      // Programs are cached by text for the context's life. A rejected one stays cached as 0 and
      // is not compiled again.
      auto [it, added] = m_stagePrograms.emplace(text, 0);
      if (added) {
        // Rejected: the texture units combine this stage.
        it->second = g_program.Make(GL_FRAGMENT_PROGRAM_ARB, text);
        // Make left the new program bound, so the one in use is bound back and the binding agrees
        // with m_stageProgram.
        if (m_stageProgram) g_program.bind(GL_FRAGMENT_PROGRAM_ARB, m_stageProgram);
      }
      name = it->second;
      m_lastStageKey = key;
      m_lastStageName = name;
      m_lastStageKeyValid = true;
    }
  }
  // With no program, fragment programs are disabled and the texture units' own combining applies.
  if (!name) {
    if (m_stageProgram) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    m_stageProgram = 0;
    return;
  }
  if (name != m_stageProgram) g_program.bind(GL_FRAGMENT_PROGRAM_ARB, name);
  if (!m_stageProgram) glEnable(GL_FRAGMENT_PROGRAM_ARB);
  float factor[4];
  ToColor(m_state.rs[D3DRS_TEXTUREFACTOR], factor);
  // Env parameter 0 carries TEXTUREFACTOR. It is written on enabling and whenever the factor
  // changes.
  if (!m_stageProgram || std::memcmp(factor, m_stageProgramFactor, sizeof factor) != 0) {
    g_program.env(GL_FRAGMENT_PROGRAM_ARB, 0, factor);
    std::memcpy(m_stageProgramFactor, factor, sizeof factor);
  }
  glMultiTexCoord4f(GL_TEXTURE7, -1, 0, 0, 0);
  m_stageProgram = name;
  m_stageProgramFog = fog;
  m_stageProgramSum = sum;
}

// ---- Drawing -------------------------------------------------------------------------------------------

void GlDevice::UploadBuffer(BufferStore& store, unsigned target) {
  // The store's buffer is created on first use and given its whole contents again when dirty. It
  // stays bound to target for the draw.
  if (!store.glName) glGenBuffers(1, &store.glName);
  glBindBuffer(target, store.glName);
  if (store.dirty) {
    glBufferData(target, static_cast<GLsizeiptr>(store.bytes.size()), store.bytes.data(), GL_DYNAMIC_DRAW);
    store.dirty = false;
  }
}

void GlDevice::StreamRelease(StreamRing& ring) {
  for (void*& fence : ring.fences) {
    if (fence) glDeleteSync(static_cast<GLsync>(fence));
    fence = nullptr;
  }
  // Deleting the buffer unmaps it; draws that still read it keep its storage.
  if (ring.name) glDeleteBuffers(1, &ring.name);
  // Back to an empty ring with capacity 0, so the next StreamPut allocates again.
  ring = StreamRing{};
}

void GlDevice::StreamStorage(StreamRing& ring, unsigned target, size_t capacity) {
  // Persistent path: a new immutable buffer, mapped once and coherent so writes need no flush. The
  // offset restarts at 0 with the released ring.
  if (m_persistent) {
    // Immutable storage cannot be given again: a new buffer each time.
    StreamRelease(ring);
    glGenBuffers(1, &ring.name);
    glBindBuffer(target, ring.name);
    const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    g_bufferStorage(target, static_cast<GLsizeiptr>(capacity), nullptr, flags);
    ring.mapped = static_cast<unsigned char*>(glMapBufferRange(target, 0, static_cast<GLsizeiptr>(capacity), flags));
    if (ring.mapped) {
      ring.capacity = capacity;
      return;
    }
    // Not to be had: plain storage from now on.
    m_persistent = false;
    // The fallback also turns persistent storage off for this device's other ring.
    StreamRelease(ring);
  }
  // Plain path: the same buffer name with fresh orphaned storage, written from offset 0.
  if (!ring.name) glGenBuffers(1, &ring.name);
  glBindBuffer(target, ring.name);
  // Fresh storage (the old stays with the draws that read it).
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  ring.capacity = capacity;
  ring.offset = 0;
}

void GlDevice::StreamFence(StreamRing& ring) {
  // Nothing has been written since the last fence.
  if (ring.offset <= ring.pendingFrom) return;
  const size_t section = ring.capacity / kRingSections;
  // Example: with 1 MiB sections, writes from 0.5 MiB to 2.2 MiB fence sections 0, 1 and 2.
  for (size_t s = ring.pendingFrom / section; s <= (ring.offset - 1) / section; ++s) {
    // A later fence covers what an earlier one of the section did.
    if (ring.fences[s]) glDeleteSync(static_cast<GLsync>(ring.fences[s]));
    ring.fences[s] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  }
  // Later writes start a new pending range.
  ring.pendingFrom = ring.offset;
}

void GlDevice::StreamWait(StreamRing& ring, size_t from, size_t to) {
  const size_t section = ring.capacity / kRingSections;
  // Every section the range overlaps is waited for, then its fence is dropped.
  for (size_t s = from / section; s <= (to - 1) / section; ++s) {
    auto fence = static_cast<GLsync>(ring.fences[s]);
    if (!fence) continue;
    // Draws finish; a context that never finishes them is not waited for
    // beyond a few seconds.
    for (int tries = 0; tries < 5; ++tries)
      if (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) != GL_TIMEOUT_EXPIRED) break;
    // At most five waits of one second each; the fence is dropped even after the last one times
    // out.
    glDeleteSync(fence);
    ring.fences[s] = nullptr;
  }
}

size_t GlDevice::StreamPut(StreamRing& ring, unsigned target, const void* data, size_t bytes, size_t align) {
  // Each ring holds at least 4 MiB.
  constexpr size_t kRingBytes = size_t{4} << 20;
  if (bytes > ring.capacity) {
    // The first draw, or one larger than the ring: storage that holds it.
    StreamStorage(ring, target, std::max(std::max(kRingBytes, bytes), ring.capacity));
  } else {
    glBindBuffer(target, ring.name);
  }
  // Rounded up to the alignment: offset 100 with align 32 gives 128.
  size_t at = (ring.offset + align - 1) / align * align;
  // Wraps to the start when the rest of the ring is too short. The plain path orphans the storage
  // first, so draws still reading the old contents keep them.
  if (at + bytes > ring.capacity) {
    at = 0;
    if (!ring.mapped) StreamStorage(ring, target, ring.capacity);
  }
  if (ring.mapped) {
    const size_t section = ring.capacity / kRingSections;
    // The write is leaving when it wraps back or moves into a section other than that of the last
    // byte written. The pending range is then fenced and a new one starts here.
    const bool leaving = ring.offset > ring.pendingFrom && (at < ring.offset || at / section != (ring.offset - 1) / section);
    if (leaving) {
      StreamFence(ring);
      ring.pendingFrom = at;
    } else if (ring.offset == ring.pendingFrom) {
      ring.pendingFrom = at;  // nothing waits for a fence: the writes start here
    }
    // Waits until draws that read this range of the ring have finished before it is overwritten.
    StreamWait(ring, at, at + bytes);
    std::memcpy(ring.mapped + at, data, bytes);
  } else {
    // Unsynchronized mapping is enough here: between orphanings, each range is written only once.
    void* mapped = glMapBufferRange(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    // If mapping fails, the data goes in with glBufferSubData at the same place.
    if (mapped) {
      std::memcpy(mapped, data, bytes);
      glUnmapBuffer(target);
    } else {
      glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
    }
  }
  ring.offset = at + bytes;
  // The byte offset of the data in the ring.
  return at;
}

// Returns the shift to add to vertex numbers; it is nonzero only for user-pointer data placed in
// the ring.
int GlDevice::BindArrays(const DrawCall& call, bool program) {
  const VertexLayout* layout = CurrentLayout();
  // Per stream: the buffer and the byte offset of vertex 0 in it.
  unsigned buffers[kMaxStreams] = {};
  size_t bases[kMaxStreams] = {};
  UINT strides[kMaxStreams] = {};
  int shift = 0;
  if (call.vertexData) {
    // The ring takes vertices firstVertex .. firstVertex + vertexRange - 1
    // at a multiple of the stride, so that the arrays keep pointing at the
    // ring's start from draw to draw and only the first vertex moves.
    const size_t first = static_cast<size_t>(call.firstVertex) * call.stride;
    // Example: stride 32, firstVertex 10 and vertexRange 5 copy bytes 320..479. Placed at 6400,
    // vertex 10 becomes ring vertex 200, so the shift is 190.
    const size_t at = StreamPut(m_streamVertices, GL_ARRAY_BUFFER, call.vertexData + first,
                                static_cast<size_t>(call.vertexRange) * call.stride, call.stride);
    shift = static_cast<int>(at / call.stride) - static_cast<int>(call.firstVertex);
    buffers[0] = m_streamVertices.name;
    strides[0] = call.stride;
  } else {
    // Buffer streams: each bound vertex buffer is uploaded if dirty and read from offset 0.
    for (DWORD s = 0; s < kMaxStreams; ++s) {
      StreamBinding& binding = m_state.streams[s];
      if (!binding.buffer) continue;
      UploadBuffer(binding.buffer->store, GL_ARRAY_BUFFER);
      buffers[s] = binding.buffer->store.glName;
      strides[s] = binding.stride;
    }
  }
  auto bind = [&](const VertexElement& e) {
    // The pointer calls take the buffer that is bound at call time, so each element binds its
    // stream's buffer first.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[e.stream]);
    return Offset(bases[e.stream] + e.offset);
  };

  // With a vertex program, every element feeds the attribute of its register, and all
  // fixed-function arrays go off.
  if (program) {
    uint32_t attributes = 0;
    for (const VertexElement& e : layout->elements) {
      GLint size;
      GLenum type;
      GLboolean normalized;
      ArrayFormat(e.type, &size, &type, &normalized);
      const GLvoid* pointer = bind(e);
      glVertexAttribPointer(e.reg, size, type, normalized, static_cast<GLsizei>(strides[e.stream]), pointer);
      attributes |= 1u << e.reg;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EnableArrays(0, attributes);
    return shift;
  }

  uint32_t arrays = 0;

  for (const VertexElement& e : layout->elements) {
    GLint size;
    GLenum type;
    GLboolean normalized;
    ArrayFormat(e.type, &size, &type, &normalized);
    const GLsizei stride = static_cast<GLsizei>(strides[e.stream]);
    switch (e.reg) {
      case D3DVSDE_POSITION: {
        const GLvoid* pointer = bind(e);
        // Screen positions carry 1/w in their fourth value, which the
        // orthographic mapping does not use.
        glVertexPointer(layout->pretransformed ? 3 : std::min<GLint>(size, 4), type, stride, pointer);
        arrays |= kArrayVertex;
        break;
      }
      case D3DVSDE_NORMAL:
        // Normals are taken only as three floats; any other type leaves the constant normal.
        if (e.type == D3DVSDT_FLOAT3) {
          glNormalPointer(GL_FLOAT, stride, bind(e));
          arrays |= kArrayNormal;
        }
        break;
      case D3DVSDE_DIFFUSE:
        // Colours come as D3DCOLOR, three or four floats, or four bytes.
        if (IsColor(e.type) || e.type == D3DVSDT_FLOAT3 || e.type == D3DVSDT_FLOAT4 || e.type == D3DVSDT_UBYTE4) {
          glColorPointer(size, type, stride, bind(e));
          arrays |= kArrayColor;
        }
        break;
      case D3DVSDE_SPECULAR:
        if (IsColor(e.type) || e.type == D3DVSDT_FLOAT3) {
          glSecondaryColorPointer(IsColor(e.type) ? GL_BGRA : 3, type, stride, bind(e));
          arrays |= kArraySecondary;
        }
        break;
      default:
        break;
    }
  }
  // Absent parts get constants: no normal, opaque white, black specular.
  if (!layout->Find(D3DVSDE_NORMAL)) glNormal3f(0, 0, 0);
  if (!layout->Find(D3DVSDE_DIFFUSE)) glColor4f(1, 1, 1, 1);
  if (!layout->Find(D3DVSDE_SPECULAR)) glSecondaryColor3f(0, 0, 0);
  // Each stage reads the coordinate set its TEXCOORDINDEX names.
  for (int stage = 0; stage < m_activeStages; ++stage) {
    glClientActiveTexture(GL_TEXTURE0 + stage);
    // The low 16 bits name the set; sets past 7 get no coordinates.
    const DWORD set = m_state.tss[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    const VertexElement* e = set < 8 ? layout->Find(D3DVSDE_TEXCOORD0 + set) : nullptr;
    // Float types give their count as the size, e.g. FLOAT2 gives 2. Other types, and missing
    // sets, get the constant 0, 0, 0, 1.
    if (e && e->type <= D3DVSDT_FLOAT4) {
      glTexCoordPointer(static_cast<GLint>(e->type - D3DVSDT_FLOAT1 + 1), GL_FLOAT,
                        static_cast<GLsizei>(strides[e->stream]), bind(*e));
      arrays |= kArrayTexCoord0 << stage;
    } else {
      glMultiTexCoord4f(GL_TEXTURE0 + stage, 0, 0, 0, 1);
    }
  }
  glClientActiveTexture(GL_TEXTURE0);
  // The array buffer is unbound before returning.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  EnableArrays(arrays, 0);
  return shift;
}

void GlDevice::EnableArrays(uint32_t arrays, uint32_t attributes) {
  auto set = [](GLenum array, bool on) { on ? glEnableClientState(array) : glDisableClientState(array); };
  // Only client states whose bit changed are touched; m_enabledArrays mirrors what is on.
  const uint32_t changed = arrays ^ m_enabledArrays;
  if (changed & kArrayVertex) set(GL_VERTEX_ARRAY, arrays & kArrayVertex);
  if (changed & kArrayNormal) set(GL_NORMAL_ARRAY, arrays & kArrayNormal);
  if (changed & kArrayColor) set(GL_COLOR_ARRAY, arrays & kArrayColor);
  if (changed & kArraySecondary) set(GL_SECONDARY_COLOR_ARRAY, arrays & kArraySecondary);
  if (changed >> kArrayTexCoordShift) {
    for (DWORD stage = 0; stage < kStages; ++stage) {
      const uint32_t bit = kArrayTexCoord0 << stage;
      if (!(changed & bit)) continue;
      glClientActiveTexture(GL_TEXTURE0 + stage);
      set(GL_TEXTURE_COORD_ARRAY, arrays & bit);
    }
    glClientActiveTexture(GL_TEXTURE0);
  }
  m_enabledArrays = arrays;
  for (uint32_t changedAttributes = attributes ^ m_enabledAttributes; changedAttributes;
       changedAttributes &= changedAttributes - 1) {
    // Walks the set bits lowest first: a change mask of 0b1010 touches register 1, then register
    // 3.
    const GLuint reg = static_cast<GLuint>(__builtin_ctz(changedAttributes));
    (attributes >> reg & 1) ? glEnableVertexAttribArray(reg) : glDisableVertexAttribArray(reg);
  }
  m_enabledAttributes = attributes;
}

HRESULT GlDevice::OnDraw(const DrawCall& call) {
  if (!MakeCurrent()) return D3D_OK;
  const VertexLayout* layout = CurrentLayout();
  VertexShader* shader = CurrentShader();
  const bool program = shader && shader->glProgram;
  // Drawing always goes to the back framebuffer, whatever another call left bound.
  glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
  ApplyState(layout->pretransformed, program);
  if (program) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    g_program.bind(GL_VERTEX_PROGRAM_ARB, shader->glProgram);
    // Every constant is sent on every draw.
    for (DWORD c = 0; c < kMaxShaderConstants; ++c)
      g_program.env(GL_VERTEX_PROGRAM_ARB, c, m_state.shaderConstants[c]);
    // ClipFixup's x shift, y shift and z scale, handed to the translated program in constant
    // kZwinD3D8FixupConstant.
    const float fixup[4] = {1.0f / static_cast<float>(m_state.viewport.Width),
                            PixelShiftY(static_cast<float>(m_state.viewport.Height)), 2.0f, 0.0f};
    g_program.env(GL_VERTEX_PROGRAM_ARB, kZwinD3D8FixupConstant, fixup);
  }
  const GLint shift = BindArrays(call, program);
  const GLenum mode = Primitive(call.type);
  const GLsizei count = static_cast<GLsizei>(call.count);
  if (!call.indexed) {
    // Non-indexed draws: ring data moves by the shift.
    glDrawArrays(mode, static_cast<GLint>(call.startVertex) + shift, count);
  } else {
    const GLenum type = call.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // User indices go to the index ring, aligned to their own size, and the shift serves as base
    // vertex.
    if (call.indexData) {
      const size_t at = StreamPut(m_streamIndices, GL_ELEMENT_ARRAY_BUFFER, call.indexData,
                                  static_cast<size_t>(call.count) * call.indexSize, call.indexSize);
      glDrawElementsBaseVertex(mode, count, type, Offset(at), shift);
    } else {
      // Index buffer: startIndex times the index size is the byte offset, and the base vertex
      // index from the stored state applies.
      UploadBuffer(m_state.indices->store, GL_ELEMENT_ARRAY_BUFFER);
      glDrawElementsBaseVertex(mode, count, type, Offset(static_cast<size_t>(call.startIndex) * call.indexSize),
                               static_cast<GLint>(m_state.baseVertexIndex));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  // The vertex program is switched off again after each draw that used one.
  if (program) glDisable(GL_VERTEX_PROGRAM_ARB);
  return D3D_OK;
}

}  // namespace zwin_d3d8

void ZwinD3D8SetDisplayQuery(const ZwinD3D8DisplayQuery& query) {
  // Null members restore SDL's answers. The display hook is asked at the next present, the rate
  // hook at the next pacer configuration.
  zwin_d3d8::g_displayOf = query.displayOf;
  zwin_d3d8::g_refreshRateOf = query.refreshRateOf;
}

int ZwinD3D8PresentRateHz(IDirect3DDevice8* device) {
  // The cast yields null for a device that is not a GlDevice, which then reports 0.
  const auto* gl = dynamic_cast<const zwin_d3d8::GlDevice*>(zwin_d3d8::OwnDevice(device));
  return gl ? gl->PresentRateHz() : 0;
}
