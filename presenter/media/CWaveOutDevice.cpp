/*
 * Mixes the sounds of up to kVoiceSlots voices into a ring of kRingBlocks output blocks, played
 * through the Windows waveOut functions. Each voice keeps the caller's sound blocks in a queue.
 * StartPlayback prefills the first kPrefill ring blocks; after that, each driver callback
 * (OnBlockDone) moves played blocks to the voice's finished list, mixes the next queued block into
 * the fill slot and marks that slot ready. WriteReadyBlocks, called from TakeFinished, hands the
 * ready slots to the driver. Voice and ring state is shared between callers and the callback and
 * is touched under the device lock, through Locked and ReadLocked. The order of use is Create,
 * CreateVoice, Enqueue, PlayVoice, then TakeFinished in a loop, then StopVoice, and DeleteVoice
 * once the voice is idle.
 */
#include "CWaveOutDevice.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "WaveMixers.h"

namespace {

// A ring index at or shortly before the finished index (the ring wraps).
bool AtOrBefore(int32_t ring, int32_t finished) {
  // Counts forward with wrap-around; the mask works as a modulo only for a power-of-two ring size.
  // With a ring of 8, ring 6 and finished 1 give (1 - 6) & 7 = 3, which is below 4, so the result
  // is true; ring 2 and finished 1 give 7, so false.
  return ((finished - ring) & (CWaveOutDevice::kRingBlocks - 1)) < CWaveOutDevice::kRingBlocks / 2;
}

// A volume half read from the driver, kept in whole percent.
uint32_t WholePercent(uint32_t half) { return half * 100 / 65535 * 65535 / 100; }

}  // namespace

WAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  // For 44100 Hz, 16 bits and 2 channels: nBlockAlign = 16 * 2 / 8 = 4 and nAvgBytesPerSec = 44100
  // * 2 * 2 = 176400.
  f.nBlockAlign = static_cast<WORD>(bits * channels / 8);
  f.nAvgBytesPerSec = static_cast<DWORD>(static_cast<uint64_t>(rate) * (bits / 8) * channels);
  return f;
}

std::unique_ptr<CSoundBlock> AllocSoundBlock(uint32_t size, uint8_t* outsideData) {
  auto block = std::make_unique<CSoundBlock>();
  block->size = size;
  if (outsideData != nullptr) {
    // The caller's buffer is only pointed to, and storage stays empty.
    block->data = outsideData;
  } else {
    block->storage = std::make_unique<uint8_t[]>(size);  // zero-filled
    block->data = block->storage.get();
  }
  return block;
}

void FreeSoundBlock(std::unique_ptr<CSoundBlock>& block) { block.reset(); }

// ---- CMixVoice -------------------------------------------------------------------

CMixVoice::CMixVoice(CWaveOutDevice* device, int32_t slot, const WAVEFORMATEX& format, uint32_t blockSize,
                     uint8_t selector)
    : m_device(device), m_slot(slot), m_format(format), m_blockSize(blockSize), m_selector(selector) {}

CMixVoice::~CMixVoice() {
  // Blocks still queued or finished when the voice is destroyed are deleted here. They came out of
  // unique_ptrs in Enqueue, so a plain delete matches their allocation.
  for (CSoundBlock* list : {m_queueHead, m_finishedHead}) {
    while (list != nullptr) {
      CSoundBlock* next = list->next;
      delete list;
      list = next;
    }
  }
}

bool CMixVoice::Enqueue(std::unique_ptr<CSoundBlock>& block) {
  // Only blocks of exactly the voice's block size are taken. On success the voice owns the block
  // and the caller's pointer is left empty; on failure it is left untouched.
  if (!block || block->size != m_blockSize) return false;
  m_device->Locked([&] {
    CSoundBlock* b = block.release();
    b->queued = true;
    b->ringIndex = -1;
    b->next = nullptr;
    if (m_queueTail != nullptr) m_queueTail->next = b;
    else m_queueHead = b;
    m_queueTail = b;
    ++m_unmixed;
    // A playing voice whose cursor ran dry gets a new cursor at its first unmixed block, but only
    // once more than kPrefill + 1 blocks wait unmixed. Until then the callback mixes nothing for
    // it.
    if (m_state == kPlaying && m_mixCursor == nullptr &&
        m_unmixed > static_cast<uint32_t>(CWaveOutDevice::kPrefill + 1))
      m_mixCursor = FirstUnmixed();
  });
  return true;
}

