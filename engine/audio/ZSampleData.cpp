/*
 * Stores and restores a sample's name, its shared data block and its playback settings, and fills
 * its bytes from a WAV file, a VAG file or another sample. Write and Read handle the fields in the
 * same fixed order, so a field added to one must be added at the same place in the other. Each
 * stream step runs only while the steps before it succeeded, so the first failing HRESULT is
 * returned and the fields after it keep their old values. Both file loaders go through TakeBytes,
 * which builds the new data block before it touches the sample.
 */
#include "ZSampleData.h"

#include "IZObjectStream.h"
#include "ZAudioUnit.h"
#include "ZSampleFileReader.h"

ZUV_IMPLEMENT_CLASS(ZSampleData, ZSampleData, CLSID_ZSampleData, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZSampleData)
  ZUV_INTERFACE_ENTRY(ZSoundDescriptor)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, ZSoundDescriptor)
ZUV_END_INTERFACE_MAP()

HRESULT ZSampleData::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteString(m_name);
  if (SUCCEEDED(hr)) hr = stream->WriteObject(m_sampleData.Get());
  if (SUCCEEDED(hr)) hr = stream->WriteBool(m_looping);
  if (SUCCEEDED(hr)) hr = stream->WriteUint8(m_channels);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_maxDistance);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_minDistance);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_frequency);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(m_priority);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_frequencyRandom);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_volumeRandom);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_volume);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(m_farVolume);
  return hr;
}

HRESULT ZSampleData::Read(IZObjectInputStream* stream) {
  HRESULT hr = stream->ReadString(m_name);
  if (SUCCEEDED(hr)) {
    IZInternalSampleData* data = nullptr;
    // m_sampleData is replaced only when the interface was actually read, so a failed read keeps
    // the old block.
    hr = stream->ReadInterface(reinterpret_cast<void**>(&data), IID_IZInternalSampleData);
    if (SUCCEEDED(hr)) m_sampleData.Attach(data);
  }
  if (SUCCEEDED(hr)) hr = stream->ReadBool(&m_looping);
  if (SUCCEEDED(hr)) hr = stream->ReadUint8(&m_channels);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_maxDistance);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_minDistance);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_frequency);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&m_priority);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_frequencyRandom);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_volumeRandom);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_volume);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&m_farVolume);
  return hr;
}

bool ZSampleData::TakeBytes(const uint8_t* bytes, uint32_t size, int32_t frequency,
                            uint8_t channels) {
  // The new block is assigned only after SetData has copied the bytes, so a failed allocation or
  // copy leaves the old data, frequency and channel count in place.
  ZuvPtr<ZInternalSampleData> data(ZuvClassAccess::New<ZInternalSampleData>());
  if (!data || FAILED(data->SetData(size, bytes))) return false;
  // The sample only points at the block, so a later CopyFrom can share it with other samples.
  m_sampleData = data.Get();
  m_frequency = frequency;
  m_channels = channels;
  return true;
}

bool ZSampleData::LoadWav(const char* fileName) {
  ZSampleFile file;
  if (!ZWavReader::Read(fileName, file)) return false;
  return TakeBytes(file.bytes.get(), file.size, file.frequency,
                   static_cast<uint8_t>(file.channels));
}

bool ZSampleData::LoadVag(const char* fileName) {
  ZSampleFile file;
  if (!ZVagReader::Read(fileName, file)) return false;
  if (!TakeBytes(file.bytes.get(), file.size, file.frequency, 1)) return false;
  // Only an exact 0.0 is replaced; any other volume, and the far volume along with it, is kept as
  // it was.
  if (m_volume == 0.0f) {
    m_volume = 1.0f;
    m_farVolume = 0.0f;
  }
  return true;
}

bool ZSampleData::CopyFrom(ZSampleData* other) {
  if (!other) return false;
  // Only the pointer is copied, so both samples use one block; the other sample's volume,
  // distances and looping are not taken.
  m_sampleData = other->m_sampleData.Get();
  m_frequency = other->m_frequency;
  m_channels = other->m_channels;
  return true;
}
