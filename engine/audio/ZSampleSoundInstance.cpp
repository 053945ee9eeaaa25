/*
 * Sound instances handed out by the sample players. Each binds a player, a channel id and a
 * sample, and finds its sound by asking the player for the channel with that id, so an instance
 * whose channel was given to another sound finds nothing. The shared base handles play, stop and
 * teardown. The 2D kind maps a fixed set of properties onto the channel and scales volume by the
 * player's volume. The 3D kind also reads and writes the channel's DirectSound 3D parameters and
 * can pause and resume. Once DetachPlayer clears the player, the lookups find no channel and calls
 * fail.
 */
#include "ZSampleSoundInstance.h"

#include "ZSampleChannel.h"
#include "ZSamplePlayerDS.h"

// --- shared ------------------------------------------------------------------

void ZSampleSoundInstance::Bind(ZSamplePlayerDS* player, uint32_t id, ZSampleData* sample) {
  m_player = player;
  m_id = id;
  m_sample = sample;
}

void ZSampleSoundInstance::Destroy() {
  // The player removes the instance from its list before the object is freed. Without a player
  // there is no list to leave.
  if (m_player) m_player->RemoveInstance(this);
  delete this;
}

ZSampleChannel* ZSampleSoundInstance::Channel() const {
  // The channel is looked up by id on every call rather than stored. A channel taken over by
  // another sound carries a new id and is never mistaken for this one.
  return m_player ? m_player->FindChannel(m_id) : nullptr;
}

ZSampleChannel* ZSampleSoundInstance::ActiveChannel() const {
  ZSampleChannel* channel = Channel();
  return channel && channel->IsPlaying() ? channel : nullptr;
}

HRESULT ZSampleSoundInstance::Play() {
  if (!m_player) return E_FAIL;
  // When the sound is already playing or paused, Play succeeds without doing anything. Otherwise
  // the player's Restart is asked to start it again.
  if (ActiveChannel()) return 0;
  return m_player->Restart(this);
}

HRESULT ZSampleSoundInstance::Stop() {
  if (!m_player) return E_FAIL;
  ZSampleChannel* channel = ActiveChannel();
  // Stopping a sound that no longer plays fails rather than succeeding silently.
  if (!channel) return E_FAIL;
  channel->Stop();
  return 0;
}

bool ZSampleSoundInstance::IsPlaying() { return m_player && ActiveChannel(); }

// --- 2D ----------------------------------------------------------------------

HRESULT ZSample2DSoundInstance::Pause() { return m_player ? E_NOTIMPL : E_FAIL; }

// Both Pause and Resume answer E_NOTIMPL while a player exists and E_FAIL once it has gone.
HRESULT ZSample2DSoundInstance::Resume() { return m_player ? E_NOTIMPL : E_FAIL; }

bool ZSample2DSoundInstance::IsPropertySupported(int32_t id) {
  if (!m_player) return false;
  switch (id) {
    case kSoundPropertyVolume:
    case kSoundPropertyFrequency:
    case kSoundPropertyPosition:
    case kSoundPropertyPan:
    case kSoundPropertyBaseFrequency:
      return true;
    default:
      return false;
  }
}

HRESULT ZSample2DSoundInstance::SetVectorProperty(int32_t id, const ZVector3* value) {
  // Uses Channel(), not ActiveChannel(), so a position can be set on a stopped channel that still
  // carries this id. Update only applies it while the channel plays.
  if (!m_player || id != kSoundPropertyPosition) return E_FAIL;
  if (!value) return E_POINTER;
  ZSampleChannel* channel = Channel();
  return channel ? channel->SetPosition(*value) : E_FAIL;
}

HRESULT ZSample2DSoundInstance::SetFloatProperty(int32_t id, float value) {
  if (!m_player) return E_FAIL;
  if (id != kSoundPropertyVolume && id != kSoundPropertyPan) return E_FAIL;
  ZSampleChannel* channel = ActiveChannel();
  if (!channel) return E_FAIL;
  // Volume is scaled by the player's volume, as AfterStart does, and GetFloatProperty returns the
  // scaled value. Example: setting 0.5 with a player volume of 0.8 reads back as 0.4.
  if (id == kSoundPropertyVolume) return channel->SetVolume(value * m_player->GetVolume());
  return channel->SetPan(value);
}

HRESULT ZSample2DSoundInstance::SetIntProperty(int32_t id, int32_t value) {
  if (!m_player || id != kSoundPropertyFrequency) return E_FAIL;
  ZSampleChannel* channel = ActiveChannel();
  return channel ? channel->SetFrequency(value) : E_FAIL;
}

// No vector can be read back from a 2D sound.
HRESULT ZSample2DSoundInstance::GetVectorProperty(int32_t, ZVector3*) { return E_FAIL; }

HRESULT ZSample2DSoundInstance::GetFloatProperty(int32_t id, float* out) {
  if (!m_player) return E_FAIL;
  if (id != kSoundPropertyVolume && id != kSoundPropertyPan) return E_FAIL;
  if (!out) return E_POINTER;
  ZSampleChannel* channel = ActiveChannel();
  if (!channel) return E_FAIL;
  *out = id == kSoundPropertyVolume ? channel->GetVolume() : channel->GetPan();
  return 0;
}

HRESULT ZSample2DSoundInstance::GetIntProperty(int32_t id, int32_t* out) {
  if (!m_player) return E_FAIL;
  if (id != kSoundPropertyFrequency && id != kSoundPropertyBaseFrequency) return E_FAIL;
  if (!out) return E_POINTER;
  if (id == kSoundPropertyFrequency) {
    ZSampleChannel* channel = ActiveChannel();
    if (!channel) return E_FAIL;
    *out = channel->GetFrequency();
    return 0;
  }
  // Base frequency only needs the channel to still carry this id, not to be playing. It reports
  // the sample's stored frequency, not the randomised frequency the channel was given.
  if (!Channel() || !m_sample) return E_FAIL;
  *out = m_sample->GetFrequency();
  return 0;
}