std::unique_ptr<CSoundBlock> CMixVoice::TakeFinished() {
  std::unique_ptr<CSoundBlock> taken;
  m_device->Locked([&] {
    // Ready ring slots are handed to the driver first, so a caller polling for finished blocks
    // also keeps the output fed. The oldest finished block then passes to the caller; the result
    // is null when no block has finished.
    m_device->WriteReadyBlocks();
    if (m_finishedHead == nullptr) return;
    CSoundBlock* b = m_finishedHead;
    m_finishedHead = b->next;
    if (m_finishedHead == nullptr) m_finishedTail = nullptr;
    b->next = nullptr;
    b->queued = false;
    taken.reset(b);
  });
  return taken;
}

void CMixVoice::SetVolume(uint32_t word) {
  // Whole percent, scaled to 0..128: 0xFFFF gives 100 and then 128, and 0x8000 gives 50 and then
  // 64. The high half sets the left level and the low half the right.
  const auto level = [](uint32_t half) { return static_cast<int32_t>(half * 100 / 65535 * 128 / 100); };
  m_device->Locked([&] {
    m_rightLevel = level(word & 0xFFFF);
    m_leftLevel = level(word >> 16);
    // The whole word is kept as well. A word of 0 makes MixInto skip this voice, and 0xFFFFFFFF
    // (mode -1) is passed on to MixBlock as its flag.
    m_volumeMode = static_cast<int32_t>(word);
  });
}

void CMixVoice::SetSilent(bool silent) {
  m_device->Locked([&] { m_silent = silent; });
}

int32_t CMixVoice::GetState() const { return m_device->ReadLocked(m_state); }
int32_t CMixVoice::GetLeftLevel() const { return m_device->ReadLocked(m_leftLevel); }
int32_t CMixVoice::GetRightLevel() const { return m_device->ReadLocked(m_rightLevel); }
int32_t CMixVoice::GetVolumeMode() const { return m_device->ReadLocked(m_volumeMode); }
uint32_t CMixVoice::GetUnmixedCount() const { return m_device->ReadLocked(m_unmixed); }

uint32_t CMixVoice::GetQueuedCount() const {
  uint32_t n = 0;
  m_device->Locked([&] {
    for (const CSoundBlock* b = m_queueHead; b != nullptr; b = b->next) ++n;
  });
  return n;
}

uint32_t CMixVoice::GetFinishedCount() const {
  uint32_t n = 0;
  m_device->Locked([&] {
    for (const CSoundBlock* b = m_finishedHead; b != nullptr; b = b->next) ++n;
  });
  return n;
}

bool CMixVoice::HasMixCursor() const { return m_device->ReadLocked(m_mixCursor) != nullptr; }

// Moves the queue head to the tail of the finished list. If the mix cursor pointed at it, the
// cursor moves past it. A head never mixed into the ring (ringIndex < 0) still comes off
// m_unmixed, so that count goes on covering only blocks that are still waiting.
void CMixVoice::FinishHead() {
  CSoundBlock* b = m_queueHead;
  if (b == nullptr) return;
  if (m_mixCursor == b) m_mixCursor = b->next;
  if (b->ringIndex < 0 && m_unmixed > 0) --m_unmixed;
  m_queueHead = b->next;
  if (m_queueHead == nullptr) m_queueTail = nullptr;
  b->next = nullptr;
  if (m_finishedTail != nullptr) m_finishedTail->next = b;
  else m_finishedHead = b;
  m_finishedTail = b;
}

CSoundBlock* CMixVoice::FirstUnmixed() const {
  CSoundBlock* b = m_queueHead;
  while (b != nullptr && b->ringIndex >= 0) b = b->next;
  return b;
}

// ---- CWaveOutDevice --------------------------------------------------------------

std::shared_ptr<CWaveOutDevice> CWaveOutDevice::Create(const WAVEFORMATEX& format, int32_t blocksPerSecond) {
  auto device = std::make_shared<CWaveOutDevice>(format, blocksPerSecond);
  if (!device->Open()) return nullptr;
  return device;
}

