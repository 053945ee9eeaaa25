/*
 * Keeps the sound devices and the loaded banks, and routes bank entries to devices by kind.
 * SetProperty sets the flags that Initialize reads to create the sample player, 2D or 3D, and then
 * the music device. The music device shares the player's DirectSound and volume table. Loading a
 * bank offers each entry to every device. Unloading returns entries to the devices of their kind,
 * and playing picks an entry by name for the device of its kind. Shutdown unloads the banks first,
 * then shuts each device down and drops it.
 */
#include "ZAudioManager.h"

#include <strings.h>

#include <cstring>

#include "ZAudioHelpers.h"
#include "ZAudioUnit.h"
#include "ZDirectMusicDevice.h"
#include "ZListenerDS2D.h"
#include "ZSamplePlayerDS2D.h"
#include "ZSamplePlayerDS3D.h"
#include "ZuvConfig.h"
#include "win/kernel.h"
#include "win/objbase.h"

ZUV_IMPLEMENT_CLASS(ZAudioManager, ZAudioManager, CLSID_ZAudioManager, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZAudioManager)
  ZUV_INTERFACE_ENTRY(IZAudioManager)
ZUV_END_INTERFACE_MAP()

namespace {

// The seed of the random choice among same-named entries, so that a run
// repeats its choices.
constexpr unsigned int kRandomSeed = 203;

}  // namespace

ZAudioManager::ZAudioManager() : m_currentListener(&m_builtInListener) {
  // COM stays initialised for the manager's lifetime; the destructor uninitialises it after
  // releasing the devices.
  CoInitialize(nullptr);
  zwin_srand(kRandomSeed);
}

ZAudioManager::~ZAudioManager() {
  UnloadAllSoundBanks();
  m_currentListener = &m_builtInListener;
  m_devices.ReleaseData();
  CoUninitialize();
}

ZSoundBank* ZAudioManager::GetBank(int32_t index) const {
  return index >= 0 && index < m_banks.GetCount() ? m_banks[index].Get() : nullptr;
}

ZSoundDevice* ZAudioManager::GetDevice(int32_t index) const {
  return index >= 0 && index < m_devices.GetCount() ? m_devices[index].Get() : nullptr;
}

ZSoundDevice* ZAudioManager::FindDevice(int32_t kind) const {
  // The first device of that kind wins; null slots are skipped.
  for (const auto& device : m_devices)
    if (device && device->GetKind() == kind) return device;
  return nullptr;
}

HRESULT ZAudioManager::Initialize() {
  float masterVolume = 1.0f;
  if (FAILED(ZuvGetConfigVar("sound.mastervolume", masterVolume))) {
    masterVolume = 1.0f;
    ZuvSetConfigVar("sound.mastervolume", ZString(1.0));
  }
  m_masterVolume = masterVolume;
  bool cdAudio = false;
  if (FAILED(ZuvGetConfigVar("sound.cda_enable", cdAudio))) {
    cdAudio = false;
    ZuvSetConfigVar("sound.cda_enable", ZString(0));
  }
  m_cdAudioEnabled = cdAudio;

  // This check comes after the config reads, so a refused second call still reloads master volume
  // and CD audio.
  if (m_initialized) {
    LogErrorStream() << "Error attempt to initialise already initialised Audio Manager\n";
    return E_FAIL;
  }

  IDirectSound* directSound = nullptr;
  const ZLinearVolConvert* volumeTable = nullptr;
  // The enable flags come from SetProperty, so those properties must be set before this call.
  if (m_samplesEnabled) {
    ZuvPtr<ZSamplePlayerDS> player;
    if (m_3DEnabled)
      player = ZuvClassAccess::New<ZSamplePlayerDS3D>();
    else
      player = ZuvClassAccess::New<ZSamplePlayerDS2D>();
    if (!player) return E_OUTOFMEMORY;
    HRESULT hr = player->Initialize();
    if (FAILED(hr)) {
      LogErrorStream() << "**** Error initialising sample player:" << static_cast<int>(hr)
                       << " \n";
      return hr;
    }
    if (m_3DEnabled) {
      auto* player3D = static_cast<ZSamplePlayerDS3D*>(player.Get());
      // In 3D mode the player's listener becomes the current listener in place of the built-in
      // one.
      m_currentListener = player3D->GetListener3D();
      directSound = player3D->GetListener3D()->GetDirectSound();
    } else {
      directSound = static_cast<ZSamplePlayerDS2D*>(player.Get())->GetListener2D()->GetDirectSound();
    }
    volumeTable = &player->GetVolumeTable();
    m_devices.Add(player.Get());
  }

  if (m_musicEnabled) {
    ZuvPtr<ZDirectMusicDevice> music(ZuvClassAccess::New<ZDirectMusicDevice>());
    if (!music) return E_OUTOFMEMORY;
    // Without samples enabled, the music device gets a null DirectSound and volume table.
    music->SetDirectSound(directSound);
    music->SetVolumeTable(volumeTable);
    HRESULT hr = music->Initialize();
    if (FAILED(hr)) {
      LogErrorStream() << "**** Error initialising DMusic Device:" << static_cast<int>(hr)
                       << "\n";
      return hr;
    }
    m_devices.Add(music.Get());
  }

  m_initialized = true;
  return 0;
}

