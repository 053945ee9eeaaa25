/*
 * Wraps one stream opened in the default storage: Open obtains it, the stream methods forward to
 * it, and Close or the destructor releases it. ZFile's own operator new records each block in a
 * thread-local, so the constructor that runs next in that block can tell a heap object from one on
 * the stack or embedded in another object. Release deletes only heap objects.
 */
#include "ZFile.h"

#include <new>

#include "ZuvStorage.h"

namespace {
// The block that ZFile's operator new handed out last on this thread: the
// constructor that runs in it knows that its object lives on the heap.
thread_local void* c_pLastHeapFile = nullptr;
}  // namespace

void* ZFile::operator new(size_t size) {
  void* p = ::operator new(size);
  // The next ZFile constructor on this thread compares its `this` with this block.
  c_pLastHeapFile = p;
  return p;
}

void* ZFile::operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = ::operator new(size, std::nothrow);
  c_pLastHeapFile = p;
  return p;
}

void ZFile::operator delete(void* p) { ::operator delete(p); }

ZFile::ZFile() {
  // A derived class puts ZFile first, so the object starts at `this`.
  if (c_pLastHeapFile == static_cast<void*>(this)) {
    m_onHeap = true;
    // Clearing the marker keeps a later ZFile built at the same address without ZFile's operator
    // new from being taken for a heap object.
    c_pLastHeapFile = nullptr;
  }
}

ZFile::~ZFile() {
  if (m_pStream) Close();
}

HRESULT ZFile::QueryInterface(REFIID iid, void** out) {
  return ZuvStreamQueryInterface(this, iid, out);
}

ULONG ZFile::AddRef() {
  // fetch_add returns the count before the increment, so this returns the old count.
  return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

ULONG ZFile::Release() {
  int32_t count = __atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST);
  // A stack or embedded ZFile whose count reaches 0 stays alive; its owner's scope ends it.
  if (count == 0 && m_onHeap) delete this;
  return static_cast<ULONG>(count);
}

HRESULT ZFile::Open(const char* path, uint32_t mode) {
  if (m_pStream) Close();
  IZStorage* storage = ZuvGetDefaultStorage();
  if (!storage) return E_FAIL;
  IZStream* stream = nullptr;
  HRESULT hr = storage->OpenStream(path, mode, &stream);
  if (FAILED(hr)) {
    // A failing storage may still hand back a stream; it is released instead of kept.
    if (stream) stream->Release();
    return hr;
  }
  // Success without a stream counts as a failure.
  if (!stream) return E_FAIL;
  m_pStream = stream;
  return S_OK;
}

HRESULT ZFile::Close() {
  if (!m_pStream) return E_FAIL;
  IZStream* stream = m_pStream;
  // m_pStream is cleared before Release, so it never points at a released stream.
  m_pStream = nullptr;
  stream->Release();
  return S_OK;
}

HRESULT ZFile::Read(void* buffer, uint32_t n, uint32_t* done) {
  if (!m_pStream) {
    if (done) *done = 0;
    return E_FAIL;
  }
  return m_pStream->Read(buffer, n, done);
}

HRESULT ZFile::Write(const void* data, uint32_t n, uint32_t* done) {
  if (!m_pStream) {
    if (done) *done = 0;
    return E_FAIL;
  }
  return m_pStream->Write(data, n, done);
}

HRESULT ZFile::Seek(int32_t offset, int32_t origin, uint32_t* previous) {
  if (!m_pStream) {
    if (previous) *previous = 0;
    return E_FAIL;
  }
  return m_pStream->Seek(offset, origin, previous);
}

HRESULT ZFile::SetSize(uint32_t size) { return m_pStream ? m_pStream->SetSize(size) : E_FAIL; }

HRESULT ZFile::Stat(ZStreamStats* stats) { return m_pStream ? m_pStream->Stat(stats) : E_FAIL; }
