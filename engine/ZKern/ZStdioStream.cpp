/*
 * Wraps a stdio FILE as a reference-counted stream. Create and FromHandle both make a stream with
 * count 0. Open then binds a file the stream owns, while FromHandle binds a borrowed one that
 * Close leaves open. Close runs before each Open and in the destructor, an owner given to Create
 * is held until the stream is deleted, and positions and sizes are kept within 32 bits.
 */
#include "ZStdioStream.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <new>

#include "ZuvLog.h"
#include "ZuvObject.h"

ZUV_BEGIN_INTERFACE_MAP(ZStdioStream)
  ZUV_INTERFACE_ENTRY(IZStream)
  ZUV_INTERFACE_ENTRY(IZSequentialStream)
ZUV_END_INTERFACE_MAP()

ZStdioStream* ZStdioStream::Create(IUnknown* owner) {
  auto* stream = new (std::nothrow) ZStdioStream();
  // An owner reference is taken only when the allocation succeeded and an owner was given.
  if (stream && owner) {
    owner->AddRef();
    stream->m_pOwner = owner;
  }
  return stream;
}

ZStdioStream* ZStdioStream::FromHandle(std::FILE* file) {
  auto* stream = new (std::nothrow) ZStdioStream();
  if (stream) {
    stream->m_pFile = file;
    // Borrowed: Close forgets the handle without closing it.
    stream->m_borrowed = true;
  }
  return stream;
}

ZStdioStream::~ZStdioStream() {
  Close();
  if (m_pOwner) m_pOwner->Release();
}

HRESULT ZStdioStream::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

ULONG ZStdioStream::Release() {
  ULONG count = InternalRelease();
  // Deletes itself when the last reference goes, which runs Close and releases the owner.
  if (count == 0) delete this;
  return count;
}

const char* ZStdioStream::ModeString(uint32_t mode) {
  bool read = (mode & kZuvModeRead) != 0;
  // Append wins over write: read with append gives "a+b" and append alone "ab". Read with write
  // gives "r+b", write alone "wb" and read alone "rb". None of the three flags gives null, and
  // Open then fails.
  if (mode & kZuvModeAppend) return read ? "a+b" : "ab";
  if (mode & kZuvModeWrite) return read ? "r+b" : "wb";
  return read ? "rb" : nullptr;
}

HRESULT ZStdioStream::Open(const char* hostPath, const char* displayName, uint32_t mode) {
  // Any earlier file is closed first, so reopening does not leave it open.
  Close();
  const char* fopenMode = ModeString(mode);
  // A null or empty path, or a mode with no fopen string, leaves the file null and reaches the
  // error below.
  if (hostPath && *hostPath && fopenMode) m_pFile = std::fopen(hostPath, fopenMode);
  // A directory is no file (stdio would read it as one of a huge size).
  struct stat status {};
  // fopen can succeed on a directory, so it is closed here and reported as an open failure.
  if (m_pFile && fstat(fileno(m_pFile), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
  if (!m_pFile) {
    LogErrorStream() << "ZKern\\Win32Storage (326): " << "Unable to open file! ("
                     << (displayName ? displayName : "") << ") mode = "
                     << static_cast<int32_t>(mode) << "\n";
    return kZuvCannotOpenFile;
  }
  // A successful Open owns its file, even when the stream came from FromHandle.
  m_borrowed = false;
  // The stream starts at the end, so a first Seek reports the file size as the previous position.
  if (mode & kZuvModeAppend) std::fseek(m_pFile, 0, SEEK_END);
  return S_OK;
}

void ZStdioStream::Close() {
  if (m_pFile && !m_borrowed) std::fclose(m_pFile);
  m_pFile = nullptr;
  m_borrowed = false;
}

HRESULT ZStdioStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  // Without a file, a read reports the end of data rather than an error.
  if (!m_pFile) return kZuvEndOfData;
  if (n == 0) return S_OK;
  if (!buffer) return E_POINTER;
  size_t got = std::fread(buffer, 1, n, m_pFile);
  if (done) *done = static_cast<uint32_t>(got);
  // A short read still succeeds; only a read of nothing at all reports the end.
  return got > 0 ? S_OK : kZuvEndOfData;
}

HRESULT ZStdioStream::Write(const void* data, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (!m_pFile) return E_FAIL;
  if (n == 0) return S_OK;
  if (!data) return E_POINTER;
  size_t put = std::fwrite(data, 1, n, m_pFile);
  // With write-through, a failed flush counts the whole write as lost, giving done 0 and E_FAIL.
  if (m_writeThrough && std::fflush(m_pFile) != 0) put = 0;
  if (done) *done = static_cast<uint32_t>(put);
  return put == n ? S_OK : E_FAIL;
}

HRESULT ZStdioStream::Seek(int32_t offset, int32_t origin, uint32_t* previous) {
  if (previous) *previous = 0;
  if (!m_pFile) return E_FAIL;
  off_t before = ftello(m_pFile);
  // The starting position is checked first: past 32 bits, nothing is moved.
  if (before < 0 || before > static_cast<off_t>(UINT32_MAX)) return kZuvSeekOutOfRange;
  if (previous) *previous = static_cast<uint32_t>(before);
  int whence;
  switch (origin) {
    case kZuvSeekSet: whence = SEEK_SET; break;
    case kZuvSeekCurrent: whence = SEEK_CUR; break;
    case kZuvSeekEnd: whence = SEEK_END; break;
    default: return kZuvBadSeekOrigin;
  }
  if (fseeko(m_pFile, offset, whence) != 0) return kZuvSeekOutOfRange;
  off_t after = ftello(m_pFile);
  // A new position past 32 bits is undone by seeking back to where the call started.
  if (after < 0 || after > static_cast<off_t>(UINT32_MAX)) {
    fseeko(m_pFile, before, SEEK_SET);
    return kZuvSeekOutOfRange;
  }
  return S_OK;
}

HRESULT ZStdioStream::SetSize(uint32_t) { return S_OK; }

HRESULT ZStdioStream::Stat(ZStreamStats* stats) {
  if (!stats) return E_POINTER;
  stats->size = 0;
  stats->name = nullptr;
  stats->kind = kZuvStatStream;
  if (!m_pFile) return E_FAIL;
  off_t position = ftello(m_pFile);
  // Measuring moves to the end, so the original position is restored right after.
  if (position < 0 || fseeko(m_pFile, 0, SEEK_END) != 0) return E_FAIL;
  off_t size = ftello(m_pFile);
  fseeko(m_pFile, position, SEEK_SET);
  if (size < 0) return E_FAIL;
  // Files over 4 GiB are not supported: their size reads as the largest.
  stats->size = size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
  return S_OK;
}
