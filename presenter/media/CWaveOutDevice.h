// The program's sound output: one waveOut device kept busy with a ring of 16
// blocks, into which up to four voices are mixed in software. Each time the
// driver returns a finished block, its callback mixes the next block of every
// playing voice into the next free ring block and marks that block ready; the
// main thread writes the ready blocks to the driver whenever a sound takes
// back one of its finished blocks.
//
// Threads: the driver callback runs on the audio thread. Everything it shares
// with the main thread (voice states and block lists, mix cursors, the ring's
// indices and flags) is only touched under the device's audio lock, which the
// driver holds while its callback runs and the main thread takes around every
// hand-over.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "win/winmm.h"

// One block of a voice's sound, in the voice's format.
struct CSoundBlock {
  uint8_t* data = nullptr;  // the block's bytes: its own storage or outside data
  uint32_t size = 0;
  CSoundBlock* next = nullptr;
  bool queued = false;
  int32_t ringIndex = -1;  // the ring block it was mixed into, -1 before
  std::unique_ptr<uint8_t[]> storage;
};

// A zero-filled block of size bytes, or one over outside data (not owned)
// when outsideData is given.
std::unique_ptr<CSoundBlock> AllocSoundBlock(uint32_t size, uint8_t* outsideData = nullptr);
void FreeSoundBlock(std::unique_ptr<CSoundBlock>& block);

// A PCM wave format record for the rate, bits and channels.
WAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels);

class CWaveOutDevice;

class CMixVoice {
 public:
  enum State : int32_t { kIdle = 0, kPlaying = 1, kPaused = 2, kStopRequested = 3, kEnding = 4 };

  ~CMixVoice();
  CMixVoice(const CMixVoice&) = delete;
  CMixVoice& operator=(const CMixVoice&) = delete;

  // Takes the block (and empties the pointer) when its size is the voice's
  // block size: it is queued behind the others. A playing voice whose mix
  // cursor ran out resumes mixing once more than prefill + 1 unmixed blocks
  // wait. Returns whether the block was taken.
  bool Enqueue(std::unique_ptr<CSoundBlock>& block);
  // Writes the ring blocks that are ready, then hands back the oldest block
  // the device has finished with; null when none.
  std::unique_ptr<CSoundBlock> TakeFinished();

  // The stereo volume word: the high half gives the left level, the low half
  // the right level, each 0..65535 mapped to 0..128. All ones mixes at full
  // level without scaling; 0 mixes nothing.
  void SetVolume(uint32_t word);
  // Nothing is mixed while set (the blocks still go round).
  void SetSilent(bool silent);

  int32_t GetState() const;
  int32_t GetSlot() const { return m_slot; }
  uint32_t GetBlockSize() const { return m_blockSize; }
  const WAVEFORMATEX& GetFormat() const { return m_format; }
  uint8_t GetSelector() const { return m_selector; }
  int32_t GetLeftLevel() const;
  int32_t GetRightLevel() const;
  int32_t GetVolumeMode() const;
  uint32_t GetQueuedCount() const;
  uint32_t GetUnmixedCount() const;
  uint32_t GetFinishedCount() const;
  bool HasMixCursor() const;

 private:
  friend class CWaveOutDevice;
  CMixVoice(CWaveOutDevice* device, int32_t slot, const WAVEFORMATEX& format, uint32_t blockSize,
            uint8_t selector);

  // Moves the queue's head to the finished list.
  void FinishHead();
  // The first queued block not yet mixed.
  CSoundBlock* FirstUnmixed() const;

  CWaveOutDevice* m_device;
  int32_t m_slot;
  WAVEFORMATEX m_format;
  uint32_t m_blockSize;
  uint8_t m_selector;
  int32_t m_leftLevel = 128;
  int32_t m_rightLevel = 128;
  int32_t m_volumeMode = -1;
  int32_t m_state = kIdle;
  bool m_firstVoice = false;
  bool m_silent = false;
  bool m_counted = false;  // counted in the device's playing count
  CSoundBlock* m_queueHead = nullptr;
  CSoundBlock* m_queueTail = nullptr;
  CSoundBlock* m_mixCursor = nullptr;
  CSoundBlock* m_finishedHead = nullptr;
  CSoundBlock* m_finishedTail = nullptr;
  uint32_t m_unmixed = 0;
};

class CWaveOutDevice {
 public:
  enum State : int32_t { kClosed = 0, kOpen = 1, kSuspended = 2 };
  static constexpr int32_t kRingBlocks = 16;
  static constexpr int32_t kVoiceSlots = 4;
  // Blocks primed before the device starts.
  static constexpr int32_t kPrefill = 4;

