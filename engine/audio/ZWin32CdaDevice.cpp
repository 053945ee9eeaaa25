/*
 * Drives the CD through MCI commands. Send routes each command either to the test sender or to
 * mciSendCommandA. Initialize opens "cdaudio" (first with the drive element, then without it) and
 * selects TMSF time. Play only lends out one of the fixed instances; that instance's own Play
 * calls PlayTrack, which sends the play between two TMSF positions. Update then counts the end
 * time down in milliseconds, and either restarts a looping section or drops the current entry.
 */
#include "ZWin32CdaDevice.h"

#include "ZAudioHelpers.h"
#include "ZAudioUnit.h"

ZUV_IMPLEMENT_CLASS(ZWin32CdaDevice, ZWin32CdaDevice, CLSID_ZWin32CdaDevice, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZWin32CdaDevice)
  ZUV_INTERFACE_ENTRY(ZSoundDevice)
ZUV_END_INTERFACE_MAP()

namespace {

ZWin32CdaDevice* g_pCurrentCdaDevice = nullptr;
ZWin32CdaDevice::MciSender g_mciSender = nullptr;

}  // namespace

void ZWin32CdaDevice::SetMciSender(MciSender sender) { g_mciSender = sender; }

ZWin32CdaDevice* ZWin32CdaDevice::GetCurrent() { return g_pCurrentCdaDevice; }

ZWin32CdaDevice::ZWin32CdaDevice() {
  // The instances live inside the device, so each gets its back pointer here, before any call can
  // reach it.
  for (ZCdaSoundInstance& instance : m_instances) instance.m_device = this;
  g_pCurrentCdaDevice = this;
}

ZWin32CdaDevice::~ZWin32CdaDevice() {
  // Only the current device clears the pointer, so destroying an older device leaves a newer one
  // in place.
  if (g_pCurrentCdaDevice == this) g_pCurrentCdaDevice = nullptr;
  Shutdown();
}

// Example: track 3 at 125 seconds gives minutes 2 and rest 5, so the result is 3 | 2<<8 | 5<<16 =
// 0x00050203.
DWORD ZWin32CdaDevice::Tmsf(int32_t track, int32_t seconds) {
  const DWORD minutes = static_cast<DWORD>(seconds / 60) & 0xFF;
  const DWORD rest = static_cast<DWORD>(seconds % 60) & 0xFF;
  return (static_cast<DWORD>(track) & 0xFF) | (minutes << 8) | (rest << 16);
}

MCIERROR ZWin32CdaDevice::Send(UINT message, DWORD_PTR flags, void* params) {
  // Every command but the open goes to the open device, and does nothing
  // while none is open.
  if (message != MCI_OPEN && m_deviceId == kNoDevice) return 0;
  MciSender sender = g_mciSender ? g_mciSender : &mciSendCommandA;
  // An open goes to device id 0 because the id is only created by it and comes back in wDeviceID.
  return sender(message == MCI_OPEN ? 0 : m_deviceId, message, flags,
                reinterpret_cast<DWORD_PTR>(params));
}

HRESULT ZWin32CdaDevice::SetTimeFormat() {
  MCI_SET_PARMS set{};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  return Send(MCI_SET, MCI_SET_TIME_FORMAT, &set) == 0 ? 0 : E_FAIL;
}

HRESULT ZWin32CdaDevice::Initialize() {
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "cdaudio";
  DWORD flags = MCI_OPEN_TYPE;
  if (!m_element.IsEmpty()) {
    open.lpstrElementName = m_element.GetText();
    flags |= MCI_OPEN_ELEMENT;
  }
  MCIERROR error = Send(MCI_OPEN, flags, &open);
  if (error != 0) {
    LogErrorStream() << "unable to acquire CD! Result = " << static_cast<unsigned int>(error)
                     << "\n";
    LogInfoStream() << "Trying default...\n";
    open = MCI_OPEN_PARMSA{};
    open.lpstrDeviceType = "cdaudio";
    if (Send(MCI_OPEN, MCI_OPEN_TYPE, &open) != 0) return E_FAIL;
  }
  m_deviceId = open.wDeviceID;
  LogInfoStream() << "CD acquired okay\n";
  // The result is not checked here, because StartTrack sets the format again before each play.
  SetTimeFormat();
  return 0;
}

HRESULT ZWin32CdaDevice::Shutdown() {
  if (m_deviceId != kNoDevice) {
    MCI_GENERIC_PARMS close{};
    Send(MCI_CLOSE, 0, &close);
    m_deviceId = kNoDevice;
  }
  return 0;
}

HRESULT ZWin32CdaDevice::SetVolume(float volume) {
  m_volume = ZuvAudioClampUnit(volume);
  return 0;
}

