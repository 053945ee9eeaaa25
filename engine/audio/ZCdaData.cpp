/*
 * Registers ZCdaData with the audio unit and archives its name, track, start, end and looping flag
 * in that order.
 */
#include "ZCdaData.h"

#include "IZObjectStream.h"
#include "ZAudioUnit.h"

ZUV_IMPLEMENT_CLASS(ZCdaData, ZCdaData, CLSID_ZCdaData, g_ZAudioUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCdaData)
  ZUV_INTERFACE_ENTRY(ZSoundDescriptor)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, ZSoundDescriptor)
ZUV_END_INTERFACE_MAP()

HRESULT ZCdaData::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteString(m_name);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_track);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_start);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_end);
  if (SUCCEEDED(hr)) hr = stream->WriteBool(m_looping);
  return hr;
}

HRESULT ZCdaData::Read(IZObjectInputStream* stream) {
  HRESULT hr = stream->ReadString(m_name);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_track);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_start);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_end);
  // Read must follow Write's order. Each step runs only while the earlier ones succeeded, so the
  // first failure is returned and the fields after it keep their previous values.
  if (SUCCEEDED(hr)) hr = stream->ReadBool(&m_looping);
  return hr;
}
