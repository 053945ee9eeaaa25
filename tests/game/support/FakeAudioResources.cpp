#include "FakeAudioResources.h"

void FakeAudioResources::Advance(int ms) {
  m_clock += ms;
  for (auto it = m_sounds.begin(); it != m_sounds.end();) {
    if (it->second.endMs <= m_clock) {
      it = m_sounds.erase(it);
    } else {
      ++it;
    }
  }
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
  if (handle == 0) return nullptr;
  auto found = m_sounds.find(handle);
  return found == m_sounds.end() ? nullptr : &found->second;
}

int FakeAudioResources::PlaySound(const char* name, const ZVector3* position) {
  const std::string text = name ? name : "";
  int handle = 0;
  if (!m_missing.count(text)) {
    handle = ++m_lastHandle;
    auto length = m_lengths.find(text);
    const int ms = length == m_lengths.end() ? m_defaultLength : length->second;
    m_sounds[handle] = Sound{text, m_clock + ms};
  }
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
  return sound && sound->endMs > m_clock;
}

void FakeAudioResources::SetSoundPan(int handle, const ZVector3& position) {
  if (!Lookup(handle)) return;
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