HRESULT ZWin32CdaDevice::CountPause() {
  const int32_t before = m_pauseCount++;
  // Pause and resume both raise the count. The first call returns 0 and the next calls return 1.
  return before != 0 && before != -1 ? 1 : 0;
}

ZSoundInstance* ZWin32CdaDevice::Play(ZSoundDescriptor* entry) {
  if (!entry || entry->GetClass() != &ZCdaData::c_class) return nullptr;
  auto* track = static_cast<ZCdaData*>(entry);
  // An entry is refused while a section with a priority number at least as large plays. With 50
  // playing, an entry with 50 is refused and one with 60 is accepted.
  if (m_playing && m_currentEntry && m_currentEntry->GetPriority() >= track->GetPriority())
    return nullptr;
  for (ZCdaSoundInstance& instance : m_instances) {
    // An instance that holds an entry is in use; Destroy drops the entry to free it again.
    if (instance.m_entry) continue;
    instance.m_entry = track;
    return &instance;
  }
  LogInfoStream() << "Warning: out of CDA instance objects";
  return nullptr;
}

HRESULT ZWin32CdaDevice::PlayTrack(ZCdaSoundInstance* instance) {
  return StartTrack(instance ? instance->m_entry.Get() : nullptr, instance);
}

HRESULT ZWin32CdaDevice::StartTrack(ZCdaData* entry, ZCdaSoundInstance* instance) {
  if (!entry) return E_FAIL;
  if (m_playing && m_currentEntry && m_currentEntry->GetPriority() >= entry->GetPriority()) return 1;
  // Keeps the entry alive to the end of the call, even when it is the current entry being
  // replaced.
  ZuvPtr<ZCdaData> keep(entry);
  SetTimeFormat();
  MCI_PLAY_PARMS play{};
  DWORD flags = MCI_FROM;
  play.dwFrom = Tmsf(entry->GetTrack(), entry->GetStart());
  if (entry->GetEnd() != 0) {
    play.dwTo = Tmsf(entry->GetTrack(), entry->GetEnd());
    flags |= MCI_TO;
    // The countdown is the end position times 1000, whatever the start: an end of 90 gives 90000.
    m_countdown = ZuvAudioTrunc(static_cast<double>(entry->GetEnd()) * 1000.0);
  } else {
    // With no end, the first Update with a positive elapsed time counts the section as finished.
    m_countdown = 0;
  }
  if (Send(MCI_PLAY, flags, &play) != 0) return E_FAIL;
  m_playing = true;
  m_looping = entry->IsLooping();
  m_currentEntry = entry;
  m_currentInstance = instance;
  return 0;
}

HRESULT ZWin32CdaDevice::StopTrack(ZCdaSoundInstance* instance) {
  if (!instance || instance != m_currentInstance) return 1;
  m_playing = false;
  // The state is cleared before the stop is sent, so the device is idle even when MCI reports an
  // error.
  m_currentEntry.Release();
  m_currentInstance = nullptr;
  MCI_GENERIC_PARMS stop{};
  return Send(MCI_STOP, 0, &stop) == 0 ? 0 : E_FAIL;
}

HRESULT ZWin32CdaDevice::Update(int32_t elapsed) {
  if (!m_playing) return 0;
  const int64_t left = static_cast<int64_t>(m_countdown) - elapsed;
  if (left >= 0) {
    // Example: a countdown of 5000 with 16 elapsed leaves 4984. A negative elapsed time can push
    // the value past INT32_MAX, so it is capped.
    m_countdown = static_cast<int32_t>(left < INT32_MAX ? left : INT32_MAX);
    return 0;
  }
  m_countdown = 0;
  // This is cleared first so that StartTrack's priority check does not refuse the restart against
  // the section itself.
  m_playing = false;
  if (m_looping && m_currentEntry) {
    // A local reference keeps the entry alive while StartTrack reassigns m_currentEntry.
    ZuvPtr<ZCdaData> entry(m_currentEntry.Get());
    StartTrack(entry, m_currentInstance);
  } else {
    m_currentEntry.Release();
    m_currentInstance = nullptr;
  }
  return 0;
}

// --- the instances -----------------------------------------------------------

void ZCdaSoundInstance::Destroy() {
  // The section plays on; it no longer belongs to this object, which is
  // free for another entry.
  if (m_device->GetCurrentInstance() == this) m_device->ForgetInstance();
  // The object stays in the device's array; an empty m_entry is what lets Play hand it out again.
  m_entry.Release();
}

HRESULT ZCdaSoundInstance::Play() { return m_device->PlayTrack(this); }

HRESULT ZCdaSoundInstance::Stop() { return m_device->StopTrack(this); }

bool ZCdaSoundInstance::IsPlaying() {
  return m_device->GetCurrentInstance() == this && m_device->IsPlaying();
}
