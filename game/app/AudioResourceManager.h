// The audio resource manager: the game's only road to sound. It owns the
// sound library's manager (ZAudioManager of ZAudioDLL), which it creates by
// class id, so that the library loads only when the game starts its sound.
// Game code plays sounds by name and gets back a small integer handle (from
// 1, never reused; 0 is "no sound") with which it stops, fades, pans,
// pitches or re-volumes the sound or asks whether it still plays; the
// manager keeps the library's sound instances behind the handles, drops
// finished ones and runs the fade-outs each frame. It also forwards the
// global operations (banks, pause, volumes, music stop). One exists, a
// member of the application, reached through g_AudioResourceManager.
//
// Kept as designed: at most one finished sound is dropped per Update (the
// first one found, scanning from the oldest; a music instance that is the
// current primary segment is kept although it reports not playing), the
// single-precision pan arithmetic (x clamped to -320..320, times 0.003125,
// times 0.3) and the pitch with the single-precision 1/1200 (so -12
// semitones on 22050 Hz give 11024).
//
// Changes from the plain design:
// - A fade of 0 ms or less stops its sound at the next Update (the plain
//   design divides the remaining time by the duration).
// - The getters leave their output as it was when the library's read
//   fails; SetSoundPitch leaves a sound whose base frequency cannot be read
//   alone instead of using an unset value.
// - HasSoundManager tells callers whether sound runs at all: after a failed
//   start the manager stays silent and the Audio Task answers music requests
//   at once, as with sound switched off (the plain design keeps retrying the
//   music and never starts a game).
// - A start that failed for want of a sound device (the platform's
//   DirectSound found none to open) also says on standard error and in the
//   log that the game plays without sound; the plain design only logged
//   the failure, and the person heard nothing without knowing why.
#pragma once

#include <cstdint>
#include <vector>

#include "IZAudioManager.h"
#include "ZSoundInstance.h"
#include "ZuvPtr.h"
#include "app/IAudioResources.h"

// The pan of a screen x position: -320..320 maps to -0.3..0.3.
float PanFromScreenX(float x);
// The frequency of a sample of that base frequency shifted by semitones:
// base x 2^(semitones x 100 x k), k the single-precision 1/1200, truncated
// toward zero; the base itself for 0.
int32_t PitchedFrequency(int32_t base, int semitones);

class AudioResourceManager : public IAudioResources {
 public:
  // Game values that keep the volumes.
  static constexpr int kGameValueSfxVolume = 8000009;    // float 0.0-1.0
  static constexpr int kGameValueMusicLevel = 8000010;   // int 0-5

  AudioResourceManager();
  // Release.
  ~AudioResourceManager() override;
  AudioResourceManager(const AudioResourceManager&) = delete;
  AudioResourceManager& operator=(const AudioResourceManager&) = delete;

  // Creates and starts the sound manager unless one exists or sound is
  // switched off (m_NoSound of g_GameApp); a failed start logs "Error init
  // of audio manager" and leaves the manager silent, and when no sound
  // device could be opened standard error and the log say so in one line.
  void Init();
  // Stops and drops every sound, shuts the sound manager down and lets it
  // go.
  void Release();
  // Once a frame: the sound manager's update, one finished sound dropped,
  // the fades moved on by ms.
  void Update(int ms);

  // --- IAudioResources ---
  int PlaySound(const char* name, const ZVector3* position = nullptr) override;
  void StopSound(int handle) override;
  bool IsSoundPlaying(int handle) override;
  void SetSoundPan(int handle, const ZVector3& position) override;
  void SetSoundVolume(int handle, float volume) override;
  void SetSoundFrequency(int handle, int frequency) override;
  bool GetSoundFrequency(int handle, int* frequency) override;
  bool GetSoundBaseFrequency(int handle, int* frequency) override;
  void FadeOutSound(int handle, int durationMs) override;
  float GetSoundVolume(int handle) override;
  void SetSoundPitch(int handle, int semitones) override;
  bool IsCurrentMusicSegment(int handle) override;
  void SetGrooveLevel(int handle, int level) override;
  void SetMusicTempo(int handle, float tempo) override;
  void SetSfxVolumeLevel(unsigned level) override;
  void SetSfxVolume(float volume) override;
  void SetMusicVolumeLevel(unsigned level) override;
  void DuckMusic() override;
  void PauseAllSounds() override;
  void ResumeAllSounds() override;
  int32_t StopMusic(int immediate) override;
  bool LoadBank(const char* fileName) override;
  bool UnloadBank(const char* bankName) override;
  void UnloadAllBanks() override;
  bool HasSoundManager() const override { return m_SoundManager.Get() != nullptr; }

  void SetPanEnabled(bool enabled) override { m_PanEnabled = enabled ? 1 : 0; }
  float GetSfxVolume() const { return m_SfxVolume; }
  float GetMusicVolume() const { return m_MusicVolume; }
  // The sounds not dropped yet and the fades running, for diagnostics.
  size_t GetPlayingCount() const { return m_Playing.size(); }
  size_t GetFadeCount() const { return m_Fades.size(); }
  IZAudioManager* GetSoundManager() const { return m_SoundManager.Get(); }

 private:
  struct PlayingSound {
    int handle;
    int flags;  // always 0
    ZuvPtr<ZSoundInstance> instance;
  };
  struct SoundFade {
    int handle;
    int remaining;  // ms
    int duration;   // ms
    float currentVolume;
    float startVolume;
  };

  // The instance of a handle, or null (also for 0).
  ZSoundInstance* Find(int handle) const;
  // One fade step; false when the fade is over.
  bool StepFade(SoundFade& fade, int ms);

  ZuvPtr<IZAudioManager> m_SoundManager;
  int m_HandleCounter = 0;
  std::vector<PlayingSound> m_Playing;
  std::vector<SoundFade> m_Fades;
  uint8_t m_PanEnabled = 1;
  float m_SfxVolume = 1.0f;
  float m_MusicVolume = 1.0f;
};
