/*
 * Writes samples to a PCM WAV file. Open truncates the file and writes a 44-byte header with a
 * zero data size. Each Append writes after the header, then rewrites the header so the sizes match
 * the data.
 */
#include "win/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zwin {
namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// pwrite at explicit offsets retries EINTR and short writes; a zero-byte write counts as failure.
bool WriteAll(int fd, const void* data, size_t n, off_t offset) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n) {
    ssize_t w = pwrite(fd, p, n, offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
  return true;
}

}  // namespace

bool WavWriter::Open(const std::string& path, const WAVEFORMATEX& format) {
  Close();
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  format_ = format;
  dataBytes_ = 0;
  WriteHeader();
  return true;
}

// The canonical 44-byte header, field by field, little-endian.
bool WavWriter::WriteHeader() {
  uint8_t h[44];
  h[0] = 'R', h[1] = 'I', h[2] = 'F', h[3] = 'F';
  // For example, 1000 data bytes give a RIFF size of 1036.
  Put32(h + 4, 36 + dataBytes_);
  h[8] = 'W', h[9] = 'A', h[10] = 'V', h[11] = 'E';
  h[12] = 'f', h[13] = 'm', h[14] = 't', h[15] = ' ';
  Put32(h + 16, 16);
  Put16(h + 20, WAVE_FORMAT_PCM);
  Put16(h + 22, format_.nChannels);
  Put32(h + 24, format_.nSamplesPerSec);
  // The byte rate is the rate times the block alignment, for example 22050 × 4 = 88200.
  Put32(h + 28, format_.nSamplesPerSec * format_.nBlockAlign);
  Put16(h + 32, format_.nBlockAlign);
  Put16(h + 34, format_.wBitsPerSample);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  Put32(h + 40, dataBytes_);
  return WriteAll(fd_, h, sizeof h, 0);
}

bool WavWriter::Append(const void* data, size_t n) {
  // Total data is capped at 0x7FFFFFFF bytes, so the size fields cannot overflow.
  if (fd_ < 0 || n > 0x7FFFFFFFu - dataBytes_) return false;
  if (n == 0) return true;
  if (!WriteAll(fd_, data, n, static_cast<off_t>(44 + dataBytes_))) return false;
  dataBytes_ += static_cast<uint32_t>(n);
  return WriteHeader();
}

void WavWriter::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace zwin
