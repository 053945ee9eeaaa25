// What the two DirectSound sample players share: the device of kind 1 that
// plays ZSampleData entries on 32 channels. A channel is given to a new
// sound when it is free, or when the sound on it is not more important (a
// smaller priority number is more important, equal priority steals); every
// started sound is represented by a sample instance that finds its sound
// again by the channel id it was given.
//
// ZSamplePlayerDS2D and ZSamplePlayerDS3D are the concrete classes; only one
// player should exist at a time (the current one is recorded process-wide).
#pragma once

#include <cstdint>
#include <vector>

#include "ZAudioApi.h"
#include "ZLinearVolConvert.h"
#include "ZSampleChannel.h"
#include "ZSoundDevice.h"
#include "ZuvClass.h"

class ZListener;
class ZSampleSoundInstance;

class ZAUDIO_API ZSamplePlayerDS : public ZuvObjectRootBase, public ZSoundDevice {
 public:
  static constexpr int32_t kChannelCount = 32;
  static constexpr uint32_t kVolumeTableEntries = 100;

  // The most recently constructed player that still exists, or null.
  static ZSamplePlayerDS* GetCurrent();

  int32_t GetKind() override { return 1; }
  ZSoundInstance* Play(ZSoundDescriptor* entry) override;
  HRESULT Prepare(ZSoundDescriptor*) override { return E_NOTIMPL; }
  // Stops every instance and channel that plays the sample (kind 1 only).
  HRESULT Unload(ZSoundDescriptor* entry) override;
  HRESULT SetVolume(float volume) override;
  float GetVolume() override { return m_volume; }
  // Both pause the channels whose sample loops.
  HRESULT StopDevice() override;
  HRESULT PauseDevice() override;
  HRESULT ResumeDevice() override;
  HRESULT SetSetting(int32_t*) override { return E_NOTIMPL; }

  virtual bool Is3D() const = 0;
  // The player's listener (null before Initialize and after Shutdown).
  virtual ZListener* GetListener() = 0;
  IDirectSound* GetDirectSound() const { return m_output.directSound; }
  const ZLinearVolConvert& GetVolumeTable() const { return m_volumeTable; }

  // The channel of index 0..31, or null (before Initialize).
  ZSampleChannel* GetChannel(int32_t index) const;
  // The channel whose sound has this id, or null.
  ZSampleChannel* FindChannel(uint32_t id) const;
  uint32_t GetLastChannelId() const { return m_lastChannelId; }
  const std::vector<ZSampleSoundInstance*>& GetInstances() const { return m_instances; }

  // Starts the instance's sample again on a channel chosen as for Play,
  // giving the instance the new id; E_FAIL when nothing could start.
  HRESULT Restart(ZSampleSoundInstance* instance);
  // Called by an instance's last Release.
  void RemoveInstance(ZSampleSoundInstance* instance);

 protected:
  // Records the player process-wide, replacing the one recorded before (with
  // an error line when `warnIfNotAlone`).
  explicit ZSamplePlayerDS(bool warnIfNotAlone);
  // Clears the process-wide pointer (when it is this player), lets go of
  // the instances' link to it and deletes the channels.
  virtual ~ZSamplePlayerDS();

  // Creates the channels, publishes the DirectSound object and the table
  // to them and fills the table.
  void SetUpChannels(IDirectSound* directSound);
  void DeleteChannels();
  // What the channels play through (they keep a reference to it).
  const ZSampleOutput& GetOutput() const { return m_output; }

  virtual ZSampleChannel* MakeChannel() = 0;
  virtual ZSampleSoundInstance* MakeInstance() = 0;
  // Whether a sound may start at all (the 2D player refuses at volume 0).
  virtual bool MayStart() const { return true; }
  // Called after the sample started on the channel (the 2D player sets the
  // frequency and volume there).
  virtual void AfterStart(ZSampleChannel* /*channel*/, ZSampleData* /*sample*/) {}

  float m_volume = 1.0f;

 private:
  // The index of the channel for the sample (stopping the sound it takes
  // over), or -1 when every channel plays something more important.
  int32_t ChooseChannel(ZSampleData* sample);
  // Starts the sample on the channel under the next id; returns the id.
  uint32_t StartOn(int32_t index, ZSampleData* sample);

  uint32_t m_lastChannelId = 0;
  std::vector<ZSampleSoundInstance*> m_instances;
  ZSampleChannel* m_channels[kChannelCount] = {};
  ZLinearVolConvert m_volumeTable;
  ZSampleOutput m_output;
};
