// One playable sound: a RIFF WAVE file (PCM, or one of the two ADPCM codings)
// or a raw file of 16-bit mono 22050 Hz samples, fed block by block to a voice
// of the output device. A sound is either streamed from its file while it
// plays or held in memory, one copy per file name shared by all its users. It
// can loop over its data and carries its own volume and pan.
//
// WAVE files: the chunks are walked by their sizes. The "fmt " chunk gives the
// channels, rate and bits of the decoded 16-bit (or 8-bit PCM) samples; when
// (bits x channels x rate) / 8 differs from the average bytes per second, the
// data is coded: a field of 1 means 8-bit delta ADPCM (two output bytes per
// data byte), 2 means IMA ADPCM (four per data byte). Any other format is
// refused. A sound held in memory whose data chunk is shorter than its header
// says is a short read: "Failed to read data." and the sound is invalid, where
// its bytes used to be cut to what is there and played without a word; a
// streamed sound plays the data the file holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CWaveOutDevice.h"
#include "ISoundFile.h"
#include "WaveDecoders.h"

class CPlayWave {
 public:
  // Blocks a voice keeps queued.
  static constexpr uint32_t kQueuedBlocks = 18;

  // Keeps the name, the device and the volume factor (the script object's
  // volume / 100). A memory sound is loaded into the memory cache at once,
  // its loop set over the whole data but off. A failure leaves the sound
  // invalid.
  CPlayWave(std::string fileName, std::shared_ptr<CWaveOutDevice> device, float volumeFactor, bool memory);
  // Ends the voice at once (no wait), frees the blocks, closes the file and
  // releases the memory copy.
  virtual ~CPlayWave();
  CPlayWave(const CPlayWave&) = delete;
  CPlayWave& operator=(const CPlayWave&) = delete;

  // Clears the play state flags.
  virtual void Reset();
  // A streamed sound opens its file; a memory sound gets its data from the
  // memory cache or loads it there. 1 on success.
  virtual int32_t Open();
  // Closes the file of a streamed sound.
  virtual void Close();
  // Moves the position (bytes from the start of the data, at most its end);
  // returns the new position.
  virtual uint32_t Seek(uint32_t position);

  bool IsValid() const { return m_valid; }
  // Plays from the start of the data (the offset is always 0): takes a voice
  // and queues 18 blocks; the voice plays at the next Update. Returns false
  // when the sound is invalid or no voice is free (the sound stays silent).
  bool Start(int32_t offsetMs);
  // Once per tick while in use: starts a pending sound, refills the blocks
  // the device has finished with, and ends the sound once its data ran out
  // and every block came back. Returns whether it did anything.
  bool Update();
  // Asks the voice to stop; Update takes it to its end.
  void Stop();
  // After the end: frees the blocks and deletes the voice.
  void Release();

  bool IsStartPending() const { return m_startPending; }
  bool IsPlaying() const { return m_startPending || m_started; }
  // Valid, started, and its voice idle.
  bool HasEnded() const;

  // percent x volume factor gives the louder half; the quieter keeps its
  // ratio to it. Both halves stay within 0..65535.
  void SetVolume(int32_t percent);
  // -100 (left) .. 100 (right): the other side is lowered.
  void SetPan(int32_t pan);
  // Loops over the whole data (rounded down to whole frames).
  void EnableLoop();

  // Reads the format and finds the data of a WAVE file. Returns 1 when both
  // were found and the format is one the sound can play, else 0. With
  // closeAfter false the file stays open for streaming.
  int32_t ReadWaveHeader(WAVEFORMATEX& format, bool closeAfter);

  // State, for tests and the script object.
  const std::string& GetFileName() const { return m_fileName; }
  const WAVEFORMATEX& GetFormat() const { return m_format; }
  uint32_t GetVolumeWord() const { return m_volumeWord; }
  uint32_t GetRatio() const { return m_ratio; }
  uint32_t GetDataStart() const { return m_dataStart; }
  uint32_t GetDataSize() const { return m_dataSize; }
  bool IsLoopOn() const { return m_loopOn; }
  uint32_t GetLoopEnd() const { return m_loopEnd; }
  bool IsMemory() const { return m_memory; }
  const std::vector<uint8_t>* GetMemoryData() const { return m_memoryData.get(); }
  CMixVoice* GetVoice() const { return m_voice; }
  const std::shared_ptr<CWaveOutDevice>& GetDevice() const { return m_device; }

 private:
  // The header of a streamed sound, read at its first start.
  void ReadHeaderAtStart();
  int32_t LoadIntoMemory();
  bool AcquireVoice();
  // Fills one block of output from the position on, looping or padding
  // with silence at the end of the data.
  void FillBlock(CSoundBlock& block);
  // Reads (or copies) coded bytes at the position and writes the decoded
  // output; returns the coded bytes used.
  uint32_t ProduceBytes(uint32_t coded, uint8_t* out);
  // Bytes of coded data that decode together (a whole frame).
  uint32_t CodedFrame() const;
  void SetLoopRange();
  void ResetDecoder();
  void ApplyVolume();

  bool m_valid = true;
  std::shared_ptr<CWaveOutDevice> m_device;
  CMixVoice* m_voice = nullptr;
  WAVEFORMATEX m_format{};
  uint8_t m_silence = 0;
  uint32_t m_position = 0;
  uint32_t m_loopStart = 0;
  uint32_t m_loopEnd = 0;
  uint32_t m_dataEnd = 0;
  std::string m_fileName;
  std::unique_ptr<ISoundFile> m_file;
  uint32_t m_dataStart = 0;
  uint32_t m_dataSize = 0;
  bool m_hasData = false;
  bool m_memory = false;
  bool m_inCache = false;
  uint32_t m_ratio = 1;
  bool m_startPending = false;
  bool m_started = false;
  bool m_loopOn = false;
  bool m_loopWanted = false;
  bool m_stopping = false;
  bool m_endReached = false;
  bool m_headerRead = false;
  uint32_t m_returnedAfterEnd = 0;
  float m_volumeFactor = 1.0f;
  uint32_t m_volumeWord = 0xFFFFFFFFu;
  std::shared_ptr<const std::vector<uint8_t>> m_memoryData;
  std::vector<uint8_t> m_readBuffer;
  CAdpcmState m_adpcm[2];
};
