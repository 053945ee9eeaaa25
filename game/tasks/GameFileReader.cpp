#include "tasks/GameFileReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "IZStream.h"
#include "ZFile.h"
#include "win/paths.h"

namespace {

// Why a name that the storage could not open was not opened, asked of the
// system for the same name: kMissing when it does not exist, else
// kUnreadable with the system's reason.
GameFileRead WhyNotOpened(const char* path, std::string* why) {
  errno = 0;
  std::FILE* file = ZwinFOpen(path, "rb");
  if (!file) {
    const int error = errno;
    if (error == ENOENT) return GameFileRead::kMissing;
    if (why) *why = error ? std::strerror(error) : "it cannot be opened";
    return GameFileRead::kUnreadable;
  }
  struct stat status {};
  const bool folder = fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
  std::fclose(file);
  if (why) *why = folder ? std::strerror(EISDIR) : "it cannot be opened";
  return GameFileRead::kUnreadable;
}

}  // namespace

bool ReadRestOfFile(ZFile& file, uint32_t maxSize, std::vector<uint8_t>& bytes) {
  uint8_t chunk[16384];
  for (;;) {
    uint32_t done = 0;
    HRESULT hr = file.Read(chunk, sizeof chunk, &done);
    if (done > 0) {
      if (bytes.size() + done > maxSize) return false;
      bytes.insert(bytes.end(), chunk, chunk + done);
    }
    if (hr == kZuvEndOfData || done == 0) return true;
    if (FAILED(hr)) return false;
  }
}

GameFileRead ReadGameFile(const char* path, uint32_t maxSize, std::vector<uint8_t>& bytes, std::string* why) {
  if (!path || !*path) return GameFileRead::kMissing;
  ZFile file;
  if (FAILED(file.Open(path, kZuvModeRead))) return WhyNotOpened(path, why);
  return ReadRestOfFile(file, maxSize, bytes) ? GameFileRead::kRead : GameFileRead::kDamaged;
}

bool GameBytesReader::Text(ZString* out, uint32_t maxLength) {
  int32_t length = 0;
  if (maxLength > ZString::kMaxLength) maxLength = ZString::kMaxLength;
  if (!Int(&length) || length < 0 || static_cast<uint32_t>(length) > maxLength ||
      Remaining() < static_cast<size_t>(length)) {
    return false;
  }
  // A text the text arena cannot hold fails the read like a damaged one: a
  // file is never a reason to end the process.
  if (!out->TrySet(reinterpret_cast<const char*>(m_data + m_at), static_cast<uint32_t>(length))) return false;
  m_at += static_cast<size_t>(length);
  return true;
}

bool GameBytesReader::Bytes(const uint8_t** out, size_t n) {
  if (Remaining() < n) return false;
  *out = m_data + m_at;
  m_at += n;
  return true;
}
