/*
 * Registers the streamed-sample class with the audio unit and answers both ZSoundDescriptor and
 * IZTypedObject with the same ZSoundDescriptor base. Write and Read go over the fields in one
 * fixed order, stop at the first failing call and return its result, and finish with the
 * bank-member part.
 */
#include "ZStreamedSampleDescriptor.h"

#include "IZObjectStream.h"
#include "ZAudioUnit.h"

ZUV_IMPLEMENT_CLASS(ZStreamedSampleDescriptor, ZStreamedSampleDescriptor,
                    CLSID_ZStreamedSampleDescriptor, g_ZAudioUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZStreamedSampleDescriptor)
  ZUV_INTERFACE_ENTRY(ZSoundDescriptor)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, ZSoundDescriptor)
ZUV_END_INTERFACE_MAP()

HRESULT ZStreamedSampleDescriptor::Write(IZObjectOutputStream* stream) {
  // The order of these calls is the record's layout, so Read must take the fields in exactly this
  // order, and a new field goes at the same place in both.
  HRESULT hr = stream->WriteString(m_name);
  if (SUCCEEDED(hr)) hr = stream->WriteString(m_path);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_priority);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_frequency);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_loop);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_channelCount);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_volume);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_fadeIn);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_fadeOut);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_bufferSize);
  if (SUCCEEDED(hr)) hr = WriteBank(stream);
  return hr;
}

HRESULT ZStreamedSampleDescriptor::Read(IZObjectInputStream* stream) {
  HRESULT hr = stream->ReadString(m_name);
  if (SUCCEEDED(hr)) hr = stream->ReadString(m_path);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_priority);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_frequency);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_loop);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_channelCount);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_volume);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_fadeIn);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_fadeOut);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_bufferSize);
  // When a read fails midway, the fields read before it keep their new values and the later ones
  // keep what they held.
  if (SUCCEEDED(hr)) hr = ReadBank(stream);
  return hr;
}
