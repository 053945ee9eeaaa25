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

  // --- IAudioResources ---
  int PlaySound(const char* name, const ZVector3* position = nullptr) override;
  void StopSound(int handle) override;
  bool IsSoundPlaying(int handle) override;
  void SetSoundPan(int handle, const ZVector3& position) override;
  void SetSoundVolume(int handle, float volume) override;
  void SetSoundFrequency(int handle, int frequency) override;
  bool GetSoundFrequency(int handle, int* frequency) override;
  bool GetSoundBaseFrequency(int handle, int* frequency) override;

 private:
  struct Sound {
    std::string name;
    int endMs;
    float volume = 1.0f;
    int frequency = kBaseFrequency;
  };
  Sound* Lookup(int handle);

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
};
