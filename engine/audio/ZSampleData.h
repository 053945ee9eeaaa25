// ZSampleData: a sample held in memory, the entry of kind 1 that the sample
// players play. Its bytes live in a ZInternalSampleData that several samples
// of a bank may share; they are always played as 16-bit PCM with the
// sample's channel count and frequency.
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZInternalSampleData.h"
#include "ZSoundDescriptor.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZSampleData = ZuvGuid("21E5A5A8-7D50-4BA0-BC36-AB3BB9F51384");

class ZAUDIO_API ZSampleData final : public ZSoundDescriptorBase {
  ZUV_DECLARE_CLASS(ZSampleData)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  int32_t GetKind() override { return kSoundKindSample; }

  // Reads a RIFF WAVE file through the platform's multimedia file functions;
  // on success the frequency and channel count become the file's and the
  // sample holds a new copy of its "data" chunk. False leaves it unchanged.
  bool LoadWav(const char* fileName);
  // Reads a VAG file through the default storage: the whole file becomes the
  // data, the frequency comes from its header, one channel; a volume of
  // exactly 0.0 becomes 1.0 (far volume 0.0). False leaves it unchanged.
  bool LoadVag(const char* fileName);
  // Shares the other sample's bytes (not a copy) and takes its frequency
  // and channel count; false when the other is null.
  bool CopyFrom(ZSampleData* other);

  IZInternalSampleData* GetSampleData() const { return m_sampleData; }
  void SetSampleData(IZInternalSampleData* data) { m_sampleData = data; }
  uint32_t GetDataSize() const { return m_sampleData ? m_sampleData->GetSize() : 0; }
  const uint8_t* GetDataBytes() const { return m_sampleData ? m_sampleData->GetData() : nullptr; }

  int32_t GetFrequency() const { return m_frequency; }
  void SetFrequency(int32_t frequency) { m_frequency = frequency; }
  float GetVolume() const { return m_volume; }
  void SetVolume(float volume) { m_volume = volume; }
  float GetFarVolume() const { return m_farVolume; }
  void SetFarVolume(float volume) { m_farVolume = volume; }
  float GetMinDistance() const { return m_minDistance; }
  void SetMinDistance(float distance) { m_minDistance = distance; }
  float GetMaxDistance() const { return m_maxDistance; }
  void SetMaxDistance(float distance) { m_maxDistance = distance; }
  bool IsLooping() const { return m_looping; }
  void SetLooping(bool looping) { m_looping = looping; }
  uint8_t GetChannels() const { return m_channels; }
  void SetChannels(uint8_t channels) { m_channels = channels; }
  float GetFrequencyRandomisation() const { return m_frequencyRandom; }
  void SetFrequencyRandomisation(float fraction) { m_frequencyRandom = fraction; }
  float GetVolumeRandomisation() const { return m_volumeRandom; }
  void SetVolumeRandomisation(float fraction) { m_volumeRandom = fraction; }

 private:
  ZSampleData() : ZSoundDescriptorBase("unused", 20) {}
  ~ZSampleData() override = default;

  // Replaces the sample's data with a new block holding a copy of the bytes.
  bool TakeBytes(const uint8_t* bytes, uint32_t size, int32_t frequency, uint8_t channels);

  ZuvPtr<IZInternalSampleData> m_sampleData;
  int32_t m_frequency = 0;
  float m_volume = 1.0f;
  float m_farVolume = 0.0f;
  float m_minDistance = 1.0f;
  float m_maxDistance = 100.0f;
  bool m_looping = false;
  uint8_t m_channels = 1;
  float m_frequencyRandom = 0.0f;
  float m_volumeRandom = 0.0f;
};