HRESULT ZAudioManager::Shutdown() {
  // Samples and music stop before the banks' entries are unloaded from the devices.
  PauseSamples();
  StopMusic(true);
  UnloadAllSoundBanks();
  // The listener a 3D player lent goes with the player.
  m_currentListener = &m_builtInListener;
  // Each device is held by a local reference while it shuts down, then erased from the front.
  while (m_devices.GetCount() > 0) {
    ZuvPtr<ZSoundDevice> device(m_devices[0].Get());
    if (device) device->Shutdown();
    m_devices.Erase(m_devices.begin(), m_devices.begin() + 1);
  }
  return 0;
}

HRESULT ZAudioManager::Update(int32_t elapsed) {
  if (!m_initialized) return E_FAIL;
  for (int32_t i = 0; i < m_devices.GetCount(); ++i)
    if (ZSoundDevice* device = m_devices[i]) device->Update(elapsed);
  return 0;
}

HRESULT ZAudioManager::PauseSamples() {
  ZSoundDevice* device = FindDevice(kSoundKindSample);
  return device ? device->StopDevice() : E_FAIL;
}

HRESULT ZAudioManager::PauseAll() {
  for (int32_t i = 0; i < m_devices.GetCount(); ++i) {
    ZSoundDevice* device = m_devices[i];
    // Only sample and stream devices pause or resume; the music device is left alone.
    if (device && (device->GetKind() == kSoundKindSample || device->GetKind() == kSoundKindStream))
      device->PauseDevice();
  }
  return 0;
}

HRESULT ZAudioManager::ResumeAll() {
  for (int32_t i = 0; i < m_devices.GetCount(); ++i) {
    ZSoundDevice* device = m_devices[i];
    if (device && (device->GetKind() == kSoundKindSample || device->GetKind() == kSoundKindStream))
      device->ResumeDevice();
  }
  return 0;
}

HRESULT ZAudioManager::LoadSoundBank(const char* name, IZStorage* storage) {
  if (!m_initialized) return E_FAIL;
  if (!name) return E_INVALIDARG;
  for (const auto& bank : m_banks)
    if (std::strcmp(bank->GetName(), name) == 0) return 0;
  ZSoundBank* loaded = nullptr;
  HRESULT hr = ZSoundBank::Load(name, &loaded, storage);
  if (FAILED(hr)) return hr;
  ZuvPtr<ZSoundBank> bank;
  bank.Attach(loaded);
  m_banks.Add(bank);
  bank->SetName(name);
  // The music device adds segment entries to this bank while it prepares
  // its folder entry; those are offered too.
  for (int32_t d = 0; d < m_devices.GetCount(); ++d) {
    ZuvPtr<ZSoundDevice> device(m_devices[d].Get());
    // The entry count is read on every pass, so entries that Prepare appends are offered too.
    for (int32_t i = 0; device && i < bank->GetEntryCount(); ++i) {
      ZuvPtr<ZSoundDescriptor> entry(bank->GetEntry(i));
      device->Prepare(entry);
    }
  }
  return 0;
}

HRESULT ZAudioManager::UnloadSoundBank(const char* name) {
  if (!name) return E_FAIL;
  int32_t found = -1;
  for (int32_t i = 0; i < m_banks.GetCount(); ++i) {
    if (strcasecmp(m_banks[i]->GetName(), name) == 0) {
      found = i;
      break;
    }
  }
  if (found < 0) return E_FAIL;
  ZuvPtr<ZSoundBank> bank(m_banks[found].Get());
  // Entries go back last to first. Each goes to the first device of its kind, and a music-folder
  // entry also goes to every segment device met before that.
  for (int32_t i = bank->GetEntryCount() - 1; i >= 0; --i) {
    ZuvPtr<ZSoundDescriptor> entry(bank->GetEntry(i));
    const int32_t kind = entry->GetKind();
    for (int32_t d = 0; d < m_devices.GetCount(); ++d) {
      ZuvPtr<ZSoundDevice> device(m_devices[d].Get());
      const int32_t deviceKind = device->GetKind();
      if (kind == deviceKind) {
        device->Unload(entry);
        break;
      }
      if (kind == kSoundKindMusicFolder && deviceKind == kSoundKindMusicSegment)
        device->Unload(entry);
    }
  }
  // The local reference keeps the bank alive until its entries have left the devices.
  m_banks.Erase(m_banks.begin() + found, m_banks.begin() + found + 1);
  return 0;
}

