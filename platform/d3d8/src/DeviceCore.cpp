/*
 * Implements a Direct3D 8 device, its factory base and its resources (vertex and index buffers,
 * mipmapped textures and image surfaces), all kept in memory. Each call is validated and its state
 * is stored in one DeviceState, while drawing, clearing, presenting, resetting and shader work go
 * to hooks such as OnDraw, OnClear, OnPresent, OnReset and OnCreateShader. Most state setters
 * compare against the stored value and mark only the changed groups through MarkDirty. When
 * recording, calls are first written as text lines through Note, with objects named by their
 * registered handle. A script can refuse texture formats, lose the device after a number of
 * presents and dictate ValidateDevice answers. The device is deleted only once its own reference
 * count and its count of live resources are both zero.
 */
#include "DeviceCore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Combiner.h"
#include "Formats.h"

namespace zwin_d3d8 {

namespace {

// Largest texture width or height that CreateTexture accepts. FillCaps reports the same value for
// the maximum size and the maximum aspect ratio.
constexpr UINT kMaxTextureSize = 4096;
// Largest width or height for image surfaces and for back buffers in present parameters.
constexpr UINT kMaxSurfaceSize = 16384;
// Largest vertex or index buffer length in bytes: 256 shifted left by 20, which is 268435456.
constexpr UINT kMaxBufferBytes = 256u << 20;
// Lights are kept in a map by index, so any index from 0 to 4095 may be used sparsely. SetLight
// and LightEnable refuse higher indices.
constexpr DWORD kMaxLightIndex = 4096;
// This gives 357913941 primitives. At three vertices per primitive that is 1073741823 vertices,
// which fits a UINT with room to spare. The same value is reported as MaxPrimitiveCount.
constexpr UINT kMaxPrimitives = 0x3FFFFFFF / 3;

// Whether a state value is given again bit for bit: the groups of state are
// marked for OpenGL only when they change, so that a caller that sets its
// lights, material and stages before every draw does not make the driver
// take them again for each.
template <class T>
bool Same(const T& a, const T& b) {
  // The comparison is bytewise, so padding takes part and float values compare by their bits.
  // Setting -0.0 after 0.0 counts as a change and marks state dirty, while a NaN given again bit
  // for bit counts as unchanged.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A vs.1.x function longer than this is taken as lacking its end token.
constexpr size_t kMaxFunctionTokens = 65536;
// The token that ends a vertex shader function stream. CreateVertexShader counts tokens up to and
// including it.
constexpr DWORD kFunctionEnd = 0x0000FFFF;

// Float-valued render states such as fog start or point size are stored as the float's bit pattern
// in a DWORD. For example, 1.0f is stored as its bits, not as the integer 1. memcpy copies the
// bytes without aliasing the two types.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// QueryInterface over a list of the interface ids an object answers.
template <class Self>
HRESULT Answer(Self* self, REFIID riid, void** ppv, const IID* const* iids, size_t count) {
  // A null out pointer fails before any lookup. On a match the object is AddRef'd and handed out
  // through the Self interface, so every listed id, including IID_IUnknown, returns the same
  // pointer. On no match *ppv is cleared.
  if (!ppv) return E_POINTER;
  for (size_t i = 0; i < count; ++i) {
    if (riid == *iids[i]) {
      self->AddRef();
      *ppv = self;
      return S_OK;
    }
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// HRESULTs are written to recorder lines as eight hex digits.
std::string Hr(HRESULT hr) { return Format("0x%08x", static_cast<uint32_t>(hr)); }

// A null matrix yields "null", so the recorder line can still be formed before SetTransform
// refuses the call.
std::string Matrix(const D3DMATRIX* m) {
  if (!m) return "null";
  std::string s = "[";
  // The 16 values go row by row: i / 4 picks the row and i % 4 the column, so i = 6 reads m[1][2].
  // Only the first value has no leading space.
  for (int i = 0; i < 16; ++i) s += Format(i ? " %g" : "%g", static_cast<double>(m->m[i / 4][i % 4]));
  return s + "]";
}

std::string Color(const D3DCOLORVALUE& c) {
  return Format("(%g %g %g %g)", static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
                static_cast<double>(c.a));
}

// The depth and stencil formats that CheckPresentParameters accepts as AutoDepthStencilFormat.
bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 ||
         f == D3DFMT_D32 || f == D3DFMT_D15S1 || f == D3DFMT_D24X4S4;
}

}  // namespace

// Output goes through a fixed 512-byte buffer. vsnprintf cuts anything longer to 511 characters
// plus the terminator, so long recorder lines such as big shader token lists are truncated.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// Objects appear in recorder lines as "#" followed by the handle registered for that pointer, or
// as "null".
std::string Name(IUnknown* object) {
  if (!object) return "null";
  return Format("#%u", ZwinD3D8Handle(object));
}

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// ---- Factory base ---------------------------------------------------------------------

Direct3DBase::Direct3DBase() { ZwinHandleRegister(static_cast<IUnknown*>(this), kZwinHandleTypeD3D8); }

// The base constructor keeps no handle, so the destructor looks it up again by pointer. The
// IUnknown cast must give the same address that the constructor registered.
Direct3DBase::~Direct3DBase() {
  ZwinHandleRelease(ZwinHandleFind(static_cast<IUnknown*>(this), kZwinHandleTypeD3D8), kZwinHandleTypeD3D8);
}

HRESULT Direct3DBase::QueryInterface(REFIID riid, void** ppv) {
  static const IID* const kIids[] = {&IID_IUnknown, &IID_IDirect3D8};
  return Answer(static_cast<IDirect3D8*>(this), riid, ppv, kIids, 2);
}

// The factory's count is separate from the device's. Each device AddRefs the factory for as long
// as it exists.
ULONG Direct3DBase::AddRef() { return ++m_refs; }

// The object deletes itself when its count falls to 0. The value returned is read from the local
// copy, not from the deleted object.
ULONG Direct3DBase::Release() {
  const ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

// ---- Resources ----------------------------------------------------------------------------

ResourceCore::ResourceCore(DeviceCore* device, IUnknown* self) : m_device(device) {
  // The subclass passes its own interface pointer, so the handle belongs to that address. The
  // device counts this resource and cannot be deleted until ResourceDestroyed balances it.
  m_handle = ZwinHandleRegister(self, kZwinHandleTypeD3D8);
  device->ResourceCreated();
}

// The handle is used for the recorder line before it is released. ResourceDestroyed comes last
// because it may delete the device through MaybeDestroy, so nothing after it may touch m_device.
ResourceCore::~ResourceCore() {
  if (m_device->Recording()) m_device->Note(Format("Free(#%u)", m_handle));
  ZwinHandleRelease(m_handle, kZwinHandleTypeD3D8);
  m_device->ResourceDestroyed();
}

// Shared Release for all resources. Deleting here runs the subclass destructor and then the base
// destructor, which may in turn delete the device.
ULONG ResourceCore::ReleaseCore() {
  const ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

// The caller receives a counted reference and must release it.
HRESULT ResourceCore::GetDeviceCore(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  m_device->AddRef();
  *device = m_device;
  return D3D_OK;
}


template <class I>
BufferCore<I>::BufferCore(DeviceCore* device, UINT length, DWORD usage, D3DPOOL pool)
    : ResourceCore(device, static_cast<I*>(this)) {
  // The storage holds exactly length bytes, all zero. Lock bounds and GetDesc sizes are both taken
  // from its size.
  store.bytes.assign(length, 0);
  store.usage = usage;
  store.pool = pool;
}

template <class I>
BufferCore<I>::~BufferCore() {
  // A GL buffer name exists only if one was made for this store, and the device deletes it.
  if (store.glName) m_device->DeleteGlBuffer(store.glName);
}

template <class I>
HRESULT BufferCore<I>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (m_device->Recording()) m_device->Note(Format("Lock(#%u, %u, %u, 0x%x)", m_handle, offset, size, flags));
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const size_t length = store.bytes.size();
  // Offset may equal the length only when size is 0. A size of 0 locks from offset to the end.
  // With length 100 and offset 60, a size of 50 fails because 50 > 40. The subtraction cannot wrap
  // because offset <= length is checked first.
  if (offset > length || (size != 0 && size > length - offset)) return D3DERR_INVALIDCALL;
  *data = store.bytes.data() + offset;
  // Locks nest: each successful Lock raises the count and each Unlock lowers it. An Unlock with no
  // lock outstanding fails.
  ++store.lockCount;
  return D3D_OK;
}

template <class I>
HRESULT BufferCore<I>::Unlock() {
  if (m_device->Recording()) m_device->Note(Format("Unlock(#%u)", m_handle));
  if (store.lockCount == 0) return D3DERR_INVALIDCALL;
  --store.lockCount;
  // Every unlock marks the bytes dirty, whether or not anything was written through the pointer.
  store.dirty = true;
  return D3D_OK;
}

// The template's members are defined only in this file, so both buffer interfaces are instantiated
// here for use elsewhere.
template class BufferCore<IDirect3DVertexBuffer8>;
template class BufferCore<IDirect3DIndexBuffer8>;

VertexBuffer::VertexBuffer(DeviceCore* device, UINT length, DWORD usage, DWORD fvf_, D3DPOOL pool)
    : BufferCore(device, length, usage, pool), fvf(fvf_) {}

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** ppv) {
  static const IID* const kIids[] = {&IID_IUnknown, &IID_IDirect3DResource8, &IID_IDirect3DVertexBuffer8};
  return Answer(static_cast<IDirect3DVertexBuffer8*>(this), riid, ppv, kIids, 3);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, store.usage, store.pool,
           static_cast<UINT>(store.bytes.size()), fvf};
  return D3D_OK;
}

IndexBuffer::IndexBuffer(DeviceCore* device, UINT length, DWORD usage, D3DFORMAT format_, D3DPOOL pool)
    : BufferCore(device, length, usage, pool), format(format_) {}

HRESULT IndexBuffer::QueryInterface(REFIID riid, void** ppv) {
  static const IID* const kIids[] = {&IID_IUnknown, &IID_IDirect3DResource8, &IID_IDirect3DIndexBuffer8};
  return Answer(static_cast<IDirect3DIndexBuffer8*>(this), riid, ppv, kIids, 3);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format, D3DRTYPE_INDEXBUFFER, store.usage, store.pool, static_cast<UINT>(store.bytes.size())};
  return D3D_OK;
}

// Builds levelCount levels, halving each side down to a minimum of 1. For example, 8x2 with 4
// levels gives 8x2, 4x1, 2x1 and 1x1. CreateTexture has already limited levelCount to the full
// chain.
Texture::Texture(DeviceCore* device, UINT width, UINT height, UINT levelCount, DWORD usage_, D3DFORMAT format_,
                 D3DPOOL pool_)
    : ResourceCore(device, static_cast<IDirect3DTexture8*>(this)), usage(usage_), format(format_), pool(pool_) {
  for (UINT i = 0; i < levelCount; ++i) {
    TextureLevel level;
    level.width = width;
    level.height = height;
    // The row pitch comes from the format and the width. The level holds pitch times height zero
    // bytes.
    level.pitch = PitchOf(format, width);
    level.bits.assign(static_cast<size_t>(level.pitch) * height, 0);
    levels.push_back(std::move(level));
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

Texture::~Texture() {
  // A GL texture name exists only if one was made, and the device deletes it.
  if (glName) m_device->DeleteGlTexture(glName);
}

HRESULT Texture::QueryInterface(REFIID riid, void** ppv) {
  static const IID* const kIids[] = {&IID_IUnknown, &IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8,
                                     &IID_IDirect3DTexture8};
  return Answer(static_cast<IDirect3DTexture8*>(this), riid, ppv, kIids, 4);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
  const TextureLevel& l = levels[level];
  *desc = {format, D3DRTYPE_SURFACE, usage, pool, static_cast<UINT>(l.bits.size()), D3DMULTISAMPLE_NONE,
           l.width, l.height};
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (m_device->Recording())
    m_device->Note(Format("LockRect(#%u, %u, %s, 0x%x)", m_handle, level, rect ? "rect" : "null", flags));
  if (!locked || level >= levels.size()) return D3DERR_INVALIDCALL;
  locked->pBits = nullptr;
  locked->Pitch = 0;
  // Default-pool textures live on the device only.
  if (pool == D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  TextureLevel& l = levels[level];
  LONG x = 0, y = 0;
  if (rect) {
    // Rectangles are half-open and must lie inside the level. On a 64x64 level, {0,0,64,64} passes
    // while {0,0,65,64} fails, and so do empty or inverted rectangles.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > l.width || static_cast<UINT>(rect->bottom) > l.height)
      return D3DERR_INVALIDCALL;
    x = rect->left;
    y = rect->top;
  }
  locked->Pitch = static_cast<INT>(l.pitch);
  // The pointer starts at the rectangle's top-left pixel. With pitch 256, 4 bytes per pixel, left
  // 3 and top 2, the offset is 2*256 + 3*4 = 524.
  locked->pBits = l.bits.data() + static_cast<size_t>(y) * l.pitch + static_cast<size_t>(x) * BytesPerPixel(format);
  // Lock counts are kept per level and must be balanced by UnlockRect on the same level.
  // UpdateTexture refuses a source with any level still locked.
  ++l.lockCount;
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (m_device->Recording()) m_device->Note(Format("UnlockRect(#%u, %u)", m_handle, level));
  if (level >= levels.size() || levels[level].lockCount == 0) return D3DERR_INVALIDCALL;
  --levels[level].lockCount;
  // One dirty flag covers the whole texture, whichever level was unlocked.
  dirty = true;
  return D3D_OK;
}

Surface::Surface(DeviceCore* device, UINT width_, UINT height_, D3DFORMAT format_)
    : ResourceCore(device, static_cast<IDirect3DSurface8*>(this)),
      width(width_),
      height(height_),
      pitch(PitchOf(format_, width_)),
      format(format_) {
  // The pixels are pitch times height bytes, all starting at zero.
  bits.assign(static_cast<size_t>(pitch) * height, 0);
}

Surface::~Surface() = default;

HRESULT Surface::QueryInterface(REFIID riid, void** ppv) {
  static const IID* const kIids[] = {&IID_IUnknown, &IID_IDirect3DSurface8};
  return Answer(static_cast<IDirect3DSurface8*>(this), riid, ppv, kIids, 2);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, static_cast<UINT>(bits.size()), D3DMULTISAMPLE_NONE,
           width, height};
  return D3D_OK;
}

// Unlike Texture::LockRect there is no pool check. The flags appear only in the recorder line.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (m_device->Recording()) m_device->Note(Format("LockRect(#%u, %s, 0x%x)", m_handle, rect ? "rect" : "null", flags));
  if (!locked) return D3DERR_INVALIDCALL;
  LONG x = 0, y = 0;
  if (rect) {
    // The same half-open bounds rule as texture levels, checked against the surface size.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > width || static_cast<UINT>(rect->bottom) > height)
      return D3DERR_INVALIDCALL;
    x = rect->left;
    y = rect->top;
  }
  locked->Pitch = static_cast<INT>(pitch);
  locked->pBits = bits.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * BytesPerPixel(format);
  ++lockCount;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (m_device->Recording()) m_device->Note(Format("UnlockRect(#%u)", m_handle));
  // GetFrontBuffer refuses a surface while this count is nonzero.
  if (lockCount == 0) return D3DERR_INVALIDCALL;
  --lockCount;
  return D3D_OK;
}

// ---- Default states ----------------------------------------------------------------------

void DefaultStates(DeviceState* s, bool depthBuffer, bool softwareProcessing) {
  // Every render state not set below stays 0.
  std::fill(std::begin(s->rs), std::end(s->rs), 0u);
  DWORD* rs = s->rs;
  // Depth testing starts on only when the device has a depth buffer.
  rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_LINEPATTERN] = 0;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAREF] = 0;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_DITHERENABLE] = FALSE;
  rs[D3DRS_ALPHABLENDENABLE] = FALSE;
  rs[D3DRS_FOGENABLE] = FALSE;
  rs[D3DRS_SPECULARENABLE] = FALSE;
  rs[D3DRS_FOGCOLOR] = 0;
  rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
  // Fog range and density are float states, stored as bit patterns like every FloatBits value
  // here.
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_AMBIENT] = 0;
  rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_NORMALIZENORMALS] = FALSE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
  // Follows the device's creation behavior flag.
  rs[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareProcessing ? TRUE : FALSE;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
  rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
  rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
  rs[D3DRS_DEBUGMONITORTOKEN] = D3DDMT_ENABLE;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONORDER] = 3;  // cubic
  rs[D3DRS_NORMALORDER] = 1;    // linear

  // Stage 0 modulates the texture with the current color and takes the texture's alpha. Every
  // later stage starts disabled, which ends the stage chain at stage 1 for OwnValidation. Each
  // stage's texture coordinate index is its own number.
  for (DWORD stage = 0; stage < kStages; ++stage) {
    DWORD* t = s->tss[stage];
    // Each stage has 32 entries, which matches the type < 32 check in SetTextureStageState.
    std::fill(t, t + 32, 0u);
    t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    t[D3DTSS_TEXCOORDINDEX] = stage;
    t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    t[D3DTSS_MAXANISOTROPY] = 1;
    t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  // All three matrices become identity, the material is all zero, every light is removed, no
  // shader or FVF is selected and all shader constants are zero.
  s->world = s->view = s->projection = Identity();
  s->material = D3DMATERIAL8{};
  s->lights.clear();
  s->vertexShader = 0;
  std::memset(s->shaderConstants, 0, sizeof s->shaderConstants);
}

