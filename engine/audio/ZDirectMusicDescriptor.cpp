/*
 * Registers the music-folder entry and archives it as name, directory, priority and then a bank
 * reference.
 */
#include "ZDirectMusicDescriptor.h"

#include "IZObjectStream.h"
#include "ZAudioUnit.h"

ZUV_IMPLEMENT_CLASS(ZDirectMusicDescriptor, ZDirectMusicDescriptor, CLSID_ZDirectMusicDescriptor,
                    g_ZAudioUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZDirectMusicDescriptor)
  ZUV_INTERFACE_ENTRY(ZSoundDescriptor)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, ZSoundDescriptor)
ZUV_END_INTERFACE_MAP()

HRESULT ZDirectMusicDescriptor::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteString(m_name);
  if (SUCCEEDED(hr)) hr = stream->WriteString(m_directory);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_priority);
  // The bank reference is written last, and Read consumes the same four items in the same order. A
  // failed step skips the rest and returns its error.
  if (SUCCEEDED(hr)) hr = WriteBank(stream);
  return hr;
}

HRESULT ZDirectMusicDescriptor::Read(IZObjectInputStream* stream) {
  HRESULT hr = stream->ReadString(m_name);
  if (SUCCEEDED(hr)) hr = stream->ReadString(m_directory);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_priority);
  if (SUCCEEDED(hr)) hr = ReadBank(stream);
  return hr;
}