CWaveOutDevice::CWaveOutDevice(const WAVEFORMATEX& format, int32_t blocksPerSecond) : m_format(MakePcmFormat(22050, 16, 1)) {
  m_format.wFormatTag = format.wFormatTag;
  m_format.nChannels = format.nChannels;
  m_format.nSamplesPerSec = format.nSamplesPerSec;
  m_format.nAvgBytesPerSec = format.nAvgBytesPerSec;
  m_format.nBlockAlign = format.nBlockAlign;
  m_format.wBitsPerSample = format.wBitsPerSample;
  m_format.cbSize = 0;
  // 0.1 s of 16-bit mono 22050 Hz sound at ten blocks a second, rounded down
  // to 4 bytes, then scaled to the format.
  const int32_t perSecond = blocksPerSecond > 0 ? blocksPerSecond : 10;
  // With the default of ten blocks a second: 44100 / 10 = 4410, rounded down to 4408 bytes, or
  // 2204 frames of 16-bit mono. Stereo at 44100 Hz doubles this twice to 17632, and 8 bits then
  // halves it to 8816. Rates other than 11025 and 44100 keep the 22050 Hz size.
  uint32_t size = static_cast<uint32_t>(44100 / perSecond) & ~3u;
  if (m_format.nChannels == 2) size *= 2;
  if (m_format.nSamplesPerSec == 11025) size /= 2;
  else if (m_format.nSamplesPerSec == 44100) size *= 2;
  if (m_format.wBitsPerSample == 8) size /= 2;
  m_blockSize = size;
}

CWaveOutDevice::~CWaveOutDevice() {
  Close();
  for (auto& voice : m_voices) voice.reset();
}

