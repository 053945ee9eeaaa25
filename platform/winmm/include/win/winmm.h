// Multimedia services of the platform layer: waveOut sound output with its
// block queue and callback, the multimedia clock and timers, RIFF file
// reading (mmio) and the media control interface, which has no CD audio
// device here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

using MMRESULT = UINT;
using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
using FOURCC = DWORD;
using HPSTR = char*;
ZWIN_DECLARE_HANDLE(HWAVEOUT);
ZWIN_DECLARE_HANDLE(HMMIO);
using LPHWAVEOUT = HWAVEOUT*;

#ifndef CALLBACK
#define CALLBACK
#endif

// ---- Results -----------------------------------------------------------------

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr MMRESULT TIMERR_STRUCT = 129;

// ---- Wave output ------------------------------------------------------------

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD WAVE_ALLOWSYNC = 0x0002;
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;
constexpr DWORD CALLBACK_THREAD = 0x00020000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

constexpr DWORD WAVECAPS_PITCH = 0x0001;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x0002;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
constexpr DWORD WAVECAPS_SYNC = 0x0010;
constexpr DWORD WAVECAPS_SAMPLEACCURATE = 0x0020;

// Format bits of WAVEOUTCAPS: 11.025, 22.05 and 44.1 kHz; mono or stereo;
// 8 or 16 bits.
constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
constexpr DWORD WAVE_FORMAT_1S08 = 0x00000002;
constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x00000008;
constexpr DWORD WAVE_FORMAT_2M08 = 0x00000010;
constexpr DWORD WAVE_FORMAT_2S08 = 0x00000020;
constexpr DWORD WAVE_FORMAT_2M16 = 0x00000040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x00000080;
constexpr DWORD WAVE_FORMAT_4M08 = 0x00000100;
constexpr DWORD WAVE_FORMAT_4S08 = 0x00000200;
constexpr DWORD WAVE_FORMAT_4M16 = 0x00000400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x00000800;

constexpr UINT MAXPNAMELEN = 32;

// The wave format record, shared with DirectSound: whichever header comes
// first defines it. Packed (18 bytes) as on the target platform; files are
// still read and written field by field.
#ifndef ZWIN_WAVEFORMATEX_DEFINED
#define ZWIN_WAVEFORMATEX_DEFINED
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
constexpr WORD WAVE_FORMAT_PCM = 1;
#endif

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

struct WAVEOUTCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
using LPWAVEOUTCAPSA = WAVEOUTCAPSA*;

constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;
constexpr UINT TIME_SMPTE = 0x0008;
constexpr UINT TIME_MIDI = 0x0010;
constexpr UINT TIME_TICKS = 0x0020;

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
    struct {
      BYTE hour, min, sec, frame, fps, dummy, pad[2];
    } smpte;
    struct {
      DWORD songptrpos;
    } midi;
  } u;
};
using LPMMTIME = MMTIME*;

// waveOutProc(device, message, instance, WAVEHDR* for WOM_DONE, 0)
using LPWAVECALLBACK = void(CALLBACK*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                       DWORD_PTR param2);