  // A device for the format (taken over PCM, 1 channel, 22050 Hz, 16 bits),
  // opened; null when opening fails.
  static std::shared_ptr<CWaveOutDevice> Create(const WAVEFORMATEX& format, int32_t blocksPerSecond);
  CWaveOutDevice(const WAVEFORMATEX& format, int32_t blocksPerSecond);
  // Closes the device and deletes every voice with its blocks.
  ~CWaveOutDevice();
  CWaveOutDevice(const CWaveOutDevice&) = delete;
  CWaveOutDevice& operator=(const CWaveOutDevice&) = delete;

  // Whether some output device accepts the format.
  static bool IsFormatSupported(const WAVEFORMATEX& format);

  // Finds a device for the format, opens it, prepares the ring, reads the
  // device volume and starts the voices that play. Returns 1, or 0 with
  // everything undone.
  int32_t Open();
  // Resets and closes the device; every voice goes idle. State closed.
  void Close();
  // Closes the device but keeps the voices as they are; state suspended.
  void Suspend();
  // Opens again a suspended device; 1 on success.
  int32_t Resume();

  // Sets the device volume when the device offers volume control.
  void SetVolume(uint32_t word);
  // The last word set or read, 0xFFFFFFFF when unknown.
  uint32_t GetVolume() const { return m_volume; }
  bool IsVolumeSupported() const { return m_volumeSupported; }
  // The played position in samples.
  uint32_t GetPosition();

  // A voice for the format: null when the device is closed, when the rate
  // differs from the device's, when the format is not 8 or 16 bits with one
  // or two channels, or when all four slots are taken.
  CMixVoice* CreateVoice(const WAVEFORMATEX& format);
  // Deletes an idle voice whose queue is empty (its finished blocks with it);
  // false otherwise.
  bool DeleteVoice(CMixVoice* voice);
  // Ends the voice at once and deletes it with its blocks, whatever its
  // state; what it has mixed into the ring still plays.
  void AbandonVoice(CMixVoice* voice);
  // Idle voices start playing: they join the voices already playing, or the
  // device restarts with them. Paused voices play again. Returns whether the
  // voice plays.
  bool PlayVoice(CMixVoice* voice);
  // A playing voice is asked to stop (it ends once its mixed blocks are out);
  // a paused one, or any voice while the device does not run, goes idle. An
  // idle voice hands its queued blocks to its finished list.
  void StopVoice(CMixVoice* voice);

  int32_t GetState() const { return m_state; }
  bool IsOpen() const { return m_state == kOpen; }
  uint32_t GetBlockSize() const { return m_blockSize; }
  const WAVEFORMATEX& GetFormat() const { return m_format; }
  HWAVEOUT GetHandle() const { return m_handle; }

  // The ring as it stands (tests).
  int32_t GetFillIndex() const;
  int32_t GetFinishedIndex() const;
  int32_t GetPlayingCount() const;
  bool IsStopped() const;
  std::vector<uint8_t> RingBlock(int32_t index) const;

  // Runs f under the audio lock (or directly while no device is open, when
  // no callback can run).
  template <class F>
  void Locked(F&& f) const {
    if (m_handle != nullptr) zwin::WithWaveOutLock(m_handle, f);
    else f();
  }
  // A copy of a field shared with the callback, taken under the audio lock.
  template <class T>
  T ReadLocked(const T& field) const {
    T value{};
    Locked([&] { value = field; });
    return value;
  }

 private:
  friend class CMixVoice;

  static void CALLBACK WaveOutProc(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                   DWORD_PTR param2);
  // Open and Close without the state bookkeeping.
  int32_t OpenDevice();
  void CloseDevice();
  // One finished block (audio thread, audio lock held).
  void OnBlockDone();
  void StartPlayback();
  void StopAllVoices();
  // Resets the driver, so every written block comes back, and drops what
  // was mixed but not played.
  void ResetDevice();
  void WriteReadyBlocks();
  void MixInto(CMixVoice& voice, CSoundBlock& block, int32_t ring);
  void SilenceRing(int32_t ring);
  void MakeIdle(CMixVoice& voice);
  void StopVoiceLocked(CMixVoice& voice);

  WAVEFORMATEX m_format{};
  int32_t m_state = kClosed;
  bool m_stopped = true;
  uint32_t m_volume = 0xFFFFFFFFu;
  bool m_volumeSupported = false;
  bool m_volumeSet = false;  // set by the program (kept across a suspension)
  uint32_t m_blockSize = 0;
  UINT m_deviceId = 0;
  HWAVEOUT m_handle = nullptr;
  std::array<std::unique_ptr<CMixVoice>, kVoiceSlots> m_voices;
  int32_t m_playingCount = 0;
  std::array<bool, kRingBlocks> m_ready{};
  int32_t m_firstReady = -1;
  std::array<WAVEHDR, kRingBlocks> m_headers{};
  std::array<std::vector<uint8_t>, kRingBlocks> m_blocks;
  int32_t m_finishedIndex = 0;
  int32_t m_fillIndex = 0;
};
