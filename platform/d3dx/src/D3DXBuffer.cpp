// ID3DXBuffer: a reference-counted block of bytes.
#include "D3DXBuffer.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

// The interface identifier that QueryInterface answers besides IID_IUnknown.
const IID IID_ID3DXBuffer = {0x932E6A7E, 0xC68E, 0x45DD, {0xA7, 0xBF, 0x53, 0xD1, 0x9C, 0x86, 0xDB, 0x1F}};

namespace zwin_d3dx {

namespace {

// Holds its own copy of the bytes; the count starts at 1 for the creator's reference, and the last
// Release deletes the object.
class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Success adds a reference that the caller must release; failure sets *ppv to null.
    if (riid == IID_IUnknown || riid == IID_ID3DXBuffer) {
      AddRef();
      *ppv = static_cast<ID3DXBuffer*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    const ULONG left = --m_references;
    // The count is read into `left` before deletion, so no member is touched afterwards.
    if (left == 0) delete this;
    return left;
  }
  // An empty buffer still answers a valid pointer.
  void* GetBufferPointer() override { return m_bytes.empty() ? static_cast<void*>(&m_empty) : m_bytes.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

 private:
  // Private, so the object can be destroyed only through Release.
  ~Buffer() = default;
  std::atomic<ULONG> m_references{1};
  std::vector<BYTE> m_bytes;
  // Storage whose address GetBufferPointer hands out for an empty buffer.
  DWORD m_empty = 0;
};

}  // namespace

HRESULT MakeBuffer(const void* data, size_t size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Sizes beyond what GetBufferSize's DWORD can report are refused.
  if (size > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  try {
    std::vector<BYTE> bytes(size);
    // A null `data` leaves the vector's zero-initialised bytes.
    if (data && size) std::memcpy(bytes.data(), data, size);
    *buffer = new Buffer(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

}  // namespace zwin_d3dx

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) { return zwin_d3dx::MakeBuffer(nullptr, size, buffer); }
