// ZDirectMusicDevice: the music device of the audio manager (kind 4). When
// a bank that holds a music folder (ZDirectMusicDescriptor) loads, the
// device loads every segment of the folder, the first style found there
// with its motifs, a DLS collection and an audio-path configuration, and
// adds one ZDirectMusicSegment per segment and motif to that bank; they are
// then played by name like any other sound. Segments start as the primary
// segment of the performance (one at a time), motifs as secondary segments
// over it. Master volume, tempo and groove level are performance-wide.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ZAudioApi.h"
#include "ZDirectMusicSegment.h"
#include "ZLinearVolConvert.h"
#include "ZSoundDevice.h"
#include "ZSoundInstance.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"
#include "win/dmusic.h"

inline constexpr CLSID CLSID_ZDirectMusicDevice = ZuvGuid("CFB9B50E-2A37-4E4B-9FC4-C42382C5DDA7");

class ZDirectMusicDevice;
class ZSoundBank;

// One started segment. Holds a reference to its bank entry; an entry
// unloaded from its bank leaves the instance inactive.
class ZAUDIO_API ZDirectMusicSoundInstance final : public ZSoundInstance {
 public:
  ZDirectMusicSoundInstance(ZDirectMusicDevice* device, ZDirectMusicSegment* entry, uint32_t id);

  // Starts the segment again when it no longer plays (the new start is
  // recorded by the device, not handed out); E_FAIL when inactive.
  HRESULT Play() override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Resume() override;
  bool IsPlaying() override;
  // Volume 1, groove level 13, tempo 14, secondary flag 15.
  bool IsPropertySupported(int32_t id) override;
  HRESULT SetVectorProperty(int32_t id, const ZVector3* value) override;
  HRESULT SetFloatProperty(int32_t id, float value) override;
  HRESULT SetIntProperty(int32_t id, int32_t value) override;
  HRESULT GetVectorProperty(int32_t id, ZVector3* out) override;
  HRESULT GetFloatProperty(int32_t id, float* out) override;
  HRESULT GetIntProperty(int32_t id, int32_t* out) override;

  bool IsActive() const { return m_active; }
  void Deactivate() { m_active = false; }
  ZDirectMusicSegment* GetEntry() const { return m_entry; }
  uint32_t GetId() const { return m_id; }
  void DetachDevice() { m_device = nullptr; }

 private:
  ~ZDirectMusicSoundInstance() override = default;
  void Destroy() override;

  ZDirectMusicDevice* m_device;
  bool m_active = true;
  ZuvPtr<ZDirectMusicSegment> m_entry;
  uint32_t m_id;
  uint8_t m_secondary = 0;
};

class ZAUDIO_API ZDirectMusicDevice final : public ZuvObjectRootBase, public ZSoundDevice {
  ZUV_DECLARE_CLASS(ZDirectMusicDevice)

  // The most recently constructed device that still exists, or null.
  static ZDirectMusicDevice* GetCurrent();

  // Creates the loader, then the performance on the shared DirectSound
  // object; the failure of either is logged and returned.
  HRESULT Initialize() override;
  // Lets go of the style, the performance (stopped and closed down), the
  // collection, the audio path, the loader and the DirectMusic object.
  HRESULT Shutdown() override;
  int32_t GetKind() override { return kSoundKindMusicSegment; }
  ZSoundInstance* Play(ZSoundDescriptor* entry) override;
  // Loads a music folder entry (other kinds: 0).
  HRESULT Prepare(ZSoundDescriptor* entry) override;
  HRESULT Unload(ZSoundDescriptor* entry) override;
  HRESULT Update(int32_t) override { return 0; }
  HRESULT SetVolume(float volume) override;
  float GetVolume() override;
  // Stops the current primary segment (at once, or at the next measure).
  HRESULT StopDevice() override;
  HRESULT PauseDevice() override { return E_NOTIMPL; }
  HRESULT ResumeDevice() override { return E_NOTIMPL; }
  HRESULT SetSetting(int32_t*) override { return E_NOTIMPL; }
  ZuvClass* GetClass() override { return &c_class; }

  // Set by the audio manager before Initialize: the DirectSound object to
  // share (one reference held) and the sample player's volume table (copied).
  void SetDirectSound(IDirectSound* directSound) { m_directSound = directSound; }
  void SetVolumeTable(const ZLinearVolConvert* table);
  void SetStopImmediately(bool immediately) { m_stopImmediately = immediately; }

  // Performance-wide parameters; E_FAIL (or the default) without a
  // performance. The tempo is clamped to 0.01..100.0.
  HRESULT SetMasterTempo(float tempo);
  float GetMasterTempo();
  HRESULT SetGrooveLevel(int32_t level);
  int32_t GetGrooveLevel();
  // Whether the entry's segment plays (false for an entry whose instance was
  // made inactive by an unload).
  bool IsSegmentPlaying(ZDirectMusicSegment* entry);
  // StopEx of the entry's segment, at once; 0 without performance or segment.
  HRESULT StopSegment(ZDirectMusicSegment* entry);

  IDirectMusicPerformance8* GetPerformance() const { return m_performance; }
  IDirectMusicLoader8* GetLoader() const { return m_loader; }
  IDirectMusicSegment8* GetCurrentPrimarySegment() const { return m_currentPrimary; }
  float GetMasterVolume() const { return m_masterVolume; }
  const std::vector<ZDirectMusicSoundInstance*>& GetInstances() const { return m_instances; }
  void RemoveInstance(ZDirectMusicSoundInstance* instance);

 private:
  ZDirectMusicDevice();
  ~ZDirectMusicDevice();

  HRESULT CreateLoader();
  HRESULT CreatePerformance();
  // Loads the folder's segments, style motifs, collection and audio path
  // into the bank; false when a step marked the preparation failed.
  bool LoadSegments(ZSoundBank* bank);
  bool LoadStyle(ZSoundBank* bank);
  void LoadCollection();
  void LoadAudioPath();
  // A new descriptor for the segment, downloaded to the performance and
  // added to the bank (when there is one).
  void AddSegment(ZSoundBank* bank, const ZString& name, int32_t priority,
                  IDirectMusicSegment8* segment);

  ZuvPtr<IDirectMusic> m_directMusic;
  ZuvPtr<IDirectMusicPerformance8> m_performance;
  IDirectMusicSegment8* m_currentPrimary = nullptr;
  uint32_t m_lastInstanceId = 0;
  std::vector<ZDirectMusicSoundInstance*> m_instances;
  ZuvPtr<IDirectMusicCollection> m_collection;
  ZuvPtr<IDirectMusicLoader8> m_loader;
  ZuvPtr<IDirectMusicStyle8> m_style;
  ZuvPtr<IDirectMusicAudioPath> m_audioPath;
  ZuvPtr<IDirectSound> m_directSound;
  std::optional<ZLinearVolConvert> m_volumeTable;
  float m_masterVolume = 1.0f;
  bool m_stopImmediately = true;
};
