/*
 * Implements a sample channel: one DirectSound secondary buffer holding one sample's PCM data,
 * with play, stop and a counted pause. Load runs a fixed sequence of hooks (BeforeLoad,
 * BufferFlags, AfterCreate, AfterFill) that the 2D and 3D channels override, and Play adds
 * BeforeStart. The 3D channel keeps its parameters in m_params so they can be set before a buffer
 * exists and applied in one call once it does.
 */
#include "ZSampleChannel.h"

#include <cstring>

#include "ZAudioHelpers.h"
#include "ZLinearVolConvert.h"
#include "ZuvLog.h"

namespace {

// The buffer sizes DirectSound accepts.
constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

}  // namespace

ZSampleChannel::~ZSampleChannel() = default;

uint32_t ZSampleChannel::GetPriority() const {
  return m_sample ? static_cast<uint32_t>(m_sample->GetPriority()) : kNoSamplePriority;
}

bool ZSampleChannel::IsPlaying() {
  // A paused channel counts as playing, even though its buffer is stopped. IsFree therefore keeps
  // it, and Stop can still end it.
  if (m_pauseCount > 0) return true;
  if (!m_buffer) return false;
  DWORD status = 0;
  return SUCCEEDED(m_buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

bool ZSampleChannel::IsFree() { return !m_sample || !IsPlaying(); }

int32_t ZSampleChannel::ToMillibels(float volume) const {
  // Out-of-range volumes skip the table: above 1.0 gives 0 mB, below 0.0 gives -10000 mB, and a
  // missing table also gives -10000. With the 100-entry table, 0.5 picks entry trunc(99 x 0.5) =
  // 49, which is -604 mB.
  if (volume > 1.0f) return DSBVOLUME_MAX;
  if (volume < 0.0f) return DSBVOLUME_MIN;
  return m_output.volumeTable ? m_output.volumeTable->GetLinearVol(volume) : DSBVOLUME_MIN;
}

HRESULT ZSampleChannel::SetVolume(float volume) {
  if (!m_buffer) return E_FAIL;
  return m_buffer->SetVolume(ToMillibels(volume));
}

float ZSampleChannel::GetVolume() {
  LONG millibels = DSBVOLUME_MIN;
  if (!m_buffer || FAILED(m_buffer->GetVolume(&millibels))) return 0.0f;
  // This is a linear map of -10000..0 mB onto 0.0..1.0, not the inverse of the table: -604 mB
  // reads back as 0.9396.
  return static_cast<float>(millibels + 10000) * 0.0001f;
}

HRESULT ZSampleChannel::SetFrequency(int32_t frequency) {
  if (!m_buffer) return E_FAIL;
  return m_buffer->SetFrequency(static_cast<DWORD>(frequency));
}

int32_t ZSampleChannel::GetFrequency() {
  DWORD frequency = 0;
  if (!m_buffer || FAILED(m_buffer->GetFrequency(&frequency))) return 0;
  return static_cast<int32_t>(frequency);
}

void ZSampleChannel::ReleaseBuffer() { m_buffer.Release(); }

bool ZSampleChannel::Load(ZSampleData* sample) {
  // Stopping forgets the channel's own sample, which may be this one.
  ZuvPtr<ZSampleData> keep(sample);
  // A paused channel is stopped too, since IsPlaying counts it. The old buffer is released even
  // when the new sample then fails.
  if (IsPlaying()) Stop();
  ReleaseBuffer();
  BeforeLoad();
  if (!sample) return false;
  const uint32_t size = sample->GetDataSize();
  const uint8_t* bytes = sample->GetDataBytes();
  if (!bytes || size < kMinBufferBytes || size > kMaxBufferBytes) return false;

  const WORD channels = sample->GetChannels();
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = static_cast<DWORD>(sample->GetFrequency());
  format.wBitsPerSample = 16;
  // Always 16-bit PCM at 2 bytes per channel per frame, so stereo at 22050 Hz gives block align 4
  // and 88200 bytes per second.
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = BufferFlags();
  desc.dwBufferBytes = size;
  desc.lpwfxFormat = &format;

  if (!m_output.directSound ||
      FAILED(m_output.directSound->CreateSoundBuffer(&desc, &m_buffer, nullptr)) || !m_buffer) {
    // Only 2D buffer failures are logged; a 3D creation failure returns false without a log line.
    if (!(BufferFlags() & DSBCAPS_CTRL3D))
      LogErrorStream() << "Error creating sound buffer - samp chan 2D\n";
    m_buffer.Release();
    return false;
  }
  if (!AfterCreate()) {
    ReleaseBuffer();
    return false;
  }
  void* block = nullptr;
  DWORD blockBytes = 0;
  if (FAILED(m_buffer->Lock(0, size, &block, &blockBytes, nullptr, nullptr,
                            DSBLOCK_ENTIREBUFFER)) ||
      !block) {
    ReleaseBuffer();
    return false;
  }
  std::memcpy(block, bytes, blockBytes < size ? blockBytes : size);
  m_buffer->Unlock(block, blockBytes, nullptr, 0);
  AfterFill(sample);
  // The sample is recorded only after every step succeeded; IsFree and GetPriority read it.
  m_sample = sample;
  return true;
}

bool ZSampleChannel::Play(ZSampleData* sample) {
  if (!Load(sample)) return false;
  m_pauseCount = 0;
  BeforeStart();
  // BeforeStart runs between load and start, so the 2D channel begins at minimum volume until its
  // volume is set.
  m_buffer->Play(0, 0, m_sample->IsLooping() ? DSBPLAY_LOOPING : 0);
  return true;
}

bool ZSampleChannel::Stop() {
  if (!IsPlaying()) return false;
  if (m_buffer) m_buffer->Stop();
  m_pauseCount = 0;
  DropPosition();
  m_sample.Release();
  return true;
}

bool ZSampleChannel::Pause() {
  if (m_pauseCount >= 1) {
    ++m_pauseCount;
    return true;
  }
  // Only a looping sample that is playing can be paused. A one-shot sample answers false and keeps
  // playing, and each further Pause only counts up.
  if (m_sample && m_sample->IsLooping() && IsPlaying()) {
    m_buffer->Stop();
    m_pauseCount = 1;
    return true;
  }
  return false;
}

bool ZSampleChannel::Resume() {
  if (m_pauseCount <= 0) return false;
  // The buffer restarts only when the last pause is undone. DirectSound's Stop keeps the play
  // cursor, so playback continues from where it stopped.
  if (--m_pauseCount == 0 && m_buffer && m_sample)
    m_buffer->Play(0, 0, m_sample->IsLooping() ? DSBPLAY_LOOPING : 0);
  return true;
}

void ZSampleChannel::Empty() {
  // Unlike Stop, this works on a channel in any state and always leaves it with no buffer, no
  // sample and no pause.
  if (IsPlaying() && m_buffer) m_buffer->Stop();
  ReleaseBuffer();
  m_sample.Release();
  DropPosition();
  m_pauseCount = 0;
}

// --- 2D ----------------------------------------------------------------------

DWORD ZSampleChannelDS2D::BufferFlags() const {
  return DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
}

void ZSampleChannelDS2D::BeforeStart() { m_buffer->SetVolume(DSBVOLUME_MIN); }

HRESULT ZSampleChannelDS2D::SetPan(float pan) {
  if (!m_buffer) return E_FAIL;
  // Pan -1.0..1.0 is scaled to -10000..10000 and clamped: 0.25 gives 2500, and 1.5 gives 15000,
  // which is clamped to 10000.
  int32_t value = ZuvAudioTrunc(static_cast<double>(pan) * 10000.0);
  if (value < DSBPAN_LEFT) value = DSBPAN_LEFT;
  if (value > DSBPAN_RIGHT) value = DSBPAN_RIGHT;
  return m_buffer->SetPan(value);
}

float ZSampleChannelDS2D::GetPan() {
  LONG pan = 0;
  if (!m_buffer || FAILED(m_buffer->GetPan(&pan))) return 0.0f;
  return static_cast<float>(pan) * 0.0001f;
}

HRESULT ZSampleChannelDS2D::SetPosition(const ZVector3& position) {
  m_position = position;
  return 0;
}

// --- 3D ----------------------------------------------------------------------

ZSampleChannelDS3D::ZSampleChannelDS3D(const ZSampleOutput& output) : ZSampleChannel(output) {
  std::memset(&m_params, 0, sizeof(m_params));
  m_params.dwSize = sizeof(DS3DBUFFER);
  m_params.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  m_params.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
  m_params.lConeOutsideVolume = DSBVOLUME_MIN;
  // Defaults before any sample loads: full cone, silence outside it, distances 1 to 1e9 and normal
  // 3D mode. AfterFill replaces the distances with the sample's.
  m_params.flMinDistance = 1.0f;
  m_params.flMaxDistance = 1.0e9f;
  m_params.dwMode = DS3DMODE_NORMAL;
}

// The 3D buffers carry a volume control as well, so that the volume of a 3D
// sound is the buffer's volume (the cone stays at 360 degrees, where an
// outside-cone volume would change nothing).
DWORD ZSampleChannelDS3D::BufferFlags() const {
  return DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
}

void ZSampleChannelDS3D::BeforeLoad() {
  // Cone angles are reset for each load, so angles set for one sample do not carry over; velocity
  // and cone orientation in m_params do carry over.
  m_params.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  m_params.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
}

bool ZSampleChannelDS3D::AfterCreate() {
  // A buffer without the 3D interface fails the load, and Load then releases it.
  return SUCCEEDED(m_buffer->QueryInterface(IID_IDirectSound3DBuffer,
                                            reinterpret_cast<void**>(&m_buffer3D))) &&
         m_buffer3D;
}

void ZSampleChannelDS3D::AfterFill(ZSampleData* sample) {
  m_params.flMaxDistance = sample->GetMaxDistance();
  m_params.flMinDistance = sample->GetMinDistance();
  // Every recorded parameter is applied in one call; afterwards the volume is set and the position
  // is put back to the origin.
  m_buffer3D->SetAllParameters(&m_params, DS3D_IMMEDIATE);
  SetVolume(sample->GetVolume());
  SetPosition(ZVector3(0.0f, 0.0f, 0.0f));
}

void ZSampleChannelDS3D::ReleaseBuffer() {
  m_buffer3D.Release();
  m_buffer.Release();
}

HRESULT ZSampleChannelDS3D::SetPosition(const ZVector3& position) {
  // Recorded before the buffer check, so GetPosition answers it even without a buffer. The next
  // load's AfterFill resets it to the origin.
  m_params.vPosition = {position.x, position.y, position.z};
  if (!m_buffer3D) return E_FAIL;
  return m_buffer3D->SetPosition(position.x, position.y, position.z, DS3D_IMMEDIATE);
}

HRESULT ZSampleChannelDS3D::GetPosition(ZVector3* out) {
  if (!out) return E_POINTER;
  out->Set(m_params.vPosition.x, m_params.vPosition.y, m_params.vPosition.z);
  return 0;
}

HRESULT ZSampleChannelDS3D::SetVelocity(const ZVector3& velocity) {
  m_params.vVelocity = {velocity.x, velocity.y, velocity.z};
  if (!m_buffer3D) return E_FAIL;
  return m_buffer3D->SetVelocity(velocity.x, velocity.y, velocity.z, DS3D_IMMEDIATE);
}

HRESULT ZSampleChannelDS3D::SetConeOrientation(const ZVector3& orientation) {
  m_params.vConeOrientation = {orientation.x, orientation.y, orientation.z};
  if (!m_buffer3D) return E_FAIL;
  return m_buffer3D->SetConeOrientation(orientation.x, orientation.y, orientation.z,
                                        DS3D_IMMEDIATE);
}

HRESULT ZSampleChannelDS3D::SetConeAngles(uint32_t inside, uint32_t outside) {
  m_params.dwInsideConeAngle = inside;
  m_params.dwOutsideConeAngle = outside;
  if (!m_buffer3D) return E_FAIL;
  return m_buffer3D->SetConeAngles(inside, outside, DS3D_IMMEDIATE);
}
