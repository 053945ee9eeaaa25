/*
 * Makes and finds the device objects that stand for scene containers: vertex buffers, index
 * buffers and vertex shaders. Each object is tied to its container through the API resource
 * manager. The Of functions first look for a tied object that belongs to the drawing device, and
 * otherwise make a new one from the container's data. ZD3DBelongsTo decides whether a tied object
 * can be used: holders answer through IZD3DDeviceHolder, plain resources through their device. A
 * vertex shader is a number rather than a COM object, so it is tied through a counted holder whose
 * last release deletes that number on its device.
 */
#include "ZD3DDeviceObjects.h"

#include <cstring>
#include <vector>

#include "ZD3DApiResourceManager.h"
#include "ZDataStream.h"
#include "ZIndexSet.h"
#include "ZTechnique.h"
#include "win/zwin_d3d8.h"

namespace {

// Answered only by the tie of a vertex shader.
constexpr IID IID_ZD3DVertexShaderTie = ZuvGuid("9D9F6876-464E-4CA9-95B7-C57CD9A85389");

// What ties a vertex shader to its container: the device and the shader's
// number on it, which the last release deletes.
class VertexShaderTie final : public ZD3DDeviceHolder {
 public:
  VertexShaderTie(IDirect3DDevice8* device, DWORD number)
      : ZD3DDeviceHolder(device, IID_ZD3DVertexShaderTie), m_number(number) {}
  DWORD Number() const { return m_number; }

 private:
  // This runs before the base destructor, so the device is still held when the shader is deleted.
  // The destructor is private, so it is reached only through the last Release.
  ~VertexShaderTie() override { GetHeldDevice()->DeleteVertexShader(m_number); }

  DWORD m_number;
};

// Null when no resource manager exists, and the Of functions then make a new object.
IUnknown* TiedResource(ZContainer* container) {
  ZD3DApiResourceManager* manager = ZD3DApiResourceManager::GetManager();
  return manager ? manager->GetResource(container) : nullptr;
}

// Copies bytes into a buffer over a lock of its whole length.
template <class Buffer>
bool Fill(Buffer* buffer, const void* bytes, UINT length) {
  BYTE* data = nullptr;
  if (FAILED(buffer->Lock(0, length, &data, 0)) || !data) return false;
  std::memcpy(data, bytes, length);
  buffer->Unlock();
  return true;
}

// The tokens with an end token appended, so that a reader that runs to the
// end token never passes the copy, whatever the field holds.
std::vector<DWORD> Terminated(const ZMField<uint32_t>& tokens, DWORD end) {
  std::vector<DWORD> copy(tokens.begin(), tokens.end());
  copy.push_back(end);
  return copy;
}

// Appended after the function tokens as their end token.
constexpr DWORD kFunctionEnd = 0x0000FFFF;

}  // namespace

// The holder takes its own device reference and releases it in the destructor, so the device
// outlives every holder of it.
ZD3DDeviceHolder::ZD3DDeviceHolder(IDirect3DDevice8* device, REFIID kind)
    : m_device(device), m_kind(kind) {
  m_device->AddRef();
}

ZD3DDeviceHolder::~ZD3DDeviceHolder() { m_device->Release(); }