// ---- The device -----------------------------------------------------------------------------

DeviceCore::DeviceCore(Direct3DBase* factory, HWND window, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters)
    : m_factory(factory),
      m_recorder(factory->Recorder()),
      m_script(factory->Script()),
      m_window(window),
      m_behavior(behavior),
      m_parameters(parameters) {
  // The device holds the factory for its whole life and releases it in the destructor.
  factory->AddRef();
  // The device registers its own handle, so Name and the recorder can identify it like any
  // resource.
  m_handle = ZwinHandleRegister(static_cast<IUnknown*>(static_cast<IDirect3DDevice8*>(this)), kZwinHandleTypeD3D8);
}

DeviceCore::~DeviceCore() {
  ZwinHandleRelease(m_handle, kZwinHandleTypeD3D8);
  m_factory->Release();
}

HRESULT DeviceCore::QueryInterface(REFIID riid, void** ppv) {
  static const IID* const kIids[] = {&IID_IUnknown, &IID_IDirect3DDevice8};
  return Answer(static_cast<IDirect3DDevice8*>(this), riid, ppv, kIids, 2);
}

ULONG DeviceCore::AddRef() { return ++m_refs; }

// The device's own count says who uses it; resources that still exist keep
// it (and its OpenGL context) alive until the last of them goes. Bound
// resources are let go when the count reaches 0, which breaks the cycle of
// a texture that holds the device while the device holds it.
ULONG DeviceCore::Release() {
  // At 0 the application no longer holds the device. Bound resources are released first, and the
  // device goes only if no resource is still alive.
  const ULONG refs = --m_refs;
  if (refs == 0) {
    UnbindAll();
    MaybeDestroy();
  }
  return refs;
}

