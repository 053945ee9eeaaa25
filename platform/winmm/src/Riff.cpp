/*
 * Reads RIFF files for the mmio calls. A RiffReader keeps one position over a RiffSource, which is
 * either a byte range of a file descriptor or a caller's memory buffer. Descend finds a chunk from
 * that position and leaves the position at the chunk's data; Read and Seek move through the data;
 * Ascend jumps past the chunk and its pad byte. The mmio functions wrap a reader in an HMMIO
 * handle registered in a set, so a handle that is not open is refused before use. Writing is not
 * supported.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "win/paths.h"
#include "win/winmm.h"

namespace zwin {
namespace {

class FileRangeSource : public RiffSource {
 public:
  // Serves bytes start through start+length of fd; ownsFd decides whether the destructor closes
  // it.
  FileRangeSource(int fd, uint64_t start, uint64_t length, bool ownsFd)
      : fd_(fd), start_(start), length_(length), owns_(ownsFd) {}
  ~FileRangeSource() override {
    if (owns_ && fd_ >= 0) close(fd_);
  }
  uint64_t Size() const override { return length_; }
  // pread leaves the descriptor's own offset alone. The loop retries EINTR and short reads,
  // returns fewer bytes at end of file, and returns -1 on an error even after partial data.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    if (offset >= length_) return 0;
    if (count > length_ - offset) count = static_cast<size_t>(length_ - offset);
    size_t done = 0;
    while (done < count) {
      ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, count - done,
                        static_cast<off_t>(start_ + offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

 private:
  int fd_;
  uint64_t start_, length_;
  bool owns_;
};

class MemorySource : public RiffSource {
 public:
  // Only the pointer is kept, so the memory must outlive the source.
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    if (offset >= size_) return 0;
    if (count > size_ - offset) count = static_cast<size_t>(size_ - offset);
    std::memcpy(buffer, data_ + offset, count);
    return static_cast<int64_t>(count);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Little-endian: bytes 01 02 00 00 give 0x201.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::unique_ptr<RiffSource> MakeFileRangeSource(int fd, uint64_t start, uint64_t length, bool ownsFd) {
  return std::make_unique<FileRangeSource>(fd, start, length, ownsFd);
}

std::unique_ptr<RiffSource> MakeMemorySource(const void* data, size_t size) {
  return std::make_unique<MemorySource>(data, size);
}

MMRESULT RiffReader::Descend(MMCKINFO& chunk, const MMCKINFO* parent, UINT flags) {
  // The search stays inside the parent's data (for a RIFF or LIST parent its
  // data begins with its type), and inside the source.
  uint64_t end = Size();
  if (parent) {
    uint64_t parentEnd = static_cast<uint64_t>(parent->dwDataOffset) + parent->cksize;
    if (parentEnd < end) end = parentEnd;
  }
  const bool findChunk = flags & MMIO_FINDCHUNK, findRiff = flags & MMIO_FINDRIFF, findList = flags & MMIO_FINDLIST;
  // The search uses a local copy, so a failed Descend leaves the reader's position unchanged.
  uint64_t pos = pos_;
  while (pos + 8 <= end) {
    uint8_t header[12];
    if (source_->ReadAt(pos, header, 8) != 8) return MMIOERR_CANNOTREAD;
    FOURCC id = Le32(header);
    uint32_t size = Le32(header + 4);
    uint64_t data = pos + 8;
    // A chunk that claims more than its parent holds is refused, so that
    // nothing read through it can leave the parent.
    if (data + size > end) return MMIOERR_CHUNKNOTFOUND;
    bool list = id == FOURCC_RIFF || id == FOURCC_LIST;
    FOURCC type = 0;
    if (list) {
      // A RIFF or LIST chunk must hold at least its 4-byte type.
      if (size < 4) return MMIOERR_CHUNKNOTFOUND;
      if (source_->ReadAt(data, header + 8, 4) != 4) return MMIOERR_CANNOTREAD;
      type = Le32(header + 8);
    }
    // MMIO_FINDCHUNK takes priority over MMIO_FINDRIFF, which takes priority over MMIO_FINDLIST.
    // With none of them, the first chunk found matches.
    bool match = findChunk   ? id == chunk.ckid
                 : findRiff  ? (id == FOURCC_RIFF && type == chunk.fccType)
                 : findList  ? (id == FOURCC_LIST && type == chunk.fccType)
                             : true;
    if (match) {
      chunk.ckid = id;
      chunk.cksize = size;
      chunk.fccType = list ? type : 0;
      chunk.dwDataOffset = static_cast<DWORD>(data);
      chunk.dwFlags = 0;
      // For RIFF or LIST the position skips the type, so the next Descend with this chunk as
      // parent searches its sub-chunks. For example, a RIFF at 0 with size 100 gets dwDataOffset 8
      // and position 12, and its children are searched up to 108.
      pos_ = data + (list ? 4 : 0);
      return MMSYSERR_NOERROR;
    }
    // For example, a 5-byte chunk whose header is at 12 puts the next header at 26.
    pos = data + size + (size & 1);  // chunks are padded to an even length
  }
  return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT RiffReader::Ascend(const MMCKINFO& chunk) {
  // For example, dwDataOffset 20 with cksize 5 gives 25, or 26 when the source is longer than 25.
  uint64_t end = static_cast<uint64_t>(chunk.dwDataOffset) + chunk.cksize;
  // A chunk reaching past the source is refused, and the position is kept.
  if (end > Size()) return MMIOERR_CANNOTSEEK;
  if ((chunk.cksize & 1) && end < Size()) ++end;  // the pad byte, when the file has it
  pos_ = end;
  return MMSYSERR_NOERROR;
}

int64_t RiffReader::Read(void* buffer, size_t count) {
  int64_t n = source_->ReadAt(pos_, buffer, count);
  // An error or end of data leaves the position where it was.
  if (n > 0) pos_ += static_cast<uint64_t>(n);
  return n;
}

int64_t RiffReader::Seek(int64_t offset, int origin) {
  int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<int64_t>(pos_)
                                     : origin == SEEK_END ? static_cast<int64_t>(Size()) : -1;
  if (base < 0) return -1;
  int64_t target = base + offset;
  // Seeking exactly to the end is allowed; a target outside the source is refused and the position
  // is kept.
  if (target < 0 || static_cast<uint64_t>(target) > Size()) return -1;
  pos_ = static_cast<uint64_t>(target);
  return target;
}

}  // namespace zwin

// ---------------------------------------------------------------------------
// The mmio functions

struct HMMIO__ {
  // The reader owns its source, and so owns the descriptor of a file opened by name.
  std::unique_ptr<zwin::RiffReader> reader;
  int fd = -1;          // a descriptor given with FOURCC_DOS
  bool ownsFd = false;  // opened by name
};

namespace {

std::mutex g_mmioLock;
std::set<HMMIO>& Files() {
  static auto* files = new std::set<HMMIO>;
  return *files;
}

// A handle counts only while it is in the set; any other pointer gives null.
HMMIO Checked(HMMIO h) {
  std::lock_guard<std::mutex> g(g_mmioLock);
  return h && Files().count(h) ? h : nullptr;
}

HMMIO Register(std::unique_ptr<HMMIO__> file) {
  HMMIO h = file.release();
  std::lock_guard<std::mutex> g(g_mmioLock);
  Files().insert(h);
  return h;
}

HMMIO Fail(LPMMIOINFO info, UINT error) {
  // The error is reported through info when the caller gave one.
  if (info) info->wErrorRet = error;
  return nullptr;
}

}  // namespace

HMMIO mmioOpenA(LPSTR fileName, LPMMIOINFO info, DWORD openFlags) {
  // Every write or create mode is refused; only reading is offered.
  if (openFlags & (MMIO_WRITE | MMIO_READWRITE | MMIO_CREATE)) return Fail(info, MMIOERR_CANNOTWRITE);
  auto file = std::make_unique<HMMIO__>();
  if (info && info->fccIOProc == FOURCC_DOS) {
    // Offsets are those of the file; reading starts at its current offset.
    int fd = static_cast<int>(info->adwInfo[0]);
    struct stat st {};
    off_t at = lseek(fd, 0, SEEK_CUR);
    // Only regular files with a readable offset are accepted.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || at < 0) return Fail(info, MMIOERR_CANNOTOPEN);
    file->fd = fd;
    file->reader = std::make_unique<zwin::RiffReader>(
        zwin::MakeFileRangeSource(fd, 0, static_cast<uint64_t>(st.st_size), false));
    file->reader->Seek(at, SEEK_SET);
  } else if (info && info->fccIOProc == FOURCC_MEM) {
    // The caller's buffer is read in place, so it must stay valid until the handle is closed.
    if (!info->pchBuffer || info->cchBuffer <= 0) return Fail(info, MMSYSERR_INVALPARAM);
    file->reader = std::make_unique<zwin::RiffReader>(
        zwin::MakeMemorySource(info->pchBuffer, static_cast<size_t>(info->cchBuffer)));
  } else {
    std::string path;
    // A missing name or a failed translation is reported as file not found.
    if (!fileName || !ZwinTranslatePath(fileName, path)) return Fail(info, MMIOERR_FILENOTFOUND);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(info, errno == ENOENT ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return Fail(info, MMIOERR_CANNOTOPEN);
    }
    file->reader =
        std::make_unique<zwin::RiffReader>(zwin::MakeFileRangeSource(fd, 0, static_cast<uint64_t>(st.st_size), true));
  }
  if (info) info->wErrorRet = 0;
  HMMIO h = Register(std::move(file));
  if (info) info->hmmio = h;
  return h;
}

MMRESULT mmioClose(HMMIO mmio, UINT flags) {
  {
    std::lock_guard<std::mutex> g(g_mmioLock);
    // The handle leaves the set first, so calls made afterwards see it as closed.
    if (!mmio || !Files().erase(mmio)) return MMSYSERR_INVALHANDLE;
  }
  // Only a FOURCC_DOS descriptor is closed here, and not when MMIO_FHOPEN is given. A file opened
  // by name is closed when its source is deleted with the handle.
  if (mmio->fd >= 0 && !(flags & MMIO_FHOPEN)) close(mmio->fd);
  delete mmio;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO mmio, HPSTR buffer, LONG count) {
  // A negative count, or a null buffer with a positive count, gives -1.
  if (!Checked(mmio) || count < 0 || (!buffer && count > 0)) return -1;
  // Nothing to read: no copy from or into a buffer that may be null.
  if (count == 0) return 0;
  int64_t n = mmio->reader->Read(buffer, static_cast<size_t>(count));
  return static_cast<LONG>(n);
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
  if (!Checked(mmio)) return -1;
  int64_t at = mmio->reader->Seek(offset, origin);
  // Positions beyond LONG's range are reported as -1, and a failed seek's -1 passes through.
  return at > 0x7FFFFFFF ? -1 : static_cast<LONG>(at);
}

MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
  if (!Checked(mmio)) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  return mmio->reader->Descend(*chunk, parent, flags);
}

MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT) {
  if (!Checked(mmio)) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  return mmio->reader->Ascend(*chunk);
}

FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags) {
  char c[4] = {' ', ' ', ' ', ' '};
  // Short text is padded with spaces: "WAV" gives 'W','A','V',' ', and null text gives four
  // spaces. MMIO_TOUPPER raises only a to z.
  for (int i = 0; text && i < 4 && text[i]; ++i) {
    c[i] = text[i];
    if ((flags & MMIO_TOUPPER) && c[i] >= 'a' && c[i] <= 'z') c[i] = static_cast<char>(c[i] - 'a' + 'A');
  }
  return mmioFOURCC(c[0], c[1], c[2], c[3]);
}
