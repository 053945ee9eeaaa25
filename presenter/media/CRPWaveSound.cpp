/*
 * Drives the program's single sound-output device from script messages. OPENDEVICE finds a format
 * the device accepts and opens it, asking the user to retry or quit when it cannot. The volume
 * messages and FADESOUND write the packed two-channel volume word; a fade moves it in steps on
 * each Update while the object is on the update list. Pause and resume calls nest through a
 * counter: the first pause suspends the device and the last resume brings it back. CloseDevice
 * also ends a running fade.
 */
#include "CRPWaveSound.h"

#include <algorithm>

#include "CRPErrorManager.h"
#include "CRPRegistry.h"
#include "RPSoundIds.h"
#include "StringTable.h"
#include "WaveDecoders.h"

namespace {

// A volume half in whole percent.
int64_t Percent(uint32_t half) { return static_cast<int64_t>(half) * 100 / 65535; }

// Inverse of Percent, clamped to 0..65535: 50 gives 50*65535/100 = 32767, and 150 gives 65535.
uint32_t HalfOf(int64_t percent) { return static_cast<uint32_t>(std::clamp<int64_t>(percent * 65535 / 100, 0, 65535)); }

// Packs two halves into the device volume word, high half first; StartFade puts the left result in
// the high half and the right one in the low half.
uint32_t Word(uint32_t high, uint32_t low) { return (high << 16) | low; }

}  // namespace

CRPWaveSound::CRPWaveSound() {
  m_kind = kKindWaveSound;
  m_id = kIdWaveSound;
  m_locked = true;
  m_active = m_savedActive = 1;
}

CRPWaveSound::~CRPWaveSound() { CloseDevice(); }

CRPWaveSound* CRPWaveSound::Find() {
  CRPObject* object = GetObjectById(kIdWaveSound, nullptr);
  // The kind is checked before the cast, so another kind of object holding this id yields null.
  return object != nullptr && object->m_kind == kKindWaveSound ? dynamic_cast<CRPWaveSound*>(object) : nullptr;
}

bool CRPWaveSound::OpenDevice(uint32_t rate, int32_t bits, int32_t channels) {
  WAVEFORMATEX format = MakePcmFormat(rate, static_cast<uint16_t>(bits), static_cast<uint16_t>(channels));
  // Each refusal simplifies one step: 16-bit stereo becomes 16-bit mono, then 8-bit stereo, then
  // 8-bit mono. The user is asked only after 8-bit mono is refused.
  while (!CWaveOutDevice::IsFormatSupported(format)) {
    if (channels >= 2) {
      channels = 1;
    } else if (bits > 8) {
      channels = 2;
      bits -= 8;
    } else {
      // Not even 8-bit mono: the program may go on without sound.
      if (CRPErrorManager::ShowMessage(kMbYesNo | kMbIconQuestion, kStrSoundCardProblem, kStrErreur) == kIdNo)
        QuitApplication(0);
      return false;
    }
    format = MakePcmFormat(rate, static_cast<uint16_t>(bits), static_cast<uint16_t>(channels));
  }
  // Creation is tried again for as long as the user answers Retry; any other answer quits and
  // leaves the device closed.
  while (!m_open) {
    m_device = CWaveOutDevice::Create(format, 10);
    if (m_device) {
      m_open = true;
      // The volume found at open is the reference that fades scale by percentage.
      m_normalVolume = m_device->GetVolume();
      BuildDelta8Tables();
      break;
    }
    if (CRPErrorManager::ShowMessage(kMbRetryCancel | kMbIconExclamation, kStrSoundDeviceBusy, kStrErreur) !=
        kIdRetry) {
      QuitApplication(0);
      break;
    }
  }
  return m_open;
}

void CRPWaveSound::CloseDevice() {
  if (m_device) m_device->Close();
  m_device.reset();
  m_open = false;
  if (m_fadeActive) {
    m_fadeActive = false;
    RemoveFromUpdateList(this);
  }
}

void CRPWaveSound::SetBothHalves(uint32_t half) {
  if (m_device) m_device->SetVolume(Word(half, half));
}