void DeviceCore::ResourceCreated() { ++m_liveResources; }

void DeviceCore::ResourceDestroyed() {
  --m_liveResources;
  MaybeDestroy();
}

// The device waits until no caller and no resource holds it, and until it is not inside UnbindAll.
// m_destroyed makes sure the teardown runs once even if a resource is destroyed during it. Every
// remaining shader is passed to OnDeleteShader before Shutdown, and then the device deletes
// itself.
void DeviceCore::MaybeDestroy() {
  if (m_refs != 0 || m_liveResources != 0 || m_unbinding || m_destroyed) return;
  m_destroyed = true;
  for (auto& shader : m_shaders)
    if (shader) OnDeleteShader(shader.get());
  m_shaders.clear();
  Shutdown();
  delete this;
}

void DeviceCore::UnbindAll() {
  // Releasing a bound resource may destroy it, which reaches MaybeDestroy through
  // ResourceDestroyed. This flag makes that call return early, so the device is not deleted while
  // the loops still read m_state. The caller then calls MaybeDestroy itself.
  m_unbinding = true;
  for (DWORD s = 0; s < kStages; ++s) {
    if (m_state.textures[s]) m_state.textures[s]->Release();
    m_state.textures[s] = nullptr;
  }
  for (DWORD s = 0; s < kMaxStreams; ++s) {
    if (m_state.streams[s].buffer) m_state.streams[s].buffer->Release();
    // Clears the stride as well as the buffer.
    m_state.streams[s] = StreamBinding{};
  }
  if (m_state.indices) m_state.indices->Release();
  m_state.indices = nullptr;
  m_unbinding = false;
}

// Always 640 by 480. This fills a back buffer width or height given as 0.
void DeviceCore::ClientSize(UINT* width, UINT* height) {
  *width = 640;
  *height = 480;
}

