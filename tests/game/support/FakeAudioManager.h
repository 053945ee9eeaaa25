// A stand-in for the sound library's audio manager (ZAudioManager), for
// tests of the audio resource manager. Made by class id like the real one:
// a test puts its record under the real manager's class id for its scope
// (ScopedFakeAudioManager), which also holds the banks the fake can load.
//
// It keeps the real manager's rules:
// - Initialize answers E_FAIL a second time (and the scope can make the
//   first one fail); before it, Update and LoadSoundBank fail and
//   PlaySoundByName finds nothing.
// - A bank loads by its file name when the scope defines it; a name loaded
//   already is not loaded again (0). UnloadSoundBank compares names
//   ignoring case and answers E_FAIL when none matches; the sounds of an
//   unloaded bank stop.
// - PlaySoundByName searches the loaded banks in load order and hands out
//   a new instance with a reference count of 0 (the caller takes the first
//   reference); the last Release takes it out of the fake's list. Null for
//   a name no loaded bank holds.
// - Effects play for their length on the fake's clock, which Update moves
//   on (not while paused by PauseAll); PauseSamples stops them.
// - Music segments play as the one primary segment: a new one stops the
//   segment before it; StopMusic stops it. Property 16 reads 1 for the
//   current primary segment, even after its sound has ended.
// - SetVolume clamps the volume to 0..1 in place.
// - Shutdown pauses the effects, stops the music and unloads every bank.
//
// Instance properties: effects answer volume (1), frequency (2), pan (5)
// and base frequency (12, read only); music answers volume (1), groove
// level (13), tempo (14) and primary segment (16, read only). Others:
// E_NOTIMPL, nothing stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IZAudioManager.h"
#include "ZSoundInstance.h"
#include "ZuvObject.h"

class FakeAudioManager;

// One sound of a bank the fake can load.
struct FakeSound {
  std::string name;
  int lengthMs = 1000;
  bool music = false;
  int baseFrequency = 22050;
};

// An instance the fake hands out.
class FakeSoundInstance final : public ZSoundInstance {
 public:
  FakeSoundInstance(FakeAudioManager* manager, const FakeSound& sound, const std::string& bank);

  HRESULT Play() override { return 0; }
  HRESULT Stop() override;
  bool IsPlaying() override;
  bool IsPropertySupported(int32_t id) override;
  HRESULT SetFloatProperty(int32_t id, float value) override;
  HRESULT SetIntProperty(int32_t id, int32_t value) override;
  HRESULT GetFloatProperty(int32_t id, float* out) override;
  HRESULT GetIntProperty(int32_t id, int32_t* out) override;

  const FakeSound& GetSound() const { return m_sound; }
  const std::string& GetBank() const { return m_bank; }
  float GetVolume() const { return m_volume; }
  float GetPan() const { return m_pan; }
  int GetFrequency() const { return m_frequency; }
  int GetGrooveLevel() const { return m_groove; }
  float GetTempo() const { return m_tempo; }
  int GetStopCount() const { return m_stops; }
  int GetPlayedMs() const { return m_playedMs; }

  // Called by the fake.
  void Advance(int ms);
  void Halt() { m_stopped = true; }
  void DetachManager() { m_manager = nullptr; }

 private:
  ~FakeSoundInstance() override = default;
  void Destroy() override;

  FakeAudioManager* m_manager;
  FakeSound m_sound;
  std::string m_bank;
  int m_playedMs = 0;
  bool m_stopped = false;
  int m_stops = 0;
  float m_volume = 1.0f;
  float m_pan = 0.0f;
  int m_frequency;
  int m_groove = 0;
  float m_tempo = 1.0f;
};

class FakeAudioManager final : public ZuvObjectRootBase, public IZAudioManager {
  ZUV_DECLARE_CLASS(FakeAudioManager)

  HRESULT Initialize() override;
  HRESULT Shutdown() override;
  HRESULT Update(int32_t elapsed) override;
  HRESULT PauseSamples() override;
  HRESULT PauseAll() override;
  HRESULT ResumeAll() override;
  HRESULT LoadSoundBank(const char* name, IZStorage* storage) override;
  HRESULT UnloadSoundBank(const char* name) override;
  HRESULT UnloadAllSoundBanks() override;
  HRESULT PlaySound(const char* name, const ZVector3* position) override;
  ZSoundInstance* PlaySoundByName(const char* name) override;
  ZListener* GetListener() override { return nullptr; }
  HRESULT SetMasterVolume(float) override { return 0; }
  HRESULT SetProperty(int32_t, int32_t*) override { return 1; }
  HRESULT SetVolume(int32_t kind, float* volume) override;
  float GetMasterVolume() override { return 1.0f; }
  HRESULT StopMusic(bool immediate) override;
  ZuvClass* GetClass() override { return &c_class; }

  // One line per call, in order ("Initialize", "SetVolume 18 0.5",
  // "LoadSoundBank audio\\fx.aud -> 0", "StopMusic 1", ...).
  const std::vector<std::string>& Calls() const { return m_calls; }
  std::vector<std::string> CallsOf(const std::string& operation) const;
  // The instances alive (handed out and not yet released), oldest first.
  const std::vector<FakeSoundInstance*>& Instances() const { return m_instances; }
  // The loaded banks, in load order.
  const std::vector<std::string>& Banks() const { return m_loaded; }
  int GetClock() const { return m_clock; }

  bool IsCurrentPrimary(const FakeSoundInstance* instance) const { return instance && instance == m_primary; }
  void Forget(FakeSoundInstance* instance);

  // The last one made (null once it is deleted).
  static FakeAudioManager* GetLast() { return c_last; }

 private:
  FakeAudioManager();
  ~FakeAudioManager();

  void Call(const std::string& line) { m_calls.push_back(line); }
  // Stops every instance of the bank.
  void StopBank(const std::string& bank);

  bool m_initialized = false;
  bool m_paused = false;
  int m_clock = 0;
  std::vector<std::string> m_loaded;
  std::vector<FakeSoundInstance*> m_instances;
  FakeSoundInstance* m_primary = nullptr;
  std::vector<std::string> m_calls;

  static FakeAudioManager* c_last;
};

// Puts the fake's record under the real manager's class id for the scope,
// with the banks it can load.
class ScopedFakeAudioManager {
 public:
  ScopedFakeAudioManager();
  ~ScopedFakeAudioManager();
  ScopedFakeAudioManager(const ScopedFakeAudioManager&) = delete;
  ScopedFakeAudioManager& operator=(const ScopedFakeAudioManager&) = delete;

  // A bank file the fake loads, with its sounds.
  void DefineBank(const std::string& fileName, const std::vector<FakeSound>& sounds);
  // Initialize answers this result (0 until set).
  void SetInitializeResult(HRESULT result);

 private:
  ZuvClass* m_previous;
};
