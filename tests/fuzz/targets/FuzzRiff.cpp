// The platform's RIFF reader (mmio): the input is opened by file name, as the
// sound library opens a WAV file, read the way it reads one (RIFF "WAVE",
// "fmt ", "data"), then walked chunk by chunk, into every LIST, reading each
// chunk whole; the same bytes are walked again from memory.
#include <fcntl.h>

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "win/winmm.h"

namespace {

// Descends into every chunk below the parent (at most `budget` in all),
// reading each and entering lists.
void Walk(HMMIO h, MMCKINFO* parent, int depth, int& budget) {
  std::vector<char> buffer;
  while (budget-- > 0) {
    MMCKINFO chunk = {};
    if (mmioDescend(h, &chunk, parent, 0) != 0) return;
    if ((chunk.ckid == FOURCC_LIST || chunk.ckid == FOURCC_RIFF) && depth < 8) {
      Walk(h, &chunk, depth + 1, budget);
    } else if (chunk.cksize <= (1u << 20)) {
      buffer.resize(chunk.cksize);
      mmioRead(h, buffer.data(), static_cast<LONG>(chunk.cksize));
    }
    if (mmioAscend(h, &chunk, 0) != 0) return;
  }
}

void ReadWave(HMMIO h) {
  MMCKINFO riff = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != 0) return;
  MMCKINFO chunk = {};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != 0 || chunk.cksize > 4096) return;
  std::vector<char> format(chunk.cksize);
  if (mmioRead(h, format.data(), static_cast<LONG>(chunk.cksize)) != static_cast<LONG>(chunk.cksize))
    return;
  if (mmioAscend(h, &chunk, 0) != 0) return;
  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != 0 || chunk.cksize > (16u << 20)) return;
  std::vector<char> data(chunk.cksize);
  mmioRead(h, data.data(), static_cast<LONG>(chunk.cksize));
}

std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}
std::string Chunk(const std::string& id, const std::string& data) {
  return id + Le32(static_cast<uint32_t>(data.size())) + data + (data.size() % 2 ? "\0" : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = zuvfuzz::WriteFile("input.wav", data, size);
  if (HMMIO h = mmioOpenA(path.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF)) {
    ReadWave(h);
    mmioSeek(h, 0, SEEK_SET);
    int budget = 256;
    Walk(h, nullptr, 0, budget);
    mmioClose(h, 0);
  }
  std::string bytes = zuvfuzz::AsText(data, size);
  MMIOINFO info = {};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = bytes.data();
  info.cchBuffer = static_cast<LONG>(bytes.size());
  if (HMMIO h = mmioOpenA(nullptr, &info, MMIO_READ)) {
    int budget = 256;
    Walk(h, nullptr, 0, budget);
    mmioClose(h, 0);
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string format = std::string("\x01\x00\x01\x00", 4) + Le32(22050) + Le32(44100) +
                             std::string("\x02\x00\x10\x00", 4);
  const std::string wave =
      Chunk("RIFF", "WAVE" + Chunk("fmt ", format) + Chunk("LIST", "INFO" + Chunk("INAM", "odd")) +
                        Chunk("data", std::string("\x01\x02\x03\x04", 4)));
  const std::string container =
      Chunk("RIFF", "rpRC" + Chunk("FInf", Le32(1)) + Chunk("LIST", "FSto" + Chunk("DATA", "xyz")));
  return {{"small.wav", wave}, {"container.riff", container}};
}