// Accepts up to 3 back buffers, no multisampling, and a swap effect from DISCARD to COPY_VSYNC. A
// full-screen mode needs an explicit size. Neither side may exceed 16384. An automatic depth
// buffer needs one of the depth formats.
HRESULT CheckPresentParameters(const D3DPRESENT_PARAMETERS& p) {
  if (p.BackBufferCount > 3 || p.MultiSampleType != D3DMULTISAMPLE_NONE || p.SwapEffect < D3DSWAPEFFECT_DISCARD ||
      p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
    return D3DERR_INVALIDCALL;
  if (!p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) return D3DERR_INVALIDCALL;
  if (p.BackBufferWidth > kMaxSurfaceSize || p.BackBufferHeight > kMaxSurfaceSize) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Stores the parameters with the sizes and counts filled in, as Direct3D
// writes them back.
void DeviceCore::ApplyParameters(const D3DPRESENT_PARAMETERS& p) {
  // The window falls back to the device window, a back buffer count of 0 becomes 1, and a zero
  // size takes the client size, at least 1. A windowed 0x0 request therefore becomes 640x480 with
  // one back buffer.
  m_parameters = p;
  if (m_parameters.hDeviceWindow == nullptr) m_parameters.hDeviceWindow = m_window;
  if (m_parameters.BackBufferCount == 0) m_parameters.BackBufferCount = 1;
  if (m_parameters.BackBufferWidth == 0 || m_parameters.BackBufferHeight == 0) {
    UINT w = 0, h = 0;
    ClientSize(&w, &h);
    if (m_parameters.BackBufferWidth == 0) m_parameters.BackBufferWidth = std::max(1u, w);
    if (m_parameters.BackBufferHeight == 0) m_parameters.BackBufferHeight = std::max(1u, h);
  }
  // These cached sizes bound SetViewport and the default viewport.
  m_backWidth = m_parameters.BackBufferWidth;
  m_backHeight = m_parameters.BackBufferHeight;
}

// Bound resources are released before the defaults are written. The viewport covers the whole back
// buffer with depth 0 to 1. With no layout, every draw fails until SetVertexShader runs again.
// kDirtyAll makes every state group count as changed.
void DeviceCore::ResetStates() {
  UnbindAll();
  DefaultStates(&m_state, HasDepthBuffer(), (m_behavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0);
  m_state.viewport = {0, 0, m_backWidth, m_backHeight, 0.0f, 1.0f};
  m_state.baseVertexIndex = 0;
  m_layout = nullptr;
  m_shader = nullptr;
  m_inScene = false;
  m_dirty = kDirtyAll;
}

// While lost, the first m_lostChecks calls report DEVICELOST and later ones report DEVICENOTRESET
// until Reset succeeds. After Lose(2) the calls give LOST, LOST, NOTRESET, NOTRESET, and so on.
HRESULT DeviceCore::TestCooperativeLevel() {
  if (Recording()) Note("TestCooperativeLevel()");
  if (!m_lost) return D3D_OK;
  if (m_lostChecks > 0) {
    --m_lostChecks;
    return D3DERR_DEVICELOST;
  }
  return D3DERR_DEVICENOTRESET;
}

HRESULT DeviceCore::GetDirect3D(IDirect3D8** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  m_factory->AddRef();
  *direct3d = m_factory;
  return D3D_OK;
}

void DeviceCore::FillCaps(D3DCAPS8* caps) {
  *caps = D3DCAPS8{};
  caps->DeviceType = D3DDEVTYPE_HAL;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                  D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                  D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWRASTERIZATION;
  // Hardware transform and lighting is reported only when the script asks for it.
  if (m_script.hardwareTnL) caps->DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps->MaxTextureWidth = caps->MaxTextureHeight = kMaxTextureSize;
  caps->MaxTextureRepeat = 8192;
  caps->MaxTextureAspectRatio = kMaxTextureSize;
  caps->MaxAnisotropy = 16;
  caps->MaxVertexW = 1e10f;
  // Every texture operation bit in the mask is reported except premodulate and the two
  // bump-mapping operations.
  caps->TextureOpCaps = 0x03FFFFFF & ~(D3DTEXOPCAPS_PREMODULATE | D3DTEXOPCAPS_BUMPENVMAP |
                                       D3DTEXOPCAPS_BUMPENVMAPLUMINANCE);
  caps->MaxTextureBlendStages = kStages;
  caps->MaxSimultaneousTextures = kStages;
  caps->MaxActiveLights = 8;
  caps->MaxUserClipPlanes = 6;
  caps->MaxPointSize = 64.0f;
  caps->MaxPrimitiveCount = kMaxPrimitives;
  caps->MaxVertexIndex = 0x00FFFFFF;
  caps->MaxStreams = kMaxStreams;
  caps->MaxStreamStride = 255;
  caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps->MaxVertexShaderConst = kMaxShaderConstants;
  // A pixel shader version of 0 reports no pixel shader support. Vertex shaders are reported as
  // version 1.1.
  caps->PixelShaderVersion = 0;
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS8* caps) {
  if (Recording()) Note("GetDeviceCaps()");
  if (!caps) return D3DERR_INVALIDCALL;
  FillCaps(caps);
  return D3D_OK;
}

// The call is recorded before it is checked. Reset is refused while lost checks remain, so
// TestCooperativeLevel must be polled until it stops reporting DEVICELOST. The filled-in
// parameters are written back to the caller before OnReset. States are reset and the lost flag is
// cleared only after the hook succeeds.
HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (Recording()) {
    if (parameters)
      Note(Format("Reset(%ux%u, %u, windowed=%d)", parameters->BackBufferWidth, parameters->BackBufferHeight,
                  static_cast<unsigned>(parameters->BackBufferFormat), parameters->Windowed));
    else
      Note("Reset(null)");
  }
  if (!parameters) return D3DERR_INVALIDCALL;
  if (m_lost && m_lostChecks > 0) return D3DERR_DEVICELOST;
  HRESULT hr = CheckPresentParameters(*parameters);
  if (FAILED(hr)) return hr;
  ApplyParameters(*parameters);
  *parameters = m_parameters;
  hr = OnReset();
  if (FAILED(hr)) return hr;
  ResetStates();
  m_lost = false;
  return D3D_OK;
}

// Losing the device also ends any open scene.
void DeviceCore::Lose(UINT checksBeforeReset) {
  m_lost = true;
  m_lostChecks = checksBeforeReset;
  m_inScene = false;
}

// The rectangles, window and region are ignored. Presenting inside a scene or while lost fails.
HRESULT DeviceCore::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  if (Recording()) Note("Present()");
  if (m_inScene) return D3DERR_INVALIDCALL;
  if (m_lost) return D3DERR_DEVICELOST;
  // A scripted countdown of 3 lets two presents through and loses the device on the third. The
  // countdown then stays 0, so the loss happens once per script value.
  if (m_script.losePresentCountdown > 0 && --m_script.losePresentCountdown == 0) {
    Lose(m_script.lostChecksBeforeReset);
    return D3DERR_DEVICELOST;
  }
  return OnPresent();
}

// The handle lookup comes first, so an unregistered pointer is never called through. Only plain
// textures created by this same device are accepted.
Texture* DeviceCore::OwnTexture(IDirect3DBaseTexture8* texture) {
  if (!texture || !ZwinHandleFind(static_cast<IUnknown*>(texture), kZwinHandleTypeD3D8)) return nullptr;
  if (texture->GetType() != D3DRTYPE_TEXTURE) return nullptr;
  Texture* own = static_cast<Texture*>(static_cast<IDirect3DTexture8*>(texture));
  return own->Device() == this ? own : nullptr;
}

HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  // The argument line is formed before validation, so a refused call is still recorded with its
  // inputs.
  const std::string call = Recording() ? Format("CreateTexture(%u, %u, %u, 0x%x, %u, %u)", width, height, levels,
                                                usage, static_cast<unsigned>(format), static_cast<unsigned>(pool))
                                       : std::string();
  // Every exit passes through this lambda, which appends either the created object's name or the
  // failing HRESULT.
  auto result = [&](HRESULT hr) {
    if (Recording()) Note(call + " -> " + (SUCCEEDED(hr) ? Name(*texture) : Hr(hr)));
    return hr;
  };
  if (!texture) return result(D3DERR_INVALIDCALL);
  *texture = nullptr;
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize)
    return result(D3DERR_INVALIDCALL);
  const UINT full = FullChainLevels(width, height);
  // A levels value of 0 asks for the full mipmap chain.
  if (levels == 0) levels = full;
  // Usage may hold only software processing and dynamic. The pool may be default, managed or
  // system memory. BytesPerPixel returning 0 marks a format as unknown, and the script can refuse
  // further formats.
  if (levels > full || (usage & ~(D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DYNAMIC)) != 0 || pool > D3DPOOL_SYSTEMMEM ||
      BytesPerPixel(format) == 0 || m_script.refusedFormats.count(format))
    return result(D3DERR_INVALIDCALL);
  *texture = new Texture(this, width, height, levels, usage, format, pool);
  return result(D3D_OK);
}

HRESULT DeviceCore::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
  const std::string call = Recording() ? Format("CreateVertexBuffer(%u, 0x%x, 0x%x, %u)", length, usage, fvf,
                                                static_cast<unsigned>(pool))
                                       : std::string();
  auto result = [&](HRESULT hr) {
    if (Recording()) Note(call + " -> " + (SUCCEEDED(hr) ? Name(*buffer) : Hr(hr)));
    return hr;
  };
  if (!buffer) return result(D3DERR_INVALIDCALL);
  *buffer = nullptr;
  VertexLayout layout;
  // An fvf of 0 is allowed. A nonzero fvf must parse into a layout, though the layout itself is
  // not kept.
  if (length == 0 || length > kMaxBufferBytes || pool > D3DPOOL_SYSTEMMEM || (fvf != 0 && FAILED(LayoutFromFvf(fvf, &layout))))
    return result(D3DERR_INVALIDCALL);
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return result(D3D_OK);
}

