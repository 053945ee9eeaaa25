/*
 * Plays one sound file. Init(0) builds a CPlayWave for the open wave device. START starts it,
 * blocks the sending script and puts the object on the update list; Update then ticks it until it
 * ends, and EndPlay releases the sender and leaves the list. STOP asks the sound to stop but keeps
 * the object running until Update sees the end, with m_stopPending marking that window. A START or
 * file change arriving in that window is requeued as a copy for a later tick.
 */
#include "CRPPlayWave.h"

#include "CRPRegistry.h"
#include "CRPWaveSound.h"
#include "NameServices.h"
#include "RPSoundIds.h"
#include "RPStrings.h"
#include "ValueTypes.h"

CRPPlayWave::CRPPlayWave() { m_kind = kKindPlayWave; }

CRPPlayWave::~CRPPlayWave() {
  m_sound.reset();
  // Releases a sender blocked by START and leaves the update list, even when the object is
  // destroyed mid-play.
  Unblock();
  RemoveFromUpdateList(this);
}

void CRPPlayWave::Init(int32_t flag) {
  if (flag == 0) {
    m_loaded = false;
    LoadSound();
  }
  CRPObject::Init(flag);
}

void CRPPlayWave::LoadSound() {
  m_sound.reset();
  m_loaded = false;
  if (m_fileName.empty() || m_fileName == "#") return;
  const std::string name = MapFileName(m_fileName);
  CRPWaveSound* device = CRPWaveSound::Find();
  if (device == nullptr || !device->IsOpen()) return;
  // Volume in percent becomes a scale factor: 100 gives 1.0 and 50 gives 0.5.
  m_sound = std::make_unique<CPlayWave>(name, device->GetDevice(), static_cast<float>(m_volume) * 0.01f,
                                        m_memory != 0);
  // An invalid sound stays in m_sound, but m_loaded stays false, and every play path checks
  // m_loaded first.
  if (!m_sound->IsValid()) return;
  m_loaded = true;
  if (m_loop != 0) m_sound->EnableLoop();
}

uint32_t CRPPlayWave::MsUntilDue(uint32_t /*now*/) const {
  if (!m_loaded || !m_running || !m_sound) return kNeverDue;
  // Due at once while a start is pending, otherwise every kPollMs; when idle or unloaded it is
  // never due.
  return m_sound->IsStartPending() ? 0 : kPollMs;
}

void CRPPlayWave::Update() {
  // Guards against a nested call while an Update is in progress.
  if (m_inUpdate) return;
  m_inUpdate = true;
  if (m_loaded && m_running && m_sound) {
    if (m_sound->HasEnded()) {
      m_sound->Release();
      EndPlay();
    } else {
      m_sound->Update();
      // A sound that stops playing without reporting its end also ends the play; otherwise
      // m_waiting follows the pending start.
      if (!m_sound->IsPlaying()) EndPlay();
      else m_waiting = m_sound->IsStartPending();
    }
  }
  m_inUpdate = false;
}

void CRPPlayWave::EndPlay() {
  // Never goes below 0.
  if (m_playCount > 0) --m_playCount;
  m_running = false;
  m_waiting = false;
  Unblock();
  RemoveFromUpdateList(this);
  // Clearing the stop lets a START that was requeued during the stop run normally on its next
  // tick.
  m_stopPending = false;
}

void CRPPlayWave::Requeue(const CMessageRecord& msg, int32_t id) {
  std::unique_ptr<CMessageRecord> copy = msg.Clone();
  copy->m_id = id;
  QueueMsg(std::move(copy));
}

void CRPPlayWave::Start(const CMessageRecord& msg) {
  // A START during a stop in progress is sent again, so that it runs after the stop has ended.
  if (m_running && m_stopPending) {
    // After the stop has run its course.
    Requeue(msg, msg.m_id);
    return;
  }
  // A sound built for a device that has since been closed or replaced is
  // built again for the device now open.
  CRPWaveSound* waveSound = CRPWaveSound::Find();
  // Rebuilt only while idle, so a playing sound is never replaced under itself.
  if (!m_running && m_loaded && m_sound && waveSound != nullptr && m_sound->GetDevice() != waveSound->GetDevice())
    LoadSound();
  // Counts the start before trying it; only the first (before == 0) can start, and a refused start
  // is undone in the else branch, so a second START while playing changes nothing.
  const int16_t before = m_playCount++;
  bool runs = false;
  if (before == 0 && m_loaded && m_sound) {
    // A sound already waiting on its pending start counts as started without calling Start again.
    if (m_waiting) runs = true;
    else runs = m_sound->Start(0);
  }
  if (runs) {
    m_running = true;
    Block(msg);
    AddToUpdateList(this);
  } else {
    --m_playCount;
  }
  m_stopPending = false;
}

