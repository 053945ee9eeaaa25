/*
 * Fans each write out to a list of streams, one after another in list order; it cannot read or
 * seek. Each listed occurrence holds its own reference, and the list may not contain the
 * multistream itself, which would make Write call back into itself.
 */
#include "ZMultiStream.h"

#include <algorithm>

#include "ZKernUnit.h"
#include "ZuvObject.h"

ZUV_IMPLEMENT_CLASS(ZMultiStream, ZMultiStream, CLSID_ZMultiStream, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZMultiStream)
  ZUV_INTERFACE_ENTRY(IZSequentialStream)
  ZUV_INTERFACE_ENTRY(IZStream)
ZUV_END_INTERFACE_MAP()

ZMultiStream::~ZMultiStream() { RemoveAllStreams(); }

HRESULT ZMultiStream::Read(void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

HRESULT ZMultiStream::Write(const void* data, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  for (IZSequentialStream* stream : m_streams) {
    // Per-stream counts are not collected; a stream counts as written when its call succeeds.
    HRESULT hr = stream->Write(data, n, nullptr);
    // Streams before the failing one have already received the data, and done stays 0.
    if (FAILED(hr)) return hr;
  }
  // With an empty list this reports all n bytes written.
  if (done) *done = n;
  return S_OK;
}

HRESULT ZMultiStream::Seek(int32_t, int32_t, uint32_t* previous) {
  if (previous) *previous = 0;
  return E_NOTIMPL;
}

HRESULT ZMultiStream::SetSize(uint32_t) { return E_NOTIMPL; }

HRESULT ZMultiStream::Stat(ZStreamStats*) { return E_NOTIMPL; }

bool ZMultiStream::IsSelf(IZSequentialStream* stream) const {
  // Compared as the IZSequentialStream subobject, since that is the pointer callers pass for this
  // object.
  return stream == static_cast<const IZSequentialStream*>(this);
}

HRESULT ZMultiStream::AddStream(IZSequentialStream* stream) {
  if (!stream || IsSelf(stream)) return E_FAIL;
  stream->AddRef();
  m_streams.push_back(stream);
  return S_OK;
}

HRESULT ZMultiStream::RemoveStream(IZSequentialStream* stream) {
  if (!stream || IsSelf(stream)) return E_FAIL;
  auto it = std::find(m_streams.begin(), m_streams.end(), stream);
  if (it == m_streams.end()) return E_FAIL;
  m_streams.erase(it);
  stream->Release();
  return S_OK;
}

void ZMultiStream::RemoveAllStreams() {
  std::vector<IZSequentialStream*> streams;
  // Emptying the member first keeps m_streams empty while the releases run, even if one of them
  // calls back into this object.
  streams.swap(m_streams);
  for (IZSequentialStream* stream : streams) stream->Release();
}
