/*
 * Holds one heap block of sample bytes with its size. It is filled by copying from memory or by
 * reading the archive, and it is written back as a 32-bit size followed by the bytes.
 */
#include "ZInternalSampleData.h"

#include <cstring>
#include <new>

#include "IZObjectStream.h"
#include "ZAudioUnit.h"

ZUV_IMPLEMENT_CLASS(ZInternalSampleData, ZInternalSampleData, CLSID_ZInternalSampleData,
                    g_ZAudioUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZInternalSampleData)
  ZUV_INTERFACE_ENTRY(IZInternalSampleData)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZInternalSampleData)
ZUV_END_INTERFACE_MAP()

HRESULT ZInternalSampleData::SetData(uint32_t size, const void* source) {
  m_data.reset();
  m_size = 0;
  if (!source) return 0;
  // At least one byte is allocated, so a zero size with a non-null source still leaves a block,
  // with size 0.
  m_data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!m_data) return E_OUTOFMEMORY;
  std::memcpy(m_data.get(), source, size);
  m_size = size;
  return 0;
}

HRESULT ZInternalSampleData::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteUint32(m_size);
  // A zero size writes only the size word, which Read accepts without reading any bytes.
  if (FAILED(hr) || m_size == 0) return hr;
  return stream->WriteBytes(m_data.get(), m_size);
}

HRESULT ZInternalSampleData::Read(IZObjectInputStream* stream) {
  uint32_t size = 0;
  HRESULT hr = stream->ReadUint32(&size);
  if (FAILED(hr)) return hr;
  if (size > stream->GetBytesLeft()) {
    LogErrorStream() << "Sample data of " << size << " bytes runs past the end of the bank\n";
    return E_FAIL;
  }
  // Same one-byte minimum as SetData; the size check above has already refused anything longer
  // than the rest of the archive.
  m_data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!m_data) return E_OUTOFMEMORY;
  m_size = size;
  if (size == 0) return 0;
  return stream->ReadBytes(m_data.get(), size);
}