void CRPPlayWave::Stop() {
  if (m_running) m_stopPending = true;
  // m_running stays true after the stop, so Update keeps polling until the sound reports its end
  // and EndPlay clears the state.
  if (m_loaded && m_sound && (m_running || m_waiting)) {
    m_sound->Stop();
    m_running = true;
    m_waiting = false;
    AddToUpdateList(this);
  }
}

void CRPPlayWave::ChangeFile(const CMessageRecord& msg) {
  const std::optional<std::string> name = msg.GetString1(0, VariableContext());
  if (!name) return;
  if (m_running) {
    // The same name while playing, compared ignoring case, changes nothing.
    if (EqualsNoCase(*name, m_fileName)) return;
    // Stop first; the change comes back after the stop.
    if (!m_stopPending) Requeue(msg, SoundMsg::kStop);
    m_stopPending = true;
    m_restartAfterChange = true;
    Requeue(msg, msg.m_id);
    return;
  }
  if (!name->empty() && *name != "#") {
    m_fileName = *name;
    m_sound.reset();
    // Init(0) rebuilds the sound under the new name.
    Init(0);
    // A change that stopped a playing sound starts the new one (the end of
    // that play has cleared the stop by now).
    if (m_stopPending || m_restartAfterChange) Requeue(msg, SoundMsg::kStart);
  } else {
    // An empty or "#" name leaves the object with no sound.
    m_fileName.clear();
    m_sound.reset();
    m_loaded = false;
  }
  m_stopPending = false;
  m_restartAfterChange = false;
}

void CRPPlayWave::ReceiveMessage(const CMessageRecord& msg) {
  CRPInstancGrp* context = VariableContext();
  switch (msg.m_id) {
    case SoundMsg::kStart:
      Start(msg);
      break;
    case SoundMsg::kStop:
      Stop();
      break;
    case SoundMsg::kSetVolume:
      if (m_loaded && m_sound) m_sound->SetVolume(msg.GetLong1(0, context));
      break;
    case SoundMsg::kSetPan:
      if (m_loaded && m_sound) m_sound->SetPan(msg.GetLong1(0, context));
      break;
    case SoundMsg::kSetFileName:
    case SoundMsg::kSetFileNameFromVar:
      ChangeFile(msg);
      break;
    case SoundMsg::kSetFadeZone:
      // Parameters 0 to 3 are stored as given, with no checks.
      for (int i = 0; i < 4; ++i) m_fadeZone[i] = msg.GetLong1(i, context);
      break;
    default:
      CRPObject::ReceiveMessage(msg);
      break;
  }
}

// ---- Parameter block and factory ----------------------------------------------

CRPPlayWaveParam::CRPPlayWaveParam() : CRPObjectParam(std::make_unique<CRPPlayWave>()) {
  CRPPlayWave* t = Wave();
  AddField("filename", &t->m_fileName, &m_fileNameSlot, kTypeString);
  AddField("memory", &t->m_memory, &m_memorySlot, kTypeBool);
  AddField("loop", &t->m_loop, &m_loopSlot, kTypeBool);
  AddField("volume", &t->m_volume, &m_volumeSlot, kTypeLong);
}

CRPObject* CRPPlayWaveParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                          CRPInstancGrp* group) {
  // Parameters are copied before Init(0), so the sound is built with the copied file, volume,
  // memory and loop.
  auto* object = new CRPPlayWave();
  CopyParameters(*object, xOffset, yOffset, parameters, group);
  object->Init(0);
  return object;
}

void CRPPlayWaveParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                      const CParamBlock* parameters, CRPInstancGrp* group) {
  CRPObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  auto& wave = static_cast<CRPPlayWave&>(object);
  const CRPPlayWave* t = Wave();
  wave.m_fileName = CopyTextField(m_fileNameSlot, parameters, t->m_fileName);
  // The number fields accept Char, Short, Long and Bool; the type error
  // names Bool for all three.
  wave.m_memory = static_cast<uint8_t>(CopyNumberField(m_memorySlot, kTypeBool, parameters, t->m_memory));
  wave.m_loop = static_cast<uint8_t>(CopyNumberField(m_loopSlot, kTypeBool, parameters, t->m_loop));
  // The volume keeps the whole number, while memory and loop are narrowed to a byte.
  wave.m_volume = CopyNumberField(m_volumeSlot, kTypeBool, parameters, t->m_volume);
}

std::unique_ptr<CRPObjectParam> CInterpRPPlayWave::CreateParamBlock() { return std::make_unique<CRPPlayWaveParam>(); }

void RegisterSoundObjectFactories(CObjectFactoryList& list) { list.Register(std::make_unique<CInterpRPPlayWave>()); }