HRESULT ZAudioManager::UnloadAllSoundBanks() {
  HRESULT last = 0;
  for (int32_t i = m_banks.GetCount() - 1; i >= 0; --i) {
    if (i >= m_banks.GetCount()) continue;
    // UnloadSoundBank removes the first match by name, ignoring case, which may be another index;
    // the name is copied before that bank goes away.
    ZString name = m_banks[i]->GetName();
    HRESULT hr = UnloadSoundBank(name);
    if (hr != 0) last = hr;
  }
  m_banks.SetSize(0);
  return last;
}

HRESULT ZAudioManager::PlaySound(const char* name, const ZVector3* position) {
  if (!m_initialized) return E_FAIL;
  // The local reference takes the instance's count from 0 to 1 and drops it on return, after Play.
  ZuvPtr<ZSoundInstance> instance(PlaySoundByName(name));
  if (!instance) return E_FAIL;
  if (position) instance->SetVectorProperty(kSoundPropertyPosition, position);
  return instance->Play();
}

ZSoundInstance* ZAudioManager::PlaySoundByName(const char* name) {
  if (!m_initialized || !name) return nullptr;
  for (int32_t b = 0; b < m_banks.GetCount(); ++b) {
    ZSoundBank* bank = m_banks[b];
    if (!bank->Contains(name)) continue;
    // Only entries that follow the first one with the same name are candidates: with three in a
    // row, zwin_rand() % 3 picks offset 0, 1 or 2.
    const int32_t first = bank->IndexOf(name);
    int32_t count = 1;
    while (first + count < bank->GetEntryCount() &&
           std::strcmp(bank->GetEntry(first + count)->GetName(), name) == 0)
      ++count;
    const int32_t offset = count == 1 ? 0 : zwin_rand() % count;
    ZSoundDescriptor* entry = bank->GetEntry(first + offset);
    // If no device plays that entry's kind, the next bank with the name is tried.
    if (ZSoundDevice* device = FindDevice(entry->GetKind())) return device->Play(entry);
  }
  return nullptr;
}

HRESULT ZAudioManager::SetMasterVolume(float volume) {
  m_masterVolume = volume;
  return 0;
}

HRESULT ZAudioManager::SetProperty(int32_t id, int32_t* value) {
  if (!value) return E_POINTER;
  const int32_t v = *value;
  switch (id) {
    case kAudioPropertySampleDevice: {
      if (v < 0) return E_FAIL;
      m_sampleDeviceSetting = v;
      ZSoundDevice* device = FindDevice(kSoundKindSample);
      // The setting is kept even with no sample player; without one the result is 1.
      return device ? device->SetSetting(&m_sampleDeviceSetting) : 1;
    }
    case kAudioPropertyMusic:
      if (v != 0 && v != 1) return E_FAIL;
      m_musicEnabled = v == 1;
      return 0;
    case kAudioPropertySamples:
      if (v != 0 && v != 1) return E_FAIL;
      m_samplesEnabled = v == 1;
      return 1;
    case kAudioProperty3D:
      if (v != 0 && v != 1) return E_FAIL;
      m_3DEnabled = v == 1;
      return 0;
    default:
      return 1;
  }
}

HRESULT ZAudioManager::SetVolume(int32_t kind, float* volume) {
  if (!volume) return E_POINTER;
  *volume = ZuvAudioClampUnit(*volume);
  int32_t deviceKind = 0;
  switch (kind) {
    case kAudioVolumeStreams:
      deviceKind = kSoundKindStream;
      break;
    case kAudioVolumeMusic:
      deviceKind = kSoundKindMusicSegment;
      break;
    case kAudioVolumeSamples:
      deviceKind = kSoundKindSample;
      break;
    default:
      return 1;
  }
  ZSoundDevice* device = FindDevice(deviceKind);
  return device ? device->SetVolume(*volume) : 1;
}

HRESULT ZAudioManager::StopMusic(bool immediate) {
  ZSoundDevice* device = FindDevice(kSoundKindMusicSegment);
  if (!device) return E_FAIL;
  // Only a ZDirectMusicDevice takes the immediate flag; any other music-kind device only gets
  // StopDevice.
  if (device->GetClass() == &ZDirectMusicDevice::c_class)
    static_cast<ZDirectMusicDevice*>(device)->SetStopImmediately(immediate);
  return device->StopDevice();
}