HRESULT DeviceCore::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) {
  const std::string call = Recording() ? Format("CreateIndexBuffer(%u, 0x%x, %u, %u)", length, usage,
                                                static_cast<unsigned>(format), static_cast<unsigned>(pool))
                                       : std::string();
  auto result = [&](HRESULT hr) {
    if (Recording()) Note(call + " -> " + (SUCCEEDED(hr) ? Name(*buffer) : Hr(hr)));
    return hr;
  };
  if (!buffer) return result(D3DERR_INVALIDCALL);
  *buffer = nullptr;
  // Only 16-bit and 32-bit index formats are accepted. The format is stored and later gives
  // IndexSize to indexed draws.
  if (length == 0 || length > kMaxBufferBytes || pool > D3DPOOL_SYSTEMMEM ||
      (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return result(D3DERR_INVALIDCALL);
  *buffer = new IndexBuffer(this, length, usage, format, pool);
  return result(D3D_OK);
}

HRESULT DeviceCore::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  const std::string call =
      Recording() ? Format("CreateImageSurface(%u, %u, %u)", width, height, static_cast<unsigned>(format))
                  : std::string();
  auto result = [&](HRESULT hr) {
    if (Recording()) Note(call + " -> " + (SUCCEEDED(hr) ? Name(*surface) : Hr(hr)));
    return hr;
  };
  if (!surface) return result(D3DERR_INVALIDCALL);
  *surface = nullptr;
  // Surfaces may be up to 16384 per side, larger than textures, but must use a known format.
  if (width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize || BytesPerPixel(format) == 0)
    return result(D3DERR_INVALIDCALL);
  *surface = new Surface(this, width, height, format);
  return result(D3D_OK);
}

HRESULT DeviceCore::UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) {
  if (Recording()) Note(Format("UpdateTexture(%s, %s)", Name(source).c_str(), Name(destination).c_str()));
  Texture* src = OwnTexture(source);
  Texture* dst = OwnTexture(destination);
  // Copies go only from a system-memory texture to a default-pool texture of the same format and
  // top-level size. The source must have at least as many levels as the destination. With 5 source
  // levels and 3 destination levels, levels 0 to 2 are copied.
  if (!src || !dst || src == dst || src->pool != D3DPOOL_SYSTEMMEM || dst->pool != D3DPOOL_DEFAULT ||
      src->format != dst->format || src->levels.size() < dst->levels.size() ||
      src->levels[0].width != dst->levels[0].width || src->levels[0].height != dst->levels[0].height)
    return D3DERR_INVALIDCALL;
  // A locked source level refuses the whole copy.
  for (const TextureLevel& level : src->levels)
    if (level.lockCount) return D3DERR_INVALIDCALL;
  for (size_t i = 0; i < dst->levels.size(); ++i) dst->levels[i].bits = src->levels[i].bits;
  dst->dirty = true;
  return D3D_OK;
}

HRESULT DeviceCore::GetFrontBuffer(IDirect3DSurface8* destination) {
  if (Recording()) Note(Format("GetFrontBuffer(%s)", Name(destination).c_str()));
  void* asSurface = nullptr;
  // The handle lookup runs before any call through the pointer. QueryInterface then confirms the
  // surface interface.
  if (!destination || !ZwinHandleFind(static_cast<IUnknown*>(destination), kZwinHandleTypeD3D8) ||
      FAILED(destination->QueryInterface(IID_IDirect3DSurface8, &asSurface)))
    return D3DERR_INVALIDCALL;
  // Gives back the reference that the successful QueryInterface added.
  destination->Release();
  Surface* surface = static_cast<Surface*>(destination);
  D3DDISPLAYMODE desktop{};
  // The surface must belong to this device, be A8R8G8B8, be unlocked and match the size of adapter
  // 0's current display mode.
  if (surface->Device() != this || surface->format != D3DFMT_A8R8G8B8 || surface->lockCount != 0 ||
      FAILED(m_factory->GetAdapterDisplayMode(0, &desktop)) || surface->width != desktop.Width ||
      surface->height != desktop.Height)
    return D3DERR_INVALIDCALL;
  return OnFrontBuffer(surface, desktop.Width, desktop.Height);
}

// The default hook fills the surface with zero bytes and succeeds.
HRESULT DeviceCore::OnFrontBuffer(Surface* surface, UINT, UINT) {
  std::fill(surface->bits.begin(), surface->bits.end(), 0);
  return D3D_OK;
}

HRESULT DeviceCore::BeginScene() {
  if (Recording()) Note("BeginScene()");
  // Scenes do not nest. EndScene without BeginScene fails in the same way.
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

HRESULT DeviceCore::EndScene() {
  if (Recording()) Note("EndScene()");
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  return D3D_OK;
}

HRESULT DeviceCore::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if (Recording())
    Note(Format("Clear(%u, %s, %u, 0x%08x, %g, %u)", count, rects ? "rects" : "null", flags, color,
                static_cast<double>(z), stencil));
  // Rectangles are needed when count is above 0. Only the target, depth and stencil flags are
  // allowed, and depth or stencil needs a depth buffer. A lost device or zero flags then succeeds
  // without calling the hook.
  if ((count > 0 && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 ||
      ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !HasDepthBuffer()))
    return D3DERR_INVALIDCALL;
  if (m_lost || flags == 0) return D3D_OK;
  return OnClear(count, rects, flags, color, z, stencil);
}

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (Recording()) Note(Format("SetTransform(%u, %s)", static_cast<unsigned>(state), Matrix(matrix).c_str()));
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_VIEW:
      // A new view marks the lights dirty as well as the transforms. Projection and world changes
      // mark only the transforms.
      if (Same(m_state.view, *matrix)) return D3D_OK;
      m_state.view = *matrix;
      MarkDirty(kDirtyTransform | kDirtyLights);
      return D3D_OK;
    case D3DTS_PROJECTION:
      if (Same(m_state.projection, *matrix)) return D3D_OK;
      m_state.projection = *matrix;
      MarkDirty(kDirtyTransform);
      return D3D_OK;
    case D3DTS_WORLD:
      if (Same(m_state.world, *matrix)) return D3D_OK;
      m_state.world = *matrix;
      MarkDirty(kDirtyTransform);
      return D3D_OK;
    default:
      // Texture matrices and further world matrices are accepted; nothing
      // draws with them.
      if ((state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) || (state > D3DTS_WORLD && state < 512))
        return D3D_OK;
      return D3DERR_INVALIDCALL;
  }
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (Recording()) Note(Format("GetTransform(%u)", static_cast<unsigned>(state)));
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_VIEW: *matrix = m_state.view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = m_state.projection; return D3D_OK;
    case D3DTS_WORLD: *matrix = m_state.world; return D3D_OK;
    default:
      // These accepted but unkept matrices always read back as identity, whatever was set.
      if ((state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) || (state > D3DTS_WORLD && state < 512)) {
        *matrix = Identity();
        return D3D_OK;
      }
      return D3DERR_INVALIDCALL;
  }
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT8* v) {
  if (!v) {
    if (Recording()) Note("SetViewport(null)");
    return D3DERR_INVALIDCALL;
  }
  if (Recording())
    Note(Format("SetViewport(%u, %u, %u, %u, %g, %g)", v->X, v->Y, v->Width, v->Height, static_cast<double>(v->MinZ),
                static_cast<double>(v->MaxZ)));
  // The viewport must lie inside the render target (64-bit sums: X may be a
  // negative number seen as unsigned).
  if (v->Width == 0 || v->Height == 0 || uint64_t{v->X} + v->Width > m_backWidth ||
      uint64_t{v->Y} + v->Height > m_backHeight || !(v->MinZ >= 0.0f && v->MinZ <= 1.0f) ||
      !(v->MaxZ >= 0.0f && v->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  m_state.viewport = *v;
  // The viewport also marks the transforms dirty, as SetViewport ties the two together.
  MarkDirty(kDirtyViewport | kDirtyTransform);
  return D3D_OK;
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT8* viewport) {
  if (Recording()) Note("GetViewport()");
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_state.viewport;
  return D3D_OK;
}

HRESULT DeviceCore::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) {
    if (Recording()) Note("SetMaterial(null)");
    return D3DERR_INVALIDCALL;
  }
  if (Recording())
    Note(Format("SetMaterial(%s, %s, %s, %s, %g)", Color(material->Diffuse).c_str(), Color(material->Ambient).c_str(),
                Color(material->Specular).c_str(), Color(material->Emissive).c_str(),
                static_cast<double>(material->Power)));
  // A material given again bit for bit marks nothing.
  if (Same(m_state.material, *material)) return D3D_OK;
  m_state.material = *material;
  MarkDirty(kDirtyLighting);
  return D3D_OK;
}

