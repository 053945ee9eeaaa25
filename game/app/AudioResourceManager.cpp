/*
 * Implements the sound front end over the library's audio manager. Init creates and starts that
 * manager, PlaySound registers each new instance under a fresh handle in m_Playing, and the
 * per-handle setters and getters reach the instance through Find. Update, called once a frame,
 * advances the library, drops at most one finished sound and steps every entry of m_Fades,
 * stopping the sound when its fade ends. With no manager or an unknown handle, each call does
 * nothing or returns 0 or false, so a game with sound off runs the same code.
 */
#include "app/AudioResourceManager.h"

#include <algorithm>
#include <cmath>

#include "ZuvLog.h"
#include "app/CreateByClassId.h"
#include "app/GameApp.h"
#include "app/StartupDiagnosis.h"
#include "tasks/GameDataStore.h"
#include "win/dsound_output.h"

namespace {

// One cent as a fraction of an octave, held in single precision as the
// design has it: 0.00083333335, a hair above 1/1200.
constexpr float kOctavesPerCent = 1.0f / 1200.0f;

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }

}  // namespace

// For example, x = 160 gives 160 × 0.003125 × 0.3, about 0.15, and any x beyond 320 gives 0.3.
float PanFromScreenX(float x) {
  const float clamped = std::clamp(x, -320.0f, 320.0f);
  return clamped * 0.003125f * 0.3f;
}

int32_t PitchedFrequency(int32_t base, int semitones) {
  if (semitones == 0) return base;
  // The power is taken in double precision of the single-precision
  // fraction, then truncated toward zero (and kept within 32 bits).
  const double octaves = static_cast<double>(semitones) * 100.0 * static_cast<double>(kOctavesPerCent);
  const double shifted = static_cast<double>(base) * std::pow(2.0, octaves);
  // The clamp keeps the double within int32 range before the cast, since converting an
  // out-of-range double to an integer is undefined.
  return static_cast<int32_t>(std::clamp(shifted, -2147483648.0, 2147483647.0));
}

AudioResourceManager::AudioResourceManager() = default;

AudioResourceManager::~AudioResourceManager() { Release(); }

void AudioResourceManager::Init() {
  // A second Init keeps the existing manager; with sound off no manager is made and the other
  // methods do nothing.
  if (m_SoundManager || (g_GameApp && g_GameApp->m_NoSound)) return;
  m_SoundManager = CreateByClassId<IZAudioManager>(CLSID_ZAudioManager, IID_IZAudioManager);
  if (!m_SoundManager || m_SoundManager->Initialize() != 0) {
    Info() << "Error init of audio manager" << "\n";
    // Dropping the manager makes HasSoundManager false, so the rest of the game treats sound as
    // off.
    m_SoundManager.Release();
    // Without a device the person hears nothing: one line says why.
    if (ZwinAudioOutputMissing())
      StartupDiagnosis::Tell("GrubsHavoc: no sound device could be opened; the game plays without sound.\n");
    return;
  }
  // Both channels start at full volume, matching the defaults of m_SfxVolume and m_MusicVolume.
  float full = 1.0f;
  m_SoundManager->SetVolume(kAudioVolumeSamples, &full);
  full = 1.0f;
  m_SoundManager->SetVolume(kAudioVolumeMusic, &full);
}

void AudioResourceManager::Release() {
  // Each instance is stopped before the list drops its reference.
  for (PlayingSound& sound : m_Playing)
    if (sound.instance) sound.instance->Stop();
  m_Playing.clear();
  m_Fades.clear();
  if (m_SoundManager) {
    m_SoundManager->Shutdown();
    m_SoundManager.Release();
  }
}

ZSoundInstance* AudioResourceManager::Find(int handle) const {
  // Handles start at 1 because the counter is incremented before use, so 0 never names a sound.
  if (handle == 0) return nullptr;
  for (const PlayingSound& sound : m_Playing)
    if (sound.handle == handle) return sound.instance.Get();
  return nullptr;
}

int AudioResourceManager::PlaySound(const char* name, const ZVector3* position) {
  if (!m_SoundManager) return 0;
  ZuvPtr<ZSoundInstance> instance(m_SoundManager->PlaySoundByName(name));
  if (!instance) return 0;
  const int handle = ++m_HandleCounter;
  // A sound played without a position, or while panning is off, keeps the library's own pan.
  if (position && m_PanEnabled) instance->SetFloatProperty(kSoundPropertyPan, PanFromScreenX(position->x));
  m_Playing.push_back(PlayingSound{handle, 0, std::move(instance)});
  return handle;
}

