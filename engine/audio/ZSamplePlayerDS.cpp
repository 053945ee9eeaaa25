/*
 * Implements the shared player: a process-wide current pointer, 32 channels made by SetUpChannels
 * through MakeChannel, channel choice by priority and the list of live instances. Play goes
 * AsSample, MayStart, ChooseChannel, MakeInstance, StartOn (new id), Bind. Ids are pre-incremented
 * from 0, so the first is 1 and FindChannel can treat 0 as no sound. SetUpChannels must run before
 * Play, because ChooseChannel checks only m_channels[0].
 */
#include "ZSamplePlayerDS.h"

#include <algorithm>

#include "ZAudioHelpers.h"
#include "ZSampleSoundInstance.h"
#include "ZuvLog.h"

namespace {

// The player recorded by its constructor; its destructor clears it.
ZSamplePlayerDS* g_pCurrentSamplePlayer = nullptr;

// The entry as a sample of ours, else null.
ZSampleData* AsSample(ZSoundDescriptor* entry) {
  // Both the kind and the exact class must match; a different class that reports kind 1 is
  // rejected.
  if (!entry || entry->GetKind() != kSoundKindSample || entry->GetClass() != &ZSampleData::c_class)
    return nullptr;
  return static_cast<ZSampleData*>(entry);
}

}  // namespace

ZSamplePlayerDS* ZSamplePlayerDS::GetCurrent() { return g_pCurrentSamplePlayer; }

ZSamplePlayerDS::ZSamplePlayerDS(bool warnIfNotAlone) {
  if (g_pCurrentSamplePlayer && warnIfNotAlone)
    LogErrorStream() << "Error attempting to create multiple SamplePlayers\n";
  g_pCurrentSamplePlayer = this;
}

ZSamplePlayerDS::~ZSamplePlayerDS() {
  if (g_pCurrentSamplePlayer == this) g_pCurrentSamplePlayer = nullptr;
  DeleteChannels();
  // Instances nobody took a reference to are the player's to free; the
  // others live on without a player.
  for (ZSampleSoundInstance* instance : m_instances) {
    instance->DetachPlayer();
    // The count is driven 0 to 1 to 0 so that the instance's own Release runs after it has been
    // detached.
    if (instance->GetRefCount() == 0) {
      instance->AddRef();
      instance->Release();
    }
  }
  m_instances.clear();
}

void ZSamplePlayerDS::SetUpChannels(IDirectSound* directSound) {
  DeleteChannels();
  m_output.directSound = directSound;
  m_output.volumeTable = &m_volumeTable;
  // Each channel keeps a reference to m_output, so the later change to directSound in
  // DeleteChannels is seen by every channel.
  for (ZSampleChannel*& channel : m_channels) channel = MakeChannel();
  m_volumeTable.Build(kVolumeTableEntries);
}

void ZSamplePlayerDS::DeleteChannels() {
  for (ZSampleChannel*& channel : m_channels) {
    if (!channel) continue;
    channel->Stop();
    delete channel;
    channel = nullptr;
  }
  m_output.directSound = nullptr;
}

ZSampleChannel* ZSamplePlayerDS::GetChannel(int32_t index) const {
  return index >= 0 && index < kChannelCount ? m_channels[index] : nullptr;
}

ZSampleChannel* ZSamplePlayerDS::FindChannel(uint32_t id) const {
  if (id == 0) return nullptr;
  for (ZSampleChannel* channel : m_channels)
    if (channel && channel->GetId() == id) return channel;
  return nullptr;
}

// Example with every channel busy at priorities 5, 9, 9, …: the candidate is index 1, the first 9,
// because ties need a strictly larger number to move on. A sample of priority 9 stops that channel
// and takes it; a sample of priority 12 gets -1.
int32_t ZSamplePlayerDS::ChooseChannel(ZSampleData* sample) {
  if (!m_channels[0]) return -1;
  int32_t candidate = 0;
  for (int32_t i = 0; i < kChannelCount; ++i) {
    // A free channel ends the scan at once, before any priority comparison.
    if (m_channels[i]->IsFree()) {
      candidate = i;
      break;
    }
    if (m_channels[i]->GetPriority() > m_channels[candidate]->GetPriority()) candidate = i;
  }
  ZSampleChannel* channel = m_channels[candidate];
  if (!channel->IsFree()) {
    if (channel->GetPriority() < static_cast<uint32_t>(sample->GetPriority())) return -1;
    channel->Stop();
  }
  return candidate;
}

uint32_t ZSamplePlayerDS::StartOn(int32_t index, ZSampleData* sample) {
  ZSampleChannel* channel = m_channels[index];
  uint32_t id = ++m_lastChannelId;
  channel->Play(sample);
  channel->SetId(id);
  AfterStart(channel, sample);
  return id;
}

ZSoundInstance* ZSamplePlayerDS::Play(ZSoundDescriptor* entry) {
  ZSampleData* sample = AsSample(entry);
  if (!sample || !MayStart()) return nullptr;
  int32_t index = ChooseChannel(sample);
  if (index < 0) return nullptr;
  ZSampleSoundInstance* instance = MakeInstance();
  if (!instance) return nullptr;
  m_instances.push_back(instance);
  uint32_t id = StartOn(index, sample);
  instance->Bind(this, id, sample);
  return instance;
}

HRESULT ZSamplePlayerDS::Restart(ZSampleSoundInstance* instance) {
  ZSampleData* sample = instance ? instance->GetSample() : nullptr;
  if (!sample || !MayStart()) return E_FAIL;
  int32_t index = ChooseChannel(sample);
  if (index < 0) return E_FAIL;
  // The instance is given the new id, so the old id no longer finds a channel for it.
  instance->SetId(StartOn(index, sample));
  return 0;
}

void ZSamplePlayerDS::RemoveInstance(ZSampleSoundInstance* instance) {
  auto found = std::find(m_instances.begin(), m_instances.end(), instance);
  if (found != m_instances.end()) m_instances.erase(found);
}

HRESULT ZSamplePlayerDS::Unload(ZSoundDescriptor* entry) {
  ZSampleData* sample = AsSample(entry);
  if (!sample) return 0;
  // Keeps the sample alive while the instances and channels let it go.
  ZuvPtr<ZSampleData> keep(sample);
  for (ZSampleSoundInstance* instance : m_instances) {
    if (instance->GetSample() != sample) continue;
    LogInfoStream() << "Found active sound instance of data to unload\n";
    instance->Stop();
    instance->DropSample();
    LogInfoStream() << "Active sound instance stopped and reset\n";
  }
  for (ZSampleChannel* channel : m_channels)
    if (channel && channel->GetSample() == sample) channel->Empty();
  return 0;
}

HRESULT ZSamplePlayerDS::SetVolume(float volume) {
  // Only the stored value changes; the channels are not touched here.
  m_volume = ZuvAudioClampUnit(volume);
  return 0;
}

HRESULT ZSamplePlayerDS::StopDevice() { return PauseDevice(); }

HRESULT ZSamplePlayerDS::PauseDevice() {
  for (ZSampleChannel* channel : m_channels)
    if (channel && channel->GetSample() && channel->GetSample()->IsLooping()) channel->Pause();
  return 0;
}

HRESULT ZSamplePlayerDS::ResumeDevice() {
  for (ZSampleChannel* channel : m_channels)
    if (channel) channel->Resume();
  return 0;
}