HRESULT DeviceCore::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light) {
    if (Recording()) Note(Format("SetLight(%u, null)", index));
    return D3DERR_INVALIDCALL;
  }
  if (Recording())
    Note(Format("SetLight(%u, type %u, %s, (%g %g %g), (%g %g %g), %g, %g %g %g)", index,
                static_cast<unsigned>(light->Type), Color(light->Diffuse).c_str(),
                static_cast<double>(light->Position.x), static_cast<double>(light->Position.y),
                static_cast<double>(light->Position.z), static_cast<double>(light->Direction.x),
                static_cast<double>(light->Direction.y), static_cast<double>(light->Direction.z),
                static_cast<double>(light->Range), static_cast<double>(light->Attenuation0),
                static_cast<double>(light->Attenuation1), static_cast<double>(light->Attenuation2)));
  // Only point, spot and directional light types are accepted.
  if (index >= kMaxLightIndex || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  // Indexing the map creates the slot if the index is new, so a light can be set before it is
  // enabled.
  LightSlot& slot = m_state.lights[index];
  if (Same(slot.light, *light)) return D3D_OK;
  slot.light = *light;
  // A disabled light is not given to OpenGL.
  if (slot.enabled) MarkDirty(kDirtyLights);
  return D3D_OK;
}

HRESULT DeviceCore::LightEnable(DWORD index, BOOL enable) {
  if (Recording()) Note(Format("LightEnable(%u, %d)", index, enable));
  if (index >= kMaxLightIndex) return D3DERR_INVALIDCALL;
  // LightEnable may come before SetLight, so a missing slot is created here with the default
  // light.
  auto found = m_state.lights.find(index);
  if (found == m_state.lights.end()) {
    // A light enabled before it was set is a white directional light
    // shining along +z.
    LightSlot slot;
    slot.light = D3DLIGHT8{};
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = {1, 1, 1, 0};
    slot.light.Direction = {0, 0, 1};
    found = m_state.lights.emplace(index, slot).first;
  }
  // Enabling an enabled light or disabling a disabled one changes nothing and marks nothing.
  if (found->second.enabled == (enable != FALSE)) return D3D_OK;
  found->second.enabled = enable != FALSE;
  MarkDirty(kDirtyLights);
  return D3D_OK;
}

namespace {
// Sorts each render state into the state group it belongs to. Any state not listed, including wrap
// and point states, counts as raster state.
uint32_t DirtyOfRenderState(DWORD state) {
  switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
      return kDirtyDepth;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_BLENDOP:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
    case D3DRS_COLORWRITEENABLE:
      return kDirtyBlend;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
      return kDirtyFog;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
      return kDirtyStencil;
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_SPECULARENABLE:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      return kDirtyLighting;
    case D3DRS_TEXTUREFACTOR:
      return kDirtyStages;
    default:
      return kDirtyRaster;
  }
}
}  // namespace

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (Recording()) Note(Format("SetRenderState(%u, %u)", static_cast<unsigned>(state), value));
  // Only states 0 to 255 are stored. Setting the value already held marks nothing.
  if (state >= 256) return D3DERR_INVALIDCALL;
  if (m_state.rs[state] == value) return D3D_OK;
  m_state.rs[state] = value;
  MarkDirty(DirtyOfRenderState(state));
  return D3D_OK;
}

// Each bound stage holds one reference on its texture. UnbindAll or a later SetTexture gives it
// back. Null unbinds the stage, while a foreign texture fails.
HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (Recording()) Note(Format("SetTexture(%u, %s)", stage, Name(texture).c_str()));
  if (stage >= kStages) return D3DERR_INVALIDCALL;
  Texture* own = nullptr;
  if (texture && !(own = OwnTexture(texture))) return D3DERR_INVALIDCALL;
  if (own == m_state.textures[stage]) return D3D_OK;
  if (own) own->AddRef();
  if (m_state.textures[stage]) m_state.textures[stage]->Release();
  m_state.textures[stage] = own;
  MarkDirty(kDirtyStages);
  return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (Recording()) Note(Format("SetTextureStageState(%u, %u, %u)", stage, static_cast<unsigned>(type), value));
  // The type must fall inside the 32 entries kept for each stage.
  if (stage >= kStages || type >= 32) return D3DERR_INVALIDCALL;
  if (m_state.tss[stage][type] == value) return D3D_OK;
  m_state.tss[stage][type] = value;
  MarkDirty(kDirtyStages);
  return D3D_OK;
}

HRESULT DeviceCore::ValidateDevice(DWORD* passes) {
  if (Recording()) Note("ValidateDevice()");
  if (!passes) return D3DERR_INVALIDCALL;
  // Scripted answers are used in order, one per call, and the device's own check runs only after
  // they are used up.
  if (!m_script.validateResults.empty()) {
    const ZwinD3D8ValidateResult scripted = m_script.validateResults.front();
    m_script.validateResults.pop_front();
    *passes = scripted.passes;
    return scripted.result;
  }
  return OwnValidation(passes);
}

// What the combiners and the fixed-function pipeline cannot draw.
HRESULT DeviceCore::OwnValidation(DWORD* passes) {
  *passes = 0;
  for (DWORD stage = 0; stage < kStages; ++stage) {
    const DWORD* t = m_state.tss[stage];
    if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    const HRESULT hr = ValidateStage(t);
    if (FAILED(hr)) return hr;
    for (DWORD filter : {t[D3DTSS_MAGFILTER], t[D3DTSS_MINFILTER], t[D3DTSS_MIPFILTER]})
      if (filter > D3DTEXF_ANISOTROPIC) return D3DERR_UNSUPPORTEDTEXTUREFILTER;
  }
  for (DWORD wrap = D3DRS_WRAP0; wrap <= D3DRS_WRAP7; ++wrap)
    if (m_state.rs[wrap] != 0) return D3DERR_CONFLICTINGRENDERSTATE;
  const bool blending = m_state.rs[D3DRS_VERTEXBLEND] != D3DVBF_DISABLE || m_state.rs[D3DRS_INDEXEDVERTEXBLENDENABLE];
  if (blending && m_layout && m_layout->UsesBlending()) return D3DERR_CONFLICTINGRENDERSTATE;
  *passes = 1;
  return D3D_OK;
}

