/*
 * Reads sample files into a ZSampleFile. WAV files are walked chunk by chunk through mmio: the
 * RIFF chunk of form WAVE, then the "fmt " chunk inside it, then the "data" chunk. VAG files are
 * read whole through ZFile. Every check returns false before `out` is written, so `out` changes
 * only on success; the buffers are unique_ptrs and MmioFile closes the handle on every return
 * path.
 */
#include "ZSampleFileReader.h"

#include <new>
#include <string>
#include <vector>

#include "ZAudioHelpers.h"
#include "ZFile.h"
#include "win/winmm.h"

namespace {

// The header bytes of a format record that the reader needs: format tag,
// channel count, samples per second.
constexpr uint32_t kFormatBytesNeeded = 8;
// Offset 16 plus the 4 bytes of the frequency.
constexpr uint32_t kVagBytesNeeded = 20;

struct MmioFile {
  HMMIO handle = nullptr;
  ~MmioFile() {
    if (handle) mmioClose(handle, 0);
  }
};

}  // namespace

bool ZWavReader::Read(const char* fileName, ZSampleFile& out) {
  if (!fileName) return false;
  // mmioOpenA takes a non-const char pointer, so the name is copied into a writable string.
  std::string name(fileName);
  MmioFile file;
  file.handle = mmioOpenA(name.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
  if (!file.handle) return false;

  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file.handle, &riff, nullptr, MMIO_FINDRIFF) != 0) return false;

  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(file.handle, &chunk, &riff, MMIO_FINDCHUNK) != 0) return false;
  // The channel count sits at bytes 2..3 and the frequency at bytes 4..7, so at least 8 bytes are
  // needed.
  if (chunk.cksize < kFormatBytesNeeded) return false;
  std::unique_ptr<uint8_t[]> format(new (std::nothrow) uint8_t[chunk.cksize]);
  if (!format) return false;
  if (mmioRead(file.handle, reinterpret_cast<HPSTR>(format.get()),
               static_cast<LONG>(chunk.cksize)) != static_cast<LONG>(chunk.cksize))
    return false;
  // Moves past the end of "fmt ", so the search for "data" continues from there inside the RIFF
  // chunk.
  if (mmioAscend(file.handle, &chunk, 0) != 0) return false;

  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(file.handle, &data, &riff, MMIO_FINDCHUNK) != 0) return false;
  // The size is checked before allocating, so an oversized chunk never causes an allocation.
  if (data.cksize == 0 || data.cksize > kZuvMaxSampleBytes) return false;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[data.cksize]);
  if (!bytes) return false;
  if (mmioRead(file.handle, reinterpret_cast<HPSTR>(bytes.get()),
               static_cast<LONG>(data.cksize)) != static_cast<LONG>(data.cksize))
    return false;

  // Little-endian 16-bit value: bytes 02 00 give 2 channels.
  out.channels = static_cast<uint16_t>(format[2] | (format[3] << 8));
  out.frequency = static_cast<int32_t>(ZuvAudioLoad32(format.get() + 4));
  out.size = data.cksize;
  out.bytes = std::move(bytes);
  return true;
}

bool ZVagReader::Read(const char* fileName, ZSampleFile& out) {
  if (!fileName) return false;
  ZFile file;
  if (FAILED(file.Open(fileName, kZuvModeRead))) return false;
  ZStreamStats stats{};
  if (FAILED(file.Stat(&stats)) || stats.size == 0) return false;
  // A file shorter than the frequency field or larger than one sound buffer allows is refused
  // before allocating.
  if (stats.size < kVagBytesNeeded || stats.size > kZuvMaxSampleBytes) return false;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[stats.size]);
  if (!bytes) return false;
  uint32_t done = 0;
  if (FAILED(file.Read(bytes.get(), stats.size, &done)) || done != stats.size) return false;
  file.Close();
  // The signature is checked only after the whole file has been read.
  if (bytes[0] != 'V' || bytes[1] != 'A' || bytes[2] != 'G') return false;
  out.channels = 1;
  out.frequency = static_cast<int32_t>(ZuvAudioLoad32(bytes.get() + 16));
  out.size = stats.size;
  out.bytes = std::move(bytes);
  return true;
}