void CRPWaveSound::ReceiveMessage(const CMessageRecord& msg) {
  CRPInstancGrp* context = VariableContext();
  switch (msg.m_id) {
    case SoundMsg::kOpenDevice: {
      // An open device is closed first, so OPENDEVICE also reopens the device with a new format.
      if (m_open) CloseDevice();
      const int32_t packed = msg.GetLong1(0, context);
      const int32_t rate = msg.GetLong2(0, context);
      // The first long packs bits in its low 16 bits and channels in its high 16 bits: 0x00020010
      // asks for 16-bit stereo. Either parameter at -1 opens 22050 Hz 16-bit mono instead.
      if (packed != -1 && rate != -1)
        OpenDevice(static_cast<uint32_t>(rate), packed & 0xFFFF, static_cast<int32_t>(static_cast<uint32_t>(packed) >> 16));
      else
        OpenDevice(22050, 16, 1);
      break;
    }
    case SoundMsg::kCloseDevice:
      CloseDevice();
      break;
    case SoundMsg::kSetVolume: {
      // The percentage is clamped to 0..100 and scaled to a half, which is set on both channels:
      // 50 gives 32767.
      const int32_t v = std::clamp(msg.GetLong1(0, context), 0, 100);
      SetBothHalves(static_cast<uint32_t>(v) * 65535 / 100);
      break;
    }
    case SoundMsg::kVolumeMini:
      SetBothHalves(13107);
      break;
    case SoundMsg::kVolumeNormal:
      SetBothHalves(32767);
      break;
    case SoundMsg::kVolumeMaxi:
      SetBothHalves(65535);
      break;
    case SoundMsg::kFadeSound:
      // Left percent, right percent and duration in milliseconds, each read as the first long of
      // parameters 0, 1 and 2.
      StartFade(msg.GetLong1(0, context), msg.GetLong1(1, context), msg.GetLong1(2, context));
      break;
    case SoundMsg::kPause:
      OnAppDeactivate();
      break;
    case SoundMsg::kResume:
      OnAppActivate();
      break;
    default:
      break;
  }
}

void CRPWaveSound::StartFade(int32_t leftPercent, int32_t rightPercent, int32_t duration) {
  if (!m_device) return;
  m_fadeFrom = m_device->GetVolume();
  // Targets are percentages of the normal volume, not of the maximum. A normal half of 65535
  // (100%) with leftPercent 50 gives 32767. A normal half of 32767 reads as 49% (Percent rounds
  // down), so 50 gives 24%, a half of 15728.
  const uint32_t high = HalfOf(Percent(m_normalVolume >> 16) * leftPercent / 100);
  const uint32_t low = HalfOf(Percent(m_normalVolume & 0xFFFF) * rightPercent / 100);
  m_fadeTo = Word(high, low);
  m_fadeCurrent = m_fadeFrom;
  if (duration <= 0) {
    // Nothing to spread over time: the target at once.
    m_device->SetVolume(m_fadeTo);
    m_fadeCurrent = m_fadeTo;
    if (m_fadeActive) RemoveFromUpdateList(this);
    m_fadeActive = false;
    return;
  }
  CRPRegistry* registry = CRPRegistry::Current();
  m_fadeStart = registry ? registry->GetTickTime() : 0;
  m_fadeDuration = duration;
  m_fadeActive = true;
  AddToUpdateList(this);
}

void CRPWaveSound::Update() {
  if (!m_fadeActive) return;
  CRPRegistry* registry = CRPRegistry::Current();
  // Taking the difference as unsigned 32-bit keeps it right when the tick counter wraps between
  // start and now.
  const int64_t elapsed = static_cast<uint32_t>((registry ? registry->GetTickTime() : 0) - m_fadeStart);
  // The fade ends once the elapsed time passes the duration, or at once when the device is gone;
  // either way it lands exactly on the target.
  if (!m_device || m_fadeDuration < elapsed) {
    if (m_device) m_device->SetVolume(m_fadeTo);
    m_fadeCurrent = m_fadeTo;
    m_fadeActive = false;
    RemoveFromUpdateList(this);
    return;
  }
  const auto step = [&](uint32_t from, uint32_t to) {
    const int64_t s = Percent(from);
    const int64_t t = Percent(to);
    // Interpolation is linear in percent for each half: going from 100% to 0% over 1000 ms,
    // elapsed 250 gives 75%, a half of 49151.
    return HalfOf(s + (t - s) * elapsed / m_fadeDuration);
  };
  m_fadeCurrent = Word(step(m_fadeFrom >> 16, m_fadeTo >> 16), step(m_fadeFrom & 0xFFFF, m_fadeTo & 0xFFFF));
  m_device->SetVolume(m_fadeCurrent);
}

void CRPWaveSound::OnAppDeactivate() {
  // A call made while OnAppActivate is still in its resume loop is ignored, so the count cannot
  // change under it.
  if (m_resuming) return;
  ++m_pauseCount;
  // Pauses nest; only the first one suspends the device, and only when a device is open.
  if (m_pauseCount == 1 && m_open) m_device->Suspend();
}

void CRPWaveSound::OnAppActivate() {
  if (m_resuming || m_pauseCount == 0) return;
  // Only the resume that brings the count back to 0 touches the device.
  if (--m_pauseCount > 0) return;
  if (!m_open) return;
  m_resuming = true;
  while (!m_device->Resume()) {
    // Giving up ends the program as a failure.
    if (CRPErrorManager::ShowMessage(kMbRetryCancel | kMbIconExclamation, kStrSoundDeviceBusy, kStrErreur) !=
        kIdRetry) {
      QuitApplication(0);
      break;
    }
  }
  m_pauseCount = 0;
  m_resuming = false;
  // After the device resumes, its volume is read again as the fade reference.
  m_normalVolume = m_device->GetVolume();
}
