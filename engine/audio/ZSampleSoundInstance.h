// The instances the sample players hand out: ZSample2DSoundInstance and
// ZSample3DSoundInstance. An instance holds a reference to its sample and
// the channel id of its sound; the channel whose id equals it is its sound
// (a channel taken over by another sound has a new id, and the instance then
// no longer plays). Every operation answers E_FAIL (false) once the player
// is gone. The last Release takes the instance out of its player's list;
// the sound on the channel is not affected.
#pragma once

#include <cstdint>

#include "ZAudioApi.h"
#include "ZSampleData.h"
#include "ZSoundInstance.h"
#include "ZuvPtr.h"

class ZSampleChannel;
class ZSamplePlayerDS;

class ZAUDIO_API ZSampleSoundInstance : public ZSoundInstance {
 public:
  // 0 when it plays; else starts its sample again on a new channel.
  HRESULT Play() override;
  // E_FAIL when it does not play; else stops its channel.
  HRESULT Stop() override;
  // Its channel plays or is paused.
  bool IsPlaying() override;

  void Bind(ZSamplePlayerDS* player, uint32_t id, ZSampleData* sample);
  void SetId(uint32_t id) { m_id = id; }
  uint32_t GetId() const { return m_id; }
  ZSampleData* GetSample() const { return m_sample; }
  void DropSample() { m_sample.Release(); }
  // The player is going: every later call answers E_FAIL.
  void DetachPlayer() { m_player = nullptr; }

 protected:
  ZSampleSoundInstance() = default;
  ~ZSampleSoundInstance() override = default;
  void Destroy() override;

  // Its channel (by id), or null.
  ZSampleChannel* Channel() const;
  // Its channel when that plays or is paused, else null.
  ZSampleChannel* ActiveChannel() const;

  ZSamplePlayerDS* m_player = nullptr;
  uint32_t m_id = 0;
  ZuvPtr<ZSampleData> m_sample;
};

class ZAUDIO_API ZSample2DSoundInstance final : public ZSampleSoundInstance {
 public:
  ZSample2DSoundInstance() = default;

  // Pause and Resume are not offered by the 2D player: E_NOTIMPL.
  HRESULT Pause() override;
  HRESULT Resume() override;
  // Volume 1, frequency 2, position 3, pan 5, base frequency 12.
  bool IsPropertySupported(int32_t id) override;
  HRESULT SetVectorProperty(int32_t id, const ZVector3* value) override;
  HRESULT SetFloatProperty(int32_t id, float value) override;
  HRESULT SetIntProperty(int32_t id, int32_t value) override;
  HRESULT GetVectorProperty(int32_t id, ZVector3* out) override;
  HRESULT GetFloatProperty(int32_t id, float* out) override;
  HRESULT GetIntProperty(int32_t id, int32_t* out) override;

 private:
  ~ZSample2DSoundInstance() override = default;
};

class ZAUDIO_API ZSample3DSoundInstance final : public ZSampleSoundInstance {
 public:
  ZSample3DSoundInstance() = default;

  // The channel's counted pause of looping sounds: 0 when done, 1 when
  // nothing was done.
  HRESULT Pause() override;
  HRESULT Resume() override;
  // Ids 1 to 4 and 8 to 12.
  bool IsPropertySupported(int32_t id) override;
  HRESULT SetVectorProperty(int32_t id, const ZVector3* value) override;
  HRESULT SetFloatProperty(int32_t id, float value) override;
  HRESULT SetIntProperty(int32_t id, int32_t value) override;
  HRESULT GetVectorProperty(int32_t id, ZVector3* out) override;
  HRESULT GetFloatProperty(int32_t id, float* out) override;
  HRESULT GetIntProperty(int32_t id, int32_t* out) override;

 private:
  ~ZSample3DSoundInstance() override = default;
};