// The vertices each stream the layout reads can supply.
HRESULT DeviceCore::CheckStreams(UINT firstVertex, UINT vertexCount, UINT* available) {
  uint64_t limit = UINT64_MAX;
  for (DWORD s = 0; s < kMaxStreams; ++s) {
    DWORD end = 0;
    for (const VertexElement& e : m_layout->elements)
      if (e.stream == s) end = std::max(end, e.offset + DataTypeSize(e.type));
    if (end == 0) continue;
    const StreamBinding& binding = m_state.streams[s];
    if (!binding.buffer || binding.stride == 0) return D3DERR_INVALIDCALL;
    const size_t size = binding.buffer->store.bytes.size();
    // Shows how many whole vertices a stream holds. With 100 bytes, stride 24 and elements ending
    // at 24, (100 - 24) / 24 + 1 = 4, and vertex 3 spans bytes 72 to 96. A buffer shorter than one
    // vertex holds 0.
    const uint64_t fit = size < end ? 0 : (size - end) / binding.stride + 1;
    limit = std::min(limit, fit);
  }
  // The count reported is capped at 32 bits. The range check below uses the full 64-bit limit.
  if (available) *available = static_cast<UINT>(std::min<uint64_t>(limit, UINT32_MAX));
  if (uint64_t{firstVertex} + vertexCount > limit) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT DeviceCore::Draw(const DrawCall& call) {
  // Draws on a lost device succeed without reaching the hook.
  if (m_lost) return D3D_OK;
  return OnDraw(call);
}

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  // Draws come by the thousand a frame: their lines are formed only for a recorder.
  if (Recording()) Note(Format("DrawPrimitive(%u, %u, %u)", static_cast<unsigned>(type), startVertex, primitiveCount));
  const UINT count = VertexCountOf(type, primitiveCount);
  // A draw needs a selected shader or FVF layout. A vertex count of 0 is refused, as is a
  // primitive count above the limit.
  if (!m_layout || count == 0 || primitiveCount > kMaxPrimitives) return D3DERR_INVALIDCALL;
  HRESULT hr = CheckStreams(startVertex, count, nullptr);
  if (FAILED(hr)) return hr;
  DrawCall call{type, count};
  call.startVertex = startVertex;
  return Draw(call);
}

namespace {
// The largest index of a range of 16- or 32-bit indices.
UINT MaxIndex(const BYTE* data, UINT count, UINT size) {
  // Reads each index with memcpy, so the data need not be aligned.
  UINT result = 0;
  for (UINT i = 0; i < count; ++i) {
    UINT index;
    if (size == 2) {
      uint16_t v;
      std::memcpy(&v, data + i * 2, 2);
      index = v;
    } else {
      std::memcpy(&index, data + i * 4, 4);
    }
    result = std::max(result, index);
  }
  return result;
}
}  // namespace

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                         UINT primitiveCount) {
  if (Recording())
    Note(Format("DrawIndexedPrimitive(%u, %u, %u, %u, %u)", static_cast<unsigned>(type), minIndex, vertexCount,
                startIndex, primitiveCount));
  const UINT count = VertexCountOf(type, primitiveCount);
  IndexBuffer* ib = m_state.indices;
  if (!m_layout || count == 0 || primitiveCount > kMaxPrimitives || !ib) return D3DERR_INVALIDCALL;
  const UINT size = ib->IndexSize();
  // The index range must fit the buffer. A 600-byte 16-bit buffer holds 300 indices, so startIndex
  // 290 with 12 indices fails because 302 > 300.
  if (uint64_t{startIndex} + count > ib->store.bytes.size() / size) return D3DERR_INVALIDCALL;
  // Every index must name a vertex the bound streams hold.
  const UINT highest = MaxIndex(ib->store.bytes.data() + static_cast<size_t>(startIndex) * size, count, size);
  UINT available = 0;
  // Called only to learn how many vertices the bound streams hold. minIndex and vertexCount take
  // no part in the checks.
  HRESULT hr = CheckStreams(0, 0, &available);
  if (FAILED(hr)) return hr;
  // The highest index plus the base must name a held vertex. With 100 vertices available and base
  // 10, index 89 passes and index 90 fails.
  if (uint64_t{highest} + m_state.baseVertexIndex >= available) return D3DERR_INVALIDCALL;
  DrawCall call{type, count};
  call.indexed = true;
  call.startIndex = startIndex;
  call.indexSize = size;
  return Draw(call);
}

// No handle or type checks are made, as this is used only to clear stream 0 after user-pointer
// draws.
void DeviceCore::SetStreamZero(IDirect3DVertexBuffer8* buffer, UINT stride) {
  VertexBuffer* own = static_cast<VertexBuffer*>(buffer);
  if (own) own->AddRef();
  // The new buffer is AddRef'd before the old one is released, so rebinding the same buffer never
  // lets it reach 0 in between.
  if (m_state.streams[0].buffer) m_state.streams[0].buffer->Release();
  m_state.streams[0] = {own, stride};
}

// Uses the same order as SetStreamZero, AddRef before Release, so binding the same buffer again
// keeps it alive.
void DeviceCore::BindIndices(IndexBuffer* buffer, UINT base) {
  if (buffer) buffer->AddRef();
  if (m_state.indices) m_state.indices->Release();
  m_state.indices = buffer;
  m_state.baseVertexIndex = base;
}

HRESULT DeviceCore::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride) {
  if (Recording())
    Note(Format("DrawPrimitiveUP(%u, %u, %s, %u)", static_cast<unsigned>(type), primitiveCount,
                vertexData ? "data" : "null", stride));
  const UINT count = VertexCountOf(type, primitiveCount);
  // User-pointer vertices must come through stream 0, with a stride at least the bytes that the
  // layout reads from one vertex.
  if (!m_layout || count == 0 || primitiveCount > kMaxPrimitives || !vertexData || stride == 0 ||
      stride < m_layout->streamBytes[0])
    return D3DERR_INVALIDCALL;
  for (const VertexElement& e : m_layout->elements)
    if (e.stream != 0) return D3DERR_INVALIDCALL;
  DrawCall call{type, count};
  call.vertexData = static_cast<const BYTE*>(vertexData);
  call.stride = stride;
  // The data is taken as vertices 0 to count - 1.
  call.vertexRange = count;
  const HRESULT hr = Draw(call);
  // As Direct3D does, the call leaves stream 0 unset.
  SetStreamZero(nullptr, 0);
  return hr;
}

HRESULT DeviceCore::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT stride) {
  if (Recording())
    Note(Format("DrawIndexedPrimitiveUP(%u, %u, %u, %u, %s, %u, %s, %u)", static_cast<unsigned>(type), minIndex,
                vertexCount, primitiveCount, indexData ? "indices" : "null", static_cast<unsigned>(indexFormat),
                vertexData ? "data" : "null", stride));
  const UINT count = VertexCountOf(type, primitiveCount);
  if (!m_layout || count == 0 || primitiveCount > kMaxPrimitives || !indexData || !vertexData || stride == 0 ||
      stride < m_layout->streamBytes[0] || vertexCount == 0 ||
      (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  for (const VertexElement& e : m_layout->elements)
    if (e.stream != 0) return D3DERR_INVALIDCALL;
  // The index size comes from the format, not from a bound index buffer.
  const UINT size = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // Only vertices minIndex .. minIndex + vertexCount - 1 are read.
  const BYTE* indices = static_cast<const BYTE*>(indexData);
  for (UINT i = 0; i < count; ++i) {
    UINT index;
    if (size == 2) {
      uint16_t v;
      std::memcpy(&v, indices + i * 2, 2);
      index = v;
    } else {
      std::memcpy(&index, indices + i * 4, 4);
    }
    // Subtracting only after the lower check avoids wrapping. With minIndex 10 and vertexCount 5,
    // index 14 passes while 15 and 9 fail.
    if (index < minIndex || index - minIndex >= vertexCount) return D3DERR_INVALIDCALL;
  }
  DrawCall call{type, count};
  call.indexed = true;
  call.vertexData = static_cast<const BYTE*>(vertexData);
  call.stride = stride;
  call.firstVertex = minIndex;
  call.vertexRange = vertexCount;
  call.indexData = indexData;
  call.indexSize = size;
  const HRESULT hr = Draw(call);
  SetStreamZero(nullptr, 0);
  // An indexed user-pointer draw also leaves no index buffer bound, and the base vertex index goes
  // back to 0.
  BindIndices(nullptr, 0);
  return hr;
}

HRESULT DeviceCore::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) {
  auto tokens = [](const DWORD* t, size_t n) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) s += Format(i ? " 0x%x" : "0x%x", t[i]);
    return s + "]";
  };
  auto shader = std::make_unique<VertexShader>();
  size_t declarationTokens = 0;
  // A null handle fails before the declaration is parsed. A successful parse also reports how many
  // declaration tokens to copy.
  HRESULT hr = handle ? LayoutFromDeclaration(declaration, &shader->layout, &declarationTokens) : D3DERR_INVALIDCALL;
  size_t functionTokens = 0;
  if (SUCCEEDED(hr) && function) {
    while (functionTokens < kMaxFunctionTokens && function[functionTokens] != kFunctionEnd) ++functionTokens;
    if (functionTokens == kMaxFunctionTokens) hr = D3DERR_INVALIDCALL;
    else ++functionTokens;
  }
  if (Recording())
    Note(Format("CreateVertexShader(%s, %s, 0x%x)",
                SUCCEEDED(hr) ? tokens(declaration, declarationTokens).c_str() : (declaration ? "bad" : "null"),
                function ? Format("%zu tokens", functionTokens).c_str() : "null", usage));
  // On failure the shader has not yet been stored, so the unique_ptr frees it.
  if (FAILED(hr)) return hr;
  shader->declaration.assign(declaration, declaration + declarationTokens);
  if (function) shader->function.assign(function, function + functionTokens);
  shader->usage = usage;
  hr = OnCreateShader(shader.get());
  // If the hook refuses, the shader is not stored and no handle is written.
  if (FAILED(hr)) return hr;
  m_shaders.push_back(std::move(shader));
  *handle = static_cast<DWORD>(2 * (m_shaders.size() - 1) + 1);
  return D3D_OK;
}

