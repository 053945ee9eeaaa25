/*
 * A stream that accepts and discards every write, reports success for seeking and resizing while
 * staying at position 0 with size 0, and refuses reads.
 */
#include "ZNullStream.h"

#include "ZKernUnit.h"
#include "ZuvObject.h"

ZUV_IMPLEMENT_CLASS(ZNullStream, ZNullStream, CLSID_ZNullStream, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZNullStream)
  ZUV_INTERFACE_ENTRY(IZSequentialStream)
  ZUV_INTERFACE_ENTRY(IZStream)
ZUV_END_INTERFACE_MAP()

HRESULT ZNullStream::Read(void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

HRESULT ZNullStream::Write(const void*, uint32_t n, uint32_t* done) {
  // Nothing is stored, yet all n bytes count as written, so writers never see an error.
  if (done) *done = n;
  return S_OK;
}

HRESULT ZNullStream::Seek(int32_t, int32_t, uint32_t* previous) {
  if (previous) *previous = 0;
  return S_OK;
}

HRESULT ZNullStream::SetSize(uint32_t) { return S_OK; }

HRESULT ZNullStream::Stat(ZStreamStats* stats) {
  if (!stats) return E_POINTER;
  stats->size = 0;
  stats->name = "null";
  // A fixed record, since the stream keeps no state to describe.
  stats->kind = kZuvStatStream;
  return S_OK;
}
