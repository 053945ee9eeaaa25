// The recording double of the audio resource manager (IAudioResources),
// for entity and weapon tests. GameTestWorld puts one in
// g_AudioResourceManager.
//
// It keeps the real manager's rules: handles are consecutive from 1 (0 is
// "no sound" and every operation ignores it); an operation on a handle it
// does not know (never issued, stopped, finished) does nothing and answers
// false; names and positions are copied.
//
// What it models: a sound plays for a time set per name (a default
// otherwise) on the fake's clock, which GameTestWorld::Step advances after
// the world update; once its time is up it stops playing and its handle is
// forgotten. A name marked missing plays nothing (handle 0), as a name no
// loaded bank holds. Every sample has the same base frequency. It records
// every play (name, position), stop, volume, pan and frequency.
//
// Also, as the real manager does:
// - banks: a bank the test defines (DefineBank) loads by its file name;
//   any other fails. The names a defined bank lists play only while it is
//   loaded (handle 0 otherwise); names no defined bank lists play always.
//   Unloading a bank (its name in any letter case) stops its sounds.
// - music: a name marked as music (SetMusicSound) plays as the one current
//   music segment: it stops the music before it, StopMusic stops it, and
//   IsCurrentMusicSegment is true while it plays.
// - fades: each clock step lowers a fading sound's volume (remaining time /
//   duration x its volume when the fade began) and stops it when the time
//   is used up; pauses (PauseAllSounds) hold every sound's time.
// - pitch (the real manager's arithmetic, PitchedFrequency), the volume
//   levels with their game values (8000009, 8000010 in g_GameDataStore),
//   and a switch for "no sound manager" (every operation then does
//   nothing, as with sound switched off).
// Global operations are recorded in Calls(): "LoadBank <file> -> 1",
// "UnloadBank <name> -> 0", "UnloadAllBanks", "StopMusic 1",
// "SetMusicTempo <handle> 0.95", "SetGrooveLevel <handle> 2",
// "SetSfxVolumeLevel 3", "SetSfxVolume 0.6", "SetMusicVolumeLevel 5",
// "DuckMusic", "PauseAllSounds", "ResumeAllSounds", "SetPanEnabled 0",
// "FadeOutSound <handle> <ms>".
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/IAudioResources.h"

class FakeAudioResources : public IAudioResources {
 public:
  static constexpr int kBaseFrequency = 22050;
  static constexpr int kDefaultLengthMs = 1000;

  struct Play {
    int handle;  // 0 when nothing played
    std::string name;
    bool hasPosition;
    ZVector3 position;
    int atMs;  // the fake's clock
  };
  // A change to a playing sound: volume, pan (the position's x) or
  // frequency.
  struct Change {
    int handle;
    float value;
  };

  // --- Set-up ---
  void SetSoundLength(const std::string& name, int ms) { m_lengths[name] = ms; }
  void SetDefaultLength(int ms) { m_defaultLength = ms; }
  void SetMissingSound(const std::string& name) { m_missing.insert(name); }
  // A bank file that loads, with the names it holds.
  void DefineBank(const std::string& fileName, const std::vector<std::string>& names);
  void SetMusicSound(const std::string& name) { m_music.insert(name); }
  // Without a sound manager every operation does nothing.
  void SetNoSoundManager(bool none) { m_noSoundManager = none; }
  // The clock moves on; sounds whose time is up stop and are forgotten.
  void Advance(int ms);
  int GetClock() const { return m_clock; }

  // --- Inspection ---
  const std::vector<Play>& Plays() const { return m_plays; }
  // The names played, in order.
  std::vector<std::string> PlayedNames() const;
  int PlayCount(const std::string& name) const;
  const std::vector<int>& Stops() const { return m_stops; }
  const std::vector<Change>& Volumes() const { return m_volumes; }
  const std::vector<Change>& Pans() const { return m_pans; }
  const std::vector<Change>& Frequencies() const { return m_frequencies; }
  // Whether the handle names a sound the fake still knows.
  bool IsKnown(int handle) const { return m_sounds.count(handle) != 0; }
  // The current volume of a known sound (1 until set).
  float GetVolume(int handle) const;
  // The loaded banks, in load order.
  const std::vector<std::string>& LoadedBanks() const { return m_loadedBanks; }
  bool IsPaused() const { return m_paused; }
  // Whether plays pan by their position (the last SetPanEnabled; on at
  // start).
  bool IsPanEnabled() const { return m_panEnabled; }
  // The music volume set last by level (ducking does not change it), and
  // the one in effect (halved while ducked).
  float GetMusicVolume() const { return m_musicVolume; }
  float GetEffectiveMusicVolume() const { return m_ducked ? m_musicVolume * 0.5f : m_musicVolume; }
  float GetSfxVolume() const { return m_sfxVolume; }
  // One line per global operation, in order (see above).
  const std::vector<std::string>& Calls() const { return m_calls; }
  // The calls whose line starts with the operation name.
  std::vector<std::string> CallsOf(const std::string& operation) const;
  void ClearCalls() { m_calls.clear(); }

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
  bool HasSoundManager() const override { return !m_noSoundManager; }
  void SetPanEnabled(bool enabled) override;

 private:
  struct Sound {
    std::string name;
    int endMs;
    float volume = 1.0f;
    int frequency = kBaseFrequency;
    std::string bank;  // the defined bank that holds it, or ""
  };
  struct Fade {
    int handle;
    int remaining;
    int duration;
    float startVolume;
  };
  Sound* Lookup(int handle);
  // The defined bank that lists the name, or "".
  std::string BankOf(const std::string& name) const;
  bool IsLoaded(const std::string& bank) const;
  // Ends the sound now (it stops playing; the next clock step forgets it).
  void EndNow(int handle);
  void Call(const std::string& line) { m_calls.push_back(line); }

  int m_clock = 0;
  int m_lastHandle = 0;
  int m_defaultLength = kDefaultLengthMs;
  std::map<std::string, int> m_lengths;
  std::set<std::string> m_missing;
  std::map<int, Sound> m_sounds;
  std::vector<Play> m_plays;
  std::vector<int> m_stops;
  std::vector<Change> m_volumes;
  std::vector<Change> m_pans;
  std::vector<Change> m_frequencies;
  std::map<std::string, std::vector<std::string>> m_banks;
  std::vector<std::string> m_loadedBanks;
  std::set<std::string> m_music;
  int m_currentMusic = 0;
  std::vector<Fade> m_fades;
  bool m_noSoundManager = false;
  bool m_paused = false;
  bool m_panEnabled = true;
  bool m_ducked = false;
  float m_sfxVolume = 1.0f;
  float m_musicVolume = 1.0f;
  std::vector<std::string> m_calls;
};
