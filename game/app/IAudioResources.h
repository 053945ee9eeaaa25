// What game code uses of the audio resource manager: sounds played by name
// and named afterwards by a sound handle. The manager (AudioResourceManager)
// implements it, and so does the recording double of the game's tests; game
// code reaches it through g_AudioResourceManager (app/GameServices.h).
//
// Rules every implementation keeps:
// - Handle 0 means "no sound": PlaySound answers 0 when nothing plays, and
//   every operation given 0 does nothing.
// - An operation on a handle the manager does not know (never issued,
//   stopped, or dropped once the sound finished) does nothing and answers
//   false; the getters then leave their output as it was.
// - Names and positions are copied during the call.
// - Without a sound manager (sound switched off, or the sound library could
//   not start) every operation is a harmless no-op: handles 0, false, 0.0.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "app/GameServices.h"

class IAudioResources {
 public:
  virtual ~IAudioResources() = default;

  // Plays one bank entry of that name, panned by the position's x (-320 to
  // 320) when a position is given; the sound's handle, or 0.
  virtual int PlaySound(const char* name, const ZVector3* position = nullptr) = 0;
  // Stops the sound and forgets its handle.
  virtual void StopSound(int handle) = 0;
  // True while the sound plays.
  virtual bool IsSoundPlaying(int handle) = 0;
  // Re-pans a playing sound by the position's x.
  virtual void SetSoundPan(int handle, const ZVector3& position) = 0;
  // Volume 0 to 1.
  virtual void SetSoundVolume(int handle, float volume) = 0;
  virtual void SetSoundFrequency(int handle, int frequency) = 0;
  // The current frequency and the sample's base frequency.
  virtual bool GetSoundFrequency(int handle, int* frequency) = 0;
  virtual bool GetSoundBaseFrequency(int handle, int* frequency) = 0;

  // Lowers the sound's volume to 0 over that many milliseconds of frames,
  // then stops it.
  virtual void FadeOutSound(int handle, int durationMs) = 0;
  // The sound's volume (0.0 for a handle the manager does not know).
  virtual float GetSoundVolume(int handle) = 0;
  // The sample's base frequency shifted by that many semitones.
  virtual void SetSoundPitch(int handle, int semitones) = 0;
  // True while the sound plays and is the music's current segment.
  virtual bool IsCurrentMusicSegment(int handle) = 0;
  // The groove level and tempo (1.0 = the segment's own) of the music.
  virtual void SetGrooveLevel(int handle, int level) = 0;
  virtual void SetMusicTempo(int handle, float tempo) = 0;

  // Volumes: a level 0-5 stands for 0.0-1.0 in steps of 0.2. The effect
  // volume is kept in game value 8000009, the music level in 8000010.
  virtual void SetSfxVolumeLevel(unsigned level) = 0;
  virtual void SetSfxVolume(float volume) = 0;
  virtual void SetMusicVolumeLevel(unsigned level) = 0;
  // Half the music volume set last, until the next SetMusicVolumeLevel.
  virtual void DuckMusic() = 0;
  // Every sound and the music hold their place, and go on.
  virtual void PauseAllSounds() = 0;
  virtual void ResumeAllSounds() = 0;
  // Stops the music's current segment at once (immediate not 0) or at its
  // next measure; the sound library's result, 0 without a sound manager.
  virtual int32_t StopMusic(int immediate) = 0;

  // Sound banks by file name ("audio\splashes.aud"); the sounds of a bank
  // play by name while it is loaded. True when loaded (or already loaded).
  virtual bool LoadBank(const char* fileName) = 0;
  // True when a bank of that name (any letter case) was unloaded.
  virtual bool UnloadBank(const char* bankName) = 0;
  // Stops the effects and unloads every bank.
  virtual void UnloadAllBanks() = 0;
  // Whether a sound manager runs (false with sound switched off or when
  // the sound library could not start).
  virtual bool HasSoundManager() const = 0;
  // Whether PlaySound pans by the position it is given (on at start; the
  // front end's sound flag).
  virtual void SetPanEnabled(bool enabled) = 0;
};