void AudioResourceManager::StopSound(int handle) {
  if (handle == 0) return;
  auto found = std::find_if(m_Playing.begin(), m_Playing.end(),
                            [handle](const PlayingSound& sound) { return sound.handle == handle; });
  if (found == m_Playing.end()) return;
  if (m_SoundManager && found->instance) found->instance->Stop();
  // A fade of this handle stays in m_Fades until its next step finds the sound gone and drops it.
  m_Playing.erase(found);
}

bool AudioResourceManager::IsSoundPlaying(int handle) {
  ZSoundInstance* instance = Find(handle);
  return instance && instance->IsPlaying();
}

bool AudioResourceManager::IsCurrentMusicSegment(int handle) {
  ZSoundInstance* instance = Find(handle);
  if (!instance || !instance->IsPlaying()) return false;
  int32_t current = 0;
  return SUCCEEDED(instance->GetIntProperty(kSoundPropertyPrimarySegment, &current)) && current == 1;
}

void AudioResourceManager::SetSoundPan(int handle, const ZVector3& position) {
  if (ZSoundInstance* instance = Find(handle)) instance->SetFloatProperty(kSoundPropertyPan, PanFromScreenX(position.x));
}

void AudioResourceManager::SetSoundVolume(int handle, float volume) {
  if (ZSoundInstance* instance = Find(handle)) instance->SetFloatProperty(kSoundPropertyVolume, volume);
}

float AudioResourceManager::GetSoundVolume(int handle) {
  ZSoundInstance* instance = Find(handle);
  float volume = 0.0f;
  // A missing handle and a failed read both answer 0.
  if (!instance || FAILED(instance->GetFloatProperty(kSoundPropertyVolume, &volume))) return 0.0f;
  return volume;
}

void AudioResourceManager::SetSoundFrequency(int handle, int frequency) {
  if (ZSoundInstance* instance = Find(handle)) instance->SetIntProperty(kSoundPropertyFrequency, frequency);
}

bool AudioResourceManager::GetSoundFrequency(int handle, int* frequency) {
  ZSoundInstance* instance = Find(handle);
  int32_t value = 0;
  if (!instance || FAILED(instance->GetIntProperty(kSoundPropertyFrequency, &value))) return false;
  // The output is written only on success and only when a pointer is given.
  if (frequency) *frequency = value;
  return true;
}

bool AudioResourceManager::GetSoundBaseFrequency(int handle, int* frequency) {
  ZSoundInstance* instance = Find(handle);
  int32_t value = 0;
  if (!instance || FAILED(instance->GetIntProperty(kSoundPropertyBaseFrequency, &value))) return false;
  if (frequency) *frequency = value;
  return true;
}

void AudioResourceManager::SetSoundPitch(int handle, int semitones) {
  ZSoundInstance* instance = Find(handle);
  int32_t base = 0;
  if (!instance || FAILED(instance->GetIntProperty(kSoundPropertyBaseFrequency, &base))) return;
  instance->SetIntProperty(kSoundPropertyFrequency, PitchedFrequency(base, semitones));
}

void AudioResourceManager::SetGrooveLevel(int handle, int level) {
  if (ZSoundInstance* instance = Find(handle)) instance->SetIntProperty(kSoundPropertyGrooveLevel, level);
}

void AudioResourceManager::SetMusicTempo(int handle, float tempo) {
  if (ZSoundInstance* instance = Find(handle)) instance->SetFloatProperty(kSoundPropertyMasterTempo, tempo);
}

void AudioResourceManager::FadeOutSound(int handle, int durationMs) {
  if (!Find(handle)) return;
  // The fade starts from the current volume, with negatives raised to 0; with a start of 0 the
  // first step stops the sound.
  const float start = std::max(GetSoundVolume(handle), 0.0f);
  m_Fades.push_back(SoundFade{handle, durationMs, durationMs, start, start});
}

bool AudioResourceManager::StepFade(SoundFade& fade, int ms) {
  // A sound that is already stopped or dropped ends its fade without another StopSound.
  if (!IsSoundPlaying(fade.handle)) return false;
  fade.remaining -= ms;
  if (fade.remaining >= 0 && fade.duration > 0) {
    // The volume falls linearly: with start 0.8 and duration 500 ms, a step of 100 ms leaves 400
    // and gives 0.64; at remaining 0 the volume is 0 and the sound stops.
    fade.currentVolume = static_cast<float>(fade.remaining) / static_cast<float>(fade.duration) * fade.startVolume;
    if (fade.currentVolume > 0.0f) {
      SetSoundVolume(fade.handle, fade.currentVolume);
      return true;
    }
  }
  // StopSound also removes the handle from m_Playing.
  StopSound(fade.handle);
  return false;
}

