// The performance: plays segments on DirectSound buffers of the device it was
// opened on. One primary segment plays at a time (a new one replaces it);
// secondary segments play over it. A stop at the next measure (or beat) is a
// device timer at the boundary, found from the segment's play position, its
// tempo and beats per measure and the master tempo.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Objects.h"
#include "win/dsound_output.h"

namespace zwin::dmusic {

class Performance final : public ComObject<IDirectMusicPerformance8> {
 public:
  Performance() = default;
  static Performance* From(IUnknown* object);

  HRESULT Download(Segment& segment);
  HRESULT Unload(Segment& segment);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time,
               DWORD flags) override;
  HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) override;
  HRESULT GetGlobalParam(REFGUID type, void* param, DWORD size) override;
  HRESULT SetGlobalParam(REFGUID type, void* param, DWORD size) override;
  HRESULT CloseDown() override;
  HRESULT InitAudio(IDirectMusic** directMusic, IDirectSound** directSound, HWND window,
                    DWORD defaultPathType, DWORD channelCount, DWORD flags,
                    DMUS_AUDIOPARAMS* params) override;
  HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                        LONGLONG startTime, IDirectMusicSegmentState** state, IUnknown* from,
                        IUnknown* audioPath) override;
  HRESULT StopEx(IUnknown* object, LONGLONG stopTime, DWORD flags) override;
  HRESULT CreateAudioPath(IUnknown* sourceConfig, BOOL activate,
                          IDirectMusicAudioPath** path) override;
  HRESULT SetDefaultAudioPath(IDirectMusicAudioPath* path) override;
  HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** path) override;

 private:
  ~Performance() override;

  // One start of a segment.
  struct Voice {
    uint64_t id;
    std::shared_ptr<const SegmentData> data;
    IDirectSoundBuffer* buffer;
    uint64_t stopTimer = 0;
  };
  // The buffer a segment was downloaded into; starts are duplicates of it.
  struct Loaded {
    std::shared_ptr<const SegmentData> data;
    IDirectSoundBuffer* buffer;
  };

  bool Ready() const { return device_ != nullptr; }
  IDirectSoundBuffer* Downloaded(const std::shared_ptr<const SegmentData>& data, HRESULT* hr);
  void ApplyVolume(IDirectSoundBuffer* buffer) const;
  void ApplyTempo(const Voice& voice) const;
  void StopVoice(uint64_t id);
  void StopVoicesOf(const SegmentData* data, DWORD flags);
  void DropFinished();
  void Shut();

  IDirectSound* directSound_ = nullptr;
  std::shared_ptr<ZwinAudioDevice> device_;
  IDirectMusic* directMusic_ = nullptr;
  IDirectMusicAudioPath* defaultPath_ = nullptr;
  std::vector<Loaded> downloads_;
  std::vector<Voice> voices_;
  uint64_t nextVoice_ = 1;
  std::weak_ptr<const SegmentData> primary_;
  LONG masterVolume_ = 0;
  float masterTempo_ = 1.0f;
  signed char grooveLevel_ = 0;
  // Global parameters the performance does not act on, kept as given.
  std::map<std::string, std::vector<uint8_t>> otherParams_;
};

}  // namespace zwin::dmusic