// 1: the system's output, or the silent one that stands in for it on a
// machine without a sound device (see SoundSystem below).
UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT capsSize);
// Accepts PCM with 8 or 16 bits, 1 or 2 channels and 11025, 22050 or 44100
// samples per second (and a matching block alignment and byte rate), unless
// the test refusal list names the format. WAVE_FORMAT_QUERY only asks.
// MMSYSERR_ALLOCATED when a sound device exists but cannot be opened.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize);
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Returns every queued block as done (WOM_DONE for each, in order, on the
// calling thread) and sets the position back to 0.
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutGetPosition(HWAVEOUT device, LPMMTIME time, UINT timeSize);
// Volume: the low word is the left channel, the high word the right one; a
// gain applied to the samples as they are played.
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

namespace zwin {

// Which back end the next waveOutOpen uses. Sdl plays through SDL2 audio:
// its callback thread takes the bytes of the written blocks in order and
// calls WOM_DONE there for each finished block, under the audio lock. Manual
// plays nothing by itself: WaveOutAdvance consumes blocks on the calling
// thread (the deterministic back end of tests and captured runs).
enum class WaveOutBackend { Sdl, Manual };
void SetWaveOutBackend(WaveOutBackend backend);
WaveOutBackend GetWaveOutBackend();

// Manual back end: consumes up to `blocks` written blocks of the device,
// calling WOM_DONE for each; returns how many were consumed (none while
// paused). Every consumed byte, after the volume, is appended to the
// capture file when one is set.
UINT WaveOutAdvance(HWAVEOUT device, UINT blocks);
// A WAV file that devices opened from now on on the manual back end write
// everything they play to (the header is kept valid after every block);
// empty for none.
void SetWaveOutCapture(const std::string& wavPath);

// Formats that the format query refuses (tests of the fallback chain); an
// entry matches on channels, rate and bits.
void SetWaveOutRefusedFormats(const std::vector<WAVEFORMATEX>& formats);

// Runs f under the device's audio lock (the lock held while its callback
// runs), for state shared with the callback.
void WithWaveOutLock(HWAVEOUT device, const std::function<void()>& f);

// The system's sound output as the Sdl back end uses it (SDL2 audio unless
// a test stands in for it with SetSoundSystem).
//
// When it cannot be opened, waveOutOpen tells the two cases apart:
// - no sound device at all (no driver starts, or the driver lists no
//   output device): the device opens all the same as a silent output that
//   takes the written blocks in real time and returns them as a device
//   would, and standard error says so once per process ("zwin: no sound
//   device (<why>); sound plays silently", or the program's name for "zwin",
//   SetSilentOutputNoticeName);
// - a device that exists but does not open (in use by another program):
//   MMSYSERR_ALLOCATED, so that the caller can say so.
class SoundSystem {
 public:
  virtual ~SoundSystem() = default;
  // Starts the driver; false, with why, when none starts.
  virtual bool StartDriver(std::string* why) = 0;
  virtual void StopDriver() = 0;
  // The output devices the driver lists; -1 when it cannot tell.
  virtual int DeviceCount() = 0;
  // Opens an output of the format whose driver thread asks `fill` for its
  // bytes (len of them into out; the rest of out is silence); playing at
  // once. 0, with why, when it cannot.
  using Fill = size_t (*)(void* user, uint8_t* out, size_t len);
  virtual uint32_t Open(const WAVEFORMATEX& format, Fill fill, void* user, std::string* why) = 0;
  // Closes an output; no fill runs afterwards.
  virtual void Close(uint32_t output) = 0;
  // The lock held while the output's fill runs (recursive).
  virtual void Lock(uint32_t output) = 0;
  virtual void Unlock(uint32_t output) = 0;
};
// Null: SDL2 audio again. The system must outlive the devices opened on it.
void SetSoundSystem(SoundSystem* system);
// The once-per-process notice of a silent output may be given again.
void ForgetSilentOutputNotice();
// The name the notice of a silent output starts with, as the program's own
// lines on standard error do ("Reelplay: no sound device ..."); empty gives
// the platform's own name, "zwin", again.
void SetSilentOutputNoticeName(const std::string& program);

}  // namespace zwin

// ---- Multimedia clock and timers ------------------------------------------------

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;
constexpr UINT TIME_CALLBACK_EVENT_PULSE = 0x0020;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

using LPTIMECALLBACK = void(CALLBACK*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

// Milliseconds of the monotonic clock, truncated to 32 bits (or the manual
// clock's time while one is installed).
DWORD timeGetTime();
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT capsSize);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// A periodic or one-shot timer: the callback runs on a thread of its own
// (real clock) or inside ManualMmClock::Advance. Returns the timer id, 0 on
// failure. Only TIME_CALLBACK_FUNCTION callbacks are offered.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops a timer; when called from another thread, no callback of it runs
// after it returns.
MMRESULT timeKillEvent(UINT timerId);

namespace zwin {

// The clock of tests: time moves only by Advance, which runs the callbacks
// of the timers that come due, in order, on the calling thread.
class ManualMmClock {
 public:
  explicit ManualMmClock(DWORD start = 0) : now_(start) {}
  DWORD Now() const { return now_; }
  void Advance(DWORD milliseconds);

 private:
  DWORD now_;
};

// Installs a manual clock (not owned) for timeGetTime and the timers made
// from now on; nullptr restores the real clock.
void SetMmClock(ManualMmClock* clock);

}  // namespace zwin

// ---- RIFF file reading (mmio) -------------------------------------------------

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<uint8_t>(a)) | (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_CREATE = 0x00001000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr DWORD MMIO_FINDCHUNK = 0x0010;
constexpr DWORD MMIO_FINDRIFF = 0x0020;
constexpr DWORD MMIO_FINDLIST = 0x0040;
constexpr DWORD MMIO_FHOPEN = 0x0010;
constexpr DWORD MMIO_TOUPPER = 0x0010;
constexpr DWORD MMIO_DIRTY = 0x10000000;

constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = 257;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = 258;
constexpr MMRESULT MMIOERR_CANNOTOPEN = 259;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = 260;
constexpr MMRESULT MMIOERR_CANNOTREAD = 261;
constexpr MMRESULT MMIOERR_CANNOTWRITE = 262;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = 264;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_UNBUFFERED = 266;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;
using LPCMMCKINFO = const MMCKINFO*;

// Only what the readers use: fccIOProc FOURCC_DOS with the file descriptor in
// adwInfo[0], or FOURCC_MEM with pchBuffer and cchBuffer; wErrorRet
// receives the reason of a failed open.
struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  void* pIOProc;
  UINT wErrorRet;
  HANDLE htask;
  LONG cchBuffer;
  HPSTR pchBuffer;
  HPSTR pchNext;
  HPSTR pchEndRead;
  HPSTR pchEndWrite;
  LONG lBufOffset;
  LONG lDiskOffset;
  DWORD adwInfo[3];
  DWORD dwReserved1;
  DWORD dwReserved2;
  HMMIO hmmio;
};
using LPMMIOINFO = MMIOINFO*;

