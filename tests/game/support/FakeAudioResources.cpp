/*
 * Plays, stops and changes sounds on a private millisecond clock, and records every request so
 * tests can check what game code asked of audio. PlaySound issues a handle and a Sound with an end
 * time. Advance moves the clock, forgets sounds whose time is up and steps each pending fade; a
 * fade's SetSoundVolume and StopSound calls land in the same records as the game's own calls.
 * Per-handle operations go through Lookup, so handle 0 and forgotten handles do nothing. Banks,
 * the current music handle and the pause flag are shared by PlaySound, Advance and the unload
 * methods.
 */
#include "FakeAudioResources.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "app/AudioResourceManager.h"
#include "tasks/GameDataStore.h"

namespace {
// Formats with %g, so 0.95 prints as 0.95 and 1.0 as 1, which gives the short numbers seen in call
// lines.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
}  // namespace

void FakeAudioResources::Advance(int ms) {
  // The clock moves first. A sound started at 0 with length 1000 is forgotten by Advance(1000),
  // because its end of 1000 is <= the new clock.
  m_clock += ms;
  for (auto it = m_sounds.begin(); it != m_sounds.end();) {
    // Paused sounds hold their place.
    if (m_paused) it->second.endMs += ms;
    // While paused, each end time grows by the same step as the clock, so no sound reaches its end
    // until ResumeAllSounds clears the flag.
    if (it->second.endMs <= m_clock) {
      it = m_sounds.erase(it);
    } else {
      ++it;
    }
  }
  for (size_t i = 0; i < m_fades.size();) {
    Fade& fade = m_fades[i];
    bool goesOn = false;
    // A fade whose sound was stopped, ended by EndNow or expired is dropped below without any
    // volume change.
    if (IsSoundPlaying(fade.handle)) {
      fade.remaining -= ms;
      // The volume is the share of fade time left times the start volume. With duration 400 and
      // start volume 1, Advance(100) leaves 300 and gives 300/400 = 0.75. Zero or negative time
      // left, or a zero duration, gives 0.
      const float volume = fade.remaining >= 0 && fade.duration > 0
                               ? static_cast<float>(fade.remaining) / static_cast<float>(fade.duration) * fade.startVolume
                               : 0.0f;
      if (volume > 0.0f) {
        SetSoundVolume(fade.handle, volume);
        goesOn = true;
      } else {
        // StopSound erases the sound and records the handle in Stops(), just as a stop from the
        // game would.
        StopSound(fade.handle);
      }
    }
    if (goesOn) {
      ++i;
    } else {
      // Erasing by index leaves i pointing at the next fade; i only moves on when the fade
      // survives.
      m_fades.erase(m_fades.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void FakeAudioResources::DefineBank(const std::string& fileName, const std::vector<std::string>& names) {
  // Defining the same file name again replaces its list of names.
  m_banks[fileName] = names;
}

std::vector<std::string> FakeAudioResources::CallsOf(const std::string& operation) const {
  std::vector<std::string> lines;
  for (const std::string& line : m_calls)
    if (line == operation || line.rfind(operation + " ", 0) == 0) lines.push_back(line);
  return lines;
}

std::string FakeAudioResources::BankOf(const std::string& name) const {
  // Banks are searched in file-name order, so a name listed by two banks belongs to the first one
  // in that order.
  for (const auto& [bank, names] : m_banks)
    if (std::find(names.begin(), names.end(), name) != names.end()) return bank;
  return "";
}

bool FakeAudioResources::IsLoaded(const std::string& bank) const {
  return std::find(m_loadedBanks.begin(), m_loadedBanks.end(), bank) != m_loadedBanks.end();
}

void FakeAudioResources::EndNow(int handle) {
  // min keeps an end time that has already passed from moving forward. The sound stays in the map,
  // so IsKnown holds until the next Advance forgets it.
  if (Sound* sound = Lookup(handle)) sound->endMs = std::min(sound->endMs, m_clock);
}

std::vector<std::string> FakeAudioResources::PlayedNames() const {
  std::vector<std::string> names;
  for (const Play& play : m_plays) names.push_back(play.name);
  return names;
}

int FakeAudioResources::PlayCount(const std::string& name) const {
  int count = 0;
  for (const Play& play : m_plays) count += play.name == name ? 1 : 0;
  return count;
}

float FakeAudioResources::GetVolume(int handle) const {
  auto found = m_sounds.find(handle);
  return found == m_sounds.end() ? 0.0f : found->second.volume;
}

FakeAudioResources::Sound* FakeAudioResources::Lookup(int handle) {
  // Handle 0 means no sound, so it never finds an entry.
  if (handle == 0) return nullptr;
  auto found = m_sounds.find(handle);
  return found == m_sounds.end() ? nullptr : &found->second;
}

int FakeAudioResources::PlaySound(const char* name, const ZVector3* position) {
  const std::string text = name ? name : "";
  const std::string bank = BankOf(text);
  int handle = 0;
  // Nothing plays without a sound manager, for a name marked missing, or for a banked name whose
  // bank is not loaded. The handle then stays 0 and the counter does not move, which keeps issued
  // handles consecutive.
  if (!m_noSoundManager && !m_missing.count(text) && (bank.empty() || IsLoaded(bank))) {
    handle = ++m_lastHandle;
    auto length = m_lengths.find(text);
    const int ms = length == m_lengths.end() ? m_defaultLength : length->second;
    m_sounds[handle] = Sound{text, m_clock + ms, 1.0f, kBaseFrequency, bank};
    // A new music segment ends the previous one at once and becomes the current one.
    if (m_music.count(text)) {
      EndNow(m_currentMusic);
      m_currentMusic = handle;
    }
  }
  // Every request is recorded, including failed ones with handle 0. The position is copied, or
  // zero when none is given.
  m_plays.push_back(Play{handle, text, position != nullptr,
                         position ? *position : ZVector3(0.0f, 0.0f, 0.0f), m_clock});
  return handle;
}

void FakeAudioResources::StopSound(int handle) {
  if (!Lookup(handle)) return;
  m_stops.push_back(handle);
  m_sounds.erase(handle);
}

bool FakeAudioResources::IsSoundPlaying(int handle) {
  const Sound* sound = Lookup(handle);
  // A sound ended by EndNow stays in the map with endMs equal to the clock, so it is known but no
  // longer playing.
  return sound && sound->endMs > m_clock;
}

void FakeAudioResources::SetSoundPan(int handle, const ZVector3& position) {
  if (!Lookup(handle)) return;
  // Only the position's x is recorded; the sound itself keeps no pan.
  m_pans.push_back(Change{handle, position.x});
}

void FakeAudioResources::SetSoundVolume(int handle, float volume) {
  Sound* sound = Lookup(handle);
  if (!sound) return;
  sound->volume = volume;
  m_volumes.push_back(Change{handle, volume});
}

void FakeAudioResources::SetSoundFrequency(int handle, int frequency) {
  Sound* sound = Lookup(handle);
  if (!sound) return;
  sound->frequency = frequency;
  m_frequencies.push_back(Change{handle, static_cast<float>(frequency)});
}

bool FakeAudioResources::GetSoundFrequency(int handle, int* frequency) {
  const Sound* sound = Lookup(handle);
  if (!sound) return false;
  if (frequency) *frequency = sound->frequency;
  return true;
}

bool FakeAudioResources::GetSoundBaseFrequency(int handle, int* frequency) {
  if (!Lookup(handle)) return false;
  if (frequency) *frequency = kBaseFrequency;
  return true;
}

void FakeAudioResources::FadeOutSound(int handle, int durationMs) {
  Sound* sound = Lookup(handle);
  if (!sound) return;
  Call("FadeOutSound " + std::to_string(handle) + " " + std::to_string(durationMs));
  // A negative volume starts the fade from 0, which stops the sound on the next Advance.
  m_fades.push_back(Fade{handle, durationMs, durationMs, std::max(sound->volume, 0.0f)});
}

float FakeAudioResources::GetSoundVolume(int handle) {
  const Sound* sound = Lookup(handle);
  return sound ? sound->volume : 0.0f;
}

void FakeAudioResources::SetSoundPitch(int handle, int semitones) {
  if (Lookup(handle)) SetSoundFrequency(handle, PitchedFrequency(kBaseFrequency, semitones));
}

bool FakeAudioResources::IsCurrentMusicSegment(int handle) {
  // Handle 0 is ruled out explicitly because m_currentMusic is 0 before any music plays.
  return handle != 0 && handle == m_currentMusic && IsSoundPlaying(handle);
}

void FakeAudioResources::SetGrooveLevel(int handle, int level) {
  if (Lookup(handle)) Call("SetGrooveLevel " + std::to_string(handle) + " " + std::to_string(level));
}

void FakeAudioResources::SetMusicTempo(int handle, float tempo) {
  if (Lookup(handle)) Call("SetMusicTempo " + std::to_string(handle) + " " + Number(tempo));
}

void FakeAudioResources::SetSfxVolumeLevel(unsigned level) {
  Call("SetSfxVolumeLevel " + std::to_string(level));
  // Each level is a fifth of full volume. Level 3 gives 0.6; level 7 gives 1.4, which is clamped
  // to 1 when a sound manager exists.
  float volume = static_cast<float>(level) * 0.2f;
  if (!m_noSoundManager) volume = std::clamp(volume, 0.0f, 1.0f);
  if (g_GameDataStore)
    g_GameDataStore->UpdateValue(AudioResourceManager::kGameValueSfxVolume, GameDataStore::kKindFloat, &volume);
  m_sfxVolume = volume;
}

void FakeAudioResources::SetSfxVolume(float volume) {
  Call("SetSfxVolume " + Number(volume));
  if (!m_noSoundManager) volume = std::clamp(volume, 0.0f, 1.0f);
  if (g_GameDataStore) g_GameDataStore->SetFloat(AudioResourceManager::kGameValueSfxVolume, volume);
  m_sfxVolume = volume;
}

void FakeAudioResources::SetMusicVolumeLevel(unsigned level) {
  Call("SetMusicVolumeLevel " + std::to_string(level));
  float volume = static_cast<float>(level) * 0.2f;
  if (!m_noSoundManager) volume = std::clamp(volume, 0.0f, 1.0f);
  if (g_GameDataStore)
    g_GameDataStore->SetInt(AudioResourceManager::kGameValueMusicLevel, static_cast<int>(level));
  m_musicVolume = volume;
  // Setting a level cancels ducking, so GetEffectiveMusicVolume returns the full level again.
  m_ducked = false;
}

void FakeAudioResources::DuckMusic() {
  Call("DuckMusic");
  if (!m_noSoundManager) m_ducked = true;
}

void FakeAudioResources::PauseAllSounds() {
  Call("PauseAllSounds");
  if (!m_noSoundManager) m_paused = true;
}

void FakeAudioResources::ResumeAllSounds() {
  Call("ResumeAllSounds");
  m_paused = false;
}

void FakeAudioResources::SetPanEnabled(bool enabled) {
  Call(std::string("SetPanEnabled ") + (enabled ? "1" : "0"));
  m_panEnabled = enabled;
}

int32_t FakeAudioResources::StopMusic(int immediate) {
  Call("StopMusic " + std::to_string(immediate != 0 ? 1 : 0));
  // Ends the current segment whether or not the stop is immediate.
  EndNow(m_currentMusic);
  return 0;
}

bool FakeAudioResources::LoadBank(const char* fileName) {
  const std::string file = fileName ? fileName : "";
  const bool loaded = !m_noSoundManager && m_banks.count(file) != 0;
  // Loading a bank that is already loaded succeeds without listing it twice.
  if (loaded && !IsLoaded(file)) m_loadedBanks.push_back(file);
  Call("LoadBank " + file + " -> " + (loaded ? "1" : "0"));
  return loaded;
}

bool FakeAudioResources::UnloadBank(const char* bankName) {
  const std::string name = bankName ? bankName : "";
  auto found = std::find_if(m_loadedBanks.begin(), m_loadedBanks.end(),
                            [&](const std::string& bank) { return strcasecmp(bank.c_str(), name.c_str()) == 0; });
  const bool unloaded = !m_noSoundManager && found != m_loadedBanks.end();
  Call("UnloadBank " + name + " -> " + (unloaded ? "1" : "0"));
  if (!unloaded) return false;
  // The loop reads *found, so the bank is erased only after its sounds have been ended.
  for (auto& [handle, sound] : m_sounds)
    if (sound.bank == *found) EndNow(handle);
  m_loadedBanks.erase(found);
  return true;
}

void FakeAudioResources::UnloadAllBanks() {
  if (m_noSoundManager) return;
  Call("UnloadAllBanks");
  // The effects stop with the sample device, and every banked sound with
  // its bank.
  for (auto& [handle, sound] : m_sounds)
    if (!m_music.count(sound.name) || !sound.bank.empty()) EndNow(handle);
  m_loadedBanks.clear();
}
