// ZStreamedSampleDescriptor: a sample meant to be streamed from a file.
// No device of its kind (2) exists in this system: it is stored and loaded
// with its bank but never played.
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZBankMemberDescriptor.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZStreamedSampleDescriptor =
    ZuvGuid("EEC661D8-FA45-4853-81FC-504B66465C3F");

class ZAUDIO_API ZStreamedSampleDescriptor final : public ZBankMemberDescriptor {
  ZUV_DECLARE_CLASS(ZStreamedSampleDescriptor)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  int32_t GetKind() override { return kSoundKindStream; }

  // Each setter stores its value unchecked and returns 0; the values only matter to Write and Read
  // here.
  virtual HRESULT SetFrequency(int32_t frequency) {
    m_frequency = frequency;
    return 0;
  }
  virtual int32_t GetFrequency() { return m_frequency; }
  virtual HRESULT SetVolume(float volume) {
    m_volume = volume;
    return 0;
  }
  virtual float GetVolume() { return m_volume; }
  virtual HRESULT SetLoop(int32_t loop) {
    m_loop = loop;
    return 0;
  }
  virtual int32_t GetLoop() { return m_loop; }
  virtual HRESULT SetChannelCount(int32_t count) {
    m_channelCount = count;
    return 0;
  }
  virtual int32_t GetChannelCount() { return m_channelCount; }
  virtual HRESULT SetFadeIn(float seconds) {
    m_fadeIn = seconds;
    return 0;
  }
  virtual float GetFadeIn() { return m_fadeIn; }
  virtual HRESULT SetFadeOut(float seconds) {
    m_fadeOut = seconds;
    return 0;
  }
  virtual float GetFadeOut() { return m_fadeOut; }
  virtual HRESULT SetBufferSize(int32_t bytes) {
    m_bufferSize = bytes;
    return 0;
  }
  virtual int32_t GetBufferSize() { return m_bufferSize; }

  // The reference stays valid while the descriptor lives and until the next SetPath.
  const ZString& GetPath() const { return m_path; }
  void SetPath(const char* path) { m_path = path; }

 private:
  // Starts with an empty name and priority 100, and the other fields take the defaults below until
  // Read or the setters change them. Being private, this constructor cannot be called by outside
  // code.
  ZStreamedSampleDescriptor() : ZBankMemberDescriptor("", 100) {}
  ~ZStreamedSampleDescriptor() override = default;

  // The file to stream from, stored as given; nothing here opens or checks it.
  ZString m_path;
  int32_t m_frequency = 0;
  int32_t m_loop = 0;
  // Defaults are one channel, full volume, no fades and a buffer size of 0.
  int32_t m_channelCount = 1;
  float m_volume = 1.0f;
  float m_fadeIn = 0.0f;
  float m_fadeOut = 0.0f;
  int32_t m_bufferSize = 0;
};
