/*
 * Turns a sound file into blocks for an output voice. The header is read once, at construction for
 * a memory sound or at the first Start for a streamed one; this fixes the format, the coding
 * ratio, the data range and the loop range. Start takes a voice and fills its queue through
 * FillBlock, which calls ProduceBytes to read or copy coded bytes and decode them. Update is then
 * called each tick: it plays a pending voice, refills finished blocks, counts the blocks that come
 * back after the data ran out, and takes a stopping voice down one block per call before deleting
 * it.
 */
#include "CPlayWave.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CRPErrorManager.h"
#include "CWaveCache.h"
#include "RPStrings.h"
#include "StringTable.h"

namespace {

// Raw files hold 16-bit mono samples at 22050 Hz.
WAVEFORMATEX RawFormat() { return MakePcmFormat(22050, 16, 1); }

// Assembles four bytes, lowest first, so the fields read the same on any host byte order.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool IsId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// A volume in percent as one 16-bit half, kept inside 0..65535.
uint32_t Half(int64_t percent) { return static_cast<uint32_t>(std::clamp<int64_t>(percent * 65535 / 100, 0, 65535)); }

// The format tag of WAVE_FORMAT_EXTENSIBLE, accepted like plain PCM when the sizes match.
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

CPlayWave::CPlayWave(std::string fileName, std::shared_ptr<CWaveOutDevice> device, float volumeFactor, bool memory)
    : m_device(std::move(device)), m_fileName(std::move(fileName)), m_memory(memory), m_volumeFactor(volumeFactor) {
  m_format = RawFormat();
  // Both halves start at the factor's level: a factor of 0.5 gives 50 percent, so 32767 in each
  // half of the word.
  const uint32_t v = Half(static_cast<int64_t>(volumeFactor * 100));
  m_volumeWord = v | (v << 16);
  // A memory sound is loaded here, so its header counts as read and its loop range covers the
  // whole data; its loop stays off until EnableLoop.
  Reset();
  if (m_memory) {
    if (Open()) {
      m_headerRead = true;
      m_dataEnd = m_dataSize;
      SetLoopRange();
    } else {
      m_valid = false;
    }
  }
}

// The voice is abandoned before the file closes; the cache copy is released only when this sound
// had acquired or added it.
CPlayWave::~CPlayWave() {
  Release();
  Close();
  if (m_inCache) CWaveCache::Get().Release(m_fileName);
}

void CPlayWave::Reset() {
  m_startPending = false;
  m_started = false;
  m_stopping = false;
  m_endReached = false;
  m_returnedAfterEnd = 0;
}

int32_t CPlayWave::Open() {
  if (m_memory) return LoadIntoMemory();
  if (!m_file) m_file = OpenSoundFile(m_fileName);
  return m_file ? 1 : 0;
}

void CPlayWave::Close() { m_file.reset(); }

// Clamping to m_dataEnd keeps a later read from starting past the data, which may have shrunk
// after a short read.
uint32_t CPlayWave::Seek(uint32_t position) {
  m_position = std::min(position, m_dataEnd);
  return m_position;
}

int32_t CPlayWave::ReadWaveHeader(WAVEFORMATEX& format, bool closeAfter) {
  m_hasData = false;
  std::unique_ptr<ISoundFile> file = OpenSoundFile(m_fileName);
  if (!file) return 0;
  const uint32_t length = file->GetLength();
  uint8_t head[16];
  // Only the 12-byte RIFF header is checked here; the chunks follow from offset 12.
  if (file->ReadAt(0, head, 12) != 12 || !IsId(head, "RIFF") || !IsId(head + 8, "WAVE")) return 0;

  // Walk the chunks by their sizes (each padded to an even length), so that
  // an identifier inside another chunk's contents is never taken for one.
  bool haveFormat = false;
  bool haveData = false;
  uint16_t tag = 0, channels = 0, bits = 0;
  uint32_t rate = 0, average = 0;
  uint32_t dataStart = 0, dataSize = 0;
  uint64_t pos = 12;
  // Stops at the first "fmt " and the first "data" chunk; later copies of either are skipped by
  // the flags below.
  while (pos + 8 <= length && !(haveFormat && haveData)) {
    if (file->ReadAt(static_cast<uint32_t>(pos), head, 8) != 8) break;
    const uint32_t size = Le32(head + 4);
    const uint64_t body = pos + 8;
    if (IsId(head, "fmt ") && !haveFormat) {
      if (size < 16 || file->ReadAt(static_cast<uint32_t>(body), head, 16) != 16) return 0;
      tag = Le16(head);
      channels = Le16(head + 2);
      rate = Le32(head + 4);
      average = Le32(head + 8);
      bits = Le16(head + 14);
      haveFormat = true;
    } else if (IsId(head, "data") && !haveData) {
      // The size the header gives: a file cut short holds less, which the
      // reader of the data finds out.
      dataStart = static_cast<uint32_t>(body);
      dataSize = size;
      haveData = true;
    }
    // An odd size has one pad byte: a 7-byte chunk at 12 puts the next header at 12 + 8 + 7 + 1 =
    // 28.
    pos = body + size + (size & 1u);
  }
  if (!haveFormat || !haveData) return 0;

  // PCM, or one of the two codings (the average-bytes field is 1 or 2, and
  // the samples they decode to are 16-bit); anything else is refused.
  if ((channels != 1 && channels != 2) || rate == 0) return 0;
  // For 16-bit stereo at 44100 Hz this is 16 x 2 x 44100 / 8 = 176400; a header giving that plays
  // as PCM with ratio 1.
  const uint64_t pcmAverage = static_cast<uint64_t>(bits) * channels * rate / 8;
  uint32_t ratio = 1;
  if (pcmAverage == average) {
    if ((tag != WAVE_FORMAT_PCM && tag != kFormatExtensible) || (bits != 8 && bits != 16)) return 0;
  } else if ((average == 1 || average == 2) && bits == 16) {
    // A field of 1 gives ratio 2 and a field of 2 gives ratio 4: the output bytes that each coded
    // byte decodes to.
    ratio = 2 * average;
  } else {
    return 0;
  }

  format = MakePcmFormat(rate, bits, channels);
  m_ratio = ratio;
  // Silence is the byte that pads a block; 8-bit samples are unsigned, so their midpoint is used
  // instead of 0.
  m_silence = bits == 8 ? 127 : 0;
  m_dataStart = dataStart;
  m_dataSize = dataSize;
  m_hasData = true;
  if (!closeAfter) m_file = std::move(file);
  return 1;
}

void CPlayWave::ReadHeaderAtStart() {
  m_headerRead = true;
  // The test finds ".wav" anywhere in the lower-cased name, not only at its end.
  if (AsciiLower(m_fileName).find(".wav") != std::string::npos) {
    if (!ReadWaveHeader(m_format, false) || !Open()) {
      m_valid = false;
      return;
    }
    // A streamed file cut short plays the data it holds.
    const uint32_t length = m_file->GetLength();
    // A file of 1000 bytes whose data starts at 44 plays at most 956 bytes, whatever the header
    // claims.
    m_dataSize = std::min(m_dataSize, length > m_dataStart ? length - m_dataStart : 0);
  } else {
    // Raw samples: the whole file is data.
    m_format = RawFormat();
    m_ratio = 1;
    m_silence = 0;
    if (!Open()) {
      m_valid = false;
      return;
    }
    m_dataStart = 0;
    m_dataSize = m_file->GetLength();
    m_hasData = true;
  }
  m_dataEnd = m_dataSize;
  SetLoopRange();
}

int32_t CPlayWave::LoadIntoMemory() {
  CWaveCache& cache = CWaveCache::Get();
  // A copy already in the cache is used as it is; its bytes start at 0 because the cache holds the
  // data alone.
  if (const CWaveCacheEntry* entry = cache.Acquire(m_fileName)) {
    m_inCache = true;
    m_memoryData = entry->data;
    m_format = entry->format;
    m_silence = entry->silence;
    m_ratio = entry->ratio;
    m_dataStart = 0;
    m_dataSize = static_cast<uint32_t>(entry->data->size());
    m_hasData = true;
    m_position = 0;
    return 1;
  }
  // An empty name or "#" names no file, so nothing is opened for it.
  if (m_fileName.empty() || m_fileName == "#") return 0;

  if (AsciiLower(m_fileName).find(".wav") != std::string::npos) {
    if (!ReadWaveHeader(m_format, false)) return 0;
  } else {
    // Raw samples: the whole file is data.
    m_file = OpenSoundFile(m_fileName);
    if (!m_file) return 0;
    m_format = RawFormat();
    m_ratio = 1;
    m_silence = 0;
    m_dataStart = 0;
    m_dataSize = m_file->GetLength();
  }

  // Data that the file does not hold in full is a short read, found before
  // anything is allocated for it.
  const uint64_t length = m_file->GetLength();
  if (uint64_t{m_dataStart} + m_dataSize > length) {
    const uint64_t there = length > m_dataStart ? length - m_dataStart : 0;
    m_file.reset();
    CRPErrorManager::ShowMessage(kMbOk, kStrReadFailed, kStrErreur);
    CRPErrorManager::ReportFile(m_fileName, "the sound's data is cut short (" + std::to_string(there) + " of " +
                                                std::to_string(m_dataSize) + " bytes)");
    return 0;
  }
  std::shared_ptr<std::vector<uint8_t>> data;
  try {
    data = std::make_shared<std::vector<uint8_t>>(m_dataSize);
  } catch (const std::bad_alloc&) {
    m_file.reset();
    CRPErrorManager::ShowMessage(kMbOk, kStrOutOfMemory, kStrErreur);
    CRPErrorManager::ReportFile(m_fileName, "no memory for the sound's " + std::to_string(m_dataSize) + " bytes");
    return 0;
  }
  // A zero-byte sound skips the read; the check below then sees got and m_dataSize both 0.
  const uint32_t got = m_dataSize ? m_file->ReadAt(m_dataStart, data->data(), m_dataSize) : 0;
  m_file.reset();
  if (got != m_dataSize) {
    CRPErrorManager::ShowMessage(kMbOk, kStrReadFailed, kStrErreur);
    CRPErrorManager::ReportFile(m_fileName, "the sound's data cannot be read (" + std::to_string(got) + " of " +
                                                std::to_string(m_dataSize) + " bytes)");
    return 0;
  }
  // The new copy goes into the cache under the file name, so later sounds of this name share it;
  // m_inCache makes the destructor release it.
  CWaveCacheEntry entry;
  entry.name = m_fileName;
  entry.data = data;
  entry.format = m_format;
  entry.silence = m_silence;
  entry.ratio = m_ratio;
  cache.Add(std::move(entry));
  m_inCache = true;
  m_memoryData = std::move(data);
  m_dataStart = 0;
  m_hasData = true;
  m_position = 0;
  return 1;
}

uint32_t CPlayWave::CodedFrame() const {
  // PCM reads whole sample frames (4 bytes for 16-bit stereo); coded data reads one byte per
  // channel so both channels stay in step.
  if (m_ratio == 1) return std::max<uint32_t>(1, m_format.nBlockAlign);
  return std::max<uint32_t>(1, m_format.nChannels);
}

void CPlayWave::SetLoopRange() {
  const uint32_t frame = CodedFrame();
  m_loopStart = 0;
  // Rounds down to whole frames: with a data end of 1001 and a frame of 4 the loop ends at 1000.
  m_loopEnd = m_dataEnd - m_dataEnd % frame;
  // A range shorter than one frame would loop without producing any bytes, so the loop stays off.
  m_loopOn = m_loopWanted && m_loopEnd - m_loopStart >= frame;
}

void CPlayWave::EnableLoop() {
  m_loopWanted = true;
  // Before the header is read the data end is unknown; ReadHeaderAtStart sets the range later,
  // with m_loopWanted still set.
  if (m_headerRead) SetLoopRange();
}

// Each channel's ADPCM state starts fresh, because coded data decodes correctly only from the
// point the state belongs to.
void CPlayWave::ResetDecoder() {
  m_adpcm[0] = CAdpcmState{};
  m_adpcm[1] = CAdpcmState{};
}

bool CPlayWave::Start(int32_t /*offsetMs*/) {
  ResetDecoder();
  if (!m_memory && !m_headerRead && m_valid) ReadHeaderAtStart();
  if (!m_valid) return false;
  // A finished voice from the last play is deleted and a new one taken; if the device cannot
  // delete it yet, the start waits for Update.
  if (m_voice != nullptr && m_device->DeleteVoice(m_voice)) m_voice = nullptr;
  if (m_voice != nullptr) {
    // The last play still holds its voice: it stops first, then this start
    // takes a new voice.
    Stop();
    // Set after Stop, which clears the flag; Update then deletes the old voice and calls
    // AcquireVoice.
    m_startPending = true;
    return true;
  }
  m_startPending = true;
  m_started = false;
  if (!AcquireVoice()) {
    m_startPending = false;
    return false;
  }
  return true;
}

bool CPlayWave::AcquireVoice() {
  m_voice = m_device ? m_device->CreateVoice(m_format) : nullptr;
  if (m_voice == nullptr) return false;
  m_voice->SetVolume(m_volumeWord);
  Seek(0);
  ResetDecoder();
  m_endReached = false;
  m_returnedAfterEnd = 0;
  m_stopping = false;
  // All kQueuedBlocks blocks are filled before the voice plays; a short sound may already reach
  // its end here, which Update later sees.
  for (uint32_t i = 0; i < kQueuedBlocks; ++i) {
    std::unique_ptr<CSoundBlock> block = AllocSoundBlock(m_voice->GetBlockSize());
    FillBlock(*block);
    m_voice->Enqueue(block);
  }
  return true;
}

uint32_t CPlayWave::ProduceBytes(uint32_t coded, uint8_t* out) {
  const uint32_t frame = CodedFrame();
  const uint8_t* source = nullptr;
  uint32_t got = 0;
  if (m_memoryData) {
    const auto size = static_cast<uint32_t>(m_memoryData->size());
    // The position is clamped to the copy's size, so a position at or past the end gives 0 bytes.
    const uint32_t position = std::min(m_position, size);
    got = std::min(coded, size - position);
    source = m_memoryData->data() + position;
  } else if (m_file) {
    uint8_t* target = out;
    // Coded data is read into m_readBuffer and decoded into out; PCM is read straight into out, so
    // no copy is needed below.
    if (m_ratio != 1) {
      if (m_readBuffer.size() < coded) m_readBuffer.resize(coded);
      target = m_readBuffer.data();
    }
    got = m_file->ReadAt(m_dataStart + m_position, target, coded);
    source = target;
  }
  // Only whole frames are used; the rest of a partial read is read again at the next call, since
  // m_position moves by got only.
  got -= got % frame;
  if (got == 0) return 0;
  if (m_ratio == 1) {
    if (source != out) std::memcpy(out, source, got);
  } else if (m_ratio == 2) {
    if (m_format.nChannels == 1) DecodeDelta8Mono(source, out, got, m_adpcm[0]);
    else DecodeDelta8Stereo(source, out, got / 2, m_adpcm);
  } else {
    // Mono IMA is given twice the coded bytes, since each coded byte holds two samples.
    if (m_format.nChannels == 1) DecodeImaMono(source, out, 2 * static_cast<size_t>(got), m_adpcm[0]);
    else DecodeImaStereo(source, out, got, m_adpcm);
  }
  m_position += got;
  return got;
}

void CPlayWave::FillBlock(CSoundBlock& block) {
  const uint32_t frame = CodedFrame();
  // wanted counts coded bytes: a 4096-byte block at ratio 4 takes 1024 coded bytes, which decode
  // to the full 4096.
  const uint32_t wanted = block.size / m_ratio;
  uint32_t done = 0;
  bool ranOut = false;
  bool justLooped = false;
  while (wanted - done >= frame) {
    const uint32_t end = m_loopOn ? m_loopEnd : m_dataEnd;
    // take is the coded bytes still missing, capped at what remains up to the loop end or the data
    // end.
    uint32_t take = std::min(wanted - done, end > m_position ? end - m_position : 0);
    take -= take % frame;
    if (take > 0) {
      const uint32_t got = ProduceBytes(take, block.data + done * m_ratio);
      done += got;
      justLooped = false;
      // Fewer bytes than asked means the file holds less than its header said.
      if (got < take) {
        // The file ends before its data did: the data ends here.
        m_dataEnd = m_position;
        if (m_loopEnd > m_dataEnd) SetLoopRange();
      }
      continue;
    }
    // justLooped allows one jump to the loop start per stall, so a range that yields nothing after
    // the jump ends the loop instead of spinning.
    if (m_loopOn && !justLooped) {
      m_position = m_loopStart;
      ResetDecoder();
      justLooped = true;
      continue;
    }
    ranOut = true;
    break;
  }
  const uint32_t filled = done * m_ratio;
  // The unfilled rest of the block, in output bytes, is padded with the silence byte.
  if (filled < block.size) std::memset(block.data + filled, m_silence, block.size - filled);
  if (ranOut) m_endReached = true;
}

bool CPlayWave::Update() {
  if (!m_valid) return false;
  if (m_stopping) {
    if (m_voice == nullptr) {
      m_stopping = m_started = false;
      return true;
    }
    const int32_t state = m_voice->GetState();
    if (state != CMixVoice::kStopRequested && (state != CMixVoice::kIdle || m_voice->GetQueuedCount() > 0))
      m_device->StopVoice(m_voice);
    // A block that came back is dropped; the voice is deleted only on a later call once no block
    // remains.
    if (m_voice->TakeFinished()) return true;  // one block back per call
    if (m_device->DeleteVoice(m_voice)) {
      m_voice = nullptr;
      m_started = m_stopping = false;
      // A start that waited for the old voice now takes a new one; failing that, the sound stays
      // silent.
      if (m_startPending && !AcquireVoice()) m_startPending = false;
    }
    return true;
  }
  if (m_startPending) {
    // The blocks were queued by Start; whether the data already ran out
    // while they were filled stays as it is.
    m_startPending = false;
    if (m_voice == nullptr) return false;
    m_voice->SetVolume(m_volumeWord);
    m_started = m_device->PlayVoice(m_voice);
    return true;
  }
  if (m_voice == nullptr) return false;
  bool did = false;
  // After the end no block is refilled; once all kQueuedBlocks came back, every sample has played
  // and the stop sequence begins.
  if (m_endReached) {
    while (std::unique_ptr<CSoundBlock> block = m_voice->TakeFinished()) {
      ++m_returnedAfterEnd;
      did = true;
    }
    if (m_returnedAfterEnd >= kQueuedBlocks) m_stopping = true;
    return did;
  }
  while (std::unique_ptr<CSoundBlock> block = m_voice->TakeFinished()) {
    FillBlock(*block);
    m_voice->Enqueue(block);
    did = true;
  }
  return did;
}

void CPlayWave::Stop() {
  m_startPending = false;
  if (m_voice != nullptr) m_stopping = true;
}

void CPlayWave::Release() {
  if (m_voice != nullptr) m_device->AbandonVoice(m_voice);
  m_voice = nullptr;
  Reset();
}

bool CPlayWave::HasEnded() const {
  return m_valid && m_started && m_voice != nullptr && m_voice->GetState() == CMixVoice::kIdle;
}

void CPlayWave::ApplyVolume() {
  if (m_voice != nullptr) m_voice->SetVolume(m_volumeWord);
}

void CPlayWave::SetVolume(int32_t percent) {
  if (!m_valid) return;
  // The new level goes to the louder half and the quieter keeps its ratio to it, in whole percent:
  // halves 65535 and 32767 with percent 50 give 32767 and 32767 x 49 / 100 = 16055.
  const uint32_t v = Half(static_cast<int64_t>(static_cast<float>(percent) * m_volumeFactor));
  uint32_t low = m_volumeWord & 0xFFFF;
  uint32_t high = m_volumeWord >> 16;
  if (low == high) {
    low = high = v;
  } else if (low > high) {
    high = v * (high * 100 / low) / 100;
    low = v;
  } else {
    low = v * (low * 100 / high) / 100;
    high = v;
  }
  m_volumeWord = low | (high << 16);
  ApplyVolume();
}

// Positive pan lowers the high half, negative the low half, from the louder of the two; the other
// half keeps its value. Pan 50 with louder 65535 gives 32767.
void CPlayWave::SetPan(int32_t pan) {
  if (!m_valid) return;
  pan = std::clamp(pan, -100, 100);
  uint32_t low = m_volumeWord & 0xFFFF;
  uint32_t high = m_volumeWord >> 16;
  const uint32_t louder = std::max(low, high);
  if (pan == 0) {
    low = high = louder;
  } else if (pan > 0) {
    high = static_cast<uint32_t>(100 - pan) * louder / 100;
  } else {
    low = louder * static_cast<uint32_t>(100 + pan) / 100;
  }
  m_volumeWord = low | (high << 16);
  ApplyVolume();
}