// --- 3D ----------------------------------------------------------------------

namespace {

// Unchecked downcast. It takes the channel to be a ZSampleChannelDS3D, which is the type
// ZSamplePlayerDS3D::MakeChannel creates.
ZSampleChannelDS3D* Channel3D(ZSampleChannel* channel) {
  return static_cast<ZSampleChannelDS3D*>(channel);
}

}  // namespace

HRESULT ZSample3DSoundInstance::Pause() {
  // Uses Channel() rather than ActiveChannel(), so a channel that is already paused can still be
  // found again for Resume.
  ZSampleChannel* channel = Channel();
  if (!channel) return E_FAIL;
  return channel->Pause() ? 0 : 1;
}

HRESULT ZSample3DSoundInstance::Resume() {
  ZSampleChannel* channel = Channel();
  if (!channel) return E_FAIL;
  return channel->Resume() ? 0 : 1;
}

bool ZSample3DSoundInstance::IsPropertySupported(int32_t id) {
  if (!m_player) return false;
  return (id >= kSoundPropertyVolume && id <= kSoundPropertyVelocity) ||
         (id >= kSoundPropertyConeOrientation && id <= kSoundPropertyBaseFrequency);
}

HRESULT ZSample3DSoundInstance::SetVectorProperty(int32_t id, const ZVector3* value) {
  ZSampleChannel* channel = Channel();
  if (!channel) return E_FAIL;
  if (!value) return E_POINTER;
  switch (id) {
    case kSoundPropertyPosition:
      return channel->SetPosition(*value);
    case kSoundPropertyVelocity:
      return Channel3D(channel)->SetVelocity(*value);
    case kSoundPropertyConeOrientation:
      return Channel3D(channel)->SetConeOrientation(*value);
    default:
      return E_FAIL;
  }
}

HRESULT ZSample3DSoundInstance::SetFloatProperty(int32_t id, float value) {
  ZSampleChannel* channel = Channel();
  // Volume and 3D volume both set the channel volume directly. Unlike the 2D kind, it is not
  // scaled by the player's volume.
  if (!channel || (id != kSoundPropertyVolume && id != kSoundPropertyVolume3D)) return E_FAIL;
  return channel->SetVolume(value);
}

HRESULT ZSample3DSoundInstance::SetIntProperty(int32_t id, int32_t value) {
  ZSampleChannel* channel = Channel();
  if (!channel) return E_FAIL;
  // The cone angles are set as a pair, so the angle not being changed is read from the current
  // parameters. Example: setting the inside angle to 90 keeps the outside angle already stored.
  const DS3DBUFFER& params = Channel3D(channel)->GetParameters();
  switch (id) {
    case kSoundPropertyFrequency:
      return channel->SetFrequency(value);
    case kSoundPropertyConeInsideAngle:
      return Channel3D(channel)->SetConeAngles(static_cast<uint32_t>(value),
                                              params.dwOutsideConeAngle);
    case kSoundPropertyConeOutsideAngle:
      return Channel3D(channel)->SetConeAngles(params.dwInsideConeAngle,
                                              static_cast<uint32_t>(value));
    default:
      return E_FAIL;
  }
}

HRESULT ZSample3DSoundInstance::GetVectorProperty(int32_t id, ZVector3* out) {
  ZSampleChannel* channel = Channel();
  if (!channel) return E_FAIL;
  if (!out) return E_POINTER;
  // Each vector is copied component by component from the channel's DS3DBUFFER parameters into the
  // engine vector.
  const DS3DBUFFER& params = Channel3D(channel)->GetParameters();
  switch (id) {
    case kSoundPropertyPosition:
      out->Set(params.vPosition.x, params.vPosition.y, params.vPosition.z);
      return 0;
    case kSoundPropertyVelocity:
      out->Set(params.vVelocity.x, params.vVelocity.y, params.vVelocity.z);
      return 0;
    case kSoundPropertyConeOrientation:
      out->Set(params.vConeOrientation.x, params.vConeOrientation.y, params.vConeOrientation.z);
      return 0;
    default:
      return E_FAIL;
  }
}

HRESULT ZSample3DSoundInstance::GetFloatProperty(int32_t id, float* out) {
  ZSampleChannel* channel = Channel();
  if (!channel || (id != kSoundPropertyVolume && id != kSoundPropertyVolume3D)) return E_FAIL;
  if (!out) return E_POINTER;
  *out = channel->GetVolume();
  return 0;
}

HRESULT ZSample3DSoundInstance::GetIntProperty(int32_t id, int32_t* out) {
  ZSampleChannel* channel = Channel();
  if (!channel) return E_FAIL;
  if (!out) return E_POINTER;
  const DS3DBUFFER& params = Channel3D(channel)->GetParameters();
  switch (id) {
    case kSoundPropertyFrequency:
      *out = channel->GetFrequency();
      return 0;
    case kSoundPropertyConeInsideAngle:
      *out = static_cast<int32_t>(params.dwInsideConeAngle);
      return 0;
    case kSoundPropertyConeOutsideAngle:
      *out = static_cast<int32_t>(params.dwOutsideConeAngle);
      return 0;
    case kSoundPropertyBaseFrequency:
      // Fails once DropSample has released the sample.
      if (!m_sample) return E_FAIL;
      *out = m_sample->GetFrequency();
      return 0;
    default:
      return E_FAIL;
  }
}