// Opens a file by name (through the kernel's path translator), a file
// descriptor (FOURCC_DOS: offsets are the file's, reading starts at its
// current offset) or a memory block (FOURCC_MEM), for reading only.
HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD openFlags);
// MMIO_FHOPEN leaves a descriptor given with FOURCC_DOS open.
MMRESULT mmioClose(HMMIO mmio, UINT flags);
// Bytes read, 0 at the end, -1 on error.
LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count);
// The new offset, or -1 (also for an offset before the start or past the end).
LONG mmioSeek(HMMIO mmio, LONG offset, int origin);
// Reads the chunk header at the current offset (with MMIO_FINDCHUNK,
// MMIO_FINDRIFF or MMIO_FINDLIST the first matching one from there) inside
// the parent chunk when one is given, else inside the file. A chunk whose
// size runs past its parent (or the file) is refused, so every later read of
// its data stays inside. RIFF and LIST chunks also read their type.
MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
// Moves past the end of the chunk and its pad byte.
MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT flags);
FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags);

namespace zwin {

// The reader behind the mmio functions, over any byte source.
class RiffSource {
 public:
  virtual ~RiffSource() = default;
  virtual uint64_t Size() const = 0;
  // Bytes read at the offset (fewer at the end), or -1.
  virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

// A byte range of a file descriptor (a file inside a resource container).
std::unique_ptr<RiffSource> MakeFileRangeSource(int fd, uint64_t start, uint64_t length, bool ownsFd);
std::unique_ptr<RiffSource> MakeMemorySource(const void* data, size_t size);

class RiffReader {
 public:
  explicit RiffReader(std::unique_ptr<RiffSource> source) : source_(std::move(source)) {}
  uint64_t Position() const { return pos_; }
  uint64_t Size() const { return source_->Size(); }
  // MMIOERR_* or 0, as mmioDescend and mmioAscend.
  MMRESULT Descend(MMCKINFO& chunk, const MMCKINFO* parent, UINT flags);
  MMRESULT Ascend(const MMCKINFO& chunk);
  int64_t Read(void* buffer, size_t count);
  int64_t Seek(int64_t offset, int origin);

 private:
  std::unique_ptr<RiffSource> source_;
  uint64_t pos_ = 0;
};

}  // namespace zwin

// ---- Media control interface ------------------------------------------------

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STATUS = 0x0814;
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_TMSF = 10;

constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = MCIERR_BASE + 50;

struct MCI_OPEN_PARMSA {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;
  LPCSTR lpstrDeviceType;
  LPCSTR lpstrElementName;
  LPCSTR lpstrAlias;
};
struct MCI_SET_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
};
struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
};
struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;
};

// There is no MCI device: opening "cdaudio" answers
// MCIERR_DEVICE_NOT_INSTALLED, any other type MCIERR_INVALID_DEVICE_NAME,
// and every command to a device id MCIERR_INVALID_DEVICE_ID.
MCIERROR mciSendCommandA(MCIDEVICEID deviceId, UINT message, DWORD_PTR flags, DWORD_PTR params);
MCIERROR mciSendStringA(LPCSTR command, LPSTR returnText, UINT returnSize, HWND callback);
BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT size);
