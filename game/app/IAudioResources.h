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
#pragma once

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
};