void AudioResourceManager::Update(int ms) {
  if (m_SoundManager) m_SoundManager->Update(ms);

  // Scans from the oldest entry. An instance that has stopped is erased when its primary-segment
  // read fails or gives anything but 1; null instances are skipped.
  for (size_t i = 0; i < m_Playing.size(); ++i) {
    ZSoundInstance* instance = m_Playing[i].instance.Get();
    if (!instance || instance->IsPlaying()) continue;
    int32_t current = 0;
    instance->GetIntProperty(kSoundPropertyPrimarySegment, &current);
    if (current != 1) {
      m_Playing.erase(m_Playing.begin() + static_cast<std::ptrdiff_t>(i));
      // The break ends the scan after one erase, so at most one sound goes per frame.
      break;
    }
  }

  // An erased fade leaves i unchanged, so the entry that moved into its place is stepped too.
  for (size_t i = 0; i < m_Fades.size();) {
    if (StepFade(m_Fades[i], ms)) {
      ++i;
    } else {
      m_Fades.erase(m_Fades.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void AudioResourceManager::SetSfxVolumeLevel(unsigned level) {
  // Levels step by 0.2, so level 5 gives 1 and level 3 about 0.6; the game value keeps the volume
  // as a float.
  float volume = static_cast<float>(level) * 0.2f;
  if (m_SoundManager) m_SoundManager->SetVolume(kAudioVolumeSamples, &volume);
  if (g_GameDataStore) g_GameDataStore->UpdateValue(kGameValueSfxVolume, GameDataStore::kKindFloat, &volume);
  m_SfxVolume = volume;
}

void AudioResourceManager::SetSfxVolume(float volume) {
  if (m_SoundManager) m_SoundManager->SetVolume(kAudioVolumeSamples, &volume);
  if (g_GameDataStore) g_GameDataStore->SetFloat(kGameValueSfxVolume, volume);
  m_SfxVolume = volume;
}

void AudioResourceManager::SetMusicVolumeLevel(unsigned level) {
  float volume = static_cast<float>(level) * 0.2f;
  if (m_SoundManager) m_SoundManager->SetVolume(kAudioVolumeMusic, &volume);
  // Unlike the effects, the music's game value keeps the level itself, not the volume.
  if (g_GameDataStore) g_GameDataStore->SetInt(kGameValueMusicLevel, static_cast<int>(level));
  m_MusicVolume = volume;
}

void AudioResourceManager::DuckMusic() {
  // The duck halves the last volume set by SetMusicVolumeLevel without changing m_MusicVolume, so
  // the next level change replaces it.
  float ducked = m_MusicVolume * 0.5f;
  if (m_SoundManager) m_SoundManager->SetVolume(kAudioVolumeMusic, &ducked);
}

void AudioResourceManager::PauseAllSounds() {
  if (m_SoundManager) m_SoundManager->PauseAll();
}

void AudioResourceManager::ResumeAllSounds() {
  if (m_SoundManager) m_SoundManager->ResumeAll();
}

int32_t AudioResourceManager::StopMusic(int immediate) {
  return m_SoundManager ? m_SoundManager->StopMusic(immediate != 0) : 0;
}

bool AudioResourceManager::LoadBank(const char* fileName) {
  return m_SoundManager && m_SoundManager->LoadSoundBank(fileName, nullptr) == 0;
}

bool AudioResourceManager::UnloadBank(const char* bankName) {
  // The request is logged before the manager check, and a null name is logged as empty text.
  Info() << "ARM unloading SFX bank: " << (bankName ? bankName : "") << "\n";
  if (!m_SoundManager) return false;
  if (m_SoundManager->UnloadSoundBank(bankName) != 0) {
    Info() << "ARM couldn't find bank to unload" << "\n";
    return false;
  }
  return true;
}

void AudioResourceManager::UnloadAllBanks() {
  if (!m_SoundManager) return;
  Info() << "ARM - unloading all banks" << "\n";
  // Samples are paused before their banks are unloaded.
  m_SoundManager->PauseSamples();
  m_SoundManager->UnloadAllSoundBanks();
}
