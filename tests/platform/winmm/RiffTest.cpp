/*
 * Builds RIFF files as byte strings and reads them back through the mmio API, from a memory
 * buffer, a file path and an open descriptor. It checks chunk and list descent, the offsets found,
 * and ascending past pad bytes. It also checks that malformed and randomly damaged copies are
 * refused without any chunk reaching past its parent. The last test checks that MCI reports no CD
 * audio device.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "win/winmm.h"

namespace {

// Little RIFF builder: chunk(id, data) gives the header, the data and the
// pad byte of an odd length.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  // Stores the lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
std::string Chunk(const std::string& id, const std::string& data) {
  // The 8-byte header is followed by the data and, for an odd length, a pad byte not counted in
  // the size: "odd" gives 4 + 4 + 3 + 1 = 12 bytes.
  std::string c = id + Le32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() & 1) c += '\0';
  return c;
}
std::string List(const std::string& id, const std::string& type, const std::string& body) {
  // A list's type is the first four bytes of its data, so the size field counts it.
  return Chunk(id, type + body);
}

// Four fields of 4, 8 and 4 bytes make 16 bytes of data, which is the fmt size the first test
// expects.
std::string FmtChunk() {
  std::string fmt;
  fmt += std::string("\x01\x00\x01\x00", 4);  // PCM, mono
  fmt += Le32(22050) + Le32(44100);
  fmt += std::string("\x02\x00\x10\x00", 4);  // align 2, 16 bits
  return Chunk("fmt ", fmt);
}

// Its layout is a 12-byte RIFF header (id, size, type), a 24-byte fmt chunk, a 24-byte LIST INFO
// and a 12-byte data chunk, 72 bytes in all.
std::string SmallWave() {
  return List("RIFF", "WAVE",
              FmtChunk() + List("LIST", "INFO", Chunk("INAM", "odd")) + Chunk("data", std::string("\x01\x02\x03\x04", 4)));
}

HMMIO OpenMemory(std::string& bytes, MMIOINFO& info) {
  info = MMIOINFO{};
  info.fccIOProc = FOURCC_MEM;
  // The handle reads straight from the caller's string, so the bytes must stay alive and unmoved
  // until the handle is closed.
  info.pchBuffer = bytes.data();
  info.cchBuffer = static_cast<LONG>(bytes.size());
  return mmioOpenA(nullptr, &info, MMIO_READ | MMIO_ALLOCBUF);
}

// Reads a wave the way the sound library does: RIFF WAVE, "fmt ", "data".
bool ReadWave(HMMIO h, std::string& fmt, std::string& data) {
  MMCKINFO riff{}, ck{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != 0) return false;
  ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) != 0) return false;
  fmt.assign(ck.cksize, '\0');
  if (mmioRead(h, fmt.data(), static_cast<LONG>(ck.cksize)) != static_cast<LONG>(ck.cksize)) return false;
  // Ascending out of fmt moves past that chunk, so the data search starts after it.
  if (mmioAscend(h, &ck, 0) != 0) return false;
  ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
  // A missing or empty data chunk counts as failure, and each read must return the whole chunk
  // size.
  if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) != 0 || ck.cksize == 0) return false;
  data.assign(ck.cksize, '\0');
  return mmioRead(h, data.data(), static_cast<LONG>(ck.cksize)) == static_cast<LONG>(ck.cksize);
}

TEST(Riff, ReadsAWaveFromMemoryFileAndDescriptor) {
  std::string wave = SmallWave();
  MMIOINFO info{};
  HMMIO h = OpenMemory(wave, info);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioRead(h, nullptr, 0), 0);  // nothing into no buffer
  std::string fmt, data;
  ASSERT_TRUE(ReadWave(h, fmt, data));
  EXPECT_EQ(fmt.size(), 16u);
  EXPECT_EQ(data, std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(mmioRead(h, data.data(), 4), 0);  // at the end
  // The data chunk ends the file, so after reading it the position is the full 72 bytes.
  EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), static_cast<LONG>(wave.size()));
  // Seeking past the end or before the start gives -1 and does not move.
  EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
  EXPECT_EQ(mmioClose(h, 0), 0u);
  // A handle closed once is no longer valid.
  EXPECT_EQ(mmioClose(h, 0), MMSYSERR_INVALHANDLE);

  char path[] = "/tmp/zwin-riff-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Writing leaves the descriptor at the end of the file; it is rewound before being used as a
  // FOURCC_DOS source.
  ASSERT_EQ(write(fd, wave.data(), wave.size()), static_cast<ssize_t>(wave.size()));
  h = mmioOpenA(path, nullptr, MMIO_READ);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioRead(h, nullptr, 0), 0);  // and from a file
  EXPECT_TRUE(ReadWave(h, fmt, data));
  mmioClose(h, 0);
  MMIOINFO missing{};
  EXPECT_EQ(mmioOpenA(const_cast<char*>("/nonexistent/x.wav"), &missing, MMIO_READ), nullptr);
  EXPECT_EQ(missing.wErrorRet, MMIOERR_FILENOTFOUND);

  // A descriptor is read from its own offsets and left open with MMIO_FHOPEN.
  lseek(fd, 0, SEEK_SET);
  MMIOINFO dos{};
  dos.fccIOProc = FOURCC_DOS;
  dos.adwInfo[0] = static_cast<DWORD>(fd);
  h = mmioOpenA(nullptr, &dos, MMIO_READ | MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(ReadWave(h, fmt, data));
  EXPECT_EQ(mmioClose(h, MMIO_FHOPEN), 0u);
  // F_GETFD succeeds, so MMIO_FHOPEN left the caller's descriptor open, which is why it is closed
  // separately below.
  EXPECT_NE(fcntl(fd, F_GETFD), -1);
  close(fd);
  unlink(path);
  EXPECT_EQ(mmioOpenA(path, nullptr, MMIO_WRITE), nullptr);
}

TEST(Riff, ContainerPartsAreFoundInOrderWithTheirOffsets) {
  // The resource container: form rpRC, FInf, LIST FSys {DLst FLst NLst}, LIST FSto.
  std::string fsys = Chunk("DLst", std::string(20, 'd')) + Chunk("FLst", std::string(16, 'f')) + Chunk("NLst", std::string("a\0b", 3));
  std::string body = Chunk("FInf", Le32(1)) + List("LIST", "FSys", fsys) + List("LIST", "FSto", "payload");
  std::string file = List("RIFF", "rpRC", body);
  MMIOINFO info{};
  HMMIO h = OpenMemory(file, info);
  ASSERT_NE(h, nullptr);
  MMCKINFO form{}, ck{}, sys{}, sto{};
  form.fccType = mmioFOURCC('r', 'p', 'R', 'C');
  ASSERT_EQ(mmioDescend(h, &form, nullptr, MMIO_FINDRIFF), 0u);
  // The form's data begins after its 8-byte header, and the form type is the first four bytes of
  // that data.
  EXPECT_EQ(form.dwDataOffset, 8u);
  ck.ckid = mmioFOURCC('F', 'I', 'n', 'f');
  ASSERT_EQ(mmioDescend(h, &ck, &form, MMIO_FINDCHUNK), 0u);
  ASSERT_EQ(mmioAscend(h, &ck, 0), 0u);
  sys.fccType = mmioFOURCC('F', 'S', 'y', 's');
  ASSERT_EQ(mmioDescend(h, &sys, &form, MMIO_FINDLIST), 0u);
  for (const char* id : {"DLst", "FLst", "NLst"}) {
    ck.ckid = mmioStringToFOURCCA(id, 0);
    ASSERT_EQ(mmioDescend(h, &ck, &sys, MMIO_FINDCHUNK), 0u) << id;
    ASSERT_EQ(mmioAscend(h, &ck, 0), 0u);
  }
  // ck still describes the last chunk found, NLst, 3 bytes long.
  EXPECT_EQ(ck.cksize, 3u);  // odd: the ascent skipped the pad byte
  ASSERT_EQ(mmioAscend(h, &sys, 0), 0u);
  sto.fccType = mmioFOURCC('F', 'S', 't', 'o');
  ASSERT_EQ(mmioDescend(h, &sto, &form, MMIO_FINDLIST), 0u);
  LONG dataStart = mmioSeek(h, 0, SEEK_CUR);
  // Descending into a list leaves the position past its type, so the payload begins exactly here.
  EXPECT_EQ(file.substr(static_cast<size_t>(dataStart), 7), "payload");
  // Searching again from here finds nothing of what lay before.
  ck.ckid = mmioFOURCC('F', 'I', 'n', 'f');
  // A search only looks forward from the current position, so FInf, which lies before, is not
  // found.
  EXPECT_EQ(mmioDescend(h, &ck, &form, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  mmioClose(h, 0);
  EXPECT_EQ(mmioStringToFOURCCA("wav", MMIO_TOUPPER), mmioFOURCC('W', 'A', 'V', ' '));
}

TEST(Riff, MalformedFilesAreRefused) {
  std::string wave = SmallWave();
  auto withSize = [&](size_t at, uint32_t size) {
    std::string w = wave;
    w.replace(at, 4, Le32(size));
    return w;
  };
  // 72 - 8 = 64: "data" sits at 60, its length at 64, and its four bytes at 68. Offset 4 is the
  // form's length and offset 16 is fmt's length.
  const size_t dataSizeAt = wave.size() - 8;  // the "data" chunk's length field
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A data length of 5 reaches byte 73, past the 72-byte form. A form length of 72 ends at 8 + 72
  // = 80. A LIST with two data bytes cannot hold a 4-byte type. Opening memory succeeds for each
  // case, and only ReadWave must fail.
  const Case cases[] = {
      {"data chunk longer than its form", withSize(dataSizeAt, 5)},
      {"data chunk of 4 GB", withSize(dataSizeAt, 0xFFFFFFFFu)},
      {"form longer than the file", withSize(4, static_cast<uint32_t>(wave.size()))},
      {"form cut short", wave.substr(0, wave.size() - 2)},
      {"no data chunk", List("RIFF", "WAVE", FmtChunk())},
      {"empty data chunk", List("RIFF", "WAVE", FmtChunk() + Chunk("data", ""))},
      {"fmt chunk past the end", withSize(16, 0x7FFFFFF0u)},
      {"list without a type", List("RIFF", "WAVE", Chunk("LIST", "ab") + FmtChunk())},
      {"six bytes", wave.substr(0, 6)},
      {"other form", List("RIFF", "AVI ", FmtChunk())},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    MMIOINFO info{};
    HMMIO h = OpenMemory(bytes, info);
    ASSERT_NE(h, nullptr) << c.what;
    std::string fmt, data;
    EXPECT_FALSE(ReadWave(h, fmt, data)) << c.what;
    mmioClose(h, 0);
  }
}

TEST(Riff, RandomDamageNeverReadsOutsideTheBytes) {
  // Walks every chunk of damaged copies: the sanitizers catch any read
  // outside the buffer, and no chunk may claim more than its parent.
  std::mt19937 rng(12345);
  const std::string wave = SmallWave();
  int walked = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = wave;
    for (int n = 0; n < 2; ++n) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    // Besides two overwritten bytes, about a quarter of the copies are cut to between 1 and the
    // full length.
    if (rng() % 4 == 0) bytes.resize(1 + rng() % bytes.size());
    MMIOINFO info{};
    HMMIO h = OpenMemory(bytes, info);
    ASSERT_NE(h, nullptr);
    MMCKINFO outer{};
    // Flags 0 take whatever chunk comes next, so damaged ids are walked as well.
    if (mmioDescend(h, &outer, nullptr, 0) == 0) {
      ASSERT_LE(static_cast<uint64_t>(outer.dwDataOffset) + outer.cksize, bytes.size());
      MMCKINFO inner{};
      for (int i = 0; i < 8 && mmioDescend(h, &inner, &outer, 0) == 0; ++i) {
        ++walked;
        ASSERT_LE(static_cast<uint64_t>(inner.dwDataOffset) + inner.cksize,
                  static_cast<uint64_t>(outer.dwDataOffset) + outer.cksize);
        // The rest of the chunk (a list's data begins with its type, already read).
        LONG rest = static_cast<LONG>(inner.dwDataOffset + inner.cksize) - mmioSeek(h, 0, SEEK_CUR);
        std::string buf(static_cast<size_t>(rest), '\0');
        ASSERT_EQ(mmioRead(h, buf.data(), rest), rest);
        ASSERT_EQ(mmioAscend(h, &inner, 0), 0u);
      }
    }
    mmioClose(h, 0);
  }
  // Proves that enough copies survived parsing for the bounds checks to have been exercised.
  EXPECT_GT(walked, 1000);
}

TEST(Mci, ThereIsNoCdAudioDevice) {
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "cdaudio";
  // Naming cdaudio, adding an element, or giving a type ID all report that the device is not
  // installed.
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_DEVICE_NOT_INSTALLED);
  open.lpstrElementName = "D:";
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_DEVICE_NOT_INSTALLED);
  open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(516));
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_DEVICE_NOT_INSTALLED);
  open.lpstrDeviceType = "waveaudio";
  // An unknown device type reports an invalid name instead.
  EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open)),
            MCIERR_INVALID_DEVICE_NAME);
  MCI_PLAY_PARMS play{};
  // No device was ever opened, so device 1 is invalid for every command.
  EXPECT_EQ(mciSendCommandA(1, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)), MCIERR_INVALID_DEVICE_ID);
  EXPECT_EQ(mciSendCommandA(1, MCI_CLOSE, 0, 0), MCIERR_INVALID_DEVICE_ID);
  char text[128] = "x";
  EXPECT_EQ(mciSendStringA("open cdaudio alias cd", text, sizeof text, nullptr), MCIERR_DEVICE_NOT_INSTALLED);
  // A failed string command leaves an empty return text.
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_INSTALLED, text, sizeof text));
  EXPECT_STREQ(text, "There is no CD audio device.");
}

}  // namespace