// All three interface ids give back the same pointer with a new reference. The kind id tells
// holders apart, as ZD3DVertexShaderOf relies on.
HRESULT ZD3DDeviceHolder::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZD3DDeviceHolder) ||
      IsEqualIID(iid, m_kind)) {
    AddRef();
    *out = static_cast<IZD3DDeviceHolder*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ZD3DDeviceHolder::AddRef() { return ++m_refs; }

// At zero the holder is deleted through the virtual destructor, so a derived holder's own cleanup
// runs. The value returned is the one from the decrement, not a second read.
ULONG ZD3DDeviceHolder::Release() {
  const ULONG refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

// A null object is refused. Without a manager the object's reference is dropped here, so a caller
// that gets false must not release it again.
bool ZD3DTie(ZContainer* container, IUnknown* object) {
  if (!object) return false;
  ZD3DApiResourceManager* manager = ZD3DApiResourceManager::GetManager();
  if (!manager) {
    object->Release();
    return false;
  }
  return SUCCEEDED(manager->AddResource(container, object));
}

void* ZD3DDeviceObject(ZwinHandle handle, REFIID iid, IDirect3DDevice8* device) {
  if (!handle || !device) return nullptr;
  IUnknown* object = ZwinD3D8ObjectAs<IUnknown>(handle, iid);
  // An object is answered only when the handle names one and it belongs to the device; no
  // reference is added here.
  return object && ZD3DBelongsTo(object, device) ? object : nullptr;
}

IDirect3DBaseTexture8* ZD3DTextureOf(ZwinHandle handle, IDirect3DDevice8* device) {
  return static_cast<IDirect3DBaseTexture8*>(
      ZD3DDeviceObject(handle, IID_IDirect3DBaseTexture8, device));
}

bool ZD3DBelongsTo(IUnknown* resource, IDirect3DDevice8* device) {
  if (!resource || !device) return false;
  void* typed = nullptr;
  // Holders are checked first because they are not Direct3D resources and cannot report a device
  // through GetDevice.
  if (SUCCEEDED(resource->QueryInterface(IID_IZD3DDeviceHolder, &typed))) {
    auto* holder = static_cast<IZD3DDeviceHolder*>(typed);
    const bool same = holder->GetHeldDevice() == device;
    holder->Release();
    return same;
  }
  if (FAILED(resource->QueryInterface(IID_IDirect3DResource8, &typed))) return false;
  auto* asResource = static_cast<IDirect3DResource8*>(typed);
  IDirect3DDevice8* owner = nullptr;
  // GetDevice adds a reference to the device it reports, which is released just below whatever the
  // comparison gives.
  const bool same = SUCCEEDED(asResource->GetDevice(&owner)) && owner == device;
  if (owner) owner->Release();
  asResource->Release();
  return same;
}

void* ZD3DTiedObject(ZContainer* container, REFIID iid, IDirect3DDevice8* device) {
  IUnknown* tied = TiedResource(container);
  if (!tied || !ZD3DBelongsTo(tied, device)) return nullptr;
  void* typed = nullptr;
  // QueryInterface adds a reference that is dropped at once, so the returned pointer stays valid
  // only while the tie holds the object.
  if (FAILED(tied->QueryInterface(iid, &typed))) return nullptr;
  static_cast<IUnknown*>(typed)->Release();  // the tie keeps it
  return typed;
}

IDirect3DVertexBuffer8* ZD3DMakeVertexBuffer(ZVertexStream* stream, IDirect3DDevice8* device) {
  if (!stream || !device) return nullptr;
  // The handle is cleared first, so after any failure below the field is 0 rather than naming a
  // replaced object.
  stream->SetDataAPIHandle(0);
  const UINT length = stream->m_Data.GetCount();
  IDirect3DVertexBuffer8* buffer = nullptr;
  // An empty stream makes no buffer. The buffer's length is the byte count of Data.
  if (length == 0 || FAILED(device->CreateVertexBuffer(length, D3DUSAGE_WRITEONLY, stream->GetFVF(),
                                                       D3DPOOL_MANAGED, &buffer)) ||
      !buffer)
    return nullptr;
  if (!Fill(buffer, stream->m_Data.GetData(), length)) {
    buffer->Release();
    return nullptr;
  }
  // From here ZD3DTie owns the buffer's reference, so this path does not release it.
  if (!ZD3DTie(stream, buffer)) return nullptr;
  stream->SetDataAPIHandle(ZwinD3D8Handle(buffer));
  return buffer;
}

IDirect3DVertexBuffer8* ZD3DVertexBufferOf(ZVertexStream* stream, IDirect3DDevice8* device) {
  auto* buffer = static_cast<IDirect3DVertexBuffer8*>(
      ZD3DTiedObject(stream, IID_IDirect3DVertexBuffer8, device));
  // A missing tie and a tie to another device are treated alike: both make a new buffer.
  if (!buffer) return ZD3DMakeVertexBuffer(stream, device);
  stream->SetDataAPIHandle(ZwinD3D8Handle(buffer));
  return buffer;
}

IDirect3DIndexBuffer8* ZD3DMakeIndexBuffer(ZIndexSet* set, IDirect3DDevice8* device) {
  if (!set || !device) return nullptr;
  set->SetIndexAPIHandle(0);
  // The byte count is computed in 64 bits. For example, 3 indices give 6 bytes, while 0x80000000
  // indices give 0x100000000 bytes, which exceeds UINT32_MAX and makes no buffer.
  const uint64_t length = uint64_t{set->m_Index.GetCount()} * sizeof(uint16_t);
  IDirect3DIndexBuffer8* buffer = nullptr;
  if (length == 0 || length > UINT32_MAX ||
      FAILED(device->CreateIndexBuffer(static_cast<UINT>(length), D3DUSAGE_WRITEONLY,
                                       D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer)) ||
      !buffer)
    return nullptr;
  if (!Fill(buffer, set->m_Index.GetData(), static_cast<UINT>(length))) {
    buffer->Release();
    return nullptr;
  }
  if (!ZD3DTie(set, buffer)) return nullptr;
  set->SetIndexAPIHandle(ZwinD3D8Handle(buffer));
  return buffer;
}

IDirect3DIndexBuffer8* ZD3DIndexBufferOf(ZIndexSet* set, IDirect3DDevice8* device) {
  auto* buffer =
      static_cast<IDirect3DIndexBuffer8*>(ZD3DTiedObject(set, IID_IDirect3DIndexBuffer8, device));
  if (!buffer) return ZD3DMakeIndexBuffer(set, device);
  set->SetIndexAPIHandle(ZwinD3D8Handle(buffer));
  return buffer;
}

DWORD ZD3DMakeVertexShader(ZVertexShader* shader, IDirect3DDevice8* device) {
  if (!shader || !device) return 0;
  shader->SetAPIHandle(0);
  // Both token lists get an end token. The function copy is passed only when the shader has
  // function tokens, so an empty Function makes a shader without one.
  const std::vector<DWORD> declaration = Terminated(shader->m_Declaration, D3DVSD_END());
  const std::vector<DWORD> function = Terminated(shader->m_Function, kFunctionEnd);
  DWORD number = 0;
  // A number of 0 counts as failure, since 0 is the value APIHandle and the Of function use for
  // none.
  if (FAILED(device->CreateVertexShader(declaration.data(),
                                        shader->m_Function.GetCount() ? function.data() : nullptr,
                                        &number, shader->GetFlags())) ||
      number == 0)
    return 0;
  // The tie takes the new holder's first reference and deletes the shader number when it is
  // released.
  if (!ZD3DTie(shader, new VertexShaderTie(device, number))) return 0;
  shader->SetAPIHandle(number);
  return number;
}

DWORD ZD3DVertexShaderOf(ZVertexShader* shader, IDirect3DDevice8* device) {
  if (!shader) return 0;
  IUnknown* tied = TiedResource(shader);
  void* typed = nullptr;
  // Only a VertexShaderTie answers this id. The cast goes through IZD3DDeviceHolder because that
  // is the pointer the holder's QueryInterface hands out.
  if (tied && ZD3DBelongsTo(tied, device) &&
      SUCCEEDED(tied->QueryInterface(IID_ZD3DVertexShaderTie, &typed))) {
    auto* tie = static_cast<VertexShaderTie*>(static_cast<IZD3DDeviceHolder*>(typed));
    const DWORD number = tie->Number();
    // The number stays valid after this release, because the tie still holds the holder.
    tie->Release();
    shader->SetAPIHandle(number);
    return number;
  }
  return ZD3DMakeVertexShader(shader, device);
}