HRESULT DeviceCore::SetVertexShader(DWORD handle) {
  if (Recording()) Note(Format("SetVertexShader(0x%x)", handle));
  if (handle & 1) {
    // Handle 5 names slot 2. A deleted slot holds null and is refused.
    const size_t index = handle >> 1;
    if (index >= m_shaders.size() || !m_shaders[index]) return D3DERR_INVALIDCALL;
    m_shader = m_shaders[index].get();
    m_layout = &m_shader->layout;
    // Constants from the declaration are written into the constant registers each time the shader
    // is set.
    for (const ShaderConstant& c : m_layout->constants)
      std::memcpy(m_state.shaderConstants[c.index], c.value, sizeof c.value);
  } else {
    // An even handle is an FVF code. Its layout is parsed once and cached by code for later sets.
    auto found = m_fvfLayouts.find(handle);
    if (found == m_fvfLayouts.end()) {
      VertexLayout layout;
      if (FAILED(LayoutFromFvf(handle, &layout))) return D3DERR_INVALIDCALL;
      found = m_fvfLayouts.emplace(handle, std::move(layout)).first;
    }
    m_shader = nullptr;
    m_layout = &found->second;
  }
  m_state.vertexShader = handle;
  // Switching shader or FVF marks lighting and transforms dirty, as these groups depend on it.
  MarkDirty(kDirtyLighting | kDirtyTransform);
  return D3D_OK;
}

HRESULT DeviceCore::DeleteVertexShader(DWORD handle) {
  if (Recording()) Note(Format("DeleteVertexShader(0x%x)", handle));
  const size_t index = handle >> 1;
  // FVF codes and unknown slots cannot be deleted.
  if (!(handle & 1) || index >= m_shaders.size() || !m_shaders[index]) return D3DERR_INVALIDCALL;
  VertexShader* shader = m_shaders[index].get();
  // Deleting the current shader leaves no layout, so draws fail until SetVertexShader runs again.
  if (m_shader == shader) {
    m_shader = nullptr;
    m_layout = nullptr;
    m_state.vertexShader = 0;
  }
  OnDeleteShader(shader);
  // The slot stays empty, so that no later shader takes the freed handle.
  m_shaders[index].reset();
  return D3D_OK;
}

HRESULT DeviceCore::SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) {
  if (Recording()) Note(Format("SetVertexShaderConstant(%u, %s, %u)", reg, data ? "data" : "null", count));
  // The check is written as count > kMaxShaderConstants - reg, so reg + count cannot wrap. Each
  // register takes four floats, 16 bytes. A count of 0 succeeds even with null data.
  if (reg >= kMaxShaderConstants || count > kMaxShaderConstants - reg || (!data && count)) return D3DERR_INVALIDCALL;
  if (count) std::memcpy(m_state.shaderConstants[reg], data, static_cast<size_t>(count) * sizeof(float[4]));
  return D3D_OK;
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (Recording()) Note(Format("SetStreamSource(%u, %s, %u)", stream, Name(buffer).c_str(), stride));
  if (stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  VertexBuffer* own = nullptr;
  if (buffer) {
    // The handle is looked up before calling GetType through the pointer. The stride is not
    // checked here. CheckStreams refuses a zero stride at draw time for streams the layout reads.
    if (!ZwinHandleFind(static_cast<IUnknown*>(buffer), kZwinHandleTypeD3D8) ||
        buffer->GetType() != D3DRTYPE_VERTEXBUFFER)
      return D3DERR_INVALIDCALL;
    own = static_cast<VertexBuffer*>(buffer);
    if (own->Device() != this) return D3DERR_INVALIDCALL;
    own->AddRef();
  }
  // Unlike SetTexture there is no early return for the same buffer. AddRef already ran above, so
  // releasing the old binding cannot free a buffer that is bound again.
  if (m_state.streams[stream].buffer) m_state.streams[stream].buffer->Release();
  m_state.streams[stream] = {own, stride};
  return D3D_OK;
}

HRESULT DeviceCore::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  if (Recording()) Note(Format("SetIndices(%s, %u)", Name(buffer).c_str(), baseVertexIndex));
  IndexBuffer* own = nullptr;
  if (buffer) {
    if (!ZwinHandleFind(static_cast<IUnknown*>(buffer), kZwinHandleTypeD3D8) ||
        buffer->GetType() != D3DRTYPE_INDEXBUFFER)
      return D3DERR_INVALIDCALL;
    own = static_cast<IndexBuffer*>(buffer);
    if (own->Device() != this) return D3DERR_INVALIDCALL;
  }
  // A null buffer unbinds the indices but still stores the base vertex index.
  BindIndices(own, baseVertexIndex);
  return D3D_OK;
}

void DeviceCore::GetStateView(ZwinD3D8StateView* view) {
  // Copies the raw state arrays in full.
  std::memcpy(view->renderStates, m_state.rs, sizeof(view->renderStates));
  std::memcpy(view->stageStates, m_state.tss, sizeof(view->stageStates));
  // The view gets plain pointers with no reference added, so they stay valid only while the device
  // keeps them bound.
  for (DWORD s = 0; s < kStages; ++s) view->textures[s] = m_state.textures[s];
  view->world = m_state.world;
  view->view = m_state.view;
  view->projection = m_state.projection;
  view->viewport = m_state.viewport;
  view->material = m_state.material;
  view->vertexShader = m_state.vertexShader;
  for (DWORD s = 0; s < kMaxStreams; ++s) {
    view->streams[s] = m_state.streams[s].buffer;
    view->strides[s] = m_state.streams[s].stride;
  }
  view->indices = m_state.indices;
  view->baseVertexIndex = m_state.baseVertexIndex;
  view->lights.clear();
  // Lights are listed in the map's order, with their enabled flags.
  for (const auto& [index, slot] : m_state.lights) view->lights.push_back({index, slot.light, slot.enabled});
  view->inScene = m_inScene;
  view->lost = m_lost;
}

// This definition returns E_NOTIMPL and leaves the outputs untouched.
HRESULT DeviceCore::ReadBackBuffer(std::vector<DWORD>*, UINT*, UINT*) { return E_NOTIMPL; }
HRESULT DeviceCore::ReadLastFrame(std::vector<DWORD>*, UINT*, UINT*) { return E_NOTIMPL; }

}  // namespace zwin_d3d8

void ZwinD3D8Recorder::State::Add(std::string line) {
  // The lock keeps lines added from several threads whole and in a single order.
  std::lock_guard<std::mutex> lock(mutex);
  calls.push_back(std::move(line));
}
