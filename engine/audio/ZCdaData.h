// ZCdaData: a section of an audio CD track, the entry of kind 5 that the CD
// audio device plays. Start and end are seconds from the start of the track;
// an end of 0 plays to the end of the track.
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZSoundDescriptor.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZCdaData = ZuvGuid("AE7B0C2E-5518-47FA-BD15-CBA7710B6C64");

class ZAUDIO_API ZCdaData final : public ZSoundDescriptorBase {
  ZUV_DECLARE_CLASS(ZCdaData)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  int32_t GetKind() override { return kSoundKindCdaTrack; }

  int32_t GetTrack() const { return m_track; }
  void SetTrack(int32_t track) { m_track = track; }
  int32_t GetStart() const { return m_start; }
  void SetStart(int32_t seconds) { m_start = seconds; }
  int32_t GetEnd() const { return m_end; }
  void SetEnd(int32_t seconds) { m_end = seconds; }
  bool IsLooping() const { return m_looping; }
  void SetLooping(bool looping) { m_looping = looping; }

 private:
  ZCdaData() : ZSoundDescriptorBase("", 0) {}
  ~ZCdaData() override = default;

  int32_t m_track = 1;
  int32_t m_start = 0;
  int32_t m_end = 0;
  bool m_looping = false;
};