bool CWaveOutDevice::IsFormatSupported(const WAVEFORMATEX& format) {
  const UINT devices = waveOutGetNumDevs();
  for (UINT id = 0; id < devices; ++id)
    if (waveOutOpen(nullptr, id, &format, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR) return true;
  return false;
}

int32_t CWaveOutDevice::Open() {
  if (m_state == kOpen) return 1;
  return OpenDevice();
}

int32_t CWaveOutDevice::OpenDevice() {
  // The first device that accepts the format.
  const UINT devices = waveOutGetNumDevs();
  UINT id = 0;
  while (id < devices && waveOutOpen(nullptr, id, &m_format, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) ++id;
  if (id >= devices) return 0;
  m_deviceId = id;

  HWAVEOUT handle = nullptr;
  if (waveOutOpen(&handle, id, &m_format, reinterpret_cast<DWORD_PTR>(&CWaveOutDevice::WaveOutProc),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    return 0;

  // The ring: every block prepared, zero-filled and marked done (nothing
  // mixed into it yet).
  int32_t prepared = 0;
  for (; prepared < kRingBlocks; ++prepared) {
    m_blocks[prepared].assign(m_blockSize, 0);
    WAVEHDR& h = m_headers[prepared];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(m_blocks[prepared].data());
    h.dwBufferLength = m_blockSize;
    if (waveOutPrepareHeader(handle, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) break;
  }
  if (prepared < kRingBlocks) {
    for (int32_t i = 0; i < prepared; ++i) waveOutUnprepareHeader(handle, &m_headers[i], sizeof(WAVEHDR));
    waveOutClose(handle);
    return 0;
  }
  // WHDR_DONE also marks a ring block that holds no mix yet: MixInto overwrites such a block and
  // adds into any other. The driver sets the flag again once a written block has played.
  for (WAVEHDR& h : m_headers) h.dwFlags |= WHDR_DONE;

  WAVEOUTCAPSA caps{};
  m_volumeSupported = waveOutGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR &&
                      (caps.dwSupport & WAVECAPS_VOLUME) != 0;
  if (m_volumeSupported && m_volumeSet) {
    // Reopened after a suspension: the volume the program set stays.
    waveOutSetVolume(handle, m_volume);
  } else if (m_volumeSupported) {
    DWORD volume = 0;
    if (waveOutGetVolume(handle, &volume) == MMSYSERR_NOERROR) {
      // The driver's low word is the left channel; the program keeps the
      // left level in the high half.
      m_volume = (WholePercent(volume & 0xFFFF) << 16) | WholePercent(volume >> 16);
    }
  }

  m_handle = handle;
  // The indices restart at 0, and m_stopped stays true until StartPlayback succeeds. Voices still
  // in kPlaying after a suspension begin mixing again there.
  Locked([&] {
    m_ready.fill(false);
    m_firstReady = -1;
    m_finishedIndex = 0;
    m_fillIndex = 0;
    m_stopped = true;
    m_state = kOpen;
    StartPlayback();
  });
  return 1;
}

void CWaveOutDevice::Close() {
  CloseDevice();
  m_state = kClosed;
  // Nothing plays on a closed device: its voices end.
  for (auto& voice : m_voices)
    if (voice) MakeIdle(*voice);
  m_playingCount = 0;
}

void CWaveOutDevice::Suspend() {
  CloseDevice();
  // Voices are not made idle here, so those still playing start again on Resume. A closed device
  // stays kClosed.
  if (m_state != kClosed) m_state = kSuspended;
}

int32_t CWaveOutDevice::Resume() {
  if (m_state != kSuspended) return m_state == kOpen ? 1 : 0;
  return OpenDevice();
}

void CWaveOutDevice::CloseDevice() {
  if (m_handle == nullptr) return;
  Locked([&] { ResetDevice(); });
  for (WAVEHDR& h : m_headers) waveOutUnprepareHeader(m_handle, &h, sizeof(WAVEHDR));
  HWAVEOUT handle = m_handle;
  m_handle = nullptr;
  // Not under the audio lock: closing waits for a running callback to end.
  waveOutClose(handle);
  // Swapping with empty vectors frees the ring memory; the cleared headers point at nothing until
  // the next OpenDevice.
  for (auto& block : m_blocks) std::vector<uint8_t>().swap(block);
  for (WAVEHDR& h : m_headers) h = WAVEHDR{};
}

void CWaveOutDevice::SetVolume(uint32_t word) {
  // Without driver volume support the word is dropped. Otherwise it is remembered while the device
  // is suspended and applied when OpenDevice reopens it.
  if (!m_volumeSupported) return;
  if (m_handle != nullptr) waveOutSetVolume(m_handle, word);
  m_volume = word;
  m_volumeSet = true;
}

uint32_t CWaveOutDevice::GetPosition() {
  if (m_handle == nullptr) return 0;
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (waveOutGetPosition(m_handle, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
  // Converts whatever unit the driver reports into sample frames. TIME_MS of 500 at 22050 Hz gives
  // 11025, and TIME_BYTES of 8820 for 16-bit stereo gives 8820 * 8 / 32 = 2205.
  switch (time.wType) {
    case TIME_SAMPLES: return time.u.sample;
    case TIME_MS: return static_cast<uint32_t>(static_cast<uint64_t>(time.u.ms) * m_format.nSamplesPerSec / 1000);
    case TIME_BYTES: {
      const uint32_t bitsPerFrame = static_cast<uint32_t>(m_format.wBitsPerSample) * m_format.nChannels;
      return bitsPerFrame ? static_cast<uint32_t>(static_cast<uint64_t>(time.u.cb) * 8 / bitsPerFrame) : 0;
    }
    default: return 0;
  }
}

CMixVoice* CWaveOutDevice::CreateVoice(const WAVEFORMATEX& format) {
  if (m_state == kClosed) return nullptr;
  if ((format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || (format.nChannels != 1 && format.nChannels != 2))
    return nullptr;
  if (format.nSamplesPerSec != m_format.nSamplesPerSec) return nullptr;
  CMixVoice* made = nullptr;
  Locked([&] {
    for (int32_t slot = 0; slot < kVoiceSlots; ++slot) {
      if (m_voices[slot]) continue;
      // A voice block holds as many frames as a ring block. For a 4408-byte 16-bit mono ring, an
      // 8-bit stereo voice gets 4408 / 2 = 2204 bytes, then 2204 * 2 / 1 = 4408 bytes: 2204 frames
      // either way. The result is null when every slot is taken.
      uint64_t size = m_blockSize;
      if (format.wBitsPerSample == 8 && m_format.wBitsPerSample == 16) size /= 2;
      else if (format.wBitsPerSample == 16 && m_format.wBitsPerSample == 8) size *= 2;
      if (format.nChannels != m_format.nChannels) size = size * format.nChannels / m_format.nChannels;
      m_voices[slot].reset(new CMixVoice(this, slot, format, static_cast<uint32_t>(size),
                                         MixerSelector(format, m_format)));
      made = m_voices[slot].get();
      return;
    }
  });
  return made;
}

bool CWaveOutDevice::DeleteVoice(CMixVoice* voice) {
  if (voice == nullptr || voice->m_device != this) return false;
  // Holding the voice here means it is destroyed after Locked returns, outside the device lock.
  std::unique_ptr<CMixVoice> deleted;
  Locked([&] {
    // Only an idle voice with an empty queue is deleted; finished blocks not yet taken go with it.
    if (voice->m_state != CMixVoice::kIdle || voice->m_queueHead != nullptr) return;
    deleted = std::move(m_voices[voice->m_slot]);
  });
  return deleted != nullptr;
}

void CWaveOutDevice::AbandonVoice(CMixVoice* voice) {
  if (voice == nullptr || voice->m_device != this) return;
  std::unique_ptr<CMixVoice> deleted;
  Locked([&] {
    // Any state is accepted here. Queued blocks move to the finished list and are freed with the
    // voice.
    MakeIdle(*voice);
    deleted = std::move(m_voices[voice->m_slot]);
  });
}

bool CWaveOutDevice::PlayVoice(CMixVoice* voice) {
  if (voice == nullptr || voice->m_device != this) return false;
  bool plays = false;
  Locked([&] {
    CMixVoice& v = *voice;
    // A paused voice resumes at once. A voice in kStopRequested or kEnding is left as it is, and
    // the result is false.
    if (v.m_state == CMixVoice::kPaused) {
      v.m_state = CMixVoice::kPlaying;
    } else if (v.m_state == CMixVoice::kIdle) {
      if (m_playingCount > 0) {
        // Joins the voices that play: mixing starts at the next free block.
        v.m_state = CMixVoice::kPlaying;
        v.m_firstVoice = false;
        v.m_counted = true;
        ++m_playingCount;
        // No block of this voice is prefilled; the next callback mixes its first block into the
        // fill slot.
        v.m_mixCursor = v.FirstUnmixed();
      } else {
        // With no voice playing, the ring is reset and started again, so StartPlayback prefills
        // this voice's first blocks. On a suspended device the voice stays kPlaying and starts at
        // Resume.
        StopAllVoices();
        v.m_state = CMixVoice::kPlaying;
        if (m_state == kOpen) StartPlayback();
      }
    }
    plays = v.m_state == CMixVoice::kPlaying;
  });
  return plays;
}

void CWaveOutDevice::StopVoice(CMixVoice* voice) {
  if (voice == nullptr || voice->m_device != this) return;
  Locked([&] { StopVoiceLocked(*voice); });
}

void CWaveOutDevice::StopVoiceLocked(CMixVoice& v) {
  // Running means the callback is moving the ring. In that case a playing or ending voice only
  // gets kStopRequested, and the callback idles it once no mixed block of it is left, so mixed
  // sound plays out. In every other case the voice goes idle at once.
  const bool running = m_state == kOpen && !m_stopped;
  if (!running || v.m_state == CMixVoice::kIdle) {
    MakeIdle(v);
  } else if (v.m_state == CMixVoice::kPlaying || v.m_state == CMixVoice::kEnding) {
    v.m_state = CMixVoice::kStopRequested;
  } else if (v.m_state == CMixVoice::kPaused) {
    MakeIdle(v);
  }
}

void CWaveOutDevice::StopAllVoices() {
  for (auto& voice : m_voices)
    if (voice && voice->m_state != CMixVoice::kIdle) StopVoiceLocked(*voice);
  // The reset idles the voices just marked kStopRequested, so every voice ends idle on any device
  // state.
  if (m_state == kOpen) ResetDevice();
  m_fillIndex = 0;
  m_playingCount = 0;
  for (auto& voice : m_voices)
    if (voice) voice->m_counted = false;
}

void CWaveOutDevice::MakeIdle(CMixVoice& v) {
  if (v.m_counted && m_playingCount > 0) --m_playingCount;
  v.m_counted = false;
  v.m_state = CMixVoice::kIdle;
  while (v.m_queueHead != nullptr) v.FinishHead();
  v.m_mixCursor = nullptr;
  v.m_unmixed = 0;
}

void CWaveOutDevice::ResetDevice() {
  m_stopped = true;  // the blocks the reset returns are not mixed again
  if (m_handle != nullptr) {
    waveOutReset(m_handle);
    // The reset hands every written block back; a driver that is slow to do
    // so gets a short grace, never an endless wait.
    for (int tries = 0; tries < 200; ++tries) {
      bool allDone = std::all_of(m_headers.begin(), m_headers.end(),
                                 [](const WAVEHDR& h) { return (h.dwFlags & WHDR_INQUEUE) == 0; });
      if (allDone) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // After the reset no ring block holds a mix: all are marked DONE and none is ready.
  for (WAVEHDR& h : m_headers) h.dwFlags |= WHDR_DONE;
  m_ready.fill(false);
  m_firstReady = -1;
  for (auto& voice : m_voices) {
    if (!voice) continue;
    CMixVoice& v = *voice;
    // The callbacks that would have moved these voices on are ignored while stopped, so a pending
    // stop finishes here and an ending voice pauses.
    if (v.m_state == CMixVoice::kStopRequested) MakeIdle(v);
    else if (v.m_state == CMixVoice::kEnding) v.m_state = CMixVoice::kPaused;
    // What was mixed and not played is gone with the ring: those blocks are
    // finished, the voice goes on from its first unmixed block.
    while (v.m_queueHead != nullptr && v.m_queueHead->ringIndex >= 0) v.FinishHead();
    v.m_mixCursor = nullptr;
  }
}

void CWaveOutDevice::StartPlayback() {
  int32_t playing = 0;
  for (auto& voice : m_voices)
    if (voice) voice->m_counted = false;
  for (auto& voice : m_voices) {
    if (!voice || voice->m_state != CMixVoice::kPlaying) continue;
    CMixVoice& v = *voice;
    // Counts are rebuilt from scratch: each voice in kPlaying is counted, and the first of them is
    // marked m_firstVoice.
    v.m_firstVoice = playing == 0;
    v.m_counted = true;
    ++playing;
    v.m_mixCursor = v.FirstUnmixed();
    // Each playing voice mixes up to kPrefill of its unmixed blocks into ring slots 0 to kPrefill
    // - 1. The first voice to reach a slot overwrites it, and later voices add.
    for (int32_t ring = 0; ring < kPrefill && v.m_mixCursor != nullptr; ++ring) {
      MixInto(v, *v.m_mixCursor, ring);
      v.m_mixCursor = v.m_mixCursor->next;
    }
  }
  m_playingCount = playing;
  if (playing == 0) return;
  m_finishedIndex = 0;
  m_fillIndex = kPrefill;

  // The device is paused while the prefilled slots are written, so they all start together at
  // waveOutRestart. A slot that no voice mixed into is written as silence.
  bool failed = waveOutPause(m_handle) != MMSYSERR_NOERROR;
  for (int32_t ring = 0; ring < kPrefill && !failed; ++ring) {
    if (m_headers[ring].dwFlags & WHDR_DONE) SilenceRing(ring);
    failed = waveOutWrite(m_handle, &m_headers[ring], sizeof(WAVEHDR)) != MMSYSERR_NOERROR;
  }
  m_ready.fill(false);
  m_firstReady = -1;
  if (!failed) failed = waveOutRestart(m_handle) != MMSYSERR_NOERROR;
  if (!failed) {
    m_stopped = false;
    return;
  }
  // Any failure ends every voice and resets the ring, which returns their blocks to the finished
  // lists.
  for (auto& voice : m_voices)
    if (voice) MakeIdle(*voice);
  m_playingCount = 0;
  ResetDevice();
}

void CWaveOutDevice::MixInto(CMixVoice& v, CSoundBlock& block, int32_t ring) {
  block.ringIndex = ring;
  if (v.m_unmixed > 0) --v.m_unmixed;
  // A silent or zero-volume voice still uses up its block and its ring index, keeping pace with
  // the others; it only adds nothing to the mix.
  if (v.m_silent || v.m_volumeMode == 0) return;
  WAVEHDR& h = m_headers[ring];
  int32_t left = v.m_leftLevel;
  int32_t right = v.m_rightLevel;
  // A mono device gets the louder of the two levels.
  if (m_format.nChannels == 1) left = right = std::max(left, right);
  const bool add = (h.dwFlags & WHDR_DONE) == 0;
  MixBlock(v.m_selector, v.m_volumeMode == -1, add, m_blocks[ring].data(), block.data, m_blockSize, left, right);
  h.dwFlags &= ~WHDR_DONE;
}

void CWaveOutDevice::SilenceRing(int32_t ring) {
  FillSilence(m_blocks[ring].data(), m_blockSize, m_format.wBitsPerSample);
  m_headers[ring].dwFlags &= ~WHDR_DONE;
}

void CALLBACK CWaveOutDevice::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  // Only WOM_DONE messages from a device opened with this object's pointer are passed on.
  if (message != WOM_DONE || instance == 0) return;
  reinterpret_cast<CWaveOutDevice*>(instance)->OnBlockDone();
}

void CWaveOutDevice::OnBlockDone() {
  // Each call stands for one played ring block. Calls are ignored while stopped, including those
  // for the blocks a reset returns.
  if (m_state != kOpen || m_stopped) return;
  bool active = false;
  for (auto& voice : m_voices) {
    if (!voice || voice->m_state == CMixVoice::kIdle) continue;
    CMixVoice& v = *voice;
    // The head has played once its ring index is at or shortly before m_finishedIndex. At most one
    // head per voice moves per callback, and paused voices keep theirs.
    if (v.m_state != CMixVoice::kPaused && v.m_queueHead != nullptr && v.m_queueHead->ringIndex >= 0 &&
        AtOrBefore(v.m_queueHead->ringIndex, m_finishedIndex))
      v.FinishHead();
    // True when none of this voice's blocks remain in the ring, so a stop or an end can take
    // effect without cutting off mixed sound.
    const bool headUnmixed = v.m_queueHead == nullptr || v.m_queueHead->ringIndex < 0;
    switch (v.m_state) {
      case CMixVoice::kPlaying:
        if (v.m_mixCursor != nullptr) {
          CSoundBlock* block = v.m_mixCursor;
          v.m_mixCursor = block->next;
          MixInto(v, *block, m_fillIndex);
        }
        active = true;
        break;
      case CMixVoice::kPaused:
        active = true;
        break;
      case CMixVoice::kStopRequested:
        if (headUnmixed) MakeIdle(v);
        else active = true;
        break;
      case CMixVoice::kEnding:
        if (headUnmixed) v.m_state = CMixVoice::kPaused;
        active = true;
        break;
      default:
        break;
    }
  }
  // While any voice is active, the fill slot is completed: it gets silence if nothing was mixed
  // into it, then is marked ready for WriteReadyBlocks. With no voice active, the fill index stays
  // put and the ring drains.
  if (active) {
    const int32_t ring = m_fillIndex;
    if (m_headers[ring].dwFlags & WHDR_DONE) SilenceRing(ring);
    m_ready[ring] = true;
    if (m_firstReady < 0) m_firstReady = ring;
    // Done until written, so that a reset never waits for a block that was
    // mixed but not handed to the driver.
    m_headers[ring].dwFlags |= WHDR_DONE;
    m_fillIndex = (m_fillIndex + 1) % kRingBlocks;
  }
  // The finished index advances once per played block, whether or not a new slot was filled.
  m_finishedIndex = (m_finishedIndex + 1) % kRingBlocks;
}

void CWaveOutDevice::WriteReadyBlocks() {
  if (m_firstReady < 0 || m_handle == nullptr || m_state != kOpen) return;
  int32_t ring = m_firstReady;
  // Writes the run of ready slots from m_firstReady in ring order. It stops at the first slot that
  // is not ready, or after one full turn, and clears DONE before each write.
  for (int32_t n = 0; n < kRingBlocks && m_ready[ring]; ++n) {
    m_ready[ring] = false;
    m_headers[ring].dwFlags &= ~WHDR_DONE;
    waveOutWrite(m_handle, &m_headers[ring], sizeof(WAVEHDR));
    ring = (ring + 1) % kRingBlocks;
  }
  m_firstReady = -1;
}

int32_t CWaveOutDevice::GetFillIndex() const { return ReadLocked(m_fillIndex); }
int32_t CWaveOutDevice::GetFinishedIndex() const { return ReadLocked(m_finishedIndex); }
int32_t CWaveOutDevice::GetPlayingCount() const { return ReadLocked(m_playingCount); }
bool CWaveOutDevice::IsStopped() const { return ReadLocked(m_stopped); }

std::vector<uint8_t> CWaveOutDevice::RingBlock(int32_t index) const {
  std::vector<uint8_t> copy;
  // An index outside the ring gives an empty copy. The copy is taken under the lock, so the
  // callback cannot change the block midway.
  if (index < 0 || index >= kRingBlocks) return copy;
  Locked([&] { copy = m_blocks[index]; });
  return copy;
}
